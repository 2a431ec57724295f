/*
 * Qt Test cases take a CalibrationSession through recording, averaging, offsets and the writes to
 * the controller. One LiveController serves the whole run, while init() builds a new session for
 * each test, so records do not carry over but simulator variables do, and tests that set an offset
 * put it back to 0. init() also empties the simulator's log, which lets a test compare the full
 * list of its own writes. Writes reach the log with a delay, so tests call settle() before they
 * read it.
 */
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "app/helpers/helpers.h"
#include "reports/calibrationsession.h"
#include "tests/config/wirebytes.h"
#include "tests/reports/calibrationrig.h"
#include "tests/support/livecontroller.h"

namespace {

using Page = CalibrationSession::Page;

} // namespace

// The rules of a calibration, against a controller linked to the simulator with its clock
// stopped, so that what the controller writes shows in the simulator's log.
class TestCalibrationSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void nominalTemperatures_data();
    void nominalTemperatures();
    void tenSamplesMakeARecordDone_data();
    void tenSamplesMakeARecordDone();
    void averageOverDoneRecords();
    void recordingWaitsForTheUnit();
    void offsetsComeFromTheController();
    void parsesOffsets_data();
    void parsesOffsets();
    void writesOffsetAndForgetsManualRecords();
    void calibratesOnlyWithAllTwelve();
    void clearsCalibration();

private:
    // Records `count` samples of `value` into one record and stops it.
    void record(Page page, int channel, int index, double value, int count = 10);

    // Declared before the session, so that it is also destroyed after it: the session works on
    // this object's controller.
    std::unique_ptr<LiveController> m_live;
    std::unique_ptr<CalibrationSession> m_session;
};

void TestCalibrationSession::initTestCase()
{
    // When this setup fails, Qt Test runs none of the test functions, so they can rely on a
    // started controller.
    m_live = std::make_unique<LiveController>(stoppedClock(6));
    QString why;
    QVERIFY2(m_live->start(&why), qPrintable(why));
}

void TestCalibrationSession::cleanupTestCase()
{
    // The session goes first because it was given a pointer to the controller that m_live owns.
    m_session.reset();
    m_live.reset();
}

void TestCalibrationSession::init()
{
    m_session = std::make_unique<CalibrationSession>(m_live->controller());
    // The shared controller has been polled by now, so a session created later knows the unit at
    // once, without waiting for unitKnown.
    QVERIFY(m_session->isUnitKnown());
    // Settling comes before clearing: a write still under way would otherwise land in the emptied
    // log and count as the test's own.
    QVERIFY(m_live->settle());
    m_live->sim().clearLog();
}

// The default of ten samples makes the record done; a smaller count leaves it stopped early. A
// failing QVERIFY in here returns from this helper only, so the calling test runs on but is still
// reported as failed.
void TestCalibrationSession::record(Page page, int channel, int index, double value, int count)
{
    QVERIFY(m_session->startRecord(page, channel, index));
    for (int i = 0; i < count; ++i)
        m_session->addSample(value);
    // Called after a full record too, because startRecord refuses while a record is running.
    m_session->stopRecord();
}

void TestCalibrationSession::nominalTemperatures_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("fahrenheit");
    QTest::addColumn<QString>("shown"); // with one decimal, as the record buttons show them

    QTest::newRow("manual °F") << int(CalibrationSession::Manual) << true
                               << "0 500 1000 1500 2000 2500";
    // The Celsius rows are the Fahrenheit points converted, not round Celsius values: 1500 °F
    // gives (1500 - 32) * 5 / 9 = 815.56, shown as 815.6.
    QTest::newRow("manual °C") << int(CalibrationSession::Manual) << false
                               << "-17.8 260 537.8 815.6 1093.3 1371.1";
    // Twelve points: steps of 250 up to 2000, then steps of 100 up to 2300.
    QTest::newRow("controller °F")
        << int(CalibrationSession::Controller) << true
        << "0 250 500 750 1000 1250 1500 1750 2000 2100 2200 2300";
    QTest::newRow("controller °C")
        << int(CalibrationSession::Controller) << false
        << "-17.8 121.1 260 398.9 537.8 676.7 815.6 954.4 1093.3 1148.9 1204.4 1260";
}

