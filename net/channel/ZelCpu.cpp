#include "net/channel/ZelCpu.h"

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
