/*
 * Opens ChartSettingsDialog on variables of the test, works its controls and presses Ok or Cancel
 * without running the dialog. Ok writes the entries back through the pointers handed to the
 * constructor and puts the chosen additional channels into SettingsStore; Cancel leaves all of it
 * alone. Controls finds the widgets by their limits and captions, as the dialog offers no access
 * to them. init() gives each test a working folder and a store with four channels, which decides
 * how many channels the dialog lists.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "charts/chartsettingsdialog.h"
#include "storage/settingsstore.h"
#include "tests/support/screentest.h"

// Lets a whole forced record stand as a column in the data rows.
Q_DECLARE_METATYPE(ChartForcedInterval)

namespace {

const QDateTime From = QDateTime(QDate(2024, 5, 1), QTime(6, 0));
// Worked out from the constant above, so it has to stay below it. The range runs from 6:00 to
// 14:00.
const QDateTime To = From.addSecs(8 * 3600);

// The dialog's controls, found by what they are.
struct Controls
{
    explicit Controls(QDialog &dialog)
    {
        // The four spin boxes differ in their maximum, so that tells them apart. A limit changed
        // in the dialog has to be changed here as well, or the pointer stays null and the tests
        // crash on it.
        for (QSpinBox *box : dialog.findChildren<QSpinBox *>()) {
            if (box->maximum() == 1000)
                timeStep = box;
            else if (box->maximum() == 1500)
                temperatureStep = box;
            else if (box->maximum() == 2000)
                minimum = box;
            else if (box->maximum() == 3650)
                maximum = box;
        }
        unit = dialog.findChild<QComboBox *>();
        channels = dialog.findChild<QListWidget *>();
        // The caption is the key, so the tests must spell it as the dialog does; value() gives
        // null for any other text.
        for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
            checks.insert(box->text(), box);
        for (QPushButton *button : dialog.findChildren<QPushButton *>())
            buttons.insert(button->text(), button);
        group = dialog.findChild<QGroupBox *>();
    }

    // The dialog owns all these widgets, so a Controls object must not be used after its dialog is
    // gone.
    QSpinBox *timeStep = nullptr;
    QSpinBox *temperatureStep = nullptr;
    QSpinBox *minimum = nullptr;
    QSpinBox *maximum = nullptr;
    QComboBox *unit = nullptr;
    QListWidget *channels = nullptr;
    QMap<QString, QCheckBox *> checks;
    QMap<QString, QPushButton *> buttons;
    QGroupBox *group = nullptr;
};

// The interval is in seconds whatever the unit shown; the combo index picks that unit: 0 for
// hours, 1 for minutes, 2 for seconds. The temperatures are fixed, so a test can tell whether the
// dialog left them alone.
ChartForcedInterval record(int comboIndex, qint64 interval)
{
    ChartForcedInterval forced;
    forced.isForced = true;
    forced.comboIndex = comboIndex;
    forced.interval = interval;
    forced.temperature_interval = 50;
    forced.temperature_min = 100;
    forced.temperature_max = 900;
    return forced;
}

} // namespace

class TestChartSettingsDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsAndStoresGraduation_data();
    void showsAndStoresGraduation();
    void keepsTemperaturesUnlessMinimumIsBelowMaximum_data();
    void keepsTemperaturesUnlessMinimumIsBelowMaximum();
    void listsOtherChannelsAndStoresChoice();
    void writesLineFlagsOnlyOnOk();
    void hidesWhatTheCallerLeavesOut();
    void limitsTimeRange();

private:
    std::unique_ptr<WorkingFolder> m_folder;
};

void TestChartSettingsDialog::init()
{
    // init() runs before every test and every data row, so no row sees what another one stored in
    // its variables or folder object.
    registerSettingsTypes();
    m_folder = std::make_unique<WorkingFolder>();
    SettingsStore::instance().setChannelsNumber(4);
}

void TestChartSettingsDialog::cleanup()
{
    // Dropped here rather than left to the next init(), where the new folder would be made before
    // the old one is destroyed.
    m_folder.reset();
}

void TestChartSettingsDialog::showsAndStoresGraduation_data()
{
    QTest::addColumn<ChartForcedInterval>("before");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("entered");
    QTest::addColumn<qint64>("interval");

    // 900 s in minutes shows 15. Two hours are then entered, stored as 2 * 3600 = 7200 s.
    QTest::newRow("15 minutes, then 2 hours") << record(1, 900) << 15 << 0 << 2 << qint64(7200);
    QTest::newRow("2 hours, then 90 s") << record(0, 7200) << 2 << 2 << 90 << qint64(90);
    QTest::newRow("seconds, then minutes") << record(2, 45) << 45 << 1 << 3 << qint64(180);
    // A default record still shows a step of 1; ten minutes entered over it become 600 s.
    QTest::newRow("nothing forced yet") << ChartForcedInterval() << 1 << 1 << 10
                                        << qint64(600);
}

void TestChartSettingsDialog::showsAndStoresGraduation()
{
    QFETCH(ChartForcedInterval, before);
    QFETCH(int, shown);
    QFETCH(int, unit);
    QFETCH(int, entered);
    QFETCH(qint64, interval);

    bool hideTolerance = false, hideSetpoint = false, hideSlaves = false;
    ChartForcedInterval forced = before;
    QDateTime from = From, to = To;
    ChartSettingsDialog dialog(0, &hideTolerance, &hideSetpoint, &hideSlaves, true, true,
                               &forced, &from, &to);
    // Channels count from 0 in the code and from 1 in the title.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Channel 01 Chart Setting"));
    Controls controls(dialog);
    QCOMPARE(controls.timeStep->value(), shown);
    QCOMPARE(controls.unit->currentIndex(), before.comboIndex);
    QCOMPARE(controls.checks.value("Force interval values...")->isChecked(), before.isForced);

    // The unit is chosen before the number, so the number typed is the one that counts in the new
    // unit.
    controls.unit->setCurrentIndex(unit);
    controls.timeStep->setValue(entered);
    controls.checks.value("Force interval values...")->setChecked(true);
    controls.temperatureStep->setValue(75);
    // click() runs the dialog's handler before it returns, so the result and the record can be
    // read right after it.
    controls.buttons.value("Ok")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(forced.interval, interval);
    QCOMPARE(forced.comboIndex, unit);
    QVERIFY(forced.isForced);
    QCOMPARE(forced.temperature_interval, qint64(75));
}

void TestChartSettingsDialog::keepsTemperaturesUnlessMinimumIsBelowMaximum_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<qint64>("storedMinimum");
    QTest::addColumn<qint64>("storedMaximum");
    QTest::newRow("minimum below maximum") << -20 << 1200 << qint64(-20) << qint64(1200);
    // Equal limits count as wrong, just as a minimum above the maximum does. In both cases the 100
    // and 900 from record() stay, as neither limit is stored on its own.
    QTest::newRow("equal") << 500 << 500 << qint64(100) << qint64(900);
    QTest::newRow("minimum above maximum") << 800 << 300 << qint64(100) << qint64(900);
}

void TestChartSettingsDialog::keepsTemperaturesUnlessMinimumIsBelowMaximum()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(qint64, storedMinimum);
    QFETCH(qint64, storedMaximum);
    bool flags[3] = {false, false, false};
    ChartForcedInterval forced = record(1, 900);
    QDateTime from = From, to = To;
    ChartSettingsDialog dialog(1, &flags[0], &flags[1], &flags[2], true, true, &forced, &from,
                               &to);
    Controls controls(dialog);
    // The boxes must start from the stored limits, or the rows that expect 100 and 900 afterwards
    // would prove little.
    QCOMPARE(controls.minimum->value(), 100);
    QCOMPARE(controls.maximum->value(), 900);
    controls.minimum->setValue(minimum);
    controls.maximum->setValue(maximum);
    controls.buttons.value("Ok")->click();
    QCOMPARE(forced.temperature_min, storedMinimum);
    QCOMPARE(forced.temperature_max, storedMaximum);
}

void TestChartSettingsDialog::listsOtherChannelsAndStoresChoice()
{
    ChannelsMap stored;
    stored.insert(1, ChannelsSet{3});
    // An entry for another channel, there to show that saving channel 1 doesn't disturb it.
    stored.insert(2, ChannelsSet{0, 1});
    SettingsStore::instance().setChartAdditionalChannels(stored);
    bool flags[3] = {false, false, false};
    ChartForcedInterval forced;
    QDateTime from = From, to = To;
    ChartSettingsDialog dialog(1, &flags[0], &flags[1], &flags[2], true, true, &forced, &from,
                               &to);
    Controls controls(dialog);
    QStringList texts;
    QList<int> channels;
    for (int row = 0; row < controls.channels->count(); ++row) {
        QListWidgetItem *item = controls.channels->item(row);
        // A star marks a ticked row, so one comparison covers both the captions and the ticks.
        texts << item->text() + (item->checkState() == Qt::Checked ? "*" : "");
        channels << item->data(Qt::UserRole).toInt();
    }
    // The dialog is for index 1, so Channel 02 itself is not offered. Of the others only index 3,
    // shown as Channel 04, was stored and starts ticked.
    QCOMPARE(texts, (QStringList{"Channel 01", "Channel 03", "Channel 04*"}));
    // Each row carries its channel index, as the row number doesn't give it: after the gap at the
    // dialog's own channel, row 1 is index 2.
    QCOMPARE(channels, (QList<int>{0, 2, 3}));

    controls.channels->item(0)->setCheckState(Qt::Checked);
    // Row 2 is channel index 3, so with row 0 ticked the set changes from {3} to {0}.
    controls.channels->item(2)->setCheckState(Qt::Unchecked);
    controls.buttons.value("Ok")->click();
    const ChannelsMap after = SettingsStore::instance().chartAdditionalChannels();
    QCOMPARE(after.value(1), ChannelsSet{0});
    QCOMPARE(after.value(2), (ChannelsSet{0, 1}));

    // Nothing chosen is stored as an empty entry.
    ChartSettingsDialog again(1, &flags[0], &flags[1], &flags[2], true, true, &forced, &from,
                              &to);
    // Row 0 starts ticked from the save above, so clearing it leaves nothing chosen.
    Controls(again).channels->item(0)->setCheckState(Qt::Unchecked);
    Controls(again).buttons.value("Ok")->click();
    // value() returns an empty set for a missing key too, so only contains() shows that the entry
    // is really there.
    QVERIFY(SettingsStore::instance().chartAdditionalChannels().contains(1));
    QVERIFY(SettingsStore::instance().chartAdditionalChannels().value(1).isEmpty());

    // A single channel has no others to offer, so the list is empty.
    SettingsStore::instance().setChannelsNumber(1);
    ChartSettingsDialog single(0, &flags[0], &flags[1], &flags[2], true, true, &forced, &from,
                               &to);
    QCOMPARE(Controls(single).channels->count(), 0);
}

void TestChartSettingsDialog::writesLineFlagsOnlyOnOk()
{
    // The flags are not all alike, so a check box tied to the wrong flag shows up.
    bool hideTolerance = true, hideSetpoint = false, hideSlaves = true;
    ChartForcedInterval forced = record(1, 900);
    QDateTime from = From, to = To;
    {
        // The block destroys the cancelled dialog before the next one opens on the same variables.
        ChartSettingsDialog dialog(0, &hideTolerance, &hideSetpoint, &hideSlaves, true, true,
                                   &forced, &from, &to);
        Controls controls(dialog);
        QVERIFY(controls.checks.value("Hide tolerance lines")->isChecked());
        QVERIFY(!controls.checks.value("Hide setpoint line")->isChecked());
        QVERIFY(controls.checks.value("Hide slave channels")->isChecked());
        // Every box is turned over, the one for forcing the interval included, so that Cancel has
        // something to discard in each.
        for (QCheckBox *box : controls.checks)
            box->setChecked(!box->isChecked());
        controls.timeStep->setValue(30);
        controls.channels->item(0)->setCheckState(Qt::Checked);
        controls.buttons.value("Cancel")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    QVERIFY(hideTolerance && !hideSetpoint && hideSlaves);
    QCOMPARE(forced.interval, qint64(900));
    // The channel ticked above must not reach the store either.
    QVERIFY(SettingsStore::instance().chartAdditionalChannels().isEmpty());

    ChartSettingsDialog dialog(0, &hideTolerance, &hideSetpoint, &hideSlaves, true, true,
                               &forced, &from, &to);
    Controls controls(dialog);
    controls.checks.value("Hide tolerance lines")->setChecked(false);
    controls.checks.value("Hide setpoint line")->setChecked(true);
    controls.buttons.value("Ok")->click();
    // The first two flags changed with their boxes. The third box was not touched, so its flag is
    // written back as it was.
    QVERIFY(!hideTolerance && hideSetpoint && hideSlaves);
}

void TestChartSettingsDialog::hidesWhatTheCallerLeavesOut()
{
    bool flags[3] = {false, false, false};
    ChartForcedInterval forced;
    QDateTime from = From, to = To;
    // The fifth argument governs the three line check boxes and the date fields, the sixth the
    // group box. This dialog leaves out the first lot, the one below the second.
    ChartSettingsDialog report(0, &flags[0], &flags[1], &flags[2], false, true, &forced, &from,
                               &to);
    // No widget counts as visible before its window is shown, so without this the checks for
    // hidden boxes would pass whatever the dialog does.
    report.show();
    Controls controls(report);
    QVERIFY(!controls.checks.value("Hide tolerance lines")->isVisible());
    QVERIFY(!controls.checks.value("Hide setpoint line")->isVisible());
    QVERIFY(!controls.checks.value("Hide slave channels")->isVisible());
    QVERIFY(controls.group->isVisible());
    for (QDateTimeEdit *edit : report.findChildren<QDateTimeEdit *>())
        QVERIFY(!edit->isVisible());
    grabScreenshot(&report, QStringLiteral("chart-settings-report"));

    ChartSettingsDialog panel(0, &flags[0], &flags[1], &flags[2], true, false, &forced, &from,
                              &to);
    panel.show();
    QVERIFY(!Controls(panel).group->isVisible());
    QVERIFY(Controls(panel).checks.value("Hide setpoint line")->isVisible());
}

void TestChartSettingsDialog::limitsTimeRange()
{
    bool flags[3] = {false, false, false};
    ChartForcedInterval forced;
    forced.from = From.addSecs(-3600);   // before the chart's range: the range's start
    forced.to = From.addSecs(3600);      // within it: kept
    QDateTime from = From, to = To;
    ChartSettingsDialog dialog(0, &flags[0], &flags[1], &flags[2], true, true, &forced, &from,
                               &to);
    // findChildren() returns the widgets in the order they were added to their parent, so the
    // start comes first and the end second.
    const QList<QDateTimeEdit *> edits = dialog.findChildren<QDateTimeEdit *>();
    QCOMPARE(edits.size(), 2);
    QCOMPARE(edits.at(0)->dateTime(), From);
    // The start must stay at least one second before the end of the chart's range, and the end at
    // least one second after its beginning.
    QCOMPARE(edits.at(0)->maximumDateTime(), To.addSecs(-1));
    QCOMPARE(edits.at(1)->dateTime(), From.addSecs(3600));
    QCOMPARE(edits.at(1)->minimumDateTime(), From.addSecs(1));
    Controls(dialog).buttons.value("Ok")->click();
    // What comes back is the limited start shown in the field, 6:00, not the 5:00 that was handed
    // in.
    QCOMPARE(forced.from, From);
    QCOMPARE(forced.to, From.addSecs(3600));
}

QTEST_MAIN(TestChartSettingsDialog)
#include "tst_chartsettingsdialog.moc"
