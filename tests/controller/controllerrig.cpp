/*
 * Drives an AdsController that lives in a thread of its own and keeps a list of the signals it
 * emits. The constructor connects, moves the controller, starts the thread and initializes; open()
 * and close() only queue their calls, while run() blocks until its function has returned. Signals
 * are appended to m_records in the test thread, so they show up only while that thread processes
 * events, which waitFor() and waitUntil() do.
 */
#include "tests/controller/controllerrig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QtTest>

#include "controller/adsconnection.h"
#include "tests/support/plcsim.h"

ControllerRig::ControllerRig(int channels, int tcCount)
{
    // Queued signals copy their arguments by meta type, so the types must be registered before the
    // first one crosses threads; Qt drops a queued call whose argument type it does not know.
    qRegisterMetaType<AdsController::Variable>();
    qRegisterMetaType<AdsController::Type>();
    qRegisterMetaType<ChannelMode>();
    qRegisterMetaType<Recipe>();
    qRegisterMetaType<QVector<int>>();
    qRegisterMetaType<QVector<double>>();
    qRegisterMetaType<QList<double>>();
    m_controller = new AdsController(channels, tcCount);
    connectSignals();
    // The connections exist before the thread starts, so even the signals of initialize() are
    // recorded.
    m_controller->moveToThread(&m_thread);
    m_thread.start();
    run([this]() {
        m_controller->initialize();
        // Short request timeouts keep the failure tests quick.
        auto *connection = m_controller->findChild<AdsConnection *>();
        connection->setTimeouts(testTimeout(500), testTimeout(500));
    });
}

ControllerRig::~ControllerRig()
{
    run([this]() { m_controller->closeConnection(); });
    // Posted before quit(): the deletion is carried out in the controller's own thread, at the
    // latest when that thread finishes, and wait() holds the destructor until then.
    m_controller->deleteLater();
    m_thread.quit();
    m_thread.wait();
}

void ControllerRig::run(const std::function<void()> &f)
{
    // Calling this from the controller thread would deadlock, as the thread would wait for itself.
    QMetaObject::invokeMethod(m_controller, f, Qt::BlockingQueuedConnection);
}

void ControllerRig::open(const QString &address)
{
    // Set directly, ahead of the queued call, so the open finds the new address.
    m_controller->setNetId(address);
    QMetaObject::invokeMethod(m_controller, "openConnection", Qt::QueuedConnection);
}

void ControllerRig::close()
{
    QMetaObject::invokeMethod(m_controller, "closeConnection", Qt::QueuedConnection);
}

int ControllerRig::count(const QString &name) const
{
    int n = 0;
    for (const SignalRecord &r : m_records)
        n += r.name == name ? 1 : 0;
    return n;
}

int ControllerRig::indexOf(const QString &name, int from) const
{
    // A negative start counts as 0; passing the last hit plus 1 finds the next one.
    for (int i = qMax(from, 0); i < m_records.size(); ++i) {
        if (m_records.at(i).name == name)
            return i;
    }
    return -1;
}

QList<SignalRecord> ControllerRig::named(const QString &name) const
{
    QList<SignalRecord> list;
    for (const SignalRecord &r : m_records) {
        if (r.name == name)
            list.append(r);
    }
    return list;
}

bool ControllerRig::waitFor(const QString &name, int n, int timeoutMs)
{
    return waitUntil([this, name, n]() { return count(name) >= n; }, timeoutMs);
}

bool ControllerRig::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // The condition is tested first, so one that already holds succeeds even with a limit of
        // 0.
        if (clock.elapsed() > timeoutMs)
            return false;
        // Delivers the queued signals; without it m_records would not grow and a wait on a count
        // would run out.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(2);
    }
    return true;
}

void ControllerRig::record(const QString &name, const QVariantList &args)
{
    m_records.append({name, args});
}

void ControllerRig::connectSignals()
{
    AdsController *c = m_controller;
    connect(c, &AdsController::connected, this, [this]() { record("connected"); });
    connect(c, &AdsController::disconnected, this, [this]() { record("disconnected"); });
    connect(c, &AdsController::dataReady, this, [this]() { record("dataReady"); });
    connect(c, &AdsController::recipeChanged, this,
            [this](int ch, const Recipe &recipe) {
                record("recipeChanged", {ch, recipe.name()});
            });
    connect(c, &AdsController::channelModeChanged, this,
            [this](int ch, ChannelMode mode) { record("channelModeChanged", {ch, int(mode)}); });
    connect(c, &AdsController::channelFaultsChanged, this,
            [this](int ch, const QVector<int> &faults) {
                QVariantList codes;
                for (int code : faults)
                    codes.append(code);
                // The codes travel as one nested list, so args has two entries however many faults
                // there are.
                record("channelFaultsChanged", {ch, QVariant(codes)});
            });
    connect(c, &AdsController::systemFaultsChanged, this,
            [this](int mask) { record("systemFaultsChanged", {mask}); });
    connect(c, &AdsController::channelVariableChanged, this,
            [this](int ch, AdsController::Variable var, const QVariant &value) {
                record("channelVariableChanged", {ch, int(var), value});
            });
    connect(c, &AdsController::channelTCVariableChanged, this,
            [this](int tc, AdsController::Variable var, const QVariant &value) {
                record("channelTCVariableChanged", {tc, int(var), value});
            });
    connect(c, &AdsController::systemVariableChanged, this,
            [this](AdsController::Variable var, const QVariant &value) {
                record("systemVariableChanged", {int(var), value});
            });
    connect(c, &AdsController::channelsNumberChanged, this,
            [this](int n) { record("channelsNumberChanged", {n}); });
    connect(c, &AdsController::TCcountChanged, this,
            [this](int n) { record("TCcountChanged", {n}); });
    connect(c, &AdsController::TCassingChanged, this,
            [this](int tc, int ch) { record("TCassingChanged", {tc, ch}); });
    connect(c, &AdsController::fahrenheitChanged, this,
            [this](bool f) { record("fahrenheitChanged", {f}); });
    connect(c, &AdsController::event_Log_Points_write_changed, this,
            [this](int n) { record("event_Log_Points_write_changed", {n}); });
}
