/*
 * Stores and reads a station's heating history in one SQLite file per base name. openDatabase()
 * picks the file and, if it may write, sets journal and sync level and creates missing tables and
 * indexes. Writes then run alone or grouped in nested transactions, tracked by a shared depth and
 * a connection serial that changes on every close. Where a heat cycle starts is not stored: it is
 * worked out from the running flag of the type 0 samples, and the parameter, name and clean-up
 * methods build on that. Times are milliseconds since the epoch, and channels count from 0.
 */
#include "storage/historydatabase.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <limits>

#include "storage/historyfileaccess.h"
#include "storage/historytransaction.h"

Q_LOGGING_CATEGORY(lcHistory, "station.storage.history")

namespace {

// A report query may still be reading while the main connection writes, or another process
// may hold the file for a moment: wait this long for a lock before a statement fails.
const char *const ConnectionOptions = "QSQLITE_BUSY_TIMEOUT=3000";

// The channel-name repair opens this history when no connection is open.
const char *const RepairBaseName = "127.0.0.1";

// The highest channel, counted from 0, for which a channel name or a heat-cycle name is stored; 24
// itself is still accepted.
const int LastNamedChannel = 24;

// The tables and the index that every history file has: the file format.
const char *const BaseSchema[] = {
    "CREATE TABLE IF NOT EXISTS point (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "channel INTEGER NOT NULL, type INTEGER NOT NULL, value REAL NOT NULL, "
    "time INTEGER NOT NULL, is_running INTEGER NOT NULL, has_monitorTC INTEGER NOT NULL, "
    "monitor_TC_ch INTEGER NOT NULL, monitor_TC_vl REAL NOT NULL)",

    "CREATE INDEX IF NOT EXISTS idx_point ON point (channel, type, is_running, time)",

    "CREATE TABLE IF NOT EXISTS cycle_params (point_id INTEGER NOT NULL UNIQUE, "
    "slaves TEXT, serial TEXT, code_version TEXT, kp REAL NOT NULL, tn REAL NOT NULL, "
    "tv REAL NOT NULL, ct_load REAL NOT NULL, "
    "FOREIGN KEY (point_id) REFERENCES point (id) ON DELETE CASCADE)",

    "CREATE TABLE IF NOT EXISTS note (id INTEGER PRIMARY KEY, channel INTEGER NOT NULL, "
    "time INTEGER NOT NULL, value REAL NOT NULL, label TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS mode_point (id INTEGER PRIMARY KEY, "
    "channel INTEGER NOT NULL, time INTEGER NOT NULL, mode INTEGER NOT NULL, "
    "manual_rate_value INTEGER NOT NULL, manual_rate_temperature INTEGER NOT NULL, "
    "percentage_value INTEGER NOT NULL)",

    "CREATE TABLE IF NOT EXISTS recipe (id INTEGER PRIMARY KEY, "
    "mode_point_id INTEGER NOT NULL, name TEXT, "
    "FOREIGN KEY (mode_point_id) REFERENCES mode_point (id) ON DELETE CASCADE)",

    "CREATE TABLE IF NOT EXISTS recipe_step (id INTEGER PRIMARY KEY, "
    "recipe_id INTEGER NOT NULL, position INTEGER NOT NULL, type INTEGER NOT NULL, "
    "rate_value INTEGER NOT NULL, rate_temperature INTEGER NOT NULL, "
    "hold_days INTEGER NOT NULL, hold_hours INTEGER NOT NULL, "
    "hold_minutes INTEGER NOT NULL, "
    "FOREIGN KEY (recipe_id) REFERENCES recipe (id) ON DELETE CASCADE)",

    "CREATE TABLE IF NOT EXISTS channel_names (id INTEGER PRIMARY KEY, "
    "time INTEGER NOT NULL, channel INTEGER NOT NULL, name TEXT NOT NULL, "
    "is_output INTEGER NOT NULL)",

    "CREATE TABLE IF NOT EXISTS heat_cycles (id INTEGER PRIMARY KEY, "
    "time INTEGER NOT NULL, channel INTEGER NOT NULL, name TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS redundant_TC (id INTEGER PRIMARY KEY, "
    "time INTEGER NOT NULL, channel INTEGER NOT NULL, monitorTC INTEGER NOT NULL)",

    "CREATE TABLE IF NOT EXISTS toleranceValues (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "channel INTEGER NOT NULL, valueU REAL NOT NULL, valueD REAL NOT NULL, "
    "time INTEGER NOT NULL)",
};

// Indexes for the queries; a file without them is read all the same, only more slowly.
const char *const AddedIndexes[] = {
    // idx_point puts is_running before time, so a query that does not filter on the
    // running flag cannot use it for a time range or for the order: SQLite would read and
    // sort every row of the channel. These serve the series, the newest-point queries and
    // the name lookups in their order (time, then id for rows of the same time). The two
    // series indexes also carry the columns the series read, so that a week of samples
    // comes from a few hundred adjacent index pages instead of one table page per row.
    "CREATE INDEX IF NOT EXISTS idx_point_time "
    "ON point (channel, type, time, id, is_running, value)",
    "CREATE INDEX IF NOT EXISTS idx_tolerance_time "
    "ON toleranceValues (channel, time, id, valueU, valueD)",
    "CREATE INDEX IF NOT EXISTS idx_channel_names_time ON channel_names (channel, time)",
    "CREATE INDEX IF NOT EXISTS idx_heat_cycles_time ON heat_cycles (channel, time)",
    "CREATE INDEX IF NOT EXISTS idx_note_time ON note (channel, time)",
    "CREATE INDEX IF NOT EXISTS idx_mode_point_time ON mode_point (channel, time)",
    // The recipe lookups of a mode point, and the cascades when mode points are deleted,
    // search the child tables by their parent's id.
    "CREATE INDEX IF NOT EXISTS idx_recipe_mode_point ON recipe (mode_point_id)",
    "CREATE INDEX IF NOT EXISTS idx_recipe_step_recipe ON recipe_step (recipe_id, position)",
};

// An invalid time becomes 0, because the time columns are NOT NULL. Such a row sorts before every
// row with a time after the epoch.
qint64 msecs(const QDateTime &time)
{
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

// An invalid start leaves the range open at the bottom. It begins at 0, which is also what msecs()
// stores for a row without a valid time, so those rows are included.
qint64 lowerBound(const QDateTime &from)
{
    return from.isValid() ? from.toMSecsSinceEpoch() : 0;
}

// An invalid end leaves the range open at the top. The range queries test time < upper, so the
// largest qint64 lets every smaller time through.
qint64 upperBound(const QDateTime &to)
{
    return to.isValid() ? to.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
}

// Gives local time, for the reads that return single rows or short lists; readSeries() uses the
// UTC form below instead.
QDateTime timeOf(const QVariant &value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong());
}

// Converting to local time costs microseconds per value (the time zone is looked up each
// time), far more than reading the row; a week of samples would take half a second.
QDateTime utcTimeOf(const QVariant &value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

// Slaves 2, 5 and 7 become "2,5,7", the form that splitSlaves() reads back.
QString joinSlaves(const QList<int> &slaves)
{
    QStringList parts;
    for (int slave : slaves)
        parts << QString::number(slave);
    return parts.join(QLatin1Char(','));
}

// Skipping empty parts turns an empty or NULL column into an empty list. Without it the empty text
// would give one empty part, and toInt() would make that a slave 0.
QList<int> splitSlaves(const QString &text)
{
    QList<int> slaves;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        slaves << part.toInt();
    return slaves;
}

// Level 1 is the real transaction, so the first savepoint is history_level_2. The depth in the
// name keeps nested savepoints apart.
QString savepointName(int level)
{
    return QStringLiteral("history_level_%1").arg(level);
}

// Older builds named channels "Ch" and the 0-based channel number without a blank.
bool isOldDefaultName(int channel, const QString &name)
{
    // Channel 5 had "Ch5", three characters, and channel 12 had "Ch12", four. The names that
    // replace them, "Ch 6" and "Ch 13", are longer than that, so a repaired row is not picked
    // again by a later run.
    const int length = channel <= 9 ? 3 : 4;
    return name.size() == length && name.startsWith(QLatin1String("Ch"));
}

} // namespace

// Only registers the connection; no file is touched before openDatabase(). The connection name
// must be unique in the process, since Qt replaces a connection registered under the same name. Qt
// also lets a connection be used only in the thread that created it.
HistoryDatabase::HistoryDatabase(const QString &connectionName)
    : m_db(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName))
    , m_connectionName(connectionName)
{
}

