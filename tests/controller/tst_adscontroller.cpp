// The controller model against plc-sim over real sockets: life cycle, getters, the polling
// cycle with its signals and request order, fault reading, failures and reconnection.

#include <QtTest>

#include <memory>

#include "controller/adscontroller.h"
#include "storage/settingsstore.h"
#include "tests/support/livecontroller.h"
#include "tests/support/plcsim.h"
#include "tests/support/workingfolder.h"

namespace {

// The suffix may itself hold dots or an index: ch(3, "Recipe.Current_Step") gives
// GVL_Heating.Ch[3].Recipe.Current_Step.
QString ch(int channel, const char *suffix)
{
    return QStringLiteral("GVL_Heating.Ch[%1].%2").arg(channel).arg(QLatin1String(suffix));
}

QString sys(const char *suffix)
{
    return QStringLiteral("GVL_System.") + QLatin1String(suffix);
}

// The names of the "read <name> <len>" lines of the simulator's log, oldest first.
QStringList readNames(const QStringList &log)
{
    QStringList names;
    for (const QString &line : log) {
        const QStringList parts = line.split(QLatin1Char(' '));
        // Lines of another kind, such as writes, are dropped; order and repeats are kept, because
        // the tests compare whole sequences and count how often a symbol was read.
        if (parts.size() >= 3 && parts.at(0) == QLatin1String("read"))
            names.append(parts.at(1));
    }
    return names;
}

// Recipe transfers belong to their own tests; the polling order here leaves them out.
QStringList withoutRecipeReads(const QStringList &names)
{
    QStringList kept;
    for (const QString &name : names) {
        // Current_Step lies under .Recipe. as well but is kept, so its place among the channel
        // variables is still compared.
        if (!name.contains(QLatin1String(".Recipe."))
            || name.endsWith(QLatin1String("Current_Step")))
            kept.append(name);
    }
    return kept;
}

// All variables of channel 0 come before those of channel 1, in the order of channelVariables().
// cycleReadOrder compares this list with the log position by position, so the nesting of the loops
// matters.
QStringList channelVariableNames(int channels)
{
    QStringList names;
    for (int c = 0; c < channels; ++c) {
        for (AdsController::Variable var : AdsController::channelVariables())
            names.append(AdsController::channelVariableName(var, c));
    }
    return names;
}

// One displayed temperature per polled channel, not per configured thermocouple: with 2 channels
// and 24 thermocouples the cycle reads two of them.
QStringList thermocoupleNames(int channels)
{
    QStringList names;
    for (int t = 0; t < channels; ++t)
        names.append(AdsController::channelVariableName(AdsController::Display_Temp, t));
    return names;
}

// Where a changed value belongs: its channel (thermocouples from 100 on) and its variable.
QPair<int, int> valueKey(const SignalRecord &r)
{
    // Channel numbers stay below 24, so the offset keeps the two kinds apart: channel 1 has key 1,
    // thermocouple 1 has key 101, even for the same variable.
    const int offset = r.name == QLatin1String("channelTCVariableChanged") ? 100 : 0;
    return {r.arg<int>(0) + offset, int(r.arg<AdsController::Variable>(1))};
}

// The flags that a recorder-only controller must leave unread. The last row of channelFaults_data
// takes the whole list as its neverRead column.
const QStringList FaultSettingFlags = {
    "Fault_Thermocouple_Loose", "Fault_Contactor_Stuck_On", "Fault_Heating_Pad_Burnt",
    "Fault_Temperature_Tolerance_Upper_Ramp", "Fault_Temperature_Tolerance_Lower_Ramp",
    "Fault_Temperature_Tolerance_Upper_Hold", "Fault_Temperature_Tolerance_Lower_Hold",
    "Fault_Sudden_Temp_Drop", "Fault_No_Current_Output", "Fault_Redundant_TC_Discrepancy",
    "Fault_Sudden_Power_Change",
};

} // namespace

// Each test that needs a link builds a controller and a simulator of its own through startIdle(),
// so no connection state passes from one test to the next. What they do share is the SettingsStore
// singleton, which init() puts back, and the working folder. Qt Test pairs a function with its
// _data function by name and runs it once per row.
class TestAdsController : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase() once before the first test, init() before each test function
    // and data row, and cleanupTestCase() once at the end.
    void initTestCase();
    void cleanupTestCase();
    void init();

    // life cycle and getters
    void channelCountArgument_data();
    void channelCountArgument();
    void gettersBeforeAnyRead();
    void openWithEmptyAddressDisconnects();
    void getterValues_data();
    void getterValues();
    void peerAddressAndNetId_data();
    void peerAddressAndNetId();

    // the polling cycle
    void firstCycleSignalOrder();
    void cycleReadOrder();
    void refreshStartsANewFirstCycle();
    void reportedCounts_data();
    void reportedCounts();
    void modeReading_data();
    void modeReading();
    void channelFaults_data();
    void channelFaults();
    void systemFaults_data();
    void systemFaults();

    // failures
    void failedReadClosesLink_data();
    void failedReadClosesLink();
    void reconnectAfterDrop();
    void reopenIsPaced();
    void closeCancelsDeferredOpen();
    void oneStepChainAfterReopenAndRefresh();
    void overTemperatureLimits();
    void writeWhileDownIsRecorded();

    // every catalogued variable on the wire
    void everyVariableOnTheWire();

private:
    // A controller with a simulator of its own, started without a link; short request
    // timeouts keep the failure tests quick. Null (with a warning) when it did not start.
    std::unique_ptr<LiveController> startIdle(int channels, int tcCount,
                                              const QStringList &simArgs = {"--channels",
                                                                            "2"});
    bool openAndWaitReady(LiveController &live);

    // Held from initTestCase() to cleanupTestCase(), since the settings are used by the tests in
    // between.
    std::unique_ptr<WorkingFolder> m_folder;
};

void TestAdsController::initTestCase()
{
    // The settings file lives in the working directory.
    m_folder = std::make_unique<WorkingFolder>();
    // A failed check here makes Qt Test skip the test functions, so none of them runs without the
    // folder.
    QVERIFY(m_folder->isValid());
}

void TestAdsController::cleanupTestCase()
{
    m_folder.reset();
}

