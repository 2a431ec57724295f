#pragma once

#include <QDateTime>
#include <QVector>

#include "storage/historyrecords.h"

// The temperature of a note at `time`, on the line through the two stored points around it
// (whole seconds; the earlier point's value when both fall in the same second). `current`
// when the points do not surround the time: fewer than two points, or the time before the
// first or after the last point.
double interpolateNoteValue(const QVector<DataPoint> &points, const QDateTime &time,
                            double current);
