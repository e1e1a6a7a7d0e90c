// A waited request through the channel against a bare TCP ping-pong of one
// frame, and pushes through the channel's worker. The request runs twice:
// against the stand-in server (whose own channel worker decodes, records and
// answers), and against a raw peer that answers each request frame with a
// ready-made reply frame in one recv and one send, as the ping-pong's echo
// does, so that the second ratio is the client's path alone. Both round trips place
// their threads alike: the requesting thread (and the channel's worker it
// starts) on the first processor of the process's mask, the serving side on
// the others; with a one-processor mask everything shares it. Each
// repetition reports its median and 99th percentile; the summary takes the
// median of those over the runs.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <sched.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "bench/common/RatioReporter.h"
#include "net/channel/ZelByteReader.h"
#include "net/channel/ZelLog.h"
#include "net/channel/ZelSocket.h"
#include "tools/server-standin/CServerStandin.h"

namespace {

using Clock = std::chrono::steady_clock;

// The 16-byte request head of the game's table requests: one 160-byte frame.
constexpr size_t kRequestBodyBytes = 16;
constexpr size_t kFrameBytes = 160;
// With 160-byte frames a batch holds 409 of them, 65440 bytes; a 410th would need 65600 and pass
// this limit.
constexpr size_t kBatchBytes = 64 * 1024;

// The processors the process started with, filled once at the top of main. It has to be saved
// there, because PlaceThisThread narrows the calling thread's own mask and a later query would
// return the narrowed one.
cpu_set_t g_processMask;

int ProcessorCount() { return CPU_COUNT(&g_processMask); }

// The requesting side runs on the first processor of the mask, the serving
// side on the rest (or on the same one when there is no other).
void PlaceThisThread(bool bServingSide)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    int nFirst = 0;
    // Finds the lowest processor in the mask. With processors 2, 3 and 5 the requesting side gets
    // 2 and the serving side gets 3 and 5.
    while (nFirst < CPU_SETSIZE && !CPU_ISSET(nFirst, &g_processMask))
        ++nFirst;
    if (bServingSide && ProcessorCount() > 1) {
        set = g_processMask;
        CPU_CLR(nFirst, &set);
    } else {
        CPU_SET(nFirst, &set);
    }
    // Process id 0 means the calling thread alone. Threads it creates afterwards inherit the mask,
    // so a caller has to place itself before it starts the threads that should share its
    // placement.
    sched_setaffinity(0, sizeof(set), &set);
}

// Takes the samples by value because nth_element reorders them; the caller's vector keeps its
// order for the next percentile.
double Percentile(std::vector<double> samples, double dShare)
{
    if (samples.empty())
        return 0;
    // The index is the share of the count, rounded down: 5 samples at 0.5 give index 2, the middle
    // one, and 4 samples also give 2, the upper of the two middle ones. The min keeps a share of
    // 1.0 on the last element.
    const size_t n = std::min(samples.size() - 1, size_t(dShare * double(samples.size())));
    std::nth_element(samples.begin(), samples.begin() + std::ptrdiff_t(n), samples.end());
    return samples[n];
}

void ReportLatency(benchmark::State &state, const std::vector<double> &samples)
{
    // main looks these counters up by the same names, so a rename has to be made in both places.
    // The samples are already in microseconds.
    state.counters["median_us"] = Percentile(samples, 0.5);
    state.counters["p99_us"] = Percentile(samples, 0.99);
}

// Leaves the port at zero so that the kernel picks a free one, then reads the choice back into
// wPort. The socket is already listening on return, so a client can connect before the serving
// thread reaches accept. The caller closes the descriptor.
int ListenLoopback(uint16_t &wPort)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof(address);
    bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    listen(fd, 1);
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &nLength);
    wPort = ntohs(address.sin_port);
    return fd;
}

// Turns off Nagle's algorithm, which could hold a small frame back until earlier data is
// acknowledged and so add that wait to a round trip.
void SetNoDelay(int fd)
{
    int nOn = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nOn, sizeof(nOn));
}

