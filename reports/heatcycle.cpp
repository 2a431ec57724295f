/*
 * Formats a cycle's time for display, after shownTime() converts it.
 */
#include "reports/heatcycle.h"

#include "app/helpers/helpers.h"

QString formatCycleTime(const QDateTime &time)
{
    return shownTime(time).toString(QStringLiteral("d MMM ") + shortTimeFormat());
}
