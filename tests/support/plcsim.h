#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QProcess;
class QTcpSocket;

// Starts plc-sim (path from env PLC_SIM) on a free loopback address 127.0.0.N (N picked at
// random from 2..254, retried on bind failure), waits for the ready line, and drives its
// control channel. The simulator is stopped when the object goes.
class PlcSim
{
public:
    explicit PlcSim(const QStringList &extraArgs = {});
    ~PlcSim();
    PlcSim(const PlcSim &) = delete;
    PlcSim &operator=(const PlcSim &) = delete;

    bool start();                    // false (with a reason in lastError()) on failure
    void stop();
    QString address() const;         // "127.0.0.N"
    int lastOctet() const;           // N
    QString lastError() const;
    // Sends one control line; returns true on "ok". data receives the data lines,
    // error the text after "err ".
    bool command(const QString &line, QStringList *data = nullptr, QString *error = nullptr);
    bool set(const QString &symbol, const QString &value);
    QString get(const QString &symbol);
    QStringList log();               // the "log" data lines
    // The log lines of one request verb ("write", "read", ...) that contain a text.
    QStringList logLines(const QString &verb, const QString &contains = QString());
    void clearLog();
    QMap<QString, qint64> counters();

private:
    bool startOn(int octet, bool *addressTaken);
    bool connectControl();
    quint16 controlPort() const;

    QStringList m_extraArgs;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTcpSocket> m_control;
    int m_octet = 0;
    QString m_error;
};

// Scaled up (x4) when CI is set or under sanitizers, so slow builds do not fail on timing.
int testTimeout(int milliseconds);

// Runs the event loop until the condition holds; false when it did not within the (scaled)
// timeout.
bool pollUntil(const std::function<bool()> &condition, int timeoutMs = 10000);