// The store outlives a single test, so a setting changed by one would reach the next:
// gettersBeforeAnyRead leaves recorder-only on, overTemperatureLimits leaves Torrak on, and rows
// of channelFaults switch ignore flags on. A test that changes a further setting needs its reset
// added here.
void TestAdsController::init()
{
    SettingsStore &settings = SettingsStore::instance();
    settings.setRecorderOnly(false);
    settings.setTorrak(false);
    settings.setFaultIgnoreTCLoose(false);
    settings.setFaultIgnoreCTRStuckOnLoose(false);
    settings.setFaultIgnorePadBurnt(false);
    settings.setFaultIgnoreTempTollerance(false);
    settings.setFaultIgnoreTempDrop(false);
    settings.setFaultIgnoreNoCurrent(false);
    settings.setFaultIgnoreTCDiscrepancy(false);
    settings.setFaultIgnoreStrangePowerUsage(false);
}

// The channel count in simArgs is separate from the controller's own; the default of 2 fits
// callers that ask for two channels, and the others pass a matching argument. Settings that the
// controller should start with have to be made before this call.
std::unique_ptr<LiveController> TestAdsController::startIdle(int channels, int tcCount,
                                                             const QStringList &simArgs)
{
    auto live = std::make_unique<LiveController>(simArgs, channels, tcCount);
    live->setRequestTimeout(500);
    QString why;
    if (!live->startIdle(&why)) {
        qWarning() << "the controller did not start:" << why;
        // Callers check the pointer with QVERIFY before they use it, which ends the test there.
        return nullptr;
    }
    return live;
}

bool TestAdsController::openAndWaitReady(LiveController &live)
{
    // The count is taken before the open, and the wait is for one more. With one dataReady already
    // recorded it waits for the second, so an old record cannot end the wait early.
    const int before = live.count("dataReady");
    live.open(live.sim().address());
    return live.waitFor("dataReady", before + 1, 5000);
}

// ---- life cycle and getters ----

void TestAdsController::channelCountArgument_data()
{
    QTest::addColumn<int>("argument");
    QTest::addColumn<int>("count");
    // The rows cover both ends of the range: 0 and -3 fall back to 6 channels, 10 is taken as it
    // is, and 30 is cut to 24.
    QTest::newRow("zero keeps 6") << 0 << 6;
    QTest::newRow("negative keeps 6") << -3 << 6;
    QTest::newRow("ten") << 10 << 10;
    QTest::newRow("above the station's 24") << 30 << 24;
}

void TestAdsController::channelCountArgument()
{
    QFETCH(int, argument);
    QFETCH(int, count);
    // Built in the test thread without initialize() or a link, so the getters can only answer from
    // their starting state.
    AdsController controller(argument, 8);
    QCOMPARE(controller.numChannels(), count);
    QCOMPARE(controller.tcCount(), 8);
    // One cache entry per channel: the last channel has a (still invalid) entry, the next
    // none; neither may be touched out of range.
    QVERIFY(!controller.channelValue(count - 1, AdsController::Running).isValid());
    // With 10 channels this asks for index 10, one past the last valid index 9. An invalid
    // QVariant is the answer both for an empty entry and for an index out of range.
    QVERIFY(!controller.channelValue(count, AdsController::Running).isValid());
    QVERIFY(!controller.channelValue(-1, AdsController::Running).isValid());
}

void TestAdsController::gettersBeforeAnyRead()
{
    AdsController controller(4, 4);
    QCOMPARE(controller.channelMode(0), Automatic);
    // A channel number out of range gives the same default as a channel that has not been read.
    QCOMPARE(controller.channelMode(99), Automatic);
    QVERIFY(controller.isFahrenheit());
    QVERIFY(controller.slaveChannels(0).isEmpty());
    // With no slaves known, all four channels count as independent.
    QCOMPARE(controller.nonSlaveChannels(), QList<int>({0, 1, 2, 3}));
    // The scaling starts at 1 and not at 0, which agrees with the lower limit that the scaling
    // rows of getterValues_data check.
    QCOMPARE(controller.powerOutputScaling(0), 1);
    QCOMPARE(controller.percentageTimerPercent(0), 0);
    QVERIFY(!controller.isDataReady());
    QVERIFY(controller.failedVariables().isEmpty());
    // Machine mode is off: no read, 0.
    QCOMPARE(controller.overTempMaxDuration(), 0);
    QCOMPARE(controller.overTempMaxValue(), 0.0);

    CycleParams params;
    // Both fields start with values that differ from the defaults, to show which of them the call
    // overwrites: the slaves stay {3, 5}, while ct_load goes from 7.0 to 0.0.
    params.slaves = {3, 5};
    params.ct_load = 7.0;
    controller.fillCycleParams(params);
    QCOMPARE(params.slaves, QList<int>({3, 5}));
    QCOMPARE(params.ct_load, 0.0);

    // Recorder-only operation takes the running state from the settings, default true.
    SettingsStore::instance().setRecorderOnly(true);
    AdsController recorder(4, 4);
    QVERIFY(recorder.isRunning(2));
    // The first controller was built before the setting changed and still reports its channel as
    // not running.
    QVERIFY(!controller.isRunning(2));
}

void TestAdsController::openWithEmptyAddressDisconnects()
{
    auto live = startIdle(2, 2);
    QVERIFY(live);
    live->open(QString());
    QVERIFY(live->waitFor("disconnected", 1, 2000));
    QCOMPARE(live->count("connected"), 0);
    // The records are not cleared in between, so the wait below is for a total of 2: one
    // disconnected from the empty address and one from this text, which holds no usable address.
    live->open(QStringLiteral("no.address.at.all"));
    QVERIFY(live->waitFor("disconnected", 2, 4000));
    QCOMPARE(live->count("connected"), 0);
}