HistoryDatabase::~HistoryDatabase()
{
    close();
    // Qt wants no QSqlDatabase object left on a connection that is being removed, so the member is
    // emptied first. Otherwise removeDatabase() warns that the connection is still in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

// Base name X stands for the file X-DB.db. An empty name is refused and leaves the current
// connection as it is. Asking again for the open file changes nothing, not even whether it is
// read-only. Asking for another file closes the current one first, which rolls back a transaction
// still open on it, and if the new file then cannot be opened, no database is open.
bool HistoryDatabase::openDatabase(const QString &baseName, bool readOnly)
{
    if (baseName.isEmpty())
        return false;
    m_baseName = baseName;
    const QString fileName = baseName + QStringLiteral("-DB.db");
    if (m_db.isOpen() && m_fileName == fileName)
        return true;
    close();

    HistoryFileAccess access = HistoryFileAccess::forFile(fileName, readOnly);
    bool usable = openConnection(access);
    if (!usable && access.mode() == HistoryFileAccess::Mode::ReadOnly && access.isWalFile()) {
        // Reading through the -wal file needs a -shm file beside it, which a folder that
        // takes no new files refuses; the file itself holds every checkpointed commit.
        access = access.withoutWal();
        usable = openConnection(access);
        if (usable)
            qCWarning(lcHistory).noquote()
                << "History database" << fileName
                << "is read without its -wal file; the commits in it are not seen";
    }
    if (!usable) {
        qCWarning(lcHistory).noquote()
            << "History database" << fileName << "could not be opened:" << m_lastError;
        m_db.close();
        return false;
    }
    // Set before prepareForWriting(), whose messages name the file, and compared by later calls to
    // see that the file is already open. The error text is cleared because a failed first attempt
    // may have left one, which useWriteAheadLog() would print as its own.
    m_fileName = fileName;
    m_lastError.clear();
    // While this is set, beginTransaction() refuses to start, and neither the journal mode nor the
    // schema of the file is touched.
    m_readOnly = access.isReadOnly();
    if (m_readOnly)
        qCWarning(lcHistory).noquote() << "History database" << fileName
                                       << "opened read-only:" << access.reason();
    else
        prepareForWriting();
    return true;
}

bool HistoryDatabase::openConnection(const HistoryFileAccess &access)
{
    m_db.close();
    m_db.setDatabaseName(access.databaseName());
    // The options from access are appended as they are, so they must bring their own leading
    // semicolon, which Qt needs between two options.
    m_db.setConnectOptions(QLatin1String(ConnectionOptions) + access.connectOptions());
    if (!m_db.open()) {
        m_lastError = m_db.lastError().text();
        return false;
    }
    // Opening is lazy: a damaged or foreign file shows only on the first read.
    if (execute(QStringLiteral("SELECT count(*) FROM sqlite_master"), true)
        && execute(QStringLiteral("PRAGMA foreign_keys = ON"), true))
        return true;
    m_db.close();
    return false;
}

// Must run outside a transaction, because SQLite does not switch to the write-ahead log or change
// the sync level inside one. Failures are only logged: openDatabase() still returns true, and
// reading works with whatever tables the file has.
void HistoryDatabase::prepareForWriting()
{
    useWriteAheadLog();
    // Every commit reaches the disk before it counts as done: with the write-ahead log's
    // NORMAL level a power cut could lose the newest commits, and the notes, mode points,
    // cycle parameters and names among them cannot be fetched again from the controller.
    execute(QStringLiteral("PRAGMA synchronous = FULL"), true);
    if (!createBaseSchema())
        qCWarning(lcHistory).noquote()
            << "History database" << m_fileName
            << "lacks tables that could not be created; writes to them fail:" << m_lastError;
    if (!createAddedIndexes())
        qCWarning(lcHistory).noquote()
            << "History database" << m_fileName
            << "is used without some of its indexes, its queries are slower:" << m_lastError;
}

// May be called with nothing open. The rollback comes before the checkpoint, because SQLite cannot
// checkpoint while the same connection holds a write transaction. Raising the serial at the end
// makes levels handed out on the old connection invalid, so a late commit or rollback cannot hit a
// transaction of the next one.
void HistoryDatabase::close()
{
    if (m_db.isOpen()) {
        if (m_transactionDepth > 0) {
            qCWarning(lcHistory).noquote() << "History database" << m_fileName
                                           << "closed inside a transaction; it is rolled back";
            execute(QStringLiteral("ROLLBACK"), false);
        }
        if (m_writeAheadLog)
            checkpoint();
    }
    m_db.close();
    m_fileName.clear();
    m_readOnly = false;
    m_writeAheadLog = false;
    m_transactionDepth = 0;
    ++m_connectionSerial;
}

bool HistoryDatabase::isOpen() const
{
    return m_db.isOpen();
}

void HistoryDatabase::useWriteAheadLog()
{
    // Every sample writes rows for every channel. With the rollback journal a report query
    // that is reading holds off every commit; in the write-ahead log readers and the writer
    // do not block each other, and a commit is one append to the log.
    QSqlQuery query(m_db);
    QString mode;
    if (query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) && query.next())
        mode = query.value(0).toString();
    else
        m_lastError = query.lastError().text();
    query.finish();
    m_writeAheadLog = mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    if (m_writeAheadLog)
        return;
    // A file system without shared memory cannot hold the log's index: the file keeps the
    // journal mode it has, which works, only with readers and the writer waiting for each
    // other.
    if (mode.isEmpty() && query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next())
        mode = query.value(0).toString();
    qCWarning(lcHistory).noquote()
        << "History database" << m_fileName << "stays in journal mode" << mode
        << "- the write-ahead log cannot be used here" << m_lastError;
}

