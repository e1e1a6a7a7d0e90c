#pragma once
// The table core served on the channel: each request of the connected
// client goes to the game, which answers it; what the game pushes goes to
// the client whose connection it was made for. A clock thread lets the
// scripted seats and the claim windows run on real time.
//
// Every connection (the player's, onlookers', a re-entry) stays served; its
// session number is its client id in the game, so a re-entry is a new
// client.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/TickClock.h"
#include "tools/server-standin/CServerStandin.h"
#include "tools/server-standin/CStandinGame.h"

class CStandinGameServer {
public:
    CStandinGameServer(const StandinTableDesc &desc, const platform::IClock &clock);
    ~CStandinGameServer();
    CStandinGameServer(const CStandinGameServer &) = delete;
    CStandinGameServer &operator=(const CStandinGameServer &) = delete;

    bool Start(uint16_t wPort = 0);
    void Stop();
    CServerStandin &GetServer() { return m_server; }
    // The next push of a cuttable size to that client goes out first as a
    // copy cut short (StandinFaultPlan.h), then whole.
    void CutNextPushShort(size_t nSession) { m_nCutFor.store(nSession); }
    // Runs fn on the game under the table's lock, then sends what it pushed.
    template <class F>
    auto WithGame(F fn)
    {
        auto order = m_server.LockOrder();
        if constexpr (std::is_void_v<decltype(fn(m_game))>) {
            fn(m_game);
            SendPushes();
        } else {
            auto result = fn(m_game);
            SendPushes();
            return result;
        }
    }

private:
    CStandinHandled OnRequest(const CStandinRequest &request);
    // Under the order lock.
    void SendPushes();
    void RunClock();
    // The cut copy owed ahead of this push, if any.
    bool TakeCutCopy(size_t nClient, const CStandinReply &push, CStandinReply &cut);

    CServerStandin m_server;
    CStandinGame m_game;
    std::thread m_clockThread;
    std::mutex m_stopLock;
    std::condition_variable m_stopSignal;
    bool m_bStopping = false;
    std::atomic<size_t> m_nCutFor {0};
};
