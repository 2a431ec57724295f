// The channel panel's state and decisions, without a widget: the model is fed the
// controller's reports (from a live controller on its simulator, or handed in directly where
// a table of values is the point) and writes a real history file.

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

#include "channels/channelmodel.h"
#include "channels/samplingbatch.h"
#include "storage/settingsstore.h"
#include "tests/channels/panelrig.h"
#include "tests/support/recipesteps.h"

namespace {

// The model counts channels from 1 in the text it writes for people, so index 1 appears as
// "Channel 2" in the storage warnings that refusedWritesAreSaid() expects.
constexpr int Ch = 1; // not channel 0, so that a mix-up of channels shows
// Used as input and never as an expected value: NaN compares unequal even to itself, so a
// comparison against it could not succeed.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Infinity = std::numeric_limits<double>::infinity();

// Hands a report straight to the model's slot under the model's own channel number, so it passes
// the channel filter and has taken effect when the call returns. It does not go through the
// controller; a test that needs the controller to hold the value as well sets it with
// PanelRig::setChannelValues().
void feed(ChannelModel &model, AdsController::Variable var, const QVariant &value)
{
    model.onChannelVariableChanged(model.channel(), var, value);
}

// Two steps, so 0 and 1 are the valid step numbers; stepText() uses -1 and 2 as the nearest ones
// outside. Each call builds a fresh recipe, so comparing a stored recipe with another call
// compares contents.
Recipe twoStepRecipe()
{
    Recipe recipe;
    recipe.setName(QStringLiteral("PWHT 1100"));
    recipe.steps() << rateStep(200, 1100) << soakStep(0, 2, 30);
    return recipe;
}

// The names of the buttons whose flag is set, in the order of the button column.
QStringList buttons(const ChannelView &v, bool ButtonView::*flag)
{
    // The order here is the order of the result, and visibility() compares the joined names as one
    // string, so its word lists must keep to it: "stop pause nameCycle" matches, "pause stop
    // nameCycle" does not. Passing the flag as a pointer to member lets one table serve both
    // visible and enabled.
    const QList<QPair<QString, ButtonView>> all{
        {"chart", v.chart},         {"report", v.report},         {"settings", v.settings},
        {"start", v.start},         {"stop", v.stop},             {"pause", v.pause},
        {"resume", v.resume},       {"startTest", v.startTest},   {"multiSlave", v.multiSlave},
        {"nameCycle", v.nameCycle}, {"makeMaster", v.makeMaster}};
    QStringList names;
    for (const auto &button : all) {
        if (button.second.*flag)
            names << button.first;
    }
    return names;
}

// The buttons whose enabled state the status sets by the run state.
const QStringList RunStateButtons{"start", "stop", "pause", "startTest", "multiSlave",
                                  "nameCycle"};

// Where a list is split over two adjacent literals, the first must end in a space, or the last
// name of one and the first of the next fuse into a single word. Extra spaces do no harm, since
// empty parts are skipped.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Qt Test runs each private slot as a test, in the order of declaration; a slot ending in _data
// fills the table for the slot of the same name, which then runs once per row. Each test builds
// its own PanelRig, so history rows of one test do not reach the next. Reports come either
// directly through feed() and the model's slots, or from a started simulator, in which case the
// test must wait before it looks. Results are read from the model's view, its signals, and SQL on
// the history file.
class TestChannelModel : public QObject
{
    Q_OBJECT
private slots:
    void thermocoupleDisplays_data();
    void thermocoupleDisplays();
    void thermocoupleFromSimulator();
    void variableTable_data();
    void variableTable();
    void countersAreIndependent();
    void stepText_data();
    void stepText();
    void percentageTimerMode();
    void miniChart();

    void newFaultFlag_data();
    void newFaultFlag();
    void faultStandingAtConstruction();

    void visibility_data();
    void visibility();

    void tickRows_data();
    void tickRows();
    void transitionRows_data();
    void transitionRows();
    void noTransitionRowsOnRestart();
    void ticksComeDueTogether();
    void startFromSimulator();

    void duplicateNameRefused();
    void slaveTakesMastersName();
    void refusedWritesAreSaid();

    void backupPoints();
    void backupDropped_data();
    void backupDropped();
    void backupFromRing();

