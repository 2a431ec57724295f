// The sample ring catch-up and the log file recall of AdsController against plc-sim.

#include <QtTest>

#include <memory>

#include "controller/adscontroller.h"
#include "tests/support/cpupin.h"
#include "tests/support/livecontroller.h"
#include "tests/support/workingfolder.h"

namespace {

// The ring values the fixture writes: point k holds k, 1000 + k, 2000 + k and 3000 + k.
constexpr int kRingSlots = 100;
// The position in this list is the array number used throughout: it gives the thousands in the
// fixture values and, plus one, the argument of channelBackupDataRead that carries the array.
// Reordering the names breaks both.
const char *const kArrays[] = {"lr_arr_Heating_Points", "lr_arr_Set_Points",
                               "lr_arr_Upper_Tollerance", "lr_arr_Lower_Tollerance"};

// Builds the PLC symbol of one ring element. For example, ringSymbol(0, 2, 7) gives
// GVL_Heating.Ch[0].lr_arr_Upper_Tollerance[7].
QString ringSymbol(int channel, int array, int index)
{
    return QStringLiteral("GVL_Heating.Ch[%1].%2[%3]").arg(channel).arg(kArrays[array]).arg(index);
}

// Computes what the given ring points should hold, in the order of the indexes, so a wrapped walk
// can be compared directly. Indexes {60, 1} give 60, 1 for array 0 and 2060, 2001 for array 2. The
// formula must stay the same as the one initTestCase() writes with.
QVector<double> pointsOf(const QVector<int> &indexes, int array)
{
    QVector<double> values;
    for (int index : indexes)
        values << 1000.0 * array + index;
    return values;
}

// Both ends are included: range(5, 9) holds five indexes. If last is below first, the result is
// empty.
QVector<int> range(int first, int last)
{
    QVector<int> indexes;
    for (int i = first; i <= last; ++i)
        indexes << i;
    return indexes;
}

// The given channel is itself included: doneAfter(1) runs from "done 1" to "done 29". The ring
// step reports done for channels without a request too, so the expected lists need these lines.
QStringList doneAfter(int fromChannel)
{
    QStringList lines;
    for (int c = fromChannel; c < 30; ++c)
        lines << QStringLiteral("done %1").arg(c);
    return lines;
}

// Ends in a dot, so callers append the member name directly.
const QString kFile = QStringLiteral("GVL_FileRecall.");

// Ring reads in order: "start c n", "data c count", "points c n", "done c".
QStringList backupEvents(const LiveController &live)
{
    // Reduces the recorded signals to short text lines, so one comparison covers kinds, arguments
    // and order together. The count in a "data" line is the size of the temperature array alone;
    // the other three arrays are checked through backupData().
    QStringList events;
    for (const SignalRecord &r : live.records()) {
        const int channel = r.arg<int>(0);
        if (r.name == QLatin1String("event_starting_backup_read"))
            events << QStringLiteral("start %1 %2").arg(channel).arg(r.arg<int>(1));
        else if (r.name == QLatin1String("channelBackupDataRead"))
            events << QStringLiteral("data %1 %2").arg(channel).arg(
                r.arg<QVector<double>>(1).size());
        else if (r.name == QLatin1String("event_num_points_read"))
            events << QStringLiteral("points %1 %2").arg(channel).arg(r.arg<int>(1));
        else if (r.name == QLatin1String("event_done_reading_backup"))
            events << QStringLiteral("done %1").arg(channel);
    }
    return events;
}

// Temperature, set point, upper and lower of each ring data event, in order.
QList<QVector<double>> backupData(const LiveController &live)
{
    // The result is flat, with four entries per event: array a of event e is at 4 * e + a. The
    // temperatures of the second event are therefore at index 4.
    QList<QVector<double>> data;
    for (const SignalRecord &r : live.named(QStringLiteral("channelBackupDataRead"))) {
        for (int array = 1; array <= 4; ++array)
            data << r.arg<QVector<double>>(array);
    }
    return data;
}

// The largest count of points uploaded that the recall's progress reported.
int pointsUploaded(const LiveController &live)
{
    // Stays 0 as long as no progress was reported, so it can be polled from the moment a recall is
    // requested.
    int points = 0;
    for (int reported : live.values<int>(QStringLiteral("uploadFileProgress"), 1))
        points = qMax(points, reported);
    return points;
}

// A recalled file as uploadFileFinished delivered it.
struct Upload
{
    int channel = -1;
    ChannelMode mode = Automatic;
    QDateTime start;
    int interval = 0;
    QString recipeName;
    int manualRate = 0;
    int manualHold = 0;
    int percentage = 0;
    QList<double> temperature;
    QList<double> setPoint;
    double kp = 0, tn = 0, tv = 0;
    QVector<int> slaves;
    bool lastSlave = false;
};

// The argument numbers follow the parameter order of uploadFileFinished and have to change with
// it. Without such a signal the list is empty, so a caller must know that one arrived before it
// takes first().
QList<Upload> uploads(const LiveController &live)
{
    QList<Upload> list;
    for (const SignalRecord &r : live.named(QStringLiteral("uploadFileFinished"))) {
        Upload u;
        u.channel = r.arg<int>(0);
        u.mode = r.arg<ChannelMode>(1);
        u.start = r.arg<QDateTime>(2);
        u.interval = r.arg<int>(3);
        u.recipeName = r.arg<QString>(4);
        u.manualRate = r.arg<int>(5);
        u.manualHold = r.arg<int>(6);
        u.percentage = r.arg<int>(7);
        u.temperature = r.arg<QList<double>>(8);
        u.setPoint = r.arg<QList<double>>(9);
        u.kp = r.arg<double>(10);
        u.tn = r.arg<double>(11);
        u.tv = r.arg<double>(12);
        u.slaves = r.arg<QVector<int>>(13);
        u.lastSlave = r.arg<bool>(14);
        list << u;
    }
    return list;
}

} // namespace

