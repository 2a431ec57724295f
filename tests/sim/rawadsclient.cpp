/*
 * Builds AMS/TCP frames by hand, sends them over a blocking socket and cuts the replies back into
 * header fields. connectTo() has to come first: it creates the socket and derives the NetId that
 * frame() addresses. The command helpers all end in request(), which sends one frame and takes the
 * next reply in the stream without matching invoke ids. Bytes beyond that reply stay in m_buffer
 * for the next receive().
 */
#include "tests/sim/rawadsclient.h"

#include "tests/support/plcsim.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QStringList>
#include <QTcpSocket>
#include <QtEndian>

namespace {

constexpr quint16 AdsTcpPort = 48898;
constexpr quint16 PlcPort = 851;

// Does no bounds check: at + 4 must not exceed the size of b.
quint32 le32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 le16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

} // namespace

quint32 RawAdsClient::Reply::result() const
{
    // A payload too short for a result gives ~0u and not 0, so a missing result cannot pass for
    // success.
    return data.size() >= 4 ? le32(data, 0) : ~0u;
}

quint32 RawAdsClient::Reply::lengthField() const
{
    return data.size() >= 8 ? le32(data, 4) : ~0u;
}

QByteArray RawAdsClient::Reply::value() const
{
    return data.mid(8);
}

RawAdsClient::RawAdsClient() = default;
RawAdsClient::~RawAdsClient() = default;

QByteArray RawAdsClient::netId(const QString &dotted)
{
    QByteArray bytes;
    // "10.1.2.3.1.1" becomes the six bytes 0a 01 02 03 01 01; a part that is no number becomes 0.
    for (const QString &part : dotted.split(QLatin1Char('.')))
        bytes.append(char(part.toUInt()));
    return bytes;
}

QByteArray RawAdsClient::u32(quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    return QByteArray(raw, 4);
}

QByteArray RawAdsClient::u16(quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    return QByteArray(raw, 2);
}

bool RawAdsClient::connectTo(const QString &address)
{
    m_serverNetId = netId(address + QStringLiteral(".1.1"));
    m_nextInvoke = 1;
    m_buffer.clear();
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(QHostAddress(address), AdsTcpPort);
    return m_socket->waitForConnected(testTimeout(3000));
}

void RawAdsClient::close()
{
    m_socket.reset();
    m_buffer.clear();
}

bool RawAdsClient::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool RawAdsClient::waitForClose(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Waiting in short slices lets the socket notice a disconnect and keeps the timeout checked;
    // bytes that arrive meanwhile are kept for receive().
    while (isConnected() && clock.elapsed() < timeoutMs) {
        if (m_socket->waitForReadyRead(50))
            m_buffer += m_socket->readAll();
    }
    return !isConnected();
}

QByteArray RawAdsClient::frameTo(const QByteArray &target, quint16 targetPort, quint16 command,
                                 const QByteArray &data, quint32 invokeId) const
{
    // The length covers the 32-byte AMS header and the data but not this 6-byte prefix: an empty
    // payload gives 32 in a frame of 38 bytes.
    QByteArray f = u16(0) + u32(quint32(32 + data.size()));
    f += target + u16(targetPort) + sourceNetId + u16(SourcePort);
    f += u16(command) + u16(0x0004) + u32(quint32(data.size())) + u32(0) + u32(invokeId);
    return f + data;
}

QByteArray RawAdsClient::frame(quint16 command, const QByteArray &data, quint32 invokeId) const
{
    return frameTo(m_serverNetId, PlcPort, command, data, invokeId);
}

void RawAdsClient::sendRaw(const QByteArray &bytes)
{
    m_socket->write(bytes);
    m_socket->waitForBytesWritten(testTimeout(1000));
}

RawAdsClient::Reply RawAdsClient::receive(int timeoutMs)
{
    Reply reply;
    QElapsedTimer clock;
    clock.start();
    // A length the test cannot take is returned as a header alone, so that the caller can
    // look at the lie instead of waiting for bytes that will never come.
    // Bytes may already sit in the socket's buffer (waitForBytesWritten reads too), so take
    // them before waiting for more.
    for (;;) {
        if (m_socket)
            m_buffer += m_socket->readAll();
        // 38 bytes are prefix plus AMS header, the least needed to fill a Reply. A length field of
        // 40 then waits for 46 bytes in all.
        const bool complete = m_buffer.size() >= 38
                              && (le32(m_buffer, 2) >= 0x100000
                                  || quint32(m_buffer.size()) >= 6 + le32(m_buffer, 2));
        if (complete)
            break;
        // On a timeout received stays false, and a partial frame remains in m_buffer for a later
        // call to complete.
        if (clock.elapsed() >= timeoutMs || !m_socket)
            return reply;
        m_socket->waitForReadyRead(20);
    }
    reply.received = true;
    reply.amsLength = le32(m_buffer, 2);
    reply.target = m_buffer.mid(6, 6);
    reply.targetPort = le16(m_buffer, 12);
    reply.source = m_buffer.mid(14, 6);
    reply.sourcePort = le16(m_buffer, 20);
    reply.command = le16(m_buffer, 22);
    reply.flags = le16(m_buffer, 24);
    reply.dataLength = le32(m_buffer, 26);
    reply.amsError = le32(m_buffer, 30);
    reply.invokeId = le32(m_buffer, 34);
    const int total = reply.amsLength < 0x100000 ? int(6 + reply.amsLength) : 38;
    reply.data = m_buffer.mid(38, total - 38);
    // Only this frame is removed, since one read may have brought the start of the next reply too.
    m_buffer.remove(0, total);
    return reply;
}

RawAdsClient::Reply RawAdsClient::request(quint16 command, const QByteArray &data)
{
    const quint32 invoke = m_nextInvoke++;
    sendRaw(frame(command, data, invoke));
    return receive(testTimeout(3000));
}

RawAdsClient::Reply RawAdsClient::lookup(const QByteArray &name, quint32 readLength)
{
    // The name travels as the write part of a ReadWrite, and readLength limits what comes back: 4
    // bytes hold just the handle.
    return request(9, u32(0xF003) + u32(0) + u32(readLength) + u32(quint32(name.size())) + name);
}

quint32 RawAdsClient::handleOf(const QString &name)
{
    const Reply reply = lookup(name.toLatin1() + '\0');
    if (reply.result() != 0 || reply.value().size() != 4)
        return 0;
    return le32(reply.value(), 0);
}

RawAdsClient::Reply RawAdsClient::read(quint32 handle, quint32 length)
{
    return request(2, u32(0xF005) + u32(handle) + u32(length));
}

RawAdsClient::Reply RawAdsClient::write(quint32 handle, const QByteArray &value)
{
    return request(3, u32(0xF005) + u32(handle) + u32(quint32(value.size())) + value);
}

RawAdsClient::Reply RawAdsClient::release(quint32 handle)
{
    // The handle to release is the four bytes of written data, not the index offset as in read()
    // and write().
    return request(3, u32(0xF006) + u32(0) + u32(4) + u32(handle));
}
