// The exact bytes of every request body as the server receives them.
#include <gtest/gtest.h>

#include <functional>

#include "net/tests/client/ConnectionTestTable.h"

namespace {

using Send = std::function<void(ShortConnection &)>;

struct BodyRow {
    const char *name;
    Send send;
    uint32_t dwCode;
    std::vector<uint8_t> expected;
};

// Targets for the reference parameters of the calls below. They stand at file scope so the lambdas
// can use them without a capture, and their contents are not compared.
std::string g_strText;
std::array<uint8_t, 32> g_result{};
std::array<uint8_t, 48> g_gangResult{};

// A move body the game built: byte n holds n + nSeed.
std::vector<uint8_t> MoveBody(size_t nBytes, uint8_t nSeed)
{
    // Within a body the byte values differ, and each move row uses its own seed, so a shifted body
    // or one left from another row cannot match.
    std::vector<uint8_t> body(nBytes);
    for (size_t i = 0; i < nBytes; ++i)
        body[i] = static_cast<uint8_t>(i + nSeed);
    return body;
}

std::vector<uint8_t> GoldenDiscardBody(uint32_t dwCount, size_t nBytes)
{
    // The count at offset 100 bears on how much goes out. With count 3 the 221080 row expects 116
    // of the 200 bytes: the 104 up to the end of the count and 4 for each of the three.
    std::vector<uint8_t> body = MoveBody(nBytes, 3);
    for (size_t i = 0; i < 4; ++i)
        body[100 + i] = static_cast<uint8_t>(dwCount >> (8 * i));
    return body;
}

std::vector<uint8_t> First(const std::vector<uint8_t> &bytes, size_t n)
{
    return {bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n)};
}

std::vector<BodyRow> BodyRows()
{
    // Longer than both limits it is used for, 61 bytes in 201210 and 63 in 400006.
    const std::string longText(70, 'x');
    // Word 0 is the user who leaves (31), word 28 the client's own user (25) and word 12 the
    // second argument of the call. In the own leave of 201125 words 0 and 28 are both 25 and word
    // 16 is not set.
    const auto leaveOther = Golden(96)
                                .Word(0, 31).Word(4, 7).Word(8, 3).Word(12, 1)
                                .Word(16, 1)  // another player is removed
                                .Word(20, 3).Word(24, 2).Word(28, 25)
                                .Text(32, "MID-0001");
    const auto discard = GoldenDiscardBody(3, 200);
    // Lambdas that need a local of this function capture it by value, because they run after it
    // has returned. The move rows also pin which bodies are cut: 229000 from 120 bytes to 96, and
    // from 64 bytes 229005 to 40, 229060 to 44 and 229080 to 48, while the other 64-byte bodies go
    // out whole. In 201200, word 20 is 1 for user 31 and 0xFFFFFFFF for the unknown user 99.
    return {
        {"201020 has no head", [](auto &c) { c.Send201020(); }, 201020, Golden(16).Word(0, 25)},
        {"201120 leave of another player", [](auto &c) { c.LeaveTable(31, 1); }, 201120, leaveOther},
        {"201125 own leave", [](auto &c) { c.RequestLeave(g_strText, 25, 2); }, 201125,
         Golden(96).Word(0, 25).Word(4, 7).Word(8, 3).Word(12, 2).Word(20, 3).Word(24, 2).Word(28, 25)
             .Text(32, "MID-0001")},
        {"201130", [](auto &c) { c.Send201130(); }, 201130, Golden(32).Head()},
        {"201140", [](auto &c) { c.RequestGameData(); }, 201140, Golden(32).Head()},
        {"201160", [](auto &c) { c.SendReady(g_strText); }, 201160, Golden(32).Head()},
        {"201180", [](auto &c) { c.Send201180(9); }, 201180, Golden(36).Head().Word(16, 9)},
        {"201200 known player", [](auto &c) { c.CallPlayer(31); }, 201200, Golden(40).Head().Word(16, 31).Word(20, 1)},
        {"201200 unknown player", [](auto &c) { c.CallPlayer(99); }, 201200,
         Golden(40).Head().Word(16, 99).Word(20, 0xFFFFFFFF)},
        {"201210 cut to 61 bytes", [longText](auto &c) { c.SendChatText(longText); }, 201210,
         Golden(128).Head().Text(16, "MID-0001").Text(48, std::string(61, 'x'))},
        {"201211", [](auto &c) { c.Send201211("hi"); }, 201211, Golden(128).Head().Text(16, "MID-0001").Text(48, "hi")},
        {"200110 enter record", [](auto &c) { c.EnterGame(g_strText); }, 200110,
         Golden(108).Word(0, 25).Word(4, 0x5151).Word(8, 41).Word(12, 7).Word(16, 3).Word(20, 2)
             .Text(24, "MID-0001").Word(56, 0).Word(72, 1).Word(88, 780)},
        {"221050", [](auto &c) { c.RequestLookAtTiles(); }, 221050, Golden(32).Head()},
        {"221052", [](auto &c) { c.SetLookAtTilesPermission(31, 1); }, 221052,
         Golden(40).Head().Word(16, 31).Word(20, 1)},
        {"221080 count 3", [discard](auto &c) { c.SendDiscard(g_strText, discard); }, 221080, First(discard, 116)},
        {"229000", [](auto &c) { c.SendDraw(g_strText, MoveBody(120, 1)); }, 229000, First(MoveBody(120, 1), 96)},
        {"229005", [](auto &c) { c.SendPass(g_strText, MoveBody(64, 2)); }, 229005, First(MoveBody(64, 2), 40)},
        {"229010", [](auto &c) { c.SendPeng(g_strText, MoveBody(64, 4)); }, 229010, MoveBody(64, 4)},
        {"229015", [](auto &c) { c.SendGang(g_strText, MoveBody(64, 5), g_gangResult); }, 229015, MoveBody(64, 5)},
        {"229020", [](auto &c) { c.SendChi(g_strText, MoveBody(64, 6)); }, 229020, MoveBody(64, 6)},
        {"229025", [](auto &c) { c.SendPengMeld(g_strText, MoveBody(64, 7), nullptr); }, 229025, MoveBody(64, 7)},
        {"229030", [](auto &c) { c.SendChiMeld(g_strText, MoveBody(64, 8), nullptr); }, 229030, MoveBody(64, 8)},
        {"229047", [](auto &c) { c.SendAction(g_strText, MoveBody(64, 9), 229047, g_result, nullptr); }, 229047,
         MoveBody(64, 9)},
        {"229060", [](auto &c) { c.SendReplaceFlower(g_strText, MoveBody(64, 10), g_result); }, 229060,
         First(MoveBody(64, 10), 44)},
        {"229080", [](auto &c) { c.SendWin(g_strText, MoveBody(64, 11)); }, 229080, First(MoveBody(64, 11), 48)},
        {"229405", [](auto &c) { c.Send229405(); }, 229405, Golden(32).Head()},
        {"229500", [](auto &c) { c.Send229500(1); }, 229500, Golden(32).Head().Word(16, 1)},
        {"229505", [](auto &c) { c.Send229505(); }, 229505, Golden(32).Head()},
        {"400006 reason cut to 63 bytes", [longText](auto &c) { c.SendExitRequest(longText); }, 400006,
         Golden(80).Head().Text(16, std::string(63, 'x'))},
        {"400007", [](auto &c) { c.SendExitAnswer(25, 0); }, 400007, Golden(40).Head().Word(16, 25).Word(20, 0)},
    };
}

