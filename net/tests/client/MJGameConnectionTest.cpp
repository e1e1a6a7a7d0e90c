#include <gtest/gtest.h>

#include "net/CGameConnectionTexts.h"
#include "net/tests/client/ConnectionTestTable.h"

namespace {

using namespace std::chrono_literals;

// The bytes count up from 0x40 and wrap after 0xFF, so a cut or shifted copy shows up in a
// comparison. A shorter body is a prefix of a longer one: Body(64) equals the first 64 bytes of
// Body(80).
std::vector<uint8_t> Body(size_t nBytes)
{
    std::vector<uint8_t> body(nBytes);
    for (size_t i = 0; i < nBytes; ++i)
        body[i] = static_cast<uint8_t>(0x40 + i);
    return body;
}

// n must not exceed bytes.size(), because the end iterator is formed without a check.
std::vector<uint8_t> Prefix(const std::vector<uint8_t> &bytes, size_t n)
{
    return {bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n)};
}

// The count word occupies bytes 100 to 103, so nBytes must be at least 104 or the copy would run
// past the vector.
std::vector<uint8_t> DiscardBody(uint32_t dwCount, size_t nBytes)
{
    std::vector<uint8_t> body = Body(nBytes);
    const auto count = Words({dwCount});
    std::copy(count.begin(), count.end(), body.begin() + 100);
    return body;
}

// The server resets the connection; the channel reports the loss to the
// notify sink and the connection no longer counts as connected.
void ResetConnection(ConnectionTable &table)
{
    table.server.ResetConnection();
    // A failed ASSERT leaves only this helper, not the test that called it, so callers have to
    // check HasFatalFailure() themselves.
    ASSERT_TRUE(table.sink.WaitForCount(1, 60s));
    EXPECT_EQ(table.sink.CountLosses(kZelCodeFailed), 1u);
    EXPECT_FALSE(table.connection.IsConnected());
}

// Handing the body over does not depend on the answer: status 1010 makes the peng return false,
// yet the game still gets the 64 bytes under 229185. Each row builds its own table, so exactly one
// recorded call is expected.
TEST(MJGameConnection, WaitedMeldsHandTheBodyOverUnderTheBroadcastCode)
{
    const struct {
        const char *name;
        uint32_t dwReplyStatus;
        bool bPeng;
        bool bResult;
        uint32_t dwLocalCode;
    } rows[] = {
        {"peng placed", 10, true, true, 229185},
        {"peng refused still hands over", 1010, true, false, 229185},
        {"chi placed", 10, false, true, 229190},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ConnectionTable table;
        // The reply has to be scripted under the code the move sends, which differs from the local
        // code the game sees: 229025 leads to 229185, and 229030 to 229190.
        const uint32_t dwCode = row.bPeng ? 229025 : 229030;
        table.Reply(dwCode, row.dwReplyStatus);
        std::string strText;
        uint32_t dwStatus = 0;
        const auto body = Body(80);
        const bool bResult = row.bPeng ? table.connection.SendPengMeld(strText, body, &dwStatus)
                                       : table.connection.SendChiMeld(strText, body, &dwStatus);
        EXPECT_EQ(bResult, row.bResult);
        EXPECT_EQ(dwStatus, row.dwReplyStatus);
        ASSERT_EQ(table.game.m_calls.size(), 1u);
        EXPECT_EQ(table.game.m_calls[0].dwCode, row.dwLocalCode);
        // The exact 64 bytes sent, not the caller's whole buffer.
        EXPECT_EQ(table.game.m_calls[0].body, Prefix(body, 64));
    }
}

