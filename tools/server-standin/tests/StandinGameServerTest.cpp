// The table core behind the channel: requests answered by the game, pushes
// that follow their reply, and faults still available to scenarios.
#include <gtest/gtest.h>

#include "net/channel/ZelSocket.h"
#include "net/testing/RecordingSink.h"
#include "tools/server-standin/CStandinGameServer.h"
#include "tools/server-standin/StandinWords.h"

namespace {

namespace W = StandinWords;
using namespace std::chrono_literals;
using namespace StandinCode;
// An upper limit only: the waits below end as soon as what they wait for has come.
constexpr auto kWithin = 60s;

std::vector<uint8_t> EnterBody(const StandinTableDesc &desc)
{
    // Word 14, the onlooker mark, stays 0, so this enters chair 0 as a player.
    auto body = W::Make(27, {desc.seats[0].nUserId, 0, 1234, desc.nRoomId, desc.nTableNo, 0});
    return body;
}

// A server and a client socket joined over loopback. The member order matters: the server is built
// from desc and clock, and the sink outlives the socket that reports to it.
struct GameLoopback {
    platform::TickClock clock;
    // No think or deal time, as the tests here wait in real time.
    StandinTableDesc desc = [] {
        StandinTableDesc d = MakeDefaultTableDesc();
        d.dwThinkMs = 0;
        d.dwDealMs = 0;
        return d;
    }();
    CStandinGameServer server{desc, clock};
    RecordingSink sink;
    ZelSocket socket{ZelGameChannelParams()};

