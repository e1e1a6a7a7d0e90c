// Tables the client plays through under auto-play, each set up for a path
// of the hand: claims (peng, chi, gang on a discard) and hu, flowers in the
// wall, an offline seat the client takes over; and fixed deals for the paths
// a seeded hand seldom reaches: the wall running out, the own concealed and
// added gangs, a self-drawn hu on a gang's or a flower's replacement,
// robbing an added gang either way, a flower with nothing left to replace it.
// Every hand must end with the client's rows as the table holds them, and
// the client must have sent the requests the path calls for.
#include "mahjong/testing/StandinWholeHands.h"

#include "mahjong/rules/TileRules.h"
#include "tools/server-standin/StandinDealText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <utility>

namespace {

// Deals written as tiles, as the stand-in's scenario files write them
// (StandinDealText): "123m 55s ESW", each tile the next free copy of its kind.
class DealWriter {
public:
    std::vector<int32_t> Faces(const char *pszTiles)
    {
        std::vector<int32_t> faces;
        std::string strError;
        EXPECT_TRUE(m_text.Faces(pszTiles, faces, strError)) << strError << ": " << pszTiles;
        return faces;
    }

private:
    StandinDealText m_text;
};

// Hands by chair (the client sits at 0 and deals; its first tile is its
// drawn one), then the front draws in the order they are taken.
StandinDealPlan WriteDeal(std::array<const char *, 4> hands, const char *pszFront, const char *pszTail = "")
{
    DealWriter writer;
    StandinDealPlan plan;
    for (size_t n = 0; n < 4; ++n)
        plan.hands[n] = writer.Faces(hands[n]);
    plan.frontDraws = writer.Faces(pszFront);
    plan.tailDraws = writer.Faces(pszTail);
    plan.nBreak = 40;
    return plan;
}

// Every seat holds only lone tiles (1, 4, 7 of each suit and four winds),
// so nobody can claim, and the dragons drawn go straight back out.
StandinDealPlan LoneTilesDeal(const char *pszFront, int32_t nDrawsLeft)
{
    StandinDealPlan plan = WriteDeal({"D 147m 147p 147s ESWN", "147m 147p 147s ESWN", "147m 147p 147s ESWN",
                                      "147m 147p 147s ESWN"},
                                     pszFront);
    plan.nDrawsLeft = nDrawsLeft;
    return plan;
}

// The wall runs out with the client due to draw: it asks and is told there
// is no tile.
StandinDealPlan WallRunsOut()
{
    StandinDealPlan plan = LoneTilesDeal("FFF", 3);
    plan.bAskEmptyWall = true;
    return plan;
}

// The client's last draw is a flower, and the wall has nothing to replace it.
StandinDealPlan FlowerOffAnEmptyWall() { return LoneTilesDeal("FFF*", 4); }

// The same for chair 1, whose flower the client sees laid out with no tile
// in its place.
StandinDealPlan ScriptedFlowerOffAnEmptyWall() { return LoneTilesDeal("FF*", 3); }

void ExpectChair1FlowerWithoutReplacement(const StandinWholeHands &table)
{
    const auto &pushes = table.Pushes();
    const auto laid = std::find_if(pushes.begin(), pushes.end(),
                                   [](const StandinPush &push) { return push.dwCode == StandinCode::kFlowerDone; });
    ASSERT_NE(laid, pushes.end()) << "no flower laid out";
    ASSERT_GE(laid->body.size(), size_t(28));
    const auto word = [&](size_t n) {
        int32_t nValue = 0;
        std::memcpy(&nValue, laid->body.data() + 4 * n, 4);
        return nValue;
    };
    EXPECT_EQ(word(3), 1);
    EXPECT_EQ(word(4), TileRules::kFirstFlowerFace);
    EXPECT_EQ(word(5), -1) << "no replacement";
}

// The client waits on 1p or 4p; its second draw is a flower whose
// replacement, a 4p, wins. The other seats hold lone tiles and let the drawn
// dragons go.
StandinDealPlan SelfDrawnOnAFlowersReplacement()
{
    return WriteDeal({"E 123m 456m 789m 99p 23p", "147m 147p 147s ESWN", "147m 147p 147s ESWN",
                      "147m 147p 147s ESWN"},
                     "FFF*", "4p");
}

// Four 1-characters dealt: the gang's replacement, a 5-characters, completes
// 234m 567m 123p 55s.
StandinDealPlan ConcealedGangThenSelfDrawn()
{
    return WriteDeal({"7m 1111m 234m 6m 123p 55s ESW", "", "", ""}, "", "5m");
}

// Chair 3 lets a 5-bamboo go, the client pengs it and draws the fourth.
// Chair 2 holds 6s and draws 7s on the way: it waits on 5s by then and robs
// the client's added gang. Chair 1 lets only dragons go.
StandinDealPlan AddedGangRobbed()
{
    return WriteDeal({"ESW 55s 123m 789m 234p", "DFR 222s 333s 44s 11m", "6s 123p 456m 678m 99p N",
                      "5s 234m 567p 89s 11s 99m"},
                     "1p F 7s N 5s");
}

// As above, but chair 2 waits on 5s from the deal and sits silent: it never
// claims, so the client's peng and its added gang wait out the claim time
// (210050) and then go through. The client plays chair 2's turn, whose drawn
// north goes straight out; the wall ends after the gang's replacement.
StandinDealPlan AddedGangAfterTheClaimTime()
{
    StandinDealPlan plan = WriteDeal({"ESW 55s 123m 789m 234p", "DFR 222s 333s 44s 11m", "67s 123p 456m 678m 99p",
                                      "5s 234m 567p 89s 11s 99m"},
                                     "1p F N N 5s");
    plan.nDrawsLeft = 6;
    return plan;
}

// Chair 2 pengs chair 3's 5-bamboo and later draws the fourth; by then the
// client has drawn 7s to its 6s, let its 9s go and robs the added gang.
StandinDealPlan RobsAnAddedGang()
{
    return WriteDeal({"E 123m 789m 234p 99p 6s 9s", "DFR 222s 333s 44s 11m", "55s N 123p 456m 678m 7p",
                      "5s 234m 567p 89s 11s 99m"},
                     "1p N 7s F 5s");
}

constexpr int32_t kUnchecked = -2;

struct Scenario {
    const char *pszName;
    uint32_t dwSeed = 1;
    int32_t nFlowers = 0;       // flower faces in the wall
    int32_t nOfflineChair = -1;  // -1: everyone plays
    int32_t nHands = 1;
    std::vector<uint32_t> waited = {};    // request codes the client must have sent
    std::vector<uint32_t> unwaited = {};  // and those sent without waiting for a reply
    StandinDealPlan (*pfnDeal)() = nullptr;  // the first hand's deal; none: the seed's
    int32_t nSilentChair = -1;
    // Replies the table must have given the client: code and status.
    std::vector<std::pair<uint32_t, uint32_t>> replies = {};
    // The first hand's end as the client's settlement shows it.
    int32_t nWinner = kUnchecked;  // -1: a drawn hand
    int32_t nDiscarder = kUnchecked;
    int32_t nHuKind = 0;  // the kind the client's hu request named; 0 unchecked
    // What else the path must have shown the client.
    void (*pfnCheck)(const StandinWholeHands &table) = nullptr;
};

void PrintTo(const Scenario &s, std::ostream *pOut)
{
    *pOut << s.pszName;
}

class StandinScenarioTest : public ::testing::TestWithParam<Scenario> {};

std::string SentCodes(const StandinWholeHands &table)
{
    std::map<uint32_t, int> sent;
    std::map<uint32_t, int> sentUnwaited;
    for (uint32_t dwCode : table.Requests())
        ++sent[dwCode];
    for (uint32_t dwCode : table.UnwaitedRequests())
        ++sentUnwaited[dwCode];
    std::string codes;
    for (const auto &[dwCode, n] : sent)
        codes += " " + std::to_string(dwCode) + "x" + std::to_string(n);
    codes += " /";
    for (const auto &[dwCode, n] : sentUnwaited)
        codes += " " + std::to_string(dwCode) + "x" + std::to_string(n);
    return codes;
}

void ExpectFirstHandEnd(const Scenario &s, const StandinWholeHands &table)
{
    ASSERT_FALSE(table.Settlements().empty()) << "no settlement opened";
    const std::vector<int32_t> &result = table.Settlements().front();
    ASSERT_GT(result.size(), size_t(170));
    if (s.nWinner == -1) {
        EXPECT_EQ(result[0], 2) << "a drawn hand";
    }
    if (s.nWinner != kUnchecked) {
        EXPECT_EQ(result[170], s.nWinner);
    }
    if (s.nDiscarder != kUnchecked) {
        EXPECT_EQ(result[169], s.nDiscarder);
    }
    EXPECT_EQ(table.Settlements().size(), size_t(s.nHands)) << "a settlement for every hand";
}

TEST_P(StandinScenarioTest, HandsEndWithTheClientsRowsAsTheTablesAndItsMovesSent)
{
    const Scenario &s = GetParam();
    StandinTableDesc desc = StandinWholeHands::Desc(s.dwSeed);
    desc.nFlowers = s.nFlowers;
    StandinWholeHands table(desc);
    ASSERT_TRUE(table.IsStarted());
    if (s.nOfflineChair >= 0)
        table.Table().SetSeatOffline(s.nOfflineChair, true);
    if (s.nSilentChair >= 0)
        table.Table().SetSeatSilent(s.nSilentChair, true);
    if (s.pfnDeal != nullptr)
        table.Table().SetNextDeal(s.pfnDeal());
    const bool bPlayed = table.PlayHands(s.nHands, uint32_t(s.nHands) * 600000u);
    for (const std::string &line : table.GetReport())
        ADD_FAILURE() << line;
    ASSERT_TRUE(bPlayed) << table.GetHandsEnded() << " hands ended";
    const std::string codes = SentCodes(table);
    const auto count = [](const std::vector<uint32_t> &list, uint32_t dwCode) {
        return std::count(list.begin(), list.end(), dwCode);
    };
    for (uint32_t dwCode : s.waited)
        EXPECT_GT(count(table.Requests(), dwCode), 0) << dwCode << " not sent; sent:" << codes;
    for (uint32_t dwCode : s.unwaited)
        EXPECT_GT(count(table.UnwaitedRequests(), dwCode), 0) << dwCode << " not sent unwaited; sent:" << codes;
    const auto &exchanges = table.Exchanges();
    for (const auto &[dwCode, dwStatus] : s.replies) {
        // Captured by copy: clang before 16 cannot capture a structured binding.
        const bool bSeen = std::any_of(exchanges.begin(), exchanges.end(),
                                       [dwCode = dwCode, dwStatus = dwStatus](const StandinWholeHands::Exchange &e) {
            return e.dwCode == dwCode && e.dwStatus == dwStatus;
        });
        EXPECT_TRUE(bSeen) << dwCode << " never answered " << dwStatus;
    }
    if (s.nHuKind != 0) {
        const auto hu = std::find_if(exchanges.begin(), exchanges.end(),
                                     [](const StandinWholeHands::Exchange &e) { return e.dwCode == StandinCode::kHu; });
        ASSERT_NE(hu, exchanges.end()) << "no hu request";
        ASSERT_GE(hu->body.size(), size_t(28));
        int32_t nKind = 0;
        std::memcpy(&nKind, hu->body.data() + 24, 4);
        EXPECT_EQ(nKind, s.nHuKind) << "the hu request's kind";
    }
    ExpectFirstHandEnd(s, table);
    if (s.pfnCheck != nullptr)
        s.pfnCheck(table);
    std::printf("%s:%s\n", s.pszName, codes.c_str());
}

using namespace StandinCode;

INSTANTIATE_TEST_SUITE_P(
    Tables, StandinScenarioTest,
    ::testing::Values(
        Scenario {.pszName = "ClaimsAndHu",
                  .dwSeed = 1,
                  .nHands = 3,
                  .waited = {kPeng, kChi, kGangOnDiscard, kHu},
                  .unwaited = {kPengAnnounce, kChiAnnounce}},
        Scenario {.pszName = "FlowersInTheWall", .dwSeed = 5, .nFlowers = 8, .nHands = 3, .waited = {kFlower}},
        // Chair 1 never moves: the client draws and discards for it.
        Scenario {.pszName = "OfflineSeatTakenOver",
                  .dwSeed = 3,
                  .nOfflineChair = 1,
                  .unwaited = {kDraw, kDiscard}},
        // The settlement shows the drawn hand, and the next hand is dealt
        // and played to its end.
        Scenario {.pszName = "WallRunsOut",
                  .nHands = 2,
                  .waited = {kDraw},
                  .pfnDeal = WallRunsOut,
                  .replies = {{kDraw, kNoTile}},
                  .nWinner = -1,
                  .nDiscarder = -1},
        Scenario {.pszName = "FlowerOffAnEmptyWall",
                  .nFlowers = 1,
                  .waited = {kDraw, kFlower},
                  .pfnDeal = FlowerOffAnEmptyWall,
                  .replies = {{kFlower, kSuccess}},
                  .nWinner = -1,
                  .nDiscarder = -1},
        Scenario {.pszName = "ScriptedFlowerOffAnEmptyWall",
                  .nFlowers = 1,
                  .pfnDeal = ScriptedFlowerOffAnEmptyWall,
                  .nWinner = -1,
                  .pfnCheck = ExpectChair1FlowerWithoutReplacement},
        Scenario {.pszName = "ConcealedGangThenSelfDrawn",
                  .waited = {kConcealedGang, kHu},
                  .pfnDeal = ConcealedGangThenSelfDrawn,
                  .replies = {{kConcealedGang, kSuccess}, {kHu, kSuccess}},
                  .nWinner = 0,
                  .nDiscarder = -1,
                  .nHuKind = 2},
        Scenario {.pszName = "SelfDrawnOnAFlowersReplacement",
                  .nFlowers = 1,
                  .waited = {kFlower, kHu},
                  .pfnDeal = SelfDrawnOnAFlowersReplacement,
                  .replies = {{kFlower, kSuccess}, {kHu, kSuccess}},
                  .nWinner = 0,
                  .nDiscarder = -1,
                  .nHuKind = 2},
        Scenario {.pszName = "AddedGangRobbed",
                  .waited = {kPeng, kGangAnnounce, kAddedGang},
                  .unwaited = {kPengAnnounce},
                  .pfnDeal = AddedGangRobbed,
                  .replies = {{kPeng, kSuccess}, {kAddedGang, kWait}},
                  .nWinner = 2,
                  .nDiscarder = 0},
        Scenario {.pszName = "AddedGangAfterTheClaimTime",
                  .waited = {kPeng, kGangAnnounce, kAddedGang},
                  .unwaited = {kDraw, kDiscard},
                  .pfnDeal = AddedGangAfterTheClaimTime,
                  .nSilentChair = 2,
                  .replies = {{kPeng, kWait}, {kPeng, kSuccess}, {kAddedGang, kWait}, {kAddedGang, kSuccess}},
                  .nWinner = -1},
        Scenario {.pszName = "RobsAnAddedGang",
                  .waited = {kHu},
                  .pfnDeal = RobsAnAddedGang,
                  .replies = {{kHu, kSuccess}},
                  .nWinner = 0,
                  .nDiscarder = 2,
                  .nHuKind = 4}),
    [](const ::testing::TestParamInfo<Scenario> &info) { return std::string(info.param.pszName); });

}  // namespace
