#pragma once
// One-call deflate and inflate for the compression layer. Streams are cut at
// a sync-flush point and never finished: no final block, no Adler-32 trailer,
// the deflated bytes end 00 00 FF FF.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/channel/ZelLimits.h"

enum class ZelInflateStatus {
    Ok,
    Failed,    // nothing came out (empty input, or broken from its first byte)
    TooLarge,  // the output would pass the caller's cap
};

// False when nothing came out (empty input).
bool ZelDeflate(std::span<const uint8_t> data, std::vector<uint8_t> &out);

// A broken or cut stream yields what was inflated before the fault. A
// finished stream (from another deflater) keeps its last bytes. The output
// is refused (TooLarge) as soon as it passes nMaxOut, itself at most the
// channel's message cap.
ZelInflateStatus ZelInflate(std::span<const uint8_t> data, std::vector<uint8_t> &out,
                            size_t nMaxOut = kZelMaxMessageBytes);
