#include "net/channel/ZelSocket.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "net/channel/ZelByteReader.h"
#include "net/testing/RecordingSink.h"
#include "platform/WaitPump.h"
#include "tools/server-standin/CServerStandin.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kEnterTable = 201001;
// How long a test waits for a thing that should happen; a busy machine may
// need most of it, so nothing here asserts that a thing is fast.
constexpr auto kWithin = 60s;
// A time-out of the code that a test expects never to run out: past
// ctest's, so only the event under test can end the wait.
constexpr auto kNeverReached = 3600s;

CStandinReply Shaped(CStandinFault eFault, uint32_t dwStatus = 10, std::vector<uint8_t> data = {})
{
    CStandinReply reply;
    reply.eFault = eFault;
    reply.dwStatus = dwStatus;
    reply.data = std::move(data);
    return reply;
}

CStandinReply WithPartSize(CStandinReply reply, size_t nPartSize)
{
    reply.nPartSize = nPartSize;
    return reply;
}

CStandinReply EvenUnwanted(CStandinReply reply)
{
    reply.bEvenUnwanted = true;
    return reply;
}

std::vector<uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// A stand-in on loopback, a client channel connected to it and greeted.
struct Loopback {
    CServerStandin server;
    RecordingSink sink;
    ZelSocket socket{ZelGameChannelParams()};

    Loopback()
    {
        EXPECT_TRUE(server.Start());
        EXPECT_TRUE(socket.Connect("127.0.0.1", server.GetPort(), &sink, {}));
        EXPECT_TRUE(server.WaitForSessions(1, kWithin));
    }

    struct Result {
        bool bOk = false;
        bool bTimedOut = false;
        ZelMessage reply;
    };

    Result Request(uint32_t dwCode, std::vector<uint8_t> data = {}, std::chrono::milliseconds timeout = kWithin,
                   bool bReplyWanted = true)
    {
        Result result;
        result.bOk = socket.SendRequest(ZelAppHeader::ForCode(dwCode), data, bReplyWanted, &result.reply,
                                        &result.bTimedOut, timeout);
        return result;
    }

    // Waits (bounded) until the client has read at least n bytes in all.
    bool WaitForBytesReceived(uint64_t n)
    {
        auto giveUp = Clock::now() + kWithin;
        while (socket.GetBytesReceived() < n && Clock::now() < giveUp)
            std::this_thread::yield();
        return socket.GetBytesReceived() >= n;
    }
};

TEST(ZelSocket, ClientGreetsWithTheGameText)
{
    Loopback loop;
    std::string_view text = kZelGreetingText;
    auto expected = Bytes(text);
    expected.push_back(0);
    EXPECT_EQ(loop.server.GetGreeting(), expected);
    EXPECT_NE(loop.socket.GetChannelId(), 0u);
}

