// Writes, recipe transfers and calibration offsets of AdsController against plc-sim.

#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

#include "controller/adscontroller.h"
#include "storage/recipe.h"
#include "tests/support/livecontroller.h"
#include "tests/support/recipesteps.h"
#include "tests/support/workingfolder.h"

using ControllerCall = std::function<void(AdsController *)>;
// QVariant holds the test data, so addColumn and QFETCH can carry a std::function only once it is
// declared as a metatype. The macro specialises a Qt template and so has to stand outside the
// anonymous namespace below.
Q_DECLARE_METATYPE(ControllerCall)

namespace {

// Gives a step that has not been edited yet: neither rate nor soak. The packing tests depend on
// such a step having no values to transfer.
RecipeStep newStep()
{
    return RecipeStep();
}

// One line per step, "rate 100 600" or "soak 0 2 30" or "new", joined by "; ".
QString describeSteps(const Recipe &recipe)
{
    // The text form lets one QCOMPARE show a whole step list when it differs. A recipe without
    // steps gives an empty string.
    QStringList parts;
    for (const RecipeStep &step : recipe.steps()) {
        if (step.type == RecipeStep::Rate)
            parts << QStringLiteral("rate %1 %2").arg(step.rate).arg(step.endTemperature);
        else if (step.type == RecipeStep::Soak)
            parts << QStringLiteral("soak %1 %2 %3")
                         .arg(step.holdDays)
                         .arg(step.holdHours)
                         .arg(step.holdMinutes);
        else
            parts << QStringLiteral("new");
    }
    return parts.join(QStringLiteral("; "));
}

// Joins name, curve and steps with " | ". The curve prints in short form, so 25.0 gives "25" and
// 12.5 stays "12.5"; the expected strings in the tables are written to match. An empty recipe with
// curve 0 gives " | 0 | ".
QString describeRecipe(const Recipe &recipe)
{
    return QStringLiteral("%1 | %2 | %3")
        .arg(recipe.name())
        .arg(recipe.curvePercent())
        .arg(describeSteps(recipe));
}

// Builds the full name below one channel's recipe: 4 and "Num_Steps" give
// "GVL_Heating.Ch[4].Recipe.Num_Steps". The suffix is pasted in as it is, so callers also pass
// "Num_Steps=3" to build an assignment, "Num_Steps 2 0000" to build the tail of a log line, or an
// empty string to get the prefix that selects everything of that channel.
QString recipeSymbol(int channel, const QString &suffix)
{
    return QStringLiteral("GVL_Heating.Ch[%1].Recipe.%2").arg(channel).arg(suffix);
}

// "write <name> <len> <hex>" -> "<name>"
QStringList symbolsOf(const QStringList &lines)
{
    // Order and duplicates are kept, because the recipe write is expected to write Num_Steps twice
    // and the tests compare the exact sequence.
    QStringList names;
    for (const QString &line : lines)
        names << line.section(QLatin1Char(' '), 1, 1);
    return names;
}

} // namespace

// Every test works on one controller and one simulator that live from initTestCase to
// cleanupTestCase, so simulator values set by one test are still there in the next. Most recipe
// tests therefore use a channel number of their own. The usual course is to set values or fail
// rules in the simulator, clear its log, call the controller, wait for a signal, and then compare
// both the recorded signals and the logged writes.
class TestControllerTransfers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    // Qt Test calls a slot ending in _data before the slot of the same name and then runs that one
    // once per row; the names have to stay paired.
    void writeConvertsByType_data();
    void writeConvertsByType();
    void writeWhileDownIsListedAsFailed();

    void readRecipe_data();
    void readRecipe();
    void readRecipeFailureIsSignalled_data();
    void readRecipeFailureIsSignalled();
    void pollingRecipeStepFailureKeepsLink_data();
    void pollingRecipeStepFailureKeepsLink();

    void writeRecipeOrder();
    void writeRecipeCurveIsLimited_data();
    void writeRecipeCurveIsLimited();
    void writeRecipePacksNewSteps();
    void writeRecipeThenReadBack();
    void writeRecipeFailureIsSignalled();
    void writeRecipeStep_data();
    void writeRecipeStep();
    void writeRecipeStepUsesPackedEntries_data();
    void writeRecipeStepUsesPackedEntries();
    void writeRecipeCurvePercent();

    void calibrationOffsets();
    void calibrationOffsetUnreadable();

private:
    bool simSet(const QString &symbol, const QString &value);
    bool simSetAll(const QStringList &assignments);
    // The channel and the recipe that each recorded `signal` carried, in order.
    QList<int> channelsOf(const char *signal) const;
    QList<Recipe> recipesOf(const char *signal) const;

    // Declared before m_live, so that it is also destroyed after it if cleanupTestCase does not
    // run.
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<LiveController> m_live;
};

// A failed check here makes Qt Test skip all test functions, so none of them has to test m_live
// for null.
void TestControllerTransfers::initTestCase()
{
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
    m_live = std::make_unique<LiveController>(
        QStringList{QStringLiteral("--channels"), QStringLiteral("2")}, 2, 2);
    QString why;
    QVERIFY2(m_live->start(&why), qPrintable(why));
}

