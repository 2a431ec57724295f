#include "app/misseddatacatchup.h"

#include <QDebug>
#include <QProgressDialog>

#include "channels/channelwidget.h"
#include "controller/adscontroller.h"
#include "storage/historydatabase.h"

namespace {

QString uploadLabel(int channel)
{
    return QStringLiteral("Uploading missed data for channel: ") + QString::number(channel + 1);
}

} // namespace

MissedDataCatchUp::Request MissedDataCatchUp::plan(const Input &in)
{
    Request request;
    const int r = in.ringSize;
    const int d = in.dataPointIndex;
    if (r <= 0 || d < 1)
        return request;

    int first = 0;
    // The ring logs whether or not the channel runs, and so does the station: after any
    // stored point only the minutes since it are missing. Reading further back would store
    // again what is stored, stamped as running.
    if (in.stored.time.isValid()) {
        const qint64 missed = in.stored.time.msecsTo(in.now) / 60000;
        if (missed < 2)
            return request;
        const int m = int(qMin<qint64>(missed, r));
        const int q = in.loggedPointsCount / r;
        if (m <= d)
            first = d - m;
        else if (q <= 0)
            first = 1;
        else
            first = r - m + d;
        first = qMax(first, 1);
        // A gap longer than the ring leaves only the ring's newest minutes: they end on the
        // present, not an hour after the stored point.
        request.backupClock = missed > r ? in.now.addSecs(-60 * qint64(r))
                                         : in.stored.time.addMSecs(-1000);
    } else if (in.rollOverCount > 0) { // nothing stored: the whole ring
        first = d;
        request.backupClock = in.now.addSecs(-60 * qint64(r));
    } else {
        first = 1;
        request.backupClock = in.now.addSecs(-60 * qint64(d - 1));
    }

    // The newest point sits just before the write position, at the ring's last index when
    // that position is 1. A ring that never rolled over holds nothing there yet.
    int end = d - 1;
    if (end < 1) {
        if (in.rollOverCount <= 0 && in.loggedPointsCount < r)
            return request;
        end = r;
    }
    request.wanted = true;
    request.first = first;
    request.end = end;
    return request;
}

MissedDataCatchUp::MissedDataCatchUp(QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_dialogParent(dialogParent)
{
}

MissedDataCatchUp::~MissedDataCatchUp()
{
    delete m_progress;
}

void MissedDataCatchUp::setRingSize(int size)
{
    if (size > 0)
        m_ringSize = size;
}

void MissedDataCatchUp::rememberStoredPoints(HistoryDatabase *database, int channels)
{
    m_remembered.clear();
    if (database == nullptr || !database->isOpen())
        return;
    for (int c = 0; c < channels; ++c)
        m_remembered.insert(c, database->lastPoint(c));
}

bool MissedDataCatchUp::catchUp(ChannelWidget *panel, AdsController *controller,
                                HistoryDatabase *database)
{
    if (panel == nullptr || controller == nullptr || m_ringSize <= 0)
        return false;
    const int channel = panel->channel();
    Input in;
    if (m_remembered.contains(channel))
        in.stored = m_remembered.value(channel);
    else if (database != nullptr)
        in.stored = database->lastPoint(channel);
    in.dataPointIndex = panel->dataPointIndex();
    in.rollOverCount = panel->rollOverCount();
    in.loggedPointsCount = panel->loggedPointsCount();
    in.ringSize = m_ringSize;
    in.now = QDateTime::currentDateTime();
    const Request request = plan(in);
    // Used once: a later data-ready of the same connection (after a reset of the caches)
    // judges by what has been stored since.
    m_remembered.remove(channel);
    if (!request.wanted)
        return false;
    panel->setBackupClock(request.backupClock);
    controller->requestBackup(channel, request.first, request.end, m_ringSize);
    return true;
}

void MissedDataCatchUp::onBackupStart(int channel, int points)
{
    delete m_progress; // one dialog at a time, and none is left behind
    auto *dialog = new QProgressDialog(m_dialogParent);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setLabelText(uploadLabel(channel));
    dialog->setCancelButtonText(QStringLiteral("Hide"));
    dialog->setRange(0, qMax(points, 0));
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    qDebug() << "showing progress bar for this: " << dialog->labelText();
    dialog->show();
    m_progress = dialog;
    m_progressChannel = channel;
}

void MissedDataCatchUp::onBackupPoint(int channel, int pointsRead)
{
    qDebug() << " upadating... " << pointsRead;
    if (m_progress == nullptr || channel != m_progressChannel)
        return;
    m_progress->setLabelText(uploadLabel(channel) + QStringLiteral(".\nNum points read: ")
                             + QString::number(pointsRead));
    m_progress->setValue(pointsRead);
}

void MissedDataCatchUp::onBackupDone(int channel)
{
    if (m_progress == nullptr || channel != m_progressChannel)
        return;
    m_progress->close();
    m_progress->deleteLater();
    m_progress = nullptr;
    m_progressChannel = -1;
}
