#pragma once

#include <QVector>

class QVariant;

// How the channel panel turns controller values into what it shows and decides on. Values
// come from the controller: an open thermocouple may read NaN or infinity, and none of them
// may reach an unchecked int conversion (undefined behaviour).

// Nearest integer, halves upwards (2.5 gives 3, -2.5 gives -2). NaN gives 0; values beyond
// int give its limits.
int roundedValue(double value);
int roundedValue(const QVariant &value);

// An int variable of the controller (a step index, a channel number, a count). Floating
// values are rounded as roundedValue does; other values convert as QVariant converts them.
int intValue(const QVariant &value);

// A thermocouple reading above the limit (2900 °F, 1590 °C, after rounding) is an open
// thermocouple; so is a reading that is no number at all.
bool isOpenThermocouple(double value, bool fahrenheit);

// True when `after` holds a fault code that `before` does not: a new fault, whether or not
// the list grew.
bool hasNewFault(const QVector<int> &before, const QVector<int> &after);