void TestControllerTransfers::cleanupTestCase()
{
    // The controller goes first, while the working folder still exists. Resetting an empty pointer
    // does nothing, so this also holds when initTestCase stopped early.
    m_live.reset();
    m_folder.reset();
}

// Runs after every test function and after every data row, also when the row failed, so fail rules
// never reach the next row. Clearing the records matters as much: the tests count signals and take
// the first one, and a leftover "disconnected" would break the checks that the link stayed open.
// Simulator values and the controller's list of failed variables are not reset here; tests that
// provoke failures clear that list themselves.
void TestControllerTransfers::cleanup()
{
    m_live->sim().command(QStringLiteral("unfail *"));
    m_live->clearRecords();
}

bool TestControllerTransfers::simSet(const QString &symbol, const QString &value)
{
    return m_live->sim().set(symbol, value);
}

// "symbol=value" pairs
bool TestControllerTransfers::simSetAll(const QStringList &assignments)
{
    for (const QString &assignment : assignments) {
        // Splits at the first '=', so a value may contain more of them and may be empty:
        // "Recipe_Name=" sets an empty name. Each entry needs an '='.
        const int eq = assignment.indexOf(QLatin1Char('='));
        if (!simSet(assignment.left(eq), assignment.mid(eq + 1))) {
            // Stops at the first refusal and names it, since the QVERIFY of the caller would only
            // show that something failed. Assignments made before it stay in force.
            qWarning() << "simulator refused" << assignment;
            return false;
        }
    }
    return true;
}

// Reads argument 0 of each record, the channel. It works for the recipe signals used here, whether
// or not a recipe follows the channel.
QList<int> TestControllerTransfers::channelsOf(const char *signal) const
{
    return m_live->values<int>(QLatin1String(signal), 0);
}

// Reads argument 1, so it may be used only for signals that carry a recipe after the channel, here
// readRecipeFinished and recipeChanged.
QList<Recipe> TestControllerTransfers::recipesOf(const char *signal) const
{
    return m_live->values<Recipe>(QLatin1String(signal), 1);
}

// ---- writes ----

void TestControllerTransfers::writeConvertsByType_data()
{
    // The type of a cell must match its column exactly, which is why each lambda is wrapped in
    // ControllerCall before it is streamed into the row.
    QTest::addColumn<ControllerCall>("call");
    QTest::addColumn<QString>("expected"); // the simulator's log line of the write

    QTest::newRow("bool Start of channel 2")
        << ControllerCall([](AdsController *c) {
               c->setChannelVariable(2, AdsController::Start, true);
           })
        << "write GVL_Heating.Ch[2].Start 1 01";
    // 70000 is 0x11170; the low 16 bits are 0x1170, and the log shows them low byte first as
    // "7011".
    QTest::newRow("uint16 keeps the low 16 bits")
        << ControllerCall([](AdsController *c) {
               c->setChannelVariable(0, AdsController::CT_Upper_Ratio, 70000);
           })
        << "write GVL_Heating.Ch[0].CT_Upper_Ratio 2 7011";
    // The log shows the eight bytes of the double low byte first: 12.5 is 0x4029000000000000, so
    // the text ends in "2940".
    QTest::newRow("double tolerance")
        << ControllerCall([](AdsController *c) {
               c->setChannelVariable(1, AdsController::Temperature_Tolerance_Upper_Ramp, 12.5);
           })
        << "write GVL_Heating.Ch[1].Temperature_Tolerance_Upper_Ramp 8 0000000000002940";
    // "Oven A" has six characters and the zero at its end is sent too, so the length is 7.
    QTest::newRow("string with its terminating zero")
        << ControllerCall([](AdsController *c) {
               c->setChannelVariable(3, AdsController::Channel_Name, QStringLiteral("Oven A"));
           })
        << "write GVL_Heating.Ch[3].Channel_Name 7 4f76656e204100";
    QTest::newRow("system variable")
        << ControllerCall([](AdsController *c) {
               c->setSystemVariable(AdsController::lr_TC_Discrepancy_Allow, 4.0);
           })
        << "write GVL_System.lr_TC_Discrepancy_Allow 8 0000000000001040";
    // Goes through the same call as the row above but lands in GVL_Faults instead of GVL_System:
    // the prefix depends on the variable, not on the method.
    QTest::newRow("fault acknowledge")
        << ControllerCall([](AdsController *c) {
               c->setSystemVariable(AdsController::HMI_Fault_Ack_pb, true);
           })
        << "write GVL_Faults.HMI_Fault_Ack_pb 1 01";
    QTest::newRow("shunt trip 3")
        << ControllerCall([](AdsController *c) { c->setShuntOn(3, true); })
        << "write GVL_Heating.HMI_Shunt_On[3] 1 01";
    QTest::newRow("calibration offset 5")
        << ControllerCall([](AdsController *c) { c->writeCalibrationOffset(5, -1.25); })
        << "write GVL_System.lr_arr_Calibration_Offset_Ch[5] 8 000000000000f4bf";
    QTest::newRow("calibration deviation")
        << ControllerCall([](AdsController *c) { c->writeCalibrationDeviation(1, 3, 2.0); })
        << "write GVL_Heating.Ch[1].Calib_deviation[3] 8 0000000000000040";
    // The two button rows take no value from the caller; the controller writes 1 by itself. As
    // exactly one line is expected, a second write that takes the button back to 0 within the test
    // would fail the row.
    QTest::newRow("clear calibration")
        << ControllerCall([](AdsController *c) { c->clearCalibration(1); })
        << "write GVL_Heating.Ch[1].pb_Clear_Calib 1 01";
    QTest::newRow("run calibration")
        << ControllerCall([](AdsController *c) { c->runCalibration(0); })
        << "write GVL_Heating.Ch[0].pb_Run_Calib 1 01";
}

