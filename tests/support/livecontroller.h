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

    // The argument as its own type; a default value when there is no such argument.
    template <typename T>
    T arg(int index) const
    {
        return args.value(index).value<T>();
    }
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

    // For the next start: the request and connect timeout of the link (scaled as every wait
    // here is), short where a test waits for failures; 0 keeps the controller's own.
    void setRequestTimeout(int milliseconds) { m_requestTimeout = milliseconds; }

    // Starts the simulator and the controller and waits for the first dataReady.
    bool start(QString *why);
    // Starts the simulator and the controller thread without connecting, and waits until
    // the controller is initialized.
    bool startIdle(QString *why);
    // Opens the link and waits for the next dataReady.
    bool connectAndWait(QString *why);
    // Points the controller at the address and opens the link, without waiting.
    void open(const QString &address);
    // Closes the link, without waiting.
    void close();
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
    // The position of the first `name` recorded at or after `from`; -1 when there is none.
    int indexOf(const QString &name, int from = 0) const;
    QList<SignalRecord> named(const QString &name) const;
    // The argument at `index` of every `name` recorded, in order, as its own type.
    template <typename T>
    QList<T> values(const QString &name, int index) const
    {
        QList<T> list;
        for (const SignalRecord &r : m_records) {
            if (r.name == name)
                list.append(r.arg<T>(index));
        }
        return list;
    }
    // Processes events until `name` has been recorded `n` times in all; false on timeout.
    bool waitFor(const QString &name, int n = 1, int timeoutMs = 10000);
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);

    // The simulator's request-log lines that start with the verb and contain the text.
    QStringList logLines(const QString &verb, const QString &contains = QString());

private:
    bool shortenTimeouts(QString *why);
    void watchSignals();
    template <typename... Args>
    void watch(const char *name, void (AdsController::*signal)(Args...));

    PlcSim m_sim;
    int m_channels;
    int m_tcCount;
    int m_requestTimeout = 0;
    QThread m_thread;
    AdsController *m_controller = nullptr;
    QList<SignalRecord> m_records;
};
