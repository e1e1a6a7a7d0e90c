/*
 * Feeds hand-built push payloads to the notification handler and compares the complete, ordered
 * log of calls it makes on the fake panes, frame, application and game. Small builders write words
 * and texts at the byte offsets the handler reads, and others compose the log line a message box
 * should leave. Most pushes are rows of one large table, each run on a fresh NotifyTable after an
 * optional set-up step. Separate tests cover payloads passed through to the game, the state kept
 * in the rule object, and panes or objects that do not exist.
 */
#include <functional>

#include "net/tests/client/NotifyTestTable.h"

namespace {

using Calls = std::vector<std::string>;

// Both button captions with their separators, placed between the text and the seconds in each
// count-down box's log line.
const std::string kBox = "|" + G(u8"确定") + "|" + G(u8"取消") + "|";

// A 30 s or 60 s count-down box in the application's style (0x41 = 65).
std::string Box(const std::string &strText, int nSeconds, int nExtra = 0)
{
    // Box("x", 30) gives app.ShowTimedMessage(x, then the two captions, then 30|65|0), all parted
    // by bars.
    return "app.ShowTimedMessage(" + strText + kBox + std::to_string(nSeconds) + "|65|" + std::to_string(nExtra) + ")";
}

// The link is logged after the two captions and may itself contain bars, so the line is meant for
// comparing whole, not for splitting.
std::string LinkBox(const std::string &strMessage, const std::string &strLink)
{
    return "app.ShowTimedLinkMessage(" + strMessage + "|" + G(u8"查看成绩") + "|" + G(u8"退出") + "|" + strLink +
           "|60|65)";
}

// A hand-start block whose dealer word (11) is 3.
std::vector<uint8_t> HandStartBlock()
{
    // Word takes a byte offset, hence word 11 is written at byte 44. The rule object later returns
    // this 3 from GetBankerChair().
    return PushBytes(CMainGameRule::kTableStateBodyBytes).Word(11 * 4, 3);
}

// Two seat records (users 52 and 53), optionally followed by the hand-start block.
std::vector<uint8_t> TablePlayers(bool bWithHandStart)
{
    // The fixed part is 64 bytes and each seat record 136, which gives 336 bytes for two seats.
    // The hand-start block brings it to 1268, the two lengths the 211028 rows expect.
    PushBytes bytes(64 + 2 * 136);
    // The user ids appear twice, in the list at bytes 12 and 16 and at the start of each record,
    // at bytes 64 and 200.
    bytes.Word(4, 3).Word(8, 2).Word(12, 52).Word(16, 53).Word(64, 52).Word(64 + 136, 53);
    if (bWithHandStart)
        bytes.Append(HandStartBlock());
    return bytes;
}

// The result block: 4 seats, level titles at word 104, winner word 165.
std::vector<uint8_t> HandResult()
{
    PushBytes bytes(CMainGameRule::kHandResultBodyBytes);
    // The winner word lies at byte 660, and the titles start at byte 416 (word 104) with 16 bytes
    // each, so t3 sits at byte 464.
    bytes.Word(8, 4).Word(165 * 4, 2);
    for (size_t n = 0; n < 4; ++n)
        bytes.Text(416 + 16 * n, "t" + std::to_string(n));
    return bytes;
}

// One 136-byte player record as 211011 carries it, with the user id at byte 0 and the chair at
// byte 16.
std::vector<uint8_t> Wire(uint32_t dwUserId, uint32_t dwChair)
{
    return PushBytes(136).Word(0, dwUserId).Word(12, 3).Word(16, dwChair);
}

// One push and everything it must cause. calls is the whole log in order, so an extra, missing or
// swapped call fails the row, and an empty list means the push must have no logged effect.
struct PushRow {
    const char *name;
    uint32_t dwCode;
    std::vector<uint8_t> payload;
    Calls calls;
    // Runs after the table is built and before the push is dispatched; rows that need no special
    // state leave it empty.
    std::function<void(NotifyTable &)> setUp = {};
};

void RunRows(const std::vector<PushRow> &rows)
{
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A new table per row keeps flags changed by one row's setUp from leaking into the next.
        NotifyTable table;
        // The test for emptiness is needed because calling an empty std::function throws
        // std::bad_function_call.
        if (row.setUp)
            row.setUp(table);
        EXPECT_EQ(table.Dispatch(row.dwCode, row.payload), row.calls);
    }
}

