/*
 * Runs an AdsController on a thread of its own against a simulator and records its signals for the
 * test. startIdle() has to come first, as it creates the controller that open(), close(), run()
 * and connectAndWait() use. Commands such as openConnection are posted to the controller's event
 * loop; its signals come back as events of the test thread and are appended to m_records there, so
 * they show up only while that thread processes events. stop() ends the thread and the controller
 * with it, then the simulator.
 */
#include "tests/support/livecontroller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTest>

#include <atomic>
#include <memory>

#include "controller/adsconnection.h"
#include "controller/controllertypes.h"

LiveController::LiveController(const QStringList &simArgs, int channels, int tcCount)
    : m_sim(simArgs), m_channels(channels), m_tcCount(tcCount)
{
    // Signal arguments of the controller's own types can cross threads only as registered
    // metatypes, so this comes before the connects in watchSignals().
    registerControllerTypes();
}

LiveController::~LiveController()
{
    // A QThread destroyed while it runs ends the program, so the thread is stopped here if the
    // test did not do it.
    stop();
}

bool LiveController::startIdle(QString *why)
{
    if (!m_sim.start()) {
        *why = QStringLiteral("simulator: ") + m_sim.lastError();
        return false;
    }
    // No parent is given: an object with a parent cannot be moved to another thread. Through
    // deleteLater on finished() it is deleted in the thread it lives in.
    m_controller = new AdsController(m_channels, m_tcCount);
    m_controller->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_controller, &QObject::deleteLater);
    watchSignals();
    m_thread.start();
    m_controller->setNetId(m_sim.address());
    QMetaObject::invokeMethod(m_controller, "initialize", Qt::QueuedConnection);
    // shortenTimeouts() also waits behind the queued initialize, so it stands in for settle().
    if (m_requestTimeout > 0)
        return shortenTimeouts(why);
    if (!settle()) {
        *why = QStringLiteral("the controller thread did not initialize");
        return false;
    }
    return true;
}

bool LiveController::shortenTimeouts(QString *why)
{
    const int milliseconds = testTimeout(m_requestTimeout);
    // Shared: a call that outlives a timed-out wait must not write into this frame.
    auto found = std::make_shared<std::atomic<bool>>(false);
    AdsController *controller = m_controller;
    const bool ran = run([controller, milliseconds, found]() {
        auto *connection = controller->findChild<AdsConnection *>();
        *found = connection != nullptr;
        if (connection != nullptr)
            connection->setTimeouts(milliseconds, milliseconds);
    });
    // When the wait ran out, found may be false as well, so ran decides which message is given.
    if (!ran || !*found) {
        *why = ran ? QStringLiteral("the controller has no link to set timeouts on")
                   : QStringLiteral("the controller thread did not initialize");
        return false;
    }
    return true;
}

bool LiveController::start(QString *why)
{
    // The && keeps connectAndWait() from using a controller that a failed startIdle() did not
    // create, and leaves the first message in why.
    return startIdle(why) && connectAndWait(why);
}

bool LiveController::connectAndWait(QString *why)
{
    // Earlier connections may have left dataReady records: with 2 on record the wait is for the
    // third.
    const int before = count(QStringLiteral("dataReady"));
    QMetaObject::invokeMethod(m_controller, "openConnection", Qt::QueuedConnection);
    if (!waitFor(QStringLiteral("dataReady"), before + 1, 15000)) {
        *why = QStringLiteral("no dataReady after openConnection");
        return false;
    }
    return true;
}

void LiveController::open(const QString &address)
{
    m_controller->setNetId(address);
    QMetaObject::invokeMethod(m_controller, "openConnection", Qt::QueuedConnection);
}

void LiveController::close()
{
    QMetaObject::invokeMethod(m_controller, "closeConnection", Qt::QueuedConnection);
}

void LiveController::stop()
{
    if (!m_thread.isRunning())
        return;
    // A running recall would hold the controller thread; it ends at the abort.
    m_controller->abortUpload();
    QMetaObject::invokeMethod(m_controller, "closeConnection", Qt::QueuedConnection);
    m_thread.quit();
    // The controller is deleted before the thread ends, so after wait() the pointer is stale and
    // is cleared. The records stay readable.
    m_thread.wait();
    m_controller = nullptr;
    m_sim.stop();
}

bool LiveController::run(const std::function<void()> &f)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Queued calls run in the order they were posted, so once done is set everything posted before
    // has run as well.
    QMetaObject::invokeMethod(
        m_controller,
        [f, done]() {
            if (f)
                f();
            *done = true;
        },
        Qt::QueuedConnection);
    const bool ok = waitUntil([done] { return done->load(); });
    // What f signalled was posted to this thread before done was set; delivering it now lets the
    // caller count records right after run().
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return ok;
}

