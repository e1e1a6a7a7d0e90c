/*
 * Runs a scripted TCP server: an accept thread polls the listening socket and a wake descriptor,
 * and turns each accepted client into the current Session. Messages of a channel arrive in
 * OnNetMessage, which finds the session, lets Answer choose between a scripted reply, the handler
 * and the default reply, then lists the request and wakes the waiting callers. m_lock guards the
 * scripts, session lists and counts, and is released before anything is sent or closed; a
 * session's sendLock keeps its frames whole and in sequence. Where the order lock is needed it is
 * taken before either of them. Stop joins the accept thread first and only then closes sessions
 * and descriptors.
 */
#include "tools/server-standin/CServerStandin.h"

#include "platform/EventWake.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// A client that has not greeted within this time is dropped.
constexpr auto kGreetingWait = std::chrono::milliseconds(5000);

}  // namespace

// The same parameters set up each session's ZelSocket and build the outgoing frames, so both
// directions follow one channel layout.
CServerStandin::CServerStandin(const ZelChannelParams &params) : m_params(params) {}

CServerStandin::~CServerStandin()
{
    Stop();
}

bool CServerStandin::Start(uint16_t wPort)
{
    // Ends an earlier run first, so Start can be called again on the same object. Stop leaves
    // m_bStopping true, which is why the flag is cleared right after; otherwise the new accept
    // thread would leave its loop at once.
    Stop();
    m_bStopping = false;
    m_nListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    m_nWakeFd = platform::OpenEventWake();
    int nOn = 1;
    // Lets a restart bind a port whose old connections still linger in TIME_WAIT. A failed socket
    // call is not caught here but in the combined check below, where this call has merely failed
    // on -1.
    setsockopt(m_nListenFd, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof(nOn));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(wPort);
    socklen_t nLength = sizeof(address);
    // The conditions run left to right and stop at the first failure, so bind never sees a bad
    // descriptor. getsockname comes last and writes the bound address back: with wPort 0 the
    // system might pick 40123, and that is what m_wPort then holds.
    if (m_nListenFd < 0 || m_nWakeFd < 0 ||
        bind(m_nListenFd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        listen(m_nListenFd, 8) != 0 ||
        getsockname(m_nListenFd, reinterpret_cast<sockaddr *>(&address), &nLength) != 0) {
        Stop();
        return false;
    }
    m_wPort = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { RunAcceptThread(); });
    return true;
}

void CServerStandin::Stop()
{
    // The flag must be set before the wake is signalled. The other way round, the thread could
    // drain the wake, still read false and go back into a poll without a timeout, and the join
    // below would hang. As it joins, Stop must not be called from the accept thread itself, for
    // instance from a posted action.
    m_bStopping = true;
    if (m_nWakeFd >= 0)
        platform::SignalEventWake(m_nWakeFd);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // With the accept thread gone no new session can appear, so this gathers closed, kept and
    // current ones completely. They are closed after m_lock is released, because a worker inside
    // OnNetMessage needs that lock to finish.
    std::vector<std::shared_ptr<Session>> sessions;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        sessions.swap(m_closed);
        sessions.insert(sessions.end(), m_kept.begin(), m_kept.end());
        m_kept.clear();
        if (m_pSession)
            sessions.push_back(std::move(m_pSession));
        // Actions not yet run are dropped; they were meant for connections that are closed here
        // anyway.
        m_actions.clear();
    }
    for (auto &session : sessions)
        session->pSocket->Close();
    // The accept thread polled both descriptors, so they are closed only after its join.
    ZelCloseSocket(m_nListenFd);
    ZelCloseSocket(m_nWakeFd);
}

void CServerStandin::SetReply(uint32_t dwCode, CStandinReply reply)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_replies[dwCode] = std::move(reply);
}

void CServerStandin::SetDefaultReply(CStandinReply reply)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_defaultReply = std::move(reply);
}

void CServerStandin::SetRequestHandler(RequestHandler handler)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_handler = std::move(handler);
}

void CServerStandin::SetReplyFault(uint32_t dwCode, CStandinFault eFault)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Holds one fault per code: setting another before it is used replaces it. Answer takes it out
    // again, and only for codes that reach the handler.
    m_faults[dwCode] = eFault;
}

void CServerStandin::SetLossHandler(LossHandler handler)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_lossHandler = std::move(handler);
}

size_t CServerStandin::GetSessionNumber() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pSession ? m_pSession->nNumber : 0;
}

void CServerStandin::SetKeepEarlierSessions(bool bKeep)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bKeepSessions = bKeep;
}