// The tests share one simulator and one controller, set up once in initTestCase(). A test that
// breaks the link or changes how the simulator recalls files therefore has to restore it before it
// returns, or the tests after it start from the wrong state.
class TestControllerRecall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void ringRead_data();
    void ringRead();
    void ringTwoChannelsInOneStep();
    void ringRequestOutOfRangeIgnored();
    void ringFailedReadClosesLinkAndDropsRequest();
    void ringOfTwentyThousand_data();
    void ringOfTwentyThousand();

    void fileNames();
    void fileNamesUnreadable();

    void recallWholeFile_data();
    void recallWholeFile();
    void recallEndsEarly_data();
    void recallEndsEarly();
    void recallUnknownFile();

private:
    bool waitForBackupStep();
    bool waitForCycles(int count);

    // Declared before the controllers, so it is destroyed after them even if cleanupTestCase() did
    // not reset it. The folder thus outlives both controllers.
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<LiveController> m_live;
    // A controller whose ring holds more points than the usual 100, made on first use.
    std::unique_ptr<LiveController> m_largeRing;
};

void TestControllerRecall::initTestCase()
{
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
    m_live = std::make_unique<LiveController>(
        QStringList{QStringLiteral("--channels"), QStringLiteral("2")}, 2, 2);
    QString why;
    QVERIFY2(m_live->start(&why), qPrintable(why));
    // The simulated PLC logs on its own once per interval; keep it off the fixture values.
    m_live->sim().command(QStringLiteral("loginterval 1000000"));
    // Ring indexes start at 1. All 100 points are written although the tests on this controller
    // name a ring size of 60 at most, because one row of ringRead starts at index 65 and needs a
    // known value there.
    for (int channel = 0; channel < 2; ++channel) {
        for (int array = 0; array < 4; ++array) {
            for (int k = 1; k <= kRingSlots; ++k) {
                QVERIFY(m_live->sim().set(ringSymbol(channel, array, k),
                                       QString::number(1000 * array + k)));
            }
        }
    }
}

void TestControllerRecall::cleanupTestCase()
{
    if (m_largeRing) {
        // Its link holds a handle for every element read; released one by one over the
        // wire they would cost seconds. On a dropped link each release fails at once.
        m_largeRing->sim().command(QStringLiteral("drop"));
    }
    // The controllers go before the folder, the reverse of the order in which they were made.
    m_largeRing.reset();
    m_live.reset();
    m_folder.reset();
}

// Runs after each test function and each data row. It lifts injected read failures and empties the
// signal records, which waitForBackupStep() relies on. The simulator's recall behaviour is not
// reset here, so the recall tests do that themselves.
void TestControllerRecall::cleanup()
{
    m_live->sim().command(QStringLiteral("unfail *"));
    m_live->clearRecords();
}

