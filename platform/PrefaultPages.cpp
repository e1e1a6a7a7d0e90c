#include "platform/PrefaultPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace platform {

namespace {

// Below this a block is a handful of pages: the faults cost less than the call.
constexpr size_t kLeastBytes = 64 * 1024;

}  // namespace

bool PrefaultForWrite(void *pBlock, size_t nBytes)
{
    if (pBlock == nullptr || nBytes < kLeastBytes)
        return false;
    const uintptr_t nPage = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t nStart = (reinterpret_cast<uintptr_t>(pBlock) + nPage - 1) & ~(nPage - 1);
    const uintptr_t nEnd = (reinterpret_cast<uintptr_t>(pBlock) + nBytes) & ~(nPage - 1);
    if (nEnd <= nStart)
        return false;
    // An older kernel refuses the advice; the pages then fault one by one.
    return madvise(reinterpret_cast<void *>(nStart), nEnd - nStart, MADV_POPULATE_WRITE) == 0;
}

}  // namespace platform
