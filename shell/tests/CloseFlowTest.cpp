// Closing the main window at the table: the question whether a hand runs,
// the confirmation by room options and exit requests, the leave request on
// the wire (201120, or 201125 in rooms that ask first) and the report.
#include "shell/tests/StartupFixture.h"

#include "shell/CGameChatViewvok.h"

namespace startup_testing {
namespace {

// One way of closing the window: the room, the server's replies and the user's answers first, then
// what is expected. The defaults describe a plain close that succeeds, so a row sets only what
// differs.
struct CloseRow {
    const char *pszName;
    int nLookOn = 0;
    int32_t nOption1 = 0;
    int32_t nOption2 = 0;
    uint32_t dw201130Status = 10;
    std::vector<uint8_t> reply201130;
    int nRequestsMade = 0;
    bool bForceExit = false;
    std::deque<int> answers;
    uint32_t dw201125Status = 10;
    // What follows 201001 and 200110 on the wire.
    std::vector<uint32_t> tail;
    int nExitDialogs = 0;
    std::vector<std::pair<std::string, uint32_t>> boxes;  // text, style
    bool bClosed = true;
};

// GoogleTest finds this by its name and uses it to print the parameter. Without it a failure would
// show the struct's raw bytes.
void PrintTo(const CloseRow &row, std::ostream *pOut)
{
    *pOut << row.pszName;
}

const std::string kWarning = G(u8"游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？");
const std::string kPlayOn = G(u8"生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)");

// Each row starts from fresh defaults, so nothing set for the row before it carries over when the
// variable is reused.
CloseRow Row(const char *pszName)
{
    CloseRow row;
    row.pszName = pszName;
    return row;
}

// The tails show the order on the wire: 201130 asks about the hand first, and a leave request
// follows only if the close goes ahead. Status 210030 in that reply is what brings up a
// confirmation.
std::vector<CloseRow> MakeRows()
{
    std::vector<CloseRow> rows;
    CloseRow row = Row("no hand running");
    row.tail = { 201130, 201120 };
    rows.push_back(row);

    row = Row("exit dialog leaves by force");
    row.dw201130Status = 210030;
    row.bForceExit = true;
    row.tail = { 201130, 201120 };
    row.nExitDialogs = 1;
    rows.push_back(row);

    row = Row("exit dialog goes on playing");
    row.dw201130Status = 210030;
    row.tail = { 201130 };
    row.nExitDialogs = 1;
    row.bClosed = false;
    rows.push_back(row);

    // With two exit requests already made, the warning box takes the place of the exit dialog, so
    // nExitDialogs stays 0.
    row = Row("two requests made, warning confirmed");
    row.dw201130Status = 210030;
    row.nRequestsMade = 2;
    row.answers = { IDOK };
    row.tail = { 201130, 201120 };
    row.boxes = { { kWarning, 33 } };
    rows.push_back(row);

    row = Row("two requests made, warning runs out");
    row.dw201130Status = 210030;
    row.nRequestsMade = 2;
    row.answers = { IDCANCEL };
    row.tail = { 201130 };
    row.boxes = { { kWarning, 33 } };
    row.bClosed = false;
    rows.push_back(row);

    row = Row("the reply forbids leaving (0x4000)");
    row.dw201130Status = 210030;
    // These bytes are 0x4000 as a little-endian word. The bit wins over the two requests made: the
    // player gets the refusal text, not the warning that could be confirmed.
    row.reply201130 = { 0x00, 0x40, 0x00, 0x00 };
    row.nRequestsMade = 2;
    row.tail = { 201130 };
    row.boxes = { { kPlayOn, 0 } };
    row.bClosed = false;
    rows.push_back(row);

    // The bit in the room's own options refuses in the same way, without any data in the reply.
    row = Row("second option word bit 2");
    row.dw201130Status = 210030;
    row.nOption2 = 0x2;
    row.tail = { 201130 };
    row.boxes = { { kPlayOn, 0 } };
    row.bClosed = false;
    rows.push_back(row);

    row = Row("room asks first (0x40), allowed");
    row.nOption2 = 0x40;
    row.tail = { 201130, 201125 };
    rows.push_back(row);

    // The refusal comes from the reply to the leave request itself, so 201125 is still in the tail
    // although the window stays open.
    row = Row("room asks first (0x40), refused");
    row.nOption2 = 0x40;
    row.dw201125Status = 210086;
    row.tail = { 201130, 201125 };
    row.boxes = { { kPlayOn, 0 } };
    row.bClosed = false;
    rows.push_back(row);

    // An onlooker leaves without asking: 201130 is not sent, so the prepared status 210030 has no
    // effect.
    row = Row("onlooker");
    row.nLookOn = 1;
    row.dw201130Status = 210030;
    row.tail = { 201120 };
    rows.push_back(row);
    return rows;
}

class CloseFlow : public StartupFixture, public ::testing::WithParamInterface<CloseRow> {};

TEST_P(CloseFlow, ConfirmsLeavesAndReportsAsTheRoomSays)
{
    const CloseRow &row = GetParam();
    // Options and replies are set before StartAndEnter, so they are in place when the program
    // connects and enters the room.
    room.nOption1 = row.nOption1;
    room.nOption2 = row.nOption2;
    CStandinReply reply201130;
    reply201130.dwStatus = row.dw201130Status;
    reply201130.data = row.reply201130;
    server.SetReply(201130, reply201130);
    CStandinReply reply201125;
    reply201125.dwStatus = row.dw201125Status;
    server.SetReply(201125, reply201125);
    StartAndEnter(row.nLookOn);
    for (int i = 0; i < row.nRequestsMade; ++i)
        app.GetExitRequests().Add(kOwnChair);
    app.bForceExit = row.bForceExit;
    app.answers = row.answers;

    Frame()->close();
    if (row.bClosed) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return RequestCodes().size() >= 2 + row.tail.size(); }, kBoundMs));
    } else {
        // A close that is refused gives no event to wait for, so a short wait gives a wrongly sent
        // request time to appear.
        QTest::qWait(100);
    }

    std::vector<uint32_t> expected { 201001, 200110 };
    expected.insert(expected.end(), row.tail.begin(), row.tail.end());
    EXPECT_EQ(RequestCodes(), expected);
    EXPECT_EQ(app.nExitDialogs, row.nExitDialogs);
    // This must stop the test on a mismatch, since the loop below indexes both lists by the
    // expected size.
    ASSERT_EQ(app.vecBoxes.size(), row.boxes.size());
    for (size_t i = 0; i < row.boxes.size(); ++i) {
        EXPECT_EQ(app.vecBoxes[i].strText, row.boxes[i].first);
        EXPECT_EQ(app.vecBoxes[i].dwStyle, row.boxes[i].second);
        EXPECT_EQ(app.vecBoxes[i].nSeconds, 5);
        EXPECT_TRUE(app.vecBoxes[i].bModal);
    }
    // A completed close ends the loop once and sends one report. A refused one does neither.
    EXPECT_EQ(app.nLoopEnds, row.bClosed ? 1 : 0);
    EXPECT_EQ(Reports().size(), row.bClosed ? 1u : 0u);
    EXPECT_EQ(Frame()->IsClosing(), row.bClosed);
    // Only the row with reply data gets here, and it shows that the word was taken over into the
    // room options.
    if (!row.reply201130.empty()) {
        EXPECT_EQ(app.GetRoomOptions(), 0x4000u);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CloseFlow, ::testing::ValuesIn(MakeRows()));