// Phase 4 ends with done 29 for every step that ran it.
bool TestControllerRecall::waitForBackupStep()
{
    // Looks through all records since the last clearing, so a "done 29" left from an earlier step
    // would end the wait at once. It also cannot be used when the link breaks during the step,
    // since channel 29 is then not reached.
    return m_live->waitUntil(
        [this] { return backupEvents(*m_live).contains(QStringLiteral("done 29")); });
}

// Waits until the simulator has served the last thermocouple read of `count` more cycles.
bool TestControllerRecall::waitForCycles(int count)
{
    // Clearing the log makes the count start from zero. It also means that the caller finds only
    // lines logged since this call when it searches the log afterwards.
    m_live->sim().clearLog();
    return m_live->waitUntil([this, count] {
        return m_live->logLines("read", "Thermocouples[1].Display_Temp").size() >= count;
    });
}

void TestControllerRecall::ringRead_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("ringSize");
    QTest::addColumn<QVector<int>>("indexes"); // ring points delivered, oldest first
    // The number announced before the read is not the number of points delivered. It is end -
    // first when end is larger, otherwise ringSize - first + end. So 5 to 9 announces 4 but
    // delivers 5 points, and 58 to 2 in a ring of 60 announces 60 - 58 + 2 = 4 and also delivers
    // 5.
    QTest::addColumn<int>("announced");

    QTest::newRow("without wrap") << 5 << 9 << 60 << range(5, 9) << 4;
    QTest::newRow("wrapped") << 58 << 2 << 60 << (range(58, 60) + range(1, 2)) << 4;
    // Equal ends are announced like a wrap, 60 - 7 + 7 = 60, yet the walk meets its end on the
    // first point and delivers just that one.
    QTest::newRow("first equals end") << 7 << 7 << 60 << QVector<int>{7} << 60;
    QTest::newRow("whole ring, newest last") << 31 << 30 << 60 << (range(31, 60) + range(1, 30))
                                             << 59;
    // A wrapped request that never meets its end stops after one ring's worth of points.
    QTest::newRow("wrapped, end 0") << 58 << 0 << 60 << (range(58, 60) + range(1, 57)) << 2;
    // Index 65 is read as given, then the walk goes on at 1. It turns back after 60 and so cannot
    // meet 62; it stops after 60 points, which are 65 and 1 to 59. Announced is 60 - 65 + 62 = 57.
    QTest::newRow("wrapped, end above the ring")
        << 65 << 62 << 60 << (QVector<int>{65} + range(1, 59)) << 57;
    // One ring's worth is zero points here, so nothing is delivered, but the data event still
    // comes with empty arrays. The announced count goes negative: 0 - 5 + 2 = -3.
    QTest::newRow("wrapped, ring size 0") << 5 << 2 << 0 << QVector<int>{} << -3;
}

void TestControllerRecall::ringRead()
{
    QFETCH(int, first);
    QFETCH(int, end);
    QFETCH(int, ringSize);
    QFETCH(QVector<int>, indexes);
    QFETCH(int, announced);

    m_live->controller()->requestBackup(1, first, end, ringSize);
    QVERIFY(waitForBackupStep());
    QVERIFY(m_live->settle());

    // Channels are handled in ascending order, so channel 0, which has no request, reports done
    // before channel 1 starts. The "points" line carries 1 in each row, even the one without
    // points, so it is no measure of the amount read.
    const QStringList expected = QStringList{"done 0",
                                             QStringLiteral("start 1 %1").arg(announced),
                                             QStringLiteral("data 1 %1").arg(indexes.size()),
                                             "points 1 1"}
                                 + doneAfter(1);
    QCOMPARE(backupEvents(*m_live), expected);
    // Four arrays mean exactly one data event, and the size has to be checked before at() is used
    // below.
    QCOMPARE(backupData(*m_live).size(), 4);
    for (int array = 0; array < 4; ++array)
        QCOMPARE(backupData(*m_live).at(array), pointsOf(indexes, array));
    QCOMPARE(m_live->count("disconnected"), 0);
}

