#pragma once

#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <mutex>

class AdsServer;
class PlcRuntime;
class QTcpServer;
class QTcpSocket;
class SymbolTable;

// The line-based control channel through which tests and users steer the simulated PLC:
// one request per line, answered by data lines and a final "ok" or "err <text>".
class ControlServer : public QObject
{
    Q_OBJECT
public:
    // Each command runs under plcLock, which the ADS sessions and the PLC cycle also take.
    ControlServer(SymbolTable *symbols, AdsServer *ads, PlcRuntime *runtime,
                  std::mutex *plcLock, QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port, QString *error);

signals:
    void quitRequested();

private:
    void acceptClient();
    void readLines(QTcpSocket *client);
    // Runs one request line and returns the reply's bytes.
    QByteArray answer(const QString &line, bool *ok);
    // Returns false with an error text; data lines go to *data.
    bool execute(const QString &line, QStringList *data, QString *error);
    bool setSymbol(const QString &rest, QString *error);
    bool getSymbol(const QString &name, QStringList *data, QString *error);
    bool fail(const QStringList &args, QString *error);
    bool stall(const QStringList &args, QString *error);
    bool refuse(const QStringList &args, QString *error);
    bool malform(const QStringList &args, QString *error);
    void counters(QStringList *data);
    void peer(QStringList *data);

    SymbolTable *m_symbols;
    AdsServer *m_ads;
    PlcRuntime *m_runtime;
    std::mutex *m_lock;
    QTcpServer *m_tcp;
};
