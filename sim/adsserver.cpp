#include "sim/adsserver.h"

#include "sim/adssession.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A station polling for hours with nobody clearing the log must not eat the memory.
constexpr int MaxLogLines = 200000;
constexpr quint16 CommandRead = 2;

} // namespace

AdsServer::AdsServer(SymbolTable *symbols, const QHostAddress &address, QObject *parent)
    : QObject(parent), m_symbols(symbols), m_address(address)
{
    const quint32 ip = address.toIPv4Address();
    m_netId.append(char(ip >> 24)).append(char(ip >> 16)).append(char(ip >> 8)).append(char(ip));
    m_netId.append(char(1)).append(char(1));
}

AdsServer::~AdsServer()
{
    dropConnections();
}

bool AdsServer::listen(QString *error)
{
    if (!m_tcp) {
        m_tcp = new QTcpServer(this);
        connect(m_tcp, &QTcpServer::newConnection, this, &AdsServer::acceptConnections);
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
    const QVector<AdsSession *> sessions = m_sessions;
    m_sessions.clear();
    for (AdsSession *session : sessions)
        delete session;
}

void AdsServer::acceptConnections()
{
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
        ++m_counters.connections;
        auto *session = new AdsSession(this, socket);
        m_sessions.append(session);
        connect(session, &AdsSession::closed, this, [this, session] { forgetSession(session); });
    }
}

void AdsServer::forgetSession(AdsSession *session)
{
    if (m_sessions.removeOne(session))
        session->deleteLater();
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
