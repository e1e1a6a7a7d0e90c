#include "net/channel/ZelSocket.h"

#include "net/channel/ZelCpu.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "net/channel/ZelByteReader.h"
#include "net/channel/ZelConnection.h"
#include "net/channel/ZelLog.h"
#include "platform/EventWake.h"
#include "platform/WaitPump.h"

namespace {

// Received bytes are read in blocks of this size until the socket would block.
constexpr size_t kReceiveBlockBytes = 4096;
// Close waits this long for requests in flight, checking every 10 ms.
constexpr auto kInFlightWait = std::chrono::milliseconds(3000);

// The worker's epoll set: the stop latch, the backlog's wake-up, the
// hand-back timer, the socket.
constexpr int kWorkerEvents = 4;
// A requester that has read for itself hands the socket back to the worker
// this long after its last wait ended. Requests in a row then cost no change
// of the worker's set each; a push that comes between them reaches the
// owner at most this much later (the frame timer ticks every 10 ms).
constexpr auto kHandBackDelay = std::chrono::milliseconds(2);
// While requests follow each other the timer is pushed this far ahead
// whenever it is about to run out, so that it never wakes the worker on
// the requester's processor in the middle of a request (a request in a
// few hundred paid for that, and it set the requests' tail), and a
// request pays for moving the timer only that rarely. After the last of
// them the socket goes back within this time, still inside a frame.
constexpr auto kHandBackLease = std::chrono::milliseconds(8);

// A peer nearby answers within microseconds, sooner than a sleeping thread
// wakes on another processor: a requester that may run beside the peer
// looks for its reply this long before it sleeps.
constexpr auto kReplyLookTime = std::chrono::microseconds(50);
// How often a thread asks again whether it may run on several processors.
constexpr auto kAffinityRecheck = std::chrono::seconds(1);

// The answer of ZelCpuMayRunElsewhere, asked at most once a second per
// thread: the question is a system call, and a request should not pay it.
bool MayRunBesideThePeer()
{
    thread_local bool bElsewhere = false;
    thread_local ZelClock::time_point nextCheck;
    const auto now = ZelClock::now();
    if (now >= nextCheck) {
        bElsewhere = ZelCpuMayRunElsewhere();
        nextCheck = now + kAffinityRecheck;
    }
    return bElsewhere;
}

// The socket blocks. Every call on it passes MSG_DONTWAIT but one receive
// that sleeps in place of a poll before it, one system call less: a client's
// requester waiting for its reply (the receive time-out of one wait slice
// bounds it), a server's worker (no time-out: an idle server does not wake).
// Close shuts the reading side to end either wait.
bool SetWaitingReceives(int fd, ZelSocketMode eMode)
{
    const int nFlags = fcntl(fd, F_GETFL);
    if (nFlags < 0 || fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK) != 0)
        return false;
    if (eMode == ZelSocketMode::Server)
        return true;
    timeval slice{};
    slice.tv_usec = kZelWaitSliceMs * 1000;
    return setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof(slice)) == 0;
}

void StartTimer(int nTimerFd, ZelClock::duration wait)
{
    const auto nNs = std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count());
    itimerspec spec{};
    spec.it_value.tv_sec = time_t(nNs / 1000000000);
    spec.it_value.tv_nsec = long(nNs % 1000000000);
    timerfd_settime(nTimerFd, 0, &spec, nullptr);
}

bool AddToEpoll(int nEpollFd, int fd, uint32_t dwEvents)
{
    epoll_event event{};
    event.events = dwEvents;
    event.data.fd = fd;
    return epoll_ctl(nEpollFd, EPOLL_CTL_ADD, fd, &event) == 0;
}

// Milliseconds for poll(), rounded up so a wait never ends before its time.
int ToPollMs(ZelClock::duration wait)
{
    auto nMs = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    return nMs < 0 ? 0 : int(nMs);
}

class ScopedCount {
public:
    explicit ScopedCount(std::atomic<int> &count) : m_count(count) { ++m_count; }
    ~ScopedCount() { --m_count; }
    ScopedCount(const ScopedCount &) = delete;
    ScopedCount &operator=(const ScopedCount &) = delete;

private:
    std::atomic<int> &m_count;
};

}  // namespace

