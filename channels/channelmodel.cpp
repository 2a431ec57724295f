// Construction, commands, timers, mode, faults, heat-cycle names and the recorder-only relays
// of ChannelModel. The variable table is in channelmodelvariables.cpp, the status and the
// buttons in channelmodelstatus.cpp, the history rows in channelmodelhistory.cpp.

#include "channels/channelmodel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

#include "app/helpers/channelnametable.h"
#include "channels/channelvalues.h"
#include "channels/samplingbatch.h"
#include "storage/historydatabase.h"
#include "storage/settingsstore.h"

namespace {

// Tied to MiniChartStepHours: 6000 ms is 6 s, and 6 / 3600 h is 1 / 600 h. Changing one without
// the other would stretch or squeeze the chart's time axis.
constexpr int MiniChartIntervalMs = 6000;
constexpr int FaultCheckIntervalMs = 2000;
// The list is indexed by channel, so LastNamedChannel must stay one below this count.
constexpr int HeatCycleNameEntries = 25;
constexpr int LastNamedChannel = 24;
// Six seconds, the mini chart's x being in hours.
constexpr double MiniChartStepHours = 1.0 / 600.0;

// Names the curve that a miniChartPointAdded() signal extends.
enum MiniChartKey { PowerKey = -1, PrimaryKey = 1, BackupKey = 2 };

} // namespace

// The order of the steps matters: setUpDisplays() reads the settings flags, the thermocouple map
// and the fault list, so these are filled first. The sampling timer is only connected here and
// starts in onDataReady(), while the mini chart ticks from the beginning and clears itself as long
// as there is no data.
ChannelModel::ChannelModel(const Setup &setup, QObject *parent)
    : QObject(parent),
      m_channel(setup.channel),
      m_controller(setup.controller),
      m_database(setup.database),
      m_names(setup.names),
      m_channelTypes(setup.channelTypes),
      m_history(setup.database, setup.controller, setup.channel),
      m_samplingTimer(new QTimer(this)),
      m_miniChartTimer(new QTimer(this)),
      m_fahrenheit(setup.fahrenheit)
{
    // Filled up front because onHeatCycleNameChanged() assigns by index and never appends.
    for (int i = 0; i < HeatCycleNameEntries; ++i)
        m_heatCycleNames.append(QStringLiteral(" "));
    readSettings();
    buildThermocoupleMap(setup.tcAssignments);
    // The controller signals a fault list only when it changes: a panel built while a fault
    // stands would otherwise not know of it.
    if (m_controller != nullptr)
        m_faults = m_controller->channelFaults(m_channel);
    setUpDisplays();

    // The panels' ticks that come due together are written in one transaction.
    connect(m_samplingTimer, &QTimer::timeout, this, [this]() { SamplingBatch::queue(this); });
    connect(m_miniChartTimer, &QTimer::timeout, this, &ChannelModel::onTimerMiniChart);
    m_miniChartTimer->start(MiniChartIntervalMs);

    if (m_recorderOnly) {
        // Takes up the recording state that the start and stop buttons saved, so a recording goes
        // on after a restart of the program.
        setRunning(SettingsStore::instance().recorderStart(m_channel));
        m_faultCheckTimer = new QTimer(this);
        connect(m_faultCheckTimer, &QTimer::timeout, this,
                &ChannelModel::onRecorderOnlyFaultCheck);
        m_faultCheckTimer->start(FaultCheckIntervalMs);
    }
}

ChannelModel::~ChannelModel() = default;

QString ChannelModel::text(const char *source)
{
    // The panel's texts belong to the panel, whichever object decides them.
    return QCoreApplication::translate("ChannelWidget", source);
}

void ChannelModel::readSettings()
{
    // Read once, at construction. Later changes to the chart settings arrive through
    // applyChartSettings(), which updates the members itself.
    const SettingsStore &settings = SettingsStore::instance();
    m_forcedInterval = settings.chartForcedInterval(m_channel);
    m_recorderOnly = settings.recorderOnly();
    m_safeSystem = settings.safeSystem();
    m_setPointLineOn = settings.chartDesiredLineOn(m_channel);
    m_toleranceLinesOn = settings.chartToleranceLineOn(m_channel);
    m_slaveLinesOn = settings.chartSlaveLineOn(m_channel);
}

void ChannelModel::buildThermocoupleMap(const QVector<int> &assignments)
{
    // The index is the thermocouple and the value its channel: with assignments 0, 1, 0, channel 0
    // gets thermocouples 0 and 2.
    for (int tc = 0; tc < assignments.size(); ++tc) {
        if (assignments.at(tc) == m_channel)
            m_thermocoupleMap.append(tc);
    }
    // Never cleared: the main window builds the panels anew when the assignment changes.
    m_noTc = m_thermocoupleMap.isEmpty();
    m_view.noTc = m_noTc;
}

