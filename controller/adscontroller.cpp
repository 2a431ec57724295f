// Life cycle, caches and getters of AdsController.

#include "controller/adscontroller.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <memory>

#include "controller/adsconnection.h"
#include "controller/roundhalfup.h"
#include "storage/settingsstore.h"

namespace {

constexpr int DefaultChannelCount = 6;
// The station shows at most this many channels and thermocouples; the per-channel vectors
// hold 30 entries, so a larger count reported by the controller must never index them.
constexpr int MaxCount = 24;
// Pause before a read cycle, used as the interval of a single-shot timer, so it has to be started
// again for each cycle.
constexpr int ReadIntervalMs = 1000;
constexpr int WatchdogIntervalMs = 3000;
// A dead or refusing controller would otherwise be reopened as fast as it fails.
constexpr int ReopenPauseMs = 1000;
// How long a GUI caller waits for the controller thread to read an over-temperature limit.
// The controller thread may be busy with a step or a transfer; the caller gets 0 then.
constexpr int OverTemperatureWaitMs = 5000;

// Milliseconds since the first call of this function, independent of changes to the wall clock.
// The first call can return 0, so 0 is a valid time for m_lastFailureMs and only a negative value
// means that no failure is recorded.
qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// For a.b.c.d: 1, 1, d, c, b, a. Parts that are no decimal number below 256 are skipped.
QVector<quint8> netIdList(const QString &address)
{
    QVector<quint8> list;
    const QStringList parts = address.split(QLatin1Char('.'));
    for (const QString &part : parts) {
        bool ok = false;
        const uint byte = part.toUInt(&ok, 10);
        if (ok && byte < 256)
            list.prepend(quint8(byte));
    }
    return list;
}

} // namespace

AdsController::AdsController(int channels, int tcCount, QObject *parent)
    : QObject(parent),
      m_previousFaults(30),
      m_currentFaults(30),
      m_backupFirst(30, 0),
      m_backupEnd(30, 0),
      m_backupPending(30, false)
{
    // m_mutex has to be recursive: resetCaches() below locks it again, and many getters call
    // channelValue() while they already hold it.
    QMutexLocker locker(&m_mutex);
    m_tcCount = qMin(tcCount, MaxCount);
    m_channelCount = DefaultChannelCount;
    // A count of 0 or less keeps the default of 6, and 40 is cut to 24. The count must be final
    // before resetCaches(), which sizes the per-channel lists by it.
    if (channels > 0)
        m_channelCount = qMin(channels, MaxCount);
    resetCaches();
    SettingsStore &settings = SettingsStore::instance();
    m_recorderOnly = settings.recorderOnly();
    m_machineMode = settings.torrak();
}

// The connection and the timers are children of this object, so the QObject base destructor
// deletes them.
AdsController::~AdsController() = default;

// Must run in the thread this object lives in, because it creates child objects and timers. A
// second call does nothing.
void AdsController::initialize()
{
    if (m_connection != nullptr)
        return;
    auto *connection = new AdsConnection(this);
    m_watchdogTimer = new QTimer(this);
    m_watchdogTimer->setInterval(WatchdogIntervalMs);
    connect(m_watchdogTimer, &QTimer::timeout, this, &AdsController::conn_check);
    m_readTimer = new QTimer(this);
    m_readTimer->setSingleShot(true);
    // The pause between cycles is part of the polling rate the station promises.
    m_readTimer->setTimerType(Qt::PreciseTimer);
    m_readTimer->setInterval(ReadIntervalMs);
    connect(m_readTimer, &QTimer::timeout, this, &AdsController::readOnTimer);
    m_reopenTimer = new QTimer(this);
    m_reopenTimer->setSingleShot(true);
    connect(m_reopenTimer, &QTimer::timeout, this, &AdsController::openConnection);
    // The pointer is set last and under the lock, since getters in other threads test it. A
    // non-null m_connection therefore also means that all three timers exist, which
    // openConnection() relies on.
    QMutexLocker locker(&m_mutex);
    m_connection = connection;
    m_netIdText = m_connection->netIdString();
}