// Copies the log into the database file and empties it, so that after closing the file alone holds
// the commits. A failure loses nothing: the log stays beside the file, and SQLite reads it at the
// next open.
void HistoryDatabase::checkpoint()
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) || !query.next()) {
        qCWarning(lcHistory).noquote() << "History database" << m_fileName
                                       << "not checkpointed:" << query.lastError().text();
        return;
    }
    // The first column is 1 when another connection was still reading or writing: the log
    // then keeps what was not yet written into the file.
    if (query.value(0).toInt() != 0)
        qCWarning(lcHistory).noquote()
            << "History database" << m_fileName
            << "only partly checkpointed: another connection to it is busy";
}

// The indexes are tried even when a table failed, and the result is true only if every statement
// succeeded. All statements say IF NOT EXISTS, so running them again is harmless. For the same
// reason a table that already exists keeps its columns: a column added to BaseSchema would not
// reach existing files.
bool HistoryDatabase::createTables()
{
    const bool tables = createBaseSchema();
    return createAddedIndexes() && tables;
}

bool HistoryDatabase::createBaseSchema()
{
    bool allDone = true;
    // execute() stands to the left of && so that it runs for every statement. The other way round,
    // the first failure would skip all the tables after it.
    for (const char *statement : BaseSchema)
        allDone = execute(QLatin1String(statement), true) && allDone;
    return allDone;
}

bool HistoryDatabase::createAddedIndexes()
{
    bool allDone = true;
    // The order of the operands matters as in createBaseSchema(): one index that cannot be created
    // must not keep the others from being tried.
    for (const char *statement : AddedIndexes)
        allDone = execute(QLatin1String(statement), true) && allDone;
    return allDone;
}

// Returns the new level: 1 for a real transaction, 2 or more for a savepoint inside it, 0 when
// nothing was begun. The same level, with the serial of the connection it was begun on, has to be
// given to commitTransaction() or rollbackTransaction() to end it.
int HistoryDatabase::beginTransaction()
{
    if (!m_db.isOpen() || m_readOnly) {
        qCWarning(lcHistory).noquote() << "History transaction not begun: the database is"
                                       << (m_readOnly ? "open read-only" : "not open");
        return 0;
    }
    const int level = m_transactionDepth + 1;
    // IMMEDIATE takes the write lock at once: a transaction that reads first and writes
    // later could otherwise find that another connection wrote in between, and fail.
    const QString statement = level == 1 ? QStringLiteral("BEGIN IMMEDIATE")
                                         : QStringLiteral("SAVEPOINT ") + savepointName(level);
    if (!execute(statement, false)) {
        qCWarning(lcHistory).noquote() << "History transaction not begun:" << m_lastError;
        return 0;
    }
    // Raised only after the statement has worked. If it were raised before, a failed BEGIN would
    // leave a depth of 1, and the next call would ask for a savepoint instead of a transaction.
    m_transactionDepth = level;
    return level;
}

// Levels must end in the reverse order of their beginning; any other level is refused. Only the
// COMMIT of level 1 puts the writes on disk. A RELEASE at level 2 just hands its writes to level
// 1, and a rollback there still undoes them.
bool HistoryDatabase::commitTransaction(int level, quint64 connection)
{
    if (connection != m_connectionSerial || level != m_transactionDepth) {
        qCWarning(lcHistory) << "History transaction not committed: it is not the innermost "
                                "one open on this connection";
        return false;
    }
    const QString statement = level == 1 ? QStringLiteral("COMMIT")
                                         : QStringLiteral("RELEASE ") + savepointName(level);
    if (execute(statement, false)) {
        --m_transactionDepth;
        return true;
    }
    qCWarning(lcHistory).noquote() << "History transaction not committed, its writes are "
                                      "rolled back:"
                                   << m_lastError;
    // The depth must still equal level here, or rollbackTransaction() would return without doing
    // anything. That method also lowers the depth, so it is not lowered here.
    rollbackTransaction(level, connection);
    return false;
}

// Silently ignores a level that is not the innermost one or that was begun before the connection
// was closed, since close() has already rolled that one back.
void HistoryDatabase::rollbackTransaction(int level, quint64 connection)
{
    if (connection != m_connectionSerial || level != m_transactionDepth)
        return;
    if (level == 1) {
        execute(QStringLiteral("ROLLBACK"), false);
    } else {
        // ROLLBACK TO keeps the savepoint open; RELEASE ends it.
        execute(QStringLiteral("ROLLBACK TO ") + savepointName(level), false);
        execute(QStringLiteral("RELEASE ") + savepointName(level), false);
    }
    // Lowered even if the statements failed. After some errors, such as a full disk, SQLite may
    // already have rolled back by itself, and ROLLBACK then only reports that no transaction is
    // active. Keeping the old depth would make the next transaction a savepoint.
    --m_transactionDepth;
}

// Runs one statement when only its success matters, not its rows. m_lastError is set on failure
// and not cleared on success, so it means something only right after a false result. Values cannot
// be bound here; the callers put nothing but numbers and fixed text into the statement.
bool HistoryDatabase::execute(const QString &statement, bool reportFailure)
{
    QSqlQuery query(m_db);
    if (query.exec(statement))
        return true;
    m_lastError = query.lastError().text();
    if (reportFailure)
        qCWarning(lcHistory).noquote() << "History statement failed:" << statement << "-"
                                       << m_lastError;
    return false;
}

