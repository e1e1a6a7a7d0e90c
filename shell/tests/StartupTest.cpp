// The program's start, table entry, run and exit against the stand-in
// server and hall in the same process.
#include "shell/tests/StartupFixture.h"

#include "shell/CAdHistoryView.h"
#include "shell/CGameChatViewvok.h"
#include "shell/CMJOperateView.h"
#include "shell/CPlayerView.h"
#include "shell/CZQGameTableView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

namespace startup_testing {
namespace {

using Startup = StartupFixture;

// Six requests make up the whole run: 201001 and 200110 at entry, 201020 after each of two
// minutes, then 201130 and 201120 at the close. The counts passed to WaitForRequests below rest on
// that sum.
TEST_F(Startup, NormalRunEntersTheTableKeepsAliveAndReportsAtClose)
{
    StartAndEnter();
    // Registered with the hall under the frame's handle and the table.
    auto registrations = hall.GetReceived(WM_HALL_GAMEWINDOW);
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0].dwWParam, Frame()->GetHandle());
    EXPECT_EQ(registrations[0].dwLParam, uint32_t(kTableNo));
    EXPECT_EQ(RequestCodes(), (std::vector<uint32_t> { 201001, 200110 }));
    // The start message: chat, player list, table, in that order; the
    // advert pane gets the address.
    uint64_t nChat = Frame()->GetChatView()->GetStartSequence();
    uint64_t nPlayers = Frame()->GetPlayerView()->GetStartSequence();
    uint64_t nTable = Frame()->GetTableView()->GetStartSequence();
    // Strictly rising from a chat number that is not zero, so the other two cannot be zero either.
    EXPECT_TRUE(nChat != 0 && nChat < nPlayers && nPlayers < nTable);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Frame()->GetAdvertView()->GetAdvertUrl().empty(); }, kBoundMs));
    EXPECT_EQ(Frame()->GetAdvertView()->GetAdvertUrl(), "/advert/window/1234/zq.htm");
    EXPECT_FALSE(app.GetCommThread()->GetDialog()->isVisible());

    // One millisecond short of the minute. A request that must not come cannot be waited for, so
    // the test gives it 50 ms of real time to show up before it checks.
    timers.Advance(59999);
    QTest::qWait(50);
    EXPECT_FALSE(HasRequest(201020));
    timers.Advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return HasRequest(201020); }, kBoundMs));
    // The fourth request shows that the timer repeats instead of firing once.
    timers.Advance(60000);
    ASSERT_TRUE(server.WaitForRequests(4, 60s));

    Frame()->close();
    ASSERT_TRUE(server.WaitForRequests(6, 60s));
    auto codes = RequestCodes();
    // Only the tail is compared: leaving the table comes down to these two requests, in this
    // order.
    EXPECT_EQ(std::vector<uint32_t>(codes.end() - 2, codes.end()), (std::vector<uint32_t> { 201130, 201120 }));
    auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(ReportKinds()[0], kHallReportNormal);
    // The report names the frame's handle here; a start that fails before there is a frame reports
    // 0 instead.
    EXPECT_EQ(uint32_t(reports[0].nMainWindow), Frame()->GetHandle());
    EXPECT_EQ(app.nLoopEnds, 1);
    EXPECT_EQ(app.GetCommThread(), nullptr);
    EXPECT_TRUE(app.vecBoxes.empty());
}

