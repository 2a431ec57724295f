/*
 * Drives a simulated PLC through its control channel and checks how the symbols it publishes
 * react. A test writes symbols with set() or sends command lines, waits for the simulator to take
 * them, and then reads symbols back as text. Push-buttons and handshake flags share one pattern:
 * the test writes true, and the simulator puts the symbol back to false once it has acted. Waiting
 * for that false is what orders a test, so results are read after it and not straight after the
 * write. Tests that need PLC time to pass raise the speed themselves, after their set-up is in
 * place.
 */
#include "tests/support/plcsim.h"

#include <QtTest>
#include <memory>

namespace {

// Builds the full symbol of a channel member: ch(1, "Start") gives GVL_Heating.Ch[1].Start. The
// channel is filled in before the member is appended, so a %1 inside the member survives and the
// caller can fill it later, as the calibration test does with Calib_deviation[%1].
QString ch(int channel, const QString &member)
{
    return QStringLiteral("GVL_Heating.Ch[%1].").arg(channel) + member;
}

// Nests a step index inside ch(): step(2, 0, "is_Rate") gives
// GVL_Heating.Ch[2].Recipe.Steps[0].is_Rate. Step indices start at 0, unlike the slots of the
// logging ring, which start at 1.
QString step(int channel, int index, const QString &member)
{
    return ch(channel, QStringLiteral("Recipe.Steps[%1].").arg(index) + member);
}

QString recalled(const QString &member)
{
    return QStringLiteral("GVL_FileRecall.Recalled_Data.") + member;
}

// The recall handshake. The station raises Exec to begin and Next to ask for a further chunk, and
// the simulator clears both when it takes them. Waiting, EoF and Fault go the other way and tell
// the station how the recall stands.
const QString Exec = QStringLiteral("GVL_FileRecall.b_File_Recall_Exec");
const QString Next = QStringLiteral("GVL_FileRecall.b_File_Recall_Next");
const QString Waiting = QStringLiteral("GVL_FileRecall.b_File_Recall_Waiting_For_Next");
const QString EoF = QStringLiteral("GVL_FileRecall.b_File_Recall_EoF");
const QString Fault = QStringLiteral("GVL_FileRecall.b_File_Recall_Fault");

} // namespace

// The simulated PLC programme, watched through the control channel. Each test gets its own
// simulator, started with the PLC clock stopped so that only push-buttons act until a test
// lets time run.
class TestPlcRuntime : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pushButtons_data();
    void pushButtons();
    void skipThroughRecipe();
    void recipeRunsToItsEnd();
    void preheatRampsAndHolds();
    void percentageTimerSwitchesOutput();
    void faultsLatchUntilAcknowledged();
    void faultCommandsRejectUnknownFlags_data();
    void faultCommandsRejectUnknownFlags();
    void ringBookkeeping_data();
    void ringBookkeeping();
    void ringLogsOnItsInterval();
    void ringSlotsOption();
    void fileRecallInChunks_data();
    void fileRecallInChunks();
    void fileRecallFailures_data();
    void fileRecallFailures();
    void fileFromLoggedHistory();
    void calibrationActsOnTheReading();
    void defaults();

private:
    bool run(const QStringList &commands);
    void writeRecipe(int channel, const QStringList &steps);
    // Drives one recall through the handshake as the station does; returns the points.
    QStringList recall(int channel, const QString &file, bool *eof);

    std::unique_ptr<PlcSim> m_sim;
};

// Qt Test calls this before every test function and before every row of a data-driven one, so no
// row sees symbols, faults or files left by another.
void TestPlcRuntime::init()
{
    m_sim = std::make_unique<PlcSim>(QStringList{QStringLiteral("--speed"), QStringLiteral("0")});
    // When a check in init() fails, Qt Test does not run the test function itself, so the tests
    // can rely on a started simulator.
    QVERIFY2(m_sim->start(), qPrintable(m_sim->lastError()));
}

void TestPlcRuntime::cleanup()
{
    m_sim.reset();
}

// Sends the lines in order and stops at the first one refused; the lines after it are not sent.
// The refused line and its error go to the log, because the QVERIFY around the call would show no
// more than that run() returned false.
bool TestPlcRuntime::run(const QStringList &commands)
{
    for (const QString &line : commands) {
        QString error;
        if (!m_sim->command(line, nullptr, &error)) {
            qWarning("%s: %s", qPrintable(line), qPrintable(error));
            return false;
        }
    }
    return true;
}