// The value is the text handed to the simulator, the getter a key that getterValues() turns into a
// call, and expected the result after rounding and limiting. A new key needs a branch there too.
void TestAdsController::getterValues_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("getter");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QVariant>("expected");

    // Fixes the column order in one place; the fields must be streamed in the order in which the
    // columns were added.
    const auto row = [](const char *name, const QString &symbol, const char *value,
                        const char *getter, int channel, const QVariant &expected) {
        QTest::newRow(name) << symbol << QString::fromLatin1(value) << QString::fromLatin1(getter)
                            << channel << expected;
    };
    // The scaling is rounded and then held within 1 to 100: 0.4 would round to 0 and is lifted to
    // 1, 1.5 gives 2, 57.5 gives 58 and 250 is cut to 100.
    row("scaling 0.4 -> 1", ch(0, "Power_Output_Scaling"), "0.4", "scaling", 0, 1);
    row("scaling 1.5 -> 2", ch(1, "Power_Output_Scaling"), "1.5", "scaling", 1, 2);
    row("scaling 57.5 -> 58", ch(2, "Power_Output_Scaling"), "57.5", "scaling", 2, 58);
    row("scaling 250 -> 100", ch(3, "Power_Output_Scaling"), "250", "scaling", 3, 100);
    // The percentage may be 0, unlike the scaling: -3 is lifted to 0, 49.5 rounds to 50 and 150 is
    // cut to 100.
    row("percent -3 -> 0", ch(0, "Percentage_Timer_Percent"), "-3", "percent", 0, 0);
    row("percent 49.5 -> 50", ch(1, "Percentage_Timer_Percent"), "49.5", "percent", 1, 50);
    row("percent 150 -> 100", ch(2, "Percentage_Timer_Percent"), "150", "percent", 2, 100);
    // A half goes towards the larger number, also below zero: -2.5 gives -2, where rounding away
    // from zero would give -3. Tolerances may be negative, so no lower limit of 0 applies.
    row("lower hold -2.5 -> -2", ch(0, "Temperature_Tolerance_Lower_Hold"), "-2.5", "lowerHold",
        0, -2);
    row("upper ramp 24.5 -> 25", ch(1, "Temperature_Tolerance_Upper_Ramp"), "24.5", "upperRamp",
        1, 25);
    row("name", ch(2, "Channel_Name"), "Furnace east", "name", 2, QStringLiteral("Furnace east"));
    row("celsius", sys("Sys_Use_Fahrenheit"), "false", "fahrenheit", 0, false);
    row("code version", sys("PLC_Code_Version"), "v9.1", "codeVersion", 0,
        QStringLiteral("v9.1"));
    row("current step", ch(3, "Recipe.Current_Step"), "4", "step", 3, 4);
}

void TestAdsController::getterValues()
{
    QFETCH(QString, symbol);
    QFETCH(QString, value);
    QFETCH(QString, getter);
    QFETCH(int, channel);
    QFETCH(QVariant, expected);

    // Four channels, because the rows address channels 0 to 3.
    auto live = startIdle(4, 24, {"--channels", "4"});
    QVERIFY(live);
    PlcSim &sim = live->sim();
    // Set before the link opens, so the first cycle already reads this value and the getter can be
    // asked as soon as dataReady has come.
    QVERIFY2(sim.set(symbol, value), qPrintable(symbol));
    QVERIFY(openAndWaitReady(*live));
    const AdsController *c = live->controller();
    // Stays invalid when the key matches no branch, so a misspelt getter fails the comparison
    // instead of passing unnoticed.
    QVariant actual;
    if (getter == "scaling")
        actual = c->powerOutputScaling(channel);
    else if (getter == "percent")
        actual = c->percentageTimerPercent(channel);
    else if (getter == "lowerHold")
        actual = c->lowerHoldTolerance(channel);
    else if (getter == "upperRamp")
        actual = c->upperRampTolerance(channel);
    else if (getter == "name")
        actual = c->channelName(channel);
    else if (getter == "fahrenheit")
        actual = c->isFahrenheit();
    else if (getter == "codeVersion")
        actual = c->plcCodeVersion();
    else if (getter == "step")
        actual = c->currentStep(channel);
    QCOMPARE(actual, expected);
}

void TestAdsController::peerAddressAndNetId_data()
{
    // %1 is the simulator's last address byte.
    QTest::addColumn<QString>("text");
    QTest::newRow("dotted address") << "127.0.0.%1";
    QTest::newRow("a part above 255 is skipped") << "127.0.0.300.%1";
    QTest::newRow("an empty part is skipped") << "127..0.0.%1";
}

void TestAdsController::peerAddressAndNetId()
{
    QFETCH(QString, text);
    auto live = startIdle(2, 24);
    QVERIFY(live);
    PlcSim &sim = live->sim();
    // Counts by hand, as openAndWaitReady() would open the simulator's plain address and not the
    // text of the row.
    const int before = live->count("dataReady");
    live->open(text.arg(sim.lastOctet()));
    QVERIFY(live->waitFor("dataReady", before + 1, 5000));
    QStringList peer;
    QVERIFY(sim.command("peer", &peer));
    // The net id on the wire has six parts, the four of the IP address followed by 1.1, whereas
    // netIdString() returns the four alone.
    QVERIFY2(peer.contains(QStringLiteral("target_netid %1.1.1").arg(sim.address())),
             qPrintable(peer.join('|')));
    QVERIFY2(peer.contains(QStringLiteral("target_port 851")), qPrintable(peer.join('|')));
    QCOMPARE(live->controller()->netIdString(), sim.address());
}

// ---- the polling cycle ----

void TestAdsController::firstCycleSignalOrder()
{
    auto live = startIdle(2, 24);
    QVERIFY(live);
    PlcSim &sim = live->sim();
    QVERIFY(openAndWaitReady(*live));
    const QList<SignalRecord> &records = live->records();

    // The order is checked from both ends: nothing may be signalled before connected, and nothing
    // may follow dataReady within the first cycle.
    QCOMPARE(records.first().name, QStringLiteral("connected"));
    QCOMPARE(records.last().name, QStringLiteral("dataReady"));
    QCOMPARE(live->count("connected"), 1);
    QCOMPARE(live->count("dataReady"), 1);
    QCOMPARE(live->count("disconnected"), 0);
    QCOMPARE(live->count("recipeChanged"), 2);
    QCOMPARE(live->count("channelModeChanged"), 2);
    QCOMPARE(live->count("systemFaultsChanged"), 1);
    // 39 values for each of the two channels, 78 in all. refreshStartsANewFirstCycle uses the same
    // figure, so a change to the set of signalled variables touches both places.
    QCOMPARE(live->count("channelVariableChanged"), 2 * 39);
    // The two thermocouple counts differ on purpose: temperatures follow the 2 polled channels,
    // the assignments follow the 24 configured thermocouples.
    QCOMPARE(live->count("channelTCVariableChanged"), 2);
    QCOMPARE(live->count("TCassingChanged"), 24);

    // Phase order: recipes before modes before channel variables before thermocouples.
    const int lastRecipe = live->indexOf("recipeChanged", live->indexOf("recipeChanged") + 1);
    // There are exactly two recipeChanged records, so the search that starts behind the first one
    // finds the last. Both recipes must therefore precede the first mode.
    QVERIFY(lastRecipe < live->indexOf("channelModeChanged"));
    QVERIFY(live->indexOf("systemFaultsChanged") < live->indexOf("channelVariableChanged"));
    QVERIFY(live->named("channelVariableChanged").last().args.at(0).toInt() == 1);
    QVERIFY(live->indexOf("channelTCVariableChanged") > live->indexOf("channelVariableChanged"));
    QCOMPARE(live->named("recipeChanged").at(0).args.at(0).toInt(), 0);
    QCOMPARE(live->named("recipeChanged").at(1).args.at(0).toInt(), 1);

    // The second cycle emits nothing but values that really changed (the simulated PLC
    // moves some of them by itself).
    QMap<QPair<int, int>, QVariant> last;
    // Keeps the latest value per channel and variable. It has to be filled before the records are
    // cleared, as the later records are judged against it.
    for (const SignalRecord &r : records) {
        if (r.name == "channelVariableChanged" || r.name == "channelTCVariableChanged")
            last[valueKey(r)] = r.args.at(2);
    }
    live->clearRecords();
    sim.clearLog();
    // The displayed temperature of thermocouple 1 is the last read of a cycle with two channels,
    // so its appearance in the cleared log means that the next cycle has got to its end.
    QVERIFY(live->waitUntil(
        [&]() {
            return readNames(sim.log()).contains(
                AdsController::channelVariableName(AdsController::Display_Temp, 1));
        },
        4000));
    // The log line can show up before the signal for that read has been delivered here; the extra
    // wait gives it time to arrive.
    QTest::qWait(50);
    for (const SignalRecord &r : live->records()) {
        QVERIFY2(r.name == "channelVariableChanged" || r.name == "channelTCVariableChanged",
                 qPrintable(r.name));
        const QPair<int, int> key = valueKey(r);
        // The comparison is with the value signalled just before, not with the first one: 20, 21,
        // 20 passes, while 20, 20 fails at the second record.
        QVERIFY2(last.value(key) != r.args.at(2), qPrintable(r.args.at(2).toString()));
        // Brings the map up to date, so a further change of the same variable is measured from
        // here.
        last[key] = r.args.at(2);
    }
}