// Outside a transaction the insert is a commit of its own and waits for the disk, so a batch of
// samples costs far less when a HistoryTransaction is open around it. A point with an invalid time
// is stored with time 0.
bool HistoryDatabase::insertPoint(int channel, int type, const DataPoint &point)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "INSERT INTO point (channel, type, value, time, is_running, has_monitorTC, "
        "monitor_TC_ch, monitor_TC_vl) \nVALUES (?,?,?,?,?,?,?,?)"));
    query.addBindValue(channel);
    query.addBindValue(type);
    query.addBindValue(point.value);
    query.addBindValue(msecs(point.time));
    query.addBindValue(point.is_running ? 1 : 0);
    query.addBindValue(point.has_monitorTC ? 1 : 0);
    query.addBindValue(point.monitor_TC_ch);
    query.addBindValue(point.monitor_TC_vl);
    if (query.exec())
        return true;
    qCWarning(lcHistory).noquote() << "Point of channel" << channel << "not stored:"
                                   << query.lastError().text();
    return false;
}

// One row carries both limits. readSeries() later splits them again, giving the upper one as type
// 2 and the lower one as type 3.
bool HistoryDatabase::insertTolerance(int channel, const QDateTime &time, double upper,
                                      double lower)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "INSERT INTO toleranceValues (channel, valueU, valueD, time) \nVALUES (?,?,?,?)"));
    query.addBindValue(channel);
    query.addBindValue(upper);
    query.addBindValue(lower);
    query.addBindValue(msecs(time));
    if (query.exec())
        return true;
    qCWarning(lcHistory).noquote() << "Tolerance of channel" << channel << "not stored:"
                                   << query.lastError().text();
    return false;
}

// Writes a small tree: the mode point, a recipe under it and the steps under the recipe, each
// child holding the id its parent has just been given. Only Automatic mode stores a recipe. For
// the other modes a recipe in the argument is dropped, and readModePoints() does not look for one.
bool HistoryDatabase::insertModePoint(int channel, const QDateTime &time, const Mode &mode)
{
    QSqlQuery modeQuery(m_db);
    QSqlQuery recipeQuery(m_db);
    QSqlQuery stepQuery(m_db);
    // Prepared before the transaction begins, so a missing table or column is found without taking
    // the write lock.
    const bool prepared =
        modeQuery.prepare(QStringLiteral(
            "INSERT INTO mode_point (channel, time, mode, manual_rate_value, "
            "manual_rate_temperature, percentage_value) \nVALUES (?,?,?,?,?,?)"))
        && recipeQuery.prepare(
            QStringLiteral("INSERT INTO recipe (mode_point_id, name) VALUES (?,?)"))
        && stepQuery.prepare(QStringLiteral(
            "INSERT INTO recipe_step (recipe_id, position, type, rate_value, "
            "rate_temperature, hold_days, hold_hours, hold_minutes) \n"
            "VALUES (?,?,?,?,?,?,?,?)"));
    if (!prepared) {
        qCWarning(lcHistory) << "Failed to create sql query";
        return false;
    }
    // Nested in a tick's transaction this is a savepoint: still all or nothing.
    HistoryTransaction transaction(*this);
    if (!transaction.isActive())
        return false;
    // Undoes the rows written so far and returns false, so that each failing step can leave the
    // method in one line. Without the rollback, a failed step would leave a recipe with only its
    // first steps in the history.
    const auto fail = [&transaction](const QSqlQuery &query) {
        qCWarning(lcHistory).noquote() << "Failed to execute query: " + query.lastError().text();
        transaction.rollback();
        return false;
    };

    modeQuery.addBindValue(channel);
    modeQuery.addBindValue(msecs(time));
    modeQuery.addBindValue(int(mode.mode));
    modeQuery.addBindValue(mode.manualRateValue);
    modeQuery.addBindValue(mode.manualRateTemperature);
    modeQuery.addBindValue(mode.percentageValue);
    if (!modeQuery.exec())
        return fail(modeQuery);

    if (mode.mode == Automatic) {
        recipeQuery.addBindValue(modeQuery.lastInsertId());
        recipeQuery.addBindValue(mode.recipe.name());
        if (!recipeQuery.exec())
            return fail(recipeQuery);
        const QVariant recipeId = recipeQuery.lastInsertId();
        const QList<RecipeStep> &steps = mode.recipe.steps();
        // The position counts from 0 and is what readModePoints() sorts by, so the order of the
        // steps does not depend on their row ids.
        for (int position = 0; position < steps.size(); ++position) {
            const RecipeStep &step = steps.at(position);
            // After each exec Qt starts the positional bindings again at the first placeholder, so
            // one prepared query serves all the steps. All eight values must be bound again each
            // time, in the order of the columns.
            stepQuery.addBindValue(recipeId);
            stepQuery.addBindValue(position);
            stepQuery.addBindValue(step.type);
            stepQuery.addBindValue(step.rate);
            stepQuery.addBindValue(step.endTemperature);
            stepQuery.addBindValue(step.holdDays);
            stepQuery.addBindValue(step.holdHours);
            stepQuery.addBindValue(step.holdMinutes);
            if (!stepQuery.exec())
                return fail(stepQuery);
        }
    }
    return transaction.commit();
}

// Returns the id that SQLite gave the row, which updateNote() and deleteNote() need, or 0 on
// failure; automatic ids start at 1. The id inside the note passed in is not used.
qint64 HistoryDatabase::insertNote(const ChartNote &note)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO note (channel, time, value, label) "
                                 "VALUES (?,?,?,?)"));
    query.addBindValue(note.channel);
    query.addBindValue(msecs(note.time));
    query.addBindValue(note.value);
    query.addBindValue(note.label);
    if (!query.exec()) {
        qCWarning(lcHistory).noquote() << "Note not stored:" << query.lastError().text();
        return 0;
    }
    return query.lastInsertId().toLongLong();
}

// Finds the row by note.id and overwrites all its other columns, so the note must be filled in
// completely. For SQLite an id that matches no row is not an error, so the result is true then as
// well.
bool HistoryDatabase::updateNote(const ChartNote &note)
{
    QSqlQuery query(m_db);
    query.prepare(
        QStringLiteral("UPDATE note SET channel=?, time=?, value=?, label=? WHERE id=?"));
    query.addBindValue(note.channel);
    query.addBindValue(msecs(note.time));
    query.addBindValue(note.value);
    query.addBindValue(note.label);
    query.addBindValue(note.id);
    if (query.exec())
        return true;
    qCWarning(lcHistory).noquote() << "Note" << note.id << "not updated:"
                                   << query.lastError().text();
    return false;
}

// The result tells whether the statement ran, not whether a note with this id existed.
bool HistoryDatabase::deleteNote(qint64 id)
{
    return execute(QStringLiteral("DELETE FROM note WHERE id=%1").arg(id), true);
}