// Steps as "rate <°/h> <end>" or "hold <days> <hours> <minutes>".
void TestPlcRuntime::writeRecipe(int channel, const QStringList &steps)
{
    QStringList commands;
    for (int i = 0; i < steps.size(); ++i) {
        const QStringList f = steps.at(i).split(QLatin1Char(' '));
        const bool rate = f.first() == QLatin1String("rate");
        // Both flags are written for every step, so a step that held the other kind before is
        // switched over completely. arg() renders the bool as 1 or 0. For "rate 600 170" this
        // sends is_Rate 1 and is_Hold 0, then Rate 600 and Rate_End_Temperature 170.
        commands << QStringLiteral("set %1 %2").arg(step(channel, i, "is_Rate")).arg(rate)
                 << QStringLiteral("set %1 %2").arg(step(channel, i, "is_Hold")).arg(!rate);
        if (rate) {
            commands << QStringLiteral("set %1 %2").arg(step(channel, i, "Rate"), f.at(1))
                     << QStringLiteral("set %1 %2").arg(step(channel, i, "Rate_End_Temperature"),
                                                        f.at(2));
        } else {
            const QString set = QStringLiteral("set %1 %2");
            commands << set.arg(step(channel, i, "Hold_Time_Days"), f.at(1))
                     << set.arg(step(channel, i, "Hold_Time_Hours"), f.at(2))
                     << set.arg(step(channel, i, "Hold_Time_Minutes"), f.at(3));
        }
    }
    // The count goes last, after the members of all steps, so that it does not announce steps
    // whose values are still to come.
    commands << QStringLiteral("set %1 %2").arg(ch(channel, "Recipe.Num_Steps")).arg(steps.size());
    QVERIFY(run(commands));
}

void TestPlcRuntime::pushButtons_data()
{
    QTest::addColumn<QStringList>("setup");   // set lines: symbol suffix of channel 1, value
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("expected"); // channel-1 suffix = value after the cycle

    // A recipe that is running and stays so: its single step holds for a whole day, and the PLC
    // clock stands. Start must remain the last entry, because it needs the recipe before it and
    // because the "start a recipe" row cuts it off with mid(0, 3) to press it as the button under
    // test.
    const QStringList running{"Recipe.Num_Steps 1", "Recipe.Steps[0].is_Hold true",
                              "Recipe.Steps[0].Hold_Time_Days 1", "Start true"};
    QTest::newRow("pre-heat request") << QStringList() << "Mode_Manual_Req"
        << QStringList{"Mode_Manual=true", "Mode_Automatic=false", "Mode_Percentage_Timer=false"};
    QTest::newRow("percentage request") << QStringList() << "Mode_Percentage_Timer_Req"
        << QStringList{"Mode_Percentage_Timer=true", "Mode_Automatic=false", "Mode_Manual=false"};
    QTest::newRow("recipe request after pre-heat") << QStringList{"Mode_Manual_Req true"}
        << "Mode_Automatic_Req" << QStringList{"Mode_Automatic=true", "Mode_Manual=false"};
    // A refused start must show twice: the channel does not run, and the specific fault also
    // raises the Faulted summary.
    QTest::newRow("start without a recipe") << QStringList() << "Start"
        << QStringList{"Running=false", "Fault_No_Recipe_present=true", "Faulted=true"};
    QTest::newRow("start pre-heat without a rate") << QStringList{"Mode_Manual_Req true"}
        << "Start" << QStringList{"Running=false", "Fault_No_Manual_values=true"};
    QTest::newRow("start a recipe") << QStringList(running.mid(0, 3)) << "Start"
        << QStringList{"Running=true", "Paused=false", "Recipe.Current_Step=0", "Faulted=false"};
    QTest::newRow("pause") << running << "Pause" << QStringList{"Running=true", "Paused=true"};
    QTest::newRow("unpause") << running + QStringList{"Pause true"} << "Unpause"
                             << QStringList{"Paused=false"};
    QTest::newRow("pause while stopped") << QStringList() << "Pause"
                                         << QStringList{"Paused=false"};
    QTest::newRow("stop") << running << "Stop" << QStringList{"Running=false"};
    // The request is refused but the button is still taken, so the wait in pushButtons() ends as
    // usual and the modes are then found unchanged.
    QTest::newRow("mode kept while running") << running << "Mode_Manual_Req"
        << QStringList{"Mode_Automatic=true", "Mode_Manual=false"};
    QTest::newRow("output test") << QStringList() << "Mode_Test_Req"
                                 << QStringList{"Mode_Output_Test=true"};
    QTest::newRow("start-up test") << QStringList() << "b_Start_Test_Req"
                                   << QStringList{"b_Start_up_test_running=true"};
    // The channel to follow is written before the button that makes channel 1 a slave of it.
    // pushButtons() works through the set-up in order, so the order within these lists matters.
    QTest::newRow("set as slave") << QStringList{"SlaveToChannel 0"} << "b_Set_as_slave"
                                  << QStringList{"IsSlave=true"};
    QTest::newRow("promote to master") << QStringList{"SlaveToChannel 0", "b_Set_as_slave true"}
        << "PROMOTE_TO_MASTER" << QStringList{"IsSlave=false"};
}

void TestPlcRuntime::pushButtons()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, button);
    QFETCH(QStringList, expected);
    // Splits at the first space: "Recipe.Num_Steps 1" writes 1 to
    // GVL_Heating.Ch[1].Recipe.Num_Steps. Plain values like this one keep what was written, so
    // waiting for them to return to false would time out; the suffix test below picks out the
    // buttons. It is case-sensitive, and a new kind of button in a set-up needs its ending added
    // there.
    for (const QString &line : qAsConst(setup)) {
        const int space = line.indexOf(QLatin1Char(' '));
        const QString symbol = ch(1, line.left(space));
        QVERIFY(m_sim->set(symbol, line.mid(space + 1)));
        // Buttons in the set-up are taken one per cycle, as a station writing them would.
        if (symbol.endsWith(QLatin1String("Req")) || symbol.endsWith(QLatin1String("Start"))
            || symbol.endsWith(QLatin1String("Pause")) || symbol.endsWith(QLatin1String("slave")))
            QTRY_COMPARE_WITH_TIMEOUT(m_sim->get(symbol), QStringLiteral("false"),
                                      testTimeout(3000));
    }
    // The button falling back to false shows that a cycle has handled it. The expected symbols are
    // then compared once, without retries, since they must be settled by that time.
    QVERIFY(m_sim->set(ch(1, button), QStringLiteral("true")));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->get(ch(1, button)), QStringLiteral("false"),
                              testTimeout(3000));
    for (const QString &e : qAsConst(expected)) {
        const QStringList kv = e.split(QLatin1Char('='));
        QCOMPARE(m_sim->get(ch(1, kv.at(0))), kv.at(1));
    }
}

