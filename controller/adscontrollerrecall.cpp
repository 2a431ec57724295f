// The sample ring catch-up (polling phase 4) and the recall of the controller's log files.

#include "controller/adscontroller.h"

#include <QDate>
#include <QDebug>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <QTime>

#include <limits>

#include "controller/adsconnection.h"
#include "controller/roundhalfup.h"

namespace {

// Counts and indexes below come from the controller; they are bounded before they size a
// buffer or a loop so that a corrupt value cannot make the controller thread run for ever.
// The ring size is a UINT on the controller, so every size up to 65535 is a real one.
constexpr int kMaxRingSize = 65535;
constexpr int kMaxChunkPoints = 10000;
constexpr int kMaxSlaves = 24;
constexpr int kBackupChannels = 30;
constexpr int kRecallFiles = 9;

constexpr int kRecallSettleMs = 500;
constexpr int kRecallPollMs = 200;
constexpr qint64 kRecallWaitLimitMs = 600000;
constexpr qint64 kRecallProgressMs = 200;

const QString kRecall = QStringLiteral("GVL_FileRecall.");
const QString kRecalled = QStringLiteral("GVL_FileRecall.Recalled_Data.");

// Sleeps in short slices so that an abort from the GUI thread is seen within a few ms.
void sleepUnlessAborted(int milliseconds, const std::atomic<bool> &abort)
{
    QElapsedTimer timer;
    timer.start();
    while (!abort && timer.elapsed() < milliseconds)
        QThread::msleep(qBound<qint64>(1, milliseconds - timer.elapsed(), 20));
}

} // namespace

// ---- sample ring buffer ----

void AdsController::requestBackup(int channel, int firstIndex, int endIndex, int ringSize)
{
    if (channel < 0 || channel > 23)
        return;
    // No controller has a ring this large (its size is a UINT). Cut to the range instead, a
    // wrapped request would wrap at the wrong index and deliver wrong points without a word.
    if (ringSize > kMaxRingSize) {
        qDebug() << "Backup request of channel" << channel << "ignored: ring size" << ringSize
                 << "is above" << kMaxRingSize;
        return;
    }
    QMutexLocker locker(&m_mutex);
    m_backupPending[channel] = true;
    m_backupFirst[channel] = firstIndex;
    m_backupEnd[channel] = endIndex;
    m_ringSize = qMax(0, ringSize);
    ++m_backupRequestSerial[channel];
}

bool AdsController::readBackupPoints()
{
    const PollPosition position = pollPosition();
    for (int channel = 0; channel < kBackupChannels; ++channel) {
        bool pending = false;
        int first = 0;
        int end = 0;
        int ringSize = 0;
        quint32 serial = 0;
        {
            QMutexLocker locker(&m_mutex);
            if (channel < m_backupPending.size() && m_backupPending.at(channel)) {
                pending = true;
                first = m_backupFirst.value(channel);
                end = m_backupEnd.value(channel);
                ringSize = m_ringSize;
                serial = m_backupRequestSerial[channel];
            }
        }
        if (pending && !readBackupChannel(channel, first, end, ringSize, serial))
            return false;
        emit event_done_reading_backup(channel);
    }
    // After a reset from the GUI thread meanwhile, the cycle starts over where the reset put it.
    QMutexLocker locker(&m_mutex);
    if (positionStillValid(position)) {
        m_phase = 5;
        m_index = 0;
        m_subIndex = 0;
    }
    return true;
}

