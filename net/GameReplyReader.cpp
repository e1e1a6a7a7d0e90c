/*
 * Copies leading fields and result blocks out of a server reply without reading past its end.
 */
#include "net/GameReplyReader.h"

#include <algorithm>

#include "net/channel/ZelByteReader.h"

bool ReadVersionReply(std::span<const uint8_t> reply, uint32_t &dwHigh, uint32_t &dwLow)
{
    ZelByteReader reader(reply);
    const uint32_t dwReadHigh = reader.ReadU32();
    const uint32_t dwReadLow = reader.ReadU32();
    // One check covers both reads, and the locals keep dwHigh and dwLow unchanged on failure.
    if (!reader.IsValid())
        return false;
    dwHigh = dwReadHigh;
    dwLow = dwReadLow;
    return true;
}

bool ReadReplyWord0(std::span<const uint8_t> reply, uint32_t &dwValue)
{
    ZelByteReader reader(reply);
    const uint32_t dwRead = reader.ReadU32();
    if (!reader.IsValid())
        return false;
    dwValue = dwRead;
    return true;
}

void CopyReplyResult(std::span<const uint8_t> reply, std::span<uint8_t> result)
{
    // Zeroing comes first, so a 10-byte reply leaves the last 6 bytes of a 16-byte block zero.
    std::ranges::fill(result, uint8_t{0});
    std::copy_n(reply.begin(), std::min(reply.size(), result.size()), result.begin());
}
