// Tables the client plays through under auto-play, each set up for a path
// of the hand: claims (peng, chi, gang on a discard) and hu, flowers in the
// wall, an offline seat the client takes over.
// Every hand must end with the client's rows as the table holds them, and
// the client must have sent the requests the path calls for.
#include "StandinWholeHands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

struct Scenario {
    const char *pszName;
    uint32_t dwSeed;
    int32_t nFlowers;      // flower faces in the wall
    int32_t nOfflineChair;  // -1: everyone plays
    int32_t nHands;
    std::vector<uint32_t> waited;    // request codes the client must have sent
    std::vector<uint32_t> unwaited;  // and those sent without waiting for a reply
};

class StandinScenarioTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(StandinScenarioTest, HandsEndWithTheClientsRowsAsTheTablesAndItsMovesSent)
{
    const Scenario &s = GetParam();
    StandinTableDesc desc = StandinWholeHands::Desc(s.dwSeed);
    desc.nFlowers = s.nFlowers;
    StandinWholeHands table(desc);
    ASSERT_TRUE(table.IsStarted());
    if (s.nOfflineChair >= 0)
        table.Table().SetSeatOffline(s.nOfflineChair, true);
    const bool bPlayed = table.PlayHands(s.nHands, uint32_t(s.nHands) * 600000u);
    for (const std::string &line : table.GetReport())
        ADD_FAILURE() << line;
    ASSERT_TRUE(bPlayed) << table.GetHandsEnded() << " hands ended";
    std::map<uint32_t, int> sent;
    std::map<uint32_t, int> sentUnwaited;
    std::string codes;
    for (uint32_t dwCode : table.Requests())
        ++sent[dwCode];
    for (uint32_t dwCode : table.UnwaitedRequests())
        ++sentUnwaited[dwCode];
    for (const auto &[dwCode, n] : sent)
        codes += " " + std::to_string(dwCode) + "x" + std::to_string(n);
    codes += " /";
    for (const auto &[dwCode, n] : sentUnwaited)
        codes += " " + std::to_string(dwCode) + "x" + std::to_string(n);
    for (uint32_t dwCode : s.waited)
        EXPECT_GT(sent[dwCode], 0) << dwCode << " not sent; sent:" << codes;
    for (uint32_t dwCode : s.unwaited)
        EXPECT_GT(sentUnwaited[dwCode], 0) << dwCode << " not sent unwaited; sent:" << codes;
    std::printf("%s:%s\n", s.pszName, codes.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Tables, StandinScenarioTest,
    ::testing::Values(Scenario {"ClaimsAndHu", 1, 0, -1, 3,
                                {StandinCode::kPeng, StandinCode::kChi, StandinCode::kGangOnDiscard, StandinCode::kHu},
                                {StandinCode::kPengAnnounce, StandinCode::kChiAnnounce}},
                      Scenario {"FlowersInTheWall", 5, 8, -1, 3, {StandinCode::kFlower}, {}},
                      // Chair 1 never moves: the client draws and discards for it.
                      Scenario {"OfflineSeatTakenOver", 3, 0, 1, 1, {}, {StandinCode::kDraw, StandinCode::kDiscard}}),
    [](const ::testing::TestParamInfo<Scenario> &info) { return std::string(info.param.pszName); });

}  // namespace