    GameLoopback()
    {
        EXPECT_TRUE(server.Start());
        EXPECT_TRUE(socket.Connect("127.0.0.1", server.GetServer().GetPort(), &sink, {}));
        // The first request of a test should find its session in place, so the constructor waits
        // for the server to see it.
        EXPECT_TRUE(server.GetServer().WaitForSessions(1, kWithin));
    }
    bool Request(uint32_t dwCode, const std::vector<uint8_t> &data, ZelMessage *pReply,
                 std::chrono::milliseconds timeout = kWithin)
    {
        bool bTimedOut = false;
        // A null pReply makes this a request that waits for no answer.
        return socket.SendRequest(ZelAppHeader::ForCode(dwCode), data, pReply != nullptr, pReply, &bTimedOut,
                                  timeout);
    }
    size_t CountPushes(uint32_t dwCode) const
    {
        size_t n = 0;
        // Only messages with a non-zero id count, whatever else the sink collected under the same
        // code.
        for (const auto &message : sink.GetMessages())
            n += message.header.dwMessageId != 0 && message.body.header.GetCode() == dwCode ? 1 : 0;
        return n;
    }
};

TEST(CStandinGameServer, SeatsTheClientAndDealsOverTheChannel)
{
    GameLoopback loop;
    ZelMessage reply;
    ASSERT_TRUE(loop.Request(kVersion, {}, &reply));
    EXPECT_EQ(reply.data.size(), 28u);
    EXPECT_EQ(W::Get(reply.data, 0), 17);
    ASSERT_TRUE(loop.Request(kEnter, EnterBody(loop.desc), &reply));
    EXPECT_EQ(reply.header.GetCode(), kEntered);
    EXPECT_TRUE(reply.data.empty()) << "a fresh seat gets no table data";
    // The scripted seats get ready on the clock; the client's ready starts the hand.
    auto giveUp = std::chrono::steady_clock::now() + kWithin;
    // The wait is cut into 100 ms slices because a push may land between the count and the size
    // read. The wait would then look for one message too many, and the next round finds the push
    // instead.
    while (loop.CountPushes(kReady) < 3 && std::chrono::steady_clock::now() < giveUp)
        loop.sink.WaitForCount(loop.sink.GetMessages().size() + 1, 100ms);
    ASSERT_EQ(loop.CountPushes(kReady), 3u);
    ASSERT_TRUE(loop.Request(kReady, W::Make(8, {loop.desc.seats[0].nUserId, 5, 12, 0}), nullptr));
    giveUp = std::chrono::steady_clock::now() + kWithin;
    while (loop.CountPushes(kHandStart) < 1 && std::chrono::steady_clock::now() < giveUp)
        loop.sink.WaitForCount(loop.sink.GetMessages().size() + 1, 100ms);
    ASSERT_EQ(loop.CountPushes(kHandStart), 1u);
    for (const auto &message : loop.sink.GetMessages()) {
        if (message.body.header.GetCode() == kHandStart) {
            // 932 bytes are 233 words.
            EXPECT_EQ(message.body.data.size(), 932u);
        }
    }
    // The client is the banker: its draw is refused, its close is asked to confirm.
    ASSERT_TRUE(loop.Request(kCloseAsk, W::Make(8), &reply));
    EXPECT_EQ(reply.header.GetCode(), kHandRunning);
}

TEST(CStandinGameServer, DroppedReplyLeavesTheGameMoved)
{
    GameLoopback loop;
    ZelMessage reply;
    // The fault holds back only the reply; the request still reaches the game. The 300 ms below
    // keep this expected timeout from using up the full limit.
    loop.server.GetServer().SetReplyFault(kEnter, CStandinFault::Silence);
    EXPECT_FALSE(loop.Request(kEnter, EnterBody(loop.desc), &reply, 300ms));
    // The game seated the client all the same: the network check answers.
    ASSERT_TRUE(loop.Request(kNetworkCheck, W::Make(8), &reply));
    EXPECT_EQ(reply.header.GetCode(), kSuccess);
    EXPECT_EQ(reply.data.size(), CMainGameRule::kSnapshotBytes);
    // SetReply still overrides the game for its code.
    CStandinReply busy;
    busy.dwStatus = 4242;
    loop.server.GetServer().SetReply(kVersion, busy);
    ASSERT_TRUE(loop.Request(kVersion, {}, &reply));
    EXPECT_EQ(reply.header.GetCode(), 4242u);
}

// Waits (bounded) until the sink holds a push of that code.
bool WaitForPush(RecordingSink &sink, uint32_t dwCode, std::vector<uint8_t> *pBody = nullptr)
{
    auto giveUp = std::chrono::steady_clock::now() + kWithin;
    while (std::chrono::steady_clock::now() < giveUp) {
        // The whole list is searched again in each round, so a push that came before the call is
        // found too. If the code was pushed more than once, the first body is the one given back.
        for (const auto &message : sink.GetMessages())
            if (message.header.dwMessageId != 0 && message.body.header.GetCode() == dwCode) {
                if (pBody != nullptr)
                    *pBody = message.body.data;
                return true;
            }
        sink.WaitForCount(sink.GetMessages().size() + 1, 50ms);
    }
    return false;
}

TEST(CStandinGameServer, PlayerAndOnlookerShareTheTable)
{
    GameLoopback loop;
    ZelMessage reply;
    ASSERT_TRUE(loop.Request(kEnter, EnterBody(loop.desc), &reply));
    // Declared before the socket, so the sink is still there when the socket is destroyed.
    RecordingSink lookerSink;
    ZelSocket looker{ZelGameChannelParams()};
    ASSERT_TRUE(looker.Connect("127.0.0.1", loop.server.GetServer().GetPort(), &lookerSink, {}));
    ASSERT_TRUE(loop.server.GetServer().WaitForSessions(2, kWithin));
    // The same words as EnterBody, but with an id of the onlooker's own; word 14 then marks it as
    // one.
    auto enter = W::Make(27, {900001, 0, 1234, loop.desc.nRoomId, loop.desc.nTableNo, 0});
    W::Set(enter, 14, 1);
    bool bTimedOut = false;
    ASSERT_TRUE(looker.SendRequest(ZelAppHeader::ForCode(kEnter), enter, true, &reply, &bTimedOut, kWithin));
    EXPECT_EQ(reply.header.GetCode(), kEntered);
    // The onlooker asks to see chair 0; the player, still connected, is asked.
    ASSERT_TRUE(looker.SendRequest(ZelAppHeader::ForCode(kSeeCards), W::Make(8, {900001, 5, 12, 0}), false, nullptr,
                                   &bTimedOut, kWithin));
    std::vector<uint8_t> ask;
    ASSERT_TRUE(WaitForPush(loop.sink, kSeeCards, &ask));
    EXPECT_EQ(W::Get(ask, 0), 900001);
    // Word 4 names the onlooker and word 5 grants the look with 1.
    auto allow = W::Make(10, {loop.desc.seats[0].nUserId, 5, 12, 0, 900001, 1});
    ASSERT_TRUE(loop.Request(kLookOnAnswer, allow, nullptr));
    std::vector<uint8_t> permission;
    ASSERT_TRUE(WaitForPush(lookerSink, kLookOnPermission, &permission));
    // The onlooker is told the chair in word 3, its own id in word 4 and the grant in word 5.
    EXPECT_EQ(W::Get(permission, 3), 0);
    EXPECT_EQ(W::Get(permission, 4), 900001);
    EXPECT_EQ(W::Get(permission, 5), 1);
    looker.Close();
}

}  // namespace
