/*
 * Works out which further channels the history chart draws, and whether its present lines still
 * fit. chartChannels builds the slaves first, then the additional channels without those slaves,
 * then the slaves of the additional ones; completeSet finishes each set with monitoring channels.
 * chartNeedsReload compares plain key sets and uses none of this.
 */
#include "channels/chartreloadplan.h"

namespace {

// Lies outside 0 to 23, so removing it from a set takes nothing out.
constexpr int NoChannel = 99;
constexpr int SetPointKey = -1;

bool isChannel(int channel)
{
    return channel >= 0 && channel <= 23;
}

// Adds the monitoring channel of every member, then takes out the own channel and its
// monitoring channel.
void completeSet(ChannelsSet &set, const ChartLookups &lookups, int channel, int monitoring)
{
    // Looping over a copy keeps the inserts from disturbing the iteration, and the monitoring
    // channels added are not followed further.
    const ChannelsSet members = set;
    for (int member : members) {
        const int m = lookups.monitoringChannel(member);
        if (isChannel(m))
            set.insert(m);
    }
    // Comes last, because a member's monitoring channel may be the own channel.
    set.remove(channel);
    set.remove(monitoring);
}

} // namespace

ChartChannels chartChannels(int channel, const ChartLookups &lookups,
                            const ChannelsSet &additional, bool slaveLinesOn)
{
    ChartChannels result;
    const int own = lookups.monitoringChannel(channel);
    result.monitoringChannel = isChannel(own) ? own : NoChannel;

    if (slaveLinesOn) {
        for (int slave : lookups.slaveChannels(channel))
            result.slaves.insert(slave);
        completeSet(result.slaves, lookups, channel, result.monitoringChannel);
    }

    result.additional = additional;
    result.additional.remove(channel);
    // Needs the finished slave set, so the slaves are completed first.
    result.additional.subtract(result.slaves);
    completeSet(result.additional, lookups, channel, result.monitoringChannel);

    for (int member : qAsConst(result.additional)) {
        for (int slave : lookups.slaveChannels(member))
            result.additionalSlaves.insert(slave);
    }
    completeSet(result.additionalSlaves, lookups, channel, result.monitoringChannel);
    return result;
}

bool chartNeedsReload(const QList<int> &chartKeys, int channel, const QList<int> &slaves,
                      ChannelMode mode)
{
    QSet<int> keys(chartKeys.begin(), chartKeys.end());
    const bool hasSetPoint = keys.contains(SetPointKey);
    keys.remove(SetPointKey);
    keys.remove(channel);
    const QSet<int> slaveSet(slaves.begin(), slaves.end());
    if (keys != slaveSet)
        return true;
    // With keys -1, 3 and 5, channel 3 and slave 5, the lines match; the set point then forces a
    // reload in PercentageTimer mode only.
    return hasSetPoint == (mode == PercentageTimer);
}