bool AdsController::readBackupChannel(int channel, int first, int end, int ringSize,
                                      quint32 serial)
{
    const qint64 announced =
        first < end ? qint64(end) - first : qint64(end) + ringSize - first;
    emit event_starting_backup_read(
        channel, int(qBound<qint64>(std::numeric_limits<int>::min(), announced,
                                    std::numeric_limits<int>::max())));

    // Unwrapped: the points first..end. Wrapped: first..ringSize, then 1..end. A wrapped
    // request whose end lies outside the ring would never reach it, and a ring holds at most
    // ringSize points, so the walk stops after that many whatever the indexes say.
    const qint64 span = qint64(end) - first + 1;
    const int limit = first <= end ? int(qMin<qint64>(span, kMaxRingSize)) : ringSize;

    m_backupTemperature.clear();
    m_backupSetPoint.clear();
    m_backupUpper.clear();
    m_backupLower.clear();
    QVector<double> *const targets[] = {&m_backupTemperature, &m_backupSetPoint,
                                        &m_backupUpper, &m_backupLower};
    for (QVector<double> *target : targets)
        target->reserve(qMax(limit, 0));

    int index = first;
    for (int count = 0; count < limit; ++count) {
        for (int k = 0; k < backupVariables().size(); ++k) {
            QVariant value;
            if (!readVariable(backupVariableName(backupVariables().at(k), channel, index),
                              Double, value)) {
                emit event_done_reading_backup(channel);
                qDebug() << "Failed to read variable. jj: " << channel << "  data IDX:  "
                         << index;
                dropBackupRequest(channel, serial);
                for (QVector<double> *target : targets)
                    target->clear();
                return false;
            }
            targets[k]->append(value.toDouble());
        }
        if (index == end)
            break;
        if (first > end && index >= ringSize)
            index = 1;
        else
            ++index;
    }

    {
        QMutexLocker locker(&m_mutex);
        // A new request that came in while this one was read stays pending.
        if (m_backupRequestSerial[channel] == serial)
            m_backupPending[channel] = false;
    }
    emit channelBackupDataRead(channel, m_backupTemperature, m_backupSetPoint, m_backupUpper,
                               m_backupLower);
    emit event_num_points_read(channel, 1);
    return true;
}

void AdsController::dropBackupRequest(int channel, quint32 serial)
{
    // Kept pending, a request that can never be read would close the link on every cycle
    // and the station would reconnect for ever; the failed read still closes the link once.
    QMutexLocker locker(&m_mutex);
    if (m_backupRequestSerial[channel] != serial)
        return;
    m_backupPending[channel] = false;
    qDebug() << "Backup request of channel" << channel << "dropped after a failed read";
}

// ---- file recall ----

void AdsController::abortUpload()
{
    m_abortUpload = true;
}

void AdsController::uploadFile(int channel, const QString &filename)
{
    m_abortUpload = false;
    QMetaObject::invokeMethod(
        this, [this, channel, filename]() { uploadFilePrivate(channel, filename); },
        Qt::QueuedConnection);
}

void AdsController::scanFilenames(int channel)
{
    QStringList names;
    for (int i = 1; i <= kRecallFiles; ++i) {
        QVariant value;
        const QString symbol =
            kRecall + QStringLiteral("Ch_Files[%1].File_Names[%2]").arg(channel).arg(i);
        if (!readVariable(symbol, String, value))
            return;
        if (!value.toString().isEmpty())
            names.append(value.toString());
    }
    emit scanFilenamesFinished(channel, names);
}

void AdsController::uploadFilePrivate(int channel, QString filename)
{
    if (m_connection != nullptr)
        m_connection->releaseHandles();
    quint16 slaveCount = 0;
    QVector<int> slaves;
    uploadFileFromChPrivate(channel, filename, &slaveCount, &slaves, true);
    if (m_connection != nullptr)
        m_connection->releaseHandles();
}

