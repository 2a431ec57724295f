/*
 * Holds one channel's values for the settings dialog and turns the operator's edits into
 * controller writes. setInput stores what the caller knows, then readController overlays it with
 * the controller's cached values, so the two run in that order. While the dialog is open, queued
 * answers keep the run state, the current step and the recipe up to date. At confirmation two
 * forms, as shown and as it is now, go through masterMissing and confirmationRefusal first and
 * then apply, which writes the differences in the parts that visibility() allows. The channel in
 * m_input is the target of every write and the filter for every answer.
 */
#include "config/channelsettingsmodel.h"

#include <QMetaObject>

#include "app/helpers/helpers.h"
#include "config/recipelimits.h"
#include "storage/settingsstore.h"

namespace {

// The controller numbers thermocouples from 0 and shows them from 1; 98 and above mean "no
// monitoring thermocouple" and are shown as they are.
constexpr int FirstUnshiftedMonitoring = 98;

} // namespace

// Queued answers can arrive after the dialog has moved to another channel, so each slot compares
// the channel it receives with m_input.channel before taking anything over.
ChannelSettingsModel::ChannelSettingsModel(AdsController *controller, QObject *parent)
    : QObject(parent), m_controller(controller)
{
    // A null controller is accepted: reads then leave the stored values alone and writes do
    // nothing.
    if (m_controller == nullptr)
        return;
    // The controller lives in its own thread; its answers arrive queued.
    connect(m_controller, &AdsController::channelVariableChanged, this,
            &ChannelSettingsModel::onChannelVariableChanged, Qt::QueuedConnection);
    connect(m_controller, &AdsController::readRecipeFinished, this,
            &ChannelSettingsModel::onReadRecipeFinished, Qt::QueuedConnection);
    connect(m_controller, &AdsController::writeRecipeFinished, this,
            &ChannelSettingsModel::onWriteRecipeFinished, Qt::QueuedConnection);
}

// Replaces only the caller's values and the recipe. Slave state, tolerances, mode and the rest
// still belong to the previous channel until readController runs.
void ChannelSettingsModel::setInput(const ChannelSettingsInput &input)
{
    m_input = input;
    m_recipe = input.recipe;
    // A file recipe left from another channel, or from a cancelled showing, is not this
    // channel's and must never be written to it.
    m_recipeEdited = false;
}

// Copies the channel's state from the controller into the members. With construction set, the
// controller's channel type replaces the caller's output flag; on later reads the caller's flag
// stays.
void ChannelSettingsModel::readController(bool construction)
{
    // Read ahead of the null check because visibility() needs it even without a controller.
    m_safeSystem = SettingsStore::instance().safeSystem();
    if (m_controller == nullptr)
        return;
    AdsController &controller = *m_controller;
    const int channel = m_input.channel;
    int monitoring = 0;
    const bool output = controller.channelType(channel, monitoring);
    if (construction)
        m_input.outputChannel = output;
    // A stored 4 is displayed as 5, while a stored 98 stays 98.
    m_monitoringDisplay = monitoring < FirstUnshiftedMonitoring ? monitoring + 1 : monitoring;

    const QVariant name = controller.channelValue(channel, AdsController::Channel_Name);
    if (name.isValid())
        m_input.channelName = name.toString();
    // The name counts as known when either the controller or the caller supplied one;
    // applyChannelSettings relies on this to avoid overwriting a name nobody has reported.
    m_nameKnown = name.isValid() || !m_input.channelName.isEmpty();

    int master = 0;
    m_slave = controller.isSlave(channel, master);
    // Channel 0 is a valid master, so a master of 0 alone cannot tell "channel 0" from "not
    // reported". The validity of the cached variable decides, and an unreported master becomes -1.
    const bool masterKnown =
        controller.channelValue(channel, AdsController::SlaveToChannel).isValid();
    m_masterChannel = masterKnown ? master : -1;
    m_masterChoices = controller.nonSlaveChannels();
    // A channel must not be offered as its own master.
    m_masterChoices.removeAll(channel);

    m_running = controller.isRunning(channel);
    m_paused = controller.isPaused(channel);
    m_mode = controller.channelMode(channel);
    controller.ctRatios(channel, m_ctUpperRatio, m_ctLowerRatio);
    m_rampUpper = controller.upperRampTolerance(channel);
    m_rampLower = controller.lowerRampTolerance(channel);
    m_soakUpper = controller.upperHoldTolerance(channel);
    m_soakLower = controller.lowerHoldTolerance(channel);
    m_currentStep = controller.currentStep(channel);
    controller.manualStep(channel, m_manualRate, m_manualEndTemperature);
    m_percentage = controller.percentageTimerPercent(channel);
}

// Worked out afresh at each call from the slave state last read, not from the tick in the form, so
// ticking "Slave to" does not change which parts get written.
ChannelVisibility ChannelSettingsModel::visibility() const
{
    return ChannelVisibility::of(m_input.outputChannel, m_slave, m_input.user, m_safeSystem);
}

// ---- the recipe ----