// Opens the link to the stored address, or arms m_reopenTimer to call this method again if the
// last failure is too recent. On success the caches start empty and queueNextStep() takes over; on
// failure linkFailed() records the time and reports the disconnect.
void AdsController::openConnection()
{
    if (m_connection == nullptr) {
        linkFailed();
        return;
    }
    if (m_reopenTimer->isActive())
        return; // an attempt is already due
    // With a failure at 5000 ms and a call at 5300 ms, the timer is started for the remaining 700
    // ms. If it fires slightly early, the same test arms it again for the rest.
    if (m_lastFailureMs >= 0) {
        const qint64 since = monotonicMs() - m_lastFailureMs;
        if (since < ReopenPauseMs) {
            m_reopenTimer->start(int(ReopenPauseMs - since));
            return;
        }
    }
    QString address;
    {
        // The address is copied so that the lock is not held during the open, which would block
        // the getters of other threads.
        QMutexLocker locker(&m_mutex);
        address = m_address;
    }
    QVector<quint8> netId = netIdList(address);
    if (netId.isEmpty()) {
        linkFailed();
        return;
    }
    netId.prepend(1);
    netId.prepend(1);
    // A read still due from the previous link must not fire into the new one.
    m_readTimer->stop();
    if (!m_connection->open(netId)) {
        linkFailed();
        return;
    }
    {
        QMutexLocker locker(&m_mutex);
        m_netIdText = m_connection->netIdString();
    }
    resetCaches();
    queueNextStep();
}

// Cancels a pending reopen as well, which would otherwise bring the link back after a wanted
// close. It records no failure time, so this close by itself does not delay the next
// openConnection().
void AdsController::closeConnection()
{
    if (m_reopenTimer != nullptr)
        m_reopenTimer->stop();
    failurePath();
}

void AdsController::linkFailed()
{
    // The time is stored before failurePath() emits disconnected(): a directly connected slot may
    // call openConnection() at once, and must find the new time there for the pause to apply.
    m_lastFailureMs = monotonicMs();
    failurePath();
}

// Shared end of a failed and a wanted close. The null tests allow it to run before initialize().
// Cached values are kept, so getters go on returning the last ones until resetCaches();
// isDataReady() tells the difference.
void AdsController::failurePath()
{
    if (m_watchdogTimer != nullptr)
        m_watchdogTimer->stop();
    if (m_readTimer != nullptr)
        m_readTimer->stop();
    if (m_connection != nullptr)
        m_connection->close();
    {
        QMutexLocker locker(&m_mutex);
        m_alive = false;
        m_dataReady = false;
    }
    // Emitted after the lock is released, so directly connected slots do not run with m_mutex
    // held. It is emitted on every pass, even if no link was open.
    emit disconnected();
}

// Sends the reading sequence back to its start and gives each channel an empty value map and an
// invalid mode. m_systemValues and the fault lists of the channels are not touched, so those
// survive a reset.
void AdsController::resetCaches()
{
    QMutexLocker locker(&m_mutex);
    m_phase = 0;
    m_index = 0;
    m_subIndex = 0;
    m_cycle = 0;
    m_channelValues.clear();
    m_channelModes.clear();
    for (int channel = 0; channel < m_channelCount; ++channel) {
        m_channelValues.append(QMap<int, QVariant>());
        m_channelModes.append(QVariant());
    }
    m_systemFaults = QVariant();
    m_dataReady = false;
    // Changes with each reset, so code that remembered the earlier number can tell that the caches
    // were emptied in between.
    ++m_resetGeneration;
}

void AdsController::conn_check()
{
    bool alive = false;
    {
        QMutexLocker locker(&m_mutex);
        // Reading and clearing the flag under one lock makes each check report only whether
        // m_alive was set since the previous check. The result is only logged here.
        alive = m_alive;
        m_alive = false;
    }
    qDebug().nospace() << "Checcking con: " << alive;
}