// Loops because TCP keeps no message boundaries and one recv may return only part of the n bytes.
// Returns false when the other end closes or recv fails; bytes already read then stay in p.
bool ReadExactly(int fd, uint8_t *p, size_t n)
{
    for (size_t nGot = 0; nGot < n;) {
        ssize_t r = recv(fd, p + nGot, n - nGot, 0);
        if (r <= 0)
            return false;
        nGot += size_t(r);
    }
    return true;
}

// Drops each message and only counts it. The count is raised under the lock by the thread that
// delivers the message, while the benchmark thread sleeps in WaitFor until the total is reached.
class NullSink : public IZelMessageSink {
public:
    void OnNetMessage(ZelNetMessage &&) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_nCount;
        m_changed.notify_all();
    }
    // n is a total since the sink was made, not a number of further messages. The wait ends after
    // ten seconds even if the total has not been reached.
    void WaitFor(uint64_t n)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_nCount >= n; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    uint64_t m_nCount = 0;
};

void RequestRoundTrip(benchmark::State &state)
{
    CServerStandin server;
    PlaceThisThread(true);  // the stand-in's threads take this placement
    server.Start();
    // The mask is switched back before the channel connects, so that threads started by the
    // connection inherit the requesting side's processor and not the server's.
    PlaceThisThread(false);
    NullSink sink;
    ZelSocket socket(ZelGameChannelParams());
    if (!socket.Connect("127.0.0.1", server.GetPort(), &sink, {})) {
        state.SkipWithError("connect failed");
        return;
    }
    SetNoDelay(socket.GetSocket());
    std::vector<uint8_t> body(kRequestBodyBytes, 0x11);
    std::vector<double> samples;
    for (auto _ : state) {
        auto started = Clock::now();
        ZelMessage reply;
        bool bTimedOut = false;
        if (!socket.SendRequest(ZelAppHeader::ForCode(229025), body, true, &reply, &bTimedOut,
                                std::chrono::milliseconds(5000))) {
            // SkipWithError does not leave the loop by itself, hence the break. The run is then
            // marked as failed, RatioReporter records nothing from it, and main finds 0 for its
            // counters.
            state.SkipWithError("request failed");
            break;
        }
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count());
    }
    ReportLatency(state, samples);
    socket.Close();
}

// Reads one whole frame (length word and the bytes it counts) into frame;
// bytes of the next frame stay in pending.
bool ReadFrame(int fd, std::vector<uint8_t> &pending, std::vector<uint8_t> &frame)
{
    uint8_t block[4096];
    for (;;) {
        // The bytes in hand are checked before recv, since an earlier read may already have
        // brought the whole next frame and another recv could then block. If pending holds 200
        // bytes and the first frame is 160, that frame is handed out and 40 bytes stay for the
        // next call.
        if (pending.size() >= kZelFrameLengthBytes) {
            const size_t nWhole = kZelFrameLengthBytes + ZelLoadU32(pending.data());
            if (pending.size() >= nWhole) {
                frame.assign(pending.begin(), pending.begin() + std::ptrdiff_t(nWhole));
                pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(nWhole));
                return true;
            }
        }
        ssize_t n = recv(fd, block, sizeof(block), 0);
        if (n <= 0)
            return false;
        pending.insert(pending.end(), block, block + n);
    }
}