void TestAdsController::cycleReadOrder()
{
    auto live = startIdle(2, 24);
    QVERIFY(live);
    PlcSim &sim = live->sim();
    sim.clearLog();
    QVERIFY(openAndWaitReady(*live));

    // The expected list follows the phases: system variables, then modes and faults, then channel
    // values, then thermocouples.
    QStringList firstCycle;
    for (AdsController::Variable var : AdsController::systemVariables())
        firstCycle.append(AdsController::systemVariableName(var));
    // In a cycle that reads the faults, the system flag comes first and then the mode and the
    // fault flag channel by channel. Only Mode_Automatic is read, as it is set in the simulator
    // and the search for the mode ends there.
    const QStringList evenModesAndFaults = {
        sys("bSysFaulted"),
        ch(0, "Mode_Automatic"), ch(0, "Faulted"),
        ch(1, "Mode_Automatic"), ch(1, "Faulted"),
    };
    const QStringList oddModes = {ch(0, "Mode_Automatic"), ch(1, "Mode_Automatic")};
    const QStringList values = channelVariableNames(2) + thermocoupleNames(2);
    firstCycle += evenModesAndFaults + values;
    // The first cycle also transfers the recipes, so those reads are filtered out here. The
    // comparison of the later cycles uses the unfiltered log and would catch a recipe read.
    QCOMPARE(withoutRecipeReads(readNames(sim.log())), firstCycle);

    // Cycle 1 reads the modes only, cycle 2 the faults again; no phase 0 or 1.
    sim.clearLog();
    const QStringList expected = oddModes + values + evenModesAndFaults + values;
    // Waits for at least two whole cycles. A third may have begun by then, which is why the
    // comparison below cuts the log to the expected length.
    QVERIFY(live->waitUntil([&]() { return readNames(sim.log()).size() >= expected.size(); },
                            5000));
    QCOMPARE(readNames(sim.log()).mid(0, expected.size()), expected);
}

void TestAdsController::refreshStartsANewFirstCycle()
{
    auto live = startIdle(2, 24);
    QVERIFY(live);
    QVERIFY(openAndWaitReady(*live));
    // Cleared before the refresh, so that the first record checked below comes from the new cycle
    // and not from the opening of the link.
    live->clearRecords();
    // Called straight from the test thread. The ready flag must be down as soon as the call
    // returns, without waiting for the controller thread to take its next step.
    live->controller()->refresh();
    QVERIFY(!live->controller()->isDataReady());
    QVERIFY(live->waitFor("dataReady", 1, 5000));
    // A refresh signals connected again at the start of its cycle, so a listener sees the same
    // sequence as after an open.
    QCOMPARE(live->records().first().name, QStringLiteral("connected"));
    QCOMPARE(live->count("connected"), 1);
    // The reset empties the per-channel caches, so every value comes again; the system
    // values survive it and signal nothing.
    QCOMPARE(live->count("channelVariableChanged"), 2 * 39);
    QCOMPARE(live->count("channelModeChanged"), 2);
    QCOMPARE(live->count("systemFaultsChanged"), 1);
    QCOMPARE(live->count("recipeChanged"), 2);
    // Up to four system values may have changed by themselves in the meantime; more would mean
    // that values were signalled again without a change.
    QVERIFY(live->count("systemVariableChanged") < 5);
}

// Each row sets one count symbol to a value other than the configured one. The reported number and
// the number of channels polled are separate columns, because a changed thermocouple count leaves
// the channels alone: 12 thermocouples are reported while 2 channels are polled.
void TestAdsController::reportedCounts_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("configuredChannels");
    QTest::addColumn<int>("configuredTcs");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<int>("reported");
    QTest::addColumn<int>("channelsPolled");

    QTest::newRow("channels 4 against 6")
        << sys("Num_Channels") << "4" << 6 << 24 << "channelsNumberChanged" << 4 << 4;
    QTest::newRow("thermocouples 12 against 8")
        << sys("Num_Thermocouples") << "12" << 2 << 8 << "TCcountChanged" << 12 << 2;
    // 65535 is the largest value of a 16-bit count. It is cut to 24 before it is signalled, so a
    // listener gets 24 as well.
    QTest::newRow("channels 0xFFFF capped at 24")
        << sys("Num_Channels") << "65535" << 2 << 24 << "channelsNumberChanged" << 24 << 24;
    QTest::newRow("thermocouples 0xFFFF capped at 24")
        << sys("Num_Thermocouples") << "65535" << 2 << 8 << "TCcountChanged" << 24 << 2;
    // An empty signal name stands for a row in which neither count signal may come; the reported
    // column is then not looked at.
    QTest::newRow("channels 0 ignored")
        << sys("Num_Channels") << "0" << 3 << 24 << "" << 0 << 3;
}

