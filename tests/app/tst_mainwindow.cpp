// The main window against the simulator in a fresh working folder: start-up, connecting under
// the lock file, two stations on one controller, the link dropping, paging and rebuilds, the
// fault indication and the error list, and screenshots of both pages.

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLockFile>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include "app/alarmstate.h"
#include "app/controllerlink.h"
#include "app/controllerlock.h"
#include "app/errorlistdialog.h"
#include "app/helpers/helpers.h"
#include "channels/channelmodel.h"
#include "channels/channelsummarywidget.h"
#include "channels/channelwidget.h"
#include "channels/clickablelabel.h"
#include "controller/adscontroller.h"
#include "storage/settingsstore.h"
#include "tests/app/stationrig.h"
#include "tests/history/historyfixture.h"

namespace {

QList<int> spinValues(const MainWindow *window)
{
    QList<int> values;
    for (const QSpinBox *box : window->addressSpinBoxes())
        values << box->value();
    return values;
}

bool spinBoxesEnabled(const MainWindow *window)
{
    for (const QSpinBox *box : window->addressSpinBoxes()) {
        if (!box->isEnabled())
            return false;
    }
    return true;
}

QList<int> octets(const QString &address)
{
    QList<int> values;
    for (const QString &part : address.split(QLatin1Char('.')))
        values << part.toInt();
    return values;
}

// Asks for visibility relative to the channel page, so a panel counts unless it is hidden within
// that page, even while the summary page is in front or the window itself is not on screen.
int visiblePanels(const MainWindow *window)
{
    int shown = 0;
    for (const ChannelWidget *panel : window->panels())
        shown += panel->isVisibleTo(window->channelPage()) ? 1 : 0;
    return shown;
}

QString channelSymbol(AdsController::Variable var, int channel)
{
    return AdsController::channelVariableName(var, channel);
}

// The writes of the fault acknowledge the simulator served.
int acknowledgeWrites(StationRig &rig)
{
    return rig.logLines(QStringLiteral("write"), QStringLiteral("HMI_Fault_Ack_pb")).size();
}

// Answers the next modal dialog with `answer` (the input dialog's text) or rejects it.
void answerPrompt(const QString &answer, bool accept, QStringList *labels)
{
    // The handler runs after this function has returned, once a dialog is up, so it captures by
    // value; the list behind labels must therefore live until the dialog is answered. Arm it
    // before triggering the action, because the action blocks inside the dialog.
    whenModal([=](QWidget *widget) {
        auto *dialog = qobject_cast<QInputDialog *>(widget);
        // Some other dialog came up. Closing it lets its exec() return instead of hanging the
        // test, and since nothing is appended to labels, the caller's check on the number of
        // prompts fails.
        if (dialog == nullptr) {
            widget->close();
            return;
        }
        // Recorded before the text is replaced, as title|label|text, so the last part is what the
        // window itself proposed. Tests match the title with startsWith and the proposed address
        // with endsWith.
        labels->append(dialog->windowTitle() + QLatin1Char('|') + dialog->labelText() + '|'
                       + dialog->textValue());
        if (accept) {
            dialog->setTextValue(answer);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a matching _data function
// once per row. Each slot builds its own StationRig on the stack: a failed check returns from the
// slot at once, and the rig's destructor still takes down the window and the simulator.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void startUp_data();
    void startUp();
    void missingAlarmFileIsSaid();
    void styleSheets();

    void connectAndUncheck();
    void historyDatabaseThatCannotOpenIsSaid();

    void secondStationTakesAnotherAddress();
    void promptRefusesWhatIsNoAddress();
    void cancelInPromptEndsCleanly();

    void shutdownWhileControllerHangs();
    void linkDroppedAndBack();
    void reconnectAttemptsArePaced();

    void paging_data();
    void paging();
    void enlargedViewAndSummaryPage();
    void reportedCountAbove24();
    void rebuildWaitsForOpenDialog();
    void risingThermocoupleCountResizesAssignments();

    void backupReportStopsRunningChannelsFirst();

    void faultsAndAlarm();
    void errorList_data();
    void errorList();
    void faultsArrivingWhileListIsOpen();
    void faultsSurviveRebuild();
    void systemFaultAloneNeverSounds();

    void screenshots();
};

// ---- start-up ----

void TestMainWindow::startUp_data()
{
    QTest::addColumn<QString>("savedAddress"); // empty: no settings file at all
    QTest::addColumn<bool>("recorderOnly");
    QTest::addColumn<QString>("shownAddress");

    QTest::newRow("no settings file") << QString() << false << QStringLiteral("192.168.1.10");
    QTest::newRow("saved address") << QStringLiteral("10.1.2.3") << false
                                   << QStringLiteral("10.1.2.3");
    QTest::newRow("three-part address gives the default")
        << QStringLiteral("10.1.2") << false << QStringLiteral("192.168.1.10");
    QTest::newRow("recorder only") << QStringLiteral("10.1.2.3") << true
                                   << QStringLiteral("10.1.2.3");
}

// Runs without a simulator, since nothing here connects. The expected panel count is read back
// from the settings instead of being written here, so the check also holds for the default count
// in the row without stored values.
void TestMainWindow::startUp()
{
    QFETCH(QString, savedAddress);
    QFETCH(bool, recorderOnly);
    QFETCH(QString, shownAddress);

    StationRig rig;
    SettingsStore &settings = SettingsStore::instance();
    // The row with an empty address writes neither key, so the window has to come up on the
    // defaults of the settings store.
    if (!savedAddress.isEmpty()) {
        settings.setLastIpAddress(savedAddress);
        settings.setRecorderOnly(recorderOnly);
    }
    MainWindow *window = rig.createWindow();

    QCOMPARE(window->windowTitle(), MainWindow::applicationName());
    QCOMPARE(spinValues(window), octets(shownAddress));
    QVERIFY(spinBoxesEnabled(window));
    QCOMPARE(window->panels().size(), settings.channelsNumber());
    QCOMPARE(window->summaryTiles().size(), window->panels().size());
    QCOMPARE(window->pages()->currentIndex(), 0);
    QVERIFY(!window->connectAction()->isChecked());
    QVERIFY(window->connectAction()->isCheckable() && window->summaryAction()->isCheckable());
    QVERIFY(!window->backupReportAction()->isEnabled());
    QVERIFY(!window->viewErrorsAction()->isVisible());
    // The window's own dialogs are offered before connecting too (a hidden action is
    // disabled).
    QVERIFY(window->controllerSettingsAction()->isEnabled());
    // Recorder-only mode hides the recipe editor, and a hidden action also reports itself
    // disabled, so both properties follow the same flag. Route setup above does not depend on the
    // mode.
    QCOMPARE(window->recipeEditorAction()->isEnabled(), !recorderOnly);
    QVERIFY(window->routeSetupAction()->isEnabled());
    QCOMPARE(window->recipeEditorAction()->isVisible(), !recorderOnly);
    QCOMPARE(window->backupReportAction()->isVisible(), !recorderOnly);
    // Nothing touches the disk before connecting.
    QCOMPARE(QDir(rig.folder().path()).entryList({QStringLiteral("*-DB.*")}, QDir::Files),
             QStringList());
}

void TestMainWindow::missingAlarmFileIsSaid()
{
    StationRig rig;
    QVERIFY(QFile::remove(rig.folder().filePath(QStringLiteral("Alarm.mp3"))));
    // The box appears inside the window's constructor, so the script has to be waiting before the
    // window is made.
    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("Could not find alarm file"));
    // Made directly and not through createWindow(), which would put the counting sink in place and
    // hide the null sink that is checked below. Declared after the rig, the window is also
    // destroyed before the working folder goes.
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QCOMPARE(window->alarm()->sink(), nullptr);
}

void TestMainWindow::styleSheets()
{
    StationRig rig;
    MainWindow *window = rig.createWindow();
    QFile builtIn(QStringLiteral(":/styles/stylesheet.txt"));
    QVERIFY(builtIn.open(QIODevice::ReadOnly));
    QCOMPARE(window->styleSheet(), QString::fromUtf8(builtIn.readAll()));
    QVERIFY(window->styleSheet().contains(QStringLiteral("ChannelSummaryWidget[faulted=true]")));

    // A file of one's own, read up to its first zero byte, takes effect on a right-click on
    // the logo.
    const QByteArray own("QMainWindow { background: #123456; }");
    QFile file(rig.folder().filePath(MainWindow::styleSheetFileName()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The bytes after the zero must not reach the style sheet: the comparisons below expect
    // exactly the text before it, so reading the whole file would fail them.
    file.write(own + QByteArray(1, '\0') + QByteArray("garbage after the zero"));
    file.close();
    // Writing the file alone changes nothing; the window still shows the built-in sheet until it
    // is asked to read again.
    QVERIFY(window->styleSheet() != QString::fromUtf8(own));
    emit window->logo()->customContextMenuRequested(QPoint(2, 2));
    QCOMPARE(window->styleSheet(), QString::fromUtf8(own));

    // The file is read at start-up as well.
    rig.destroyWindow();
    window = rig.createWindow();
    QCOMPARE(window->styleSheet(), QString::fromUtf8(own));
}

// ---- connecting ----

void TestMainWindow::connectAndUncheck()
{
    // Follows one window through connect, disconnect, connect and close, and checks at each stage
    // who holds the lock file. The lock belongs to the window's lifetime from the first connect
    // on, not to the state of the link.
    StationRig rig;
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    const QString address = rig.sim().address();
    MainWindow *window = rig.createWindow();
    QCOMPARE(spinValues(window), octets(address));

    window->connectAction()->trigger();
    // From the moment of connecting the address cannot change under the lock and database.
    QVERIFY(!spinBoxesEnabled(window));
    // The address boxes were checked before this wait on purpose: they have to be locked when
    // trigger() returns, not just when the controller answers.
    QVERIFY2(rig.waitForDataReady(&why), qPrintable(why));

    const QString netId = window->controller()->netIdString();
    QVERIFY2(netId.startsWith(address), qPrintable(netId));
    QCOMPARE(window->windowTitle(), MainWindow::applicationName() + " - " + netId);
    QVERIFY(window->connectAction()->isChecked());
    QVERIFY(!spinBoxesEnabled(window));
    QVERIFY(QFile::exists(rig.folder().filePath(address + "-DB.lock")));
    QVERIFY(QFile::exists(rig.folder().filePath(address + "-DB.db")));
    QVERIFY(window->historyDatabase()->isOpen());
    QCOMPARE(SettingsStore::instance().lastIpAddress(), address);
    QVERIFY(window->backupReportAction()->isEnabled());
    QCOMPARE(SettingsStore::instance().serialNumber(),
             window->controller()->hardwareSerialNumber());

    // Un-checking closes the link and frees the address boxes; the lock stays held.
    window->connectAction()->trigger();
    QVERIFY(spinBoxesEnabled(window));
    // The boxes are free as soon as the action returns, but the title and the data-ready state
    // follow the link as it closes, so these two are waited for.
    QVERIFY(rig.waitUntil([&]() { return window->windowTitle() == MainWindow::applicationName(); }));
    QVERIFY(rig.waitUntil([&]() { return !window->controller()->isDataReady(); }));
    QVERIFY(!window->backupReportAction()->isEnabled());
    // A second lock object on the same file plays another station. It is kept to the end of the
    // test: tryLock(0) gives up without waiting and fails here, and the same call succeeds once
    // the window is destroyed.
    QLockFile other(rig.folder().filePath(address + "-DB.lock"));
    QVERIFY(!other.tryLock(0));
    QCOMPARE(window->controllerLock()->address(), address);

    // Checked again, the same lock is kept, never given up in between.
    window->connectAction()->trigger();
    QVERIFY2(rig.waitForDataReady(&why), qPrintable(why));
    QCOMPARE(window->controllerLock()->address(), address);

    // Closing the window frees the lock.
    rig.destroyWindow();
    QVERIFY(other.tryLock(0));
}

void TestMainWindow::historyDatabaseThatCannotOpenIsSaid()
{
    StationRig rig;
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    // A folder where the file should be: SQLite cannot open it.
    QVERIFY(QDir(rig.folder().path()).mkdir(rig.sim().address() + "-DB.db"));
    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("cannot be opened"));
    MainWindow *window = rig.createWindow();
    // Connecting must still reach data-ready. The history file that would not open costs a message
    // box and leaves the database closed, but it does not stop the station from working with the
    // controller.
    QVERIFY2(rig.connectAndWait(&why), qPrintable(why));
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QVERIFY(!window->historyDatabase()->isOpen());
}

// ---- two stations on one controller ----

void TestMainWindow::secondStationTakesAnotherAddress()
{
    StationRig rig;
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    PlcSim second({QStringLiteral("--channels"), QStringLiteral("6"), QStringLiteral("--speed"),
                   QStringLiteral("0")});
    QVERIFY2(second.start(), qPrintable(second.lastError()));
    const QString first = rig.sim().address();

    // The first station holds the first controller.
    QLockFile firstStation(rig.folder().filePath(first + "-DB.lock"));
    // The test itself holds the lock file, which is all the window can see of another station. It
    // has to be taken before the connect action runs.
    QVERIFY(firstStation.tryLock(0));

    MainWindow *window = rig.createWindow();
    QStringList prompts;
    answerPrompt(second.address(), true, &prompts);
    window->connectAction()->trigger();
    // Exactly one prompt: the lock for the second address is free, so the answer is accepted the
    // first time.
    QCOMPARE(prompts.size(), 1);
    QVERIFY2(prompts.first().startsWith(QStringLiteral("Program is already running|")),
             qPrintable(prompts.first()));
    QVERIFY2(prompts.first().contains(QStringLiteral("IP address: ") + first + "\n"),
             qPrintable(prompts.first()));
    // The prompt is filled in with the address that was refused, so the operator edits it instead
    // of typing a new one from nothing.
    QVERIFY2(prompts.first().endsWith(QLatin1Char('|') + first), qPrintable(prompts.first()));

    QCOMPARE(spinValues(window), octets(second.address()));
    // Waits for the link state alone. waitForDataReady would go on to settle, which writes its
    // marker to the rig's own simulator, while this window is connected to the second one and
    // would not read the marker back.
    QVERIFY(rig.waitUntil(
        [&]() { return window->link()->state() == ControllerLink::State::DataReady; }));
    QVERIFY(window->controller()->netIdString().startsWith(second.address()));
    QCOMPARE(window->controllerLock()->address(), second.address());
    QVERIFY(QFile::exists(rig.folder().filePath(second.address() + "-DB.db")));
    // The history file is opened under the address whose lock was obtained. A file for the first
    // address would mean that the window touched the other station's database before it had the
    // lock.
    QVERIFY(!QFile::exists(rig.folder().filePath(first + "-DB.db")));
    QCOMPARE(SettingsStore::instance().lastIpAddress(), second.address());
}

void TestMainWindow::promptRefusesWhatIsNoAddress()
{
    StationRig rig;
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    const QString address = rig.sim().address();
    QLockFile firstStation(rig.folder().filePath(address + "-DB.lock"));
    QVERIFY(firstStation.tryLock(0));

    MainWindow *window = rig.createWindow();
    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("is not an IP address"));
    QStringList prompts;
    // Used as part of a file name, this text would lead out of the working folder. That is why the
    // test looks for stray lock and database files at that path afterwards.
    const QString path = QStringLiteral("../outside");
    // The answer that is no address is refused with a box, the prompt comes back, and the
    // first station gives the controller up meanwhile: the same address is tried again.
    whenModal([&](QWidget *widget) {
        auto *dialog = qobject_cast<QInputDialog *>(widget);
        // A failed check inside a handler leaves only the handler, not the test slot. The
        // comparison of the collected prompts after the trigger catches a handler that stopped
        // early.
        QVERIFY(dialog != nullptr);
        prompts << dialog->textValue();
        dialog->setTextValue(path);
        // The watcher for the second prompt is queued, so it is armed from the event loop after
        // this handler has accepted the first prompt and returned. Armed in place, it would be set
        // while the first prompt is still open.
        QTimer::singleShot(0, [&]() {
            whenModal([&](QWidget *again) {
                auto *retry = qobject_cast<QInputDialog *>(again);
                QVERIFY(retry != nullptr);
                prompts << retry->textValue();
                // Released before the prompt is accepted, because the window tries the lock again
                // as soon as it has the answer.
                firstStation.unlock();
                retry->setTextValue(address);
                retry->accept();
            });
        });
        dialog->accept();
    });
    window->connectAction()->trigger();
    // Both prompts proposed the original address, so the refused text was not carried over into
    // the second one.
    QCOMPARE(prompts, QStringList({address, address}));
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QVERIFY(!QFile::exists(rig.folder().filePath(path + "-DB.lock")));
    QVERIFY(!QFile::exists(rig.folder().filePath(path + "-DB.db")));
    QCOMPARE(window->controllerLock()->address(), address);
    QVERIFY2(rig.waitForDataReady(&why), qPrintable(why));
    QCOMPARE(SettingsStore::instance().lastIpAddress(), address);
}

void TestMainWindow::cancelInPromptEndsCleanly()
{
    StationRig rig;
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    const QString address = rig.sim().address();
    QLockFile firstStation(rig.folder().filePath(address + "-DB.lock"));
    QVERIFY(firstStation.tryLock(0));

    MainWindow *window = rig.createWindow();
    // A QPointer turns null when the object is deleted, which lets the end of the test prove that
    // stopping the link also got rid of the controller.
    QPointer<AdsController> controller = window->controller();
    QStringList prompts;
    answerPrompt(QString(), false, &prompts);
    window->connectAction()->trigger();
    QCOMPARE(prompts.size(), 1);
    // Cancelling has only marked the window as quitting at this point. The exit itself is
    // collected by the event loop started below.
    QVERIFY(window->isQuitting());

    // The program ends from the event loop with exit code 0, not from inside the slot.
    QEventLoop loop;
    // A watchdog: if no exit request arrives, the loop ends with 99 and the comparison with 0
    // fails instead of the test hanging. With the loop as its context, the timer cannot fire after
    // the loop is gone.
    QTimer::singleShot(testTimeout(5000), &loop, [&loop]() { loop.exit(99); });
    const int exitCode = loop.exec();
    // QCoreApplication::exit leaves every later event loop of this process returning at
    // once; a run of the application's own loop clears that for the tests that follow.
    QTimer::singleShot(0, qApp, []() { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    QCOMPARE(exitCode, 0);
    QVERIFY(!window->historyDatabase()->isOpen());
    QVERIFY(!QFile::exists(rig.folder().filePath(address + "-DB.db")));
    // The link's thread runs from the creation of the window, connected or not, so cancelling
    // leaves it to be stopped explicitly here. The controller then goes with the deferred deletes,
    // which have to be delivered by hand.
    QVERIFY(window->link()->isRunning());
    ControllerLink *link = window->link();
    QVERIFY(link->stop());
    QVERIFY(!link->isRunning());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(controller.isNull());
    // An empty list shows that the window asked this controller for nothing, since the other
    // station still held its lock.
    QVERIFY(rig.logLines(QStringLiteral("lookup")).isEmpty());
}

// ---- shutdown ----

// The controller stops answering; closing the station still ends the controller thread,
// closes the history file and only then frees the lock.
void TestMainWindow::shutdownWhileControllerHangs()
{
    StationRig rig;
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    MainWindow *window = rig.createWindow();
    QVERIFY2(rig.connectAndWait(&why), qPrintable(why));
    const QString address = rig.sim().address();
    QPointer<AdsController> controller = window->controller();
    QVERIFY(rig.sim().command(QStringLiteral("stall on")));
    // Gives the link time to run into the stall, so that the window is closed while the controller
    // is silent and not just before.
    QTest::qWait(300);

    rig.destroyWindow();
    QVERIFY(controller.isNull());
    // SQLite removes the write-ahead file when the last connection closes properly, so a file left
    // here would mean the database was still open. This has to be looked at before the test opens
    // the database itself.
    QVERIFY(!QFile::exists(rig.folder().filePath(address + "-DB.db-wal")));
    QLockFile next(rig.folder().filePath(address + "-DB.lock"));
    QVERIFY(next.tryLock(0));
    PlainSql sql(rig.folder().filePath(address + "-DB.db"));
    QCOMPARE(sql.scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
             QStringLiteral("ok"));
    QVERIFY(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).toInt() > 0);
}

// ---- the link dropping ----

void TestMainWindow::linkDroppedAndBack()
{
    StationRig rig;
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    MainWindow *window = rig.createWindow();
    QVERIFY2(rig.connectAndWait(&why), qPrintable(why));
    const QString netId = window->controller()->netIdString();

    // Refused, the station keeps trying and says so in the title; the panels stop.
    QVERIFY(rig.sim().command(QStringLiteral("refuse on")));
    // Refusing was switched on before the drop. In the other order the station could reconnect at
    // once, and the connecting title might be gone before the wait looks at it.
    QVERIFY(rig.sim().command(QStringLiteral("drop")));
    const QString connecting =
        MainWindow::applicationName() + " - Connecting to " + netId + "...";
    QVERIFY(rig.waitUntil([&]() { return window->windowTitle() == connecting; }));
    QVERIFY(window->connectAction()->isChecked());
    QVERIFY(spinBoxesEnabled(window) == false);
    for (const ChannelWidget *panel : window->panels())
        QVERIFY(!panel->model()->isDataReady());
    QVERIFY(!window->backupReportAction()->isEnabled());

    // Back: the panels sample again only after data-ready.
    QVERIFY(rig.sim().command(QStringLiteral("refuse off")));
    QVERIFY2(rig.waitForDataReady(&why), qPrintable(why));
    QCOMPARE(window->windowTitle(), MainWindow::applicationName() + " - " + netId);
    // The title is right as soon as the link is ready, but the panel models get the news
    // separately, so they are waited for and not checked once.
    QVERIFY(rig.waitUntil([&]() {
        for (const ChannelWidget *panel : window->panels()) {
            if (!panel->model()->isDataReady())
                return false;
        }
        return true;
    }));
    QVERIFY(window->backupReportAction()->isEnabled());
    QCOMPARE(window->controllerLock()->address(), rig.sim().address());
}

void TestMainWindow::reconnectAttemptsArePaced()
{
    StationRig rig;
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    MainWindow *window = rig.createWindow();
    QVERIFY2(rig.connectAndWait(&why), qPrintable(why));

    // Every connection now fails in its first poll; the window reopens at once on each
    // disconnect, the controller paces the attempts.
    QVERIFY(rig.sim().command(
        QStringLiteral("fail %1 read").arg(AdsController::systemVariableName(AdsController::Num_Channels))));
    // With the read already set to fail, dropping the link starts the cycle: connect, fail in the
    // first poll, disconnect, and the window opens again.
    QVERIFY(rig.sim().command(QStringLiteral("drop")));
    QVERIFY(rig.waitUntil([&]() { return window->windowTitle().contains("Connecting to"); }));
    // The counter runs from the start of the simulator, so the connections made so far are
    // subtracted from the later reading.
    const qint64 before = rig.sim().counters().value(QStringLiteral("connections"));
    QElapsedTimer clock;
    clock.start();
    // The condition cannot come true, so this simply keeps the event loop turning for the whole
    // timeout while the station makes its attempts. A plain sleep would block the window's
    // reconnecting.
    QVERIFY(!rig.waitUntil([]() { return false; }, 3000));
    const qint64 attempts = rig.sim().counters().value(QStringLiteral("connections")) - before;
    const double seconds = clock.elapsed() / 1000.0;
    QVERIFY2(attempts >= 1, "the station stopped trying");
    // About one attempt a second is allowed, plus two for the edges of the measurement: over 3.0
    // seconds that makes 5. The limit uses the time measured, so a slow machine does not fail the
    // test.
    QVERIFY2(attempts <= seconds + 2, qPrintable(QStringLiteral("%1 attempts in %2 s")
                                                     .arg(attempts)
                                                     .arg(seconds)));
    // The failure has to be lifted first, or the link could not get through its first poll and
    // reach data-ready.
    QVERIFY(rig.sim().command(QStringLiteral("unfail *")));
    QVERIFY2(rig.waitForDataReady(&why), qPrintable(why));
}

// ---- paging and rebuilds ----

void TestMainWindow::paging_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<QList<int>>("pages"); // the first shown panel of each page, going next

    QTest::newRow("4 channels: one page") << 4 << QList<int>{0};
    // The last page is kept full instead of showing the two channels left over: 8 - 6 = 2, so it
    // starts at panel 2, and panels 2 to 5 appear on both pages.
    QTest::newRow("8 channels: the last six") << 8 << QList<int>{0, 2};
    QTest::newRow("12 channels") << 12 << QList<int>{0, 6};
    QTest::newRow("24 channels") << 24 << QList<int>{0, 6, 12, 18};
}

void TestMainWindow::paging()
{
    QFETCH(int, channels);
    QFETCH(QList<int>, pages);

    StationRig rig(channels);
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    MainWindow *window = rig.createWindow();
    QCOMPARE(window->panels().size(), channels);
    QCOMPARE(window->summaryTiles().size(), channels);

    for (int page = 0; page < pages.size(); ++page) {
        QCOMPARE(window->firstShownPanel(), pages.at(page));
        // With 4 channels the only page shows 4 panels; from 6 on each page shows 6.
        QCOMPARE(visiblePanels(window), qMin(6, channels));
        for (int i = 0; i < window->panels().size(); ++i) {
            // The page covers its start and the five after it. For the second page of 8 channels
            // that is panels 2 to 7.
            const bool onPage = i >= pages.at(page) && i < pages.at(page) + 6;
            QCOMPARE(window->panels().at(i)->isVisibleTo(window->channelPage()), onPage);
        }
        QCOMPARE(window->previousAction()->isEnabled(), page > 0);
        QCOMPARE(window->nextAction()->isEnabled(), page < pages.size() - 1);
        if (page < pages.size() - 1)
            window->nextAction()->trigger();
    }
    // Going back must stop at the same starts as going forward. With a single page the loop begins
    // at -1 and does not run.
    for (int page = pages.size() - 2; page >= 0; --page) {
        window->previousAction()->trigger();
        QCOMPARE(window->firstShownPanel(), pages.at(page));
    }
    QVERIFY(!window->previousAction()->isEnabled());
    QCOMPARE(window->nextAction()->toolTip(), QStringLiteral("Next channels"));

    // Two columns of twelve tiles, column 1 for channels 0 to 11, column 2 for the rest.
    auto *grid = dynamic_cast<QGridLayout *>(window->summaryPage()->layout());
    QVERIFY(grid != nullptr);
    // Tiles are placed by their own channel number, not by their place in the list: channel 13 has
    // to be in row 1, column 2. Column 0 holds no tile.
    for (ChannelSummaryWidget *tile : window->summaryTiles()) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(tile), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(row, tile->channel() % 12);
        QCOMPARE(column, 1 + tile->channel() / 12);
    }
}

void TestMainWindow::enlargedViewAndSummaryPage()
{
    StationRig rig(12);
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    MainWindow *window = rig.createWindow();

    // Emitting the panel's signal has the effect of its chart button. The first time it enlarges
    // that channel, and the second time, below, it returns to the pages of six.
    emit window->panels().at(9)->chartButtonClicked(9);
    QVERIFY(window->isEnlargedView());
    QCOMPARE(window->firstShownPanel(), 9);
    QCOMPARE(visiblePanels(window), 1);
    QVERIFY(window->panels().at(9)->isVisibleTo(window->channelPage()));
    QCOMPARE(window->nextAction()->toolTip(), QStringLiteral("Next channel"));
    window->nextAction()->trigger();
    QCOMPARE(window->firstShownPanel(), 10);
    window->nextAction()->trigger();
    QCOMPARE(window->firstShownPanel(), 11);
    QVERIFY(!window->nextAction()->isEnabled());
    // The view is left at a different channel than it was entered from. The page that contains
    // channel 11 starts at 6, and that is where the window has to land.
    emit window->panels().at(11)->chartButtonClicked(11);
    QVERIFY(!window->isEnlargedView());
    QCOMPARE(window->firstShownPanel(), 6);
    QCOMPARE(visiblePanels(window), 6);

    // The summary page disables paging and gives back exactly the states it found.
    QVERIFY(window->previousAction()->isEnabled());
    // On the last page one action is enabled and the other is not. This uneven state matters for
    // what follows: a summary page that simply enabled both actions on the way back would be
    // caught.
    QVERIFY(!window->nextAction()->isEnabled());
    window->summaryAction()->trigger();
    QCOMPARE(window->pages()->currentIndex(), 1);
    QVERIFY(window->summaryAction()->isChecked());
    QVERIFY(!window->previousAction()->isEnabled() && !window->nextAction()->isEnabled());
    window->summaryAction()->trigger();
    QCOMPARE(window->pages()->currentIndex(), 0);
    QVERIFY(!window->summaryAction()->isChecked());
    QVERIFY(window->previousAction()->isEnabled());
    QVERIFY(!window->nextAction()->isEnabled());
}

// The simulator starts with 6 channels and then reports 30. The window has to limit the count to
// 24, rebuild its panels and tiles to match, and store the limited number rather than the reported
// one.
void TestMainWindow::reportedCountAbove24()
{
    StationRig rig(6);
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    MainWindow *window = rig.createWindow();
    QVERIFY(!window->nextAction()->isEnabled());
    // The count is read when the link comes up.
    QVERIFY(rig.sim().set(AdsController::systemVariableName(AdsController::Num_Channels),
                          QStringLiteral("30")));
    // The changed count has to be in place before this, since the window acts on what it reads
    // while connecting.
    window->connectAction()->trigger();
    QVERIFY(rig.waitUntil([&]() { return window->panels().size() == 24; }));
    QCOMPARE(window->summaryTiles().size(), 24);
    QCOMPARE(SettingsStore::instance().channelsNumber(), 24);
    QVERIFY(window->nextAction()->isEnabled());
    QVERIFY2(rig.waitForDataReady(&why), qPrintable(why));
    // Exactly one tile per channel on the summary page, the old ones gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(window->summaryPage()->findChildren<ChannelSummaryWidget *>().size(), 24);
    // Searches the whole window, so a panel of the earlier six that was not deleted would raise
    // the count above 24.
    QCOMPARE(window->findChildren<ChannelWidget *>().size(), 24);
}

void TestMainWindow::rebuildWaitsForOpenDialog()
{
    StationRig rig(6);
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    MainWindow *window = rig.createWindow();
    QVERIFY2(rig.connectAndWait(&why), qPrintable(why));
    ChannelWidget *panel = window->panels().at(0);

    // A dialog of the panel is up while the controller reports another count: the panel
    // must outlive the dialog; the rebuild follows once it closed.
    // Owned by the panel, as the panels' own dialogs are: a rebuild under it would delete it
    // in the middle of exec().
    QPointer<QDialog> dialog = new QDialog(panel);
    // These start with values that would fail the checks after exec(), so a handler that did not
    // run cannot pass unnoticed.
    bool pendingWhileOpen = false;
    int panelsWhileOpen = -1;
    whenModal([&](QWidget *) {
        // The count is read when the link comes up again.
        QVERIFY(rig.sim().set(AdsController::systemVariableName(AdsController::Num_Channels),
                              QStringLiteral("8")));
        QVERIFY(rig.sim().command(QStringLiteral("drop")));
        // Waiting here keeps events flowing while the dialog is open, which is what gives a
        // rebuild the chance to happen too early. The extra wait after it lets the window's check
        // run and decide again to hold back.
        rig.waitUntil([&]() { return window->isRebuildPending(); });
        QTest::qWait(600); // a couple of check timer ticks
        pendingWhileOpen = window->isRebuildPending();
        panelsWhileOpen = window->panels().size();
        dialog->accept();
    });
    dialog->exec();
    // The dialog is a child of the panel, so a panel deleted during exec() would have taken the
    // dialog with it and left this pointer null.
    QVERIFY(!dialog.isNull());
    delete dialog.data();
    QVERIFY(pendingWhileOpen);
    QCOMPARE(panelsWhileOpen, 6);
    QVERIFY(rig.waitUntil([&]() { return window->panels().size() == 8; }));
    QVERIFY(!window->isRebuildPending());

    // The same for a reload of the assignments.
    QPointer<QDialog> second = new QDialog(window->panels().at(3));
    whenModal([&](QWidget *) {
        // This time the count stays at 8 and the reload is asked for directly. The request has to
        // return without replacing the panels, because one of them owns the open dialog.
        window->onReloadChannelWidgets();
        QTest::qWait(600);
        pendingWhileOpen = window->isRebuildPending();
        second->reject();
    });
    // The old pointers are kept just to be compared with the new list. The panels they name are
    // gone after the rebuild, so they must not be followed.
    const QList<ChannelWidget *> before = window->panels();
    second->exec();
    QVERIFY(!second.isNull());
    delete second.data();
    QVERIFY(pendingWhileOpen);
    QVERIFY(rig.waitUntil([&]() { return !window->isRebuildPending(); }));
    QCOMPARE(window->panels().size(), 8);
    QVERIFY(window->panels().first() != before.first());
}

void TestMainWindow::risingThermocoupleCountResizesAssignments()
{
    StationRig rig(6);
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    // Takes back the 24 that startSim stored, so that the window starts with 4 assignments and has
    // to grow the list when it learns the controller's count.
    SettingsStore::instance().setTcCount(4);
    // An assignment of one of the thermocouples beyond the stored count.
    QVERIFY(rig.sim().set(QStringLiteral("GVL_Heating.Thermocouples[20].Assigned_to_channel"),
                          QStringLiteral("2")));
    MainWindow *window = rig.createWindow();
    QCOMPARE(window->tcAssignments().size(), 4);
    QVERIFY2(rig.connectAndWait(&why), qPrintable(why));
    QCOMPARE(SettingsStore::instance().tcCount(), 24);
    QCOMPARE(window->tcAssignments().size(), 24);
    // Index 20 lies outside the four entries the window began with, so the value can only arrive
    // after the list was resized. It is read from the controller in its own time, hence the wait.
    QVERIFY(rig.waitUntil([&]() { return window->tcAssignments().value(20) == 2; }));
    QCOMPARE(SettingsStore::instance().tcAssignment(20), 2);
}

// ---- backup report ----

// Two of five channels run: the question comes once, both are stopped, and after the retry
// the channel is chosen and the recall dialog opens on the backup database.
void TestMainWindow::backupReportStopsRunningChannelsFirst()
{
    StationRig rig(5);
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    for (int channel : {1, 3})
        QVERIFY(rig.sim().set(channelSymbol(AdsController::Running, channel),
                              QStringLiteral("true")));
    MainWindow *window = rig.createWindow();
    QVERIFY2(rig.connectAndWait(&why), qPrintable(why));
    QVERIFY(window->backupReportAction()->isEnabled());

    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("Get backup report"), QMessageBox::Yes);
    window->backupReportAction()->trigger();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    // The stop is a request to the controller, and the running state comes back with a later poll.
    // Each channel is waited for by itself.
    for (int channel : {1, 3})
        QVERIFY(rig.waitUntil([&]() { return !window->controller()->isRunning(channel); }));
    // Exactly one stop for each of channels 1 and 3, and none for the three idle channels.
    QCOMPARE(rig.logLines(QStringLiteral("write"), QStringLiteral(".Stop ")).size(), 2);

    // The retry finds nothing running and asks for the channel; the recall dialog follows.
    QString choice;
    QString recallTitle;
    // Nothing triggers the action again: the window retries by itself, and this handler waits for
    // the prompt that results. It answers that prompt and then queues a second handler for the
    // recall dialog.
    whenModal([&](QWidget *widget) {
        auto *dialog = qobject_cast<QInputDialog *>(widget);
        QVERIFY(dialog != nullptr);
        choice = dialog->labelText();
        dialog->setTextValue(QStringLiteral("Channel 03"));
        QTimer::singleShot(0, [&]() {
            whenModal([&](QWidget *recall) {
                // The class name from the meta-object identifies the dialog without its header
                // having to be included here.
                recallTitle = recall->metaObject()->className();
                recall->close();
            });
        });
        dialog->accept();
    });
    // Set by the innermost handler, this text shows that the whole chain ran: the retry, the
    // choice of channel and the recall dialog.
    QVERIFY(rig.waitUntil([&]() { return !recallTitle.isEmpty(); }));
    QCOMPARE(choice, QStringLiteral("Channel: "));
    QCOMPARE(recallTitle, QStringLiteral("DeviceBackupUtil"));
    QVERIFY(QFile::exists(rig.folder().filePath(window->controller()->netIdString()
                                                + QStringLiteral("_BKP-DB.db"))));
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
}

// ---- faults ----

void TestMainWindow::faultsAndAlarm()
{
    StationRig rig;
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    MainWindow *window = rig.createWindow();
    QVERIFY2(rig.connectAndWait(&why), qPrintable(why));
    QVERIFY(!window->viewErrorsAction()->isVisible());
    QVERIFY(!window->alarm()->isTimerRunning());

    // Raised after connecting, so the window sees the fault as a new one; that is what starts the
    // alarm timer and not just the error action.
    QVERIFY(rig.sim().command(QStringLiteral("fault 2 Fault_Thermocouple_Unplugged")));
    QVERIFY(rig.waitUntil([&]() { return window->viewErrorsAction()->isVisible(); }));
    QVERIFY(window->alarm()->isTimerRunning());
    QCOMPARE(window->alarm()->timer()->interval(), 100);
    // The alarm sounds into the sink at most every 50th tick.
    const int before = rig.alarmSink.plays;
    // Calls the slot directly instead of waiting ten seconds for real ticks. Any 100 ticks in a
    // row hold two multiples of 50, so the result is 2 wherever the counter stood. No events are
    // handled in the loop, so the timer adds no ticks of its own.
    for (int i = 0; i < 100; ++i)
        window->Play_Alarm();
    QCOMPARE(rig.alarmSink.plays - before, 2);

    const QString text = window->errorText();
    QVERIFY2(text.startsWith(channelLabel(2) + ": "), qPrintable(text));
    QVERIFY2(text.contains(AdsController::faultStrings(window->panels().at(2)->model()->faults())
                               .join(", ")),
             qPrintable(text));
    QVERIFY2(text.endsWith("\n"), qPrintable(text));

    // Not data-ready: no indication, even with faults stored in the panels.
    window->connectAction()->trigger();
    QVERIFY(rig.waitUntil([&]() { return !window->viewErrorsAction()->isVisible(); }));
    QVERIFY(!window->alarm()->isTimerRunning());
}

// Both rows close the list with a button and silence the alarm. They differ in whether the
// controller is told to acknowledge and whether the failed symbols are forgotten.
void TestMainWindow::errorList_data()
{
    QTest::addColumn<bool>("clear");
    QTest::newRow("Clear errors acknowledges") << true;
    QTest::newRow("Ok only silences") << false;
}

void TestMainWindow::errorList()
{
    QFETCH(bool, clear);
    StationRig rig;
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    MainWindow *window = rig.createWindow();
    QVERIFY2(rig.connectAndWait(&why), qPrintable(why));
    QVERIFY(rig.sim().command(QStringLiteral("fault 1 Fault_Contactor_Stuck_On")));
    QVERIFY(rig.sim().command(QStringLiteral("sysfault bSys_USB_Storage_Fault")));
    // The action, the system fault mask and the panel's faults are updated separately. All three
    // have to be there before the list is opened, or its text could lack one of the two sections.
    QVERIFY(rig.waitUntil([&]() {
        return window->viewErrorsAction()->isVisible() && window->systemFaultMask() != 0
               && !window->panels().at(1)->model()->faults().isEmpty();
    }));
    // A symbol that failed to be written is in the controller's list; "Clear errors" empties
    // it.
    QVERIFY(rig.sim().command(
        QStringLiteral("fail %1 write").arg(channelSymbol(AdsController::Stop, 5))));
    window->controller()->setChannelVariable(5, AdsController::Stop, true);
    QVERIFY(rig.waitUntil([&]() { return !window->controller()->failedVariables().isEmpty(); }));
    // Lifting the failure does not empty the controller's list, so the entry is still there for
    // the dialog to clear. It also keeps later writes, such as the acknowledge, from being
    // refused.
    QVERIFY(rig.sim().command(QStringLiteral("unfail *")));

    QString shown;
    QString title;
    whenModal([&](QWidget *widget) {
        auto *dialog = dynamic_cast<ErrorListDialog *>(widget);
        QVERIFY(dialog != nullptr);
        shown = dialog->errorText();
        title = dialog->windowTitle();
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == (clear ? "Clear errors" : "Ok"))
                button->click();
        }
    });
    // Returns after the dialog has closed, so the texts copied by the handler can be checked
    // straight away.
    window->viewErrorsAction()->trigger();
    QCOMPARE(title, QStringLiteral("Error list"));
    QVERIFY2(shown.startsWith("System faults: "), qPrintable(shown));
    QVERIFY2(shown.contains("\n\n" + channelLabel(1) + ": "), qPrintable(shown));
    // Still the full count, as the alarm timer was stopped along with it and no tick has reduced
    // it.
    QCOMPARE(window->alarm()->silentTicks(), AlarmState::SilentTicks);
    QVERIFY(!window->alarm()->isTimerRunning());
    QVERIFY(!window->alarm()->isPending());

    if (clear) {
        QVERIFY(rig.waitUntil([&]() { return acknowledgeWrites(rig) == 1; }));
        QVERIFY(window->controller()->failedVariables().isEmpty());
        // The controller acknowledges: the faults go, and so does the action.
        QVERIFY(rig.waitUntil([&]() { return !window->viewErrorsAction()->isVisible(); }));
        QCOMPARE(window->errorText(), QStringLiteral("No errors"));
    } else {
        // An acknowledge sent by mistake could still be on its way. Settling first gives it time
        // to show up in the log before the count is compared with 0.
        QVERIFY(rig.settle());
        QCOMPARE(acknowledgeWrites(rig), 0);
        QVERIFY(!window->controller()->failedVariables().isEmpty());
        QVERIFY(window->viewErrorsAction()->isVisible());
    }
}

