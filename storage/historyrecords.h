#pragma once

#include <QDateTime>
#include <QString>

#include "storage/channelmode.h"
#include "storage/recipe.h"

// The records that travel in and out of the history database. Field names follow the
// columns they are stored in.

// One logged sample of a channel.
struct DataPoint
{
    QDateTime time;
    double value = 0.0;
    bool is_running = false;
    bool has_monitorTC = false;  // a monitoring thermocouple is attached to the channel
    int monitor_TC_ch = 0;       // its channel; writers pass 99 for none
    double monitor_TC_vl = 0.0;  // its temperature
};

// A channel's run mode as logged. The recipe is meaningful in mode Automatic only.
struct Mode
{
    ChannelMode mode = Automatic;
    Recipe recipe;
    int manualRateValue = 0;
    int manualRateTemperature = 0;
    int percentageValue = 0;
};

// One stored mode point as read back.
struct ModePoint
{
    qint64 id = 0;
    int channel = 0;
    QDateTime time;
    Mode params;
};

// One chart note; id 0 for a note not yet stored.
struct ChartNote
{
    qint64 id = 0;
    int channel = 0;
    QDateTime time;
    double value = 0.0;
    QString label;
};

// The run state of one stored point. Id 0 with a null time means "not found".
struct RunStatePoint
{
    qint64 id = 0;
    QDateTime time;
    bool is_running = false;

    bool isFound() const { return id != 0 || !time.isNull(); }
};