void TestAdsController::reportedCounts()
{
    QFETCH(QString, symbol);
    QFETCH(QString, value);
    QFETCH(int, configuredChannels);
    QFETCH(int, configuredTcs);
    QFETCH(QString, signal);
    QFETCH(int, reported);
    QFETCH(int, channelsPolled);

    // The simulator starts with the configured number of channels and the count symbol is
    // overwritten afterwards, so only the reported number disagrees.
    auto live = startIdle(configuredChannels, configuredTcs,
                          {"--channels", QString::number(configuredChannels)});
    QVERIFY(live);
    PlcSim &sim = live->sim();
    QVERIFY(sim.set(symbol, value));
    sim.clearLog();
    QVERIFY(openAndWaitReady(*live));

    if (signal.isEmpty()) {
        QCOMPARE(live->count("channelsNumberChanged") + live->count("TCcountChanged"), 0);
    } else {
        QCOMPARE(live->count(signal), 1);
        QCOMPARE(live->named(signal).first().args.at(0).toInt(), reported);
        // A listener has to know the new count before it is told that the data are complete.
        QVERIFY(live->indexOf(signal) < live->indexOf("dataReady"));
    }
    QCOMPARE(live->controller()->numChannels(), channelsPolled);
    // The new count is taken up within the running first cycle: there is no second connected and
    // no second dataReady.
    QCOMPARE(live->count("connected"), 1);
    QCOMPARE(live->count("dataReady"), 1);

    const QStringList names = readNames(sim.log());
    const QString lastChannel = ch(channelsPolled - 1, "Running");
    // Checks the limit from both sides. With 4 channels polled, Ch[3].Running must have been read,
    // while Ch[4].Running must not appear.
    QVERIFY2(names.contains(lastChannel), qPrintable(lastChannel));
    QVERIFY(!names.contains(ch(channelsPolled, "Running")));
    // A changed count resets the caches and goes on with the next item, so the count
    // symbol read before the reset is read once more.
    const int expectedReads = signal == "TCcountChanged" ? 2 : 1;
    QCOMPARE(names.count(sys("Num_Thermocouples")), expectedReads);
}

void TestAdsController::modeReading_data()
{
    // The before settings are made ahead of the open and seen by the first cycle; the after
    // settings are made once dataReady has come. An entry is a symbol suffix and a value with one
    // space between them.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("linkDrops");

    // Mode_Automatic has to be switched off as well, because it is the first flag looked at while
    // no mode is known and would otherwise win.
    QTest::newRow("manual") << QStringList{"Mode_Automatic false", "Mode_Manual true"}
                            << QStringList{} << int(Manual) << false;
    QTest::newRow("percentage timer")
        << QStringList{"Mode_Automatic false", "Mode_Percentage_Timer true"} << QStringList{}
        << int(PercentageTimer) << false;
    // Mode_Manual stays true when Mode_Automatic is set too. The mode found first is looked at
    // first from then on, so the channel remains in manual.
    QTest::newRow("cached manual wins over automatic")
        << QStringList{"Mode_Automatic false", "Mode_Manual true"}
        << QStringList{"Mode_Automatic true"} << int(Manual) << false;
    // The link is up in automatic first, then the only set flag is taken away. The mode column has
    // no part in this row, as the test returns once the link has dropped.
    QTest::newRow("no flag set is a failed read")
        << QStringList{} << QStringList{"Mode_Automatic false"} << int(Automatic) << true;
}

void TestAdsController::modeReading()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, mode);
    QFETCH(bool, linkDrops);

    auto live = startIdle(1, 24, {"--channels", "1"});
    QVERIFY(live);
    PlcSim &sim = live->sim();
    // QVERIFY returns from the lambda only, so after a failed setting the test function runs on,
    // though Qt Test has already marked the test as failed.
    auto apply = [&](const QStringList &settings) {
        for (const QString &s : settings) {
            const QStringList parts = s.split(' ');
            QVERIFY(sim.set(ch(0, qPrintable(parts.at(0))), parts.at(1)));
        }
    };
    apply(before);
    QVERIFY(openAndWaitReady(*live));
    // Drops the channelModeChanged of the first cycle, so the count of 0 below concerns later
    // cycles alone.
    live->clearRecords();
    apply(after);
    if (linkDrops) {
        QVERIFY(live->waitFor("disconnected", 1, 4000));
        return;
    }
    // One more cycle: the mode must stay as it was first read.
    sim.clearLog();
    // Running is read in the phase after the modes, so once it appears in the cleared log the mode
    // has been read again.
    QVERIFY(live->waitUntil([&]() { return readNames(sim.log()).contains(ch(0, "Running")); },
                            5000));
    QCOMPARE(live->count("disconnected"), 0);
    QCOMPARE(live->count("channelModeChanged"), 0);
    QCOMPARE(int(live->controller()->channelMode(0)), mode);
}

void TestAdsController::channelFaults_data()
{
    // The flags are set on channel 1, faults holds the codes expected in the signal, and neverRead
    // names flags that may not even be requested. thenClear adds a second part in which Faulted
    // goes back to false.
    QTest::addColumn<QStringList>("flagsSet");
    QTest::addColumn<QString>("ignoreSetting");
    QTest::addColumn<bool>("recorderOnly");
    QTest::addColumn<QVector<int>>("faults");
    QTest::addColumn<QStringList>("neverRead");
    QTest::addColumn<bool>("thenClear");

    const QStringList all = {"Fault_Thermocouple_Unplugged", "Fault_Thermocouple_Loose",
                             "Fault_Sudden_Temp_Drop", "Fault_Shunt_Tripped",
                             "Fault_One_of_TCs_Open"};
    // The codes keep the order in which the flags are read: 1, 19, 10, neither sorted nor in the
    // order in which the row sets the flags.
    QTest::newRow("flag order, not code order")
        << QStringList{"Fault_Shunt_Tripped", "Fault_No_Current_Output",
                       "Fault_Thermocouple_Unplugged"}
        << QString() << false << QVector<int>{1, 19, 10} << QStringList{} << true;
    // Five flags are set and one is ignored, which leaves four codes: 1, 9, 19 and 25.
    QTest::newRow("TC loose ignored")
        << all << "TCLoose" << false << QVector<int>{1, 9, 19, 25}
        << QStringList{"Fault_Thermocouple_Loose"} << false;
    // One setting covers all four tolerance flags, for ramp and hold, upper and lower. Of the two
    // flags set here only the burnt pad remains, with code 4.
    QTest::newRow("tolerances ignored")
        << QStringList{"Fault_Temperature_Tolerance_Lower_Hold", "Fault_Heating_Pad_Burnt"}
        << "TempTollerance" << false << QVector<int>{4}
        << QStringList{"Fault_Temperature_Tolerance_Upper_Ramp",
                       "Fault_Temperature_Tolerance_Lower_Ramp",
                       "Fault_Temperature_Tolerance_Upper_Hold",
                       "Fault_Temperature_Tolerance_Lower_Hold"}
        << false;
    // From the same five flags the loose thermocouple and the sudden temperature drop fall away,
    // as both have an ignore setting; 1, 19 and 25 remain. No ignore setting is switched on here,
    // so recorder-only alone must have this effect.
    QTest::newRow("recorder only skips every flag with a setting")
        << all << QString() << true << QVector<int>{1, 19, 25} << FaultSettingFlags << false;
}

