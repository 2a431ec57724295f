#pragma once

#include <QByteArray>

// Keeps the calling thread on the one CPU it runs on, and with it every thread and process
// that thread starts while the pin holds (they inherit it). Request and reply over loopback
// between two CPUs wait each time for the kernel to wake the other CPU; on a virtual machine
// that costs up to ten times the round trip itself and swings from run to run, while on one
// CPU a round trip is a plain switch between the two ends.
class CpuPin
{
public:
    CpuPin();
    // Gives the calling thread back the CPUs it had; what it started stays pinned.
    ~CpuPin();
    CpuPin(const CpuPin &) = delete;
    CpuPin &operator=(const CpuPin &) = delete;

    // The CPU pinned to, or -1 where this platform or machine cannot pin.
    int cpu() const { return m_cpu; }

private:
    int m_cpu = -1;
    QByteArray m_previous; // the platform's CPU set from before the pin
};