// Replies as the stand-in can shape them, and what the waiting request and
// the owner then see.
TEST(ZelSocket, WaitedRequestAgainstShapedReplies)
{
    std::vector<uint8_t> body(100);
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = uint8_t(i * 7);
    struct Row {
        const char *name;
        CStandinFault eFault;
        size_t nPartSize;
        std::vector<uint32_t> partOrder;
        bool bOk;
        size_t nFailures;  // code-2 reports
    };
    // 100 data bytes make a 180-byte transformed message: 3 parts of 60.
    const Row rows[] = {
        {"whole", CStandinFault::None, kZelMaxPartBytes, {}, true, 0},
        {"three parts", CStandinFault::None, 60, {}, true, 0},
        {"repeated part", CStandinFault::None, 60, {1, 1, 2, 2, 3}, true, 0},
        {"skipped part", CStandinFault::None, 60, {1, 3}, false, 1},
        {"byte by byte", CStandinFault::ByteByByte, 60, {}, true, 0},
        {"unencrypted", CStandinFault::Unencrypted, kZelMaxPartBytes, {}, true, 0},
        {"compressed", CStandinFault::Compressed, kZelMaxPartBytes, {}, true, 0},
        {"higher id", CStandinFault::HigherId, kZelMaxPartBytes, {}, false, 1},
        // Once a part is in, a newer id is still no repeat: it fails the pass.
        {"higher id after part 1", CStandinFault::HigherIdMidReply, 60, {}, false, 1},
        {"bad crc", CStandinFault::BadCrc, kZelMaxPartBytes, {}, false, 1},
        {"length out of range", CStandinFault::LengthOutOfRange, kZelMaxPartBytes, {}, false, 1},
        {"silence", CStandinFault::Silence, kZelMaxPartBytes, {}, false, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Loopback loop;
        CStandinReply reply;
        reply.dwStatus = 10;
        reply.data = body;
        reply.eFault = row.eFault;
        reply.nPartSize = row.nPartSize;
        reply.partOrder = row.partOrder;
        loop.server.SetReply(kEnterTable, reply);
        auto result = loop.Request(kEnterTable, {}, row.bOk ? kWithin : 300ms);
        EXPECT_EQ(result.bOk, row.bOk);
        EXPECT_EQ(result.bTimedOut, !row.bOk);
        if (row.bOk) {
            EXPECT_EQ(result.reply.header.GetCode(), 10u);
            EXPECT_EQ(result.reply.data, body);
        }
        // The request's short time-out may end before the failing frames arrive.
        if (row.nFailures > 0) {
            EXPECT_TRUE(loop.sink.WaitForCount(row.nFailures, kWithin));
        }
        loop.socket.Close();
        EXPECT_EQ(loop.sink.CountLosses(kZelCodeFailed), row.nFailures);
        EXPECT_EQ(loop.sink.GetMessages().size(), row.nFailures);
    }
}

// A message or reply whose parts add up past the channel's cap fails the
// pass as soon as it passes the cap, instead of growing without end. The
// client here caps at 64 KiB instead of 16 MiB.
TEST(ZelSocket, PartsPastTheMessageCapFailThePass)
{
    enum class Kind { Reply, Push };
    for (auto eKind : {Kind::Reply, Kind::Push}) {
        SCOPED_TRACE(eKind == Kind::Reply ? "reply" : "push");
        CServerStandin server;
        ASSERT_TRUE(server.Start());
        RecordingSink sink;
        ZelChannelParams params = ZelGameChannelParams();
        params.nMaxMessage = 64 * 1024;
        ZelSocket socket(params);
        ASSERT_TRUE(socket.Connect("127.0.0.1", server.GetPort(), &sink, {}));
        ASSERT_TRUE(server.WaitForSessions(1, kWithin));
        auto big = Shaped(CStandinFault::None, 10, std::vector<uint8_t>(params.nMaxMessage, 0x11));
        if (eKind == Kind::Reply) {
            server.SetReply(kEnterTable, big);
            bool bTimedOut = false;
            EXPECT_FALSE(socket.SendRequest(ZelAppHeader::ForCode(kEnterTable), {}, true, nullptr, &bTimedOut, 1ms));
        } else {
            ASSERT_TRUE(server.Push(big));
        }
        ASSERT_TRUE(sink.WaitForCount(1));
        EXPECT_EQ(sink.CountLosses(kZelCodeFailed), 1u);
        socket.Close();
        EXPECT_EQ(sink.GetMessages().size(), 1u);
    }
}

// A reply that arrives whole but does not decode is dropped: no failure is
// reported, the request runs into its time-out and the channel goes on.
TEST(ZelSocket, UndecodableReplyLetsTheRequestTimeOut)
{
    Loopback loop;
    loop.server.SetReply(kEnterTable, Shaped(CStandinFault::Silence));
    Loopback::Result result;
    std::thread requester([&] { result = loop.Request(kEnterTable, {}, 300ms); });
    ASSERT_TRUE(loop.server.WaitForRequests(1, kWithin));
    ZelFrameHeader header;
    header.dwType = kZelFrameTypeReply;
    header.dwMessageId = loop.server.GetRequests()[0].dwMessageId;
    header.dwPart = 1;
    header.dwLastPart = 1;
    // One unit holding an encryption layer whose 24 bytes are no whole blocks.
    std::vector<uint8_t> payload(4 + 20 + 24);
    ZelStoreU32(payload.data(), 44);
    ZelStoreU32(payload.data() + 4, kZelFlagCipher);
    ZelStoreU32(payload.data() + 8, 24);
    ZelStoreU32(payload.data() + 20, 24);
    ASSERT_TRUE(loop.server.SendRaw(ZelBuildFrame(header, payload, ZelCrcMode::With)));
    requester.join();
    EXPECT_FALSE(result.bOk);
    EXPECT_TRUE(result.bTimedOut);
    EXPECT_TRUE(loop.Request(201030).bOk);
    loop.socket.Close();
    EXPECT_TRUE(loop.sink.GetMessages().empty());
}

TEST(ZelSocket, ReplyWithLowerIdIsIgnored)
{
    Loopback loop;
    ASSERT_TRUE(loop.Request(201020, {}, kWithin, false).bOk);
    loop.server.SetReply(kEnterTable, Shaped(CStandinFault::LowerId, 10, {}));
    auto result = loop.Request(kEnterTable, {}, 300ms);
    EXPECT_FALSE(result.bOk);
    EXPECT_TRUE(result.bTimedOut);
    ASSERT_TRUE(loop.server.WaitForRequests(2, kWithin));
    loop.socket.Close();
    EXPECT_TRUE(loop.sink.GetMessages().empty());
}

TEST(ZelSocket, PlainRequestLeavesExpectationAndAnUnaskedReplyFails)
{
    Loopback loop;
    auto result = loop.Request(201020, Bytes("ping"), kWithin, false);
    EXPECT_TRUE(result.bOk);
    EXPECT_FALSE(result.bTimedOut);
    ASSERT_TRUE(loop.server.WaitForRequests(1, kWithin));
    auto request = loop.server.GetRequests()[0];
    EXPECT_FALSE(request.bReplyWanted);
    EXPECT_EQ(request.data, Bytes("ping"));

    loop.server.SetReply(201021, EvenUnwanted(Shaped(CStandinFault::None, 10, {})));
    EXPECT_TRUE(loop.Request(201021, {}, kWithin, false).bOk);
    ASSERT_TRUE(loop.sink.WaitForCount(1));
    loop.socket.Close();
    EXPECT_EQ(loop.sink.CountLosses(kZelCodeFailed), 1u);
    EXPECT_EQ(loop.sink.GetMessages().size(), 1u);
}

TEST(ZelSocket, CloseEndsAWaitAtOnce)
{
    Loopback loop;
    loop.server.SetReply(kEnterTable, Shaped(CStandinFault::Silence, 10, {}));
    Loopback::Result result;
    auto started = Clock::now();
    std::thread requester([&] { result = loop.Request(kEnterTable, {}, kNeverReached); });
    ASSERT_TRUE(loop.server.WaitForRequests(1, kWithin));
    loop.socket.Close();
    requester.join();
    EXPECT_LT(Clock::now() - started, kWithin);
    EXPECT_FALSE(result.bOk);
    EXPECT_TRUE(result.bTimedOut);
    EXPECT_EQ(loop.socket.GetChannelId(), 0u);
}

// A reply that comes after its request gave up is stored with its id; the
// next request must take only its own.
TEST(ZelSocket, LateReplyIsNeverReturnedToTheNextRequest)
{
    enum class Landing { BeforeNextRequest, BetweenResetAndSend };
    for (auto eLanding : {Landing::BeforeNextRequest, Landing::BetweenResetAndSend}) {
        SCOPED_TRACE(eLanding == Landing::BeforeNextRequest ? "before" : "between");
        Loopback loop;
        loop.server.SetReply(kEnterTable, Shaped(CStandinFault::Late, 77, Bytes("late")));
        loop.server.SetReply(201030, Shaped(CStandinFault::None, 10, Bytes("own")));
        auto first = loop.Request(kEnterTable, {}, 200ms);
        ASSERT_TRUE(first.bTimedOut);
        auto release = [&] {
            uint64_t nBefore = loop.socket.GetBytesReceived();
            ASSERT_EQ(loop.server.ReleaseLateReplies(), 1u);
            ASSERT_TRUE(loop.WaitForBytesReceived(nBefore + 1));
        };
        if (eLanding == Landing::BeforeNextRequest)
            release();
        else
            loop.socket.SetBeforeSendHook([&](uint32_t) { release(); });
        auto second = loop.Request(201030);
        loop.socket.SetBeforeSendHook({});
        EXPECT_TRUE(second.bOk);
        EXPECT_EQ(second.reply.header.GetCode(), 10u);
        EXPECT_EQ(second.reply.data, Bytes("own"));
        loop.socket.Close();
        EXPECT_TRUE(loop.sink.GetMessages().empty());
    }
}

// Two waited requests on one connection: the second's expectation replaces
// the first's, and the second's reply, stored under its own id, must not end
// the first one's wait.
TEST(ZelSocket, WaiterTakesOnlyTheReplyWithItsOwnId)
{
    Loopback loop;
    loop.server.SetReply(kEnterTable, Shaped(CStandinFault::Silence));
    loop.server.SetReply(201030, Shaped(CStandinFault::None, 10, Bytes("second")));
    Loopback::Result first;
    std::thread requester([&] { first = loop.Request(kEnterTable, {}, kNeverReached); });
    ASSERT_TRUE(loop.server.WaitForRequests(1, kWithin));
    ZelByteBuffer composed;
    ASSERT_TRUE(ZelEncodeMessage(loop.socket.GetParams(), ZelAppHeader::ForCode(201030), {}, composed));
    ASSERT_TRUE(loop.socket.SendParts(composed.View(), true));
    ASSERT_TRUE(loop.server.WaitForRequests(2, kWithin));
    // The push goes out behind the second reply: once it is delivered, the
    // reply has been stored.
    ASSERT_TRUE(loop.server.Push(Shaped(CStandinFault::None, 211001, {})));
    ASSERT_TRUE(loop.sink.WaitForCount(1, kWithin));
    loop.socket.Close();
    requester.join();
    EXPECT_FALSE(first.bOk);
    EXPECT_TRUE(first.bTimedOut);
    EXPECT_TRUE(first.reply.data.empty());
}

TEST(ZelSocket, SetChannelIdMarksWhatIsDeliveredFromThenOn)
{
    Loopback loop;
    loop.socket.SetChannelId(4242);
    EXPECT_EQ(loop.socket.GetChannelId(), 4242u);
    ASSERT_TRUE(loop.server.Push(Shaped(CStandinFault::None, 211001, {})));
    loop.server.CloseConnection();
    ASSERT_TRUE(loop.sink.WaitForCount(2, kWithin));
    auto messages = loop.sink.GetMessages();
    EXPECT_EQ(messages[0].body.header.GetCode(), 211001u);
    EXPECT_EQ(messages[0].header.dwChannelId, 4242u);
    EXPECT_EQ(messages[1].body.header.GetCode(), kZelCodeClosed);
    EXPECT_EQ(messages[1].header.dwChannelId, 4242u);
    loop.socket.Close();
    EXPECT_EQ(loop.socket.GetChannelId(), 0u);
}

// Keeps every received block; with bConsume it also takes them away from the
// frame assembler.
class TappedSocket : public ZelSocket {
public:
    explicit TappedSocket(bool bConsume) : ZelSocket(ZelGameChannelParams()), m_bConsume(bConsume) {}

    std::vector<uint8_t> GetTapped() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_tapped;
    }

    bool WaitForTapped(size_t n) const
    {
        auto giveUp = Clock::now() + kWithin;
        while (GetTapped().size() < n && Clock::now() < giveUp)
            std::this_thread::yield();
        return GetTapped().size() >= n;
    }

protected:
    bool OnReceiveData(ZelConnection &, std::span<const uint8_t> bytes) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_tapped.insert(m_tapped.end(), bytes.begin(), bytes.end());
        return m_bConsume;
    }