void TestControllerRecall::ringTwoChannelsInOneStep()
{
    // Cleared before the requests, because the order check further down searches the whole log for
    // the last ring read.
    m_live->sim().clearLog();
    m_live->controller()->requestBackup(0, 10, 12, 60);
    m_live->controller()->requestBackup(1, 60, 1, 60);
    QVERIFY(waitForBackupStep());
    QVERIFY(m_live->settle());

    // Channel 0 reads 10 to 12, three points with 2 announced. Channel 1 wraps from 60 to 1, two
    // points with 60 - 60 + 1 = 1 announced. Channel 0 is finished completely before channel 1
    // starts.
    QCOMPARE(backupEvents(*m_live),
             QStringList({"start 0 2", "data 0 3", "points 0 1", "done 0", "start 1 1",
                          "data 1 2", "points 1 1"})
                 + doneAfter(1));
    QCOMPARE(backupData(*m_live).at(0), pointsOf(range(10, 12), 0));
    QCOMPARE(backupData(*m_live).at(4), pointsOf({60, 1}, 0));

    // The thermocouple phase of the same cycle follows the ring reads.
    QVERIFY(m_live->waitUntil(
        [this] { return !m_live->logLines("read", "Thermocouples[1].Display_Temp").isEmpty(); }));
    const QStringList log = m_live->sim().log();
    // Finds the last ring read of either channel. The value stays -1 if there was none, which the
    // check after the loop turns into a failure before the log is indexed.
    int lastRing = -1;
    for (int i = 0; i < log.size(); ++i) {
        if (log.at(i).contains(QLatin1String("lr_arr_")))
            lastRing = i;
    }
    QVERIFY(lastRing >= 0 && lastRing + 1 < log.size());
    // The very next request must be the first thermocouple, so nothing else may be read between
    // the two phases.
    QVERIFY2(log.at(lastRing + 1).startsWith("read GVL_Heating.Thermocouples[0].Display_Temp"),
             qPrintable(log.at(lastRing + 1)));

    // Read once: the following cycles read nothing of the ring.
    m_live->clearRecords();
    QVERIFY(waitForCycles(2));
    QVERIFY(m_live->logLines("read", "lr_arr_").isEmpty());
    QVERIFY(backupEvents(*m_live).isEmpty());
}

void TestControllerRecall::ringRequestOutOfRangeIgnored()
{
    // Channel 24 is refused even though the ring step reports done up to channel 29, so the limit
    // for requests is lower than the number of channels the step runs through.
    m_live->controller()->requestBackup(24, 1, 5, 60);
    m_live->controller()->requestBackup(-1, 1, 5, 60);
    // No controller's ring is larger than its UINT size can say.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("ignored: ring size 65536"));
    // 65535 is the largest value a 16-bit unsigned size can hold, so this is the first one beyond
    // it. The test also fails if the announced debug message does not appear.
    m_live->controller()->requestBackup(0, 1, 5, 65536);
    QVERIFY(waitForCycles(2));
    QVERIFY(m_live->logLines("read", "lr_arr_").isEmpty());
    QVERIFY(backupEvents(*m_live).isEmpty());
}

void TestControllerRecall::ringFailedReadClosesLinkAndDropsRequest()
{
    // Element 7 lies in the middle of the requested 5 to 9, and in the third array, so the read
    // breaks off after part of the data has already come in.
    QVERIFY(m_live->sim().command("fail " + ringSymbol(0, 2, 7) + " read"));
    m_live->controller()->requestBackup(0, 5, 9, 60);
    QVERIFY(m_live->waitFor("disconnected"));
    QVERIFY(m_live->settle());
    // The partly read data is not delivered: there is neither a "data" nor a "points" line.
    // Channel 0 still reports done, but the step ends there, without "done 1" to "done 29".
    QCOMPARE(backupEvents(*m_live), QStringList({"start 0 4", "done 0"}));
    QVERIFY(backupData(*m_live).isEmpty());

    // Once the link is back, the request that broke it is not tried again.
    m_live->clearRecords();
    QString why;
    // The element still fails at this point, since only cleanup() lifts that. A second attempt at
    // the request would therefore break the new link, which the final check for "disconnected"
    // would show.
    QVERIFY2(m_live->connectAndWait(&why), qPrintable(why));
    QVERIFY(waitForCycles(2));
    QVERIFY(m_live->logLines("read", "lr_arr_").isEmpty());
    QVERIFY(backupEvents(*m_live).isEmpty());
    QCOMPARE(m_live->count("disconnected"), 0);
}