TEST_F(Startup, VersionFailuresShowTheirTextPauseAndReport)
{
    struct Row {
        const char *pszName;
        uint32_t dwHigh;
        uint32_t dwLow;
        std::u8string_view text;
        int32_t nMajor;
        int32_t nMinor;
    };
    // The rows place the program's own version at 17.0. A higher major is reported as the required
    // major with minor 0, a higher minor as the required minor with major 0, and a lower major as
    // 0 and 0. The minor is compared unsigned: 0xFFFFFFFF counts as higher than 0, yet reads as -1
    // in the report's signed field.
    const Row rows[] = {
        { "server major higher", 18, 0, u8"您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 18, 0 },
        { "server major lower", 16, 0, u8"服务正在更新中，请稍候再试。", 0, 0 },
        { "server minor higher", 17, 1, u8"您的游戏程序需要更新。", 0, 1 },
        { "server minor all ones", 17, 0xFFFFFFFF, u8"您的游戏程序需要更新。", 0, -1 },
        { "reply without the pair", 0, 0, u8"服务器繁忙，请稍候再试。", 0, 0 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        CServerStandin versionServer;
        ApplyTableScript(versionServer, row.dwHigh, row.dwLow);
        // Done after ApplyTableScript, so that the empty reply replaces the script's answer to
        // 201001. High word 0 serves only as the mark of this row.
        if (row.dwHigh == 0)
            versionServer.SetReply(201001, CStandinReply {});
        ASSERT_TRUE(versionServer.Start());
        CTestMainApp failing;
        failing.SetExeDir(exeDir.GetPath());
        std::string strLine = "1234|127.0.0.1|5|777|0|100001|12|2|0|0|title|" + std::to_string(versionServer.GetPort());
        // The rows share the fixture's hall, which keeps the reports of the rows before, so each
        // row checks for exactly one more.
        size_t nReportsBefore = Reports().size();
        EXPECT_FALSE(failing.InitInstance(strLine));
        EXPECT_EQ(failing.vecPauses, std::vector<uint32_t> { 3000 });
        CCommDlg *pDialog = failing.GetCommThread()->GetDialog();
        EXPECT_TRUE(QTest::qWaitFor([&] { return pDialog->GetText() == Q(row.text); }, kBoundMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Reports().size() == nReportsBefore + 1; }, kBoundMs));
        HallReport report = Reports().back();
        EXPECT_EQ(report.nMainWindow, 0);
        EXPECT_EQ(report.nRequiredMajor, row.nMajor);
        EXPECT_EQ(report.nRequiredMinor, row.nMinor);
        EXPECT_EQ(failing.GetFrame(), nullptr);
        // TearDown ends only the fixture's own app, so each row has to end the one it made.
        failing.ExitInstance();
    }
}

TEST_F(Startup, AFailedConnectShowsTheServerTextAndReports)
{
    // The port is read while the server still runs. After Stop nothing listens there, so the
    // connect fails on a number that was valid a moment ago.
    uint16_t wClosedPort = server.GetPort();
    server.Stop();
    std::string strLine = "1234|127.0.0.1|5|777|0|100001|12|2|0|0|title|" + std::to_string(wClosedPort);
    EXPECT_FALSE(app.InitInstance(strLine));
    EXPECT_TRUE(QTest::qWaitFor([&] { return WaitingText() == Q(u8"无法连接游戏服务器，请稍后再试。"); }, kBoundMs));
    EXPECT_EQ(app.vecPauses, std::vector<uint32_t> { 3000 });
    EXPECT_EQ(Reports().size(), 1u);
}

// Two keys are in the file beforehand and two are not. After the exit the first two still hold 1,
// while QuickCatch and RejectKanPaiAsk have been written with 1 and 0. Reading with -1 as the
// default tells a key that was never written from one that holds 0.
TEST_F(Startup, SettingsKeepTheirValuesThroughAFailedStart)
{
    std::string strIni = exeDir.GetPath() + "Ruvo.ini";
    platform::WritePrivateProfileString("GAMESET", "Silence", "1", strIni);
    platform::WritePrivateProfileString("GAMESET", "fangyan", "1", strIni);
    // Three fields are too few for a command line, so the start fails before any server or table
    // comes into play.
    EXPECT_FALSE(app.InitInstance("too|few|fields"));
    EXPECT_EQ(app.vecHallQuestions.size(), 1u);
    // Called here because the file is checked after the exit; TearDown calls it once more.
    app.ExitInstance();
    EXPECT_EQ(platform::GetPrivateProfileInt("GAMESET", "QuickCatch", -1, strIni), 1);
    EXPECT_EQ(platform::GetPrivateProfileInt("GAMESET", "Silence", -1, strIni), 1);
    EXPECT_EQ(platform::GetPrivateProfileInt("GAMESET", "RejectKanPaiAsk", -1, strIni), 0);
    EXPECT_EQ(platform::GetPrivateProfileInt("GAMESET", "fangyan", -1, strIni), 1);
}

// The running flag decides both the text of the notice and the kind of report. During a hand the
// text adds the place, built as area name, underscore and room name from the RoomInfo that SetUp
// filled, and the box grows by 16.
TEST_F(Startup, DisconnectShowsItsTextAndTheCloseFollowsTheNotice)
{
    struct Row {
        const char *pszName;
        int32_t nRunning;
        std::string strText;
        int nExtraHeight;
        uint32_t dwReportKind;
    };
    const Row rows[] = {
        { "between hands", 0, G(u8"与服务器连接断开。"), 0, kHallReportNormal },
        { "during a hand", 1,
          G(u8"断线了！请尽快重入房间续玩。\r\n\r\n您的位置【") + "area_" + G(u8"练习室") + G(u8"】。"), 16,
          kHallReportDisconnected },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        CServerStandin lossServer;
        ApplyTableScript(lossServer);
        ASSERT_TRUE(lossServer.Start());
        CHallStandin lossHall { kHallWindow };
        // The environment variable names a single socket path, so the fixture's hall has to give
        // it up before this row's hall can listen there. The Stop at the end of the row frees it
        // again for the next one.
        hall.Stop();
        ASSERT_TRUE(lossHall.Start(strSocket));
        std::vector<UserRecord> seated { MakeHallUser(kOwnId, "me", kOwnChair) };
        lossHall.SetSnapshot(BuildTableSnapshot(room, kTableNo, seated, {}));
        CTestMainApp loser;
        loser.SetExeDir(exeDir.GetPath());
        std::string strLine = "1234|127.0.0.1|5|777|0|100001|12|2|0|0|title|" + std::to_string(lossServer.GetPort());
        ASSERT_TRUE(loser.InitInstance(strLine));
        ASSERT_TRUE(QTest::qWaitFor([&] { return loser.GetFrame()->GetTableView()->GetStartSequence() != 0; },
                                    kBoundMs));
        // Set before the connection drops, because the notice picks its text by the flag at that
        // moment.
        loser.GetGame()->SetRunningFlag(row.nRunning);
        lossServer.CloseConnection();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !loser.vecBoxes.empty(); }, kBoundMs));
        EXPECT_EQ(loser.vecBoxes[0].strText, row.strText);
        EXPECT_EQ(loser.vecBoxes[0].nSeconds, 30);
        EXPECT_EQ(loser.vecBoxes[0].dwStyle, 65u);
        EXPECT_EQ(loser.vecBoxes[0].nExtraHeight, row.nExtraHeight);
        // The box does not block, so the program keeps running under it and the test can play the
        // part of the notice going away.
        EXPECT_FALSE(loser.vecBoxes[0].bModal);
        EXPECT_FALSE(loser.GetConnection()->IsConnected());
        // The notice going away closes the window by the exit order.
        platform::PostMessage(loser.GetFrame()->GetHandle(), WM_FRAME_CLOSE, 0, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return loser.nLoopEnds == 1; }, kBoundMs));
        auto frames = lossHall.GetReceived(platform::WM_COPYDATA);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].dwData, row.dwReportKind);
        loser.ExitInstance();
        lossHall.Stop();
    }
}

