/*
 * Connects a TCP socket to a target, straight or through a proxy, and runs the proxy's handshake
 * before the caller's own data may flow. A proxy attempt starts the TCP connect first and only
 * then records operation and target, because Close, which the connect path calls, wipes both.
 * RunHandshake waits for the connect, builds the state machine from the recorded values and
 * carries bytes between it and the socket until it reports Done. While m_eOperation is not None,
 * Send and Receive touch nothing; success or Close resets it.
 */
#include "net/channel/CProxySocket.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <thread>

#include "platform/WaitPump.h"

namespace {

// Pending connections a listening socket keeps, as the class library's did.
constexpr int kListenBacklog = 5;

}  // namespace

CProxySocket::~CProxySocket()
{
    Close();
}

void CProxySocket::SetProxyType(CProxyType eType)
{
    m_eType = eType;
}

void CProxySocket::SetProxy(CProxyType eType, const std::string &strHost, uint16_t wPort)
{
    m_eType = eType;
    m_strProxyHost = strHost;
    m_wProxyPort = wPort;
    // Credentials of an earlier proxy must not go to this one; the overload below sets its own
    // after this call.
    m_credentials = {};
}

void CProxySocket::SetProxy(CProxyType eType, const std::string &strHost, uint16_t wPort, const std::string &strUser,
                            const std::string &strPassword)
{
    SetProxy(eType, strHost, wPort);
    m_credentials = {true, strUser, strPassword};
}

void CProxySocket::BeginAttempt()
{
    // Close leaves failure and reply code alone so that both stay readable after Fail; a new
    // attempt has to clear them itself.
    Close();
    m_eFailure = CProxyFailure::None;
    m_nReplyCode = -1;
}

bool CProxySocket::StartConnect(const sockaddr_in &address)
{
    Close();
    m_fd = ZelCreateTcpSocket();
    // EINPROGRESS is the usual answer of a non-blocking connect and counts as started;
    // RunHandshake later learns how it ended.
    if (m_fd >= 0 &&
        (connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0 || errno == EINPROGRESS))
        return true;
    // Closing the socket can change errno, and the caller should see the error of the connect.
    int nError = errno;
    Fail(CProxyFailure::ConnectFailed);
    errno = nError;
    return false;
}

bool CProxySocket::ConnectToProxy()
{
    sockaddr_in proxy{};
    if (!ZelResolveAddress(m_strProxyHost, m_wProxyPort, proxy))
        return Fail(CProxyFailure::ConnectFailed);
    return StartConnect(proxy);
}

bool CProxySocket::ConnectToHost(const std::string &strHost, uint16_t wPort)
{
    BeginAttempt();
    sockaddr_in target{};
    bool bResolved = !strHost.empty() && ZelResolveAddress(strHost, wPort, target);
    if (m_eType == CProxyType::None)
        return bResolved ? StartConnect(target) : Fail(CProxyFailure::ConnectFailed);
    if (bResolved) {
        if (!ConnectToAddress(target))
            return false;
        m_target.strHost = strHost;
        return true;
    }
    // Plain SOCKS4 has no field for a name, so this ends before the proxy is contacted; errno is
    // set after Fail, whose Close could overwrite it.
    if (m_eType == CProxyType::Socks4) {
        Fail(CProxyFailure::NameUnresolved);
        errno = EINVAL;
        return false;
    }
    if (!ConnectToProxy())
        return false;
    m_eOperation = CProxyOperation::Connect;
    m_target = {strHost, 0, wPort};
    return true;
}

bool CProxySocket::ConnectToAddress(const sockaddr_in &target)
{
    BeginAttempt();
    if (m_eType == CProxyType::None)
        return StartConnect(target);
    if (!ConnectToProxy())
        return false;
    m_eOperation = CProxyOperation::Connect;
    m_target = {std::string(), target.sin_addr.s_addr, ntohs(target.sin_port)};
    return true;
}

bool CProxySocket::ListenViaProxy(uint32_t dwAddress)
{
    BeginAttempt();
    if (m_eType == CProxyType::None)
        return Fail(CProxyFailure::UnsupportedType);
    if (!ConnectToProxy())
        return false;
    m_eOperation = CProxyOperation::Bind;
    m_target = {std::string(), dwAddress, 0};
    return true;
}

bool CProxySocket::Listen()
{
    if (m_fd < 0) {
        m_fd = ZelCreateTcpSocket();
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<const sockaddr *>(&local), sizeof(local)) != 0) {
            Close();
            return false;
        }
    }
    return listen(m_fd, kListenBacklog) == 0;
}