// The requester for the time of its wait: the worker's epoll set leaves the
// socket out, so the reply wakes only the requester. The socket goes back to
// the worker kHandBackDelay after the last claim ended, when the hand-back
// timer finds no newer one.
class ZelSocket::ReaderClaim {
public:
    explicit ReaderClaim(ZelSocket &socket) : m_socket(socket)
    {
        std::lock_guard<std::mutex> arming(m_socket.m_armLock);
        ++m_socket.m_nRequesterReads;
        if (!m_socket.m_bHandBackPending && m_socket.m_nTimerFd >= 0) {
            m_socket.StartHandBackTimer(kHandBackDelay, ZelClock::now());
            m_socket.m_bHandBackPending = true;
        }
        m_socket.UpdateArmingLocked();
    }
    ~ReaderClaim()
    {
        std::lock_guard<std::mutex> arming(m_socket.m_armLock);
        --m_socket.m_nRequesterReads;
        const auto now = ZelClock::now();
        m_socket.m_lastClaimEnd = now;
        if (m_socket.m_bHandBackPending && m_socket.m_handBackDue - now < kHandBackDelay / 2)
            m_socket.StartHandBackTimer(kHandBackLease, now);
    }
    ReaderClaim(const ReaderClaim &) = delete;
    ReaderClaim &operator=(const ReaderClaim &) = delete;

private:
    ZelSocket &m_socket;
};

ZelSocket::ZelSocket(const ZelChannelParams &params, ZelCrcMode eCrc) : m_params(params), m_eCrc(eCrc) {}

ZelSocket::~ZelSocket()
{
    Close();
}

bool ZelSocket::SetTransform(const ZelChannelParams &params)
{
    if (m_fd.load() >= 0 || GetConnection())
        return false;
    m_params = params;
    return true;
}

bool ZelSocket::Connect(const std::string &strHost, uint16_t wPort, IZelMessageSink *pSink,
                        const ZelStartOptions &options)
{
    Close();
    sockaddr_in address{};
    if (!ZelResolveAddress(strHost, wPort, address))
        return false;
    int fd = ZelCreateTcpSocket();
    if (fd < 0)
        return false;
    return Start(fd, pSink, options, &address);
}

bool ZelSocket::Attach(int fd, IZelMessageSink *pSink, const ZelStartOptions &options)
{
    Close();
    if (fd < 0)
        return false;
    return Start(fd, pSink, options, nullptr);
}

// Order: stop latch, channel id, connect, record, greeting, worker; a failing
// step closes the channel again.
bool ZelSocket::Start(int fd, IZelMessageSink *pSink, const ZelStartOptions &options, const sockaddr_in *pAddress)
{
    m_eMode = options.eMode;
    m_pSink = pSink;
    m_bStopping = false;
    m_bReported = false;
    m_nBytesReceived = 0;
    m_pBacklog = std::make_shared<ZelBacklog>(m_nBacklogCap);
    m_fd = fd;
    m_nStopFd = platform::OpenEventWake();
    m_nChannelId = ZelNextChannelId();
    if (m_nStopFd.load() < 0 ||
        (pAddress != nullptr &&
         !ZelConnectSocket(fd, *pAddress, ZelClock::now() + options.connectTimeout, &m_bStopping)) ||
        !SetWaitingReceives(fd, m_eMode)) {
        Close();
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(m_objectLock);
        m_pConnection = std::make_shared<ZelConnection>();
    }
    m_pAssembler = std::make_unique<ZelFrameAssembler>(m_params.nMaxPart, m_params.nMaxMessage);
    m_pGreetingReader = std::make_unique<ZelGreetingReader>();
    if (!OpenWorkerEvents()) {
        Close();
        return false;
    }
    if (m_eMode == ZelSocketMode::Client) {
        auto greeting = ZelBuildGreeting(options.greetingText);
        if (ZelSendAll(fd, greeting, m_nStopFd.load()) != greeting.size()) {
            Close();
            return false;
        }
    }
    m_worker = std::thread([this] { RunWorker(); });
    if (m_eMode == ZelSocketMode::Server && !WaitForGreeting(options.serverWait)) {
        Close();
        return false;
    }
    return true;
}

bool ZelSocket::WaitForGreeting(std::chrono::milliseconds wait)
{
    auto record = GetConnection();
    std::unique_lock<std::mutex> lock(record->lock);
    return record->signal.wait_for(lock, wait,
                                   [&] { return record->bGreetingDone || record->bStopping || record->bLost; }) &&
           record->bGreetingDone;
}