private:
    const bool m_bConsume;
    mutable std::mutex m_lock;
    std::vector<uint8_t> m_tapped;
};

std::vector<uint32_t> ReadSendCounters(std::span<const uint8_t> stream)
{
    std::vector<uint32_t> counters;
    for (size_t nPos = 0; nPos + kZelFrameLengthBytes <= stream.size();) {
        size_t nFrame = size_t(ZelLoadU32(stream.data() + nPos)) + kZelFrameLengthBytes;
        if (nFrame > stream.size() - nPos)
            break;
        counters.push_back(ZelReadFrameHeader(stream.subspan(nPos, nFrame)).dwSendCounter);
        nPos += nFrame;
    }
    return counters;
}

TEST(ZelSocket, ReceivedBytesPassTheHookFirst)
{
    auto push = Shaped(CStandinFault::None, 211001, Bytes("seen"));
    ZelFrameCounters counters;
    auto frames = BuildStandinFrames(ZelGameChannelParams(), push, kZelFrameTypeMessage, 1, counters);
    ASSERT_EQ(frames.size(), 1u);
    for (bool bConsume : {false, true}) {
        SCOPED_TRACE(bConsume ? "consumed" : "left");
        CServerStandin server;
        ASSERT_TRUE(server.Start());
        RecordingSink sink;
        TappedSocket socket(bConsume);
        ASSERT_TRUE(socket.Connect("127.0.0.1", server.GetPort(), &sink, {}));
        ASSERT_TRUE(server.WaitForSessions(1, kWithin));
        ASSERT_TRUE(server.Push(push));
        ASSERT_TRUE(socket.WaitForTapped(frames[0].size()));
        if (!bConsume) {
            ASSERT_TRUE(sink.WaitForCount(1, kWithin));
        }
        socket.Close();
        EXPECT_EQ(socket.GetTapped(), frames[0]);
        EXPECT_EQ(sink.GetMessages().size(), bConsume ? 0u : 1u) << "taken bytes are neither delivered nor a failure";
    }
}