void RequestRoundTripRawPeer(benchmark::State &state)
{
    uint16_t wPort = 0;
    int listener = ListenLoopback(wPort);
    PlaceThisThread(false);
    std::thread peer([&] {
        PlaceThisThread(true);
        int fd = accept(listener, nullptr, nullptr);
        SetNoDelay(fd);
        uint8_t greeting[25];
        // The client's greeting comes ahead of its first frame and has to be taken off the stream;
        // otherwise ReadFrame would take its first bytes for a length word.
        if (!ReadExactly(fd, greeting, sizeof(greeting))) {
            close(fd);
            return;
        }
        ZelByteBuffer composed;
        // The reply is encoded once, before the loop, so each request costs the peer only the
        // framing around it.
        ZelEncodeMessage(ZelGameChannelParams(), ZelAppHeader::ForCode(10), {}, composed);
        ZelFrameCounters counters;
        std::vector<uint8_t> pending, request;
        while (ReadFrame(fd, pending, request)) {
            // The reply has to carry the id of the request it answers, so the frame is built anew
            // for each request.
            const uint32_t dwId = ZelLoadU32(request.data() + ZelFrameOffset::kMessageId);
            auto frames = ZelBuildMessageFrames(composed.View(), kZelFrameTypeReply, dwId, false, counters,
                                                ZelCrcMode::With);
            // With MSG_NOSIGNAL, a send to a closed connection returns an error instead of raising
            // SIGPIPE, which would by default end the whole program.
            send(fd, frames[0].data(), frames[0].size(), MSG_NOSIGNAL);
        }
        close(fd);
    });
    NullSink sink;
    ZelSocket socket(ZelGameChannelParams());
    if (!socket.Connect("127.0.0.1", wPort, &sink, {})) {
        state.SkipWithError("connect failed");
        peer.join();
        close(listener);
        return;
    }
    SetNoDelay(socket.GetSocket());
    std::vector<uint8_t> body(kRequestBodyBytes, 0x11);
    std::vector<double> samples;
    for (auto _ : state) {
        auto started = Clock::now();
        ZelMessage reply;
        bool bTimedOut = false;
        if (!socket.SendRequest(ZelAppHeader::ForCode(229025), body, true, &reply, &bTimedOut,
                                std::chrono::milliseconds(5000))) {
            state.SkipWithError("request failed");
            break;
        }
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count());
    }
    ReportLatency(state, samples);
    // Closing comes before the join: the peer leaves its loop only when recv reports the end of
    // the connection, so joining first would wait forever.
    socket.Close();
    peer.join();
    close(listener);
}

// The reference for both request rows: the same loopback, thread placement and no-delay setting,
// but plain send and recv of a fixed block with no channel code.
void BareTcpPingPong(benchmark::State &state)
{
    uint16_t wPort = 0;
    int listener = ListenLoopback(wPort);
    PlaceThisThread(false);
    std::thread echo([&] {
        PlaceThisThread(true);
        int fd = accept(listener, nullptr, nullptr);
        SetNoDelay(fd);
        uint8_t frame[kFrameBytes];
        while (ReadExactly(fd, frame, sizeof(frame)))
            send(fd, frame, sizeof(frame), MSG_NOSIGNAL);
        close(fd);
    });
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(wPort);
    connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    SetNoDelay(fd);
    uint8_t frame[kFrameBytes] = {};
    std::vector<double> samples;
    for (auto _ : state) {
        auto started = Clock::now();
        send(fd, frame, sizeof(frame), MSG_NOSIGNAL);
        ReadExactly(fd, frame, sizeof(frame));
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count());
    }
    ReportLatency(state, samples);
    // The echo thread's ReadExactly fails once this end is closed, which is what lets the join
    // below return.
    close(fd);
    echo.join();
    close(listener);
}

// Pushes of a 16-byte body, pre-encoded, written in 64 KiB batches.
void PushesThroughWorker(benchmark::State &state)
{
    uint16_t wPort = 0;
    int listener = ListenLoopback(wPort);
    NullSink sink;
    ZelSocket channel(ZelGameChannelParams());
    int writer = -1;
    std::thread acceptor([&] { writer = accept(listener, nullptr, nullptr); });
    bool bConnected = channel.Connect("127.0.0.1", wPort, &sink, {});
    // The join makes the descriptor stored by the acceptor thread visible here; writer must not be
    // read before it.
    acceptor.join();
    uint8_t greeting[25];
    if (!bConnected || !ReadExactly(writer, greeting, sizeof(greeting))) {
        state.SkipWithError("connect failed");
        return;
    }
    ZelFrameCounters counters;
    std::vector<uint8_t> batch;
    size_t nPerBatch = 0;
    std::vector<uint8_t> body(kRequestBodyBytes, 0x22);
    // The frames are built once, outside the timed loop, so the measured time covers sending and
    // the channel's handling but no encoding.
    while (batch.size() + kFrameBytes <= kBatchBytes) {
        ZelByteBuffer composed;
        ZelEncodeMessage(ZelGameChannelParams(), ZelAppHeader::ForCode(211001), body, composed);
        auto frames = ZelBuildMessageFrames(composed.View(), kZelFrameTypeMessage, counters.NextMessageId(), false,
                                            counters, ZelCrcMode::With);
        batch.insert(batch.end(), frames[0].begin(), frames[0].end());
        ++nPerBatch;
    }
    uint64_t nSent = 0;
    for (auto _ : state) {
        send(writer, batch.data(), batch.size(), MSG_NOSIGNAL);
        nSent += nPerBatch;
        // Waits for the running total, 409 after the first batch and 818 after the second, so the
        // next batch is sent only after this one has been counted or the wait has run out.
        sink.WaitFor(nSent);
    }
    // The library turns this into the items_per_second counter, which main reads for the pushes
    // goal.
    state.SetItemsProcessed(int64_t(nSent));
    channel.Close();
    close(writer);
    close(listener);
}

}  // namespace

