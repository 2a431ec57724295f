#pragma once

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include "channels/channelview.h"
#include "charts/channeltypeinfo.h"
#include "controller/adscontroller.h"
#include "storage/historyrecords.h"
#include "storage/user.h"

// Pointers are enough for these types, so their headers stay out of this one. AdsController cannot
// join the list because the slots use its nested type Variable, and ChannelView and User are held
// by value, so they need full definitions too.
class ChannelChartMini;
class ChannelModel;
class ChannelNameTable;
class ChannelTitleWidget;
class ChartWidget;
class HistoryDatabase;
class NotesListWidget;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class ValueDisplayWidget;

// The panel of one heating channel: title bar, value displays, the mini chart or (enlarged)
// the history chart with its notes, the command buttons and the recipe step. Its state and
// decisions are in ChannelModel (model()); the panel forwards the controller's signals to it,
// relays its signals, runs the dialogs and draws what it decides. The style sheet colours the
// panel by the dynamic properties connected, running, paused, faulted, starting and NO_TC.
class ChannelWidget : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int horizontalSpacing READ horizontalSpacing WRITE setHorizontalSpacing)
    Q_PROPERTY(int verticalSpacing READ verticalSpacing WRITE setVerticalSpacing)
    Q_PROPERTY(int margin READ margin WRITE setMargin)
public:
    // None of the pointers is owned. thermocouples: element t is the channel thermocouple t
    // belongs to.
    ChannelWidget(int channel, bool fahrenheit, AdsController *controller,
                  QVector<int> thermocouples, HistoryDatabase *database,
                  ChannelNameTable *names, QList<ChannelTypeInfo> *channelTypes,
                  QWidget *parent = nullptr);
    ~ChannelWidget() override;

    // The model belongs to the panel: the pointer is valid as long as the panel lives and must not
    // be deleted by the caller.
    ChannelModel *model() const { return m_model; }
    int channel() const { return m_channel; }

    // ---- what the main window reads and writes ----
    bool isRunning() const;
    double ctLoadResistor() const;
    int dataPointIndex() const;
    int rollOverCount() const;
    int loggedPointsCount() const;
    QDateTime backupClock() const;
    void setBackupClock(const QDateTime &clock);

    bool takeNewFaultFlag();
    // Pass null for each value that is not wanted; the others are filled from the model's present
    // state.
    void getChannelSettings(Mode *mode, bool *outputChannel, double *maxTemperature,
                            int *machineNumber, double *curvePercent);
    // Redraws before it returns, so the caller can lay the panel out straight away.
    void setEnlarged(bool enlarged);
    void setFahrenheit(bool fahrenheit);
    void clearStatusProperties();
    void setChartThemeColored();
    void setChartThemeDark();
    void setChartThemePlain();
    // Relays between the panels, connected by the main window.
    void onMasterStepText(int channel, QString text);
    void onHeatCycleNameChanged(int channel, QString name);
    void onMasterStarted(int channel);
    void onMasterStopped(int channel);
    // Asks the model first and reloads only a chart that is out of date, whereas reloadChart()
    // skips that question.
    void onChartNeedsReload();
    // Like reloadNotes(), does nothing unless the panel is enlarged and has a database. It can
    // therefore be called in any state, but a call made while the panel is small is not
    // remembered.
    void reloadChart();
    void reloadNotes();

    // The accessors behind the Q_PROPERTY lines above, through which a style sheet can set the
    // spacings and the margin with qproperty- entries.
    int horizontalSpacing() const { return m_horizontalSpacing; }
    void setHorizontalSpacing(int spacing);
    int verticalSpacing() const { return m_verticalSpacing; }
    void setVerticalSpacing(int spacing);
    int margin() const { return m_margin; }
    void setMargin(int margin);

    // Draws what the model decided without waiting for the redraw timer.
    void redrawNow();

    ChannelTitleWidget *titleWidget() const { return m_title; }
    // The enlarged view's history chart and notes list are built at the first enlargement
    // (or the first of these calls); until then the panel has neither.
    ChartWidget *historyChart();
    ChannelChartMini *miniChart() const { return m_miniChart; }
    NotesListWidget *notesList();

public slots:
    void onLoginLevelChange(User user);
    void onControllerDisconnected();
    void onDataReady();
    // The panel does not filter by channel here. It passes the number on with the value, as the
    // other slots with a channel argument do, and leaves the decision to the model.
    void onChannelVariableChanged(int channel, AdsController::Variable var, QVariant value);
    void onChannelTCVariableChanged(int channel, AdsController::Variable var, QVariant value);
    void onChannelBackupDataRead(int channel, QVector<double> inTemp,
                                 QVector<double> inSetpoint, QVector<double> inTolUp,
                                 QVector<double> inTolLow);
    void onChannelModeChanged(int channel, ChannelMode mode);
    void onRecipeChanged(int channel, Recipe recipe);
    void onModeParametersChanged();
    void onChannelFaultsChanged(int channel, QVector<int> faults);
    void onChartButtonClicked();
    void onReportButtonClicked();
    void onChannelSettingsClicked();
    // The handlers from here to onPromoteToMaster() each pick one controller command and hand it
    // to sendCommand().
    void onStartButtonClicked();
    void onRestartButtonClicked();
    void onStopButtonClicked();
    void onPauseButtonClicked();
    void onStartTestButtonClicked();
    void onUnpauseButtonClicked();
    void onPromoteToMaster();
    // Recording does not go through sendCommand(): start and stop have their own functions in the
    // model.
    void onRecordStartButtonClicked();
    void onRecordStopButtonClicked();
    void onTogglePowerChartClicked();
    void onSampleTemperature();
    void onChartSettingsClicked();
    void onMultiSlaveClicked();
    void onRecorderOnlyFaultCheck();
    void onNoteListUpdated();
    void onNameHeatCycleClicked();
    void onTimerMiniChart();

