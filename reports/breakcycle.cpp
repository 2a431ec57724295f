/*
 * Splits a stored cycle by inserting a stop after the clicked time. Inside one transaction, apply
 * writes the stop points, looks for the next running point, and gives that point the cycle
 * parameters and the mode points. The order matters, since the parameters and mode points are
 * placed by the new start that the search returns. Finding no such point is a success too, with
 * only the stop committed.
 */
#include "reports/breakcycle.h"

#include <QCoreApplication>

#include "storage/historydatabase.h"
#include "storage/historytransaction.h"

namespace {

const int NoMonitoringChannel = 99;

QString tr(const char *text)
{
    return QCoreApplication::translate("ReportDialog", text);
}

BreakCycle::Result failure(BreakCycle::Outcome outcome, const QString &reason)
{
    BreakCycle::Result result;
    result.outcome = outcome;
    result.reason = reason;
    return result;
}

} // namespace

BreakCycle::Result BreakCycle::apply(HistoryDatabase &db, int channel, const QDateTime &clicked,
                                     double value, const QList<ModePoint> &modePoints,
                                     const CycleParams &params)
{
    // These checks come before the transaction, so a closed or read-only file gets its own message
    // instead of the general write failure.
    if (!db.isOpen())
        return failure(Outcome::NotWritable, tr("The history file is not open."));
    if (db.isReadOnly())
        return failure(Outcome::NotWritable,
                       tr("The history file %1-DB.db can only be read.").arg(db.baseName()));
    const QString writeFailed =
        tr("The history file %1-DB.db did not take the change; nothing was written.")
            .arg(db.baseName());

    // Begun or nothing: writes outside a transaction could stop half-way.
    HistoryTransaction transaction(db);
    if (!transaction.isActive())
        return failure(Outcome::Failed, writeFailed);
    const QDateTime at = clicked.addSecs(BreakDelaySeconds);
    if (!writeStopPoints(db, channel, at, value))
        return failure(Outcome::Failed, writeFailed);
    Result result;
    // The search begins at the stop, not at the click: after a click at 10:00:00 it starts from
    // 10:00:10, so a running point at 10:00:07 stays in the old cycle.
    result.newStart = db.findNextRunningPoint(at.toMSecsSinceEpoch(), channel);
    result.outcome = result.newStart.isFound() ? Outcome::Split : Outcome::StopOnly;
    // Without a new start there is nothing to tie parameters or modes to, so both writes are
    // skipped and the commit below still runs.
    if (result.newStart.isFound()
        && (!db.insertCycleParams(params, result.newStart)
            || !copyModePoints(db, channel, clicked, modePoints, result.newStart.time)))
        return failure(Outcome::Failed, writeFailed);
    if (!transaction.commit())
        return failure(Outcome::Failed, writeFailed);
    return result;
}

bool BreakCycle::writeStopPoints(HistoryDatabase &db, int channel, const QDateTime &at,
                                 double value)
{
    DataPoint stop;
    stop.time = at;
    stop.value = value;
    stop.is_running = false;
    stop.has_monitorTC = false;
    stop.monitor_TC_ch = NoMonitoringChannel;
    stop.monitor_TC_vl = 0.0;
    // Both series get the same value, so the set point also ends on the value passed in.
    return db.insertPoint(channel, 0, stop) && db.insertPoint(channel, 1, stop);
}

// The mode in force after the break continues into the new cycle. Without any mode point
// the new cycle simply has none.
bool BreakCycle::copyModePoints(HistoryDatabase &db, int channel, const QDateTime &clicked,
                                const QList<ModePoint> &modePoints, const QDateTime &start)
{
    if (modePoints.isEmpty())
        return true;
    // Starts as the last index, which stands when the loop finds no later mode point. The search
    // relies on the list being in time order, and a mode point exactly at the clicked time does
    // not count as later.
    int first = modePoints.size() - 1;
    for (int i = 0; i < modePoints.size(); ++i) {
        if (modePoints.at(i).time > clicked) {
            first = i;
            break;
        }
    }
    // The copies lose their original times. With mode points at 08:00, 09:30 and 11:00 and a click
    // at 09:00, the last two are written at the new start and 10 s after it.
    QDateTime time = start;
    for (int i = first; i < modePoints.size(); ++i) {
        if (!db.insertModePoint(channel, time, modePoints.at(i).params))
            return false;
        time = time.addSecs(ModePointSpacingSeconds);
    }
    return true;
}
