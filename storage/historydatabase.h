#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include "storage/cycleparams.h"
#include "storage/historyrecords.h"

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
class HistoryDatabase
{
public:
    explicit HistoryDatabase(const QString &connectionName);
    ~HistoryDatabase();
    HistoryDatabase(const HistoryDatabase &) = delete;
    HistoryDatabase &operator=(const HistoryDatabase &) = delete;

    // Opens "<baseName>-DB.db"; unless readOnly, puts it in write-ahead-log mode and creates
    // the missing tables and indexes. Opening the file
    // that is already open keeps the connection as it is; an empty name changes nothing and
    // gives false. False when the file cannot be opened, read or given its schema; the
    // connection is then closed and lastError() says why.
    bool openDatabase(const QString &baseName, bool readOnly = false);
    void close();
    bool isOpen() const;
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
    bool execute(const QString &statement, bool reportFailure);
    bool useWriteAheadLog();
    bool deleteRangeStatements(int channel, qint64 lower, qint64 upper);
    bool cleanChannel(int channel);
    RunStatePoint runStateQuery(const QString &statement, bool withRunningColumn);
    void fixChannelNamesOf(int channel);

    QSqlDatabase m_db;
    QString m_connectionName;
    QString m_baseName;
    QString m_lastError;
};
