// MainWindow: construction, the toolbar and its actions, the style sheet, geometry and
// shutdown.

#include "app/mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDebug>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>

#include "app/alarmsound.h"
#include "app/alarmstate.h"
#include "app/controllerlink.h"
#include "app/controllerlock.h"
#include "app/helpers/helpers.h"
#include "app/helpers/messagebox.h"
#include "app/misseddatacatchup.h"
#include "app/systemmenu.h"
#include "channels/channelwidget.h"
#include "channels/clickablelabel.h"
#include "controller/adscontroller.h"
#include "controller/controllertypes.h"
#include "storage/settingsstore.h"
#include "storage/settingstypes.h"

namespace {

// Upper limit for both the channel panels and the thermocouples: readSettings cuts a stored count
// of 40 down to 24.
constexpr int kMaxChannels = 24;
// The constructor fills m_channelTypes with this many default entries, so indexes 0 to 29 exist
// from the start.
constexpr int kChannelTypeEntries = 30;
// Shown in the address boxes when the last address in the settings does not pass
// ControllerLock::isAddress.
const QString kDefaultAddress = QStringLiteral("192.168.1.10");
// A relative name, so it is looked up in the working directory of the process.
const QString kAlarmFile = QStringLiteral("Alarm.mp3");

} // namespace

QString MainWindow::applicationName()
{
    return QStringLiteral("Quellmar");
}

// Also a relative name: applyStyleSheet tries it in the working directory before it falls back to
// the sheet in the resources.
QString MainWindow::styleSheetFileName()
{
    return QStringLiteral("stylesheet.txt");
}

// The order of the steps matters. The settings give the counts that the link and the panels are
// built with; createPages makes the timers, the grids and m_alarm; the actions must exist before
// the toolbar takes them; connectController needs both the link and m_catchUp. Members such as
// m_alarm and m_checkTimer are null until their step has run.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), m_database(QStringLiteral("main")),
      m_lock(std::make_unique<ControllerLock>())
{
    registerControllerTypes();
    registerSettingsTypes();

    for (int i = 0; i < kChannelTypeEntries; ++i)
        m_channelTypes.append(ChannelTypeInfo());
    setMinimumSize(700, 400);
    setContextMenuPolicy(Qt::NoContextMenu);
    setWindowTitle(applicationName());

    readSettings();
    applyStyleSheet();
    createPages();

    m_link = std::make_unique<ControllerLink>(m_channelCount, m_tcCount);
    m_catchUp = new MissedDataCatchUp(this, this);

    createChannelWidgets(m_channelCount);
    createActions();
    createToolBar();
    connectController();
    connectChannelWidgets();
    layoutChannelWidgets();
    updateAlarmState();
    updateBackupReportAction();
    prepareAlarmSound();

    // Started last, because each tick runs onCheckTimer, which works on the panels and the alarm
    // state built above.
    m_checkTimer->start();
}

// Tears down in the reverse sense of use: first the timers that call into the window, then the
// widgets, then the link, the database and the lock.
MainWindow::~MainWindow()
{
    m_checkTimer->stop();
    // m_alarm is a child object, deleted by the base class only after the members are gone, so it
    // outlives m_alarmSound, whose plain pointer it was given. Its timer therefore has to be
    // stopped here.
    m_alarm->timer()->stop();
    // The panels and tiles point at the controller and the database: they go first.
    discardChannelWidgets(true);
    // The thread ends (a running recall aborted first), then the history file is closed, and
    // only then is the lock given up: no second station may open the file while this one
    // still writes it.
    m_link->stop();
    m_database.close();
    m_lock->release();
}

// Takes the counts once, before anything is built from them. Later changes arrive through the
// controller's channelsNumberChanged and TCcountChanged signals.
void MainWindow::readSettings()
{
    SettingsStore &settings = SettingsStore::instance();
    m_recorderOnly = settings.recorderOnly();
    // qMin limits the value upwards only: 6 stays 6 and 30 becomes 24.
    m_channelCount = qMin(settings.channelsNumber(), kMaxChannels);
    m_tcCount = qMin(settings.tcCount(), kMaxChannels);
    // Sized from the limited count, so the loop below fills every entry and reads no assignment
    // past it.
    m_tcAssignments.resize(m_tcCount);
    for (int t = 0; t < m_tcCount; ++t)
        m_tcAssignments[t] = settings.tcAssignment(t);
}