bool CServerStandin::PushTo(size_t nSession, const CStandinReply &push)
{
    // The channel id 0 is ignored as long as nSession is not 0; session numbers start at 1.
    auto session = FindSession(0, nSession);
    if (!session)
        return false;
    // Raised before use, so the first push has id 1. The counter is shared by all sessions, so a
    // single client can see gaps: pushes to sessions 1, 2, 1 carry ids 1, 2, 3.
    return SendMessage(*session, push, kZelFrameTypeMessage, ++m_nPushId);
}

bool CServerStandin::WaitForSessions(size_t n, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // Returns at once if the count is already reached and false on timeout. Clients that connected
    // but failed to greet are not in m_nSessions.
    return m_changed.wait_for(lock, timeout, [&] { return m_nSessions >= n; });
}

std::vector<uint8_t> CServerStandin::GetGreeting() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_greeting;
}

bool CServerStandin::WaitForRequests(size_t n, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // Compares with the current length of the list, so after ClearRequests n counts from zero
    // again.
    return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= n; });
}

std::vector<CStandinRequest> CServerStandin::GetRequests() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

void CServerStandin::ClearRequests()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_requests.clear();
}

bool CServerStandin::WaitForLoss(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // AcceptOne sets the count back to 0, so a loss of an earlier connection does not satisfy a
    // wait on the new one.
    return m_changed.wait_for(lock, timeout, [&] { return m_nLosses > 0; });
}

std::shared_ptr<CServerStandin::Session> CServerStandin::GetSession() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pSession;
}

bool CServerStandin::Push(const CStandinReply &push)
{
    auto session = GetSession();
    if (!session)
        return false;
    return SendMessage(*session, push, kZelFrameTypeMessage, ++m_nPushId);
}

// Building and sending share one hold of sendLock, since building draws from the session's
// counters; releasing it in between would let another thread's frames overtake these. Only pushes
// sent without a short write raise nPushesSent, replies never do.
bool CServerStandin::SendMessage(Session &session, const CStandinReply &reply, uint32_t dwType, uint32_t dwMessageId)
{
    std::lock_guard<std::mutex> guard(session.sendLock);
    auto frames = BuildStandinFrames(m_params, reply, dwType, dwMessageId, session.counters);
    const bool bSent = SendFramesLocked(session, frames, reply.eFault == CStandinFault::ByteByByte);
    if (bSent && dwType == kZelFrameTypeMessage)
        ++session.nPushesSent;
    return bSent;
}

size_t CServerStandin::GetPushesSent(size_t nSession) const
{
    auto session = FindSession(0, nSession);
    return session ? session->nPushesSent.load() : 0;
}

size_t CServerStandin::GetRequestsListed(size_t nSession) const
{
    auto session = FindSession(0, nSession);
    return session ? session->nRequestsListed.load() : 0;
}

bool CServerStandin::SendRaw(const std::vector<uint8_t> &bytes, bool bByteByByte)
{
    auto session = GetSession();
    // The bytes go out as one frame, without drawing counters and without counting as a push.
    return session && SendFrames(*session, {bytes}, bByteByByte);
}

bool CServerStandin::SendFrames(Session &session, const std::vector<std::vector<uint8_t>> &frames, bool bByteByByte)
{
    std::lock_guard<std::mutex> guard(session.sendLock);
    return SendFramesLocked(session, frames, bByteByByte);
}

// The caller must hold sendLock. It is not taken here because SendMessage already has it and
// std::mutex cannot be locked twice by one thread. The first short send ends the loop, so later
// frames are not attempted.
bool CServerStandin::SendFramesLocked(Session &session, const std::vector<std::vector<uint8_t>> &frames,
                                      bool bByteByByte)
{
    for (const auto &frame : frames) {
        if (!bByteByByte) {
            if (session.pSocket->SendAll(frame) != frame.size())
                return false;
            continue;
        }
        // One send call per byte: a frame of 3 bytes makes three calls, which makes the client put
        // it together from pieces.
        for (uint8_t byte : frame) {
            if (session.pSocket->SendAll({&byte, 1}) != 1)
                return false;
        }
    }
    return true;
}

// Takes the whole list under m_lock and sends afterwards without it. Without a current session the
// replies taken are discarded and the result is 0; otherwise the result is the number taken,
// whether or not each send succeeded.
size_t CServerStandin::ReleaseLateReplies()
{
    std::vector<LateReply> late;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        late.swap(m_late);
    }
    auto session = GetSession();
    if (!session)
        return 0;
    for (const auto &held : late)
        SendMessage(*session, held.reply, kZelFrameTypeReply, held.dwMessageId);
    return late.size();
}

void CServerStandin::CloseConnection()
{
    CloseSession(false);
}

void CServerStandin::ResetConnection()
{
    CloseSession(true);
}

