// One steady-state polling cycle of 24 channels: AdsController in its own thread polls
// plc-sim (a separate process) over loopback. Reports requests per cycle, milliseconds per
// cycle without the 1000 ms pause, and the CPU time this process spends per cycle; the ratio
// compares the cycle time with as many bare request/response round trips of the same frame
// sizes to an echo child process.
//
// The cycle is timed between two passes of the same point of the cycle: after each pass the
// benchmark gives channel 23 a new name through the simulator's control channel, so the next
// cycle signals it again at the same position. The pause between cycles is a precise timer.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "controller/adscontroller.h"

namespace {

constexpr int Channels = 24;
constexpr int MeasuredCycles = 6; // even and odd cycles alike (faults every second cycle)
constexpr int PauseMs = 1000;
constexpr int ProcessTimeoutMs = 10000;
constexpr int ControlPort = 48900;
constexpr int BareRounds = 7;
constexpr int BareTripsPerRound = 500;
constexpr int AmsHeaderBytes = 38;
constexpr int ReadRequestBytes = AmsHeaderBytes + 12;
constexpr int ReadReplyHeaderBytes = AmsHeaderBytes + 8;

bool sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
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

// The bare peer: answers every request frame with a frame as long as an 8-byte Read reply.
int runEchoServer()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 2;
    std::printf("%u\n", unsigned(ntohs(address.sin_port)));
    std::fflush(stdout);
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0)
        return 2;
    setNoDelay(fd);
    std::vector<char> request(ReadRequestBytes);
    std::vector<char> reply(ReadReplyHeaderBytes + 8, '\0');
    while (receiveAll(fd, request.data(), request.size())) {
        if (!sendAll(fd, reply.data(), reply.size()))
            break;
    }
    ::close(fd);
    ::close(listener);
    return 0;
}

int connectBare(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return -1;
    setNoDelay(fd);
    return fd;
}

// Microseconds per round trip, or -1.
double bareRound(int fd)
{
    std::vector<char> request(ReadRequestBytes, '\0');
    std::vector<char> reply(ReadReplyHeaderBytes + 8);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < BareTripsPerRound; ++i) {
        if (!sendAll(fd, request.data(), request.size())
            || !receiveAll(fd, reply.data(), reply.size()))
            return -1;
    }
    return double(timer.nsecsElapsed()) / 1000.0 / BareTripsPerRound;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double cpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1000.0
           + (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1000.0;
}

QString simulatorPath()
{
    const QString fromEnvironment = qEnvironmentVariable("PLC_SIM");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../../sim/plc-sim"))
        .absoluteFilePath();
}

bool waitForLine(QProcess &process, const QString &prefix, QString *line)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ProcessTimeoutMs) {
        while (process.canReadLine()) {
            *line = QString::fromUtf8(process.readLine()).trimmed();
            if (line->startsWith(prefix))
                return true;
        }
        if (process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(100);
    }
    return false;
}

// Stops a child process however main() leaves.
struct ChildProcess
{
    QProcess process;
    ~ChildProcess()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(ProcessTimeoutMs))
            process.kill();
        process.waitForFinished(ProcessTimeoutMs);
    }
};

bool startSimulator(QProcess &sim, QString *address)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        *address = QStringLiteral("127.0.0.%1").arg(QRandomGenerator::global()->bounded(2, 255));
        sim.start(simulatorPath(), {QStringLiteral("--address"), *address,
                                    QStringLiteral("--channels"), QString::number(Channels)});
        QString line;
        if (waitForLine(sim, QStringLiteral("plc-sim ready"), &line))
            return true;
        sim.kill();
        sim.waitForFinished(ProcessTimeoutMs);
    }
    return false;
}

// One control line; the data lines before "ok", or false on "err" or silence.
bool control(QTcpSocket &socket, const QString &line, QStringList *data = nullptr)
{
    socket.write(line.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(ProcessTimeoutMs))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ProcessTimeoutMs) {
        while (socket.canReadLine()) {
            const QString reply = QString::fromUtf8(socket.readLine()).trimmed();
            if (reply == QLatin1String("ok"))
                return true;
            if (reply == QLatin1String("err") || reply.startsWith(QLatin1String("err ")))
                return false;
            if (data != nullptr)
                data->append(reply);
        }
        socket.waitForReadyRead(100);
    }
    return false;
}

qint64 requestsServed(QTcpSocket &socket)
{
    QStringList data;
    if (!control(socket, QStringLiteral("counters"), &data))
        return -1;
    for (const QString &line : data) {
        if (line.startsWith(QLatin1String("requests ")))
            return line.mid(9).toLongLong();
    }
    return -1;
}

int fail(const char *message)
{
    std::fprintf(stderr, "bench-polling: %s\n", message);
    return 1;
}

