#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "channels/channelhistorywriter.h"
#include "channels/channelview.h"
#include "channels/chartreloadplan.h"
#include "charts/channeltypeinfo.h"
#include "controller/adscontroller.h"
#include "storage/historyrecords.h"
#include "storage/settingstypes.h"

class ChannelNameTable;
class HistoryDatabase;
class QTimer;

// The state of one channel panel and every decision it makes, without a widget: what each
// controller report changes, the fault set and the new-fault flag, which rows a sampling tick
// or a run transition writes, the commands, the heat-cycle names, and which buttons, texts and
// colours the panel shows (view()). ChannelWidget forwards the controller's signals here,
// relays this object's event signals under the same names and draws view().
//
// Lives in the GUI thread; the controller's signals reach it queued. It reads the
// controller's caches through its getters and writes through setChannelVariable only.
class ChannelModel : public QObject
{
    Q_OBJECT
public:
    struct Setup
    {
        int channel = 0;
        bool fahrenheit = true;
        AdsController *controller = nullptr;
        // Element t: the channel thermocouple t belongs to.
        QVector<int> tcAssignments;
        HistoryDatabase *database = nullptr;
        ChannelNameTable *names = nullptr;
        QList<ChannelTypeInfo> *channelTypes = nullptr;
    };
    // Reads the panel's settings (recorder-only, safe system, chart lines and forced
    // interval) and the controller's cached fault list. None of the pointers is owned.
    explicit ChannelModel(const Setup &setup, QObject *parent = nullptr);
    ~ChannelModel() override;

    const ChannelView &view() const { return m_view; }
    int channel() const { return m_channel; }
    HistoryDatabase *database() const { return m_database; }
    // The thermocouples shown, in display order.
    const QVector<int> &displayedThermocouples() const { return m_displayedTcs; }

    // ---- state the main window and the summary tile read ----
    bool isRunning() const { return m_running; }
    bool isPaused() const { return m_paused; }
    bool isSlave() const { return m_slave; }
    int slaveToChannel() const { return m_slaveTo; }
    bool isDataReady() const { return m_dataReady; }
    bool isOutputChannel() const { return m_outputChannel; }
    bool isOutputOn() const { return m_outputOn; }
    bool isRecorderOnly() const { return m_recorderOnly; }
    bool isFahrenheit() const { return m_fahrenheit; }
    bool isEnlarged() const { return m_enlarged; }
    int actualTemperature() const { return m_actual; }
    int backupTemperature() const { return m_backup; }
    int setPoint() const { return m_setPoint; }
    int current() const { return m_current; }
    int monitoringChannel() const { return m_monitoringChannel; }
    int machineNumber() const { return m_machineNumber; }
    double maximumTemperature() const { return m_maximumTemperature; }
    double curvePercent() const { return m_curvePercent; }
    double power() const { return m_power; }
    double upperTolerance() const { return m_upperTolerance; }
    double lowerTolerance() const { return m_lowerTolerance; }
    QString channelName() const { return m_channelName; }
    QString heatCycleName() const { return m_heatCycleName; }
    // Entry c: the heat-cycle name last announced for channel c (0 to 24).
    const QStringList &heatCycleNames() const { return m_heatCycleNames; }
    QString stepText() const { return m_stepText; }
    const QVector<int> &faults() const { return m_faults; }
    const Mode &mode() const { return m_mode; }
    Recipe *currentRecipe() { return &m_mode.recipe; }
    double ctLoadResistor() const { return m_ctLoadResistor; }
    int dataPointIndex() const { return m_dataPointIndex; }
    int rollOverCount() const { return m_rollOverCount; }
    int loggedPointsCount() const { return m_loggedPointsCount; }
    // The time the next catch-up point is stamped 60 s after; the main window sets it before
    // it asks the controller for missed points.
    QDateTime backupClock() const { return m_backupClock; }
    void setBackupClock(const QDateTime &clock) { m_backupClock = clock; }
    // A write to the history file that was refused, as shown after the status; empty when
    // the last such write was stored.
    QString storageProblem() const { return m_storageProblem; }

    // Returns the new-fault flag and clears it.
    bool takeNewFaultFlag();