// Clearing must not acknowledge a fault the operator has not seen. When one arrives while the list
// is open, the window shows the list again with the new text, and just the second answer leads to
// an acknowledge.
void TestMainWindow::faultsArrivingWhileListIsOpen()
{
    StationRig rig;
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    MainWindow *window = rig.createWindow();
    QVERIFY2(rig.connectAndWait(&why), qPrintable(why));
    QVERIFY(rig.sim().command(QStringLiteral("fault 1 Fault_Contactor_Stuck_On")));
    QVERIFY(rig.waitUntil([&]() { return window->viewErrorsAction()->isVisible(); }));

    QStringList shown;
    int acksWhileFirstOpen = -1;
    const auto clickClear = [](QWidget *widget) {
        for (QPushButton *button : widget->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("Clear errors"))
                button->click();
        }
    };
    whenModal([&](QWidget *widget) {
        shown << static_cast<ErrorListDialog *>(widget)->errorText();
        // A new fault comes while the operator reads the list.
        QVERIFY(rig.sim().command(QStringLiteral("fault 4 Fault_Heating_Pad_Burnt")));
        // Waits until the panel itself has the fault, so that the window knows of it before the
        // button is clicked. Without this the first click could be handled as if nothing had
        // changed.
        QVERIFY(rig.waitUntil(
            [&]() { return !window->panels().at(4)->model()->faults().isEmpty(); }));
        acksWhileFirstOpen = acknowledgeWrites(rig);
        // Queued, so that the watcher for the second list is armed after the first one has been
        // answered.
        QTimer::singleShot(0, [&]() {
            whenModal([&](QWidget *again) {
                shown << static_cast<ErrorListDialog *>(again)->errorText();
                clickClear(again);
            });
        });
        clickClear(widget);
    });
    window->viewErrorsAction()->trigger();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(acksWhileFirstOpen, 0);
    QVERIFY2(!shown.at(0).contains(channelLabel(4)), qPrintable(shown.at(0)));
    QVERIFY2(shown.at(1).contains(channelLabel(4) + ": "), qPrintable(shown.at(1)));
    // One write for two clicks on the same button: the first click was held back because the list
    // had changed.
    QVERIFY(rig.waitUntil([&]() { return acknowledgeWrites(rig) == 1; }));
}