void ChannelModel::setUpDisplays()
{
    const QString tcTitle = text("TC %1");
    // A safe system shows the one thermocouple that has the channel's own number, whatever the
    // assignment says.
    if (m_safeSystem)
        m_displayedTcs.append(m_channel);
    else
        m_displayedTcs = m_thermocoupleMap;
    for (int tc : qAsConst(m_displayedTcs)) {
        DisplayView display;
        // Numbered from 1 for the operator, from 0 in the code.
        display.title = tcTitle.arg(tc + 1);
        m_view.thermocouples.append(display);
    }
    m_view.actual.title = text("CHANNEL TEMP:");
    m_view.backup.title = text("Backup TC:");
    m_view.backup.visible = m_safeSystem;
    m_view.setPoint.title = text("Set Point");
    m_view.setPoint.visible = !m_recorderOnly;
    m_view.current.title = text("Current");
    m_view.current.unit = QStringLiteral(" A");
    m_view.current.visible = !m_recorderOnly;
    m_view.chartButtonText = text("Chart");
    m_view.stepCaption = m_recorderOnly ? QString() : text("Current Step:");
    m_view.stepText = m_recorderOnly ? QString() : QStringLiteral("---");
    updateUnits(false);
    updateStatus();
    updateFaultText();
    updateMasterSlaveButtons();
    m_view.report.enabled = true;
}

void ChannelModel::changed()
{
    emit viewChanged();
}

void ChannelModel::repolish()
{
    // A counter, not a flag: two requests in a row still leave a value that differs from the last
    // one seen. Nothing is emitted here, so a changed() has to follow.
    ++m_view.polishSerial;
}

bool ChannelModel::takeNewFaultFlag()
{
    // Reading clears the flag, so each new fault is reported to one caller only; a second call
    // gives false until onChannelFaultsChanged() sets it again.
    const bool flag = m_newFault;
    m_newFault = false;
    return flag;
}

// ---- what the operator does ----

void ChannelModel::sendCommand(AdsController::Variable command)
{
    // The panel's state follows through the polled variables, not from here.
    if (m_controller != nullptr)
        m_controller->setChannelVariable(m_channel, command, QVariant(true));
}

ChannelModel::NameResult ChannelModel::nameHeatCycle(const QString &name)
{
    // Checked before anything is changed, so a used name leaves the old one in place. With
    // NotStored, by contrast, the panel already shows the new name, as setHeatCycleName() takes it
    // over even when the file refuses it.
    if (!m_history.isHeatCycleNameUnused(name))
        return NameResult::AlreadyUsed;
    return setHeatCycleName(name) ? NameResult::Stored : NameResult::NotStored;
}

void ChannelModel::setEnlarged(bool enlarged)
{
    m_enlarged = enlarged;
    m_view.enlarged = enlarged;
    // The power toggle belongs to the small panel of an output channel;
    // onTogglePowerChartClicked() ignores the other channels as well.
    m_view.togglePower.visible = !enlarged && m_outputChannel;
    m_view.chartButtonText = enlarged ? text("Main screen") : text("Chart");
    // Only on the way in: going back to the main screen needs no reload of the chart.
    if (enlarged)
        emit chartReloadRequested();
    changed();
}

void ChannelModel::setFahrenheit(bool fahrenheit)
{
    m_fahrenheit = fahrenheit;
    updateUnits(true);
    changed();
}

void ChannelModel::clearStatusProperties()
{
    // Clears what is displayed and nothing else: m_running and m_dataReady keep their values, so
    // sampling and the mini chart go on.
    m_view.connected = false;
    m_view.running = false;
    m_view.paused = false;
    m_view.faulted = false;
    emit Event_Status_Updated();
    changed();
}

// ---- connection ----

void ChannelModel::onDataReady()
{
    m_view.connected = true;
    // From here on the mini chart adds points and a change of mode may ask for a chart reload.
    m_dataReady = true;
    // The setting is in seconds, so 5 becomes 5000 ms. It is read anew at each connection, and
    // starting a running timer restarts it with the new interval.
    m_samplingTimer->start(SettingsStore::instance().samplingInterval() * 1000);
    // The recorder's run state is the setting, not the controller's Running; the history
    // file it is compared with is open from now on.
    if (m_recorderOnly)
        setRunning(m_running);
    else if (m_running)
        saveCycleParams();
    updateStatus();
    changed();
}

void ChannelModel::onControllerDisconnected()
{
    m_view.connected = false;
    // No samples are taken while the controller is away, as its cached values would go into the
    // history as if they were current. m_running is left alone, and onDataReady() takes it up
    // again on reconnecting.
    m_samplingTimer->stop();
    m_dataReady = false;
    updateStatus();
    changed();
}