int LiveController::count(const QString &name) const
{
    int n = 0;
    for (const SignalRecord &r : m_records)
        n += r.name == name ? 1 : 0;
    return n;
}

int LiveController::indexOf(const QString &name, int from) const
{
    for (int i = qMax(from, 0); i < m_records.size(); ++i) {
        if (m_records.at(i).name == name)
            return i;
    }
    return -1;
}

QList<SignalRecord> LiveController::named(const QString &name) const
{
    QList<SignalRecord> list;
    for (const SignalRecord &r : m_records) {
        if (r.name == name)
            list.append(r);
    }
    return list;
}

bool LiveController::waitFor(const QString &name, int n, int timeoutMs)
{
    // n counts from the last clearRecords(), so records already there can satisfy the wait at
    // once.
    return waitUntil([this, name, n]() { return count(name) >= n; }, timeoutMs);
}

bool LiveController::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    return pollUntil(condition, timeoutMs);
}

QStringList LiveController::logLines(const QString &verb, const QString &contains)
{
    return m_sim.logLines(verb, contains);
}

template <typename... Args>
void LiveController::watch(const char *name, void (AdsController::*signal)(Args...))
{
    const QString signalName = QString::fromLatin1(name);
    // With this as the context the lambda runs in the test thread, so m_records needs no lock. A
    // signal without arguments gives an empty list.
    connect(m_controller, signal, this, [this, signalName](Args... args) {
        m_records.append({signalName, QVariantList{QVariant::fromValue(args)...}});
    });
}

// The text is what count(), waitFor() and the others look up, so it must match the tests'
// spelling. A signal not listed here is never recorded, and waiting for it runs into the timeout.
void LiveController::watchSignals()
{
    using C = AdsController;
    watch("dataReady", &C::dataReady);
    watch("connected", &C::connected);
    watch("disconnected", &C::disconnected);
    watch("event_starting_backup_read", &C::event_starting_backup_read);
    watch("event_num_points_read", &C::event_num_points_read);
    watch("event_done_reading_backup", &C::event_done_reading_backup);
    watch("channelVariableChanged", &C::channelVariableChanged);
    watch("channelBackupDataRead", &C::channelBackupDataRead);
    watch("channelTCVariableChanged", &C::channelTCVariableChanged);
    watch("systemVariableChanged", &C::systemVariableChanged);
    watch("channelsNumberChanged", &C::channelsNumberChanged);
    watch("TCcountChanged", &C::TCcountChanged);
    watch("TCassingChanged", &C::TCassingChanged);
    watch("fahrenheitChanged", &C::fahrenheitChanged);
    watch("SafeSystemSelected", &C::SafeSystemSelected);
    watch("Discrepancy_Allowance_Change", &C::Discrepancy_Allowance_Change);
    watch("event_lock_code_changed", &C::event_lock_code_changed);
    watch("event_startup_hold_contactor_close", &C::event_startup_hold_contactor_close);
    watch("event_startup_enable", &C::event_startup_enable);
    watch("event_startup_temp_Change_for_pass", &C::event_startup_temp_Change_for_pass);
    watch("event_startup_time_after_contactor_for_temp_change",
          &C::event_startup_time_after_contactor_for_temp_change);
    watch("event_ramp_control", &C::event_ramp_control);
    watch("event_cool_control_spread", &C::event_cool_control_spread);
    watch("event_Systime_changed", &C::event_Systime_changed);
    watch("event_Log_Points_write_changed", &C::event_Log_Points_write_changed);
    watch("channelModeChanged", &C::channelModeChanged);
    watch("channelFaultsChanged", &C::channelFaultsChanged);
    watch("systemFaultsChanged", &C::systemFaultsChanged);
    watch("recipeChanged", &C::recipeChanged);
    watch("readRecipeFinished", &C::readRecipeFinished);
    watch("writeRecipeFinished", &C::writeRecipeFinished);
    watch("readRecipeFailed", &C::readRecipeFailed);
    watch("writeRecipeFailed", &C::writeRecipeFailed);
    watch("scanFilenamesFinished", &C::scanFilenamesFinished);
    watch("uploadFileFinished", &C::uploadFileFinished);
    watch("uploadFileFailed", &C::uploadFileFailed);
    watch("uploadFileProgress", &C::uploadFileProgress);
    watch("readCalibrationOffsetsFinished", &C::readCalibrationOffsetsFinished);
}
