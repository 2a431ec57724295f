// The windows the main window opens of its own, against the simulator: the toolbar's
// controller settings and recipe editor, the About box from the logo, the route set-up tool,
// the shared channel settings with its previous and next channel, and the multi-slave
// selection with the writes of its outcome.

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

#include "app/dialogs/multislaveselectdialog.h"
#include "app/dialogs/routesetuptool.h"
#include "channels/channelmodel.h"
#include "channels/channelwidget.h"
#include "channels/clickablelabel.h"
#include "config/appsettingsdialog.h"
#include "config/channelsettingsdialog.h"
#include "controller/adscontroller.h"
#include "storage/settingsstore.h"
#include "tests/app/stationrig.h"

namespace {

// The search goes through all descendants, not only direct children, and gives nullptr when no
// button has that object name, so a caller has to check before clicking.
QPushButton *buttonNamed(QWidget *parent, const QString &objectName)
{
    return parent->findChild<QPushButton *>(objectName);
}

// Compares the whole caption exactly, so a mnemonic ampersand or a changed label makes it miss.
// The first match in child order wins, and nullptr means there is none.
QPushButton *buttonWithText(QWidget *parent, const QString &text)
{
    for (QPushButton *b : parent->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Signal 0 delivers nothing; kill only reports whether the process could be signalled. The pid > 0
// guard matters because 0 and negative values address process groups. A child that has ended but
// has not been reaped still counts as alive, so a false result also means that its parent has
// collected it.
bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

QString channelVariable(AdsController::Variable var, int channel)
{
    return AdsController::channelVariableName(var, channel);
}

// Starts the simulator, opens the window and connects it; the test fails on the way.
#define START_STATION(rig)                                                                    \
    do {                                                                                      \
        QString why;                                                                          \
        QVERIFY2((rig).startSim(&why), qPrintable(why));                                      \
        (rig).createWindow();                                                                 \
        QVERIFY2((rig).connectAndWait(&why), qPrintable(why));                                \
    } while (false)

} // namespace

class TestMainWindowDialogs : public QObject
{
    Q_OBJECT
private slots:
    void toolbarOpensDialogs_data();
    void toolbarOpensDialogs();
    void tcAllocationChangeRebuildsPanels();
    void aboutFromTheLogo();
    void routeSetupRunsOneTool();
    void channelSettingsFollowPrevNext();
    void multiSlaveSelection_data();
    void multiSlaveSelection();
};

// The second column is compared with the class name from the dialog's meta-object, so renaming a
// dialog class means changing its row here.
void TestMainWindowDialogs::toolbarOpensDialogs_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dialogClass");

    QTest::newRow("controller settings") << "Controller settings" << "AppSettingsDialog";
    QTest::newRow("recipe editor") << "Recipe Editor" << "RecipeEditorDialog";
}

void TestMainWindowDialogs::toolbarOpensDialogs()
{
    QFETCH(QString, action);
    QFETCH(QString, dialogClass);

    StationRig rig;
    START_STATION(rig);
    MainWindow *window = rig.window();
    // Any text other than "Controller settings" selects the recipe editor action. The comparison
    // of the action's text below catches a row that was mapped to the wrong one.
    QAction *a = action == QLatin1String("Controller settings")
                     ? window->controllerSettingsAction()
                     : window->recipeEditorAction();
    QCOMPARE(a->text(), action);
    QVERIFY(a->isEnabled());
    QVERIFY(a->isVisible());

    MessageBoxScript script;
    QString shownClass;
    QWidget *shownParent = nullptr;
    QImage image;
    // The handler has to be armed before the trigger, because the results are read as soon as
    // trigger() returns. It copies out what the checks need while the dialog still exists. If no
    // dialog appears, shownClass stays empty and the comparison fails.
    whenModal([&](QWidget *modal) {
        shownClass = QString::fromLatin1(modal->metaObject()->className());
        shownParent = modal->parentWidget();
        image = grabScreenshot(modal, QStringLiteral("mainwindow-") + dialogClass.toLower());
        modal->close();
    });
    a->trigger();
    QCOMPARE(shownClass, dialogClass);
    QCOMPARE(shownParent, static_cast<QWidget *>(window));
    QVERIFY(!isBlank(image));
    // Created for one run and destroyed after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Deferred deletions have just been carried out, so a dialog of this class still found under
    // the window was really kept and is not merely waiting to be deleted. Comparing class names
    // leaves room for other dialogs the window may own.
    for (const QDialog *dialog : window->findChildren<QDialog *>())
        QVERIFY(QString::fromLatin1(dialog->metaObject()->className()) != dialogClass);
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

void TestMainWindowDialogs::tcAllocationChangeRebuildsPanels()
{
    StationRig rig;
    START_STATION(rig);
    MainWindow *window = rig.window();
    // These pointers are kept only for comparing identity. Once the panels are rebuilt they must
    // not be dereferenced.
    const QList<ChannelWidget *> before = window->panels();
    QVERIFY(!before.isEmpty());

    MessageBoxScript script;
    bool rebuiltWhileOpen = false;
    // Emitting the dialog's own signal stands in for changing an assignment through its widgets.
    // The panel list is compared straight after the emit, which would reveal a rebuild done
    // directly in the signal's handler.
    whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<AppSettingsDialog *>(modal);
        if (dialog != nullptr)
            emit dialog->event_tc_alloc_changed();
        // The panels are not pulled from under the open dialog.
        rebuiltWhileOpen = window->panels() != before;
        modal->close();
    });
    window->controllerSettingsAction()->trigger();
    QVERIFY(!rebuiltWhileOpen);
    // The rebuild may come some time after the dialog has closed, hence the wait. The same number
    // of panels with a different first object means they were created anew, and the check for an
    // empty list protects first() while the list is being replaced.
    QVERIFY(rig.waitUntil([&]() {
        const QList<ChannelWidget *> now = window->panels();
        return now.size() == before.size() && !now.isEmpty() && now.first() != before.first();
    }));
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

// Checks the box in two states. Before connecting it shows the serial number and code version held
// in the settings; after connecting it shows those the simulator reports. The window is therefore
// opened without START_STATION, which would connect at once.
void TestMainWindowDialogs::aboutFromTheLogo()
{
    StationRig rig;
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    // What an earlier run saved at its last data-ready.
    SettingsStore::instance().setSerialNumber(QStringLiteral("CX-2041-17"));
    SettingsStore::instance().setCodeVersion(QStringLiteral("2.8.4"));
    MainWindow *window = rig.createWindow();
    // The double click below is sent to a widget of this window, so the window has to be on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(window));

    {
        MessageBoxScript script;
        script.expect(QStringLiteral("About Quellmar"));
        QTest::mouseDClick(window->logo(), Qt::LeftButton);
        QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
        QCOMPARE(script.shown().size(), 1);
        const QString text = script.shown().first().text;
        QVERIFY2(text.startsWith(QStringLiteral("<b>Quellmar - v1.30.1</b>")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Controller serial number: <b>CX-2041-17</b>")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Controller code version: <b>2.8.4</b>")),
                 qPrintable(text));
    }