// ---- setters ----

void AdsController::setNetId(const QString &address)
{
    // Only stores the address; an open link keeps its own until the next openConnection() reads
    // this one.
    QMutexLocker locker(&m_mutex);
    m_address = address;
}

// Empties the caches without closing the link, so getters return their fallbacks until values are
// read again.
void AdsController::refresh()
{
    resetCaches();
}

void AdsController::clearFailedVariables()
{
    // This lock protects the pointer, while the set of names has its own mutex inside the
    // connection. The order is m_mutex first, then that one.
    QMutexLocker locker(&m_mutex);
    if (m_connection != nullptr)
        m_connection->clearFailedNames();
}

void AdsController::setChannelsNumber(int count)
{
    QMutexLocker locker(&m_mutex);
    // Clamped before the comparison, so asking for 30 when 24 channels are set changes nothing and
    // keeps the caches.
    count = qMin(count, MaxCount);
    if (count <= 0 || count == m_channelCount)
        return;
    // Set before the reset, because resetCaches() builds one entry per channel from this count.
    m_channelCount = count;
    resetCaches();
    emit channelsNumberChanged(count);
}

void AdsController::reportTcAssignment(int thermocouple, int channel)
{
    QMutexLocker locker(&m_mutex);
    if (thermocouple >= 0 && channel >= 0)
        emit TCassingChanged(thermocouple, channel);
}

// ---- getters ----

QVariant AdsController::channelValue(int channel, Variable var) const
{
    // An unknown channel or a value not yet read gives an invalid QVariant, which converts to 0,
    // false or an empty string. The getters built on this method rely on that and make no checks
    // of their own.
    QMutexLocker locker(&m_mutex);
    if (channel < 0 || channel >= m_channelValues.size())
        return QVariant();
    return m_channelValues.at(channel).value(var);
}

QString AdsController::channelName(int channel) const
{
    return channelValue(channel, Channel_Name).toString();
}

bool AdsController::isOutputTest(int channel) const
{
    return channelValue(channel, Mode_Output_Test).toBool();
}

int AdsController::tcCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_tcCount;
}

int AdsController::numChannels() const
{
    QMutexLocker locker(&m_mutex);
    return m_channelCount;
}

double AdsController::actualCurrent(int channel) const
{
    return channelValue(channel, Actual_Current).toDouble();
}

double AdsController::actualTemperature(int channel) const
{
    return channelValue(channel, Actual_Temperature).toDouble();
}

double AdsController::actualLowerTolerance(int channel) const
{
    return channelValue(channel, Actual_Lower_Toll).toDouble();
}

double AdsController::actualUpperTolerance(int channel) const
{
    return channelValue(channel, Actual_Upper_Toll).toDouble();
}

ChannelMode AdsController::channelMode(int channel) const
{
    QMutexLocker locker(&m_mutex);
    if (channel < 0 || channel >= m_channelModes.size())
        return Automatic;
    const QVariant &mode = m_channelModes.at(channel);
    if (!mode.isValid())
        return Automatic;
    const int value = mode.toInt();
    // The range is tested before the cast, so a number outside the enumeration reported by the
    // controller becomes Automatic.
    return value >= Automatic && value <= PercentageTimer ? ChannelMode(value) : Automatic;
}

QString AdsController::plcCodeVersion() const
{
    QMutexLocker locker(&m_mutex);
    return m_systemValues.value(PLC_Code_Version).toString();
}

double AdsController::contactorCount(int channel) const
{
    return channelValue(channel, lr_Contactor_count).toDouble();
}

void AdsController::ctRatios(int channel, int &upper, int &lower) const
{
    // Held across both reads so that the two ratios cannot come from different states of the
    // cache; channelValue() locks again inside.
    QMutexLocker locker(&m_mutex);
    upper = channelValue(channel, CT_Upper_Ratio).toInt();
    lower = channelValue(channel, CT_Lower_Ratio).toInt();
}