void TestMainWindow::faultsSurviveRebuild()
{
    StationRig rig;
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    MainWindow *window = rig.createWindow();
    QVERIFY2(rig.connectAndWait(&why), qPrintable(why));
    QVERIFY(rig.sim().command(QStringLiteral("fault 3 Fault_Thermocouple_Loose")));
    QVERIFY(rig.waitUntil([&]() { return window->viewErrorsAction()->isVisible(); }));
    const QString before = window->errorText();

    // Reloading replaces the panels, and with them the models that held the faults. The new ones
    // have to end up with the same faults although the controller reports no change.
    window->onReloadChannelWidgets();
    QVERIFY2(rig.waitForDataReady(&why), qPrintable(why));
    QVERIFY(rig.settle());
    // The whole text is compared, not just its presence, so a fault that was lost or assigned to
    // another channel during the rebuild would show.
    QCOMPARE(window->errorText(), before);
    QVERIFY(window->viewErrorsAction()->isVisible());
    QVERIFY(!window->panels().at(3)->model()->faults().isEmpty());
}

void TestMainWindow::systemFaultAloneNeverSounds()
{
    StationRig rig;
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    MainWindow *window = rig.createWindow();
    QVERIFY2(rig.connectAndWait(&why), qPrintable(why));
    QVERIFY(rig.sim().command(QStringLiteral("sysfault bSys_USB_Storage_Fault")));
    QVERIFY(rig.waitUntil([&]() { return window->viewErrorsAction()->isVisible(); }));
    // The timer could start a little after the action appears. Letting two more poll cycles pass
    // makes the check for silence meaningful.
    QVERIFY(rig.settle());
    QVERIFY(!window->alarm()->isTimerRunning());
    QVERIFY2(window->errorText().startsWith("System faults: "), qPrintable(window->errorText()));
    // The blank line that separates the system section from the channels is there even when no
    // channel section follows.
    QVERIFY2(window->errorText().endsWith("\n\n"), qPrintable(window->errorText()));
}