// Runs at construction and again on a right-click on the logo, so an edited sheet can be tried
// without a restart. A file in the working directory takes precedence over the built-in resource.
// When the chosen file cannot be opened, the sheet already in force stays.
void MainWindow::applyStyleSheet()
{
    QFile file(styleSheetFileName());
    if (!file.exists())
        file.setFileName(QStringLiteral(":/styles/stylesheet.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Style sheet" << file.fileName() << "cannot be read:" << file.errorString();
        return;
    }
    QByteArray bytes = file.readAll();
    // Only the text before the first zero byte is used: four bytes of text, a zero and ten more
    // bytes give a sheet of four characters. Without a zero byte the whole file counts.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    setStyleSheet(QString::fromUtf8(bytes));
}

// Makes the timers, both pages with their empty grids, and the alarm state. The panels and tiles
// are added to the grids later, once the link exists.
void MainWindow::createPages()
{
    m_checkTimer = new QTimer(this);
    // Four ticks a second: this bounds how long a waiting rebuild lags behind the closing of a
    // dialog.
    m_checkTimer->setInterval(250);
    connect(m_checkTimer, &QTimer::timeout, this, &MainWindow::onCheckTimer);
    m_backupRetryTimer = new QTimer(this);
    // Single shot: each retry of the backup report has to be started anew by onGetBackupReport.
    m_backupRetryTimer->setSingleShot(true);
    m_backupRetryTimer->setInterval(2000);
    connect(m_backupRetryTimer, &QTimer::timeout, this, &MainWindow::onGetBackupReport);

    SystemMenu::addAboutEntry(this, applicationName());

    // Created without a parent; the stacked widget takes ownership of both pages in addWidget
    // below.
    m_channelPage = new QWidget;
    m_channelGrid = new QGridLayout(m_channelPage);
    m_channelGrid->setContentsMargins(3, 3, 3, 3);
    m_channelGrid->setSpacing(3);
    m_summaryPage = new QWidget;
    m_summaryGrid = new QGridLayout(m_summaryPage);
    m_summaryGrid->setContentsMargins(1, 1, 1, 1);
    m_summaryGrid->setSpacing(1);
    m_summaryPage->hide();

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(m_channelPage);
    m_pages->addWidget(m_summaryPage);
    m_pages->setCurrentIndex(0);
    setCentralWidget(m_pages);

    m_alarm = new AlarmState(this);
}

// Builds the actions and wires them to their slots. The window is the parent of each action, so
// the toolbar only refers to them and they live as long as the window.
void MainWindow::createActions()
{
    auto action = [this](const char *icon, const QString &text, bool checkable) {
        auto *a = new QAction(QIcon(QString::fromLatin1(icon)), text, this);
        a->setCheckable(checkable);
        return a;
    };
    m_connectAction = action(":/images/plug.png", tr("Connect to controller"), true);
    m_controllerSettingsAction = action(":/images/settings.png", tr("Controller settings"), false);
    m_recipeEditorAction = action(":/images/recipe.png", tr("Recipe Editor"), false);
    m_backupReportAction = action(":/images/database.png", tr("Get backup report"), false);
    m_routeSetupAction = action(":/images/network.png", tr("Run TwinCAT Route Setup"), false);
    // The paging actions get no text here, only their arrows.
    m_previousAction = action(":/images/arrow-left.png", QString(), false);
    m_nextAction = action(":/images/arrow-right.png", QString(), false);
    m_viewErrorsAction = action(":/images/error.png", tr("View errors"), false);
    m_summaryAction = action(":/images/Summary.png", tr("show summary screen"), true);

    // triggered comes from the user's click and not from setChecked. The connection code can
    // therefore set the button's state to match the link without starting another connect or
    // disconnect.
    connect(m_connectAction, &QAction::triggered, this, &MainWindow::onConnectTriggered);
    connect(m_controllerSettingsAction, &QAction::triggered, this,
            &MainWindow::openControllerSettings);
    connect(m_recipeEditorAction, &QAction::triggered, this, &MainWindow::openRecipeEditor);
    connect(m_backupReportAction, &QAction::triggered, this, &MainWindow::onGetBackupReport);
    connect(m_routeSetupAction, &QAction::triggered, this, &MainWindow::runRouteSetup);
    connect(m_previousAction, &QAction::triggered, this, &MainWindow::showPreviousChannels);
    connect(m_nextAction, &QAction::triggered, this, &MainWindow::showNextChannels);
    connect(m_viewErrorsAction, &QAction::triggered, this, &MainWindow::showErrors);
    connect(m_summaryAction, &QAction::triggered, this, &MainWindow::toggleSummaryScreen);
}

// Needs the actions of createActions. The order of the addAction calls is the order on screen,
// with the address boxes and the logo at the right end.
void MainWindow::createToolBar()
{
    m_toolBar = new QToolBar(this);
    // The name lets a style sheet address this toolbar by its id.
    m_toolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(48, 48));
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    m_toolBar->addAction(m_connectAction);
    m_toolBar->addAction(m_controllerSettingsAction);
    m_toolBar->addAction(m_recipeEditorAction);
    m_toolBar->addAction(m_backupReportAction);
    m_toolBar->addAction(m_routeSetupAction);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_previousAction);
    m_toolBar->addAction(m_nextAction);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_summaryAction);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_viewErrorsAction);
    m_toolBar->addSeparator();
    createAddressBoxes();
    m_toolBar->addSeparator();

    m_logo = new ClickableLabel(m_toolBar);
    m_logo->setPixmap(QPixmap(QStringLiteral(":/images/logo.png")));
    // The label takes all the width that is left, which together with the right alignment puts the
    // logo at the window's edge.
    m_logo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_logo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_logo->setIndent(10);
    // With this policy a right-click emits customContextMenuRequested instead of opening a menu;
    // here it reloads the style sheet.
    m_logo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_logo, &QWidget::customContextMenuRequested, this, &MainWindow::applyStyleSheet);
    connect(m_logo, &ClickableLabel::doubleClicked, this, &MainWindow::showAbout);
    m_toolBar->addWidget(m_logo);

    // Hiding the action itself removes its toolbar button; the action object stays, so code such
    // as updateBackupReportAction can still use it.
    if (m_recorderOnly) {
        m_recipeEditorAction->setVisible(false);
        m_backupReportAction->setVisible(false);
    }
}

