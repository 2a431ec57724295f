#include "sim/adsserver.h"

#include "sim/adslistener.h"
#include "sim/adssession.h"

#include <system_error>

namespace {

// A station polling for hours with nobody clearing the log must not eat the memory.
constexpr int MaxLogLines = 200000;
constexpr quint16 CommandRead = 2;

} // namespace

AdsServer::AdsServer(SymbolTable *symbols, std::mutex *plcLock, const QHostAddress &address,
                     QObject *parent)
    : QObject(parent), m_symbols(symbols), m_lock(plcLock), m_address(address)
{
    const quint32 ip = address.toIPv4Address();
    m_netId.append(char(ip >> 24)).append(char(ip >> 16)).append(char(ip >> 8)).append(char(ip));
    m_netId.append(char(1)).append(char(1));
}

AdsServer::~AdsServer()
{
    {
        const std::lock_guard<std::mutex> locker(*m_lock);
        dropConnections();
    }
    // A session still serving a request finishes it (the lock is free now) and then ends.
    qDeleteAll(m_sessions);
}

bool AdsServer::listen(QString *error)
{
    if (!m_tcp) {
        m_tcp = new AdsListener(this);
        connect(m_tcp, &AdsListener::connectionAccepted, this, &AdsServer::acceptConnection);
    }
    if (m_tcp->isListening())
        return true;
    if (m_tcp->listen(m_address, TcpPort))
        return true;
    if (error)
        *error = m_tcp->errorString();
    return false;
}

bool AdsServer::setRefusing(bool refusing, QString *error)
{
    if (!refusing)
        return listen(error);
    if (m_tcp)
        m_tcp->close();
    return true;
}

void AdsServer::dropConnections()
{
    for (AdsSession *session : qAsConst(m_sessions))
        session->close();
}

void AdsServer::acceptConnection(qintptr descriptor)
{
    deleteClosedSessions();
    const std::lock_guard<std::mutex> locker(*m_lock);
    ++m_counters.connections;
    try {
        m_sessions.append(new AdsSession(this, descriptor));
    } catch (const std::system_error &) {
        // Out of threads: the session's socket has closed the connection, as a full PLC would.
    }
}

// A closed session waits for the next connection (or the server's end) to be deleted: its
// thread is joined here, on the main thread and without the lock, which a thread cut off by
// "drop" may still be waiting for. Nothing crosses threads but that lock.
void AdsServer::deleteClosedSessions()
{
    QVector<AdsSession *> closed;
    {
        const std::lock_guard<std::mutex> locker(*m_lock);
        for (AdsSession *session : qAsConst(m_sessions)) {
            if (!session->isOpen())
                closed.append(session);
        }
    }
    for (AdsSession *session : qAsConst(closed)) {
        m_sessions.removeOne(session);
        delete session;
    }
}

void AdsServer::setStalled(bool stalled)
{
    m_stalled = stalled;
    m_answerBeforeStall = -1;
}

void AdsServer::stallAfter(int requests)
{
    m_stalled = false;
    m_answerBeforeStall = qMax(0, requests);
}

bool AdsServer::admitRequest()
{
    if (!m_stalled && m_answerBeforeStall == 0) {
        m_stalled = true;
        m_answerBeforeStall = -1;
    }
    if (m_stalled)
        return false;
    if (m_answerBeforeStall > 0)
        --m_answerBeforeStall;
    return true;
}

void AdsServer::setFailure(const QString &symbol, Access access, quint32 code)
{
    m_failures[symbol.toLower()][int(access)] = code;
}

void AdsServer::clearFailure(const QString &symbol)
{
    if (symbol == QLatin1String("*"))
        m_failures.clear();
    else
        m_failures.remove(symbol.toLower());
}

quint32 AdsServer::failure(const QString &symbol, Access access) const
{
    if (m_failures.isEmpty())
        return 0;
    return m_failures.value(symbol.toLower()).value(int(access), 0);
}

AdsServer::Malform AdsServer::takeMalform(quint16 command)
{
    // A short reply only makes sense as a Read reply, so it waits for the next Read.
    if (m_malform == Malform::Short && command != CommandRead)
        return Malform::None;
    const Malform kind = m_malform;
    m_malform = Malform::None;
    return kind;
}

void AdsServer::log(const QString &line)
{
    if (m_log.size() >= MaxLogLines)
        m_log.removeFirst();
    m_log.append(line);
}

int AdsServer::openHandles() const
{
    int count = 0;
    for (const AdsSession *session : m_sessions)
        count += session->handleCount();
    return count;
}

int AdsServer::openConnections() const
{
    int count = 0;
    for (const AdsSession *session : m_sessions)
        count += session->isOpen() ? 1 : 0;
    return count;
}
