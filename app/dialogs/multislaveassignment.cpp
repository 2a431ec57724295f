/*
 * Derives the offered and preselected channels from the slave states given at construction, then
 * compares the edited selection with those same states in apply() to find the slaves to release.
 */
#include "app/dialogs/multislaveassignment.h"

#include "controller/adscontroller.h"

MultiSlaveAssignment::MultiSlaveAssignment(int master, const SlaveStates &states)
    : m_master(master), m_states(states)
{
    for (int channel = 0; channel < m_states.size(); ++channel) {
        const bool ofMaster = isSlaveOfMaster(channel);
        // With master 0 and states (false, 0), (true, 0), (true, 3), the offer is yes, yes, no and
        // the preselection no, yes, no.
        m_available.append(!m_states.at(channel).first || ofMaster);
        m_selected.append(ofMaster);
    }
}

bool MultiSlaveAssignment::isSlaveOfMaster(int channel) const
{
    const QPair<bool, int> &state = m_states.at(channel);
    return state.first && state.second == m_master;
}

void MultiSlaveAssignment::apply(AdsController *controller) const
{
    if (controller == nullptr)
        return;
    for (int channel = 0; channel < m_states.size(); ++channel) {
        if (m_selected.value(channel)) {
            controller->setChannelVariable(channel, AdsController::SlaveToChannel, m_master);
            controller->setChannelVariable(channel, AdsController::b_Set_as_slave, true);
        } else if (isSlaveOfMaster(channel)) {
            controller->setChannelVariable(channel, AdsController::IsSlave, false);
        }
    }
}
