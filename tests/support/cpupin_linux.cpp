/*
 * Pins with sched_setaffinity, where a pid of 0 means the calling thread, so the destructor has to
 * run on the thread that ran the constructor.
 */
#include "tests/support/cpupin.h"

#include <sched.h>

CpuPin::CpuPin()
{
    cpu_set_t previous;
    CPU_ZERO(&previous);
    if (::sched_getaffinity(0, sizeof previous, &previous) != 0)
        return;
    const int cpu = ::sched_getcpu();
    if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &previous))
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (::sched_setaffinity(0, sizeof one, &one) != 0)
        return;
    // Reached only once the pin holds, so m_cpu >= 0 implies a set to restore.
    m_previous = QByteArray(reinterpret_cast<const char *>(&previous), sizeof previous);
    m_cpu = cpu;
}

CpuPin::~CpuPin()
{
    if (m_cpu < 0)
        return;
    ::sched_setaffinity(0, sizeof(cpu_set_t),
                        reinterpret_cast<const cpu_set_t *>(m_previous.constData()));
}