TEST_F(Startup, PushesReachTheHandlerChainAndTheGameOverPushEndsAtOnce)
{
    StartAndEnter();
    // 211000: the server called the game off; the frame leaves the table.
    CStandinReply aborted;
    aborted.dwStatus = 211000;
    aborted.data.assign(28, 0);
    ASSERT_TRUE(server.Push(aborted));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Frame()->IsInTable(); }, kBoundMs));
    EXPECT_FALSE(app.GetConnection()->IsConnected());
    // The push ends the table and the connection but not the program: its loop has not ended, and
    // no exit has been asked for.
    EXPECT_EQ(app.nLoopEnds, 0);
}

TEST_F(Startup, TheConnectionLostPushReportsOnceAndTearsDownWithoutConfirmation)
{
    CStandinReply running;
    running.dwStatus = 210030;
    // In a passing run this answer is never used. 201130 belongs to the normal close, and the last
    // check shows that a lost connection sends nothing after the two entry requests.
    server.SetReply(201130, running);
    StartAndEnter();
    CStandinReply lost;
    lost.dwStatus = 229405;
    ASSERT_TRUE(server.Push(lost));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.nLoopEnds == 1; }, kBoundMs));
    EXPECT_EQ(app.vecMessages.size(), 1u);
    EXPECT_EQ(app.nExitDialogs, 0);
    // Leaves time for a second report to arrive, which the count below would then show.
    QTest::qWait(50);
    EXPECT_EQ(Reports().size(), 1u);
    EXPECT_EQ(RequestCodes(), (std::vector<uint32_t> { 201001, 200110 }));
}

