#pragma once
// The compression step of the message transform: deflate forward, inflate
// (capped) in reverse, chosen by the same flag bits as the cipher.
#include <cstdint>
#include <span>
#include <vector>

#include "net/channel/ZelZlib.h"

class ZelCompressor {
public:
    virtual ~ZelCompressor() = default;

    // Failed without 0x400 or a direction bit; forward wins when both are set.
    // Inflating stops (TooLarge) past nMaxOut bytes (the size the sender
    // declared) or past the channel's message cap.
    static ZelInflateStatus Process(std::span<const uint8_t> in, std::vector<uint8_t> &out, uint32_t dwFlags,
                                    size_t nMaxOut = kZelMaxMessageBytes);
};
