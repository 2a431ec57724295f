// The controller's channel variables, one entry each, and the thermocouple displays.

#include "channels/channelmodel.h"

#include "app/helpers/channelnametable.h"
#include "channels/channelvalues.h"

namespace {

// Applies the controller's reports to the model's state and view, and announces many of them
// through the panel's signals. onChannelVariableChanged() offers a report to five group functions
// in turn; the first with a case for the variable returns true, which ends the chain and leads to
// changed(). Some reports are only stored until another one uses them: the minutes left, for
// example, show up with the next step or actual-temperature report. The channel type and
// monitoring channel also go into the channel-type table that isMonitored() scans. Thermocouple
// readings take a separate way in, onChannelTCVariableChanged().
constexpr int LastChannel = 23;
// Lies outside 0 to LastChannel, so isChannel() refuses it; m_monitoringChannel starts with the
// same value.
constexpr int NoMonitoringChannel = 99;
const char *const OpenTcName = "OPEN_TC_WIDGET";
const char *const NormalTcName = "NORMAL_TC_WIDGET";

// Guards numbers reported by the controller before they are used as a channel: 23 passes, 24 and
// 99 do not.
bool isChannel(int channel)
{
    return channel >= 0 && channel <= LastChannel;
}

} // namespace

void ChannelModel::onChannelVariableChanged(int channel, AdsController::Variable var,
                                            QVariant value)
{
    if (channel != m_channel)
        return;
    // True means that a group knows the variable, not that its value differs, so a repeated report
    // also ends in changed(). A variable in no group is ignored.
    if (applyCommandState(var, value) || applyTemperatures(var, value)
        || applyModeValues(var, value) || applyChannelSetup(var, value)
        || applyCounters(var, value))
        changed();
}

bool ChannelModel::applyCommandState(AdsController::Variable var, const QVariant &value)
{
    switch (var) {
    case AdsController::Paused:
        setPaused(value.toBool());
        return true;
    case AdsController::Running:
        // A recorder records on the operator's word (its setting), whatever the controller
        // runs: taken here, the controller's false at every connection would end it.
        if (!m_recorderOnly)
            setRunning(value.toBool());
        return true;
    case AdsController::IsSlave:
        onSlaveChanged(value.toBool());
        return true;
    case AdsController::SlaveToChannel:
        // Stored before the button update, which copies it into the view as the master's channel.
        m_slaveTo = intValue(value);
        updateMasterSlaveButtons();
        if (m_dataReady)
            emit chartNeedsReload();
        return true;
    case AdsController::b_Start_up_test_running:
        onStartupTestRunning(value.toBool());
        return true;
    case AdsController::b_Startup_test_Passed:
        m_startupTestPassed = value.toBool();
        updateStatus();
        return true;
    default:
        return false;
    }
}

bool ChannelModel::applyTemperatures(AdsController::Variable var, const QVariant &value)
{
    switch (var) {
    case AdsController::Desired_Temperature:
        // While stopped, the set point follows the actual temperature instead, see
        // onActualTemperature(); in PercentageTimer mode it shows the percentage. The report is
        // dropped in both cases.
        if (m_running && (m_mode.mode == Automatic || m_mode.mode == Manual))
            showSetPoint(roundedValue(value));
        return true;
    case AdsController::Actual_Temperature:
        onActualTemperature(value.toDouble());
        return true;
    case AdsController::Actual_Upper_Toll:
        m_upperTolerance = value.toDouble();
        return true;
    case AdsController::Actual_Lower_Toll:
        m_lowerTolerance = value.toDouble();
        return true;
    case AdsController::Redundant_Temperature:
        m_backup = roundedValue(value);
        m_view.backup.value = m_backup;
        emit event_backup_temperature_change(m_backup);
        return true;
    case AdsController::Actual_Current:
        m_current = roundedValue(value);
        m_view.current.value = m_current;
        emit event_current_change(m_current);
        return true;
    case AdsController::PID_output:
        // The report is in tenths: 457 becomes 45.7. Dividing by 10.0 rather than 10 keeps the
        // decimal.
        m_power = roundedValue(value) / 10.0;
        return true;
    case AdsController::lr_Maximum_allowable_Temperature:
        m_maximumTemperature = value.toDouble();
        emit event_maximum_channel_temp(m_maximumTemperature);
        return true;
    default:
        return false;
    }
}

