#pragma once
// The stand-in game server for one client on loopback: it accepts, takes the
// client's greeting by its length word, answers requests as scripted and
// sends pushes, with the faults of CStandinFault on request.
//
// Threads: an accept thread, which also runs the actions that must close a
// connection; each connection's channel worker, which answers requests. The
// public calls may come from any thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "net/channel/ZelSocket.h"
#include "tools/server-standin/CStandinReply.h"

struct CStandinRequest {
    // Which connection since Start sent it, from 1.
    size_t nSession = 0;
    uint32_t dwCode = 0;
    uint32_t dwMessageId = 0;
    bool bReplyWanted = false;
    uint32_t dwChannelId = 0;
    std::vector<uint8_t> data;
};

// What a request handler made of a request: the reply (sent only when the
// request wanted one) and the pushes that follow it.
struct CStandinHandled {
    bool bReply = true;
    CStandinReply reply;
    std::vector<CStandinReply> pushes;
    // Pushes to other connections, by session number, sent after those.
    std::vector<std::pair<size_t, CStandinReply>> pushesToOthers;
};

class CServerStandin : private IZelMessageSink {
public:
    using RequestHandler = std::function<CStandinHandled(const CStandinRequest &)>;
    using LossHandler = std::function<void(size_t nSession)>;

    explicit CServerStandin(const ZelChannelParams &params = ZelGameChannelParams());
    ~CServerStandin() override;
    CServerStandin(const CServerStandin &) = delete;
    CServerStandin &operator=(const CServerStandin &) = delete;

    // Listens on 127.0.0.1 (port 0: any free port).
    bool Start(uint16_t wPort = 0);
    void Stop();
    uint16_t GetPort() const { return m_wPort; }

    // The answer to a request code; other codes get the default (status 10, no data).
    void SetReply(uint32_t dwCode, CStandinReply reply);
    void SetDefaultReply(CStandinReply reply);
    // Codes without a SetReply entry go to the handler, which answers by the
    // state of a game; a fault set for a code spoils the handler's next
    // reply to it once (a dropped or late reply, a cut connection).
    void SetRequestHandler(RequestHandler handler);
    void SetReplyFault(uint32_t dwCode, CStandinFault eFault);
    void SetLossHandler(LossHandler handler);
    // Held while a request is handled and its answer sent; whoever else
    // pushes takes it too, so pushes leave in the order the game made them.
    std::unique_lock<std::mutex> LockOrder() { return std::unique_lock<std::mutex>(m_orderLock); }
    // The current connection's number (from 1 since Start; 0: none).
    size_t GetSessionNumber() const;
    // Keeps earlier connections open and answered when a new one comes, so
    // a player and an onlooker can sit at one table; off by default.
    void SetKeepEarlierSessions(bool bKeep);
    // A push to the connection of that number, current or kept.
    bool PushTo(size_t nSession, const CStandinReply &push);
    // Pushes that went out whole to that connection (0 once it is gone), so
    // a test can wait until its client has taken them all.
    size_t GetPushesSent(size_t nSession) const;
    // Requests of that connection listed so far (see WaitForRequests), so a
    // test can wait until every request its client sent has been read.
    size_t GetRequestsListed(size_t nSession) const;

    // Waits until n clients have greeted (in all, since Start).
    bool WaitForSessions(size_t n, std::chrono::milliseconds timeout);
    std::vector<uint8_t> GetGreeting() const;
    // A request counts once its answer went out or was held back.
    bool WaitForRequests(size_t n, std::chrono::milliseconds timeout);
    std::vector<CStandinRequest> GetRequests() const;
    // Forgets the requests seen so far (a long run keeps only its last hand's).
    void ClearRequests();
    // Loss reports of the current connection seen so far (0, or 1 once lost).
    bool WaitForLoss(std::chrono::milliseconds timeout);

    // A push to the current client under the stand-in's own id counter.
    bool Push(const CStandinReply &push);
    // Bytes as they are, whole or one per send call.
    bool SendRaw(const std::vector<uint8_t> &bytes, bool bByteByByte = false);
    // Sends the replies held back by CStandinFault::Late; returns how many.
    size_t ReleaseLateReplies();
    // Closes the current connection in order (FIN) or by a reset (RST).
    void CloseConnection();
    void ResetConnection();

private:
    struct Session {
        size_t nNumber = 0;
        std::unique_ptr<ZelSocket> pSocket;
        // Send counters are drawn under the send lock, as each frame is
        // built for sending, so they go out on the wire in order.
        ZelFrameCounters counters;
        std::mutex sendLock;
        std::atomic<size_t> nPushesSent {0};
        std::atomic<size_t> nRequestsListed {0};
    };
    struct LateReply {
        CStandinReply reply;
        uint32_t dwMessageId = 0;
    };

    void OnNetMessage(ZelNetMessage &&message) override;
    void RunAcceptThread();
    void AcceptOne();
    void RunActions();
    void PostAction(std::function<void()> action);
    void Answer(Session &session, const CStandinRequest &request);
    void AnswerWith(Session &session, const CStandinRequest &request, const CStandinReply &reply);
    void SendRepliesHeldTillNext(Session &session);
    // Builds the frames of one message under the send lock and sends them.
    bool SendMessage(Session &session, const CStandinReply &reply, uint32_t dwType, uint32_t dwMessageId);
    bool SendFrames(Session &session, const std::vector<std::vector<uint8_t>> &frames, bool bByteByByte);
    bool SendFramesLocked(Session &session, const std::vector<std::vector<uint8_t>> &frames, bool bByteByByte);
    std::shared_ptr<Session> GetSession() const;
    // By channel id, or by number when nNumber is not 0.
    std::shared_ptr<Session> FindSession(uint32_t dwChannelId, size_t nNumber) const;
    void CloseSession(bool bReset);

    ZelChannelParams m_params;
    int m_nListenFd = -1;
    int m_nWakeFd = -1;
    uint16_t m_wPort = 0;
    std::atomic<bool> m_bStopping{false};
    std::thread m_acceptThread;
    std::atomic<uint32_t> m_nPushId{0};

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::shared_ptr<Session> m_pSession;
    std::vector<std::shared_ptr<Session>> m_closed;  // kept until Stop: their workers may still run
    std::vector<std::shared_ptr<Session>> m_kept;    // earlier connections still served
    bool m_bKeepSessions = false;
    size_t m_nAccepted = 0;
    size_t m_nSessions = 0;
    size_t m_nLosses = 0;
    std::vector<uint8_t> m_greeting;
    std::vector<CStandinRequest> m_requests;
    std::map<uint32_t, CStandinReply> m_replies;
    CStandinReply m_defaultReply;
    std::vector<LateReply> m_late;
    std::vector<std::pair<size_t, LateReply>> m_lateTillNext;  // by session number
    std::deque<std::function<void()>> m_actions;
    RequestHandler m_handler;
    LossHandler m_lossHandler;
    std::map<uint32_t, CStandinFault> m_faults;
    std::mutex m_orderLock;
};
