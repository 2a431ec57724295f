#pragma once

#include <QObject>

class AlarmSink;
class QTimer;

// The timing of the fault alarm: idle, pending (the 100 ms alarm timer runs and every 50th
// tick sounds) or silenced (3000 ticks after the error list was closed). New faults after the
// silence make it pending again. The tick counter runs on over the whole run, so the first
// sound of a new alarm period can come before its 50th tick.
class AlarmState : public QObject
{
    Q_OBJECT
public:
    static constexpr int TickMs = 100;
    static constexpr int TicksPerSound = 50;
    static constexpr int SilentTicks = 3000;

    explicit AlarmState(QObject *parent = nullptr);
    ~AlarmState() override;

    // The sink the alarm sounds through; none keeps it silent. Not owned.
    void setSink(AlarmSink *sink) { m_sink = sink; }
    AlarmSink *sink() const { return m_sink; }

    // Takes the present fault state and returns whether "View errors" is to be shown.
    // channelFaults: a panel has faults; newFault: a panel reported a new one since the last
    // update. System faults alone show the action but never sound.
    bool update(bool channelFaults, bool newFault, int systemFaultMask, bool dataReady);
    // The error list was closed: no sound for SilentTicks ticks, nothing pending.
    void silence();
    // One alarm timer tick.
    void tick();

    bool isPending() const { return m_pending; }
    bool isTimerRunning() const;
    int silentTicks() const { return m_silentTicks; }
    int tickCount() const { return m_tickCount; }
    QTimer *timer() const { return m_timer; }

private:
    QTimer *m_timer;
    AlarmSink *m_sink = nullptr;
    bool m_pending = false;
    int m_tickCount = 0;
    int m_silentTicks = 0;
};