void ZelSocket::Close()
{
    m_bStopping = true;
    if (int nStopFd = m_nStopFd.load(); nStopFd >= 0)
        platform::SignalEventWake(nStopFd);
    // Ends a requester's wait in a receive; nothing goes to the peer.
    if (int fd = m_fd.load(); fd >= 0)
        shutdown(fd, SHUT_RD);
    auto record = GetConnection();
    if (record) {
        std::lock_guard<std::mutex> guard(record->lock);
        record->bStopping = true;
        record->signal.notify_all();
    }
    if (m_worker.joinable())
        m_worker.join();
    {
        // A requester reading for its reply holds the read lock for one
        // pass at most: the stop latch ends its poll, the shut reading side
        // its receive.
        std::lock_guard<ZelReadLock> reading(m_readLock);
        std::lock_guard<std::mutex> arming(m_armLock);
        ZelCloseSocket(m_nEpollFd);
        ZelCloseSocket(m_nTimerFd);
        m_bArmed = false;
        m_bHandBackPending = false;
    }
    {
        // A send in progress holds the send lock; the stop latch above cuts
        // its wait for writability short.
        std::unique_lock<std::mutex> sending;
        if (record) {
            ++record->nClosing;
            sending = std::unique_lock<std::mutex>(record->sendLock);
        }
        int fd = m_fd.exchange(-1);
        ZelCloseSocket(fd);
        int nStopFd = m_nStopFd.exchange(-1);
        ZelCloseSocket(nStopFd);
    }
    m_nChannelId = 0;
    m_nBytesReceived = 0;
    WaitForRequestsInFlight();
    std::lock_guard<std::mutex> guard(m_objectLock);
    m_pConnection.reset();
}

void ZelSocket::WaitForRequestsInFlight()
{
    auto giveUp = ZelClock::now() + kInFlightWait;
    while (m_nInFlight.load() > 0 && ZelClock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::shared_ptr<ZelConnection> ZelSocket::GetConnection() const
{
    std::lock_guard<std::mutex> guard(m_objectLock);
    return m_pConnection;
}

bool ZelSocket::IsConnected() const
{
    return ZelIsSocketAlive(m_fd.load());
}

std::vector<uint8_t> ZelSocket::GetGreeting() const
{
    auto record = GetConnection();
    if (!record)
        return {};
    std::lock_guard<std::mutex> guard(record->lock);
    return record->greeting;
}

// ---- sending ----

bool ZelSocket::SendRequest(const ZelAppHeader &header, std::span<const uint8_t> data, bool bReplyWanted,
                            ZelMessage *pReply, bool *pbTimedOut, std::chrono::milliseconds timeout,
                            uint32_t dwCipherFlags, uint32_t dwCompressFlags)
{
    ScopedCount inFlight(m_nInFlight);
    auto record = GetConnection();
    if (!record || record->nClosing.load() > 0)
        return false;
    if (pbTimedOut != nullptr)
        *pbTimedOut = false;
    ZelChannelParams params = m_params;
    if (dwCipherFlags != 0)
        params.dwCipherFlags = dwCipherFlags;
    if (dwCompressFlags != 0)
        params.dwCompressFlags = dwCompressFlags;
    ZelByteBuffer composed;
    if (!ZelEncodeMessage(params, header, data, composed))
        return false;
    std::optional<ReaderClaim> claim;
    uint32_t dwId = 0;
    if (!SendMessageParts(composed.View(), bReplyWanted, &dwId, bReplyWanted ? &claim : nullptr))
        return false;
    if (!bReplyWanted)
        return true;
    if (WaitForReply(*record, dwId, pReply, timeout))
        return true;
    if (pbTimedOut != nullptr)
        *pbTimedOut = true;
    return false;
}

bool ZelSocket::WaitForReply(ZelConnection &record, uint32_t dwId, ZelMessage *pReply,
                             std::chrono::milliseconds timeout)
{
    auto deadline = ZelClock::now() + timeout;
    // On one processor the peer cannot answer while we look.
    if (MayRunBesideThePeer())
        LookForReply(record, dwId, std::min(deadline, ZelClock::now() + kReplyLookTime));
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(record.lock);
            if (record.bReplyReady && record.dwReplyId == dwId)
                break;
            if (record.bStopping)
                return false;
        }
        auto now = ZelClock::now();
        if (now >= deadline)
            return false;
        auto slice = std::min<ZelClock::duration>(deadline - now, std::chrono::milliseconds(kZelWaitSliceMs));
        if (!ReadForReply(record, dwId, std::chrono::ceil<std::chrono::milliseconds>(slice)))
            platform::RunWaitPump();
    }
    std::lock_guard<std::mutex> guard(record.lock);
    record.bReplyReady = false;
    record.dwReadyId = 0;
    if (pReply != nullptr)
        *pReply = std::move(record.reply);
    record.reply = {};
    return true;
}

