// ChannelWidget: construction, the slots that forward to the model, the commands, the
// dialogs and the history chart of the enlarged panel. Building is in channelwidgetui.cpp,
// drawing in channelwidgetdraw.cpp.

#include "channels/channelwidget.h"

#include <QDebug>
#include <QtCharts/QDateTimeAxis>

#include "app/helpers/messagebox.h"
#include "channels/channelmodel.h"
#include "channels/cyclenamedialog.h"
#include "charts/chartsettingsdialog.h"
#include "charts/chartwidget.h"
#include "charts/noteslistwidget.h"
#include "charts/populatechart.h"
#include "reports/reportdialog.h"
#include "storage/historydatabase.h"

namespace {

// Gathers the constructor's arguments into the one setup value the model takes. It is a free
// function so that it can run in the constructor's initializer list, before the panel's body has
// built anything; it works from the arguments alone and reads no member of the panel.
ChannelModel::Setup modelSetup(int channel, bool fahrenheit, AdsController *controller,
                               const QVector<int> &thermocouples, HistoryDatabase *database,
                               ChannelNameTable *names, QList<ChannelTypeInfo> *channelTypes)
{
    ChannelModel::Setup setup;
    setup.channel = channel;
    setup.fahrenheit = fahrenheit;
    setup.controller = controller;
    setup.tcAssignments = thermocouples;
    setup.database = database;
    setup.names = names;
    setup.channelTypes = channelTypes;
    return setup;
}

} // namespace

ChannelWidget::ChannelWidget(int channel, bool fahrenheit, AdsController *controller,
                             QVector<int> thermocouples, HistoryDatabase *database,
                             ChannelNameTable *names, QList<ChannelTypeInfo> *channelTypes,
                             QWidget *parent)
    : QFrame(parent),
      m_channel(channel),
      m_controller(controller),
      m_database(database),
      m_names(names),
      m_channelTypes(channelTypes),
      m_model(new ChannelModel(modelSetup(channel, fahrenheit, controller, thermocouples,
                                          database, names, channelTypes),
                               this))
{
    // The order matters: the widgets have to exist before they are spaced, connected and drawn.
    // The closing draw() is the first one, so it hands every display, button and title value over
    // without comparing, and the panel starts out matching the model.
    setupUi();
    setupValueDisplays();
    applySpacing();
    setupConnections();
    draw();
}

ChannelWidget::~ChannelWidget() = default;

// ---- what the main window reads and writes ----

bool ChannelWidget::isRunning() const
{
    return m_model->isRunning();
}

double ChannelWidget::ctLoadResistor() const
{
    return m_model->ctLoadResistor();
}

int ChannelWidget::dataPointIndex() const
{
    return m_model->dataPointIndex();
}

int ChannelWidget::rollOverCount() const
{
    return m_model->rollOverCount();
}

int ChannelWidget::loggedPointsCount() const
{
    return m_model->loggedPointsCount();
}

QDateTime ChannelWidget::backupClock() const
{
    return m_model->backupClock();
}

void ChannelWidget::setBackupClock(const QDateTime &clock)
{
    m_model->setBackupClock(clock);
}

bool ChannelWidget::takeNewFaultFlag()
{
    return m_model->takeNewFaultFlag();
}

// Each output pointer may be null, and the caller then simply does not get that value. Of *mode
// only the recipe is written; its other fields keep what the caller had in them.
void ChannelWidget::getChannelSettings(Mode *mode, bool *outputChannel, double *maxTemperature,
                                       int *machineNumber, double *curvePercent)
{
    if (mode != nullptr)
        mode->recipe = *m_model->currentRecipe();
    if (outputChannel != nullptr)
        *outputChannel = m_model->isOutputChannel();
    if (maxTemperature != nullptr)
        *maxTemperature = m_model->maximumTemperature();
    if (machineNumber != nullptr)
        *machineNumber = m_model->machineNumber();
    if (curvePercent != nullptr)
        *curvePercent = m_model->curvePercent();
}

// Not a plain getter: it may build the enlarged view, even while the panel is small. Code that
// only wants to act on a chart already there tests m_historyChart instead, as applyChartTheme()
// and onNoteListUpdated() do.
ChartWidget *ChannelWidget::historyChart()
{
    buildEnlargedView();
    return m_historyChart;
}

NotesListWidget *ChannelWidget::notesList()
{
    buildEnlargedView();
    return m_notes;
}

// Building comes before the model is told, because the reload it asks for needs the chart to fill.
// Shrinking builds nothing, so a panel that was never enlarged stays without a history chart.
void ChannelWidget::setEnlarged(bool enlarged)
{
    // The model asks for the chart's reload as it enlarges.
    if (enlarged)
        buildEnlargedView();
    m_model->setEnlarged(enlarged);
    // The chart area switches at once: the main window lays the panel out right after.
    redrawNow();
}

void ChannelWidget::setFahrenheit(bool fahrenheit)
{
    m_model->setFahrenheit(fahrenheit);
}