// Only the time of at is used. The table has no unique column besides its own id, and no id is
// given here, so each call adds a row. Earlier names stay, and channelNameAt() picks the newest
// one in its range.
bool HistoryDatabase::insertChannelName(const DataPoint &at, int channel,
                                        const QString &name, bool isOutput)
{
    if (channel < 0 || channel > LastNamedChannel)
        return false;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO channel_names "
                                 "(time, channel, name, is_output) VALUES (?,?,?,?)"));
    query.addBindValue(msecs(at.time));
    query.addBindValue(channel);
    // Channels count from 0 but default names from 1: channel 4 without a name is stored as "Ch
    // 5".
    query.addBindValue(name.isEmpty() ? QStringLiteral("Ch %1").arg(channel + 1) : name);
    query.addBindValue(isOutput ? 1 : 0);
    if (query.exec())
        return true;
    qCWarning(lcHistory).noquote() << "Name of channel" << channel << "not stored:"
                                   << query.lastError().text();
    return false;
}

// Changes the row with this id, which a caller gets from channelNameAt(). Time and channel are
// overwritten too, so pass the old values to keep them. An empty name is stored as it is, without
// the default that insertChannelName() puts in.
bool HistoryDatabase::updateChannelName(int channel, const QDateTime &time,
                                        const QString &name, bool isOutput, qint64 id)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "UPDATE channel_names SET time=?, channel=?, name=?, is_output=? WHERE id=?"));
    query.addBindValue(msecs(time));
    query.addBindValue(channel);
    query.addBindValue(name);
    query.addBindValue(isOutput ? 1 : 0);
    query.addBindValue(id);
    if (query.exec()) {
        qCDebug(lcHistory).noquote() << " Channle name change success! " + name;
        return true;
    }
    qCWarning(lcHistory).noquote() << " Channle name change FAIL! " + query.lastError().text();
    return false;
}

bool HistoryDatabase::insertHeatCycleName(const DataPoint &at, int channel,
                                          const QString &name)
{
    // An empty name is refused here and not replaced by a default, because an empty text is what
    // heatCycleNameAt() returns when it finds no name.
    if (channel < 0 || channel > LastNamedChannel || name.isEmpty())
        return false;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO heat_cycles (time, channel, name) VALUES (?,?,?)"));
    query.addBindValue(msecs(at.time));
    query.addBindValue(channel);
    query.addBindValue(name);
    if (query.exec())
        return true;
    qCWarning(lcHistory).noquote() << "Heat-cycle name of channel" << channel
                                   << "not stored:" << query.lastError().text();
    return false;
}

// The row belongs to the cycle's first running sample and is deleted with it by the cascade, so a
// cycle start must have been found. point_id is unique in the table: a second save for the same
// cycle replaces the first one instead of adding a row.
bool HistoryDatabase::insertCycleParams(const CycleParams &params,
                                        const RunStatePoint &cycleStart)
{
    if (!cycleStart.isFound())
        return false;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO cycle_params (point_id, slaves, serial, code_version, kp, "
        "tn, tv, ct_load) VALUES (?,?,?,?,?,?,?,?)"));
    query.addBindValue(cycleStart.id);
    query.addBindValue(joinSlaves(params.slaves));
    query.addBindValue(params.serial);
    query.addBindValue(params.code_version);
    query.addBindValue(params.kp);
    query.addBindValue(params.tn);
    query.addBindValue(params.tv);
    query.addBindValue(params.ct_load);
    if (query.exec())
        return true;
    qCWarning(lcHistory).noquote() << "Cycle parameters of point" << cycleStart.id
                                   << "not stored:" << query.lastError().text();
    return false;
}

// Rows at lower are deleted, rows at upper stay. The chain stops at the first failure and does not
// undo the deletes before it, so it has to run inside a transaction of the caller. Cycle
// parameters, recipes and recipe steps go with their parents through the cascades. Names and
// tolerances of the range are kept.
bool HistoryDatabase::deleteRangeStatements(int channel, qint64 lower, qint64 upper)
{
    const QString where =
        QStringLiteral(" WHERE channel=%1 AND time >= %2 AND time < %3").arg(channel).arg(
            lower).arg(upper);
    return execute(QStringLiteral("DELETE FROM point") + where, true)
           && execute(QStringLiteral("DELETE FROM note") + where, true)
           && execute(QStringLiteral("DELETE FROM mode_point") + where, true);
}

// An invalid time opens its side of the range, so a call with two invalid times deletes the
// samples, notes and mode points of the channel from the epoch on. Check the times before calling
// if that is not wanted.
bool HistoryDatabase::deleteRange(int channel, const QDateTime &from, const QDateTime &to)
{
    // The three deletes go together, so a failure leaves the range as it was rather than
    // points without their notes and mode points.
    HistoryTransaction transaction(*this);
    if (transaction.isActive()
        && deleteRangeStatements(channel, lowerBound(from), upperBound(to))
        && transaction.commit())
        return true;
    qCWarning(lcHistory) << "Range of channel" << channel << "not deleted";
    return false;
}

void HistoryDatabase::fixChannelNames()
{
    if (!m_db.isOpen()) {
        qCDebug(lcHistory).noquote() << "opening DB " + QLatin1String(RepairBaseName);
        openDatabase(QLatin1String(RepairBaseName));
    }
    // Each channel is repaired on its own, so a failure in one does not keep the others from being
    // tried.
    for (int channel = 0; channel < 24; ++channel)
        fixChannelNamesOf(channel);
}

void HistoryDatabase::fixChannelNamesOf(int channel)
{
    qCDebug(lcHistory).noquote() << "DB clean up for channel: " + QString::number(channel);
    // The ids are collected first and the updates run after the block has ended the SELECT. If
    // rows were changed while the SELECT was still running over the same table, SQLite would not
    // define whether it sees them again.
    QList<qint64> ids;
    {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT id, name FROM channel_names \nWHERE channel=%1  \n"
                                  "ORDER BY time DESC").arg(channel));
        while (query.next()) {
            if (isOldDefaultName(channel, query.value(1).toString()))
                ids << query.value(0).toLongLong();
        }
    }
    // Returning here avoids taking the write lock for a channel that has nothing to repair.
    if (ids.isEmpty())
        return;
    const QString newName = QStringLiteral("Ch %1").arg(channel + 1);
    // One transaction per channel: an old file may hold a name row for every sample.
    HistoryTransaction transaction(*this);
    for (qint64 id : qAsConst(ids)) {
        QSqlQuery update(m_db);
        update.prepare(QStringLiteral("UPDATE channel_names SET name=:Name1 WHERE id=:IDNew"));
        update.bindValue(QStringLiteral(":Name1"), newName);
        update.bindValue(QStringLiteral(":IDNew"), id);
        // A row that cannot be updated is logged and skipped; the loop goes on with the others.
        if (update.exec())
            qCDebug(lcHistory).noquote() << "Executed for channel " + QString::number(channel)
                                                + " point ID: " + QString::number(id);
        else
            qCWarning(lcHistory).noquote() << "DB execution error: "
                                                  + update.lastError().text();
    }
    transaction.commit();
}