// Reads without waiting until the reply is in or the time is up.
void ZelSocket::LookForReply(ZelConnection &record, uint32_t dwId, ZelDeadline until)
{
    std::unique_lock<ZelReadLock> reading(m_readLock, std::try_to_lock);
    if (!reading)
        return;
    while (record.dwReadyId.load(std::memory_order_acquire) != dwId && !m_bReported.load() &&
           !m_pBacklog->IsFull() && ZelClock::now() < until)
        ReceivePass(record, *m_pBacklog);
}

// One wait of at most a slice for the socket (or, while the backlog is full,
// for its drain) and one receive pass. False when the slice passed with
// nothing done, which is when the caller runs its wait pump.
bool ZelSocket::ReadForReply(ZelConnection &record, uint32_t dwId, std::chrono::milliseconds slice)
{
    std::unique_lock<ZelReadLock> reading(m_readLock, std::defer_lock);
    // The worker may be in a pass, which may bring the reply.
    if (!reading.try_lock_for(slice))
        return false;
    if (m_bStopping.load() || record.dwReadyId.load(std::memory_order_acquire) == dwId)
        return true;
    // After a reported loss only the stop latch can end the wait early.
    const bool bLost = m_bReported.load();
    const bool bHeld = !bLost && m_pBacklog->IsFull();
    // A whole slice is a client socket's receive time-out: the receive waits.
    if (m_eMode == ZelSocketMode::Client && !bLost && !bHeld && slice >= std::chrono::milliseconds(kZelWaitSliceMs))
        return ReceivePass(record, *m_pBacklog, true);
    pollfd entries[2] = {{m_nStopFd.load(), POLLIN, 0}, {bHeld ? m_pBacklog->GetWakeFd() : m_fd.load(), POLLIN, 0}};
    int n = poll(entries, bLost ? 1 : 2, ToPollMs(slice));
    if (n <= 0)
        return n < 0 && errno == EINTR;
    if (entries[0].revents != 0)
        return true;
    if (bHeld)
        platform::DrainEventWake(m_pBacklog->GetWakeFd());
    else
        ReceivePass(record, *m_pBacklog);
    return true;
}

bool ZelSocket::SendParts(std::span<const uint8_t> composed, bool bReplyWanted, uint32_t *pdwMessageId)
{
    return SendMessageParts(composed, bReplyWanted, pdwMessageId, nullptr);
}

bool ZelSocket::SendMessageParts(std::span<const uint8_t> composed, bool bReplyWanted, uint32_t *pdwMessageId,
                                 std::optional<ReaderClaim> *pClaim)
{
    auto record = GetConnection();
    // No liveness query here: a connection that has died fails the send
    // itself (reset or closed socket), with the same result, and the query
    // would cost every request a system call.
    if (!record || record->nClosing.load() > 0 || m_fd.load() < 0)
        return false;
    std::lock_guard<std::mutex> sending(record->sendLock);
    uint32_t dwId = record->counters.NextMessageId();
    if (bReplyWanted) {
        // One critical section: a reply stored from here on is either this
        // request's or carries an id the waiter will not take.
        std::lock_guard<std::mutex> guard(record->lock);
        record->bReplyReady = false;
        record->dwReadyId = 0;
        record->reply = {};
        record->ClearExpectation();
        record->dwExpectedId = dwId;
    }
    if (pdwMessageId != nullptr)
        *pdwMessageId = dwId;
    if (m_beforeSend)
        m_beforeSend(dwId);
    // Claimed before the first frame leaves, so that the reply cannot wake
    // the worker first.
    if (pClaim != nullptr)
        pClaim->emplace(*this);
    auto frames = ZelBuildMessageFrames(composed, kZelFrameTypeMessage, dwId, bReplyWanted, record->counters, m_eCrc,
                                        m_params.nMaxPart);
    return !frames.empty() && SendFrames(*record, frames);
}