TEST_F(Startup, TheHallGoingAwayEndsTheProgramWithinASecondWithoutReport)
{
    StartAndEnter();
    size_t nRequests = server.GetRequests().size();
    hall.DisconnectClient();
    // The break reaches the program through its event loop, so the test waits for it before moving
    // the clock. Otherwise the second could pass while the hall still counted as alive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.IsHallAlive(); }, kBoundMs));
    timers.Advance(1000);
    // Checked without a wait: the program has to end inside Advance itself.
    EXPECT_EQ(app.nLoopEnds, 1);
    QTest::qWait(50);
    // No farewell goes to the server either; the count is still the one taken before the hall
    // left.
    EXPECT_EQ(server.GetRequests().size(), nRequests);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(Startup, APlayerLeavingClosesTheWindowThreeSecondsLater)
{
    StartAndEnter();
    // User 200000 sits at chair 0 as p0 in the snapshot, while the message says chair 99. The text
    // comes out without a name, so the name is looked up by chair and not by user id.
    HallPlayerLeft left { int32_t(kHallWindow), 200000, kTableNo, 99 };
    auto bytes = std::span(reinterpret_cast<const uint8_t *>(&left), sizeof(left));
    ASSERT_TRUE(hall.SendCopyData(Frame()->GetHandle(), kHallPlayerLeft, bytes));
    // The timer has to be running before the clock moves: time advanced before it is set would not
    // count towards its three seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return timers.IsTimerRunning(Frame()->GetHandle(), 3); }, kBoundMs));
    // Chair 99 is no seat: the name is empty, nothing is read out of bounds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return WaitingText() == Q(u8"已经退出,游戏结束。"); }, kBoundMs));
    timers.Advance(3000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.nLoopEnds == 1; }, kBoundMs));
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(Startup, NetworkCheckThatFailsThreeTimesGivesItsBoxAndCloses)
{
    StartAndEnter();
    CStandinReply refused;
    refused.dwStatus = 1010;
    server.SetReply(201140, refused);
    EXPECT_FALSE(app.RecoverConnection());
    // The third failure is followed by a pause too, so three tries give three pauses and not two.
    EXPECT_EQ(app.vecPauses, (std::vector<uint32_t> { 3000, 3000, 3000 }));
    // The stand-in lists a request just after its answer went out, so the
    // last one can still be on its way into the list.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        auto codes = RequestCodes();
        return std::count(codes.begin(), codes.end(), 201140u) == 3;
    }, kBoundMs));
    ASSERT_EQ(app.vecBoxes.size(), 1u);
    EXPECT_EQ(app.vecBoxes[0].strText, G(u8"您的网络出现了异常，请重新登录大厅。"));
    EXPECT_EQ(app.vecBoxes[0].nSeconds, 10);
    EXPECT_EQ(app.vecBoxes[0].dwStyle, 65u);
    EXPECT_FALSE(app.GetConnection()->IsConnected());
    // Unlike the disconnect notice, nothing is posted to the frame here: the program closes by
    // itself after its box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.nLoopEnds == 1; }, kBoundMs));
}

