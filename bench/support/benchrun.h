#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "tests/support/cpupin.h"

class PlcSim;

// What every benchmark's main() needs around its measurements.

// The middle value of the rounds: robust against the odd round that the machine disturbed.
double median(std::vector<double> values);

// Prints "<program>: message" to stderr and returns main()'s exit code for a failure.
int fail(const char *message);

// Sleeps in the event loop until the condition holds (each event, and a tick, wake it to
// check), so the wait itself costs no CPU time. False when timeoutMs passed first.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs);

// The most memory the process has held so far (its peak resident set), in megabytes; 0 where
// the system does not say.
double peakMegabytes();

// Puts the simulator's first `channels` channels in pre-heat, ramping towards 1200 °F, and
// starts them. False when the simulator refused a value.
bool startAllChannels(PlcSim &sim, int channels);

// Points PLC_SIM at the plc-sim built beside the benchmarks unless it is set already.
void useBuiltSimulator();

// For a benchmark whose two ends talk over loopback, first thing in main(): pins this
// process, and the threads and child processes it starts afterwards, to one CPU unless the
// arguments hold --no-pin, and says so on stdout. Unpinned, every round trip waits for the
// kernel to wake the other end's CPU, and the ratio swings by a factor of four between runs.
std::unique_ptr<CpuPin> pinUnlessAsked(int argc, char *argv[]);
