#include <gtest/gtest.h>

#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"

namespace {

// Word n of the snapshot holds n, so every accessor shows which word it reads.
TEST(MainGameRuleSnapshot, StorageIsOneBlockInTheServersOrder)
{
    FakeRuleHost host;
    CMainGameRule rule(host);
    auto storage = rule.GetSnapshotStorage();
    for (size_t i = 0; i < storage.size(); ++i)
        storage[i] = static_cast<int32_t>(i);

    EXPECT_EQ(rule.GetTableState()[0], 0);
    EXPECT_EQ(rule.GetTableState()[48], 48);
    const TableRecords *pRecords = rule.GetTableRecords();
    EXPECT_EQ(pRecords->meld[kMeldPeng].nRecord[0][0][0], 49);
    EXPECT_EQ(pRecords->meld[kMeldAddedGang].nCount[3], 49 + 5 * 172 - 1);
    EXPECT_EQ(pRecords->nDiscard[0][0], 909);
    EXPECT_EQ(pRecords->nDiscardCount[0], 1053);
    EXPECT_EQ(pRecords->nFlower[0][0], 1057);
    EXPECT_EQ(pRecords->nFlowerCount[3], 1204);
    // Words 1205-1212 are reserved; the hand counts follow them.
    EXPECT_EQ(rule.GetHandTileCount(0), 1213);
    EXPECT_EQ(rule.GetHandTileCount(3), 1216);
    std::array<int32_t, CGameRule::kHandWords> hand{};
    rule.GetOwnHandTiles(hand);
    EXPECT_EQ(hand[0], 1217);
    EXPECT_EQ(hand[31], 1248);
}

}  // namespace
