#pragma once

#include <QtGlobal>

#include <cstddef>

// A plain, blocking IPv4 TCP client socket with deadlines, as the AMS/TCP client needs it.
//
// Not a QTcpSocket: every request of a polling cycle waits for its reply, and QTcpSocket adds
// a poll, a FIONREAD and event-dispatcher wake-ups to each such round trip. Here a request
// is one send and, usually, one receive call, as between two bare sockets.
class AmsSocket
{
public:
    enum class Result { Ok, Timeout, Closed, Failed };

    AmsSocket() = default;
    ~AmsSocket();
    AmsSocket(const AmsSocket &) = delete;
    AmsSocket &operator=(const AmsSocket &) = delete;

    // Connects to ipv4:port (host byte order) within timeoutMs and sets TCP_NODELAY.
    Result connectTo(quint32 ipv4, quint16 port, int timeoutMs);
    void close();
    bool isOpen() const;
    // The local IPv4 address of the connection (host byte order); 0 when not connected.
    quint32 localIpv4() const { return m_localIpv4; }

    // Sends every byte or fails; waits at most timeoutMs for room in the send buffer.
    Result sendAll(const char *data, size_t size, int timeoutMs);
    // Waits at most timeoutMs for data and receives what has arrived (at most capacity
    // bytes) into buffer; *received is the count.
    Result receive(char *buffer, size_t capacity, size_t *received, int timeoutMs);

private:
    bool setTimeout(int option, int timeoutMs, int *current);

    qintptr m_fd = -1;
    quint32 m_localIpv4 = 0;
    int m_receiveTimeoutMs = -1;
    int m_sendTimeoutMs = -1;
};
