#pragma once

#include <QString>

// How a history file can be opened, decided before SQLite touches it.
//
// Read-write where this process may write the file and create files beside it (the journal,
// or the -wal and -shm files of the write-ahead log). Otherwise read-only: an archive, a
// read-only copy or a write-protected share can still be read. A read-only connection to a
// write-ahead-log file would create -wal and -shm files beside it and leave them there, or
// fail where the folder takes no new files; such a file without a -wal file holds all its
// commits, so it is opened immutable: no locks, nothing created.
class HistoryFileAccess
{
public:
    enum class Mode { ReadWrite, ReadOnly, Immutable };

    // readOnlyAsked: the caller wants no writes even where the file could take them.
    static HistoryFileAccess forFile(const QString &fileName, bool readOnlyAsked);

    // The last way to read a write-ahead-log file whose -wal file cannot be used (no -shm
    // file can be made beside it): immutable, without the commits in the -wal file.
    HistoryFileAccess withoutWal() const;

    Mode mode() const { return m_mode; }
    bool isReadOnly() const { return m_mode != Mode::ReadWrite; }
    // The file's header says write-ahead log.
    bool isWalFile() const { return m_walFile; }
    // Why the file is opened read-only; empty for read-write.
    QString reason() const { return m_reason; }

    // What the connection takes: its database name and the connect options to add.
    QString databaseName() const;
    QString connectOptions() const;

private:
    QString m_fileName;
    Mode m_mode = Mode::ReadWrite;
    bool m_walFile = false;
    QString m_reason;
};