bool CProxySocket::Accept(CProxySocket &target)
{
    // Accepting into itself would make Attach close the listening socket.
    if (m_fd < 0 || &target == this)
        return false;
    if (m_eType != CProxyType::None) {
        // Detach runs first and leaves this object without a descriptor, so only target will close
        // it.
        target.Attach(Detach());
        return true;
    }
    int fd = accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return false;
    target.Attach(fd);
    return true;
}

void CProxySocket::Attach(int fd)
{
    Close();
    m_fd = fd;
}

bool CProxySocket::Fail(CProxyFailure eFailure)
{
    // Close resets m_eOperation, so it is read first. While it is None, as when ConnectToHost
    // fails on a name, OnProxyFailed is not called.
    CProxyOperation eOperation = m_eOperation;
    m_eFailure = eFailure;
    Close();
    bool bProxyFault = eFailure != CProxyFailure::TimedOut && eFailure != CProxyFailure::Aborted &&
                       eFailure != CProxyFailure::ConnectFailed;
    if (eOperation != CProxyOperation::None && bProxyFault)
        OnProxyFailed(eOperation);
    return false;
}

bool CProxySocket::WaitForDeadline(ZelDeadline deadline, const std::atomic<bool> *pAbort)
{
    while (ZelClock::now() < deadline) {
        if (pAbort != nullptr && pAbort->load())
            return Fail(CProxyFailure::Aborted);
        // Sleeps the shorter of slice and remaining time; if the deadline passed since the loop
        // test, the negative duration returns at once.
        std::this_thread::sleep_for(std::min<ZelClock::duration>(deadline - ZelClock::now(),
                                                                 std::chrono::milliseconds(kZelWaitSliceMs)));
        platform::RunWaitPump();
    }
    return Fail(CProxyFailure::TimedOut);
}

bool CProxySocket::RunHandshake(ZelDeadline deadline, const std::atomic<bool> *pAbort)
{
    if (m_fd < 0)
        return Fail(CProxyFailure::ConnectFailed);
    auto eWait = ZelWaitForSocket(m_fd, POLLOUT, deadline, pAbort);
    if (eWait == ZelWaitResult::TimedOut || eWait == ZelWaitResult::Aborted)
        return Fail(eWait == ZelWaitResult::TimedOut ? CProxyFailure::TimedOut : CProxyFailure::Aborted);
    // Writable means only that the connect has ended; SO_ERROR tells whether it succeeded (0) or
    // failed.
    int nError = 0;
    socklen_t nLength = sizeof(nError);
    if (eWait != ZelWaitResult::Ready || getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &nError, &nLength) != 0 ||
        nError != 0)
        return Fail(CProxyFailure::ConnectFailed);
    // Without a proxy there is no success notice to wait for.
    if (m_eType == CProxyType::None || m_eOperation == CProxyOperation::None)
        return WaitForDeadline(deadline, pAbort);
    m_pHandshake = std::make_unique<CProxyHandshake>(m_eType, m_eOperation, m_target, m_credentials);
    auto request = m_pHandshake->Start();
    if (request.empty())
        return Fail(m_pHandshake->GetFailure());
    if (!SendWhole(request, deadline, pAbort))
        return false;
    if (!ReadReplies(deadline, pAbort))
        return false;
    // Clearing the operation opens Send and Receive for the tunnel. Close would do that too but
    // would take the socket down.
    m_pHandshake.reset();
    m_eOperation = CProxyOperation::None;
    return true;
}

