/*
 * Looks for the first point at or after the note's second, which needs points in ascending time
 * order, and interpolates between it and its predecessor.
 */
#include "charts/noteinterpolation.h"

double interpolateNoteValue(const QVector<DataPoint> &points, const QDateTime &time,
                            double current)
{
    const qint64 t = time.toSecsSinceEpoch();
    for (int i = 1; i < points.size(); ++i) {
        if (points[i].time.toSecsSinceEpoch() < t)
            continue;
        const DataPoint &previous = points[i - 1];
        const qint64 t0 = previous.time.toSecsSinceEpoch();
        // A note before the first point has no point before it to interpolate from.
        if (t < t0)
            return current;
        const qint64 span = points[i].time.toSecsSinceEpoch() - t0;
        if (span == 0)
            return previous.value;
        // From 20 at 100 s to 30 at 110 s, a note at 104 s gets 20 + 4 * 10 / 10 = 24.
        return previous.value + double(t - t0) * (points[i].value - previous.value) / span;
    }
    return current;
}