    QVERIFY2(rig.connectAndWait(&why), qPrintable(why));
    {
        // A fresh script for the second box makes its count start again, so size 1 and first()
        // refer to this box and not to the one shown before connecting.
        MessageBoxScript script;
        script.expect(QStringLiteral("About Quellmar"));
        window->showAbout();
        QCOMPARE(script.shown().size(), 1);
        const QString text = script.shown().first().text;
        QVERIFY2(text.contains(QStringLiteral("Controller serial number: <b>SIM-000001</b>")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Controller code version: <b>3.1.7-sim</b>")),
                 qPrintable(text));
    }
}

void TestMainWindowDialogs::routeSetupRunsOneTool()
{
    StationRig rig;
    START_STATION(rig);
    MainWindow *window = rig.window();
    QAction *action = window->routeSetupAction();
    QCOMPARE(action->text(), QStringLiteral("Run TwinCAT Route Setup"));
    QVERIFY(action->isEnabled());

    MessageBoxScript script;
    // The platform's own tool is not on this machine: the start fails without a word.
    QCOMPARE(window->routeSetupTool()->program(), RouteSetupTool::defaultProgram());
    action->trigger();
    // A failed start is reported through the event loop, so the state is polled rather than read
    // once.
    QTRY_VERIFY(!window->routeSetupTool()->isRunning());
    QVERIFY(!QApplication::activeModalWidget());

    // A program that waits stands in for the tool.
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    QVERIFY(!sleep.isEmpty());
    // Sixty seconds is meant to outlast the steps below, so that a process found gone was ended by
    // the tool and did not simply finish.
    window->routeSetupTool()->setProgram(sleep, {QStringLiteral("60")});
    action->trigger();
    QTRY_VERIFY(window->routeSetupTool()->processId() > 0);
    const qint64 first = window->routeSetupTool()->processId();
    QVERIFY(processAlive(first));
    action->trigger();
    // This wait is satisfied at once if the first process is still the current one; the comparison
    // of the two ids is what shows that a second trigger replaces the running tool instead of
    // leaving it or adding another.
    QTRY_VERIFY(window->routeSetupTool()->processId() > 0);
    const qint64 second = window->routeSetupTool()->processId();
    QVERIFY(second != first);
    QVERIFY(!processAlive(first));
    QVERIFY(processAlive(second));

    // Destroying the window has to end the tool and reap it before returning, since the check that
    // follows does not wait.
    rig.destroyWindow();
    QVERIFY(!processAlive(second));
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

void TestMainWindowDialogs::channelSettingsFollowPrevNext()
{
    StationRig rig(6);
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    // The names are set before the window connects. They run from A for channel 0 to F for channel
    // 5, so a name shown for the wrong channel is noticed.
    for (int c = 0; c < 6; ++c) {
        QVERIFY(rig.sim().set(channelVariable(AdsController::Channel_Name, c),
                              QStringLiteral("Furnace %1").arg(QChar('A' + c))));
    }
    rig.createWindow();
    QVERIFY2(rig.connectAndWait(&why), qPrintable(why));
    MainWindow *window = rig.window();
    QCOMPARE(window->panels().size(), 6);
    // Drops whatever was logged while connecting, so the comparison of writes further down sees
    // only what the dialog causes.
    rig.sim().clearLog();

    // A channel without a panel: nothing opens.
    window->showChannelSettings(6);
    window->showChannelSettings(-1);
    QVERIFY(!QApplication::activeModalWidget());

    // A copy of what the dialog displayed at one moment. Copies are needed because the same dialog
    // is refilled for each channel and its earlier contents are lost.
    struct Shown
    {
        int channel;
        QString title;
        QString name;
    };
    QList<Shown> shown;
    ChannelSettingsDialog *opened = nullptr;
    QImage image;
    whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<ChannelSettingsDialog *>(modal);
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        opened = dialog;
        auto note = [&]() {
            shown.append({dialog->channel(), dialog->windowTitle(),
                          dialog->findChild<QLineEdit *>(QStringLiteral("channelNameEdit"))
                              ->text()});
        };
        note();
        image = grabScreenshot(dialog, QStringLiteral("mainwindow-channelsettings"));
        QPushButton *next = buttonNamed(dialog, QStringLiteral("nextChannelButton"));
        QPushButton *previous = buttonNamed(dialog, QStringLiteral("prevChannelButton"));
        if (next == nullptr || previous == nullptr) {
            dialog->reject();
            return;
        }
        // Up to the last channel and once beyond it, then down to channel 0 and once beyond.
        for (int i = 0; i < 2; ++i) {
            next->click();
            note();
        }
        for (int i = 0; i < 6; ++i) {
            previous->click();
            note();
        }
        dialog->reject();
    });
    QPushButton *settings = buttonWithText(window->panels().at(4), QStringLiteral("Settings"));
    QVERIFY(settings);
    settings->click();