void TestAdsController::channelFaults()
{
    QFETCH(QStringList, flagsSet);
    QFETCH(QString, ignoreSetting);
    QFETCH(bool, recorderOnly);
    QFETCH(QVector<int>, faults);
    QFETCH(QStringList, neverRead);
    QFETCH(bool, thenClear);

    SettingsStore &settings = SettingsStore::instance();
    // Made before the controller is built, so the first fault reading already works with these
    // settings.
    settings.setRecorderOnly(recorderOnly);
    if (ignoreSetting == "TCLoose")
        settings.setFaultIgnoreTCLoose(true);
    else if (ignoreSetting == "TempTollerance")
        settings.setFaultIgnoreTempTollerance(true);

    auto live = startIdle(2, 24);
    QVERIFY(live);
    PlcSim &sim = live->sim();
    // Without Faulted the single flags would not be read, whatever their values.
    QVERIFY(sim.set(ch(1, "Faulted"), "true"));
    for (const QString &flag : flagsSet)
        QVERIFY(sim.set(ch(1, qPrintable(flag)), "true"));
    sim.clearLog();
    QVERIFY(openAndWaitReady(*live));

    QList<SignalRecord> changes = live->named("channelFaultsChanged");
    // One signal for two channels: channel 0 has no faults, and an empty list is not signalled
    // when nothing was reported before.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().args.at(0).toInt(), 1);
    QCOMPARE(changes.first().arg<QVector<int>>(1), faults);

    const QStringList names = readNames(sim.log());
    QVERIFY(names.contains(ch(1, "Fault_Thermocouple_Unplugged")));
    QVERIFY(names.contains(ch(1, "Fault_One_of_TCs_Open")));
    // A channel that is not faulted has no flag read at all.
    QVERIFY(!names.contains(ch(0, "Fault_Thermocouple_Unplugged")));
    // An ignored flag is left out of the requests themselves; taking its code out of the list
    // afterwards would not satisfy this.
    for (const QString &flag : neverRead)
        QVERIFY2(!names.contains(ch(1, qPrintable(flag))), qPrintable(flag));

    if (!thenClear)
        return;
    // Faulted goes false: the next fault cycle reports an empty list, once.
    QVERIFY(sim.set(ch(1, "Faulted"), "false"));
    // The count includes the signal checked above, so 2 stands for one new signal.
    QVERIFY(live->waitFor("channelFaultsChanged", 2, 5000));
    changes = live->named("channelFaultsChanged");
    QCOMPARE(changes.last().args.at(0).toInt(), 1);
    // The single flags are still true in the simulator. The list is empty because Faulted alone
    // decides whether they are looked at.
    QVERIFY(changes.last().arg<QVector<int>>(1).isEmpty());
}

void TestAdsController::systemFaults_data()
{
    // The mask has one bit per flag, joined by OR: 0x8002 has bits 15 and 1 set, and 0x6000 has
    // bits 14 and 13, two flags in both cases.
    QTest::addColumn<bool>("sysFaulted");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<int>("mask");
    QTest::newRow("EK1100 and HMI") << true
                                    << QStringList{"bSys_Comm_Loss_EK110", "bSys_HMI_disconnect"}
                                    << 0x8002;
    QTest::newRow("furnace and module 12")
        << true << QStringList{"b_Torrak_Over_Temp_Fault", "bSys_Comm_Loss_Mod12"} << 0x6000;
    // The flag is set, but the summary flag is not, so the mask stays 0.
    QTest::newRow("flags without bSysFaulted") << false
                                               << QStringList{"bSys_USB_Storage_Fault"} << 0;
}

void TestAdsController::systemFaults()
{
    QFETCH(bool, sysFaulted);
    QFETCH(QStringList, flags);
    QFETCH(int, mask);

    auto live = startIdle(1, 24, {"--channels", "1"});
    QVERIFY(live);
    PlcSim &sim = live->sim();
    QVERIFY(sim.set(sys("bSysFaulted"), sysFaulted ? "true" : "false"));
    for (const QString &flag : flags)
        QVERIFY(sim.set(sys(qPrintable(flag)), "true"));
    sim.clearLog();
    QVERIFY(openAndWaitReady(*live));
    // The first cycle signals the mask even when it is 0, so a listener gets a starting value in
    // the last row too.
    QCOMPARE(live->count("systemFaultsChanged"), 1);
    QCOMPARE(live->named("systemFaultsChanged").first().args.at(0).toInt(), mask);
    const QStringList names = readNames(sim.log());
    // The single flags are requested only while bSysFaulted is true, so the presence of this one
    // in the log has to match the summary flag.
    QCOMPARE(names.contains(sys("bSys_USB_Storage_Fault")), sysFaulted);
}

// ---- failures ----

void TestAdsController::failedReadClosesLink_data()
{
    // Each row makes one symbol fail, chosen so that every phase of the cycle is hit at least
    // once. Phase 2 has three rows, as it reads modes, channel faults and system faults.
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("backupRequest");
    QTest::addColumn<bool>("reopen");
    QTest::newRow("phase 0 system") << sys("PLC_Code_Version") << false << false;
    QTest::newRow("phase 1 recipe") << ch(1, "Recipe.Recipe_Name") << false << false;
    QTest::newRow("phase 2 mode") << ch(1, "Mode_Automatic") << false << false;
    QTest::newRow("phase 2 faults") << ch(1, "Faulted") << false << false;
    QTest::newRow("phase 2 system faults") << sys("bSysFaulted") << false << false;
    // The one row that goes on to open the link again; the others end after the failure has been
    // checked.
    QTest::newRow("phase 3 channel") << ch(1, "Channel_Name") << false << true;
    // This row places a backup request too, so that the cycle has a reason to read the array
    // element that is made to fail.
    QTest::newRow("phase 4 backup") << ch(0, "lr_arr_Set_Points[2]") << true << false;
    QTest::newRow("phase 5 thermocouple")
        << AdsController::channelVariableName(AdsController::Display_Temp, 1) << false << false;
}

