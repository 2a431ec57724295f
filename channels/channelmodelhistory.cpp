// What ChannelModel writes into the history file: the sampling tick, the run transitions, the
// catch-up points, mode points, cycle parameters; and how a refused write is said.

#include "channels/channelmodel.h"

#include <QDebug>

#include "channels/channelvalues.h"

namespace {

enum ChartKey { SetPointKey = -1, UpperToleranceKey = -5, LowerToleranceKey = -6 };

} // namespace

ChannelHistoryWriter::PanelState ChannelModel::panelState() const
{
    ChannelHistoryWriter::PanelState state;
    state.running = m_running;
    state.mode = m_mode;
    state.monitoringChannel = m_monitoringChannel;
    state.channelName = m_channelName;
    state.isOutput = m_outputChannel;
    return state;
}

void ChannelModel::onSampleTemperature()
{
    const QDateTime now = QDateTime::currentDateTime();
    const ChannelHistoryWriter::Sample sample = m_history.writeSample(now, panelState());
    if (m_enlarged)
        emit chartPointSampled(m_channel, now, sample.actual.value);
    if (sample.hasSetPoint) {
        m_view.setPoint.value = roundedValue(sample.setPoint);
        // The tolerance lines are kept up also while the chart is not shown.
        emit chartPointSampled(UpperToleranceKey, now, sample.upper);
        emit chartPointSampled(LowerToleranceKey, now, sample.lower);
        if (m_enlarged)
            emit chartPointSampled(SetPointKey, now, sample.setPoint);
    }
    if (m_enlarged)
        emit chartChannelsSampled(now);
    changed();
}

void ChannelModel::setRunning(bool running)
{
    m_running = running;
    if (!running) {
        m_view.resume.visible = false;
        m_view.pause.visible = false;
    }
    const bool stored = m_history.lastIsRunning();
    updateStatus();
    // A closed history file tells nothing of the stored run state; the comparison is made
    // once it is open (the Running report, or the recorder's data-ready).
    if (m_history.isOpen() && stored != running)
        writeTransition();
    if (running) {
        const QString name = m_history.currentHeatCycleName();
        if (!name.isEmpty())
            setHeatCycleName(name);
    }
    changed();
}

void ChannelModel::writeTransition()
{
    double setPoint = 0.0;
    const bool stored =
        m_history.writeTransition(QDateTime::currentDateTime(), panelState(), &setPoint);
    if (m_mode.mode == Automatic || m_mode.mode == Manual)
        m_view.setPoint.value = roundedValue(setPoint);
    emit chartReloadRequested();
    if (!m_running)
        m_view.report.enabled = true;
    saveCycleParams();
    reportStorage(stored, Storage::RunTransition, m_running);
}

void ChannelModel::onModeParametersChanged()
{
    if (m_running && m_dataReady)
        m_history.writeModePoint(QDateTime::currentDateTime(), m_mode);
}

void ChannelModel::saveCycleParams()
{
    // Without a current cycle there is nothing to attach them to, and that is no failure.
    if (m_dataReady)
        m_history.writeCycleParams();
}

void ChannelModel::onChannelBackupDataRead(int channel, QVector<double> inTemp,
                                           QVector<double> inSetpoint, QVector<double> inTolUp,
                                           QVector<double> inTolLow)
{
    if (channel != m_channel)
        return;
    qDebug() << " backup data received!!! -- << -- << -- ";
    m_history.writeBackupPoints(&m_backupClock, inTemp, inSetpoint, inTolUp, inTolLow);
}

void ChannelModel::reportStorage(bool stored, Storage kind, bool running)
{
    if (stored) {
        if (m_storageProblemKind == kind) {
            m_storageProblemKind = Storage::None;
            m_storageProblem.clear();
            updateStatusText();
        }
        return;
    }
    if (kind == Storage::HeatCycleName)
        m_storageProblem = text("heat-cycle name not stored");
    else
        m_storageProblem = running ? text("run start not stored") : text("run stop not stored");
    m_storageProblemKind = kind;
    qWarning().nospace().noquote() << "Channel " << m_channel + 1 << ": " << m_storageProblem
                         << " in the history file";
    updateStatusText();
}