// The result buffer holds eight words. A ninth reply word is dropped and missing words become
// zero. Status 229101 ignores the reply data and sets only the second word to 0xFFFFFFFF, while
// 1010 leaves the buffer as it was. In each of these cases the body has already gone to the game.
TEST(MJGameConnection, DrawAndFlowerHandOverBeforeTheStatusCheck)
{
    const struct {
        const char *name;
        bool bDraw;
        uint32_t dwReplyStatus;
        std::vector<uint8_t> reply;
        bool bResult;
        std::vector<uint8_t> result;
    } rows[] = {
        {"drawn", true, 10, Words({1, 2, 3, 4, 5, 6, 7, 8, 9}), true, Words({1, 2, 3, 4, 5, 6, 7, 8})},
        {"short reply is zero-filled", true, 10, Words({1, 2}), true, Words({1, 2, 0, 0, 0, 0, 0, 0})},
        {"no tile left", true, 229101, Words({1, 2}), false, Words({0xEE, 0xFFFFFFFF, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE})},
        {"refused", true, 1010, {}, false, Words({0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE})},
        {"flower replaced", false, 10, Words({4, 3}), true, Words({4, 3, 0, 0, 0, 0, 0, 0})},
        {"flower, no tile left", false, 229101, {}, false,
         Words({0xEE, 0xFFFFFFFF, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE})},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ConnectionTable table;
        table.Reply(row.bDraw ? 229000 : 229060, row.dwReplyStatus, row.reply);
        std::string strText;
        // The 0xEE filler makes untouched words visible. The vector must be exactly 32 bytes long,
        // since a fixed-extent span is built over it below.
        std::vector<uint8_t> result = Words({0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
        const auto body = Body(96);
        uint32_t dwStatus = 0;
        const bool bResult =
            row.bDraw ? table.connection.SendDrawAndWait(strText, body, std::span<uint8_t, 32>(result), &dwStatus)
                      : table.connection.SendReplaceFlower(strText, body, std::span<uint8_t, 32>(result));
        EXPECT_EQ(bResult, row.bResult);
        EXPECT_EQ(result, row.result);
        // The draw tells a refusal from a wall with no tile left.
        if (row.bDraw)
            EXPECT_EQ(dwStatus, row.dwReplyStatus);
        ASSERT_EQ(table.game.m_calls.size(), 1u);
        EXPECT_EQ(table.game.m_calls[0].dwCode, row.bDraw ? 229160u : 229210u);
        EXPECT_EQ(table.game.m_calls[0].body.size(), row.bDraw ? 96u : 44u);
    }
}

// The replies are scripted up front by request code, and strText and result are reused from call
// to call. Only the win hands its body to the game, so a single recorded call is expected at the
// end.
TEST(MJGameConnection, ActionGangAndWinResults)
{
    ConnectionTable table;
    table.Reply(229047, 1010, Words({1}));
    table.Reply(229045, 10, Words({6, 5, 4, 3, 2, 1, 9, 8, 7}));
    table.Reply(229015, 10, Words({1, 2, 3}));
    table.Reply(229080, 10);
    std::string strText;
    std::array<uint8_t, 32> result{};
    uint32_t dwStatus = 0;

    // The status comes out even when the action is refused; the result stays.
    EXPECT_FALSE(table.connection.SendAction(strText, Body(64), 229047, result, &dwStatus));
    EXPECT_EQ(dwStatus, 1010u);
    EXPECT_EQ(std::vector<uint8_t>(result.begin(), result.end()), std::vector<uint8_t>(32, 0));
    EXPECT_TRUE(table.connection.SendAction(strText, Body(64), 229045, result, &dwStatus));
    EXPECT_EQ(std::vector<uint8_t>(result.begin(), result.end()), Words({6, 5, 4, 3, 2, 1, 9, 8}));

    std::array<uint8_t, 48> gang{};
    // Filling with 0xEE first proves that the tail is really written: 12 reply bytes are followed
    // by 36 zeros.
    gang.fill(0xEE);
    EXPECT_TRUE(table.connection.SendGang(strText, Body(64), gang));
    auto expected = Words({1, 2, 3});
    expected.resize(48, 0);
    EXPECT_EQ(std::vector<uint8_t>(gang.begin(), gang.end()), expected);

    // The win returns the status itself instead of a bool, and hands over 48 of the 64 bytes it
    // was given.
    EXPECT_EQ(table.connection.SendWin(strText, Body(64)), 10u);
    ASSERT_EQ(table.game.m_calls.size(), 1u);
    EXPECT_EQ(table.game.m_calls[0].dwCode, 229080u);
    EXPECT_EQ(table.game.m_calls[0].body, Prefix(Body(64), 48));
}

// Each unanswered wait starts the check once, so four moves bring the counter to 4. The moves
// report the failure differently: kDiscardFailed, false, 0, or false together with
// kStatusTimedOut. Nothing is handed to the game.
TEST(MJGameConnection, WaitedMoveTimingOutWhileConnectedStartsTheNetworkCheck)
{
    ConnectionTable table;
    for (uint32_t dwCode : {221080u, 229080u, 229025u})
        table.Silence(dwCode);
    std::string strText;
    const auto discard = DiscardBody(2, 112);

    EXPECT_EQ(table.connection.SendDiscardStatus(strText, discard), CMJGameConnection::kDiscardFailed);
    EXPECT_EQ(table.app.m_nRecoverCalls, 1);
    EXPECT_FALSE(table.connection.SendDiscardAndWait(strText, discard));
    EXPECT_EQ(table.connection.SendWin(strText, Body(48)), 0u);
    uint32_t dwStatus = 0;
    EXPECT_FALSE(table.connection.SendPengMeld(strText, Body(64), &dwStatus));
    EXPECT_EQ(dwStatus, CGameConnection::kStatusTimedOut);
    EXPECT_EQ(table.app.m_nRecoverCalls, 4);
    EXPECT_TRUE(table.game.m_calls.empty());
}

TEST(MJGameConnection, GoneConnectionReturnsTrueAndHandsOverWithoutACheck)
{
    ConnectionTable table;
    ResetConnection(table);
    // Without this check a failed reset would let the test run on with a connection that may still
    // be up.
    if (::testing::Test::HasFatalFailure())
        return;
    std::string strText;

    EXPECT_EQ(table.connection.SendWin(strText, Body(48)), CGameConnection::kStatusNotConnected);
    EXPECT_EQ(strText, GbkText(GameConnectionText::kNotConnected));
    EXPECT_TRUE(table.connection.SendPass(strText, Body(40)));
    EXPECT_TRUE(table.connection.SendDiscardAndWait(strText, DiscardBody(0, 104)));
    EXPECT_EQ(table.connection.SendDiscardStatus(strText, DiscardBody(0, 104)), CGameConnection::kStatusNotConnected);
    // Table codes keep their own result.
    EXPECT_FALSE(table.connection.RequestGameData());
    // The network check belongs to a timeout on a live connection, so a connection already known
    // to be gone must not start it.
    EXPECT_EQ(table.app.m_nRecoverCalls, 0);
    // The pass reports success but leaves no call behind. The two recorded bodies are the win's
    // under 229080 and one under 221170.
    ASSERT_EQ(table.game.m_calls.size(), 2u);
    EXPECT_EQ(table.game.m_calls[0].dwCode, 229080u);
    EXPECT_EQ(table.game.m_calls[0].body, Body(48));
    EXPECT_EQ(table.game.m_calls[1].dwCode, 221170u);
}

// The discard's count word comes from the caller's buffer: a count that runs
// past the buffer is refused and nothing goes out.
TEST(MJGameConnection, DiscardLengthFollowsItsCountWithinTheBody)
{
    // The length needed is 104 + 4 * count, so a count of 3 needs 116 bytes and 115 is refused.
    // For 0xFFFFFFFF the same sum wraps to 100 in 32 bits, which would seem to fit into 200 bytes.
    // The last buffer ends just before the count word.
    const struct {
        const char *name;
        uint32_t dwCount;
        size_t nBufferBytes;
        bool bSent;
    } rows[] = {
        {"count 0", 0, 104, true},
        {"count 3 in a larger buffer", 3, 200, true},
        {"count 3 exactly fits", 3, 116, true},
        {"count 3 one byte short", 3, 115, false},
        {"huge count", 0xFFFFFFFF, 200, false},
        {"buffer without the count word", 0, 100, false},
    };
    ConnectionTable table;
    size_t nSent = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::string strText;
        // The body is built with at least 104 bytes so that the count can be written, then cut to
        // the row's size.
        auto body = DiscardBody(row.dwCount, std::max<size_t>(row.nBufferBytes, 104));
        body.resize(row.nBufferBytes);
        EXPECT_EQ(table.connection.SendDiscard(strText, body), row.bSent);
        if (!row.bSent) {
            EXPECT_EQ(strText, GbkText(GameConnectionText::kSendFailed));
            continue;
        }
        // The table is shared by the rows, so requests are numbered across them and nSent grows
        // only for rows that are sent.
        const CStandinRequest request = table.WaitForRequest(++nSent);
        EXPECT_EQ(request.data, Prefix(body, 104 + 4 * row.dwCount));
    }
    // This request serves as a marker: had a refused discard gone out, it would have taken the
    // marker's place or raised the total.
    table.connection.Send201020();
    EXPECT_EQ(table.WaitForRequest(nSent + 1).dwCode, 201020u);
    EXPECT_EQ(table.server.GetRequests().size(), nSent + 1);
}

// Each body is one byte short of the 40, 64, 96 or 48 bytes its move needs. A refusal must neither
// reach the game nor start the network check.
TEST(MJGameConnection, MoveBodiesShorterThanTheirRequestAreRefused)
{
    ConnectionTable table;
    std::string strText;
    uint32_t dwStatus = 0;
    std::array<uint8_t, 32> result{};
    EXPECT_FALSE(table.connection.SendPass(strText, Body(39)));
    EXPECT_FALSE(table.connection.SendPengMeld(strText, Body(63), &dwStatus));
    EXPECT_FALSE(table.connection.SendDrawAndWait(strText, Body(95), result));
    EXPECT_EQ(table.connection.SendWin(strText, Body(47)), 0u);
    EXPECT_TRUE(table.game.m_calls.empty());
    EXPECT_EQ(table.app.m_nRecoverCalls, 0);
    // Seeing 201020 as the first request shows that none of the four refused moves was sent before
    // it.
    table.connection.Send201020();
    EXPECT_EQ(table.WaitForRequest(1).dwCode, 201020u);
}

}  // namespace
