#pragma once

#include <QDateTime>
#include <QList>

#include <functional>

#include "app/helpers/channelnametable.h"
#include "charts/channeltypeinfo.h"
#include "storage/cycleparams.h"
#include "storage/settingstypes.h"

class HistoryDatabase;

// Which channels a report draws beside its own, with the names and types they are drawn
// with, for one interval of a history file.
//
// Each further channel is drawn once: a channel that is both a slave and an additional
// channel counts as a slave, an additional channel's slave that is drawn already is not
// drawn again, and neither the report's channel nor its monitoring channel (drawn on their
// own) is ever among them.
struct ReportChannels
{
    // The controller's present slaves of a master channel.
    using SlaveLookup = std::function<QList<int>(int master)>;

    int channel = 0;
    // The slaves stored with the interval's first cycle.
    ChannelsSet cycleSlaves;
    // Those slaves and the monitoring channels of their first points.
    ChannelsSet group;
    // The chart's additional channels and their monitoring channels.
    ChannelsSet additional;
    // The present slaves of the additional channels and their monitoring channels.
    ChannelsSet additionalSlaves;
    // The report channel's monitoring channel at the interval's first point; 99 for none.
    int monitoringChannel = 99;
    // The names stored within the interval, as rich text (the chart's legend shows them so).
    ChannelNameTable names;
    // 25 entries: the stored output flag of every drawn channel, zero for the others.
    QList<ChannelTypeInfo> types;

    static ReportChannels collect(HistoryDatabase &db, int channel, const QDateTime &from,
                                  const QDateTime &to, const CycleParams &params,
                                  const ChannelsSet &additionalChannels,
                                  const SlaveLookup &slavesOf);

    // The channels whose notes the report lists: its own, then the stored slaves.
    QList<int> noteChannels() const;
};