// A frame that left only in part leaves the peer's stream broken: the channel
// has failed.
bool ZelSocket::SendFrames(ZelConnection &, const std::vector<std::vector<uint8_t>> &frames)
{
    for (const auto &frame : frames) {
        size_t nSent = ZelSendAll(m_fd.load(), frame, m_nStopFd.load());
        if (nSent == frame.size())
            continue;
        if (nSent > 0)
            ReportLoss(kZelCodeFailed);
        return false;
    }
    return true;
}

bool ZelSocket::SendRaw(std::span<const uint8_t> data)
{
    std::vector<uint8_t> block(4 + data.size());
    ZelStoreU32(block.data(), static_cast<uint32_t>(data.size()));
    std::copy(data.begin(), data.end(), block.begin() + 4);
    return SendAll(block) == block.size();
}

size_t ZelSocket::SendAll(std::span<const uint8_t> bytes)
{
    auto record = GetConnection();
    if (!record)
        return 0;
    std::lock_guard<std::mutex> sending(record->sendLock);
    return ZelSendAll(m_fd.load(), bytes, m_nStopFd.load());
}

// ---- worker thread ----

bool ZelSocket::OpenWorkerEvents()
{
    std::lock_guard<std::mutex> arming(m_armLock);
    m_nEpollFd = epoll_create1(EPOLL_CLOEXEC);
    m_nTimerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    m_bHandBackPending = false;
    m_bArmed = m_nEpollFd >= 0 && m_nTimerFd >= 0 && AddToEpoll(m_nEpollFd, m_nStopFd.load(), EPOLLIN) &&
               AddToEpoll(m_nEpollFd, m_nTimerFd, EPOLLIN) &&
               (m_pBacklog->GetWakeFd() < 0 || AddToEpoll(m_nEpollFd, m_pBacklog->GetWakeFd(), EPOLLIN)) &&
               AddToEpoll(m_nEpollFd, m_fd.load(), EPOLLIN);
    return m_bArmed;
}

void ZelSocket::UpdateArming()
{
    std::lock_guard<std::mutex> arming(m_armLock);
    UpdateArmingLocked();
}

// The socket stays in the set with no events while it is left out, so taking
// it back in is one call and the fd is never confused with a reused number.
void ZelSocket::UpdateArmingLocked()
{
    const bool bWanted = m_nEpollFd >= 0 && !m_bReported.load() && m_nRequesterReads == 0 && !m_bHandBackPending &&
                         !m_pBacklog->IsFull();
    if (bWanted == m_bArmed || m_nEpollFd < 0)
        return;
    epoll_event event{};
    event.events = bWanted ? uint32_t(EPOLLIN) : 0;
    event.data.fd = m_fd.load();
    if (epoll_ctl(m_nEpollFd, EPOLL_CTL_MOD, event.data.fd, &event) == 0)
        m_bArmed = bWanted;
}

// Worker: the hand-back timer ran out. A claim that is still open or ended
// less than kHandBackDelay ago keeps the socket for the requesters a while
// longer.
void ZelSocket::OnHandBackTimer()
{
    uint64_t nExpirations = 0;
    [[maybe_unused]] ssize_t n = read(m_nTimerFd, &nExpirations, sizeof(nExpirations));
    std::lock_guard<std::mutex> arming(m_armLock);
    if (!m_bHandBackPending)
        return;
    const auto handBackAt = m_lastClaimEnd + kHandBackDelay;
    const auto now = ZelClock::now();
    if (m_nRequesterReads > 0 || now < handBackAt) {
        StartHandBackTimer(m_nRequesterReads > 0 ? ZelClock::duration(kHandBackDelay) : handBackAt - now, now);
        return;
    }
    m_bHandBackPending = false;
    UpdateArmingLocked();
}

// Under the arming lock.
void ZelSocket::StartHandBackTimer(ZelClock::duration wait, ZelClock::time_point now)
{
    StartTimer(m_nTimerFd, wait);
    m_handBackDue = now + wait;
}

