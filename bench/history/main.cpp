// Times the history database's hot queries on a month of 24 channels sampled every 10 s,
// once with the station's indexes and once with idx_point alone, and prints
// "ratio: X" = the slowest query with idx_point alone / the same query with ours.
// Before that, one sampling tick of 24 channels written into the month: with every commit
// synced to disk or not, and with one commit per row or one for the whole tick.

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/support/benchrun.h"
#include "storage/historydatabase.h"
#include "storage/historytransaction.h"

namespace {

const int Channels = 24;
const int Days = 30;
const qint64 SampleMs = 10 * 1000;
const qint64 DayMs = 24 * 3600 * 1000LL;
// The 30 days hold exactly ten of these cycles, so each channel is at the same point of its cycle
// at g_end as at g_start.
const qint64 CycleMs = 3 * DayMs;    // each channel runs two days out of three
const qint64 RunningMs = 2 * DayMs;
const qint64 ModePointMs = 4 * 3600 * 1000LL;

const QString OursBase = QStringLiteral("ours");
const QString BaselineBase = QStringLiteral("baseline");

// Both times are set once at the start of main. runningAt, writeMonth, hotCalls and tickMs read
// them, so none of these may run earlier.
qint64 g_end = 0;    // time of the newest sample
qint64 g_start = 0;  // time of the oldest sample

// Each channel is two hours further into the three-day cycle than the one before it. At g_start
// channel 0 is at hour 0 and runs for 48 more hours; channel 23 is at hour 46, runs for two more
// and then rests for 24. The time must not lie before g_start by more than the channel's shift, or
// the remainder turns negative and counts as running.
bool runningAt(int channel, qint64 time)
{
    return (time - g_start + channel * 7200 * 1000LL) % CycleMs < RunningMs;
}

// A thin owner of one raw SQLite connection, used to build the files faster than through the
// station's own class. Any error prints a message and ends the program, so callers need no checks.
// Whoever calls prepare must finalize the statement before this object goes, because sqlite3_close
// refuses to close a connection with open statements.
class Sqlite
{
public:
    explicit Sqlite(const QString &fileName)
    {
        if (sqlite3_open(QFile::encodeName(fileName).constData(), &m_db) != SQLITE_OK)
            fail("open");
    }
    ~Sqlite() { sqlite3_close(m_db); }

    void exec(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
            std::exit(1);
        }
    }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            fail(sql);
        return statement;
    }
    // Runs a statement that returns no rows. The reset makes it ready for new values and another
    // run, and it keeps the bound ones, so a parameter that does not change need not be bound
    // again.
    void step(sqlite3_stmt *statement)
    {
        if (sqlite3_step(statement) != SQLITE_DONE)
            fail("step");
        sqlite3_reset(statement);
    }
    // Collects the first column of every row. The text is copied into a QString at once, because
    // SQLite's pointer is valid only until the next step or the finalize.
    QStringList column(const char *sql)
    {
        QStringList values;
        sqlite3_stmt *statement = prepare(sql);
        while (sqlite3_step(statement) == SQLITE_ROW)
            values << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return values;
    }
    sqlite3_int64 lastId() const { return sqlite3_last_insert_rowid(m_db); }

private:
    void fail(const char *what)
    {
        std::fprintf(stderr, "sqlite %s failed: %s\n", what, sqlite3_errmsg(m_db));
        std::exit(1);
    }

    sqlite3 *m_db = nullptr;
};

