// The race between the client's clock and the server's claim window, on the
// real program: the player leaves a chi offered on his own turn alone, his
// clock runs out and the client draws 0.2 s before the server closes the
// window, which refuses that draw. The turn must go on before the client's
// clock runs out again, not a whole turn later.
#include "AcceptanceTable.h"
#include "TableLayout.h"

#include "tools/server-standin/testing/StandinScenarioFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kTurnSeconds = 8;

TEST(Acceptance, ATurnGoesOnWhenItsDrawCameJustBeforeTheClaimWindowClosed)
{
    AcceptanceTable table("claim-race");
    TableSetup setup;
    setup.strTable = "seed = 7\n"
                     "client = 0\n"
                     "banker = 0\n"
                     "turn = " + std::to_string(kTurnSeconds) + "\n"
                     "claim = 5\n"
                     "think = 300\n"
                     "deal = 1000\n"
                     "claimclose = 200\n";
    std::string strError;
    ASSERT_TRUE(ReadStandinScenarioText("claim-race.txt", setup.strScenario, strError)) << strError;
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());
    table.Click(TableLayout(table.PaneArea()).StartButton());
    ASSERT_TRUE(table.WaitFor("the hand dealt", [&] { return table.ServerLog().find("hand 1 dealt") != std::string::npos; }));

    // The player touches nothing more: his clock plays the turn.
    const std::string strMark = "server-standin: client drew ";
    int nDrawAfterClose = -1;
    ASSERT_TRUE(table.WaitFor("the client's draw after the claim window closed", [&] {
        const std::string strLog = table.ServerLog();
        const size_t nAt = strLog.find(strMark);
        if (nAt == std::string::npos)
            return false;
        nDrawAfterClose = std::atoi(strLog.c_str() + nAt + strMark.size());
        return true;
    }));
    EXPECT_GE(table.CountRequests(229000), 2u) << "the refused draw, then the one that went through";
    // Left to the clock, the next draw would have come with the next time-out.
    EXPECT_LT(nDrawAfterClose, kTurnSeconds * 1000) << "the turn stalled after the refused draw";
}

}  // namespace
