/*
 * Moves the process's current directory into a temporary folder and back, reopening the settings
 * store after each move.
 */
#include "tests/support/workingfolder.h"

#include <QDir>

#include "storage/settingsstore.h"

WorkingFolder::WorkingFolder() : m_previous(QDir::currentPath())
{
    m_entered = m_dir.isValid() && QDir::setCurrent(m_dir.path());
    SettingsStore::instance().reopen();
}

WorkingFolder::~WorkingFolder()
{
    QDir::setCurrent(m_previous);
    SettingsStore::instance().reopen();
}