    QVERIFY(opened != nullptr);
    QVERIFY(!isBlank(image));
    // One entry for the opening on panel 4, two for the next clicks and six for the previous
    // clicks, nine in all. The repeated 5 and 0 are the clicks at either end that do not move.
    const QList<int> expectedChannels{4, 5, 5, 4, 3, 2, 1, 0, 0};
    QList<int> channels;
    for (const Shown &s : shown)
        channels << s.channel;
    QCOMPARE(channels, expectedChannels);
    for (const Shown &s : qAsConst(shown)) {
        // Titles count from 1 and pad to two digits: channel 4 gives "Channel 05 Settings - ".
        QVERIFY2(s.title.startsWith(QStringLiteral("Channel %1 Settings - ")
                                        .arg(s.channel + 1, 2, 10, QLatin1Char('0'))),
                 qPrintable(s.title));
        QCOMPARE(s.name, QStringLiteral("Furnace %1").arg(QChar('A' + s.channel)));
    }
    // Looking through the channels changes nothing on the controller but for the channel
    // name, which the dialog writes back whenever it is left for another channel: each
    // channel keeps its own.
    QStringList names;
    // One write for each of the eight clicks, naming the channel shown before the click. The
    // clicks at the ends write too, which is why 5 appears twice and 0 closes the list. Rejecting
    // the dialog adds no ninth write.
    for (int left : {4, 5, 5, 4, 3, 2, 1, 0}) {
        // The log gives the byte count and the bytes in hex, with the terminating zero included.
        // "Furnace E" has 9 characters, so its line ends in "10 4675726e616365204500".
        const QByteArray name = QStringLiteral("Furnace %1").arg(QChar('A' + left)).toLatin1();
        names << QStringLiteral("write %1 %2 %3")
                     .arg(channelVariable(AdsController::Channel_Name, left))
                     .arg(name.size() + 1)
                     .arg(QString::fromLatin1((name + '\0').toHex()));
    }
    // Late writes must have arrived before the log is compared, because the comparison covers
    // number and order as well as content.
    QVERIFY(rig.settle());
    QCOMPARE(rig.logLines(QStringLiteral("write")), names);

