/*
 * Checks the table description parser and the tile helpers that the table relies on. The parser
 * changes only the keys a text names, on top of a description filled with defaults. The tile tests
 * work on face numbers, where each suit takes 36 numbers in four copies of nine, honours start at
 * 108 and flowers at 136. They cover the winning shape, the choice of a tile to throw away, and a
 * shuffle that depends on nothing but its seed.
 */
#include <gtest/gtest.h>

#include "platform/GbkText.h"
#include "tools/server-standin/StandinTableDesc.h"
#include "tools/server-standin/StandinTiles.h"

namespace {

TEST(StandinTableDesc, ReadsEveryKeyAndKeepsDefaultsOfTheRest)
{
    StandinTableDesc desc = MakeDefaultTableDesc();
    std::string strError;
    ASSERT_TRUE(ParseTableDesc("# a table\nseed = 42\nclient=2\nseat2 = 555 小明\r\nturn=20\nlookon=0\n"
                               "claimclose=200\n",
                               desc, strError))
        << strError;
    EXPECT_EQ(desc.dwSeed, 42u);
    EXPECT_EQ(desc.nClientChair, 2);
    EXPECT_EQ(desc.seats[2].nUserId, 555);
    EXPECT_EQ(desc.seats[2].strName, platform::Gbk(u8"小明"));
    EXPECT_EQ(desc.nTurnSeconds, 20);
    EXPECT_FALSE(desc.bAllowLookOn);
    // No line of the text sets this, so the default of 8 has to survive the parse.
    EXPECT_EQ(desc.nClaimSeconds, 8);
    EXPECT_EQ(desc.nClaimCloseMs, 200);
    EXPECT_EQ(MakeDefaultTableDesc().nClaimCloseMs, -1);
}

TEST(StandinTableDesc, RefusesBadLinesWithTheirNumber)
{
    const char *bad[] = {"seed=x", "client=4", "turn=100", "seat5=1 a", "seat0=0 a", "colour=red", "seed", "flowers=9",
                         "claimclose=-2", "seat0=200001 a"};
    for (const char *pLine : bad) {
        StandinTableDesc desc = MakeDefaultTableDesc();
        std::string strError;
        // The bad line has no newline after it, so the last line of a text must be read even when
        // it is not terminated.
        EXPECT_FALSE(ParseTableDesc(std::string("seed=1\n") + pLine, desc, strError)) << pLine;
        // The last entry must be refused as well, but its message need not begin with a line
        // number.
        if (std::string(pLine) != "seat0=200001 a") {
            EXPECT_EQ(strError.rfind("line 2", 0), 0u) << strError;
        }
    }
}

TEST(StandinTiles, WinIsFourSetsAndAPair)
{
    // For example c(5, 2) is 5 - 1 + 2 * 9 = 22, the third copy of the five of characters.
    auto c = [](int32_t v, int32_t copy = 0) { return v - 1 + copy * 9; };  // characters
    struct Case {
        // The hand holds only concealed tiles, and each meld stands for one finished set. A
        // winning hand therefore has 14 - 3 * nMelds tiles: 14 with no melds, 2 with four.
        std::vector<int32_t> hand;
        int32_t nMelds;
        bool bWins;
    } cases[] = {
        {{c(1), c(2), c(3), c(4), c(5), c(6), c(7), c(8), c(9), c(1, 1), c(2, 1), c(3, 1), c(5, 1), c(5, 2)}, 0, true},
        {{c(1), c(1, 1), c(1, 2), c(2), c(3), c(4), c(4, 1), c(4, 2), c(9), c(9, 1), c(9, 2), c(5), c(5, 1), c(6)}, 0,
         false},
        // Runs do not turn the corner from 8, 9 into the next suit.
        {{c(8), c(9), 36, c(5), c(5, 1)}, 3, false},
        {{c(5), c(5, 1)}, 4, true},
        {{108, 115, 122, 129, 109, 116, 123, c(1), c(1, 1), c(1, 2), c(2), c(2, 1), c(2, 2), c(3)}, 0, false},
        // A flower never wins.
        {{136, 136}, 4, false},
        {{c(5), c(5, 1), c(5, 2)}, 4, false},
    };
    for (const Case &test : cases)
        EXPECT_EQ(StandinTiles::IsWinningHand(test.hand, test.nMelds), test.bWins) << test.hand.size();
}

TEST(StandinTiles, LoneliestFaceIsTheLeastConnected)
{
    // An honour alone goes before a suited tile alone; tiles in runs stay.
    EXPECT_EQ(StandinTiles::LoneliestFace(std::vector<int32_t>{0, 1, 2, 40, 108}), 108);
    // 108 and 115 are both east, so they now form a pair and the single bamboo five, 40, goes
    // instead.
    EXPECT_EQ(StandinTiles::LoneliestFace(std::vector<int32_t>{0, 1, 2, 40, 108, 115}), 40);
    // The flower is passed over although nothing connects to it.
    EXPECT_EQ(StandinTiles::LoneliestFace(std::vector<int32_t>{136, 0, 1}), 1);
    EXPECT_EQ(StandinTiles::LoneliestFace(std::vector<int32_t>{}), -1);
}

TEST(StandinTiles, SeedFixesTheWall)
{
    // Separate engines are needed because drawing numbers advances an engine; a and b match only
    // while both are fresh.
    std::mt19937 a(5), b(5), c(6);
    auto wall = StandinTiles::ShuffledFaces(a, 4);
    EXPECT_EQ(wall, StandinTiles::ShuffledFaces(b, 4));
    EXPECT_NE(wall, StandinTiles::ShuffledFaces(c, 4));
    EXPECT_EQ(std::count_if(wall.begin(), wall.end(), StandinTiles::IsFlower), 4);
    // Seed 1 is pinned: a table file's seed must deal the same hands after
    // any change here.
    std::mt19937 pinned(1);
    // std::mt19937 gives the same numbers with each standard library, but std::shuffle and the
    // distributions need not. A different way of drawing or swapping changes this list even when
    // the seed stays.
    auto first = StandinTiles::ShuffledFaces(pinned, 0);
    EXPECT_EQ(std::vector<int32_t>(first.begin(), first.begin() + 8),
              (std::vector<int32_t>{4, 73, 90, 82, 22, 103, 42, 0}));
}

}  // namespace