    void recorderRelaysEnd();
    void recorderIgnoresRunning();
};

// ---- the variable table ----

void TestChannelModel::thermocoupleDisplays_data()
{
    QTest::addColumn<bool>("fahrenheit");
    QTest::addColumn<double>("reading");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("objectName");

    const QString normal = QStringLiteral("NORMAL_TC_WIDGET");
    const QString open = QStringLiteral("OPEN_TC_WIDGET");
    // The open limit is tested on the rounded reading: above 1590 in Celsius, above 2900 in
    // Fahrenheit. So 1590.49 becomes 1590 and stays normal, while 1590.5 becomes 1591 and is open.
    // 1591 in Fahrenheit is normal, which shows that the limit goes with the unit.
    QTest::newRow("1590 C") << false << 1590.0 << 1590 << normal;
    QTest::newRow("1590.49 C rounds to 1590") << false << 1590.49 << 1590 << normal;
    QTest::newRow("1590.5 C rounds to 1591") << false << 1590.5 << 1591 << open;
    QTest::newRow("1591 C") << false << 1591.0 << 1591 << open;
    QTest::newRow("1591 F") << true << 1591.0 << 1591 << normal;
    QTest::newRow("2900 F") << true << 2900.0 << 2900 << normal;
    QTest::newRow("2900.5 F rounds to 2901") << true << 2900.5 << 2901 << open;
    // Halves round upward, toward positive infinity, not away from zero: std::round would give -3
    // here.
    QTest::newRow("-2.5 rounds to -2") << false << -2.5 << -2 << normal;
    // The number shown is 0, far below the limit, so the open state has to come from the reading
    // itself and cannot be derived from the rounded value.
    QTest::newRow("NaN is open") << true << NaN << 0 << open;
    // The value is held at the largest int. Converting an out-of-range double to int directly is
    // undefined in C++, so the clamp has to come before the conversion.
    QTest::newRow("infinity is open") << false << Infinity << std::numeric_limits<int>::max()
                                      << open;
}

void TestChannelModel::thermocoupleDisplays()
{
    QFETCH(bool, fahrenheit);
    QFETCH(double, reading);
    QFETCH(int, shown);
    QFETCH(QString, objectName);

    PanelRig rig;
    // Thermocouples 1 and 3 belong to the channel: displays 0 and 1.
    auto model = rig.model(Ch, fahrenheit, {0, Ch, 2, Ch});
    // The position in the list is the thermocouple and the entry is its channel, so {0, 1, 2, 1}
    // gives thermocouples 1 and 3 for channel 1. Display 1 is thermocouple 3, titled "TC 4"
    // because titles count from 1.
    QCOMPARE(model->displayedThermocouples(), QVector<int>({1, 3}));
    QCOMPARE(model->view().thermocouples.at(1).title, QStringLiteral("TC 4"));
    // The slot takes the number of the thermocouple, not of the display: 3 has to be mapped to
    // display 1.
    model->onChannelTCVariableChanged(3, AdsController::Display_Temp, reading);
    QCOMPARE(model->view().thermocouples.at(1).value, shown);
    QCOMPARE(model->view().thermocouples.at(1).objectName, objectName);
    // Display 0 has had no report and keeps its empty name, which shows that the report for
    // thermocouple 3 touched one display only.
    QVERIFY(model->view().thermocouples.at(0).objectName.isEmpty());

    // A thermocouple of another channel is not shown here.
    model->onChannelTCVariableChanged(2, AdsController::Display_Temp, 5000.0);
    // 5000 would be open in either unit, so if the report were wrongly taken, the name of display
    // 0 would no longer be empty.
    QVERIFY(model->view().thermocouples.at(0).objectName.isEmpty());
    QCOMPARE(model->view().thermocouples.at(1).value, shown);
}

// The same rule by the whole way round: a value set in the simulator is polled by the controller
// on its thread and reaches the model as a signal. By the rig's default assignment thermocouple Ch
// is the channel's only one, hence display 0.
void TestChannelModel::thermocoupleFromSimulator()
{
    PanelRig rig;
    QString why;
    QVERIFY2(rig.start(&why), qPrintable(why));
    auto model = rig.model(Ch, true);
    const QString symbol = QStringLiteral("GVL_Heating.Thermocouples[%1].Display_Temp").arg(Ch);
    QVERIFY(rig.live().sim().set(symbol, QStringLiteral("2901")));
    // The report crosses threads, so the test waits for the state to change and only then compares
    // the value.
    QVERIFY(rig.live().waitUntil([&]() {
        return model->view().thermocouples.at(0).objectName == QLatin1String("OPEN_TC_WIDGET");
    }));
    QCOMPARE(model->view().thermocouples.at(0).value, 2901);
    // 2899.6 rounds to 2900, which is the limit itself and still normal. This also covers the way
    // back from open to normal, which the table test does not.
    QVERIFY(rig.live().sim().set(symbol, QStringLiteral("2899.6")));
    QVERIFY(rig.live().waitUntil([&]() {
        return model->view().thermocouples.at(0).objectName == QLatin1String("NORMAL_TC_WIDGET");
    }));
    QCOMPARE(model->view().thermocouples.at(0).value, 2900);
}

void TestChannelModel::variableTable_data()
{
    // The variable travels as an int and is cast back to the enum in variableTable(). The signal
    // is named by its signature, so a misspelt one is noticed only at run time, by the validity
    // check on the spy.
    QTest::addColumn<int>("var");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QVariant>("expected"); // invalid: the signal must not come

    using A = AdsController;
    const QByteArray temperature = "event_temperature_change(int)";
    const QByteArray setPoint = "event_setpoint_change(int)";
    QTest::newRow("actual 2.5 -> 3") << int(A::Actual_Temperature) << QVariant(2.5)
                                     << temperature << QVariant(3);
    QTest::newRow("actual -2.5 -> -2") << int(A::Actual_Temperature) << QVariant(-2.5)
                                       << temperature << QVariant(-2);
    QTest::newRow("actual NaN -> 0") << int(A::Actual_Temperature) << QVariant(NaN)
                                     << temperature << QVariant(0);
    // 1e12 does not fit an int and must arrive as 2147483647.
    QTest::newRow("actual 1e12 -> int max")
        << int(A::Actual_Temperature) << QVariant(1e12) << temperature
        << QVariant(std::numeric_limits<int>::max());
    // While the channel is stopped, the set point shown is the actual temperature: a report of
    // 151.5 announces set point 152. The next row is the other half of the rule: the desired
    // temperature, 300, must announce nothing until the channel runs.
    QTest::newRow("stopped: set point follows actual")
        << int(A::Actual_Temperature) << QVariant(151.5) << setPoint << QVariant(152);
    QTest::newRow("stopped: desired ignored")
        << int(A::Desired_Temperature) << QVariant(300.0) << setPoint << QVariant();
    QTest::newRow("backup 99.5 -> 100") << int(A::Redundant_Temperature) << QVariant(99.5)
                                        << QByteArray("event_backup_temperature_change(int)")
                                        << QVariant(100);
    QTest::newRow("current 12.49 -> 12") << int(A::Actual_Current) << QVariant(12.49)
                                         << QByteArray("event_current_change(int)")
                                         << QVariant(12);
    QTest::newRow("output") << int(A::Output) << QVariant(true)
                            << QByteArray("event_current_output_change(bool)") << QVariant(true);
    QTest::newRow("maximum temperature")
        << int(A::lr_Maximum_allowable_Temperature) << QVariant(1200.5)
        << QByteArray("event_maximum_channel_temp(double)") << QVariant(1200.5);
    QTest::newRow("machine number") << int(A::ui_machine_number) << QVariant(2)
                                    << QByteArray("event_machine_num_change(int)") << QVariant(2);
    QTest::newRow("machine number NaN -> 0")
        << int(A::ui_machine_number) << QVariant(NaN)
        << QByteArray("event_machine_num_change(int)") << QVariant(0);
    QTest::newRow("curvature") << int(A::Manual_percent_curvature) << QVariant(12.5)
                               << QByteArray("event_manual_percent_curve_change(double)")
                               << QVariant(12.5);
    QTest::newRow("monitoring channel 99")
        << int(A::ui_monitoring_channel) << QVariant(99)
        << QByteArray("event_monitoring_ch_change(int)") << QVariant(99);
    QTest::newRow("channel type") << int(A::channel_type_output) << QVariant(true)
                                  << QByteArray("event_channel_type_change(bool)")
                                  << QVariant(true);
}

void TestChannelModel::variableTable()
{
    QFETCH(int, var);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, signal);
    QFETCH(QVariant, expected);

    PanelRig rig;
    auto model = rig.model(Ch);
    // The leading "2" is what the SIGNAL() macro puts before a signature. The macro needs literal
    // text, so with the signature held in a variable the prefix is added by hand.
    QSignalSpy spy(model.get(), QByteArray("2" + signal).constData());
    // A spy on an unknown signal counts nothing, so without this check the row that expects no
    // signal would pass for the wrong reason.
    QVERIFY(spy.isValid());
    // Another channel's report changes nothing here.
    model->onChannelVariableChanged(Ch + 1, AdsController::Variable(var), value);
    QCOMPARE(spy.count(), 0);
    model->onChannelVariableChanged(Ch, AdsController::Variable(var), value);
    if (!expected.isValid()) {
        QCOMPARE(spy.count(), 0);
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first(), expected);
}

// All four values differ and are read back only after the last report, so a value stored in the
// wrong member, or one overwriting another, shows up.
void TestChannelModel::countersAreIndependent()
{
    PanelRig rig;
    auto model = rig.model(Ch);
    // 0.05 is the value in force before any report has come.
    QCOMPARE(model->ctLoadResistor(), 0.05);
    feed(*model, AdsController::ui_roll_over_count, 3);
    feed(*model, AdsController::ui_num_logged_points, 60);
    feed(*model, AdsController::idx_Data_Point, 17);
    feed(*model, AdsController::CT_Load_Resistor, 0.1);
    QCOMPARE(model->dataPointIndex(), 17);
    QCOMPARE(model->rollOverCount(), 3);
    QCOMPARE(model->loggedPointsCount(), 60);
    QCOMPARE(model->ctLoadResistor(), 0.1);
    // Counters are converted like the temperatures: an infinite value ends at the largest int.
    feed(*model, AdsController::idx_Data_Point, Infinity);
    QCOMPARE(model->dataPointIndex(), std::numeric_limits<int>::max());
}