void TestAdsController::failedReadClosesLink()
{
    QFETCH(QString, symbol);
    QFETCH(bool, backupRequest);
    QFETCH(bool, reopen);

    auto live = startIdle(2, 24);
    QVERIFY(live);
    PlcSim &sim = live->sim();
    QVERIFY(sim.command(QStringLiteral("fail %1 read").arg(symbol)));
    // Requested before the link exists, so the request is already waiting when the first cycle
    // reaches the backup phase.
    if (backupRequest)
        live->controller()->requestBackup(0, 1, 3, 10);
    live->open(sim.address());
    QVERIFY(live->waitFor("disconnected", 1, 5000));
    // dataReady belongs to a completed cycle, and a failed read ends the cycle before that, even
    // in the last phase.
    QCOMPARE(live->count("dataReady"), 0);
    QVERIFY(!live->controller()->isDataReady());
    // The failure is listed under the full symbol name, the same text that was given to the
    // simulator's fail command.
    QVERIFY2(live->controller()->failedVariables().contains(symbol),
             qPrintable(live->controller()->failedVariables().join(' ')));

    if (!reopen)
        return;
    // The next open starts again at phase 0.
    QVERIFY(sim.command("unfail *"));
    // Leaves only the records of the second link, so first() below must be its connected and the
    // disconnected count starts from 0.
    live->clearRecords();
    QVERIFY(openAndWaitReady(*live));
    QCOMPARE(live->records().first().name, QStringLiteral("connected"));
    QCOMPARE(live->count("disconnected"), 0);
    live->controller()->clearFailedVariables();
    QVERIFY(live->controller()->failedVariables().isEmpty());
}

void TestAdsController::reconnectAfterDrop()
{
    auto live = startIdle(2, 24);
    QVERIFY(live);
    PlcSim &sim = live->sim();
    QVERIFY(openAndWaitReady(*live));
    // The test itself asks the controller for nothing here, so the disconnected signal has to come
    // from the controller noticing the loss.
    QVERIFY(sim.command("drop"));
    QVERIFY(live->waitFor("disconnected", 1, 5000));
    QVERIFY(!live->controller()->isDataReady());
    live->clearRecords();
    // The records were just cleared, so the helper counts from 0 and waits for the first dataReady
    // of the new link.
    QVERIFY(openAndWaitReady(*live));
    QCOMPARE(live->records().first().name, QStringLiteral("connected"));
    QVERIFY(live->controller()->isDataReady());
}

void TestAdsController::reopenIsPaced()
{
    auto live = startIdle(2, 24);
    QVERIFY(live);
    PlcSim &sim = live->sim();
    QVERIFY(sim.command("refuse on"));
    // As the main window does: reopen at once on every disconnected.
    AdsController *controller = live->controller();
    // With live as the context object the connection ends when live is destroyed. The reopen is
    // queued, so it runs after the controller has finished the step that emitted the signal.
    QObject::connect(controller, &AdsController::disconnected, live.get(), [controller]() {
        QMetaObject::invokeMethod(controller, "openConnection", Qt::QueuedConnection);
    });
    live->open(sim.address());
    // At about one attempt a second, 2500 ms has room for roughly three. The limits of 2 and 6
    // below leave slack for a slow machine and for the close.
    QTest::qWait(2500);
    live->close();
    QVERIFY(live->count("disconnected") >= 2);
    // About one attempt a second; unpaced, the loop would make thousands.
    const int attempts = live->count("disconnected");
    QVERIFY2(attempts <= 6, qPrintable(QString::number(attempts)));
    QCOMPARE(live->count("connected"), 0);
}

void TestAdsController::closeCancelsDeferredOpen()
{
    auto live = startIdle(2, 24);
    QVERIFY(live);
    PlcSim &sim = live->sim();
    QVERIFY(sim.command("refuse on"));
    live->open(sim.address());
    QVERIFY(live->waitFor("disconnected", 1, 5000));
    // Right after a failure: this attempt is deferred, and the close cancels it.
    live->open(sim.address());
    live->close();
    // The first disconnected came from the refused attempt; the second comes after the close,
    // although the deferred attempt had not opened anything.
    QVERIFY(live->waitFor("disconnected", 2, 2000));
    QVERIFY(sim.command("refuse off"));
    // Longer than the delay of about a second. The simulator accepts connections again by now, so
    // an attempt that had survived the close would show up in the two counts below.
    QTest::qWait(1500);
    QCOMPARE(live->count("connected"), 0);
    QCOMPARE(sim.counters().value("requests"), 0);
}

void TestAdsController::oneStepChainAfterReopenAndRefresh()
{
    auto live = startIdle(1, 24, {"--channels", "1"});
    QVERIFY(live);
    PlcSim &sim = live->sim();
    QVERIFY(openAndWaitReady(*live));
    // Queued back to back, so each lands while a polling step is still queued.
    AdsController *controller = live->controller();
    // Three rounds of close, open, open and refresh. The second open and the refresh would be the
    // ones to start an additional chain of steps if an older one were not ended.
    for (int i = 0; i < 3; ++i) {
        QMetaObject::invokeMethod(controller, "closeConnection", Qt::QueuedConnection);
        QMetaObject::invokeMethod(controller, "openConnection", Qt::QueuedConnection);
        QMetaObject::invokeMethod(controller, "openConnection", Qt::QueuedConnection);
        QMetaObject::invokeMethod(controller, [controller]() { controller->refresh(); },
                                  Qt::QueuedConnection);
    }
    live->clearRecords();
    // The counts of 3 and 1 at the end run from the clear above, so they take in what the queued
    // calls signal during this wait.
    QVERIFY(live->waitFor("dataReady", 1, 8000));
    sim.clearLog();
    // A cycle has just ended and the 1000 ms pause begun. A second chain would not pause:
    // its steps would go on polling, cycle after cycle.
    QTest::qWait(700);
    // Running of channel 0 is read once per cycle, so its count is the number of cycles. In 700 ms
    // of a 1000 ms pause none is due, and one is tolerated.
    const int cycles = readNames(sim.log()).count(ch(0, "Running"));
    QVERIFY2(cycles <= 1, qPrintable(QString::number(cycles)));
    // One disconnected for each of the three closes. Only the last round gets as far as connected,
    // since the earlier ones are closed again first.
    QCOMPARE(live->count("disconnected"), 3);
    QCOMPARE(live->count("connected"), 1);
}

