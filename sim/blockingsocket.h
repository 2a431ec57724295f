#pragma once

#include <QtGlobal>

// A connected TCP socket driven by blocking calls from the one thread that serves it: a
// request costs one receive and one send, with no event loop in between. The platform's
// socket calls live in blockingsocket_<platform>.cpp.
class BlockingSocket
{
public:
    // Takes the descriptor over (it is closed by the destructor) and makes it blocking, with
    // Nagle off so that every reply, and every byte of a deliberately split one, leaves at once.
    explicit BlockingSocket(qintptr descriptor);
    ~BlockingSocket();
    BlockingSocket(const BlockingSocket &) = delete;
    BlockingSocket &operator=(const BlockingSocket &) = delete;

    // Bytes received (at most size), 0 once the peer has closed or after shutdown(), -1 on
    // an error.
    int receive(char *buffer, int size);
    // False when the connection is gone (never raises SIGPIPE).
    bool sendAll(const char *data, int size);
    // Safe from any thread while another blocks in receive() or sendAll(): both return at
    // once, failing, and the peer sees the connection close.
    void shutdown();

private:
    qintptr m_descriptor;
};