void ChannelWidget::clearStatusProperties()
{
    m_model->clearStatusProperties();
}

// Like the two setters below, this stores the choice before applying it. With no history chart
// yet, applyChartTheme() does nothing and the stored value is all that remains of the call.
void ChannelWidget::setChartThemeColored()
{
    m_chartTheme = ChartTheme::Colored;
    applyChartTheme();
}

void ChannelWidget::setChartThemeDark()
{
    m_chartTheme = ChartTheme::Dark;
    applyChartTheme();
}

void ChannelWidget::setChartThemePlain()
{
    m_chartTheme = ChartTheme::Plain;
    applyChartTheme();
}

void ChannelWidget::applyChartTheme()
{
    // Themes apply to the history chart alone, so there is nothing to do until it is built.
    if (m_historyChart == nullptr)
        return;
    switch (m_chartTheme) {
    // Default means that no theme has been chosen: the chart keeps the look it was built with.
    // None of the three setters leads back to it.
    case ChartTheme::Default:
        break;
    case ChartTheme::Colored:
        m_historyChart->setThemeColored();
        break;
    case ChartTheme::Dark:
        m_historyChart->setThemeDark();
        break;
    case ChartTheme::Plain:
        m_historyChart->setThemePlain();
        break;
    }
}

void ChannelWidget::onMasterStepText(int channel, QString text)
{
    m_model->onMasterStepText(channel, text);
}

void ChannelWidget::onHeatCycleNameChanged(int channel, QString name)
{
    m_model->onHeatCycleNameChanged(channel, name);
}

void ChannelWidget::onMasterStarted(int channel)
{
    m_model->onMasterStarted(channel);
}

void ChannelWidget::onMasterStopped(int channel)
{
    m_model->onMasterStopped(channel);
}

// ---- slots forwarded to the model ----

void ChannelWidget::onLoginLevelChange(User user)
{
    m_user = user;
}

void ChannelWidget::onControllerDisconnected()
{
    m_model->onControllerDisconnected();
}

void ChannelWidget::onDataReady()
{
    m_model->onDataReady();
}

void ChannelWidget::onChannelVariableChanged(int channel, AdsController::Variable var,
                                             QVariant value)
{
    m_model->onChannelVariableChanged(channel, var, value);
}

void ChannelWidget::onChannelTCVariableChanged(int channel, AdsController::Variable var,
                                               QVariant value)
{
    m_model->onChannelTCVariableChanged(channel, var, value);
}

void ChannelWidget::onChannelBackupDataRead(int channel, QVector<double> inTemp,
                                            QVector<double> inSetpoint,
                                            QVector<double> inTolUp, QVector<double> inTolLow)
{
    m_model->onChannelBackupDataRead(channel, inTemp, inSetpoint, inTolUp, inTolLow);
}

void ChannelWidget::onChannelModeChanged(int channel, ChannelMode mode)
{
    m_model->onChannelModeChanged(channel, mode);
}

void ChannelWidget::onRecipeChanged(int channel, Recipe recipe)
{
    m_model->onRecipeChanged(channel, recipe);
}

void ChannelWidget::onModeParametersChanged()
{
    m_model->onModeParametersChanged();
}

void ChannelWidget::onChannelFaultsChanged(int channel, QVector<int> faults)
{
    m_model->onChannelFaultsChanged(channel, faults);
}

void ChannelWidget::onRecordStartButtonClicked()
{
    m_model->onRecordStartButtonClicked();
}

void ChannelWidget::onRecordStopButtonClicked()
{
    m_model->onRecordStopButtonClicked();
}

void ChannelWidget::onTogglePowerChartClicked()
{
    m_model->onTogglePowerChartClicked();
}

void ChannelWidget::onSampleTemperature()
{
    m_model->onSampleTemperature();
}

void ChannelWidget::onRecorderOnlyFaultCheck()
{
    m_model->onRecorderOnlyFaultCheck();
}

void ChannelWidget::onTimerMiniChart()
{
    m_model->onTimerMiniChart();
}

// ---- buttons ----

void ChannelWidget::onChartButtonClicked()
{
    // The panel does not enlarge itself here. It only reports the click with its channel number,
    // and the size changes when setEnlarged() is called.
    emit chartButtonClicked(m_channel);
}

void ChannelWidget::onChannelSettingsClicked()
{
    emit event_settings_requested(m_channel);
}

void ChannelWidget::onMultiSlaveClicked()
{
    emit multiSlaveRequested(m_channel);
}

// The command buttons' slots all come through here. No channel is passed along, since the model
// was given its own at construction.
void ChannelWidget::sendCommand(AdsController::Variable command)
{
    m_model->sendCommand(command);
}

void ChannelWidget::onStartButtonClicked()
{
    sendCommand(AdsController::Start);
}

void ChannelWidget::onRestartButtonClicked()
{
    sendCommand(AdsController::Restart);
}