// The stand-in draws a frame's send counter as it sends it, under its send
// lock: a reply held back goes out with the counter of its release, and
// pushes from one thread mixed with replies from the channel's worker still
// count up one by one on the wire.
TEST(ZelSocket, StandinSendCountersGoOutInOrder)
{
    CServerStandin server;
    ASSERT_TRUE(server.Start());
    server.SetReply(kEnterTable, Shaped(CStandinFault::Late, 10, Bytes("late")));
    RecordingSink sink;
    TappedSocket socket(false);
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.GetPort(), &sink, {}));
    ASSERT_TRUE(server.WaitForSessions(1, kWithin));
    bool bTimedOut = false;
    EXPECT_FALSE(socket.SendRequest(ZelAppHeader::ForCode(kEnterTable), {}, true, nullptr, &bTimedOut, 1ms));
    ASSERT_TRUE(server.WaitForRequests(1, kWithin));
    ASSERT_TRUE(server.Push(Shaped(CStandinFault::None, 211001, {})));
    ASSERT_EQ(server.ReleaseLateReplies(), 1u);

    constexpr int kRounds = 50;
    std::thread pusher([&] {
        for (int i = 0; i < kRounds; ++i)
            server.Push(Shaped(CStandinFault::None, 211002, {}));
    });
    for (int i = 0; i < kRounds; ++i) {
        ZelMessage reply;
        ASSERT_TRUE(socket.SendRequest(ZelAppHeader::ForCode(201030), {}, true, &reply, &bTimedOut, kWithin));
    }
    pusher.join();
    ASSERT_TRUE(sink.WaitForCount(1 + kRounds, kWithin));
    socket.Close();
    auto counters = ReadSendCounters(socket.GetTapped());
    ASSERT_EQ(counters.size(), size_t(2 + 2 * kRounds));
    for (size_t i = 0; i < counters.size(); ++i)
        ASSERT_EQ(counters[i], i + 1) << "frame " << i;
}

TEST(ZelSocket, PushesReachTheSinkInOrder)
{
    Loopback loop;
    ASSERT_TRUE(loop.server.Push(Shaped(CStandinFault::None, 211001, Bytes("one"))));
    ASSERT_TRUE(loop.server.Push(Shaped(CStandinFault::ByteByByte, 211002, Bytes("two"))));
    ASSERT_TRUE(loop.server.Push(WithPartSize(Shaped(CStandinFault::None, 211003, std::vector<uint8_t>(9000, 0x33)), 4000)));
    ASSERT_TRUE(loop.sink.WaitForCount(3));
    auto messages = loop.sink.GetMessages();
    ASSERT_EQ(messages.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(messages[i].body.header.GetCode(), 211001 + i);
        EXPECT_EQ(messages[i].header.dwMessageId, i + 1);
        EXPECT_EQ(messages[i].header.dwChannelId, loop.socket.GetChannelId());
    }
    EXPECT_EQ(messages[1].body.data, Bytes("two"));
    EXPECT_EQ(messages[2].body.data.size(), 9000u);
}

