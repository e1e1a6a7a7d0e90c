/*
 * Checks what the table requests return and what they store in the app for a given status, reply
 * or silence of the test server. A test first sets the app's fields and the reply for a request
 * code on ConnectionTable, then calls the ShortConnection method and compares result, message text
 * and app state. The meaning of a status depends on the request: EnterGame succeeds with 200500,
 * RequestGameData with 10, and Send201130 returns true for 210030. RequestLeave is the other way
 * round, as its true means that the player has to stay.
 */
#include <gtest/gtest.h>

#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "net/CGameConnectionTexts.h"
#include "net/tests/client/ConnectionTestTable.h"

namespace {

namespace Text = GameConnectionText;

TEST(EnterGame, SuccessIsStatus200500AndRecordsHowTheClientEntered)
{
    // The refusing rows carry reply words too, and the state word staying 0 shows that these are
    // not copied. A success without data still returns true.
    const struct {
        const char *name;
        uint32_t dwStatus;
        std::vector<uint8_t> reply;
        bool bLookOn;
        bool bResult;
        int nEnteredAsPlayer;  // -1: not set
        int32_t nFirstStateWord;
    } rows[] = {
        {"player with data", 200500, Words({7, 8}), false, true, 1, 7},
        {"onlooker with data", 200500, Words({7, 8}), true, true, 0, 7},
        {"player without data", 200500, {}, false, true, 0, 0},
        {"status 10 is not success", 10, Words({7, 8}), false, false, -1, 0},
        {"refused", 210020, Words({7, 8}), true, false, -1, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ConnectionTable table;
        table.app.m_bLookOn = row.bLookOn;
        table.Reply(200110, row.dwStatus, row.reply);
        std::string strText;
        EXPECT_EQ(table.connection.EnterGame(strText), row.bResult);
        EXPECT_EQ(table.app.m_nEnteredAsPlayer, row.nEnteredAsPlayer);
        EXPECT_EQ(table.app.m_ownTableState[0], row.nFirstStateWord);
    }
}

TEST(EnterGame, RefusalTextAndAMissingOwnRecord)
{
    ConnectionTable table;
    table.Reply(200110, 210010);
    std::string strText;
    EXPECT_FALSE(table.connection.EnterGame(strText));
    EXPECT_EQ(strText, GbkText(Text::kGameNotReady));

    table.app.m_bHasOwnRecord = false;
    EXPECT_FALSE(table.connection.EnterGame(strText));
    EXPECT_EQ(strText, GbkText(Text::kObjectMissing));
    // Only the first attempt reached the server.
    table.connection.Send201020();
    // The 201020 request serves as a marker: it arrives as number 2 because the EnterGame without
    // an own record sent nothing. Otherwise it would be the third.
    EXPECT_EQ(table.WaitForRequest(2).dwCode, 201020u);
    EXPECT_EQ(table.server.GetRequests().size(), 2u);
}

// Word n of the reply holds n + 1; the block takes 1249 words and no more.
TEST(EnterGame, SnapshotRoundTripsIntoTheRuleObject)
{
    FakeRuleHost host;
    CMainGameRule rule(host);
    ConnectionTable table;
    // Lets EnterGame write straight into the rule object's storage, so rule has to outlive the
    // calls made through table.
    table.app.m_tableState = rule.GetSnapshotStorage();
    std::vector<uint8_t> reply;
    // These are 51 words more than the block takes, and the surplus has to be dropped.
    for (uint32_t n = 0; n < 1300; ++n) {
        const auto word = Words({n + 1});
        reply.insert(reply.end(), word.begin(), word.end());
    }
    table.Reply(200110, 200500, reply);
    std::string strText;
    ASSERT_TRUE(table.connection.EnterGame(strText));

    EXPECT_EQ(rule.GetTableState()[0], 1);
    // The value tells the place it came from: word 48 arrives here as 49, the records begin with
    // the next word (50), and the 32 hand words run from 1218 to 1249, the last that fits.
    EXPECT_EQ(rule.GetTableState()[48], 49);
    EXPECT_EQ(rule.GetTableRecords()->meld[kMeldPeng].nRecord[0][0][0], 50);
    EXPECT_EQ(rule.GetTableRecords()->nFlowerCount[3], 1205);
    EXPECT_EQ(rule.GetHandTileCount(0), 1214);
    std::array<int32_t, CGameRule::kHandWords> hand{};
    rule.GetOwnHandTiles(hand);
    EXPECT_EQ(hand[0], 1218);
    EXPECT_EQ(hand[31], 1249);
}

TEST(RequestGameData, StoresOnlyASuccessfulReplyWithData)
{
    const struct {
        const char *name;
        uint32_t dwStatus;
        std::vector<uint8_t> reply;
        bool bResult;
        int32_t nFirstStateWord;
    } rows[] = {
        {"success", 10, Words({5, 6, 7}), true, 5},
        {"a short reply is copied as far as it goes", 10, {9, 0}, true, 9},
        {"success without data", 10, {}, false, 0},
        {"refused", 1000, Words({5}), false, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ConnectionTable table;
        table.Reply(201140, row.dwStatus, row.reply);
        EXPECT_EQ(table.connection.RequestGameData(), row.bResult);
        EXPECT_EQ(table.app.m_ownTableState[0], row.nFirstStateWord);
        // The second word is 6 just where an accepted reply has at least 8 bytes. The two-byte
        // reply {9, 0} sets the first word to 9 and leaves this one at 0.
        EXPECT_EQ(table.app.m_ownTableState[1], row.reply.size() >= 8 && row.bResult ? 6 : 0);
    }
}

TEST(RequestLeave, TrueMeansRefusedWithTheServersMessage)
{
    const struct {
        const char *name;
        uint32_t dwStatus;
        std::vector<uint8_t> reply;
        bool bSilent;
        bool bRefused;
        std::string message;
    } rows[] = {
        {"refused", 210086, {}, false, true, GbkText(Text::kLeaveRefused)},
        {"must wait", 210085, Words({25}), false, true,
         GbkText(u8"系统已经为您分配了随机桌位，\r\n\r\n必须再等 25 秒钟才能离开。")},
        {"must wait, no seconds in the reply", 210085, {1, 2}, false, true,
         GbkText(u8"系统已经为您分配了随机桌位，\r\n\r\n必须再等 0 秒钟才能离开。")},
        {"allowed", 10, {}, false, false, ""},
        {"time-out allows leaving", 0, {}, true, false, GbkText(Text::kTimedOut)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ConnectionTable table;
        // Without an answer the call runs into its time-out, so the status and reply of this row
        // are not used.
        if (row.bSilent)
            table.Silence(201125);
        else
            table.Reply(201125, row.dwStatus, row.reply);
        // A preset text, so the allowed row proves that the message is emptied.
        std::string strMessage = "old";
        EXPECT_EQ(table.connection.RequestLeave(strMessage, 25, 2), row.bRefused);
        EXPECT_EQ(strMessage, row.message);
    }
}

TEST(Send201130, TrueForAGameRunningAndTheOptionWordOnlyFromAWholeWord)
{
    const struct {
        const char *name;
        uint32_t dwStatus;
        std::vector<uint8_t> reply;
        bool bResult;
        uint32_t dwOptions;
    } rows[] = {
        {"running", 210030, Words({0x41}), true, 0x41},
        {"not running still sets the word", 10, Words({0x42}), false, 0x42},
        {"three bytes leave it", 210030, {1, 2, 3}, true, 0x99},
        {"no data", 10, {}, false, 0x99},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ConnectionTable table;
        // A value that none of the replies holds, so a word left alone can be told from one that
        // was set.
        table.app.m_dwRoomOptions = 0x99;
        table.Reply(201130, row.dwStatus, row.reply);
        EXPECT_EQ(table.connection.Send201130(), row.bResult);
        EXPECT_EQ(table.app.m_dwRoomOptions, row.dwOptions);
    }
}

TEST(TableRequests, RequestsWithoutWaitFailOnlyWithoutAConnection)
{
    // This connection comes without the test server that ConnectionTable brings, so its calls have
    // nowhere to send.
    FakeConnectionApp app;
    ShortConnection connection(app);
    std::string strText = "old";
    EXPECT_FALSE(connection.SendReady(strText));
    EXPECT_EQ(strText, GbkText(Text::kNotConnected));
    EXPECT_FALSE(connection.LeaveTable(25, 2));
    EXPECT_FALSE(connection.Send201020());

    ConnectionTable table;
    EXPECT_TRUE(table.connection.SendReady(strText));
    // The text of the failed call above was still in strText, so this shows that a request that
    // went out clears it.
    EXPECT_EQ(strText, "");
}

}  // namespace
