#include "config/tcallocationmodel.h"

#include <QtGlobal>

#include "controller/adscontroller.h"
#include "storage/settingsstore.h"

TcAllocationModel::TcAllocationModel(AdsController *controller,
                                     const QVector<int> &thermocouples,
                                     const QVector<int> &assignments)
    : m_controller(controller), m_thermocouples(thermocouples), m_assignments(assignments)
{
}

QVector<int> TcAllocationModel::shownThermocouples() const
{
    QVector<int> shown;
    if (m_thermocouples.size() != m_assignments.size())
        return shown;
    for (int tc : m_thermocouples) {
        if (tc >= 0 && tc < MaxThermocouples && shown.size() < MaxThermocouples)
            shown.append(tc);
    }
    return shown;
}

int TcAllocationModel::shownChannel(int position) const
{
    const int tc = shownThermocouples().value(position, -1);
    const int index = m_thermocouples.indexOf(tc);
    // An assignment outside the channels (a controller not set up yet) shows as the nearest
    // channel; Ok compares with what was shown, so an untouched tile writes nothing.
    return index >= 0 ? qBound(1, m_assignments.at(index) + 1, MaxChannel) : 1;
}

TcAllocationModel::Outcome TcAllocationModel::apply(const QVector<int> &channels)
{
    const QVector<int> shown = shownThermocouples();
    QVector<int> changed;
    for (int position = 0; position < shown.size() && position < channels.size(); ++position) {
        if (channels.at(position) != shownChannel(position))
            changed.append(position);
    }
    if (changed.isEmpty())
        return Unchanged;
    if (m_controller == nullptr || !m_controller->isDataReady())
        return NotConnected;
    SettingsStore &settings = SettingsStore::instance();
    for (int position : qAsConst(changed)) {
        const int tc = shown.at(position);
        const int channel = channels.at(position) - 1;
        m_controller->setSystemVariable(
            AdsController::Variable(AdsController::TC_Assigned_to_channel_0 + tc), channel);
        settings.setTcAssignment(tc, channel);
        m_assignments[m_thermocouples.indexOf(tc)] = channel;
    }
    return Changed;
}
