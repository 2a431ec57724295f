/*
 * Converts controller readings to int and judges thermocouple readings and fault lists, without
 * keeping any state. Floating values pass through roundHalfUp().
 */
#include "channels/channelvalues.h"

#include <QMetaType>
#include <QVariant>

#include <cmath>

#include "controller/roundhalfup.h"

namespace {

constexpr int OpenAboveFahrenheit = 2900;
constexpr int OpenAboveCelsius = 1590;

bool isFloatingOrWide(int type)
{
    switch (type) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::Long:
        return true;
    default:
        return false;
    }
}

} // namespace

int roundedValue(double value)
{
    return roundHalfUp(value);
}

int roundedValue(const QVariant &value)
{
    return roundHalfUp(value.toDouble());
}

int intValue(const QVariant &value)
{
    // QVariant rounds a double to int without a range check; the wide integer types it cuts.
    if (isFloatingOrWide(value.userType()))
        return roundHalfUp(value.toDouble());
    return value.toInt();
}

bool isOpenThermocouple(double value, bool fahrenheit)
{
    // Tested before rounding: NaN would round to 0 and pass for a normal reading.
    if (!std::isfinite(value))
        return true;
    // Strictly above the limit: 1590.4 °C rounds to 1590 and is not open, 1590.5 °C rounds to 1591
    // and is.
    return roundHalfUp(value) > (fahrenheit ? OpenAboveFahrenheit : OpenAboveCelsius);
}

bool hasNewFault(const QVector<int> &before, const QVector<int> &after)
{
    // Order and repeats do not matter: {3, 5} to {5} is no new fault, {3} to {5} is one.
    for (int code : after) {
        if (!before.contains(code))
            return true;
    }
    return false;
}
