/*
 * Drives the application settings dialog and the thermocouple allocation dialog against a live
 * controller linked to a simulator, and checks what they show, store and ask the controller to
 * write. A typical test seeds SettingsStore, builds the dialog with open, reaches its widgets
 * through AppForm and clicks OK. It then waits in settleWrites before comparing settingsWrites
 * with the expected list, because the requests reach the log asynchronously. The simulator and the
 * controller are shared by the whole suite, so init reconnects if an earlier test left the link
 * down and empties the log before the next test acts.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <memory>

#include "app/helpers/startuptestparameters.h"
#include "config/advancedsettingsdialog.h"
#include "config/appsettingsdialog.h"
#include "config/logindialog.h"
#include "config/thermocouple_allocation.h"
#include "storage/settingsstore.h"
#include "storage/user.h"
#include "tests/config/fakesettingshost.h"
#include "tests/config/settingswrites.h"
#include "tests/support/livecontroller.h"
#include "tests/support/screentest.h"

namespace {

constexpr int Channels = 6;
const QString MaxValue = QStringLiteral("GVL_System.st_Torrak_Controls.lr_OverTemp_Max_Value");
const QString MaxDuration = QStringLiteral("GVL_System.st_Torrak_Controls.ui_OverTemp_Max_Dur");

// The writes of the dialogs, refused by the simulator so that every test finds the controller
// as it was; the request log still shows them.
QStringList writtenSymbols()
{
    // A symbol left out of this list would be accepted by the simulator, and the changed value
    // would then leak into later tests. A test that makes a dialog write something new needs its
    // symbol added here.
    QStringList symbols = {MaxValue, MaxDuration, QStringLiteral("GVL_System.is_Ramp_control"),
                           QStringLiteral("GVL_System.ui_cool_spread_amount")};
    // Indexes 0 to 23 cover the 24 channels that the allocation boxes can select, and more shunt
    // and thermocouple entries than the tests touch.
    for (int i = 0; i < 24; ++i) {
        symbols << QStringLiteral("GVL_Heating.HMI_Shunt_On[%1]").arg(i)
                << QStringLiteral("GVL_Heating.Thermocouples[%1].Assigned_to_channel").arg(i);
    }
    return symbols;
}

// The dialog's controls as a person finds them.
struct AppForm
{
    // The member initialisers run before this body, so complete starts as true and a single failed
    // lookup leaves it false. Tests verify it before they dereference the pointers, which turns a
    // renamed widget into a failed check instead of a crash.
    explicit AppForm(AppSettingsDialog *dialog) : dialog(dialog)
    {
        interval = find<QComboBox>("intervalCombo");
        panel = find<QWidget>("loggedInPanel");
        tcSetup = find<QPushButton>("tcSetupButton");
        ramp = find<QCheckBox>("rampControlCheck");
        spread = find<QSpinBox>("coolSpreadSpin");
        note = find<QWidget>("shuntNote");
        login = find<QPushButton>("loginButton");
        advanced = find<QPushButton>("advancedButton");
        ok = find<QPushButton>("okButton");
        cancel = find<QPushButton>("cancelButton");
        // Looked up without find, because the dialog has no such fields when Torrak is off in the
        // store. Their absence must not make the form incomplete, so tests that need them check
        // the pointers or set Torrak first.
        maxTemperature = dialog->findChild<QLineEdit *>(QStringLiteral("maxTemperatureEdit"));
        maxDuration = dialog->findChild<QLineEdit *>(QStringLiteral("maxDurationEdit"));
    }
    template <typename T>
    T *find(const char *name)
    {
        // findChild matches both type and object name, so a widget of the right name but another
        // class also comes back as null.
        T *widget = dialog->findChild<T *>(QString::fromLatin1(name));
        complete = complete && widget != nullptr;
        return widget;
    }
    QPushButton *shunt(int number) const
    {
        // Null when the dialog has no button of that number. The buttons count from 1, while the
        // symbols they write count from 0.
        return dialog->findChild<QPushButton *>(QStringLiteral("shuntTrip%1").arg(number));
    }
    QList<int> shuntsShown() const
    {
        QList<int> shown;
        for (int number = 1; number <= 4; ++number) {
            // isHidden reports the button's own state. isVisible would be false for all of them
            // here, since the dialog under test has not been shown on screen.
            if (shunt(number) != nullptr && !shunt(number)->isHidden())
                shown << number;
        }
        return shown;
    }

    AppSettingsDialog *dialog;
    bool complete = true;
    QComboBox *interval = nullptr;
    QWidget *panel = nullptr;
    QPushButton *tcSetup = nullptr;
    QCheckBox *ramp = nullptr;
    QSpinBox *spread = nullptr;
    QWidget *note = nullptr;
    QPushButton *login = nullptr;
    QPushButton *advanced = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QLineEdit *maxTemperature = nullptr;
    QLineEdit *maxDuration = nullptr;
};

void clickOk(QWidget *dialog)
{
    // Works for a dialog that AppForm does not wrap, such as the thermocouple allocation opened
    // from the settings dialog.
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->objectName() == QStringLiteral("okButton"))
            button->click();
    }
}

} // namespace

// Qt Test runs the private slots in the order of declaration and feeds a test from the slot of the
// same name ending in _data, one run per row. init and cleanup surround each row, so the folder
// and the host are fresh for each, while m_live stays up from initTestCase to cleanupTestCase.
class TestAppSettingsDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void sampleInterval_data();
    void sampleInterval();
    void shuntTrips_data();
    void shuntTrips();
    void overTemperature_data();
    void overTemperature();
    void badOverTemperatureEndsTheOk();
    void noLimitsWithoutTorrak();
    void failedOverTemperatureReadWritesNoLimit();
    void rampAndSpread_data();
    void rampAndSpread();
    void linkDownWritesAndStoresNothing();
    void loginOpensTheAdvancedSettings();
    void tcSetup_data();
    void tcSetup();
    void tcTilesNeedMatchingLists();
    void screenshots();

private:
    std::unique_ptr<AppSettingsDialog> open(Login kind, int outputChannels = Channels);
    bool settleWrites();

    std::unique_ptr<WorkingFolder> m_suiteFolder;
    std::unique_ptr<LiveController> m_live;
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<FakeSettingsHost> m_host;
    // This flag, the startup parameters and the lock code are handed to the dialog by address. As
    // members they outlive the dialogs, which are locals of the test functions.
    bool m_safeSystem = false;
    StartupTestParameters m_startup;
    QString m_lockCode;
    // Entry i holds the zero-based channel of thermocouple i; the allocation boxes show it plus
    // one.
    QVector<int> m_assignments;
};

void TestAppSettingsDialog::initTestCase()
{
    // The controller learns at its construction that it runs a furnace machine.
    m_suiteFolder = std::make_unique<WorkingFolder>();
    // Must come before the controller is constructed; setting it later would leave the controller
    // without the furnace part that the over temperature tests read.
    SettingsStore::instance().setTorrak(true);
    m_live = std::make_unique<LiveController>(
        QStringList{QStringLiteral("--channels"), QString::number(Channels),
                    QStringLiteral("--speed"), QStringLiteral("0")},
        Channels, Channels);
    QString why;
    QVERIFY2(m_live->start(&why), qPrintable(why));
    // Refusing the writes needs a running simulator, so it follows start. The refusals last for
    // the whole suite, and a test that lifts one has to put it back.
    for (const QString &symbol : writtenSymbols())
        QVERIFY(m_live->sim().command(QStringLiteral("fail %1 write").arg(symbol)));
}

void TestAppSettingsDialog::cleanupTestCase()
{
    // Torn down in the reverse of the order of creation, so the controller is gone before the
    // folder it was started in.
    m_live.reset();
    m_suiteFolder.reset();
}

void TestAppSettingsDialog::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
    // noLimitsWithoutTorrak turns this off, so it is set again before each test.
    SettingsStore::instance().setTorrak(true);
    // Tests that close the link may end, or fail, without reopening it. Reconnecting here keeps
    // such a test from bringing down the ones after it.
    if (!m_live->controller()->isDataReady()) {
        QString why;
        QVERIFY2(m_live->connectAndWait(&why), qPrintable(why));
    }
    m_assignments = {0, 1, 2, 3, 4, 5};
    // Outstanding requests have to finish before the log is cleared, or they would land in the
    // emptied log and be counted as the test's own.
    QVERIFY(m_live->settle());
    m_live->sim().clearLog();
}

void TestAppSettingsDialog::cleanup()
{
    m_host.reset();
    m_folder.reset();
}

std::unique_ptr<AppSettingsDialog> TestAppSettingsDialog::open(Login kind, int outputChannels)
{
    // The dialog keeps working with this host by raw pointer, so a dialog has to be destroyed
    // before the next call to open or before cleanup replaces or frees the host. Tests meet this
    // by holding the dialog in a local variable.
    m_host = std::make_unique<FakeSettingsHost>(makeLogin(kind));
    return std::make_unique<AppSettingsDialog>(nullptr, m_live->controller(), &m_safeSystem,
                                               25.0, &m_startup, outputChannels, m_assignments,
                                               &m_lockCode, m_host.get());
}

bool TestAppSettingsDialog::settleWrites()
{
    // Events already queued on the Qt side are handled first, so that requests they issue are
    // under way when settle waits. Without this, a check that nothing was written could pass too
    // early.
    QCoreApplication::processEvents();
    return m_live->settle();
}

void TestAppSettingsDialog::sampleInterval_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    // A stored interval that is not on the list shows as a longer choice where there is one: 45
    // lies between 30 and 60 seconds and shows as 1 minute. 900 exceeds the longest choice and
    // shows as 5 minutes.
    QTest::newRow("10") << 10 << QStringLiteral("10 seconds");
    QTest::newRow("45") << 45 << QStringLiteral("1 minute");
    QTest::newRow("120") << 120 << QStringLiteral("2 minutes");
    QTest::newRow("300") << 300 << QStringLiteral("5 minutes");
    QTest::newRow("beyond the longest") << 900 << QStringLiteral("5 minutes");
}

void TestAppSettingsDialog::sampleInterval()
{
    QFETCH(int, stored);
    QFETCH(QString, shown);
    SettingsStore::instance().setSamplingInterval(stored);
    auto dialog = open(Login::Operator);
    AppForm form(dialog.get());
    QVERIFY(form.complete);
    QCOMPARE(form.interval->currentText(), shown);
    // Index 1 is the 30 second choice. No row starts there, so the selection is a real change in
    // all of them, and the interval is expected in the store without a write to the controller.
    form.interval->setCurrentIndex(1);
    form.ok->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(SettingsStore::instance().samplingInterval(), 30);
    QVERIFY(settleWrites());
    QCOMPARE(settingsWrites(*m_live), QStringList());
}

void TestAppSettingsDialog::shuntTrips_data()
{
    QTest::addColumn<int>("outputs");
    QTest::addColumn<bool>("recorder");
    QTest::addColumn<QList<int>>("shown");
    // One button stands for six outputs, rounded up: 6 outputs give one button, 7 give two, 13 and
    // 18 give three and 19 give four. The recorder row has 24 outputs and still expects no button,
    // so the recorder setting overrides the count.
    QTest::newRow("1") << 1 << false << QList<int>{1};
    QTest::newRow("6") << 6 << false << QList<int>{1};
    QTest::newRow("7") << 7 << false << QList<int>{1, 2};
    QTest::newRow("13") << 13 << false << QList<int>{1, 2, 3};
    QTest::newRow("18") << 18 << false << QList<int>{1, 2, 3};
    QTest::newRow("19") << 19 << false << QList<int>{1, 2, 3, 4};
    QTest::newRow("recorder") << 24 << true << QList<int>();
}

void TestAppSettingsDialog::shuntTrips()
{
    QFETCH(int, outputs);
    QFETCH(bool, recorder);
    QFETCH(QList<int>, shown);
    SettingsStore::instance().setRecorderOnly(recorder);
    auto dialog = open(Login::Operator, outputs);
    AppForm form(dialog.get());
    QVERIFY(form.complete);
    QCOMPARE(form.shuntsShown(), shown);
    QCOMPARE(form.note->isHidden(), recorder);
    if (shown.isEmpty())
        return;
    // The emergency action: one click, no question.
    MessageBoxScript boxes;
    // The last button shown is the one most likely to have a wrong index. With 13 outputs that is
    // button 3, which must write HMI_Shunt_On[2].
    form.shunt(shown.last())->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QVERIFY(settleWrites());
    QCOMPARE(settingsWrites(*m_live),
             QStringList{QStringLiteral("HMI_Shunt_On[%1]=true").arg(shown.last() - 1)});
}

void TestAppSettingsDialog::overTemperature_data()
{
    QTest::addColumn<QString>("temperature");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QStringList>("writes");
    const QString value = QStringLiteral("st_Torrak_Controls.lr_OverTemp_Max_Value=%1");
    const QString time = QStringLiteral("st_Torrak_Controls.ui_OverTemp_Max_Dur=%1");
    QTest::newRow("untouched") << QStringLiteral("1500") << QStringLiteral("10") << QStringList();
    // Values out of range are clamped, not refused: the temperature to -200 up to 2000 and the
    // duration to 0 up to 2000. So 2500 is written as 2000, and a duration of -5 as 0.
    QTest::newRow("above") << QStringLiteral("2500") << QStringLiteral("3000")
                           << QStringList{value.arg(2000), time.arg(2000)};
    QTest::newRow("below") << QStringLiteral("-500") << QStringLiteral("-5")
                           << QStringList{value.arg(-200), time.arg(0)};
    // Blanks around the number are accepted, and the untouched duration is not written along with
    // the changed temperature.
    QTest::newRow("temperature only") << QStringLiteral(" 1600.5 ") << QStringLiteral("10")
                                      << QStringList{value.arg(1600.5)};
    QTest::newRow("time only") << QStringLiteral("1500") << QStringLiteral("12")
                               << QStringList{time.arg(12)};
}

void TestAppSettingsDialog::overTemperature()
{
    QFETCH(QString, temperature);
    QFETCH(QString, duration);
    QFETCH(QStringList, writes);
    auto dialog = open(Login::Operator);
    AppForm form(dialog.get());
    QVERIFY(form.complete);
    QVERIFY(form.maxTemperature && form.maxDuration);
    // The starting texts come from the simulator. The rows rely on them, since a field left at
    // 1500 or 10 counts as unchanged and must produce no write.
    QCOMPARE(form.maxTemperature->text(), QStringLiteral("1500"));
    QCOMPARE(form.maxDuration->text(), QStringLiteral("10"));
    form.maxTemperature->setText(temperature);
    form.maxDuration->setText(duration);
    MessageBoxScript boxes;
    form.ok->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(settleWrites());
    QCOMPARE(settingsWrites(*m_live), writes);
}

void TestAppSettingsDialog::badOverTemperatureEndsTheOk()
{
    SettingsStore &settings = SettingsStore::instance();
    settings.setRampControl(false);
    auto dialog = open(Login::Supervisor);
    AppForm form(dialog.get());
    QVERIFY(form.complete);
    // Changes made on both sides of the limit check show where the OK stops: the interval, whose
    // index 4 means 300 seconds, is handled before it, and ramp and spread after it.
    form.interval->setCurrentIndex(4);
    form.ramp->setChecked(true);
    form.spread->setValue(77);
    form.maxTemperature->setText(QStringLiteral("hot"));
    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("Incorrect over temperature parameters"));
    form.ok->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QCOMPARE(boxes.shown().first().title, QStringLiteral("Settings"));
    // Rejected is also the initial result of a QDialog, so this shows that the dialog was not
    // accepted, not that it was closed.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // The interval is stored before the check; nothing after it.
    QCOMPARE(settings.samplingInterval(), 300);
    QCOMPARE(settings.rampControl(), false);
    QVERIFY(settings.coolAmountControl() != 77);
    QVERIFY(settleWrites());
    QCOMPARE(settingsWrites(*m_live), QStringList());
}

void TestAppSettingsDialog::noLimitsWithoutTorrak()
{
    // Has to precede open, because the dialog decides while it is being built whether to create
    // the limit fields and read their values.
    SettingsStore::instance().setTorrak(false);
    auto dialog = open(Login::Supervisor);
    AppForm form(dialog.get());
    QVERIFY(form.complete);
    QVERIFY(form.maxTemperature == nullptr);
    QVERIFY(form.maxDuration == nullptr);
    form.ok->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(settleWrites());
    QCOMPARE(settingsWrites(*m_live), QStringList());
    // Nor was anything read for them.
    QCOMPARE(m_live->logLines(QStringLiteral("read"), QStringLiteral("OverTemp")), QStringList());
}

void TestAppSettingsDialog::failedOverTemperatureReadWritesNoLimit()
{
    QVERIFY(m_live->sim().command(QStringLiteral("fail %1 read").arg(MaxValue)));
    // Runs on any exit, including the early return of a failed QVERIFY. The write refusal from
    // initTestCase is set again after the unfail, so later tests still cannot change the limit in
    // the simulator.
    const auto restore = qScopeGuard([this]() {
        m_live->sim().command(QStringLiteral("unfail %1").arg(MaxValue));
        m_live->sim().command(QStringLiteral("fail %1 write").arg(MaxValue));
    });
    SettingsStore::instance().setRampControl(false);
    auto dialog = open(Login::Supervisor);
    AppForm form(dialog.get());
    QVERIFY(form.complete);
    // Nothing was read, so there is nothing to show or to put back.
    QVERIFY(!form.maxTemperature->isEnabled());
    QCOMPARE(form.maxTemperature->text(), QString());
    form.ramp->setChecked(true);
    MessageBoxScript boxes;
    form.ok->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(settleWrites());
    // The empty, disabled field must neither be parsed as a bad number nor be written as a limit,
    // and it must not hold up the other settings.
    QCOMPARE(settingsWrites(*m_live), QStringList{QStringLiteral("is_Ramp_control=true")});
    // One failed read must not cost the controller its connection or its data.
    QVERIFY(m_live->controller()->isDataReady());
}

void TestAppSettingsDialog::rampAndSpread_data()
{
    QTest::addColumn<Login>("login");
    QTest::addColumn<bool>("ramp");
    QTest::addColumn<int>("spread");
    QTest::addColumn<QStringList>("writes");
    // Stored: ramp control off, spread 20; the simulator holds on and 50.
    QTest::newRow("unchanged") << Login::Supervisor << false << 20 << QStringList();
    QTest::newRow("ramp") << Login::Supervisor << true << 20
                          << QStringList{QStringLiteral("is_Ramp_control=true")};
    QTest::newRow("both") << Login::Service << true << 50
                          << QStringList{QStringLiteral("is_Ramp_control=true"),
                                         QStringLiteral("ui_cool_spread_amount=50")};
    QTest::newRow("logged out") << Login::Operator << true << 50 << QStringList();
}

void TestAppSettingsDialog::rampAndSpread()
{
    QFETCH(Login, login);
    QFETCH(bool, ramp);
    QFETCH(int, spread);
    QFETCH(QStringList, writes);
    SettingsStore &settings = SettingsStore::instance();
    settings.setRampControl(false);
    settings.setCoolAmountControl(20);
    auto dialog = open(login);
    AppForm form(dialog.get());
    QVERIFY(form.complete);
    QCOMPARE(form.panel->isHidden(), login == Login::Operator);
    QCOMPARE(form.advanced->isHidden(), login == Login::Operator);
    QCOMPARE(form.spread->value(), 20);
    // The widgets are set from code even when their panel is hidden, so the logged out row proves
    // that OK ignores them without a login, not merely that a person cannot reach them.
    form.ramp->setChecked(ramp);
    form.spread->setValue(spread);
    form.ok->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(settleWrites());
    QCOMPARE(settingsWrites(*m_live), writes);
    const bool loggedIn = login != Login::Operator;
    // The simulator refuses these writes, so the store is expected to follow the accepted dialog
    // and not the controller's reply.
    QCOMPARE(settings.rampControl(), loggedIn && ramp);
    QCOMPARE(settings.coolAmountControl(), loggedIn ? spread : 20);
}

void TestAppSettingsDialog::linkDownWritesAndStoresNothing()
{
    SettingsStore &settings = SettingsStore::instance();
    settings.setRampControl(false);
    auto dialog = open(Login::Supervisor);
    AppForm form(dialog.get());
    QVERIFY(form.complete);
    // The count is taken before closing, so the wait is for one further event and cannot be met by
    // a disconnect from an earlier test.
    const int disconnects = m_live->count(QStringLiteral("disconnected"));
    m_live->close();
    QVERIFY(m_live->waitFor(QStringLiteral("disconnected"), disconnects + 1));
    m_live->sim().clearLog();
    form.ramp->setChecked(true);
    form.maxDuration->setText(QStringLiteral("20"));
    {
        MessageBoxScript boxes;
        boxes.expect(QStringLiteral("not connected"));
        form.ok->click();
        QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    }
    // The dialog stays usable after the warning, with the entries kept; the second half of the
    // test relies on that.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(settings.rampControl(), false);
    {
        MessageBoxScript boxes;
        boxes.expect(QStringLiteral("not connected"));
        form.shunt(1)->click();
        QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    }
    QVERIFY(settleWrites());
    QCOMPARE(settingsWrites(*m_live), QStringList());

    QString why;
    QVERIFY2(m_live->connectAndWait(&why), qPrintable(why));
    // Drops the traffic of the reconnect, leaving the second OK's requests alone in the log.
    m_live->sim().clearLog();
    form.ok->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(settleWrites());
    // The same entries now go through, limits before ramp control. The extra parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    QCOMPARE(settingsWrites(*m_live),
             (QStringList{QStringLiteral("st_Torrak_Controls.ui_OverTemp_Max_Dur=20"),
                          QStringLiteral("is_Ramp_control=true")}));
    QCOMPARE(settings.rampControl(), true);
}

void TestAppSettingsDialog::loginOpensTheAdvancedSettings()
{
    User alice;
    alice.name = QStringLiteral("Alice");
    alice.password = hashPassword(QStringLiteral("wonder"));
    SettingsStore::instance().setUsers({alice});
    auto dialog = open(Login::Operator);
    AppForm form(dialog.get());
    QVERIFY(form.complete);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Application Settings"));
    QCOMPARE(form.login->text(), QStringLiteral("Log in"));

    QString advancedTitle;
    // The handler is registered before the click, because the click does not return until the
    // modal dialogs have been closed. For the same reason the captured local is still alive when
    // the handler runs.
    whenModal([&advancedTitle](QWidget *modal) {
        auto *login = qobject_cast<LoginDialog *>(modal);
        if (login == nullptr) {
            // An unexpected dialog is closed, since leaving it open would block the test; the
            // comparisons after the click then fail.
            modal->close();
            return;
        }
        for (QLineEdit *edit : login->findChildren<QLineEdit *>()) {
            // The two fields are told apart by echo mode, so the test does not depend on their
            // object names.
            edit->setText(edit->echoMode() == QLineEdit::Password ? QStringLiteral("wonder")
                                                                  : QStringLiteral("Alice"));
        }
        // Armed before the login button is pressed, because that push leads straight into the
        // advanced settings, which are modal too.
        whenModal([&advancedTitle](QWidget *next) {
            if (dynamic_cast<AdvancedSettingsDialog *>(next) != nullptr)
                advancedTitle = next->windowTitle();
            next->close();
        });
        for (QPushButton *button : login->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Log in"))
                button->click();
        }
    });
    form.login->click();
    QCOMPARE(advancedTitle, QStringLiteral("Advanced Settings - Alice"));
    QCOMPARE(m_host->currentUser().name, QStringLiteral("Alice"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Application Settings - Alice"));
    QCOMPARE(form.login->text(), QStringLiteral("Log out"));
    QVERIFY(!form.panel->isHidden());
    QVERIFY(!form.advanced->isHidden());

    // Logging out asks nothing.
    MessageBoxScript boxes;
    form.login->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QCOMPARE(m_host->currentUser().name, QString());
    // One entry for Alice and one for the empty user of the logout, so both changes went through
    // the host.
    QCOMPARE(m_host->logins.size(), 2);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Application Settings"));
    QVERIFY(form.panel->isHidden());
    QVERIFY(form.advanced->isHidden());
}

void TestAppSettingsDialog::tcSetup_data()
{
    QTest::addColumn<QList<int>>("thermocouples");
    QTest::addColumn<QList<int>>("channels");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("writes");
    const QString write = QStringLiteral("Thermocouples[%1].Assigned_to_channel=%2");
    QTest::newRow("unchanged") << QList<int>() << QList<int>() << true << QStringList();
    // The first list holds box indexes from 0, the second the channel numbers from 1 as shown. Box
    // 3 set to 6 is written as channel 5 and box 1 set to 4 as channel 3, and the writes follow
    // thermocouple order, not the order of editing.
    QTest::newRow("two") << QList<int>{3, 1} << QList<int>{6, 4} << true
                         << QStringList{write.arg(1).arg(3), write.arg(3).arg(5)};
    QTest::newRow("set back to the same") << QList<int>{2} << QList<int>{3} << true
                                          << QStringList();
    QTest::newRow("cancelled") << QList<int>{1} << QList<int>{5} << false << QStringList();
}

void TestAppSettingsDialog::tcSetup()
{
    QFETCH(QList<int>, thermocouples);
    QFETCH(QList<int>, channels);
    QFETCH(bool, confirm);
    QFETCH(QStringList, writes);
    auto dialog = open(Login::Supervisor);
    AppForm form(dialog.get());
    QVERIFY(form.complete);
    QSignalSpy changed(dialog.get(), &AppSettingsDialog::event_tc_alloc_changed);
    QString title;
    QList<int> shown;
    whenModal([&](QWidget *modal) {
        auto *allocation = qobject_cast<Thermocouple_Allocation *>(modal);
        if (allocation == nullptr) {
            modal->close();
            return;
        }
        title = allocation->windowTitle();
        for (QSpinBox *box : allocation->channelBoxes())
            shown << box->value();
        for (int i = 0; i < thermocouples.size(); ++i)
            allocation->channelBoxes().at(thermocouples.at(i))->setValue(channels.at(i));
        if (confirm)
            clickOk(allocation);
        else
            allocation->reject();
    });
    form.tcSetup->click();
    QCOMPARE(title, QStringLiteral("Thermocouple Setup"));
    QCOMPARE(shown, (QList<int>{1, 2, 3, 4, 5, 6}));
    QVERIFY(settleWrites());
    QCOMPARE(settingsWrites(*m_live), writes);
    // The signal is expected once per confirmed change, however many thermocouples moved: the row
    // "two" has two writes but one signal.
    QCOMPARE(changed.count(), writes.isEmpty() ? 0 : 1);
    if (!writes.isEmpty()) {
        // These fixed numbers belong to the row "two", the only one that expects writes. A further
        // row with writes would need its own values here.
        QCOMPARE(SettingsStore::instance().tcAssignment(1), 3);
        QCOMPARE(SettingsStore::instance().tcAssignment(3), 5);
    }
}

void TestAppSettingsDialog::tcTilesNeedMatchingLists()
{
    // Three thermocouples against two assignments cannot be paired, so no tiles are built; OK
    // still has to close the dialog without touching anything.
    Thermocouple_Allocation mismatched({0, 1, 2}, {0, 1}, m_live->controller());
    QVERIFY(mismatched.channelBoxes().isEmpty());
    QSignalSpy changed(&mismatched, &Thermocouple_Allocation::event_tc_alloc_changed);
    mismatched.Accepted();
    QCOMPARE(mismatched.result(), int(QDialog::Accepted));
    QCOMPARE(changed.count(), 0);

    // Assignments outside the channels show as the nearest channel; left so, they are not
    // changed ones.
    Thermocouple_Allocation unset({0, 1, 2}, {-1, 40, 2}, m_live->controller());
    QCOMPARE(unset.channelBoxes().at(0)->value(), 1);
    QCOMPARE(unset.channelBoxes().at(1)->value(), 24);
    QSignalSpy unsetChanged(&unset, &Thermocouple_Allocation::event_tc_alloc_changed);
    m_live->sim().clearLog();
    unset.Accepted();
    QVERIFY(settleWrites());
    QCOMPARE(settingsWrites(*m_live), QStringList());
    QCOMPARE(unsetChanged.count(), 0);

    // Link down: nothing written or stored, and the dialog says so and stays.
    Thermocouple_Allocation allocation({0, 1}, {0, 1}, m_live->controller());
    const int disconnects = m_live->count(QStringLiteral("disconnected"));
    m_live->close();
    QVERIFY(m_live->waitFor(QStringLiteral("disconnected"), disconnects + 1));
    m_live->sim().clearLog();
    // Box 0 starts at 1, so this is a real change and OK has something to write; without it the
    // link would not need to be checked.
    allocation.channelBoxes().at(0)->setValue(2);
    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("not connected"));
    allocation.Accepted();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QCOMPARE(allocation.result(), int(QDialog::Rejected));
    QVERIFY(settleWrites());
    QCOMPARE(settingsWrites(*m_live), QStringList());
    QCOMPARE(SettingsStore::instance().tcAssignment(0), 0);
}

void TestAppSettingsDialog::screenshots()
{
    // Eight thermocouples and 13 outputs fill the pictures with more tiles and three shunt
    // buttons. init restores the six default assignments for other tests.
    m_assignments.clear();
    for (int tc = 0; tc < 8; ++tc)
        m_assignments << tc;
    auto dialog = open(Login::Service, 13);
    dialog->show();
    // Grabbing before the window is exposed could give an empty image.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QImage image = grabScreenshot(dialog.get(), QStringLiteral("appsettings"));
    QVERIFY(!isBlank(image));

    Thermocouple_Allocation allocation({0, 1, 2, 3, 4, 5, 6, 7}, m_assignments,
                                       m_live->controller());
    allocation.show();
    QVERIFY(QTest::qWaitForWindowExposed(&allocation));
    const QImage tiles = grabScreenshot(&allocation, QStringLiteral("tcallocation"));
    QVERIFY(!isBlank(tiles));
    // The numbers are painted in red on the tiles.
    QVERIFY(colourShare(tiles, Qt::red, 60) > 0.0);
    // However small the screen, no channel box is squeezed below what it needs to be read.
    for (QSpinBox *box : allocation.channelBoxes())
        QVERIFY(box->height() >= box->minimumSizeHint().height());
}

// Supplies main with an application object, which widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestAppSettingsDialog)
#include "tst_appsettingsdialog.moc"
