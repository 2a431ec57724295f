#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "storage/cycleparams.h"
#include "storage/historyrecords.h"

class HistoryDatabase;

// Splits a channel's heat cycle at a clicked chart point: the points after it become a
// cycle of their own, with the parameters and the mode of the cycle they came from.
//
// Two stop points (actual temperature and set point) go in 10 s after the clicked time.
// When a running point follows them, the new cycle starting there gets the cycle
// parameters and copies of the mode points from the first one after the clicked time on
// (the last one when none is later), at the new start and 10 s apart. All of it is one
// commit: nothing is written when a part of it fails.
class BreakCycle
{
public:
    enum class Outcome {
        Split,        // the points after the break form a new cycle
        StopOnly,     // no running point follows: only the stop points were written
        NotWritable,  // a closed or read-only file: nothing written
        Failed,       // a write failed: nothing written
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString reason;  // why nothing was written
        RunStatePoint newStart;
    };

    static const int BreakDelaySeconds = 10;
    static const int ModePointSpacingSeconds = 10;

    static Result apply(HistoryDatabase &db, int channel, const QDateTime &clicked,
                        double value, const QList<ModePoint> &modePoints,
                        const CycleParams &params);

private:
    static bool writeStopPoints(HistoryDatabase &db, int channel, const QDateTime &at,
                                double value);
    static bool copyModePoints(HistoryDatabase &db, int channel, const QDateTime &clicked,
                               const QList<ModePoint> &modePoints, const QDateTime &start);
};
