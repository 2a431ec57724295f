#pragma once

#include <QObject>
#include <QString>

#include "reports/backupimport.h"
#include "storage/cycleparams.h"

class AdsController;
class HistoryDatabase;

// The state and the decisions of recalling one channel's log files from the controller into
// the backup database, without widgets: which file names belong to the channel, whether a
// recall runs, what the progress says, and the import of a recalled cycle with the texts
// that tell the operator how it went.
//
// The controller runs the scan and the recall in its own thread; this object only asks for
// them (queued) and is told their results by the caller, on the GUI thread.
class BackupRecall : public QObject
{
    Q_OBJECT
public:
    // Nothing passed in is owned; the backup database is opened by the caller.
    BackupRecall(HistoryDatabase *backupDb, AdsController *controller, int channel,
                 QObject *parent = nullptr);

    int channel() const { return m_channel; }
    bool isUploading() const { return m_uploading; }
    // The parameters stored with the last imported cycle.
    const CycleParams &cycleParams() const { return m_cycleParams; }

    // Asks the controller for the channel's file names (scanFilenames, queued).
    void requestFileNames();
    // File names reported for another channel are not this dialog's.
    bool acceptsFileNames(int channel) const { return channel == m_channel; }
    // Starts the recall of the file; false, and nothing asked, for an empty name or while a
    // recall runs.
    bool startUpload(const QString &fileName);
    // Sets the controller's abort flag while a recall runs; the recall then ends with
    // uploadFileFailed(false).
    void abortUpload();
    // The recall has ended (finished or failed).
    void endUpload() { m_uploading = false; }
    // Stores the recalled cycle with its parameters, in one commit.
    BackupImport::Result importCycle(const BackupImport::Cycle &cycle);

    QString uploadingText() const;
    static QString progressText(int linesParsed, int pointsUploaded, int channel);
    // Where the operator finds the recalled cycle: the backup database's own file.
    QString successText() const;

private:
    HistoryDatabase *m_backupDb;
    AdsController *m_controller;
    int m_channel;
    bool m_uploading = false;
    CycleParams m_cycleParams;
};
