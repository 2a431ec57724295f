#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>

#include "storage/historyrecords.h"

class AdsController;
class ChannelWidget;
class HistoryDatabase;
class QWidget;

// Fetches the minutes a channel logged into the controller's sample ring while the station
// was away, and shows the upload's progress.
//
// The missed span runs from the newest point that was stored before this connection
// (remembered when the link comes up) to now, whether that point was running or not: a
// channel that started during the gap writes a fresh running point in the first poll, before
// data-ready, and judged by that point nothing would seem missing. With nothing stored the
// whole ring is read.
class MissedDataCatchUp : public QObject
{
    Q_OBJECT
public:
    // What the ring and the stored history say about one channel.
    struct Input
    {
        RunStatePoint stored; // newest actual-temperature point stored before the gap
        int dataPointIndex = 0; // the ring's next write position (1 to ringSize)
        int rollOverCount = 0;
        int loggedPointsCount = 0;
        int ringSize = 0;
        QDateTime now;
    };
    // The ring indexes to read, first to end inclusive (wrapping past ringSize when first is
    // above end), and the stamp the first delivered point is placed 60 s after.
    struct Request
    {
        bool wanted = false;
        int first = 0;
        int end = 0;
        QDateTime backupClock;
    };
    static Request plan(const Input &input);

    // dialogParent: the window the progress dialogs belong to (not owned).
    explicit MissedDataCatchUp(QWidget *dialogParent, QObject *parent = nullptr);
    ~MissedDataCatchUp() override;

    // The ring size once the controller has reported a positive one; 0 until then, and no
    // request is made while it is 0.
    int ringSize() const { return m_ringSize; }
    void setRingSize(int size);

    // When the link comes up: the newest stored point of every channel below `channels`.
    void rememberStoredPoints(HistoryDatabase *database, int channels);
    // At data-ready, for a panel whose channel runs: asks the controller for the missed
    // points; they reach the panel through channelBackupDataRead.
    bool catchUp(ChannelWidget *panel, AdsController *controller, HistoryDatabase *database);

    // The progress of the controller's ring reading.
    void onBackupStart(int channel, int points);
    void onBackupPoint(int channel, int pointsRead);
    void onBackupDone(int channel);
    QProgressDialog *progressDialog() const { return m_progress; }

private:
    QWidget *m_dialogParent;
    int m_ringSize = 0;
    QHash<int, RunStatePoint> m_remembered;
    QPointer<QProgressDialog> m_progress;
    int m_progressChannel = -1;
};
