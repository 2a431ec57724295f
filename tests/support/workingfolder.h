#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh, empty working folder for one test: the station and its controller keep their
// settings file, history databases and lock files in the working directory. The settings
// store follows the folder in and back out.
class WorkingFolder
{
public:
    WorkingFolder();
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

    // False when no temporary folder could be made or entered; the test then stays where
    // it was.
    bool isValid() const { return m_entered; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QString m_previous;
    QTemporaryDir m_dir;
    bool m_entered = false;
};
