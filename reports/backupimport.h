#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVector>

#include "storage/channelmode.h"
#include "storage/cycleparams.h"
#include "storage/historyrecords.h"

class HistoryDatabase;

// Writes a heat cycle recalled from one of the controller's log files into the backup
// database, so that it can be reported like any logged cycle.
//
// The cycle becomes a mode point 5 s after its start (the recipe by its name only), two stop
// points (actual temperature and set point) 1 s before the start, so that its first point
// starts a cycle even when the channel's stored history ends running, and its points
// `interval` minutes apart from the start on, all running. The stop points carry the first
// recalled values: a report over several cycles draws them, and a value the channel never
// had would stand on it as a measured one. Its parameters are tied to its
// first point, the key the report reads them by. A cycle whose start is stored already as a
// cycle start is not written again. All of it is one commit: nothing is written when a part
// of it fails.
class BackupImport
{
public:
    // A recalled log file as the controller delivers it.
    struct Cycle
    {
        int channel = 0;
        ChannelMode mode = Automatic;
        QDateTime start;
        int interval = 0; // minutes between two points
        QString recipeName;
        int manualRate = 0;
        int manualHold = 0;
        int percentage = 0;
        QList<double> temperatures;
        QList<double> setPoints; // none in percentage-timer mode
        double kp = 0.0;
        double tn = 0.0;
        double tv = 0.0;
        QVector<int> slaves;
    };

    enum class Outcome {
        Imported,      // the cycle is stored
        AlreadyStored, // a cycle starting at the same time is stored: nothing written
        Invalid,       // the file cannot make a cycle: nothing written
        NotWritable,   // a closed or read-only file: nothing written
        Failed,        // a write failed: nothing written
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString reason;          // why nothing was written
        RunStatePoint cycleStart; // the stored cycle's first point
    };

    static const int LeadInSeconds = 1;
    static const int ModePointDelaySeconds = 5;
    static const int NoMonitoringChannel = 99;
    static constexpr double NoMonitoringValue = 3000.0;

    // The parameters stored with the cycle: the controller's serial number and code version
    // (as the caller read them) with the PID values and slaves of the recall, CT load 0.
    static CycleParams parameters(const Cycle &cycle, const CycleParams &controller);
    // The first point of the channel's cycle that starts at that time; not found when none
    // does.
    static RunStatePoint findCycleStart(HistoryDatabase &db, int channel,
                                        const QDateTime &start);
    static Result apply(HistoryDatabase &db, const Cycle &cycle, const CycleParams &params);

private:
    static QString invalidReason(const Cycle &cycle);
    static bool writeModePoint(HistoryDatabase &db, const Cycle &cycle);
    static bool writeLeadIn(HistoryDatabase &db, const Cycle &cycle);
    static bool writePoints(HistoryDatabase &db, const Cycle &cycle, int type,
                            const QList<double> &values);
};
