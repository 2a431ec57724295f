/*
 * Keeps channel names by index and puts every read and write through one range check.
 */
#include "app/helpers/channelnametable.h"

namespace {
constexpr int TableSize = 50;
constexpr int LastUsedEntry = 24;
} // namespace

ChannelNameTable::ChannelNameTable() : m_names(TableSize)
{
}

QString ChannelNameTable::name(int channel) const
{
    return inRange(channel) ? m_names.at(channel) : QString();
}

void ChannelNameTable::setName(int channel, const QString &name)
{
    if (inRange(channel))
        m_names[channel] = name;
}

bool ChannelNameTable::inRange(int channel)
{
    // A negative index casts to a huge unsigned value, so one comparison rejects both -1 and 25.
    return unsigned(channel) <= unsigned(LastUsedEntry);
}
