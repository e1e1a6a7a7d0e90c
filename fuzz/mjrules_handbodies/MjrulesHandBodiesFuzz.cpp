// Feeds one input as a hand-start body and as a hand-end body, then asks
// the rule object and the tile rules everything the game asks of what the
// server sent: hands, walls, claims and the chat lines.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/RuleWrappers.h"
#include "mahjong/rules/TileRules.h"
#include "mahjong/rules/testing/FakeRuleHost.h"

namespace {

// A hand-end body with six records is under 3 KiB; twice that covers every
// shape worth trying.
constexpr size_t kMaxInputBytes = 8192;

void AskClaims(const CMainGameRule &rule, uint32_t dwFlags)
{
    std::array<int32_t, 32> hand{};
    std::array<int32_t, 32> out{};
    rule.GetOwnHandTiles(hand);
    for (int32_t nFace : {rule.GetFlippedFace(), rule.GetWildFace1(), rule.GetWildFace2(), hand[0], hand[31]}) {
        RuleWrappers::FindPengTiles(rule, dwFlags, hand, nFace, out);
        RuleWrappers::FindGangTiles(rule, dwFlags, hand, nFace, out);
        RuleWrappers::FindChiTiles(rule, dwFlags, hand, nFace, out);
        RuleWrappers::IsJokerTile(rule, dwFlags, nFace);
        RuleWrappers::IsWildTile(rule, dwFlags, nFace);
        RuleWrappers::IsFlowerTile(rule, dwFlags, nFace);
    }
    TileRules::FindConcealedGangTiles(hand, rule.GetWildFace1(), rule.GetWildFace2(), dwFlags, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    const std::span<const uint8_t> body(data, size);
    FakeRuleHost host;
    CMainGameRule rule(host);
    rule.SetTableState(body);
    rule.SetHandResult(body);

    AskClaims(rule, RuleWrappers::kMainGameRuleFlags);
    AskClaims(rule, static_cast<uint32_t>(rule.GetStateWord28()));

    int32_t nCounter = rule.GetWallTailCount();
    int32_t bFlag = 0;
    NextWallPairPosition(rule.GetWallBreakPos(), 0, 136, nCounter, bFlag);
    int32_t nStep = rule.GetWallTailCount();
    TileRules::NextTailWallPosition(rule.GetWallBreakPos(), rule.GetFlippedPos(), 136, nStep, bFlag);

    std::array<int32_t, 32> hand{};
    for (int32_t nChair = -1; nChair <= 4; ++nChair) {
        rule.GetResultHandTiles(nChair, hand);
        rule.GetHandTileCount(nChair);
        rule.ChairToSeat(nChair);
    }
    rule.FormatHandResultLine();
    rule.FormatRoundSummary();
    return 0;
}