// An owner busy elsewhere, as the UI thread is while it waits for a reply:
// it keeps what the channel delivers until the test takes it.
class HoldingSink : public IZelMessageSink {
public:
    void OnNetMessage(ZelNetMessage &&message) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_nHeldBytes += message.body.data.size();
        m_nPeakBytes = std::max(m_nPeakBytes, m_nHeldBytes);
        m_held.push_back(std::move(message));
        m_changed.notify_all();
    }

    // The oldest message, taken and freed; false when none comes in time.
    bool TakeOldest(ZelNetMessage &message)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_changed.wait_for(lock, kWithin, [&] { return !m_held.empty(); }))
            return false;
        m_nHeldBytes -= m_held.front().body.data.size();
        message = m_held.front();
        m_held.pop_front();
        return true;
    }

    size_t GetHeldCount() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_held.size();
    }
    size_t GetPeakBytes() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_nPeakBytes;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<ZelNetMessage> m_held;
    size_t m_nHeldBytes = 0;
    size_t m_nPeakBytes = 0;
};

// Pushes flood in while the server holds a reply back and the owner takes
// nothing. The channel keeps at most its cap of them (plus what its last
// read completes) and leaves the rest in TCP. A reply behind fewer pushes
// than the cap is read while they wait; one behind more cannot be reached
// without holding more, so its request ends at its time-out. Afterwards every
// push reaches the owner, in order, and the channel goes on.
TEST(ZelSocket, FloodDuringAHeldReplyStaysUnderTheBacklogCap)
{
    constexpr size_t kCap = 8 * 1024;
    constexpr size_t kPushBytes = 1000;
    constexpr size_t kReadBlockBytes = 4096;  // the worker's receive block
    constexpr uint32_t kPushCode = 211001;
    struct Row {
        const char *name;
        uint32_t nPushes;
        bool bReplyRead;
    };
    const Row rows[] = {
        {"fewer than the cap", 4, true},
        {"five times the cap", 40, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CServerStandin server;
        HoldingSink sink;
        ZelSocket socket{ZelGameChannelParams()};
        socket.SetBacklogCap(kCap);
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(socket.Connect("127.0.0.1", server.GetPort(), &sink, {}));
        ASSERT_TRUE(server.WaitForSessions(1, kWithin));
        server.SetReply(kEnterTable, Shaped(CStandinFault::Late));

        std::thread flood([&] {
            ASSERT_TRUE(server.WaitForRequests(1, kWithin));
            for (uint32_t i = 0; i < row.nPushes; ++i) {
                std::vector<uint8_t> data(kPushBytes, uint8_t(i));
                ZelStoreU32(data.data(), i);
                ASSERT_TRUE(server.Push(Shaped(CStandinFault::None, kPushCode, data)));
            }
            EXPECT_EQ(server.ReleaseLateReplies(), 1u);
        });
        bool bTimedOut = false;
        ZelMessage reply;
        const bool bOk = socket.SendRequest(ZelAppHeader::ForCode(kEnterTable), {}, true, &reply, &bTimedOut,
                                            row.bReplyRead ? kNeverReached : 2000ms);
        flood.join();
        EXPECT_EQ(bOk, row.bReplyRead);
        EXPECT_EQ(bTimedOut, !row.bReplyRead);
        if (row.bReplyRead) {
            EXPECT_EQ(sink.GetHeldCount(), row.nPushes);  // the reply passed them
        }

        for (uint32_t i = 0; i < row.nPushes; ++i) {
            ZelNetMessage message;
            ASSERT_TRUE(sink.TakeOldest(message)) << "push " << i;
            EXPECT_EQ(message.body.header.GetCode(), kPushCode);
            ASSERT_EQ(message.body.data.size(), kPushBytes);
            EXPECT_EQ(ZelLoadU32(message.body.data.data()), i);
        }
        EXPECT_LE(sink.GetPeakBytes(), kCap + kReadBlockBytes + kPushBytes);
        EXPECT_LE(socket.GetBacklogPeakBytes(),
                  kCap + (kReadBlockBytes / kPushBytes + 2) * (kPushBytes + kZelBacklogMessageBytes));

        // The late reply is taken quietly; the next request is answered.
        EXPECT_TRUE(socket.SendRequest(ZelAppHeader::ForCode(kEnterTable + 1), {}, true, &reply, &bTimedOut,
                                       kNeverReached));
        EXPECT_EQ(sink.GetHeldCount(), 0u);
        EXPECT_EQ(socket.GetBacklogBytes(), 0u);
    }
}

// A push may be as large as the channel's message limit, far above the room
// the backlog keeps for ordinary pushes. While the owner takes nothing (the
// UI thread holds its pushes while it waits), such a push, alone or with
// ordinary pushes behind it, must not keep a waited request from its reply,
// which the server sends at once behind them.
TEST(ZelSocket, ALargeLegalPushDoesNotHoldBackAWaitedReply)
{
    constexpr size_t kPushBytes = 1000;
    struct Row {
        const char *name;
        size_t nLargeBytes;
        uint32_t nPushesBehind;
    };
    const Row rows[] = {
        {"one push of 8 MiB and a byte", (size_t(8) << 20) + 1, 0},
        {"a push of 15 MiB and ordinary pushes behind it", size_t(15) << 20, 200},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CServerStandin server;
        HoldingSink sink;
        ZelSocket socket{ZelGameChannelParams()};
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(socket.Connect("127.0.0.1", server.GetPort(), &sink, {}));
        ASSERT_TRUE(server.WaitForSessions(1, kWithin));
        server.SetReply(kEnterTable, Shaped(CStandinFault::Late));

        std::thread pushes([&] {
            ASSERT_TRUE(server.WaitForRequests(1, kWithin));
            ASSERT_TRUE(server.Push(Shaped(CStandinFault::None, 211001, std::vector<uint8_t>(row.nLargeBytes, 0x5A))));
            // What follows comes once the client holds the push, so that it
            // cannot be read in the same pass as the push's end.
            const auto giveUp = Clock::now() + kWithin;
            while (socket.GetBacklogBytes() < row.nLargeBytes && Clock::now() < giveUp)
                std::this_thread::sleep_for(1ms);
            for (uint32_t i = 0; i < row.nPushesBehind; ++i)
                ASSERT_TRUE(server.Push(Shaped(CStandinFault::None, 211002, std::vector<uint8_t>(kPushBytes, 0x11))));
            EXPECT_EQ(server.ReleaseLateReplies(), 1u);
        });
        bool bTimedOut = false;
        ZelMessage reply;
        const bool bOk =
            socket.SendRequest(ZelAppHeader::ForCode(kEnterTable), {}, true, &reply, &bTimedOut, kWithin);
        pushes.join();
        EXPECT_TRUE(bOk);
        EXPECT_FALSE(bTimedOut);
        EXPECT_EQ(sink.GetHeldCount(), 1 + row.nPushesBehind);
        EXPECT_LT(socket.GetBacklogPeakBytes(), kZelBacklogCapBytes);
        ZelNetMessage large;
        ASSERT_TRUE(sink.TakeOldest(large));
        EXPECT_EQ(large.body.data.size(), row.nLargeBytes);
    }
}

// A waited request reads for itself and then hands the socket back to the
// worker, which must go on delivering pushes with no request to carry them.
TEST(ZelSocket, PushesAfterAWaitedRequestReachTheSink)
{
    Loopback loop;
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(loop.Request(kEnterTable, {}, kNeverReached).bOk);
        ASSERT_TRUE(loop.server.Push(Shaped(CStandinFault::None, 211001 + i, {})));
        ASSERT_TRUE(loop.sink.WaitForCount(i + 1));
        EXPECT_EQ(loop.sink.GetMessages().back().body.header.GetCode(), 211001 + i);
    }
}