    // The one dialog is kept and refilled: the next request shows the same instance.
    ChannelSettingsDialog *again = nullptr;
    whenModal([&](QWidget *modal) {
        again = qobject_cast<ChannelSettingsDialog *>(modal);
        if (again != nullptr)
            QCOMPARE(again->channel(), 1);
        modal->close();
    });
    // Emits the panel's signal directly, so the request is tested without its button.
    emit window->panels().at(1)->event_settings_requested(1);
    QCOMPARE(again, opened);
}

void TestMainWindowDialogs::multiSlaveSelection_data()
{
    QTest::addColumn<QStringList>("click");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("written");

    // Builds a log line as the simulator writes it: variable, byte count, bytes in hex. The
    // channel index is a two-byte value with the low byte first, so master 2 appears as "2 0200",
    // while a flag is one byte.
    const auto var = [](AdsController::Variable v, int channel, const QString &value) {
        return QStringLiteral("write ") + channelVariable(v, channel) + QLatin1Char(' ') + value;
    };
    // Master is channel 2 (0-based); channel 1 is its slave, channel 3 a slave of channel 0,
    // channel 4 is free though it still names the master.
    QTest::newRow("cancelled") << QStringList{"Channel 1"} << false << QStringList();
    // Captions count from 1, so "Channel 2" is channel 1. It starts out checked, and the click
    // unchecks it, leaving nothing selected. Only its slave flag is cleared; channel 4 gets no
    // write.
    QTest::newRow("empty accept sets free only the real slave")
        << QStringList{"Channel 2"} << true
        << QStringList{var(AdsController::IsSlave, 1, "1 00")};
    // Channel 1 stays checked and is written again along with the new channel 5. For each of them
    // the master's index goes out before the flag that makes it a slave, and the exact comparison
    // holds that order.
    QTest::newRow("one added")
        << QStringList{"Channel 6"} << true
        << QStringList{var(AdsController::SlaveToChannel, 1, "2 0200"),
                       var(AdsController::b_Set_as_slave, 1, "1 01"),
                       var(AdsController::SlaveToChannel, 5, "2 0200"),
                       var(AdsController::b_Set_as_slave, 5, "1 01")};
}

