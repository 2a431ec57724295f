/*
 * Shared helpers that benchmark programs call around their timed sections. Pinning comes first,
 * because only threads and processes started later inherit it; the simulator path must be set
 * before the simulator is launched. Waiting runs the Qt event loop, so queued signals from a
 * controller thread are delivered meanwhile.
 */
#include "bench/support/benchrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include "tests/support/plcsim.h"

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // With an even count this takes the upper of the two middle values: 1, 2, 3, 4 gives index 2,
    // so 3.
    return values[values.size() / 2];
}

int fail(const char *message)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), message);
    return 1;
}

double peakMegabytes()
{
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes: 204800 becomes 200 MB.
    return usage.ru_maxrss / 1024.0;
#else
    return 0.0;
#endif
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QTimer tick;
    // Without this tick the blocking processEvents below could sleep past the timeout when no
    // other event arrives.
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

void useBuiltSimulator()
{
    // A PLC_SIM set by the caller wins. The path below needs the application object to exist
    // already.
    if (!qEnvironmentVariableIsEmpty("PLC_SIM"))
        return;
    const QString sim = QDir(QCoreApplication::applicationDirPath())
                            .absoluteFilePath(QStringLiteral("../../sim/plc-sim"));
    qputenv("PLC_SIM", QFileInfo(sim).absoluteFilePath().toLocal8Bit());
}

std::unique_ptr<CpuPin> pinUnlessAsked(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-pin") == 0) {
            std::printf("cpu: not pinned (--no-pin); loopback figures vary from run to run\n");
            return nullptr;
        }
    }
    auto pin = std::make_unique<CpuPin>();
    if (pin->cpu() < 0)
        std::printf("cpu: not pinned, this system cannot pin\n");
    else
        std::printf("cpu: this process and its children pinned to CPU %d (--no-pin: not)\n",
                    pin->cpu());
    // When stdout is a pipe it is buffered, so flush to show this line before a long run.
    std::fflush(stdout);
    return pin;
}

bool startAllChannels(PlcSim &sim, int channels)
{
    for (int c = 0; c < channels; ++c) {
        const QString ch = QStringLiteral("GVL_Heating.Ch[%1].").arg(c);
        if (!sim.set(ch + QStringLiteral("Manual_Step.Rate"), QStringLiteral("600"))
            || !sim.set(ch + QStringLiteral("Manual_Step.Rate_End_Temperature"),
                        QStringLiteral("1200"))
            || !sim.set(ch + QStringLiteral("Mode_Manual_Req"), QStringLiteral("true")))
            return false;
    }
    // Mode requests are taken at the PLC's next cycle; a start in the same cycle would run
    // the channels in recipe mode without a recipe.
    QThread::msleep(300);
    // Starting only after every channel has its mode request lets one pause serve them all.
    for (int c = 0; c < channels; ++c) {
        if (!sim.set(QStringLiteral("GVL_Heating.Ch[%1].Start").arg(c), QStringLiteral("true")))
            return false;
    }
    return true;
}