void TestChannelModel::stepText_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("label");     // after the step report
    QTest::addColumn<QString>("announced"); // after the next actual temperature

    const Recipe recipe = twoStepRecipe();
    const QString rate = recipe.steps().at(0).stepText(true);
    const QString soak = recipe.steps().at(1).stepText(true);
    // The remaining minutes follow the step text on a second line. With 12 minutes left the text
    // stays the same after the next temperature report; with 0 left the step report still gives "0
    // m left." and the temperature report then drops that line.
    QTest::newRow("step 0, 12 min") << 0 << 12 << rate + "\n12 m left." << rate + "\n12 m left.";
    QTest::newRow("step 1, 0 min") << 1 << 0 << soak + "\n0 m left." << soak;
    // The recipe has steps 0 and 1 only, so -1 and 2 both give the placeholder, and the 5 minutes
    // left are not shown with it.
    QTest::newRow("step -1") << -1 << 5 << "---" << "---";
    QTest::newRow("beyond the last step") << 2 << 5 << "---" << "---";
}

void TestChannelModel::stepText()
{
    QFETCH(int, step);
    QFETCH(int, minutes);
    QFETCH(QString, label);
    QFETCH(QString, announced);

    PanelRig rig;
    auto model = rig.model(Ch);
    // The recipe has to be there before the step number, since the number is looked up in it to
    // give the label.
    model->onRecipeChanged(Ch, twoStepRecipe());
    model->setRunning(true);
    // The minutes go first because the label is checked right after the step report, which must
    // already find them.
    feed(*model, AdsController::ui_minutes_left_in_step, minutes);
    feed(*model, AdsController::Recipe_Current_Step, step);
    QCOMPARE(model->view().stepText, label);
    // Attached only now, so that the count covers the announcement made by the temperature report
    // and not those of the set-up above.
    QSignalSpy spy(model.get(), &ChannelModel::event_step_text);
    feed(*model, AdsController::Actual_Temperature, 500.0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(1).toString(), announced);
    QCOMPARE(model->view().stepText, announced);
}

void TestChannelModel::percentageTimerMode()
{
    PanelRig rig;
    auto model = rig.model(Ch);
    model->onDataReady();
    QSignalSpy reload(model.get(), &ChannelModel::chartNeedsReload);
    QSignalSpy setPoint(model.get(), &ChannelModel::event_setpoint_change);
    model->onChannelModeChanged(Ch, PercentageTimer);
    QCOMPARE(reload.count(), 1);
    QCOMPARE(model->view().setPoint.title, QStringLiteral("Percentage"));
    QCOMPARE(model->view().setPoint.unit, QStringLiteral("%"));
    QVERIFY(!model->view().stepLabelsVisible);
    // In this mode the percentage takes the place of the set point: 40.4 is rounded to 40, kept in
    // the mode and announced through the set-point signal.
    feed(*model, AdsController::Percentage_Timer_Percent, 40.4);
    QCOMPARE(model->mode().percentageValue, 40);
    QCOMPARE(setPoint.count(), 1);
    QCOMPARE(setPoint.first().first().toInt(), 40);
    // Between the two modes with a set point the chart keeps its lines.
    model->onChannelModeChanged(Ch, Automatic);
    model->onChannelModeChanged(Ch, Manual);
    // One reload came on entering the percentage timer and one on leaving it for Automatic; the
    // change from Automatic to Manual adds none.
    QCOMPARE(reload.count(), 2);
    QCOMPARE(model->view().setPoint.title, QStringLiteral("Set Point"));
    QCOMPARE(model->view().setPoint.unit, QStringLiteral("°F"));
}

void TestChannelModel::miniChart()
{
    PanelRig rig;
    auto model = rig.model(Ch);
    QSignalSpy added(model.get(), &ChannelModel::miniChartPointAdded);
    QSignalSpy cleared(model.get(), &ChannelModel::miniChartCleared);
    // Before the data is ready a tick adds no point and clears the chart instead.
    model->onTimerMiniChart();
    QCOMPARE(added.count(), 0);
    QCOMPARE(cleared.count(), 1);

    model->onDataReady();
    feed(*model, AdsController::channel_type_output, true);
    feed(*model, AdsController::Actual_Temperature, 300.0);
    feed(*model, AdsController::Redundant_Temperature, 301.0);
    feed(*model, AdsController::PID_output, 455.0);
    model->onTimerMiniChart();
    model->onTimerMiniChart();
    // An output channel gets three points per tick, in the order actual temperature, backup
    // temperature, power. Two ticks make six, so indices 3 to 5 are the second tick.
    QCOMPARE(added.count(), 6);
    const auto point = [&](int i) { return added.at(i).at(1).toPointF(); };
    QCOMPARE(added.at(3).at(0).toInt(), 1);
    // x is the number of the tick divided by 600, so the second tick stands at 2/600. The points
    // of one tick share the same x.
    QCOMPARE(point(3), QPointF(2.0 / 600.0, 300.0));
    QCOMPARE(point(4), QPointF(2.0 / 600.0, 301.0));
    // The power point carries -1 as its first argument, where the actual temperature carries 1.
    // Its value is the PID output divided by ten: 455 gives 45.5.
    QCOMPARE(added.at(5).at(0).toInt(), -1);
    QCOMPARE(point(5).y(), 45.5);

    // A new run starts the chart again from 0.
    cleared.clear();
    // Starting a run clears the chart and sets the tick count back. The spy on added points is not
    // cleared, so the next tick's first point has index 6, and its x is 1/600 rather than 3/600.
    model->setRunning(true);
    QCOMPARE(cleared.count(), 1);
    model->onTimerMiniChart();
    QCOMPARE(point(6), QPointF(1.0 / 600.0, 300.0));

    // The power curve is shown on request, for an output channel only.
    QVERIFY(!model->view().miniPowerShown);
    model->onTogglePowerChartClicked();
    QVERIFY(model->view().miniPowerShown);
    // Turning the channel into one without output hides both the power and the backup curve,
    // although power was switched on just above. The tick that follows adds a single point instead
    // of three.
    feed(*model, AdsController::channel_type_output, false);
    QVERIFY(!model->view().miniPowerShown && !model->view().miniBackupShown);
    added.clear();
    model->onTimerMiniChart();
    QCOMPARE(added.count(), 1);
}

// ---- faults ----

void TestChannelModel::newFaultFlag_data()
{
    QTest::addColumn<QVector<int>>("before");
    QTest::addColumn<QVector<int>>("after");
    QTest::addColumn<bool>("raised");

    // The flag is raised when the new list holds a code that the old one lacked. Length alone does
    // not decide: {1, 5} to {1, 3} keeps the length and {1, 5} to {3} gets shorter, yet both bring
    // in 3. Shrinking to {5} or merely reordering to {5, 1} brings in nothing.
    QTest::newRow("first fault") << QVector<int>{} << QVector<int>{1} << true;
    QTest::newRow("list grows") << QVector<int>{1} << QVector<int>{1, 5} << true;
    QTest::newRow("other codes, same length") << QVector<int>{1, 5} << QVector<int>{1, 3}
                                              << true;
    QTest::newRow("other code, shorter") << QVector<int>{1, 5} << QVector<int>{3} << true;
    QTest::newRow("list shrinks") << QVector<int>{1, 5} << QVector<int>{5} << false;
    QTest::newRow("same set") << QVector<int>{1, 5} << QVector<int>{5, 1} << false;
    QTest::newRow("cleared") << QVector<int>{3} << QVector<int>{} << false;
}

