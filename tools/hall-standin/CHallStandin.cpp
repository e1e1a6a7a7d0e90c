/*
 * Plays the hall's end of a socket link. The reader thread accepts one client at a time, splits
 * its bytes into frames and passes them to HandleFrame, which records each message that is not a
 * reply, replies to sends and then sends the scripted answer; other threads may send through the
 * same WriteFrame. m_lock guards the record, the scripted data and the published descriptor,
 * m_writeLock guards writing and closing. Where both are held, m_writeLock is taken first, so
 * nothing may call WriteFrame while holding m_lock.
 */
#include "tools/hall-standin/CHallStandin.h"

#include "tools/hall-standin/HallPayloadBuilder.h"
#include "platform/EventWake.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr uint32_t kWmCopyData = 0x004A;
constexpr size_t kReadChunkBytes = 16 * 1024;

}  // namespace

CHallStandin::CHallStandin(uint32_t dwHallWindow) : m_dwHallWindow(dwHallWindow) {}

CHallStandin::~CHallStandin()
{
    Stop();
}

bool CHallStandin::Start(const std::string &strSocketPath)
{
    Stop();
    m_fdListen = platform::ListenHallLink(strSocketPath);
    if (m_fdListen < 0)
        return false;
    m_fdWake = platform::OpenEventWake();
    // Set once listening has worked, so after a failed Start there is no path for Stop to unlink.
    m_strPath = strSocketPath;
    m_bStop.store(false);
    m_thread = std::thread(&CHallStandin::RunAcceptAndRead, this);
    return true;
}

void CHallStandin::Stop()
{
    // The thread polls both descriptors, so it must have ended before they are closed.
    if (m_thread.joinable()) {
        m_bStop.store(true);
        platform::SignalEventWake(m_fdWake);
        m_thread.join();
    }
    for (int *pfd : { &m_fdListen, &m_fdWake }) {
        if (*pfd >= 0)
            close(*pfd);
        *pfd = -1;
    }
    if (!m_strPath.empty())
        unlink(m_strPath.c_str());
    m_strPath.clear();
}

void CHallStandin::SetSnapshot(std::vector<uint8_t> plain)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_snapshot = std::move(plain);
}

void CHallStandin::SetUserDetails(int32_t nUserId, const UserRecord &record)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_details[nUserId] = record;
}

void CHallStandin::SetSign(int32_t nUserId, const std::string &strSign, SignMode eMode)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_nSignUserId = nUserId;
    m_strSign = strSign;
    m_eSignMode = eMode;
}

int CHallStandin::GetClient() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_fdClient;
}

size_t CHallStandin::ReleaseLateSigns()
{
    std::deque<platform::HallLinkFrame> late;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Taken out under the lock and written without it, because WriteFrame locks m_lock again
        // through GetClient and the mutex is not recursive. A frame that cannot be written is
        // dropped and not counted.
        late.swap(m_lateSigns);
    }
    size_t nSent = 0;
    for (const auto &frame : late)
        nSent += WriteFrame(frame) ? 1 : 0;
    return nSent;
}

// Writing under the lock also keeps frames from different threads from mixing their bytes in the
// stream.
bool CHallStandin::WriteFrame(const platform::HallLinkFrame &frame)
{
    // The client's socket is closed only under the write lock, after it was
    // unpublished, so the descriptor read here stays valid while we write.
    std::lock_guard<std::mutex> lock(m_writeLock);
    int fd = GetClient();
    return fd >= 0 && platform::WriteHallLinkBytes(fd, platform::EncodeHallLinkFrame(frame));
}

// True means that the bytes were written, not that the program answered: HandleFrame drops its
// replies.
bool CHallStandin::SendCopyData(uint32_t dwTarget, uint32_t dwData, std::span<const uint8_t> plain, bool bEncrypt)
{
    platform::HallLinkFrame frame;
    frame.eKind = platform::HallLinkKind::Send;
    frame.dwSeq = m_dwNextSeq.fetch_add(1);
    frame.dwTarget = dwTarget;
    frame.dwMessage = kWmCopyData;
    frame.dwWParam = m_dwHallWindow;
    frame.dwData = dwData;
    frame.bytes = bEncrypt ? EncryptForProgram(plain) : std::vector<uint8_t>(plain.begin(), plain.end());
    return WriteFrame(frame);
}

bool CHallStandin::WaitForClient(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] { return m_fdClient >= 0; });
}

bool CHallStandin::WaitForClientGone(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // Without m_bClientEverSeen a wait begun before the first client would succeed at once.
    return m_changed.wait_for(lock, timeout, [&] { return m_bClientEverSeen && m_fdClient < 0; });
}

bool CHallStandin::WaitForMessages(uint32_t dwMessage, size_t n, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] {
        // Counts from the start of the record, so earlier messages count too: with two already
        // there, n = 3 waits for one more.
        size_t nSeen = 0;
        for (const auto &frame : m_received)
            nSeen += frame.dwMessage == dwMessage ? 1 : 0;
        return nSeen >= n;
    });
}

std::vector<platform::HallLinkFrame> CHallStandin::GetReceived(uint32_t dwMessage) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<platform::HallLinkFrame> frames;
    for (const auto &frame : m_received) {
        if (frame.dwMessage == dwMessage)
            frames.push_back(frame);
    }
    return frames;
}

