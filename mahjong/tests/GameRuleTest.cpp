/*
 * Checks how the rule objects turn the table state and hand result sent by the server into answers
 * for the rest of the client. The tests build bodies of 32-bit words, hand them to a CMainGameRule
 * on a fake host, and read them back through the accessors. The plain CGameRule is tested beside
 * it, since it keeps no state and has to fall back to defaults. Two further tests cover the pane
 * sizes, which depend on screen, chairs and seat flag, and the text line that sums up a round.
 */
#include "mahjong/rules/CGameRule.h"

#include <gtest/gtest.h>

#include <vector>

#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "mahjong/tests/RuleTestUtil.h"

namespace {

// A hand-start body whose state word n holds 1000 + n; the rest is -1.
std::vector<int32_t> NumberedStateBody()
{
    // The body is longer than the state itself, and the words after the state keep -1, so a getter
    // that read past the state would not return a number of the 1000 series.
    std::vector<int32_t> words(CMainGameRule::kTableStateBodyWords, -1);
    for (size_t i = 0; i < CGameRule::kTableStateWords; ++i)
        words[i] = static_cast<int32_t>(1000 + i);
    return words;
}

// Only two words differ from zero: word 0 carries the flag bits under test, and word 170 holds
// 4170, so a read from another place cannot pass for it.
std::vector<int32_t> ResultBody(int32_t nWord0)
{
    std::vector<int32_t> words(CGameRule::kHandResultWords, 0);
    words[0] = nWord0;
    words[170] = 4170;
    return words;
}

}  // namespace

TEST(GameRule, AccessorsReadTheirStateWords)
{
    using Getter = int32_t (*)(const CGameRule &);
    struct Row {
        const char *name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        Getter get;
        int32_t nWord;
    };
    // Each getter is paired with the index of its word. Since word n holds 1000 + n, the silver
    // stake must read 1009, and a getter off by one word would return 1008 or 1010. Words 18 and
    // 39 are missing here because their getters limit the value to 99; the next test covers them.
    const Row rows[] = {
        {"hand number", [](const CGameRule &r) { return r.GetHandNumber(); }, 8},
        {"silver stake", [](const CGameRule &r) { return r.GetSilverStake(); }, 9},
        {"point stake", [](const CGameRule &r) { return r.GetPointStake(); }, 10},
        {"banker", [](const CGameRule &r) { return r.GetBankerChair(); }, 11},
        {"word 12", [](const CGameRule &r) { return r.GetStateWord12(); }, 12},
        {"turn chair", [](const CGameRule &r) { return r.GetStateWord13(); }, 13},
        {"options", [](const CGameRule &r) { return r.GetOptions(); }, 14},
        {"first-turn flags", [](const CGameRule &r) { return r.GetStateWord15(); }, 15},
        {"word 19", [](const CGameRule &r) { return r.GetStateWord19(); }, 19},
        {"silver game", [](const CGameRule &r) { return r.IsSilverGame(); }, 21},
        {"word 22", [](const CGameRule &r) { return r.GetStateWord22(); }, 22},
        {"word 27", [](const CGameRule &r) { return r.GetStateWord27(); }, 27},
        {"chi word", [](const CGameRule &r) { return r.GetStateWord28(); }, 28},
        {"concealed-gang show", [](const CGameRule &r) { return r.GetStateWord29(); }, 29},
        {"wild sort", [](const CGameRule &r) { return r.GetStateWord30(); }, 30},
        {"word 31", [](const CGameRule &r) { return r.GetStateWord31(); }, 31},
        {"wall break", [](const CGameRule &r) { return r.GetWallBreakPos(); }, 32},
        {"flipped position", [](const CGameRule &r) { return r.GetFlippedPos(); }, 33},
        {"wild face 1", [](const CGameRule &r) { return r.GetWildFace1(); }, 34},
        {"wild face 2", [](const CGameRule &r) { return r.GetWildFace2(); }, 35},
        {"flipped face", [](const CGameRule &r) { return r.GetFlippedFace(); }, 36},
        {"tail count", [](const CGameRule &r) { return r.GetWallTailCount(); }, 37},
        {"wall front", [](const CGameRule &r) { return r.GetWallFrontPos(); }, 38},
        {"word 40", [](const CGameRule &r) { return r.GetStateWord40(); }, 40},
    };
    FakeRuleHost host;
    CMainGameRule rule(host);
    ASSERT_TRUE(rule.SetTableState(MakeBody(NumberedStateBody())));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.get(rule), 1000 + row.nWord);
    }
    // These four words are read by a single call that fills an array, so they are checked apart
    // from the table: words 23 to 26 in that order.
    std::array<int32_t, 4> dice{};
    rule.GetStateWords23(dice);
    EXPECT_EQ(dice, (std::array<int32_t, 4>{1023, 1024, 1025, 1026}));
}

