/*
 * Routes a buffer to deflate or inflate by its flag bits, clearing earlier output first.
 */
#include "net/channel/ZelCompressor.h"

#include "net/channel/ZelCipher.h"

ZelInflateStatus ZelCompressor::Process(std::span<const uint8_t> in, std::vector<uint8_t> &out, uint32_t dwFlags,
                                        size_t nMaxOut)
{
    out.clear();
    if (!(dwFlags & kZelFlagCompress))
        return ZelInflateStatus::Failed;
    // Forward is tested first, so it wins when both bits are set; nMaxOut limits only inflating.
    if (dwFlags & kZelFlagForward)
        return ZelDeflate(in, out) ? ZelInflateStatus::Ok : ZelInflateStatus::Failed;
    if (dwFlags & kZelFlagReverse)
        return ZelInflate(in, out, nMaxOut);
    return ZelInflateStatus::Failed;
}
