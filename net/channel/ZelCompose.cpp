#include "net/channel/ZelCompose.h"

#include <algorithm>

#include "net/channel/ZelByteReader.h"
#include "net/channel/ZelLimits.h"
#include "net/channel/ZelLog.h"

size_t ZelCompose(std::span<const uint8_t> source, ZelByteBuffer &composed, size_t nMaxPart)
{
    composed.Assign({});
    if (nMaxPart == 0 || nMaxPart > kZelMaxPartBytes)
        return 0;
    // The buffer grows by whole kilobytes only: one reservation for all the
    // units keeps a large message from being copied again for every unit.
    composed.Reserve(source.size() + (source.size() / nMaxPart + 1) * 4);
    size_t nUnits = 0;
    for (size_t nPos = 0; nPos < source.size(); nPos += nMaxPart, ++nUnits) {
        size_t nUnit = std::min(nMaxPart, source.size() - nPos);
        uint8_t length[4];
        ZelStoreU32(length, static_cast<uint32_t>(nUnit));
        composed.Append(length);
        composed.Append(source.subspan(nPos, nUnit));
    }
    return nUnits;
}

size_t ZelDecompose(std::span<const uint8_t> composed, ZelByteBuffer &dest, size_t nMaxPart)
{
    dest.Assign({});
    // The units' bytes never exceed the composed bytes; a peer's message up
    // to the cap is copied once, not once per unit.
    dest.Reserve(composed.size());
    ZelByteReader reader(composed);
    size_t nUnits = 0;
    while (reader.GetRemaining() > 4) {
        auto nLength = static_cast<int32_t>(reader.ReadU32());
        if (nLength >= 0 && size_t(nLength) > nMaxPart) {
            ZelLog::Log("packet length error! len = %ld", long(nLength));
            return 0;
        }
        auto unit = reader.ReadBytes(nLength < 0 ? SIZE_MAX : size_t(nLength));
        if (!reader.IsValid()) {
            ZelLog::Log("packet decompose error! len = %ld", long(nLength));
            return 0;
        }
        dest.Append(unit);
        ++nUnits;
    }
    return nUnits;
}