// Walks a three-step recipe with the skip buttons alone. The holds last a day each and the clock
// stands, so a change of step can come from nothing but a button.
void TestPlcRuntime::skipThroughRecipe()
{
    writeRecipe(2, {"hold 1 0 0", "hold 1 0 0", "hold 1 0 0"});
    const auto press = [this](const char *button) {
        m_sim->set(ch(2, button), QStringLiteral("true"));
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->get(ch(2, button)), QStringLiteral("false"),
                                  testTimeout(3000));
    };
    press("Start");
    press("Skip_Next");
    QCOMPARE(m_sim->get(ch(2, "Recipe.Current_Step")), QStringLiteral("1"));
    // From step 1 the first press leads to step 0, and the second must leave it there instead of
    // going below the first step or stopping the channel.
    press("Skip_Prev");
    press("Skip_Prev");
    QCOMPARE(m_sim->get(ch(2, "Recipe.Current_Step")), QStringLiteral("0"));
    // Two presses lead from step 0 to step 2, the last one, where the channel is still running.
    press("Skip_Next");
    press("Skip_Next");
    QCOMPARE(m_sim->get(ch(2, "Running")), QStringLiteral("true"));
    // Skipping past the last step ends the recipe, just as running through it does.
    press("Skip_Next");
    QCOMPARE(m_sim->get(ch(2, "Running")), QStringLiteral("false"));
}

void TestPlcRuntime::recipeRunsToItsEnd()
{
    // 100 °F at 600 °F/h and a 30-minute soak: 40 PLC minutes, 4 s at speed 600.
    QVERIFY(m_sim->set(ch(3, "Actual_Temperature"), QStringLiteral("70")));
    // The starting temperature is written first because the ramp length follows from it: from 70
    // to 170 at 600 per hour takes 10 PLC minutes, which is one second at speed 600.
    writeRecipe(3, {"rate 600 170", "hold 0 0 30"});
    // The speed comes after Start, so no PLC time passes while the recipe is still being written.
    QVERIFY(run({"set " + ch(3, "Start") + " true", "speed 600"}));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->get(ch(3, "Recipe.Current_Step")), QStringLiteral("1"),
                              testTimeout(5000));
    // The set point must land on the end temperature exactly, without overshooting by a part of a
    // cycle. The tolerance band then lies 25 to either side of it, at 195 and 145.
    QCOMPARE(m_sim->get(ch(3, "Desired_Temperature")), QStringLiteral("170"));
    QCOMPARE(m_sim->get(ch(3, "Actual_Upper_Toll")), QStringLiteral("195"));
    QCOMPARE(m_sim->get(ch(3, "Actual_Lower_Toll")), QStringLiteral("145"));
    // An upper bound and not an exact value, because the soak may already have counted down some
    // minutes between the change of step and this read.
    QVERIFY(m_sim->get(QStringLiteral("GVL_Heating.Ch_data[3].ui_minutes_left_in_step")).toInt()
            <= 30);
    // The part has followed the ramp.
    QVERIFY(qAbs(m_sim->get(ch(3, "Actual_Temperature")).toDouble() - 170) < 15);
    QVERIFY(m_sim->get(ch(3, "lr_Contactor_count")).toDouble() >= 1);
    // The remaining 30 PLC minutes take about three seconds, which leaves room within this wait.
    // Afterwards the step countdown must be at zero and the output off, not frozen at their last
    // running values.
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->get(ch(3, "Running")), QStringLiteral("false"),
                              testTimeout(8000));
    QCOMPARE(m_sim->get(QStringLiteral("GVL_Heating.Ch_data[3].ui_minutes_left_in_step")),
             QStringLiteral("0"));
    QCOMPARE(m_sim->get(ch(3, "Output")), QStringLiteral("false"));
}

