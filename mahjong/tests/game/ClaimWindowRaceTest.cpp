// The race between the client's clock and the server's claim window: the
// player leaves a chi offered on his own turn alone, his clock runs out and
// the client draws 0.2 s before the table closes the window. The table
// refuses that draw; the turn must not stall until the next time-out, a
// whole turn later. And a table that never answers the draw must not be
// asked again every second. Times are the table's own clock, so the bounds
// cannot fail by chance.
#include "mahjong/testing/StandinWholeHands.h"

#include "net/CGameConnection.h"
#include "tools/server-standin/testing/StandinScenarioFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr uint32_t kCloseAfterTimeoutMs = 200;
// The next draw must reach the table within this of the window's close.
constexpr uint32_t kNextDrawBoundMs = 2000;
constexpr int32_t kTurnSeconds = 15;

using Exchange = StandinWholeHands::Exchange;
constexpr uint32_t kTimedOut = CGameConnection::kStatusTimedOut;

StandinTableDesc RaceDesc(int32_t nClaimCloseMs)
{
    StandinTableDesc desc = StandinWholeHands::Desc(7);
    desc.nFirstBanker = 0;
    desc.nTurnSeconds = kTurnSeconds;
    desc.nClaimSeconds = 5;
    desc.dwThinkMs = 300;
    desc.dwDealMs = 1000;
    desc.nClaimCloseMs = nClaimCloseMs;
    return desc;
}

// The player touches nothing: the clock plays the own turns.
bool SeatAtTheRaceDeal(StandinWholeHands &table)
{
    StandinScenario scenario;
    std::string strError;
    if (!LoadStandinScenario("claim-race.txt", scenario, strError)) {
        ADD_FAILURE() << strError;
        return false;
    }
    table.Table().SetNextDeal(scenario.deal);
    table.SetAutoPlay(false);
    return table.IsStarted();
}

auto IsDraw(uint32_t dwStatus)
{
    return [dwStatus](const Exchange &e) { return e.dwCode == StandinCode::kDraw && e.dwStatus == dwStatus; };
}

TEST(ClaimWindowRace, DrawRefusedJustBeforeTheWindowClosesIsAskedAgain)
{
    StandinWholeHands table(RaceDesc(int32_t(kCloseAfterTimeoutMs)));
    ASSERT_TRUE(SeatAtTheRaceDeal(table));
    ASSERT_TRUE(table.PlayHands(1, 600000));

    const std::vector<Exchange> &exchanges = table.Exchanges();
    const auto refused = std::find_if(exchanges.begin(), exchanges.end(), IsDraw(StandinCode::kRefused));
    ASSERT_NE(refused, exchanges.end()) << "the client's time-out drew into no open window";
    const auto drawn = std::find_if(refused, exchanges.end(), IsDraw(StandinCode::kSuccess));
    ASSERT_NE(drawn, exchanges.end()) << "the client never drew after its draw was refused";
    const uint32_t dwClosed = refused->dwTableMs + kCloseAfterTimeoutMs;
    EXPECT_GE(drawn->dwTableMs, dwClosed);
    EXPECT_LE(drawn->dwTableMs - dwClosed, kNextDrawBoundMs)
        << "the next draw came " << drawn->dwTableMs - dwClosed << " ms after the window closed";
    // The table measured the same.
    EXPECT_EQ(table.Table().TakeDrawAfterClose(), int32_t(drawn->dwTableMs - dwClosed));
    // Nothing else moved in between: the draw was the turn's next move.
    for (auto it = refused + 1; it != drawn; ++it)
        EXPECT_EQ(it->dwCode, StandinCode::kDraw) << "request " << it->dwCode << " before the draw";
}

// A table that stays connected and answers no draw: each own time-out's draw
// waits out the request's time once, and the next one is the next
// time-out's, a turn later.
TEST(ClaimWindowRace, UnansweredDrawIsAskedOncePerTurn)
{
    StandinWholeHands table(RaceDesc(-1));
    ASSERT_TRUE(SeatAtTheRaceDeal(table));
    table.SilenceRequests(StandinCode::kDraw);
    table.PressStart();
    const std::vector<Exchange> &exchanges = table.Exchanges();
    auto countDraws = [&] { return std::count_if(exchanges.begin(), exchanges.end(), IsDraw(kTimedOut)); };
    for (uint32_t t = 0; t < 120000 && countDraws() == 0; t += 100)
        table.Run(100);
    ASSERT_EQ(countDraws(), 1) << "the client's clock never drew";

    table.Run(3 * kTurnSeconds * 1000 + 500);
    std::vector<uint32_t> times;
    for (const Exchange &e : exchanges) {
        if (IsDraw(kTimedOut)(e))
            times.push_back(e.dwTableMs);
    }
    ASSERT_GE(times.size(), 2u) << "the next time-out drew no more";
    for (size_t n = 1; n < times.size(); ++n)
        EXPECT_GE(times[n] - times[n - 1], uint32_t(kTurnSeconds - 1) * 1000) << "draw " << n + 1 << " came early";
}

}  // namespace