void AdsController::fillCycleParams(CycleParams &params) const
{
    // One lock for the whole set, so no update can fall between the fields. Values not read yet
    // come out as empty strings and 0.
    QMutexLocker locker(&m_mutex);
    params.serial = m_systemValues.value(stDevIdent_strHardwareSerialNo).toString();
    params.code_version = m_systemValues.value(PLC_Code_Version).toString();
    params.kp = m_systemValues.value(Kp).toDouble();
    params.tn = m_systemValues.value(Tn).toDouble();
    params.tv = m_systemValues.value(Tv).toDouble();
    // Variable 94 is reserved and never read.
    params.ct_load = 0.0;
}

double AdsController::desiredTemperature(int channel) const
{
    return channelValue(channel, Desired_Temperature).toDouble();
}

int AdsController::overTempMaxDuration(bool *ok)
{
    const QVariant value = readOverTemperatureLimit(st_Torrak_Controls_ui_OverTemp_Max_Dur);
    if (ok != nullptr)
        *ok = value.isValid();
    return value.toInt();
}

double AdsController::overTempMaxValue(bool *ok)
{
    const QVariant value = readOverTemperatureLimit(st_Torrak_Controls_lr_OverTemp_Max_Value);
    if (ok != nullptr)
        *ok = value.isValid();
    return value.toDouble();
}

// The read runs in the controller thread, the only one that talks to the controller. The
// caller holds no lock while it waits, and waits a bounded time: the controller thread may
// be in a long transfer. An invalid value tells the caller that the read failed.
QVariant AdsController::readOverTemperatureLimit(Variable var)
{
    if (!m_machineMode)
        return QVariant();
    auto readHere = [this, var]() -> QVariant {
        QVariant value;
        if (m_connection == nullptr || !m_connection->isConnected()
            || !readSystemVariable(var, value))
            return QVariant();
        return value;
    };
    if (QThread::currentThread() == thread())
        return readHere();

    struct Result
    {
        QSemaphore done;
        QVariant value;
    };
    auto result = std::make_shared<Result>();
    const bool queued = QMetaObject::invokeMethod(
        this,
        [result, readHere]() {
            result->value = readHere();
            result->done.release();
        },
        Qt::QueuedConnection);
    if (!queued || !result->done.tryAcquire(1, OverTemperatureWaitMs))
        return QVariant();
    return result->value;
}

bool AdsController::isFahrenheit() const
{
    QMutexLocker locker(&m_mutex);
    const QVariant value = m_systemValues.value(Sys_Use_Fahrenheit);
    // Fahrenheit is assumed until the setting has been read from the controller.
    return value.isValid() ? value.toBool() : true;
}

void AdsController::manualStep(int channel, double &rate, double &endTemperature) const
{
    QMutexLocker locker(&m_mutex);
    rate = channelValue(channel, Manual_Step_Rate).toDouble();
    endTemperature = channelValue(channel, Manual_Step_Rate_End_Temperature).toDouble();
}

QList<int> AdsController::nonSlaveChannels() const
{
    QMutexLocker locker(&m_mutex);
    QList<int> channels;
    for (int channel = 0; channel < m_channelCount; ++channel) {
        // A channel whose values are not read yet counts as no slave, so right after a reset all
        // channels are listed. slaveChannels() differs: it returns nothing until the data is
        // ready.
        if (!channelValue(channel, IsSlave).toBool())
            channels.append(channel);
    }
    return channels;
}

int AdsController::powerOutputScaling(int channel) const
{
    const int scaling = qMin(roundHalfUp(channelValue(channel, Power_Output_Scaling).toDouble()),
                             100);
    // The result is always 1 to 100, so it is never zero: a missing value or 0 gives 1, and 250
    // gives 100.
    return scaling < 2 ? 1 : scaling;
}

bool AdsController::isPaused(int channel) const
{
    return channelValue(channel, Paused).toBool();
}