bool AdsController::waitForRecallChunk()
{
    m_recallWaitTimedOut = false;
    sleepUnlessAborted(kRecallSettleMs, m_abortUpload);
    QElapsedTimer stopwatch;
    stopwatch.start();
    for (;;) {
        QVariant waiting;
        QVariant endOfFile;
        const bool waitingRead =
            readVariable(kRecall + QStringLiteral("b_File_Recall_Waiting_For_Next"), Bool,
                         waiting);
        const bool endOfFileRead =
            readVariable(kRecall + QStringLiteral("b_File_Recall_EoF"), Bool, endOfFile);
        if ((!waitingRead && !endOfFileRead) || m_abortUpload)
            return false;
        if (stopwatch.elapsed() > kRecallWaitLimitMs) {
            m_recallWaitTimedOut = true;
            return false;
        }
        // A controller that has failed the recall never sets Waiting or EoF again; without
        // this the controller thread would sit here for the whole time limit.
        QVariant fault;
        if (readVariable(kRecall + QStringLiteral("b_File_Recall_Fault"), Bool, fault)
            && fault.toBool())
            return false;
        QVariant points;
        readVariable(kRecalled + QStringLiteral("ui_Num_Points_Read"), UInt16, points);
        const int announced = qBound(0, points.toInt(), kMaxChunkPoints);
        emit uploadFileProgress(m_linesParsed + announced, m_pointsUploaded, m_recallChannel);
        if (waiting.toBool() || endOfFile.toBool()) {
            m_linesParsed += announced;
            return true;
        }
        sleepUnlessAborted(kRecallPollMs, m_abortUpload);
    }
}

bool AdsController::recallWrite(const QString &symbol, Type type, const QVariant &value)
{
    return onWriteVariable(kRecall + symbol, type, value);
}

void AdsController::failRecall(bool failed)
{
    if (m_connection != nullptr)
        m_connection->releaseHandles();
    emit uploadFileFailed(failed);
}

void AdsController::uploadFileFromChPrivate(int channel, QString filename,
                                            quint16 *slaveCount, QVector<int> *slaves,
                                            bool master)
{
    Q_UNUSED(master)
    quint16 ownCount = 0;
    QVector<int> ownSlaves;
    if (slaveCount == nullptr)
        slaveCount = &ownCount;
    if (slaves == nullptr)
        slaves = &ownSlaves;

    m_recallChannel = channel;
    m_linesParsed = 0;
    m_pointsUploaded = 0;

    // Exec only after the name and channel are in place: a recall started with a stale name
    // would fetch the wrong file, and a controller never asked would be waited for in vain.
    const bool requested =
        recallWrite(QStringLiteral("str_File_Recall_ChNum"), String, filename)
        && recallWrite(QStringLiteral("ui_File_Recall_ChNum"), UInt16, channel)
        && recallWrite(QStringLiteral("b_File_Recall_Exec"), Bool, true);
    if (!requested || !waitForRecallChunk()) {
        qDebug() << " ok: " << requested;
        if (requested && !m_recallWaitTimedOut) {
            const bool busy = waitForRecallChunk();
            qDebug() << "wait busy " << busy;
        }
        emit uploadFileFailed(!m_abortUpload);
        return;
    }

    bool allGood = true;
    auto read = [this, &allGood](const QString &suffix, Type type) {
        QVariant value;
        allGood = readVariable(kRecalled + suffix, type, value) && allGood;
        return value;
    };

    ChannelMode mode = PercentageTimer;
    if (read(QStringLiteral("b_is_Mode_Automatic"), Bool).toBool())
        mode = Automatic;
    else if (read(QStringLiteral("b_is_Mode_Manual"), Bool).toBool())
        mode = Manual;

    const QString time = QStringLiteral("sTim_Start_Time.");
    const int year = read(time + QStringLiteral("wYear"), UInt16).toInt();
    const int month = read(time + QStringLiteral("wMonth"), UInt16).toInt();
    const int day = read(time + QStringLiteral("wDay"), UInt16).toInt();
    const int hour = read(time + QStringLiteral("wHour"), UInt16).toInt();
    const int minute = read(time + QStringLiteral("wMinute"), UInt16).toInt();
    const int second = read(time + QStringLiteral("wSecond"), UInt16).toInt();
    const int millisecond = read(time + QStringLiteral("wMilliseconds"), UInt16).toInt();
    const QDateTime startTime(QDate(year, month, day),
                              QTime(hour, minute, second, millisecond), Qt::LocalTime);
    const int interval = read(QStringLiteral("ui_Logging_Interval"), UInt16).toInt();

    QString recipeName;
    double manualRate = 0.0;
    double manualHold = 0.0;
    double percentage = 0.0;
    if (mode == Automatic)
        recipeName = read(QStringLiteral("str_Recipe_Name"), String).toString();
    if (mode == Manual) {
        manualRate = read(QStringLiteral("lr_Manual_Rate"), Double).toDouble();
        manualHold = read(QStringLiteral("lr_Manual_HoldTemp"), Double).toDouble();
    }
    if (mode == PercentageTimer)
        percentage = read(QStringLiteral("lr_PT_Percentage"), Double).toDouble();
    const double kp = read(QStringLiteral("lr_Kp"), Double).toDouble();
    const double tn = read(QStringLiteral("lr_Tn"), Double).toDouble();
    const double tv = read(QStringLiteral("lr_Tv"), Double).toDouble();

    *slaveCount = quint16(qBound(0, read(QStringLiteral("ui_Num_Slaves"), UInt16).toInt(),
                                 kMaxSlaves));
    slaves->clear();
    for (int k = 0; k < *slaveCount && allGood; ++k)
        slaves->append(read(QStringLiteral("ui_arr_Slave_Num[%1]").arg(k), UInt16).toInt());

    QList<double> temperatures;
    QList<double> setPoints;
    const RecallEnd end = recallChunks(mode == Automatic || mode == Manual, temperatures,
                                       setPoints, allGood);
    if (end == RecallEnd::Faulted) {
        failRecall(true);
        return;
    }
    if (end == RecallEnd::Stopped) {
        failRecall(!m_abortUpload);
        return;
    }
    if (!allGood) {
        failRecall(true);
        return;
    }
    if (!slaves->isEmpty())
        qDebug() << " is NOT master when reading: ";
    recallWrite(QStringLiteral("b_File_Recall_Next"), Bool, true);
    emit uploadFileFinished(channel, mode, startTime, interval, recipeName,
                            roundHalfUp(manualRate), roundHalfUp(manualHold),
                            roundHalfUp(percentage), temperatures, setPoints, kp, tn, tv,
                            *slaves, true);
}

