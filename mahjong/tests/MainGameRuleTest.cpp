/*
 * Checks how the main game rule unpacks the hand-start and hand-end message bodies, how it answers
 * per-chair queries from them, and how the claim wrappers behave under this game's flags. Builders
 * lay out a word pattern, MakeBody serialises it, the rule stores it, and the getters are compared
 * with the same pattern, so a misplaced word shows where it came from. RuleFixture pairs a fresh
 * fake host with a fresh rule, so no state or log line carries over between fixtures. Refused
 * bodies are checked through the host's log as well as through the state that was kept.
 */
#include "mahjong/rules/CMainGameRule.h"

#include <gtest/gtest.h>

#include <vector>

#include "mahjong/rules/RuleWrappers.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "mahjong/tests/RuleTestUtil.h"

namespace {

// A hand-start body with every word distinct: word n = 5000 + n, except the
// own hand (words 53-84), which holds 13 faces and then -1.
std::vector<int32_t> HandStartWords()
{
    // Words 0-48 are the table state, 49-52 the hand counts, 53-84 the own hand, 85-228 the
    // flowers (36 per chair) and 229-232 the flower counts.
    std::vector<int32_t> words(CMainGameRule::kTableStateBodyWords);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<int32_t>(5000 + i);
    for (size_t i = 0; i < 32; ++i)
        words[53 + i] = i < 13 ? static_cast<int32_t>(i * 9) : -1;
    return words;
}

// A hand-end body: result word n = 7000 + n, word 181 = the record count,
// then nPresent records whose word k of record r is 100000 * (r + 1) + k.
std::vector<int32_t> HandEndWords(int32_t nCount, size_t nPresent)
{
    std::vector<int32_t> words(CGameRule::kHandResultWords);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<int32_t>(7000 + i);
    // Word 0 helps pick the result line (bit 0x2 there gives the drawn text), so it starts clear
    // instead of holding the pattern.
    words[0] = 0;
    words[CMainGameRule::kResultRecordCountWord] = nCount;
    // nPresent is separate from nCount so that a body can claim more records than it carries. Word
    // 2 of record 1 is 200002.
    for (size_t r = 0; r < nPresent; ++r) {
        for (size_t k = 0; k < CMainGameRule::kResultRecordWords; ++k)
            words.push_back(static_cast<int32_t>(100000 * (r + 1) + k));
    }
    return words;
}

// Must use the same formula as HandEndWords, because the tests compare stored records with it.
CMainGameRule::ResultRecord RecordOf(size_t nRecord)
{
    CMainGameRule::ResultRecord record{};
    for (size_t k = 0; k < record.size(); ++k)
        record[k] = static_cast<int32_t>(100000 * (nRecord + 1) + k);
    return record;
}

struct RuleFixture {
    RuleFixture() : rule(host) { host.m_seatNames = {Gbk("东家"), Gbk("南家"), Gbk("西家"), Gbk("北家")}; }
    // Declared before rule because members are built in declaration order and rule is constructed
    // on host.
    FakeRuleHost host;
    CMainGameRule rule;
};

}  // namespace