void TestChannelModel::newFaultFlag()
{
    QFETCH(QVector<int>, before);
    QFETCH(QVector<int>, after);
    QFETCH(bool, raised);

    PanelRig rig;
    auto model = rig.model(Ch);
    model->onChannelFaultsChanged(Ch, before);
    // Taking the flag also resets it. The first list may have raised it, and without this call the
    // answer below could be about that list instead of the second one.
    model->takeNewFaultFlag();
    const int polished = model->view().polishSerial;
    model->onChannelFaultsChanged(Ch, after);
    QCOMPARE(model->takeNewFaultFlag(), raised);
    // A second call must answer false even where the first was true, so one new fault is acted on
    // once.
    QVERIFY(!model->takeNewFaultFlag());
    QCOMPARE(model->view().faulted, !after.isEmpty());
    // The serial has to rise on every row, including the one where only the order of the codes
    // changes and the one where the list becomes empty.
    QVERIFY(model->view().polishSerial > polished);
    QCOMPARE(model->view().faultsText,
             AdsController::faultStrings(after).join(QStringLiteral(", ")));
    // Another channel's faults are not this panel's.
    model->onChannelFaultsChanged(Ch + 1, {7});
    QCOMPARE(model->faults(), after);
    QVERIFY(!model->takeNewFaultFlag());
}

void TestChannelModel::faultStandingAtConstruction()
{
    PanelRig rig;
    QString why;
    QVERIFY2(rig.start(&why), qPrintable(why));
    // The simulator takes the fault by its name; the controller reports it as code 1, whose text
    // is "Thermocouple Unplugged".
    QVERIFY(rig.live().sim().command(
        QStringLiteral("fault %1 Fault_Thermocouple_Unplugged").arg(Ch)));
    // The model must not be built before the controller holds the fault. Built earlier it would
    // receive the list as a signal, and the test would no longer cover the reading of a standing
    // fault.
    QVERIFY(rig.live().waitUntil(
        [&]() { return rig.controller()->channelFaults(Ch) == QVector<int>{1}; }));
    // The controller has signalled the list already and will not again: the panel built
    // now takes it from the cache.
    auto model = rig.model(Ch);
    QCOMPARE(model->faults(), QVector<int>{1});
    QVERIFY(model->view().faulted);
    QCOMPARE(model->view().faultsText, QStringLiteral("Thermocouple Unplugged"));
    // The fault is not new to the station: the alarm for it was raised when it came.
    QVERIFY(!model->takeNewFaultFlag());
}

// ---- which buttons the panel shows ----

void TestChannelModel::visibility_data()
{
    QTest::addColumn<bool>("ready");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("slave");
    QTest::addColumn<bool>("output");
    QTest::addColumn<bool>("noTc");
    QTest::addColumn<bool>("monitored");
    QTest::addColumn<bool>("recorderOnly");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("enabled");

    // The enabled set depends on the run state alone, so every row expects one of these two lists.
    // It is independent of what is shown: a panel that is not ready shows no button and still has
    // the idle set enabled.
    const QStringList idle = words("start startTest multiSlave");
    const QStringList busy = words("stop pause nameCycle");
    //                                R      run    slave  out    noTc   mon    rec    paused
    QTest::newRow("not ready") << false << false << false << true << false << false << false
                               << false << QStringList() << idle;
    QTest::newRow("ready, stopped")
        << true << false << false << true << false << false << false << false
        << words("chart report settings start stop startTest multiSlave nameCycle") << idle;
    QTest::newRow("running") << true << true << false << true << false << false << false
                             << false
                             << words("chart report settings start stop pause startTest "
                                      "multiSlave nameCycle")
                             << busy;
    // While paused, resume takes the place of pause in the visible list. The enabled list is that
    // of any running channel, since resume is not among the buttons compared there.
    QTest::newRow("running, paused")
        << true << true << false << true << false << false << false << true
        << words("chart report settings start stop resume startTest multiSlave nameCycle")
        << busy;
    // A slave is run by its master, so start, stop, pause, multiSlave and nameCycle go, and
    // makeMaster appears; startTest stays.
    QTest::newRow("slave, running") << true << true << true << true << false << false << false
                                    << false << words("chart report settings startTest "
                                                      "makeMaster")
                                    << busy;
    // A channel without output loses startTest and multiSlave but can still be started. If it also
    // serves as the monitoring channel of another, as in the next row, start, stop and nameCycle
    // go too. The row after that shows that being monitored by another takes nothing from an
    // output channel.
    QTest::newRow("monitoring channel") << true << false << false << false << false << false
                                        << false << false
                                        << words("chart report settings start stop nameCycle")
                                        << idle;
    QTest::newRow("monitoring channel that backs another")
        << true << false << false << false << false << true << false << false
        << words("chart report settings") << idle;
    QTest::newRow("output channel that another monitors")
        << true << false << false << true << false << true << false << false
        << words("chart report settings start stop startTest multiSlave nameCycle") << idle;
    QTest::newRow("slave, monitoring channel")
        << true << false << true << false << false << false << false << false
        << words("chart report settings") << idle;
    // With no thermocouple assigned only pause is left, and that only while running; the next row,
    // stopped, shows nothing at all.
    QTest::newRow("no thermocouple") << true << true << false << true << true << false << false
                                     << false << words("pause") << busy;
    QTest::newRow("no thermocouple, not ready")
        << false << false << false << true << true << false << false << false << QStringList()
        << idle;
    // A recorder shows neither pause nor resume, whatever the controller reports as paused, and
    // keeps stop and nameCycle in view. Before the data is ready it already shows settings, where
    // an ordinary panel shows nothing.
    QTest::newRow("recorder, recording")
        << true << true << false << true << false << false << true << false
        << words("chart report settings start stop startTest multiSlave nameCycle") << busy;
    QTest::newRow("recorder, paused controller")
        << true << true << false << true << false << false << true << true
        << words("chart report settings start stop startTest multiSlave nameCycle") << busy;
    QTest::newRow("recorder, not ready")
        << false << false << false << true << false << false << true << false
        << words("settings") << idle;
}