std::vector<platform::HallLinkFrame> CHallStandin::GetReceivedFrom(size_t nFirst) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (nFirst >= m_received.size())
        return {};
    return std::vector<platform::HallLinkFrame>(m_received.begin() + std::ptrdiff_t(nFirst), m_received.end());
}

void CHallStandin::DisconnectClient()
{
    std::lock_guard<std::mutex> lock(m_writeLock);
    int fd = GetClient();
    // The socket is shut down but not closed here: the reader thread's recv then comes to the end,
    // and that thread closes the descriptor itself.
    if (fd >= 0)
        shutdown(fd, SHUT_RDWR);
}

void CHallStandin::RunAcceptAndRead()
{
    while (!m_bStop.load()) {
        pollfd fds[2] = { { m_fdListen, POLLIN, 0 }, { m_fdWake, POLLIN, 0 } };
        // An interrupted poll leaves revents at 0, so the checks below fall through to another
        // round.
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        int fd = platform::AcceptHallLink(m_fdListen);
        if (fd < 0)
            continue;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_fdClient = fd;
            m_bClientEverSeen = true;
        }
        m_changed.notify_all();
        // Blocks until this client is done with; a further one waits in the listen queue
        // meanwhile.
        ServeClient(fd);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_fdClient = -1;
        }
        {
            // Unpublished first, then closed once a running write has let go of the lock;
            // otherwise that write could hit a descriptor number already reused.
            std::lock_guard<std::mutex> lock(m_writeLock);
            close(fd);
        }
        m_changed.notify_all();
    }
}

void CHallStandin::ServeClient(int fd)
{
    platform::HallLinkFrameReader reader;
    while (!m_bStop.load()) {
        pollfd fds[2] = { { fd, POLLIN, 0 }, { m_fdWake, POLLIN, 0 } };
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents != 0)
            return;
        // Hang-up and error bits pass too, so that recv reports the end.
        if (fds[0].revents == 0)
            continue;
        uint8_t chunk[kReadChunkBytes];
        ssize_t n = recv(fd, chunk, sizeof(chunk), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        reader.Append(std::span<const uint8_t>(chunk, size_t(n)));
        platform::HallLinkFrame frame;
        // One chunk may hold several frames or a part of one; the frames that are whole are
        // handled before a broken stream ends the client.
        while (reader.Next(frame))
            HandleFrame(frame);
        if (reader.IsBroken())
            return;
    }
}

void CHallStandin::HandleFrame(const platform::HallLinkFrame &frame)
{
    if (frame.eKind == platform::HallLinkKind::Reply)
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Recorded before the reply goes out, so once the program has its reply, GetReceived
        // already shows the message.
        m_received.push_back(frame);
    }
    m_changed.notify_all();
    if (frame.eKind == platform::HallLinkKind::Send && m_bReplyToSends.load()) {
        platform::HallLinkFrame reply;
        reply.eKind = platform::HallLinkKind::Reply;
        reply.dwSeq = frame.dwSeq;
        reply.dwLParam = 1;
        WriteFrame(reply);
    }
    if (frame.dwMessage == WM_HALL_GAMEWINDOW) {
        m_dwGameWindow.store(frame.dwWParam);
        std::vector<uint8_t> snapshot;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // A copy, as SendCopyData must run without m_lock.
            snapshot = m_snapshot;
        }
        if (!snapshot.empty())
            SendCopyData(frame.dwWParam, kHallTableSnapshot, snapshot);
    } else if (frame.dwMessage == WM_HALL_SHOWUSER) {
        std::optional<UserRecord> record;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto it = m_details.find(int32_t(frame.dwLParam));
            if (it != m_details.end())
                record = it->second;
        }
        if (record)
            SendCopyData(frame.dwWParam, kHallUserDetails, RecordBytes(*record));
    } else if (frame.dwMessage == WM_HALL_SIGNREQUEST) {
        AnswerSignRequest(frame);
    }
}

void CHallStandin::AnswerSignRequest(const platform::HallLinkFrame &frame)
{
    HallSignAnswer answer {};
    SignMode eMode;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        eMode = m_eSignMode;
        // The id given to SetSign goes out, whatever the request holds.
        answer.nUserId = m_nSignUserId;
        // A longer sign is cut to the field; a shorter one keeps the zeros behind it.
        std::memcpy(answer.szSign, m_strSign.data(), std::min(m_strSign.size(), sizeof(answer.szSign)));
    }
    if (eMode == SignMode::Silent)
        return;
    answer.dwRequestNo = frame.dwLParam;
    platform::HallLinkFrame reply;
    reply.eKind = platform::HallLinkKind::Send;
    // The number is taken now, so a held answer can go out after frames with higher numbers.
    reply.dwSeq = m_dwNextSeq.fetch_add(1);
    reply.dwTarget = frame.dwWParam;
    reply.dwMessage = kWmCopyData;
    reply.dwWParam = m_dwHallWindow;
    reply.dwData = kHallSignAnswer;
    reply.bytes = EncryptForProgram(RecordBytes(answer));
    if (eMode == SignMode::Late) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lateSigns.push_back(std::move(reply));
        return;
    }
    WriteFrame(reply);
}