void ChannelWidget::onStopButtonClicked()
{
    sendCommand(AdsController::Stop);
}

void ChannelWidget::onPauseButtonClicked()
{
    sendCommand(AdsController::Pause);
}

void ChannelWidget::onStartTestButtonClicked()
{
    sendCommand(AdsController::b_Start_Test_Req);
}

void ChannelWidget::onUnpauseButtonClicked()
{
    sendCommand(AdsController::Unpause);
}

void ChannelWidget::onPromoteToMaster()
{
    sendCommand(AdsController::PROMOTE_TO_MASTER);
}

void ChannelWidget::onReportButtonClicked()
{
    openReportDialog();
}

void ChannelWidget::openReportDialog()
{
    // The service and super user rights are joined into one flag: either of them is enough. The
    // flag is worked out as the dialog is created, from the last user reported by
    // onLoginLevelChange().
    ReportDialog dialog(m_database, m_controller, m_channel, m_model->isFahrenheit(),
                        m_user.is_service_ || m_user.is_super_user_, this);
    dialog.exec();
}

void ChannelWidget::onNameHeatCycleClicked()
{
    QString name;
    CycleNameDialog dialog(&name, this);
    // Cancelling leaves before the model is asked, so neither the cycle's name nor the status
    // changes.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A refused write is shown in the status by the model.
    if (m_model->nameHeatCycle(name) == ChannelModel::NameResult::AlreadyUsed)
        showWarning(this, tr("New Cycle Name"),
                    tr("This name has already been used for a heat cycle."));
    // Runs for an accepted name as well as a refused one, so that the new name or the status
    // message shows at once instead of after the redraw timer.
    redrawNow();
}

// ---- history chart and notes of the enlarged panel ----

void ChannelWidget::reloadChart()
{
    if (!m_model->isEnlarged() || m_database == nullptr)
        return;
    // Makes sure that m_historyChart is there before populateChart() is given it.
    buildEnlargedView();
    const QDateTime from = m_model->currentCycleStart();
    const ChartChannels channels = m_model->prepareChartChannels();
    // Which lines are drawn comes from the model's settings at this moment, so changed settings
    // have to be in the model before reloadChart() is called.
    populateChart(m_database, m_historyChart, m_channelTypes, m_names, m_channel,
                  channels.monitoringChannel, from, QDateTime(), channels.slaves,
                  channels.additional, channels.additionalSlaves, m_model->setPointLineOn(),
                  m_model->toleranceLinesOn(), m_model->slaveLinesOn(), m_database->baseName(),
                  m_model->forcedInterval(), 0, 0);
    m_historyChart->setLegendAlignment(Qt::AlignRight);
}

void ChannelWidget::reloadNotes()
{
    if (!m_model->isEnlarged() || m_database == nullptr)
        return;
    buildEnlargedView();
    // The panel's own channel comes first, followed by its slaves: channel 3 with slaves 4 and 5
    // loads the notes of 3, 4 and 5. Without a controller the slaves are unknown and only the
    // notes of channel 3 are loaded.
    QList<int> channels{m_channel};
    if (m_controller != nullptr)
        channels += m_controller->slaveChannels(m_channel);
    m_notes->loadNotes(m_database, channels, m_model->currentCycleStart(), QDateTime());
}

void ChannelWidget::onChartNeedsReload()
{
    // The model compares the series the chart holds now with those it wants. A chart not yet built
    // counts as holding none. Even if the answer is yes, reloadChart() still leaves a small panel
    // alone.
    const QList<int> keys = m_historyChart ? m_historyChart->seriesKeys() : QList<int>();
    if (m_model->isChartOutOfDate(keys))
        reloadChart();
}

void ChannelWidget::onNoteListUpdated()
{
    if (m_historyChart != nullptr)
        m_historyChart->updateNoteLabels();
}

// The dialog edits local copies, and only an accepted dialog passes them on to the model. The
// history chart must already be built, since the time range is read from its axis.
void ChannelWidget::onChartSettingsClicked()
{
    // The dialog speaks of hiding lines, the model of showing them, so each flag is inverted on
    // the way in and again on the way out. With tolerance lines on, hideTolerance starts as false;
    // if the user hides them it returns as true, and the model is given false.
    bool hideTolerance = !m_model->toleranceLinesOn();
    bool hideSetPoint = !m_model->setPointLineOn();
    bool hideSlaves = !m_model->slaveLinesOn();
    ChartForcedInterval interval = m_model->forcedInterval();
    QDateTime from = m_historyChart->timeAxis()->min();
    QDateTime to = m_historyChart->timeAxis()->max();
    ChartSettingsDialog dialog(m_channel, &hideTolerance, &hideSetPoint, &hideSlaves, true, true,
                               &interval, &from, &to, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The settings go to the model first, because reloadChart() reads them back from there.
    m_model->applyChartSettings(!hideTolerance, !hideSetPoint, !hideSlaves, interval);
    reloadChart();
}
