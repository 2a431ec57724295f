/*
 * Moves exact byte counts over a blocking socket and times Read round trips with them. readRound()
 * builds one request, then for each size patches the length, sends the frame and waits for the
 * full reply, so a single request is under way at a time. It needs a connected socket, such as the
 * one connectLoopback() returns.
 */
#include "bench/support/baretcp.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace BareTcp {

bool sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        // send() may take only part of the buffer, hence the loop.
        const ssize_t n = ::send(fd, data, size, 0);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool receiveAll(int fd, char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        // Zero means the peer closed; a frame cut short is a failure too, though part of data is
        // already overwritten.
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

void setNoDelay(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

quint32 u32At(const char *p)
{
    // Plain char may be signed, and a byte from 0x80 up would then spread ones over the higher
    // bytes. Bytes 2C 01 00 00 give 300.
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

void putU32(char *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

int connectLoopback(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    setNoDelay(fd);
    return fd;
}

double readRound(int fd, const std::vector<quint32> &sizes)
{
    if (sizes.empty())
        return -1;
    // A Read request frame as the link sends it; only the length differs between reads.
    std::vector<char> request(ReadRequestBytes, '\0');
    putU32(request.data() + 2, ReadRequestBytes - 6);
    request[6 + 16] = 2;
    request[6 + 18] = 4;
    putU32(request.data() + 6 + 20, 12);
    putU32(request.data() + AmsHeaderBytes, 0xF005);
    quint32 largest = 0;
    for (quint32 size : sizes)
        largest = qMax(largest, size);
    // Sized for the largest reply before the timer starts, so no allocation is measured.
    std::vector<char> reply(ReadReplyHeaderBytes + largest);
    QElapsedTimer timer;
    timer.start();
    for (quint32 size : sizes) {
        putU32(request.data() + AmsHeaderBytes + 8, size);
        if (!sendAll(fd, request.data(), request.size())
            || !receiveAll(fd, reply.data(), ReadReplyHeaderBytes + size))
            return -1;
    }
    // Nanoseconds to microseconds, then per read: 3,000,000 ns over 100 reads is 30.
    return double(timer.nsecsElapsed()) / 1000.0 / double(sizes.size());
}

} // namespace BareTcp
