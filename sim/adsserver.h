#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <mutex>

class AdsListener;
class AdsSession;
class SymbolTable;

// The PLC's AMS/TCP endpoint: accepts ADS clients on port 48898 of one loopback address and
// holds what all their sessions share: the symbols, the injected failures and the request log.
//
// Each connection is served by a thread of its own (AdsSession). Everything the sessions
// share with the control channel and the PLC cycle, which run on the main thread, is guarded
// by one PLC lock, held for one request, one control command or one step of the PLC cycle:
// the symbols, the runtime and the state behind the functions below. Only listen() and
// setRefusing(), which touch nothing but the main thread's listener, go without it.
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

    AdsServer(SymbolTable *symbols, std::mutex *plcLock, const QHostAddress &address,
              QObject *parent = nullptr);
    // Closes every connection and waits for the serving threads.
    ~AdsServer() override;

    bool listen(QString *error);
    bool setRefusing(bool refusing, QString *error);
    std::mutex &lock() const { return *m_lock; }
    // Closes every connection now, even one whose thread is blocked in the socket.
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
    int openConnections() const;
    void setPeer(const Peer &peer) { m_peer = peer; }
    Peer peer() const { return m_peer; }

private:
    void acceptConnection(qintptr descriptor);
    void deleteClosedSessions();

    SymbolTable *m_symbols;
    std::mutex *m_lock;
    QHostAddress m_address;
    QByteArray m_netId;
    AdsListener *m_tcp = nullptr;
    QVector<AdsSession *> m_sessions; // the main thread's; closed ones until the next accept
    quint32 m_nextHandle = 0x10000001;
    bool m_stalled = false;
    int m_answerBeforeStall = -1; // -1: no "stall after" pending
    QHash<QString, QHash<int, quint32>> m_failures; // lower-case name -> access -> code
    Malform m_malform = Malform::None;
    QStringList m_log;
    Counters m_counters;
    Peer m_peer;
};
