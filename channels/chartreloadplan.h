#pragma once

#include <QList>
#include <functional>

#include "storage/channelmode.h"
#include "storage/settingstypes.h"

// Which channels the enlarged panel's history chart draws besides its own, and when a chart
// that is up must be drawn again. Decided from the controller's slave assignments and
// monitoring channels, handed in as lookups.

struct ChartChannels
{
    int monitoringChannel = 99; // the own monitoring channel, 99 for none
    ChannelsSet slaves;
    ChannelsSet additional;
    ChannelsSet additionalSlaves;
};

struct ChartLookups
{
    // The channel's reported monitoring channel (any value; only 0 to 23 count).
    std::function<int(int channel)> monitoringChannel;
    std::function<QList<int>(int channel)> slaveChannels;
};

// additional: the channels chosen in the chart settings for this channel.
ChartChannels chartChannels(int channel, const ChartLookups &lookups,
                            const ChannelsSet &additional, bool slaveLinesOn);

// True when the chart that shows the keys must be filled again: its further lines are not the
// channel's slaves, or it shows a set point in percentage-timer mode, or none in another mode.
bool chartNeedsReload(const QList<int> &chartKeys, int channel, const QList<int> &slaves,
                      ChannelMode mode);
