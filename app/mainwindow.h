#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QVector>

#include <memory>

#include "app/helpers/channelnametable.h"
#include "app/helpers/settingshost.h"
#include "app/helpers/startuptestparameters.h"
#include "charts/channeltypeinfo.h"
#include "storage/historydatabase.h"
#include "storage/user.h"

class AdsController;
class AlarmSink;
class AlarmState;
class ChannelSettingsDialog;
class ChannelSummaryWidget;
class ChannelWidget;
class ClickableLabel;
class ControllerLink;
class ControllerLock;
class MissedDataCatchUp;
class QAction;
class QGridLayout;
class QLabel;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QToolBar;
class RouteSetupTool;

// The station's one top-level window: the toolbar with the connection and the controller
// address, the channel panels six at a time (or one enlarged) and the summary page with a tile
// per channel. The controller thread is ControllerLink's, the missed-data catch-up is
// MissedDataCatchUp's, the alarm timing AlarmState's and the lock file ControllerLock's; the
// window wires them to the controller's signals and to the panels.
//
// mainwindow.cpp builds the window and applies the style sheet; mainwindowpanels.cpp creates,
// lays out, pages and rebuilds the panels and tiles; mainwindowconnection.cpp connects,
// locks, catches up and reports backups; mainwindowfaults.cpp the fault indication.
class MainWindow : public QMainWindow, public SettingsHost
{
    Q_OBJECT
public:
    static QString applicationName();
    static QString styleSheetFileName();

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // ---- SettingsHost ----
    User currentUser() const override { return m_user; }
    void setUser(const User &user) override;
    void setChartsColored() override;
    void setChartsDark() override;
    void setChartsPlain() override;

    // ---- what the settings dialogs and the tests read ----
    AdsController *controller() const;
    ControllerLink *link() const { return m_link.get(); }
    ControllerLock *controllerLock() const { return m_lock.get(); }
    MissedDataCatchUp *catchUp() const { return m_catchUp; }
    AlarmState *alarm() const { return m_alarm; }
    HistoryDatabase *historyDatabase() { return &m_database; }
    const QList<ChannelWidget *> &panels() const { return m_panels; }
    const QList<ChannelSummaryWidget *> &summaryTiles() const { return m_tiles; }
    QStackedWidget *pages() const { return m_pages; }
    QWidget *channelPage() const { return m_channelPage; }
    QWidget *summaryPage() const { return m_summaryPage; }
    QToolBar *toolBar() const { return m_toolBar; }
    ClickableLabel *logo() const { return m_logo; }
    const QVector<QSpinBox *> &addressSpinBoxes() const { return m_addressBoxes; }
    const QVector<int> &tcAssignments() const { return m_tcAssignments; }
    int firstShownPanel() const { return m_firstShown; }
    bool isEnlargedView() const { return m_enlarged; }
    bool isFahrenheit() const { return m_fahrenheit; }
    int systemFaultMask() const { return m_systemFaultMask; }
    bool isQuitting() const { return m_quitting; }
    // A rebuild waits while a modal dialog is up.
    bool isRebuildPending() const { return m_pendingCount >= 0 || m_pendingReload; }

    QAction *connectAction() const { return m_connectAction; }
    QAction *controllerSettingsAction() const { return m_controllerSettingsAction; }
    QAction *recipeEditorAction() const { return m_recipeEditorAction; }
    QAction *backupReportAction() const { return m_backupReportAction; }
    QAction *routeSetupAction() const { return m_routeSetupAction; }
    QAction *previousAction() const { return m_previousAction; }
    QAction *nextAction() const { return m_nextAction; }
    QAction *viewErrorsAction() const { return m_viewErrorsAction; }
    QAction *summaryAction() const { return m_summaryAction; }

    // Values the controller reported, kept for the settings dialogs.
    bool *safeSystem() { return &m_safeSystem; }
    double discrepancyAllowance() const { return m_discrepancyAllowance; }
    StartupTestParameters *startupTestParameters() { return &m_startupTest; }
    QString *lockCode() { return &m_lockCode; }

    // The four spin boxes' values joined with "." (no padding).
    QString ipAddress() const;
    // Takes the lock of the address, asking for another one while another station holds
    // it. Returns the address whose lock is held; empty when the operator cancelled (the
    // program then ends).
    QString lockController(const QString &address);
    // The text of the error list as shown now.
    QString errorText() const;

public slots:
    void onConnectTriggered(bool checked);
    void showPreviousChannels();
    void showNextChannels();
    void toggleSingleChannelView(int channel);
    void toggleSummaryScreen();
    void onReloadChannelWidgets();
    void applyStyleSheet();
    void updateAlarmState();
    void Play_Alarm();
    void showErrors();
    void onGetBackupReport();
    void onDataBackupStart(int channel, int numpoints);
    void onDatabackupNewPoint(int channel, int numPointsRead);
    void onDataBackupReadingDone(int channel);