void TestChannelModel::visibility()
{
    QFETCH(bool, ready);
    QFETCH(bool, running);
    QFETCH(bool, slave);
    QFETCH(bool, output);
    QFETCH(bool, noTc);
    QFETCH(bool, monitored);
    QFETCH(bool, recorderOnly);
    QFETCH(bool, paused);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, enabled);

    PanelRig rig;
    // The settings must be written before the model is built, because a recorder takes its run
    // state from them at construction. The start setting defaults to recording, so the stopped
    // rows have to store false explicitly.
    SettingsStore::instance().setRecorderOnly(recorderOnly);
    SettingsStore::instance().setRecorderStart(running, Ch);
    // Makes channel 0 an output channel that names Ch as its monitoring channel, which is what the
    // "monitored" column means.
    if (monitored) {
        (*rig.channelTypes())[0].isOutput = true;
        (*rig.channelTypes())[0].monitoringChannel = Ch;
    }
    // No entry of {0, 0, 2} is Ch, so the channel is left without a thermocouple.
    auto model =
        rig.model(Ch, true, noTc ? QVector<int>{0, 0, 2} : PanelRig::ownThermocouples());
    QCOMPARE(model->view().noTc, noTc);
    feed(*model, AdsController::b_Startup_test_Passed, false);
    feed(*model, AdsController::channel_type_output, output);
    feed(*model, AdsController::SlaveToChannel, slave ? 0 : 99);
    feed(*model, AdsController::IsSlave, slave);
    feed(*model, AdsController::Paused, paused);
    feed(*model, AdsController::Running, running);
    if (ready)
        model->onDataReady();
    QCOMPARE(buttons(model->view(), &ButtonView::visible).join(' '), visible.join(' '));
    QStringList enabledNow = buttons(model->view(), &ButtonView::enabled);
    // Buttons such as chart and report are not governed by the run state; they are taken out so
    // that the comparison covers only the names in RunStateButtons.
    enabledNow.erase(std::remove_if(enabledNow.begin(), enabledNow.end(),
                                    [](const QString &b) { return !RunStateButtons.contains(b); }),
                     enabledNow.end());
    QCOMPARE(enabledNow.join(' '), enabled.join(' '));
    QCOMPARE(model->isRunning(), running);
    // Stays enabled on every row; whether it can be used is decided by its visibility alone.
    QVERIFY(model->view().makeMaster.enabled);
}

// ---- the rows written ----

void TestChannelModel::tickRows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("monitoring");
    QTest::addColumn<QStringList>("points");     // type|value|is_running|has|ch|vl
    QTest::addColumn<QStringList>("tolerances"); // valueU|valueD

    const QStringList tolerance{QStringLiteral("160.5|140.5")};
    // Type 0 is the actual temperature and type 1 the set point. Stopped, the set-point row
    // repeats the actual value, 123.25; running, it carries the desired 150.5. The last three
    // columns say whether another channel monitors this one, which one, and its temperature.
    QTest::newRow("recipe, stopped") << int(Automatic) << false << 99
                                     << QStringList{"0|123.25|0|0|99|0", "1|123.25|0|0|99|0"}
                                     << tolerance;
    QTest::newRow("recipe, running") << int(Automatic) << true << 99
                                     << QStringList{"0|123.25|1|0|99|0", "1|150.5|1|0|99|0"}
                                     << tolerance;
    // Channel 3 was set to 88.5 in the simulator, and that reading is stored beside both points of
    // channel Ch.
    QTest::newRow("pre-heat, running, monitored by 3")
        << int(Manual) << true << 3
        << QStringList{"0|123.25|1|1|3|88.5", "1|150.5|1|1|3|88.5"} << tolerance;
    // The percentage timer has no temperature set point, so there is neither a type 1 row nor a
    // tolerance row, running or not.
    QTest::newRow("percentage timer, stopped") << int(PercentageTimer) << false << 99
                                               << QStringList{"0|123.25|0|0|99|0"}
                                               << QStringList();
    QTest::newRow("percentage timer, running") << int(PercentageTimer) << true << 99
                                               << QStringList{"0|123.25|1|0|99|0"}
                                               << QStringList();
}

void TestChannelModel::tickRows()
{
    QFETCH(int, mode);
    QFETCH(bool, running);
    QFETCH(int, monitoring);
    QFETCH(QStringList, points);
    QFETCH(QStringList, tolerances);

    PanelRig rig;
    QString why;
    QVERIFY2(rig.start(&why), qPrintable(why));
    using A = AdsController;
    // Set through the simulator so that the controller holds them before the model is built. The
    // temperatures and tolerances are not fed to the model separately, and channel 3's reading
    // could not be, since feed() speaks only for the model's own channel.
    QVERIFY(rig.setChannelValues({{Ch, A::Actual_Temperature, "123.25"},
                                  {Ch, A::Desired_Temperature, "150.5"},
                                  {Ch, A::Actual_Upper_Toll, "160.5"},
                                  {Ch, A::Actual_Lower_Toll, "140.5"},
                                  {3, A::Actual_Temperature, "88.5"},
                                  {Ch, A::Channel_Name, "Nozzle N2"}}));
    auto model = rig.model(Ch);
    model->onChannelModeChanged(Ch, ChannelMode(mode));
    feed(*model, A::channel_type_output, true);
    feed(*model, A::ui_monitoring_channel, monitoring);
    feed(*model, A::Channel_Name, QStringLiteral("Nozzle N2"));
    model->setRunning(running);

    // The tick's rows, not the run transition's.
    QTest::qWait(5);
    // Times are stored in milliseconds and the bound is inclusive. The short wait before this puts
    // the rows of the run start into an earlier millisecond; without it they could fall within the
    // bound and be counted as the tick's.
    const QString since =
        QStringLiteral("time >= %1").arg(QDateTime::currentMSecsSinceEpoch());
    model->onSampleTemperature();
    QCOMPARE(rig.rows(QStringLiteral("SELECT type, value, is_running, has_monitorTC, "
                                     "monitor_TC_ch, monitor_TC_vl FROM point WHERE channel=%1 "
                                     "AND %2 ORDER BY type")
                          .arg(Ch)
                          .arg(since)),
             points);
    QCOMPARE(rig.rows(QStringLiteral("SELECT valueU, valueD FROM toleranceValues WHERE "
                                     "channel=%1 AND %2")
                          .arg(Ch)
                          .arg(since)),
             tolerances);
    QCOMPARE(rig.rows(QStringLiteral("SELECT name, is_output FROM channel_names WHERE "
                                     "channel=%1 AND %2")
                          .arg(Ch)
                          .arg(since)),
             QStringList{QStringLiteral("Nozzle N2|1")});
    // A tick leaves the mode table alone; rows there come with the start and the stop of a run.
    QCOMPARE(rig.count(QStringLiteral("mode_point"), Ch, since), 0);
    // The set-point display shows what was logged.
    if (points.size() > 1)
        QCOMPARE(model->view().setPoint.value,
                 qRound(points.at(1).section(QLatin1Char('|'), 1, 1).toDouble()));
}

void TestChannelModel::transitionRows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("startPoints"); // type|value|is_running
    QTest::addColumn<QStringList>("stopPoints");

    // At the start the set-point row holds the desired 250.25; at the stop it falls back to the
    // actual 100.5. The percentage timer writes only the actual temperature at both ends.
    QTest::newRow("recipe") << int(Automatic) << QStringList{"0|100.5|1", "1|250.25|1"}
                            << QStringList{"0|100.5|0", "1|100.5|0"};
    QTest::newRow("pre-heat") << int(Manual) << QStringList{"0|100.5|1", "1|250.25|1"}
                              << QStringList{"0|100.5|0", "1|100.5|0"};
    QTest::newRow("percentage timer") << int(PercentageTimer) << QStringList{"0|100.5|1"}
                                      << QStringList{"0|100.5|0"};
}

