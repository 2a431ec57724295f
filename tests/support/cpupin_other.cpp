#include "tests/support/cpupin.h"

// No pinning here: cpu() stays -1 and the ends run wherever the system puts them.
CpuPin::CpuPin() = default;

CpuPin::~CpuPin() = default;
