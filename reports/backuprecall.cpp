/*
 * Connects the recall dialog's decisions to the controller and the backup database. The
 * m_uploading flag carries the state between calls: startUpload sets it, abortUpload acts only
 * while it is set, and the caller must clear it with endUpload before another file can be started.
 */
#include "reports/backuprecall.h"

#include <QMetaObject>

#include "controller/adscontroller.h"
#include "storage/historydatabase.h"

BackupRecall::BackupRecall(HistoryDatabase *backupDb, AdsController *controller, int channel,
                           QObject *parent)
    : QObject(parent), m_backupDb(backupDb), m_controller(controller), m_channel(channel)
{
}

void BackupRecall::requestFileNames()
{
    if (m_controller == nullptr)
        return;
    // The lambda captures copies instead of this, because it may run after this object is gone.
    // Passing the controller as context runs it in the controller's thread.
    AdsController *controller = m_controller;
    const int channel = m_channel;
    QMetaObject::invokeMethod(
        controller, [controller, channel] { controller->scanFilenames(channel); },
        Qt::QueuedConnection);
}

bool BackupRecall::startUpload(const QString &fileName)
{
    if (fileName.isEmpty() || m_uploading || m_controller == nullptr)
        return false;
    m_uploading = true;
    m_controller->uploadFile(m_channel, fileName);
    return true;
}

void BackupRecall::abortUpload()
{
    // After the end of a recall the flag would only linger until the next one clears it.
    if (m_uploading && m_controller != nullptr)
        m_controller->abortUpload();
}

BackupImport::Result BackupRecall::importCycle(const BackupImport::Cycle &cycle)
{
    // Without a controller the serial number and code version keep their default values.
    CycleParams controller;
    if (m_controller != nullptr)
        m_controller->fillCycleParams(controller);
    // Kept before the database check, so cycleParams() reflects this cycle even when nothing gets
    // stored.
    m_cycleParams = BackupImport::parameters(cycle, controller);
    if (m_backupDb == nullptr) {
        BackupImport::Result result;
        result.reason = tr("No backup database is open; nothing was stored.");
        result.outcome = BackupImport::Outcome::NotWritable;
        return result;
    }
    return BackupImport::apply(*m_backupDb, cycle, m_cycleParams);
}

QString BackupRecall::uploadingText() const
{
    return tr("Uploading file for channel %1...").arg(m_channel);
}

QString BackupRecall::progressText(int linesParsed, int pointsUploaded, int channel)
{
    // Each arg call fills the lowest number left, not the first in the text: 120 lines, 40 points
    // and channel 3 give "channel 3: 40/120".
    return tr("Uploading file from channel %3: %1/%2")
        .arg(pointsUploaded)
        .arg(linesParsed)
        .arg(channel);
}

QString BackupRecall::successText() const
{
    const QString file =
        m_backupDb ? m_backupDb->baseName() + QStringLiteral("-DB.db") : QString();
    return tr("You can see backup from opening report\ndialog and navigation to the database\n%1")
        .arg(file);
}