// Types 0 and 1 are read from the stored samples, 2 and 3 from the tolerance table; any other type
// gives an empty series. from is included and to is not, so two ranges that meet at one time share
// no sample. The times come back in UTC, unlike those of the other reads. An empty result can also
// mean that the query failed.
QVector<DataPoint> HistoryDatabase::readSeries(int channel, int type, const QDateTime &from,
                                               const QDateTime &to)
{
    QVector<DataPoint> series;
    QSqlQuery query(m_db);
    // Forward-only keeps Qt from caching the rows already passed, which matters when a series
    // covers a week of samples.
    query.setForwardOnly(true);
    if (type == 0 || type == 1) {
        if (!query.exec(QStringLiteral("SELECT value, time, is_running FROM point WHERE "
                                       "channel=%1 AND type=%2 AND time>=%3 AND time<%4 "
                                       "ORDER BY time ASC, id ASC")
                            .arg(channel)
                            .arg(type)
                            .arg(lowerBound(from))
                            .arg(upperBound(to))))
            return series;
        while (query.next()) {
            // Only the three selected columns are filled in. The monitor fields keep their
            // defaults; firstPointInRange() is the read that fetches them. Selecting more columns
            // here would also stop idx_point_time from answering the query by itself.
            DataPoint point;
            point.value = query.value(0).toDouble();
            point.time = utcTimeOf(query.value(1));
            point.is_running = query.value(2).toBool();
            series.append(point);
        }
    } else if (type == 2 || type == 3) {
        if (!query.exec(QStringLiteral("SELECT valueU, valueD, time FROM toleranceValues "
                                       "WHERE channel=%1 AND time>=%2 AND time<%3 "
                                       "ORDER BY time ASC, id ASC")
                            .arg(channel)
                            .arg(lowerBound(from))
                            .arg(upperBound(to))))
            return series;
        // The SELECT names valueU first, so column 0 is the upper limit and column 1 the lower
        // one. Changing the order of the columns there means changing it here too.
        const int valueColumn = type == 2 ? 0 : 1;
        while (query.next()) {
            DataPoint point;
            point.value = query.value(valueColumn).toDouble();
            point.time = utcTimeOf(query.value(2));
            series.append(point);
        }
    }
    return series;
}

// Gives the earliest sample of the range, from included and to not, along with the monitor fields.
// If there is none, or the query fails, the result is a default DataPoint.
DataPoint HistoryDatabase::firstPointInRange(int channel, int type, const QDateTime &from,
                                             const QDateTime &to)
{
    DataPoint point;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // LIMIT 1 ends the statement at once, so no read lock is held while the caller goes on.
    if (query.exec(QStringLiteral("SELECT value, time, is_running, has_monitorTC, "
                                  "monitor_TC_ch, monitor_TC_vl  FROM point WHERE channel=%1 "
                                  "AND type=%2 AND time>=%3 AND time<%4 ORDER BY time ASC, id ASC "
                                  "LIMIT 1")
                       .arg(channel)
                       .arg(type)
                       .arg(lowerBound(from))
                       .arg(upperBound(to)))
        && query.next()) {
        point.value = query.value(0).toDouble();
        point.time = timeOf(query.value(1));
        point.is_running = query.value(2).toBool();
        point.has_monitorTC = query.value(3).toBool();
        point.monitor_TC_ch = query.value(4).toInt();
        point.monitor_TC_vl = query.value(5).toDouble();
    }
    return point;
}

// The range works as in readSeries(): a note exactly at to is left out. Notes of the same time
// come in the order of their ids.
QList<ChartNote> HistoryDatabase::readNotes(int channel, const QDateTime &from,
                                            const QDateTime &to)
{
    QList<ChartNote> notes;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, channel, time, value, label FROM note \n"
                                   "WHERE channel=%1 AND time >= %2 AND time < %3 \n"
                                   "ORDER BY time ASC, id ASC")
                        .arg(channel)
                        .arg(lowerBound(from))
                        .arg(upperBound(to))))
        return notes;
    while (query.next()) {
        ChartNote note;
        note.id = query.value(0).toLongLong();
        note.channel = query.value(1).toInt();
        note.time = timeOf(query.value(2));
        note.value = query.value(3).toDouble();
        note.label = query.value(4).toString();
        notes.append(note);
    }
    return notes;
}

// Works in two passes: the mode points of the range first, then a lookup of recipe and steps for
// each Automatic one. A point whose recipe cannot be found or read stays in the list with what was
// read so far, so a gap in the recipe tables does not hide the mode change itself.
QList<ModePoint> HistoryDatabase::readModePoints(int channel, const QDateTime &from,
                                                 const QDateTime &to)
{
    QList<ModePoint> points;
    {
        // The block ends this statement before the recipe lookups below start their own.
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT id, time, mode, manual_rate_value, "
                                       "manual_rate_temperature, percentage_value FROM "
                                       "mode_point \nWHERE channel=%1 AND time >= %2 AND "
                                       "time < %3 ORDER BY time ASC, id ASC")
                            .arg(channel)
                            .arg(lowerBound(from))
                            .arg(upperBound(to))))
            return points;
        while (query.next()) {
            ModePoint point;
            point.id = query.value(0).toLongLong();
            point.channel = channel;
            point.time = timeOf(query.value(1));
            // The stored number is cast without a check, so the values of ChannelMode are part of
            // the file format. Renumbering them would change the meaning of existing rows.
            point.params.mode = ChannelMode(query.value(2).toInt());
            point.params.manualRateValue = query.value(3).toInt();
            point.params.manualRateTemperature = query.value(4).toInt();
            point.params.percentageValue = query.value(5).toInt();
            points.append(point);
        }
    }
    for (ModePoint &point : points) {
        if (point.params.mode != Automatic)
            continue;
        QSqlQuery recipeQuery(m_db);
        recipeQuery.setForwardOnly(true);
        if (!recipeQuery.exec(QStringLiteral("SELECT id, name FROM recipe \n"
                                             "WHERE mode_point_id=%1 LIMIT 1").arg(point.id))
            || !recipeQuery.next())
            continue;
        const qint64 recipeId = recipeQuery.value(0).toLongLong();
        Recipe &recipe = point.params.recipe;
        recipe.setName(recipeQuery.value(1).toString());
        // Id and name have been copied out by now, since finish() gives up the current row.
        recipeQuery.finish();

        QSqlQuery stepQuery(m_db);
        stepQuery.setForwardOnly(true);
        if (!stepQuery.exec(QStringLiteral("SELECT type, rate_value, rate_temperature,"
                                           "hold_days, hold_hours, hold_minutes FROM "
                                           "recipe_step \nWHERE recipe_id=%1 ORDER BY "
                                           "position ASC").arg(recipeId)))
            continue;
        while (stepQuery.next()) {
            RecipeStep step;
            step.type = stepQuery.value(0).toInt();
            step.rate = stepQuery.value(1).toInt();
            step.endTemperature = stepQuery.value(2).toInt();
            step.holdDays = stepQuery.value(3).toInt();
            step.holdHours = stepQuery.value(4).toInt();
            step.holdMinutes = stepQuery.value(5).toInt();
            recipe.steps().append(step);
        }
    }
    return points;
}