void ChannelSettingsModel::takeFileRecipe(const Recipe &recipe)
{
    m_recipe = recipe;
    m_recipeEdited = true;
    emit recipeStateChanged();
}

// Row to highlight as the running step, or -1 for none. With 5 rows, step 4 gives row 4 and step 5
// gives -1. An edited recipe gets no mark because the controller's step refers to its own recipe,
// not to the one on display.
int ChannelSettingsModel::markedRow(int rows) const
{
    if (m_recipeEdited || rows <= 0 || m_currentStep < 0 || m_currentStep >= rows)
        return -1;
    return m_currentStep;
}

void ChannelSettingsModel::requestRecipeRead()
{
    if (m_controller == nullptr)
        return;
    // The lambda captures the pointer and the channel by value, not this object, so a later
    // channel change cannot redirect the read. The result comes back through onReadRecipeFinished.
    AdsController *controller = m_controller;
    const int channel = m_input.channel;
    QMetaObject::invokeMethod(
        controller, [controller, channel]() { controller->readRecipe(channel); },
        Qt::QueuedConnection);
}

QString ChannelSettingsModel::recipeRefusal(const QString &name) const
{
    // The name is tried on a copy, so a refused recipe leaves m_recipe unchanged.
    Recipe candidate = m_recipe;
    candidate.setName(name);
    return RecipeLimits::writeRefusal(candidate);
}

// True means only that the write was queued. The edited flag stays set until onWriteRecipeFinished
// reports back for this channel.
bool ChannelSettingsModel::writeRecipe(const QString &name)
{
    m_recipe.setName(name);
    if (m_controller == nullptr)
        return false;
    AdsController *controller = m_controller;
    const int channel = m_input.channel;
    const Recipe recipe = m_recipe;
    return QMetaObject::invokeMethod(
        controller, [controller, channel, recipe]() { controller->writeRecipe(channel, recipe); },
        Qt::QueuedConnection);
}

void ChannelSettingsModel::onReadRecipeFinished(int channel, Recipe recipe)
{
    if (channel != m_input.channel)
        return;
    // The controller's recipe replaces the one held here, including an edited one. The members are
    // set before the signals so that listeners already see the new state.
    m_recipe = recipe;
    m_recipeEdited = false;
    emit recipeReplaced();
    emit recipeStateChanged();
}

void ChannelSettingsModel::onWriteRecipeFinished(int channel)
{
    if (channel != m_input.channel)
        return;
    m_recipeEdited = false;
    emit recipeStateChanged();
}

void ChannelSettingsModel::onChannelVariableChanged(int channel, AdsController::Variable var,
                                                    QVariant value)
{
    if (channel != m_input.channel)
        return;
    // Only these three variables are followed live. The others keep the values from the last
    // readController.
    switch (var) {
    case AdsController::Paused:
        m_paused = value.toBool();
        emit runStateChanged();
        break;
    case AdsController::Running:
        m_running = value.toBool();
        emit runStateChanged();
        break;
    case AdsController::Recipe_Current_Step:
        m_currentStep = value.toInt();
        emit currentStepChanged();
        break;
    default:
        break;
    }
}

// ---- confirmation ----

bool ChannelSettingsModel::masterMissing(const ChannelSettingsForm &shown,
                                         const ChannelSettingsForm &now) const
{
    // Without this check, applySlave would turn a master of -1 into 0 and tie the channel to
    // channel 0. A slave whose master was never reported still passes as long as the operator
    // touched neither control.
    const bool slaveWritten = now.slave != shown.slave || now.master != shown.master;
    return visibility().slaveSettings && slaveWritten && now.slave && now.master < 0;
}

// An edited recipe is held back only while the channel runs in automatic mode. The mode tested is
// the one last read from the controller, not the one chosen in the form.
bool ChannelSettingsModel::writesRecipe() const
{
    return visibility().runMode && m_recipeEdited && (!m_running || m_mode != Automatic);
}

QString ChannelSettingsModel::confirmationRefusal(const QString &recipeName) const
{
    return writesRecipe() ? recipeRefusal(recipeName) : QString();
}

// Does not repeat the checks of masterMissing and confirmationRefusal, so the caller must have
// passed both before calling it.
void ChannelSettingsModel::apply(const ChannelSettingsForm &shown,
                                 const ChannelSettingsForm &now, const QString &recipeName)
{
    const ChannelVisibility shownParts = visibility();
    if (shownParts.runMode)
        applyModeAndProgramme(shown, now, recipeName);
    if (shownParts.slaveSettings)
        applySlave(shown, now);
    if (shownParts.ctRatios)
        applyCurrentTransformer(shown, now);
    if (shownParts.tolerances)
        applyTolerances(shown, now);
    applyChannelSettings(shown, now);
}