void TestControllerRecall::ringOfTwentyThousand_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    QTest::addColumn<QVector<int>>("indexes"); // ring points read, in order
    QTest::addColumn<int>("announced");

    // More points than the 10,000 that once bounded a walk, and a wrap after index 20,000.
    QTest::newRow("unwrapped") << 9001 << 20000 << range(9001, 20000) << 10999;
    // 1000 points up to the end of the ring and 1000 after the wrap make 2000 read, with 20000 -
    // 19001 + 1000 = 1999 announced.
    QTest::newRow("wrapped") << 19001 << 1000 << (range(19001, 20000) + range(1, 1000))
                           << 1999;
}

void TestControllerRecall::ringOfTwentyThousand()
{
    QFETCH(int, first);
    QFETCH(int, end);
    QFETCH(QVector<int>, indexes);
    QFETCH(int, announced);
    const int ringSize = 20000;
    if (!m_largeRing) {
        // The walks take some 100,000 requests: its simulator and controller thread share
        // one CPU, where a loopback round trip costs a tenth of one between two CPUs.
        const CpuPin pin;
        // The pin lasts only to the end of this block, so the controller has to be created and
        // started inside it. Later rows reuse the same controller.
        m_largeRing = std::make_unique<LiveController>(
            QStringList{"--channels", "1", "--ring-slots", QString::number(ringSize)}, 2, 2);
        QString why;
        QVERIFY2(m_largeRing->start(&why), qPrintable(why));
        m_largeRing->sim().command(QStringLiteral("loginterval 1000000"));
    }
    LiveController &rig = *m_largeRing;
    // Signals and log lines of the previous row have to go, because both are compared as a whole
    // below.
    rig.clearRecords();
    rig.sim().clearLog();
    rig.controller()->requestBackup(0, first, end, ringSize);
    QVERIFY(rig.waitUntil([&] { return backupEvents(rig).contains("done 29"); }, 60000));
    QVERIFY(rig.settle());

    // Only the counts are checked in the events. No fixture values were written to this ring, so
    // the log has to prove which points were read.
    QCOMPARE(backupEvents(rig),
             QStringList({QStringLiteral("start 0 %1").arg(announced),
                          QStringLiteral("data 0 %1").arg(indexes.size()),
                          "points 0 1"})
                 + doneAfter(0));
    QCOMPARE(rig.count("disconnected"), 0);
    // The simulator's log shows which elements were read, in the order they were read.
    QVector<QVector<int>> read(4);
    const QRegularExpression element(
        QStringLiteral("^read GVL_Heating\\.Ch\\[0\\]\\.(lr_arr_\\w+)\\[(\\d+)\\] 8$"));
    const QStringList log = rig.sim().log();
    for (const QString &line : log) {
        const QRegularExpressionMatch match = element.match(line);
        if (!match.hasMatch())
            continue;
        // Indexes are collected per array, so the order within each array is checked, while the
        // way the four arrays alternate on the wire is left open.
        for (int array = 0; array < 4; ++array) {
            if (match.captured(1) == QLatin1String(kArrays[array]))
                read[array] << match.captured(2).toInt();
        }
    }
    for (int array = 0; array < 4; ++array)
        QVERIFY2(read.at(array) == indexes, kArrays[array]);
}

// ---- file names ----

void TestControllerRecall::fileNames()
{
    // Empty slots lie between the names and before the last one. The scan must not stop at the
    // first empty slot, and must leave the gaps out while keeping the order. The last name checks
    // a character outside ASCII.
    const QStringList names{"a.csv", "", "b.csv", "", "", "", "", "", "Glühen.csv"};
    for (int i = 0; i < names.size(); ++i) {
        QVERIFY(m_live->sim().set(kFile + QStringLiteral("Ch_Files[3].File_Names[%1]").arg(i + 1),
                               names.at(i)));
    }
    // A queued call runs in the thread the controller lives in, once its event loop gets to it, so
    // the result has to be waited for.
    QMetaObject::invokeMethod(m_live->controller(), "scanFilenames", Qt::QueuedConnection,
                              Q_ARG(int, 3));
    QVERIFY(m_live->waitFor("scanFilenamesFinished"));
    QCOMPARE(m_live->values<int>("scanFilenamesFinished", 0), QList<int>{3});
    QCOMPARE(m_live->values<QStringList>("scanFilenamesFinished", 1).first(),
             QStringList({"a.csv", "b.csv", "Glühen.csv"}));
}