void TestCalibrationSession::nominalTemperatures()
{
    QFETCH(int, page);
    QFETCH(bool, fahrenheit);
    QFETCH(QString, shown);
    const Page p = Page(page);
    QStringList texts;
    // The loop runs to recordCount, so comparing the joined text also checks the number of points:
    // six for the manual page, twelve for the controller page.
    for (int i = 0; i < CalibrationSession::recordCount(p); ++i)
        texts << formatNumber(CalibrationSession::nominalTemperature(p, i, fahrenheit), 1);
    QCOMPARE(texts.join(QLatin1Char(' ')), shown);
}

void TestCalibrationSession::tenSamplesMakeARecordDone_data()
{
    QTest::addColumn<QList<double>>("samples");
    QTest::addColumn<bool>("done");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("deviation"); // from 500 °F

    // 499 and 502 alternate, so ten samples average (5 * 499 + 5 * 502) / 10 = 500.5, which is 0.5
    // above the nominal 500.
    QList<double> ten;
    for (int i = 0; i < 10; ++i)
        ten << (i % 2 == 0 ? 499.0 : 502.0);
    // Without the tenth sample there are five of 499 and four of 502: 4503 / 9 = 500.33. A record
    // stopped early keeps its mean and deviation but is not done.
    const double nine = (5 * 499.0 + 4 * 502) / 9;
    QTest::newRow("ten samples") << ten << true << 500.5 << 0.5;
    QTest::newRow("stopped after nine") << ten.mid(0, 9) << false << nine << nine - 500;
    QTest::newRow("stopped after three") << QList<double>{510, 511, 512} << false << 511.0
                                         << 11.0;
    // With no samples the mean and the deviation both stay 0; the deviation is not 0 - 500, and
    // nothing is divided by zero.
    QTest::newRow("stopped before a sample") << QList<double>() << false << 0.0 << 0.0;
}

void TestCalibrationSession::tenSamplesMakeARecordDone()
{
    QFETCH(QList<double>, samples);
    QFETCH(bool, done);
    QFETCH(double, mean);
    QFETCH(double, deviation);
    // Index 1 of the manual page is the 500 °F point that the deviations in the data table refer
    // to.
    QVERIFY(m_session->startRecord(CalibrationSession::Manual, 3, 1));
    QVERIFY(m_session->isRunning(CalibrationSession::Manual, 1));
    // addSample returns true for the sample that completes the record, the tenth at i == 9, and
    // false before it.
    for (int i = 0; i < samples.size(); ++i)
        QCOMPARE(m_session->addSample(samples.at(i)), i == 9);
    m_session->stopRecord();
    QVERIFY(!m_session->isRecording());
    const CalibrationSession::Record &r = m_session->record(CalibrationSession::Manual, 3, 1);
    QCOMPARE(r.done, done);
    QCOMPARE(r.value, mean);
    QCOMPARE(r.deviation, deviation);
    QCOMPARE(m_session->anyDone(CalibrationSession::Manual), done);
    QVERIFY(!m_session->anyDone(CalibrationSession::Controller));
    // A record stopped early does not count as an unwritten result, so this follows done.
    QCOMPARE(m_session->hasUnwrittenResults(), done);
}

void TestCalibrationSession::averageOverDoneRecords()
{
    // No done record gives an average of 0 rather than a division by zero.
    QCOMPARE(m_session->averageDeviation(0), 0.0);
    record(CalibrationSession::Manual, 0, 0, 2);      // +2
    record(CalibrationSession::Manual, 0, 1, 497);    // -3
    record(CalibrationSession::Manual, 0, 2, 1010, 5); // +10, stopped early: not counted
    record(CalibrationSession::Controller, 0, 3, 800); // the other procedure: not counted
    // Two records count: (2 - 3) / 2 = -0.5. With the early-stopped +10 included it would be 3.
    QCOMPARE(m_session->averageDeviation(0), -0.5);
    QCOMPARE(m_session->averageDeviation(1), 0.0);

    // A record started again is no longer done, even when it is stopped at once.
    QVERIFY(m_session->startRecord(CalibrationSession::Manual, 0, 1));
    QVERIFY(!m_session->startRecord(CalibrationSession::Manual, 0, 2)); // one at a time
    m_session->stopRecord();
    QVERIFY(!m_session->record(CalibrationSession::Manual, 0, 1).done);
    // Restarting took the -3 out of the average, which leaves the +2 alone.
    QCOMPARE(m_session->averageDeviation(0), 2.0);
}