void MainWindow::createAddressBoxes()
{
    m_addressLabel = new QLabel(tr("Controller ID:"), m_toolBar);
    m_toolBar->addWidget(m_addressLabel);
    // The boxes are appended in the order of the address parts. ipAddress joins them and
    // showAddress fills them by that same order, and showAddress compares its part count with the
    // number of boxes.
    for (int i = 0; i < 4; ++i) {
        auto *box = new QSpinBox(m_toolBar);
        box->setRange(0, 255);
        m_addressBoxes.append(box);
        m_toolBar->addWidget(box);
    }
    // The saved text is checked before use, so an empty or malformed entry shows the default
    // address instead.
    QString saved = SettingsStore::instance().lastIpAddress();
    if (!ControllerLock::isAddress(saved))
        saved = kDefaultAddress;
    showAddress(saved);
}

// Called once, after the link and m_catchUp are made. Each connection names a receiver or context
// object, the lambdas included, so Qt runs the handler in that object's thread and drops the
// connection when the object is destroyed.
void MainWindow::connectController()
{
    AdsController *c = controller();
    connect(c, &AdsController::connected, this, &MainWindow::onControllerConnected);
    connect(c, &AdsController::disconnected, this, &MainWindow::onControllerDisconnected);
    connect(c, &AdsController::dataReady, this, &MainWindow::onControllerDataReady);
    connect(c, &AdsController::event_starting_backup_read, this,
            &MainWindow::onDataBackupStart);
    connect(c, &AdsController::event_num_points_read, this, &MainWindow::onDatabackupNewPoint);
    connect(c, &AdsController::event_done_reading_backup, this,
            &MainWindow::onDataBackupReadingDone);
    connect(c, &AdsController::channelFaultsChanged, this, &MainWindow::updateAlarmState);
    connect(c, &AdsController::systemFaultsChanged, this, &MainWindow::onSystemFaultsChanged);
    connect(c, &AdsController::event_Log_Points_write_changed, m_catchUp,
            &MissedDataCatchUp::setRingSize);
    // Kept twice: in the settings for later runs, and in m_safeSystem, which the settings dialogs
    // reach through a pointer.
    connect(c, &AdsController::SafeSystemSelected, this, [this](bool isSafe) {
        SettingsStore::instance().setSafeSystem(isSafe);
        m_safeSystem = isSafe;
    });
    connect(c, &AdsController::Discrepancy_Allowance_Change, this,
            [this](double allowance) { m_discrepancyAllowance = allowance; });
    connect(c, &AdsController::event_lock_code_changed, this,
            [this](const QString &code) { m_lockCode = code; });
    // The four start-up test values come in separate signals, each of which updates its own field.
    // Between two of them the structure may hold a mix of new and earlier values.
    connect(c, &AdsController::event_startup_hold_contactor_close, this,
            [this](int seconds) { m_startupTest.holdSeconds = seconds; });
    connect(c, &AdsController::event_startup_enable, this,
            [this](bool enabled) { m_startupTest.enabled = enabled; });
    connect(c, &AdsController::event_startup_temp_Change_for_pass, this,
            [this](double change) { m_startupTest.passTemperatureChange = change; });
    connect(c, &AdsController::event_startup_time_after_contactor_for_temp_change, this,
            [this](int seconds) { m_startupTest.changeSeconds = seconds; });
    // Ramp control and the cooling spread below have no member in the window; their only copy here
    // is the one in the settings.
    connect(c, &AdsController::event_ramp_control, this,
            [](bool on) { SettingsStore::instance().setRampControl(on); });
    connect(c, &AdsController::event_cool_control_spread, this,
            [](int spread) { SettingsStore::instance().setCoolAmountControl(spread); });
    connect(c, &AdsController::channelsNumberChanged, this,
            &MainWindow::onChannelsNumberChanged);
    connect(c, &AdsController::TCcountChanged, this, &MainWindow::onTcCountChanged);
    connect(c, &AdsController::TCassingChanged, this, &MainWindow::onTcAssignmentChanged);
    connect(c, &AdsController::fahrenheitChanged, this, &MainWindow::onFahrenheitChanged);
}