bool ChannelModel::applyModeValues(AdsController::Variable var, const QVariant &value)
{
    switch (var) {
    case AdsController::Manual_Step_Rate:
        // m_mode has to be updated before onModeParametersChanged(), which writes the history
        // point from it during a run.
        m_mode.manualRateValue = roundedValue(value);
        onModeParametersChanged();
        emit event_mode_change(m_mode);
        return true;
    case AdsController::Manual_Step_Rate_End_Temperature:
        m_mode.manualRateTemperature = roundedValue(value);
        onModeParametersChanged();
        emit event_mode_change(m_mode);
        return true;
    case AdsController::Percentage_Timer_Percent:
        m_mode.percentageValue = roundedValue(value);
        // The percentage doubles as the set point in this mode only; in the others it is just
        // stored and announced.
        if (m_mode.mode == PercentageTimer)
            showSetPoint(m_mode.percentageValue);
        emit event_mode_change(m_mode);
        onModeParametersChanged();
        return true;
    case AdsController::Recipe_Current_Step:
        onStepChanged(intValue(value));
        return true;
    case AdsController::ui_minutes_left_in_step:
        m_minutesLeft = intValue(value);
        return true;
    case AdsController::Manual_percent_curvature:
        m_curvePercent = value.toDouble();
        emit event_manual_percent_curve_change(m_curvePercent);
        return true;
    default:
        return false;
    }
}

bool ChannelModel::applyChannelSetup(AdsController::Variable var, const QVariant &value)
{
    switch (var) {
    case AdsController::channel_type_output:
        onChannelType(value.toBool());
        return true;
    case AdsController::ui_monitoring_channel:
        onMonitoringChannel(intValue(value));
        return true;
    case AdsController::ui_machine_number:
        m_machineNumber = intValue(value);
        emit event_machine_num_change(m_machineNumber);
        return true;
    case AdsController::Channel_Name:
        // The reported value is not used; onChannelName() fetches the name from the controller.
        onChannelName();
        return true;
    case AdsController::CT_Load_Resistor:
        m_ctLoadResistor = value.toDouble();
        return true;
    case AdsController::Output:
        m_outputOn = value.toBool();
        m_view.currentLed = m_outputOn;
        emit event_current_output_change(m_outputOn);
        return true;
    default:
        return false;
    }
}

bool ChannelModel::applyCounters(AdsController::Variable var, const QVariant &value)
{
    switch (var) {
    case AdsController::idx_Data_Point:
        m_dataPointIndex = intValue(value);
        return true;
    case AdsController::ui_roll_over_count:
        m_rollOverCount = intValue(value);
        return true;
    case AdsController::ui_num_logged_points:
        m_loggedPointsCount = intValue(value);
        return true;
    default:
        return false;
    }
}

// Keeps the stored set point, the display and the announcement in step, whether the number is a
// temperature or a percentage.
void ChannelModel::showSetPoint(int value)
{
    m_setPoint = value;
    m_view.setPoint.value = value;
    emit event_setpoint_change(value);
}

// Besides the temperature, this report drives the step text. A running channel that is no slave
// builds the text anew and announces it, so the minutes left are refreshed at the pace of these
// reports.
void ChannelModel::onActualTemperature(double value)
{
    m_actual = roundedValue(value);
    m_view.actual.value = m_actual;
    emit event_temperature_change(m_actual);
    if (!m_running) {
        // A stopped channel has no target of its own to show, so the set point mirrors the actual
        // temperature. PercentageTimer is left out, as a temperature would overwrite its
        // percentage.
        if (m_mode.mode == Automatic || m_mode.mode == Manual)
            showSetPoint(m_actual);
        m_stepText = QStringLiteral("---");
        m_view.stepText = m_stepText;
        return;
    }
    // A slave shows what its master announced last.
    if (!m_slave) {
        m_stepText = recipeStepText(false);
        emit event_step_text(m_channel, m_stepText);
    }
    m_view.stepText = m_stepText;
}

// Minutes below 1 are left out unless minutesAlways is set: with 0 left, false gives the bare step
// text and true adds "0 m left." on a new line. An index outside the recipe gives "---" without
// minutes.
QString ChannelModel::recipeStepText(bool minutesAlways) const
{
    const QList<RecipeStep> &steps = m_mode.recipe.steps();
    if (m_currentStep < 0 || m_currentStep >= steps.size())
        return QStringLiteral("---");
    QString stepText = steps.at(m_currentStep).stepText(m_fahrenheit);
    if (minutesAlways || m_minutesLeft >= 1)
        stepText += QStringLiteral("\n") + QString::number(m_minutesLeft) + text(" m left.");
    return stepText;
}

void ChannelModel::onStepChanged(int step)
{
    m_currentStep = step;
    // The stored step text and its announcement wait for the next actual temperature.
    m_view.stepText = recipeStepText(true);
}

