// What a server-mode channel reads from a new client: the greeting by its
// length word, then frames, in pieces whose size the first byte picks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/channel/ZelFrameAssembler.h"
#include "net/channel/ZelGreetingReader.h"
#include "net/channel/ZelLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    ZelLog::Init(nullptr, ZelLog::kFlagLineEnd);
    size_t nPiece = size_t(data[0]) + 1;
    std::span<const uint8_t> bytes(data + 1, size - 1);
    ZelGreetingReader greeting;
    ZelFrameAssembler assembler;
    std::vector<ZelReceivedItem> items;
    for (size_t nPos = 0; nPos < bytes.size(); nPos += nPiece) {
        auto piece = bytes.subspan(nPos, std::min(nPiece, bytes.size() - nPos));
        if (greeting.GetStatus() == ZelGreetingReader::Status::NeedMore) {
            size_t nUsed = 0;
            greeting.Feed(piece, &nUsed);
            piece = piece.subspan(nUsed);
        }
        if (greeting.GetStatus() == ZelGreetingReader::Status::Failed)
            break;
        if (!piece.empty() && assembler.Feed(piece, items) != ZelFrameStatus::Ok)
            break;
    }
    return 0;
}