void ZelSocket::RunWorker()
{
    auto record = GetConnection();
    std::shared_ptr<ZelBacklog> pBacklog = m_pBacklog;
    const int nEpollFd = m_nEpollFd;
    const int nTimerFd = m_nTimerFd;
    const int nWakeFd = pBacklog->GetWakeFd();
    while (!m_bStopping.load()) {
        if (m_eMode == ZelSocketMode::Server && ReceiveWaiting(*record, *pBacklog))
            continue;
        epoll_event events[kWorkerEvents];
        int n = epoll_wait(nEpollFd, events, kWorkerEvents, -1);
        if (n < 0 && errno != EINTR)
            break;
        if (m_bStopping.load())
            break;
        for (int i = 0; i < n; ++i) {
            if (events[i].data.fd == nWakeFd)
                platform::DrainEventWake(nWakeFd);
            else if (events[i].data.fd == nTimerFd)
                OnHandBackTimer();
        }
        // Taken: a requester reads for its reply, and the socket is out of
        // the set until it hands it back.
        std::unique_lock<ZelReadLock> reading(m_readLock, std::try_to_lock);
        if (!reading)
            continue;
        ReceivePass(*record, *pBacklog);
        reading.unlock();
        UpdateArming();
    }
}

// Server worker: while the socket is its alone (armed: no requester reads,
// the backlog has room, no loss), it sleeps in the receive rather than in
// epoll_wait and a receive after it. False leaves the wait to epoll_wait.
bool ZelSocket::ReceiveWaiting(ZelConnection &record, const ZelBacklog &backlog)
{
    {
        std::lock_guard<std::mutex> arming(m_armLock);
        if (!m_bArmed)
            return false;
    }
    std::unique_lock<ZelReadLock> reading(m_readLock, std::try_to_lock);
    if (!reading)
        return false;
    ReceivePass(record, backlog, true);
    reading.unlock();
    UpdateArming();
    return true;
}