void TestMainWindowDialogs::multiSlaveSelection()
{
    QFETCH(QStringList, click);
    QFETCH(bool, accept);
    QFETCH(QStringList, written);

    StationRig rig(6);
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    PlcSim &sim = rig.sim();
    QVERIFY(sim.set(channelVariable(AdsController::IsSlave, 1), QStringLiteral("1")));
    QVERIFY(sim.set(channelVariable(AdsController::SlaveToChannel, 1), QStringLiteral("2")));
    QVERIFY(sim.set(channelVariable(AdsController::IsSlave, 3), QStringLiteral("1")));
    QVERIFY(sim.set(channelVariable(AdsController::SlaveToChannel, 3), QStringLiteral("0")));
    QVERIFY(sim.set(channelVariable(AdsController::SlaveToChannel, 4), QStringLiteral("2")));
    rig.createWindow();
    QVERIFY2(rig.connectAndWait(&why), qPrintable(why));
    MainWindow *window = rig.window();
    // The panels must already know which channels are slaves, since the choices expected from the
    // dialog depend on it.
    QVERIFY(rig.waitUntil([window]() {
        return window->panels().size() == 6 && window->panels().at(1)->model()->isSlave()
               && window->panels().at(3)->model()->isSlave();
    }));
    sim.clearLog();

    // Captions are noted before any click, so "[x]" marks the dialog's own initial choice. Of the
    // six channels, the master (Channel 3) and Channel 4, a slave of channel 0, are left out.
    // Channel 5 is offered unchecked, because naming the master without the slave flag does not
    // count.
    QStringList offered;
    whenModal([&](QWidget *modal) {
        auto *dialog = dynamic_cast<MultiSlaveSelectDialog *>(modal);
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        for (QCheckBox *box : dialog->checkBoxes()) {
            offered << box->text() + (box->isChecked() ? QStringLiteral(" [x]") : QString());
            if (click.contains(box->text()))
                box->click();
        }
        buttonWithText(dialog, accept ? QStringLiteral("OK") : QStringLiteral("Cancel"))
            ->click();
    });
    QPushButton *multi = buttonWithText(window->panels().at(2), QStringLiteral("Multi Slave Sel."));
    QVERIFY(multi);
    multi->click();
    QVERIFY(!QApplication::activeModalWidget());
    // Not the master itself, nor the slave of another master.
    QCOMPARE(offered, (QStringList{"Channel 1", "Channel 2 [x]", "Channel 5", "Channel 6"}));

    // For the cancelled row this holds immediately, as no writes are expected. Settling afterwards
    // gives unwanted writes time to reach the log before the exact comparison.
    QVERIFY(rig.waitUntil([&]() { return rig.logLines("write").size() >= written.size(); }));
    QVERIFY(rig.settle());
    QCOMPARE(rig.logLines(QStringLiteral("write")), written);
}

// Supplies main() with an application object and runs the private slots as tests. The moc include
// after it is needed because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestMainWindowDialogs)
#include "tst_mainwindowdialogs.moc"