void TestChannelModel::transitionRows()
{
    QFETCH(int, mode);
    QFETCH(QStringList, startPoints);
    QFETCH(QStringList, stopPoints);

    PanelRig rig;
    QString why;
    QVERIFY2(rig.start(&why), qPrintable(why));
    using A = AdsController;
    QVERIFY(rig.setChannelValues({{Ch, A::Actual_Temperature, "100.5"},
                                  {Ch, A::Desired_Temperature, "250.25"},
                                  {Ch, A::Actual_Upper_Toll, "275"},
                                  {Ch, A::Actual_Lower_Toll, "225"}}));
    auto model = rig.model(Ch);
    // Reports already on their way to the GUI thread are delivered here. Arriving later, they
    // could overwrite what is handed to the model directly below.
    QVERIFY(rig.settle());
    model->onDataReady();
    model->onChannelModeChanged(Ch, ChannelMode(mode));
    model->onRecipeChanged(Ch, twoStepRecipe());
    feed(*model, A::Manual_Step_Rate, 300.0);
    // The channel was sampled, stopped, yesterday: a cycle begins with the next start.
    DataPoint stopped;
    stopped.time = QDateTime::currentDateTime().addDays(-1);
    stopped.monitor_TC_ch = 99;
    QVERIFY(rig.database().insertPoint(Ch, 0, stopped));

    // The time bound is strict and is set to yesterday's stopped point, so that point is left out.
    // It has is_running=0 and would otherwise appear among the rows expected at the stop.
    const QString points =
        QStringLiteral("SELECT type, value, is_running FROM point WHERE channel=%1 AND "
                       "is_running=%2 AND time > %3 ORDER BY type");
    const qint64 after = stopped.time.toMSecsSinceEpoch();
    feed(*model, A::Running, true);
    QCOMPARE(rig.rows(points.arg(Ch).arg(1).arg(after)), startPoints);
    // The start stores a tolerance row in all three modes, the percentage timer included, although
    // a tick in that mode stores none.
    QCOMPARE(rig.rows(QStringLiteral("SELECT valueU, valueD FROM toleranceValues WHERE "
                                     "channel=%1").arg(Ch)),
             QStringList{QStringLiteral("275|225")});
    // The start stores one mode point with everything the run was set up with: the mode, the rate
    // of 300, and in Automatic the recipe, which must read back equal to the one handed in.
    const QList<ModePoint> modePoints = rig.database().readModePoints(Ch, {}, {});
    QCOMPARE(modePoints.size(), 1);
    QCOMPARE(int(modePoints.first().params.mode), mode);
    QCOMPARE(modePoints.first().params.manualRateValue, 300);
    if (mode == Automatic)
        QCOMPARE(modePoints.first().params.recipe, twoStepRecipe());
    // The cycle parameters hang on the cycle's first point.
    QCOMPARE(rig.rows(QStringLiteral("SELECT c.serial, c.code_version, c.kp, c.tn, c.tv FROM "
                                     "cycle_params c JOIN point p ON p.id = c.point_id WHERE "
                                     "p.channel=%1 AND p.type=0").arg(Ch)),
             QStringList{QStringLiteral("SIM-000001|3.1.7-sim|2.5|120|30")});
    // Starting a run does not store the channel name; that row comes with the sampling tick.
    QCOMPARE(rig.count(QStringLiteral("channel_names"), Ch), 0);

    feed(*model, A::Running, false);
    QCOMPARE(rig.rows(points.arg(Ch).arg(0).arg(after)), stopPoints);
    // The stop adds its own tolerance row and its own mode point, so both counts go from 1 to 2.
    // The cycle parameters belong to the start and stay at one row.
    QCOMPARE(rig.count(QStringLiteral("toleranceValues"), Ch), 2);
    QCOMPARE(rig.database().readModePoints(Ch, {}, {}).size(), 2);
    QCOMPARE(rig.rows(QStringLiteral("SELECT COUNT(*) FROM cycle_params")),
             QStringList{QStringLiteral("1")});
    QVERIFY(model->storageProblem().isEmpty());
}

void TestChannelModel::noTransitionRowsOnRestart()
{
    PanelRig rig;
    QString why;
    QVERIFY2(rig.start(&why), qPrintable(why));
    {
        // This model lives only in this block. Its end stands for the station going down, while
        // the rig and the history file stay open for the model built afterwards.
        auto before = rig.model(Ch);
        before->onDataReady();
        feed(*before, AdsController::Running, true);
        QCOMPARE(before->nameHeatCycle(QStringLiteral("HC-0412")),
                 ChannelModel::NameResult::Stored);
    }
    const int points = rig.count(QStringLiteral("point"), Ch);
    const int tolerances = rig.count(QStringLiteral("toleranceValues"), Ch);
    // Guards the comparisons below: if the first start had stored nothing, equal counts would
    // prove nothing.
    QVERIFY(points > 0);

    // The station starts again while the channel runs: the stored run goes on.
    auto model = rig.model(Ch);
    // Attached before the data is ready, because the stored cycle name may be announced from that
    // call on.
    QSignalSpy names(model.get(), &ChannelModel::event_new_heat_cycle_name);
    model->onDataReady();
    feed(*model, AdsController::Running, true);
    QCOMPARE(rig.count(QStringLiteral("point"), Ch), points);
    QCOMPARE(rig.count(QStringLiteral("toleranceValues"), Ch), tolerances);
    QCOMPARE(rig.database().readModePoints(Ch, {}, {}).size(), 1);
    QVERIFY(!names.isEmpty());
    QCOMPARE(names.last().at(1).toString(), QStringLiteral("HC-0412"));
    QCOMPARE(model->heatCycleName(), QStringLiteral("HC-0412"));
}

void TestChannelModel::ticksComeDueTogether()
{
    PanelRig rig;
    auto a = rig.model(0);
    auto b = rig.model(Ch);
    auto c = rig.model(2);
    // Listens on the rig's own database connection, so the statements of all the panels are seen
    // together.
    StatementRecorder statements(rig.database().connectionName());
    QVERIFY(statements.isAttached());
    // As the panels' sampling timers queue them when they come due in one pass.
    SamplingBatch::queue(a.get());
    SamplingBatch::queue(b.get());
    SamplingBatch::queue(c.get());
    // Queued a second time on purpose: the panel must still be sampled once, so channel 1 has one
    // row of each type in the result.
    SamplingBatch::queue(b.get());
    c.reset(); // a panel discarded before the pass ends samples nothing
    // Queuing writes nothing by itself; the samples are taken when the event loop runs next, which
    // is what allows c to be destroyed in between.
    QCOMPARE(rig.rows(QStringLiteral("SELECT COUNT(*) FROM point")), QStringList{"0"});
    QCoreApplication::processEvents();
    QCOMPARE(rig.rows(QStringLiteral("SELECT channel, type FROM point ORDER BY channel, type")),
             (QStringList{"0|0", "0|1", "1|0", "1|1"}));
    // One BEGIN and one COMMIT for both panels: the whole pass is written in a single transaction
    // rather than one per panel.
    QCOMPARE(statements.statements().filter(QRegularExpression("^(BEGIN|COMMIT)")),
             (QStringList{"BEGIN IMMEDIATE", "COMMIT"}));
}