// Slot 1 is readable and slot 4 is not. The scan must then report no list at all instead of a
// partial one, and unlike a failed ring read it must leave the link open.
void TestControllerRecall::fileNamesUnreadable()
{
    QVERIFY(m_live->sim().set(kFile + "Ch_Files[4].File_Names[1]", "x.csv"));
    QVERIFY(m_live->sim().command("fail " + kFile + "Ch_Files[4].File_Names[4] read"));
    QVERIFY(m_live->run([this] { m_live->controller()->scanFilenames(4); }));
    QVERIFY(m_live->values<QStringList>("scanFilenamesFinished", 1).isEmpty());
    QCOMPARE(m_live->count("disconnected"), 0);
    m_live->controller()->clearFailedVariables();
}

// ---- file recall ----

void TestControllerRecall::recallWholeFile_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("points");

    // A chunk holds 100 points. 250 points come as 100, 100 and 50, 100 points fill one chunk
    // exactly with no rest, and 130 points leave a second chunk of 30.
    QTest::newRow("recipe mode, three chunks") << 0 << 250;
    QTest::newRow("pre-heat, one full chunk") << 1 << 100;
    QTest::newRow("percentage timer") << 2 << 130;
}

void TestControllerRecall::recallWholeFile()
{
    QFETCH(int, mode);
    QFETCH(int, points);
    const int channel = 5;
    // The mode is part of the name, so each row recalls its own file and cannot pick up the one
    // added by an earlier row.
    const QString name = QStringLiteral("whole-%1.csv").arg(mode);
    QVERIFY(m_live->sim().command(
        QStringLiteral("addfile %1 2 %2 %3 %4").arg(channel).arg(name).arg(points).arg(mode)));

    m_live->controller()->uploadFile(channel, name);
    // Waiting for either outcome lets a failed recall show up at once in the next check instead of
    // after the full 30 seconds. Once that check has passed, uploadFileFinished must have arrived,
    // so first() below has an element.
    QVERIFY(m_live->waitUntil(
        [this] {
            return m_live->count("uploadFileFinished") > 0
                   || m_live->count("uploadFileFailed") > 0;
        },
        30000));
    QVERIFY(m_live->values<bool>("uploadFileFailed", 0).isEmpty());
    const Upload upload = uploads(*m_live).first();
    QCOMPARE(upload.channel, channel);
    QCOMPARE(int(upload.mode), mode);
    QCOMPARE(upload.temperature.size(), points);
    // A percentage timer file delivers no set points, only temperatures.
    QCOMPARE(upload.setPoint.size(), mode == PercentageTimer ? 0 : points);
    QVERIFY(upload.lastSlave);

    // The header as the controller published it, the fields of other modes left empty.
    const QString data = kFile + QStringLiteral("Recalled_Data.");
    // The expected header values are read back from the simulator after the recall, so the test
    // needs no copy of the numbers the simulator generates.
    auto number = [&](const QString &field) { return m_live->sim().get(data + field).toDouble(); };
    auto time = [&](const char *field) {
        return int(number(QStringLiteral("sTim_Start_Time.") + field));
    };
    const QDateTime start(QDate(time("wYear"), time("wMonth"), time("wDay")),
                          QTime(time("wHour"), time("wMinute"), time("wSecond"),
                                time("wMilliseconds")));
    // Without this check, two invalid times, for instance from fields that are all zero, could
    // compare as equal and pass.
    QVERIFY(start.isValid());
    QCOMPARE(upload.start, start);
    QCOMPARE(upload.interval, int(number("ui_Logging_Interval")));
    QCOMPARE(upload.recipeName,
             mode == Automatic ? m_live->sim().get(data + "str_Recipe_Name") : QString());
    // The signal carries these fields as int while the controller publishes floating-point
    // numbers, so the expectation is rounded to the nearest integer, not cut off.
    QCOMPARE(upload.manualRate, mode == Manual ? qRound(number("lr_Manual_Rate")) : 0);
    QCOMPARE(upload.manualHold, mode == Manual ? qRound(number("lr_Manual_HoldTemp")) : 0);
    QCOMPARE(upload.percentage, mode == PercentageTimer ? qRound(number("lr_PT_Percentage")) : 0);
    QCOMPARE(upload.kp, number("lr_Kp"));
    QCOMPARE(upload.tn, number("lr_Tn"));
    QCOMPARE(upload.tv, number("lr_Tv"));
    QVERIFY(upload.slaves.isEmpty());
    // Every point of every chunk, each from its own element.
    QVERIFY(QSet<double>(upload.temperature.begin(), upload.temperature.end()).size()
            > points / 2);
    if (mode != PercentageTimer)
        QVERIFY(upload.setPoint != upload.temperature);
    QVERIFY(m_live->count("uploadFileProgress") > 0);
    QCOMPARE(m_live->count("disconnected"), 0);
    // Polling goes on afterwards.
    QVERIFY(waitForCycles(1));
}

