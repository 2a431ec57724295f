#pragma once

#include <QDateTime>
#include <QString>

#include "storage/temperatureunit.h"

class QWidget;

// True when a and b differ by less than the double machine epsilon.
bool fuzzyEqual(double a, double b);

// "Monitoring Channel" for a channel that is not an output channel; otherwise "Post Weld",
// "Pre-Heat" and "Percentage Timer" (or "P.T." in the short form) for modes 0 to 2, and an
// empty text for any other mode.
QString modeName(bool outputChannel, int mode, bool longForm);

// "Channel 01" for channel 0. The flag is ignored; both values give the same text.
QString channelLabel(int channel, bool longForm = true);

// Asks for a channel in a modal list of "Channel 01" to "Channel <count>", starting at the
// 0-based `current`. The chosen 0-based channel, or -1 when cancelled or nothing to choose.
int selectChannel(QWidget *parent, int current, int count);

// A window that has no saved geometry and was not sized by its caller opens at `share` of its
// screen's free area (never under its minimum size): the default size of a full form is a
// strip.
void resizeToScreenShare(QWidget *window, double share);

// The default locale's short time format.
QString shortTimeFormat();

double fahrenheitToCelsius(double fahrenheit);

// Fixed-point text with `precision` (at least 1) digits, trailing fractional zeros and a
// trailing point removed; "+" in front of a positive value when plusSign is set.
QString formatNumber(double x, int precision, bool plusSign = false);

// Every time the station shows is the station's local time, whatever time spec a query
// handed back (history series come in UTC, other queries in local time).
QDateTime shownTime(const QDateTime &time);