// The month the station would have logged: per sample and channel an actual temperature, a
// set point, a tolerance row and a channel-name row; a mode point with a recipe every four
// hours, a note a day.
void writeMonth(Sqlite &db)
{
    db.exec("PRAGMA synchronous = OFF");
    db.exec("PRAGMA journal_mode = MEMORY");
    db.exec("PRAGMA cache_size = -262144");
    // One transaction spans the whole month; a commit for each of the millions of rows would
    // dominate the build time.
    db.exec("BEGIN");
    sqlite3_stmt *point = db.prepare(
        "INSERT INTO point (channel, type, value, time, is_running, has_monitorTC, "
        "monitor_TC_ch, monitor_TC_vl) VALUES (?,?,?,?,?,0,99,0)");
    sqlite3_stmt *tolerance = db.prepare(
        "INSERT INTO toleranceValues (channel, valueU, valueD, time) VALUES (?,?,?,?)");
    sqlite3_stmt *name = db.prepare(
        "INSERT INTO channel_names (time, channel, name, is_output) VALUES (?,?,?,1)");
    sqlite3_stmt *modePoint = db.prepare(
        "INSERT INTO mode_point (channel, time, mode, manual_rate_value, "
        "manual_rate_temperature, percentage_value) VALUES (?,?,0,0,0,0)");
    sqlite3_stmt *recipe = db.prepare("INSERT INTO recipe (mode_point_id, name) VALUES (?,?)");
    sqlite3_stmt *step = db.prepare(
        "INSERT INTO recipe_step (recipe_id, position, type, rate_value, rate_temperature, "
        "hold_days, hold_hours, hold_minutes) VALUES (?,?,?,100,600,0,2,30)");
    sqlite3_stmt *note = db.prepare(
        "INSERT INTO note (channel, time, value, label) VALUES (?,?,?,'bench note')");

    // The names are bound with SQLITE_STATIC, so SQLite keeps only the pointer. The list must stay
    // alive and unchanged until the last step that uses it.
    QList<QByteArray> names;
    for (int channel = 0; channel < Channels; ++channel)
        names << QByteArray("Furnace ") + QByteArray::number(channel + 1);

    // Both ends are included: 30 days of 8,640 samples plus one make 259,201 samples per channel.
    for (qint64 time = g_start; time <= g_end; time += SampleMs) {
        const qint64 offset = time - g_start;
        for (int channel = 0; channel < Channels; ++channel) {
            const bool running = runningAt(channel, time);
            // A sawtooth in whole degrees from 20 to 619 that climbs by one per sample and starts
            // again after 600 samples. Channel 23 at sample 599 gets 20 + 622 % 600 = 42.
            const double value = 20.0 + (offset / SampleMs + channel) % 600;
            for (int type = 0; type < 2; ++type) {
                sqlite3_bind_int(point, 1, channel);
                sqlite3_bind_int(point, 2, type);
                sqlite3_bind_double(point, 3, type == 0 ? value : value + 5.0);
                sqlite3_bind_int64(point, 4, time);
                sqlite3_bind_int(point, 5, running ? 1 : 0);
                db.step(point);
            }
            sqlite3_bind_int(tolerance, 1, channel);
            sqlite3_bind_double(tolerance, 2, value + 25.0);
            sqlite3_bind_double(tolerance, 3, value - 25.0);
            sqlite3_bind_int64(tolerance, 4, time);
            db.step(tolerance);
            sqlite3_bind_int64(name, 1, time);
            sqlite3_bind_int(name, 2, channel);
            sqlite3_bind_text(name, 3, names.at(channel).constData(), -1, SQLITE_STATIC);
            db.step(name);

            // Four hours are a whole number of 10 s samples, so the remainder does hit zero: 30 *
            // 6 + 1 = 181 mode points per channel.
            if (offset % ModePointMs == 0) {
                sqlite3_bind_int(modePoint, 1, channel);
                sqlite3_bind_int64(modePoint, 2, time);
                db.step(modePoint);
                // lastId gives the row inserted last on this connection, here the mode point. It
                // must be read before the recipe is inserted.
                sqlite3_bind_int64(recipe, 1, db.lastId());
                sqlite3_bind_text(recipe, 2, "Stress relief", -1, SQLITE_STATIC);
                db.step(recipe);
                // Saved now because each step inserted below changes lastId.
                const sqlite3_int64 recipeId = db.lastId();
                for (int position = 0; position < 4; ++position) {
                    sqlite3_bind_int64(step, 1, recipeId);
                    sqlite3_bind_int(step, 2, position);
                    sqlite3_bind_int(step, 3, position % 2);
                    db.step(step);
                }
            }
            if (offset % DayMs == 0) {
                sqlite3_bind_int(note, 1, channel);
                sqlite3_bind_int64(note, 2, time);
                sqlite3_bind_double(note, 3, value);
                db.step(note);
            }
        }
    }
    // Every statement has to be finalized here, or the destructor could not close the file.
    for (sqlite3_stmt *statement : {point, tolerance, name, modePoint, recipe, step, note})
        sqlite3_finalize(statement);
    db.exec("COMMIT");
}

double secondsSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e9;
}

// Median milliseconds of up to maxRuns calls, stopping early once a second has been spent.
double medianMs(const std::function<void(int)> &call, int maxRuns)
{
    // This first call is not timed. It passes run 0, so the timed calls start at run 1.
    call(0);  // warm the connection's page cache like a station that has been running
    std::vector<double> times;
    QElapsedTimer total;
    total.start();
    for (int run = 1; run <= maxRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        call(run);
        times.push_back(timer.nsecsElapsed() / 1e6);
        // At least three runs are timed, however slow. A 400 ms call stops after the third run, at
        // 1.2 s; a 10 ms call makes all 50 runs in half a second.
        if (run >= 3 && total.elapsed() > 1000)
            break;
    }
    return median(times);
}

// One line of the result table: a query's name and its median milliseconds in each of the two
// files.
struct Figure
{
    QString name;
    double ours = 0;
    double baseline = 0;
};