int AdsController::percentageTimerPercent(int channel) const
{
    // Keeps the percentage within 0 to 100, so a reported 120 is returned as 100.
    return qBound(0, roundHalfUp(channelValue(channel, Percentage_Timer_Percent).toDouble()),
                  100);
}

int AdsController::currentStep(int channel) const
{
    return channelValue(channel, Recipe_Current_Step).toInt();
}

bool AdsController::channelType(int channel, int &monitoringChannel) const
{
    QMutexLocker locker(&m_mutex);
    // Filled in whatever the method returns, and 0 if the value has not been read.
    monitoringChannel = channelValue(channel, ui_monitoring_channel).toInt();
    return channelValue(channel, channel_type_output).toBool();
}

// In recorder-only mode the running state comes from the settings store and the controller's value
// is ignored.
bool AdsController::isRunning(int channel) const
{
    // m_recorderOnly is fixed at construction; the settings store has its own lock.
    if (m_recorderOnly)
        return SettingsStore::instance().recorderStart(channel);
    return channelValue(channel, Running).toBool();
}

double AdsController::serialNumber() const
{
    QMutexLocker locker(&m_mutex);
    return m_systemValues.value(lr_Serial_No).toDouble();
}

QString AdsController::hardwareSerialNumber() const
{
    QMutexLocker locker(&m_mutex);
    return m_systemValues.value(stDevIdent_strHardwareSerialNo).toString();
}

bool AdsController::isSlave(int channel, int &master) const
{
    QMutexLocker locker(&m_mutex);
    // Becomes 0 when unknown, which is also a valid channel index, so the caller may use master
    // only if the method returns true.
    master = channelValue(channel, SlaveToChannel).toInt();
    return channelValue(channel, IsSlave).toBool();
}

QVector<int> AdsController::channelFaults(int channel) const
{
    QMutexLocker locker(&m_mutex);
    // value() returns an empty list for an index outside the vector, so no range check is needed.
    return m_currentFaults.value(channel);
}

QList<int> AdsController::slaveChannels(int master) const
{
    QMutexLocker locker(&m_mutex);
    QList<int> slaves;
    if (!m_dataReady)
        return slaves;
    for (int channel = 0; channel < m_channelCount; ++channel) {
        // A channel that names itself as its master is left out, so a caller following the list
        // does not come back to the same channel.
        if (channel != master && channelValue(channel, IsSlave).toBool()
            && channelValue(channel, SlaveToChannel).toInt() == master)
            slaves.append(channel);
    }
    return slaves;
}

// This and the three tolerance getters below return whole numbers, and 0 while the value is not
// read, which cannot be told from a real tolerance of 0.
int AdsController::lowerHoldTolerance(int channel) const
{
    return roundHalfUp(channelValue(channel, Temperature_Tolerance_Lower_Hold).toDouble());
}

int AdsController::lowerRampTolerance(int channel) const
{
    return roundHalfUp(channelValue(channel, Temperature_Tolerance_Lower_Ramp).toDouble());
}

int AdsController::upperHoldTolerance(int channel) const
{
    return roundHalfUp(channelValue(channel, Temperature_Tolerance_Upper_Hold).toDouble());
}

int AdsController::upperRampTolerance(int channel) const
{
    return roundHalfUp(channelValue(channel, Temperature_Tolerance_Upper_Ramp).toDouble());
}

bool AdsController::isDataReady() const
{
    QMutexLocker locker(&m_mutex);
    // Cleared by each reset and each disconnect, so true means that the values belong to the
    // present link.
    return m_dataReady;
}

QStringList AdsController::failedVariables() const
{
    QMutexLocker locker(&m_mutex);
    return m_connection != nullptr ? m_connection->failedNames() : QStringList();
}

QString AdsController::netIdString() const
{
    QMutexLocker locker(&m_mutex);
    // A copy taken under the lock by initialize() and openConnection(), so callers in other
    // threads never touch the connection's own address while open() changes it.
    return m_netIdText;
}