TEST(ZelSocket, LossIsReportedOnceAndSendsGoOn)
{
    enum class Loss { Orderly, Reset, BadCrcPush };
    struct Row {
        const char *name;
        Loss eLoss;
        uint32_t dwCode;
    };
    const Row rows[] = {
        {"orderly close", Loss::Orderly, kZelCodeClosed},
        {"reset", Loss::Reset, kZelCodeFailed},
        {"bad crc", Loss::BadCrcPush, kZelCodeFailed},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Loopback loop;
        if (row.eLoss == Loss::Orderly)
            loop.server.CloseConnection();
        if (row.eLoss == Loss::Reset)
            loop.server.ResetConnection();
        if (row.eLoss == Loss::BadCrcPush) {
            ASSERT_TRUE(loop.server.Push(Shaped(CStandinFault::BadCrc, 211001, {})));
            ASSERT_TRUE(loop.server.Push(Shaped(CStandinFault::None, 211002, {})));
        }
        ASSERT_TRUE(loop.sink.WaitForCount(1));
        auto loss = loop.sink.GetMessages()[0];
        EXPECT_EQ(loss.body.header.GetCode(), row.dwCode);
        EXPECT_EQ(loss.header.dwMessageId, 0u);
        EXPECT_EQ(loss.header.dwChannelId, loop.socket.GetChannelId());
        EXPECT_TRUE(loss.body.data.empty());
        if (row.eLoss == Loss::BadCrcPush) {
            // The channel keeps running until its owner closes it.
            EXPECT_TRUE(loop.Request(201020, {}, kWithin, false).bOk);
            EXPECT_TRUE(loop.server.WaitForRequests(1, kWithin));
        }
        loop.socket.Close();
        EXPECT_EQ(loop.sink.GetMessages().size(), 1u);
    }
}

TEST(ZelSocket, RequestOnAResetConnectionFailsAtOnce)
{
    Loopback loop;
    loop.server.ResetConnection();
    ASSERT_TRUE(loop.sink.WaitForCount(1));
    auto started = Clock::now();
    auto result = loop.Request(kEnterTable, {}, kNeverReached);
    EXPECT_LT(Clock::now() - started, kWithin);
    EXPECT_FALSE(result.bOk);
    EXPECT_FALSE(result.bTimedOut);
    EXPECT_FALSE(loop.socket.IsConnected());
}

TEST(ZelSocket, ClosedChannelLeavesTheTimeOutFlagAlone)
{
    ZelSocket socket(ZelGameChannelParams());
    bool bTimedOut = true;
    EXPECT_FALSE(socket.SendRequest(ZelAppHeader::ForCode(kEnterTable), {}, true, nullptr, &bTimedOut, 100ms));
    EXPECT_TRUE(bTimedOut);
}

TEST(ZelSocket, EveryStartDrawsANewChannelId)
{
    CServerStandin server;
    ASSERT_TRUE(server.Start());
    RecordingSink sink;
    ZelSocket socket(ZelGameChannelParams());
    std::vector<uint32_t> ids;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(socket.Connect("127.0.0.1", server.GetPort(), &sink, {}));
        ids.push_back(socket.GetChannelId());
        socket.Close();
        EXPECT_EQ(socket.GetChannelId(), 0u);
        EXPECT_EQ(socket.GetSocket(), -1);
    }
    EXPECT_LT(ids[0], ids[1]);
    EXPECT_LT(ids[1], ids[2]);
}

