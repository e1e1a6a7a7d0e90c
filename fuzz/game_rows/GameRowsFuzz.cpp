// The game object's meld, reveal and hand families over server bodies of
// arbitrary bytes, applied in sequence to one table: every write must stay
// inside its seat's row, and every used record must keep a face the client
// can look up.
#include "mahjong/CMJGameBase.h"
#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

// A hand lasts some hundred moves.
constexpr size_t kMaxInputBytes = 16 * 1024;
// One step: the operation, the seat, then a meld body of 44 bytes.
constexpr size_t kStepBytes = 2 + 44;

void DealHands(CMJGameBase &game)
{
    for (int32_t nSeat = 0; nSeat < 4; ++nSeat) {
        for (int32_t nPos = 1; nPos <= 13; ++nPos) {
            MJTile &tile = *game.GetHandTile(nSeat, nPos);
            tile.nFace = nSeat == 3 ? nPos * 7 : kFaceHidden;
            tile.bUsed = 1;
            tile.bInHand = 1;
        }
    }
}

void ApplyStep(CMJGameBase &game, uint8_t nOperation, int32_t nSeat, std::span<const uint8_t> body)
{
    std::array<int32_t, 32> list {};
    for (size_t i = 0; i < list.size(); ++i)
        std::memcpy(&list[i], body.data() + (i * 4) % (body.size() - 3), 4);
    switch (nOperation % 10) {
    case 0: game.PlaceChiMeld(nSeat, body); break;
    case 1: game.PlacePengMeld(nSeat, body); break;
    case 2: game.PlaceExposedGang(nSeat, body); break;
    case 3: game.PlaceConcealedGang(nSeat, body); break;
    case 4: game.PlaceAddedGang(nSeat, body); break;
    case 5: game.RevealSeatHand(nSeat, list); break;
    case 6: game.RevealWinnerHand(nSeat, list); break;
    case 7: game.RemoveTileFromHand(nSeat, list[0]); break;
    case 8: game.MergeDrawnTile(nSeat); break;
    default: game.SortTiles(*game.GetHandRow(3), 0, 13); break;
    }
}

void CheckRows(CMJGameBase &game)
{
    for (int32_t nSeat = 0; nSeat < 4; ++nSeat) {
        for (int32_t nPos = 0; nPos < CMJGameBase::kHandRowTiles; ++nPos) {
            const MJTile &tile = *game.GetHandTile(nSeat, nPos);
            if (tile.bUsed != 0 && tile.nFace != kFaceHidden && (tile.nFace < 0 || tile.nFace >= kFaceLimit))
                std::abort();
            if (nPos >= game.GetRowLimit18() && tile.bUsed != 0)
                std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    FakeRuleHost host;
    CMainGameRule rule(host);
    CMJGameBase game(host, &rule);
    DealHands(game);
    for (size_t nOffset = 0; nOffset + kStepBytes <= size; nOffset += kStepBytes) {
        // Seats 4-7 stand for chairs that map to no seat.
        const int32_t nSeat = static_cast<int32_t>(data[nOffset + 1] % 8) - (data[nOffset + 1] & 0x80 ? 5 : 0);
        ApplyStep(game, data[nOffset], nSeat, std::span<const uint8_t>(data + nOffset + 2, kStepBytes - 2));
        CheckRows(game);
    }
    return 0;
}