// Finds the name in force at to: the newest row from from up to to, with both ends included,
// unlike the ranges of the series and notes. Of two rows with the same time the one with the
// higher id wins. When nothing is found the name is empty, *isOutput is true and *id is -1. Either
// pointer may be null.
QString HistoryDatabase::channelNameAt(int channel, const QDateTime &from, const QDateTime &to,
                                       bool *isOutput, qint64 *id)
{
    QString name;
    bool output = true;
    qint64 rowId = -1;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT id, name, is_output FROM channel_names \n"
                                  "WHERE channel=%1 AND time>=%2 AND time<=%3 \n"
                                  "ORDER BY time DESC, id DESC LIMIT 1")
                       .arg(channel)
                       .arg(msecs(from))
                       .arg(msecs(to)))
        && query.next()) {
        rowId = query.value(0).toLongLong();
        name = query.value(1).toString();
        output = query.value(2).toBool();
    }
    if (isOutput)
        *isOutput = output;
    if (id)
        *id = rowId;
    return name;
}

// Picks the row by the same rule as channelNameAt(): the newest in time, then the highest id, with
// both ends of the range included. Without a match the result is empty.
QString HistoryDatabase::heatCycleNameAt(int channel, const QDateTime &from,
                                         const QDateTime &to)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT id, name FROM heat_cycles \n"
                                  "WHERE channel=%1 AND time>=%2 AND time<=%3 \n"
                                  "ORDER BY time DESC, id DESC LIMIT 1")
                       .arg(channel)
                       .arg(msecs(from))
                       .arg(msecs(to)))
        && query.next())
        return query.value(1).toString();
    return QString();
}

QString HistoryDatabase::currentHeatCycleName(int channel)
{
    const RunStatePoint start = currentCycleStart(channel);
    // A name stored before the current cycle began belongs to an earlier cycle and must not show
    // up for this one. If no cycle start is found, the search goes back to the epoch.
    const QDateTime from = start.isFound() ? start.time : QDateTime::fromMSecsSinceEpoch(0);
    return heatCycleNameAt(channel, from, QDateTime::currentDateTime());
}

// Compares with the names of all channels, not just one, and exactly: "Pipe 1" and "pipe 1" are
// two different names here.
bool HistoryDatabase::isHeatCycleNameUnused(const QString &name)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, name FROM heat_cycles \nORDER BY time DESC")))
        return true;
    while (query.next()) {
        if (query.value(1).toString() == name)
            return false;
    }
    return true;
}

// Statements passed in must select id and time in this order, then is_running if withRunningColumn
// is set. Without that column the flag is set to true whatever the row holds. currentCycleStart()
// also looks for a stopped sample this way, which works because it uses only the time of that one.
// Without a row the point keeps its defaults, and callers tell the two cases apart with isFound().
RunStatePoint HistoryDatabase::runStateQuery(const QString &statement, bool withRunningColumn)
{
    RunStatePoint point;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (query.exec(statement) && query.next()) {
        point.id = query.value(0).toLongLong();
        point.time = timeOf(query.value(1));
        point.is_running = withRunningColumn ? query.value(2).toBool() : true;
    }
    return point;
}

// The newest type 0 sample, running or not. Of samples with the same time, the one with the higher
// id counts as the newest.
RunStatePoint HistoryDatabase::lastPoint(int channel)
{
    return runStateQuery(QStringLiteral("SELECT id, time, is_running FROM point \n"
                                        "WHERE channel=%1 AND type=%2 \n"
                                        "ORDER BY time DESC, id DESC LIMIT 1")
                             .arg(channel)
                             .arg(0),
                         true);
}

// A channel without any samples counts as not running.
bool HistoryDatabase::lastIsRunning(int channel)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    return query.exec(QStringLiteral("SELECT is_running FROM point WHERE channel=%1 AND "
                                     "type=%2 ORDER BY time DESC, id DESC LIMIT 1")
                          .arg(channel)
                          .arg(0))
           && query.next() && query.value(0).toBool();
}

// Finds the first sample of the newest run in three steps: the newest running sample, the last
// stopped one before it, and the first running one after that stop. With a stopped sample at 100
// and running ones at 200 and 300, the steps give 300, 100 and 200. The run need not be going on
// still: for a channel that has stopped, the start of its last run is returned.
RunStatePoint HistoryDatabase::currentCycleStart(int channel)
{
    const RunStatePoint newestRunning =
        runStateQuery(QStringLiteral("SELECT id, time FROM point \n"
                                     "WHERE channel=%1 AND type=%2 AND is_running=1 \n"
                                     "ORDER BY time DESC, id DESC LIMIT 1")
                          .arg(channel)
                          .arg(0),
                      false);
    if (!newestRunning.isFound())
        return RunStatePoint();
    qint64 t = msecs(newestRunning.time);
    const RunStatePoint stoppedBefore =
        runStateQuery(QStringLiteral("SELECT id, time FROM point \n"
                                     "WHERE channel=%1 AND type=%2 AND is_running=0 AND "
                                     "time < %3 \nORDER BY time DESC, id DESC LIMIT 1")
                          .arg(channel)
                          .arg(0)
                          .arg(t),
                      false);
    // With no stop before the run, t stays at the newest running sample, and the query below then
    // finds nothing later. A run that reaches back to the first stored sample thus counts as not
    // found, and cleanChannel() and currentHeatCycleName() count on that.
    if (stoppedBefore.isFound())
        t = msecs(stoppedBefore.time);
    return runStateQuery(QStringLiteral("SELECT id, time FROM point \n"
                                        "WHERE channel=%1 AND type=%2 AND is_running=1 AND "
                                        "time > %3 \nORDER BY time ASC, id ASC LIMIT 1")
                             .arg(channel)
                             .arg(0)
                             .arg(t),
                         false);
}