// Until the controller has been polled its unit is only a guess (Fahrenheit): nothing is
// recorded against nominals that may be in the wrong unit.
void TestCalibrationSession::recordingWaitsForTheUnit()
{
    QString why;
    // The shared controller has already been polled, so this test needs one of its own.
    const std::unique_ptr<LiveController> live = unpolledCelsiusController(&why);
    QVERIFY2(live, qPrintable(why));
    LiveController &celsius = *live;
    CalibrationSession session(celsius.controller());
    // The spy is attached before connecting, so the signal cannot slip by before counting starts.
    QSignalSpy known(&session, &CalibrationSession::unitKnown);
    QVERIFY(!session.isUnitKnown());
    QVERIFY(!session.startRecord(CalibrationSession::Manual, 0, 1));
    QVERIFY(!session.isRecording());

    QVERIFY2(celsius.connectAndWait(&why), qPrintable(why));
    QTRY_COMPARE_WITH_TIMEOUT(known.count(), 1, testTimeout(5000));
    QVERIFY(session.isUnitKnown());
    QVERIFY(!session.isFahrenheit());
    // The nominals must have followed the unit: the sixth point is now 2500 °F in Celsius, where
    // the earlier guess would still give 2500.
    QCOMPARE(formatNumber(session.nominalTemperatures(CalibrationSession::Manual).at(5), 1),
             QStringLiteral("1371.1"));
    // A reading of 260 °C at the second manual point is right on.
    QVERIFY(session.startRecord(CalibrationSession::Manual, 0, 1));
    // 500 °F is (500 - 32) * 5 / 9 = 260 °C exactly, so the deviation is 0. Against the Fahrenheit
    // nominal it would be -240.
    for (int i = 0; i < 10; ++i)
        session.addSample(260);
    session.stopRecord();
    QVERIFY(session.record(CalibrationSession::Manual, 0, 1).done);
    QCOMPARE(session.record(CalibrationSession::Manual, 0, 1).deviation, 0.0);
}

void TestCalibrationSession::offsetsComeFromTheController()
{
    // Set directly in the simulator, so the session can learn the value only by reading it from
    // the controller.
    QVERIFY(m_live->sim().set(offsetSymbol(2), QStringLiteral("-1.25")));
    QSignalSpy read(m_session.get(), &CalibrationSession::offsetsRead);
    QVERIFY(!m_session->hasOffsets());
    QVERIFY(m_live->controller()->readCalibrationOffsets());
    QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, testTimeout(5000));
    QCOMPARE(m_session->offsets().size(), 24);
    QCOMPARE(m_session->offset(2), -1.25);
    // Without a done manual record nothing is taken off.
    QCOMPARE(m_session->subtractedOffset(2), -1.25);
    // The nominal at index 2 is 1000, so the average deviation is 1.5 and the offset becomes -1.25
    // - 1.5 = -2.75.
    record(CalibrationSession::Manual, 2, 2, 1001.5);
    QCOMPARE(m_session->subtractedOffset(2), -2.75);
    QVERIFY(m_live->sim().set(offsetSymbol(2), QStringLiteral("0")));
}

// Two kinds of refusal are told apart: text that is no usable number fails without a message, a
// finite number outside the limits fails with one. Both limits themselves are accepted.
void TestCalibrationSession::parsesOffsets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("outOfRange");

    QTest::newRow("number") << "1.5" << true << 1.5 << false;
    QTest::newRow("blanks around") << "  -2.25 " << true << -2.25 << false;
    QTest::newRow("upper limit") << "100" << true << 100.0 << false;
    QTest::newRow("lower limit") << "-100" << true << -100.0 << false;
    QTest::newRow("empty") << "" << false << 0.0 << false;
    QTest::newRow("text") << "abc" << false << 0.0 << false;
    QTest::newRow("decimal comma") << "1,5" << false << 0.0 << false;
    QTest::newRow("not a number") << "nan" << false << 0.0 << false;
    QTest::newRow("infinite") << "inf" << false << 0.0 << false;
    QTest::newRow("minus infinite") << "-inf" << false << 0.0 << false;
    QTest::newRow("just above the limit") << "100.01" << false << 0.0 << true;
    QTest::newRow("huge") << "1e300" << false << 0.0 << true;
}

void TestCalibrationSession::parsesOffsets()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    QFETCH(bool, outOfRange);
    double parsed = 0;
    QString problem;
    QCOMPARE(m_session->parseOffset(text, &parsed, &problem), ok);
    if (ok)
        QCOMPARE(parsed, value);
    QCOMPARE(problem, outOfRange ? QStringLiteral("The calibration offset must lie between "
                                                  "-100°F and 100°F.")
                                 : QString());
}

