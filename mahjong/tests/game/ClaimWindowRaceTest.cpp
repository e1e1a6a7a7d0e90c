// The race between the client's clock and the server's claim window: the
// player leaves a chi offered on his own turn alone, his clock runs out and
// the client draws 0.2 s before the table closes the window. The table
// refuses that draw; the turn must not stall until the next time-out, a
// whole turn later. Times are the table's own clock, so the bound cannot
// fail by chance.
#include "StandinWholeHands.h"

#include "tools/server-standin/StandinDealText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr uint32_t kCloseAfterTimeoutMs = 200;
// The next draw must reach the table within this of the window's close.
constexpr uint32_t kNextDrawBoundMs = 2000;

// The client (chair 0) deals and lets its north go. Chairs 3 and 2 hold lone
// tiles and let the dragons they draw go; chair 1 holds sets and lets the
// 4s it draws go, which the client alone can chi (3s 5s) and not win on.
StandinDealPlan ChiOnTheOwnTurnDeal()
{
    const char *hands[4] = {"N 123m 456m 99p 35s ESW", "555m 666m 999s 11p 23p", "147m 147p 147s ESWN",
                            "147m 147p 147s ESWN"};
    StandinDealText text;
    StandinDealPlan plan;
    std::string strError;
    for (size_t n = 0; n < 4; ++n)
        EXPECT_TRUE(text.Faces(hands[n], plan.hands[n], strError)) << strError;
    EXPECT_TRUE(text.Faces("D F 4s N D F", plan.frontDraws, strError)) << strError;
    plan.nBreak = 40;
    plan.nDrawsLeft = 6;
    return plan;
}

TEST(ClaimWindowRace, DrawRefusedJustBeforeTheWindowClosesIsAskedAgain)
{
    StandinTableDesc desc = StandinWholeHands::Desc(7);
    desc.nFirstBanker = 0;
    desc.nTurnSeconds = 15;
    desc.nClaimSeconds = 5;
    desc.dwThinkMs = 300;
    desc.dwDealMs = 1000;
    desc.nClaimCloseMs = int32_t(kCloseAfterTimeoutMs);
    StandinWholeHands table(desc);
    ASSERT_TRUE(table.IsStarted());
    table.Table().SetNextDeal(ChiOnTheOwnTurnDeal());
    table.SetAutoPlay(false);
    ASSERT_TRUE(table.PlayHands(1, 600000));

    using Exchange = StandinWholeHands::Exchange;
    const std::vector<Exchange> &exchanges = table.Exchanges();
    auto isDraw = [](uint32_t dwStatus) {
        return [dwStatus](const Exchange &e) { return e.dwCode == StandinCode::kDraw && e.dwStatus == dwStatus; };
    };
    const auto refused = std::find_if(exchanges.begin(), exchanges.end(), isDraw(StandinCode::kRefused));
    ASSERT_NE(refused, exchanges.end()) << "the client's time-out drew into no open window";
    const auto drawn = std::find_if(refused, exchanges.end(), isDraw(StandinCode::kSuccess));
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

}  // namespace