void TestControllerTransfers::writeConvertsByType()
{
    QFETCH(ControllerCall, call);
    QFETCH(QString, expected);

    // Without this the log would still hold the writes of earlier rows, and the comparison below
    // allows exactly one line.
    m_live->sim().clearLog();
    call(m_live->controller()); // from the test thread, as the GUI calls it
    QVERIFY(m_live->settle());
    // The expected line already names the symbol, so it is taken from there and the table needs no
    // further column.
    const QString symbol = expected.section(QLatin1Char(' '), 1, 1);
    // The added blank makes the filter match the whole name, not a longer one that begins with it.
    QCOMPARE(m_live->logLines(QStringLiteral("write"), symbol + QLatin1Char(' ')),
             QStringList{expected});
    QVERIFY(!m_live->controller()->failedVariables().contains(symbol));
}

void TestControllerTransfers::writeWhileDownIsListedAsFailed()
{
    // Covers two ways to write while there is no link: onWriteVariable called directly, whose
    // result can be checked, and setChannelVariable as the GUI uses it. Both have to end up in the
    // list of failed variables.
    const QString symbol = QStringLiteral("GVL_Heating.Ch[1].Stop");
    m_live->controller()->clearFailedVariables();
    QMetaObject::invokeMethod(m_live->controller(), "closeConnection", Qt::QueuedConnection);
    QVERIFY(m_live->waitFor("disconnected"));
    m_live->sim().clearLog();

    // Starts as true so that the check below fails unless the lambda ran and the write reported
    // failure.
    bool written = true;
    QVERIFY(m_live->run([&] {
        written = m_live->controller()->onWriteVariable(symbol, AdsController::Bool, true);
    }));
    m_live->controller()->setChannelVariable(0, AdsController::Stop, true);
    QVERIFY(m_live->settle());

    QVERIFY(!written);
    // The empty filter matches any symbol, so this shows that nothing at all was written, neither
    // sent at once nor kept for later.
    QVERIFY(m_live->logLines(QStringLiteral("write"), QString()).isEmpty());
    const QStringList failed = m_live->controller()->failedVariables();
    QVERIFY2(failed.contains(symbol), qPrintable(failed.join(", ")));
    QVERIFY(failed.contains(QStringLiteral("GVL_Heating.Ch[0].Stop")));

    QString why;
    // The tests that follow share this controller and need the link up again.
    QVERIFY2(m_live->connectAndWait(&why), qPrintable(why));
    m_live->controller()->clearFailedVariables();
}

// ---- recipe read ----

void TestControllerTransfers::readRecipe_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QStringList>("plc"); // symbol=value under the channel's recipe
    QTest::addColumn<QString>("expected"); // describeRecipe

    // Num_Steps claims 40 but only 30 entries are filled, the most the controller keeps. Each
    // entry gets values of its own, for example "rate 30 103" for i = 3, so a swapped or repeated
    // step shows up.
    QStringList thirty{"Recipe_Name=Long", "percent_curvature=25", "Num_Steps=40"};
    QStringList thirtySteps;
    for (int i = 0; i < 30; ++i) {
        thirty << QStringLiteral("Steps[%1].is_Rate=true").arg(i)
               << QStringLiteral("Steps[%1].Rate=%2").arg(i).arg(10 * i)
               << QStringLiteral("Steps[%1].Rate_End_Temperature=%2").arg(i).arg(100 + i);
        thirtySteps << QStringLiteral("rate %1 %2").arg(10 * i).arg(100 + i);
    }
    QTest::newRow("Num_Steps 40 reads 30") << 4 << thirty
                                          << "Long | 25 | " + thirtySteps.join("; ");

    // Entry 2 has neither flag and ends the recipe, although Num_Steps is 5 and entry 3 is a valid
    // rate step. Entry 3 is filled so that reading on past the gap would change the result.
    QTest::newRow("stops at a step with neither flag")
        << 5
        << QStringList{"Recipe_Name=Two", "percent_curvature=0", "Num_Steps=5",
                       "Steps[0].is_Rate=true", "Steps[0].Rate=100",
                       "Steps[0].Rate_End_Temperature=600", "Steps[1].is_Rate=false",
                       "Steps[1].is_Hold=true", "Steps[1].Hold_Time_Days=1",
                       "Steps[1].Hold_Time_Hours=2", "Steps[1].Hold_Time_Minutes=30",
                       "Steps[2].is_Rate=false", "Steps[2].is_Hold=false",
                       "Steps[3].is_Rate=true", "Steps[3].Rate=5"}
        << "Two | 0 | rate 100 600; soak 1 2 30";

    // A half goes toward the larger number also below zero: 99.5 gives 100 and -10.5 gives -10,
    // while rounding away from zero would give -11. Just off the half, 99.49 gives 99 and -10.51
    // gives -11. The curve is not rounded and stays 12.5.
    QTest::newRow("halves round upward")
        << 6
        << QStringList{"Recipe_Name=Round", "percent_curvature=12.5", "Num_Steps=2",
                       "Steps[0].is_Rate=true", "Steps[0].Rate=99.5",
                       "Steps[0].Rate_End_Temperature=-10.5", "Steps[1].is_Rate=true",
                       "Steps[1].Rate=99.49", "Steps[1].Rate_End_Temperature=-10.51"}
        << "Round | 12.5 | rate 100 -10; rate 99 -11";

    // Entry 0 is flagged as a rate step but Num_Steps is 0, so the count wins and no step is read.
    // The empty name has to arrive as empty.
    QTest::newRow("no steps") << 7
                              << QStringList{"Recipe_Name=", "percent_curvature=0",
                                             "Num_Steps=0", "Steps[0].is_Rate=true"}
                              << " | 0 | ";
}

