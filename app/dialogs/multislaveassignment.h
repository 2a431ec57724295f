#pragma once

#include <QList>
#include <QPair>

class AdsController;

// Which channels the multi-slave selection of one master offers and which it starts with,
// and the writes that make its outcome the controller's. Taken from the panels' slave states
// when the selection opens; the controller's answer reaches the panels through the polling.
class MultiSlaveAssignment
{
public:
    // Per channel (index = channel): its IsSlave flag and its SlaveToChannel.
    using SlaveStates = QList<QPair<bool, int>>;

    MultiSlaveAssignment(int master, const SlaveStates &states);

    int master() const { return m_master; }
    int channelCount() const { return m_states.size(); }
    // Per channel: offered, that is not a slave or a slave of this master.
    const QList<bool> &available() const { return m_available; }
    // Per channel: to be a slave of this master; the selection dialog edits it.
    QList<bool> *selected() { return &m_selected; }
    const QList<bool> &selectedChannels() const { return m_selected; }

    // For every selected channel SlaveToChannel = master, then b_Set_as_slave = true; every
    // other channel that is a slave of this master is set free (IsSlave = false). A channel
    // that only names the master in SlaveToChannel without being a slave is left alone.
    void apply(AdsController *controller) const;

private:
    bool isSlaveOfMaster(int channel) const;

    int m_master;
    SlaveStates m_states;
    QList<bool> m_available;
    QList<bool> m_selected;
};
