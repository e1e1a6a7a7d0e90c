#include "mahjong/AIHandEvaluator.h"

#include "platform/IniFile.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace AIHandEvaluator;

struct Table {
    std::array<int32_t, kHandSlots> hand {};
    std::array<int32_t, kIndexSlots> remaining {};
    std::array<int32_t, kSuitSlots> meldSuits {};
};

// Hand entries by position (-1 for none), every index 4 unseen less the
// hand's own copies, then the row's changes to the unseen counts.
Table MakeTable(const std::vector<int32_t> &hand, const std::vector<std::pair<int32_t, int32_t>> &unseen = {})
{
    Table table;
    table.hand.fill(-1);
    table.remaining.fill(4);
    for (size_t i = 0; i < hand.size(); ++i) {
        table.hand[i] = hand[i];
        if (hand[i] >= 1 && hand[i] <= 48)
            --table.remaining[static_cast<size_t>(hand[i])];
    }
    for (auto [nIndex, nCount] : unseen)
        table.remaining[static_cast<size_t>(nIndex)] = nCount;
    return table;
}

AIWeights NoShape()
{
    AIWeights weights;
    weights.nShape = 0;
    return weights;
}

// Default weights without the suit bonus: Shun 50, Jiang 100, PnPn 200,
// use 5. Indexes: 1-9 characters, 11-19 bamboo, 31-37 honours.
TEST(AIHandEvaluatorTest, ScoresPairsTripletsAndRuns)
{
    struct Row {
        const char *name;
        std::vector<int32_t> hand;
        std::vector<std::pair<int32_t, int32_t>> unseen;
        int32_t nExpected;
    };
    const Row rows[] = {
        {"one live pair is the eyes", {5, 5}, {}, 100},
        {"a live and a dead pair", {5, 5, 15, 15}, {{15, 0}}, 100 + 105},
        {"two live pairs", {5, 5, 15, 15}, {}, 100 + 105},
        {"two dead pairs", {5, 5, 15, 15}, {{5, 0}, {15, 0}}, 100},
        {"triplet, fourth copy on the table", {7, 7, 7}, {{7, 0}}, 200},
        {"triplet, fourth copy unseen", {7, 7, 7}, {}, 205},
        {"four equal tiles are nothing", {7, 7, 7, 7}, {}, 0},
        {"pair of 5s between two runs", {3, 4, 5, 5, 6, 7}, {}, 100 + 4 * 50},
        {"open run with its end unseen", {3, 4}, {}, 50},
        {"open run with every end seen", {3, 4}, {{5, 0}}, 0},
        {"8-9 is always open", {8, 9}, {}, 50},
        {"8-9 of bamboo too", {18, 19}, {}, 50},
        {"honours make no runs", {31, 32, 33}, {}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Table table = MakeTable(row.hand, row.unseen);
        EXPECT_EQ(EvaluateHand(table.hand, table.remaining, table.meldSuits, -1, NoShape()), row.nExpected);
    }
}

TEST(AIHandEvaluatorTest, SuitConcentrationFollowsTheExposedMelds)
{
    // Two characters and a bamboo: the 1-2 open run scores 50; each tile
    // gets its suit's tile count when it may count.
    const Table plain = MakeTable({1, 2, 11});
    const AIWeights weights;
    EXPECT_EQ(EvaluateHand(plain.hand, plain.remaining, plain.meldSuits, -1, weights), 50 + 2 + 2 + 1);

    Table oneSuit = plain;
    oneSuit.meldSuits[1] = 1;  // an exposed bamboo meld
    EXPECT_EQ(EvaluateHand(oneSuit.hand, oneSuit.remaining, oneSuit.meldSuits, -1, weights), 50 + 1);

    Table twoSuits = oneSuit;
    twoSuits.meldSuits[0] = 2;
    EXPECT_EQ(EvaluateHand(twoSuits.hand, twoSuits.remaining, twoSuits.meldSuits, -1, weights), 50);
}

TEST(AIHandEvaluatorTest, ExcludedPositionLeavesTheHand)
{
    const Table table = MakeTable({5, 5, 9});
    EXPECT_EQ(EvaluateHand(table.hand, table.remaining, table.meldSuits, 2, NoShape()), 100);
    EXPECT_EQ(EvaluateHand(table.hand, table.remaining, table.meldSuits, 0, NoShape()), 0);
}

// Flower faces beyond the rules' 48 indexes, a hidden face and positions past
// the concealed hand reach no count array.
TEST(AIHandEvaluatorTest, IndexesOutsideTheTilesAreSkipped)
{
    Table table = MakeTable({49, 56, -10, 5, 5, 0, 1000, -1000});
    table.hand[20] = 5;
    EXPECT_EQ(EvaluateHand(table.hand, table.remaining, table.meldSuits, -1, NoShape()), 100);
}

TEST(AIHandEvaluatorTest, HugeWeightsHoldTheScoreInRange)
{
    AIWeights weights;
    weights.nPnPn = INT32_MAX;
    weights.nUse = INT32_MAX;
    const Table table = MakeTable({1, 1, 1, 2, 2, 2});
    EXPECT_EQ(EvaluateHand(table.hand, table.remaining, table.meldSuits, -1, weights), INT32_MAX);
    weights.nPnPn = INT32_MIN;
    weights.nUse = INT32_MIN;
    EXPECT_EQ(EvaluateHand(table.hand, table.remaining, table.meldSuits, -1, weights), INT32_MIN);
}

TEST(AIHandEvaluatorTest, BestDiscardIsACandidateAndTiesGoLow)
{
    // Dropping either honour keeps the 3-4 open run: positions 2 and 3 tie.
    const Table honours = MakeTable({3, 4, 31, 35});
    EXPECT_EQ(PickBestDiscard(honours.hand, honours.remaining, honours.meldSuits, NoShape()), 2);

    // Negative weights make every real score negative; the empty positions
    // would score 0 and must still never be chosen.
    Table sparse = MakeTable({});
    sparse.hand[5] = 5;
    sparse.hand[9] = 5;
    AIWeights negative {-1, -50, -100, -200, -205, -20, -100, -100, -200, -5};
    EXPECT_EQ(PickBestDiscard(sparse.hand, sparse.remaining, sparse.meldSuits, negative), 5);

    const Table empty = MakeTable({});
    EXPECT_EQ(PickBestDiscard(empty.hand, empty.remaining, empty.meldSuits, AIWeights {}), -1);
}

TEST(AIHandEvaluatorTest, WeightsComeFromTheAISection)
{
    platform::testing::TempDir dir;
    const std::string ini = dir.GetPath() + "game.ini";
    platform::WritePrivateProfileString("AI", "weight_Shun", "70", ini);
    platform::WritePrivateProfileString("AI", "weight_use", "-3", ini);
    platform::WritePrivateProfileString("AI", "weight_7dui", "12abc", ini);
    platform::WritePrivateProfileString("GAMESET", "weight_Jiang", "1", ini);

    const AIWeights weights = LoadAIWeights(ini);
    EXPECT_EQ(weights.nShun, 70);
    EXPECT_EQ(weights.nUse, -3);
    EXPECT_EQ(weights.n7Dui, 12);
    EXPECT_EQ(weights.nJiang, 100);  // another section's key is not read
    EXPECT_EQ(weights.nShape, 1);
    EXPECT_EQ(weights.nPnPn, 200);
    EXPECT_EQ(weights.nGang, 205);

    const AIWeights missing = LoadAIWeights(dir.GetPath() + "absent.ini");
    EXPECT_EQ(missing.nShun, 50);
    EXPECT_EQ(missing.n258Jiang, 20);
    EXPECT_EQ(missing.nFeng, 100);
}

}  // namespace
