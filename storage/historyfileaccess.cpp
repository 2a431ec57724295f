#include "storage/historyfileaccess.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// Bytes 18 and 19 of an SQLite file's header are its write and read format versions: 2 for
// the write-ahead log, 1 for the rollback journal.
bool headerSaysWal(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith(QByteArray("SQLite format 3\0", 16))
           && header.at(18) == 2;
}

// Asked through access(2), which also binds root where the file or its folder is immutable
// or on a read-only mount.
QString unwritableReason(const QFileInfo &file)
{
    if (!file.exists())
        return QString();  // created read-write, or not at all
    if (!file.isWritable())
        return QStringLiteral("the file cannot be written");
    if (!QFileInfo(file.absolutePath()).isWritable())
        return QStringLiteral("its folder takes no new files");
    return QString();
}

} // namespace

HistoryFileAccess HistoryFileAccess::forFile(const QString &fileName, bool readOnlyAsked)
{
    HistoryFileAccess access;
    access.m_fileName = fileName;
    const QFileInfo file(fileName);
    access.m_walFile = file.exists() && headerSaysWal(fileName);
    access.m_reason = unwritableReason(file);
    if (!access.m_reason.isEmpty()) {
        const bool walFilePresent = QFileInfo::exists(fileName + QStringLiteral("-wal"));
        access.m_mode = access.m_walFile && !walFilePresent ? Mode::Immutable : Mode::ReadOnly;
    } else if (readOnlyAsked) {
        // A file that others may write is never taken as immutable.
        access.m_reason = QStringLiteral("read-only as asked");
        access.m_mode = Mode::ReadOnly;
    }
    return access;
}

HistoryFileAccess HistoryFileAccess::withoutWal() const
{
    HistoryFileAccess access = *this;
    access.m_mode = Mode::Immutable;
    return access;
}

QString HistoryFileAccess::databaseName() const
{
    if (m_mode == Mode::ReadWrite)
        return m_fileName;
    // A URI carries the open mode to SQLite; the path in it is percent-encoded.
    QString uri = QUrl::fromLocalFile(QFileInfo(m_fileName).absoluteFilePath())
                      .toString(QUrl::FullyEncoded)
                  + QStringLiteral("?mode=ro");
    if (m_mode == Mode::Immutable)
        uri += QStringLiteral("&immutable=1");
    return uri;
}

QString HistoryFileAccess::connectOptions() const
{
    return m_mode == Mode::ReadWrite ? QString()
                                     : QStringLiteral(";QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY");
}
