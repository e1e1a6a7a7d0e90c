/*
 * Puts the game behind a network server and a clock thread. A request goes into the game and comes
 * back as a reply, along with the pushes the game queued; session numbers serve as the game's
 * client numbers. Between requests the clock thread ticks the game about every 50 ms. Either kind
 * of push may be preceded by one shortened copy, when one has been asked for that client.
 */
#include "tools/server-standin/CStandinGameServer.h"

#include "tools/server-standin/StandinFaultPlan.h"

#include <chrono>

namespace {

// How often the clock thread looks for due moves; well under any time the
// game counts in.
constexpr auto kClockSlice = std::chrono::milliseconds(50);

}  // namespace

CStandinGameServer::CStandinGameServer(const StandinTableDesc &desc, const platform::IClock &clock)
    : m_game(desc, clock)
{
    m_server.SetKeepEarlierSessions(true);
    m_server.SetRequestHandler([this](const CStandinRequest &request) { return OnRequest(request); });
    // A lost session has no reply to carry the pushes it causes, so they are sent directly.
    m_server.SetLossHandler([this](size_t nSession) {
        m_game.OnClientGone(int(nSession));
        SendPushes();
    });
}

CStandinGameServer::~CStandinGameServer()
{
    // The clock thread uses the game and must be joined before the members go.
    Stop();
}

bool CStandinGameServer::Start(uint16_t wPort)
{
    if (!m_server.Start(wPort))
        return false;
    {
        std::lock_guard<std::mutex> guard(m_stopLock);
        m_bStopping = false;
    }
    m_clockThread = std::thread([this] { RunClock(); });
    return true;
}

void CStandinGameServer::Stop()
{
    {
        // Set under the lock so that the clock thread cannot miss it between testing the flag and
        // going to sleep.
        std::lock_guard<std::mutex> guard(m_stopLock);
        m_bStopping = true;
    }
    m_stopSignal.notify_all();
    if (m_clockThread.joinable())
        m_clockThread.join();
    m_server.Stop();
}

CStandinHandled CStandinGameServer::OnRequest(const CStandinRequest &request)
{
    StandinAnswer answer = m_game.OnRequest(int(request.nSession), request.dwCode, request.bReplyWanted, request.data);
    CStandinHandled handled;
    handled.bReply = answer.bReply;
    handled.reply.dwStatus = answer.dwStatus;
    handled.reply.data = std::move(answer.data);
    // The sender's pushes follow its reply; the others' go out after it.
    for (StandinPush &push : m_game.TakePushes()) {
        CStandinReply message;
        message.dwStatus = push.dwCode;
        message.data = std::move(push.body);
        CStandinReply cut;
        const bool bCut = TakeCutCopy(size_t(push.nClient), message, cut);
        if (push.nClient == int(request.nSession)) {
            if (bCut)
                handled.pushes.push_back(std::move(cut));
            handled.pushes.push_back(std::move(message));
        } else {
            if (bCut)
                handled.pushesToOthers.emplace_back(size_t(push.nClient), std::move(cut));
            handled.pushesToOthers.emplace_back(size_t(push.nClient), std::move(message));
        }
    }
    return handled;
}

void CStandinGameServer::SendPushes()
{
    for (StandinPush &push : m_game.TakePushes()) {
        CStandinReply message;
        message.dwStatus = push.dwCode;
        message.data = std::move(push.body);
        CStandinReply cut;
        if (TakeCutCopy(size_t(push.nClient), message, cut))
            m_server.PushTo(size_t(push.nClient), cut);
        m_server.PushTo(size_t(push.nClient), message);
    }
}

bool CStandinGameServer::TakeCutCopy(size_t nClient, const CStandinReply &push, CStandinReply &cut)
{
    // Tested before the exchange, so a push that cannot be cut does not use up the request. With
    // m_nCutFor 2, a push to client 3 leaves it alone, and the first cuttable push to client 2
    // sets it to 0, which stands for none.
    if (nClient == 0 || !IsPushCuttable(push))
        return false;
    size_t nExpected = nClient;
    if (!m_nCutFor.compare_exchange_strong(nExpected, 0))
        return false;
    cut = CutPushShort(push);
    return true;
}

void CStandinGameServer::RunClock()
{
    std::unique_lock<std::mutex> lock(m_stopLock);
    while (!m_stopSignal.wait_for(lock, kClockSlice, [this] { return m_bStopping; })) {
        // Released during the tick, so Stop can set the flag without waiting for the game.
        lock.unlock();
        WithGame([](CStandinGame &game) { game.Tick(); });
        lock.lock();
    }
}