// Reads only what the current reply still lacks, so the tunnel's first bytes
// stay in the socket.
bool CProxySocket::ReadReplies(ZelDeadline deadline, const std::atomic<bool> *pAbort)
{
    std::vector<uint8_t> block;
    for (;;) {
        size_t nWanted = m_pHandshake->GetWanted();
        auto eWait = ZelWaitForSocket(m_fd, POLLIN, deadline, pAbort);
        if (eWait != ZelWaitResult::Ready)
            return Fail(eWait == ZelWaitResult::Aborted ? CProxyFailure::Aborted : CProxyFailure::TimedOut);
        block.resize(nWanted);
        ssize_t n = recv(m_fd, block.data(), nWanted, 0);
        // Readiness can be gone again by the time recv runs; the wait is repeated against the same
        // deadline.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (n <= 0)
            return Fail(CProxyFailure::Refused);
        std::vector<uint8_t> toSend;
        auto eResult = m_pHandshake->Feed({block.data(), size_t(n)}, toSend);
        // Copied before the result is tested, because Fail destroys the handshake and the code
        // must outlive it.
        m_nReplyCode = m_pHandshake->GetReplyCode();
        if (eResult == CProxyHandshake::Result::Failed)
            return Fail(m_pHandshake->GetFailure());
        if (!toSend.empty() && !SendWhole(toSend, deadline, pAbort))
            return false;
        // Bound is the first of two BIND replies. The loop goes on for the second, so the hook
        // must not close this socket: the next pass still uses m_pHandshake.
        if (eResult == CProxyHandshake::Result::Bound) {
            uint32_t dwAddress = m_pHandshake->GetBoundAddress();
            sockaddr_in peer{};
            socklen_t nLength = sizeof(peer);
            // Address 0 stands for the proxy's own, so the peer address of this connection takes
            // its place.
            if (dwAddress == 0 && getpeername(m_fd, reinterpret_cast<sockaddr *>(&peer), &nLength) == 0)
                dwAddress = peer.sin_addr.s_addr;
            OnListenFinished(dwAddress, m_pHandshake->GetBoundPort());
        }
        if (eResult == CProxyHandshake::Result::Done)
            return true;
    }
}

bool CProxySocket::SendWhole(const std::vector<uint8_t> &bytes, ZelDeadline deadline, const std::atomic<bool> *pAbort)
{
    size_t nSent = 0;
    while (nSent < bytes.size()) {
        // send may take only part: of 300 bytes with 200 taken, the next pass sends 100 from
        // offset 200. MSG_NOSIGNAL turns a closed connection into EPIPE instead of a SIGPIPE.
        ssize_t n = send(m_fd, bytes.data() + nSent, bytes.size() - nSent, MSG_NOSIGNAL);
        if (n > 0) {
            nSent += size_t(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) &&
            ZelWaitForSocket(m_fd, POLLOUT, deadline, pAbort) == ZelWaitResult::Ready)
            continue;
        return Fail(CProxyFailure::SendFailed);
    }
    return true;
}

ssize_t CProxySocket::Send(const void *pData, size_t nLength)
{
    // Payload sent now would land in the middle of the handshake. Without a proxy the operation
    // stays None and the call goes straight through.
    if (m_eOperation != CProxyOperation::None) {
        errno = EWOULDBLOCK;
        return -1;
    }
    return send(m_fd, pData, nLength, MSG_NOSIGNAL);
}

ssize_t CProxySocket::Receive(void *pData, size_t nLength)
{
    // Reading here would take reply bytes away from ReadReplies.
    if (m_eOperation != CProxyOperation::None) {
        errno = EWOULDBLOCK;
        return -1;
    }
    return recv(m_fd, pData, nLength, 0);
}

// Proxy settings, failure and reply code survive, so the object can start another attempt with the
// same proxy.
void CProxySocket::Close()
{
    m_pHandshake.reset();
    m_eOperation = CProxyOperation::None;
    m_target = {};
    ZelCloseSocket(m_fd);
}

int CProxySocket::Detach()
{
    int fd = m_fd;
    // Cleared before Close, which then resets only the handshake state and spares the descriptor.
    m_fd = -1;
    Close();
    return fd;
}

bool CGameSocket::ConnectViaProxy(const std::string &strTargetHost, uint16_t wTargetPort, int nProxyType,
                                  const std::string &strProxyHost, uint16_t wProxyPort, const std::string *pUser,
                                  const std::string &strPassword, std::chrono::milliseconds timeout,
                                  const std::atomic<bool> *pAbort)
{
    // Tested before the cast, so the enum holds only its named values.
    if (nProxyType < 0 || nProxyType > int(CProxyType::Http)) {
        BeginAttempt();
        return Fail(CProxyFailure::UnsupportedType);
    }
    auto eType = static_cast<CProxyType>(nProxyType);
    bool bCredentials = pUser != nullptr && (eType == CProxyType::Socks5 || eType == CProxyType::Http);
    if (eType == CProxyType::None)
        SetProxyType(eType);
    else if (bCredentials)
        SetProxy(eType, strProxyHost, wProxyPort, *pUser, strPassword);
    else
        SetProxy(eType, strProxyHost, wProxyPort);
    // One deadline for connect and handshake, however busy the wait pump is.
    auto deadline = ZelClock::now() + timeout;
    if (!ConnectToHost(strTargetHost, wTargetPort))
        return false;
    return RunHandshake(deadline, pAbort);
}