// The pump itself lets the reply go on its third call: a wait that did not
// come back to the pump between slices would sit out its whole time-out.
TEST(ZelSocket, WaitPumpRunsBetweenSlices)
{
    Loopback loop;
    loop.server.SetReply(kEnterTable, Shaped(CStandinFault::Late, 10, Bytes("after the pumps")));
    std::atomic<int> nPumps{0};
    auto waiter = std::this_thread::get_id();
    platform::SetWaitPump([&] {
        if (std::this_thread::get_id() == waiter && ++nPumps == 3)
            loop.server.ReleaseLateReplies();
    });
    auto started = Clock::now();
    auto result = loop.Request(kEnterTable, {}, kNeverReached);
    platform::SetWaitPump({});
    EXPECT_TRUE(result.bOk);
    EXPECT_EQ(result.reply.data, Bytes("after the pumps"));
    EXPECT_GE(nPumps.load(), 3);
    EXPECT_LT(Clock::now() - started, kWithin);
}

TEST(ZelSocket, RefusedConnectFailsAtOnce)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof(address);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr *>(&address), &nLength), 0);
    close(fd);  // nothing listens on the port now
    RecordingSink sink;
    ZelSocket channel(ZelGameChannelParams());
    ZelStartOptions options;
    options.connectTimeout = kNeverReached;
    auto started = Clock::now();
    EXPECT_FALSE(channel.Connect("127.0.0.1", ntohs(address.sin_port), &sink, options));
    EXPECT_LT(Clock::now() - started, kWithin);
    EXPECT_EQ(channel.GetChannelId(), 0u);
    EXPECT_EQ(channel.GetSocket(), -1);
}

// A listener whose accept queue is full drops further handshakes, so a
// connect to it stays pending until its time-out.
TEST(ZelSocket, ConnectGivesUpAtItsTimeOut)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof(address);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&address), &nLength), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        int fd = ZelCreateTcpSocket();
        connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        fillers.push_back(fd);
    }
    RecordingSink sink;
    ZelSocket channel(ZelGameChannelParams());
    ZelStartOptions options;
    options.connectTimeout = 300ms;
    std::atomic<int> nPumps{0};
    platform::SetWaitPump([&] { ++nPumps; });
    auto started = Clock::now();
    EXPECT_FALSE(channel.Connect("127.0.0.1", ntohs(address.sin_port), &sink, options));
    auto elapsed = Clock::now() - started;
    platform::SetWaitPump({});
    EXPECT_GE(elapsed, 300ms);
    EXPECT_LT(elapsed, kWithin);
    EXPECT_GE(nPumps.load(), 1) << "the connect waits in slices with the pump between them";
    EXPECT_EQ(channel.GetChannelId(), 0u);
    for (int fd : fillers)
        close(fd);
    close(listener);
}

// The greeting and the first request in one receive: the stand-in takes
// exactly the greeting and keeps the frame behind it.
TEST(ZelSocket, ServerKeepsARequestThatCameWithTheGreeting)
{
    CServerStandin server;
    ASSERT_TRUE(server.Start());
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.GetPort());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ZelByteBuffer composed;
    ASSERT_TRUE(ZelEncodeMessage(ZelGameChannelParams(), ZelAppHeader::ForCode(201020), Bytes("ping"), composed));
    ZelFrameCounters counters;
    auto frames = ZelBuildMessageFrames(composed.View(), kZelFrameTypeMessage, 1, false, counters, ZelCrcMode::With);
    ASSERT_EQ(frames.size(), 1u);
    auto block = ZelBuildGreeting(kZelGreetingText);
    block.insert(block.end(), frames[0].begin(), frames[0].end());
    ASSERT_EQ(send(fd, block.data(), block.size(), MSG_NOSIGNAL), ssize_t(block.size()));
    ASSERT_TRUE(server.WaitForRequests(1, kWithin));
    auto request = server.GetRequests()[0];
    EXPECT_EQ(request.dwCode, 201020u);
    EXPECT_EQ(request.data, Bytes("ping"));
    ASSERT_TRUE(server.WaitForSessions(1, kWithin));
    EXPECT_EQ(server.GetGreeting().size(), 21u);
    close(fd);
}

// Reads one whole frame from a blocking descriptor: false at the end of the stream.
bool ReadOneFrame(int fd, std::vector<uint8_t> &frame)
{
    frame.assign(kZelFrameLengthBytes, 0);
    for (size_t nGot = 0; nGot < frame.size();) {
        ssize_t n = recv(fd, frame.data() + nGot, frame.size() - nGot, 0);
        if (n <= 0)
            return false;
        nGot += size_t(n);
        if (nGot == kZelFrameLengthBytes)
            frame.resize(kZelFrameLengthBytes + ZelLoadU32(frame.data()));
    }
    return true;
}