// Follows a pre-heat from its request to the end temperature. The mode has to be confirmed before
// Start is pressed, because a channel still in recipe mode would look for a recipe and raise its
// fault instead.
void TestPlcRuntime::preheatRampsAndHolds()
{
    QVERIFY(run({"set " + ch(4, "Mode_Manual_Req") + " true",
                 "set " + ch(4, "Manual_Step.Rate") + " 600",
                 "set " + ch(4, "Manual_Step.Rate_End_Temperature") + " 150"}));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->get(ch(4, "Mode_Manual")), QStringLiteral("true"),
                              testTimeout(3000));
    QVERIFY(run({"set " + ch(4, "Start") + " true", "speed 600"}));
    // The set point climbs to 150 and stops there. The measured temperature lags behind, so it
    // gets a wait of its own with a looser limit.
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->get(ch(4, "Desired_Temperature")), QStringLiteral("150"),
                              testTimeout(5000));
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->get(ch(4, "Actual_Temperature")).toDouble() > 140,
                             testTimeout(5000));
    // Unlike a recipe, a pre-heat does not end at its target; the channel stays running and holds
    // the temperature.
    QCOMPARE(m_sim->get(ch(4, "Running")), QStringLiteral("true"));
    // The thermocouple assigned to the channel follows it.
    QVERIFY(qAbs(m_sim->get(QStringLiteral("GVL_Heating.Thermocouples[4].Display_Temp")).toDouble()
                 - m_sim->get(ch(4, "Actual_Temperature")).toDouble()) < 5);
}

// At 50 percent the output must have both an on and an off phase, so the test waits for on, off
// and on again. Speed 60 turns one real second into one PLC minute, slow enough for polling to see
// each phase.
void TestPlcRuntime::percentageTimerSwitchesOutput()
{
    QVERIFY(run({"set " + ch(5, "Mode_Percentage_Timer_Req") + " true",
                 "set " + ch(5, "Percentage_Timer_Percent") + " 50"}));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->get(ch(5, "Mode_Percentage_Timer")), QStringLiteral("true"),
                              testTimeout(3000));
    QVERIFY(run({"set " + ch(5, "Start") + " true", "speed 60"}));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->get(ch(5, "Output")), QStringLiteral("true"),
                              testTimeout(5000));
    // Read while the output has just been seen on, since the check expects current to flow in that
    // phase.
    QVERIFY(m_sim->get(ch(5, "Actual_Current")).toDouble() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->get(ch(5, "Output")), QStringLiteral("false"),
                              testTimeout(5000));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->get(ch(5, "Output")), QStringLiteral("true"),
                              testTimeout(5000));
    // The two on phases observed above must each have been counted as a switching of the
    // contactor.
    QVERIFY(m_sim->get(ch(5, "lr_Contactor_count")).toDouble() >= 2);
}

// Raises channel faults on two channels and two system faults, one of them by writing its symbol
// directly, then clears them all with one acknowledge button.
void TestPlcRuntime::faultsLatchUntilAcknowledged()
{
    QVERIFY(run({"fault 2 Fault_Shunt_Tripped", "fault 7 Fault_Thermocouple_Loose",
                 "sysfault bSys_HMI_disconnect", "set GVL_System.bSys_Comm_Loss_Mod3 true"}));
    // These values are read without retries: a flag and the summaries built on it must be up by
    // the time the commands have been answered. Channel 3 has no fault and shows that a channel
    // summary covers its own channel alone.
    QCOMPARE(m_sim->get(ch(2, "Fault_Shunt_Tripped")), QStringLiteral("true"));
    QCOMPARE(m_sim->get(ch(2, "Faulted")), QStringLiteral("true"));
    QCOMPARE(m_sim->get(ch(3, "Faulted")), QStringLiteral("false"));
    QCOMPARE(m_sim->get(QStringLiteral("GVL_System.bSysFaulted")), QStringLiteral("true"));
    QVERIFY(m_sim->set(QStringLiteral("GVL_Faults.HMI_Fault_Ack_pb"), QStringLiteral("true")));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->get(QStringLiteral("GVL_Faults.HMI_Fault_Ack_pb")),
                              QStringLiteral("false"), testTimeout(3000));
    // Acknowledging must clear the summaries along with the single flags. The failing symbol is
    // passed as the message, because the loop would not otherwise show which one stayed set.
    for (const QString &symbol : {ch(2, "Fault_Shunt_Tripped"), ch(2, "Faulted"),
                                  ch(7, "Fault_Thermocouple_Loose"), ch(7, "Faulted"),
                                  QStringLiteral("GVL_System.bSys_HMI_disconnect"),
                                  QStringLiteral("GVL_System.bSys_Comm_Loss_Mod3"),
                                  QStringLiteral("GVL_System.bSysFaulted")})
        QVERIFY2(m_sim->get(symbol) == QLatin1String("false"), qPrintable(symbol));
}

// The rows include names that do exist but are no fault flags, such as Running and Num_Channels,
// so a mere check that the symbol exists would not be enough. Channels count from 0 and the tests
// use 23 as the highest, which makes 24 the first number out of range.
void TestPlcRuntime::faultCommandsRejectUnknownFlags_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("no such channel flag") << "fault 2 Fault_Nothing";
    QTest::newRow("not a fault flag") << "fault 2 Running";
    QTest::newRow("channel out of range") << "fault 24 Fault_Shunt_Tripped";
    QTest::newRow("system flag as channel flag") << "fault 1 bSys_HMI_disconnect";
    QTest::newRow("no such system flag") << "sysfault bSys_Nothing";
    QTest::newRow("not a system fault flag") << "sysfault Num_Channels";
}

void TestPlcRuntime::faultCommandsRejectUnknownFlags()
{
    QFETCH(QString, line);
    QString error;
    QVERIFY(!m_sim->command(line, nullptr, &error));
    // A refusal has to come with a text, since run() reports that text when a command fails.
    QVERIFY(!error.isEmpty());
    QCOMPARE(m_sim->get(QStringLiteral("GVL_System.bSysFaulted")), QStringLiteral("false"));
}

