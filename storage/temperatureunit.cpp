/*
 * Writes the degree sign as an escape, independent of the source encoding.
 */
#include "storage/temperatureunit.h"

QString temperatureUnitSuffix(bool fahrenheit)
{
    return fahrenheit ? QStringLiteral("\u00B0F") : QStringLiteral("\u00B0C");
}
