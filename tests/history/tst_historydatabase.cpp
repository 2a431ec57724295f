/*
 * Tests the history database against real SQLite files in a new temporary folder per test: schema
 * and indexes, opening under difficult conditions, writes, queries, cleaning, and transactions.
 * The pattern is to write through HistoryDatabase and look at the file through PlainSql, a second
 * connection that sees committed rows only, or to seed odd rows through PlainSql and read them
 * through the class. Small text forms such as "s1 r3" for points make the expected results
 * readable. Triggers that refuse a write show that an operation is undone whole, and a
 * StatementRecorder shows which SQL a call really runs.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <limits>
#include <memory>

#include "storage/historydatabase.h"
#include "storage/historytransaction.h"
#include "tests/history/historyfixture.h"
#include "tests/support/recipesteps.h"

namespace {

// openDatabase() takes a base name and opens the file of that name with "-DB.db" behind it,
// relative to the current folder. FileName is that file for Base, so PlainSql(FileName) looks at
// what the class wrote.
const QString Base = QStringLiteral("10.1.2.3");
const QString FileName = QStringLiteral("10.1.2.3-DB.db");

// The inverse of minute(): minute 7 comes back as 7. Fractions of a minute are cut off.
int minuteOf(const QDateTime &time)
{
    return int((time.toMSecsSinceEpoch() - minute(0).toMSecsSinceEpoch()) / 60000);
}

// "r7" for a running point at minute 7, "s6" for a stopped one, "-" for not found.
QString stateText(const RunStatePoint &point)
{
    if (!point.isFound())
        return QStringLiteral("-");
    return (point.is_running ? QStringLiteral("r") : QStringLiteral("s"))
           + QString::number(minuteOf(point.time));
}

QString stateText(const QList<RunStatePoint> &points)
{
    QStringList parts;
    for (const RunStatePoint &point : points)
        parts << stateText(point);
    return parts.join(QLatin1Char(' '));
}

// "10:100r" for a running sample of 100 at minute 10.
QString seriesText(const QVector<DataPoint> &series)
{
    QStringList parts;
    for (const DataPoint &point : series)
        parts << QStringLiteral("%1:%2%3")
                     .arg(minuteOf(point.time))
                     .arg(point.value)
                     .arg(point.is_running ? QStringLiteral("r") : QString());
    return parts.join(QLatin1Char(' '));
}

// Writes type-0 points from "s1 r3 ..." (s stopped, r running, then the minute).
void seedRuns(HistoryDatabase &db, int channel, const QString &runs, int type = 0)
{
    // The value of each point is 20 plus its minute, so r3 stores 23. Points are written in the
    // order of the text, not of their times, and an empty text writes nothing. QVERIFY in a helper
    // returns from the helper only: the failure is recorded, but the calling test goes on.
    const QStringList items = runs.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        const bool running = item.startsWith(QLatin1Char('r'));
        const int m = item.mid(1).toInt();
        QVERIFY(db.insertPoint(channel, type, sample(m, 20.0 + m, running)));
    }
}

// The curve percent of 50 is set on purpose: the file has no column for it, and modePointWrites()
// checks that it reads back as 0.
Mode recipeMode(const QString &name, const QList<RecipeStep> &steps)
{
    Mode mode;
    mode.mode = Automatic;
    mode.recipe.setName(name);
    mode.recipe.steps() = steps;
    mode.recipe.setCurvePercent(50);
    return mode;
}

// One step of each kind: type 0 heats at a rate of 100 to 600, type 1 holds for 0 days, 2 hours
// and 30 minutes, and a step left as constructed has type 2. The last one shows that steps nobody
// has filled in are stored too.
QList<RecipeStep> threeSteps()
{
    RecipeStep fresh;
    return {rateStep(100, 600), soakStep(0, 2, 30), fresh};
}

// Six numbers per step: type, rate, end temperature, days, hours and minutes. The soak of
// threeSteps() reads "1/0/0/0/2/30".
QString stepsText(const QList<RecipeStep> &steps)
{
    QStringList parts;
    for (const RecipeStep &step : steps)
        parts << QStringLiteral("%1/%2/%3/%4/%5/%6")
                     .arg(step.type)
                     .arg(step.rate)
                     .arg(step.endTemperature)
                     .arg(step.holdDays)
                     .arg(step.holdHours)
                     .arg(step.holdMinutes);
    return parts.join(QLatin1Char(' '));
}

// The trigger is stored in the file, so it acts on the connection under test although the plain
// one creates it. ABORT undoes the refused statement but leaves the transaction open, so the
// rollback is left to the class. The trigger's name is the third word of the text, which
// modePointIsAllOrNothing() cuts out to drop it again.
QString failTrigger(const QString &table, const QString &event, const QString &when = {})
{
    return QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %1 %3 BEGIN "
                          "SELECT RAISE(ABORT, 'refused by test'); END")
        .arg(table, event, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when);
}

// The queries of the charts, the report and the logging, each run once on a seeded file.
const QStringList ReportQueries = {
    "readSeries actual", "readSeries set point", "readSeries upper", "readSeries lower",
    "firstPointInRange", "lastPoint", "lastIsRunning", "currentCycleStart",
    "findNextRunningPoint", "runTransitions", "channelNameAt", "heatCycleNameAt",
    "readNotes", "readModePoints", "getCycleParams", "channelCount",
    "isHeatCycleNameUnused",
};

// The queries that run per sample, per chart reload or over a whole history.
const QStringList HotQueries = {
    "readSeries actual", "readSeries set point", "readSeries upper", "readSeries lower",
    "firstPointInRange", "lastPoint", "lastIsRunning", "currentCycleStart",
    "findNextRunningPoint", "runTransitions", "channelNameAt", "heatCycleNameAt",
    "readNotes", "readModePoints", "channelCount",
};

void runQuery(HistoryDatabase &db, const QString &name)
{
    // The channel and the ranges match seedChannel3(), so the queries have rows to find. A name
    // added to one of the two lists needs a branch here; without one the QFAIL at the end reports
    // it.
    const int channel = 3;
    if (name == "readSeries actual")
        db.readSeries(channel, 0, minute(2), minute(8));
    else if (name == "readSeries set point")
        db.readSeries(channel, 1, minute(2), minute(8));
    else if (name == "readSeries upper")
        db.readSeries(channel, 2, minute(2), minute(8));
    else if (name == "readSeries lower")
        db.readSeries(channel, 3, minute(2), minute(8));
    else if (name == "firstPointInRange")
        db.firstPointInRange(channel, 0, minute(2), minute(8));
    else if (name == "lastPoint")
        db.lastPoint(channel);
    else if (name == "lastIsRunning")
        db.lastIsRunning(channel);
    else if (name == "currentCycleStart")
        db.currentCycleStart(channel);
    else if (name == "findNextRunningPoint")
        db.findNextRunningPoint(minute(1).toMSecsSinceEpoch(), channel);
    else if (name == "runTransitions")
        db.runTransitions(channel, true);
    else if (name == "channelNameAt")
        db.channelNameAt(channel, minute(0), minute(8), nullptr, nullptr);
    else if (name == "heatCycleNameAt")
        db.heatCycleNameAt(channel, minute(0), minute(8));
    else if (name == "readNotes")
        db.readNotes(channel, minute(0), minute(8));
    else if (name == "readModePoints")
        db.readModePoints(channel, minute(0), minute(8));
    else if (name == "getCycleParams")
        db.getCycleParams(channel, minute(3));
    else if (name == "channelCount")
        db.channelCount();
    else if (name == "isHeatCycleNameUnused")
        db.isHeatCycleNameUnused(QStringLiteral("HC-1"));
    else
        QFAIL(qPrintable("unknown query " + name));
}

// Channel 3 with two runs, set points, tolerances, names, notes, mode points and the
// cycle parameters of its first run.
void seedChannel3(HistoryDatabase &db)
{
    // Gives the edges s1 r3 s6 r7: the first run covers minutes 3 to 5, and the second is still
    // running at minute 8. The same pattern follows as type 1, the set points.
    seedRuns(db, 3, QStringLiteral("s1 s2 r3 r4 r5 s6 r7 r8"));
    seedRuns(db, 3, QStringLiteral("s1 s2 r3 r4 r5 s6 r7 r8"), 1);
    // Eight tolerances and eight names, one per point, with limits that differ from minute to
    // minute.
    for (int m = 1; m <= 8; ++m) {
        QVERIFY(db.insertTolerance(3, minute(m), 500 + m, 400 + m));
        QVERIFY(db.insertChannelName(sample(m, 0, false), 3, QStringLiteral("Furnace"), true));
    }
    QVERIFY(db.insertHeatCycleName(sample(3, 0, true), 3, QStringLiteral("HC-1")));
    ChartNote note;
    note.channel = 3;
    note.time = minute(4);
    note.label = QStringLiteral("door opened");
    QVERIFY(db.insertNote(note) > 0);
    QVERIFY(db.insertModePoint(3, minute(3), recipeMode(QStringLiteral("R"), threeSteps())));
    CycleParams params;
    params.slaves = {1, 2};
    // Index 1 of the edges s1 r3 s6 r7 is r3, the start of the first run. The parameters hang on
    // the id of that point.
    QVERIFY(db.insertCycleParams(params, db.runTransitions(3, false).value(1)));
}

// One sampling tick of 24 channels: a point of each type, a tolerance and a name each.
void writeTick(HistoryDatabase &db, int m)
{
    // Adds up to 48 points, 24 tolerances and 24 names, the counts that tickIsOneTransaction()
    // expects.
    for (int channel = 0; channel < 24; ++channel) {
        const DataPoint point = sample(m, 400 + channel, true);
        QVERIFY(db.insertPoint(channel, 0, point));
        QVERIFY(db.insertPoint(channel, 1, point));
        QVERIFY(db.insertTolerance(channel, point.time, 425, 375));
        QVERIFY(db.insertChannelName(point, channel, QStringLiteral("Furnace"), true));
    }
}

// The files SQLite keeps beside a history file, of those that exist.
QStringList sideFiles(const QString &fileName)
{
    // The order is fixed, -wal before -shm before -journal, because callers compare the whole
    // list.
    QStringList present;
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        if (QFile::exists(fileName + QLatin1String(suffix)))
            present << QLatin1String(suffix);
    }
    return present;
}

// A history file of channel 3 (seedChannel3) in the given journal mode, closed.
void seedClosedFile(const QString &baseName, const QString &journalMode)
{
    {
        // The block closes this connection before the journal mode is changed: SQLite can take a
        // file out of write-ahead logging only while no other connection has it open.
        HistoryDatabase db(QStringLiteral("seed"));
        QVERIFY(db.openDatabase(baseName));
        seedChannel3(db);
    }
    PlainSql plain(baseName + "-DB.db");
    QCOMPARE(plain.scalar("PRAGMA journal_mode = " + journalMode).toString(), journalMode);
}

} // namespace

// Slots ending in _data fill the table of the slot before the suffix; init() and cleanup() run
// around every row, so no row sees a file that another one wrote.
class TestHistoryDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createsSchema_data();
    void createsSchema();
    void createsIndexes_data();
    void createsIndexes();
    void olderFileKeepsRowsAndGainsTables();
    void reopeningTheSameFileKeepsTheConnection();
    void failedOpenIsReported_data();
    void failedOpenIsReported();
    void opensWhereverReadable_data();
    void opensWhereverReadable();
    void readOnlyCopyWithItsWalFile();
    void journalModeThatCannotBeSwitched();
    void missingIndexesLeaveFileUsable();
    void closedConnectionGivesNoRows_data();
    void closedConnectionGivesNoRows();

    void storesSamples();
    void modePointWrites_data();
    void modePointWrites();
    void modePointIsAllOrNothing_data();
    void modePointIsAllOrNothing();
    void notesKeepTheirText();
    void channelAndHeatCycleNameRules_data();
    void channelAndHeatCycleNameRules();
    void updatesChannelName();
    void cycleParamsWrites();
    void cycleParamsSlavesText_data();
    void cycleParamsSlavesText();
    void deleteRangeBounds_data();
    void deleteRangeBounds();
    void deleteRangeCascades();
    void deleteRangeIsAllOrNothing();
    void fixChannelNames_data();
    void fixChannelNames();

    void readSeries_data();
    void readSeries();
    void firstPointInRange();
    void readModePointsOrdersSteps();
    void nameQueriesUseClosedRanges_data();
    void nameQueriesUseClosedRanges();
    void heatCycleNameUniqueness();
    void heatCycles_data();
    void heatCycles();
    void tiesGoToTheLatestWritten();
    void channelCount_data();
    void channelCount();
    void cleanDatabase_data();
    void cleanDatabase();
    void cleanDatabaseIsAllOrNothing();

    void hotQueriesUseIndexes_data();
    void hotQueriesUseIndexes();
    void reportQueriesDoNotBlockInserts_data();
    void reportQueriesDoNotBlockInserts();
    void unfinishedReadDoesNotBlockWrites();

    void tickIsOneTransaction_data();
    void tickIsOneTransaction();
    void modePointInsideTickIsAllOrNothing();
    void failedCommitIsReported();
    void closingEndsTransactions();

private:
    // Owns the folder with the files of the running test; resetting it deletes the folder with its
    // contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The working folder from before init(), which cleanup() goes back to.
    QString m_previousDir;
};

void TestHistoryDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    // The tests use relative names such as FileName, and this is what places them in the temporary
    // folder.
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestHistoryDatabase::cleanup()
{
    // The process has to leave the folder first, since some systems do not delete a folder that is
    // in use as the current one.
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

void TestHistoryDatabase::createsSchema_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");  // name:type:notnull:pk

    // "id:INTEGER:0:1" reads as a column id of type INTEGER that is not declared NOT NULL and is
    // the first column of the primary key. The order of the list counts as well.
    QTest::newRow("point") << "point"
        << QStringList{"id:INTEGER:0:1", "channel:INTEGER:1:0", "type:INTEGER:1:0",
                       "value:REAL:1:0", "time:INTEGER:1:0", "is_running:INTEGER:1:0",
                       "has_monitorTC:INTEGER:1:0", "monitor_TC_ch:INTEGER:1:0",
                       "monitor_TC_vl:REAL:1:0"};
    // The one table here without a key of its own: its rows belong to a point through point_id, as
    // the foreign key check in createsSchema() shows.
    QTest::newRow("cycle_params") << "cycle_params"
        << QStringList{"point_id:INTEGER:1:0", "slaves:TEXT:0:0", "serial:TEXT:0:0",
                       "code_version:TEXT:0:0", "kp:REAL:1:0", "tn:REAL:1:0", "tv:REAL:1:0",
                       "ct_load:REAL:1:0"};
    QTest::newRow("note") << "note"
        << QStringList{"id:INTEGER:0:1", "channel:INTEGER:1:0", "time:INTEGER:1:0",
                       "value:REAL:1:0", "label:TEXT:1:0"};
    QTest::newRow("mode_point") << "mode_point"
        << QStringList{"id:INTEGER:0:1", "channel:INTEGER:1:0", "time:INTEGER:1:0",
                       "mode:INTEGER:1:0", "manual_rate_value:INTEGER:1:0",
                       "manual_rate_temperature:INTEGER:1:0", "percentage_value:INTEGER:1:0"};
    QTest::newRow("recipe") << "recipe"
        << QStringList{"id:INTEGER:0:1", "mode_point_id:INTEGER:1:0", "name:TEXT:0:0"};
    QTest::newRow("recipe_step") << "recipe_step"
        << QStringList{"id:INTEGER:0:1", "recipe_id:INTEGER:1:0", "position:INTEGER:1:0",
                       "type:INTEGER:1:0", "rate_value:INTEGER:1:0",
                       "rate_temperature:INTEGER:1:0", "hold_days:INTEGER:1:0",
                       "hold_hours:INTEGER:1:0", "hold_minutes:INTEGER:1:0"};
    QTest::newRow("channel_names") << "channel_names"
        << QStringList{"id:INTEGER:0:1", "time:INTEGER:1:0", "channel:INTEGER:1:0",
                       "name:TEXT:1:0", "is_output:INTEGER:1:0"};
    QTest::newRow("heat_cycles") << "heat_cycles"
        << QStringList{"id:INTEGER:0:1", "time:INTEGER:1:0", "channel:INTEGER:1:0",
                       "name:TEXT:1:0"};
    QTest::newRow("redundant_TC") << "redundant_TC"
        << QStringList{"id:INTEGER:0:1", "time:INTEGER:1:0", "channel:INTEGER:1:0",
                       "monitorTC:INTEGER:1:0"};
    QTest::newRow("toleranceValues") << "toleranceValues"
        << QStringList{"id:INTEGER:0:1", "channel:INTEGER:1:0", "valueU:REAL:1:0",
                       "valueD:REAL:1:0", "time:INTEGER:1:0"};
}

void TestHistoryDatabase::createsSchema()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    PlainSql plain(FileName);
    QCOMPARE(plain.rows("SELECT name, type, \"notnull\", pk FROM pragma_table_info('" + table
                        + "')")
                 .replaceInStrings(QStringLiteral("|"), QStringLiteral(":")),
             columns);

    // Row ids of points and tolerances are never reused; the cascades are part of the file.
    const QString sql = plain.scalar("SELECT sql FROM sqlite_master WHERE name='" + table + "'")
                            .toString();
    // AUTOINCREMENT shows in none of the column properties, so it has to be looked for in the
    // stored CREATE statement.
    const bool autoIncrement = table == "point" || table == "toleranceValues";
    QCOMPARE(sql.contains(QLatin1String("AUTOINCREMENT")), autoIncrement);
    // Each text is the parent table, the child column, the parent column and the action on delete.
    // Deleting a mode point therefore takes its recipe, and the recipe its steps.
    const QMap<QString, QString> parents = {{"cycle_params", "point|point_id|id|CASCADE"},
                                            {"recipe", "mode_point|mode_point_id|id|CASCADE"},
                                            {"recipe_step", "recipe|recipe_id|id|CASCADE"}};
    const QStringList keys = plain.rows("SELECT \"table\", \"from\", \"to\", on_delete FROM "
                                        "pragma_foreign_key_list('" + table + "')");
    // Tables missing from the map must have no foreign key at all, so an additional one fails the
    // test too.
    QCOMPARE(keys, parents.contains(table) ? QStringList{parents.value(table)} : QStringList{});
}

void TestHistoryDatabase::createsIndexes_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");

    // The order of the columns is part of the check: SQLite can search an index by equality on its
    // leading columns and then by a range on the next one. An index on channel,time serves a time
    // range of one channel, while time,channel would have to pass over the rows of other channels.
    QTest::newRow("idx_point") << "idx_point" << "point" << "channel,type,is_running,time";
    QTest::newRow("point by time")
        << "idx_point_time" << "point" << "channel,type,time,id,is_running,value";
    QTest::newRow("tolerances by time")
        << "idx_tolerance_time" << "toleranceValues" << "channel,time,id,valueU,valueD";
    QTest::newRow("names by time")
        << "idx_channel_names_time" << "channel_names" << "channel,time";
    QTest::newRow("heat cycles by time")
        << "idx_heat_cycles_time" << "heat_cycles" << "channel,time";
    QTest::newRow("notes by time") << "idx_note_time" << "note" << "channel,time";
    QTest::newRow("mode points by time")
        << "idx_mode_point_time" << "mode_point" << "channel,time";
    QTest::newRow("recipes by mode point")
        << "idx_recipe_mode_point" << "recipe" << "mode_point_id";
    QTest::newRow("steps by recipe")
        << "idx_recipe_step_recipe" << "recipe_step" << "recipe_id,position";
}

void TestHistoryDatabase::createsIndexes()
{
    QFETCH(QString, index);
    QFETCH(QString, table);
    QFETCH(QString, columns);
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    PlainSql plain(FileName);
    // Asks for the table by the name of the index. A missing index gives an empty text here, which
    // differs from each expected table.
    QCOMPARE(plain.scalar("SELECT tbl_name FROM sqlite_master WHERE type='index' AND name='"
                          + index + "'")
                 .toString(),
             table);
    // seqno is the position of a column inside the index; without the ORDER BY the sequence would
    // be left to chance.
    QCOMPARE(plain.rows("SELECT name FROM pragma_index_info('" + index + "') ORDER BY seqno")
                 .join(QLatin1Char(',')),
             columns);
}

void TestHistoryDatabase::olderFileKeepsRowsAndGainsTables()
{
    {
        // Builds a file with two of the tables and one index, as the scenario needs, and closes it
        // at the end of the block. Opening it through the class then has to add eight tables and
        // eight indexes around the rows already there.
        PlainSql older(FileName);
        QVERIFY(older.exec("CREATE TABLE point (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "channel INTEGER NOT NULL, type INTEGER NOT NULL, value REAL NOT "
                           "NULL, time INTEGER NOT NULL, is_running INTEGER NOT NULL, "
                           "has_monitorTC INTEGER NOT NULL, monitor_TC_ch INTEGER NOT NULL, "
                           "monitor_TC_vl REAL NOT NULL)"));
        QVERIFY(older.exec("CREATE INDEX idx_point ON point (channel, type, is_running, "
                           "time)"));
        QVERIFY(older.exec(QStringLiteral("INSERT INTO point (channel, type, value, time, "
                                          "is_running, has_monitorTC, monitor_TC_ch, "
                                          "monitor_TC_vl) VALUES (2, 0, 123.5, %1, 1, 0, 99, "
                                          "0)").arg(minute(5).toMSecsSinceEpoch())));
        QVERIFY(older.exec("CREATE TABLE note (id INTEGER PRIMARY KEY, channel INTEGER NOT "
                           "NULL, time INTEGER NOT NULL, value REAL NOT NULL, label TEXT NOT "
                           "NULL)"));
        QVERIFY(older.exec("INSERT INTO note (channel, time, value, label) VALUES (2, 0, 1, "
                           "'kept')"));
    }
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    // Two invalid times leave the range open at both ends, so the whole series is read: one
    // running point with 123.5 at minute 5.
    QCOMPARE(seriesText(db.readSeries(2, 0, QDateTime(), QDateTime())),
             QStringLiteral("5:123.5r"));
    QCOMPARE(db.readNotes(2, QDateTime(), QDateTime()).value(0).label, QStringLiteral("kept"));
    PlainSql plain(FileName);
    // The ten names are the tables of createsSchema_data(), and the nine below are the rows of
    // createsIndexes_data(). A table or index added to the schema changes these lists and counts
    // as well.
    QCOMPARE(plain.scalar("SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN "
                          "('point', 'cycle_params', 'note', 'mode_point', 'recipe', "
                          "'recipe_step', 'channel_names', 'heat_cycles', 'redundant_TC', "
                          "'toleranceValues')").toInt(),
             10);
    QCOMPARE(plain.scalar("SELECT count(*) FROM sqlite_master WHERE type='index' AND name "
                          "LIKE 'idx_%'").toInt(),
             9);
}

void TestHistoryDatabase::reopeningTheSameFileKeepsTheConnection()
{
    HistoryDatabase db(QStringLiteral("main"));
    // The first open creates the schema. The block below then drops a table through another
    // connection, so the state of that table tells whether a later open ran the schema again.
    QVERIFY(db.openDatabase(Base));
    {
        // Dropped behind the connection's back: a schema run on reopening would bring it back.
        PlainSql plain(FileName);
        QVERIFY(plain.exec("DROP TABLE redundant_TC"));
    }
    QVERIFY(db.openDatabase(Base));
    // A refused base name must not cost the connection that is already open: the next two lines
    // find it open and still on Base.
    QVERIFY(!db.openDatabase(QString()));
    QVERIFY(db.isOpen());
    QCOMPARE(db.baseName(), Base);
    PlainSql plain(FileName);
    // Still missing, so reopening Base found the connection in place and left the file alone.
    QCOMPARE(plain.scalar("SELECT count(*) FROM sqlite_master WHERE name='redundant_TC'")
                 .toInt(),
             0);

    // Another base name moves the connection to the other file; close() keeps it usable.
    QVERIFY(db.openDatabase(QStringLiteral("10.9.9.9")));
    QVERIFY(QFile::exists(QStringLiteral("10.9.9.9-DB.db")));
    // This point goes into the second file. Back on Base, channel 1 must have no points, which
    // proves that the connection really changed files both times.
    QVERIFY(db.insertPoint(1, 0, sample(1, 1, false)));
    db.close();
    QVERIFY(!db.isOpen());
    QVERIFY(db.openDatabase(Base));
    QCOMPARE(db.lastPoint(1).isFound(), false);
}

void TestHistoryDatabase::failedOpenIsReported_data()
{
    // setUp names what the test does to the file before the class opens it: nothing, filling it
    // with garbage or holding a lock.
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QString>("setUp");

    QTest::newRow("folder does not exist") << "no-such-folder/10.1.2.3" << "";
    QTest::newRow("not a database") << Base << "garbage";
    QTest::newRow("locked by another connection") << Base << "lock";
}

void TestHistoryDatabase::failedOpenIsReported()
{
    QFETCH(QString, baseName);
    QFETCH(QString, setUp);
    std::unique_ptr<PlainSql> holder;
    if (setUp == "garbage") {
        QFile file(FileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // SQLite files begin with a fixed header text. 4096 equal bytes lack it, so the file is
        // there and readable but is no database.
        file.write(QByteArray(4096, 'x'));
    } else if (setUp == "lock") {
        // The holder lives outside the if, since its lock has to last until openDatabase() has
        // given up.
        holder = std::make_unique<PlainSql>(FileName);
        QVERIFY(holder->exec("CREATE TABLE other (x INTEGER)"));
        // In the rollback journal mode of a new file an exclusive lock shuts out readers as well,
        // so the class cannot even read the schema.
        QVERIFY(holder->exec("BEGIN EXCLUSIVE"));
        QVERIFY(holder->exec("INSERT INTO other VALUES (1)"));
    }
    HistoryDatabase db(QStringLiteral("main"));
    // ignoreMessage() does more than hide the warning: the test fails if the message does not
    // come. It has to stand before the call that prints it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be opened")));
    QVERIFY(!db.openDatabase(baseName));
    // A failed open must leave a closed object with a reason, not one that is half open.
    QVERIFY(!db.isOpen());
    QVERIFY(!db.lastError().isEmpty());
    if (holder)
        QVERIFY(holder->exec("ROLLBACK"));
}

void TestHistoryDatabase::opensWhereverReadable_data()
{
    QTest::addColumn<QString>("unwritable");  // "", "file" or "folder"
    QTest::addColumn<QString>("journalMode");

    // Two journal modes with three kinds of access give six rows. Write-ahead files are the harder
    // case without write access, since reading them normally involves files beside them.
    for (const QString &mode : {QStringLiteral("delete"), QStringLiteral("wal")}) {
        const QString journal = mode == "wal" ? "write-ahead log" : "rollback journal";
        QTest::newRow(qPrintable("writable, " + journal)) << "" << mode;
        QTest::newRow(qPrintable("read-only file, " + journal)) << "file" << mode;
        QTest::newRow(qPrintable("read-only folder, " + journal)) << "folder" << mode;
    }
}

void TestHistoryDatabase::opensWhereverReadable()
{
    QFETCH(QString, unwritable);
    QFETCH(QString, journalMode);
    // A folder of its own lets the test lock the folder of the file, while the copy made further
    // down can still be written next to it.
    QVERIFY(QDir().mkdir("archive"));
    const QString base = QStringLiteral("archive/") + Base;
    const QString file = base + "-DB.db";
    seedClosedFile(base, journalMode);
    QCOMPARE(sideFiles(file), QStringList());
    // The bytes are taken after seeding and before locking, and are compared at the end to show
    // that a file opened read-only was not touched.
    const QByteArray contents = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // The lock lasts until the test returns, skipped or not, so the permission is back when
    // cleanup() deletes the folder.
    std::unique_ptr<Unwritable> lock;
    if (!unwritable.isEmpty()) {
        lock = std::make_unique<Unwritable>(unwritable == "file" ? file : QString("archive"));
        // Taking the permission away can fail, for example where chattr does not work for root.
        // The rows would then test a writable file and prove nothing, so they are skipped.
        if (!lock->holds())
            QSKIP("this user cannot be kept from writing a file here");
    }
    const bool readOnly = lock != nullptr;
    {
        HistoryDatabase db(QStringLiteral("main"));
        // The two read-only cases have different messages: one says that the file itself cannot be
        // written, the other points to its folder.
        if (readOnly)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(unwritable == "file"
                                                        ? "opened read-only: the file cannot"
                                                        : "opened read-only: its folder"));
        QVERIFY(db.openDatabase(base));
        QVERIFY(db.isOpen());
        QCOMPARE(db.isReadOnly(), readOnly);
        QCOMPARE(stateText(db.lastPoint(3)), QStringLiteral("r8"));
        QCOMPARE(db.readNotes(3, QDateTime(), QDateTime()).value(0).label,
                 QStringLiteral("door opened"));
        QCOMPARE(db.readModePoints(3, QDateTime(), QDateTime()).value(0).params.recipe.name(),
                 QStringLiteral("R"));

        // A write on a read-only file has to fail with a message instead of being lost, and a
        // transaction must not even begin.
        if (readOnly) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not stored: .*readonly"));
            QVERIFY(!db.insertPoint(3, 0, sample(9, 1, false)));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not begun: .*read-only"));
            HistoryTransaction tick(db);
            QVERIFY(!tick.isActive());
        } else {
            QVERIFY(db.insertPoint(3, 0, sample(9, 1, false)));
        }
    }
    // Nothing stays beside the file, and the file alone holds every commit.
    QCOMPARE(sideFiles(file), QStringList());
    // The copy takes the main file alone. A commit still waiting in a -wal file would be missing
    // from it, so the count shows that closing brought everything home.
    QVERIFY(QFile::copy(file, "copy-DB.db"));
    PlainSql copy("copy-DB.db");
    // seedChannel3() writes eight type-0 points; on a writable file the one at minute 9 makes
    // nine.
    QCOMPARE(copy.scalar("SELECT count(*) FROM point WHERE channel=3 AND type=0").toInt(),
             readOnly ? 8 : 9);
    if (readOnly) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(f.readAll() == contents, "a read-only file was changed");
    } else {
        // A writable file is moved to the write-ahead log.
        QCOMPARE(copy.scalar("PRAGMA journal_mode").toString(), QStringLiteral("wal"));
    }
}

void TestHistoryDatabase::readOnlyCopyWithItsWalFile()
{
    // A copy taken while a station was writing: the newest commits are still in the -wal.
    seedClosedFile(Base, "wal");
    QVERIFY(QDir().mkdir("copy"));
    {
        PlainSql writer(FileName);
        // Keeps SQLite from moving commits out of the -wal file on its own, so the point at minute
        // 9 stays there.
        QVERIFY(writer.exec("PRAGMA wal_autocheckpoint = 0"));
        QVERIFY(writer.exec(QStringLiteral("INSERT INTO point (channel, type, value, time, "
                                           "is_running, has_monitorTC, monitor_TC_ch, "
                                           "monitor_TC_vl) VALUES (3, 0, 1, %1, 0, 0, 99, 0)")
                                .arg(minute(9).toMSecsSinceEpoch())));
        // The copies are made while the writer is open. Closing the last connection would merge
        // the -wal file into the database and delete it, and there would be nothing left to copy.
        QVERIFY(QFile::copy(FileName, "copy/" + FileName));
        QVERIFY(QFile::copy(FileName + "-wal", "copy/" + FileName + "-wal"));
    }
    Unwritable lock("copy");
    if (!lock.holds())
        QSKIP("this user cannot be kept from writing a folder here");

    // Reading through the -wal file needs a -shm file, which the folder refuses.
    HistoryDatabase db(QStringLiteral("main"));
    // Both messages must come: one for the skipped -wal file, the other for the folder that
    // refuses writes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("read without its -wal file"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("opened read-only: its folder"));
    QVERIFY(db.openDatabase("copy/" + Base));
    QVERIFY(db.isReadOnly());
    // The main file ends at r8 and the stopped point of minute 9 is in the -wal file only, so r8
    // shows that the file was read without it.
    QCOMPARE(stateText(db.lastPoint(3)), QStringLiteral("r8"));
    db.close();
    // The -wal file is still there, since it holds a commit that the database file lacks, and no
    // -shm file was made.
    QCOMPARE(sideFiles("copy/" + FileName), QStringList{"-wal"});
}

void TestHistoryDatabase::journalModeThatCannotBeSwitched()
{
    seedClosedFile(Base, "delete");
    // SQLite's VFS without locks has no shared memory, as some file systems have none.
    sqlite3_vfs *const usual = sqlite3_vfs_find(nullptr);
    // Looks the VFS up by name in the SQLite library linked to this test. The trick needs Qt's
    // driver to use the same library, because each copy of SQLite has its own list.
    sqlite3_vfs *const withoutSharedMemory = sqlite3_vfs_find("unix-none");
    QVERIFY(usual && withoutSharedMemory);
    // Registering a known VFS with 1 makes it the default, so the class opens its file through it
    // without knowing. Write-ahead logging needs shared memory between connections and cannot be
    // switched on here.
    QCOMPARE(sqlite3_vfs_register(withoutSharedMemory, 1), SQLITE_OK);
    HistoryDatabase db(QStringLiteral("main"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stays in journal mode delete"));
    const bool opened = db.openDatabase(Base);
    // The usual VFS has to be back before the first check, because a failing QVERIFY leaves the
    // function and later tests would run without locks.
    sqlite3_vfs_register(usual, 1);
    QVERIFY(opened);
    QVERIFY(!db.isReadOnly());
    QCOMPARE(stateText(db.lastPoint(3)), QStringLiteral("r8"));
    // The file stays in its old journal mode but remains fully usable, for writes as well as
    // reads.
    QVERIFY(db.insertPoint(3, 0, sample(9, 1, false)));
    QCOMPARE(stateText(db.lastPoint(3)), QStringLiteral("s9"));
    db.close();
    QCOMPARE(sideFiles(FileName), QStringList());
}

void TestHistoryDatabase::missingIndexesLeaveFileUsable()
{
    seedClosedFile(Base, "wal");
    {
        // An index of this build that cannot be made on an old file (here its name is
        // taken; a full disk would do the same).
        PlainSql plain(FileName);
        // Tables and indexes share one set of names in SQLite, so once a table is called
        // idx_note_time the index of that name cannot be created.
        QVERIFY(plain.exec("DROP INDEX idx_note_time"));
        QVERIFY(plain.exec("CREATE TABLE idx_note_time (x INTEGER)"));
    }
    HistoryDatabase db(QStringLiteral("main"));
    // Two warnings are expected: one names the index, the other says that the file is used without
    // it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("idx_note_time"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("without some of its indexes"));
    QVERIFY(db.openDatabase(Base));
    // Indexes change the speed of a query but not its rows, so notes must be read and written as
    // before.
    QCOMPARE(db.readNotes(3, QDateTime(), QDateTime()).size(), 1);
    ChartNote note;
    note.channel = 3;
    note.time = minute(9);
    note.label = QStringLiteral("still written");
    QVERIFY(db.insertNote(note) > 0);
    QCOMPARE(db.readNotes(3, QDateTime(), QDateTime()).size(), 2);
    // The other added indexes are there.
    PlainSql plain(FileName);
    // One of the nine indexes is missing. Failing on it must not have kept the class from making
    // the others.
    QCOMPARE(plain.scalar("SELECT count(*) FROM sqlite_master WHERE type='index' AND name "
                          "LIKE 'idx_%'").toInt(),
             8);
}

void TestHistoryDatabase::closedConnectionGivesNoRows_data()
{
    QTest::addColumn<bool>("openFirst");
    QTest::newRow("never opened") << false;
    QTest::newRow("closed after use") << true;
}

void TestHistoryDatabase::closedConnectionGivesNoRows()
{
    QFETCH(bool, openFirst);
    HistoryDatabase db(QStringLiteral("main"));
    // The second row fills the file before closing, so an answer from old rows or from a
    // connection still in use would show up below.
    if (openFirst) {
        QVERIFY(db.openDatabase(Base));
        seedChannel3(db);
        db.close();
    }
    QVERIFY(db.readSeries(3, 0, QDateTime(), QDateTime()).isEmpty());
    QVERIFY(db.firstPointInRange(3, 0, QDateTime(), QDateTime()).time.isNull());
    QVERIFY(!db.lastPoint(3).isFound());
    // With nothing to read, a channel counts as stopped.
    QVERIFY(!db.lastIsRunning(3));
    QVERIFY(!db.currentCycleStart(3).isFound());
    QVERIFY(db.runTransitions(3, true).isEmpty());
    QVERIFY(db.readNotes(3, QDateTime(), QDateTime()).isEmpty());
    QVERIFY(db.readModePoints(3, QDateTime(), QDateTime()).isEmpty());
    QVERIFY(db.getCycleParams(3, minute(3)).slaves.isEmpty());
    // Without a connection the answer is 24, the same as for a file without points in
    // channelCount_data().
    QCOMPARE(db.channelCount(), 24);
    QVERIFY(db.isHeatCycleNameUnused(QStringLiteral("HC-1")));
    // Both variables start with values other than the expected ones, so a call that returned
    // without setting them would fail the test.
    bool isOutput = false;
    qint64 id = 0;
    QCOMPARE(db.channelNameAt(3, minute(0), minute(9), &isOutput, &id), QString());
    QCOMPARE(id, qint64(-1));
    QCOMPARE(isOutput, true);

    // Each write reports its failure in the way of its return type: false, or 0 where an id is
    // expected.
    QVERIFY(!db.insertPoint(3, 0, sample(9, 1, true)));
    QCOMPARE(db.insertNote(ChartNote()), qint64(0));
    QTest::ignoreMessage(QtWarningMsg, "Failed to create sql query");
    QVERIFY(!db.insertModePoint(3, minute(9), Mode()));
    QVERIFY(!db.deleteRange(3, QDateTime(), QDateTime()));
    QVERIFY(!db.cleanDatabase());
}

void TestHistoryDatabase::storesSamples()
{
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    // The numbers are sums of powers of two, such as 812.25 and 799.5. They have an exact double
    // form and come back from SQLite with the same digits, so the rows can be compared as text.
    DataPoint point = sample(7, 812.25, true);
    point.has_monitorTC = true;
    point.monitor_TC_ch = 17;
    point.monitor_TC_vl = 799.5;
    QVERIFY(db.insertPoint(5, 1, point));
    QVERIFY(db.insertTolerance(5, minute(7), 830.5, 790.25));
    PlainSql plain(FileName);
    const QString ms = QString::number(minute(7).toMSecsSinceEpoch());
    // The columns are named in the query, so the text does not depend on their order in the table.
    // Flags are stored as 1, and the time as milliseconds since the epoch.
    QCOMPARE(plain.rows("SELECT channel, type, value, time, is_running, has_monitorTC, "
                        "monitor_TC_ch, monitor_TC_vl FROM point"),
             QStringList{"5|1|812.25|" + ms + "|1|1|17|799.5"});
    QCOMPARE(plain.rows("SELECT channel, valueU, valueD, time FROM toleranceValues"),
             QStringList{"5|830.5|790.25|" + ms});
}

void TestHistoryDatabase::modePointWrites_data()
{
    QTest::addColumn<int>("mode");
    // The text holds mode, manual rate, manual temperature and percentage, as the first query of
    // modePointWrites() selects them.
    QTest::addColumn<QString>("modeRow");
    QTest::addColumn<QStringList>("stepRows");

    QTest::newRow("pre-heat writes the mode point only") << 1 << "1|150|900|0"
                                                         << QStringList{};
    QTest::newRow("percentage timer writes the mode point only") << 2 << "2|150|900|35"
                                                                 << QStringList{};
    // Each row is position, type, rate, temperature, days, hours and minutes. "1|1|0|0|0|2|30" is
    // the soak of 2 hours 30 minutes in second place.
    QTest::newRow("recipe writes its recipe and every step, new steps too")
        << 0 << "0|150|900|0"
        << QStringList{"0|0|100|600|0|0|0", "1|1|0|0|0|2|30", "2|2|0|0|0|0|0"};
}

void TestHistoryDatabase::modePointWrites()
{
    QFETCH(int, mode);
    QFETCH(QString, modeRow);
    QFETCH(QStringList, stepRows);
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    // The recipe is filled in for each mode, which is how the pre-heat and percentage rows show
    // that it is left out of the file. The quotes in the name check that it is stored as text.
    Mode written = recipeMode(QStringLiteral("Stress relief \"A\""), threeSteps());
    written.mode = ChannelMode(mode);
    written.manualRateValue = 150;
    written.manualRateTemperature = 900;
    // The percentage differs from 0 in the one mode that uses it, in step with the last number of
    // modeRow.
    written.percentageValue = mode == PercentageTimer ? 35 : 0;
    QVERIFY(db.insertModePoint(6, minute(12), written));

    PlainSql plain(FileName);
    const QString ms = QString::number(minute(12).toMSecsSinceEpoch());
    QCOMPARE(plain.rows("SELECT channel, time, mode, manual_rate_value, "
                        "manual_rate_temperature, percentage_value FROM mode_point"),
             QStringList{"6|" + ms + "|" + modeRow});
    // The join starts from the recipe, so a recipe that points to no mode point would be missing
    // here.
    QCOMPARE(plain.rows("SELECT name FROM recipe JOIN mode_point ON mode_point.id = "
                        "mode_point_id"),
             stepRows.isEmpty() ? QStringList{} : QStringList{"Stress relief \"A\""});
    QCOMPARE(plain.rows("SELECT position, type, rate_value, rate_temperature, hold_days, "
                        "hold_hours, hold_minutes FROM recipe_step JOIN recipe ON recipe.id = "
                        "recipe_id ORDER BY position"),
             stepRows);

    // The range starts exactly at the mode point's time and still has to find it.
    const QList<ModePoint> read = db.readModePoints(6, minute(12), minute(13));
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first().channel, 6);
    QCOMPARE(read.first().time, minute(12));
    QCOMPARE(int(read.first().params.mode), mode);
    QCOMPARE(read.first().params.percentageValue, written.percentageValue);
    QCOMPARE(stepsText(read.first().params.recipe.steps()),
             mode == Automatic ? stepsText(threeSteps()) : QString());
    // It was written with 50. The file does not keep the curve percent, so reading gives 0.
    QCOMPARE(read.first().params.recipe.curvePercent(), 0.0);
}

void TestHistoryDatabase::modePointIsAllOrNothing_data()
{
    QTest::addColumn<QString>("trigger");

    QTest::newRow("mode point refused") << failTrigger("mode_point", "INSERT");
    QTest::newRow("recipe refused") << failTrigger("recipe", "INSERT");
    // Position 1 is the second step, so the mode point, the recipe and the first step are already
    // written when the refusal comes. This is the row with the most to undo.
    QTest::newRow("second step refused")
        << failTrigger("recipe_step", "INSERT", "NEW.position = 1");
}

void TestHistoryDatabase::modePointIsAllOrNothing()
{
    QFETCH(QString, trigger);
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    PlainSql plain(FileName);
    // The trigger has to follow openDatabase(), which creates the table it is attached to.
    QVERIFY(plain.exec(trigger));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to execute query: "));
    QVERIFY(!db.insertModePoint(1, minute(1), recipeMode("R", threeSteps())));
    // One text with three counts lets a single comparison show mode points, recipes and steps
    // together.
    const QString counts = QStringLiteral("SELECT (SELECT count(*) FROM mode_point) || '/' || "
                                          "(SELECT count(*) FROM recipe) || '/' || "
                                          "(SELECT count(*) FROM recipe_step)");
    QCOMPARE(plain.scalar(counts).toString(), QStringLiteral("0/0/0"));

    // The failure left no transaction open: the next mode point goes in whole.
    QVERIFY(plain.exec("DROP TRIGGER " + trigger.section(' ', 2, 2)));
    QVERIFY(db.insertModePoint(1, minute(2), recipeMode("R", threeSteps())));
    // One mode point, one recipe and three steps. The minute-1 attempt has left nothing that would
    // raise the counts.
    QCOMPARE(plain.scalar(counts).toString(), QStringLiteral("1/1/3"));
}

void TestHistoryDatabase::notesKeepTheirText()
{
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    ChartNote note;
    note.channel = 2;
    note.time = minute(30);
    note.value = 650.5;
    // Quotes, a semicolon, an SQL comment mark and letters outside ASCII: put into a statement
    // unescaped this text would break it or run as SQL, and it has to come back unchanged.
    const QString label = QStringLiteral("it's done; DROP TABLE note; -- \"quoted\" Grüße");
    note.label = label;
    const qint64 first = db.insertNote(note);
    QVERIFY(first > 0);
    note.label = QStringLiteral("second");
    note.time = minute(10);
    const qint64 second = db.insertNote(note);
    // The id returned by insertNote() grows with each note, while the second note has the earlier
    // time. The next checks can therefore tell time order from writing order.
    QVERIFY(second > first);

    QList<ChartNote> notes = db.readNotes(2, QDateTime(), QDateTime());
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes.at(0).id, second);  // oldest time first
    QCOMPARE(notes.at(1).label, label);
    QCOMPARE(notes.at(1).value, 650.5);

    // The object still holds the time and value of the second note. Only the id is set back, so
    // the update moves the first note from channel 2 and minute 30 to channel 4 and minute 10.
    note.id = first;
    note.channel = 4;
    note.label = QStringLiteral("moved");
    QVERIFY(db.updateNote(note));
    QVERIFY(db.deleteNote(second));
    // One note was moved away and the other deleted, so channel 2 has none left.
    QVERIFY(db.readNotes(2, QDateTime(), QDateTime()).isEmpty());
    notes = db.readNotes(4, QDateTime(), QDateTime());
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.first().label, QStringLiteral("moved"));
    QCOMPARE(notes.first().time, minute(10));
}

void TestHistoryDatabase::channelAndHeatCycleNameRules_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("storedName");       // empty: no row
    QTest::addColumn<QString>("storedCycleName");  // empty: no row

    // The name goes into both tables, and its quotes have to survive.
    QTest::newRow("named channel") << 7 << "Furnace 'B'" << "Furnace 'B'" << "Furnace 'B'";
    // An empty name is stored as "Ch" and the channel counted from 1, so channel 4 becomes "Ch 5".
    // A heat cycle gets no such substitute and is not stored at all.
    QTest::newRow("empty name") << 4 << "" << "Ch 5" << "";
    QTest::newRow("first channel, empty") << 0 << "" << "Ch 1" << "";
    // 24 is the highest channel that is accepted; 25 and -1 below leave no row in either table.
    QTest::newRow("highest channel") << 24 << "Spare" << "Spare" << "Spare";
    QTest::newRow("channel 25") << 25 << "Spare" << "" << "";
    QTest::newRow("channel -1") << -1 << "Spare" << "" << "";
}

void TestHistoryDatabase::channelAndHeatCycleNameRules()
{
    QFETCH(int, channel);
    QFETCH(QString, name);
    QFETCH(QString, storedName);
    QFETCH(QString, storedCycleName);
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    // The return value must agree with the table: true exactly when a row is expected. The same
    // holds for the heat cycle name below.
    QCOMPARE(db.insertChannelName(sample(3, 0, true), channel, name, false),
             !storedName.isEmpty());
    QCOMPARE(db.insertHeatCycleName(sample(3, 0, true), channel, name),
             !storedCycleName.isEmpty());
    PlainSql plain(FileName);
    const QString ms = QString::number(minute(3).toMSecsSinceEpoch());
    // The 0 at the end is is_output, written from the false passed above.
    QCOMPARE(plain.rows("SELECT time, channel, name, is_output FROM channel_names"),
             storedName.isEmpty() ? QStringList{}
                                  : QStringList{ms + "|" + QString::number(channel) + "|"
                                                + storedName + "|0"});
    QCOMPARE(plain.rows("SELECT time, channel, name FROM heat_cycles"),
             storedCycleName.isEmpty() ? QStringList{}
                                       : QStringList{ms + "|" + QString::number(channel)
                                                     + "|" + storedCycleName});
}

void TestHistoryDatabase::updatesChannelName()
{
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    QVERIFY(db.insertChannelName(sample(3, 0, true), 2, QStringLiteral("Old"), true));
    // Two rows with the same name, so the update can be told from one that goes by the name.
    QVERIFY(db.insertChannelName(sample(4, 0, true), 2, QStringLiteral("Old"), true));
    qint64 id = 0;
    bool isOutput = true;
    // The newest row of the range wins, so id is the row of minute 4, and the update below has to
    // change that one alone.
    QCOMPARE(db.channelNameAt(2, minute(0), minute(9), &isOutput, &id), QStringLiteral("Old"));
    QVERIFY(db.updateChannelName(2, minute(4), QStringLiteral("New"), false, id));
    QCOMPARE(db.channelNameAt(2, minute(0), minute(9), &isOutput, &id), QStringLiteral("New"));
    QCOMPARE(isOutput, false);
    // A range from minute 3 to minute 3 finds the older row, which still has its old name.
    QCOMPARE(db.channelNameAt(2, minute(3), minute(3), &isOutput, &id), QStringLiteral("Old"));
}

void TestHistoryDatabase::cycleParamsWrites()
{
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    // Channel 4 has a cycle start at minute 2, where a running point follows a stopped one.
    // Channel 5 is running from its first point and therefore has none, which is needed at the end
    // of the test.
    seedRuns(db, 4, QStringLiteral("s1 r2 r3"));
    seedRuns(db, 5, QStringLiteral("r1 r2"));
    CycleParams params;
    params.slaves = {3, 5};
    params.serial = QStringLiteral("SN-1'");
    params.code_version = QStringLiteral("v1.2");
    params.kp = 1.5;
    params.tn = 2.5;
    params.tv = 3.5;
    // saveCycleParams() takes no point: it finds the start of the channel's current cycle by
    // itself. insertCycleParams() below is given the point by the caller.
    QVERIFY(db.saveCycleParams(4, params));
    PlainSql plain(FileName);
    // The earliest running point of channel 4, found without the class. Its id is what the stored
    // row must refer to.
    const QString startId =
        plain.scalar("SELECT id FROM point WHERE channel=4 AND is_running=1 ORDER BY time LIMIT 1")
            .toString();
    // The slaves are one text with commas, and ct_load is 0 although the test never sets it.
    QCOMPARE(plain.rows("SELECT point_id, slaves, serial, code_version, kp, tn, tv, ct_load "
                        "FROM cycle_params"),
             QStringList{startId + "|3,5|SN-1'|v1.2|1.5|2.5|3.5|0"});

    CycleParams read = db.getCycleParams(4, minute(2));
    // The list is in parentheses because the macro would otherwise split its arguments at the
    // comma between 3 and 5.
    QCOMPARE(read.slaves, (QList<int>{3, 5}));
    QCOMPARE(read.serial, params.serial);
    QCOMPARE(read.code_version, params.code_version);
    QCOMPARE(read.tv, 3.5);
    QVERIFY(db.getCycleParams(4, minute(3)).serial.isEmpty());  // not a cycle start

    // A second write for the same cycle replaces the first.
    params.slaves.clear();
    QVERIFY(db.saveCycleParams(4, params));
    // A single row, and its empty slaves text comes from the second write.
    QCOMPARE(plain.rows("SELECT point_id, slaves FROM cycle_params"),
             QStringList{startId + "|"});

    // No cycle, or a point that does not exist: nothing is written.
    QVERIFY(!db.saveCycleParams(5, params));
    // A default RunStatePoint stands for "not found", so there is no point to attach the
    // parameters to.
    QVERIFY(!db.insertCycleParams(params, RunStatePoint()));
    // Looks like a valid start but its id is in no row of point. The foreign key from cycle_params
    // to point is what such a row runs into.
    RunStatePoint missing;
    missing.id = 9999;
    missing.time = minute(2);
    missing.is_running = true;
    QVERIFY(!db.insertCycleParams(params, missing));
    QCOMPARE(plain.scalar("SELECT count(*) FROM cycle_params").toInt(), 1);
}

void TestHistoryDatabase::cycleParamsSlavesText_data()
{
    // The text as it may stand in a file, followed by the list that reading it must give.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<int>>("slaves");

    QTest::newRow("two slaves") << "3,5" << QList<int>{3, 5};
    QTest::newRow("empty part skipped") << "3,,5" << QList<int>{3, 5};
    QTest::newRow("trailing comma") << "7," << QList<int>{7};
    QTest::newRow("no slaves") << "" << QList<int>{};
    // A part that is no number stays in the list as 0, unlike an empty part, which is left out.
    // The positions of the other slaves do not change.
    QTest::newRow("not a number reads 0") << "3,x,5" << QList<int>{3, 0, 5};
}

void TestHistoryDatabase::cycleParamsSlavesText()
{
    QFETCH(QString, stored);
    QFETCH(QList<int>, slaves);
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    seedRuns(db, 4, QStringLiteral("s1 r2"));
    // Creates the row through the class; the UPDATE below then puts in texts that the class itself
    // would not write.
    QVERIFY(db.saveCycleParams(4, CycleParams()));
    PlainSql plain(FileName);
    QVERIFY(plain.exec("UPDATE cycle_params SET slaves='" + stored + "'"));
    QCOMPARE(db.getCycleParams(4, minute(2)).slaves, slaves);
}

void TestHistoryDatabase::deleteRangeBounds_data()
{
    QTest::addColumn<int>("from");  // minutes, -1 invalid
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("kept");

    // Minutes 600 and 660 are 10:00 and 11:00 of the fixture day. The range includes its start and
    // excludes its end, so 600 and 630 are deleted and 660 stays.
    QTest::newRow("10:00 goes, 11:00 stays") << 600 << 660 << "599,660";
    QTest::newRow("both invalid") << -1 << -1 << "";
    // An invalid time leaves its side open: everything before 630 goes, and 630 itself stays
    // because the end is excluded.
    QTest::newRow("invalid from") << -1 << 630 << "630,660";
    QTest::newRow("invalid to") << 630 << -1 << "599,600";
    // From equal to to covers nothing, although a point lies exactly there.
    QTest::newRow("empty range") << 630 << 630 << "599,600,630,660";
}

void TestHistoryDatabase::deleteRangeBounds()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, kept);
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    // Two channels get the same rows at four minutes in each table that has a channel, apart from
    // redundant_TC. Channel 2 shows what a delete on channel 1 must leave alone.
    for (int m : {599, 600, 630, 660}) {
        for (int channel : {1, 2}) {
            QVERIFY(db.insertPoint(channel, 0, sample(m, m, true)));
            QVERIFY(db.insertPoint(channel, 1, sample(m, m, true)));
            ChartNote note;
            note.channel = channel;
            note.time = minute(m);
            note.label = QStringLiteral("n");
            QVERIFY(db.insertNote(note) > 0);
            // A manual mode point has no recipe; what happens to recipes is the subject of
            // deleteRangeCascades().
            Mode mode;
            mode.mode = Manual;
            QVERIFY(db.insertModePoint(channel, minute(m), mode));
            QVERIFY(db.insertTolerance(channel, minute(m), 1, 0));
            QVERIFY(db.insertChannelName(sample(m, 0, true), channel, "A", true));
            QVERIFY(db.insertHeatCycleName(sample(m, 0, true), channel, "H" + QString::number(m)));
        }
    }
    QVERIFY(db.deleteRange(1, from < 0 ? QDateTime() : minute(from),
                           to < 0 ? QDateTime() : minute(to)));

    PlainSql plain(FileName);
    // Reads the times left in one table for one channel as minutes, for example "599,660", so the
    // result can be compared with the kept column.
    const auto minutesOf = [&](const QString &table, int channel, const QString &extra) {
        QStringList result;
        const QStringList times = plain.rows(QStringLiteral("SELECT time FROM %1 WHERE "
                                                            "channel=%2 %3 ORDER BY time")
                                                 .arg(table)
                                                 .arg(channel)
                                                 .arg(extra));
        for (const QString &time : times)
            result << QString::number(minuteOf(QDateTime::fromMSecsSinceEpoch(time.toLongLong())));
        return result.join(QLatin1Char(','));
    };
    QCOMPARE(minutesOf("point", 1, "AND type=0"), kept);
    QCOMPARE(minutesOf("point", 1, "AND type=1"), kept);
    QCOMPARE(minutesOf("note", 1, ""), kept);
    QCOMPARE(minutesOf("mode_point", 1, ""), kept);
    // Tolerances, channel names and heat cycle names are not part of a range delete, and neither
    // is any row of the other channel.
    const QString all = QStringLiteral("599,600,630,660");
    QCOMPARE(minutesOf("toleranceValues", 1, ""), all);
    QCOMPARE(minutesOf("channel_names", 1, ""), all);
    QCOMPARE(minutesOf("heat_cycles", 1, ""), all);
    QCOMPARE(minutesOf("point", 2, "AND type=0"), all);
    QCOMPARE(minutesOf("note", 2, ""), all);
    QCOMPARE(minutesOf("mode_point", 2, ""), all);
}

void TestHistoryDatabase::deleteRangeCascades()
{
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    seedRuns(db, 1, QStringLiteral("s1 r2 r3 s4 r5"));
    // The edges are s1 r2 s4 r5, so index 1 is the start r2 and index 3 the start r5. Each cycle
    // gets its own parameters.
    QVERIFY(db.insertCycleParams(CycleParams(), db.runTransitions(1, false).value(1)));
    QVERIFY(db.insertCycleParams(CycleParams(), db.runTransitions(1, false).value(3)));
    QVERIFY(db.insertModePoint(1, minute(2), recipeMode("first", threeSteps())));
    QVERIFY(db.insertModePoint(1, minute(5), recipeMode("second", threeSteps())));

    // Covers minute 2 alone: the start point r2 goes, and with it the mode point "first".
    QVERIFY(db.deleteRange(1, minute(2), minute(3)));
    PlainSql plain(FileName);
    // The class deletes from point and mode_point; the rows below them follow by the cascades of
    // the schema. One pair of point and parameters is left, that of r5.
    QCOMPARE(plain.rows("SELECT time FROM point JOIN cycle_params ON point_id = point.id")
                 .size(),
             1);
    QCOMPARE(plain.rows("SELECT name FROM recipe"), QStringList{"second"});
    // The three steps belong to the recipe "second". Six would mean that the steps of the deleted
    // recipe stayed behind.
    QCOMPARE(plain.scalar("SELECT count(*) FROM recipe_step").toInt(), 3);
    QCOMPARE(db.getCycleParams(1, minute(5)).kp, 0.0);
    // Counted without the join, so a row of parameters that lost its point would be seen here.
    QCOMPARE(plain.scalar("SELECT count(*) FROM cycle_params").toInt(), 1);
}

void TestHistoryDatabase::deleteRangeIsAllOrNothing()
{
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    seedChannel3(db);
    PlainSql plain(FileName);
    // Refuses the delete in one of the tables concerned. Whatever was deleted from the other
    // tables before that has to come back.
    QVERIFY(plain.exec(failTrigger("mode_point", "DELETE")));
    const QString counts = QStringLiteral("SELECT (SELECT count(*) FROM point) || '/' || "
                                          "(SELECT count(*) FROM note) || '/' || "
                                          "(SELECT count(*) FROM cycle_params)");
    // Taken after seeding and creating the trigger, as the state the failed delete must restore.
    const QString before = plain.scalar(counts).toString();
    QTest::ignoreMessage(QtWarningMsg, "Range of channel 3 not deleted");
    QVERIFY(!db.deleteRange(3, QDateTime(), QDateTime()));
    QCOMPARE(plain.scalar(counts).toString(), before);
    // The failed delete left no transaction open.
    QVERIFY(db.insertPoint(3, 0, sample(9, 1, false)));
    // Asked through the second connection, which sees committed rows only: inside a transaction
    // left open the point would not be counted.
    QCOMPARE(plain.scalar("SELECT count(*) FROM point WHERE time=" +
                          QString::number(minute(9).toMSecsSinceEpoch())).toInt(), 1);
}

void TestHistoryDatabase::fixChannelNames_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("repaired");

    // The rows show the rule: a name of "Ch" and one character below index 10, or "Ch" and two
    // characters above it, is replaced by "Ch ", a blank and the channel counted from 1. Names of
    // another length or beginning stay as they are.
    QTest::newRow("three characters at 6") << 6 << "Ch6" << "Ch 7";
    QTest::newRow("four characters at 11") << 11 << "Ch11" << "Ch 12";
    QTest::newRow("first channel") << 0 << "Ch0" << "Ch 1";
    // Index 9 takes the short form although its number counted from 1 has two digits: the length
    // goes by the index, not by the number shown.
    QTest::newRow("index 9 takes three") << 9 << "Ch9" << "Ch 10";
    QTest::newRow("last repaired index") << 23 << "Ch23" << "Ch 24";
    QTest::newRow("four characters at 6 stay") << 6 << "Ch07" << "Ch07";
    QTest::newRow("three characters at 11 stay") << 11 << "Ch1" << "Ch1";
    QTest::newRow("not beginning with Ch") << 6 << "Xy6" << "Xy6";
    QTest::newRow("lower-case c") << 6 << "ch6" << "ch6";
    QTest::newRow("index 24 is not repaired") << 24 << "Ch24" << "Ch24";
}

void TestHistoryDatabase::fixChannelNames()
{
    QFETCH(int, channel);
    QFETCH(QString, name);
    QFETCH(QString, repaired);
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    for (int m = 1; m <= 3; ++m)
        QVERIFY(db.insertChannelName(sample(m, 0, true), channel, name, true));
    // A row of another channel, there to show that the repair changes names channel by channel and
    // removes none.
    QVERIFY(db.insertChannelName(sample(4, 0, true), 1, QStringLiteral("Ch0"), true));
    db.fixChannelNames();
    PlainSql plain(FileName);
    // The three rows of the channel must all have changed: DISTINCT gives a second line if one was
    // left out.
    QCOMPARE(plain.rows(QStringLiteral("SELECT DISTINCT name FROM channel_names WHERE "
                                       "channel=%1").arg(channel)),
             QStringList{repaired});
    QCOMPARE(plain.scalar("SELECT count(*) FROM channel_names").toInt(), 4);
}

void TestHistoryDatabase::readSeries_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("from");  // minutes, -1 invalid
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("series");

    // The range includes from and excludes to, so minutes 10 and 11 are returned and 12 is not.
    // The r marks running points, and minute 10 is a stopped one.
    QTest::newRow("excludes to, includes from") << 1 << 0 << 10 << 12 << "10:100 11:110r";
    QTest::newRow("from on a point") << 1 << 0 << 11 << 13 << "11:110r 12:120r";
    QTest::newRow("invalid from") << 1 << 0 << -1 << 11 << "10:100";
    QTest::newRow("invalid to") << 1 << 0 << 11 << -1 << "11:110r 12:120r";
    QTest::newRow("both invalid") << 1 << 0 << -1 << -1 << "10:100 11:110r 12:120r";
    QTest::newRow("from equals to") << 1 << 0 << 11 << 11 << "";
    QTest::newRow("set point") << 1 << 1 << 10 << 13 << "10:200 11:210r 12:220r";
    // Types 2 and 3 come from the tolerance table, which has no running state, so no r appears.
    QTest::newRow("upper tolerance") << 1 << 2 << 11 << 13 << "11:310 12:320";
    QTest::newRow("lower tolerance") << 1 << 3 << -1 << 12 << "10:250 11:260";
    // Types beyond 0 to 3 give an empty series instead of a failure.
    QTest::newRow("type 4") << 1 << 4 << -1 << -1 << "";
    QTest::newRow("type -1") << 1 << -1 << -1 << -1 << "";
    QTest::newRow("other channel") << 2 << 0 << -1 << -1 << "11:999";
    QTest::newRow("channel without points") << 3 << 0 << -1 << -1 << "";
}

void TestHistoryDatabase::readSeries()
{
    QFETCH(int, channel);
    QFETCH(int, type);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, series);
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    // Written out of time order: the order of the result comes from the times.
    for (int m : {12, 10, 11}) {
        // Values carry their minute: minute 11 gives 110 as actual value, 210 as set point, 310 as
        // upper and 260 as lower limit. A series read from the wrong source is therefore seen at
        // once.
        QVERIFY(db.insertPoint(1, 0, sample(m, 10 * m, m > 10)));
        QVERIFY(db.insertPoint(1, 1, sample(m, 100 + 10 * m, m > 10)));
        QVERIFY(db.insertTolerance(1, minute(m), 200 + 10 * m, 150 + 10 * m));
    }
    // The same minute on another channel, with a value that would stand out in a series of channel
    // 1.
    QVERIFY(db.insertPoint(2, 0, sample(11, 999, false)));
    QVERIFY(db.insertTolerance(2, minute(11), 1, 1));
    const QVector<DataPoint> result =
        db.readSeries(channel, type, from < 0 ? QDateTime() : minute(from),
                      to < 0 ? QDateTime() : minute(to));
    QCOMPARE(seriesText(result), series);
    // sample() stores 99 as the monitor channel, so the 0 here shows that a series leaves these
    // fields at zero instead of reading them.
    for (const DataPoint &point : result)
        QVERIFY(!point.has_monitorTC && point.monitor_TC_ch == 0 && point.monitor_TC_vl == 0);
}

void TestHistoryDatabase::firstPointInRange()
{
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    DataPoint later = sample(21, 640, true);
    DataPoint first = sample(20, 630, true);
    first.has_monitorTC = true;
    first.monitor_TC_ch = 12;
    first.monitor_TC_vl = 615.5;
    // Written later point first, so the result has to follow the time and not the order of
    // writing.
    QVERIFY(db.insertPoint(1, 0, later));
    QVERIFY(db.insertPoint(1, 0, first));
    // A set point one minute earlier than the others. A search that ignored the type would return
    // it for type 0.
    QVERIFY(db.insertPoint(1, 1, sample(19, 5, true)));

    DataPoint found = db.firstPointInRange(1, 0, minute(19), minute(30));
    // Unlike a series, this query brings the monitor fields along, which the next checks compare
    // one by one.
    QCOMPARE(found.time, minute(20));
    QCOMPARE(found.value, 630.0);
    QVERIFY(found.is_running && found.has_monitorTC);
    QCOMPARE(found.monitor_TC_ch, 12);
    QCOMPARE(found.monitor_TC_vl, 615.5);

    found = db.firstPointInRange(1, 0, minute(0), minute(20));  // to is excluded
    // Nothing in the range gives a point with a null time and zeros elsewhere; callers tell "not
    // found" by the time.
    QVERIFY(found.time.isNull());
    QVERIFY(!found.is_running && !found.has_monitorTC && found.value == 0
            && found.monitor_TC_ch == 0 && found.monitor_TC_vl == 0);
    QCOMPARE(db.firstPointInRange(1, 1, QDateTime(), QDateTime()).time, minute(19));
}

void TestHistoryDatabase::readModePointsOrdersSteps()
{
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    // Minute 5 is written before minute 4 and the raw rows of 3 and 6 follow, so the sequence of
    // the result has to come from the times.
    QVERIFY(db.insertModePoint(2, minute(5), recipeMode("later", {rateStep(1, 1)})));
    Mode mode;
    mode.mode = Manual;
    QVERIFY(db.insertModePoint(2, minute(4), mode));
    PlainSql plain(FileName);
    // The ids are given, so the recipe and its steps can refer to them without asking for the last
    // row id.
    QVERIFY(plain.exec("INSERT INTO mode_point (id, channel, time, mode, manual_rate_value, "
                       "manual_rate_temperature, percentage_value) VALUES (100, 2, "
                       + QString::number(minute(3).toMSecsSinceEpoch()) + ", 0, 0, 0, 0)"));
    QVERIFY(plain.exec("INSERT INTO recipe (id, mode_point_id, name) VALUES (200, 100, 'x')"));
    // The steps go in as positions 2, 0, 1, which insertModePoint() would not do. The rate repeats
    // the position, so the step text shows the order in which they are read.
    for (int position : {2, 0, 1})
        QVERIFY(plain.exec(QStringLiteral("INSERT INTO recipe_step (recipe_id, position, type, "
                                          "rate_value, rate_temperature, hold_days, "
                                          "hold_hours, hold_minutes) VALUES (200, %1, 0, %1, "
                                          "0, 0, 0, 0)").arg(position)));
    // A mode-0 row without a recipe reads as an empty recipe.
    QVERIFY(plain.exec("INSERT INTO mode_point (channel, time, mode, manual_rate_value, "
                       "manual_rate_temperature, percentage_value) VALUES (2, "
                       + QString::number(minute(6).toMSecsSinceEpoch()) + ", 0, 0, 0, 0)"));

    // The range begins at the first point and ends one minute after the last, so all four have to
    // be found.
    const QList<ModePoint> points = db.readModePoints(2, minute(3), minute(7));
    QCOMPARE(points.size(), 4);
    QStringList times;
    for (const ModePoint &point : points)
        times << QString::number(minuteOf(point.time));
    QCOMPARE(times.join(','), QStringLiteral("3,4,5,6"));
    QCOMPARE(points.at(0).id, qint64(100));
    QCOMPARE(points.at(0).params.recipe.name(), QStringLiteral("x"));
    // The second number of each group is the rate and so the position: 0, 1, 2 means that the
    // steps were sorted by position, not by row id.
    QCOMPARE(stepsText(points.at(0).params.recipe.steps()),
             QStringLiteral("0/0/0/0/0/0 0/1/0/0/0/0 0/2/0/0/0/0"));
    QCOMPARE(points.at(1).params.recipe.stepCount(), 0);
    QCOMPARE(points.at(2).params.recipe.name(), QStringLiteral("later"));
    // isNull() is stricter than isEmpty(): a mode point without a recipe row has no name at all,
    // not a name that is blank.
    QVERIFY(points.at(3).params.recipe.name().isNull());
    QCOMPARE(points.at(3).params.recipe.stepCount(), 0);
}

void TestHistoryDatabase::nameQueriesUseClosedRanges_data()
{
    QTest::addColumn<int>("from");  // minutes, -1 invalid
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isOutput");

    // Both ends belong to the range here, unlike in readSeries(), where the end is excluded.
    // Minute 12 as end therefore finds B.
    QTest::newRow("to included") << 10 << 12 << "B" << true;
    QTest::newRow("from included") << 12 << 20 << "B" << true;
    QTest::newRow("newest of the range") << 0 << 11 << "A" << false;
    QTest::newRow("single instant") << 10 << 10 << "A" << false;
    // The row of minute 11 belongs to channel 3. Without a hit the name is empty, the channel
    // counts as an output and the id is -1.
    QTest::newRow("nothing in range") << 11 << 11 << "" << true;
    QTest::newRow("after the last") << 13 << 20 << "" << true;
    QTest::newRow("invalid from counts as 0") << -1 << 10 << "A" << false;
    // An invalid time does not leave the range open here, as it does in readSeries(): it counts as
    // 0 milliseconds, so a range up to it holds none of the rows.
    QTest::newRow("invalid to counts as 0") << 0 << -1 << "" << true;
}

void TestHistoryDatabase::nameQueriesUseClosedRanges()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, name);
    QFETCH(bool, isOutput);
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    // The later name is written first, so "newest" has to mean the latest time and not the highest
    // id.
    QVERIFY(db.insertChannelName(sample(12, 0, true), 2, QStringLiteral("B"), true));
    QVERIFY(db.insertChannelName(sample(10, 0, true), 2, QStringLiteral("A"), false));
    QVERIFY(db.insertChannelName(sample(11, 0, true), 3, QStringLiteral("other"), false));
    QVERIFY(db.insertHeatCycleName(sample(12, 0, true), 2, QStringLiteral("B")));
    QVERIFY(db.insertHeatCycleName(sample(10, 0, true), 2, QStringLiteral("A")));
    QVERIFY(db.insertHeatCycleName(sample(11, 0, true), 3, QStringLiteral("other")));
    PlainSql plain(FileName);
    const QDateTime fromTime = from < 0 ? QDateTime() : minute(from);
    const QDateTime toTime = to < 0 ? QDateTime() : minute(to);

    // Starts as the opposite of the expected value, so the check fails if the call does not set
    // it.
    bool output = !isOutput;
    qint64 id = 0;
    QCOMPARE(db.channelNameAt(2, fromTime, toTime, &output, &id), name);
    QCOMPARE(output, isOutput);
    // The id comes from the file through the other connection; each name occurs once in the table,
    // so the lookup is unambiguous.
    const qint64 expectedId =
        name.isEmpty() ? -1
                       : plain.scalar("SELECT id FROM channel_names WHERE name='" + name + "'")
                             .toLongLong();
    QCOMPARE(id, expectedId);
    // The heat cycle names are seeded at the same minutes, so one column of expected names serves
    // both queries.
    QCOMPARE(db.heatCycleNameAt(2, fromTime, toTime), name);
}

void TestHistoryDatabase::heatCycleNameUniqueness()
{
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    QVERIFY(db.isHeatCycleNameUnused(QStringLiteral("Job 7")));
    QVERIFY(db.insertHeatCycleName(sample(1, 0, true), 5, QStringLiteral("Job 7")));
    QVERIFY(!db.isHeatCycleNameUnused(QStringLiteral("Job 7")));
    // Names are compared exactly: another case or a blank at the end makes a different, unused
    // name.
    QVERIFY(db.isHeatCycleNameUnused(QStringLiteral("job 7")));
    QVERIFY(db.isHeatCycleNameUnused(QStringLiteral("Job 7 ")));

    // The current cycle's name: only names given since the current cycle began count.
    seedRuns(db, 5, QStringLiteral("r1 s2 r3 r4"));
    // The current cycle starts at r3, where running follows the stop of minute 2. "Job 7" was
    // given at minute 1 and belongs to an earlier cycle.
    QVERIFY(db.currentHeatCycleName(5).isEmpty());
    // A name at the very minute of the cycle start already counts as the name of that cycle.
    QVERIFY(db.insertHeatCycleName(sample(3, 0, true), 5, QStringLiteral("Job 8")));
    QCOMPARE(db.currentHeatCycleName(5), QStringLiteral("Job 8"));
    // Without a current cycle start the whole history counts.
    seedRuns(db, 6, QStringLiteral("r1 r2"));
    // Channel 6 runs from its first point, so no start is found and the name of minute 1 has to be
    // found all the same.
    QVERIFY(db.insertHeatCycleName(sample(1, 0, true), 6, QStringLiteral("Job 9")));
    QCOMPARE(db.currentHeatCycleName(6), QStringLiteral("Job 9"));
}

void TestHistoryDatabase::heatCycles_data()
{
    QTest::addColumn<QString>("points");  // type-0 points of channel 3, in writing order
    QTest::addColumn<QString>("cycleStart");
    QTest::addColumn<QString>("transitions");
    QTest::addColumn<QString>("closedTransitions");  // with appendLast
    QTest::addColumn<QString>("last");

    // In s1 s2 r3 r4 r5 s6 r7 r8 the first point and each change of state are edges: s1 r3 s6 r7.
    // The current cycle starts at r7, the latest running point after a stopped one. With
    // appendLast the newest point is added as a stop, so r8 becomes s8 and closes the open run.
    QTest::newRow("two runs") << "s1 s2 r3 r4 r5 s6 r7 r8" << "r7" << "s1 r3 s6 r7"
                              << "s1 r3 s6 r7 s8" << "r8";
    // No stopped point comes before the run, so there is no cycle start, although r3 is an edge as
    // the first point.
    QTest::newRow("all running") << "r3 r4 r5" << "-" << "r3" << "r3 s5" << "r5";
    // The closing point is added even when the newest point is an edge already, hence s6 twice.
    QTest::newRow("all running, then stopped") << "r3 r4 r5 s6" << "-" << "r3 s6"
                                               << "r3 s6 s6" << "s6";
    // The cycle start stays at r2 after the run has ended: it is the latest start, running or not.
    QTest::newRow("latest run has ended") << "s1 r2 r3 s4 s5" << "r2" << "s1 r2 s4"
                                          << "s1 r2 s4 s5" << "s5";
    QTest::newRow("stopped only") << "s1 s2" << "-" << "s1" << "s1 s2" << "s2";
    QTest::newRow("single running point after a stop") << "s1 r2" << "r2" << "s1 r2"
                                                       << "s1 r2 s2" << "r2";
    // By time the points are s1 s2 r3 s4 r5; each expected column follows that order and not the
    // order of writing.
    QTest::newRow("written out of time order") << "r5 s1 r3 s2 s4" << "r5" << "s1 r3 s4 r5"
                                               << "s1 r3 s4 r5 s5" << "r5";
    QTest::newRow("no points") << "" << "-" << "" << "" << "-";
}

void TestHistoryDatabase::heatCycles()
{
    QFETCH(QString, points);
    QFETCH(QString, cycleStart);
    QFETCH(QString, transitions);
    QFETCH(QString, closedTransitions);
    QFETCH(QString, last);
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    seedRuns(db, 3, points);
    // Set points and other channels never decide a cycle.
    QString inverted = points;
    // The swap goes by way of x, since replacing r by s directly would mix new and old letters:
    // "s1 r3" becomes "s1 x3", "r1 x3" and then "r1 s3". The set points thus show the opposite
    // state at each minute.
    inverted.replace('r', 'x').replace('s', 'r').replace('x', 's');
    seedRuns(db, 3, inverted, 1);
    // The neighbouring channels have earlier and later points than channel 3, which would change
    // first, last and edges if the channel were not part of the query.
    seedRuns(db, 2, QStringLiteral("s0 r9"));
    seedRuns(db, 4, QStringLiteral("r0 s9"));

    const RunStatePoint start = db.currentCycleStart(3);
    QCOMPARE(stateText(start), cycleStart);
    const QList<RunStatePoint> edges = db.runTransitions(3, false);
    QCOMPARE(stateText(edges), transitions);
    QCOMPARE(stateText(db.runTransitions(3, true)), closedTransitions);
    const RunStatePoint newest = db.lastPoint(3);
    QCOMPARE(stateText(newest), last);
    // Also covers the empty case: "-" does not start with r, and a channel without points is not
    // running.
    QCOMPARE(db.lastIsRunning(3), last.startsWith('r'));

    // Every result names the stored type-0 row of its time.
    PlainSql plain(FileName);
    // Collects the points of the three queries so that their ids can be checked in one loop. Start
    // and newest may be "not found" and are then passed over.
    QList<RunStatePoint> found = edges;
    found << start << newest;
    for (const RunStatePoint &point : qAsConst(found)) {
        if (!point.isFound())
            continue;
        // No channel 3 text has two points at one minute, so the time selects a single type-0 row.
        QCOMPARE(point.id, plain.scalar(QStringLiteral("SELECT id FROM point WHERE channel=3 "
                                                       "AND type=0 AND time=%1")
                                            .arg(point.time.toMSecsSinceEpoch()))
                               .toLongLong());
    }
    // The next running point after each stop edge is the following start edge.
    for (int i = 0; i + 1 < edges.size(); ++i) {
        // Edges alternate between stopped and running, so the edge after a stop is a start. The
        // loop ends one before the last, which has no successor to compare with.
        if (edges.at(i).is_running)
            continue;
        // The arguments are the time in milliseconds first and the channel second, the other way
        // round from the other queries.
        const RunStatePoint next =
            db.findNextRunningPoint(edges.at(i).time.toMSecsSinceEpoch(), 3);
        QCOMPARE(stateText(next), stateText(edges.at(i + 1)));
    }
}

void TestHistoryDatabase::tiesGoToTheLatestWritten()
{
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    // Two points of the same millisecond: the one written last is the newest.
    seedRuns(db, 1, QStringLiteral("r1 r2 s2"));
    // The same tie with the states swapped. A query that preferred running or stopped points would
    // pass on one channel and fail on the other.
    seedRuns(db, 2, QStringLiteral("s1 s2 r2"));
    QCOMPARE(stateText(db.lastPoint(1)), QStringLiteral("s2"));
    QVERIFY(!db.lastIsRunning(1));
    QCOMPARE(stateText(db.lastPoint(2)), QStringLiteral("r2"));
    QVERIFY(db.lastIsRunning(2));
    // Both points of minute 2 have the value 22 and are returned in the order of writing, the
    // stopped one first.
    QCOMPARE(seriesText(db.readSeries(2, 0, QDateTime(), QDateTime())),
             QStringLiteral("1:21 2:22 2:22r"));

    // Names follow the same rule: of two rows with one time, the one written later is the current
    // name.
    QVERIFY(db.insertChannelName(sample(5, 0, true), 1, QStringLiteral("first"), true));
    QVERIFY(db.insertChannelName(sample(5, 0, true), 1, QStringLiteral("second"), true));
    QCOMPARE(db.channelNameAt(1, minute(0), minute(9), nullptr, nullptr),
             QStringLiteral("second"));
}

void TestHistoryDatabase::channelCount_data()
{
    QTest::addColumn<QList<int>>("channels");
    QTest::addColumn<int>("count");

    // The count is the highest channel plus 1, not the number of channels that have points: 0 and
    // 5 give 6. A file without points gives 24.
    QTest::newRow("empty file") << QList<int>{} << 24;
    QTest::newRow("channels 0 and 5") << QList<int>{0, 5} << 6;
    QTest::newRow("channel 0 only") << QList<int>{0} << 1;
    // The higher channel is written first, so the count cannot be taken from the row written last.
    QTest::newRow("channel 23") << QList<int>{23, 2} << 24;
}

void TestHistoryDatabase::channelCount()
{
    QFETCH(QList<int>, channels);
    QFETCH(int, count);
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    for (int channel : channels)
        QVERIFY(db.insertPoint(channel, 1, sample(1, 1, false)));
    // A tolerance on channel 30 must not raise the count to 31, since points alone decide it.
    QVERIFY(db.insertTolerance(30, minute(1), 1, 1));
    QCOMPARE(db.channelCount(), count);
}

void TestHistoryDatabase::cleanDatabase_data()
{
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("kept");  // type-0 points of channel 3 after cleaning
    QTest::addColumn<int>("keptNotes");  // of the notes and mode points at minutes 1 and 8

    // The current cycle starts at minute 7, so r7 and r8 stay. Of the notes at minutes 1 and 8 the
    // later one is kept, hence the 1.
    QTest::newRow("running: current cycle stays")
        << "s1 s2 r3 r4 r5 s6 r7 r8" << "r7 r8" << 1;
    // A running channel without a cycle start keeps its whole history, including the note of
    // minute 1 that lies before the first point.
    QTest::newRow("running from the first point: all stays") << "r3 r4 r5" << "r3 r4 r5" << 2;
    // A channel that is stopped at its newest point has no current cycle, and nothing of it is
    // kept.
    QTest::newRow("stopped: all goes") << "r3 r4 r5 s6" << "" << 0;
    QTest::newRow("stopped after cycles: all goes") << "s1 r2 s3" << "" << 0;
}

void TestHistoryDatabase::cleanDatabase()
{
    QFETCH(QString, points);
    QFETCH(QString, kept);
    QFETCH(int, keptNotes);
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    seedRuns(db, 3, points);
    // The set points follow the same pattern as the actual values, so both series must be cut at
    // the same minute.
    seedRuns(db, 3, points, 1);
    // Minute 1 lies before the current cycle of the first row and minute 8 inside it. Each table
    // gets a row on both sides of the cut.
    for (int m : {1, 8}) {
        ChartNote note;
        note.channel = 3;
        note.time = minute(m);
        note.label = QStringLiteral("note");
        QVERIFY(db.insertNote(note) > 0);
        QVERIFY(db.insertModePoint(3, minute(m), recipeMode("R", threeSteps())));
        QVERIFY(db.insertTolerance(3, minute(m), 1, 0));
        QVERIFY(db.insertChannelName(sample(m, 0, true), 3, "A", true));
        QVERIFY(db.insertHeatCycleName(sample(m, 0, true), 3, "H" + QString::number(m)));
    }
    seedRuns(db, 5, QStringLiteral("s1 r2"));  // another running channel keeps its cycle

    QVERIFY(db.cleanDatabase());
    // The first word is enough here: the earliest point left must be the first of the kept ones.
    QCOMPARE(stateText(db.runTransitions(3, false)).section(' ', 0, 0),
             kept.section(' ', 0, 0));
    QStringList keptPoints;
    for (const DataPoint &point : db.readSeries(3, 0, QDateTime(), QDateTime()))
        keptPoints << (point.is_running ? "r" : "s") + QString::number(minuteOf(point.time));
    QCOMPARE(keptPoints.join(' '), kept);
    const int keptSetPoints = db.readSeries(3, 1, QDateTime(), QDateTime()).size();
    QCOMPARE(keptSetPoints, keptPoints.size());
    QCOMPARE(db.readNotes(3, QDateTime(), QDateTime()).size(), keptNotes);
    QCOMPARE(db.readModePoints(3, QDateTime(), QDateTime()).size(), keptNotes);
    PlainSql plain(FileName);
    // Each kept mode point keeps its three steps, and those of the deleted ones have to be gone
    // with their recipes.
    QCOMPARE(plain.scalar("SELECT count(*) FROM recipe_step").toInt(), 3 * keptNotes);
    // Tolerances, channel names and heat cycle names survive the cleaning, whichever minute they
    // belong to: two rows each.
    QCOMPARE(db.readSeries(3, 2, QDateTime(), QDateTime()).size(), 2);
    QCOMPARE(plain.scalar("SELECT count(*) FROM channel_names").toInt(), 2);
    QCOMPARE(plain.scalar("SELECT count(*) FROM heat_cycles").toInt(), 2);
    // The stopped point before the start is gone and r2 is left as the first point, so each
    // channel is cut at its own cycle.
    QCOMPARE(stateText(db.runTransitions(5, false)), QStringLiteral("r2"));
}

void TestHistoryDatabase::cleanDatabaseIsAllOrNothing()
{
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    seedRuns(db, 1, QStringLiteral("r1 s2"));  // cleaned first, fully
    seedChannel3(db);                           // its mode point refuses to go
    PlainSql plain(FileName);
    // Channel 1 has no mode points, so the trigger lets its deletes pass and stops the cleaning at
    // channel 3.
    QVERIFY(plain.exec(failTrigger("mode_point", "DELETE")));
    const int before = plain.scalar("SELECT count(*) FROM point").toInt();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not cleaned"));
    QVERIFY(!db.cleanDatabase());
    // The count covers both channels: one transaction holds the whole cleaning, and a refusal in
    // channel 3 brings the points of channel 1 back.
    QCOMPARE(plain.scalar("SELECT count(*) FROM point").toInt(), before);
    QCOMPARE(stateText(db.runTransitions(1, false)), QStringLiteral("r1 s2"));
}

void TestHistoryDatabase::hotQueriesUseIndexes_data()
{
    QTest::addColumn<QString>("query");
    for (const QString &query : HotQueries)
        QTest::newRow(qPrintable(query)) << query;
}

void TestHistoryDatabase::hotQueriesUseIndexes()
{
    // The statement is recorded as the class runs it and then explained by SQLite on a second
    // connection. The test therefore follows any change of the SQL without a copy of it here.
    QFETCH(QString, query);
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    seedChannel3(db);
    // Attached after the seeding, so the statements of the inserts are not in the list. It is
    // declared after db and thus detaches before the connection closes.
    StatementRecorder recorder(QStringLiteral("main"));
    QVERIFY(recorder.isAttached());
    runQuery(db, query);
    const QStringList statements = recorder.statements().filter(
        QRegularExpression(QStringLiteral("^\\s*SELECT"),
                           QRegularExpression::CaseInsensitiveOption));
    // Without this check a query that recorded nothing would pass, because the loop below would
    // have no rounds.
    QVERIFY2(!statements.isEmpty(), "no SELECT seen");

    PlainSql plain(FileName);
    for (const QString &statement : statements) {
        const QStringList plan = plain.plan(statement);
        // An empty plan means that the statement could not be explained, and the message then
        // carries the SQL error.
        QVERIFY2(!plan.isEmpty(), qPrintable(statement + ": " + plain.lastError()));
        const QString text = statement.simplified() + "\n  " + plan.join("\n  ");
        // SQLite names a temporary B-tree in the plan when it has to sort rows itself. An index
        // that delivers them in order makes that step disappear.
        QVERIFY2(!plan.join('\n').contains(QLatin1String("TEMP B-TREE")), qPrintable(text));
        QVERIFY2(plan.join('\n').contains(QLatin1String("USING ")), qPrintable(text));
        for (const QString &step : plan) {
            // SCAN and SEARCH are the steps that read a table. Each must name what it uses, since
            // a bare "SCAN point" would read the whole history; the check above would accept a
            // plan with one good step among several.
            if (step.startsWith(QLatin1String("SCAN "))
                || step.startsWith(QLatin1String("SEARCH ")))
                QVERIFY2(step.contains(QLatin1String(" USING ")), qPrintable(text));
        }
    }
}

void TestHistoryDatabase::reportQueriesDoNotBlockInserts_data()
{
    // A longer list than the one for the index test: blocking matters for a query that runs once
    // as well.
    QTest::addColumn<QString>("query");
    for (const QString &query : ReportQueries)
        QTest::newRow(qPrintable(query)) << query;
}

void TestHistoryDatabase::reportQueriesDoNotBlockInserts()
{
    QFETCH(QString, query);
    HistoryDatabase main(QStringLiteral("main"));
    // Two objects with different connection names on one file, as two connections of one process.
    HistoryDatabase report(QStringLiteral("report"));
    QVERIFY(main.openDatabase(Base));
    seedChannel3(main);
    QVERIFY(report.openDatabase(Base));
    runQuery(report, query);
    // A statement the report left open would hold a read lock, and the main connection
    // could not commit until the busy timeout ran out.
    QVERIFY(main.insertPoint(3, 0, sample(9, 1, true)));
    // The three writes cover a single statement, a nested insert and a delete over several tables.
    QVERIFY(main.insertModePoint(3, minute(9), recipeMode("R", threeSteps())));
    QVERIFY(main.deleteRange(3, minute(9), minute(10)));
    // The delete took minute 9 away again, so the report connection must see r8 as the newest
    // point, which also proves that it reads the committed state.
    QCOMPARE(stateText(report.lastPoint(3)), QStringLiteral("r8"));
}

void TestHistoryDatabase::unfinishedReadDoesNotBlockWrites()
{
    HistoryDatabase main(QStringLiteral("main"));
    QVERIFY(main.openDatabase(Base));
    seedRuns(main, 3, QStringLiteral("s1 r2 r3"));
    PlainSql plain(FileName);
    // The rest of the test rests on write-ahead logging, where a reader keeps its snapshot and
    // does not stop a writer. With a rollback journal the commits below would have to wait.
    QCOMPARE(plain.scalar("PRAGMA journal_mode").toString(), QStringLiteral("wal"));

    // Another connection stopped half-way through its rows, as a report may be.
    QSqlQuery reading(plain.database());
    // Rows are fetched one at a time without being stored, so after the first next() the statement
    // is really stopped in the middle.
    reading.setForwardOnly(true);
    QVERIFY(reading.exec(QStringLiteral("SELECT time FROM point ORDER BY time")));
    QVERIFY(reading.next());
    QVERIFY(main.insertPoint(3, 0, sample(9, 1, false)));
    QVERIFY(main.insertModePoint(3, minute(9), recipeMode("R", threeSteps())));
    QVERIFY(main.deleteRange(3, minute(1), minute(2)));
    // The reader can go on after the commits, even though the first row it read has been deleted
    // meanwhile.
    QVERIFY(reading.next());
    reading.finish();
    // s1 was deleted and s9 added, so the edges are r2 and s9; the second s9 is the closing point
    // that appendLast adds.
    QCOMPARE(stateText(main.runTransitions(3, true)), QStringLiteral("r2 s9 s9"));
}

void TestHistoryDatabase::tickIsOneTransaction_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("committed") << true;
    QTest::newRow("rolled back when it ends without commit") << false;
}

void TestHistoryDatabase::tickIsOneTransaction()
{
    QFETCH(bool, commit);
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    StatementRecorder recorder(QStringLiteral("main"));
    QVERIFY(recorder.isAttached());
    {
        // The block decides the outcome: a transaction that leaves its scope without commit() is
        // rolled back by its destructor.
        HistoryTransaction tick(db);
        QVERIFY(tick.isActive());
        writeTick(db, 1);
        // Runs inside the tick, where the mode point's own transaction can be no second BEGIN,
        // since SQLite does not nest them.
        QVERIFY(db.insertModePoint(5, minute(1), recipeMode("R", threeSteps())));
        if (commit) {
            QVERIFY(tick.commit());
            // After the commit the object is done, so its destructor must not add a ROLLBACK; the
            // list of control statements below would show it.
            QVERIFY(!tick.isActive());
        }
    }
    PlainSql plain(FileName);
    // Turns the flag into a factor: the counts are those of one tick, or 0 after the rollback.
    const int rows = commit ? 1 : 0;
    QCOMPARE(plain.scalar("SELECT count(*) FROM point").toInt(), 48 * rows);
    QCOMPARE(plain.scalar("SELECT count(*) FROM toleranceValues").toInt(), 24 * rows);
    QCOMPARE(plain.scalar("SELECT count(*) FROM channel_names").toInt(), 24 * rows);
    QCOMPARE(plain.scalar("SELECT count(*) FROM recipe_step").toInt(), 3 * rows);
    // One transaction; the mode point's own is a savepoint inside it.
    const QStringList control = recorder.statements().filter(
        QRegularExpression("^(BEGIN|COMMIT|ROLLBACK|SAVEPOINT|RELEASE)"));
    // BEGIN IMMEDIATE takes the write lock at the start and not at the first insert. No other
    // BEGIN or COMMIT may appear between, or the 24 channels would not be stored as one unit.
    QCOMPARE(control, QStringList({"BEGIN IMMEDIATE", "SAVEPOINT history_level_2",
                                   "RELEASE history_level_2", commit ? "COMMIT" : "ROLLBACK"}));
}

void TestHistoryDatabase::modePointInsideTickIsAllOrNothing()
{
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    PlainSql plain(FileName);
    // The first step goes in and the second is refused, so the savepoint has rows to undo while
    // the tick around it goes on.
    QVERIFY(plain.exec(failTrigger("recipe_step", "INSERT", "NEW.position = 1")));
    {
        HistoryTransaction tick(db);
        QVERIFY(db.insertPoint(5, 0, sample(1, 1, true)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to execute query: "));
        QVERIFY(!db.insertModePoint(5, minute(1), recipeMode("R", threeSteps())));
        // The tick is still usable after the failed mode point, and this write belongs to the same
        // transaction as the one before it.
        QVERIFY(db.insertPoint(5, 1, sample(1, 1, true)));
        QVERIFY(tick.commit());
    }
    // Both points are stored and nothing of the mode point: only the inner level was rolled back.
    QCOMPARE(plain.scalar("SELECT count(*) FROM point").toInt(), 2);
    QCOMPARE(plain.scalar("SELECT (SELECT count(*) FROM mode_point) || '/' || "
                          "(SELECT count(*) FROM recipe) || '/' || "
                          "(SELECT count(*) FROM recipe_step)").toString(),
             QStringLiteral("0/0/0"));
}

void TestHistoryDatabase::failedCommitIsReported()
{
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    // Foreign keys checked only at the commit make the commit itself fail.
    QVERIFY(QSqlQuery(QSqlDatabase::database("main")).exec("PRAGMA defer_foreign_keys = ON"));
    // The id belongs to no point, which breaks the foreign key of cycle_params.
    RunStatePoint missing;
    missing.id = 9999;
    missing.time = minute(2);
    missing.is_running = true;
    {
        HistoryTransaction tick(db);
        QVERIFY(db.insertPoint(5, 0, sample(1, 1, true)));
        // Succeeds here because the key is checked later; cycleParamsWrites() expects the same
        // call to fail when it is checked at once.
        QVERIFY(db.insertCycleParams(CycleParams(), missing));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("not committed, its writes are rolled back: "
                                                ".*FOREIGN KEY"));
        // The commit has to report the failure itself, since each write before it returned true.
        QVERIFY(!tick.commit());
    }
    PlainSql plain(FileName);
    // The point was valid but shares the transaction with the bad row, so it is gone as well.
    QCOMPARE(plain.scalar("SELECT count(*) FROM point").toInt(), 0);
    // No transaction was left open: the next write commits on its own.
    QVERIFY(db.insertPoint(5, 0, sample(2, 1, true)));
    QCOMPARE(plain.scalar("SELECT count(*) FROM point").toInt(), 1);
}

void TestHistoryDatabase::closingEndsTransactions()
{
    HistoryDatabase db(QStringLiteral("main"));
    QVERIFY(db.openDatabase(Base));
    // Outlives the close() below on purpose: the object still exists when its connection is gone.
    HistoryTransaction tick(db);
    QVERIFY(db.insertPoint(5, 0, sample(1, 1, true)));
    // Closing with an open transaction is announced, because the point written above is lost.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("closed inside a transaction"));
    db.close();
    // The transaction belonged to the closed connection; it touches the new one in nothing.
    QVERIFY(db.openDatabase(Base));
    HistoryTransaction next(db);
    QVERIFY(next.isActive());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not the innermost"));
    // The old object must not commit the new transaction by mistake. It is refused, and next stays
    // active for the insert and commit that follow.
    QVERIFY(!tick.commit());
    QVERIFY(db.insertPoint(5, 0, sample(2, 1, true)));
    QVERIFY(next.commit());
    PlainSql plain(FileName);
    // The point of minute 2 alone: the first one was never committed.
    QCOMPARE(plain.scalar("SELECT count(*) FROM point").toInt(), 1);
}

// SQL and file access need no window system, so the tests run on a QCoreApplication.
QTEST_GUILESS_MAIN(TestHistoryDatabase)
#include "tst_historydatabase.moc"