TEST(MainGameRule, HandStartBodyLandsWordForWord)
{
    RuleFixture f;
    const std::vector<int32_t> words = HandStartWords();
    ASSERT_TRUE(f.rule.SetTableState(MakeBody(words)));

    const auto state = f.rule.GetTableState();
    ASSERT_EQ(state.size(), 49u);
    for (size_t i = 0; i < 49; ++i)
        EXPECT_EQ(state[i], words[i]) << "state word " << i;
    for (int32_t nChair = 0; nChair < 4; ++nChair)
        EXPECT_EQ(f.rule.GetHandTileCount(nChair), words[49 + static_cast<size_t>(nChair)]);
    std::array<int32_t, 32> hand{};
    EXPECT_EQ(f.rule.GetOwnHandTiles(hand), 13);
    EXPECT_TRUE(std::equal(hand.begin(), hand.end(), words.begin() + 53));

    const TableRecords *records = f.rule.GetTableRecords();
    for (size_t nChair = 0; nChair < 4; ++nChair) {
        // Chair 3's last flower is word 85 + 108 + 35 = 228, right before the flower counts at
        // 229.
        for (size_t k = 0; k < 36; ++k)
            EXPECT_EQ(records->nFlower[nChair][k], words[85 + 36 * nChair + k]) << nChair << "/" << k;
        EXPECT_EQ(records->nFlowerCount[nChair], words[229 + nChair]);
        // No message fills the melds and discards.
        EXPECT_EQ(records->nDiscardCount[nChair], 0);
        EXPECT_EQ(records->meld[kMeldPeng].nCount[nChair], 0);
    }
    EXPECT_EQ(f.rule.GetHandTileCount(4), 0);
    EXPECT_EQ(f.rule.GetHandTileCount(-1), 0);

    // A hand without a closing -1 must still be counted as 32 and no further.
    std::vector<int32_t> fullHand = words;
    for (size_t i = 0; i < 32; ++i)
        fullHand[53 + i] = static_cast<int32_t>(i);
    ASSERT_TRUE(f.rule.SetTableState(MakeBody(fullHand)));
    EXPECT_EQ(f.rule.GetOwnHandTiles(hand), 32);
}

TEST(MainGameRule, ShortHandStartBodyIsRefusedAndKeepsTheState)
{
    RuleFixture f;
    const std::vector<int32_t> words = HandStartWords();
    ASSERT_TRUE(f.rule.SetTableState(MakeBody(words)));

    // Filled with 3, so a word taken from a refused body would stand out against the 5000 pattern.
    std::vector<int32_t> other(words.size(), 3);
    std::vector<uint8_t> body = MakeBody(other);
    // Empty, one word, one word short and one byte short.
    for (size_t nSize : {size_t{0}, size_t{4}, body.size() - 4, body.size() - 1}) {
        SCOPED_TRACE(nSize);
        f.host.m_logLines.clear();
        EXPECT_FALSE(f.rule.SetTableState(std::span<const uint8_t>(body.data(), nSize)));
        EXPECT_EQ(f.host.m_logLines.size(), 1u);
        // Words 0, 52 and 232 sample the front, the middle and the very end of the body.
        EXPECT_EQ(f.rule.GetTableState()[0], words[0]);
        EXPECT_EQ(f.rule.GetHandTileCount(3), words[52]);
        EXPECT_EQ(f.rule.GetTableRecords()->nFlowerCount[3], words[232]);
    }
    // Bytes beyond the body are ignored.
    body.resize(body.size() + 10, 0xEE);
    EXPECT_TRUE(f.rule.SetTableState(body));
    EXPECT_EQ(f.rule.GetTableState()[0], 3);
}

TEST(MainGameRule, HandEndBodyKeepsAtMostFourRecords)
{
    struct Row {
        int32_t nCount;
        size_t nPresent, nReturned, nTaken;
    };
    // The return value is the claimed count, not the number stored: a claim of 6 returns 6 but
    // fills four slots. A negative claim returns 0 and takes nothing, even with two records behind
    // it.
    const Row rows[] = {{0, 0, 0, 0}, {4, 4, 4, 4}, {6, 6, 6, 4}, {-3, 2, 0, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.nCount);
        RuleFixture f;
        // Earlier records, to show which slots a body leaves alone.
        CMainGameRule::ResultRecord earlier;
        earlier.fill(-9);
        std::vector<int32_t> before = HandEndWords(4, 0);
        for (size_t r = 0; r < 4; ++r)
            before.insert(before.end(), earlier.begin(), earlier.end());
        ASSERT_EQ(f.rule.SetHandResult(MakeBody(before)), 4);

        const std::vector<int32_t> words = HandEndWords(row.nCount, row.nPresent);
        EXPECT_EQ(f.rule.SetHandResult(MakeBody(words)), static_cast<int32_t>(row.nReturned));
        const auto result = f.rule.GetHandResult();
        ASSERT_EQ(result.size(), 413u);
        // The result words are kept as sent, so word 181 still reads 6 or -3 afterwards.
        EXPECT_TRUE(std::equal(result.begin(), result.end(), words.begin()));
        // Slots from nTaken on keep the -9 of the earlier body; a smaller count does not clear
        // them.
        for (size_t r = 0; r < 4; ++r)
            EXPECT_EQ(f.rule.GetResultRecord(r), r < row.nTaken ? RecordOf(r) : earlier) << "record " << r;
    }
}