// Several codes act only when the push concerns this table and no game is running. For 211010 the
// chair and the word at byte 28 must both match; otherwise, or during a game, the panes stay
// untouched and only the game object is told. 211011 is likewise cut down to the game call while a
// game runs.
TEST(NotifyDispatch, TablePushesReachTheirHandlersInOrder)
{
    // This text doubles as the name shown for chair 2 and for user 25, while user 31 in chair 1
    // appears as u31. In the forced exit the words -20 and -500 at bytes 20 and 24 come out as
    // positive amounts, 500 first and then 20.
    const std::string strZhang = G(u8"张三");
    // Some rows rest on their layout. In 211030 two records of 52 bytes follow a 20-byte head, 124
    // in all, and the second user, 99, causes no update. In 211137 the count at byte 8 picks pairs
    // from the starts at byte 28 and the ends at byte 60, so 800 and 1130 print as 8:00 to 11:30.
    // In 211410 the text splits at its first bar, so a later bar stays in the link, and text
    // without a bar is all link.
    RunRows({
        {"201160 ready", 201160, PushBytes(32).Word(0, 44).Word(12, 3),
         {"chat.AddGameStartedLine(32)", "seats.MarkReady(3)", "game.OnPlayerReady(3)"}},
        {"201200 call for me", 201200, PushBytes(40).Word(0, 11).Word(16, 25),
         {"chat.OnCallPlayer(40)", "app.PlaySound(29012,1)"}},
        {"201200 call for another", 201200, PushBytes(40).Word(0, 11).Word(16, 31), {"chat.OnCallPlayer(40)"}},
        {"201210 chat", 201210, PushBytes(128).Word(0, 31).Text(48, strZhang), {"chat.OnChatText(" + strZhang + ")"}},
        {"211000 forced exit", 211000,
         PushBytes(28).Word(4, 2).Word(8, 1).Word(20, static_cast<uint32_t>(-20)).Word(24, static_cast<uint32_t>(-500)),
         {"frame.SetActive(0)", "table.OnGameAborted()", "app.ShowWaitText(null)", "app.CloseConnection()",
          "frame.BringToForeground()", "game.OnGameAborted()",
          Box(strZhang + G(u8" 已经强行退出，游戏结束。(扣除500两,20分)"), 30)}},
        {"211000 left", 211000, PushBytes(28).Word(4, 1),
         {"frame.SetActive(0)", "table.OnGameAborted()", "app.ShowWaitText(null)", "app.CloseConnection()",
          "frame.BringToForeground()", "game.OnGameAborted()", Box(G(u8"u31 已经离开，游戏结束。"), 30)}},
        {"211010 player leaves", 211010, PushBytes(32).Word(0, 31).Word(4, 1).Word(28, 3),
         {"chat.OnPlayerLeave(31)", "players.RemoveUserRow(31)", "table.OnPlayerLeave(31)", "app.ClearUserRecord(31)",
          "game.OnNotify211010(32)"}},
        {"211010 the watched player leaves", 211010, PushBytes(32).Word(0, 31).Word(4, 1).Word(28, 3),
         {"chat.OnPlayerLeave(31)", "players.RemoveUserRow(31)", "table.OnPlayerLeave(31)",
          Box(G(u8"u31 已经离开，旁观结束。"), 30), "app.ClearUserRecord(31)", "game.OnNotify211010(32)"},
         [](NotifyTable &t) {
             // Looking on at chair 1 makes the leaving player the watched one. The box naming u31
             // is then expected before ClearUserRecord(31), not after it.
             t.app.m_bLookOn = true;
             t.app.m_nMyChair = 1;
         }},
        {"211010 another table", 211010, PushBytes(32).Word(0, 31).Word(4, 1).Word(28, 4), {"game.OnNotify211010(32)"}},
        {"211010 another chair", 211010, PushBytes(32).Word(0, 31).Word(4, 2).Word(28, 3), {"game.OnNotify211010(32)"}},
        {"211010 during a game", 211010, PushBytes(32).Word(0, 31).Word(4, 1).Word(28, 3), {"game.OnNotify211010(32)"},
         [](NotifyTable &t) { t.app.m_bGameRunning = true; }},
        {"211011 player enters chair 5", 211011, Wire(52, 5),
         {"app.ClearUserRecord(0)", "app.UserRecordFromWire(52)", "app.LoadPortrait(52)", "chat.OnPlayerEnter(52)",
          "players.AddUserRow(52)", "table.OnPlayerEnter(52)", "game.OnNotify211011(136)"}},
        {"211011 during a game", 211011, Wire(52, 5), {"game.OnNotify211011(136)"},
         [](NotifyTable &t) { t.app.m_bGameRunning = true; }},
        {"211020 onlooker leaves", 211020, PushBytes(4).Word(0, 70),
         {"chat.OnLookerLeave(70)", "players.OnLookerLeave(70)"}},
        {"211020 unknown onlooker", 211020, PushBytes(4).Word(0, 99), {}},
        {"211025 to the hall", 211025, PushBytes(4).Word(0, 77), {"app.NotifyHall(77)"}},
        {"211028 snapshot with hand start", 211028, TablePlayers(true),
         {"app.SetTablePlayers(1268)", "app.LoadSeatPortraits()", "chat.OnRandomSeat()", "players.RefillSeatRows()",
          "table.OnTablePlayers()", "chat.AddRoundSummaryLine()", "seats.OnHandStart()", "game.OnHandStart()",
          "game.OnNotify211028(1268)"}},
        {"211028 snapshot without hand start", 211028, TablePlayers(false),
         {"app.SetTablePlayers(336)", "app.LoadSeatPortraits()", "chat.OnRandomSeat()", "players.RefillSeatRows()",
          "table.OnTablePlayers()", "game.OnNotify211028(336)"}},
        {"211030 players update", 211030,
         PushBytes(124).Word(0, 2).Word(20, 31).Word(28, 900).Word(32, 1200).Word(36, 5).Text(40, strZhang).Word(72, 99),
         {"app.UpdateUserRecord(31,900,1200,5," + strZhang + ")", "players.RefreshSeatRows(124)"}},
        {"211040 hand start", 211040, HandStartBlock(),
         {"chat.AddRoundSummaryLine()", "seats.OnHandStart()", "game.OnHandStart()"}},
        {"211040 hand start with a ranking pane", 211040, HandStartBlock(),
         {"chat.AddRoundSummaryLine()", "seats.OnHandStart()", "game.OnHandStart()", "ranking.RefreshRanking()"},
         [](NotifyTable &t) {
             // With a ranking pane present and ranking text already held, the refresh comes last,
             // after the game has been told. The row above sets neither and expects no ranking
             // call.
             t.frame.m_bHasRanking = true;
             t.app.m_strRankingText = "r";
         }},
        {"211080 hand end", 211080, HandResult(),
         {"players.OnHandScores(t0,t1,t2,t3)", "chat.AddHandResultLine()", "table.OnGameAborted()",
          "game.OnHandEnd(1652)", "table.OnHandEnded()"}},
        {"211110 silver short", 211110, PushBytes(4).Word(0, 31), {Box(G(u8"u31的银子不够了，这一桌游戏结束。"), 30)}},
        {"211130 score short", 211130, PushBytes(4).Word(0, 31), {Box(G(u8"u31的积分不够了，这一桌游戏结束。"), 30)}},
        {"211132 score over limit", 211132, PushBytes(4).Word(0, 31),
         {Box(G(u8"u31的积分超出限制，这一桌游戏结束。"), 30)}},
        {"211134 player rounds", 211134, PushBytes(16).Word(0, 31).Word(12, 12),
         {Box(G(u8"u31的总局数超出限制(12局)，这一桌游戏结束。"), 30)}},
        {"211136 table rounds", 211136, PushBytes(12).Word(8, 16), {Box(G(u8"这一桌的局数超出限制(16局)，游戏结束。"), 30)}},
        {"211137 two periods", 211137, PushBytes(92).Word(8, 2).Word(28, 800).Word(32, 1400).Word(60, 1130).Word(64, 2200),
         {Box(G(u8"已超出限定时间，不能继续游戏。下列时间段开放：\r\n\r\n8点00分 ~ 11点30分\r\n14点00分 ~ 22点00分\r\n"), 60,
              30)}},
        {"211137 no period", 211137, PushBytes(12), {Box(G(u8"已超出限定时间，不能继续游戏。"), 60)}},
        {"211138 notice", 211138, PushBytes(20).Text(8, strZhang), {Box(strZhang, 60)}},
        {"211138 notice is no format", 211138, PushBytes(20).Text(8, "%s%n%d"), {Box("%s%n%d", 60)}},
        {"211200 server line", 211200, PushBytes(48).Word(0, 31).Word(8, 2).Text(36, "srv"),
         {"chat.OnServerMessage(srv)"}},
        {"211300 this game's wait", 211300, {}, {"game.OnNotify211300()"}},
        {"211400 ranking text", 211400, PushBytes(40).Text(32, "rank"), {"app.SetRankingText(rank)"}},
        {"211400 with a ranking pane", 211400, PushBytes(40).Text(32, "rank"),
         {"app.SetRankingText(rank)", "ranking.SetRankingText(rank)"}, [](NotifyTable &t) { t.frame.m_bHasRanking = true; }},
        {"211410 message and link", 211410, PushBytes(64).Text(32, "over|http://a/b|c"),
         {"app.CloseConnection()", LinkBox("over", "http://a/b|c")}},
        {"211410 ends with a bar", 211410, PushBytes(64).Text(32, "over|"), {"app.CloseConnection()", LinkBox("over", "")}},
        {"211410 without a bar", 211410, PushBytes(64).Text(32, "http://a"),
         {"app.CloseConnection()", LinkBox("", "http://a")}},
        {"211410 without the main window", 211410, PushBytes(64).Text(32, "a|b"), {"app.CloseConnection()"},
         [](NotifyTable &t) { t.app.m_pFrame = nullptr; }},
        {"221050 look-at-tiles request", 221050, PushBytes(4).Word(0, 70), {"players.ShowLookOnRequest(70)"}},
        {"221050 rejected by setting", 221050, PushBytes(4).Word(0, 70), {},
         [](NotifyTable &t) { t.app.m_bRejectLookOn = true; }},
        {"221050 unwelcome asker", 221050, PushBytes(4).Word(0, 70), {},
         [](NotifyTable &t) { t.app.m_records[8].bUnwelcome = true; }},
        {"221160 permission", 221160, PushBytes(24).Word(0, 25).Word(16, 70).Word(20, 1),
         {"game.OnLookOnPermission(24)", "chat.AddLookOnPermissionLine(24)"}},
        {"221170 discard", 221170, PushBytes(7), {"table.OnDiscard()", "game.OnTileDiscarded(7)"}},
        {"221170 discard in the drawn view", 221170, PushBytes(7), {"table.OnDiscardGdi()", "game.OnTileDiscarded(7)"},
         [](NotifyTable &t) { t.app.m_nViewMode = 1; }},
        {"229405 connection lost", 229405, {},
         {"app.ReportToHall()", "app.CloseConnection()",
          "frame.ShowModalMessage(" + G(u8"网络连接中断，请重新登录大厅") + ")", "frame.ModalClosed()",
          "frame.DestroyNow()"}},
        {"400006 exit request", 400006, PushBytes(80).Word(0, 31).Text(16, "let me go"),
         {"players.ShowExitRequestPopup(31,let me go,64)", "app.AddChatText( <c=2906200>u31" + G(u8"请求退出 \r\n") + ")"}},
        {"400007 refused", 400007, PushBytes(24).Word(0, 31).Word(16, 25).Word(20, 0),
         {"app.AddChatText( <c=2906200>u31" + G(u8"拒绝") + strZhang + G(u8"的退出请求 \r\n") + ")"}},
        {"400007 agreed", 400007, PushBytes(24).Word(0, 31).Word(16, 25).Word(20, 7),
         {"app.AddChatText( <c=2906200>u31" + G(u8"答应") + strZhang + G(u8"的退出请求 \r\n") + ")"}},
        {"unknown code", 123456, PushBytes(64), {}},
    });
}

