/*
 * Sends ADS read, write and read-write requests over one TCP connection and blocks until the
 * matching reply arrives or the wait fails. portOpen must come first, as it reserves the port
 * number that marks this client as the source of its frames. Each request builds a payload and
 * gives it to transact, which connects when needed, sends the frame and lets awaitReply collect
 * the answer for decoding. A failed connect, send or receive marks the client dead, and it then
 * refuses requests until portOpen is called again.
 */
#include "controller/adsclient.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkInterface>

#include <bitset>
#include <cstring>

namespace {

constexpr quint16 FirstPort = 30000;
constexpr int PortCount = 128;

// AMS port numbers are unique within the process, as a local router would hand them out.
QMutex portMutex;
std::bitset<PortCount> portsInUse;

// Returns the lowest free number from 30000 to 30127, or 0 when all 128 are taken. AdsClient also
// uses 0 in m_port to mean that no port is open.
quint16 allocatePort()
{
    QMutexLocker lock(&portMutex);
    for (int i = 0; i < PortCount; ++i) {
        if (!portsInUse.test(size_t(i))) {
            portsInUse.set(size_t(i));
            return quint16(FirstPort + i);
        }
    }
    return 0;
}

void releasePort(quint16 port)
{
    QMutexLocker lock(&portMutex);
    // The range check keeps foreign numbers away from the bitset, whose reset throws on a bad
    // index; 30005 clears bit 5.
    if (port >= FirstPort && port < FirstPort + PortCount)
        portsInUse.reset(size_t(port - FirstPort));
}

std::array<quint8, 6> netIdFromIpv4(quint32 ip)
{
    // Highest byte first, then the fixed ending 1, 1: 0x01020304 gives 1, 2, 3, 4, 1, 1.
    return {quint8(ip >> 24), quint8(ip >> 16), quint8(ip >> 8), quint8(ip), 1, 1};
}

// Takes the first IPv4 address on an interface that is up, running and not loopback, so with
// several networks the enumeration order decides. Loopback is the fallback when none qualifies.
quint32 machineIpv4()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        const auto entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toIPv4Address();
        }
    }
    return QHostAddress(QHostAddress::LocalHost).toIPv4Address();
}

} // namespace

AdsClient::AdsClient() = default;

AdsClient::~AdsClient()
{
    portClose();
}

quint16 AdsClient::portOpen()
{
    // Reopening first gives back the old number and drops the connection, so it also leads out of
    // the dead state.
    if (m_port != 0)
        portClose();
    m_port = allocatePort();
    m_dead = false;
    return m_port;
}

quint32 AdsClient::portClose()
{
    if (m_port == 0)
        return Ams::ErrorPortNotOpen;
    // The connection goes before the number, so another client cannot be given a number that is
    // still in use on this socket.
    dropSocket();
    releasePort(m_port);
    m_port = 0;
    m_dead = false;
    return 0;
}

quint32 AdsClient::getLocalAddress(AmsAddress *address) const
{
    if (address == nullptr)
        return Ams::ErrorInvalidParameter;
    if (m_port == 0)
        return Ams::ErrorPortNotOpen;
    // While connected, this is the address the socket really uses, as in the frames transact
    // sends. Before that it is chosen from the interfaces, so the answer can change after the
    // first request.
    address->netId = netIdFromIpv4(m_socket.isOpen() ? m_socket.localIpv4() : machineIpv4());
    address->port = m_port;
    return 0;
}

quint32 AdsClient::syncReadReq(const AmsAddress &target, quint32 indexGroup,
                               quint32 indexOffset, quint32 length, void *buffer,
                               quint32 *bytesRead)
{
    // Cleared before any check, so the count reads 0 on each error return.
    if (bytesRead)
        *bytesRead = 0;
    if (buffer == nullptr && length > 0)
        return Ams::ErrorInvalidParameter;
    Ams::Frame frame;
    const quint32 error = transact(target, Ams::CommandRead,
                                   Ams::readPayload(indexGroup, indexOffset, length), frame);
    if (error != 0)
        return error;
    const Ams::Reply reply = Ams::decodeDataReply(frame, length);
    if (reply.error != 0)
        return reply.error;
    // A zero-length read may come with a null buffer, which must not reach memcpy.
    if (reply.length > 0)
        std::memcpy(buffer, reply.data, reply.length);
    if (bytesRead)
        *bytesRead = reply.length;
    return 0;
}

quint32 AdsClient::syncWriteReq(const AmsAddress &target, quint32 indexGroup,
                                quint32 indexOffset, quint32 length, const void *data)
{
    if (data == nullptr && length > 0)
        return Ams::ErrorInvalidParameter;
    Ams::Frame frame;
    const quint32 error = transact(target, Ams::CommandWrite,
                                   Ams::writePayload(indexGroup, indexOffset, data, length),
                                   frame);
    // A transport error wins; the far end's own result is decoded only when a reply arrived.
    return error != 0 ? error : Ams::decodeResultReply(frame);
}

quint32 AdsClient::syncReadWriteReq(const AmsAddress &target, quint32 indexGroup,
                                    quint32 indexOffset, quint32 readLength, void *readBuffer,
                                    quint32 writeLength, const void *writeData,
                                    quint32 *bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if ((readBuffer == nullptr && readLength > 0) || (writeData == nullptr && writeLength > 0))
        return Ams::ErrorInvalidParameter;
    Ams::Frame frame;
    const QByteArray payload = Ams::readWritePayload(indexGroup, indexOffset, readLength,
                                                     writeData, writeLength);
    const quint32 error = transact(target, Ams::CommandReadWrite, payload, frame);
    if (error != 0)
        return error;
    const Ams::Reply reply = Ams::decodeDataReply(frame, readLength);
    if (reply.error != 0)
        return reply.error;
    if (reply.length > 0)
        std::memcpy(readBuffer, reply.data, reply.length);
    if (bytesRead)
        *bytesRead = reply.length;
    return 0;
}