void TestControllerTransfers::readRecipe()
{
    QFETCH(int, channel);
    QFETCH(QStringList, plc);
    QFETCH(QString, expected);

    QStringList assignments;
    // Each entry is "suffix=value"; the prefix goes in front and simSetAll splits it again at the
    // '='.
    for (const QString &entry : plc)
        assignments << recipeSymbol(channel, entry);
    QVERIFY(simSetAll(assignments));

    m_live->sim().clearLog();
    QMetaObject::invokeMethod(m_live->controller(), "readRecipe", Qt::QueuedConnection,
                              Q_ARG(int, channel));
    QVERIFY(m_live->waitFor("readRecipeFinished"));
    // Waiting on after the signal gives a second or a contradicting signal time to be recorded
    // before the count is checked.
    QVERIFY(m_live->settle());

    QCOMPARE(channelsOf("readRecipeFinished").size(), 1);
    QCOMPARE(channelsOf("readRecipeFinished").first(), channel);
    QCOMPARE(describeRecipe(recipesOf("readRecipeFinished").first()), expected);
    // The recipe is offered twice, in the signal and through lastReadRecipe, and both have to
    // agree.
    QCOMPARE(describeRecipe(m_live->controller()->lastReadRecipe()), expected);
    QVERIFY(channelsOf("readRecipeFailed").isEmpty());
    // Never beyond the 30 steps the controller keeps.
    QVERIFY(m_live->logLines(QStringLiteral("lookup"), QStringLiteral("Steps[30]")).isEmpty());
}

void TestControllerTransfers::readRecipeFailureIsSignalled_data()
{
    QTest::addColumn<QString>("failing"); // recipe symbol suffix whose read fails

    QTest::newRow("name") << "Recipe_Name";
    QTest::newRow("curve") << "percent_curvature";
    QTest::newRow("step count") << "Num_Steps";
    // The step rows fail in the second entry, so the read has already taken over one good step and
    // still must not report a partial recipe.
    QTest::newRow("a step flag") << "Steps[1].is_Rate";
    QTest::newRow("a step value") << "Steps[1].Hold_Time_Hours";
}

void TestControllerTransfers::readRecipeFailureIsSignalled()
{
    QFETCH(QString, failing);
    const int channel = 8;
    // These values lead the read up to every symbol in the table. Entry 1 has to be a hold step:
    // otherwise its Hold_Time_Hours would not be needed and the rule for it would have nothing to
    // hit.
    QVERIFY(simSetAll({recipeSymbol(channel, "Recipe_Name=Broken"),
                       recipeSymbol(channel, "Num_Steps=3"),
                       recipeSymbol(channel, "Steps[0].is_Rate=true"),
                       recipeSymbol(channel, "Steps[1].is_Rate=false"),
                       recipeSymbol(channel, "Steps[1].is_Hold=true"),
                       recipeSymbol(channel, "Steps[2].is_Rate=true")}));
    QVERIFY(m_live->sim().command(
        QStringLiteral("fail %1 read").arg(recipeSymbol(channel, failing))));

    QMetaObject::invokeMethod(m_live->controller(), "readRecipe", Qt::QueuedConnection,
                              Q_ARG(int, channel));
    QVERIFY(m_live->waitFor("readRecipeFailed"));
    QVERIFY(m_live->settle());

    // Exactly one failure signal for the whole transfer, however far it got.
    QCOMPARE(channelsOf("readRecipeFailed"), QList<int>{channel});
    QVERIFY(channelsOf("readRecipeFinished").isEmpty());
    QCOMPARE(m_live->count("disconnected"), 0); // a transfer leaves the link open
    QVERIFY(m_live->controller()->failedVariables().contains(recipeSymbol(channel, failing)));
    m_live->controller()->clearFailedVariables();
}