// ---- mode and recipe ----

void ChannelModel::onChannelModeChanged(int channel, ChannelMode mode)
{
    if (channel == m_channel)
        setMode(mode);
    // Stands outside the test on purpose of no channel: it depends on m_mode alone, so a signal
    // for another channel leaves the result as it was.
    m_view.stepLabelsVisible = m_mode.mode == Automatic;
    changed();
}

void ChannelModel::setMode(ChannelMode mode)
{
    // Kept because the reload test below needs both the old and the new mode.
    const ChannelMode old = m_mode.mode;
    m_mode.mode = mode;
    // Only entering or leaving PercentageTimer counts: going from Automatic to Manual reloads
    // nothing, and neither does a repeated signal for the same mode.
    if (m_dataReady && old != mode && (old == PercentageTimer || mode == PercentageTimer))
        emit chartNeedsReload();
    // Title and value change together, since the same display holds a percentage in one mode and a
    // temperature in the others. Outside a run it shows the measured temperature, the value
    // writeSample() also stores as the set point then.
    if (mode == PercentageTimer) {
        m_view.setPoint.title = text("Percentage");
        m_view.setPoint.value =
            m_controller ? m_controller->percentageTimerPercent(m_channel) : 0;
    } else {
        m_view.setPoint.title = text("Set Point");
        double value = 0.0;
        if (m_controller != nullptr)
            value = m_running ? m_controller->desiredTemperature(m_channel)
                              : m_controller->actualTemperature(m_channel);
        m_view.setPoint.value = roundedValue(value);
    }
    // Carries the recipe too, as last stored by onRecipeChanged().
    emit event_mode_change(m_mode);
    updateStatus();
    updateUnits(true);
    changed();
}

void ChannelModel::onRecipeChanged(int channel, Recipe recipe)
{
    if (channel == m_channel)
        m_mode.recipe = recipe;
}

// ---- faults ----

void ChannelModel::onChannelFaultsChanged(int channel, QVector<int> faults)
{
    if (channel == m_channel) {
        // Compared as sets: a list that trades one code for another holds a new fault.
        if (hasNewFault(m_faults, faults))
            m_newFault = true;
        // Replaced only after the comparison, which needs the old list. m_newFault is set but
        // never reset here, so a fault stays reported until takeNewFaultFlag() fetches it.
        m_faults = faults;
        updateFaultText();
    }
    updateStatus();
    changed();
}

void ChannelModel::onRecorderOnlyFaultCheck()
{
    updateFaultText();
    // Sends the current list again at every tick, changed or not.
    emit event_ChannelFaultsUpdate(m_channel, m_faults);
    changed();
}

// ---- mini chart ----

void ChannelModel::onTimerMiniChart()
{
    if (m_dataReady) {
        // Advanced before the points are added, so the first lies at 1/600 h and the 600th at one
        // hour. The curves added in one tick share this x.
        m_miniChartHours += MiniChartStepHours;
        emit miniChartPointAdded(PrimaryKey, QPointF(m_miniChartHours, m_actual));
        if (m_outputChannel) {
            emit miniChartPointAdded(BackupKey, QPointF(m_miniChartHours, m_backup));
            emit miniChartPointAdded(PowerKey, QPointF(m_miniChartHours, m_power));
        }
        ++m_miniChartTicks;
    } else {
        // Losing the data starts the chart over at zero. This repeats at each tick until data is
        // back, so miniChartCleared() must be harmless on an empty chart.
        m_miniChartTicks = 0;
        m_miniChartHours = 0.0;
        emit miniChartCleared();
    }
    if (!m_outputChannel) {
        m_view.miniBackupShown = false;
        m_view.miniPowerShown = false;
        changed();
    }
}

void ChannelModel::onTogglePowerChartClicked()
{
    if (!m_outputChannel)
        return;
    m_powerCurveShown = !m_powerCurveShown;
    m_view.miniPowerShown = m_powerCurveShown;
    changed();
}

// ---- heat-cycle names and the relays between master and slaves ----

bool ChannelModel::setHeatCycleName(const QString &name)
{
    const bool stored = m_history.writeHeatCycleName(QDateTime::currentDateTime(), name);
    // The history file takes no empty name; that is no refusal.
    if (!name.isEmpty())
        reportStorage(stored, Storage::HeatCycleName, m_running);
    // Taken over even when the file refused it; the refusal reaches the operator through
    // reportStorage() and the return value.
    m_heatCycleName = name;
    m_view.cycleName = name;
    emit event_new_heat_cycle_name(m_channel, name);
    changed();
    // An empty name counts as success, since it clears the name and needs no row.
    return stored || name.isEmpty();
}