void TestCalibrationSession::writesOffsetAndForgetsManualRecords()
{
    // Three done records that differ in channel or page, to show that writing an offset drops only
    // the manual ones of its own channel.
    record(CalibrationSession::Manual, 1, 0, 3);
    record(CalibrationSession::Manual, 4, 0, 3);
    record(CalibrationSession::Controller, 1, 0, 3);
    m_session->writeOffset(1, -1.25);
    QVERIFY(m_live->settle());
    // The whole list is compared, so the offset is the single write; forgetting the records sends
    // nothing to the controller.
    QCOMPARE(m_live->logLines(QStringLiteral("write")),
             QStringList{writeLine(offsetSymbol(1), doubleBytes(-1.25))});
    QCOMPARE(m_live->sim().get(offsetSymbol(1)), QStringLiteral("-1.25"));
    // Measured with the old offset: no longer results of this channel.
    QVERIFY(!m_session->record(CalibrationSession::Manual, 1, 0).done);
    QVERIFY(m_session->record(CalibrationSession::Manual, 4, 0).done);
    QVERIFY(m_session->record(CalibrationSession::Controller, 1, 0).done);
    QVERIFY(m_live->sim().set(offsetSymbol(1), QStringLiteral("0")));
}

void TestCalibrationSession::calibratesOnlyWithAllTwelve()
{
    // One reading of 1000 °F at every point: the deviations are 1000 - nominal.
    for (int i = 0; i < 12; ++i) {
        if (i != 5)
            record(CalibrationSession::Controller, 2, i, 1000);
    }
    // Four samples give point 5 a value but do not make it done, so it still counts as missing.
    record(CalibrationSession::Controller, 2, 5, 1000, 4);
    QCOMPARE(m_session->missingRecords(2), QList<int>{5});
    QVERIFY(!m_session->calibrateChannel(2));
    // Without settling, an empty log could just mean that a write had not arrived yet.
    QVERIFY(m_live->settle());
    QVERIFY(m_live->logLines(QStringLiteral("write")).isEmpty());

    record(CalibrationSession::Controller, 2, 5, 1000);
    QVERIFY(m_session->missingRecords(2).isEmpty());
    QVERIFY(m_session->calibrateChannel(2));
    QVERIFY(m_live->settle());
    QStringList expected;
    for (int i = 0; i < 12; ++i) {
        const double nominal =
            CalibrationSession::nominalTemperature(CalibrationSession::Controller, i, true);
        // The controller's array counts from 1, so record i goes to element i + 1. The last one
        // holds 1000 - 2300 = -1300.
        expected << writeLine(channelSymbol(2, QStringLiteral("Calib_deviation[%1]").arg(i + 1)),
                              doubleBytes(1000 - nominal));
    }
    // The start flag has to come after all twelve deviations, so that the run finds them complete;
    // comparing ordered lists checks this.
    expected << writeLine(channelSymbol(2, QStringLiteral("pb_Run_Calib")), boolBytes(true));
    QCOMPARE(m_live->logLines(QStringLiteral("write")), expected);
    QCOMPARE(m_live->sim().get(channelSymbol(2, QStringLiteral("Calib_deviation[12]"))),
             QStringLiteral("-1300"));
    QCOMPARE(m_session->deviations(CalibrationSession::Controller).at(2).at(12 - 1), -1300.0);
}

void TestCalibrationSession::clearsCalibration()
{
    // A value other than 0 is needed first, or the 0 at the end would prove nothing.
    QVERIFY(m_live->sim().set(channelSymbol(3, QStringLiteral("Calib_deviation[4]")), "2.5"));
    m_session->clearCalibration(3);
    QVERIFY(m_live->settle());
    QCOMPARE(m_live->logLines(QStringLiteral("write")),
             QStringList{writeLine(channelSymbol(3, QStringLiteral("pb_Clear_Calib")),
                                   boolBytes(true))});
    // The session writes only the flag and the simulator zeroes the deviations itself, possibly
    // after the write was logged, hence the repeated check.
    QTRY_COMPARE_WITH_TIMEOUT(
        m_live->sim().get(channelSymbol(3, QStringLiteral("Calib_deviation[4]"))),
        QStringLiteral("0"), testTimeout(3000));
}

// No widgets are involved, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestCalibrationSession)
#include "tst_calibrationsession.moc"