// Lists the queries as functions of a database and a run number, so the same call can be timed on
// both files. run % Channels moves to another channel on each run: 50 runs touch every channel at
// least twice, a slow query stopped after three runs only channels 1 to 3.
std::vector<std::pair<QString, std::function<void(HistoryDatabase &, int)>>> hotCalls()
{
    // One millisecond past the newest sample, so that sample is in the range whether or not the
    // end itself counts.
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(g_end + 1);
    const QDateTime weekAgo = QDateTime::fromMSecsSinceEpoch(g_end + 1 - 7 * DayMs);
    return {
        {"readSeries, 7 days actual",
         [=](HistoryDatabase &db, int run) { db.readSeries(run % Channels, 0, weekAgo, end); }},
        {"readSeries, 7 days tolerance",
         [=](HistoryDatabase &db, int run) { db.readSeries(run % Channels, 2, weekAgo, end); }},
        {"firstPointInRange, 7 days",
         [=](HistoryDatabase &db, int run) {
             db.firstPointInRange(run % Channels, 0, weekAgo, end);
         }},
        {"lastPoint", [](HistoryDatabase &db, int run) { db.lastPoint(run % Channels); }},
        {"lastIsRunning",
         [](HistoryDatabase &db, int run) { db.lastIsRunning(run % Channels); }},
        {"channelNameAt, 7 days",
         [=](HistoryDatabase &db, int run) {
             db.channelNameAt(run % Channels, weekAgo, end, nullptr, nullptr);
         }},
        {"currentCycleStart",
         [](HistoryDatabase &db, int run) { db.currentCycleStart(run % Channels); }},
        {"runTransitions",
         [](HistoryDatabase &db, int run) { db.runTransitions(run % Channels, true); }},
    };
}

// The rows a sampling tick writes for every channel: actual temperature, set point,
// tolerances and the channel's name.
void writeTick(HistoryDatabase &db, qint64 time)
{
    // All rows of a tick carry the same time, and one sample object is reused with a new value and
    // running flag for each channel.
    DataPoint sample;
    sample.time = QDateTime::fromMSecsSinceEpoch(time);
    sample.monitor_TC_ch = 99;
    for (int channel = 0; channel < Channels; ++channel) {
        sample.value = 400 + channel;
        sample.is_running = runningAt(channel, time);
        db.insertPoint(channel, 0, sample);
        db.insertPoint(channel, 1, sample);
        db.insertTolerance(channel, sample.time, sample.value + 25, sample.value - 25);
        db.insertChannelName(sample, channel, QStringLiteral("Furnace"), true);
    }
}

// Median milliseconds of one tick written after the month.
double tickMs(HistoryDatabase &db, const char *synchronous, bool oneTransaction)
{
    // The setting belongs to a connection, not to the file, so it has to go through the connection
    // that db itself writes with. It stays in force until the next change.
    QSqlQuery(QSqlDatabase::database(db.connectionName()))
        .exec(QStringLiteral("PRAGMA synchronous = ") + QLatin1String(synchronous));
    // Static, so each variant goes on where the last one stopped and no tick repeats an earlier
    // time. It takes its value from g_end at the first call, when main has already set that.
    static qint64 time = g_end;
    return medianMs(
        [&](int) {
            time += SampleMs;
            // Without a surrounding transaction each insert commits by itself, 96 commits per
            // tick.
            if (!oneTransaction) {
                writeTick(db, time);
                return;
            }
            HistoryTransaction tick(db);
            writeTick(db, time);
            // The commit lies inside the timed call, so the cost of syncing to disk is part of the
            // figure.
            tick.commit();
        },
        50);
}

