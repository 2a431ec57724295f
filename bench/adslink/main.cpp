// Compares one polling cycle of reads through the ADS link (AdsConnection -> plc-sim) with
// the same number of request/response round trips of the same frame sizes between two bare
// TCP sockets in two processes. All ends share one CPU (--no-pin: not); loopback latency
// still drifts within minutes, so the two are measured in alternating rounds and their
// medians compared.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <vector>

#include <unistd.h>

#include "bench/support/bareresponder.h"
#include "bench/support/baretcp.h"
#include "bench/support/benchrun.h"
#include "controller/adsclient.h"
#include "controller/adsconnection.h"
#include "tests/support/plcsim.h"

namespace {

constexpr int Channels = 24;
constexpr int Rounds = 25;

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

// One request: the symbol's full name and the bytes to read, 1 for a BOOL and 8 for an LREAL.
struct Read
{
    QString symbol;
    quint32 size;
};

// Builds the request list that every round uses: 21 BOOL and 21 LREAL members for each of 24
// channels give 42 * 24 = 1008 reads, carrying 24 * (21 + 168) = 4536 bytes of values.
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

// Reads the whole list one request after another and returns the mean time per request in
// microseconds: 1008 reads in 50.4 ms give 50. A failed read ends the round with -1, which no real
// time can be, so callers test for a negative result.
double adsRound(AdsConnection &connection, const std::vector<Read> &reads)
{
    // Holds the largest value in the list, an 8-byte LREAL; a wider member would need a bigger
    // buffer.
    char buffer[8];
    QElapsedTimer timer;
    timer.start();
    for (const Read &read : reads) {
        if (!connection.read(read.symbol, buffer, read.size)) {
            std::fprintf(stderr, "bench-adslink: reading %s failed\n", qPrintable(read.symbol));
            return -1;
        }
    }
    // The list must not be empty, as its size is the divisor.
    return double(timer.nsecsElapsed()) / 1000.0 / double(reads.size());
}

} // namespace

int main(int argc, char *argv[])
{
    int childExit = 0;
    // When this returns true the process is the responder child and ends here, before it could pin
    // itself or start a simulator of its own.
    if (BareResponder::runIfChild(argc, argv, &childExit))
        return childExit;
    // Before the simulator, the bare responder and any thread start: they inherit the pin.
    const auto pin = pinUnlessAsked(argc, argv);

    QCoreApplication app(argc, argv);
    useBuiltSimulator();
    PlcSim sim;
    if (!sim.start())
        return fail(qPrintable(QStringLiteral("cannot start plc-sim: ") + sim.lastError()));
    const int simOctet = sim.lastOctet();
    BareResponder bareServer;
    const quint16 barePort = bareServer.start(QStringLiteral("127.0.0.1"));
    // Port 0 means the responder did not start. It is mapped to -1, so the single test below
    // covers both that and a failed connection.
    const int bare = barePort == 0 ? -1 : BareTcp::connectLoopback(barePort);
    if (bare < 0)
        return fail("cannot start or reach the bare responder");
    BareResponder adsServer;
    const int responderOctet = adsServer.startOnLoopback(AdsClient::TcpPort);
    if (responderOctet == 0)
        return fail("cannot start the bare responder on an ADS port");

    // Declared after the simulator and the responders, so on an early return the links are
    // destroyed before the objects they talk to.
    AdsConnection simLink;
    AdsConnection responderLink;
    // Only the third part of the address differs between the two links: it carries the loopback
    // octet of the simulator or of the responder.
    if (!simLink.open({1, 1, quint8(simOctet), 0, 0, 127})
        || !responderLink.open({1, 1, quint8(responderOctet), 0, 0, 127}))
        return fail("cannot open the ADS links");
    const std::vector<Read> reads = pollingCycle();
    // The bare rounds get the same sizes in the same order, so both sides move equal payloads.
    std::vector<quint32> sizes;
    for (const Read &read : reads)
        sizes.push_back(read.size);
    // Warm-up: the handle lookups happen once, as in the station's first polling cycle.
    if (adsRound(simLink, reads) < 0 || adsRound(responderLink, reads) < 0)
        return fail("warm-up round on an ADS link failed");
    if (BareTcp::readRound(bare, sizes) < 0)
        return fail("warm-up round on the bare sockets failed");

    std::vector<double> simTimes;
    std::vector<double> responderTimes;
    std::vector<double> bareTimes;
    for (int round = 0; round < Rounds; ++round) {
        const double viaSim = adsRound(simLink, reads);
        const double plain = BareTcp::readRound(bare, sizes);
        const double viaResponder = adsRound(responderLink, reads);
        // A failed round yields a negative time; stopping here keeps it out of the medians.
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

    // Closed by hand while the simulator and the responders still exist, since those live until
    // main returns.
    simLink.close();
    responderLink.close();
    ::close(bare);
    // Above 1 the ADS path is slower than the bare one: medians of 60 and 40 us print 1.500.
    std::printf("ratio: %.3f\n", simMedian / bareMedian);
    return 0;
}
