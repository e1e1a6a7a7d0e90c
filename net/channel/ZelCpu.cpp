/*
 * Answers processor questions for the channel; each x86 feature test runs once and its static
 * result is reused.
 */
#include "net/channel/ZelCpu.h"

#include <sched.h>

#if defined(__x86_64__) || defined(__i386__)

bool ZelCpuHasAesNi()
{
    static const bool bHas = __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
    return bHas;
}

bool ZelCpuHasClmul()
{
    static const bool bHas = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return bHas;
}

#else

bool ZelCpuHasAesNi() { return false; }
bool ZelCpuHasClmul() { return false; }

#endif

bool ZelCpuMayRunElsewhere()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // The query fails, for example, when the kernel's mask is wider than cpu_set_t; the answer is
    // then yes.
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return true;
    return CPU_COUNT(&set) > 1;
}
