// The station's main window, offscreen, against plc-sim (a separate process) with 24 running
// channels, in a working folder of its own as the station runs.
//
// Start-up: from the window's construction (24 panels and tiles, the controller thread) and
// the connect action until the controller's first data-ready has reached the window and every
// panel shows its running channel (data-ready, running, name and temperature), beside the
// bare controller model (its thread and AdsController alone) from its construction to its own
// first data-ready. The two take turns over several rounds in the same run; medians. The first
// window round starts without a history file and runs the whole-ring catch-up after its
// data-ready; the later ones find their own points.
//
// Steady operation: one more window, connected, left alone for 60 s on its first page of six
// panels: the GUI thread's CPU time and the whole process's over the wall time, and the peak
// resident memory of the run. Last line "ratio: X" = window start-up / bare model start-up
// (target at most 1.5). Everything shares one CPU unless --no-pin.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <unistd.h>

#include "app/mainwindow.h"
#include "bench/support/benchrun.h"
#include "channels/channelmodel.h"
#include "channels/channelwidget.h"
#include "controller/adscontroller.h"
#include "controller/controllertypes.h"
#include "storage/settingsstore.h"
#include "storage/settingstypes.h"
#include "tests/support/plcsim.h"

namespace {

// The window's diagnostics on the debug output would drown the figures.
void dropDebugOutput(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

constexpr int Channels = 24;
constexpr int Rounds = 5;
constexpr int SteadyMs = 60000;
constexpr int ReadyTimeoutMs = 60000;

double cpuMs(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return 0.0;
    return fields.at(1).toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The bare controller model: its thread and the controller, from construction to the first
// data-ready. Milliseconds, or a negative value when it never came.
double bareStartMs(const QString &address)
{
    QElapsedTimer clock;
    clock.start();
    QThread thread;
    auto *controller = new AdsController(Channels, Channels);
    controller->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, controller, &QObject::deleteLater);
    thread.start();
    bool ready = false;
    QObject::connect(controller, &AdsController::dataReady, qApp, [&ready]() { ready = true; });
    controller->setNetId(address);
    QMetaObject::invokeMethod(controller, "initialize", Qt::QueuedConnection);
    QMetaObject::invokeMethod(controller, "openConnection", Qt::QueuedConnection);
    const bool came = waitUntil([&ready]() { return ready; }, ReadyTimeoutMs);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    QMetaObject::invokeMethod(controller, "closeConnection", Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    return came ? ms : -1.0;
}

// Every panel shows its running channel.
bool panelsFilled(const MainWindow &window)
{
    if (window.panels().size() != Channels)
        return false;
    for (const ChannelWidget *panel : window.panels()) {
        const ChannelModel *model = panel->model();
        if (!model->isDataReady() || !model->isRunning() || model->channelName().isEmpty()
            || model->actualTemperature() <= 0)
            return false;
    }
    return true;
}

// What a window that never filled its panels shows, on stderr.
void describePanels(const MainWindow &window, bool ready)
{
    std::fprintf(stderr, "data-ready seen: %s, panels: %d\n", ready ? "yes" : "no",
                 int(window.panels().size()));
    for (const ChannelWidget *panel : window.panels()) {
        const ChannelModel *model = panel->model();
        std::fprintf(stderr, "  channel %d: data-ready %d, running %d, name \"%s\", actual %d\n",
                     model->channel(), int(model->isDataReady()), int(model->isRunning()),
                     qPrintable(model->channelName()), model->actualTemperature());
    }
}

// The times of one window's start-up, in milliseconds from the start of its construction.
struct WindowStart
{
    double built = 0.0;  // constructed and shown, its first events handled
    double ready = 0.0;  // the controller's first data-ready has reached the window
    double filled = -1.0; // every panel filled; negative when that never came
};

// A connected window whose controller has become data-ready with every panel filled.
WindowStart windowStart(std::unique_ptr<MainWindow> *window)
{
    WindowStart times;
    QElapsedTimer clock;
    clock.start();
    *window = std::make_unique<MainWindow>();
    MainWindow *w = window->get();
    w->resize(1600, 900);
    w->show();
    QCoreApplication::processEvents();
    times.built = double(clock.nsecsElapsed()) / 1e6;
    bool ready = false;
    // Connected after the window's own handler, so it runs once the window has seen it.
    QObject::connect(w->controller(), &AdsController::dataReady, w, [&]() {
        if (!ready)
            times.ready = double(clock.nsecsElapsed()) / 1e6;
        ready = true;
    });
    w->connectAction()->trigger();
    const bool came = waitUntil([&]() { return ready && panelsFilled(*w); }, ReadyTimeoutMs);
    if (!came)
        describePanels(*w, ready);
    else
        times.filled = double(clock.nsecsElapsed()) / 1e6;
    return times;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before the simulator and any thread start: they inherit the pin.
    const auto pin = pinUnlessAsked(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    qInstallMessageHandler(dropDebugOutput);
    QApplication app(argc, argv);
    QApplication::setApplicationName(MainWindow::applicationName());
    registerControllerTypes();
    registerSettingsTypes();

    QTemporaryDir workDir;
    if (!workDir.isValid() || !QDir::setCurrent(workDir.path()))
        return fail("cannot make a working directory");
    // The alarm file only has to exist: the player is made at the first sound, and no channel
    // faults here. Without it the window would stop at its "Could not find alarm file" box.
    QFile alarm(QStringLiteral("Alarm.mp3"));
    if (!alarm.open(QIODevice::WriteOnly))
        return fail("cannot write the alarm file");
    alarm.close();

    useBuiltSimulator();
    PlcSim sim({QStringLiteral("--channels"), QString::number(Channels)});
    if (!sim.start())
        return fail(qPrintable(QStringLiteral("cannot start plc-sim: ") + sim.lastError()));
    if (!startAllChannels(sim, Channels))
        return fail("cannot start the simulated channels");

    // As station.sh prepares its working folder: the simulator's address and its
    // thermocouple assignments (t to channel t), so no round starts with a rebuild of the
    // panels for every reported assignment.
    SettingsStore &settings = SettingsStore::instance();
    settings.reopen();
    settings.setLastIpAddress(sim.address());
    settings.setChannelsNumber(Channels);
    settings.setTcCount(Channels);
    for (int t = 0; t < Channels; ++t)
        settings.setTcAssignment(t, t);

    std::vector<double> bare;
    std::vector<double> windowed;
    std::vector<double> built;
    std::vector<double> readied;
    double firstWindowMs = 0.0;
    for (int round = 0; round < Rounds; ++round) {
        const double b = bareStartMs(sim.address());
        if (b < 0.0)
            return fail("the bare controller model never became data-ready");
        bare.push_back(b);
        std::unique_ptr<MainWindow> window;
        const WindowStart w = windowStart(&window);
        if (w.filled < 0.0)
            return fail("the main window never showed 24 filled panels after data-ready");
        if (round == 0)
            firstWindowMs = w.filled;
        windowed.push_back(w.filled);
        built.push_back(w.built);
        readied.push_back(w.ready);
        window.reset();
        QCoreApplication::processEvents();
    }

    // Steady operation.
    std::unique_ptr<MainWindow> window;
    if (windowStart(&window).filled < 0.0)
        return fail("the main window for the steady run never became data-ready");
    bool lost = false;
    QObject::connect(window->controller(), &AdsController::disconnected, window.get(),
                     [&lost]() { lost = true; });
    // Let the start-up's catch-up and first redraws settle before measuring.
    waitUntil([]() { return false; }, 2000);
    QElapsedTimer wall;
    const double guiBefore = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    const double processBefore = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    wall.start();
    waitUntil([&]() { return lost || wall.elapsed() >= SteadyMs; }, SteadyMs + 10000);
    const double guiMs = cpuMs(CLOCK_THREAD_CPUTIME_ID) - guiBefore;
    const double processMs = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
    const double wallMs = double(wall.elapsed());
    const double residentMb = residentMegabytes();
    if (lost)
        return fail("the controller lost the simulator during the steady run");
    if (!panelsFilled(*window))
        return fail("a channel stopped during the steady run");
    window.reset();

    const double bareMs = median(bare);
    const double windowMs = median(windowed);
    std::printf("channels: %d running, rounds: %d\n", Channels, Rounds);
    std::printf("bare controller model, start to first data-ready: %.0f ms (median)\n", bareMs);
    std::printf("main window, start to first data-ready with all panels filled: %.0f ms "
                "(median; %.0f ms in the first round, without a history file)\n",
                windowMs, firstWindowMs);
    std::printf("  of which: built and shown %.0f ms, data-ready reached the window at %.0f ms "
                "(medians)\n",
                median(built), median(readied));
    std::printf("steady operation, %.1f s on the first page of six panels:\n", wallMs / 1000.0);
    std::printf("  GUI thread CPU share: %.2f %% of one core (target under 5 %%)\n",
                100.0 * guiMs / wallMs);
    std::printf("  whole process CPU share: %.2f %% of one core\n", 100.0 * processMs / wallMs);
    std::printf("  resident memory at the end: %.1f MB\n", residentMb);
    std::printf("peak memory: %.1f MB (target under 200 MB)\n",
                std::max(peakMegabytes(), residentMb));
    std::printf("ratio: %.3f\n", bareMs > 0.0 ? windowMs / bareMs : 0.0);
    return 0;
}
