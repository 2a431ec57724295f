#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariant>

#include <functional>

#include "controller/adscontroller.h"

// One signal as it reached the test thread.
struct SignalRecord
{
    QString name;
    QVariantList args;
};

// Runs an AdsController in its own QThread as the station does, and records every signal it
// emits, in order, in the test thread (so every signal crosses threads queued, as in the
// station).
class ControllerRig : public QObject
{
    Q_OBJECT
public:
    ControllerRig(int channels, int tcCount);
    ~ControllerRig() override;

    AdsController *controller() const { return m_controller; }
    // Runs f in the controller thread and waits for it.
    void run(const std::function<void()> &f);
    void open(const QString &address);
    void close();

    const QList<SignalRecord> &records() const { return m_records; }
    void clearRecords() { m_records.clear(); }
    int count(const QString &name) const;
    int indexOf(const QString &name, int from = 0) const;
    QList<SignalRecord> named(const QString &name) const;
    // Processes events until `name` has been recorded `count` times; false on timeout.
    bool waitFor(const QString &name, int count, int timeoutMs);
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs);

private:
    void record(const QString &name, const QVariantList &args = {});
    void connectSignals();

    QThread m_thread;
    AdsController *m_controller = nullptr;
    QList<SignalRecord> m_records;
};
