#pragma once

#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include "storage/historyrecords.h"

// Times of the fixtures: minute m of a fixed day, in milliseconds since the epoch.
QDateTime minute(int m);
DataPoint sample(int m, double value, bool running);

// A second, plain connection on a history file, to seed rows the class cannot write and to
// look at what it wrote, without going through the class.
class PlainSql
{
public:
    explicit PlainSql(const QString &fileName);
    ~PlainSql();
    PlainSql(const PlainSql &) = delete;
    PlainSql &operator=(const PlainSql &) = delete;

    bool isOpen() const { return m_db.isOpen(); }
    QSqlDatabase database() const { return m_db; }
    // Runs one statement; fails the test (returns false) when it does not run.
    bool exec(const QString &statement);
    QVariant scalar(const QString &statement);
    // All rows, each as its columns joined by "|".
    QStringList rows(const QString &statement);
    // The detail column of EXPLAIN QUERY PLAN.
    QStringList plan(const QString &statement);
    QString lastError() const { return m_lastError; }

private:
    QSqlDatabase m_db;
    QString m_name;
    QString m_lastError;
};

// Takes the write permission of a file or folder away while it lives, from root too: root
// writes whatever the permission bits say, so for root the immutable attribute (chattr +i)
// does it. holds() tells whether it worked, as access(2) sees it.
class Unwritable
{
public:
    explicit Unwritable(const QString &path);
    ~Unwritable();
    Unwritable(const Unwritable &) = delete;
    Unwritable &operator=(const Unwritable &) = delete;

    bool holds() const;

private:
    QString m_path;
    QFile::Permissions m_permissions;
    bool m_immutable = false;
};

// Records the SQL text of every statement that a named connection starts, through SQLite's
// own trace hook on the connection's handle.
class StatementRecorder
{
public:
    explicit StatementRecorder(const QString &connectionName);
    ~StatementRecorder();
    StatementRecorder(const StatementRecorder &) = delete;
    StatementRecorder &operator=(const StatementRecorder &) = delete;

    bool isAttached() const { return m_handle != nullptr; }
    QStringList statements() const { return m_statements; }
    void clear() { m_statements.clear(); }

private:
    static int onTrace(unsigned type, void *context, void *statement, void *text);

    void *m_handle = nullptr;
    QStringList m_statements;
};
