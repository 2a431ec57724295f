/*
 * Runs a real main window against a PLC simulator and lets tests wait for what passes between
 * them. startSim comes first, because it stores the simulator's address and the channel count that
 * the window finds in the settings; createWindow follows, and connectAndWait, waitForDataReady and
 * settle need the window it made. These waits poll through waitUntil, and connecting ends with
 * settle, so a test starts from values that have already been read.
 */
#include "tests/app/stationrig.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include "app/alarmstate.h"
#include "app/controllerlink.h"
#include "controller/adscontroller.h"
#include "storage/settingsstore.h"

namespace {

QStringList simArguments(int channels, const QStringList &extra)
{
    QStringList args{QStringLiteral("--channels"), QString::number(channels)};
    // The clock speed defaults to 0 only when the caller names none: 5 channels without extras
    // give --channels 5 --speed 0.
    if (!extra.contains(QStringLiteral("--speed")))
        args << QStringLiteral("--speed") << QStringLiteral("0");
    return args + extra;
}

} // namespace

StationRig::StationRig(int channels, const QStringList &simArgs)
    : m_channels(channels), m_sim(simArguments(channels, simArgs))
{
    QFile alarm(m_folder.filePath(QStringLiteral("Alarm.mp3")));
    alarm.open(QIODevice::WriteOnly);
}

StationRig::~StationRig()
{
    destroyWindow();
    m_sim.stop();
}

bool StationRig::startSim(QString *why)
{
    if (!m_folder.isValid()) {
        *why = QStringLiteral("no working folder");
        return false;
    }
    if (!m_sim.start()) {
        *why = QStringLiteral("simulator: ") + m_sim.lastError();
        return false;
    }
    SettingsStore &settings = SettingsStore::instance();
    settings.setLastIpAddress(m_sim.address());
    settings.setChannelsNumber(m_channels);
    settings.setTcCount(24);
    for (int t = 0; t < 24; ++t)
        settings.setTcAssignment(t, t);
    return true;
}

MainWindow *StationRig::createWindow()
{
    m_window = std::make_unique<MainWindow>();
    m_window->alarm()->setSink(&alarmSink);
    m_window->resize(1500, 900);
    m_window->show();
    return m_window.get();
}

void StationRig::destroyWindow()
{
    m_window.reset();
    // Objects handed to deleteLater go only when their DeferredDelete events are delivered, so
    // this forces the delivery; tests look at the result right after this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool StationRig::connectAndWait(QString *why)
{
    m_window->connectAction()->trigger();
    return waitForDataReady(why);
}

bool StationRig::waitForDataReady(QString *why)
{
    const bool ready = waitUntil(
        [this]() { return m_window->link()->state() == ControllerLink::State::DataReady; },
        15000);
    if (!ready)
        *why = QStringLiteral("no data-ready from the simulator");
    return ready && settle();
}

bool StationRig::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    return pollUntil(condition, timeoutMs);
}

bool StationRig::settle()
{
    // A marker value in the last channel, read after the others of its cycle; twice, so that
    // whatever was set before the first marker has been read as well.
    AdsController *c = m_window->controller();
    const int last = c->numChannels() - 1;
    for (int round = 0; round < 2; ++round) {
        // A value not used before in this rig, 1001 and 1002 on the first call, so an older marker
        // still held by the controller cannot end the wait early.
        const double marker = ++m_marker;
        if (!m_sim.set(AdsController::channelVariableName(AdsController::PID_output, last),
                       QString::number(marker)))
            return false;
        const bool seen = waitUntil([c, last, marker]() {
            return qFuzzyCompare(c->channelValue(last, AdsController::PID_output).toDouble(),
                                 marker);
        });
        if (!seen)
            return false;
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return true;
}

QStringList StationRig::logLines(const QString &verb, const QString &contains)
{
    return m_sim.logLines(verb, contains);
}