using CloseGuard = StartupFixture;

TEST_F(CloseGuard, ACloseRequestDuringTheConfirmationIsIgnored)
{
    CStandinReply running;
    running.dwStatus = 210030;
    server.SetReply(201130, running);
    StartAndEnter();
    int nNested = 0;
    // The modal dialog's loop delivers a second close (timer 3, a notice,
    // a push): it must not run the exit order under the dialog.
    app.bForceExit = true;
    app.SetExitDialogHook([&] {
        // If the nested close opened another dialog, this hook would run again and the count would
        // pass 1.
        ++nNested;
        Frame()->close();
        platform::SendMessage(Frame()->GetHandle(), WM_FRAME_CLOSE, 0, 0);
    });
    Frame()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return RequestCodes().size() >= 4; }, kBoundMs));
    EXPECT_EQ(nNested, 1);
    EXPECT_EQ(app.nExitDialogs, 1);
    EXPECT_EQ(app.nLoopEnds, 1);
    // A second report or leave request would arrive late, so it gets time to show before the final
    // checks.
    QTest::qWait(50);
    EXPECT_EQ(Reports().size(), 1u);
    EXPECT_EQ(RequestCodes(), (std::vector<uint32_t> { 201001, 200110, 201130, 201120 }));
}

// The server would answer that a hand runs, yet no 201130 goes out: the window is destroyed, the
// loop ended and the communication thread dropped without asking.
TEST_F(CloseGuard, DestroyNowSkipsConfirmationAndReport)
{
    CStandinReply running;
    running.dwStatus = 210030;
    server.SetReply(201130, running);
    StartAndEnter();
    Frame()->DestroyNow();
    EXPECT_EQ(app.nLoopEnds, 1);
    EXPECT_EQ(app.GetCommThread(), nullptr);
    QTest::qWait(50);
    EXPECT_EQ(RequestCodes(), (std::vector<uint32_t> { 201001, 200110 }));
    EXPECT_TRUE(Reports().empty());
    // A later close finds the window gone.
    Frame()->close();
    // The count is still 1, so closing again does not end the loop a second time.
    EXPECT_EQ(app.nLoopEnds, 1);
}

}  // namespace
}  // namespace startup_testing