TEST(RequestBodies, EveryRequestGoesOutWithItsGoldenBytes)
{
    ConnectionTable table;
    // Counts the requests sent so far over the one connection. Each row has to send exactly one,
    // or the rows after it would be compared with the wrong request.
    size_t n = 0;
    for (const auto &row : BodyRows()) {
        SCOPED_TRACE(row.name);
        row.send(table.connection);
        const CStandinRequest request = table.WaitForRequest(++n);
        EXPECT_EQ(request.dwCode, row.dwCode);
        EXPECT_EQ(request.data, row.expected);
    }
}

TEST(RequestBodies, EnterWithRoomOptionCarriesTheOwnServerRecord)
{
    ConnectionTable table;
    table.app.m_bRoomOptionEx40 = true;
    table.app.m_bLookOn = true;
    std::string strText;
    table.connection.EnterGame(strText);
    const CStandinRequest request = table.WaitForRequest(1);
    // The 108 bytes of the plain enter record plus 136 of the own server record. It is an ASSERT
    // because the lines below index into the data.
    ASSERT_EQ(request.data.size(), 244u);
    EXPECT_EQ(request.data[56], 1);  // look-on flag
    // Words 0 and 1 are the user and 0x5151, as in the enter record. Words 2 to 33 hold the fake's
    // fill base + n, so each of the 34 words is checked and a shifted one shows.
    Golden wire(136);
    wire.Word(0, 25).Word(4, 0x5151);
    for (uint32_t n = 2; n < 34; ++n)
        wire.Word(n * 4, FakeConnectionApp::kWireFillBase + n);
    EXPECT_EQ(std::vector<uint8_t>(request.data.begin() + 108, request.data.end()), std::vector<uint8_t>(wire));
}

// Texts are cut to their byte limits without splitting a two-byte character,
// and a lead byte left without its partner is dropped.
TEST(RequestBodies, ChatTextsNeverEndInHalfAGbkCharacter)
{
    const std::string pair = "\xC4\xE3";  // 你
    // The limit is 61 bytes. 60 letters and a pair would need 62, so the pair goes as a whole,
    // while 59 and a pair fit exactly and the b behind them is cut. The last row passes the length
    // 5, since a string made from the bare literal would already end at its NUL.
    struct Row {
        const char *name;
        std::string text;
        std::string sent;
    } rows[] = {
        {"pair across the limit", std::string(60, 'a') + pair, std::string(60, 'a')},
        {"pair just inside", std::string(59, 'a') + pair + "b", std::string(59, 'a') + pair},
        {"dangling lead byte", "ab\xC4", "ab"},
        // 事: its second byte lies in the lead-byte range and is no lone lead byte.
        {"pair whose second byte looks like a lead", "ab\xCA\xC2", "ab\xCA\xC2"},
        {"lone lead after such a pair", "\xCA\xC2\xC4", "\xCA\xC2"},
        {"text up to its NUL", std::string("ab\0cd", 5), "ab"},
    };
    ConnectionTable table;
    size_t n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        table.connection.SendChatText(row.text);
        const CStandinRequest request = table.WaitForRequest(++n);
        // Compares the whole 128-byte body, so a dropped byte that still went out behind the text
        // would show.
        EXPECT_EQ(request.data, std::vector<uint8_t>(Golden(128).Head().Text(16, "MID-0001").Text(48, row.sent)));
    }
}

}  // namespace
