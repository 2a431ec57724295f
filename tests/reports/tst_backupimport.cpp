// Storing a recalled log file in the backup database: the rows and times written, the
// duplicate check, the parameters tied to the cycle, and nothing written when it cannot all be.

#include <QtTest>

#include <memory>

#include "reports/backupimport.h"
#include "reports/reportcycles.h"
#include "storage/historydatabase.h"
#include "tests/history/historyfixture.h"
#include "tests/support/workingfolder.h"

// Lets a Cycle travel as a QVariant, which addColumn and QFETCH need for the data tables below.
Q_DECLARE_METATYPE(BackupImport::Cycle)

namespace {

// Serves both as the connection name and as the base name that openDatabase() gets; File is the
// name on disk that the plain connection opens and that the refusal reasons quote.
const QString Base = QStringLiteral("10.0.0.7_BKP");
const QString File = Base + QStringLiteral("-DB.db");

// The controller builds the start from the file's fields as a local time.
QDateTime recallStart()
{
    return QDateTime(QDate(2026, 3, 2), QTime(8, 15, 30), Qt::LocalTime);
}

// Uses QVariant's own number formatting, so that 100.25 stays "100.25" and a whole number such as
// 120.0 becomes "120", without trailing zeros.
QString text(double value)
{
    return QVariant(value).toString();
}

// Builds a recalled run whose values can be predicted: temperatures count up from 100.25 and set
// points from 90.5, so 10 points end at 109.25 and 99.5. Fields that do not belong to the mode
// stay empty or 0, which lets the tests see that nothing leaks from one mode into another.
BackupImport::Cycle cycle(ChannelMode mode, int points, int interval)
{
    BackupImport::Cycle c;
    c.channel = 2;
    c.mode = mode;
    c.start = recallStart();
    c.interval = interval;
    c.recipeName = mode == Automatic ? QStringLiteral("PWHT 1150") : QString();
    c.manualRate = mode == Manual ? 300 : 0;
    c.manualHold = mode == Manual ? 400 : 0;
    c.percentage = mode == PercentageTimer ? 40 : 0;
    for (int i = 0; i < points; ++i) {
        c.temperatures << 100.25 + i;
        if (mode != PercentageTimer)
            c.setPoints << 90.5 + i;
    }
    c.kp = 2.5;
    c.tn = 120.0;
    c.tv = 30.0;
    c.slaves = {3, 5};
    return c;
}

// Stands for what the connected controller reports. The serial and code version are expected in
// the stored row, while kp and ct_load differ from the recalled run on purpose: finding 9 or 7 in
// the database would mean that present values had been mixed in.
CycleParams controllerParams()
{
    CycleParams params;
    params.serial = QStringLiteral("SIM-000001");
    params.code_version = QStringLiteral("3.1.7-sim");
    params.kp = 9.0; // the controller's present values, not the recalled ones
    params.ct_load = 7.0;
    return params;
}

// "time|value|is_running|has_monitorTC|monitor_TC_ch|monitor_TC_vl" of a stored point.
QString pointRow(const QDateTime &time, double value, bool running)
{
    // The tail is the same for each imported point: no monitoring thermocouple, with 99 and 3000
    // in its channel and value columns.
    return QStringLiteral("%1|%2|%3|0|99|3000")
        .arg(time.toMSecsSinceEpoch())
        .arg(text(value))
        .arg(running ? 1 : 0);
}

// Works out the rows the import should leave for one type, 0 for actual temperatures and 1 for set
// points. First comes a stopped point one second before the start, then a running point per value.
// With an interval of 5 minutes, the value at index 2 lies 600 seconds after the start.
QStringList expectedPoints(const BackupImport::Cycle &c, int type)
{
    const QList<double> &values = type == 0 ? c.temperatures : c.setPoints;
    // The lead-in takes the first recalled value; a timer file has no set point to give.
    const double leadIn = values.isEmpty() ? c.temperatures.first() : values.first();
    // For a percentage timer the set-point list is empty, so this lead-in, at 100.25, is the only
    // type 1 row expected.
    QStringList rows{pointRow(c.start.addSecs(-1), leadIn, false)};
    for (int i = 0; i < values.size(); ++i)
        rows << pointRow(c.start.addSecs(60LL * c.interval * i), values.at(i), true);
    return rows;
}

} // namespace

// Each test gets a new folder and an empty database. The import writes through m_db, and the
// results are read through m_plain, a second connection to the same file, so the checks see what
// has really been committed.
class TestBackupImport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void storesRecalledCycle_data();
    void storesRecalledCycle();
    void storesCycleOnce();
    void startsItsOwnCycleAfterRunningHistory();
    void refusesFileThatMakesNoCycle_data();
    void refusesFileThatMakesNoCycle();
    void saysWhenDatabaseCannotBeWritten();
    void failedWriteStoresNothing_data();
    void failedWriteStoresNothing();

