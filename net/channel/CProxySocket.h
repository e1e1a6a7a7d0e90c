#pragma once
// A TCP socket that reaches its target through a SOCKS4, SOCKS4A, SOCKS5 or
// HTTP CONNECT proxy. The connect starts without blocking; RunHandshake then
// drives the connect and the handshake with one deadline for the whole,
// waiting in slices with the wait pump between them. Once the tunnel stands,
// Detach hands the descriptor over (one owner, one close).
#include <sys/types.h>

#include <atomic>
#include <memory>
#include <string>

#include "net/channel/CProxyHandshake.h"
#include "net/channel/ZelSocketIo.h"

class CProxySocket {
public:
    CProxySocket() = default;
    virtual ~CProxySocket();
    CProxySocket(const CProxySocket &) = delete;
    CProxySocket &operator=(const CProxySocket &) = delete;

    void SetProxyType(CProxyType eType);
    void SetProxy(CProxyType eType, const std::string &strHost, uint16_t wPort);
    void SetProxy(CProxyType eType, const std::string &strHost, uint16_t wPort, const std::string &strUser,
                  const std::string &strPassword);

    // Starts the connect (to the proxy, or straight to the target without
    // one). A name that resolves here goes to the proxy as an address; one
    // that does not fails at once under SOCKS4 and goes as a name otherwise.
    bool ConnectToHost(const std::string &strHost, uint16_t wPort);
    bool ConnectToAddress(const sockaddr_in &target);
    // BIND: asks the proxy to listen for a connection from dwAddress.
    bool ListenViaProxy(uint32_t dwAddress);
    // Listens here, backlog 5; without a socket yet, on one bound to any
    // local address and a free port.
    bool Listen();
    // With a proxy type this socket's descriptor (the BIND tunnel) moves to
    // target; without one, target takes the next pending connection of this
    // listening socket. target closes what it held first.
    bool Accept(CProxySocket &target);

    // True when the tunnel stands (BIND: the peer was accepted). A type
    // without handshake never succeeds and fails at the deadline.
    bool RunHandshake(ZelDeadline deadline, const std::atomic<bool> *pAbort);
    // Why the current attempt failed; every connect or listen call starts a
    // new attempt with None, whichever path ends it.
    CProxyFailure GetFailure() const { return m_eFailure; }
    // The proxy's answer code in the current attempt, -1 before one came.
    int GetReplyCode() const { return m_nReplyCode; }

    // -1 with errno EWOULDBLOCK while a handshake is under way.
    ssize_t Send(const void *pData, size_t nLength);
    ssize_t Receive(void *pData, size_t nLength);

    // Forgets any handshake and closes the socket unless it was handed over.
    void Close();
    // Hands the descriptor over; this object forgets it.
    int Detach();
    int GetSocket() const { return m_fd; }

protected:
    // BIND: the proxy's listening address (network order) and port.
    virtual void OnListenFinished(uint32_t, uint16_t) {}
    // The proxy refused, broke off or answered out of protocol while eOperation
    // ran; the socket is closed already. Not called when the caller's deadline
    // or abort ends the wait, nor when the proxy could not be reached.
    virtual void OnProxyFailed(CProxyOperation) {}
    void BeginAttempt();
    bool Fail(CProxyFailure eFailure);

private:
    bool StartConnect(const sockaddr_in &address);
    bool ConnectToProxy();
    bool SendWhole(const std::vector<uint8_t> &bytes, ZelDeadline deadline, const std::atomic<bool> *pAbort);
    bool ReadReplies(ZelDeadline deadline, const std::atomic<bool> *pAbort);
    void Attach(int fd);
    bool WaitForDeadline(ZelDeadline deadline, const std::atomic<bool> *pAbort);

    int m_fd = -1;
    CProxyType m_eType = CProxyType::None;
    std::string m_strProxyHost;
    uint16_t m_wProxyPort = 0;
    CProxyCredentials m_credentials;
    CProxyOperation m_eOperation = CProxyOperation::None;
    CProxyTarget m_target;
    std::unique_ptr<CProxyHandshake> m_pHandshake;
    CProxyFailure m_eFailure = CProxyFailure::None;
    int m_nReplyCode = -1;
};

// The game's blocking connect through its proxy settings.
class CGameSocket : public CProxySocket {
public:
    // Types 0..4 (0: no proxy, which fails at the time-out); a user (even an
    // empty one) gives SOCKS5 and HTTP credentials. pAbort ends the wait at once.
    bool ConnectViaProxy(const std::string &strTargetHost, uint16_t wTargetPort, int nProxyType,
                         const std::string &strProxyHost, uint16_t wProxyPort, const std::string *pUser,
                         const std::string &strPassword, std::chrono::milliseconds timeout,
                         const std::atomic<bool> *pAbort = nullptr);
};
