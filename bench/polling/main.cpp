// One steady-state polling cycle of 24 channels: AdsController in its own thread polls
// plc-sim (a separate process) over loopback. Reports requests per cycle, milliseconds per
// cycle without the 1000 ms pause, and the CPU time this process spends per cycle; the ratio
// compares the cycle time with as many bare request/response round trips of the same frame
// sizes to a bare responder child process. All ends share one CPU (--no-pin: not).
//
// The cycle is timed between two passes of the same point of the cycle: after each pass the
// benchmark gives channel 23 a new name through the simulator's control channel, so the next
// cycle signals it again at the same position. The pause between cycles is a precise timer.
// The bare round trips are measured in those pauses, one round in each. Cycles are timed in
// pairs (faults are read every second cycle), and each pair is set against the two bare
// rounds in its pauses: a disturbance of the machine slows both alike. The ratio is the
// median of the pairs' ratios.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "bench/support/bareresponder.h"
#include "bench/support/baretcp.h"
#include "bench/support/benchrun.h"
#include "controller/adscontroller.h"
#include "tests/support/plcsim.h"

namespace {

constexpr int Channels = 24;
// Even and odd cycles alike (faults every second cycle), timed in pairs.
constexpr int MeasuredCycles = 30;
constexpr int PauseMs = 1000;
constexpr int BareTripsPerRound = 500;
// Into the pause after a pass: the cycle has ended, the next is far off.
constexpr int BareDelayMs = 200;

double cpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1000.0
           + (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1000.0;
}

} // namespace

int main(int argc, char *argv[])
{
    int childExit = 0;
    if (BareResponder::runIfChild(argc, argv, &childExit))
        return childExit;
    // Before the simulator, the bare responder and any thread start: they inherit the pin.
    const auto pin = pinUnlessAsked(argc, argv);

    QCoreApplication app(argc, argv);
    qRegisterMetaType<AdsController::Variable>();
    qRegisterMetaType<ChannelMode>();
    qRegisterMetaType<Recipe>();
    qRegisterMetaType<QVector<int>>();
    // The controller reads its settings file from the working directory.
    QTemporaryDir workDir;
    if (!workDir.isValid() || !QDir::setCurrent(workDir.path()))
        return fail("cannot make a working directory");

    useBuiltSimulator();
    PlcSim sim({QStringLiteral("--channels"), QString::number(Channels)});
    if (!sim.start())
        return fail(qPrintable(QStringLiteral("cannot start plc-sim: ") + sim.lastError()));

    BareResponder responder;
    const quint16 barePort = responder.start(QStringLiteral("127.0.0.1"));
    if (barePort == 0)
        return fail("cannot start the bare responder");
    const int bare = BareTcp::connectLoopback(barePort);
    if (bare < 0)
        return fail("cannot connect to the bare responder");

    QThread thread;
    auto *controller = new AdsController(Channels, Channels);
    controller->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, controller, &QObject::deleteLater);
    thread.start();

    // Read requests of an LREAL each, the frame size most of the cycle's reads have.
    const std::vector<quint32> bareSizes(BareTripsPerRound, 8);
    std::vector<double> bareTimes;
    double bareCpuMs = 0.0;
    bool bareFailed = false;
    const auto bareRound = [&]() {
        const double cpuBefore = cpuMs();
        const double trip = BareTcp::readRound(bare, bareSizes);
        bareCpuMs += cpuMs() - cpuBefore;
        if (trip < 0)
            bareFailed = true;
        else
            bareTimes.push_back(trip);
    };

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
                         requestMarks.push_back(
                             sim.counters().value(QStringLiteral("requests"), -1));
                         sim.set(QStringLiteral("GVL_Heating.Ch[%1].Channel_Name")
                                     .arg(Channels - 1),
                                 QStringLiteral("bench %1").arg(marks.size()));
                         if (int(marks.size()) <= MeasuredCycles)
                             QTimer::singleShot(BareDelayMs, &app, bareRound);
                     });

    controller->setNetId(sim.address());
    QMetaObject::invokeMethod(controller, "initialize", Qt::QueuedConnection);
    QMetaObject::invokeMethod(controller, "openConnection", Qt::QueuedConnection);
    if (!waitUntil([&]() { return ready || lost; }, 30000) || lost)
        return fail("the first polling cycle did not complete");
    // The first name change starts the marks; one more cycle than measured gives the spans.
    sim.set(QStringLiteral("GVL_Heating.Ch[%1].Channel_Name").arg(Channels - 1),
            QStringLiteral("bench 0"));
    const int timeout = (MeasuredCycles + 3) * (PauseMs + 2000);
    const auto done = [&]() {
        return lost || bareFailed
               || (int(marks.size()) > MeasuredCycles && int(bareTimes.size()) >= MeasuredCycles);
    };
    if (!waitUntil(done, timeout) || lost || bareFailed)
        return fail("the polling cycles or the bare rounds did not complete");
    QMetaObject::invokeMethod(controller, "closeConnection", Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    ::close(bare);

    // Every bare round ran between the first and the last pass.
    const double bareCpuUs = bareCpuMs * 1000.0 / (double(bareTimes.size()) * BareTripsPerRound);
    const double requests = double(requestMarks.back() - requestMarks.front()) / MeasuredCycles;
    // Bare round j ran in the pause after pass j, so pair k (passes 2k to 2k + 2) holds the
    // rounds 2k and 2k + 1.
    std::vector<double> pairMs;
    std::vector<double> pairRatios;
    for (size_t i = 0; i + 2 < marks.size(); i += 2) {
        const double ms = (marks[i + 2] - marks[i]) / 2.0 - PauseMs;
        const double bareMs = (bareTimes[i] + bareTimes[i + 1]) / 2.0 / 1000.0;
        pairMs.push_back(ms);
        pairRatios.push_back(ms / (requests * bareMs));
    }
    const double cycleMs = median(pairMs);
    const double cpuPerCycle = (cpuMarks.back() - cpuMarks.front() - bareCpuMs) / MeasuredCycles;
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
    std::printf("ratio: %.3f\n", median(pairRatios));
    return 0;
}