// The expected values follow from the point count p and ring size r: the next index is p % r + 1,
// the roll-overs are p / r, and the logged count is the smaller of p and r. For 12 points in a
// ring of 5 that gives 3, 2 and 5.
void TestPlcRuntime::ringBookkeeping_data()
{
    QTest::addColumn<int>("ringSize");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("nextIndex");
    QTest::addColumn<int>("rollOvers");
    QTest::addColumn<int>("logged");
    QTest::newRow("none") << 5 << 0 << 1 << 0 << 0;
    QTest::newRow("part of the ring") << 5 << 3 << 4 << 0 << 3;
    // The ring wraps as soon as the last slot is filled, not when the next point arrives: after 5
    // points of 5 the index is already back at 1 and one roll-over is counted.
    QTest::newRow("exactly full") << 5 << 5 << 1 << 1 << 5;
    QTest::newRow("wrapped twice") << 5 << 12 << 3 << 2 << 5;
    QTest::newRow("largest ring") << 100 << 101 << 2 << 1 << 100;
}

void TestPlcRuntime::ringBookkeeping()
{
    QFETCH(int, ringSize);
    QFETCH(int, points);
    QFETCH(int, nextIndex);
    QFETCH(int, rollOvers);
    QFETCH(int, logged);
    QVERIFY(m_sim->set(QStringLiteral("GVL_System.ui_num_point_between_Log_writes"),
                       QString::number(ringSize)));
    // A recognisable reading, set before logging, so that the slot can be told from an untouched
    // one. The clock stands, which keeps the reading from drifting before it is compared.
    QVERIFY(m_sim->set(ch(6, "Actual_Temperature"), QStringLiteral("123.5")));
    QVERIFY(m_sim->command(QStringLiteral("logpoints 6 %1").arg(points)));
    QCOMPARE(m_sim->get(ch(6, "idx_Data_Point")).toInt(), nextIndex);
    QCOMPARE(m_sim->get(ch(6, "ui_roll_over_count")).toInt(), rollOvers);
    QCOMPARE(m_sim->get(ch(6, "ui_num_logged_points")).toInt(), logged);
    // With no point logged there is no newest slot to look at.
    if (points > 0) {
        // Steps back one slot from the next index within the range 1 to ringSize. With size 5 a
        // next index of 3 gives 6 % 5 + 1 = 2, and a next index of 1 gives 4 % 5 + 1 = 5, the last
        // slot.
        const int newest = (nextIndex + ringSize - 2) % ringSize + 1;
        const QString at = QStringLiteral("[%1]").arg(newest);
        QCOMPARE(m_sim->get(ch(6, "lr_arr_Heating_Points" + at)), QStringLiteral("123.5"));
        QCOMPARE(m_sim->get(ch(6, "lr_arr_Set_Points" + at)),
                 m_sim->get(ch(6, "Desired_Temperature")));
        QCOMPARE(m_sim->get(ch(6, "lr_arr_Upper_Tollerance" + at)),
                 m_sim->get(ch(6, "Actual_Upper_Toll")));
    }
    // Other channels log nothing on this command.
    QCOMPARE(m_sim->get(ch(5, "ui_num_logged_points")), QStringLiteral("0"));
}

// Here the points come from the running clock and not from logpoints. Ten points at 5 PLC seconds
// each take 50 PLC seconds, half a second at speed 100. Channels 0 and 23 are checked because
// logging must reach both ends of the channel range, whether or not a channel is running.
void TestPlcRuntime::ringLogsOnItsInterval()
{
    QVERIFY(run({"set GVL_System.ui_num_point_between_Log_writes 10", "loginterval 5",
                 "speed 100"}));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->get(ch(0, "ui_num_logged_points")), QStringLiteral("10"),
                              testTimeout(5000));
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->get(ch(23, "ui_roll_over_count")).toInt() >= 1,
                             testTimeout(5000));
    // An interval of zero and a ring one larger than the default 100 slots are refused at the
    // command, before they can take effect.
    QVERIFY(!m_sim->command(QStringLiteral("loginterval 0")));
    QVERIFY(!m_sim->set(QStringLiteral("GVL_System.ui_num_point_between_Log_writes"),
                        QStringLiteral("101")));
}

