#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <functional>

#include "controller/adscontroller.h"
#include "tests/support/plcsim.h"

// One signal of the controller as it reached the test thread.
struct SignalRecord
{
    QString name;
    QVariantList args;
};

// A controller on its own thread, as the station runs it, linked to a simulator of its own.
// Every signal of the controller crosses to the test thread queued and is recorded there in
// order, by name, with its arguments as variants.
class LiveController : public QObject
{
    Q_OBJECT
public:
    explicit LiveController(const QStringList &simArgs = {QStringLiteral("--channels"),
                                                          QStringLiteral("6")},
                            int channels = 6, int tcCount = 6);
    ~LiveController() override;

    // Starts the simulator and the controller and waits for the first dataReady.
    bool start(QString *why);
    // Starts the simulator and the controller thread without connecting.
    bool startIdle(QString *why);
    // Opens the link and waits for the next dataReady.
    bool connectAndWait(QString *why);
    // Closes the link (aborting a running recall first) and stops the controller thread.
    void stop();

    AdsController *controller() const { return m_controller; }
    PlcSim &sim() { return m_sim; }

    // Runs f in the controller thread behind everything queued so far, waits for it, then
    // delivers what it signalled to the test thread.
    bool run(const std::function<void()> &f = nullptr);
    bool settle() { return run(); }

    const QList<SignalRecord> &records() const { return m_records; }
    void clearRecords() { m_records.clear(); }
    int count(const QString &name) const;
    QList<SignalRecord> named(const QString &name) const;
    // Processes events until `name` has been recorded `n` times in all; false on timeout.
    bool waitFor(const QString &name, int n = 1, int timeoutMs = 10000);
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);

    // The simulator's request-log lines that start with the verb and contain the text.
    QStringList logLines(const QString &verb, const QString &contains = QString());

private:
    void watchSignals();
    template <typename... Args>
    void watch(const char *name, void (AdsController::*signal)(Args...));

    PlcSim m_sim;
    int m_channels;
    int m_tcCount;
    QThread m_thread;
    AdsController *m_controller = nullptr;
    QList<SignalRecord> m_records;
};
