#pragma once
// Which processor paths the channel's hot loops may take. Auto uses the
// accelerated path when the processor has it; tests and benchmarks force one.
#include <cstdint>

enum class ZelCpuPath : uint8_t {
    Auto,
    Portable,     // table code only
    Accelerated,  // AES-NI / carry-less multiply; falls back when absent
};

bool ZelCpuHasAesNi();
bool ZelCpuHasClmul();

// True when the calling thread may run on more than one processor (its
// affinity mask names several). On one processor a waiting thread that spins
// only keeps the thread it waits for from running.
bool ZelCpuMayRunElsewhere();