void TestPlcRuntime::ringSlotsOption()
{
    // Larger rings for the reported channels only; the others keep 100 elements.
    PlcSim large({"--channels", "2", "--speed", "0", "--ring-slots", "300"});
    // The options act at start-up, so this test starts simulators of its own next to the one from
    // init().
    QVERIFY2(large.start(), qPrintable(large.lastError()));
    const QString ringSize = QStringLiteral("GVL_System.ui_num_point_between_Log_writes");
    // The limit follows the option: 301 is one too many, while 300 is accepted.
    QVERIFY(!large.set(ringSize, QStringLiteral("301")));
    QVERIFY(large.set(ringSize, QStringLiteral("300")));
    // With two channels the reported ones are 0 and 1, so channel 1 has an element 300. Channel 2
    // has nothing beyond 100, and a symbol that does not exist reads as an empty string.
    QVERIFY(!large.get(ch(1, "lr_arr_Lower_Tollerance[300]")).isEmpty());
    QVERIFY(large.get(ch(2, "lr_arr_Lower_Tollerance[101]")).isEmpty());

    QVERIFY(large.command(QStringLiteral("logpoints 1 301")));
    QCOMPARE(large.get(ch(1, "idx_Data_Point")).toInt(), 2);
    QCOMPARE(large.get(ch(1, "ui_num_logged_points")).toInt(), 300);
    // The common ring size is 300, yet channel 2 has to wrap at its own 100 elements: the 101st
    // point goes to slot 1, the next index is 2 and 100 points count as logged.
    QVERIFY(large.command(QStringLiteral("logpoints 2 101")));
    QCOMPARE(large.get(ch(2, "idx_Data_Point")).toInt(), 2);
    QCOMPARE(large.get(ch(2, "ui_num_logged_points")).toInt(), 100);

    // A slot count beyond what is supported must make start() fail.
    PlcSim tooLarge({"--ring-slots", "65536"});
    QVERIFY(!tooLarge.start());
}

QStringList TestPlcRuntime::recall(int channel, const QString &file, bool *eof)
{
    QStringList points;
    *eof = false;
    // The file name and channel are written before Exec, because raising Exec is what makes the
    // simulator act on them.
    m_sim->set(QStringLiteral("GVL_FileRecall.str_File_Recall_ChNum"), file);
    m_sim->set(QStringLiteral("GVL_FileRecall.ui_File_Recall_ChNum"), QString::number(channel));
    m_sim->set(Exec, QStringLiteral("true"));
    QElapsedTimer clock;
    clock.start();
    // The flags of an earlier recall stand until the PLC has taken Exec.
    while (m_sim->get(Exec) == QLatin1String("true") && clock.elapsed() < testTimeout(3000))
        QTest::qWait(20);
    // Each pass takes one chunk. The bound keeps a recall that never finishes from looping for
    // ever; with chunks of 100 points it allows 5000 points.
    for (int chunk = 0; chunk < 50; ++chunk) {
        clock.restart();
        while (m_sim->get(Waiting) != QLatin1String("true")
               && m_sim->get(EoF) != QLatin1String("true") && clock.elapsed() < testTimeout(3000))
            QTest::qWait(20);
        // A fault ends the recall with the points gathered so far. eof stays false for the caller
        // although the PLC raises its own EoF flag in this case, so the two must not be confused.
        if (m_sim->get(Fault) == QLatin1String("true"))
            return points;
        // The last chunk may be short or empty, so the count is read afresh each time: 250 points
        // arrive as 100, 100 and 50.
        const int n = m_sim->get(recalled("ui_Num_Points_Read")).toInt();
        for (int i = 0; i < n; ++i)
            points << m_sim->get(recalled(QStringLiteral("lr_arr_Temperature[%1]").arg(i)));
        // Without Waiting there is no further chunk to ask for. Either EoF has been raised or the
        // wait above ran out, and eof tells the caller which of the two it was.
        if (m_sim->get(Waiting) != QLatin1String("true")) {
            *eof = m_sim->get(EoF) == QLatin1String("true");
            return points;
        }
        // The loop below waits until Next has been taken. Going on earlier could find Waiting
        // still standing from this chunk and would read the same points a second time.
        m_sim->set(Next, QStringLiteral("true"));
        clock.restart();
        while (m_sim->get(Next) == QLatin1String("true") && clock.elapsed() < testTimeout(3000))
            QTest::qWait(20);
    }
    return points;
}

void TestPlcRuntime::fileRecallInChunks_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("logInterval"); // PLC seconds between two logged points
    QTest::addColumn<QString>("slaves");  // as addfile takes them; empty: none given
    QTest::addColumn<int>("minutes");     // the interval the header states

    // Chunks hold 100 points, so this row needs three and the next one ends exactly on a chunk
    // border, where no empty or repeated chunk may add points.
    QTest::newRow("recipe file over three chunks") << 250 << 0 << 60 << "" << 1;
    QTest::newRow("exactly one chunk, with slaves") << 100 << 1 << 300 << "3,5" << 5;
    // The header states whole minutes and never less than one here: an interval of 20 seconds is
    // given as 1.
    QTest::newRow("percentage-timer file") << 30 << 2 << 20 << "" << 1;
    // A file without points must still reach EoF instead of leaving the station waiting.
    QTest::newRow("empty file") << 0 << 0 << 120 << "" << 2;
}

