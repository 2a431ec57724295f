#include "app/alarmstate.h"

#include <QTimer>

#include "app/alarmsink.h"

AlarmState::AlarmState(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(TickMs);
    connect(m_timer, &QTimer::timeout, this, &AlarmState::tick);
}

AlarmState::~AlarmState() = default;

bool AlarmState::update(bool channelFaults, bool newFault, int systemFaultMask, bool dataReady)
{
    if (newFault)
        m_pending = true;
    const bool visible = (channelFaults || systemFaultMask != 0) && dataReady;
    // A new channel fault that has gone again leaves the alarm pending: with only system
    // faults left it must not sound.
    if (visible && channelFaults && m_pending) {
        // Never restarted while it runs: the main window updates every 250 ms, and a restart
        // would drop ticks and stretch the period between the sounds.
        if (!m_timer->isActive())
            m_timer->start();
        return true;
    }
    m_timer->stop();
    return visible;
}

void AlarmState::silence()
{
    m_silentTicks = SilentTicks;
    m_pending = false;
    m_timer->stop();
}

void AlarmState::tick()
{
    if (m_silentTicks > 0) {
        --m_silentTicks;
        return;
    }
    if (++m_tickCount >= TicksPerSound) {
        m_tickCount = 0;
        if (m_sink != nullptr)
            m_sink->play();
    }
}

bool AlarmState::isTimerRunning() const
{
    return m_timer->isActive();
}
