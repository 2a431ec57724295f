#pragma once

#include <QtGlobal>

#include "controller/amsaddress.h"
#include "controller/amsframe.h"
#include "controller/amssocket.h"

// A blocking AMS/TCP client for one AMS port: the station's stand-in for the ADS library's
// synchronous calls. It speaks straight to the controller's own router on TCP 48898 at the
// IPv4 address held in NetId bytes 0 to 3, connecting on the first request.
//
// Use it from one thread only. Every call returns 0 or an ADS error code; the client's own
// codes are Ams::ErrorTimeout, Ams::ErrorPortNotOpen, Ams::ErrorInvalidResponse and
// Ams::ErrorInvalidParameter.
//
// Once the link fails (connect failure, timeout, socket closed, a frame that cannot be
// trusted) the client is dead: every later request fails at once with
// Ams::ErrorPortNotOpen until portOpen() is called again. A well-framed reply that does not
// fit its request (another command under our invoke id, a data length beyond what was asked
// or what the frame carries) fails only that request, with Ams::ErrorInvalidResponse.
class AdsClient
{
public:
    static constexpr quint16 TcpPort = 48898;
    static constexpr int DefaultTimeoutMs = 5000;
    static constexpr int DefaultConnectTimeoutMs = 5000;

    AdsClient();
    ~AdsClient();
    AdsClient(const AdsClient &) = delete;
    AdsClient &operator=(const AdsClient &) = delete;

    // Opens an AMS port (numbers from 30000 upward, unique within the process) and returns
    // its number; 0 when none is free. A port this client had open is closed first.
    quint16 portOpen();
    quint32 portClose();
    quint16 port() const { return m_port; }

    // The local NetId and the open port. While connected the NetId is the socket's local
    // IPv4 address followed by .1.1; before that, the first running non-loopback IPv4
    // address of this machine (127.0.0.1 when there is none) followed by .1.1.
    quint32 getLocalAddress(AmsAddress *address) const;

    // Reads up to length bytes into buffer; *bytesRead (if given) receives the count the
    // controller sent, which may be less than length.
    quint32 syncReadReq(const AmsAddress &target, quint32 indexGroup, quint32 indexOffset,
                        quint32 length, void *buffer, quint32 *bytesRead = nullptr);
    quint32 syncWriteReq(const AmsAddress &target, quint32 indexGroup, quint32 indexOffset,
                         quint32 length, const void *data);
    quint32 syncReadWriteReq(const AmsAddress &target, quint32 indexGroup,
                             quint32 indexOffset, quint32 readLength, void *readBuffer,
                             quint32 writeLength, const void *writeData,
                             quint32 *bytesRead = nullptr);

    // A request that gets no reply in time fails with Ams::ErrorTimeout. A controller that
    // stops answering must not hold the calling thread for longer than this per request,
    // and never again once the link is marked dead.
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    int timeout() const { return m_timeoutMs; }
    void setConnectTimeout(int milliseconds) { m_connectTimeoutMs = milliseconds; }
    int connectTimeout() const { return m_connectTimeoutMs; }

    // False once the link has failed, until the next portOpen().
    bool isAlive() const { return m_port != 0 && !m_dead; }

private:
    quint32 transact(const AmsAddress &target, quint16 command, const QByteArray &payload,
                     Ams::Frame &reply);
    quint32 ensureConnected(const AmsAddress &target);
    quint32 awaitReply(quint16 command, quint32 invokeId, Ams::Frame &reply);
    quint32 markDead(quint32 error);
    void dropSocket();
    quint32 nextInvokeId();

    AmsSocket m_socket;
    AmsFrameParser m_parser;
    std::array<char, 16384> m_receiveBuffer;
    std::array<quint8, 4> m_peer{};
    quint16 m_port = 0;
    bool m_dead = false;
    quint32 m_invokeId = 0;
    int m_timeoutMs = DefaultTimeoutMs;
    int m_connectTimeoutMs = DefaultConnectTimeoutMs;
};