// A reset needs the descriptor closed with a zero linger time, which only
// Close does; the worker answering a request must not close its own channel,
// so scripted resets come here through the accept thread.
void CServerStandin::CloseSession(bool bReset)
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        session = m_pSession;
    }
    if (!session)
        return;
    int fd = session->pSocket->GetSocket();
    if (!bReset) {
        // Ends only the sending direction: the client reads what is queued and then the end of the
        // stream, while its own data can still arrive here.
        shutdown(fd, SHUT_WR);
        return;
    }
    // The fields are l_onoff and l_linger: lingering on with zero seconds makes the close drop
    // unsent data and send RST instead of FIN.
    linger noLinger{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &noLinger, sizeof(noLinger));
    session->pSocket->Close();
}

void CServerStandin::PostAction(std::function<void()> action)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Queued before the wake is signalled, so the woken thread is sure to find it. The reverse
        // order could spend the wake on an empty queue and leave the action waiting for the next
        // one.
        m_actions.push_back(std::move(action));
    }
    platform::SignalEventWake(m_nWakeFd);
}

void CServerStandin::RunAcceptThread()
{
    while (!m_bStopping.load()) {
        // Built anew each round with revents 0, so after an EINTR neither branch below is taken
        // and the loop simply polls again.
        pollfd entries[2] = {{m_nListenFd, POLLIN, 0}, {m_nWakeFd, POLLIN, 0}};
        if (poll(entries, 2, -1) < 0 && errno != EINTR)
            return;
        if (entries[1].revents != 0) {
            // Drained before the actions run: a signal that arrives while they run stays pending
            // and wakes the next poll. Draining afterwards could swallow it.
            platform::DrainEventWake(m_nWakeFd);
            RunActions();
        }
        // Checked again because the wake may have come from Stop, after which a client still in
        // the queue must not be taken.
        if (entries[0].revents != 0 && !m_bStopping.load())
            AcceptOne();
    }
}

void CServerStandin::RunActions()
{
    // Swapped out so the actions run without m_lock; CloseSession takes that lock itself and would
    // deadlock otherwise.
    std::deque<std::function<void()>> actions;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        actions.swap(m_actions);
    }
    for (auto &action : actions)
        action();
}

// One client at a time: a new one replaces the current connection, unless
// earlier sessions are kept, when it only becomes the current one.
void CServerStandin::AcceptOne()
{
    int fd = accept4(m_nListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    int nOn = 1;
    // Keeps the system from holding back small writes to merge them, which matters most for
    // sending byte by byte.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nOn, sizeof(nOn));
    auto session = std::make_shared<Session>();
    session->pSocket = std::make_unique<ZelSocket>(m_params);
    std::shared_ptr<Session> previous;
    bool bKeep = false;
    {
        // The session becomes current before Attach, so a message delivered early is already found
        // by FindSession. pSocket has to be set by then, as FindSession reads it. The number
        // counts accepted clients, not greeted ones: if the first never greets, the second has
        // number 2 while m_nSessions is 1.
        std::lock_guard<std::mutex> guard(m_lock);
        session->nNumber = ++m_nAccepted;
        previous = std::exchange(m_pSession, session);
        bKeep = m_bKeepSessions;
        m_nLosses = 0;
        m_late.clear();
        m_lateTillNext.clear();
    }
    // Closed outside m_lock, for the same reason as in Stop. FindSession searches m_kept but not
    // m_closed, so whatever a replaced connection still delivers is ignored, while a kept one goes
    // on being answered.
    if (previous) {
        if (!bKeep)
            previous->pSocket->Close();
        std::lock_guard<std::mutex> guard(m_lock);
        (bKeep ? m_kept : m_closed).push_back(std::move(previous));
    }
    ZelStartOptions options;
    options.eMode = ZelSocketMode::Server;
    options.serverWait = kGreetingWait;
    bool bStarted = session->pSocket->Attach(fd, this, options);
    std::lock_guard<std::mutex> guard(m_lock);
    // After a failed greeting there is no current session: the previous one is not put back,
    // though a kept one can still be reached by its number.
    if (!bStarted) {
        if (m_pSession == session)
            m_pSession.reset();
        return;
    }
    m_greeting = session->pSocket->GetGreeting();
    ++m_nSessions;
    m_changed.notify_all();
}

// Returns a shared pointer, so the session outlives the lock even if AcceptOne replaces it
// meanwhile. The current session is tried before the kept ones, and the null check covers the time
// when there is none.
std::shared_ptr<CServerStandin::Session> CServerStandin::FindSession(uint32_t dwChannelId, size_t nNumber) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto matches = [&](const std::shared_ptr<Session> &session) {
        return session && (nNumber != 0 ? session->nNumber == nNumber
                                        : session->pSocket->GetChannelId() == dwChannelId);
    };
    if (matches(m_pSession))
        return m_pSession;
    for (const auto &kept : m_kept)
        if (matches(kept))
            return kept;
    return nullptr;
}

