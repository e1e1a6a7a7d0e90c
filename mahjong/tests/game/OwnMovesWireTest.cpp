// The own draw and the auto-play discard over a real connection to the
// stand-in server: the requests go out on the wire, the server's replies
// decide, and the server reads back what the table sent.
#include "mahjong/tests/game/OwnMovesTestSupport.h"
#include "mahjong/tests/game/StandinWireTestSupport.h"

#include "net/testing/FakeConnectionApp.h"
#include "net/testing/ServerMessageSpy.h"

#include <cstring>

namespace {

constexpr size_t kDrawBytes = 96;

std::vector<uint8_t> LittleEndianWords(std::initializer_list<int32_t> words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    size_t nOffset = 0;
    for (int32_t nWord : words) {
        std::memcpy(&bytes[nOffset], &nWord, 4);
        nOffset += 4;
    }
    return bytes;
}

// The scripted game with the table's own draw and discard requests, which
// build their bodies and go through the host's connection.
class WireGame : public ScriptedMainGame {
public:
    using ScriptedMainGame::ScriptedMainGame;
    uint32_t RequestDiscard(int32_t nFace) override { return CMJGame::RequestDiscard(nFace); }
    bool RequestDrawAndWait(Reply8 reply, uint32_t *pdwStatus = nullptr) override
    {
        return CMJGame::RequestDrawAndWait(reply, pdwStatus);
    }
};

class OwnMovesWireTest : public OwnMovesTest {
protected:
    void SetUp() override
    {
        m_connectionApp.m_pGame = &m_spy;
        ASSERT_TRUE(ConnectToStandin(m_server, m_connection, m_sink));
        OwnMovesTest::SetUp();
        Start();
        // No claim is on offer: the operate buttons are off as between turns.
        for (auto e : {CMJGame::kBtnPeng, CMJGame::kBtnHu, CMJGame::kBtnGang, CMJGame::kBtnPass, CMJGame::kBtnChi})
            Game().EnableImageButton(Game().GetSceneButton(e), false);
    }
    void TearDown() override
    {
        OwnMovesTest::TearDown();
        m_connection.Disconnect();
        m_server.Stop();
    }
    std::unique_ptr<ScriptedMainGame> MakeGame() override
    {
        m_app.m_pConnection = &m_connection;
        return std::make_unique<WireGame>(m_host, &m_rule, &m_app);
    }

    CServerStandin m_server;
    FakeConnectionApp m_connectionApp;
    ServerMessageSpy m_spy;
    RecordingSink m_sink;
    CMJGameConnection m_connection {m_connectionApp};
};

// The own turn after seat 0's unclaimed discard times out a third time:
// the client draws, auto-play goes on, and its tick discards the tile the
// evaluation picks.
TEST_F(OwnMovesWireTest, TimedOutTurnDrawsThenAutoPlayDiscardsOverTheWire)
{
    CStandinReply drawn;
    drawn.dwStatus = 10;
    drawn.data = LittleEndianWords({0, Tiao(4), 57, 0, 0, 0, 0, 0});
    m_server.SetReply(229000, drawn);

    // 一二三万, 一二三条, the east wind: the drawn 四条 joins the bamboo.
    SetOwnHand({-1, Wan(1), Wan(2), Wan(3), kEast, Tiao(1), Tiao(2), Tiao(3)});
    PointClockAt(kOwn);
    Game().GetCurrentTile(0)->bUsed = 1;
    Game().GetCurrentTile(0)->nFace = Wan(9, 3);
    Game().GetWallTile(57)->bUsed = 1;
    Game().SetConsecutiveTimeOuts(2);

    Game().OnTurnTimeout();
    ASSERT_EQ(Game().GetHandTile(kOwn, 0)->nFace, Tiao(4));
    EXPECT_EQ(Game().GetWallTile(57)->bUsed, 0);
    EXPECT_EQ(Game().GetDiscardTile(0, 0)->nFace, Wan(9, 3));

    // The draw did not count as a time-out discard; the turn runs out again.
    Game().GetClock().nPointTo = 2 * kOwn;
    Game().OnTurnTimeout();
    ASSERT_TRUE(Game().IsAutoPlayOn());
    const int32_t nFirstDiscard = Game().GetCurrentTile(kOwn)->nFace;
    EXPECT_EQ(nFirstDiscard, Tiao(4));  // the drawn tile goes on a time-out

    // The next own turn is auto-played: 五条 drawn, the east wind goes.
    drawn.data = LittleEndianWords({0, Tiao(5), 58, 0, 0, 0, 0, 0});
    m_server.SetReply(229000, drawn);
    PointClockAt(kOwn);
    Game().GetCurrentTile(0)->bUsed = 1;
    Game().OnTurnTimeout();  // draws; auto-play stays on (a draw is no discard)
    ASSERT_TRUE(Game().IsAutoPlayOn());
    Game().AutoPlayTick();
    Game().AutoPlayTick();
    EXPECT_EQ(Game().GetCurrentTile(kOwn)->nFace, kEast);

    ASSERT_TRUE(m_server.WaitForRequests(4, std::chrono::seconds(60)));
    const std::vector<CStandinRequest> requests = m_server.GetRequests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].dwCode, 229000u);
    EXPECT_EQ(requests[0].data.size(), kDrawBytes);
    EXPECT_EQ(requests[1].dwCode, 221080u);
    EXPECT_EQ(requests[2].dwCode, 229000u);
    const CStandinRequest &discard = requests[3];
    EXPECT_EQ(discard.dwCode, 221080u);
    EXPECT_EQ(discard.data.size(), 108u);
    EXPECT_EQ(WordAt(discard.data, 0), static_cast<int32_t>(m_app.m_dwUserId));
    EXPECT_EQ(WordAt(discard.data, 20), 1);
    EXPECT_EQ(WordAt(discard.data, 25), 1);
    EXPECT_EQ(WordAt(discard.data, 26), kEast);
}

// A server that refuses the discard leaves the hand whole.
TEST_F(OwnMovesWireTest, RefusedDiscardLeavesTheHand)
{
    CStandinReply refused;
    refused.dwStatus = 229450;
    m_server.SetReply(221080, refused);
    SetOwnHand({kEast, Wan(1), Wan(2)});
    PointClockAt(kOwn);
    EXPECT_EQ(Game().DiscardOwnTile(0), 0);
    EXPECT_EQ(Game().GetHandTile(kOwn, 0)->nFace, kEast);
    EXPECT_EQ(Game().GetCurrentTile(kOwn)->bUsed, 0);
    ASSERT_TRUE(m_server.WaitForRequests(1, std::chrono::seconds(60)));
}

}  // namespace
