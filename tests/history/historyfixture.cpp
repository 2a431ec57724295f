/*
 * Supplies the tools of the history tests: times and samples on a fixed day, a plain SQL
 * connection beside the class under test, a guard that makes a path unwritable, and a recorder of
 * executed statements. PlainSql, Unwritable and StatementRecorder each take something in the
 * constructor and give it back in the destructor, so their scopes in a test decide when a
 * connection closes, a permission returns or a trace ends. A PlainSql query that fails leaves its
 * reason in lastError().
 */
#include "tests/history/historyfixture.h"

#include <QProcess>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <sqlite3.h>
#include <unistd.h>

namespace {

const qint64 FixtureDay = 1767225600000;  // 2026-01-01 00:00 UTC

sqlite3 *handleOf(const QString &connectionName)
{
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The driver hands its handle out as a variant, and the type name has to be checked before the
    // cast: another driver's handle would be read as a sqlite3 pointer.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

} // namespace

QDateTime minute(int m)
{
    return QDateTime::fromMSecsSinceEpoch(FixtureDay + qint64(m) * 60000);
}

DataPoint sample(int m, double value, bool running)
{
    DataPoint point;
    point.time = minute(m);
    point.value = value;
    point.is_running = running;
    point.monitor_TC_ch = 99;
    return point;
}

PlainSql::PlainSql(const QString &fileName)
    : m_name(QStringLiteral("plain-") + fileName)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(fileName);
    if (!m_db.open())
        m_lastError = m_db.lastError().text();
}

PlainSql::~PlainSql()
{
    m_db.close();
    // removeDatabase() wants no QSqlDatabase object left on the connection, so the member is
    // replaced by an empty one first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool PlainSql::exec(const QString &statement)
{
    QSqlQuery query(m_db);
    if (query.exec(statement))
        return true;
    m_lastError = query.lastError().text();
    qWarning("plain SQL failed: %s: %s", qPrintable(statement), qPrintable(m_lastError));
    return false;
}

QVariant PlainSql::scalar(const QString &statement)
{
    QSqlQuery query(m_db);
    if (query.exec(statement) && query.next())
        return query.value(0);
    // A query without rows also ends here and gives an invalid variant. toInt() on that reads 0,
    // the same as a stored zero.
    m_lastError = query.lastError().text();
    return QVariant();
}

QStringList PlainSql::rows(const QString &statement)
{
    QStringList result;
    QSqlQuery query(m_db);
    if (!query.exec(statement)) {
        m_lastError = query.lastError().text();
        return result;
    }
    while (query.next()) {
        QStringList columns;
        for (int column = 0; column < query.record().count(); ++column)
            columns << query.value(column).toString();
        result << columns.join(QLatin1Char('|'));
    }
    return result;
}

QStringList PlainSql::plan(const QString &statement)
{
    QStringList details;
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + statement)) {
        m_lastError = query.lastError().text();
        return details;
    }
    while (query.next())
        details << query.value(3).toString();
    return details;
}

Unwritable::Unwritable(const QString &path)
    : m_path(path), m_permissions(QFile::permissions(path))
{
    // The constructor only tries; m_immutable remembers whether chattr worked, so the destructor
    // undoes the step that was taken. Callers ask holds() before relying on it.
    if (::geteuid() == 0) {
        m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path})
                      == 0;
        return;
    }
    const QFile::Permissions write =
        QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
    QFile::setPermissions(path, m_permissions & ~write);
}

Unwritable::~Unwritable()
{
    if (m_immutable)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    else
        QFile::setPermissions(m_path, m_permissions);
}

bool Unwritable::holds() const
{
    return ::access(QFile::encodeName(m_path).constData(), W_OK) != 0;
}

StatementRecorder::StatementRecorder(const QString &connectionName)
{
    sqlite3 *handle = handleOf(connectionName);
    if (!handle)
        return;
    m_handle = handle;
    // SQLite keeps the bare pointer to this object, which is why the class cannot be copied.
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &onTrace, this);
}

StatementRecorder::~StatementRecorder()
{
    // Uses the stored handle, so the recorder has to be destroyed before its connection is closed.
    if (m_handle)
        sqlite3_trace_v2(static_cast<sqlite3 *>(m_handle), 0, nullptr, nullptr);
}

int StatementRecorder::onTrace(unsigned type, void *context, void *, void *text)
{
    if (type == SQLITE_TRACE_STMT && text) {
        const QString sql = QString::fromUtf8(static_cast<const char *>(text));
        // Trigger programs report themselves as "-- ..." comments; they are not statements.
        if (!sql.startsWith(QLatin1String("--")))
            static_cast<StatementRecorder *>(context)->m_statements << sql;
    }
    return 0;
}