TEST(MainGameRule, BrokenHandEndBodies)
{
    RuleFixture f;
    const std::vector<int32_t> first = HandEndWords(1, 1);
    ASSERT_EQ(f.rule.SetHandResult(MakeBody(first)), 1);

    // One word short of the result block: refused, logged, nothing changes.
    std::vector<uint8_t> shortBody = MakeBody(HandEndWords(2, 0));
    shortBody.resize(shortBody.size() - 4);
    EXPECT_EQ(f.rule.SetHandResult(shortBody), 0);
    EXPECT_EQ(f.host.m_logLines.size(), 1u);
    // The refused body claims 2 in word 181, so a 1 here shows that the old block stayed.
    EXPECT_EQ(f.rule.GetHandResult()[181], 1);
    EXPECT_EQ(f.rule.GetResultRecord(0), RecordOf(0));

    // Four records claimed, two and a half present: the whole ones are taken
    // and the claimed slots the body lacks are cleared.
    std::vector<uint8_t> cut = MakeBody(HandEndWords(4, 3));
    // A record is 44 words or 176 bytes, so cutting 88 bytes leaves half of the third record.
    cut.resize(cut.size() - 88);
    EXPECT_EQ(f.rule.SetHandResult(cut), 4);
    EXPECT_EQ(f.rule.GetResultRecord(1), RecordOf(1));
    // The half record is dropped whole: its slot is zeroed rather than filled in part.
    EXPECT_EQ(f.rule.GetResultRecord(2), CMainGameRule::ResultRecord{});
    EXPECT_EQ(f.rule.GetResultRecord(3), CMainGameRule::ResultRecord{});
}

TEST(MainGameRule, ResultHandTiles)
{
    RuleFixture f;
    std::vector<int32_t> words = HandEndWords(0, 0);
    // Words 212-339 hold four hands of 32 words; chair 2's hand starts at 212 + 64 = 276.
    for (size_t i = 0; i < 128; ++i)
        words[212 + i] = -1;
    for (int32_t i = 0; i < 14; ++i)
        words[212 + 32 * 2 + static_cast<size_t>(i)] = 100 + i;
    f.rule.SetHandResult(MakeBody(words));

    std::array<int32_t, 32> hand{};
    EXPECT_EQ(f.rule.GetResultHandTiles(2, hand), 14);
    EXPECT_EQ(hand[13], 113);
    EXPECT_EQ(hand[14], -1);
    EXPECT_EQ(f.rule.GetResultHandTiles(0, hand), 0);
    // A chair outside 0-3 returns 0 without touching the caller's buffer, so the 55 stays.
    hand.fill(55);
    EXPECT_EQ(f.rule.GetResultHandTiles(4, hand), 0);
    EXPECT_EQ(f.rule.GetResultHandTiles(-1, hand), 0);
    EXPECT_EQ(hand[0], 55);
}