    // ---- chart of the enlarged panel ----
    bool setPointLineOn() const { return m_setPointLineOn; }
    bool toleranceLinesOn() const { return m_toleranceLinesOn; }
    bool slaveLinesOn() const { return m_slaveLinesOn; }
    const ChartForcedInterval &forcedInterval() const { return m_forcedInterval; }
    // Stores what the chart settings chose, for this panel and in the settings file.
    void applyChartSettings(bool toleranceOn, bool setPointOn, bool slavesOn,
                            const ChartForcedInterval &interval);
    // The channels to draw, the lines of a channel that is not an output channel switched
    // off first (in the panel only).
    ChartChannels prepareChartChannels();
    // The start of the channel's current cycle, null when none is stored.
    QDateTime currentCycleStart() const;
    // True when a chart that shows these series keys no longer shows what it should.
    bool isChartOutOfDate(const QList<int> &chartKeys) const;

    // ---- what the operator does ----
    // Queues the write of true to the channel variable (a command button).
    void sendCommand(AdsController::Variable command);
    enum class NameResult { Stored, AlreadyUsed, NotStored };
    // A heat-cycle name entered by the operator; a name used before on any channel is refused.
    NameResult nameHeatCycle(const QString &name);
    void setEnlarged(bool enlarged);
    void setFahrenheit(bool fahrenheit);
    // After a disconnect: the status properties false, without re-polishing.
    void clearStatusProperties();

public slots:
    void onControllerDisconnected();
    void onDataReady();
    void onChannelVariableChanged(int channel, AdsController::Variable var, QVariant value);
    void onChannelTCVariableChanged(int channel, AdsController::Variable var, QVariant value);
    void onChannelBackupDataRead(int channel, QVector<double> inTemp,
                                 QVector<double> inSetpoint, QVector<double> inTolUp,
                                 QVector<double> inTolLow);
    void onChannelModeChanged(int channel, ChannelMode mode);
    void onRecipeChanged(int channel, Recipe recipe);
    void onModeParametersChanged();
    void onChannelFaultsChanged(int channel, QVector<int> faults);
    void onRecordStartButtonClicked();
    void onRecordStopButtonClicked();
    void onTogglePowerChartClicked();
    void onSampleTemperature();
    void onRecorderOnlyFaultCheck();
    void onTimerMiniChart();
    void onMasterStepText(int channel, QString text);
    void onHeatCycleNameChanged(int channel, QString name);
    void onMasterStarted(int channel);
    void onMasterStopped(int channel);

    void setRunning(bool running);
    void setPaused(bool paused);
    void setMode(ChannelMode mode);
    // False when the history file refused a non-empty name.
    bool setHeatCycleName(const QString &name);
    void saveCycleParams();

signals:
    // The panel's own signals; ChannelWidget relays each under the same name.
    void event_ChannelStarted(int channel);
    void event_ChannelStopped(int channel);
    void chartNeedsReload();
    void event_ChannelFaultsUpdate(int channel, QVector<int> faults);
    void Event_Status_Updated();
    void event_temperature_change(int temp);
    void event_backup_temperature_change(int temp);
    void event_setpoint_change(int temp);
    void event_current_change(int current);
    void event_current_output_change(bool output);
    void event_name_change(QString name);
    void event_step_text(int channel, QString text);
    void event_new_heat_cycle_name(int channel, QString new_name);
    void event_channel_type_change(bool type);
    void event_monitoring_ch_change(int monitoring_channel_);
    void event_maximum_channel_temp(double maximum_channel_temp);
    void event_machine_num_change(int machine_number);
    void event_manual_percent_curve_change(double new_percent);
    void event_temperature_units_changed(bool fahrenheit);
    void event_mode_change(Mode mode);

    // For the drawing.
    void viewChanged();
    void miniChartPointAdded(int key, QPointF point);
    void miniChartCleared();
    // A sample for the history chart's line of key.
    void chartPointSampled(int key, QDateTime time, double value);
    // The further lines of the history chart take the channels' samples of this time.
    void chartChannelsSampled(QDateTime time);
    // The enlarged panel's chart and notes are to be filled again from the history file.
    void chartReloadRequested();

private:
    void buildThermocoupleMap(const QVector<int> &assignments);
    void setUpDisplays();
    void readSettings();
    void changed();
    void repolish();

