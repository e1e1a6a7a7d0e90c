/*
 * Builds two PixFile helpers on its virtual operations.
 */
#include "image/PixFile.h"

bool PixFile::PutC(uint8_t byte)
{
    return Write(&byte, 1, 1) == 1;
}

uint64_t PixFile::GetBytesLeft()
{
    const int32_t nSize = Size();
    const int32_t nHere = Tell();
    if (nSize < 0 || nHere < 0)
        return UINT64_MAX;
    // A position past the end leaves 0.
    return nSize > nHere ? static_cast<uint64_t>(nSize - nHere) : 0;
}
