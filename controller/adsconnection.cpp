/*
 * Moves controller values by symbol name through one AdsClient. read() and write() first turn the
 * name into a handle, asking the controller once and using the cache afterwards, then transfer the
 * bytes through that handle. open() has to succeed first; close() gives the handles back while the
 * port is still open. A failed read or write adds the name to a set that has its own mutex.
 */
#include "controller/adsconnection.h"

#include <QMutexLocker>

#include <cstring>

#include "controller/adsclient.h"

namespace {

constexpr quint16 PlcPort = 851;
// In a lookup the symbol name is the write data and the handle comes back. The handle is then the
// index offset for value transfers, and the write data when it is released.
constexpr quint32 HandleByName = 0xF003;
constexpr quint32 ValueByHandle = 0xF005;
constexpr quint32 ReleaseHandle = 0xF006;
// Every string symbol is read through a buffer of this size; the last byte is forced to
// zero, so at most StringBufferSize - 1 bytes of text come back.
constexpr quint32 StringBufferSize = 1024;

} // namespace

AdsConnection::AdsConnection(QObject *parent)
    : QObject(parent), m_client(std::make_unique<AdsClient>())
{
}

AdsConnection::~AdsConnection()
{
    close();
}

bool AdsConnection::open(const QVector<quint8> &netId)
{
    if (m_connected)
        close();
    // This claims a local port only. The client connects on its first request, so open() can
    // return true for a controller that does not answer.
    if (m_client->portOpen() == 0)
        return false;
    if (m_client->getLocalAddress(&m_address) != 0)
        return false;
    // The list 1, 1, 5, 0, 168, 192 becomes 192.168.0.5.1.1. With fewer than six entries the
    // leading bytes stay those of the local address fetched above; entries past the sixth are
    // ignored.
    const int count = qMin(netId.size(), 6);
    for (int i = 0; i < count; ++i)
        m_address.netId[size_t(5 - i)] = netId.at(i);
    m_address.port = PlcPort;
    m_connected = true;
    // Handles of an earlier link mean nothing on this one.
    m_handles.clear();
    return true;
}

void AdsConnection::close()
{
    releaseHandles();
    m_client->portClose();
    m_connected = false;
}

bool AdsConnection::isConnected() const
{
    // Stays true when the client's link dies; that shows up as failing requests until close() or a
    // new open().
    return m_connected;
}

bool AdsConnection::getHandle(const QString &name, quint32 &handle)
{
    const auto cached = m_handles.constFind(name);
    if (cached != m_handles.constEnd()) {
        handle = cached.value();
        return true;
    }
    const QByteArray utf8 = name.toUtf8();
    quint32 value = 0;
    quint32 received = 0;
    const quint32 error = m_client->syncReadWriteReq(m_address, HandleByName, 0, sizeof value,
                                                     &value, quint32(utf8.size()),
                                                     utf8.constData(), &received);
    // Only a complete handle is cached, so a failed lookup is sent again on the next call.
    if (error != 0 || received != sizeof value)
        return false;
    handle = value;
    m_handles.insert(name, value);
    return true;
}

// A failed lookup and a failed transfer both record the name, while getHandle() called alone
// records nothing. If 80 of 1024 bytes arrive, bytes 80 to 1023 are zeroed, so the caller never
// sees old buffer content.
bool AdsConnection::read(const QString &name, void *buffer, quint32 length)
{
    quint32 handle = 0;
    quint32 received = 0;
    if (!getHandle(name, handle)
        || m_client->syncReadReq(m_address, ValueByHandle, handle, length, buffer, &received)
            != 0)
        return transferFailed(name);
    // The controller answers with the symbol's own size, which may be less than asked.
    if (received < length)
        std::memset(static_cast<char *>(buffer) + received, 0, length - received);
    return true;
}

bool AdsConnection::readString(const QString &name, QString &value)
{
    char buffer[StringBufferSize];
    if (!read(name, buffer, StringBufferSize))
        return false;
    buffer[StringBufferSize - 1] = '\0';
    value = QString::fromUtf8(buffer, int(std::strlen(buffer)));
    return true;
}

bool AdsConnection::write(const QString &name, const void *buffer, quint32 length)
{
    quint32 handle = 0;
    if (!getHandle(name, handle)
        || m_client->syncWriteReq(m_address, ValueByHandle, handle, length, buffer) != 0)
        return transferFailed(name);
    return true;
}

bool AdsConnection::writeString(const QString &name, const QString &value)
{
    QByteArray utf8 = value.toUtf8();
    // The terminator is counted in the size below, so "abc" is sent as 4 bytes and ends any longer
    // text the symbol held.
    utf8.append('\0');
    return write(name, utf8.constData(), quint32(utf8.size()));
}

void AdsConnection::releaseHandles()
{
    // On a dead link each release fails at once, so closing never stalls on a lost
    // controller however many handles are cached.
    for (const quint32 handle : qAsConst(m_handles))
        m_client->syncWriteReq(m_address, ReleaseHandle, 0, sizeof handle, &handle);
    m_handles.clear();
}

QStringList AdsConnection::failedNames() const
{
    QMutexLocker lock(&m_failedMutex);
    return QStringList(m_failed.cbegin(), m_failed.cend());
}

void AdsConnection::clearFailedNames()
{
    QMutexLocker lock(&m_failedMutex);
    m_failed.clear();
}

QString AdsConnection::netIdString() const
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(m_address.netId[0])
        .arg(m_address.netId[1])
        .arg(m_address.netId[2])
        .arg(m_address.netId[3]);
}

void AdsConnection::recordFailedName(const QString &name)
{
    QMutexLocker lock(&m_failedMutex);
    m_failed.insert(name);
}

void AdsConnection::setTimeouts(int requestMilliseconds, int connectMilliseconds)
{
    m_client->setTimeout(requestMilliseconds);
    m_client->setConnectTimeout(connectMilliseconds);
}

bool AdsConnection::transferFailed(const QString &name)
{
    recordFailedName(name);
    return false;
}
