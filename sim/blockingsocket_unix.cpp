/*
 * Wraps POSIX socket calls so that a caller sees only finished transfers, end of stream or
 * failure; signal interruptions and partial sends are dealt with inside the loops.
 */
#include "sim/blockingsocket.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0 // platforms without it use SO_NOSIGPIPE, set below
#endif

BlockingSocket::BlockingSocket(qintptr descriptor) : m_descriptor(descriptor)
{
    const int fd = int(m_descriptor);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
#ifdef SO_NOSIGPIPE
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
}

BlockingSocket::~BlockingSocket()
{
    ::close(int(m_descriptor));
}

int BlockingSocket::receive(char *buffer, int size)
{
    for (;;) {
        const ssize_t n = ::recv(int(m_descriptor), buffer, size_t(size), 0);
        // A signal arriving mid-wait is no error, so only EINTR repeats the call; 0 passes through
        // as end of stream.
        if (n >= 0 || errno != EINTR)
            return int(n);
    }
}

bool BlockingSocket::sendAll(const char *data, int size)
{
    while (size > 0) {
        const ssize_t n = ::send(int(m_descriptor), data, size_t(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // The kernel may take only part: of 1000 bytes with 600 accepted, the next round sends 400
        // from offset 600.
        data += n;
        size -= int(n);
    }
    return true;
}

// The descriptor stays open until the destructor, so its number cannot be reused while another
// thread still blocks on it.
void BlockingSocket::shutdown()
{
    ::shutdown(int(m_descriptor), SHUT_RDWR);
}