// Polling is more lenient than readRecipe: a step symbol that cannot be read is replaced by 0 or
// false and the cycle goes on, where the explicit transfer gives up.
void TestControllerTransfers::pollingRecipeStepFailureKeepsLink_data()
{
    QTest::addColumn<int>("numSteps");
    QTest::addColumn<QStringList>("failing"); // "symbol suffix access" under the recipe
    QTest::addColumn<QString>("steps");       // describeSteps of the recipe polled

    // Num_Steps says 3 while the controller's array ends after two entries.
    QTest::newRow("entry beyond the controller's array")
        << 3 << QStringList{"Steps[2].is_Rate lookup", "Steps[2].is_Hold lookup"}
        << "rate 100 600; soak 0 2 30";
    // The value set in the simulator is 30, so the 0 in the expected text can only come from the
    // failed read.
    QTest::newRow("a failed value gives 0")
        << 2 << QStringList{"Steps[1].Hold_Time_Minutes read"} << "rate 100 600; soak 0 2 0";
    // Entry 1 has is_Rate false, and is_Hold now counts as false too. It has neither flag, so the
    // recipe ends after entry 0.
    QTest::newRow("a failed flag counts as false")
        << 2 << QStringList{"Steps[1].is_Hold read"} << "rate 100 600";
}

void TestControllerTransfers::pollingRecipeStepFailureKeepsLink()
{
    QFETCH(int, numSteps);
    QFETCH(QStringList, failing);
    QFETCH(QString, steps);
    QVERIFY(simSet(recipeSymbol(0, "Num_Steps"), QString::number(numSteps)));
    // Entry 2 is filled as a valid rate step. If the lookup rules of the first row did not take
    // effect, a third step would appear in the result.
    QVERIFY(simSetAll({recipeSymbol(0, "Steps[0].is_Rate=true"),
                       recipeSymbol(0, "Steps[0].Rate=100"),
                       recipeSymbol(0, "Steps[0].Rate_End_Temperature=600"),
                       recipeSymbol(0, "Steps[1].is_Rate=false"),
                       recipeSymbol(0, "Steps[1].is_Hold=true"),
                       recipeSymbol(0, "Steps[1].Hold_Time_Hours=2"),
                       recipeSymbol(0, "Steps[1].Hold_Time_Minutes=30"),
                       recipeSymbol(0, "Steps[2].is_Rate=true"),
                       recipeSymbol(0, "Steps[2].Rate=5")}));
    QStringList failedSymbols;
    for (const QString &rule : failing) {
        // A rule such as "Steps[2].is_Rate lookup" is taken apart at the blank, since the command
        // needs the full symbol between "fail" and the access. The symbol is kept to look it up in
        // the failed list later.
        const QString symbol = recipeSymbol(0, rule.section(' ', 0, 0));
        QVERIFY(m_live->sim().command("fail " + symbol + " " + rule.section(' ', 1, 1)));
        failedSymbols << symbol;
    }
    m_live->controller()->clearFailedVariables();
    // Taken before refresh, so that the wait below asks for one more dataReady than there were
    // already and is not satisfied by an old one.
    const int readyBefore = m_live->count("dataReady");
    // The reset sends the cycle through phases 0 and 1 again, as after a new link.
    m_live->controller()->refresh();
    QVERIFY(m_live->waitFor("dataReady", readyBefore + 1));
    QVERIFY(m_live->settle());

    // The cycle got as far as dataReady with the failures in it and did not drop the link.
    QCOMPARE(m_live->count("disconnected"), 0);
    QVERIFY(!channelsOf("recipeChanged").isEmpty());
    QCOMPARE(channelsOf("recipeChanged").first(), 0);
    QCOMPARE(describeSteps(recipesOf("recipeChanged").first()), steps);
    const QStringList failed = m_live->controller()->failedVariables();
    for (const QString &symbol : qAsConst(failedSymbols))
        QVERIFY2(failed.contains(symbol), qPrintable(symbol));
    m_live->controller()->clearFailedVariables();
}

// ---- recipe write ----