void CServerStandin::OnNetMessage(ZelNetMessage &&message)
{
    auto session = FindSession(message.header.dwChannelId, 0);
    if (!session)
        return;
    // Message id 0 is the channel's loss report, not a request. Only the current session's loss
    // raises m_nLosses, but the handler hears of kept ones too. It is called without m_lock but
    // with the order lock held, so it must not call LockOrder itself.
    if (message.header.dwMessageId == 0) {
        LossHandler onLoss;
        const size_t nSession = session->nNumber;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (session == m_pSession)
                ++m_nLosses;
            m_changed.notify_all();
            onLoss = m_lossHandler;
        }
        if (onLoss) {
            auto order = LockOrder();
            onLoss(nSession);
        }
        return;
    }
    CStandinRequest request;
    request.nSession = session->nNumber;
    request.dwCode = message.body.header.GetCode();
    request.dwMessageId = message.header.dwMessageId;
    request.bReplyWanted = message.header.dwReplyWanted != 0;
    request.dwChannelId = message.header.dwChannelId;
    request.data = std::move(message.body.data);
    // Counted once answered (or held back), so a test that saw the request
    // knows its answer is on the wire before anything the test sends next.
    Answer(*session, request);
    std::lock_guard<std::mutex> guard(m_lock);
    m_requests.push_back(std::move(request));
    ++session->nRequestsListed;
    m_changed.notify_all();
}

// A SetReply entry wins over the handler, and the default reply serves only when there is neither.
// With an entry for code 100 and a handler set, 100 gets its entry and 200 goes to the handler.
// The handler is copied so that it runs without m_lock and may call the setters.
void CServerStandin::Answer(Session &session, const CStandinRequest &request)
{
    CStandinReply reply;
    RequestHandler handler;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_replies.find(request.dwCode);
        reply = it != m_replies.end() ? it->second : m_defaultReply;
        if (it == m_replies.end())
            handler = m_handler;
    }
    if (!handler) {
        AnswerWith(session, request, reply);
        return;
    }
    // Held to the end of the method, so the reply and all its pushes leave before another ordered
    // sender gets its turn.
    auto order = LockOrder();
    CStandinHandled handled = handler(request);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Used up by this one request, even when the handler gives no reply for it to spoil.
        auto fault = m_faults.find(request.dwCode);
        if (fault != m_faults.end()) {
            handled.reply.eFault = fault->second;
            m_faults.erase(fault);
        }
    }
    if (handled.bReply)
        AnswerWith(session, request, handled.reply);
    for (const CStandinReply &push : handled.pushes)
        SendMessage(session, push, kZelFrameTypeMessage, ++m_nPushId);
    for (const auto &[nSession, push] : handled.pushesToOthers)
        PushTo(nSession, push);
}

void CServerStandin::AnswerWith(Session &session, const CStandinRequest &request, const CStandinReply &reply)
{
    // Comes before the fault is looked at, so a request that is itself met with silence still
    // releases earlier replies. Say request 7 was held by LateTillNext: when 8 arrives, the reply
    // to 7 goes out first, then that to 8.
    if (request.bReplyWanted)
        SendRepliesHeldTillNext(session);
    // Stands before the bReplyWanted check, so a connection can be cut by a request that wants no
    // reply. The remaining faults go on below.
    switch (reply.eFault) {
    case CStandinFault::Silence:
        return;
    case CStandinFault::CloseOrderly:
        PostAction([this] { CloseSession(false); });
        return;
    case CStandinFault::Reset:
        PostAction([this] { CloseSession(true); });
        return;
    default:
        break;
    }
    if (!request.bReplyWanted && !reply.bEvenUnwanted)
        return;
    if (reply.eFault == CStandinFault::Late) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_late.push_back({reply, request.dwMessageId});
        return;
    }
    if (reply.eFault == CStandinFault::LateTillNext) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lateTillNext.push_back({session.nNumber, {reply, request.dwMessageId}});
        return;
    }
    SendMessage(session, reply, kZelFrameTypeReply, request.dwMessageId);
}

// Picks out this session's entries in the order they were held and leaves those of other sessions.
// erase returns the next entry, so the iterator moves on only for entries that stay. The sending
// waits until m_lock is released.
void CServerStandin::SendRepliesHeldTillNext(Session &session)
{
    std::vector<LateReply> due;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto held = m_lateTillNext.begin();
        while (held != m_lateTillNext.end()) {
            if (held->first != session.nNumber) {
                ++held;
                continue;
            }
            due.push_back(std::move(held->second));
            held = m_lateTillNext.erase(held);
        }
    }
    for (const LateReply &late : due)
        SendMessage(session, late.reply, kZelFrameTypeReply, late.dwMessageId);
}
