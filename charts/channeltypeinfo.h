#pragma once

// What the charts need to know of a channel: whether it heats (an output channel) and which
// channel's thermocouple backs it up. The main window keeps one entry per channel, all zero at
// start, and the channel panels fill them in.
struct ChannelTypeInfo
{
    bool isOutput = false;
    bool hasMonitoringChannel = false;
    // For an output channel the reported monitoring channel (above 23: none); 99 for a channel
    // that is not an output channel.
    int monitoringChannel = 0;
};