void TestPlcRuntime::fileRecallInChunks()
{
    QFETCH(int, points);
    QFETCH(int, mode);
    QFETCH(int, logInterval);
    QFETCH(QString, slaves);
    QFETCH(int, minutes);
    // Without slaves the format leaves a trailing space, which trimmed() removes so that the
    // command ends after the mode.
    const QString add = QStringLiteral("addfile 9 3 run_%1 %2 %3 %4")
                            .arg(points).arg(points).arg(mode).arg(slaves).trimmed();
    // The interval is set before the file is added, so that the file is made with it. The second
    // file, in another slot of the same channel, makes sure that the recall goes by name.
    QVERIFY(run({QStringLiteral("loginterval %1").arg(logInterval), add,
                 "addfile 9 1 other 10 0"}));
    QCOMPARE(m_sim->get(QStringLiteral("GVL_FileRecall.Ch_Files[9].File_Names[3]")),
             QStringLiteral("run_%1").arg(points));
    bool eof = false;
    const QStringList temperatures = recall(9, QStringLiteral("run_%1").arg(points), &eof);
    QVERIFY(eof);
    QCOMPARE(m_sim->get(Fault), QStringLiteral("false"));
    QCOMPARE(temperatures.size(), points);
    // QVariant turns the bool into "true" or "false", the same text that get() returns for a flag.
    QCOMPARE(m_sim->get(recalled("b_is_Mode_Automatic")), QVariant(mode == 0).toString());
    QCOMPARE(m_sim->get(recalled("b_is_Mode_Manual")), QVariant(mode == 1).toString());
    QCOMPARE(m_sim->get(recalled("ui_Logging_Interval")).toInt(), minutes);
    QCOMPARE(m_sim->get(recalled("lr_Kp")), m_sim->get(QStringLiteral("GVL_System.Kp")));
    // A recipe name belongs to mode 0 alone and a timer percentage to mode 2 alone; the other
    // modes must leave them empty or zero.
    QCOMPARE(m_sim->get(recalled("str_Recipe_Name")).isEmpty(), mode != 0);
    QCOMPARE(m_sim->get(recalled("lr_PT_Percentage")).toDouble() > 0, mode == 2);
    QStringList slaveNumbers;
    for (int k = 0; k < m_sim->get(recalled("ui_Num_Slaves")).toInt(); ++k)
        slaveNumbers << m_sim->get(recalled(QStringLiteral("ui_arr_Slave_Num[%1]").arg(k)));
    // With no slaves the list is empty and joins to an empty string, which matches the empty
    // column.
    QCOMPARE(slaveNumbers.join(QLatin1Char(',')), slaves);
    if (points > 1)
        QVERIFY(temperatures.first().toDouble() < temperatures.at(points / 2).toDouble());

    // The last point falls at the PLC time when the file was added (the clock stands).
    auto field = [this](const char *name) {
        return m_sim->get(recalled("sTim_Start_Time.") + QLatin1String(name)).toInt();
    };
    const QDateTime start(QDate(field("wYear"), field("wMonth"), field("wDay")),
                          QTime(field("wHour"), field("wMinute"), field("wSecond")));
    // The quotes in the format mark DT# as literal text; without them its letters could be read as
    // date fields.
    const QDateTime now = QDateTime::fromString(
        m_sim->get(QStringLiteral("GVL_System.s_System_Time")), "'DT#'yyyy-MM-dd-HH:mm:ss");
    QVERIFY(start.isValid() && now.isValid());
    // n points span n - 1 intervals, so 250 points at one minute end 249 minutes after the start.
    // qMax keeps an empty file from being placed one interval before its start.
    const QDateTime last = start.addSecs(60LL * minutes * qMax(0, points - 1));
    // The start time has whole seconds, so a difference of one second is accepted.
    QVERIFY2(qAbs(last.secsTo(now)) <= 1,
             qPrintable(last.toString(Qt::ISODate) + " / " + now.toString(Qt::ISODate)));
}

// The first two rows fail before any data arrives; a file name counts only within its own channel.
// In the last row the fault comes after the first full chunk, so its 100 points are kept.
void TestPlcRuntime::fileRecallFailures_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("pointsBeforeFailure");
    QTest::newRow("unknown file") << "normal" << "missing" << 0;
    QTest::newRow("file of another channel") << "normal" << "elsewhere" << 0;
    QTest::newRow("fault mid-recall") << "fault" << "long" << 100;
}

void TestPlcRuntime::fileRecallFailures()
{
    QFETCH(QString, behaviour);
    QFETCH(QString, file);
    QFETCH(int, pointsBeforeFailure);
    QVERIFY(run({"addfile 2 1 long 300", "addfile 3 1 elsewhere 5", "recall " + behaviour}));
    bool eof = false;
    QCOMPARE(recall(2, file, &eof).size(), pointsBeforeFailure);
    // After a fault EoF is raised too and Waiting is down, so a station watching either flag does
    // not wait for a chunk that will not come.
    QCOMPARE(m_sim->get(Fault), QStringLiteral("true"));
    QCOMPARE(m_sim->get(EoF), QStringLiteral("true"));
    QCOMPARE(m_sim->get(Waiting), QStringLiteral("false"));
    // The next recall starts afresh.
    QVERIFY(run({"recall normal"}));
    QCOMPARE(recall(2, QStringLiteral("long"), &eof).size(), 300);
    QVERIFY(eof);
}