AdsController::RecallEnd AdsController::recallChunks(bool withSetPoint,
                                                     QList<double> &temperatures,
                                                     QList<double> &setPoints, bool &allGood)
{
    auto read = [this, &allGood](const QString &symbol, Type type) {
        QVariant value;
        allGood = readVariable(symbol, type, value) && allGood;
        return value;
    };
    const QString temperature = kRecalled + QStringLiteral("lr_arr_Temperature[%1]");
    const QString setPoint = kRecalled + QStringLiteral("lr_arr_SetPoint[%1]");

    for (;;) {
        const bool fault = read(kRecall + QStringLiteral("b_File_Recall_Fault"), Bool).toBool();
        if (!allGood || fault)
            return RecallEnd::Faulted;

        // A count beyond any chunk array is corrupt: reading it would fail or loop long.
        const int points = read(kRecalled + QStringLiteral("ui_Num_Points_Read"), UInt16).toInt();
        if (points > kMaxChunkPoints)
            allGood = false;
        QElapsedTimer stopwatch;
        stopwatch.start();
        for (int i = 0; i < points; ++i) {
            if (!allGood || m_abortUpload)
                return RecallEnd::Stopped;
            temperatures.append(read(temperature.arg(i), Double).toDouble());
            if (withSetPoint)
                setPoints.append(read(setPoint.arg(i), Double).toDouble());
            if (stopwatch.elapsed() > kRecallProgressMs) {
                stopwatch.restart();
                emit uploadFileProgress(m_linesParsed, m_pointsUploaded + i, m_recallChannel);
            }
        }
        m_pointsUploaded += points;

        if (!read(kRecall + QStringLiteral("b_File_Recall_Waiting_For_Next"), Bool).toBool())
            return RecallEnd::EndOfFile;
        allGood = recallWrite(QStringLiteral("b_File_Recall_Next"), Bool, true) && allGood;
        if (!allGood || !waitForRecallChunk())
            return RecallEnd::Stopped;
    }
}
