#include "sim/blockingsocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

// Winsock is already started by Qt's network module, which accepted the connection.

BlockingSocket::BlockingSocket(qintptr descriptor) : m_descriptor(descriptor)
{
    const SOCKET s = SOCKET(m_descriptor);
    // An accepted socket inherits the listener's event selection and non-blocking mode.
    ::WSAEventSelect(s, nullptr, 0);
    u_long blocking = 0;
    ::ioctlsocket(s, FIONBIO, &blocking);
    const BOOL one = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&one), sizeof one);
}

BlockingSocket::~BlockingSocket()
{
    ::closesocket(SOCKET(m_descriptor));
}

int BlockingSocket::receive(char *buffer, int size)
{
    const int n = ::recv(SOCKET(m_descriptor), buffer, size, 0);
    return n == SOCKET_ERROR ? -1 : n;
}

bool BlockingSocket::sendAll(const char *data, int size)
{
    while (size > 0) {
        const int n = ::send(SOCKET(m_descriptor), data, size, 0);
        if (n == SOCKET_ERROR || n == 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

void BlockingSocket::shutdown()
{
    ::shutdown(SOCKET(m_descriptor), SD_BOTH);
}
