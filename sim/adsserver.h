#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QVector>

class AdsSession;
class QTcpServer;
class SymbolTable;

// The PLC's AMS/TCP endpoint: accepts ADS clients on port 48898 of one loopback address and
// holds what all their sessions share: the symbols, the injected failures and the request log.
class AdsServer : public QObject
{
    Q_OBJECT
public:
    enum class Access { Lookup, Read, Write };
    enum class Malform { None, Split, Merge, BadInvoke, BadLength, BadCmd, Short };

    struct Counters {
        qint64 connections = 0;
        qint64 requests = 0;
        qint64 lookups = 0;
        qint64 reads = 0;
        qint64 writes = 0;
        qint64 releases = 0;
        qint64 framesIn = 0;
        qint64 errors = 0;
    };

    struct Peer {
        QByteArray sourceNetId;
        quint16 sourcePort = 0;
        QByteArray targetNetId;
        quint16 targetPort = 0;
    };

    static constexpr quint16 TcpPort = 48898;
    static constexpr quint16 AmsPort = 851;

    AdsServer(SymbolTable *symbols, const QHostAddress &address, QObject *parent = nullptr);
    ~AdsServer() override;

    bool listen(QString *error);
    bool setRefusing(bool refusing, QString *error);
    void dropConnections();

    SymbolTable *symbols() const { return m_symbols; }
    QByteArray netId() const { return m_netId; }
    quint32 newHandle() { return m_nextHandle++; }

    // Stalling: admitRequest() says whether a request that just arrived gets served at all.
    void setStalled(bool stalled);
    void stallAfter(int requests);
    bool admitRequest();

    void setFailure(const QString &symbol, Access access, quint32 code);
    void clearFailure(const QString &symbol); // "*" clears all
    quint32 failure(const QString &symbol, Access access) const; // 0 when none

    void setMalform(Malform kind) { m_malform = kind; }
    Malform takeMalform(quint16 command);

    void log(const QString &line);
    QStringList logLines() const { return m_log; }
    void clearLog() { m_log.clear(); }

    Counters &counters() { return m_counters; }
    int openHandles() const;
    int openConnections() const { return m_sessions.size(); }
    void setPeer(const Peer &peer) { m_peer = peer; }
    Peer peer() const { return m_peer; }

private:
    void acceptConnections();
    void forgetSession(AdsSession *session);

    SymbolTable *m_symbols;
    QHostAddress m_address;
    QByteArray m_netId;
    QTcpServer *m_tcp = nullptr;
    QVector<AdsSession *> m_sessions;
    quint32 m_nextHandle = 0x10000001;
    bool m_stalled = false;
    int m_answerBeforeStall = -1; // -1: no "stall after" pending
    QHash<QString, QHash<int, quint32>> m_failures; // lower-case name -> access -> code
    Malform m_malform = Malform::None;
    QStringList m_log;
    Counters m_counters;
    Peer m_peer;
};