// Gives the alarm state a sound to play if the file exists. Otherwise m_alarm gets no sink and the
// user is told. m_alarmSound stays the owner; the alarm state receives only the raw pointer.
void MainWindow::prepareAlarmSound()
{
    if (QFile::exists(kAlarmFile)) {
        m_alarmSound = std::make_unique<AlarmSound>(kAlarmFile);
        m_alarm->setSink(m_alarmSound.get());
        return;
    }
    // A box with the defaults of MessageBoxSpec: no icon, no title and a single Ok button. It is
    // modal and appears during construction, before the check timer starts, so no tick runs behind
    // it.
    MessageBoxSpec spec;
    spec.text = tr("Could not find alarm file.\nPlease reinstall application for sound.\n"
                   "Error code -1s");
    showMessageBox(this, spec);
}

void MainWindow::onCheckTimer()
{
    // The rebuild goes first, so the alarm state is then worked out on the panels that remain
    // after it.
    runPendingRebuild();
    updateAlarmState();
}

// Null until the constructor has made the link, so callers that may run earlier have to check.
AdsController *MainWindow::controller() const
{
    return m_link ? m_link->controller() : nullptr;
}

void MainWindow::setUser(const User &user)
{
    // Stored before the signal, so a slot that asks currentUser already gets the new login.
    m_user = user;
    emit service_loging_changed(user);
}

void MainWindow::setChartsColored()
{
    // qAsConst keeps the loop from detaching, and so copying, the shared list.
    for (ChannelWidget *panel : qAsConst(m_panels))
        panel->setChartThemeColored();
}

void MainWindow::setChartsDark()
{
    for (ChannelWidget *panel : qAsConst(m_panels))
        panel->setChartThemeDark();
}

void MainWindow::setChartsPlain()
{
    for (ChannelWidget *panel : qAsConst(m_panels))
        panel->setChartThemePlain();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Saved while the window still has its final size and position; showEvent reads it back at the
    // next start.
    SettingsStore::instance().setMainWindowGeometry(saveGeometry());
    QMainWindow::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent *event)
{
    // Only the first show sets the geometry. Later ones, such as after minimizing, must leave the
    // size the user chose.
    if (m_firstShow) {
        m_firstShow = false;
        // Empty when no geometry has been saved, in which case the window takes a 0.85 share of
        // the screen.
        const QByteArray geometry = SettingsStore::instance().mainWindowGeometry();
        if (!geometry.isEmpty())
            restoreGeometry(geometry);
        else
            resizeToScreenShare(this, 0.85); // six panels need the room
    }
    QMainWindow::showEvent(event);
}

bool MainWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    // Returning true ends the handling of the message, so Qt does not process the About command a
    // second time; other messages go on to the base class.
    if (SystemMenu::isAboutCommand(eventType, message, result)) {
        showAbout();
        return true;
    }
    return QMainWindow::nativeEvent(eventType, message, result);
}