int main(int argc, char **argv)
{
    sched_getaffinity(0, sizeof(g_processMask), &g_processMask);
    ZelLog::Init(nullptr, ZelLog::kFlagLineEnd);
    // UseRealTime makes the library time the row by the wall clock, needed as the work spans
    // threads, and adds "/real_time" to its name. The lookups below must include that suffix.
    benchmark::RegisterBenchmark("Request_RoundTrip", RequestRoundTrip)->UseRealTime();
    benchmark::RegisterBenchmark("Request_RoundTripRawPeer", RequestRoundTripRawPeer)->UseRealTime();
    benchmark::RegisterBenchmark("BareTcp_PingPong160", BareTcpPingPong)->UseRealTime();
    benchmark::RegisterBenchmark("Pushes_ThroughWorker", PushesThroughWorker)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string bare = "BareTcp_PingPong160/real_time";
    const bool bOneCore = ProcessorCount() == 1;
    const double dBare = reporter.GetCounter(bare, "median_us"), dBare99 = reporter.GetCounter(bare, "p99_us");
    const std::pair<const char *, const char *> rows[] = {
        {"Request_RoundTrip/real_time", "stand-in server"},
        {"Request_RoundTripRawPeer/real_time", "raw peer"},
    };
    for (const auto &[name, peer] : rows) {
        const double dRequest = reporter.GetCounter(name, "median_us");
        const double dRequest99 = reporter.GetCounter(name, "p99_us");
        // A missing or failed row reads as 0, so this test both leaves out the line and avoids
        // dividing by zero.
        if (dRequest > 0 && dBare > 0) {
            // A request of 12 us against a bare 10 us gives 1.20, which meets the one-core goal of
            // 1.5 but misses the 1.1 set for several cores.
            const double dRatio = dRequest / dBare, dGoal = bOneCore ? 1.5 : 1.1;
            std::printf("\n%s, %s: request median %.1f us, bare ping-pong median %.1f us: ours / reference = %.2f "
                        "(goal <= %.2f)%s\n",
                        bOneCore ? "one core" : "several cores", peer, dRequest, dBare, dRatio, dGoal,
                        dRatio <= dGoal ? "" : "  MISSED");
        }
        // The 99th percentile is held to a goal only when both sides share one processor.
        if (bOneCore && dRequest99 > 0 && dBare99 > 0) {
            const double dRatio = dRequest99 / dBare99;
            std::printf("one core, %s: request p99 %.1f us, bare p99 %.1f us: ours / reference = %.2f "
                        "(goal <= 2.50)%s\n",
                        peer, dRequest99, dBare99, dRatio, dRatio <= 2.5 ? "" : "  MISSED");
        }
    }
    const double dPushes = reporter.GetCounter("Pushes_ThroughWorker/real_time", "items_per_second");
    if (dPushes > 0)
        std::printf("pushes through the worker %.0f/s (goal >= 100000)%s\n", dPushes,
                    dPushes >= 100000 ? "" : "  MISSED");
    benchmark::Shutdown();
    // A missed goal shows only in the printed text; the exit status stays 0.
    return 0;
}
