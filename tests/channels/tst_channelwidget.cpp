// The channel panel as the operator sees it: each button's write reaches the simulator, the
// style sheet colours each state, the heat-cycle name dialog, and the enlarged view.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtTest>

#include <memory>

#include "channels/channelmodel.h"
#include "channels/channelwidget.h"
#include "channels/cyclenamedialog.h"
#include "charts/chartwidget.h"
#include "charts/noteslistwidget.h"
#include "reports/reportdialog.h"
#include "tests/channels/panelrig.h"

namespace {

// The channel of every panel in these tests, as a zero-based index; the same number appears in the
// PLC symbol, as in GVL_Heating.Ch[1].
constexpr int Ch = 1;

// If the rig has not been started, the panel gets a null controller and lives on direct calls
// alone. The caller must declare the panel after the rig and after the parent's host: it is then
// destroyed first, which keeps its pointers valid and takes it out of its parent before the parent
// deletes its children.
std::unique_ptr<ChannelWidget> makePanel(PanelRig &rig, QWidget *parent = nullptr,
                                         const QVector<int> &tcs = PanelRig::ownThermocouples())
{
    return std::make_unique<ChannelWidget>(Ch, true, rig.controller(), tcs, &rig.database(),
                                           rig.names(), rig.channelTypes(), parent);
}

// Searches all descendants and returns the first with exactly this text, or null. Captions change
// with the state ("Chart" reads "Main screen" while enlarged), so look a button up again after a
// change instead of keeping the pointer.
QAbstractButton *button(QWidget &panel, const QString &text)
{
    for (QAbstractButton *b : panel.findChildren<QAbstractButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Hands the panel a report by calling its slot directly, on the same thread and without the
// simulator. It works with no controller running, but the simulator's own value stays as it was.
void feed(ChannelWidget &panel, AdsController::Variable var, const QVariant &value)
{
    panel.onChannelVariableChanged(Ch, var, value);
}

// Gives a null string if the resource can't be opened; the host window then has no style and the
// colour and spacing checks fail.
QString builtInStyleSheet()
{
    QFile file(QStringLiteral(":/styles/stylesheet.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A window with the station's style sheet, holding the panel as the main window's grid does.
struct StyledHost
{
    StyledHost()
    {
        window.setStyleSheet(builtInStyleSheet());
        window.resize(640, 420);
        // The layout installs itself on the window and belongs to it, so the pointer need not be
        // kept.
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
    }
    QWidget window;
};

} // namespace

// Only commandWrites() and enlargedView() start the simulator. The other tests use an unstarted
// rig for its database and tables and drive the panel through feed() and its slots, which makes
// each state exact and immediate.
class TestChannelWidget : public QObject
{
    Q_OBJECT
private slots:
    void commandWrites_data();
    void commandWrites();
    void statusColours_data();
    void statusColours();
    void styleSheetSetsSpacing();
    void buttonsAsDrawn();
    void nameCycle();
    void reportOpensForTheChannel();
    void enlargedView();
    void themeBeforeFirstEnlargement();
    void offPagePanelDrawsWhenShown();
};

void TestChannelWidget::commandWrites_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("symbol");

    // The running column puts the channel into the state in which the button can be pressed. The
    // symbol is what the PLC expects and can differ from the caption: "Resume" writes Unpause and
    // "Make Master" writes PROMOTE_TO_MASTER.
    QTest::newRow("Start") << "Start" << false << "Start";
    QTest::newRow("Restart") << "Restart" << false << "Restart";
    QTest::newRow("Pause") << "Pause" << true << "Pause";
    QTest::newRow("Resume") << "Resume" << true << "Unpause";
    QTest::newRow("Stop") << "Stop" << true << "Stop";
    QTest::newRow("Make Master") << "Make Master" << false << "PROMOTE_TO_MASTER";
    QTest::newRow("Start Test") << "Start Test" << false << "b_Start_Test_Req";
}

void TestChannelWidget::commandWrites()
{
    QFETCH(QString, button);
    QFETCH(bool, running);
    QFETCH(QString, symbol);

    PanelRig rig;
    QString why;
    QVERIFY2(rig.start(&why), qPrintable(why));
    auto panel = makePanel(rig);
    panel->onDataReady();
    if (running)
        feed(*panel, AdsController::Running, true);
    // Redraws at once instead of after the usual short delay, so the buttons are already enabled
    // for the state just fed.
    panel->redrawNow();
    rig.live().sim().clearLog();

    // Restart has no button of its own; it is the single entry in the menu of the Start button.
    // The :: is needed because the fetched string named button hides the function here.
    if (button == QLatin1String("Restart")) {
        auto *start = qobject_cast<QToolButton *>(::button(*panel, QStringLiteral("Start")));
        QVERIFY(start && start->menu());
        QCOMPARE(start->menu()->actions().size(), 1);
        QCOMPARE(start->menu()->actions().first()->text(), QStringLiteral("Restart"));
        start->menu()->actions().first()->trigger();
    } else {
        QAbstractButton *b = ::button(*panel, button);
        QVERIFY(b);
        QVERIFY(b->isEnabled());
        b->click();
    }
    const QString prefix = QStringLiteral("GVL_Heating.Ch[%1].").arg(Ch);
    // Waits for the first write, then settles before reading the log. The whole list is compared,
    // so a second write would fail the test as well. For the first row the one line expected is
    // "write GVL_Heating.Ch[1].Start 1 01".
    QVERIFY(rig.live().waitUntil([&]() { return !rig.live().logLines("write").isEmpty(); }));
    QVERIFY(rig.settle());
    QCOMPARE(rig.live().logLines(QStringLiteral("write")),
             QStringList{QStringLiteral("write ") + prefix + symbol + QStringLiteral(" 1 01")});
    // The panel waits for the controller's report; the command changed nothing of its own.
    QCOMPARE(panel->isRunning(), running);
}

void TestChannelWidget::statusColours_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QColor>("background");

    QTest::newRow("idle") << "idle" << QColor(0xAB, 0xC2, 0xD8);
    QTest::newRow("running") << "running" << QColor(0xAA, 0xFF, 0xAA);
    QTest::newRow("paused") << "paused" << QColor(0xFF, 0xFF, 0xAA);
    QTest::newRow("faulted") << "faulted" << QColor(0xDF, 0x57, 0x3A);
    QTest::newRow("starting") << "starting" << QColor(0xFF, 0xAF, 0x5E);
    QTest::newRow("NO_TC") << "NO_TC" << QColor(0x01, 0x01, 0x01);
}

void TestChannelWidget::statusColours()
{
    QFETCH(QString, state);
    QFETCH(QColor, background);

    PanelRig rig;
    StyledHost host;
    const bool noTc = state == QLatin1String("NO_TC");
    // A list with the single entry 0 assigns the only thermocouple to channel 0, which leaves
    // channel 1 without one.
    const QVector<int> tcs = noTc ? QVector<int>{0} : PanelRig::ownThermocouples();
    auto panel = makePanel(rig, &host.window, tcs);
    host.window.layout()->addWidget(panel.get());
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    panel->onDataReady();
    feed(*panel, AdsController::channel_type_output, true);
    // Paused is a state of a running channel, so that row feeds Running first and Paused on top of
    // it.
    if (state == QLatin1String("running") || state == QLatin1String("paused"))
        feed(*panel, AdsController::Running, true);
    if (state == QLatin1String("paused"))
        feed(*panel, AdsController::Paused, true);
    if (state == QLatin1String("faulted"))
        panel->onChannelFaultsChanged(Ch, {1});
    if (state == QLatin1String("starting"))
        feed(*panel, AdsController::b_Start_up_test_running, true);
    panel->redrawNow();
    // The layouts take the new texts' sizes in the event loop, before anything is painted.
    QCoreApplication::processEvents();

    const QImage image = grabScreenshot(panel.get(), QStringLiteral("channelwidget-") + state);
    QVERIFY(!isBlank(image));
    // A twentieth of the panel is enough here, since the buttons and displays cover much of the
    // background.
    const double share = colourShare(image, background, 3);
    QVERIFY2(share > 0.05, qPrintable(QStringLiteral("%1 of the panel in %2")
                                          .arg(share)
                                          .arg(background.name())));
    // No other state's colour shows.
    for (const QColor &other : {QColor(0xAA, 0xFF, 0xAA), QColor(0xFF, 0xFF, 0xAA),
                                QColor(0xDF, 0x57, 0x3A), QColor(0xFF, 0xAF, 0x5E)}) {
        if (other != background)
            QVERIFY2(colourShare(image, other, 3) < 0.01, qPrintable(other.name()));
    }
}

void TestChannelWidget::styleSheetSetsSpacing()
{
    PanelRig rig;
    // Without a parent there is no style sheet, so this is the panel's own default of 8. It shows
    // that the 3 below really comes from the sheet.
    auto bare = makePanel(rig);
    QCOMPARE(bare->verticalSpacing(), 8);
    StyledHost host;
    auto panel = makePanel(rig, &host.window);
    host.window.layout()->addWidget(panel.get());
    host.window.show();
    // Qt applies a style sheet's properties when a widget is polished, which happens by the time
    // it is shown; read earlier, the spacing could still be the default.
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QCOMPARE(panel->horizontalSpacing(), 10);
    QCOMPARE(panel->verticalSpacing(), 3);
    QCOMPARE(panel->margin(), 3);
}

void TestChannelWidget::buttonsAsDrawn()
{
    PanelRig rig;
    auto panel = makePanel(rig);
    // isVisible() is true only if the panel itself is shown, so without this the two checks below
    // would pass for the wrong reason.
    panel->show();
    QVERIFY(!button(*panel, QStringLiteral("Chart"))->isVisible());
    QVERIFY(!button(*panel, QStringLiteral("Settings"))->isVisible());
    panel->onDataReady();
    feed(*panel, AdsController::channel_type_output, true);
    panel->redrawNow();
    QVERIFY(button(*panel, QStringLiteral("Chart"))->isVisible());
    QVERIFY(button(*panel, QStringLiteral("Settings"))->isVisible());
    QVERIFY(button(*panel, QStringLiteral("Toggle Power"))->isVisible());
    QAbstractButton *report = button(*panel, QStringLiteral("Report"));
    QVERIFY(report->isVisible());
    QVERIFY(report->isEnabled());

    QSignalSpy chart(panel.get(), &ChannelWidget::chartButtonClicked);
    QSignalSpy settings(panel.get(), &ChannelWidget::event_settings_requested);
    button(*panel, QStringLiteral("Chart"))->click();
    button(*panel, QStringLiteral("Settings"))->click();
    QCOMPARE(chart.count(), 1);
    QCOMPARE(chart.first().first().toInt(), Ch);
    QCOMPARE(settings.count(), 1);
    QCOMPARE(settings.first().first().toInt(), Ch);

    // The redraw waits for a burst of reports to end, but not long.
    feed(*panel, AdsController::Paused, false);
    feed(*panel, AdsController::Running, true);
    // No redrawNow() here: the panel's own delayed redraw has to do it, and QTRY_VERIFY keeps the
    // event loop running until it has.
    QTRY_VERIFY(button(*panel, QStringLiteral("Pause"))->isVisible());
    QVERIFY(button(*panel, QStringLiteral("Name Cycle"))->isEnabled());
    QVERIFY(!button(*panel, QStringLiteral("Start"))->isEnabled());
}

void TestChannelWidget::nameCycle()
{
    PanelRig rig;
    auto panel = makePanel(rig);
    panel->onDataReady();
    feed(*panel, AdsController::Running, true);
    // The name is stored for channel 4 while the panel shows channel 1, so the refusal below
    // proves that names are compared across channels.
    QVERIFY(rig.database().insertHeatCycleName(DataPoint{QDateTime::currentDateTime()}, 4,
                                               QStringLiteral("HC-1")));
    // Must be called before onNameHeatCycleClicked(), which blocks while the dialog is open. The
    // lambda copies the name because it runs later.
    const auto enter = [](const QString &name) {
        whenModal([name](QWidget *modal) {
            auto *dialog = qobject_cast<CycleNameDialog *>(modal);
            QVERIFY(dialog);
            dialog->nameEdit()->setText(name);
            dialog->onOkClicked();
        });
    };

    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("New Cycle Name"));
    enter(QStringLiteral("HC-1"));
    panel->onNameHeatCycleClicked();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QCOMPARE(boxes.shown().first().text,
             QStringLiteral("This name has already been used for a heat cycle."));
    // The refused name left no row for this channel.
    QCOMPARE(rig.count(QStringLiteral("heat_cycles"), Ch), 0);

    QSignalSpy announced(panel.get(), &ChannelWidget::event_new_heat_cycle_name);
    enter(QStringLiteral("HC-2"));
    panel->onNameHeatCycleClicked();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QCOMPARE(rig.rows(QStringLiteral("SELECT name FROM heat_cycles WHERE channel=%1").arg(Ch)),
             QStringList{QStringLiteral("HC-2")});
    // Announced once, with the name as the second argument. The summary tiles take their
    // heat-cycle names from this signal.
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.first().at(1).toString(), QStringLiteral("HC-2"));
}

// The Report button runs the report dialog of the panel's channel, modally, and lets it go.
void TestChannelWidget::reportOpensForTheChannel()
{
    PanelRig rig;
    auto panel = makePanel(rig);
    panel->onDataReady();
    panel->redrawNow();
    QAbstractButton *report = ::button(*panel, QStringLiteral("Report"));
    QVERIFY(report);
    QVERIFY(report->isEnabled());
    QString opened;
    // The class name is copied while the dialog is open, because the dialog may be gone once
    // click() returns. reject() ends it without making a report.
    whenModal([&opened](QWidget *modal) {
        auto *dialog = qobject_cast<ReportDialog *>(modal);
        QVERIFY(dialog);
        opened = dialog->metaObject()->className();
        dialog->reject();
    });
    report->click();
    QCOMPARE(opened, QStringLiteral("ReportDialog"));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestChannelWidget::enlargedView()
{
    PanelRig rig;
    QString why;
    QVERIFY2(rig.start(&why), qPrintable(why));
    StyledHost host;
    auto panel = makePanel(rig, &host.window);
    host.window.layout()->addWidget(panel.get());
    host.window.resize(1100, 700);
    host.window.show();
    // Returns only when the controller has the 400, so the samples taken below have a temperature
    // to store.
    QVERIFY(rig.setChannelValue(Ch, AdsController::Actual_Temperature, QStringLiteral("400")));
    panel->onDataReady();
    feed(*panel, AdsController::channel_type_output, true);
    feed(*panel, AdsController::Running, true);
    for (int i = 0; i < 3; ++i)
        panel->onSampleTemperature();
    ChartNote note;
    note.channel = Ch;
    note.time = QDateTime::currentDateTime();
    note.value = 400;
    note.label = QStringLiteral("Thermocouple checked");
    // Stored before the panel is enlarged, so that the notes list finds it when it is filled. A
    // result of 0 would mean that the note was not saved.
    QVERIFY(rig.database().insertNote(note) != 0);

    panel->setEnlarged(true);
    QCOMPARE(button(*panel, QStringLiteral("Main screen")) != nullptr, true);
    QVERIFY(!button(*panel, QStringLiteral("Toggle Power"))->isVisible());
    // Page 1 of the stack is the enlarged view and page 0 the normal one.
    QCOMPARE(panel->findChild<QStackedWidget *>()->currentIndex(), 1);
    QVERIFY(panel->historyChart()->isVisible());
    QVERIFY(panel->notesList()->isVisible());
    QVERIFY(panel->historyChart()->seriesKeys().contains(Ch));
    // The four stored points, from the cycle's start on, and the chart's lead-in before them.
    const int drawn = panel->historyChart()->seriesData(Ch).size();
    // One point from the start of the cycle, three from the samples and one lead-in make five. The
    // sample taken while enlarged then makes six.
    QCOMPARE(drawn, 5);
    QCOMPARE(panel->notesList()->notes().size(), 1);
    // A sample while enlarged goes straight onto the chart.
    panel->onSampleTemperature();
    QCOMPARE(panel->historyChart()->seriesData(Ch).size(), drawn + 1);
    panel->historyChart()->redrawNow();
    QCoreApplication::processEvents();
    grabScreenshot(&host.window, QStringLiteral("channelwidget-enlarged"));

    panel->setEnlarged(false);
    QCOMPARE(panel->findChild<QStackedWidget *>()->currentIndex(), 0);
    QVERIFY(button(*panel, QStringLiteral("Toggle Power"))->isVisible());
    QVERIFY(button(*panel, QStringLiteral("Chart")) != nullptr);
}

// The history chart is built at the first enlargement; a theme chosen before still reaches it.
void TestChannelWidget::themeBeforeFirstEnlargement()
{
    PanelRig rig;
    StyledHost host;
    auto panel = makePanel(rig, &host.window);
    host.window.layout()->addWidget(panel.get());
    host.window.show();
    // Called while there is no history chart yet, so the panel has to remember the choice and
    // apply it when the chart is built. The plain theme further down goes to a chart that already
    // exists.
    panel->setChartThemeDark();
    panel->setEnlarged(true);
    QCOMPARE(panel->historyChart()->chart()->theme(), QtCharts::QChart::ChartThemeDark);
    QVERIFY(panel->historyChart()->isVisible());
    panel->setChartThemePlain();
    QCOMPARE(panel->historyChart()->chart()->theme(), QtCharts::QChart::ChartThemeLight);
}

// A panel hidden in a shown window (another page) takes its reports and shows them as soon
// as it comes back into view.
void TestChannelWidget::offPagePanelDrawsWhenShown()
{
    PanelRig rig;
    StyledHost host;
    auto panel = makePanel(rig, &host.window);
    host.window.layout()->addWidget(panel.get());
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    panel->onDataReady();
    panel->redrawNow();
    // Asks whether the button would show if the panel did, so the answer depends on the button's
    // own state and not on the window.
    QVERIFY(!button(*panel, QStringLiteral("Pause"))->isVisibleTo(panel.get()));
    panel->hide();
    feed(*panel, AdsController::Paused, false);
    feed(*panel, AdsController::Running, true);
    // Gives a delayed redraw time to fall due while the panel is hidden, so it can't be what
    // updates the buttons later.
    QTest::qWait(100);
    panel->show();
    // Nothing runs the event loop between show() and this check, so the panel has to catch up
    // within show() itself and not by a timer afterwards.
    QVERIFY(button(*panel, QStringLiteral("Pause"))->isVisible());
    QVERIFY(!button(*panel, QStringLiteral("Start"))->isEnabled());
    QCOMPARE(panel->property("running").toBool(), true);
}

// The test class is declared in a .cpp file, so its generated moc code has to be included here,
// after the class.
QTEST_MAIN(TestChannelWidget)
#include "tst_channelwidget.moc"