    // The variable table, in groups (channelmodelvariables.cpp).
    bool applyCommandState(AdsController::Variable var, const QVariant &value);
    bool applyTemperatures(AdsController::Variable var, const QVariant &value);
    bool applyModeValues(AdsController::Variable var, const QVariant &value);
    bool applyChannelSetup(AdsController::Variable var, const QVariant &value);
    bool applyCounters(AdsController::Variable var, const QVariant &value);
    void onActualTemperature(double value);
    void onStepChanged(int step);
    void onSlaveChanged(bool slave);
    void onChannelType(bool output);
    void onMonitoringChannel(int monitoring);
    void onStartupTestRunning(bool running);
    void onChannelName();
    void showSetPoint(int value);
    QString recipeStepText(bool minutesAlways) const;

    // Status and buttons (channelmodelstatus.cpp).
    void updateStatus();
    void updateFaultText();
    void updateMasterSlaveButtons();
    void updateUnits(bool announce);
    void updateStatusProperties();
    void updateStatusText();
    void updateEnabledStates();
    void updateVisibility();
    void updateStepLabels();
    bool isMonitored() const;
    void setTypeEntry(bool hasMonitoring, int monitoring);

    // History rows (channelmodelhistory.cpp).
    ChannelHistoryWriter::PanelState panelState() const;
    void writeTransition();
    void recordRecorderState(bool recording);
    enum class Storage { None, RunTransition, HeatCycleName };
    void reportStorage(bool stored, Storage kind, bool running);
    static QString text(const char *source);

    // ---- fixed at construction ----
    const int m_channel;
    AdsController *const m_controller;
    HistoryDatabase *const m_database;
    ChannelNameTable *const m_names;
    QList<ChannelTypeInfo> *const m_channelTypes;
    ChannelHistoryWriter m_history;
    QVector<int> m_thermocoupleMap;
    QVector<int> m_displayedTcs;
    bool m_recorderOnly = false;
    bool m_safeSystem = false;
    bool m_noTc = false;

    QTimer *m_samplingTimer;
    QTimer *m_miniChartTimer;
    QTimer *m_faultCheckTimer = nullptr;

    ChannelView m_view;

    // ---- state ----
    bool m_fahrenheit;
    bool m_running = false;
    bool m_paused = false;
    bool m_slave = false;
    bool m_dataReady = false;
    bool m_enlarged = false;
    bool m_outputChannel = false;
    bool m_outputOn = false;
    bool m_startupTestRunning = false;
    bool m_startupTestPassed = false;
    bool m_powerCurveShown = false;
    bool m_newFault = false;
    bool m_wasRunning = false;
    QString m_stepText;
    QString m_savedStatusText;
    QStringList m_heatCycleNames;
    QString m_heatCycleName;
    QString m_channelName;
    Mode m_mode;
    int m_slaveTo = 0;
    int m_currentStep = 0;
    int m_minutesLeft = 0;
    int m_machineNumber = 0;
    int m_actual = 0;
    int m_backup = 0;
    int m_setPoint = 0;
    int m_current = 0;
    int m_monitoringChannel = 99;
    double m_upperTolerance = 0.0;
    double m_lowerTolerance = 0.0;
    double m_maximumTemperature = 0.0;
    double m_curvePercent = 0.0;
    double m_ctLoadResistor = 0.05;
    double m_power = 0.0;
    double m_miniChartHours = 0.0;
    int m_miniChartTicks = 0;
    QVector<int> m_faults;
    int m_dataPointIndex = 0;
    int m_rollOverCount = 0;
    int m_loggedPointsCount = 0;
    QDateTime m_backupClock;
    QString m_storageProblem;
    Storage m_storageProblemKind = Storage::None;

    bool m_setPointLineOn = true;
    bool m_toleranceLinesOn = true;
    bool m_slaveLinesOn = true;
    ChartForcedInterval m_forcedInterval;
};