void TestControllerTransfers::writeRecipeOrder()
{
    const int channel = 9;
    // Holds both kinds of step and a negative rate, so each branch of the write and the sign are
    // covered.
    const Recipe recipe = makeRecipe(QStringLiteral("Order"), 50,
                                     {rateStep(100, 600), soakStep(0, 2, 30), rateStep(-50, 200)});
    m_live->sim().clearLog();
    QMetaObject::invokeMethod(m_live->controller(), "writeRecipe", Qt::QueuedConnection,
                              Q_ARG(int, channel), Q_ARG(Recipe, recipe));
    // recipeChanged is the signal waited for, and the checks below expect writeRecipeFinished to
    // have been recorded as well.
    QVERIFY(m_live->waitFor("recipeChanged"));

    const QStringList writes =
        m_live->logLines(QStringLiteral("write"), recipeSymbol(channel, QString()));
    // The count is written twice: 0 before anything of the steps is touched and the real number at
    // the very end, so a recipe that is only half written counts as empty. Within a step the
    // values come before the flags, and both flags are written each time, which also clears one
    // left by an earlier recipe.
    QStringList expected{"Recipe_Name", "Num_Steps", "percent_curvature",
                         "Steps[0].Rate", "Steps[0].Rate_End_Temperature",
                         "Steps[0].is_Rate", "Steps[0].is_Hold",
                         "Steps[1].Hold_Time_Days", "Steps[1].Hold_Time_Hours",
                         "Steps[1].Hold_Time_Minutes", "Steps[1].is_Rate", "Steps[1].is_Hold",
                         "Steps[2].Rate", "Steps[2].Rate_End_Temperature",
                         "Steps[2].is_Rate", "Steps[2].is_Hold", "Num_Steps"};
    for (QString &suffix : expected)
        suffix = recipeSymbol(channel, suffix);
    // Compares the whole sequence, so an additional write fails the test just as a missing or
    // misplaced one does.
    QCOMPARE(symbolsOf(writes), expected);
    // Length 6 is the five characters of "Order" and the zero at the end.
    QVERIFY(writes.first().startsWith("write " + recipeSymbol(channel, "Recipe_Name 6 ")));
    QCOMPARE(writes.at(1), "write " + recipeSymbol(channel, "Num_Steps 2 0000"));
    // The three steps as a two-byte number, low byte first.
    QCOMPARE(writes.last(), "write " + recipeSymbol(channel, "Num_Steps 2 0300"));
    // Positions count in the list above: 5 is the first is_Rate, 11 the is_Hold of the soak step.
    QCOMPARE(writes.at(5), "write " + recipeSymbol(channel, "Steps[0].is_Rate 1 01"));
    QCOMPARE(writes.at(11), "write " + recipeSymbol(channel, "Steps[1].is_Hold 1 01"));
    QCOMPARE(m_live->sim().get(recipeSymbol(channel, "Steps[2].Rate")), QStringLiteral("-50"));

    QCOMPARE(channelsOf("writeRecipeFinished"), QList<int>{channel});
    QCOMPARE(channelsOf("recipeChanged").size(), 1);
    QCOMPARE(describeRecipe(recipesOf("recipeChanged").first()),
             describeRecipe(recipe));
    QVERIFY(channelsOf("writeRecipeFailed").isEmpty());
}

void TestControllerTransfers::writeRecipeCurveIsLimited_data()
{
    QTest::addColumn<double>("curve");
    QTest::addColumn<double>("written");

    // A curve above the range is not cut to 100 but replaced by 0, like one below it.
    QTest::newRow("150 becomes 0") << 150.0 << 0.0;
    QTest::newRow("below 0 becomes 0") << -0.5 << 0.0;
    // Not a number compares false with any limit, so a test for "below 0 or above 100" alone would
    // let it pass.
    QTest::newRow("not a number becomes 0") << std::nan("") << 0.0;
    // Both ends belong to the allowed range.
    QTest::newRow("100 stays") << 100.0 << 100.0;
    QTest::newRow("0 stays") << 0.0 << 0.0;
    QTest::newRow("37.5 stays") << 37.5 << 37.5;
}

void TestControllerTransfers::writeRecipeCurveIsLimited()
{
    QFETCH(double, curve);
    QFETCH(double, written);
    const int channel = 10;
    // Puts in a value that no row expects, so that a 0 found afterwards was really written.
    QVERIFY(simSet(recipeSymbol(channel, "percent_curvature"), "77"));

    QMetaObject::invokeMethod(m_live->controller(), "writeRecipe", Qt::QueuedConnection,
                              Q_ARG(int, channel),
                              Q_ARG(Recipe, makeRecipe("Curve", curve, {rateStep(10, 20)})));
    QVERIFY(m_live->waitFor("recipeChanged"));

    QCOMPARE(m_live->sim().get(recipeSymbol(channel, "percent_curvature")).toDouble(), written);
    // The signal has to carry the curve as written, not as passed in: for 150 it reports 0.
    QCOMPARE(recipesOf("recipeChanged").first().curvePercent(), written);
}

void TestControllerTransfers::writeRecipePacksNewSteps()
{
    // The controller reads consecutive entries up to the first without a flag, so a step
    // not yet edited must not leave a hole that hides the steps after it.
    const int channel = 11;
    // Leaves flags of an older recipe in place. The soak step moves up to entry 1 and must clear
    // is_Rate there, while the flag in entry 2 is kept out by the count of 2.
    QVERIFY(simSetAll({recipeSymbol(channel, "Steps[1].is_Rate=true"),
                       recipeSymbol(channel, "Steps[2].is_Hold=true")}));
    const Recipe recipe =
        makeRecipe("Gap", 0, {rateStep(100, 300), newStep(), soakStep(0, 1, 0)});
    QMetaObject::invokeMethod(m_live->controller(), "writeRecipe", Qt::QueuedConnection,
                              Q_ARG(int, channel), Q_ARG(Recipe, recipe));
    QVERIFY(m_live->waitFor("writeRecipeFinished"));

    // Three steps went in, but the unedited one is not counted.
    QCOMPARE(m_live->sim().get(recipeSymbol(channel, "Num_Steps")), QStringLiteral("2"));
    QMetaObject::invokeMethod(m_live->controller(), "readRecipe", Qt::QueuedConnection,
                              Q_ARG(int, channel));
    QVERIFY(m_live->waitFor("readRecipeFinished"));
    QCOMPARE(describeSteps(recipesOf("readRecipeFinished").first()),
             QStringLiteral("rate 100 300; soak 0 1 0"));
}