void TestAdsController::overTemperatureLimits()
{
    // The limits are read only in this machine mode; with it off the getters return 0 without a
    // request, as gettersBeforeAnyRead checks.
    SettingsStore::instance().setTorrak(true);
    auto live = startIdle(4, 24, {"--channels", "4"});
    QVERIFY(live);
    PlcSim &sim = live->sim();
    QVERIFY(sim.set(sys("st_Torrak_Controls.ui_OverTemp_Max_Dur"), "17"));
    QVERIFY(sim.set(sys("st_Torrak_Controls.lr_OverTemp_Max_Value"), "1234.5"));
    // No link yet: 0.
    QCOMPARE(live->controller()->overTempMaxDuration(), 0);
    QVERIFY(openAndWaitReady(*live));

    // From this (GUI) thread while the controller polls a first cycle (whose steps take the
    // controller's lock): the read runs in the controller thread, and the caller must not
    // hold that lock while it waits.
    live->clearRecords();
    live->controller()->refresh();
    // connected marks the start of the refreshed cycle, so the calls below fall into it and not
    // into the pause before it.
    QVERIFY(live->waitFor("connected", 1, 3000));
    do {
        QCOMPARE(live->controller()->overTempMaxDuration(), 17);
        QCOMPARE(live->controller()->overTempMaxValue(), 1234.5);
        // Lets the queued signals in. Without it dataReady would not be recorded and the loop
        // would not end.
        QCoreApplication::processEvents();
    } while (live->count("dataReady") == 0);
    // From the controller thread itself: read directly.
    int direct = 0;
    // A call that queued its read and waited would here wait for its own thread, so the getter has
    // to notice where it runs.
    QVERIFY(live->run([&]() { direct = live->controller()->overTempMaxDuration(); }));
    QCOMPARE(direct, 17);

    // A controller that stops answering: the caller gets 0 after a bounded wait.
    QVERIFY(sim.command("stall on"));
    // The value was 1234.5 a moment ago, so 0.0 shows that the getter gives up and does not fall
    // back on an earlier answer.
    QCOMPARE(live->controller()->overTempMaxValue(), 0.0);
    // Lifted before live goes out of scope, so the shutdown does not meet a stalled simulator.
    QVERIFY(sim.command("stall off"));
}

void TestAdsController::writeWhileDownIsRecorded()
{
    auto live = startIdle(2, 24);
    QVERIFY(live);
    // The link was not opened, so the write cannot be sent. It must end up in the list of failed
    // variables under its full symbol name, and the list is polled until it does.
    live->controller()->setChannelVariable(1, AdsController::Stop, true);
    QVERIFY(live->waitUntil(
        [&]() { return live->controller()->failedVariables().contains(ch(1, "Stop")); },
        2000));
}

// ---- every catalogued variable on the wire ----

void TestAdsController::everyVariableOnTheWire()
{
    auto live = startIdle(2, 24, {"--channels", "2"});
    QVERIFY(live);
    PlcSim &sim = live->sim();
    QVERIFY(openAndWaitReady(*live));
    AdsController *controller = live->controller();

    // The length asked for in a read, per type. A string is read as a full 1024 bytes, whereas a
    // write sends the text and its closing zero only: "ab" is 3 bytes.
    const QMap<int, int> lengths = {{AdsController::Bool, 1}, {AdsController::UInt16, 2},
                                    {AdsController::Int32, 4}, {AdsController::Double, 8},
                                    {AdsController::String, 1024}};
    // The type handed out is not the one on the wire: a UInt16 arrives as a signed int and an
    // Int32 as an unsigned one.
    const QMap<int, int> variantTypes = {
        {AdsController::Bool, QMetaType::Bool}, {AdsController::UInt16, QMetaType::Int},
        {AdsController::Int32, QMetaType::UInt}, {AdsController::Double, QMetaType::Double},
        {AdsController::String, QMetaType::QString}};
    // What is written, and the bytes that must arrive (little-endian).
    const QMap<int, QPair<QVariant, QString>> writes = {
        {AdsController::Bool, {true, "01"}},
        {AdsController::UInt16, {0x0102, "0201"}},
        {AdsController::Double, {2.5, "0000000000000440"}},
        {AdsController::String, {QStringLiteral("ab"), "616200"}},
    };

    // Walks the numeric ids, not a list of names, so a new variable with an id below 176 is
    // covered by itself; one from 176 on needs a higher limit.
    for (int id = 0; id < 176; ++id) {
        const auto var = AdsController::Variable(id);
        // The three catalogues are tried in turn, and an empty name means that the id is not in
        // that one. Channel 1 and element 2 are used, so an index that was dropped or fixed at 0
        // would show in the log.
        QString symbol = AdsController::channelVariableName(var, 1);
        if (symbol.isEmpty())
            symbol = AdsController::systemVariableName(var);
        if (symbol.isEmpty())
            symbol = AdsController::backupVariableName(var, 1, 2);
        // Arrays addressed by element.
        if (id == AdsController::Calib_deviation
            || id == AdsController::lr_arr_Calibration_Offset_Ch)
            symbol += QStringLiteral("[1]");
        if (symbol.isEmpty())
            continue;
        // Writing the counts would make the controller resize mid-test.
        const bool writable = id != AdsController::Num_Channels
                              && id != AdsController::Num_Thermocouples
                              && id != AdsController::Mode_Automatic;
        const AdsController::Type type = AdsController::variableType(var);
        // Put into the failure messages, as the loop has no data rows that would tell which
        // variable failed.
        const QByteArray label = QStringLiteral("id %1 %2").arg(id).arg(symbol).toLatin1();

        // Polling goes on during this test, so the log can hold other requests too. The checks
        // therefore look for a line in it and do not compare the whole log.
        sim.clearLog();
        QVariant value;
        bool read = false;
        bool written = false;
        // Both calls run inside one function in the controller thread, so no polling step comes
        // between the read and the write.
        QVERIFY(live->run([&]() {
            read = controller->readVariable(symbol, type, value);
            if (writable)
                written = controller->onWriteVariable(symbol, type, writes.value(type).first);
        }));
        QVERIFY2(read, label.constData());
        // Checks the type of the value and not its content, which the simulated PLC may change.
        QCOMPARE(int(value.userType()), variantTypes.value(type));
        const QStringList log = sim.log();
        const QString readLine = QStringLiteral("read %1 %2").arg(symbol).arg(lengths.value(type));
        QVERIFY2(log.contains(readLine), (label + " " + log.join('|').toLatin1()).constData());
        if (!writable)
            continue;
        QVERIFY2(written, label.constData());
        // Two hex digits make one byte, so the length is half the text: "616200" has 6 digits and
        // gives 3.
        const QString writeLine = QStringLiteral("write %1 %2 %3")
                                      .arg(symbol)
                                      .arg(writes.value(type).second.size() / 2)
                                      .arg(writes.value(type).second);
        QVERIFY2(log.contains(writeLine, Qt::CaseInsensitive),
                 (label + " " + log.join('|').toLatin1()).constData());
    }
}

// Runs the tests with a QCoreApplication, which supplies the event loop for sockets and queued
// signals but needs no display.
QTEST_GUILESS_MAIN(TestAdsController)
#include "tst_adscontroller.moc"