// Sleeps in the event loop (a tick wakes it), so the wait itself costs no CPU time.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QTimer tick;
    tick.start(20);
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--echo-server") == 0)
        return runEchoServer();

    QCoreApplication app(argc, argv);
    qRegisterMetaType<AdsController::Variable>();
    qRegisterMetaType<ChannelMode>();
    qRegisterMetaType<Recipe>();
    qRegisterMetaType<QVector<int>>();
    // The controller reads its settings file from the working directory.
    QTemporaryDir workDir;
    if (!workDir.isValid() || !QDir::setCurrent(workDir.path()))
        return fail("cannot make a working directory");

    ChildProcess sim;
    QString address;
    if (!startSimulator(sim.process, &address))
        return fail("cannot start plc-sim (set PLC_SIM)");
    QTcpSocket controlSocket;
    controlSocket.connectToHost(address, ControlPort);
    if (!controlSocket.waitForConnected(ProcessTimeoutMs))
        return fail("cannot reach the simulator's control channel");

    ChildProcess echo;
    echo.process.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--echo-server")});
    QString portLine;
    if (!waitForLine(echo.process, QString(), &portLine) || portLine.toUShort() == 0)
        return fail("cannot start the bare echo server");
    const int bare = connectBare(portLine.toUShort());
    if (bare < 0)
        return fail("cannot connect to the bare echo server");

    QThread thread;
    auto *controller = new AdsController(Channels, Channels);
    controller->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, controller, &QObject::deleteLater);
    thread.start();

    bool ready = false;
    bool lost = false;
    std::vector<double> marks;
    std::vector<double> cpuMarks;
    std::vector<qint64> requestMarks;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(controller, &AdsController::dataReady, &app, [&]() { ready = true; });
    QObject::connect(controller, &AdsController::disconnected, &app, [&]() { lost = true; });
    QObject::connect(controller, &AdsController::channelVariableChanged, &app,
                     [&](int channel, AdsController::Variable var, const QVariant &) {
                         if (!ready || channel != Channels - 1
                             || var != AdsController::Channel_Name)
                             return;
                         marks.push_back(double(clock.nsecsElapsed()) / 1e6);
                         cpuMarks.push_back(cpuMs());
                         requestMarks.push_back(requestsServed(controlSocket));
                         control(controlSocket,
                                 QStringLiteral("set GVL_Heating.Ch[%1].Channel_Name bench %2")
                                     .arg(Channels - 1)
                                     .arg(marks.size()));
                     });

    controller->setNetId(address);
    QMetaObject::invokeMethod(controller, "initialize", Qt::QueuedConnection);
    QMetaObject::invokeMethod(controller, "openConnection", Qt::QueuedConnection);
    if (!waitUntil([&]() { return ready || lost; }, 30000) || lost)
        return fail("the first polling cycle did not complete");
    // The first name change starts the marks; one more cycle than measured gives the spans.
    control(controlSocket, QStringLiteral("set GVL_Heating.Ch[%1].Channel_Name bench 0")
                               .arg(Channels - 1));
    const int timeout = (MeasuredCycles + 3) * (PauseMs + 2000);
    if (!waitUntil([&]() { return lost || int(marks.size()) > MeasuredCycles; }, timeout)
        || lost)
        return fail("the polling cycles did not complete");
    QMetaObject::invokeMethod(controller, "closeConnection", Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();

    std::vector<double> bareTimes;
    const double bareCpuStart = cpuMs();
    for (int round = 0; round < BareRounds; ++round) {
        const double trip = bareRound(bare);
        if (trip < 0)
            return fail("a bare round failed");
        bareTimes.push_back(trip);
    }
    const double bareCpuUs = (cpuMs() - bareCpuStart) * 1000.0 / (BareRounds * BareTripsPerRound);
    ::close(bare);

    const double spanMs = marks.back() - marks.front();
    const double cycleMs = spanMs / MeasuredCycles - PauseMs;
    const double cpuPerCycle = (cpuMarks.back() - cpuMarks.front()) / MeasuredCycles;
    const double requests = double(requestMarks.back() - requestMarks.front()) / MeasuredCycles;
    const double bareUs = median(bareTimes);
    std::printf("channels: %d, cycles measured: %d\n", Channels, MeasuredCycles);
    std::printf("requests per cycle: %.1f\n", requests);
    std::printf("cycle time without the pause: %.2f ms\n", cycleMs);
    std::printf("CPU time per cycle (this process): %.2f ms\n", cpuPerCycle);
    std::printf("CPU share with the pause: %.3f %% of one core\n",
                100.0 * cpuPerCycle / (cycleMs + PauseMs));
    std::printf("CPU time per request: %.2f us (bare round trip: %.2f us)\n",
                1000.0 * cpuPerCycle / requests, bareCpuUs);
    std::printf("bare round trip median: %.2f us\n", bareUs);
    std::printf("cycle time per request: %.2f us\n", 1000.0 * cycleMs / requests);
    std::printf("ratio: %.3f\n", cycleMs / (requests * bareUs / 1000.0));
    return 0;
}
