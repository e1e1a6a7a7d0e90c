/*
 * Caps and trims the C library's heap for the whole process.
 */
#include "platform/ProcessHeap.h"

#include <malloc.h>

namespace platform {

void ConfigureProcessHeap()
{
    mallopt(M_ARENA_MAX, kHeapArenas);
}

void ReturnFreedHeap()
{
    malloc_trim(0);
}

}  // namespace platform
