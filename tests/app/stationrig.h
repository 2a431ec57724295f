#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "app/alarmsink.h"
#include "app/mainwindow.h"
#include "tests/support/plcsim.h"
#include "tests/support/screentest.h"

// Counts the sounds of the alarm in place of the audio output.
class CountingAlarmSink : public AlarmSink
{
public:
    void play() override { ++plays; }
    int plays = 0;
};

// The station as a person starts it, in a fresh working folder: a settings file naming the
// simulator's address and channel count, an alarm sound file, and the main window, its alarm
// sounding into a counter.
class StationRig
{
public:
    // The simulator's arguments; the PLC clock stands still unless they say otherwise.
    explicit StationRig(int channels = 6, const QStringList &simArgs = {});
    ~StationRig();

    bool startSim(QString *why);
    PlcSim &sim() { return m_sim; }
    WorkingFolder &folder() { return m_folder; }
    int channels() const { return m_channels; }

    // Creates the window (after the simulator started, so the settings name its address).
    MainWindow *createWindow();
    MainWindow *window() const { return m_window.get(); }
    void destroyWindow();
    // Presses "Connect to controller" and waits for data-ready; false with the reason.
    bool connectAndWait(QString *why);
    bool waitForDataReady(QString *why);

    bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);
    // Lets what the controller signalled reach the window: two further poll cycles.
    bool settle();
    QStringList logLines(const QString &verb, const QString &contains = QString());

    CountingAlarmSink alarmSink;

private:
    WorkingFolder m_folder;
    int m_channels;
    PlcSim m_sim;
    std::unique_ptr<MainWindow> m_window;
    int m_marker = 1000;
};