// The handler passes these payloads on without judging their size: even an empty one must reach
// the game, with the same bytes and length.
TEST(NotifyDispatch, GamePushesReachTheGameWithTheirExactLength)
{
    const struct {
        uint32_t dwCode;
        std::string strCall;
    } rows[] = {
        {221200, "OnHandTiles"},     {229160, "OnTileDrawn"},      {229165, "OnServerTimeout"},
        {229170, "OnPengAnnounced"}, {229175, "OnChiAnnounced"},   {229180, "OnGangAnnounced"},
        {229185, "OnPengDone"},      {229190, "OnChiDone"},        {229195, "OnGangDone(229195,"},
        {229197, "OnGangDone(229197,"}, {229199, "OnGangDone(229199,"}, {229210, "OnFlowerReplaced"},
        {229500, "OnPlayerConnection"},
    };
    for (const auto &row : rows) {
        // Zero tests the empty push, while 3 and 77 are not multiples of four, so rounding to
        // whole words would be noticed.
        for (size_t nBytes : {size_t{0}, size_t{3}, size_t{77}}) {
            SCOPED_TRACE(std::to_string(row.dwCode) + " with " + std::to_string(nBytes) + " bytes");
            NotifyTable table;
            std::vector<uint8_t> payload(nBytes);
            for (size_t n = 0; n < nBytes; ++n)
                payload[n] = static_cast<uint8_t>(n + 1);
            // A trailing comma marks the entries whose log line also carries the code.
            // OnGangDone(229195, with 77 bytes becomes game.OnGangDone(229195,77), whereas
            // OnHandTiles first needs its opening bracket and becomes game.OnHandTiles(77).
            const bool bHasCode = row.strCall.back() == ',';
            const std::string strCall =
                "game." + row.strCall + (bHasCode ? "" : "(") + std::to_string(nBytes) + ")";
            EXPECT_EQ(table.Dispatch(row.dwCode, payload), Calls{strCall});
            EXPECT_EQ(table.game.m_lastPayload, payload);
        }
    }
    // Codes between the three gang kinds go nowhere.
    for (uint32_t dwCode : {229196u, 229198u}) {
        // This guards against matching the gang codes as a range from 229195 to 229199, which
        // would let 229196 and 229198 through.
        NotifyTable table;
        EXPECT_EQ(table.Dispatch(dwCode, PushBytes(16)), Calls{});
    }
}