// Six readings, 101 to 106, go into a ring of four slots, so the last two overwrite the oldest. A
// file made from that history must hold 103 to 106 in the order they were logged, not in slot
// order, which would begin with 105.
void TestPlcRuntime::fileFromLoggedHistory()
{
    QVERIFY(m_sim->set(QStringLiteral("GVL_System.ui_num_point_between_Log_writes"),
                       QStringLiteral("4")));
    for (int i = 1; i <= 6; ++i) {
        QVERIFY(m_sim->set(ch(1, "Actual_Temperature"), QString::number(100 + i)));
        QVERIFY(m_sim->command(QStringLiteral("logpoints 1 1")));
    }
    QVERIFY(m_sim->command(QStringLiteral("addfile 1 9 history_file history")));
    bool eof = false;
    QCOMPARE(recall(1, QStringLiteral("history_file"), &eof),
             (QStringList{"103", "104", "105", "106"}));
    QVERIFY(eof);

    // A stalled recall takes Exec and then raises neither Waiting nor EoF. The handshake is
    // written out here because recall() would sit through its whole timeout before returning.
    QVERIFY(run({"recall stall"}));
    m_sim->set(QStringLiteral("GVL_FileRecall.str_File_Recall_ChNum"),
               QStringLiteral("history_file"));
    m_sim->set(QStringLiteral("GVL_FileRecall.ui_File_Recall_ChNum"), QStringLiteral("1"));
    m_sim->set(Exec, QStringLiteral("true"));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->get(Exec), QStringLiteral("false"), testTimeout(3000));
    QTest::qWait(500); // five PLC cycles, more than a chunk takes
    QCOMPARE(m_sim->get(Waiting), QStringLiteral("false"));
    QCOMPARE(m_sim->get(EoF), QStringLiteral("false"));
}

// Checks that the channel offset and the calibration table both act on the reading, and that the
// table does so from pb_Run_Calib until pb_Clear_Calib. The limit of 0.4 in reads() is far smaller
// than the 2 and 4.008 degrees being told apart.
void TestPlcRuntime::calibrationActsOnTheReading()
{
    const QString actual = ch(6, "Actual_Temperature");
    const auto reads = [this, &actual](double expected) {
        // Noise is ±0.15; at this speed the part cools by far less than that meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_sim->get(actual).toDouble() - expected) < 0.4,
                                 testTimeout(3000));
    };
    const auto press = [this](const char *button) {
        QVERIFY(m_sim->set(ch(6, button), QStringLiteral("true")));
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->get(ch(6, button)), QStringLiteral("false"),
                                  testTimeout(3000));
    };
    QVERIFY(m_sim->set(actual, QStringLiteral("1000")));
    // The part is set to 1000 while the clock stands. The clock must then run, if very slowly, for
    // the reading to be worked out anew with the offset.
    QVERIFY(run({"set GVL_System.lr_arr_Calibration_Offset_Ch[6] 2", "speed 0.01"}));
    reads(1002);
    // Deviation k - 1 at point k: 4 at 1000 °F, 5 at 1250 °F, so 4.008 at a reading of 1002.
    QStringList deviations;
    for (int k = 1; k <= 12; ++k) {
        const QString element = ch(6, QStringLiteral("Calib_deviation[%1]").arg(k));
        deviations << QStringLiteral("set %1 %2").arg(element).arg(k - 1);
    }
    QVERIFY(run(deviations));
    // Entering deviations changes nothing yet; they take effect with the button.
    reads(1002);
    press("pb_Run_Calib");
    // The deviation is subtracted from the reading that already includes the offset. Between the
    // points it is interpolated: 4 + 2 / 250 = 4.008, which gives 997.992.
    reads(1002 - 4.008);
    // Running the calibration must leave the table as entered, up to its last point. Clearing then
    // sets all twelve points to zero but keeps the offset, so the reading returns to 1002 and not
    // to 1000.
    QCOMPARE(m_sim->get(ch(6, "Calib_deviation[12]")), QStringLiteral("11"));
    press("pb_Clear_Calib");
    reads(1002);
    for (int k = 1; k <= 12; ++k)
        QCOMPARE(m_sim->get(ch(6, "Calib_deviation[%1]").arg(k)), QStringLiteral("0"));
}

// Checks what a simulator publishes when nothing but the channel count is given. The version and
// the system time are not fixed values, so they are checked for being present and for their
// prefix.
void TestPlcRuntime::defaults()
{
    PlcSim few(QStringList{QStringLiteral("--channels"), QStringLiteral("6")});
    QVERIFY2(few.start(), qPrintable(few.lastError()));
    QCOMPARE(few.get(QStringLiteral("GVL_System.Num_Channels")), QStringLiteral("6"));
    // Channels beyond the count are still published.
    QCOMPARE(few.get(ch(23, "Mode_Automatic")), QStringLiteral("true"));
    const QStringList expected{
        "GVL_System.Num_Thermocouples=24", "GVL_System.Sys_Use_Fahrenheit=true",
        "GVL_System.ui_num_point_between_Log_writes=60",
        "GVL_Heating.Thermocouples[7].Assigned_to_channel=7",
        "GVL_Heating.Ch[0].Mode_Manual=false",
        "GVL_Heating.Ch[0].Recipe.Num_Steps=0", "GVL_Heating.Ch[0].idx_Data_Point=1",
    };
    for (const QString &e : expected) {
        const QStringList kv = e.split(QLatin1Char('='));
        QCOMPARE(few.get(kv.at(0)), kv.at(1));
    }
    QVERIFY(!few.get(QStringLiteral("GVL_System.PLC_Code_Version")).isEmpty());
    QVERIFY(few.get(QStringLiteral("GVL_System.s_System_Time")).startsWith(QLatin1String("DT#")));
}

// The test needs an event loop for its waits but no display, hence the main without a GUI. The moc
// file is included because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestPlcRuntime)
#include "tst_plcruntime.moc"
