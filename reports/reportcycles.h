#pragma once

#include <QList>
#include <QStringList>

#include "reports/heatcycle.h"

class HistoryDatabase;

// The heat cycles a report can show for one channel of a history file.
struct ReportCycles
{
    // One more than the highest channel with points; 24 for a file without points.
    int channelCount = 24;
    // The channel asked for, or 0 when the file has no such channel.
    int channel = 0;
    // Oldest first. A cycle runs from a running edge to the next stop edge; one still
    // running ends at the newest point, and a stop without a start before it adds nothing.
    QList<HeatCycle> cycles;

    static ReportCycles load(HistoryDatabase &db, int channel);
    // The groups the cycle selection is given: one group of every cycle, none without one.
    HeatCycleGroups groups() const;
};

// The controllers whose history files ("<address>-DB.db", the backup files among them) lie
// in the working folder, by file name.
QStringList listControllerDatabases();