// ---- screenshots ----

void TestMainWindow::screenshots()
{
    // With 24 channels the first page holds running channels 0, 2 and 4, faulted channel 1 and
    // idle channels 3 and 5, so one picture shows all three states. Channels 9 and 13 put running
    // tiles in both columns of the summary.
    StationRig rig(24);
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    PlcSim &sim = rig.sim();
    // Some channels running, one faulted, so the pictures show the states' colours.
    for (int channel : {0, 2, 4, 9, 13})
        QVERIFY(sim.set(channelSymbol(AdsController::Running, channel), QStringLiteral("true")));
    QVERIFY(sim.command(QStringLiteral("fault 1 Fault_Thermocouple_Unplugged")));
    MainWindow *window = rig.createWindow();
    window->resize(1600, 1000);
    QVERIFY2(rig.connectAndWait(&why), qPrintable(why));
    // Lets the states set above reach the panels before the picture is taken, as the colours
    // depend on them.
    QVERIFY(rig.settle());

    const QImage main = grabScreenshot(window, QStringLiteral("mainwindow-6-panels"));
    QVERIFY(!isBlank(main));
    QCOMPARE(visiblePanels(window), 6);
    // Running green, idle blue-grey and faulted red panels, each a fair share of the window.
    QVERIFY2(colourShare(main, QColor("#AAFFAA")) > 0.03, "no running panel");
    // The faulted panel has a lower limit than the others because there is one of it, against
    // three running and two idle panels.
    QVERIFY2(colourShare(main, QColor("#ABC2D8")) > 0.03, "no idle panel");
    QVERIFY2(colourShare(main, QColor("#DF573A")) > 0.01, "no faulted panel");

    window->summaryAction()->trigger();
    const QImage summary = grabScreenshot(window, QStringLiteral("mainwindow-summary-24-tiles"));
    QVERIFY(!isBlank(summary));
    int shownTiles = 0;
    for (ChannelSummaryWidget *tile : window->summaryTiles())
        shownTiles += tile->isVisibleTo(window->summaryPage()) ? 1 : 0;
    QCOMPARE(shownTiles, 24);
    QVERIFY2(colourShare(summary, QColor("#AAFFAA")) > 0.01, "no running tile");
    QVERIFY2(colourShare(summary, QColor("#DF573A")) > 0.002, "no faulted tile");
    // The left and right halves of the page both hold tiles.
    const QRect page(window->summaryPage()->mapTo(window, QPoint(0, 0)),
                     window->summaryPage()->size());
    // The page's rectangle was mapped into window coordinates because the picture is of the whole
    // window. Moving one edge by half the width cuts it in two: for a width of 1600, the left part
    // loses 800 on its right side.
    const QImage left = summary.copy(page.adjusted(0, 0, -page.width() / 2, 0));
    const QImage right = summary.copy(page.adjusted(page.width() / 2, 0, 0, 0));
    // Either tile colour is enough on each side. An empty column would leave its half without
    // both, even if the count of tiles above were right.
    QVERIFY(colourShare(left, QColor("#FCACC7")) > 0.005 || colourShare(left, QColor("#A3F2DD")) > 0.005);
    QVERIFY(colourShare(right, QColor("#FCACC7")) > 0.005 || colourShare(right, QColor("#A3F2DD")) > 0.005);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
