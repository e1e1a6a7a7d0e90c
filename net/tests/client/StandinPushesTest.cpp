// The stand-in game server's pushes, as the client's own readers take them:
// every push of three seeded hands (to the player and to an onlooker) passes
// the client's checks, holds the words its handlers read, and the hand
// bodies fill the rule object.
#include <gtest/gtest.h>

#include <map>

#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "net/GamePushReader.h"
#include "platform/TickClock.h"
#include "tools/server-standin/CStandinGame.h"
#include "tools/server-standin/StandinMalformedPushes.h"
#include "tools/server-standin/StandinWords.h"
#include "tools/server-standin/testing/CStandinClientDriver.h"

namespace {

using namespace StandinCode;

// The fewest bytes the game's handlers read of each move push.
const std::map<uint32_t, size_t> kGameMinimum = {
    {kDrawn, 12},          {kDiscarded, 88},     {kFlowerDone, 28},       {kPengAnnounced, 16},
    {kChiAnnounced, 16},   {kGangAnnounced, 32}, {kPengDone, 32},         {kChiDone, 32},
    {kGangDone, 48},       {kConcealedGangDone, 48}, {kAddedGangDone, 48}, {kConnection, 20},
    {kLookOnPermission, 24}, {kSeeCards, 4},     {kReady, 16},
};

void ExpectSound(const StandinPush &push, CMainGameRule &rule)
{
    SCOPED_TRACE(push.dwCode);
    EXPECT_EQ(GamePush::CheckPush(push.dwCode, push.body), GamePush::PushCheck::Sound);
    auto minimum = kGameMinimum.find(push.dwCode);
    if (minimum != kGameMinimum.end()) {
        EXPECT_GE(push.body.size(), minimum->second);
    }
    if (push.dwCode == kHandTiles) {
        const int32_t n = StandinWords::Get(push.body, 2);
        EXPECT_TRUE(n >= 0 && n <= 32);
        EXPECT_EQ(push.body.size(), 12u + 4 * size_t(n));
    }
    if (push.dwCode == kHandStart) {
        EXPECT_TRUE(rule.SetTableState(push.body));
    }
    if (push.dwCode == kHandEnd) {
        EXPECT_EQ(rule.SetHandResult(push.body), 4);
    }
}

TEST(StandinPushes, ThreeHandsPassTheClientsChecks)
{
    platform::ManualClock clock;
    StandinTableDesc desc = MakeDefaultTableDesc();
    desc.nFlowers = 4;
    CStandinGame game(desc, clock);
    CStandinClientDriver player(game, 1, 0);
    CStandinClientDriver looker(game, 2, 0, true);
    CStandinClientDriver *drivers[] = {&player, &looker};
    ASSERT_EQ(player.Enter().dwStatus, kEntered);
    ASSERT_EQ(looker.Enter().dwStatus, kEntered);
    player.Ready();
    for (int nSteps = 0; nSteps < 40000 && player.GetHandsEnded() < 3; ++nSteps) {
        if (!player.Step()) {
            clock.Advance(500);
            game.Tick();
        }
        CStandinClientDriver::Deliver(game, drivers);
        // The player lets the onlooker look whenever asked.
        for (const StandinPush &ask : player.PushesOf(kSeeCards)) {
            auto allow = player.Body(10);
            StandinWords::Set(allow, 4, StandinWords::Get(ask.body, 0));
            StandinWords::Set(allow, 5, 1);
            player.Send(kLookOnAnswer, allow, false);
        }
        for (const StandinPush &push : player.PushesOf(kHandStart)) {
            (void)push;
            looker.Send(kSeeCards, looker.Body(8), false);
        }
        FakeRuleHost host;
        CMainGameRule rule(host);
        for (const auto *pDriver : drivers) {
            for (const StandinPush &push : pDriver->GetPushes())
                ExpectSound(push, rule);
        }
        player.ClearPushes();
        looker.ClearPushes();
        if (HasFailure())
            break;
    }
    EXPECT_EQ(player.GetHandsEnded(), 3);
}

// The robustness scenario's pushes: the client's checks refuse what is cut
// short of the words they know, and the rule object keeps its state on a
// refused body.
TEST(StandinPushes, MalformedPushesAreRefusedOrHarmless)
{
    FakeRuleHost host;
    CMainGameRule rule(host);
    for (const StandinMalformedPush &push : MakeMalformedPushes()) {
        SCOPED_TRACE(std::to_string(push.dwCode) + " " + push.strWhat);
        const auto check = GamePush::CheckPush(push.dwCode, push.body);
        const size_t nMinimum = GamePush::GetMinimumBytes(push.dwCode);
        if (nMinimum != 0 && push.body.size() < nMinimum) {
            EXPECT_EQ(check, GamePush::PushCheck::Short);
        }
        if (push.dwCode == kHandStart) {
            EXPECT_EQ(rule.SetTableState(push.body), push.body.size() >= CMainGameRule::kTableStateBodyBytes);
        }
        if (push.dwCode == kHandEnd && push.strWhat != "one word short") {
            EXPECT_EQ(check, GamePush::PushCheck::OutOfRange) << "a seat count over four";
            rule.SetHandResult(push.body);
        }
    }
}

}  // namespace