void printTickFigures(HistoryDatabase &db)
{
    std::printf("one tick of %d channels (%d rows), median ms:\n", Channels, 4 * Channels);
    // The four variants cross the two sync modes with the two ways to commit, so the cost of each
    // choice can be read off separately.
    const struct
    {
        const char *synchronous;
        bool oneTransaction;
        const char *label;
    } variants[] = {
        {"NORMAL", false, "synchronous NORMAL, a commit per row (before)"},
        {"FULL", false, "synchronous FULL, a commit per row"},
        {"NORMAL", true, "synchronous NORMAL, one transaction"},
        {"FULL", true, "synchronous FULL, one transaction (now)"},
    };
    for (const auto &variant : variants) {
        std::printf("  %-48s %8.3f\n", variant.label,
                    tickMs(db, variant.synchronous, variant.oneTransaction));
        std::fflush(stdout);
    }
    // As the station runs it.
    QSqlQuery(QSqlDatabase::database(db.connectionName()))
        .exec(QStringLiteral("PRAGMA synchronous = FULL"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The history files are opened by relative names, so the current folder must be the temporary
    // one before any of them is created.
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    // Integer division rounds down to a full 10 s: 1,700,000,012,345 becomes 1,700,000,010,000.
    // The month is a whole number of samples, so the loop in writeMonth ends exactly on g_end.
    g_end = QDateTime::currentMSecsSinceEpoch() / SampleMs * SampleMs;
    g_start = g_end - Days * DayMs;

    // The baseline: every table, with idx_point as the only index.
    QStringList stationIndexes;
    {
        // Opened only to have the station create its tables and indexes. The block ends this
        // object before the raw connection below opens the same file.
        HistoryDatabase schema(QStringLiteral("schema"));
        if (!schema.openDatabase(BaselineBase)) {
            std::fprintf(stderr, "cannot create the history file\n");
            return 1;
        }
    }
    QElapsedTimer timer;
    timer.start();
    {
        Sqlite db(BaselineBase + "-DB.db");
        // The names come from the file itself, so an index added to the station later is covered
        // too, as long as its name starts with idx. SQLite's own automatic indexes are named
        // differently and stay. The list is read completely before the first DROP, which could not
        // run while the query is still open.
        stationIndexes = db.column("SELECT name FROM sqlite_master WHERE type='index' AND "
                                   "name LIKE 'idx%' AND name <> 'idx_point'");
        for (const QString &index : qAsConst(stationIndexes))
            db.exec(("DROP INDEX " + index).toUtf8().constData());
        // Written after the drop, so the inserts need not maintain the dropped indexes.
        writeMonth(db);
    }
    const double buildSeconds = secondsSince(timer);
    // Copied after the raw connection has closed and before the placeholder below exists. Both
    // files thus hold the same rows, and the copy's index names are still free for the station to
    // create.
    if (!QFile::copy(BaselineBase + "-DB.db", OursBase + "-DB.db")) {
        std::fprintf(stderr, "cannot copy the history file\n");
        return 1;
    }
    {
        // Opening the copy through the station runs its schema statements; here they must
        // not add the indexes, so their names are taken by indexes of an empty table.
        Sqlite db(BaselineBase + "-DB.db");
        // Index names are unique within a database, not within a table, so an index on this table
        // takes the name away from the real one. The table has no rows, so these indexes cannot
        // help any of the timed queries.
        db.exec("CREATE TABLE bench_placeholder (x INTEGER)");
        for (const QString &index : qAsConst(stationIndexes))
            db.exec(("CREATE INDEX " + index + " ON bench_placeholder (x)").toUtf8().constData());
    }

    HistoryDatabase ours(QStringLiteral("ours"));
    // Times the open alone, in which the station builds its missing indexes over the full month.
    timer.restart();
    if (!ours.openDatabase(OursBase)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(OursBase));
        return 1;
    }
    const double upgradeSeconds = secondsSince(timer);
    HistoryDatabase baseline(QStringLiteral("baseline"));
    if (!baseline.openDatabase(BaselineBase)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(BaselineBase));
        return 1;
    }

    // Two types for 24 channels and 259,201 samples make 12,441,648 point rows; the + 1 counts the
    // sample at the far end.
    std::printf("history: %d channels x %d days at %lld s: %lld point rows, file %.0f MB\n",
                Channels, Days, SampleMs / 1000,
                2LL * Channels * (Days * DayMs / SampleMs + 1),
                QFileInfo(OursBase + "-DB.db").size() / 1e6);
    std::printf("built in %.1f s; first open of that file adds the station's indexes in "
                "%.1f s\n", buildSeconds, upgradeSeconds);
    // The ticks go only into the copy, and they leave its connection at synchronous FULL for the
    // queries that follow.
    printTickFigures(ours);
    std::printf("%-34s %12s %16s\n", "median ms", "our indexes", "idx_point alone");

    std::vector<Figure> figures;
    for (const auto &call : hotCalls()) {
        Figure figure;
        figure.name = call.first;
        const auto &function = call.second;
        // Both files get the same sequence of run numbers and so the same channels, though a
        // slower file may stop earlier in it.
        figure.ours = medianMs([&](int run) { function(ours, run); }, 50);
        figure.baseline = medianMs([&](int run) { function(baseline, run); }, 50);
        std::printf("%-34s %12.3f %16.3f\n", qPrintable(figure.name), figure.ours,
                    figure.baseline);
        // Shows each line as soon as it is measured, even when the output goes to a pipe or a
        // file.
        std::fflush(stdout);
        figures.push_back(figure);
    }
    // Picks the query by its time with idx_point alone, not by the largest gain. The list must not
    // be empty, as the result is dereferenced below.
    const auto slowest = std::max_element(figures.begin(), figures.end(),
                                          [](const Figure &a, const Figure &b) {
                                              return a.baseline < b.baseline;
                                          });
    std::printf("slowest with idx_point alone: %s\n", qPrintable(slowest->name));
    // With 40 ms against 2 ms this prints 20.0. The lower bound keeps a time of zero from becoming
    // the divisor.
    std::printf("ratio: %.1f\n", slowest->baseline / std::max(slowest->ours, 1e-6));
    return 0;
}
