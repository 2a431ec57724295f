// Compares one polling cycle of reads through the ADS link (AdsConnection -> plc-sim) with
// the same number of request/response round trips of the same frame sizes between two bare
// TCP sockets in two processes. Loopback latency drifts by a factor of two within minutes,
// so the two are measured in alternating rounds and their medians compared.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "controller/adsclient.h"
#include "controller/adsconnection.h"

namespace {

constexpr int Channels = 24;
constexpr int Rounds = 9;
constexpr int ProcessTimeoutMs = 10000;
constexpr int AmsHeaderBytes = 38;
constexpr int ReadRequestBytes = AmsHeaderBytes + 12;
constexpr int ReadReplyHeaderBytes = AmsHeaderBytes + 8;

const char *const BoolMembers[] = {
    "Mode_Percentage_Timer", "Mode_Manual", "Mode_Automatic", "Mode_Output_Test", "Start",
    "Restart", "Pause", "Paused", "Stop", "Running", "Output", "Faulted",
    "Fault_Thermocouple_Unplugged", "Fault_Thermocouple_Erratic", "Fault_Thermocouple_Loose",
    "Fault_Contactor_Stuck_On", "Fault_Heating_Pad_Burnt", "Fault_Sudden_Temp_Drop",
    "Fault_Shunt_Tripped", "Fault_No_Current_Output", "IsSlave"};
const char *const DoubleMembers[] = {
    "Manual_Step.Rate", "Manual_Step.Rate_End_Temperature", "Percentage_Timer_Percent",
    "Desired_Temperature", "Accepted_Temperature", "Actual_Temperature", "Actual_Upper_Toll",
    "Actual_Lower_Toll", "Redundant_Temperature", "Actual_Current", "CT_Load_Resistor",
    "lr_Maximum_allowable_Temperature", "Temperature_Tolerance_Upper_Ramp",
    "Temperature_Tolerance_Lower_Ramp", "Temperature_Tolerance_Upper_Hold",
    "Temperature_Tolerance_Lower_Hold", "Power_Output_Scaling", "PID_output",
    "lr_Contactor_count", "Manual_percent_curvature", "Recipe.percent_curvature"};

struct Read
{
    QString symbol;
    quint32 size;
};

std::vector<Read> pollingCycle()
{
    std::vector<Read> reads;
    for (int c = 0; c < Channels; ++c) {
        const QString prefix = QStringLiteral("GVL_Heating.Ch[%1].").arg(c);
        for (const char *member : BoolMembers)
            reads.push_back({prefix + QLatin1String(member), 1});
        for (const char *member : DoubleMembers)
            reads.push_back({prefix + QLatin1String(member), 8});
    }
    return reads;
}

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

quint32 u32At(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

void putU32(char *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

// The bare peer: a blocking loop that answers each AMS request frame with a reply of the
// shape the controller would send (zeros for data), and does nothing else.
int runResponder(const char *ipv4, quint16 port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (listener < 0 || ::inet_pton(AF_INET, ipv4, &address.sin_addr) != 1
        || ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 3;
    std::printf("%u\n", unsigned(ntohs(address.sin_port)));
    std::fflush(stdout);
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0)
        return 2;
    setNoDelay(fd);
    constexpr quint32 MaxLength = 65536;
    std::vector<char> request(AmsHeaderBytes + MaxLength);
    std::vector<char> reply(AmsHeaderBytes + 8 + MaxLength, '\0');
    while (receiveAll(fd, request.data(), 6)) {
        const quint32 amsLength = u32At(request.data() + 2);
        if (amsLength < 32 || amsLength > MaxLength
            || !receiveAll(fd, request.data() + 6, amsLength))
            break;
        const char *ams = request.data() + 6;
        const char *payload = request.data() + AmsHeaderBytes;
        const quint16 command = quint16(u32At(ams + 16) & 0xFFFF);
        quint32 data = 0;
        quint32 replyLength = 4;
        if ((command == 2 || command == 9) && amsLength >= 32 + 12) {
            data = std::min(u32At(payload + 8), MaxLength);
            replyLength = 8 + data;
        }
        char *out = reply.data();
        std::memcpy(out + 6, ams + 8, 8);
        std::memcpy(out + 14, ams, 8);
        std::memcpy(out + 22, ams + 16, 2);
        out[24] = 0x05;
        out[25] = 0;
        putU32(out + 2, 32 + replyLength);
        putU32(out + 26, replyLength);
        std::memcpy(out + 34, ams + 28, 4);
        putU32(out + AmsHeaderBytes, 0);
        putU32(out + AmsHeaderBytes + 4, data);
        if (!sendAll(fd, out, AmsHeaderBytes + replyLength))
            break;
    }
    ::close(fd);
    ::close(listener);
    return 0;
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

bool startSimulator(QProcess &sim, int *octet)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        *octet = QRandomGenerator::global()->bounded(2, 255);
        const QString address = QStringLiteral("127.0.0.%1").arg(*octet);
        sim.start(simulatorPath(), {QStringLiteral("--address"), address});
        QString line;
        if (waitForLine(sim, QStringLiteral("plc-sim ready"), &line))
            return true;
        sim.kill();
        sim.waitForFinished(ProcessTimeoutMs);
    }
    return false;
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

// Starts this program again as a bare responder on ipv4:port; returns the port it listens on.
quint16 startResponder(QProcess &process, const QString &ipv4, quint16 port)
{
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--responder"), ipv4, QString::number(port)});
    QString line;
    if (!waitForLine(process, QString(), &line))
        return 0;
    return line.toUShort();
}

// The same bare responder on 127.0.0.N:48898, where the ADS client looks for a controller.
int startAdsResponder(QProcess &process)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int octet = QRandomGenerator::global()->bounded(2, 255);
        if (startResponder(process, QStringLiteral("127.0.0.%1").arg(octet),
                           AdsClient::TcpPort) != 0)
            return octet;
        process.waitForFinished(ProcessTimeoutMs);
    }
    return 0;
}

double adsRound(AdsConnection &connection, const std::vector<Read> &reads)
{
    char buffer[8];
    QElapsedTimer timer;
    timer.start();
    for (const Read &read : reads) {
        if (!connection.read(read.symbol, buffer, read.size)) {
            std::fprintf(stderr, "bench-adslink: reading %s failed\n", qPrintable(read.symbol));
            return -1;
        }
    }
    return double(timer.nsecsElapsed()) / 1000.0 / double(reads.size());
}

double bareRound(int fd, const std::vector<Read> &reads)
{
    // A Read request frame as the link sends it; only the length differs between reads.
    std::vector<char> request(ReadRequestBytes, '\0');
    putU32(request.data() + 2, ReadRequestBytes - 6);
    request[6 + 16] = 2;
    request[6 + 18] = 4;
    putU32(request.data() + 6 + 20, 12);
    putU32(request.data() + AmsHeaderBytes, 0xF005);
    std::vector<char> reply(ReadReplyHeaderBytes + 8);
    QElapsedTimer timer;
    timer.start();
    for (const Read &read : reads) {
        putU32(request.data() + AmsHeaderBytes + 8, read.size);
        if (!sendAll(fd, request.data(), request.size())
            || !receiveAll(fd, reply.data(), ReadReplyHeaderBytes + read.size))
            return -1;
    }
    return double(timer.nsecsElapsed()) / 1000.0 / double(reads.size());
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

int fail(const char *message)
{
    std::fprintf(stderr, "bench-adslink: %s\n", message);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 3 && std::strcmp(argv[1], "--responder") == 0)
        return runResponder(argv[2], quint16(std::atoi(argv[3])));

    QCoreApplication app(argc, argv);
    ChildProcess sim;
    int simOctet = 0;
    if (!startSimulator(sim.process, &simOctet))
        return fail("cannot start plc-sim (set PLC_SIM)");
    ChildProcess bareServer;
    const quint16 barePort = startResponder(bareServer.process, QStringLiteral("127.0.0.1"), 0);
    const int bare = barePort == 0 ? -1 : connectBare(barePort);
    if (bare < 0)
        return fail("cannot start or reach the bare responder");
    ChildProcess adsServer;
    const int responderOctet = startAdsResponder(adsServer.process);
    if (responderOctet == 0)
        return fail("cannot start the bare responder on an ADS port");

    AdsConnection simLink;
    AdsConnection responderLink;
    if (!simLink.open({1, 1, quint8(simOctet), 0, 0, 127})
        || !responderLink.open({1, 1, quint8(responderOctet), 0, 0, 127}))
        return fail("cannot open the ADS links");
    const std::vector<Read> reads = pollingCycle();
    // Warm-up: the handle lookups happen once, as in the station's first polling cycle.
    if (adsRound(simLink, reads) < 0 || adsRound(responderLink, reads) < 0)
        return fail("warm-up round on an ADS link failed");
    if (bareRound(bare, reads) < 0)
        return fail("warm-up round on the bare sockets failed");

    std::vector<double> simTimes;
    std::vector<double> responderTimes;
    std::vector<double> bareTimes;
    for (int round = 0; round < Rounds; ++round) {
        const double viaSim = adsRound(simLink, reads);
        const double plain = bareRound(bare, reads);
        const double viaResponder = adsRound(responderLink, reads);
        if (viaSim < 0 || plain < 0 || viaResponder < 0)
            return fail("a round failed");
        simTimes.push_back(viaSim);
        bareTimes.push_back(plain);
        responderTimes.push_back(viaResponder);
        std::printf("round %d: ads link %.2f, bare %.2f, ads client to bare responder %.2f "
                    "us/request\n",
                    round + 1, viaSim, plain, viaResponder);
    }
    const double simMedian = median(simTimes);
    const double bareMedian = median(bareTimes);
    const double responderMedian = median(responderTimes);
    std::printf("%zu reads per round (%d channels, BOOL and LREAL), %d rounds\n", reads.size(),
                Channels, Rounds);
    std::printf("ads link to plc-sim median: %.2f us/request\n", simMedian);
    std::printf("bare round trip median: %.2f us/request\n", bareMedian);
    // The same client against the bare responder: what the client layer itself costs,
    // without the simulator's own serving time.
    std::printf("ads client to bare responder median: %.2f us/request (ratio %.3f)\n",
                responderMedian, responderMedian / bareMedian);

    simLink.close();
    responderLink.close();
    ::close(bare);
    std::printf("ratio: %.3f\n", simMedian / bareMedian);
    return 0;
}