// The turn (18) and claim (39) times come from the server and go to a clock
// of two digits: they are read within 0-99.
TEST(GameRule, TurnAndClaimTimesAreReadWithinTheClocksRange)
{
    struct Row {
        int32_t nWord;
        int32_t nRead;
    };
    // The rows sit on both sides of each limit: 0 and 99 come through unchanged, -1 becomes 0 and
    // 100 becomes 99. The two extreme integers show that the limiting itself does not overflow.
    const Row rows[] = {{INT32_MIN, 0}, {-1, 0}, {0, 0}, {15, 15}, {99, 99}, {100, 99}, {INT32_MAX, 99}};
    FakeRuleHost host;
    CMainGameRule rule(host);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.nWord);
        std::vector<int32_t> words = NumberedStateBody();
        // Both words get the same value, so one row checks the two getters against the same
        // limits.
        words[CGameRule::kStateTurnTime] = row.nWord;
        words[CGameRule::kStateClaimTime] = row.nWord;
        ASSERT_TRUE(rule.SetTableState(MakeBody(words)));
        EXPECT_EQ(rule.GetStateWord18(), row.nRead);
        EXPECT_EQ(rule.GetStateWord39(), row.nRead);
    }
}

TEST(GameRule, FlagAccessors)
{
    struct Row {
        int32_t nOptions, nFlippedFace;
        bool bRunning, bHoldsDrawn, bFlipped;
    };
    // Bit 0x1 of the options means that a hand is running and bit 0x100 is read on its own; the
    // first and last rows show both clear and both set. For the flipped face only -1 means none: 0
    // is a real face, and even -2 counts as flipped.
    const Row rows[] = {
        {0x0, -1, false, false, false},
        {0x1, 0, true, false, true},
        {0x100, 135, false, true, true},
        {0x101, -2, true, true, true},
    };
    FakeRuleHost host;
    CMainGameRule rule(host);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.nOptions);
        std::vector<int32_t> words = NumberedStateBody();
        words[CGameRule::kStateOptions] = row.nOptions;
        words[CGameRule::kStateFlippedFace] = row.nFlippedFace;
        ASSERT_TRUE(rule.SetTableState(MakeBody(words)));
        EXPECT_EQ(rule.IsHandRunning(), row.bRunning);
        EXPECT_EQ(rule.TestOption100(), row.bHoldsDrawn);
        EXPECT_EQ(rule.HasFlippedTile(), row.bFlipped);
    }
    // The rule still holds options 0x101 from the last row. Setting 0x100 must replace the word
    // and not add to it, so the running bit is gone afterwards. Index 14 is the same options word
    // that the accessor test reads.
    rule.SetOptions(0x100);
    EXPECT_EQ(rule.GetTableState()[14], 0x100);
    EXPECT_TRUE(rule.TestOption100());
    EXPECT_FALSE(rule.IsHandRunning());

    struct ResultRow {
        int32_t nWord0;
        bool b2, b1000000, b2000000, b4000000;
    };
    // The first four rows set one bit each, so each test has to react to its own bit alone.
    // 0x7000002 is the sum of the four, and its complement sets all the other bits, which must
    // turn none of the tests on.
    const ResultRow results[] = {
        {0x2, true, false, false, false},
        {0x1000000, false, true, false, false},
        {0x2000000, false, false, true, false},
        {0x4000000, false, false, false, true},
        {0x7000002, true, true, true, true},
        {~0x7000002, false, false, false, false},
    };
    for (const ResultRow &row : results) {
        SCOPED_TRACE(row.nWord0);
        rule.SetHandResult(MakeBody(ResultBody(row.nWord0)));
        EXPECT_EQ(rule.TestResultBit2(), row.b2);
        EXPECT_EQ(rule.TestResultBit1000000(), row.b1000000);
        EXPECT_EQ(rule.TestResultBit2000000(), row.b2000000);
        EXPECT_EQ(rule.TestResultBit4000000(), row.b4000000);
        // Word 170 stays the same in every row, which shows that it is read apart from the flags
        // in word 0.
        EXPECT_EQ(rule.GetResultWord170(), 4170);
    }
}

// The generic rule refuses a table state that CMainGameRule accepts, and its getters must still be
// callable. Numbers read 0, the state span is empty, the record pointer is null and most texts are
// empty.
TEST(GameRule, GenericRuleStoresNothing)
{
    FakeRuleHost host;
    CGameRule rule(host);
    EXPECT_FALSE(rule.SetTableState(MakeBody(NumberedStateBody())));
    EXPECT_EQ(rule.SetHandResult(MakeBody(ResultBody(0x2))), 0);
    // With no state stored there is no options word to write to, so GetOptions still returns 0
    // below.
    rule.SetOptions(0x101);
    EXPECT_TRUE(rule.GetTableState().empty());
    EXPECT_EQ(rule.GetTableRecords(), nullptr);
    EXPECT_EQ(rule.GetOptions(), 0);
    EXPECT_FALSE(rule.TestResultBit2());
    std::array<int32_t, 32> hand{};
    EXPECT_EQ(rule.GetOwnHandTiles(hand), 0);
    EXPECT_EQ(rule.GetResultHandTiles(0, hand), 0);
    EXPECT_EQ(rule.GetHandTileCount(0), 0);
    EXPECT_EQ(rule.GetScoreUnit(), "");
    // Unlike the other texts, the gang unit has a default even in the generic rule. The caption
    // length and thickness below are fixed defaults too.
    EXPECT_EQ(rule.GetGangUnit(), Gbk("杠"));
    EXPECT_EQ(rule.GetExtraText(), "");
    EXPECT_EQ(rule.FormatHandResultLine(), "");
    EXPECT_EQ(rule.GetSeatCaptionLength(), 250);
    EXPECT_EQ(rule.GetSeatCaptionThickness(), 24);
}

