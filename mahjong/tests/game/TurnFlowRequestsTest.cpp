// The move requests: golden bodies per code from the own identity, the
// operate records and the arguments; waited or not; the replies, statuses
// and body copies handed back; the move log of the own moves.
#include "TurnFlowTestSupport.h"

#include <functional>

namespace {

class RequestsTest : public TurnFlowTest {
protected:
    void SetUp() override
    {
        // The base must set up the game first, because fill writes into its operate records.
        TurnFlowTest::SetUp();
        // The last discard came from chair 1 with face 0.
        auto fill = [this](int32_t nButton, std::vector<int32_t> faces) {
            auto &record = Game().GetOperateRecord(nButton);
            record.nChair = 1;
            record.nFace = 0;
            // Unused slots hold -1, which the peng and chi bodies carry as word 8 behind their two
            // tiles.
            std::fill(std::begin(record.nFaces), std::end(record.nFaces), -1);
            std::copy(faces.begin(), faces.end(), record.nFaces);
        };
        fill(1, {9, 18});
        fill(2, {9, 18, 27});
        fill(3, {1, 2});
        fill(4, {});
        fill(5, {});
    }
    // The own head and the given words; everything else 0.
    static Words Expected(size_t nBytes, std::vector<std::pair<size_t, int32_t>> words, bool bOwnHead = true)
    {
        Words body(nBytes);
        // Word 0 is the user and word 3 the chair; rows for another seat turn this head off and
        // give 503 and chair 2 themselves, while their words 5 and 7 still carry the own 12 and
        // 501.
        if (bOwnHead)
            body.Set(0, 501).Set(1, 7).Set(2, 12).Set(3, 0);
        for (const auto &[nWord, nValue] : words)
            body.Set(nWord, nValue);
        return body;
    }
    static void PutMachineId(Words &body)
    {
        const std::string id = "MID-42";
        // Byte 32 is the start of word 8; six characters reach into word 9 and the bytes after
        // them stay 0.
        std::copy(id.begin(), id.end(), body.Bytes().begin() + 32);
    }
};

TEST_F(RequestsTest, EachRequestSendsItsGoldenBody)
{
    // 108 bytes are 27 words, the last being the face 33; the body for a seat is one word shorter
    // and ends without a face.
    Words discard = Expected(108, {{4, 0}, {5, 12}, {6, 0}, {7, 501}, {20, 1}, {25, 1}, {26, 33}});
    PutMachineId(discard);
    // Seat 1 (chair 2, user 503) is played for by this client.
    Words seatDiscard = Expected(104, {{0, 503}, {1, 7}, {2, 12}, {3, 2}, {4, 1}, {5, 12}, {6, 0}, {7, 501}}, false);
    PutMachineId(seatDiscard);
    // The announced and the made peng send the same body; only the code and the waiting differ.
    const Words peng = Expected(64, {{4, 1}, {5, 0}, {6, 9}, {7, 18}, {8, -1}});
    int32_t reply[12] {};
    const CMJGame::Reply8 reply8(reply, 8);
    int32_t copy[16] {};
    const int32_t three[3] = {3, 12, 21};
    struct Row {
        const char *pszName;
        std::function<void(TurnFlowMainGame &)> send;
        uint32_t dwCode;
        bool bWait;
        Words body;
    };
    // Passing, announcing a peng or chi and moving for another seat do not wait for an answer;
    // every other row does, both gang announcements included. The concealed gang works out its
    // tiles from the first one, 7 apart: 108, 115, 122, 129. Word 6 of a hu body is 1 on a
    // discard, 2 self-drawn and 4 when robbing a gang, whose kind then follows in word 7.
    const std::vector<Row> rows = {
        {"own discard", [](auto &g) { g.RequestDiscard(33); }, 221080, true, discard},
        {"discard for a seat", [](auto &g) { g.RequestDiscardForSeat(); }, 221080, false, seatDiscard},
        {"own draw", [&](auto &g) { g.RequestDrawAndWait(reply8); }, 229000, true,
         Expected(96, {{5, 12}, {7, 501}})},
        {"draw for a seat", [](auto &g) { g.RequestDrawForSeat(); }, 229000, false,
         Expected(96, {{0, 503}, {1, 7}, {2, 12}, {3, 2}, {5, 12}, {7, 501}}, false)},
        {"pass", [](auto &g) { g.RequestPass(); }, 229005, false, Expected(40, {{4, 1}, {5, 0}})},
        {"peng announced", [](auto &g) { g.RequestPengAnnounce(); }, 229010, false, peng},
        {"peng made", [&](auto &g) { g.RequestPengMeld(copy); }, 229025, true, peng},
        {"chi announced", [](auto &g) { g.RequestChiAnnounce(); }, 229020, false,
         Expected(64, {{4, 1}, {6, 1}, {7, 2}, {8, -1}})},
        {"chi made", [&](auto &g) { g.RequestChiMeldEx(10, 19, copy); }, 229030, true,
         Expected(64, {{4, 1}, {6, 10}, {7, 19}, {8, -1}})},
        {"gang announced", [&](auto &g) { g.RequestGangAnnounce(reply); }, 229015, true,
         Expected(64, {{4, 1}, {6, 9}, {7, 18}, {8, 27}, {9, 1}})},
        {"added gang announced", [&](auto &g) { g.RequestAddedGangAnnounce(three, reply); }, 229015, true,
         Expected(64, {{4, 1}, {6, 3}, {7, 12}, {8, 21}, {9, 2}})},
        {"gang on a discard", [&](auto &g) { g.RequestGangOnDiscardEx(copy, reply8); }, 229045,
         true, Expected(64, {{4, 1}, {6, 9}, {7, 18}, {8, 27}})},
        {"concealed gang", [&](auto &g) { g.RequestConcealedGang(108, copy, reply8); }, 229047,
         true, Expected(64, {{4, 0}, {5, 108}, {6, 115}, {7, 122}, {8, 129}})},
        {"added gang", [&](auto &g) { g.RequestAddedGangEx(three, copy, reply8); }, 229049, true,
         Expected(64, {{4, 0}, {5, 0}, {6, 3}, {7, 12}, {8, 21}})},
        {"flower", [&](auto &g) { g.RequestReplaceFlower(137, reply8); }, 229060, true,
         Expected(44, {{4, 137}})},
        {"self-drawn hu", [](auto &g) { g.RequestSelfDrawnHu(); }, 229080, true, Expected(48, {{4, 0}, {6, 2}})},
        {"hu on a discard", [](auto &g) { g.RequestHu(); }, 229080, true, Expected(48, {{4, 1}, {6, 1}})},
        {"hu robbing a gang",
         [](auto &g) {
             g.GetOperateRecord(4).nGangKind = 2;
             g.RequestHu();
             // The record is shared by the rows, so the kind goes back to 0, or a later plain hu
             // would be sent as a robbing one.
             g.GetOperateRecord(4).nGangKind = 0;
         },
         229080, true, Expected(48, {{4, 1}, {6, 4}, {7, 2}})},
    };
    // The requests for a seat take it from the clock: 2 is seat 1, which is chair 2 with user 503.
    Game().GetClock().nPointTo = 2;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        m_connection.m_sent.clear();
        row.send(Game());
        ASSERT_EQ(m_connection.m_sent.size(), 1u);
        const auto &sent = m_connection.m_sent[0];
        EXPECT_EQ(sent.dwCode, row.dwCode);
        EXPECT_EQ(sent.bWait, row.bWait);
        EXPECT_EQ(sent.bytes, row.body.Bytes());
    }
}