void TestChannelModel::startFromSimulator()
{
    PanelRig rig;
    QString why;
    QVERIFY2(rig.start(&why), qPrintable(why));
    auto model = rig.model(Ch);
    // Pre-heat needs only a rate to start.
    QVERIFY(rig.setChannelValue(Ch, AdsController::Manual_Step_Rate, QStringLiteral("100")));
    QVERIFY(rig.live().sim().set(
        AdsController::channelVariableName(AdsController::Mode_Manual_Req, Ch),
        QStringLiteral("true")));
    // The mode has to reach the model before the start, since it decides which rows the start
    // writes.
    QVERIFY(rig.live().waitUntil([&]() { return model->mode().mode == Manual; }));
    model->onDataReady();
    // Sampled while stopped, as the station samples every channel.
    model->onSampleTemperature();
    model->sendCommand(AdsController::Start);
    QVERIFY(rig.live().waitUntil([&]() { return model->isRunning(); }));
    QVERIFY(model->view().running);
    // The start writes two running points, the actual temperature and the set point, as Manual
    // mode has both.
    QCOMPARE(rig.count(QStringLiteral("point"), Ch, QStringLiteral("is_running=1")), 2);
    QCOMPARE(rig.rows(QStringLiteral("SELECT COUNT(*) FROM cycle_params")),
             QStringList{QStringLiteral("1")});
    model->sendCommand(AdsController::Stop);
    QVERIFY(rig.live().waitUntil([&]() { return !model->isRunning(); }));
    // Two of the four stopped points come from the sample taken before the start and two from the
    // stop itself.
    QCOMPARE(rig.count(QStringLiteral("point"), Ch, QStringLiteral("is_running=0")), 4);
}

// ---- heat-cycle names ----

void TestChannelModel::duplicateNameRefused()
{
    PanelRig rig;
    auto other = rig.model(0);
    auto model = rig.model(Ch);
    // Channel 0 takes the name first: a name has to be unique over all channels, not just within
    // one.
    QCOMPARE(other->nameHeatCycle(QStringLiteral("HC-1")), ChannelModel::NameResult::Stored);
    QSignalSpy announced(model.get(), &ChannelModel::event_new_heat_cycle_name);
    QCOMPARE(model->nameHeatCycle(QStringLiteral("HC-1")),
             ChannelModel::NameResult::AlreadyUsed);
    // A refusal leaves no trace: no row for the channel and no announcement to the other panels.
    // The model stays usable, and the next name is accepted.
    QCOMPARE(rig.count(QStringLiteral("heat_cycles"), Ch), 0);
    QCOMPARE(announced.count(), 0);
    QCOMPARE(model->nameHeatCycle(QStringLiteral("HC-2")), ChannelModel::NameResult::Stored);
    QCOMPARE(rig.rows(QStringLiteral("SELECT name FROM heat_cycles WHERE channel=%1").arg(Ch)),
             QStringList{QStringLiteral("HC-2")});
    QCOMPARE(model->view().cycleName, QStringLiteral("HC-2"));
}

void TestChannelModel::slaveTakesMastersName()
{
    PanelRig rig;
    auto master = rig.model(0);
    auto slave = rig.model(Ch);
    auto later = rig.model(2);
    // The main window hands every panel's announcement to every panel.
    for (ChannelModel *from : {master.get(), slave.get(), later.get()}) {
        // Every pair is connected, each model to itself included, so a model must cope with
        // hearing its own announcement.
        for (ChannelModel *to : {master.get(), slave.get(), later.get()})
            QObject::connect(from, &ChannelModel::event_new_heat_cycle_name, to,
                             &ChannelModel::onHeatCycleNameChanged);
    }
    // The master's number is reported before the slave flag, because the model takes over the
    // master's name when the flag arrives and must know by then whose name to take.
    feed(*slave, AdsController::SlaveToChannel, 0);
    feed(*slave, AdsController::IsSlave, true);
    master->setRunning(true);
    QCOMPARE(master->nameHeatCycle(QStringLiteral("HC-7")), ChannelModel::NameResult::Stored);
    // Becoming a slave it took the master's entry, a blank until the master names its cycle.
    QCOMPARE(rig.rows(QStringLiteral("SELECT name FROM heat_cycles WHERE channel=%1 "
                                     "ORDER BY time, id").arg(Ch)),
             (QStringList{QStringLiteral(" "), QStringLiteral("HC-7")}));
    QCOMPARE(slave->view().cycleName, QStringLiteral("HC-7"));
    // This model is no slave yet, but it keeps the names announced by the other channels. That is
    // how it can take the master's name as soon as it becomes one.
    QCOMPARE(later->heatCycleNames().at(0), QStringLiteral("HC-7"));

    // A channel that becomes a slave later takes the master's name at once.
    feed(*later, AdsController::SlaveToChannel, 0);
    feed(*later, AdsController::IsSlave, true);
    QCOMPARE(later->heatCycleName(), QStringLiteral("HC-7"));
    // One row and no blank before it, unlike the first slave, because the master already had a
    // name when this channel joined.
    QCOMPARE(rig.rows(QStringLiteral("SELECT name FROM heat_cycles WHERE channel=2")),
             QStringList{QStringLiteral("HC-7")});
}

void TestChannelModel::refusedWritesAreSaid()
{
    PanelRig rig;
    // The file exists with its tables; the station can only read it.
    rig.database().close();
    // Passing true opens the same file for reading only. It has to be closed first, as the rig
    // holds it open for writing.
    QVERIFY(rig.database().openDatabase(QStringLiteral("panel"), true));
    QVERIFY(rig.database().isReadOnly());
    auto model = rig.model(Ch);
    model->onDataReady();

    // The expected message must be registered before the call that causes it. Qt Test also fails
    // the test if the message does not come, so this checks that the warning is given.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Channel 2: run start not stored"));
    model->setRunning(true);
    QVERIFY(model->view().statusText.endsWith(QLatin1String("run start not stored")));

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("Channel 2: heat-cycle name not stored"));
    QCOMPARE(model->nameHeatCycle(QStringLiteral("HC-9")), ChannelModel::NameResult::NotStored);
    QVERIFY(model->view().statusText.endsWith(QLatin1String("heat-cycle name not stored")));
    // Holds the latest failure: the name that was not stored has replaced the run start that was
    // not stored.
    QCOMPARE(model->storageProblem(), QStringLiteral("heat-cycle name not stored"));
}

// ---- catch-up points from the controller's ring ----

void TestChannelModel::backupPoints()
{
    PanelRig rig;
    auto model = rig.model(Ch);
    const QDateTime clock(QDate(2026, 3, 2), QTime(10, 0));
    model->setBackupClock(clock);
    // The lists are the actual temperatures, the set points, the upper and the lower tolerances.
    // Entry i of each belongs to the same minute, so they must be equally long.
    model->onChannelBackupDataRead(Ch, {500.5, 510, 520}, {505, 515, 525}, {530, 540, 550},
                                   {480, 490, 500});
    // The clock marks the last minute already stored. The first point lands one minute after it,
    // and three points move it on by 180 seconds, so the next block would begin at minute 4.
    QCOMPARE(model->backupClock(), clock.addSecs(180));
    const qint64 t0 = clock.toMSecsSinceEpoch();
    auto stamp = [t0](int minutes) { return QString::number(t0 + minutes * 60000); };
    // Catch-up points are stored as running and without a monitoring channel, each pair sharing
    // one time stamp.
    QCOMPARE(rig.rows(QStringLiteral("SELECT time, type, value, is_running, has_monitorTC, "
                                     "monitor_TC_ch, monitor_TC_vl FROM point WHERE channel=%1 "
                                     "ORDER BY time, type").arg(Ch)),
             (QStringList{stamp(1) + "|0|500.5|1|0|99|0", stamp(1) + "|1|505|1|0|99|0",
                          stamp(2) + "|0|510|1|0|99|0", stamp(2) + "|1|515|1|0|99|0",
                          stamp(3) + "|0|520|1|0|99|0", stamp(3) + "|1|525|1|0|99|0"}));
    QCOMPARE(rig.rows(QStringLiteral("SELECT time, valueU, valueD FROM toleranceValues WHERE "
                                     "channel=%1 ORDER BY time").arg(Ch)),
             (QStringList{stamp(1) + "|530|480", stamp(2) + "|540|490", stamp(3) + "|550|500"}));
}