// Reads and handles block by block until the socket is empty or the backlog
// is full. With bWaitFirst the first receive sleeps until bytes come, for at
// most the socket's receive time-out. False when that wait ran out with
// nothing read. The block read last may complete messages past the cap: the
// backlog stays below the cap plus one block's worth of messages.
bool ZelSocket::ReceivePass(ZelConnection &record, const ZelBacklog &backlog, bool bWaitFirst)
{
    uint8_t block[kReceiveBlockBytes];
    for (int nFlags = bWaitFirst ? 0 : MSG_DONTWAIT;; nFlags = MSG_DONTWAIT) {
        if (m_bReported.load() || m_bStopping.load())
            return true;
        if (backlog.IsFull())
            return true;
        ssize_t n = recv(m_fd.load(), block, sizeof(block), nFlags);
        if (n > 0) {
            m_nBytesReceived += uint64_t(n);
            std::span<const uint8_t> bytes(block, size_t(n));
            if (!OnReceiveData(record, bytes) && !HandleBytes(record, bytes)) {
                ReportLoss(kZelCodeFailed);
                return true;
            }
            // A short block emptied the socket; poll says when more comes,
            // which spares a call that would only say it would block.
            if (size_t(n) < sizeof(block))
                return true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return nFlags == MSG_DONTWAIT;
        // Close shut the reading side under a waiting requester.
        if (n == 0 && m_bStopping.load())
            return true;
        ReportLoss(n == 0 ? kZelCodeClosed : kZelCodeFailed);
        return true;
    }
}

bool ZelSocket::OnReceiveData(ZelConnection &, std::span<const uint8_t>)
{
    return false;
}

bool ZelSocket::HandleBytes(ZelConnection &record, std::span<const uint8_t> bytes)
{
    if (m_eMode == ZelSocketMode::Server && m_pGreetingReader->GetStatus() != ZelGreetingReader::Status::Done) {
        size_t nUsed = 0;
        auto eStatus = m_pGreetingReader->Feed(bytes, &nUsed);
        if (eStatus == ZelGreetingReader::Status::Failed) {
            ZelLog::Log("greeting length error!");
            return false;
        }
        if (eStatus == ZelGreetingReader::Status::Done) {
            std::lock_guard<std::mutex> guard(record.lock);
            record.greeting = m_pGreetingReader->GetText();
            record.bGreetingDone = true;
            record.signal.notify_all();
        }
        bytes = bytes.subspan(nUsed);
    }
    std::vector<ZelReceivedItem> items;
    ZelFrameStatus eStatus = bytes.empty() ? ZelFrameStatus::Ok : m_pAssembler->Feed(bytes, items);
    // Items completed before a bad frame still count, in arrival order.
    for (auto &item : items) {
        if (!HandleItem(record, item))
            return false;
    }
    if (eStatus != ZelFrameStatus::Ok) {
        ZelLog::Log("%s", ZelDescribe(eStatus));
        return false;
    }
    return true;
}

bool ZelSocket::HandleItem(ZelConnection &record, ZelReceivedItem &item)
{
    if (item.eKind == ZelReceivedItem::Kind::ReplyPart)
        return HandleReplyPart(record, item);
    DeliverMessage(item);
    return true;
}

bool ZelSocket::HandleReplyPart(ZelConnection &record, ZelReceivedItem &item)
{
    std::vector<uint8_t> assembled;
    {
        std::lock_guard<std::mutex> guard(record.lock);
        if (record.dwExpectedId == 0) {
            ZelLog::Log("reply without request! id = %u", item.dwMessageId);
            return false;
        }
        if (item.dwMessageId < record.dwExpectedId)
            return true;  // a late reply to an earlier request
        // A newer id fails the pass whether or not parts of the expected
        // reply are in: the peer answered something never asked.
        if (item.dwMessageId == record.dwExpectedId && item.dwPart <= record.nPartsReceived)
            return true;  // a repeated part
        if (item.dwMessageId > record.dwExpectedId || item.dwPart > record.nPartsReceived + 1) {
            ZelLog::Log("reply out of order! id = %u part = %u", item.dwMessageId, item.dwPart);
            record.ClearExpectation();
            return false;
        }
        if (!ZelAppendPart(record.replyAssembly, item.bytes, m_params.nMaxMessage)) {
            ZelLog::Log("%s", ZelDescribe(ZelFrameStatus::MessageTooLarge));
            record.ClearExpectation();
            return false;
        }
        ++record.nPartsReceived;
        if (!item.bLastPart)
            return true;
        assembled = record.replyAssembly;
    }
    DeliverReply(record, item.dwMessageId, std::move(assembled));
    return true;
}

// A reply that does not decode leaves the expectation: its requester times out.
void ZelSocket::DeliverReply(ZelConnection &record, uint32_t dwId, std::vector<uint8_t> assembled)
{
    ZelMessage message;
    if (!ZelDecodeMessage(m_params, assembled, message).IsOk())
        return;
    std::lock_guard<std::mutex> guard(record.lock);
    record.reply = std::move(message);
    record.dwReplyId = dwId;
    record.bReplyReady = true;
    record.dwReadyId.store(dwId, std::memory_order_release);
    if (record.dwExpectedId == dwId)
        record.ClearExpectation();
    record.signal.notify_all();
}

void ZelSocket::DeliverMessage(ZelReceivedItem &item)
{
    ZelNetMessage message;
    if (m_pSink == nullptr || !ZelDecodeMessage(m_params, item.bytes, message.body).IsOk())
        return;
    message.header.dwSocket = static_cast<uint32_t>(m_fd.load());
    message.header.dwMessageId = item.dwMessageId;
    message.header.dwReplyWanted = item.bReplyWanted ? 1 : 0;
    message.header.dwChannelId = m_nChannelId.load();
    message.ticket = ZelBacklogTicket(m_pBacklog, message.body.data.size() + kZelBacklogMessageBytes);
    m_pSink->OnNetMessage(std::move(message));
}

void ZelSocket::ReportLoss(uint32_t dwCode)
{
    if (m_bReported.exchange(true))
        return;
    if (auto record = GetConnection()) {
        std::lock_guard<std::mutex> guard(record->lock);
        record->bLost = true;
        record->signal.notify_all();
    }
    if (m_pSink == nullptr)
        return;
    ZelNetMessage message;
    message.header.dwSocket = static_cast<uint32_t>(m_fd.load());
    message.header.dwChannelId = m_nChannelId.load();
    message.body.header = ZelAppHeader::ForCode(dwCode);
    m_pSink->OnNetMessage(std::move(message));
}