TEST_F(RequestsTest, RepliesStatusesAndBodyCopiesComeBackToTheCaller)
{
    // A draw the server cannot serve: no tile.
    int32_t reply[8] = {0, 77, 0, 0, 0, 0, 0, 0};
    m_connection.m_answers[229000] = {229101, {}, true};
    EXPECT_FALSE(Game().RequestDrawAndWait(reply));
    // The 77 put there beforehand shows that -1 is written, not left over.
    EXPECT_EQ(reply[1], -1);
    // A served draw copies the reply.
    m_connection.m_answers[229000] = {10, {0, 44, 123, 1, 0, 0, 0, 0}, true};
    EXPECT_TRUE(Game().RequestDrawAndWait(reply));
    EXPECT_EQ(reply[1], 44);
    EXPECT_EQ(reply[2], 123);

    int32_t copy[16] {};
    m_connection.m_answers[229025] = {229333, {}, true};
    // A status other than 10 comes back unchanged, and the sent body is still copied out for the
    // caller.
    EXPECT_EQ(Game().RequestPengMeld(copy), 229333u);
    EXPECT_EQ(copy[6], 9);
    EXPECT_EQ(copy[8], -1);

    m_connection.m_answers[221080] = {0, {}, false};
    EXPECT_EQ(Game().RequestDiscard(5), 10100u) << "no status when the request failed";

    m_app.m_pConnection = nullptr;
    // Without a connection the three requests fall back to their own failure values: 10100, false
    // and 0.
    EXPECT_EQ(Game().RequestDiscard(5), 10100u);
    EXPECT_FALSE(Game().RequestPass());
    EXPECT_EQ(Game().RequestHu(), 0);
}

TEST_F(RequestsTest, TheMoveLogKeepsTheOwnMeldsAndHuButNotDrawsOrFlowers)
{
    int32_t reply[8] {};
    Game().RequestDrawAndWait(reply);
    Game().RequestReplaceFlower(136, reply);
    EXPECT_TRUE(Game().GetMoveLog().empty());

    Game().RequestSelfDrawnHu();
    int32_t copy[16] {};
    Game().RequestPengMeld(copy);
    ASSERT_EQ(Game().GetMoveLog().size(), 2u);
    auto word = [](const CMJGameBase::GameMoveRecord &record, size_t n) {
        int32_t v = 0;
        std::memcpy(&v, record.bytes + 4 * n, 4);
        return v;
    };
    const auto &hu = Game().GetMoveLog()[0];
    EXPECT_EQ(word(hu, 0), 1);
    EXPECT_EQ(word(hu, 1), 229080);
    EXPECT_EQ(word(hu, 2), 501) << "the body follows the sequence and the code";
    // Body word 6 is 2 for a self-drawn hu, found two words further on in the record.
    EXPECT_EQ(word(hu, 2 + 6), 2);
    // The hu body is 48 bytes: the rest of the 64 is zero, not read past it.
    for (size_t n = 2 + 12; n < 2 + 16; ++n)
        EXPECT_EQ(word(hu, n), 0) << n;
    EXPECT_EQ(word(Game().GetMoveLog()[1], 0), 2);
    // The log keeps the peng under the push code 229185, not under the 229025 that was sent; the
    // hu keeps its request code.
    EXPECT_EQ(word(Game().GetMoveLog()[1], 1), 229185);
    // Numbering starts at 1 and the unlogged draw and flower use no number, so two entries leave
    // the counter at 2.
    EXPECT_EQ(Game().GetMoveSequence(), 2);
}

}  // namespace
