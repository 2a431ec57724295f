// The status update of ChannelModel: the colours, the status text, and which buttons the
// panel shows and enables.

#include "channels/channelmodel.h"

#include "app/helpers/helpers.h"
#include "storage/temperatureunit.h"

// Turns the model's run, pause, slave, fault and data-ready state into the view fields that the
// panel draws. updateStatus() is the full pass: it refreshes the properties, text, enabled states,
// visibility and step labels, then emits Event_Status_Updated and calls changed().
// updateFaultText() and setPaused() set their own fields first and end in that pass.
// updateMasterSlaveButtons() writes some visibility flags itself, and these hold until the next
// full pass works them out again.
void ChannelModel::updateStatus()
{
    // m_wasRunning holds the run state of the previous pass, so only the change from stopped to
    // running clears the chart, not the repeated passes during a run.
    if (m_running && !m_wasRunning) {
        // Every run starts its mini chart afresh.
        emit miniChartCleared();
        m_miniChartHours = 0.0;
    }
    m_wasRunning = m_running;
    updateStatusProperties();
    updateStatusText();
    // While stopped, this runs on every pass, so the empty name can be announced repeatedly;
    // m_heatCycleName keeps its value.
    if (!m_running) {
        m_view.cycleName.clear();
        emit event_new_heat_cycle_name(m_channel, QString());
    }
    m_view.displaysReady = m_dataReady;
    updateEnabledStates();
    updateVisibility();
    updateStepLabels();
    emit Event_Status_Updated();
    changed();
}

void ChannelModel::updateStatusProperties()
{
    m_view.running = m_running;
    m_view.paused = m_paused;
    m_view.faulted = !m_faults.isEmpty();
    repolish();
}

// Paused wins over Running. A recorder whose stop row was refused reads "Recorder Only, Stopped,
// run stop not stored".
void ChannelModel::updateStatusText()
{
    const QString prefix =
        m_recorderOnly ? text("Recorder Only") : modeName(m_outputChannel, m_mode.mode, false);
    const QString state = m_paused ? text("Paused") : m_running ? text("Running")
                                                                : text("Stopped");
    m_view.statusText = prefix + QStringLiteral(", ") + state;
    if (!m_storageProblem.isEmpty())
        m_view.statusText += QStringLiteral(", ") + m_storageProblem;
    m_view.titleReady = m_dataReady;
}

void ChannelModel::updateEnabledStates()
{
    m_view.start.enabled = !m_running;
    m_view.stop.enabled = m_running;
    m_view.pause.enabled = m_running;
    m_view.startTest.enabled = !m_running;
    m_view.multiSlave.enabled = !m_running;
    m_view.nameCycle.enabled = m_running;
    m_view.makeMaster.enabled = true;
}

// Only entries marked as output count, so a monitoring number left in any other entry has no
// effect. Without a table nothing is monitored.
bool ChannelModel::isMonitored() const
{
    if (m_channelTypes == nullptr)
        return false;
    for (const ChannelTypeInfo &entry : qAsConst(*m_channelTypes)) {
        if (entry.isOutput && entry.monitoringChannel == m_channel)
            return true;
    }
    return false;
}

void ChannelModel::updateVisibility()
{
    const bool ready = m_dataReady && !m_noTc;
    // A channel whose thermocouple backs up an output channel is no channel of its own.
    const bool commanded = ready && !m_slave && (m_outputChannel || !isMonitored());
    m_view.chart.visible = ready;
    m_view.report.visible = ready;
    m_view.start.visible = commanded;
    m_view.stop.visible = commanded;
    // The controller reports whether the start-up test passed before the first poll cycle
    // ends; hidden until data-ready, the button would stay hidden for good if the status
    // update did not take the report into account once the panel is data-ready.
    m_view.startTest.visible = ready && m_outputChannel && !m_startupTestPassed;
    m_view.multiSlave.visible = ready && !m_slave && m_outputChannel;
    m_view.nameCycle.visible = commanded;
    m_view.makeMaster.visible = ready && m_slave && m_outputChannel;
}

void ChannelModel::updateStepLabels()
{
    if (m_recorderOnly)
        return;
    m_view.settings.visible = m_dataReady && !m_noTc;
    // A step index outside the recipe during a run matches neither branch and leaves the last text
    // standing: with 3 steps, index 3 changes nothing here.
    if (!m_running)
        m_view.stepText = QStringLiteral("---");
    else if (m_currentStep >= 0 && m_currentStep < m_mode.recipe.stepCount())
        m_view.stepText = recipeStepText(false);
    if (m_slave) {
        m_view.stepCaption.clear();
        m_view.stepText.clear();
    } else {
        m_view.stepCaption = text("Current Step:");
    }
    m_view.stepLabelsVisible = m_outputChannel;
}

void ChannelModel::updateFaultText()
{
    m_view.faultsText = AdsController::faultStrings(m_faults).join(QStringLiteral(", "));
    updateStatus();
}

void ChannelModel::updateMasterSlaveButtons()
{
    // Channels count from 0, so -1 marks a panel without a master.
    m_view.masterChannel = m_slave ? m_slaveTo : -1;
    const bool ready = m_dataReady;
    m_view.start.visible = ready && !m_slave;
    m_view.stop.visible = ready && !m_slave;
    m_view.multiSlave.visible = ready && !m_slave;
    m_view.nameCycle.visible = ready && !m_slave;
    m_view.makeMaster.visible = ready && m_slave;
    emit Event_Status_Updated();
    changed();
}

// m_paused is stored first because updateStatus() reads it. A call with the unchanged value has
// its use: onSlaveChanged() makes one to work out both buttons again.
void ChannelModel::setPaused(bool paused)
{
    m_paused = paused;
    // A recorder has no pause.
    const bool offered = !m_slave && !m_recorderOnly;
    m_view.resume.visible = paused && offered;
    m_view.pause.visible = !paused && offered;
    updateStatus();
}

void ChannelModel::updateUnits(bool announce)
{
    const QString suffix = temperatureUnitSuffix(m_fahrenheit);
    for (DisplayView &display : m_view.thermocouples)
        display.unit = suffix;
    m_view.actual.unit = suffix;
    m_view.backup.unit = suffix;
    // In PercentageTimer mode the set point is a percentage, so it shows % whatever the
    // temperature unit.
    m_view.setPoint.unit = m_mode.mode == PercentageTimer ? QStringLiteral("%") : suffix;
    if (announce)
        emit event_temperature_units_changed(m_fahrenheit);
}
