// Times the recall of a 10,000-point log file from plc-sim through AdsController, as the
// station runs it (controller on its own thread), and compares it with what the handshake
// cannot avoid: the fixed pauses before each chunk plus one round trip per request. All ends
// share one CPU (--no-pin: not).

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

#include "bench/support/benchrun.h"
#include "controller/adsconnection.h"
#include "controller/adscontroller.h"
#include "storage/recipe.h"
#include "tests/support/plcsim.h"

namespace {

constexpr int kPoints = 10000;
constexpr int kChunk = 100;            // points per chunk of the simulated controller
constexpr double kSettleMs = 500.0;    // the pause before every wait for a chunk
constexpr int kRoundTrips = 2000;

// Microseconds per read by handle on a link of its own.
double roundTripMicroseconds(const QString &address)
{
    // The NetId from its last byte to its first: 1, 1, d, c, b, a for a.b.c.d.
    QVector<quint8> netId{1, 1};
    const QStringList parts = address.split(QLatin1Char('.'));
    for (int i = parts.size() - 1; i >= 0; --i)
        netId << quint8(parts.at(i).toUInt());
    AdsConnection connection;
    if (!connection.open(netId))
        return -1.0;
    double value = 0.0;
    const QString symbol = QStringLiteral("GVL_FileRecall.Recalled_Data.lr_arr_Temperature[0]");
    connection.read(symbol, &value, sizeof value);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRoundTrips; ++i)
        connection.read(symbol, &value, sizeof value);
    const double us = timer.nsecsElapsed() / 1000.0 / kRoundTrips;
    connection.close();
    return us;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before the simulator and the controller thread start: they inherit the pin.
    const auto pin = pinUnlessAsked(argc, argv);
    QCoreApplication app(argc, argv);
    useBuiltSimulator();
    qRegisterMetaType<Recipe>("Recipe");
    qRegisterMetaType<ChannelMode>("ChannelMode");
    qRegisterMetaType<QList<double>>("QList<double>");
    qRegisterMetaType<QVector<int>>("QVector<int>");
    qRegisterMetaType<QVector<double>>("QVector<double>");

    // The controller reads its settings file from the working directory.
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());

    PlcSim sim({QStringLiteral("--channels"), QStringLiteral("1")});
    if (!sim.start())
        return fail(qPrintable(QStringLiteral("cannot start plc-sim: ") + sim.lastError()));
    if (!sim.command(QStringLiteral("addfile 0 1 bench.csv %1 0").arg(kPoints)))
        return fail("plc-sim has no addfile command");

    QThread thread;
    auto *controller = new AdsController(1, 1);
    controller->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, controller, &QObject::deleteLater);
    bool ready = false;
    bool finished = false;
    bool failed = false;
    int points = 0;
    QObject::connect(controller, &AdsController::dataReady, &app, [&] { ready = true; },
                     Qt::QueuedConnection);
    QObject::connect(
        controller, &AdsController::uploadFileFinished, &app,
        [&](int, ChannelMode, QDateTime, int, QString, int, int, int, QList<double> t) {
            points = t.size();
            finished = true;
        },
        Qt::QueuedConnection);
    QObject::connect(controller, &AdsController::uploadFileFailed, &app,
                     [&](bool) { failed = true; }, Qt::QueuedConnection);
    thread.start();
    controller->setNetId(sim.address());
    QMetaObject::invokeMethod(controller, "initialize", Qt::QueuedConnection);
    QMetaObject::invokeMethod(controller, "openConnection", Qt::QueuedConnection);
    int status = 0;
    if (!waitUntil([&] { return ready; }, 20000))
        status = fail("no dataReady");

    const double roundTrip = status == 0 ? roundTripMicroseconds(sim.address()) : 0.0;
    const qint64 requestsBefore = sim.counters().value(QStringLiteral("requests"));
    QElapsedTimer timer;
    timer.start();
    if (status == 0) {
        controller->uploadFile(0, QStringLiteral("bench.csv"));
        if (!waitUntil([&] { return finished || failed; }, 15 * 60 * 1000) || failed)
            status = fail("recall did not finish");
    }
    const double recallMs = timer.nsecsElapsed() / 1e6;
    // Polling goes on meanwhile; its requests count too, as they would in the station.
    const qint64 requests = sim.counters().value(QStringLiteral("requests")) - requestsBefore;

    QMetaObject::invokeMethod(controller, "closeConnection", Qt::QueuedConnection);
    thread.quit();
    thread.wait();
    if (status != 0)
        return status;

    // One pause before the first chunk and one after each chunk taken.
    const int chunks = (kPoints + kChunk - 1) / kChunk;
    const double floorMs = (chunks + 1) * kSettleMs + requests * roundTrip / 1000.0;
    std::printf("points recalled: %d in %d chunks\n", points, chunks);
    std::printf("recall: %.0f ms (%.1f s)\n", recallMs, recallMs / 1000.0);
    std::printf("requests during the recall: %lld, bare read round trip: %.1f us\n",
                static_cast<long long>(requests), roundTrip);
    std::printf("pauses + round trips: %.0f ms\n", floorMs);
    std::printf("ratio: %.2f\n", recallMs / floorMs);
    return 0;
}
