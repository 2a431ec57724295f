/*
 * Runs a minimal AMS peer in a second process and manages that process from the parent. start()
 * launches this same executable with the child option, an address and a port; in the child,
 * runIfChild() hands over to serve(), which binds, prints the bound port and answers one
 * connection until it ends. That printed line is all the two processes exchange over the pipe, and
 * as it comes after listen(), the parent can connect as soon as it has read it. An object holds at
 * most one child, because start() stops the previous one first.
 */
#include "bench/support/bareresponder.h"

#include "bench/support/baretcp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char *const ChildOption = "--bare-responder";
constexpr int ProcessTimeoutMs = 10000;

} // namespace

BareResponder::~BareResponder()
{
    stop();
}

bool BareResponder::runIfChild(int argc, char *argv[], int *exitCode)
{
    // All three arguments must be there, as argv[2] and argv[3] are read next. An ordinary run
    // leaves *exitCode untouched.
    if (argc < 4 || std::strcmp(argv[1], ChildOption) != 0)
        return false;
    *exitCode = serve(argv[2], quint16(std::atoi(argv[3])));
    return true;
}

quint16 BareResponder::start(const QString &ipv4, quint16 port)
{
    stop();
    m_process.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(ChildOption), ipv4, QString::number(port)});
    // The child's first line is the port it listens on.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ProcessTimeoutMs) {
        // Waits for a whole line, so a port number that arrives in two pieces is not parsed half.
        // Text that is no port number gives 0, the same as a failure.
        if (m_process.canReadLine())
            return QString::fromUtf8(m_process.readLine()).trimmed().toUShort();
        if (m_process.state() == QProcess::NotRunning)
            return 0;
        // Takes in the child's output without needing an event loop.
        m_process.waitForReadyRead(100);
    }
    // After a timeout the child may still be running; the next start() or the destructor ends it.
    return 0;
}

int BareResponder::startOnLoopback(quint16 port)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int octet = QRandomGenerator::global()->bounded(2, 255);
        if (start(QStringLiteral("127.0.0.%1").arg(octet), port) != 0)
            return octet;
    }
    return 0;
}

void BareResponder::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(ProcessTimeoutMs))
        m_process.kill();
    // Collects a child that had to be killed; after a normal exit it returns at once.
    m_process.waitForFinished(ProcessTimeoutMs);
}

int BareResponder::serve(const char *ipv4, quint16 port)
{
    using namespace BareTcp;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0)
        return 3;
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    // getsockname() must follow bind(): it overwrites address with the port really bound, which is
    // the one to print when port 0 was asked for.
    if (::inet_pton(AF_INET, ipv4, &address.sin_addr) != 1
        || ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(listener);
        return 3;
    }
    std::printf("%u\n", unsigned(ntohs(address.sin_port)));
    // Stdout is a pipe here and so fully buffered: without the flush the port would stay in the
    // buffer while accept() blocks, and the parent would time out.
    std::fflush(stdout);
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) {
        ::close(listener);
        return 2;
    }
    setNoDelay(fd);
    constexpr quint32 MaxLength = 65536;
    std::vector<char> request(AmsHeaderBytes + MaxLength);
    std::vector<char> reply(AmsHeaderBytes + 8 + MaxLength, '\0');
    while (receiveAll(fd, request.data(), 6)) {
        const quint32 amsLength = u32At(request.data() + 2);
        // The length counts what follows the first 6 bytes: at least the 32-byte AMS header, and
        // at most what the request buffer holds.
        if (amsLength < 32 || amsLength > MaxLength
            || !receiveAll(fd, request.data() + 6, amsLength))
            break;
        const char *ams = request.data() + 6;
        const char *payload = request.data() + AmsHeaderBytes;
        const quint16 command = quint16(u32At(ams + 16) & 0xFFFF);
        quint32 data = 0;
        quint32 replyLength = 4;
        // Read and ReadWrite carry the length they want back at the same place.
        if ((command == 2 || command == 9) && amsLength >= 32 + 12) {
            // Capped to the room in the reply buffer. A Read of 100 bytes gives replyLength 108, a
            // length field of 140 and 146 bytes sent.
            data = std::min(u32At(payload + 8), MaxLength);
            replyLength = 8 + data;
        }
        char *out = reply.data();
        std::memcpy(out + 6, ams + 8, 8);   // target <- the request's source
        std::memcpy(out + 14, ams, 8);      // source <- the request's target
        std::memcpy(out + 22, ams + 16, 2); // command id
        out[24] = 0x05;                     // state flags: response, ADS command
        out[25] = 0;
        putU32(out + 2, 32 + replyLength);
        putU32(out + 26, replyLength);
        std::memcpy(out + 34, ams + 28, 4); // invoke id
        putU32(out + AmsHeaderBytes, 0);
        // Written for other commands too, but there it lies just past the 42 bytes that are sent.
        putU32(out + AmsHeaderBytes + 4, data);
        if (!sendAll(fd, out, AmsHeaderBytes + replyLength))
            break;
    }
    ::close(fd);
    ::close(listener);
    return 0;
}
