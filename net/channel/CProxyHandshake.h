#pragma once
// The proxy handshakes as byte-driven state machines: Start gives the first
// request, Feed takes reply bytes (never more than GetWanted(), so bytes
// behind the proxy's reply stay in the socket for the tunnel) and says what
// to send next and whether the tunnel stands.
//
// SOCKS4: 9-byte request with an empty user id, or for a name (SOCKS4A)
// 0.0.0.1, the empty user id and the name with its NUL; an 8-byte reply,
// 0 and 90 granted. SOCKS5: greeting 5,1,0 or with credentials 5,2,2,0;
// the user/password sub-negotiation; a request by address (type 1) or name
// (type 3); the reply read at the size its address type gives (IPv4, name,
// IPv6). HTTP: CONNECT with both Basic headers when credentials are set; the
// reply read a byte at a time up to its empty line, 8 KiB at most, and a 2xx
// status. BIND adds the second reply of SOCKS4 and SOCKS5.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class CProxyType { None = 0, Socks4 = 1, Socks4a = 2, Socks5 = 3, Http = 4 };
enum class CProxyOperation { None = 0, Connect = 1, Bind = 2 };

// An HTTP proxy's reply head is a status line and a few headers; 8 KiB is
// far beyond any seen and keeps a hostile proxy from growing the text.
inline constexpr size_t kProxyMaxHttpReplyBytes = 8192;
// SOCKS5 length bytes carry at most 255.
inline constexpr size_t kProxyMaxSocks5Field = 255;

struct CProxyTarget {
    std::string strHost;     // sent when dwAddress is 0
    uint32_t dwAddress = 0;  // IPv4, network byte order; 0: the proxy resolves strHost
    uint16_t wPort = 0;      // host byte order
};

struct CProxyCredentials {
    bool bUse = false;  // an empty user still counts once set
    std::string strUser;
    std::string strPassword;
};

enum class CProxyFailure {
    None,
    UnsupportedType,
    SendFailed,
    DataBeforeRequest,
    Refused,        // a reply that refuses or is not the protocol's
    TargetUnreachable,  // the proxy works but could not reach the target
    NameUnresolved,     // SOCKS4 carries no names and this one does not resolve here
    NoAcceptableMethod,
    AuthFailed,
    BadAddressType,
    ReplyTooLong,
    ConnectFailed,
    TimedOut,
    Aborted,
};

const char *CProxyDescribe(CProxyFailure eFailure);

// True when the proxy itself answered and said the target is down or out of
// its reach: the proxy settings are fine, the game server is not.
inline bool CProxyFailedAtTarget(CProxyFailure eFailure)
{
    return eFailure == CProxyFailure::TargetUnreachable;
}

class CProxyHandshake {
public:
    enum class Result { NeedMore, Bound, Done, Failed };

    CProxyHandshake(CProxyType eType, CProxyOperation eOperation, CProxyTarget target, CProxyCredentials credentials);

    // The first request; empty (and failed) for a type without handshake.
    std::vector<uint8_t> Start();
    // Reply bytes still missing of the current reply (0 once done or failed).
    size_t GetWanted() const;
    // Bytes beyond GetWanted() fail the handshake. Bytes to send next are
    // appended to toSend.
    Result Feed(std::span<const uint8_t> bytes, std::vector<uint8_t> &toSend);

    int GetStep() const { return m_nStep; }
    CProxyFailure GetFailure() const { return m_eFailure; }
    // The status the proxy answered with (SOCKS4 and SOCKS5 reply code, HTTP
    // status), -1 before any answer; kept for the log line of a failure.
    int GetReplyCode() const { return m_nReplyCode; }
    // BIND: the address (network order) and port (host order) the proxy listens on.
    uint32_t GetBoundAddress() const { return m_dwBoundAddress; }
    uint16_t GetBoundPort() const { return m_wBoundPort; }

private:
    Result Fail(CProxyFailure eFailure);
    std::vector<uint8_t> BuildSocks4Request() const;
    std::vector<uint8_t> BuildSocks5Greeting() const;
    std::vector<uint8_t> BuildSocks5Auth() const;
    std::vector<uint8_t> BuildSocks5Request() const;
    std::vector<uint8_t> BuildHttpRequest() const;
    Result HandleSocks4Reply(std::vector<uint8_t> &toSend);
    Result HandleSocks5Reply(std::vector<uint8_t> &toSend);
    Result HandleSocks5Answer();
    Result HandleHttpByte();
    Result HandleHttpStatusLine(std::string_view line);
    void ExpectReply(size_t nBytes);

    CProxyType m_eType;
    CProxyOperation m_eOperation;
    CProxyTarget m_target;
    CProxyCredentials m_credentials;
    // 0: no request sent; then as the protocol goes (SOCKS5: 1 greeting,
    // 2 credentials, 3 request, 4 BIND's second reply).
    int m_nStep = 0;
    bool m_bDone = false;
    CProxyFailure m_eFailure = CProxyFailure::None;
    int m_nReplyCode = -1;
    std::vector<uint8_t> m_reply;
    size_t m_nReplyBytes = 0;  // the size the current reply needs
    std::string m_strHttpReply;
    uint32_t m_dwBoundAddress = 0;
    uint16_t m_wBoundPort = 0;
};