TEST(GameRule, WindowMetrics)
{
    struct Row {
        int32_t nWidth, nHeight, nChairs, nSeatFlag;
        int32_t nTablePane, nSixth, nOperate, nPlayer, nPane3;
    };
    // The sixth is the screen height divided by 6 and rounded down, so 1024 gives 170 and 601
    // gives 100. A screen of exactly 800x600 is a case of its own: one more line of height moves
    // the table pane from 612 to 622. The taller operate pane of 72 needs both that size and seat
    // flag 2. Going from 4 chairs to 3 at 800x600 lowers the player pane from 120 to 104 and the
    // third pane from 132 to 116.
    const Row rows[] = {
        {1280, 1024, 4, 1, 995, 170, 36, 200, 164},
        {1280, 1024, 4, 2, 995, 170, 36, 200, 164},
        {800, 600, 4, 2, 612, 100, 72, 120, 132},
        {800, 600, 4, 1, 612, 100, 36, 120, 132},
        {800, 601, 4, 2, 622, 100, 36, 200, 164},
        {1024, 768, 3, 1, 796, 128, 36, 168, 140},
        {800, 600, 3, 2, 612, 100, 72, 104, 116},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.nWidth << "x" << row.nHeight << " flag " << row.nSeatFlag);
        // Each row gets a fresh host and rule, so no chair count or seat flag carries over from
        // the row before.
        FakeRuleHost host;
        host.m_nScreenWidth = row.nWidth;
        host.m_nScreenHeight = row.nHeight;
        CGameRule rule(host);
        rule.SetChairCount(row.nChairs);
        rule.SetSeatFlag(row.nSeatFlag);
        EXPECT_EQ(rule.GetTablePaneWidth(), row.nTablePane);
        EXPECT_EQ(rule.GetScreenHeightSixth(), row.nSixth);
        EXPECT_EQ(rule.GetOperatePaneHeight(), row.nOperate);
        EXPECT_EQ(rule.GetPlayerPaneHeight(), row.nPlayer);
        EXPECT_EQ(rule.GetPaneHeight3(), row.nPane3);
    }
}

TEST(GameRule, RoundSummaryLine)
{
    FakeRuleHost host;
    // The names are indexed by chair, so banker chair 2 set below must bring up the third one.
    host.m_seatNames = {Gbk("东家"), Gbk("南家"), Gbk("张三"), Gbk("北家")};
    CMainGameRule rule(host);
    std::vector<int32_t> words = NumberedStateBody();
    words[CGameRule::kStateHandNumber] = 3;
    words[CGameRule::kStateBankerChair] = 2;
    // The two stakes differ, so the text shows which of them was read. The negative one also shows
    // that the sign is printed.
    words[CGameRule::kStateSilverStake] = 50;
    words[CGameRule::kStatePointStake] = -7;

    // The silver-game word picks both the stake and its unit: 1 gives the silver stake 50 with 两,
    // and 0 gives the point stake -7 with 分. It has to be set here because the numbered body
    // leaves 1021 in it.
    words[CGameRule::kStateSilverGame] = 1;
    ASSERT_TRUE(rule.SetTableState(MakeBody(words)));
    EXPECT_EQ(rule.FormatRoundSummary(),
              Gbk("【第3局】庄：<c=255>张三 <>\r\n         番：<c=255>50<> 两\r\n"));

    words[CGameRule::kStateSilverGame] = 0;
    ASSERT_TRUE(rule.SetTableState(MakeBody(words)));
    EXPECT_EQ(rule.FormatRoundSummary(),
              Gbk("【第3局】庄：<c=255>张三 <>\r\n         番：<c=255>-7<> 分\r\n"));

    // The generic rule has no score unit and reads zeros.
    CGameRule generic(host);
    // With all words read as 0 the line shows hand 0, the name at chair 0 and a stake of 0. The
    // unit is 分 because the silver-game word is 0 too, and nothing stands before the second colon
    // because the score unit is empty.
    EXPECT_EQ(generic.FormatRoundSummary(), Gbk("【第0局】庄：<c=255>东家 <>\r\n         ：<c=255>0<> 分\r\n"));
}
