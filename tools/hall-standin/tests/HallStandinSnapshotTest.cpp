// The hall stand-in's table snapshot, read as the program reads it, against
// the server stand-in's first hand result: every player starts with the
// silver and level the server's table counts from, so the player list does
// not jump when that result comes, and the room names its area, which the
// program shows before the room's name.
#include "tools/hall-standin/HallStandinSnapshot.h"

#include "platform/TickClock.h"
#include "shell/HallPayloads.h"
#include "tools/server-standin/CStandinGame.h"
#include "tools/server-standin/StandinWords.h"
#include "tools/server-standin/testing/CStandinClientDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

namespace W = StandinWords;

// Words and bytes of the hand result, per chair.
constexpr size_t kResultSilverWord = 48;
constexpr size_t kResultLevelIdWord = 96;
constexpr size_t kResultTitleByte = 104 * 4;
constexpr size_t kResultTitleBytes = 16;

std::string ReadText(const char *pText, size_t nBytes)
{
    return std::string(pText, strnlen(pText, nBytes));
}

// One hand of the server stand-in's table, the client's chair played as
// auto-play would; its hand result's body.
std::vector<uint8_t> PlayFirstHand(const StandinTableDesc &desc)
{
    platform::ManualClock clock;
    CStandinGame game(desc, clock);
    CStandinClientDriver client(game, 1, desc.nClientChair);
    const std::vector<CStandinClientDriver *> drivers = {&client};
    auto advance = [&](uint32_t dwMs) {
        clock.Advance(dwMs);
        game.Tick();
        CStandinClientDriver::Deliver(game, drivers);
    };
    if (client.Enter().dwStatus != StandinCode::kEntered)
        return {};
    advance(desc.dwThinkMs);
    client.Ready();
    for (int nSteps = 0; nSteps < 20000 && client.GetHandsEnded() < 1; ++nSteps) {
        if (!client.Step())
            advance(500);
    }
    const auto ends = client.PushesOf(StandinCode::kHandEnd);
    return ends.empty() ? std::vector<uint8_t>() : ends.front().body;
}

TEST(HallStandinSnapshot, PlayersStartWhereTheServersFirstHandCountsFrom)
{
    StandinTableDesc desc = MakeDefaultTableDesc();
    desc.dwSeed = 7;
    TableSnapshot snapshot;
    ASSERT_EQ(ParseTableSnapshot(BuildStandinSnapshot(HallCommandFields(), desc, StandinScenario()), snapshot),
              HallParseResult::Ok);
    const std::vector<uint8_t> result = PlayFirstHand(desc);
    ASSERT_FALSE(result.empty()) << "the server's table ended no hand";

    ASSERT_EQ(snapshot.seated.size(), 4u);
    for (const UserRecord &record : snapshot.seated) {
        SCOPED_TRACE(record.nChair);
        const size_t n = size_t(record.nChair);
        EXPECT_EQ(record.nSilver, W::Get(result, kResultSilverWord + n));
        EXPECT_EQ(record.nLevelId, W::Get(result, kResultLevelIdWord + n));
        const std::string strTitle = ReadText(record.szLevelTitle, sizeof(record.szLevelTitle));
        EXPECT_FALSE(strTitle.empty());
        EXPECT_EQ(strTitle, ReadText(reinterpret_cast<const char *>(result.data()) + kResultTitleByte +
                                         n * kResultTitleBytes, kResultTitleBytes));
        // The program names a level by the hall's list, as in a player's
        // record that the server sends.
        ASSERT_EQ(snapshot.titles.count(record.nLevelId), 1u);
        EXPECT_EQ(snapshot.titles.at(record.nLevelId), strTitle);
    }
    EXPECT_FALSE(ReadText(snapshot.room.szAreaName, sizeof(snapshot.room.szAreaName)).empty());
}

}  // namespace