private:
    QStringList points(int channel, int type);
    int rowCount(const QString &table);

    // Members are destroyed in reverse order, so even without cleanup() both connections would
    // close before the folder goes.
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<HistoryDatabase> m_db;
    std::unique_ptr<PlainSql> m_plain;
};

void TestBackupImport::init()
{
    // The folder has to come first, since the database is opened by a bare file name. The plain
    // connection comes last, when openDatabase() has already made the file.
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
    m_db = std::make_unique<HistoryDatabase>(Base);
    QVERIFY2(m_db->openDatabase(Base), qPrintable(m_db->lastError()));
    m_plain = std::make_unique<PlainSql>(File);
    QVERIFY(m_plain->isOpen());
}

void TestBackupImport::cleanup()
{
    // Both connections are closed before the folder they have a file in is removed.
    m_plain.reset();
    m_db.reset();
    m_folder.reset();
}

QStringList TestBackupImport::points(int channel, int type)
{
    // The columns are in the order of pointRow(), and sorting by time puts the lead-in first, as
    // in expectedPoints().
    return m_plain->rows(QStringLiteral("SELECT time, value, is_running, has_monitorTC, "
                                        "monitor_TC_ch, monitor_TC_vl FROM point WHERE "
                                        "channel=%1 AND type=%2 ORDER BY time")
                             .arg(channel)
                             .arg(type));
}