    // The dialogs the window opens of its own (mainwindowdialogs.cpp): the About box (also
    // on a double-click of the logo), the route set-up tool, the application settings, the
    // recipe editor, the shared channel settings of a panel and a master's multi-slave
    // selection.
    void showAbout();
    void runRouteSetup();
    void openControllerSettings();
    void openRecipeEditor();
    void showChannelSettings(int channel);
    void onMultiSlaveRequested(int channel);
    // The route set-up tool, made on first use (tests give it a stand-in program).
    RouteSetupTool *routeSetupTool();
    // The one channel settings dialog every panel shares; none before the first request.
    ChannelSettingsDialog *channelSettingsDialog() const;

signals:
    void chartNeedsReload();
    void service_loging_changed(User user);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    // Building (mainwindow.cpp).
    void readSettings();
    void createPages();
    void createActions();
    void createToolBar();
    void createAddressBoxes();
    void connectController();
    void prepareAlarmSound();
    void onCheckTimer();

    // Panels and tiles (mainwindowpanels.cpp).
    void createChannelWidgets(int count);
    // Panels and tiles leave their grids; now: deleted at once, else on return to the event
    // loop.
    void discardChannelWidgets(bool now = false);
    void connectChannelWidgets();
    void layoutChannelWidgets();
    void onChannelsNumberChanged(int count);
    void onTcCountChanged(int count);
    void onTcAssignmentChanged(int thermocouple, int channel);
    void onFahrenheitChanged(bool fahrenheit);
    void onHeatCycleNameChanged(int channel, const QString &name);
    bool isModalDialogUp() const;
    void runPendingRebuild();
    // The summary tiles (mainwindowtiles.cpp).
    void addSummaryTile(int channel, ChannelWidget *panel);
    void discardSummaryTiles(bool now);
    void tellTilesCycleName(int channel, const QString &name);
    void connectTileLogin(ChannelSummaryWidget *tile);

    // Connection (mainwindowconnection.cpp).
    void connectTo(const QString &address);
    void showAddress(const QString &address);
    void setAddressBoxesEnabled(bool enabled);
    void onControllerConnected();
    void onControllerDisconnected();
    void onControllerDataReady();
    void openHistoryDatabase(const QString &address);
    void requestQuit();
    void updateBackupReportAction();

    // Faults (mainwindowfaults.cpp).
    void onSystemFaultsChanged(int faults);

    QAction *m_connectAction = nullptr;
    QAction *m_controllerSettingsAction = nullptr;
    QAction *m_recipeEditorAction = nullptr;
    QAction *m_backupReportAction = nullptr;
    QAction *m_routeSetupAction = nullptr;
    QAction *m_previousAction = nullptr;
    QAction *m_nextAction = nullptr;
    QAction *m_viewErrorsAction = nullptr;
    QAction *m_summaryAction = nullptr;
    ClickableLabel *m_logo = nullptr;
    QToolBar *m_toolBar = nullptr;

    QList<ChannelWidget *> m_panels;
    bool m_firstShow = true;
    int m_firstShown = 0;
    bool m_enlarged = false;
    bool m_fahrenheit = true;
    bool m_safeSystem = false;
    int m_systemFaultMask = 0;
    int m_backupReportChannel = 0;
    QTimer *m_checkTimer = nullptr;
    HistoryDatabase m_database;
    User m_user;
    std::unique_ptr<ControllerLock> m_lock;
    AlarmState *m_alarm = nullptr;
    std::unique_ptr<AlarmSink> m_alarmSound;
    QLabel *m_addressLabel = nullptr;
    QVector<QSpinBox *> m_addressBoxes;
    int m_channelCount = 6;
    int m_tcCount = 6;
    QVector<int> m_tcAssignments;
    bool m_recorderOnly = false;
    ChannelNameTable m_names;
    QList<ChannelSummaryWidget *> m_tiles;
    QWidget *m_channelPage = nullptr;
    QGridLayout *m_channelGrid = nullptr;
    QWidget *m_summaryPage = nullptr;
    QGridLayout *m_summaryGrid = nullptr;
    QStackedWidget *m_pages = nullptr;
    bool m_previousWasEnabled = false;
    bool m_nextWasEnabled = false;
    double m_discrepancyAllowance = 0.0;
    StartupTestParameters m_startupTest;
    QList<ChannelTypeInfo> m_channelTypes;
    QTimer *m_backupRetryTimer = nullptr;
    QString m_lockCode;
    MissedDataCatchUp *m_catchUp = nullptr;

    // Rebuilds asked for while a modal dialog was up: a channel count (-1 none) and a
    // reload.
    int m_pendingCount = -1;
    bool m_pendingReload = false;
    bool m_quitting = false;
    // Assignments the controller reported while its first cycle was read: one reload at
    // data-ready instead of one per thermocouple, each resetting the controller's caches.
    bool m_reloadAtDataReady = false;
    // The stored points the catch-up judges by are taken once per connection, before any
    // panel of it wrote; resets of the caches within it emit connected again.
    bool m_storedPointsTaken = false;

    // The window's own dialogs (mainwindowdialogs.cpp): the route tool, and the shared
    // channel settings dialog (a child of the window) with the channel it shows.
    void createChannelSettingsDialog();
    void fillChannelSettings(int channel, bool logLoadResistor);
    void showNextChannelSettings();
    void showPreviousChannelSettings();
    std::shared_ptr<RouteSetupTool> m_routeTool;
    ChannelSettingsDialog *m_channelSettings = nullptr;
    int m_channelSettingsChannel = 0;

    // Last: the controller goes first when the window is destroyed.
    std::unique_ptr<ControllerLink> m_link;
};
