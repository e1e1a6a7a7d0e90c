#pragma once
// The resident set of the bench's own process, as the kernel reports it.
#include <cstdio>

namespace bench {

// In KiB; 0 when /proc cannot be read.
inline double ResidentKib()
{
    std::FILE *pFile = std::fopen("/proc/self/status", "r");
    if (pFile == nullptr)
        return 0;
    char szLine[256];
    double dKib = 0;
    while (std::fgets(szLine, sizeof szLine, pFile) != nullptr)
        if (std::sscanf(szLine, "VmRSS: %lf", &dKib) == 1)
            break;
    std::fclose(pFile);
    return dKib;
}

}  // namespace bench
