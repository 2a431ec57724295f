#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include "storage/cycleparams.h"
#include "storage/historyrecords.h"

class HistoryFileAccess;

// One named SQLite connection to a history file "<base>-DB.db" in the working directory, and
// all SQL of the history: schema, sample and mode-point writes, range queries and the
// heat-cycle logic. Used on the thread that created it only.
//
// Point types: 0 actual temperature, 1 set point. readSeries() also serves the tolerance
// rows as types 2 (upper) and 3 (lower).
//
// Half-open ranges [from, to) take an invalid from as 0 and an invalid to as the largest
// 64-bit integer; the closed ranges of the name queries take an invalid bound as 0.
// A query that cannot run gives the result of a query without rows. Failures that lose
// history are written to the debug output; openDatabase() and lastError() tell the caller
// whether the file is usable.
//
// Every commit is synced to disk, so that a power cut loses no note, mode point or name
// written before it. Writes that belong together (one sampling tick of all channels) go in
// one HistoryTransaction, which costs one sync for all of them.
class HistoryDatabase
{
public:
    explicit HistoryDatabase(const QString &connectionName);
    ~HistoryDatabase();
    HistoryDatabase(const HistoryDatabase &) = delete;
    HistoryDatabase &operator=(const HistoryDatabase &) = delete;

    // Opens "<baseName>-DB.db". A file this process may write, in a folder that takes the
    // files SQLite keeps beside it, opens read-write: in write-ahead-log mode where the file
    // system allows it (else in the journal mode it has), with the missing tables and
    // indexes created; a step of this that fails is said on the debug output and the file is
    // used as far as it goes. An existing file that cannot be written, or any file with
    // readOnly, opens read-only (isReadOnly(), said on the debug output): its rows can be
    // read, and every write fails and says why. False only when the file cannot be read at
    // all, or not be created; the connection is then closed and lastError() says why.
    // Opening the file that is already open keeps the connection as it is; an empty name
    // changes nothing and gives false.
    bool openDatabase(const QString &baseName, bool readOnly = false);
    // Ends the connection. A write-ahead log is checkpointed into the file first, so that the
    // file alone holds every commit (a copy taken afterwards is complete) and, once the last
    // connection to it has closed, no -wal file stays behind.
    void close();
    bool isOpen() const;
    bool isReadOnly() const { return m_readOnly; }
    QString lastError() const { return m_lastError; }
    QString connectionName() const { return m_connectionName; }
    QString baseName() const { return m_baseName; }

    // Creates every missing table and index; true when all statements succeeded.
    bool createTables();

    // Writes. Each returns whether its rows were written.
    bool insertPoint(int channel, int type, const DataPoint &point);
    bool insertTolerance(int channel, const QDateTime &time, double upper, double lower);
    // All or nothing: the mode point, its recipe and every step in one transaction.
    bool insertModePoint(int channel, const QDateTime &time, const Mode &mode);
    // The new note's id, 0 when it was not stored.
    qint64 insertNote(const ChartNote &note);
    bool updateNote(const ChartNote &note);
    bool deleteNote(qint64 id);
    // Channels 0 to 24; an empty name is stored as "Ch <channel + 1>".
    bool insertChannelName(const DataPoint &at, int channel, const QString &name,
                           bool isOutput);
    bool updateChannelName(int channel, const QDateTime &time, const QString &name,
                           bool isOutput, qint64 id);
    // Channels 0 to 24 and a non-empty name only.
    bool insertHeatCycleName(const DataPoint &at, int channel, const QString &name);
    // Replaces the parameters of the cycle that starts at cycleStart; nothing without one.
    bool insertCycleParams(const CycleParams &params, const RunStatePoint &cycleStart);
    // Deletes the channel's points, notes and mode points in [from, to), all or nothing.
    bool deleteRange(int channel, const QDateTime &from, const QDateTime &to);
    // Renames channel names of the older "ChN" / "ChNN" default form to "Ch N".
    void fixChannelNames();

    // Queries.
    // Times come in UTC (Qt::UTC), the same instants as the other results' local times:
    // a series has tens of thousands of points, and converting each to local time would
    // cost more than the query. Use toLocalTime() to show one.
    QVector<DataPoint> readSeries(int channel, int type, const QDateTime &from,
                                  const QDateTime &to);
    DataPoint firstPointInRange(int channel, int type, const QDateTime &from,
                                const QDateTime &to);
    QList<ChartNote> readNotes(int channel, const QDateTime &from, const QDateTime &to);
    QList<ModePoint> readModePoints(int channel, const QDateTime &from, const QDateTime &to);
    // The newest channel name recorded in [from, to]. Not found: empty text, *id -1 and
    // *isOutput true.
    QString channelNameAt(int channel, const QDateTime &from, const QDateTime &to,
                          bool *isOutput, qint64 *id);
    QString heatCycleNameAt(int channel, const QDateTime &from, const QDateTime &to);
    QString currentHeatCycleName(int channel);
    bool isHeatCycleNameUnused(const QString &name);
    RunStatePoint lastPoint(int channel);
    bool lastIsRunning(int channel);
    // The first point of the channel's latest run, found only when a stopped point
    // precedes it.
    RunStatePoint currentCycleStart(int channel);
    RunStatePoint findNextRunningPoint(qint64 afterMsecs, int channel);
    // The first point of every running and stopped stretch, oldest first; with appendLast
    // the newest point once more, as stopped, to close a running cycle.
    QList<RunStatePoint> runTransitions(int channel, bool appendLast);
    CycleParams getCycleParams(int channel, const QDateTime &cycleStart);
    int channelCount();
    // Deletes old history, keeping the current cycle of every running channel. All or
    // nothing.
    bool cleanDatabase();
    bool saveCycleParams(int channel, const CycleParams &params);

private:
    friend class HistoryTransaction;

    bool openConnection(const HistoryFileAccess &access);
    void prepareForWriting();
    bool createBaseSchema();
    bool createAddedIndexes();
    void checkpoint();
    bool execute(const QString &statement, bool reportFailure);
    void useWriteAheadLog();
    // HistoryTransaction's nesting: level 1 is a transaction, deeper levels are savepoints.
    // A level and connection serial that are not the innermost open ones do nothing.
    int beginTransaction();
    bool commitTransaction(int level, quint64 connection);
    void rollbackTransaction(int level, quint64 connection);
    bool deleteRangeStatements(int channel, qint64 lower, qint64 upper);
    bool cleanChannel(int channel);
    RunStatePoint runStateQuery(const QString &statement, bool withRunningColumn);
    void fixChannelNamesOf(int channel);

    QSqlDatabase m_db;
    QString m_connectionName;
    QString m_baseName;
    QString m_lastError;
    QString m_fileName;  // of the open connection
    bool m_readOnly = false;
    bool m_writeAheadLog = false;
    int m_transactionDepth = 0;
    // Counts the connections, so that a transaction never acts on a later one.
    quint64 m_connectionSerial = 0;
};