void ChannelModel::onSlaveChanged(bool slave)
{
    // Must come first: the button update and setPaused() both read m_slave.
    m_slave = slave;
    updateMasterSlaveButtons();
    if (m_dataReady)
        emit chartNeedsReload();
    // The slave takes over the name last announced for its master. The range check keeps at()
    // within the list, since m_slaveTo comes from the controller.
    if (m_slave && isChannel(m_slaveTo))
        setHeatCycleName(m_heatCycleNames.at(m_slaveTo));
    setPaused(m_paused);
}

void ChannelModel::onChannelType(bool output)
{
    m_outputChannel = output;
    // Keeps this channel's table entry current, because isMonitored() counts output entries only.
    if (m_channelTypes != nullptr && m_channel >= 0 && m_channel < m_channelTypes->size())
        (*m_channelTypes)[m_channel].isOutput = output;
    if (output) {
        m_view.togglePower.visible = !m_enlarged;
        m_view.setPoint.visible = !m_recorderOnly;
        m_view.current.visible = !m_recorderOnly;
        // onMonitoringChannel() makes the same test, so the backup display comes out the same
        // whichever of the two reports arrives first.
        m_view.backup.visible = isChannel(m_monitoringChannel);
    } else {
        m_view.miniPowerShown = false;
        m_view.miniBackupShown = false;
        m_view.backup.visible = false;
        m_view.setPoint.visible = false;
        m_view.current.visible = false;
        m_view.togglePower.visible = false;
    }
    emit event_channel_type_change(output);
}

void ChannelModel::onMonitoringChannel(int monitoring)
{
    m_monitoringChannel = monitoring;
    const bool backedUp = m_outputChannel && isChannel(monitoring);
    m_view.backup.visible = backedUp;
    m_view.miniBackupShown = backedUp;
    // Channels count from 0 inside and from 1 on the panel: monitoring channel 4 is titled "Chan.
    // 5".
    if (backedUp)
        m_view.backup.title = text("Backup TC:\nChan. ") + QString::number(monitoring + 1);
    // A channel that is not an output is entered as monitoring nothing, whatever number was
    // reported; m_monitoringChannel still keeps that number.
    if (m_outputChannel)
        setTypeEntry(backedUp, monitoring);
    else
        setTypeEntry(false, NoMonitoringChannel);
    emit event_monitoring_ch_change(monitoring);
}

// Does nothing without a table or when the table has no entry for this channel.
void ChannelModel::setTypeEntry(bool hasMonitoring, int monitoring)
{
    if (m_channelTypes == nullptr || m_channel < 0 || m_channel >= m_channelTypes->size())
        return;
    ChannelTypeInfo &entry = (*m_channelTypes)[m_channel];
    entry.hasMonitoringChannel = hasMonitoring;
    entry.monitoringChannel = monitoring;
}

void ChannelModel::onStartupTestRunning(bool running)
{
    m_startupTestRunning = running;
    if (running) {
        // Saved before it is overwritten, so that the end of the test can put it back.
        m_savedStatusText = m_view.statusText;
        m_view.statusText = text("Startup Test in Progress");
        // Stop is offered during the test even when m_running is false; afterwards both buttons
        // follow m_running again.
        m_view.stop.enabled = true;
        m_view.pause.enabled = false;
    } else {
        m_view.statusText = m_savedStatusText;
        m_view.stop.enabled = m_running;
        m_view.pause.enabled = m_running;
    }
    m_view.starting = running;
    repolish();
}

void ChannelModel::onChannelName()
{
    // Without a controller the name becomes empty, and that empty name is stored and announced
    // like any other.
    m_channelName = m_controller ? m_controller->channelName(m_channel) : QString();
    // The shared table is updated before the signal goes out, so a directly connected receiver
    // that looks there finds the new name.
    if (m_names != nullptr)
        m_names->setName(m_channel, m_channelName);
    m_view.channelName = m_channelName;
    m_view.channelNameReported = true;
    emit event_name_change(m_channelName);
}

void ChannelModel::onChannelTCVariableChanged(int channel, AdsController::Variable var,
                                              QVariant value)
{
    if (var != AdsController::Display_Temp)
        return;
    // Here the channel is a thermocouple number.
    const int index = m_displayedTcs.lastIndexOf(channel);
    // The thermocouple is not shown on this panel. Otherwise its position in m_displayedTcs is
    // also its position in the view's list, so the two must keep the same order.
    if (index < 0)
        return;
    const double reading = value.toDouble();
    DisplayView &display = m_view.thermocouples[index];
    display.value = roundedValue(reading);
    // The open check takes the unrounded reading together with the unit, as the test depends on
    // both.
    display.objectName = QLatin1String(isOpenThermocouple(reading, m_fahrenheit) ? OpenTcName
                                                                                  : NormalTcName);
    changed();
}
