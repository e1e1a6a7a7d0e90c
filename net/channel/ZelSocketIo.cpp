/*
 * Resolves, connects, sends on and probes sockets through plain file descriptors, keeping no state
 * but a process-wide id counter. A client's path runs from a resolved address and a new
 * non-blocking socket to the connect, which sleeps in the sliced wait and then reads the socket's
 * error. Sending has its own wait, which a stop descriptor can end early. Failures come back as
 * results or short counts, and the descriptor stays open until the caller closes it.
 */
#include "net/channel/ZelSocketIo.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/WaitPump.h"

bool ZelResolveAddress(const std::string &strHost, uint16_t wPort, sockaddr_in &address)
{
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(wPort);
    if (strHost.empty()) {
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    // A name of 31 characters passes and one of 32 fails, before any lookup.
    if (strHost.size() > kZelMaxHostChars)
        return false;
    if (inet_pton(AF_INET, strHost.c_str(), &address.sin_addr) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *pResult = nullptr;
    if (getaddrinfo(strHost.c_str(), nullptr, &hints, &pResult) != 0 || pResult == nullptr)
        return false;
    // The AF_INET hint makes this cast valid. Only the first result's address is copied, so the
    // port set above stays.
    address.sin_addr = reinterpret_cast<const sockaddr_in *>(pResult->ai_addr)->sin_addr;
    freeaddrinfo(pResult);
    return true;
}

int ZelCreateTcpSocket()
{
    return socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
}

ZelWaitResult ZelWaitForSocket(int fd, short nEvents, ZelDeadline deadline, const std::atomic<bool> *pAbort)
{
    for (;;) {
        if (pAbort != nullptr && pAbort->load())
            return ZelWaitResult::Aborted;
        auto now = ZelClock::now();
        if (now >= deadline)
            return ZelWaitResult::TimedOut;
        // Rounding up keeps a remainder of 0.4 ms at 1 ms; rounded down to 0, poll would return at
        // once and the loop would spin until the deadline.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        pollfd entry{fd, nEvents, 0};
        int n = poll(&entry, 1, static_cast<int>(std::min<int64_t>(left, kZelWaitSliceMs)));
        if (n < 0 && errno != EINTR)
            return ZelWaitResult::Failed;
        // poll also returns for errors and hang-ups that were not asked for, so Ready does not
        // prove success.
        if (n > 0)
            return ZelWaitResult::Ready;
        platform::RunWaitPump();
    }
}

bool ZelConnectSocket(int fd, const sockaddr_in &address, ZelDeadline deadline, const std::atomic<bool> *pAbort)
{
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0)
        return true;
    // An interrupted connect goes on in the background, so it is awaited like one in progress.
    if (errno != EINPROGRESS && errno != EINTR)
        return false;
    if (ZelWaitForSocket(fd, POLLOUT, deadline, pAbort) != ZelWaitResult::Ready)
        return false;
    int nError = 0;
    socklen_t nLength = sizeof(nError);
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &nError, &nLength) == 0 && nError == 0;
}

namespace {

// False when the wait ended for any reason but writability.
bool WaitWritable(int fd, int nStopFd)
{
    pollfd entries[2] = {{fd, POLLOUT, 0}, {nStopFd, POLLIN, 0}};
    int nCount = nStopFd >= 0 ? 2 : 1;
    for (;;) {
        int n = poll(entries, nCount, kZelSendWaitMs);
        if (n < 0 && errno == EINTR)
            continue;
        // A readable stop descriptor wins even when the socket is writable too.
        if (n <= 0 || (nCount == 2 && entries[1].revents != 0))
            return false;
        return (entries[0].revents & POLLOUT) != 0;
    }
}

}  // namespace

size_t ZelSendAll(int fd, std::span<const uint8_t> bytes, int nStopFd)
{
    size_t nSent = 0;
    while (fd >= 0 && nSent < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + nSent, bytes.size() - nSent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            nSent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A time-out, stop or other error ends the loop, and the caller sees a count below
        // bytes.size().
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitWritable(fd, nStopFd))
            continue;
        break;
    }
    return nSent;
}

bool ZelIsSocketAlive(int fd)
{
    if (fd < 0)
        return false;
    tcp_info info{};
    socklen_t nLength = sizeof(info);
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &nLength) == 0)
        return info.tcpi_state == TCP_ESTABLISHED || info.tcpi_state == TCP_CLOSE_WAIT;
    // A stream of another family (a Unix-domain pair handed to Attach) has no
    // TCP state: it counts while it has a peer.
    sockaddr_storage peer{};
    socklen_t nPeerLength = sizeof(peer);
    // errno is still the one getsockopt set, as nothing between calls the system.
    return errno == EOPNOTSUPP && getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &nPeerLength) == 0;
}

uint32_t ZelNextChannelId()
{
    static std::atomic<uint32_t> s_nLastId{0};
    // fetch_add returns the old value, so the first caller gets 0 + 1 = 1, and concurrent callers
    // get different ids.
    return s_nLastId.fetch_add(1) + 1;
}

void ZelCloseSocket(int &fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}
