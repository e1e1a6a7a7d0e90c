// The race between the client's clock and the server's claim window, on the
// real program: the player leaves a chi offered on his own turn alone, his
// clock runs out and the client draws 0.2 s before the server closes the
// window, which refuses that draw. The turn must go on within 2 s of the
// close, as the server's own clock measures it, not a whole turn later.
#include "AcceptanceTable.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The client (chair 0) deals and its clock lets its north go. Chairs 3 and
// 2 hold lone tiles and let the dragons they draw go; chair 1 holds sets and
// lets the 4s it draws go, which the client alone can chi (3s 5s).
constexpr const char *kRaceHands[4] = {"N 123m 456m 99p 35s ESW", "555m 666m 999s 11p 23p", "147m 147p 147s ESWN",
                                       "147m 147p 147s ESWN"};
constexpr const char *kRaceFront = "D F 4s N D F";
constexpr const char *kRaceTable = "seed = 7\n"
                                   "client = 0\n"
                                   "banker = 0\n"
                                   "turn = 8\n"
                                   "claim = 5\n"
                                   "think = 300\n"
                                   "deal = 1000\n"
                                   "claimclose = 200\n";
constexpr int kNextDrawBoundMs = 2000;

TEST(Acceptance, ATurnGoesOnWhenItsDrawCameJustBeforeTheClaimWindowClosed)
{
    AcceptanceTable table("claim-race");
    TableSetup setup;
    setup.strTable = kRaceTable;
    for (int n = 0; n < 4; ++n)
        setup.strScenario += "hand " + std::to_string(n) + " " + kRaceHands[n] + "\n";
    setup.strScenario += std::string("front ") + kRaceFront + "\nbreak 40\ndraws 6\n";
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
    EXPECT_LE(nDrawAfterClose, kNextDrawBoundMs) << "the turn stalled after the refused draw";
}

}  // namespace
