// The alarm's timing: when "View errors" shows and the alarm timer runs, the sound every 50th
// tick, and the silence after the error list was closed.

#include <QTimer>
#include <QtTest>

#include "app/alarmstate.h"
#include "tests/app/stationrig.h"

class TestAlarmState : public QObject
{
    Q_OBJECT
private slots:
    void update_data();
    void update();
    void updateKeepsTheRunningTimer();
    void soundsEveryFiftiethTick();
    void silenceLastsThreeThousandTicks();
};

void TestAlarmState::update_data()
{
    QTest::addColumn<bool>("channelFaults");
    QTest::addColumn<bool>("newFault");
    QTest::addColumn<int>("systemFaults");
    QTest::addColumn<bool>("dataReady");
    QTest::addColumn<bool>("viewErrors");
    QTest::addColumn<bool>("timerRuns");

    QTest::newRow("nothing") << false << false << 0 << true << false << false;
    QTest::newRow("new channel fault") << true << true << 0 << true << true << true;
    QTest::newRow("old channel fault, never new") << true << false << 0 << true << true << false;
    QTest::newRow("system fault alone") << false << false << 4 << true << true << false;
    QTest::newRow("new fault, not data-ready") << true << true << 0 << false << false << false;
    QTest::newRow("system fault, not data-ready") << false << false << 4 << false << false
                                                  << false;
    QTest::newRow("new fault gone again, system fault left")
        << false << true << 4 << true << true << false;
}

void TestAlarmState::update()
{
    QFETCH(bool, channelFaults);
    QFETCH(bool, newFault);
    QFETCH(int, systemFaults);
    QFETCH(bool, dataReady);
    QFETCH(bool, viewErrors);
    QFETCH(bool, timerRuns);

    AlarmState alarm;
    QCOMPARE(alarm.update(channelFaults, newFault, systemFaults, dataReady), viewErrors);
    QCOMPARE(alarm.isTimerRunning(), timerRuns);
    if (timerRuns)
        QCOMPARE(alarm.timer()->interval(), AlarmState::TickMs);
    // Still pending at the next update without a new fault; gone with the faults.
    QCOMPARE(alarm.update(channelFaults, false, systemFaults, dataReady), viewErrors);
    QCOMPARE(alarm.isTimerRunning(), timerRuns);
    QVERIFY(!alarm.update(false, false, 0, dataReady));
    QVERIFY(!alarm.isTimerRunning());
}

void TestAlarmState::updateKeepsTheRunningTimer()
{
    AlarmState alarm;
    QVERIFY(alarm.update(true, true, 0, true));
    QTest::qSleep(AlarmState::TickMs / 2);
    // Another update with the alarm still due leaves the tick where it was: at most half a
    // tick remains, a restarted timer would have the whole tick again.
    QVERIFY(alarm.update(true, false, 0, true));
    QVERIFY(alarm.isTimerRunning());
    QVERIFY2(alarm.timer()->remainingTime() <= AlarmState::TickMs * 7 / 10,
             qPrintable(QString::number(alarm.timer()->remainingTime())));
}

void TestAlarmState::soundsEveryFiftiethTick()
{
    AlarmState alarm;
    CountingAlarmSink sink;
    alarm.setSink(&sink);
    for (int i = 0; i < 49; ++i)
        alarm.tick();
    QCOMPARE(sink.plays, 0);
    alarm.tick();
    QCOMPARE(sink.plays, 1);
    // The counter runs on over the whole run: a new period after 30 ticks sounds after 20.
    for (int i = 0; i < 30; ++i)
        alarm.tick();
    alarm.silence();
    QCOMPARE(alarm.tickCount(), 30);
    alarm.setSink(nullptr);
    for (int i = 0; i < 100; ++i)
        alarm.tick(); // silent without a sink, and no crash
    QCOMPARE(sink.plays, 1);
}

void TestAlarmState::silenceLastsThreeThousandTicks()
{
    AlarmState alarm;
    CountingAlarmSink sink;
    alarm.setSink(&sink);
    QVERIFY(alarm.update(true, true, 0, true));
    alarm.silence();
    QVERIFY(!alarm.isPending());
    QVERIFY(!alarm.isTimerRunning());
    QCOMPARE(alarm.silentTicks(), AlarmState::SilentTicks);
    // The faults are still there but nothing new came: the action shows, no alarm.
    QVERIFY(alarm.update(true, false, 0, true));
    QVERIFY(!alarm.isTimerRunning());
    // A new fault makes it pending again, but the silence runs out first.
    QVERIFY(alarm.update(true, true, 0, true));
    QVERIFY(alarm.isTimerRunning());
    for (int i = 0; i < AlarmState::SilentTicks; ++i)
        alarm.tick();
    QCOMPARE(sink.plays, 0);
    QCOMPARE(alarm.silentTicks(), 0);
    for (int i = 0; i < AlarmState::TicksPerSound; ++i)
        alarm.tick();
    QCOMPARE(sink.plays, 1);
}

QTEST_MAIN(TestAlarmState)
#include "tst_alarmstate.moc"