TEST_F(Startup, IsGameRunningOnlyWhenTheFlagIsExactlyOne)
{
    app.SetViewMode(2);
    // Being nonzero is not enough: 2 and -1 count as not running, so a plain truth test of the
    // flag would fail here.
    for (auto [nFlag, bRunning] : { std::pair { 0, false }, { 1, true }, { 2, false }, { -1, false } }) {
        app.GetGame()->SetRunningFlag(nFlag);
        EXPECT_EQ(app.IsGameRunning(), bRunning) << nFlag;
    }
}

TEST_F(Startup, PaneGeometryFollowsTheScreen)
{
    struct Row {
        const char *pszName;
        int nScreenWidth;
        int nScreenHeight;
        int nSeatFlag;
        int nTable;
        int nOperate;
        int nPlayers;
    };
    // The table's share on the large screen is 1280 * 14 / 18 = 995, rounded down. The player list
    // comes to 200 pixels there and 120 on the small screen. Seat flag 2 doubles the operate pane
    // to 72 pixels, and the table then keeps its full share of 612.
    const Row rows[] = {
        { "large screen", 1280, 1024, 1, 995, 36, 4 * 32 + 72 },
        // The share (612) would leave the operate pane's row of four 50-pixel
        // buttons too little room: the table gives way to 800 - 2 - 5 - 218.
        { "small screen", 800, 600, 1, 575, 36, 4 * 16 + 56 },
        { "small screen, seat word 3 = 2", 800, 600, 2, 612, 72, 4 * 16 + 56 },
    };
    ASSERT_TRUE(app.CreateMainWindow());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        app.SetScreenSize(row.nScreenWidth, row.nScreenHeight);
        app.SetSeatFlag(row.nSeatFlag);
        // The sizes follow from the screen size and the seat flag, so both are set first. The
        // outer splitter is laid out before the right one, which lies inside it and gets its room
        // from it.
        Frame()->ApplyPaneSizes();
        Frame()->resize(row.nScreenWidth, row.nScreenHeight - 40);
        Frame()->GetOuterSplitter()->RecalcLayout();
        Frame()->GetRightSplitter()->RecalcLayout();
        const CSkinSplitterWnd *pOuter = Frame()->GetOuterSplitter();
        const CSkinSplitterWnd *pRight = Frame()->GetRightSplitter();
        EXPECT_EQ(pOuter->GetColumnInfo(0).nCurSize, row.nTable);
        EXPECT_EQ(pRight->GetRowInfo(0).nCurSize, row.nOperate);
        EXPECT_EQ(pRight->GetRowInfo(1).nCurSize, 138);
        EXPECT_EQ(pRight->GetRowInfo(2).nCurSize, row.nPlayers);
        // The chat takes the rest of the column: all but the three rows and the gaps.
        const int nColumn = pRight->GetInsideRect().height();
        EXPECT_EQ(pRight->GetRowInfo(3).nCurSize,
                  nColumn - row.nOperate - 138 - row.nPlayers - 3 * CSkinSplitterWnd::kSplitterGap);
        EXPECT_EQ(pRight->GetPane(3, 0), Frame()->GetChatView());
        EXPECT_EQ(pOuter->GetPane(0, 0), Frame()->GetTableView());
    }
    // The game reaches its table pane once the pane exists, and no longer after.
    EXPECT_EQ(GetMainTableView(), static_cast<IMainTableView *>(Frame()->GetTableView()));
    app.DestroyMainWindow();
    EXPECT_EQ(GetMainTableView(), nullptr);
}

