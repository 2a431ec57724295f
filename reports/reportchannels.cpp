/*
 * Works out which channels a report draws and looks up their names and output flags. collect
 * builds its sets by precedence: the report's channel and its monitoring channel, the cycle's
 * slaves, the additional channels, then their slaves. Each later set has the earlier ones
 * subtracted, so the order of these steps decides where a channel lands.
 */
#include "reports/reportchannels.h"

#include <algorithm>

#include "storage/historydatabase.h"

namespace {

const int TypeEntries = 25;
const int NoMonitoringChannel = 99;

struct Interval
{
    HistoryDatabase &db;
    QDateTime from;
    QDateTime to;

    // The monitoring channel of the channel's first actual temperature in the interval.
    int monitorOf(int channel) const
    {
        const DataPoint first = db.firstPointInRange(channel, 0, from, to);
        return first.has_monitorTC ? first.monitor_TC_ch : NoMonitoringChannel;
    }

    ChannelsSet withMonitors(const ChannelsSet &channels) const
    {
        // The loop reads the argument while the copy grows, so a monitoring channel added here is
        // not asked for a monitor of its own.
        ChannelsSet result = channels;
        for (int c : channels) {
            const int monitor = monitorOf(c);
            if (monitor != NoMonitoringChannel)
                result.insert(monitor);
        }
        return result;
    }
};

QList<int> sorted(const ChannelsSet &set)
{
    QList<int> list = set.values();
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

ReportChannels ReportChannels::collect(HistoryDatabase &db, int channel, const QDateTime &from,
                                       const QDateTime &to, const CycleParams &params,
                                       const ChannelsSet &additionalChannels,
                                       const SlaveLookup &slavesOf)
{
    const Interval interval{db, from, to};
    ReportChannels result;
    result.channel = channel;
    result.monitoringChannel = interval.monitorOf(channel);
    ChannelsSet drawnAlone{channel};
    if (result.monitoringChannel != NoMonitoringChannel)
        drawnAlone.insert(result.monitoringChannel);

    for (int slave : params.slaves)
        result.cycleSlaves.insert(slave);
    result.cycleSlaves.remove(channel);
    result.group = interval.withMonitors(result.cycleSlaves) - drawnAlone;

    // Without any monitors, channel 0 with cycle slave 1, additional channels 1 and 2, and slaves
    // 1 and 3 of channel 2 gives group 1, additional 2 and additionalSlaves 3.
    ChannelsSet additional = additionalChannels - drawnAlone - result.cycleSlaves;
    ChannelsSet slaves;
    for (int a : additional) {
        if (slavesOf) {
            for (int slave : slavesOf(a))
                slaves.insert(slave);
        }
    }
    result.additional = interval.withMonitors(additional) - drawnAlone - result.group;
    // drawnAlone is taken off again after withMonitors, because a slave's monitoring channel can
    // be one of those two.
    result.additionalSlaves =
        interval.withMonitors(slaves - drawnAlone) - drawnAlone - result.group
        - result.additional;

    for (int i = 0; i < TypeEntries; ++i)
        result.types.append(ChannelTypeInfo());
    QList<int> named{channel};
    named += sorted(result.group + result.additional + result.additionalSlaves);
    if (result.monitoringChannel != NoMonitoringChannel)
        named.append(result.monitoringChannel);
    for (int c : named) {
        bool isOutput = true;
        qint64 id = -1;
        const QString name = db.channelNameAt(c, from, to, &isOutput, &id);
        result.names.setName(c, name.toHtmlEscaped());
        // A channel outside 0 to 24 still gets its name, but has no entry in types.
        if (c >= 0 && c < TypeEntries)
            result.types[c].isOutput = isOutput;
    }
    return result;
}

QList<int> ReportChannels::noteChannels() const
{
    return QList<int>{channel} + sorted(cycleSlaves);
}
