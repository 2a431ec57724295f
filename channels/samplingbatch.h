#pragma once

#include <QList>

class ChannelModel;

// The sampling ticks of the channel panels that come due together (they share the sampling
// interval and were started by the same dataReady) are written in one transaction of their
// history file. Every commit of the file is synced to disk: one sync for all channels costs a
// tick of 24 channels what a tick of one would cost alone. Each panel's rows stay all or
// nothing within it.
class SamplingBatch
{
public:
    // Queues the model's tick; the ticks queued in one pass of the event loop are written
    // together right after it.
    static void queue(ChannelModel *model);
    // Writes the models' ticks now, those of one history file in one transaction.
    static void writeTogether(const QList<ChannelModel *> &models);
};