void TestChannelModel::backupDropped_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QVector<double>>("setPoints");
    QTest::addColumn<bool>("withClock");

    // Each row breaks one condition and keeps the others. A block that fails is dropped whole:
    // with two temperatures and one set point, the first pair is not stored either.
    QTest::newRow("unequal lengths") << Ch << QVector<double>{1.0} << true;
    QTest::newRow("no clock") << Ch << QVector<double>{1.0, 2.0} << false;
    QTest::newRow("another channel") << Ch + 1 << QVector<double>{1.0, 2.0} << true;
}

void TestChannelModel::backupDropped()
{
    QFETCH(int, channel);
    QFETCH(QVector<double>, setPoints);
    QFETCH(bool, withClock);

    PanelRig rig;
    auto model = rig.model(Ch);
    if (withClock)
        model->setBackupClock(QDateTime::currentDateTime().addDays(-1));
    model->onChannelBackupDataRead(channel, {1.0, 2.0}, setPoints, {1.0, 2.0}, {1.0, 2.0});
    // Counted over all channels, so that rows written under a wrong channel number would be found
    // too.
    QCOMPARE(rig.rows(QStringLiteral("SELECT COUNT(*) FROM point")), QStringList{"0"});
    QCOMPARE(rig.rows(QStringLiteral("SELECT COUNT(*) FROM toleranceValues")),
             QStringList{"0"});
}

void TestChannelModel::backupFromRing()
{
    PanelRig rig;
    QString why;
    QVERIFY2(rig.start(&why), qPrintable(why));
    // Set before the simulator logs its points, so that they carry 321.5 and can be recognised in
    // the history file.
    QVERIFY(rig.setChannelValue(Ch, AdsController::Actual_Temperature, QStringLiteral("321.5")));
    QVERIFY(rig.live().sim().command(QStringLiteral("logpoints %1 3").arg(Ch)));
    auto model = rig.model(Ch);
    // Four minutes back: the three points fall one, two and three minutes after it, all of them in
    // the past.
    const QDateTime clock = QDateTime::currentDateTime().addSecs(-240);
    model->setBackupClock(clock);
    rig.controller()->requestBackup(Ch, 1, 3, 60);
    QVERIFY(rig.live().waitFor(QStringLiteral("channelBackupDataRead")));
    // The wait above ends when the controller has signalled the data. The model handles it on the
    // GUI thread, so this lets it finish writing before the rows are read.
    QVERIFY(rig.settle());
    QCOMPARE(rig.rows(QStringLiteral("SELECT value FROM point WHERE channel=%1 AND type=0")
                          .arg(Ch)),
             (QStringList{"321.5", "321.5", "321.5"}));
    QCOMPARE(model->backupClock(), clock.addSecs(180));
}

// ---- recorder-only operation ----

void TestChannelModel::recorderRelaysEnd()
{
    PanelRig rig;
    SettingsStore::instance().setRecorderOnly(true);
    // The start setting defaults to recording, so without these writes the three models would
    // already be running when built.
    for (int channel = 0; channel < 3; ++channel)
        SettingsStore::instance().setRecorderStart(false, channel);
    auto a = rig.model(0);
    auto b = rig.model(1);
    auto c = rig.model(2);
    const QList<ChannelModel *> models{a.get(), b.get(), c.get()};
    // As the main window relays them: every start and stop to every panel.
    for (ChannelModel *from : models) {
        // Each model also hears its own signals, so a started or stopped model must not act again
        // on what comes back to it.
        for (ChannelModel *to : models) {
            QObject::connect(from, &ChannelModel::event_ChannelStarted, to,
                             &ChannelModel::onMasterStarted);
            QObject::connect(from, &ChannelModel::event_ChannelStopped, to,
                             &ChannelModel::onMasterStopped);
        }
    }
    // 0 and 1 are each other's slaves; 2 is its own.
    const QList<QPair<ChannelModel *, int>> masters{{a.get(), 1}, {b.get(), 0}, {c.get(), 2}};
    for (const auto &m : masters) {
        feed(*m.first, AdsController::SlaveToChannel, m.second);
        feed(*m.first, AdsController::IsSlave, true);
    }
    QSignalSpy startedA(a.get(), &ChannelModel::event_ChannelStarted);
    QSignalSpy startedB(b.get(), &ChannelModel::event_ChannelStarted);
    QSignalSpy startedC(c.get(), &ChannelModel::event_ChannelStarted);
    // Starting a makes b start as its slave, and b's own signal then reaches a, which is b's slave
    // in turn. A model that is already running has to ignore it, or the two would go on starting
    // each other. c, set as its own master, meets the same case within one model.
    a->onRecordStartButtonClicked();
    c->onRecordStartButtonClicked();
    QCOMPARE(startedA.count(), 1);
    QCOMPARE(startedB.count(), 1);
    QCOMPARE(startedC.count(), 1);
    QVERIFY(a->isRunning() && b->isRunning() && c->isRunning());
    // Channel 1 was started by the relay and not by its button; its setting is stored all the
    // same, so it would resume recording after a restart.
    QVERIFY(SettingsStore::instance().recorderStart(1));

    QSignalSpy stoppedA(a.get(), &ChannelModel::event_ChannelStopped);
    QSignalSpy stoppedB(b.get(), &ChannelModel::event_ChannelStopped);
    // Stopping from the other side of the pair has to end in the same way, with one signal from
    // each. c follows neither a nor b and goes on recording.
    b->onRecordStopButtonClicked();
    QCOMPARE(stoppedA.count(), 1);
    QCOMPARE(stoppedB.count(), 1);
    QVERIFY(!a->isRunning() && !b->isRunning() && c->isRunning());
    QVERIFY(!SettingsStore::instance().recorderStart(0));
}

void TestChannelModel::recorderIgnoresRunning()
{
    PanelRig rig;
    SettingsStore::instance().setRecorderOnly(true);
    // Recording since before this start of the station (the setting's default).
    auto model = rig.model(Ch);
    QVERIFY(model->isRunning());
    // The model is built already running, and building it stores one running temperature point
    // without any report from the controller.
    QCOMPARE(rig.count(QStringLiteral("point"), Ch, QStringLiteral("type=0 AND is_running=1")),
             1);
    QVERIFY(model->view().statusText.startsWith(QLatin1String("Recorder Only, Running")));
    // The controller runs nothing for a recorder.
    feed(*model, AdsController::Running, false);
    model->onDataReady();
    QVERIFY(model->isRunning());
    QCOMPARE(rig.count(QStringLiteral("point"), Ch, QStringLiteral("is_running=0")), 0);
    QVERIFY(!model->view().pause.visible && !model->view().resume.visible);
    // The set point and the current belong to controlling a channel, so a recorder hides both
    // displays along with pause and resume.
    QVERIFY(!model->view().setPoint.visible && !model->view().current.visible);
}

// The test class is declared in a .cpp file, so its generated meta-object code has to be included
// here, after the class; without it the program does not link.
QTEST_MAIN(TestChannelModel)
#include "tst_channelmodel.moc"
