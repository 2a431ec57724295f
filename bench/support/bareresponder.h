#pragma once

#include <QProcess>
#include <QString>

// The bare peer: this program started again as a child process that answers each AMS request
// frame with a reply of the shape the controller would send (zeros for data) and does
// nothing else, from a blocking loop on POSIX sockets. The child stops with the object.
class BareResponder
{
public:
    BareResponder() = default;
    ~BareResponder();
    BareResponder(const BareResponder &) = delete;
    BareResponder &operator=(const BareResponder &) = delete;

    // Call first in main(): true when this process was started as the responder; it has
    // then served its one client and *exitCode is what main() returns.
    static bool runIfChild(int argc, char *argv[], int *exitCode);

    // Starts the child listening on ipv4:port (0: a free port); the port it listens on, or 0.
    quint16 start(const QString &ipv4, quint16 port = 0);
    // Starts the child on 127.0.0.N:port for a random N (for the port where an ADS client
    // looks for a controller); N, or 0 when no address could be had.
    int startOnLoopback(quint16 port);

private:
    static int serve(const char *ipv4, quint16 port);
    void stop();

    QProcess m_process;
};