void ChannelModel::onHeatCycleNameChanged(int channel, QString name)
{
    // A slave stores its master's name under its own channel, without the check for used names,
    // which the shared name would fail. It does not emit event_new_heat_cycle_name(), so the name
    // is not relayed onwards from here.
    if (m_slave && m_slaveTo == channel) {
        const bool stored = m_history.writeHeatCycleName(QDateTime::currentDateTime(), name);
        if (!name.isEmpty())
            reportStorage(stored, Storage::HeatCycleName, m_running);
        m_heatCycleName = name;
        m_view.cycleName = name;
    }
    // Names of all channels are kept, not just the master's; the test guards the index into the
    // fixed list.
    if (channel >= 0 && channel <= LastNamedChannel)
        m_heatCycleNames[channel] = name;
    changed();
}

void ChannelModel::onMasterStepText(int channel, QString text)
{
    if (m_slave && m_slaveTo == channel)
        m_stepText = text;
}

void ChannelModel::onRecordStartButtonClicked()
{
    // Saved before the state changes, as the constructor reads this setting to resume the
    // recording.
    SettingsStore::instance().setRecorderStart(true, m_channel);
    setRunning(true);
    emit event_ChannelStarted(m_channel);
}

void ChannelModel::onRecordStopButtonClicked()
{
    SettingsStore::instance().setRecorderStart(false, m_channel);
    setRunning(false);
    emit event_ChannelStopped(m_channel);
}

// A slave follows its master's recording only when that changes its own: the relay passes
// every start on to the slaves' slaves, and with a cycle of slaves, or a channel that is its
// own slave, it would otherwise come round for ever.
void ChannelModel::onMasterStarted(int channel)
{
    if (m_slave && m_slaveTo == channel && !m_running)
        onRecordStartButtonClicked();
}

void ChannelModel::onMasterStopped(int channel)
{
    // The same guard as for starting: a channel that has already stopped passes nothing on, which
    // ends the relay in a cycle of slaves.
    if (m_slave && m_slaveTo == channel && m_running)
        onRecordStopButtonClicked();
}

// ---- chart of the enlarged panel ----

void ChannelModel::applyChartSettings(bool toleranceOn, bool setPointOn, bool slavesOn,
                                      const ChartForcedInterval &interval)
{
    // The members take effect for the panel at hand, the stored settings for the next one built.
    m_toleranceLinesOn = toleranceOn;
    m_setPointLineOn = setPointOn;
    m_slaveLinesOn = slavesOn;
    m_forcedInterval = interval;
    SettingsStore &settings = SettingsStore::instance();
    settings.setChartToleranceLineOn(m_channel, toleranceOn);
    settings.setChartDesiredLineOn(m_channel, setPointOn);
    settings.setChartSlaveLineOn(m_channel, slavesOn);
    settings.setChartForcedInterval(interval, m_channel);
}

ChartChannels ChannelModel::prepareChartChannels()
{
    ChartLookups lookups;
    AdsController *controller = m_controller;
    lookups.monitoringChannel = [controller](int channel) {
        // Stays 99, meaning no monitoring channel, when there is no controller to ask.
        int monitoring = 99;
        if (controller != nullptr)
            controller->channelType(channel, monitoring);
        return monitoring;
    };
    lookups.slaveChannels = [controller](int channel) {
        return controller ? controller->slaveChannels(channel) : QList<int>();
    };
    const ChannelsSet additional =
        SettingsStore::instance().chartAdditionalChannels().value(m_channel);
    const ChartChannels channels =
        chartChannels(m_channel, lookups, additional, m_slaveLinesOn);
    // Switches the lines off in the members only; the stored settings keep what the operator
    // chose.
    if (!m_outputChannel) {
        m_setPointLineOn = false;
        m_toleranceLinesOn = false;
        m_slaveLinesOn = false;
    }
    return channels;
}

QDateTime ChannelModel::currentCycleStart() const
{
    // An invalid QDateTime stands for no start known, whether the file is closed or holds no such
    // cycle, so callers must test isValid().
    if (m_database == nullptr || !m_database->isOpen())
        return QDateTime();
    const RunStatePoint start = m_database->currentCycleStart(m_channel);
    return start.isFound() ? start.time : QDateTime();
}

bool ChannelModel::isChartOutOfDate(const QList<int> &chartKeys) const
{
    const QList<int> slaves = m_controller ? m_controller->slaveChannels(m_channel) : QList<int>();
    // The leading :: picks the free function; inside the class the plain name would find the
    // signal emitted by setMode().
    return ::chartNeedsReload(chartKeys, m_channel, slaves, m_mode.mode);
}
