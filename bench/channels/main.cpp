// 24 channel panels built on one controller, which polls plc-sim (a separate process) with
// 24 running channels over loopback, offscreen, for 60 s: one page of six panels shown, as
// the station's main screen shows them. Prints the GUI thread's CPU share (its CPU time over
// the wall time), the mean time of one sampling tick of all 24 panels (the benchmark drives
// the ticks every 10 s, as the panels' timers do when they come due together), the time to
// store a day's catch-up of one channel (1,440 points from the controller's ring), the peak
// memory, and last "ratio: X" = the GUI thread's CPU
// share / the controller thread's in the same run. Everything shares one CPU (--no-pin: not).

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "app/helpers/channelnametable.h"
#include "bench/support/benchrun.h"
#include "channels/channelmodel.h"
#include "channels/channelwidget.h"
#include "channels/samplingbatch.h"
#include "controller/controllertypes.h"
#include "storage/historydatabase.h"
#include "storage/settingsstore.h"
#include "storage/settingstypes.h"
#include "tests/support/plcsim.h"

namespace {

constexpr int Channels = 24;
constexpr int MeasureMs = 60000;
constexpr int TickMs = 10000;
constexpr int Shown = 6;
constexpr int DayOfPoints = 1440;

double threadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// The controller thread's own CPU time, read in that thread.
double controllerCpuMs(AdsController *controller)
{
    double ms = -1.0;
    QMetaObject::invokeMethod(controller, [&ms]() { ms = threadCpuMs(); },
                              Qt::BlockingQueuedConnection);
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before the simulator and any thread start: they inherit the pin.
    const auto pin = pinUnlessAsked(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerControllerTypes();
    registerSettingsTypes();
    QTemporaryDir workDir;
    if (!workDir.isValid() || !QDir::setCurrent(workDir.path()))
        return fail("cannot make a working directory");
    SettingsStore &settings = SettingsStore::instance();
    settings.reopen();
    // The panels' own timers stay quiet; the benchmark times the ticks it drives.
    settings.setSamplingInterval(300);

    useBuiltSimulator();
    PlcSim sim({QStringLiteral("--channels"), QString::number(Channels)});
    if (!sim.start())
        return fail(qPrintable(QStringLiteral("cannot start plc-sim: ") + sim.lastError()));
    if (!startAllChannels(sim, Channels))
        return fail("cannot start the simulated channels");

    HistoryDatabase db(QStringLiteral("main"));
    if (!db.openDatabase(QStringLiteral("bench")))
        return fail("cannot open the history file");
    ChannelNameTable names;
    QList<ChannelTypeInfo> types;
    for (int i = 0; i < 30; ++i)
        types.append(ChannelTypeInfo());
    QVector<int> thermocouples;
    for (int tc = 0; tc < Channels; ++tc)
        thermocouples.append(tc);

    QThread thread;
    auto *controller = new AdsController(Channels, Channels);
    controller->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, controller, &QObject::deleteLater);
    thread.start();

    QWidget page;
    auto *grid = new QGridLayout(&page);
    std::vector<ChannelWidget *> panels;
    for (int c = 0; c < Channels; ++c) {
        auto *panel = new ChannelWidget(c, true, controller, thermocouples, &db, &names, &types,
                                        &page);
        panel->setVisible(c < Shown);
        if (c < Shown)
            grid->addWidget(panel, c / 3, c % 3);
        panels.push_back(panel);
    }
    page.resize(1800, 900);
    page.show();

    bool ready = false;
    QObject::connect(controller, &AdsController::dataReady, &app, [&]() { ready = true; });
    controller->setNetId(sim.address());
    QMetaObject::invokeMethod(controller, "initialize", Qt::QueuedConnection);
    QMetaObject::invokeMethod(controller, "openConnection", Qt::QueuedConnection);
    const auto allRunning = [&]() {
        for (ChannelWidget *panel : panels) {
            if (!panel->isRunning())
                return false;
        }
        return ready;
    };
    if (!waitUntil(allRunning, 30000))
        return fail("the panels did not see 24 running channels");

    std::vector<double> ticks;
    QTimer tickTimer;
    tickTimer.setInterval(TickMs);
    QObject::connect(&tickTimer, &QTimer::timeout, &app, [&]() {
        // As the panels' own timers do when they come due together.
        QList<ChannelModel *> models;
        for (ChannelWidget *panel : panels)
            models.append(panel->model());
        QElapsedTimer tick;
        tick.start();
        SamplingBatch::writeTogether(models);
        ticks.push_back(double(tick.nsecsElapsed()) / 1e6);
    });

    QElapsedTimer wall;
    const double controllerBefore = controllerCpuMs(controller);
    const double guiBefore = threadCpuMs();
    wall.start();
    tickTimer.start();
    bool lost = false;
    QObject::connect(controller, &AdsController::disconnected, &app, [&]() { lost = true; });
    waitUntil([&]() { return lost || wall.elapsed() >= MeasureMs; }, MeasureMs + 10000);
    const double guiMs = threadCpuMs() - guiBefore;
    const double controllerMs = controllerCpuMs(controller) - controllerBefore;
    const double wallMs = double(wall.elapsed());
    tickTimer.stop();
    if (lost)
        return fail("the controller lost the simulator");
    for (ChannelWidget *panel : panels) {
        if (!panel->isRunning())
            return fail("a channel stopped during the measurement");
    }

    // A day's gap of one channel, as the catch-up delivers it after a reconnect.
    const QVector<double> day(DayOfPoints, 500.0);
    panels.front()->setBackupClock(QDateTime::currentDateTime().addDays(-1));
    QElapsedTimer catchUp;
    catchUp.start();
    panels.front()->onChannelBackupDataRead(0, day, day, day, day);
    const double catchUpMs = double(catchUp.nsecsElapsed()) / 1e6;

    QMetaObject::invokeMethod(controller, "closeConnection", Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();

    double tickSum = 0.0;
    for (double t : ticks)
        tickSum += t;
    const double tickMean = ticks.empty() ? 0.0 : tickSum / double(ticks.size());
    const double guiShare = 100.0 * guiMs / wallMs;
    const double controllerShare = 100.0 * controllerMs / wallMs;
    std::printf("panels: %d (%d shown), running channels: %d, measured: %.1f s\n", Channels,
                Shown, Channels, wallMs / 1000.0);
    std::printf("GUI thread CPU share: %.2f %% of one core (target under 5 %%)\n", guiShare);
    std::printf("controller thread CPU share: %.2f %% of one core\n", controllerShare);
    std::printf("sampling tick of all %d panels: %.2f ms mean over %zu ticks (target under "
                "20 ms)\n",
                Channels, tickMean, ticks.size());
    std::printf("catch-up of %d points of one channel: %.1f ms\n", DayOfPoints, catchUpMs);
    std::printf("peak memory: %.1f MB\n", peakMegabytes());
    std::printf("ratio: %.3f\n", controllerShare > 0.0 ? guiShare / controllerShare : 0.0);
    return 0;
}