int TestBackupImport::rowCount(const QString &table)
{
    return m_plain->scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

void TestBackupImport::storesRecalledCycle_data()
{
    QTest::addColumn<BackupImport::Cycle>("recalled");
    QTest::addColumn<QString>("recipeRows"); // the recipe stored with the mode point

    QTest::newRow("recipe, 120 points a minute apart")
        << cycle(Automatic, 120, 1) << "PWHT 1150";
    // The 30 points at 5 minutes reach 145 minutes after the start, so an import that ignored the
    // interval would fail here.
    QTest::newRow("pre-heat, 5 minutes apart") << cycle(Manual, 30, 5) << "";
    QTest::newRow("percentage timer: no set points") << cycle(PercentageTimer, 40, 2) << "";
}

void TestBackupImport::storesRecalledCycle()
{
    QFETCH(BackupImport::Cycle, recalled);
    QFETCH(QString, recipeRows);
    const CycleParams params = BackupImport::parameters(recalled, controllerParams());
    const BackupImport::Result result = BackupImport::apply(*m_db, recalled, params);
    QCOMPARE(int(result.outcome), int(BackupImport::Outcome::Imported));
    QVERIFY(result.reason.isEmpty());

    QCOMPARE(points(recalled.channel, 0), expectedPoints(recalled, 0));
    QCOMPARE(points(recalled.channel, 1), expectedPoints(recalled, 1));
    // The mode point is expected 5 seconds after the start, inside the cycle rather than on its
    // first point.
    const QString mode = QStringLiteral("%1|%2|%3|%4|%5")
                             .arg(recalled.start.addSecs(5).toMSecsSinceEpoch())
                             .arg(int(recalled.mode))
                             .arg(recalled.manualRate)
                             .arg(recalled.manualHold)
                             .arg(recalled.percentage);
    QCOMPARE(m_plain->rows("SELECT time, mode, manual_rate_value, manual_rate_temperature, "
                           "percentage_value FROM mode_point"),
             QStringList{mode});
    // Joining turns an empty result into an empty string, so the same line checks both a stored
    // recipe and the modes that store none. Only the name is known from a recalled file, hence no
    // recipe steps below.
    QCOMPARE(m_plain->rows("SELECT name FROM recipe").join(QLatin1Char(',')), recipeRows);
    QCOMPARE(rowCount("recipe_step"), 0);

    // The parameters belong to the cycle's first point, where the report looks for them.
    const QString firstRunning = m_plain->rows(
        QStringLiteral("SELECT id FROM point WHERE type=0 AND is_running=1 AND time=%1")
            .arg(recalled.start.toMSecsSinceEpoch())).value(0);
    // If no running point lies at the start, firstRunning is empty and cannot equal an id, so the
    // comparison fails.
    QCOMPARE(QString::number(result.cycleStart.id), firstRunning);
    QCOMPARE(result.cycleStart.time.toMSecsSinceEpoch(), recalled.start.toMSecsSinceEpoch());
    // The gains 2.5, 120 and 30 and the slaves come from the recalled run, the serial and code
    // version from the controller. The load is 0, not the controller's present 7.
    QCOMPARE(m_plain->rows("SELECT point_id, slaves, serial, code_version, kp, tn, tv, ct_load "
                           "FROM cycle_params"),
             QStringList{firstRunning + "|3,5|SIM-000001|3.1.7-sim|2.5|120|30|0"});
    // Reads the parameters back by channel and start time as well, since a correct row is of no
    // use if this lookup misses it.
    const CycleParams read = m_db->getCycleParams(recalled.channel, recalled.start);
    QCOMPARE(read.slaves, (QList<int>{3, 5}));
    QCOMPARE(read.serial, QStringLiteral("SIM-000001"));
    QCOMPARE(read.kp, 2.5);
}

void TestBackupImport::storesCycleOnce()
{
    const BackupImport::Cycle first = cycle(Automatic, 10, 1);
    const CycleParams params = BackupImport::parameters(first, controllerParams());
    QCOMPARE(int(BackupImport::apply(*m_db, first, params).outcome),
             int(BackupImport::Outcome::Imported));
    const int pointRows = rowCount("point");

    // One temperature differs by a degree, so a duplicate check that compared the contents would
    // take this for a new cycle and store it twice.
    BackupImport::Cycle again = first;
    again.temperatures.last() += 1.0; // the same start is the same cycle
    const BackupImport::Result result = BackupImport::apply(*m_db, again, params);
    QCOMPARE(int(result.outcome), int(BackupImport::Outcome::AlreadyStored));
    QCOMPARE(rowCount("point"), pointRows);
    QCOMPARE(rowCount("mode_point"), 1);
    QCOMPARE(rowCount("cycle_params"), 1);

    // Another start, or the same start on another channel, is another cycle.
    BackupImport::Cycle later = first;
    later.start = first.start.addSecs(3600);
    BackupImport::Cycle otherChannel = first;
    otherChannel.channel = 4;
    for (const BackupImport::Cycle &c : {later, otherChannel})
        QCOMPARE(int(BackupImport::apply(*m_db, c, params).outcome),
                 int(BackupImport::Outcome::Imported));
    QCOMPARE(rowCount("cycle_params"), 3);
}

void TestBackupImport::startsItsOwnCycleAfterRunningHistory()
{
    // The channel's stored history ends running, an hour before the recalled run starts.
    const BackupImport::Cycle recalled = cycle(Manual, 20, 1);
    // Writes 61 points a minute apart, from two hours to one hour before the start. They are
    // stopped up to minute -100 and running from -99 to -60, and no stopped point closes that run.
    for (int m = -120; m <= -60; ++m) {
        DataPoint point;
        point.time = recalled.start.addSecs(60 * m);
        point.value = 50.0;
        point.is_running = m > -100;
        point.monitor_TC_ch = 99;
        QVERIFY(m_db->insertPoint(recalled.channel, 0, point));
    }
    QCOMPARE(int(BackupImport::apply(*m_db, recalled,
                                     BackupImport::parameters(recalled, controllerParams()))
                     .outcome),
             int(BackupImport::Outcome::Imported));

    const ReportCycles found = ReportCycles::load(*m_db, recalled.channel);
    // The stopped lead-in one second before the recalled start keeps the two runs apart. If
    // running points followed running points directly, they would be found as one long cycle.
    QCOMPARE(found.cycles.size(), 2);
    const HeatCycle &last = found.cycles.last();
    QCOMPARE(last.start.toMSecsSinceEpoch(), recalled.start.toMSecsSinceEpoch());
    // Twenty points a minute apart put the last one 19 minutes after the start.
    QCOMPARE(last.end.toMSecsSinceEpoch(), recalled.start.addSecs(19 * 60).toMSecsSinceEpoch());
    QCOMPARE(last.modePoints.size(), 1);
    QCOMPARE(int(last.modePoints.first().params.mode), int(Manual));
    QCOMPARE(m_db->getCycleParams(recalled.channel, last.start).kp, 2.5);
    // The earlier cycle keeps no parameters of the recalled one.
    QCOMPARE(m_db->getCycleParams(recalled.channel, found.cycles.first().start).kp, 0.0);
}

void TestBackupImport::refusesFileThatMakesNoCycle_data()
{
    QTest::addColumn<BackupImport::Cycle>("recalled");
    QTest::addColumn<QString>("reason");

    BackupImport::Cycle noStart = cycle(Automatic, 10, 1);
    // There is no month 13, so the date is invalid and with it the whole QDateTime.
    noStart.start = QDateTime(QDate(2026, 13, 40), QTime(8, 0), Qt::LocalTime);
    QTest::newRow("start time of no date") << noStart << "no valid start time";
    QTest::newRow("interval of 0") << cycle(Automatic, 10, 0) << "interval of 0 minutes";
    QTest::newRow("no points") << cycle(Manual, 0, 1) << "holds no points";
}

void TestBackupImport::refusesFileThatMakesNoCycle()
{
    QFETCH(BackupImport::Cycle, recalled);
    QFETCH(QString, reason);
    const BackupImport::Result result = BackupImport::apply(
        *m_db, recalled, BackupImport::parameters(recalled, controllerParams()));
    QCOMPARE(int(result.outcome), int(BackupImport::Outcome::Invalid));
    QVERIFY2(result.reason.contains(reason), qPrintable(result.reason));
    // Counts cannot be negative, so a sum of 0 means that each of the three tables is empty.
    QCOMPARE(rowCount("point") + rowCount("mode_point") + rowCount("cycle_params"), 0);
}

void TestBackupImport::saysWhenDatabaseCannotBeWritten()
{
    const BackupImport::Cycle recalled = cycle(Automatic, 10, 1);
    const CycleParams params = BackupImport::parameters(recalled, controllerParams());
    m_db->close();
    // Opened again with true, the database is read-only, as the next line confirms; the import has
    // to say so before it tries to write.
    QVERIFY(m_db->openDatabase(Base, true));
    QVERIFY(m_db->isReadOnly());
    BackupImport::Result result = BackupImport::apply(*m_db, recalled, params);
    QCOMPARE(int(result.outcome), int(BackupImport::Outcome::NotWritable));
    QVERIFY2(result.reason.contains(File + " can only be read"), qPrintable(result.reason));

    m_db->close();
    result = BackupImport::apply(*m_db, recalled, params);
    QCOMPARE(int(result.outcome), int(BackupImport::Outcome::NotWritable));
    QVERIFY2(result.reason.contains(File + " is not open"), qPrintable(result.reason));
    // The plain connection is still open after m_db has been closed, so it can show that neither
    // attempt left a point.
    QCOMPARE(rowCount("point"), 0);
}

void TestBackupImport::failedWriteStoresNothing_data()
{
    QTest::addColumn<QString>("trigger");
    // Each write of the import in turn, the last one included.
    QTest::newRow("mode point") << "BEFORE INSERT ON mode_point";
    QTest::newRow("lead-in set point") << "BEFORE INSERT ON point WHEN NEW.is_running = 0 "
                                          "AND NEW.type = 1";
    // Of the ten set points 90.5 to 99.5 only the last has this value, and the temperatures start
    // at 100.25. The trigger therefore fires after many rows have already gone in.
    QTest::newRow("last set point") << "BEFORE INSERT ON point WHEN NEW.value = 99.5";
    QTest::newRow("cycle parameters") << "BEFORE INSERT ON cycle_params";
}

void TestBackupImport::failedWriteStoresNothing()
{
    QFETCH(QString, trigger);
    // RAISE(ABORT) undoes only the refused insert and leaves the transaction open. The rows
    // written before it disappear only if the import itself rolls back, which is what the counts
    // below check.
    QVERIFY(m_plain->exec(QStringLiteral("CREATE TRIGGER refuse %1 BEGIN "
                                         "SELECT RAISE(ABORT, 'refused by test'); END")
                              .arg(trigger)));
    const BackupImport::Cycle recalled = cycle(Automatic, 10, 1); // set points 90.5 to 99.5
    const BackupImport::Result result = BackupImport::apply(
        *m_db, recalled, BackupImport::parameters(recalled, controllerParams()));
    QCOMPARE(int(result.outcome), int(BackupImport::Outcome::Failed));
    QVERIFY2(result.reason.contains(File + " did not take the recalled data"),
             qPrintable(result.reason));
    QCOMPARE(rowCount("point"), 0);
    QCOMPARE(rowCount("mode_point"), 0);
    QCOMPARE(rowCount("recipe"), 0);
    QCOMPARE(rowCount("cycle_params"), 0);

    // The file takes the next recall once it can.
    QVERIFY(m_plain->exec(QStringLiteral("DROP TRIGGER refuse")));
    // The result must be Imported, not AlreadyStored: the failed attempt may leave neither an open
    // transaction nor a row that the duplicate check would find.
    QCOMPARE(int(BackupImport::apply(*m_db, recalled,
                                     BackupImport::parameters(recalled, controllerParams()))
                     .outcome),
             int(BackupImport::Outcome::Imported));
}

QTEST_GUILESS_MAIN(TestBackupImport)
#include "tst_backupimport.moc"
