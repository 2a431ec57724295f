/*
 * Wraps one blocking TCP connection over IPv4 with a time limit on connecting, sending and
 * receiving, behind a thin layer that evens out Winsock and BSD sockets. connectTo opens the
 * socket and must succeed before sendAll or receive can do anything but fail. Both of these set
 * their timeout on the socket through setTimeout, which remembers the last value to save system
 * calls. close releases the handle and clears that memory, and connectTo calls it first, so an
 * object can be reused for another connection.
 */
#include "controller/amssocket.h"

#include <QtGlobal>

#include <cerrno>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

// The few places where Winsock differs from BSD sockets.
namespace {

#ifdef Q_OS_WIN
using Handle = SOCKET;
constexpr Handle InvalidHandle = INVALID_SOCKET;
constexpr int SendFlags = 0;

bool startNetworking()
{
    // A static local runs WSAStartup once, even with several threads connecting. A failure is
    // remembered too, so later connects fail as well.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}
void closeHandle(Handle h) { closesocket(h); }
bool setBlocking(Handle h, bool blocking)
{
    // FIONBIO takes non-zero for non-blocking, hence the inversion.
    u_long nonBlocking = blocking ? 0 : 1;
    return ioctlsocket(h, FIONBIO, &nonBlocking) == 0;
}
bool connectPending() { return WSAGetLastError() == WSAEWOULDBLOCK; }
bool timedOut() { return WSAGetLastError() == WSAETIMEDOUT; }
int pollOne(Handle h, short events, int timeoutMs)
{
    WSAPOLLFD p{h, events, 0};
    return WSAPoll(&p, 1, timeoutMs);
}
bool setTimeoutOption(Handle h, int option, int timeoutMs)
{
    const DWORD value = DWORD(timeoutMs);
    return setsockopt(h, SOL_SOCKET, option, reinterpret_cast<const char *>(&value),
                      sizeof value) == 0;
}
#else
using Handle = int;
constexpr Handle InvalidHandle = -1;
// A peer that has gone must show up as an error, not as SIGPIPE killing the station.
#ifdef MSG_NOSIGNAL
constexpr int SendFlags = MSG_NOSIGNAL;
#else
constexpr int SendFlags = 0;
#endif

bool startNetworking() { return true; }
void closeHandle(Handle h) { ::close(h); }
bool setBlocking(Handle h, bool blocking)
{
    // The current flags are read first so that only O_NONBLOCK changes and the others survive.
    const int flags = fcntl(h, F_GETFL, 0);
    return flags >= 0
        && fcntl(h, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}
bool connectPending() { return errno == EINPROGRESS; }
// An expired SO_RCVTIMEO or SO_SNDTIMEO shows up as EAGAIN or EWOULDBLOCK here. This reads errno,
// so it must be called before anything else can overwrite it.
bool timedOut() { return errno == EAGAIN || errno == EWOULDBLOCK; }
int pollOne(Handle h, short events, int timeoutMs)
{
    pollfd p{h, events, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    return n;
}
bool setTimeoutOption(Handle h, int option, int timeoutMs)
{
    // The option takes seconds and microseconds here, where Winsock takes plain milliseconds: 2500
    // ms becomes 2 s and 500000 us.
    timeval value{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return setsockopt(h, SOL_SOCKET, option, &value, sizeof value) == 0;
}
#endif

Handle handle(qintptr fd) { return Handle(fd); }

} // namespace

AmsSocket::~AmsSocket()
{
    close();
}

// Takes ipv4 and port in host byte order. An earlier connection is dropped even if the new one
// fails, and every failure leaves the object closed.
AmsSocket::Result AmsSocket::connectTo(quint32 ipv4, quint16 port, int timeoutMs)
{
    close();
    if (!startNetworking())
        return Result::Failed;
    const Handle h = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (h == InvalidHandle)
        return Result::Failed;
    // Stored before the remaining steps so that close() can release the handle on each error path
    // below.
    m_fd = qintptr(h);
#ifdef SO_NOSIGPIPE
    const int one = 1;
    setsockopt(h, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(ipv4);
    address.sin_port = htons(port);
    // Connect without blocking so that an unreachable host costs timeoutMs, not the
    // system's minutes of SYN retries.
    if (!setBlocking(h, false)) {
        close();
        return Result::Failed;
    }
    if (::connect(h, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        if (!connectPending()) {
            close();
            return Result::Failed;
        }
        const int ready = pollOne(h, POLLOUT, timeoutMs);
        if (ready <= 0) {
            close();
            return ready == 0 ? Result::Timeout : Result::Failed;
        }
        // Being writable only means that the attempt has ended. SO_ERROR tells whether it
        // succeeded or, for instance, was refused.
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(h, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&error), &length) != 0
            || error != 0) {
            close();
            return Result::Failed;
        }
    }
    const int noDelay = 1;
    sockaddr_in local{};
    socklen_t localLength = sizeof local;
    // Blocking mode has to come back, because the send and receive timeouts rely on it: a
    // non-blocking recv without data would return at once and be reported as Timeout. TCP_NODELAY
    // sends small requests immediately instead of holding them back to be merged.
    if (!setBlocking(h, true)
        || setsockopt(h, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&noDelay),
                      sizeof noDelay) != 0
        || getsockname(h, reinterpret_cast<sockaddr *>(&local), &localLength) != 0) {
        close();
        return Result::Failed;
    }
    m_localIpv4 = ntohl(local.sin_addr.s_addr);
    return Result::Ok;
}

// Can be called repeatedly. The remembered timeouts go back to -1, a value setTimeout never
// stores, so the next socket gets its own options set on first use.
void AmsSocket::close()
{
    if (m_fd != -1)
        closeHandle(handle(m_fd));
    m_fd = -1;
    m_localIpv4 = 0;
    m_receiveTimeoutMs = -1;
    m_sendTimeoutMs = -1;
}

bool AmsSocket::isOpen() const
{
    return m_fd != -1;
}

// The timeout applies to each send call, not to the whole transfer. After Timeout or Failed, part
// of the data may already have gone out.
AmsSocket::Result AmsSocket::sendAll(const char *data, size_t size, int timeoutMs)
{
    if (m_fd == -1)
        return Result::Failed;
    if (!setTimeout(SO_SNDTIMEO, timeoutMs, &m_sendTimeoutMs))
        return Result::Failed;
    while (size > 0) {
        const auto n = ::send(handle(m_fd), data, int(size), SendFlags);
        if (n < 0) {
#ifndef Q_OS_WIN
            if (errno == EINTR)
                continue;
#endif
            return timedOut() ? Result::Timeout : Result::Failed;
        }
        // send may take fewer bytes than offered: if 30 of 50 go out, the next round offers the
        // remaining 20.
        data += n;
        size -= size_t(n);
    }
    return Result::Ok;
}

AmsSocket::Result AmsSocket::receive(char *buffer, size_t capacity, size_t *received,
                                     int timeoutMs)
{
    *received = 0;
    if (m_fd == -1)
        return Result::Failed;
    // A blocking receive with the socket's own timeout: one system call per reply in the
    // usual case, where poll-then-read would take two.
    if (!setTimeout(SO_RCVTIMEO, timeoutMs, &m_receiveTimeoutMs))
        return Result::Failed;
    // Returns with whatever has arrived, which may be part of a frame or several frames. capacity
    // must be above zero, since a recv of 0 bytes is taken as the peer having closed the
    // connection.
    for (;;) {
        const auto n = ::recv(handle(m_fd), buffer, int(capacity), 0);
        if (n > 0) {
            *received = size_t(n);
            return Result::Ok;
        }
        if (n == 0)
            return Result::Closed;
#ifndef Q_OS_WIN
        if (errno == EINTR)
            continue;
#endif
        return timedOut() ? Result::Timeout : Result::Failed;
    }
}

// current must be the remembered value belonging to option. It is updated only after the socket
// accepted the new value, so a failed attempt is tried again on the next call.
bool AmsSocket::setTimeout(int option, int timeoutMs, int *current)
{
    // A zero timeout would mean "wait for ever" to the socket.
    const int value = qMax(1, timeoutMs);
    if (*current == value)
        return true;
    if (!setTimeoutOption(handle(m_fd), option, value))
        return false;
    *current = value;
    return true;
}
