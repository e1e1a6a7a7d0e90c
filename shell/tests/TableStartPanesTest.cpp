// The whole program at its table: a user's details from the hall open in
// the one details dialog beside the player list, and the scores that the
// enter reply brings reach the score pane's board.
#include "shell/tests/StartupFixture.h"

#include "controls/CColumnListCtrl.h"
#include "shell/CAdHistoryView.h"
#include "shell/CPlayerDetailsDlg.h"
#include "shell/CPlayerView.h"

namespace startup_testing {
namespace {

class TableStartPanes : public StartupFixture {};

TEST_F(TableStartPanes, HallDetailsOpenBesideThePlayerListAndNameTheWatchedPlayer)
{
    StartAndEnter();
    // An onlooker who watches chair 1, whose seat record the snapshot names "p1".
    hall.SetUserDetails(555, MakeHallUser(555, "lk", 1, 1));
    auto shown = [&] { return app.GetPlayerDetailsDlg() != nullptr && app.GetPlayerDetailsDlg()->isVisible(); };
    app.AskHallForUser(Frame()->GetHandle(), 555);
    ASSERT_TRUE(QTest::qWaitFor(shown, kBoundMs));
    CPlayerDetailsDlg *pDialog = app.GetPlayerDetailsDlg();
    EXPECT_EQ(pDialog->GetFieldText(CPlayerDetailsDlg::kName), "lk");
    EXPECT_EQ(pDialog->GetFieldText(CPlayerDetailsDlg::kWatched), "p1");
    EXPECT_EQ(pDialog->parentWidget(), Frame());
    const int nPlayersLeft = Frame()->GetPlayerView()->mapToGlobal(QPoint(0, 0)).x();
    const int nTableTop = Frame()->GetTableView()->mapToGlobal(QPoint(0, 0)).y();
    EXPECT_EQ(pDialog->pos(), QPoint(nPlayersLeft - 5 - pDialog->width(), nTableTop));

    // The next answer refills the same dialog.
    pDialog->OnClose();
    hall.SetUserDetails(200003, MakeHallUser(200003, "p3", 3));
    app.AskHallForUser(Frame()->GetHandle(), 200003);
    ASSERT_TRUE(QTest::qWaitFor(shown, kBoundMs));
    EXPECT_EQ(app.GetPlayerDetailsDlg(), pDialog);
    EXPECT_EQ(pDialog->GetFieldText(CPlayerDetailsDlg::kName), "p3");
    EXPECT_EQ(pDialog->GetFieldText(CPlayerDetailsDlg::kWatched), "");
}

TEST_F(TableStartPanes, ScoresOfTheEnterReplyReachTheScoreBoard)
{
    // The table snapshot of a running table's enter reply, words 1205-1212:
    // the last hand of chairs 0-3, then their running totals. State word 14
    // stays 0, so nothing is restored on the table.
    std::vector<int32_t> words(1213, 0);
    const int32_t scores[8] = { 30, -10, -15, -5, 300, -100, -150, -50 };
    std::copy(std::begin(scores), std::end(scores), words.begin() + 1205);
    CStandinReply enter;
    enter.dwStatus = kStandinEnteredStatus;
    enter.data.resize(words.size() * 4);
    std::memcpy(enter.data.data(), words.data(), enter.data.size());
    server.SetReply(200110, enter);

    StartAndEnter();
    CAdHistoryView *pPane = Frame()->GetAdvertView();
    CColumnListCtrl *pBoard = pPane->GetScoreList();
    // The pane's own start (posted after the table's) lists the four seats.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pBoard->GetItemCount() == 4; }, kBoundMs));
    for (int nChair = 0; nChair < 4; ++nChair) {
        SCOPED_TRACE(nChair);
        EXPECT_EQ(pPane->GetLastHand(nChair), scores[nChair]);
        EXPECT_EQ(pPane->GetTotal(nChair), scores[4 + nChair]);
        EXPECT_EQ(pBoard->GetItemText(nChair, 1), std::to_string(scores[nChair]));
        EXPECT_EQ(pBoard->GetItemText(nChair, 2), std::to_string(scores[4 + nChair]));
    }
    // A hand played on top adds to the copied totals.
    pPane->AddHandScore(2, 15);
    EXPECT_EQ(pBoard->GetItemText(2, 2), "-135");
}

}  // namespace
}  // namespace startup_testing
