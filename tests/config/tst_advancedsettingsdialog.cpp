/*
 * Drives the advanced settings dialog through its widgets against a simulated controller and
 * checks what leaves it: the writes in the simulator's log, the settings store, and the variables
 * the dialog receives by pointer. One LiveController serves the whole run, while init gives a test
 * a new working folder, fresh variables and an empty log. A test opens the dialog, reaches its
 * controls through AdvancedForm, arms message boxes before the click that raises them, and calls
 * settleWrites before it reads the log. Save also changes PID values held on the station's side,
 * so tests that change them put them back.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <memory>

#include "app/helpers/startuptestparameters.h"
#include "config/advancedsettingsdialog.h"
#include "config/usereditdialog.h"
#include "reports/calibrationdialog.h"
#include "storage/historydatabase.h"
#include "storage/settingsstore.h"
#include "storage/user.h"
#include "tests/config/fakesettingshost.h"
#include "tests/config/settingswrites.h"
#include "tests/support/livecontroller.h"
#include "tests/support/screentest.h"

namespace {

// Goes to the simulator and to the controller object alike. Rows 0 to 5 of the ratio table are
// therefore live, and row 6 is the first one without a channel behind it.
constexpr int Channels = 6;
// Handed over as a double but shown in a whole-number spin box, so the tests look for 25 there.
constexpr double Allowance = 25.0;
// The code in force when a test starts. Finding m_lockCode still equal to it afterwards shows that
// a Save took over no new code.
const QString LockCode = QStringLiteral("1234");

// Every controller variable the dialog writes. The simulator refuses the writes, so that each
// test finds the controller as it was; its request log still shows every write with its value.
const QStringList WrittenSymbols = {
    QStringLiteral("GVL_System.Num_Channels"),
    QStringLiteral("GVL_System.Num_Thermocouples"),
    QStringLiteral("GVL_System.b_System_is_SAFE_CONTROLLER"),
    QStringLiteral("GVL_System.Kp"),
    QStringLiteral("GVL_System.Tn"),
    QStringLiteral("GVL_System.Tv"),
    QStringLiteral("GVL_System.lr_TC_Discrepancy_Allow"),
    QStringLiteral("GVL_System.b_Enable_startup_tests"),
    QStringLiteral("GVL_System.ui_seconds_to_close_TC_temp_Change"),
    QStringLiteral("GVL_System.ui_seconds_for_TC_temp_Change"),
    QStringLiteral("GVL_System.lr_TC_temp_change_startup_test"),
    QStringLiteral("GVL_System.i_Lock_Code"),
    QStringLiteral("GVL_System.b_Test_Outputs"),
    QStringLiteral("GVL_System.b_long_test_Outputs"),
    QStringLiteral("GVL_System.b_Factory_reset"),
};

// In display order, because the tabs are compared as a list. The indexes in screenshot count along
// it too: 0, 1 and 3 are Fault Control, Machine and Dev Setup.
const QStringList AllTabs = {
    QStringLiteral("Fault Control"), QStringLiteral("Machine"),
    QStringLiteral("Calibration"),   QStringLiteral("Dev Setup"),
    QStringLiteral("Communication Fault"), QStringLiteral("System Setting"),
    QStringLiteral("Users"),
};

// Builds a user for the stored list. The password is the hash of the name in lower case, as the
// store holds hashes and not plain text; the super user flag keeps its default.
User listed(const QString &name, bool service)
{
    User user;
    user.name = name;
    user.password = hashPassword(name.toLower());
    user.is_service_ = service;
    return user;
}

// The dialog's controls as a person finds them.
struct AdvancedForm
{
    // Looks all controls up once. A control that is not found leaves a null pointer and clears
    // complete instead of stopping here, so a test has to check complete before it touches any of
    // them.
    explicit AdvancedForm(AdvancedSettingsDialog *dialog) : dialog(dialog)
    {
        // Without a name, the first tab widget below the dialog is taken.
        tabs = find<QTabWidget>(nullptr);
        kp = find<QLineEdit>("kpEdit");
        tn = find<QLineEdit>("tnEdit");
        tv = find<QLineEdit>("tvEdit");
        ratios = find<QTableWidget>("ratioTable");
        calibration = find<QTableWidget>("calibrationTable");
        channelCount = find<QSpinBox>("channelCountSpin");
        tcCount = find<QSpinBox>("tcCountSpin");
        redundant = find<QCheckBox>("redundantCheck");
        discrepancy = find<QSpinBox>("discrepancySpin");
        startupEnable = find<QCheckBox>("startupEnableCheck");
        startupHold = find<QSpinBox>("startupHoldSpin");
        startupChange = find<QSpinBox>("startupChangeSpin");
        startupTemperature = find<QDoubleSpinBox>("startupTemperatureSpin");
        lockCode = find<QLineEdit>("lockCodeEdit");
        users = find<QTableWidget>("usersTable");
        save = find<QPushButton>("saveButton");
        outputTest = find<QPushButton>("outputTestButton");
        longOutputTest = find<QPushButton>("longOutputTestButton");
        factoryReset = find<QPushButton>("factoryResetButton");
        calibrate = find<QPushButton>("calibrateButton");
        failed = find<QPlainTextEdit>("failedSymbolsText");
        // These three are told apart by their labels: usersPagePermissions finds the edit button
        // under the object name "pageButton", which says nothing about what it does. A changed
        // label therefore shows up as an incomplete form.
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Add User"))
                addUser = button;
            else if (button->text() == QStringLiteral("Edit User"))
                editUser = button;
            else if (button->text() == QStringLiteral("Delete User"))
                deleteUser = button;
        }
        // The loop passes silently over a label it never meets, so the three pointers are checked
        // here, as find does for the others.
        complete = complete && addUser && editUser && deleteUser;
    }

    template <typename T>
    T *find(const char *name)
    {
        // findChild searches the whole tree below the dialog, including pages that have no tab for
        // this login. That is how tests reach controls a person could not see.
        T *widget = name != nullptr ? dialog->findChild<T *>(QString::fromLatin1(name))
                                    : dialog->findChild<T *>();
        complete = complete && widget != nullptr;
        return widget;
    }

    // Gives the tabs in the bar, not the pages that were built; a page kept from the login is
    // missing here although its controls are still found.
    QStringList tabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
        return texts;
    }
    // Column 0 holds the channel number counted from 1, and column 1 goes out as CT_Upper_Ratio.
    // The cell must have an item, as the pointer is used unchecked; the tests read rows 0 to 23.
    QString ratio(int row, int column) const { return ratios->item(row, column)->text(); }
    // Sets the item directly, past its edit flags, so a test can also fill a cell that takes no
    // entry from a person. ratioTable uses this for a channel the controller lacks.
    void setRatio(int row, int column, const QString &text)
    {
        ratios->item(row, column)->setText(text);
    }
    // Gives one "name/role" text a row, such as "Sam/Service", in table order, so a comparison
    // covers the sorting as well.
    QStringList userRows() const
    {
        QStringList rows;
        for (int row = 0; row < users->rowCount(); ++row)
            rows << users->item(row, 0)->text() + QLatin1Char('/') + users->item(row, 1)->text();
        return rows;
    }
    // Rows move when a user is added or deleted, so look the row up again right before selecting
    // it. A name that is not listed gives -1, which is no valid row.
    int rowOf(const QString &name) const
    {
        for (int row = 0; row < users->rowCount(); ++row) {
            if (users->item(row, 0)->text() == name)
                return row;
        }
        return -1;
    }

    // Not owned. The widget pointers below belong to this dialog as well, so the form must not be
    // used once the dialog is gone.
    AdvancedSettingsDialog *dialog;
    // Starts true and can only turn false, since each lookup is and-ed into it. One missing
    // control is enough to fail the test.
    bool complete = true;
    QTabWidget *tabs = nullptr;
    QLineEdit *kp = nullptr;
    QLineEdit *tn = nullptr;
    QLineEdit *tv = nullptr;
    QTableWidget *ratios = nullptr;
    QTableWidget *calibration = nullptr;
    QSpinBox *channelCount = nullptr;
    QSpinBox *tcCount = nullptr;
    QCheckBox *redundant = nullptr;
    QSpinBox *discrepancy = nullptr;
    QCheckBox *startupEnable = nullptr;
    QSpinBox *startupHold = nullptr;
    QSpinBox *startupChange = nullptr;
    QDoubleSpinBox *startupTemperature = nullptr;
    QLineEdit *lockCode = nullptr;
    QTableWidget *users = nullptr;
    QPushButton *save = nullptr;
    QPushButton *outputTest = nullptr;
    QPushButton *longOutputTest = nullptr;
    QPushButton *factoryReset = nullptr;
    QPushButton *calibrate = nullptr;
    QPlainTextEdit *failed = nullptr;
    QPushButton *addUser = nullptr;
    QPushButton *editUser = nullptr;
    QPushButton *deleteUser = nullptr;
};

// Changes every control that Save reads, shown or not.
void changeEverything(AdvancedForm &form)
{
    // The blanks are meant to be there: the expected write is Kp=3.25, so Save has to trim the
    // text before it reads the number.
    form.kp->setText(QStringLiteral(" 3.25 "));
    form.tn->setText(QStringLiteral("100"));
    form.tv->setText(QStringLiteral("20"));
    // One cell of one channel, so that exactly one ratio write is expected; the other cells keep
    // the controller's values and must stay out of the log.
    form.setRatio(0, 1, QStringLiteral("150"));
    // Differs from the simulator's 6 channels. The write is refused there, so later tests still
    // find 6.
    form.channelCount->setValue(5);
    form.tcCount->setValue(4);
    form.redundant->setChecked(true);
    form.discrepancy->setValue(40);
    // Has to be ticked for the times below to go out: with the box off, Save sends the flag
    // without them, as startupSwitchedOffWritesOnlyTheFlag shows.
    form.startupEnable->setChecked(true);
    form.startupHold->setValue(45);
    form.startupChange->setValue(90);
    form.startupTemperature->setValue(7.5);
    // Letters and digits together, because the code travels as text and not as a number, whatever
    // the prefix of its variable suggests.
    form.lockCode->setText(QStringLiteral("AB12"));
}

} // namespace

class TestAdvancedSettingsDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs init and cleanup around every data row, not just around every test function, so
    // the rows of one table do not see each other's variables or log entries.
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the slot of the same name without the ending,
    // which then runs once for each row. Renaming one without the other leaves the test without
    // its data.
    void tabsFollowLogin_data();
    void tabsFollowLogin();
    void saveWritesWhatTheLoginMayChange_data();
    void saveWritesWhatTheLoginMayChange();
    void unchangedSaveWritesTheControllersValues();
    void startupSwitchedOffWritesOnlyTheFlag();
    void refusesBadEntries_data();
    void refusesBadEntries();
    void ratioTable_data();
    void ratioTable();
    void emptyCacheWritesNoRatios();
    void linkDownWritesAndCachesNothing();
    void openedOfflineWritesNoControllerValues_data();
    void openedOfflineWritesNoControllerValues();
    void usersPagePermissions_data();
    void usersPagePermissions();
    void userOperationsStoreTheList();
    void confirmedButtons_data();
    void confirmedButtons();
    void stationModeAndChartStyle();
    void cleanDatabaseAsksFirst();
    void calibrationPage();
    void screenshot();

private:
    // Replaces m_host, so the lists a test reads afterwards belong to the dialog opened last.
    std::unique_ptr<AdvancedSettingsDialog> open(Login kind);
    // Call this before reading the log, above all when nothing is expected: an empty log proves
    // little while requests may still be on their way.
    bool settleWrites();

    std::unique_ptr<LiveController> m_live;
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<FakeSettingsHost> m_host;
    // The dialog is given the addresses of this flag, of the startup parameters and of the lock
    // code, and Save stores its results there. As members they outlive the dialog, which is local
    // to a test.
    bool m_safeSystem = false;
    StartupTestParameters m_startup;
    QString m_lockCode;
};

// Starts the simulator once for the run, tells it which writes to refuse, and waits for the
// channel data. The refusals come before the first test, so no Save can change the simulated
// controller.
void TestAdvancedSettingsDialog::initTestCase()
{
    m_live = std::make_unique<LiveController>(
        QStringList{QStringLiteral("--channels"), QString::number(Channels),
                    QStringLiteral("--speed"), QStringLiteral("0")},
        Channels, Channels);
    QString why;
    QVERIFY2(m_live->start(&why), qPrintable(why));
    for (const QString &symbol : WrittenSymbols)
        QVERIFY(m_live->sim().command(QStringLiteral("fail %1 write").arg(symbol)));
    // Covers all 24 rows of the table and not just the 6 live channels. A write wrongly sent for a
    // channel beyond them would then be refused and logged like the others.
    for (int channel = 0; channel < 24; ++channel) {
        for (const char *suffix : {"CT_Upper_Ratio", "CT_Lower_Ratio"}) {
            QVERIFY(m_live->sim().command(QStringLiteral("fail GVL_Heating.Ch[%1].%2 write")
                                              .arg(channel)
                                              .arg(QLatin1String(suffix))));
        }
    }
    // The ratio cells are filled from what the controller object has read, and they stay empty for
    // one that has read nothing. Waiting for the last channel's lower ratio keeps the first test
    // from opening its dialog too early.
    QVERIFY(m_live->waitUntil([this]() {
        return m_live->controller()->channelValue(Channels - 1, AdsController::CT_Lower_Ratio)
            .isValid();
    }));
}

void TestAdvancedSettingsDialog::cleanupTestCase()
{
    m_live.reset();
}

// Sets the state that the tests take for granted: link up, known variables and an empty log.
void TestAdvancedSettingsDialog::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
    // A failed check returns from its test at once, so a test that closes the link may end with
    // the link still down. It is brought up again here, and one failure does not pull the next
    // tests along.
    if (!m_live->controller()->isDataReady()) {
        QString why;
        QVERIFY2(m_live->connectAndWait(&why), qPrintable(why));
    }
    m_safeSystem = false;
    m_startup = StartupTestParameters();
    // These differ from what changeEverything enters (45, 90 and 7.5), so a Save after it has real
    // changes to send. enabled keeps its default, which linkDownWritesAndCachesNothing expects to
    // be false.
    m_startup.holdSeconds = 30;
    m_startup.changeSeconds = 60;
    m_startup.passTemperatureChange = 5;
    m_lockCode = LockCode;
    // Settling has to come before clearing; a late request of the previous test would otherwise
    // land in the new log and break an exact comparison.
    QVERIFY(m_live->settle());
    m_live->sim().clearLog();
}

// Runs after a failed test too. The dialog was local to the test and is gone by now, so its host
// can go.
void TestAdvancedSettingsDialog::cleanup()
{
    m_host.reset();
    m_folder.reset();
}

// Opens the dialog as the given login sees it, with the shared controller and the members as the
// station's variables. The values have to be set before this call if the dialog is to start with
// them.
std::unique_ptr<AdvancedSettingsDialog> TestAdvancedSettingsDialog::open(Login kind)
{
    m_host = std::make_unique<FakeSettingsHost>(makeLogin(kind));
    // The null pointer stands where the history database goes. Only cleanDatabaseAsksFirst needs
    // one, and it builds its dialog itself.
    return std::make_unique<AdvancedSettingsDialog>(m_host.get(), m_live->controller(),
                                                    &m_safeSystem, Allowance, &m_startup,
                                                    nullptr, &m_lockCode);
}

bool TestAdvancedSettingsDialog::settleWrites()
{
    // Events still queued in this thread are handled first, so that a request waiting among them
    // is passed on before settle starts to wait.
    QCoreApplication::processEvents();
    return m_live->settle();
}

// ---- pages and rights ----

void TestAdvancedSettingsDialog::tabsFollowLogin_data()
{
    // A column of an own enum needs a declared metatype; the Q_DECLARE_METATYPE beside the enum
    // provides it.
    QTest::addColumn<Login>("login");
    QTest::addColumn<QStringList>("tabs");
    const QStringList everyone = {QStringLiteral("Fault Control"), QStringLiteral("Users")};
    QTest::newRow("supervisor") << Login::Supervisor << everyone;
    QTest::newRow("service") << Login::Service
                             << QStringList{QStringLiteral("Fault Control"),
                                            QStringLiteral("Machine"),
                                            QStringLiteral("Calibration"),
                                            QStringLiteral("Users")};
    QTest::newRow("built-in") << Login::BuiltIn << AllTabs;
}

void TestAdvancedSettingsDialog::tabsFollowLogin()
{
    QFETCH(Login, login);
    QFETCH(QStringList, tabs);
    auto dialog = open(login);
    // The form has to be complete for the supervisor as well, who sees two tabs. The dialog thus
    // builds all its pages and leaves out tabs, not controls.
    AdvancedForm form(dialog.get());
    QVERIFY(form.complete);
    QCOMPARE(form.tabTexts(), tabs);
    QCOMPARE(dialog->windowTitle(),
             QStringLiteral("Advanced Settings - ") + makeLogin(login).name);
    QCOMPARE(dialog->size(), QSize(500, 400));
    // Every page is filled, shown or not.
    QCOMPARE(form.kp->text(), QStringLiteral("2.5"));
    QCOMPARE(form.ratio(0, 1), QStringLiteral("100"));
    QCOMPARE(form.ratio(0, 2), QStringLiteral("5"));
    // Compared with the controller's own count and not with a number written here, so the check is
    // that the dialog shows what the controller reports.
    QCOMPARE(form.channelCount->value(), m_live->controller()->numChannels());
    QCOMPARE(form.discrepancy->value(), 25);
    QCOMPARE(form.lockCode->text(), LockCode);
    // Opening writes nothing.
    QVERIFY(settleWrites());
    QCOMPARE(settingsWrites(*m_live), QStringList());
}

void TestAdvancedSettingsDialog::saveWritesWhatTheLoginMayChange_data()
{
    QTest::addColumn<Login>("login");
    QTest::addColumn<QStringList>("writes");
    // The lists are compared whole and in the order of the log, so they fix the order in which
    // Save writes: ratios, counts, safe flag, PID, discrepancy, startup values, lock code.
    const QStringList machine = {QStringLiteral("Ch[0].CT_Upper_Ratio=150")};
    const QStringList pid = {QStringLiteral("Kp=3.25"), QStringLiteral("Tn=100"),
                             QStringLiteral("Tv=20")};
    const QString lock = QStringLiteral("i_Lock_Code=AB12");
    // The test changes the controls of all pages for this login too, yet the lock code alone may
    // go out. Save has to go by the login's rights and not by which controls differ.
    QTest::newRow("supervisor") << Login::Supervisor << QStringList{lock};
    QTest::newRow("service") << Login::Service << machine + pid + QStringList{lock};
    QTest::newRow("built-in")
        << Login::BuiltIn
        << machine
               + QStringList{QStringLiteral("Num_Thermocouples=4"),
                             QStringLiteral("Num_Channels=5"),
                             QStringLiteral("b_System_is_SAFE_CONTROLLER=true")}
               + pid
               + QStringList{QStringLiteral("lr_TC_Discrepancy_Allow=40"),
                             QStringLiteral("b_Enable_startup_tests=true"),
                             QStringLiteral("ui_seconds_to_close_TC_temp_Change=45"),
                             QStringLiteral("ui_seconds_for_TC_temp_Change=90"),
                             QStringLiteral("lr_TC_temp_change_startup_test=7.5"), lock};
}

void TestAdvancedSettingsDialog::saveWritesWhatTheLoginMayChange()
{
    QFETCH(Login, login);
    QFETCH(QStringList, writes);
    AdsController *controller = m_live->controller();
    // Read before the dialog opens, as Save puts its own PID values into the controller object
    // even though the simulator refuses them.
    CycleParams before;
    controller->fillCycleParams(before);
    // A guard and not a last statement, because a failed check leaves the function early. Later
    // tests count on 2.5, 120 and 30 being there.
    const auto restore = qScopeGuard([&]() {
        controller->setSystemValue(AdsController::Kp, before.kp);
        controller->setSystemValue(AdsController::Tn, before.tn);
        controller->setSystemValue(AdsController::Tv, before.tv);
    });
    const bool builtIn = login == Login::BuiltIn;
    auto dialog = open(login);
    AdvancedForm form(dialog.get());
    QVERIFY(form.complete);
    changeEverything(form);
    // No box is expected here, so Save has to go through without a warning or a question.
    MessageBoxScript boxes;
    form.save->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QVERIFY(settleWrites());
    QCOMPARE(settingsWrites(*m_live), writes);

    // What went out is taken over where the station keeps it; nothing else is.
    QCOMPARE(m_lockCode, QStringLiteral("AB12"));
    // The supervisor and the service login had the redundant box ticked too, but their Save must
    // neither change this flag nor the one in the store.
    QCOMPARE(m_safeSystem, builtIn);
    QCOMPARE(SettingsStore::instance().safeSystem(), builtIn);
    QCOMPARE(m_startup.enabled, builtIn);
    // For the built-in login 45 went out, but the station's own hold time stays at 30; of the
    // startup values checked here, Save takes over just the enabled flag.
    QCOMPARE(m_startup.holdSeconds, 30);
    CycleParams after;
    controller->fillCycleParams(after);
    // The supervisor's Save leaves the PID values alone. For the other two logins the new ones are
    // found here although the write was refused.
    QCOMPARE(after.kp, login == Login::Supervisor ? before.kp : 3.25);
    QCOMPARE(after.tv, login == Login::Supervisor ? before.tv : 20.0);

    // A second Save sends the changed ratio no more: the table now holds what was written.
    m_live->sim().clearLog();
    // The log cannot be compared with an empty list now, because the PID values go out with each
    // Save of a login that may change them. The two checks look for the ratio and the lock code,
    // which must be gone.
    form.save->click();
    QVERIFY(settleWrites());
    QVERIFY(!settingsWrites(*m_live).contains(QStringLiteral("Ch[0].CT_Upper_Ratio=150")));
    QVERIFY(!settingsWrites(*m_live).contains(QStringLiteral("i_Lock_Code=AB12")));
}

void TestAdvancedSettingsDialog::unchangedSaveWritesTheControllersValues()
{
    AdsController *controller = m_live->controller();
    auto dialog = open(Login::BuiltIn);
    AdvancedForm form(dialog.get());
    QVERIFY(form.complete);
    // An emptied lock code is no new code.
    form.lockCode->clear();
    MessageBoxScript boxes;
    // Nothing but the lock code was touched since opening, so what goes out now is what Save sends
    // regardless of changes.
    form.save->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QVERIFY(settleWrites());
    // The counts and the PID values always go out; nothing that was not changed besides.
    QCOMPARE(settingsWrites(*m_live),
             (QStringList{QStringLiteral("Num_Thermocouples=%1").arg(controller->tcCount()),
                          QStringLiteral("Num_Channels=%1").arg(controller->numChannels()),
                          QStringLiteral("Kp=2.5"), QStringLiteral("Tn=120"),
                          QStringLiteral("Tv=30")}));
    QCOMPARE(m_lockCode, LockCode);
}

void TestAdvancedSettingsDialog::startupSwitchedOffWritesOnlyTheFlag()
{
    // Set before open, so the dialog starts with the box ticked and unticking it is a change for
    // Save to send. With the box off from the start, unchangedSaveWritesTheControllersValues finds
    // no write of the flag.
    m_startup.enabled = true;
    auto dialog = open(Login::BuiltIn);
    AdvancedForm form(dialog.get());
    QVERIFY(form.complete);
    QVERIFY(form.startupHold->isEnabled());
    // Entered while the box is still on and then given up by switching it off: 80 may neither be
    // written nor replace the station's 30.
    form.startupHold->setValue(80);
    form.startupEnable->setChecked(false);
    QVERIFY(!form.startupHold->isEnabled());
    QVERIFY(!form.startupChange->isEnabled());
    QVERIFY(!form.startupTemperature->isEnabled());
    form.save->click();
    QVERIFY(settleWrites());
    const QStringList writes = settingsWrites(*m_live);
    // Looks for the flag among other writes, since the counts and the PID values go out with this
    // Save as well.
    QVERIFY2(writes.contains(QStringLiteral("b_Enable_startup_tests=false")),
             qPrintable(writes.join(QLatin1Char(' '))));
    // The prefix fits both time variables, the one for closing and the one for the temperature
    // change.
    for (const QString &write : writes)
        QVERIFY2(!write.startsWith(QStringLiteral("ui_seconds")), qPrintable(write));
    QCOMPARE(m_startup.enabled, false);
    QCOMPARE(m_startup.holdSeconds, 30);
}

void TestAdvancedSettingsDialog::refusesBadEntries_data()
{
    QTest::addColumn<QString>("kp");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<QStringList>("warnings");
    // The text is looked for in the warning that appears. The PID rows put a valid 100 into the
    // ratio cell, so the PID entry is the one at fault.
    const QString pid = QStringLiteral("Incorrect PID parameters");
    QTest::newRow("pid") << QStringLiteral("2,5x") << 0 << QStringLiteral("100")
                         << QStringList{pid};
    QTest::newRow("empty pid") << QString() << 0 << QStringLiteral("100") << QStringList{pid};
    // Rows count from 0 and the message from 1: row 4 is reported as channel 5.
    QTest::newRow("ratio 12a") << QStringLiteral("2.5") << 4 << QStringLiteral("12a")
                               << QStringList{QStringLiteral("Incorrect CT numbers for channel 5")};
    // Emptying a cell that held a value is refused, unlike a cell that was empty from the start,
    // which emptyCacheWritesNoRatios covers.
    QTest::newRow("ratio emptied") << QStringLiteral("2.5") << 1 << QString()
                                   << QStringList{QStringLiteral(
                                          "Incorrect CT numbers for channel 2")};
    QTest::newRow("ratio negative") << QStringLiteral("2.5") << 2 << QStringLiteral("-1")
                                    << QStringList{QStringLiteral(
                                           "Incorrect CT numbers for channel 3")};
    // One more than a 16-bit word can hold. ratioTable has the other side of the limit, where
    // 65535 is accepted and written.
    QTest::newRow("ratio too large") << QStringLiteral("2.5") << 5 << QStringLiteral("65536")
                                     << QStringList{QStringLiteral(
                                            "Incorrect CT numbers for channel 6")};
}

void TestAdvancedSettingsDialog::refusesBadEntries()
{
    QFETCH(QString, kp);
    QFETCH(int, row);
    QFETCH(QString, ratio);
    QFETCH(QStringList, warnings);
    auto dialog = open(Login::BuiltIn);
    AdvancedForm form(dialog.get());
    QVERIFY(form.complete);
    form.kp->setText(kp);
    form.setRatio(row, 2, ratio);
    // A valid change beside the bad one. It must not go out either, which shows that Save checks
    // all entries before it writes the first.
    form.lockCode->setText(QStringLiteral("AB12"));
    MessageBoxScript boxes;
    // Armed before the click, because a modal box holds the click until it is answered.
    for (const QString &warning : warnings)
        boxes.expect(warning);
    form.save->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QCOMPARE(boxes.shown().first().title, QStringLiteral("Save settings"));
    QVERIFY(settleWrites());
    // Not even the values that always go out are written when one entry is refused.
    QCOMPARE(settingsWrites(*m_live), QStringList());
    QCOMPARE(m_lockCode, LockCode);
}

void TestAdvancedSettingsDialog::ratioTable_data()
{
    // rows and uppers belong together by position: the text uppers[i] goes into row rows[i].
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("uppers");
    QTest::addColumn<QStringList>("writes");
    QTest::newRow("one cell") << QList<int>{2} << QStringList{QStringLiteral("65535")}
                              << QStringList{QStringLiteral("Ch[2].CT_Upper_Ratio=65535")};
    // Zero is a value like any other here, and blanks around a number are dropped: " 7 " goes out
    // as 7.
    QTest::newRow("zero and blanks")
        << QList<int>{0, 3} << QStringList{QStringLiteral("0"), QStringLiteral(" 7 ")}
        << QStringList{QStringLiteral("Ch[0].CT_Upper_Ratio=0"),
                       QStringLiteral("Ch[3].CT_Upper_Ratio=7")};
    // 100 is what the controller already holds, so typing it again is no change and writes
    // nothing.
    QTest::newRow("same value typed again")
        << QList<int>{1} << QStringList{QStringLiteral("100")} << QStringList();
}

void TestAdvancedSettingsDialog::ratioTable()
{
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, uppers);
    QFETCH(QStringList, writes);
    auto dialog = open(Login::Service);
    AdvancedForm form(dialog.get());
    QVERIFY(form.complete);
    // The channel column is fixed; rows of channels the controller lacks take no entry.
    QCOMPARE(form.ratios->item(0, 0)->flags(), Qt::ItemFlags(Qt::NoItemFlags));
    // The label counts channels from 1 while the variable counts from 0, so the row labelled 4 is
    // written as Ch[3].
    QCOMPARE(form.ratios->item(3, 0)->text(), QStringLiteral("4"));
    // The last live channel and the first row past it are checked, as a limit that is off by one
    // would show at just these two.
    QVERIFY(form.ratios->item(Channels - 1, 1)->flags() & Qt::ItemIsEditable);
    QCOMPARE(form.ratios->item(Channels, 1)->flags(), Qt::ItemFlags(Qt::NoItemFlags));
    for (int i = 0; i < rows.size(); ++i)
        form.setRatio(rows.at(i), 1, uppers.at(i));
    // A cell of a channel the controller lacks is never written, whatever it holds.
    form.setRatio(Channels + 2, 1, QStringLiteral("300"));
    form.save->click();
    QVERIFY(settleWrites());
    // The service login's Save also sends the PID values, so the ratio writes are picked out
    // before the comparison.
    QStringList ratioWrites;
    for (const QString &write : settingsWrites(*m_live)) {
        if (write.contains(QStringLiteral("_Ratio")))
            ratioWrites << write;
    }
    QCOMPARE(ratioWrites, writes);
}

void TestAdvancedSettingsDialog::emptyCacheWritesNoRatios()
{
    // A controller that never read its channels: the cells start empty, and left empty they
    // are not a value to write.
    AdsController idle(Channels, Channels);
    // The controller and the host are declared before the dialog that points to them, so they are
    // destroyed after it.
    FakeSettingsHost host(makeLogin(Login::Service));
    AdvancedSettingsDialog dialog(&host, &idle, &m_safeSystem, Allowance, &m_startup, nullptr,
                                  &m_lockCode);
    AdvancedForm form(&dialog);
    QVERIFY(form.complete);
    // All 24 rows have items in both ratio columns, even with no channel read; a missing item
    // would break the lookup in ratio.
    for (int row = 0; row < 24; ++row) {
        QCOMPARE(form.ratio(row, 1), QString());
        QCOMPARE(form.ratio(row, 2), QString());
    }
    // The model is asked directly, without a dialog, so that the outcome of a save can be compared
    // as a value instead of through a message box.
    AdvancedSettingsModel model(&idle, makeLogin(Login::Service), &m_safeSystem, Allowance,
                                &m_startup, &m_lockCode);
    AdvancedSettingsForm now = model.loaded();
    // The PID texts are filled in with valid numbers, because an empty one would be refused as a
    // bad entry and hide the outcome wanted here.
    now.kp = QStringLiteral("2");
    now.tn = QStringLiteral("3");
    now.tv = QStringLiteral("4");
    // Nothing to write from the table, and the rest waits for a link.
    QCOMPARE(model.save(now).outcome, AdvancedSettingsModel::SaveResult::NotConnected);
}

void TestAdvancedSettingsDialog::linkDownWritesAndCachesNothing()
{
    AdsController *controller = m_live->controller();
    auto dialog = open(Login::BuiltIn);
    AdvancedForm form(dialog.get());
    QVERIFY(form.complete);
    changeEverything(form);
    // Counted before closing. Counted afterwards, the signal might be in the number already, and
    // the wait would ask for one more that never comes.
    const int disconnects = m_live->count(QStringLiteral("disconnected"));
    m_live->close();
    QVERIFY(m_live->waitFor(QStringLiteral("disconnected"), disconnects + 1));
    QVERIFY(!controller->isDataReady());
    m_live->sim().clearLog();
    // Gives the store a known value, so the check further down shows that the refused Save has not
    // set it, although the redundant box is ticked.
    SettingsStore::instance().setSafeSystem(false);

    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("not connected"));
    // The entries themselves are valid, so the missing link is the one reason to refuse.
    form.save->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QCOMPARE(boxes.shown().first().title, QStringLiteral("Save settings"));
    // The buttons that act at once are refused the same way.
    MessageBoxScript pushes;
    pushes.expect(QStringLiteral("not connected"));
    form.outputTest->click();
    QVERIFY2(pushes.problems().isEmpty(), qPrintable(pushes.problems()));
    QVERIFY(settleWrites());
    QCOMPARE(settingsWrites(*m_live), QStringList());

    CycleParams params;
    controller->fillCycleParams(params);
    // The field holds 3.25 by now. Finding 2.5 shows that a refused Save leaves the controller
    // object's values alone and does not just skip the write.
    QCOMPARE(params.kp, 2.5);
    QCOMPARE(m_safeSystem, false);
    QCOMPARE(SettingsStore::instance().safeSystem(), false);
    QCOMPARE(m_startup.enabled, false);
    QCOMPARE(m_lockCode, LockCode);

    // Back on line, the same Save goes out whole.
    QString why;
    // The same dialog is kept, with its changes still in the fields. It was opened while the link
    // was up, so its pages hold values really read, and Save may send them after the reconnect.
    QVERIFY2(m_live->connectAndWait(&why), qPrintable(why));
    m_live->sim().clearLog();
    form.save->click();
    QVERIFY(settleWrites());
    QVERIFY(settingsWrites(*m_live).contains(QStringLiteral("i_Lock_Code=AB12")));
    QCOMPARE(m_safeSystem, true);
    // This time Save has taken over 3.25, 100 and 20, so the values that other tests expect are
    // set again.
    controller->setSystemValue(AdsController::Kp, 2.5);
    controller->setSystemValue(AdsController::Tn, 120);
    controller->setSystemValue(AdsController::Tv, 30);
}

void TestAdvancedSettingsDialog::openedOfflineWritesNoControllerValues_data()
{
    QTest::addColumn<Login>("login");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QStringList>("writes");
    // No writes at all, not even of the lock code: for a login whose Save includes controller
    // values the whole Save is refused.
    QTest::newRow("built-in") << Login::BuiltIn << QStringLiteral("were not read")
                              << QStringList();
    QTest::newRow("service") << Login::Service << QStringLiteral("were not read")
                             << QStringList();
    // The lock code is the station's own: it goes out once the link is back.
    QTest::newRow("supervisor") << Login::Supervisor << QString()
                                << QStringList{QStringLiteral("i_Lock_Code=AB12")};
}

void TestAdvancedSettingsDialog::openedOfflineWritesNoControllerValues()
{
    QFETCH(Login, login);
    QFETCH(QString, warning);
    QFETCH(QStringList, writes);
    // Taken before the close, so the wait below ends with this disconnect and not with one from an
    // earlier test.
    const int disconnects = m_live->count(QStringLiteral("disconnected"));
    m_live->close();
    QVERIFY(m_live->waitFor(QStringLiteral("disconnected"), disconnects + 1));
    // Opened while the link is down, its controller pages hold what happens to be cached,
    // or zeros and defaults for a controller never read.
    auto dialog = open(login);
    AdvancedForm form(dialog.get());
    QVERIFY(form.complete);
    QString why;
    // The link is up again before Save, so a missing connection is no reason to refuse. What
    // counts is that the pages were filled while it was down.
    QVERIFY2(m_live->connectAndWait(&why), qPrintable(why));
    m_live->sim().clearLog();
    form.lockCode->setText(QStringLiteral("AB12"));
    MessageBoxScript boxes;
    // An empty warning in the table means that no box may appear.
    if (!warning.isEmpty())
        boxes.expect(warning);
    form.save->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QVERIFY(settleWrites());
    QCOMPARE(settingsWrites(*m_live), writes);
    // The station's copy has to agree with the log: it changes in the row where the code went out
    // and stays as it was where Save was refused.
    QCOMPARE(m_lockCode, writes.isEmpty() ? LockCode : QStringLiteral("AB12"));
    QCOMPARE(m_safeSystem, false);
}

// ---- users ----

void TestAdvancedSettingsDialog::usersPagePermissions_data()
{
    QTest::addColumn<Login>("login");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("editable");
    QTest::addColumn<QStringList>("deletable");
    // A supervisor sees no service users, may edit just the own entry and may delete nobody, not
    // even the other supervisor.
    QTest::newRow("supervisor")
        << Login::Supervisor
        << QStringList{QStringLiteral("Alice/Supervisor"), QStringLiteral("Bob/Supervisor")}
        << QStringList{QStringLiteral("Alice")} << QStringList();
    // A service login may edit supervisors and itself but not another service user, whom it may
    // still delete. It may not delete itself.
    QTest::newRow("service")
        << Login::Service
        << QStringList{QStringLiteral("Alice/Supervisor"), QStringLiteral("Bob/Supervisor"),
                       QStringLiteral("Sam/Service"), QStringLiteral("Tess/Service")}
        << QStringList{QStringLiteral("Alice"), QStringLiteral("Bob"), QStringLiteral("Sam")}
        << QStringList{QStringLiteral("Alice"), QStringLiteral("Bob"), QStringLiteral("Tess")};
}

void TestAdvancedSettingsDialog::usersPagePermissions()
{
    QFETCH(Login, login);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, editable);
    QFETCH(QStringList, deletable);
    // Stored out of order on purpose, so that the expected rows also show that the page sorts
    // them.
    SettingsStore::instance().setUsers({listed(QStringLiteral("Tess"), true),
                                        listed(QStringLiteral("Bob"), false),
                                        listed(QStringLiteral("Sam"), true),
                                        listed(QStringLiteral("Alice"), false)});
    auto dialog = open(login);
    AdvancedForm form(dialog.get());
    QVERIFY(form.complete);
    QCOMPARE(form.userRows(), rows);
    // Nothing is selected yet, and without a selected user neither button has anything to act on.
    QVERIFY(!form.editUser->isEnabled());
    QVERIFY(!form.deleteUser->isEnabled());
    QStringList mayEdit;
    QStringList mayDelete;
    for (int row = 0; row < form.users->rowCount(); ++row) {
        // The buttons follow the selection, so the rights are collected by selecting one row after
        // the other and noting which buttons come on.
        form.users->selectRow(row);
        const QString name = form.users->item(row, 0)->text();
        if (form.editUser->isEnabled())
            mayEdit << name;
        if (form.deleteUser->isEnabled())
            mayDelete << name;
    }
    QCOMPARE(mayEdit, editable);
    QCOMPARE(mayDelete, deletable);
    QCOMPARE(form.editUser->objectName(), QStringLiteral("pageButton"));
}

void TestAdvancedSettingsDialog::userOperationsStoreTheList()
{
    SettingsStore &settings = SettingsStore::instance();
    settings.setUsers({listed(QStringLiteral("Bob"), false), listed(QStringLiteral("Sam"), true),
                       listed(QStringLiteral("Tess"), true)});
    auto dialog = open(Login::Service);
    AdvancedForm form(dialog.get());
    QVERIFY(form.complete);
    // What the settings file holds: the store opens it afresh for every look.
    const auto storedNames = [&settings]() {
        settings.reopen();
        QStringList names;
        for (const User &user : settings.users())
            names << user.name + (user.is_service_ ? QStringLiteral("/S") : QString());
        return names;
    };

    // Add: the list is stored and read back sorted.
    whenModal([](QWidget *modal) {
        // Runs while the click on Add User is still waiting for its dialog. If some other window
        // came up it is closed, so the test fails at the next comparison instead of hanging.
        auto *edit = qobject_cast<UserEditDialog *>(modal);
        if (edit == nullptr) {
            modal->close();
            return;
        }
        // All password fields get the same text, so a repeated entry agrees with the first; any
        // other line is taken for the name.
        for (QLineEdit *line : edit->findChildren<QLineEdit *>())
            line->setText(line->echoMode() == QLineEdit::Password ? QStringLiteral("secret")
                                                                  : QStringLiteral("Anna"));
        // Without the service mark the new user is a supervisor, which the first table row
        // confirms below.
        edit->findChild<QCheckBox *>()->setChecked(false);
        for (QPushButton *button : edit->findChildren<QPushButton *>()) {
            // Clicked after the fields are filled, as this is what ends the dialog and lets the
            // click on Add User return.
            if (button->text() == QStringLiteral("Ok"))
                button->click();
        }
    });
    form.addUser->click();
    QCOMPARE(storedNames(), (QStringList{QStringLiteral("Anna"), QStringLiteral("Bob"),
                                         QStringLiteral("Sam/S"), QStringLiteral("Tess/S")}));
    QCOMPARE(form.userRows().first(), QStringLiteral("Anna/Supervisor"));
    // Taking the first entry relies on the sorting that was just compared.
    User anna = settings.users().first();
    // The stored password is a hash, so it is checked with verifyPassword and not compared with
    // the text.
    QVERIFY(verifyPassword(anna.password, QStringLiteral("secret")));

    // Delete asks; No keeps the user, Yes removes him.
    form.users->selectRow(form.rowOf(QStringLiteral("Tess")));
    QVERIFY(form.deleteUser->isEnabled());
    {
        // Each answer has a script in a block of its own, so the first one is gone before the next
        // is set up.
        MessageBoxScript boxes;
        // The name in quotes is part of the expected text, so the question has to name the user
        // who would be deleted.
        boxes.expect(QStringLiteral("\"Tess\""), QMessageBox::No);
        form.deleteUser->click();
        QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
        QCOMPARE(boxes.shown().first().title, QStringLiteral("Delete user"));
    }
    QCOMPARE(storedNames().size(), 4);
    {
        MessageBoxScript boxes;
        boxes.expect(QStringLiteral("\"Tess\""), QMessageBox::Yes);
        form.deleteUser->click();
        QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    }
    QCOMPARE(storedNames(), (QStringList{QStringLiteral("Anna"), QStringLiteral("Bob"),
                                         QStringLiteral("Sam/S")}));
    QCOMPARE(form.userRows().size(), 3);

    // Edit: a new password for a supervisor.
    form.users->selectRow(form.rowOf(QStringLiteral("Bob")));
    QVERIFY(form.editUser->isEnabled());
    whenModal([](QWidget *modal) {
        for (QLineEdit *line : modal->findChildren<QLineEdit *>()) {
            // The name is left as it is, so the user can be found under it afterwards.
            if (line->echoMode() == QLineEdit::Password)
                line->setText(QStringLiteral("changed"));
        }
        for (QPushButton *button : modal->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Ok"))
                button->click();
        }
    });
    form.editUser->click();
    // Stays a default user if the name is no longer in the list, and the password check below then
    // fails.
    User bob;
    for (const User &user : settings.users()) {
        if (user.name == QStringLiteral("Bob"))
            bob = user;
    }
    QVERIFY(verifyPassword(bob.password, QStringLiteral("changed")));
    // Still three names: editing has replaced the entry and not added a second one.
    QCOMPARE(storedNames().size(), 3);
}

// ---- buttons that act at once ----

void TestAdvancedSettingsDialog::confirmedButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("write");
    // An empty question stands for a button that acts without asking; the round answered with No
    // is then left out.
    QTest::newRow("output test") << QStringLiteral("outputTestButton") << QString()
                                 << QStringLiteral("b_Test_Outputs=true");
    QTest::newRow("all outputs on") << QStringLiteral("longOutputTestButton")
                                    << QStringLiteral("All outputs on for 30s")
                                    << QStringLiteral("b_long_test_Outputs=true");
    QTest::newRow("factory reset") << QStringLiteral("factoryResetButton")
                                   << QStringLiteral("Factory Reset")
                                   << QStringLiteral("b_Factory_reset=true");
}

void TestAdvancedSettingsDialog::confirmedButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, question);
    QFETCH(QString, write);
    auto dialog = open(Login::BuiltIn);
    // Looked up by the name from the table, which AdvancedForm's fixed members could not offer.
    auto *push = dialog->findChild<QPushButton *>(button);
    QVERIFY(push != nullptr);
    if (!question.isEmpty()) {
        MessageBoxScript boxes;
        boxes.expect(question, QMessageBox::No);
        push->click();
        QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
        QVERIFY(settleWrites());
        // After No the log must stay empty; it is not cleared again, so a write from this round
        // would also spoil the comparison after Yes.
        QCOMPARE(settingsWrites(*m_live), QStringList());
    }
    MessageBoxScript boxes;
    if (!question.isEmpty())
        boxes.expect(question, QMessageBox::Yes);
    push->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QVERIFY(settleWrites());
    // Exactly one write: the button sends its own flag and none of the values that a Save would
    // send.
    QCOMPARE(settingsWrites(*m_live), QStringList{write});

    // On a page the login does not see, the button does nothing, however it is reached.
    m_live->sim().clearLog();
    // The supervisor has no tab for this page, but the button exists and click reaches it without
    // being seen. The refusal therefore has to come from the login's rights.
    auto hidden = open(Login::Supervisor);
    auto *hiddenPush = hidden->findChild<QPushButton *>(button);
    QVERIFY(hiddenPush != nullptr);
    MessageBoxScript none;
    hiddenPush->click();
    QVERIFY2(none.problems().isEmpty(), qPrintable(none.problems()));
    QVERIFY(settleWrites());
    QCOMPARE(settingsWrites(*m_live), QStringList());
}

void TestAdvancedSettingsDialog::stationModeAndChartStyle()
{
    SettingsStore &settings = SettingsStore::instance();
    // Starts from the opposite of what the clicks choose, so that each of them has something to
    // change. The store is set first, as the dialog shows what it finds when opened.
    settings.setRecorderOnly(true);
    settings.setChartTypeColored(true);
    settings.setFaultIgnoreTCLoose(false);
    auto dialog = open(Login::BuiltIn);
    auto *standard = dialog->findChild<QCheckBox *>(QStringLiteral("standardModeCheck"));
    auto *recorder = dialog->findChild<QCheckBox *>(QStringLiteral("recorderOnlyCheck"));
    auto *dark = dialog->findChild<QRadioButton *>(QStringLiteral("darkChartRadio"));
    QVERIFY(standard && recorder && dark);
    QVERIFY(recorder->isChecked());
    standard->click();
    // The modes exclude each other: ticking one has to untick the other on screen and also clear
    // its key in the store, without a Save.
    QVERIFY(!recorder->isChecked());
    QVERIFY(settings.standardMode());
    QVERIFY(!settings.recorderOnly());
    QVERIFY(!settings.torrak());
    dark->click();
    QVERIFY(settings.chartTypeDark());
    QVERIFY(!settings.chartTypeColored());
    QVERIFY(!settings.chartTypePlain());
    // One call and no more: neither opening the dialog nor the colored choice going off may ask
    // the host for a chart style.
    QCOMPARE(m_host->chartCalls, QStringList{QStringLiteral("dark")});
    // A fault-ignore box writes its key at once.
    for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
        if (box->text() == QStringLiteral("Ignore Thermocouple Loose Fault"))
            box->click();
    }
    QVERIFY(settings.faultIgnoreTCLoose());
    QVERIFY(settleWrites());
    // All of these are the station's own settings, so the controller must not hear of them.
    QCOMPARE(settingsWrites(*m_live), QStringList());
}

void TestAdvancedSettingsDialog::cleanDatabaseAsksFirst()
{
    HistoryDatabase database(QStringLiteral("main"));
    QVERIFY(database.openDatabase(QStringLiteral("history")));
    DataPoint point;
    // A day old, so it lies in the past when the cleaning runs.
    point.time = QDateTime::currentDateTime().addDays(-1);
    point.value = 80;
    QVERIFY(database.insertPoint(2, 0, point));
    // The dialog is built by hand because open passes no database; the host still goes into
    // m_host, where cleanup releases it.
    m_host = std::make_unique<FakeSettingsHost>(makeLogin(Login::Supervisor));
    AdvancedSettingsDialog dialog(m_host.get(), m_live->controller(), &m_safeSystem, Allowance,
                                  &m_startup, &database, &m_lockCode);
    auto *clean = dialog.findChild<QPushButton *>(QStringLiteral("cleanDatabaseButton"));
    QVERIFY(clean != nullptr);
    // In a Qt dialog a push button is an auto-default button unless told otherwise, and Enter in
    // some field could then press it. For a button that deletes data this must be off.
    QVERIFY(!clean->autoDefault());
    const QString question = QStringLiteral("delete old records");
    {
        MessageBoxScript boxes;
        boxes.expect(question, QMessageBox::Cancel);
        clean->click();
        QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
        const MessageBoxSpec &box = boxes.shown().first();
        QCOMPARE(box.title, QStringLiteral("Clean Database"));
        // Enter on the question has to keep the records.
        QCOMPARE(box.defaultButton, QMessageBox::Cancel);
    }
    // Null times set no limits, so this counts everything stored for the pair used in insertPoint:
    // one record before the deletion and none after it.
    QCOMPARE(database.readSeries(2, 0, QDateTime(), QDateTime()).size(), 1);
    {
        MessageBoxScript boxes;
        boxes.expect(question, QMessageBox::Ok);
        clean->click();
        QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
        // The button behind Ok has its own text, so it names what it does.
        QCOMPARE(boxes.shown().first().buttonTexts.value(0).second, QStringLiteral("Delete"));
    }
    QCOMPARE(database.readSeries(2, 0, QDateTime(), QDateTime()).size(), 0);
}

// ---- calibration ----

void TestAdvancedSettingsDialog::calibrationPage()
{
    AdsController *controller = m_live->controller();
    // Counted before the dialog opens, because opening it is what asks for the offsets. The waits
    // below then want one more for the opening and a second one after the calibration.
    const int before = m_live->count(QStringLiteral("readCalibrationOffsetsFinished"));
    auto dialog = open(Login::Service);
    AdvancedForm form(dialog.get());
    QVERIFY(form.complete);
    // The offsets asked for at opening arrive and fill their column.
    QVERIFY(m_live->waitFor(QStringLiteral("readCalibrationOffsetsFinished"), before + 1));
    // The signal tells that the offsets were read, not that the table shows them already, so the
    // cell is waited for as well.
    QVERIFY(m_live->waitUntil([&form]() { return !form.calibration->item(0, 2)->text().isEmpty(); }));
    QCOMPARE(form.calibration->item(0, 1)->text(),
             QString::number(controller->actualTemperature(0), 'f', 2));

    // Live temperatures follow the controller.
    QVERIFY(m_live->sim().set(QStringLiteral("GVL_Heating.Ch[1].Actual_Temperature"),
                              QStringLiteral("321.5")));
    // (the simulator adds a little noise to every reading)
    QVERIFY(m_live->waitUntil([&form]() {
        // A reading of 321.87 is 0.37 off and passes, while one still on its way to the new value
        // is not accepted until it comes within a degree.
        return qAbs(form.calibration->item(1, 1)->text().toDouble() - 321.5) < 1.0;
    }));

    bool opened = false;
    whenModal([&opened](QWidget *modal) {
        // Notes whether the right dialog came up and closes whatever did, because the click on
        // Calibrate does not return before that.
        opened = dynamic_cast<CalibrationDialog *>(modal) != nullptr;
        modal->close();
    });
    MessageBoxScript anyBox;
    form.calibrate->click();
    QVERIFY(opened);
    // Afterwards the offsets are read again.
    QVERIFY(m_live->waitFor(QStringLiteral("readCalibrationOffsetsFinished"), before + 2));
}

void TestAdvancedSettingsDialog::screenshot()
{
    auto dialog = open(Login::BuiltIn);
    AdvancedForm form(dialog.get());
    QVERIFY(form.complete);
    dialog->show();
    // A window not yet exposed may not have been painted, and grabbing it then could give a blank
    // image.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // These indexes fit the full set of tabs, which is why the built-in login is used; for another
    // login they would point to other pages or to none.
    for (int tab : {0, 1, 3}) {
        form.tabs->setCurrentIndex(tab);
        const QImage image = grabScreenshot(
            dialog.get(), QStringLiteral("advancedsettings-%1").arg(tab));
        QVERIFY(!isBlank(image));
        // The image is measured in device pixels: with a ratio of 2 the 500 by 400 dialog gives
        // 1000 by 800.
        QCOMPARE(image.size(), QSize(500, 400) * dialog->devicePixelRatioF());
    }
}

// Supplies main with the application object that widgets need. As the class with Q_OBJECT stands
// in a source file, the moc file has to be included after it.
QTEST_MAIN(TestAdvancedSettingsDialog)
#include "tst_advancedsettingsdialog.moc"