void TestControllerTransfers::writeRecipeThenReadBack()
{
    const int channel = 12;
    // The name has a letter outside ASCII, so it has to survive the conversion in both directions.
    // The steps include a soak of whole days and one of minutes only.
    const Recipe recipe = makeRecipe(QStringLiteral("Glühen 1"), 12.5,
                                     {rateStep(150, 620), soakStep(1, 0, 0),
                                      soakStep(0, 0, 45), rateStep(-100, 300)});
    QMetaObject::invokeMethod(m_live->controller(), "writeRecipe", Qt::QueuedConnection,
                              Q_ARG(int, channel), Q_ARG(Recipe, recipe));
    // Queued without waiting for the write: Qt delivers events from one thread to one object in
    // the order they were posted, so the read is called after the write.
    QMetaObject::invokeMethod(m_live->controller(), "readRecipe", Qt::QueuedConnection,
                              Q_ARG(int, channel));
    QVERIFY(m_live->waitFor("readRecipeFinished"));
    QCOMPARE(describeRecipe(recipesOf("readRecipeFinished").first()),
             describeRecipe(recipe));
}

void TestControllerTransfers::writeRecipeFailureIsSignalled()
{
    const int channel = 13;
    // Starts from 4 so that the 0 checked at the end proves that the first write of the count took
    // place.
    QVERIFY(simSet(recipeSymbol(channel, "Num_Steps"), "4"));
    // Fails in the middle of the recipe, after the first step is complete and before the third has
    // begun.
    QVERIFY(m_live->sim().command(
        QStringLiteral("fail %1 write").arg(recipeSymbol(channel, "Steps[1].Hold_Time_Days"))));
    m_live->sim().clearLog();

    const Recipe recipe = makeRecipe("Fails", 10, {rateStep(1, 2), soakStep(3, 4, 5),
                                                   rateStep(6, 7)});
    QMetaObject::invokeMethod(m_live->controller(), "writeRecipe", Qt::QueuedConnection,
                              Q_ARG(int, channel), Q_ARG(Recipe, recipe));
    QVERIFY(m_live->waitFor("writeRecipeFailed"));
    QVERIFY(m_live->settle());

    QCOMPARE(channelsOf("writeRecipeFailed"), QList<int>{channel});
    QVERIFY(channelsOf("writeRecipeFinished").isEmpty());
    // No recipeChanged either, so listeners do not take over a recipe that the controller did not
    // get in full.
    QVERIFY(channelsOf("recipeChanged").isEmpty());
    QCOMPARE(m_live->count("disconnected"), 0);
    // The count written first stays: the controller holds no half-written recipe.
    QCOMPARE(m_live->sim().get(recipeSymbol(channel, "Num_Steps")), QStringLiteral("0"));
    // The transfer stops at the first failed write and does not try the steps after it.
    QVERIFY(m_live->logLines("write", recipeSymbol(channel, "Steps[2]")).isEmpty());
    m_live->controller()->clearFailedVariables();
}

void TestControllerTransfers::writeRecipeStep_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("written"); // symbol suffixes, in order
    QTest::addColumn<bool>("signalled");

    // The recipe has steps 0 to 2, so -1 and 3 lie just outside. Such a call is ignored: no write,
    // and neither the finished nor the failed signal.
    QTest::newRow("before the first") << -1 << QStringList() << false;
    QTest::newRow("beyond the last") << 3 << QStringList() << false;
    QTest::newRow("soak step 1")
        << 1
        << QStringList{"Steps[1].Hold_Time_Days", "Steps[1].Hold_Time_Hours",
                       "Steps[1].Hold_Time_Minutes", "Steps[1].is_Rate", "Steps[1].is_Hold"}
        << true;
    // An unedited step has no values to send; clearing its flags is enough to make the entry end
    // the recipe on reading.
    QTest::newRow("new step 2 clears both flags")
        << 2 << QStringList{"Steps[2].is_Rate", "Steps[2].is_Hold"} << true;
}

void TestControllerTransfers::writeRecipeStep()
{
    QFETCH(int, step);
    QFETCH(QStringList, written);
    QFETCH(bool, signalled);
    const int channel = 14;
    const Recipe recipe = makeRecipe("Step", 0, {rateStep(1, 2), soakStep(0, 3, 4), newStep()});

    m_live->sim().clearLog();
    // The log is read right after run returns, without settle, so the writes have to be done
    // within the call.
    QVERIFY(m_live->run([&] { m_live->controller()->writeRecipeStep(channel, recipe, step); }));

    for (QString &suffix : written)
        suffix = recipeSymbol(channel, suffix);
    // Filters by the whole recipe of the channel, which also shows that a single step leaves
    // Num_Steps, name and curve alone.
    QCOMPARE(symbolsOf(m_live->logLines("write", recipeSymbol(channel, QString()))), written);
    QCOMPARE(channelsOf("writeRecipeFinished").size(), signalled ? 1 : 0);
    QVERIFY(channelsOf("writeRecipeFailed").isEmpty());
}

