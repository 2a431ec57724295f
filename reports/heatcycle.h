#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "storage/historyrecords.h"

// One heat cycle of a channel: from its first running point to the point that ends it (the
// stop edge, or the newest point of a cycle still running).
struct HeatCycle
{
    QDateTime start;
    QDateTime end;
    QList<ModePoint> modePoints;  // read over the cycle
    QString name;                 // empty when the cycle was not named
};

// Cycles of one group share their mode and parameters and may be merged into one report.
using HeatCycleGroup = QList<HeatCycle>;
using HeatCycleGroups = QList<HeatCycleGroup>;

// "d MMM " and the locale's short time, in local time.
QString formatCycleTime(const QDateTime &time);
