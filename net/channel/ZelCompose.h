#pragma once
// A transformed message cut into units of at most the channel's part size,
// each written as [u32 unit length][unit bytes]; and the reverse.
#include <cstddef>
#include <span>

#include "net/channel/ZelByteBuffer.h"

// Returns the number of units (0 for empty input or an unusable part size).
size_t ZelCompose(std::span<const uint8_t> source, ZelByteBuffer &composed, size_t nMaxPart);

// Returns the number of units, 0 on failure. A unit above the part size
// logs "packet length error! len = %ld"; a negative one, or one longer than
// the bytes left, logs "packet decompose error! len = %ld".
size_t ZelDecompose(std::span<const uint8_t> composed, ZelByteBuffer &dest, size_t nMaxPart);