quint32 AdsClient::transact(const AmsAddress &target, quint16 command,
                            const QByteArray &payload, Ams::Frame &reply)
{
    // A dead client answers like a closed one although it still holds its port number.
    if (m_port == 0 || m_dead)
        return Ams::ErrorPortNotOpen;
    const quint32 error = ensureConnected(target);
    if (error != 0)
        return error;
    Ams::Header header;
    header.target = target;
    // The local address is known only once ensureConnected has succeeded, so the header is filled
    // after it.
    header.source.netId = netIdFromIpv4(m_socket.localIpv4());
    header.source.port = m_port;
    header.command = command;
    header.stateFlags = Ams::StateRequest;
    header.invokeId = nextInvokeId();
    const QByteArray frame = Ams::buildFrame(header, payload);
    switch (m_socket.sendAll(frame.constData(), size_t(frame.size()), m_timeoutMs)) {
    case AmsSocket::Result::Ok:
        break;
    case AmsSocket::Result::Timeout:
        return markDead(Ams::ErrorTimeout);
    default:
        return markDead(Ams::ErrorPortNotOpen);
    }
    return awaitReply(command, header.invokeId, reply);
}

quint32 AdsClient::ensureConnected(const AmsAddress &target)
{
    // Only the first four net id bytes select the connection. Targets that differ in the last two
    // bytes or in the port share one socket.
    const std::array<quint8, 4> peer{target.netId[0], target.netId[1], target.netId[2],
                                     target.netId[3]};
    if (m_socket.isOpen() && peer == m_peer)
        return 0;
    dropSocket();
    m_peer = peer;
    // Those four bytes are used as the IPv4 address to connect to, so a target's net id must begin
    // with its machine's address.
    const quint32 ip = (quint32(peer[0]) << 24) | (quint32(peer[1]) << 16)
        | (quint32(peer[2]) << 8) | quint32(peer[3]);
    switch (m_socket.connectTo(ip, TcpPort, m_connectTimeoutMs)) {
    case AmsSocket::Result::Ok:
        return 0;
    case AmsSocket::Result::Timeout:
        return markDead(Ams::ErrorTimeout);
    default:
        return markDead(Ams::ErrorPortNotOpen);
    }
}

quint32 AdsClient::awaitReply(quint16 command, quint32 invokeId, Ams::Frame &reply)
{
    // One deadline covers the whole wait, so a reply arriving in pieces cannot stretch it with
    // each piece.
    const QDeadlineTimer deadline(m_timeoutMs);
    // The first wait uses the full timeout, which the socket already has set; only the
    // rare reply that comes in pieces pays for setting the remaining time.
    int waitMs = m_timeoutMs;
    for (;;) {
        Ams::Frame frame;
        AmsFrameParser::Status status;
        // Buffered frames are used up before the socket is read again, because one receive can
        // bring several.
        while ((status = m_parser.next(frame)) == AmsFrameParser::Status::Frame) {
            // Requests from the far end (notifications) and replies nobody waits for any
            // more are dropped; a reply to this request under another command is garbage.
            if (!(frame.header.stateFlags & Ams::StateResponse)
                || frame.header.invokeId != invokeId)
                continue;
            // The stream is still in step here, so the request fails but the connection stays
            // open.
            if (!Ams::isReplyTo(frame.header, command, invokeId))
                return Ams::ErrorInvalidResponse;
            reply = std::move(frame);
            return 0;
        }
        // Once the parser reports a broken stream, later frame boundaries cannot be relied on, so
        // the connection is given up.
        if (status == AmsFrameParser::Status::Broken)
            return markDead(Ams::ErrorInvalidResponse);
        // Without this test, a steady flow of dropped frames could keep the loop running past the
        // timeout.
        if (deadline.hasExpired())
            return markDead(Ams::ErrorTimeout);
        size_t received = 0;
        switch (m_socket.receive(m_receiveBuffer.data(), m_receiveBuffer.size(), &received,
                                 waitMs)) {
        case AmsSocket::Result::Ok:
            m_parser.append(m_receiveBuffer.data(), qsizetype(received));
            break;
        case AmsSocket::Result::Timeout:
            return markDead(Ams::ErrorTimeout);
        default:
            return markDead(Ams::ErrorPortNotOpen);
        }
        // With a timeout of 2000 ms and 1500 ms gone, the next wait is 500 ms. The floor of 1
        // avoids passing 0, and the deadline test above ends the loop.
        waitMs = int(qMax<qint64>(1, deadline.remainingTime()));
    }
}

// Hands the error back so that callers can mark and return in one statement. The port number stays
// reserved until portClose.
quint32 AdsClient::markDead(quint32 error)
{
    m_dead = true;
    dropSocket();
    return error;
}

void AdsClient::dropSocket()
{
    m_socket.close();
    // Leftover bytes of a partial frame would otherwise be read as the start of the next
    // connection's data.
    m_parser.reset();
}

quint32 AdsClient::nextInvokeId()
{
    // Skips 0 when the counter wraps, so 1 follows the highest value.
    if (++m_invokeId == 0)
        ++m_invokeId;
    return m_invokeId;
}