// The comparison is strict: passing the time of a point already found moves on to a later one
// instead of returning the same point again.
RunStatePoint HistoryDatabase::findNextRunningPoint(qint64 afterMsecs, int channel)
{
    return runStateQuery(QStringLiteral("SELECT id, time FROM point \n"
                                        "WHERE channel=%1 AND type=%2 AND is_running=1 AND "
                                        "time>%3 \nORDER BY time ASC, id ASC LIMIT 1")
                             .arg(channel)
                             .arg(0)
                             .arg(afterMsecs),
                         false);
}

// Lists the samples at which the running flag changes, beginning with the oldest sample whatever
// its state. Samples at 100 running, 200 running, 300 stopped and 400 running give 100, 300 and
// 400. With appendLast the newest sample is added as a stop, so that a run still going on gets an
// end.
QList<RunStatePoint> HistoryDatabase::runTransitions(int channel, bool appendLast)
{
    QList<RunStatePoint> transitions;
    RunStatePoint entry = runStateQuery(QStringLiteral("SELECT id, time, is_running FROM "
                                                       "point \nWHERE channel=%1 AND "
                                                       "type=%2 \nORDER BY time ASC, id ASC "
                                                       "LIMIT 1")
                                            .arg(channel)
                                            .arg(0),
                                        true);
    if (!entry.isFound())
        return transitions;
    while (entry.isFound()) {
        transitions.append(entry);
        // Jumps straight to the next sample of the opposite state. idx_point holds channel, type,
        // is_running and time in this order, so each jump is one index search, however long the
        // run is. Since the time grows with every step, the loop comes to an end.
        entry = runStateQuery(QStringLiteral("SELECT id, time, is_running FROM point \n"
                                             "WHERE channel=%1 AND type=%2 AND "
                                             "is_running=%3 AND time>%4 \n"
                                             "ORDER BY time ASC, id ASC LIMIT 1")
                                  .arg(channel)
                                  .arg(0)
                                  .arg(entry.is_running ? 0 : 1)
                                  .arg(msecs(entry.time)),
                              true);
    }
    if (appendLast) {
        RunStatePoint last = runStateQuery(QStringLiteral("SELECT id, time, is_running FROM "
                                                          "point \nWHERE channel=%1 AND "
                                                          "type=%2 ORDER BY time DESC, "
                                                          "id DESC LIMIT 1")
                                               .arg(channel)
                                               .arg(0),
                                           true);
        if (last.isFound()) {
            // The flag is overwritten whatever the sample says. The newest sample can therefore be
            // in the list twice: in the example above, 400 as running and then 400 as stopped.
            last.is_running = false;
            transitions.append(last);
        }
    }
    return transitions;
}

// A cycle is identified by the time of its first running sample, which must match to the
// millisecond. The walk over the transitions turns that time into the sample's id, the key of
// cycle_params. An unknown time and a cycle without stored parameters both give default
// CycleParams, so the result does not tell them apart.
CycleParams HistoryDatabase::getCycleParams(int channel, const QDateTime &cycleStart)
{
    const qint64 start = msecs(cycleStart);
    const QList<RunStatePoint> transitions = runTransitions(channel, false);
    for (const RunStatePoint &entry : transitions) {
        if (!entry.is_running || msecs(entry.time) != start)
            continue;
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT slaves, serial, code_version, kp, tn, tv, "
                                       "ct_load FROM cycle_params WHERE point_id=%1")
                            .arg(entry.id))
            || !query.next())
            continue;
        CycleParams params;
        params.slaves = splitSlaves(query.value(0).toString());
        params.serial = query.value(1).toString();
        params.code_version = query.value(2).toString();
        params.kp = query.value(3).toDouble();
        params.tn = query.value(4).toDouble();
        params.tv = query.value(5).toDouble();
        params.ct_load = query.value(6).toDouble();
        return params;
    }
    return CycleParams();
}

// The highest channel with a sample plus one, so gaps are counted as well: samples of channels 0
// and 5 give 6. A history without samples gives 24.
int HistoryDatabase::channelCount()
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT channel FROM point ORDER BY channel DESC LIMIT 1"))
        && query.next())
        return query.value(0).toInt() + 1;
    return 24;
}

// Keeps the cycle that is running and deletes what came before it; a channel that is not running
// loses all its samples, notes and mode points. The deletes are not undone here on failure, so
// this belongs inside the transaction that cleanDatabase() opens.
bool HistoryDatabase::cleanChannel(int channel)
{
    if (!lastIsRunning(channel))
        return deleteRangeStatements(channel, 0, std::numeric_limits<qint64>::max());
    const RunStatePoint start = currentCycleStart(channel);
    if (!start.isFound())
        return true;  // the whole stored history is the running cycle
    // The bound itself is not deleted, so the first sample of the cycle stays, and with it the
    // cycle parameters that would otherwise go through the cascade. If the channel stopped at 100
    // and has been running since 200, only rows before 200 are deleted.
    return deleteRangeStatements(channel, 0, msecs(start.time));
}

bool HistoryDatabase::cleanDatabase()
{
    // The channels are read before the transaction begins, and the block ends the SELECT, so it is
    // not still running over point while rows are deleted from it. Only channels that have samples
    // are visited.
    QList<int> channels;
    {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT channel FROM point GROUP BY channel"))) {
            qCWarning(lcHistory).noquote() << "History not cleaned:"
                                           << query.lastError().text();
            return false;
        }
        while (query.next())
            channels << query.value(0).toInt();
    }
    HistoryTransaction transaction(*this);
    // Once this is false the remaining channels are skipped and nothing is committed, so the
    // clean-up counts for all channels or for none.
    bool cleaned = transaction.isActive();
    for (int channel : qAsConst(channels))
        cleaned = cleaned && cleanChannel(channel);
    if (cleaned && transaction.commit())
        return true;
    qCWarning(lcHistory) << "History not cleaned; it is left as it was";
    return false;
}

// Stores the parameters with the newest run, so it has to be called after the first running sample
// of that run has been stored. If no cycle start is found, nothing is written and the result is
// false.
bool HistoryDatabase::saveCycleParams(int channel, const CycleParams &params)
{
    return insertCycleParams(params, currentCycleStart(channel));
}