// A window made narrower gives the table its share of the new width (14/18,
// as at the start) while the right-hand column keeps the room the operate
// pane's buttons need; below both least widths the table gives way, never the
// column. A drag of the bar between them stops at either least width.
TEST_F(Startup, PaneWidthsFollowAResizeAndStopAtTheirLeast)
{
    app.SetScreenSize(1920, 1080);
    ASSERT_TRUE(app.CreateMainWindow());
    CMainFrame *pFrame = Frame();
    pFrame->showNormal();
    // The own hand of fourteen 54-pixel tiles with its edges, as the game gives it.
    constexpr int kLeastTable = 14 * 54 + 2 * 12;
    pFrame->SetLeastTableWidth(kLeastTable);
    CSkinSplitterWnd *pOuter = pFrame->GetOuterSplitter();
    CMJOperateView *pOperate = pFrame->GetOperateView();
    const int nLeastColumn = pOperate->GetLeastWidth();
    ASSERT_GE(nLeastColumn, 4 * CMJOperateView::kDefaultButtonWidth);
    // QRect::right() is the last pixel inside the rectangle, so it has to be strictly less than
    // the pane's width for the button to show whole.
    const auto closeWhole = [&] {
        const QRect button = pOperate->GetButton(CMJOperateView::kClose)->geometry();
        return button.left() >= 0 && button.right() < pOperate->width();
    };
    struct Row {
        int nWindow;
        int nTable;  // the table pane's width
    } rows[] = {
        {1920, 1493 + 2},
        {1400, 1400 * 14 / 18 + 2},
        {1100, 1100 * 14 / 18 + 2},
        // The share would leave the column too little: the column keeps its
        // least, the table (still wider than the own hand) takes the rest.
        {1000, 1000 - 2 - 5 - (nLeastColumn - 2) + 2},
        // No room for both: the table gives way.
        {900, 900 - 2 - 5 - (nLeastColumn - 2) + 2},
        {1920, 1493 + 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.nWindow);
        pFrame->resize(row.nWindow, 1000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pFrame->GetTableWidth() == row.nTable; }, kBoundMs))
            << pFrame->GetTableWidth();
        EXPECT_GE(pOperate->width(), nLeastColumn);
        EXPECT_TRUE(closeWhole());
        // The column lies inside the window (a pane only one pixel over its cell).
        EXPECT_LE(pFrame->GetRightSplitter()->geometry().right(), pOuter->width());
    }

    pFrame->resize(1280, 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pFrame->GetTableWidth() == 995 + 2; }, kBoundMs));
    const auto drag = [&](int nBy) {
        // Read anew for each drag, because the bar has moved since the last one.
        const QRect bar = pOuter->GetColumnBars().at(0);
        const QPoint from = bar.center();
        for (auto [type, at] : {std::pair {QEvent::MouseButtonPress, from}, {QEvent::MouseMove, from + QPoint(nBy, 0)},
                                {QEvent::MouseButtonRelease, from + QPoint(nBy, 0)}}) {
            // Qt reports the buttons held after the event, so the release names the left button as
            // its cause but none as still down. sendEvent delivers at once, so the widths can be
            // checked without a wait.
            QMouseEvent event(type, QPointF(at), pOuter->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(pOuter, &event);
        }
    };
    // From 997 this would leave the table 397 pixels, so it stops at 780.
    drag(-600);
    EXPECT_EQ(pFrame->GetTableWidth(), kLeastTable);
    // From 780 this would put the bar at 1680, beyond the 1280 of the window, so the column's
    // least width stops it.
    drag(+900);
    EXPECT_EQ(pOperate->width(), nLeastColumn);
    EXPECT_TRUE(closeWhole());
    app.DestroyMainWindow();
}

}  // namespace
}  // namespace startup_testing