signals:
    void event_ChannelStarted(int channel);
    void event_ChannelStopped(int channel);
    // Emitted by the panel's own button handler with its channel number, as are
    // multiSlaveRequested() and event_settings_requested().
    void chartButtonClicked(int channel);
    void chartNeedsReload();
    void multiSlaveRequested(int channel);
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
    void event_settings_requested(int channel);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Building (channelwidgetui.cpp).
    void setupUi();
    QVBoxLayout *buildValueColumn();
    QVBoxLayout *buildButtonColumn();
    void createButtons();
    void setupValueDisplays();
    void setupConnections();
    void connectController();
    void relayModelSignals();
    void applySpacing();
    void buildEnlargedView();
    enum class ChartTheme { Default, Colored, Dark, Plain };
    void applyChartTheme();

    // Drawing the model's view (channelwidgetdraw.cpp).
    void scheduleDraw();
    // Also called directly by the constructor, so that the panel has content before any redraw is
    // scheduled.
    void draw();
    void drawDisplays(const ChannelView &view);
    void drawTitle(const ChannelView &view);
    void drawButtons(const ChannelView &view);
    void drawChartArea(const ChannelView &view);
    void drawProperties(const ChannelView &view);
    void drawButton(QAbstractButton *button, const ButtonView &now, const ButtonView &before);
    void appendChannelSamples(const QDateTime &time);
    void clearMiniChart();

    void sendCommand(AdsController::Variable command);
    void openReportDialog();

    // Fixed for the panel's life. In the four pointers below, the const covers the pointer and not
    // the object it points to. The controller and the database may be null, so code that uses them
    // here checks first, as reloadNotes() does.
    const int m_channel;
    AdsController *const m_controller;
    HistoryDatabase *const m_database;
    ChannelNameTable *const m_names;
    QList<ChannelTypeInfo> *const m_channelTypes;
    // Set in the constructor's initialiser list, with the panel as its parent.
    ChannelModel *m_model;
    // Holds a default User until the first onLoginLevelChange().
    User m_user;

    // Starting values, in force until a style sheet or a caller sets the properties.
    int m_horizontalSpacing = 10;
    int m_verticalSpacing = 8;
    int m_margin = 3;

    ChannelTitleWidget *m_title = nullptr;
    QHBoxLayout *m_row = nullptr;
    QVBoxLayout *m_valueColumn = nullptr;
    QVBoxLayout *m_buttonColumn = nullptr;
    ChartWidget *m_historyChart = nullptr;
    ChannelChartMini *m_miniChart = nullptr;
    QStackedWidget *m_chartStack = nullptr;
    QVector<ValueDisplayWidget *> m_tcDisplays;
    ValueDisplayWidget *m_actualDisplay = nullptr;
    ValueDisplayWidget *m_backupDisplay = nullptr;
    ValueDisplayWidget *m_setPointDisplay = nullptr;
    ValueDisplayWidget *m_currentDisplay = nullptr;
    NotesListWidget *m_notes = nullptr;
    // The theme the main window last chose, for a history chart built after the choice.
    ChartTheme m_chartTheme = ChartTheme::Default;

    QPushButton *m_chartButton = nullptr;
    QPushButton *m_reportButton = nullptr;
    QPushButton *m_settingsButton = nullptr;
    QToolButton *m_startButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_pauseButton = nullptr;
    QPushButton *m_startTestButton = nullptr;
    QPushButton *m_multiSlaveButton = nullptr;
    QPushButton *m_nameCycleButton = nullptr;
    QPushButton *m_makeMasterButton = nullptr;
    QPushButton *m_togglePowerButton = nullptr;
    QPushButton *m_resumeButton = nullptr;
    QLabel *m_stepCaption = nullptr;
    QLabel *m_stepLabel = nullptr;

    // Redraws are coalesced: a poll cycle reports a channel's values one by one.
    QTimer *m_drawTimer = nullptr;
    ChannelView m_drawn;
    bool m_drawnOnce = false;
    // A panel off the shown page draws what changed when it comes into view.
    bool m_drawDeferred = false;
    // Starts at -1 while ChannelView::polishSerial starts at 0, so the two differ before the first
    // draw.
    int m_polishedSerial = -1;
    bool m_propertiesSet = false;
};