void ChannelSettingsModel::applyModeAndProgramme(const ChannelSettingsForm &shown,
                                                 const ChannelSettingsForm &now,
                                                 const QString &recipeName)
{
    if (!m_running && now.mode != shown.mode) {
        // Indexed by the numeric value of the mode, so the order must match ChannelMode and the
        // value must lie between 0 and 2.
        static const AdsController::Variable requests[] = {
            AdsController::Mode_Automatic_Req, AdsController::Mode_Manual_Req,
            AdsController::Mode_Percentage_Timer_Req};
        write(requests[now.mode], true);
    }
    if (writesRecipe())
        writeRecipe(recipeName);
    if (now.curvePercent != shown.curvePercent)
        write(AdsController::Manual_percent_curvature, now.curvePercent);
    if (!fuzzyEqual(now.manualRate, shown.manualRate))
        write(AdsController::Manual_Step_Rate, now.manualRate);
    if (!fuzzyEqual(now.manualEndTemperature, shown.manualEndTemperature))
        write(AdsController::Manual_Step_Rate_End_Temperature, now.manualEndTemperature);
    if (now.percentage != shown.percentage)
        write(AdsController::Percentage_Timer_Percent, now.percentage);
}

void ChannelSettingsModel::applySlave(const ChannelSettingsForm &shown,
                                      const ChannelSettingsForm &now)
{
    const bool slaveChanged = now.slave != shown.slave;
    // The master goes out before the slave flag. Going from unticked with no master to ticked with
    // master 4 writes SlaveToChannel 4, then b_Set_as_slave. Changing only the master of an
    // existing slave writes just the first.
    if (slaveChanged || now.master != shown.master)
        write(AdsController::SlaveToChannel, qMax(now.master, 0));
    if (!slaveChanged)
        return;
    if (now.slave)
        write(AdsController::b_Set_as_slave, true);
    else
        write(AdsController::IsSlave, false);
}

void ChannelSettingsModel::applyCurrentTransformer(const ChannelSettingsForm &shown,
                                                   const ChannelSettingsForm &now)
{
    // A ratio or scaling of 0 would stop the current reading; the controller never gets it.
    if (now.ctUpperRatio != shown.ctUpperRatio && now.ctUpperRatio > 0)
        write(AdsController::CT_Upper_Ratio, now.ctUpperRatio);
    if (now.ctLowerRatio != shown.ctLowerRatio && now.ctLowerRatio > 0)
        write(AdsController::CT_Lower_Ratio, now.ctLowerRatio);
    if (!fuzzyEqual(now.currentScaling, shown.currentScaling) && now.currentScaling > 0)
        write(AdsController::CT_Load_Resistor, now.currentScaling);
}

void ChannelSettingsModel::applyTolerances(const ChannelSettingsForm &shown,
                                           const ChannelSettingsForm &now)
{
    if (now.rampUpperTolerance != shown.rampUpperTolerance)
        write(AdsController::Temperature_Tolerance_Upper_Ramp, now.rampUpperTolerance);
    if (now.rampLowerTolerance != shown.rampLowerTolerance)
        write(AdsController::Temperature_Tolerance_Lower_Ramp, now.rampLowerTolerance);
    if (now.soakUpperTolerance != shown.soakUpperTolerance)
        write(AdsController::Temperature_Tolerance_Upper_Hold, now.soakUpperTolerance);
    if (now.soakLowerTolerance != shown.soakLowerTolerance)
        write(AdsController::Temperature_Tolerance_Lower_Hold, now.soakLowerTolerance);
}

void ChannelSettingsModel::applyChannelSettings(const ChannelSettingsForm &shown,
                                                const ChannelSettingsForm &now)
{
    const ChannelVisibility shownParts = visibility();
    // The name goes at every confirmation; an unknown one is not wiped unless typed.
    if (m_nameKnown || now.channelName != shown.channelName)
        write(AdsController::Channel_Name, now.channelName);
    if (shownParts.outputAndMachine && now.outputChannel != shown.outputChannel)
        write(AdsController::channel_type_output, now.outputChannel);
    // The backup thermocouple shows only while "Output channel" is checked.
    const bool backupShown = shownParts.safeSystem && now.outputChannel;
    // Takes back the shift made for display: a shown 5 is written as 4.
    if (backupShown && now.backupThermocouple != shown.backupThermocouple)
        write(AdsController::ui_monitoring_channel, now.backupThermocouple - 1);
    // The form holds whole numbers, but this limit and the contactor count are passed to the
    // controller as doubles.
    if (shownParts.maxTemperature && now.maxTemperature != shown.maxTemperature)
        write(AdsController::lr_Maximum_allowable_Temperature, double(now.maxTemperature));
    if (shownParts.safeSystem && now.contactorCount != shown.contactorCount)
        write(AdsController::lr_Contactor_count, double(now.contactorCount));
    if (shownParts.outputAndMachine && now.machineNumber != shown.machineNumber)
        write(AdsController::ui_machine_number, now.machineNumber);
}

void ChannelSettingsModel::command(AdsController::Variable var)
{
    write(var, true);
}

// Variable writes go to the channel currently in m_input, so pending edits must be applied before
// setInput switches to another channel.
void ChannelSettingsModel::write(AdsController::Variable var, const QVariant &value)
{
    if (m_controller != nullptr)
        m_controller->setChannelVariable(m_input.channel, var, value);
}