// A server's worker sleeps in its receive while the socket is its own. A
// waited request of the server still gets its reply through that worker,
// and a silent peer ends the next one at its time-out.
TEST(ZelSocket, ServerWaitedRequestGetsItsReplyOrTimesOut)
{
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    auto greeting = ZelBuildGreeting(kZelGreetingText);
    ASSERT_EQ(send(ends[1], greeting.data(), greeting.size(), MSG_NOSIGNAL), ssize_t(greeting.size()));
    RecordingSink sink;
    ZelSocket channel(ZelGameChannelParams());
    ZelStartOptions options;
    options.eMode = ZelSocketMode::Server;
    ASSERT_TRUE(channel.Attach(ends[0], &sink, options));
    std::thread peer([&] {
        std::vector<uint8_t> request;
        if (!ReadOneFrame(ends[1], request))
            return;
        ZelByteBuffer composed;
        ZelEncodeMessage(ZelGameChannelParams(), ZelAppHeader::ForCode(10), Bytes("pong"), composed);
        ZelFrameCounters counters;
        auto frames = ZelBuildMessageFrames(composed.View(), kZelFrameTypeReply,
                                            ZelLoadU32(request.data() + ZelFrameOffset::kMessageId), false, counters,
                                            ZelCrcMode::With);
        send(ends[1], frames[0].data(), frames[0].size(), MSG_NOSIGNAL);
        while (ReadOneFrame(ends[1], request)) {
        }
    });
    ZelMessage reply;
    bool bTimedOut = true;
    EXPECT_TRUE(channel.SendRequest(ZelAppHeader::ForCode(201020), Bytes("ping"), true, &reply, &bTimedOut, kWithin));
    EXPECT_FALSE(bTimedOut);
    EXPECT_EQ(reply.data, Bytes("pong"));
    auto started = Clock::now();
    EXPECT_FALSE(channel.SendRequest(ZelAppHeader::ForCode(201020), Bytes("ping"), true, &reply, &bTimedOut, 300ms));
    EXPECT_TRUE(bTimedOut);
    EXPECT_GE(Clock::now() - started, 300ms);
    channel.Close();
    peer.join();
    close(ends[1]);
}

// A peer that stops reading: once the socket's buffer is full a send waits
// its 1000 ms and gives up. A frame that went out only in part leaves the
// peer's stream broken, so the channel reports its failure. A TCP socket on
// loopback takes a frame whole or not at all; a Unix-domain pair at its
// smallest send buffer takes 2240 bytes of a 4060-byte frame.
TEST(ZelSocket, FrameSentOnlyInPartIsAChannelFailure)
{
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    int nSmallest = 1;
    setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &nSmallest, sizeof(nSmallest));
    RecordingSink sink;
    ZelSocket channel(ZelGameChannelParams());
    ASSERT_TRUE(channel.Attach(ends[0], &sink, {}));
    bool bTimedOut = true;
    EXPECT_FALSE(channel.SendRequest(ZelAppHeader::ForCode(201020), std::vector<uint8_t>(1 << 20, 0x5A), false,
                                     nullptr, &bTimedOut, 1000ms));
    EXPECT_FALSE(bTimedOut);
    ASSERT_TRUE(sink.WaitForCount(1));
    EXPECT_EQ(sink.CountLosses(kZelCodeFailed), 1u);
    channel.Close();
    EXPECT_EQ(sink.GetMessages().size(), 1u);

    // What left the channel reaches the peer once it reads again.
    size_t nReceived = 0;
    std::vector<uint8_t> block(65536);
    for (ssize_t n; (n = recv(ends[1], block.data(), block.size(), 0)) > 0;)
        nReceived += size_t(n);
    size_t nGreeting = ZelBuildGreeting(kZelGreetingText).size();
    ASSERT_GT(nReceived, nGreeting);
    EXPECT_NE((nReceived - nGreeting) % (kZelMaxPartBytes + kZelFrameOverheadBytes), 0u) << "a frame was cut";
    close(ends[1]);
}

TEST(ZelGreetingReader, TakesExactlyTheLengthWordAndItsBytes)
{
    auto greeting = ZelBuildGreeting(kZelGreetingText);
    auto stream = greeting;
    stream.insert(stream.end(), {0xAA, 0xBB});  // the first frame's bytes
    for (size_t nPiece : {size_t(1), size_t(3), stream.size()}) {
        SCOPED_TRACE(nPiece);
        ZelGreetingReader reader;
        size_t nTotal = 0;
        for (size_t nPos = 0; nPos < stream.size() && reader.GetStatus() == ZelGreetingReader::Status::NeedMore;) {
            size_t nUsed = 0;
            auto piece = std::span<const uint8_t>(stream).subspan(nPos, std::min(nPiece, stream.size() - nPos));
            reader.Feed(piece, &nUsed);
            nTotal += nUsed;
            nPos += piece.size();
        }
        EXPECT_EQ(reader.GetStatus(), ZelGreetingReader::Status::Done);
        EXPECT_EQ(nTotal, greeting.size());
        EXPECT_EQ(reader.GetText().size(), 21u);
    }
    struct Row {
        const char *name;
        uint32_t nLength;
        ZelGreetingReader::Status eStatus;
    };
    const Row rows[] = {
        {"empty", 0, ZelGreetingReader::Status::Failed},
        {"largest", kZelMaxGreetingBytes, ZelGreetingReader::Status::NeedMore},
        {"too long", kZelMaxGreetingBytes + 1, ZelGreetingReader::Status::Failed},
        {"negative", 0xFFFFFFFF, ZelGreetingReader::Status::Failed},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ZelGreetingReader reader;
        uint8_t word[4];
        ZelStoreU32(word, row.nLength);
        EXPECT_EQ(reader.Feed(word, nullptr), row.eStatus);
    }
}

}  // namespace
