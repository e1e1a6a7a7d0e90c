#pragma once
// Little-endian words of the wire, and the checked reader over bytes from the
// peer (platform::SpanReader: a read past the end fails softly and makes the
// reader invalid for good).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/SpanReader.h"

inline uint32_t ZelLoadU32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void ZelStoreU32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The channel's name for the checked reader.
using ZelByteReader = platform::SpanReader;