// The index passed in counts the steps of the recipe, the index written counts only the edited
// ones before it. With rate, new, soak, new, step 2 has one edited step before it and goes to
// entry 1; step 3 has two and goes to entry 2.
void TestControllerTransfers::writeRecipeStepUsesPackedEntries_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("written"); // symbol suffixes, in order

    // The whole write puts rate, soak at entries 0 and 1; a single step must hit the same.
    QTest::newRow("soak behind a new step")
        << 2
        << QStringList{"Steps[1].Hold_Time_Days", "Steps[1].Hold_Time_Hours",
                       "Steps[1].Hold_Time_Minutes", "Steps[1].is_Rate", "Steps[1].is_Hold"};
    // Entry 2 follows directly on the last packed step, so clearing its flags marks the end of the
    // recipe.
    QTest::newRow("new step behind the edited ones")
        << 3 << QStringList{"Steps[2].is_Rate", "Steps[2].is_Hold"};
}

void TestControllerTransfers::writeRecipeStepUsesPackedEntries()
{
    QFETCH(int, step);
    QFETCH(QStringList, written);
    const int channel = 15;
    const Recipe recipe = makeRecipe("Packed", 0,
                                     {rateStep(1, 2), newStep(), soakStep(0, 3, 4), newStep()});

    m_live->sim().clearLog();
    QVERIFY(m_live->run([&] { m_live->controller()->writeRecipeStep(channel, recipe, step); }));

    for (QString &suffix : written)
        suffix = recipeSymbol(channel, suffix);
    QCOMPARE(symbolsOf(m_live->logLines("write", recipeSymbol(channel, QString()))), written);
    QCOMPARE(channelsOf("writeRecipeFinished").size(), 1);
}

void TestControllerTransfers::writeRecipeCurvePercent()
{
    m_live->sim().clearLog();
    // One valid channel with a curve that writeRecipe would turn into 0, then one channel just
    // past each end of the range.
    QMetaObject::invokeMethod(m_live->controller(), "writeRecipeCurve_percent",
                              Qt::QueuedConnection, Q_ARG(int, 3), Q_ARG(double, 142.5));
    QMetaObject::invokeMethod(m_live->controller(), "writeRecipeCurve_percent",
                              Qt::QueuedConnection, Q_ARG(int, 25), Q_ARG(double, 1.0));
    QMetaObject::invokeMethod(m_live->controller(), "writeRecipeCurve_percent",
                              Qt::QueuedConnection, Q_ARG(int, -1), Q_ARG(double, 1.0));
    // Nothing signals a call that is ignored, so the test waits until all three have been worked
    // off.
    QVERIFY(m_live->settle());

    // No range check here: the value goes as it is; channels outside 0-24 write nothing.
    QCOMPARE(symbolsOf(m_live->logLines("write", "percent_curvature")),
             QStringList{recipeSymbol(3, "percent_curvature")});
    QCOMPARE(m_live->sim().get(recipeSymbol(3, "percent_curvature")).toDouble(), 142.5);
}

// ---- calibration offsets ----

void TestControllerTransfers::calibrationOffsets()
{
    QList<double> expected;
    QStringList assignments;
    for (int i = 0; i < 24; ++i) {
        // Runs from -3 at i = 0 over 0 at i = 12 to 2.75 at i = 23. All values differ, and
        // quarters are exact in binary, so they come back unchanged from their text form and can
        // be compared as a list.
        expected << (i - 12) * 0.25;
        assignments << QStringLiteral("GVL_System.lr_arr_Calibration_Offset_Ch[%1]=%2")
                           .arg(i)
                           .arg(expected.last());
    }
    QVERIFY(simSetAll(assignments));

    // The result true does not deliver the offsets; they come later with the signal, as one list
    // in channel order.
    QVERIFY(m_live->controller()->readCalibrationOffsets());
    QVERIFY(m_live->waitFor("readCalibrationOffsetsFinished"));
    QCOMPARE(m_live->values<QList<double>>("readCalibrationOffsetsFinished", 0).first(), expected);
}

void TestControllerTransfers::calibrationOffsetUnreadable()
{
    QVERIFY(m_live->sim().command("fail GVL_System.lr_arr_Calibration_Offset_Ch[17] read"));
    // The call returns true here as well although a read is going to fail, so its result says
    // nothing about the outcome.
    QVERIFY(m_live->controller()->readCalibrationOffsets());
    QVERIFY(m_live->settle());

    // One unreadable offset out of 24 suppresses the signal altogether; a shorter list or one with
    // a filler value is not sent.
    QVERIFY(m_live->values<QList<double>>("readCalibrationOffsetsFinished", 0).isEmpty());
    QCOMPARE(m_live->count("disconnected"), 0);
    m_live->controller()->clearFailedVariables();
}

// Runs the tests with a QCoreApplication, so queued calls and signals have an event loop but no
// display is needed.
QTEST_GUILESS_MAIN(TestControllerTransfers)
#include "tst_controllertransfers.moc"
