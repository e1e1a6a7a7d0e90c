// Received bytes through the frame assembler, in pieces whose size the first
// byte picks, and every assembled message through the decoder, as the
// connection worker does.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/channel/ZelFrameAssembler.h"
#include "net/channel/ZelLog.h"
#include "net/channel/ZelMessageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    ZelLog::Init(nullptr, ZelLog::kFlagLineEnd);
    size_t nPiece = size_t(data[0]) + 1;
    std::span<const uint8_t> bytes(data + 1, size - 1);
    ZelFrameAssembler assembler;
    std::vector<ZelReceivedItem> items;
    for (size_t nPos = 0; nPos < bytes.size(); nPos += nPiece) {
        auto piece = bytes.subspan(nPos, std::min(nPiece, bytes.size() - nPos));
        if (assembler.Feed(piece, items) != ZelFrameStatus::Ok)
            break;
    }
    auto params = ZelGameChannelParams();
    for (const auto &item : items) {
        ZelMessage message;
        if (item.eKind == ZelReceivedItem::Kind::Message)
            ZelDecodeMessage(params, item.bytes, message);
    }
    return 0;
}