TEST(MainGameRule, HandResultLine)
{
    struct Row {
        const char *name;
        int32_t nWord0;
        int32_t winners[4];
        const char *line;
    };
    // A chair wins when its mark is above 0: 5 counts, -1 does not. Bit 0x2 of word 0 gives the
    // drawn line whatever the marks say, while 0x1000000 leaves the winner line as it is.
    const Row rows[] = {
        {"drawn wins over win marks", 0x2, {0, 1, 0, 0}, "         流局。<>\r\n"},
        {"two winners", 0, {0, 1, 0, 5}, "         胡：<c=255>南家,北家 <>\r\n"},
        {"one winner", 0x1000000, {1, 0, 0, 0}, "         胡：<c=255>东家 <>\r\n"},
        {"no winner", 0, {0, -1, 0, 0}, "         胡：<c=255> <>\r\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RuleFixture f;
        std::vector<int32_t> words = HandEndWords(0, 0);
        words[0] = row.nWord0;
        for (size_t nChair = 0; nChair < 4; ++nChair)
            words[165 + nChair] = row.winners[nChair];
        f.rule.SetHandResult(MakeBody(words));
        EXPECT_EQ(f.rule.FormatHandResultLine(), Gbk(row.line));
    }
    RuleFixture f;
    EXPECT_EQ(f.rule.GetScoreUnit(), Gbk("番"));
    EXPECT_EQ(f.rule.GetGangUnit(), Gbk("杠"));
}

TEST(MainGameRule, ExitRequestCounts)
{
    RuleFixture f;
    f.rule.AddExitRequest(2);
    f.rule.AddExitRequest(2);
    // There is no chair 7, so this request is dropped and its count reads 0 below.
    f.rule.AddExitRequest(7);
    EXPECT_EQ(f.rule.GetExitRequestCount(2), 2);
    EXPECT_EQ(f.rule.GetExitRequestCount(0), 0);
    EXPECT_EQ(f.rule.GetExitRequestCount(7), 0);
}

TEST(RuleWrappers, ClaimsWithThisGamesFlags)
{
    RuleFixture f;
    // Word 34 names 一万 as the joker face; this game's flags ignore it.
    std::vector<int32_t> words = HandStartWords();
    words[CGameRule::kStateWildFace1] = 0;
    words[CGameRule::kStateWildFace2] = -1;
    ASSERT_TRUE(f.rule.SetTableState(MakeBody(words)));
    const uint32_t dwFlags = RuleWrappers::kMainGameRuleFlags;

    std::array<int32_t, 32> hand;
    hand.fill(-1);
    hand[0] = 108;  // 东风
    hand[1] = 9;    // 一万
    hand[2] = 18;   // 一万
    hand[3] = 27;   // 一万
    hand[4] = 200;  // hidden
    // Starts as zeros, so the -1 entries checked below must have been written by the failed call.
    std::array<int32_t, 32> out{};
    // Honours repeat every seven faces, so 115 and 122 are further copies of 108. One copy in hand
    // is too few for a peng.
    EXPECT_FALSE(RuleWrappers::FindPengTiles(f.rule, dwFlags, hand, 115, out));
    std::array<int32_t, 32> none;
    none.fill(-1);
    EXPECT_EQ(out, none);

    hand[5] = 122;  // a second 东风
    std::array<int32_t, 32> expected;
    expected.fill(-1);
    expected[0] = 108;
    expected[1] = 122;
    EXPECT_TRUE(RuleWrappers::FindPengTiles(f.rule, dwFlags, hand, 115, out));
    EXPECT_EQ(out, expected);

    // The joker face 一万 can be claimed like any tile here.
    EXPECT_TRUE(RuleWrappers::FindGangTiles(f.rule, dwFlags, hand, 0, out));
    EXPECT_EQ(out[2], 27);
    // With 0x1 added, word 34 takes effect and the wild 一万 can no longer be melded.
    EXPECT_FALSE(RuleWrappers::FindGangTiles(f.rule, RuleWrappers::kMainGameRuleFlags | 0x1, hand, 0, out));

    hand[6] = 1;  // 二万
    hand[7] = 2;  // 三万
    // Face 3 is 四万, which completes the run 二万, 三万, 四万.
    EXPECT_TRUE(RuleWrappers::FindChiTiles(f.rule, dwFlags, hand, 3, out));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    // The honours in hand are two copies of one wind, which make no run.
    EXPECT_FALSE(RuleWrappers::FindChiTiles(f.rule, dwFlags, hand, 108, out));

    for (int32_t nFace : {114, 121, 128, 135})
        EXPECT_TRUE(RuleWrappers::IsJokerTile(f.rule, dwFlags, nFace));
    EXPECT_FALSE(RuleWrappers::IsJokerTile(f.rule, dwFlags, 0));
    EXPECT_FALSE(RuleWrappers::IsWildTile(f.rule, dwFlags, 0));
    // Face 9 is a copy of face 0, which word 34 names, so it is wild once 0x1 is set.
    EXPECT_TRUE(RuleWrappers::IsWildTile(f.rule, 0x1, 9));
    EXPECT_TRUE(RuleWrappers::IsFlowerTile(f.rule, dwFlags, 140));
    EXPECT_FALSE(RuleWrappers::IsFlowerTile(f.rule, dwFlags, 200));
}