// The call log shows only that the panes were told; here the values themselves are read back from
// the rule object after each push.
TEST(NotifyDispatch, HandStartAndEndFillTheRuleObject)
{
    NotifyTable table;
    table.Dispatch(211040, HandStartBlock());
    EXPECT_EQ(table.rule.GetBankerChair(), 3);
    table.Dispatch(211080, HandResult());
    EXPECT_EQ(table.rule.GetHandResult()[165], 2);

    // A snapshot's hand start lands the same way.
    NotifyTable snapshot;
    // The block now starts at byte 336, so the dealer word sits at byte 380. A separate table
    // makes sure the 3 cannot be left over from the 211040 push above.
    snapshot.Dispatch(211028, TablePlayers(true));
    EXPECT_EQ(snapshot.rule.GetBankerChair(), 3);
}

// The missing parts pile up on one table from step to step, and each Dispatch result holds only
// the calls of that push.
TEST(NotifyDispatch, PanesThatDoNotExistAreSkipped)
{
    NotifyTable table;
    table.frame.m_bHasChat = false;
    table.frame.m_bHasTable = false;
    // Compared with the full 211080 row, the chat line and both table calls drop out while the
    // remaining two keep their order.
    EXPECT_EQ(table.Dispatch(211080, HandResult()), (Calls{"players.OnHandScores(t0,t1,t2,t3)", "game.OnHandEnd(1652)"}));

    // Without a main window no box is shown and the lost connection only reports.
    table.app.m_pFrame = nullptr;
    EXPECT_EQ(table.Dispatch(211110, PushBytes(4).Word(0, 31)), Calls{});
    // Here even the closing of the connection is absent, unlike 211410, which still closes it
    // without a main window.
    EXPECT_EQ(table.Dispatch(229405, {}), Calls{"app.ReportToHall()"});
    table.app.m_pGame = nullptr;
    // With no game object the push is dropped without a call, so the handler has to test the
    // pointer before passing the payload on.
    EXPECT_EQ(table.Dispatch(229160, PushBytes(8)), Calls{});
}

}  // namespace