void TestControllerRecall::recallEndsEarly_data()
{
    QTest::addColumn<QString>("action"); // what happens once the first chunk is in
    // True when the controller or the link ended the recall, false when the operator aborted it,
    // even if the controller had stalled before.
    QTest::addColumn<bool>("failed");    // the argument of uploadFileFailed

    QTest::newRow("controller faults") << "recall fault" << true;
    // A controller may raise its fault flag without touching Waiting or EoF.
    QTest::newRow("fault flag alone") << "stall+fault" << true;
    QTest::newRow("operator aborts") << "abort" << false;
    QTest::newRow("controller stalls, operator aborts") << "stall+abort" << false;
    QTest::newRow("link lost") << "drop" << true;
}

void TestControllerRecall::recallEndsEarly()
{
    QFETCH(QString, action);
    QFETCH(bool, failed);
    const int channel = 6;
    // 2000 points are twenty chunks, so the recall is still far from its end when the action
    // strikes after the first one.
    QVERIFY(m_live->sim().command(QStringLiteral("addfile %1 1 long.csv 2000 0").arg(channel)));

    m_live->controller()->uploadFile(channel, QStringLiteral("long.csv"));
    QVERIFY(m_live->waitUntil([this] { return pointsUploaded(*m_live) >= 100; }, 20000));
    if (action == QLatin1String("abort")) {
        m_live->controller()->abortUpload();
    } else if (action == QLatin1String("stall+fault")) {
        // Stalled first, so the recall cannot run on to its end while the fault flag is being set.
        QVERIFY(m_live->sim().command(QStringLiteral("recall stall")));
        QVERIFY(m_live->sim().set(kFile + QStringLiteral("b_File_Recall_Fault"), "true"));
    } else if (action == QLatin1String("stall+abort")) {
        QVERIFY(m_live->sim().command(QStringLiteral("recall stall")));
        // Gives the recall a second to run into the stall, so the abort has to interrupt a wait
        // and not a running transfer.
        QTest::qWait(1000);
        m_live->controller()->abortUpload();
    } else {
        // The remaining actions are sent to the simulator word for word, so a new row needs either
        // a command it understands or a branch of its own above.
        QVERIFY(m_live->sim().command(action));
    }

    // Each of these would otherwise hold the controller thread for up to ten minutes.
    QVERIFY(m_live->waitFor("uploadFileFailed", 1, 20000));
    QVERIFY(m_live->settle());
    // Comparing the whole list also shows that the failure was reported exactly once.
    QCOMPARE(m_live->values<bool>("uploadFileFailed", 0), QList<bool>{failed});
    QVERIFY(uploads(*m_live).isEmpty());

    // The simulator is shared and cleanup() does not restore this, so a stall or fault left on
    // would carry over to the next recall.
    m_live->sim().command(QStringLiteral("recall normal"));
    if (action == QLatin1String("drop")) {
        QVERIFY(m_live->waitFor("disconnected"));
        QString why;
        QVERIFY2(m_live->connectAndWait(&why), qPrintable(why));
    } else {
        QCOMPARE(m_live->count("disconnected"), 0);
    }
}

void TestControllerRecall::recallUnknownFile()
{
    // No file of this name was added for channel 7. The outcome is reported like a controller
    // fault, with true, and not like an abort.
    m_live->controller()->uploadFile(7, QStringLiteral("missing.csv"));
    QVERIFY(m_live->waitFor("uploadFileFailed", 1, 20000));
    QCOMPARE(m_live->values<bool>("uploadFileFailed", 0), QList<bool>{true});
    QVERIFY(uploads(*m_live).isEmpty());
    m_live->sim().command(QStringLiteral("recall normal"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestControllerRecall)
#include "tst_controllerrecall.moc"
