/*
 * Runs the client side of a SOCKS4, SOCKS4A, SOCKS5 or HTTP CONNECT exchange as a state machine
 * that does no socket work; the caller moves the bytes. Start comes first and returns the opening
 * request. The caller then reads at most GetWanted bytes, hands them to Feed and sends what Feed
 * added to toSend, until the result is Done or Failed. Feed collects m_nReplyBytes bytes in
 * m_reply before the handler for the proxy type judges them, and m_nStep tells that handler which
 * reply it holds. A SOCKS bind reports Bound in between and then waits for a second reply.
 */
#include "net/channel/CProxyHandshake.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <string_view>

#include "net/channel/CBase64.h"

namespace {

constexpr uint8_t kSocks4Version = 4;
constexpr uint8_t kSocks4Granted = 90;
// "Rejected or failed": after the proxy took our connection and request, the
// proxies in use answer it when the target refuses or cannot be reached.
constexpr uint8_t kSocks4Failed = 91;
// One version byte, one reply code, 2 port bytes and 4 address bytes.
constexpr size_t kSocks4ReplyBytes = 8;
constexpr uint8_t kSocks5Version = 5;
constexpr uint8_t kSocks5NoAuth = 0;
constexpr uint8_t kSocks5UserPassword = 2;
// The user and password exchange carries its own version number, which is not the SOCKS version 5.
constexpr uint8_t kSocks5AuthVersion = 1;
constexpr uint8_t kSocks5AddressIpv4 = 1;
constexpr uint8_t kSocks5AddressName = 3;
constexpr uint8_t kSocks5AddressIpv6 = 4;
// Version, status, reserved, address type and the first address byte (the
// name length for type 3): enough to size the rest.
constexpr size_t kSocks5ReplyHeadBytes = 5;
constexpr size_t kSocks5MethodReplyBytes = 2;
// Version, status, reserved, type, then address and 2 port bytes.
constexpr size_t kSocks5FixedReplyBytes = 6;
// Reply codes a SOCKS5 proxy gives when the target, not the proxy, failed:
// network unreachable, host unreachable, connection refused.
constexpr uint8_t kSocks5NetworkUnreachable = 3;
constexpr uint8_t kSocks5HostUnreachable = 4;
constexpr uint8_t kSocks5ConnectionRefused = 5;
constexpr std::string_view kHttpPrefix = "HTTP/";
// HTTP proxies answer a target they cannot reach with a gateway status, or
// with 500 and this reason phrase.
constexpr int kHttpBadGateway = 502;
constexpr int kHttpServiceUnavailable = 503;
constexpr int kHttpGatewayTimeout = 504;
constexpr int kHttpInternalError = 500;
constexpr std::string_view kHttpUnableToConnect = "unable to connect";

bool IsSocks5TargetFailure(uint8_t nCode)
{
    return nCode == kSocks5NetworkUnreachable || nCode == kSocks5HostUnreachable ||
           nCode == kSocks5ConnectionRefused;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view lower)
{
    // Only the characters of text are lowered, so the phrase passed as lower must already be in
    // lower case. The cast matters because tolower is undefined for negative char values.
    auto it = std::search(text.begin(), text.end(), lower.begin(), lower.end(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    return it != text.end();
}

bool IsHttpTargetFailure(int nStatus, std::string_view line)
{
    if (nStatus == kHttpBadGateway || nStatus == kHttpServiceUnavailable || nStatus == kHttpGatewayTimeout)
        return true;
    // A 500 without the phrase is not counted as a target failure, and HandleHttpStatusLine then
    // reports it as Refused.
    return nStatus == kHttpInternalError && ContainsIgnoringCase(line, kHttpUnableToConnect);
}

void AppendPort(std::vector<uint8_t> &bytes, uint16_t wPort)
{
    // The high byte goes first: port 8080 (0x1F90) is sent as 0x1F, 0x90.
    bytes.push_back(uint8_t(wPort >> 8));
    bytes.push_back(uint8_t(wPort));
}

// The address is in network order already: its bytes go out as they lie in memory.
void AppendAddress(std::vector<uint8_t> &bytes, uint32_t dwAddress)
{
    uint8_t octets[4];
    std::memcpy(octets, &dwAddress, sizeof(octets));
    for (uint8_t octet : octets)
        bytes.push_back(octet);
}

void AppendField(std::vector<uint8_t> &bytes, const std::string &strField)
{
    // The length travels in a single byte, so the cap must not exceed 255. A longer field is cut,
    // and the length byte always matches the bytes that follow it.
    size_t n = std::min(strField.size(), kProxyMaxSocks5Field);
    bytes.push_back(uint8_t(n));
    bytes.insert(bytes.end(), strField.begin(), strField.begin() + n);
}

}  // namespace

const char *CProxyDescribe(CProxyFailure eFailure)
{
    // There is no default label, so a compiler can warn about an enumerator left out here; a value
    // without a case ends at the general text below. The strings are literals, and the caller must
    // not free them.
    switch (eFailure) {
    case CProxyFailure::None: return "ok";
    case CProxyFailure::UnsupportedType: return "proxy type without handshake";
    case CProxyFailure::SendFailed: return "proxy request not sent";
    case CProxyFailure::DataBeforeRequest: return "proxy data before request";
    case CProxyFailure::Refused: return "proxy refused";
    case CProxyFailure::TargetUnreachable: return "proxy could not reach the target";
    case CProxyFailure::NameUnresolved: return "target name not resolved for SOCKS4";
    case CProxyFailure::NoAcceptableMethod: return "proxy method not acceptable";
    case CProxyFailure::AuthFailed: return "proxy authentication failed";
    case CProxyFailure::BadAddressType: return "proxy address type unknown";
    case CProxyFailure::ReplyTooLong: return "proxy reply too long";
    case CProxyFailure::ConnectFailed: return "proxy not reachable";
    case CProxyFailure::TimedOut: return "proxy timed out";
    case CProxyFailure::Aborted: return "proxy aborted";
    }
    return "proxy error";
}

CProxyHandshake::CProxyHandshake(CProxyType eType, CProxyOperation eOperation, CProxyTarget target,
                                 CProxyCredentials credentials)
    : m_eType(eType), m_eOperation(eOperation), m_target(std::move(target)), m_credentials(std::move(credentials))
{
}

std::vector<uint8_t> CProxyHandshake::Start()
{
    std::vector<uint8_t> request;
    switch (m_eType) {
    case CProxyType::Socks4:
    case CProxyType::Socks4a:
        request = BuildSocks4Request();
        // Each request is paired with the size of the answer it brings, because GetWanted and Feed
        // rely on m_nReplyBytes from here on.
        ExpectReply(kSocks4ReplyBytes);
        break;
    case CProxyType::Socks5:
        request = BuildSocks5Greeting();
        ExpectReply(kSocks5MethodReplyBytes);
        break;
    case CProxyType::Http:
        request = BuildHttpRequest();
        // An HTTP reply has no length known beforehand, so it is taken byte by byte. Reading
        // further ahead could swallow the first bytes the target sends through the tunnel.
        ExpectReply(1);
        break;
    default:
        // m_nStep stays 0 here, and the caller gets an empty request with the failure recorded.
        Fail(CProxyFailure::UnsupportedType);
        return {};
    }
    m_nStep = 1;
    return request;
}

size_t CProxyHandshake::GetWanted() const
{
    // Zero means there is nothing to read now: before Start, after Done and after a failure.
    if (m_bDone || m_eFailure != CProxyFailure::None || m_nStep == 0)
        return 0;
    return m_nReplyBytes - m_reply.size();
}

void CProxyHandshake::ExpectReply(size_t nBytes)
{
    m_reply.clear();
    m_nReplyBytes = nBytes;
}

CProxyHandshake::Result CProxyHandshake::Fail(CProxyFailure eFailure)
{
    // The first failure is kept, so a later call cannot replace the cause. Returning Failed lets
    // the handlers record the cause and leave in one statement.
    if (m_eFailure == CProxyFailure::None)
        m_eFailure = eFailure;
    return Result::Failed;
}

CProxyHandshake::Result CProxyHandshake::Feed(std::span<const uint8_t> bytes, std::vector<uint8_t> &toSend)
{
    if (m_eFailure != CProxyFailure::None)
        return Result::Failed;
    if (m_nStep == 0 || m_bDone)
        return Fail(CProxyFailure::DataBeforeRequest);
    // The caller must not read more than GetWanted allows. Surplus bytes would belong to a later
    // reply or to the tunnelled connection, and there is no place here to hand them back.
    if (bytes.size() > GetWanted())
        return Fail(CProxyFailure::Refused);
    m_reply.insert(m_reply.end(), bytes.begin(), bytes.end());
    // A reply may arrive in pieces; the handlers run only once it is complete, so they can index
    // m_reply up to m_nReplyBytes without checks of their own.
    if (m_reply.size() < m_nReplyBytes)
        return Result::NeedMore;
    switch (m_eType) {
    case CProxyType::Socks4:
    case CProxyType::Socks4a: return HandleSocks4Reply(toSend);
    case CProxyType::Socks5: return HandleSocks5Reply(toSend);
    case CProxyType::Http: return HandleHttpByte();
    default: return Fail(CProxyFailure::UnsupportedType);
    }
}

std::vector<uint8_t> CProxyHandshake::BuildSocks4Request() const
{
    // Command 1 asks for an outgoing connection, 2 for a bind.
    std::vector<uint8_t> request = {kSocks4Version, uint8_t(m_eOperation == CProxyOperation::Bind ? 2 : 1)};
    AppendPort(request, m_target.wPort);
    if (m_target.dwAddress != 0) {
        AppendAddress(request, m_target.dwAddress);
        // The zero byte ends an empty user id, which makes this form 9 bytes long.
        request.push_back(0);
        return request;
    }
    // SOCKS4A: an address 0.0.0.x (x not 0) says a name follows the user id.
    for (uint8_t byte : {0, 0, 0, 1, 0})
        request.push_back(byte);
    request.insert(request.end(), m_target.strHost.begin(), m_target.strHost.end());
    request.push_back(0);
    return request;
}

std::vector<uint8_t> CProxyHandshake::BuildSocks5Greeting() const
{
    // Without credentials only method 0 is offered. With them both are offered, so a proxy that
    // needs no login can still choose method 0.
    if (m_credentials.bUse)
        return {kSocks5Version, 2, kSocks5UserPassword, kSocks5NoAuth};
    return {kSocks5Version, 1, kSocks5NoAuth};
}

std::vector<uint8_t> CProxyHandshake::BuildSocks5Auth() const
{
    std::vector<uint8_t> request = {kSocks5AuthVersion};
    AppendField(request, m_credentials.strUser);
    AppendField(request, m_credentials.strPassword);
    return request;
}

std::vector<uint8_t> CProxyHandshake::BuildSocks5Request() const
{
    std::vector<uint8_t> request = {kSocks5Version, uint8_t(m_eOperation == CProxyOperation::Bind ? 2 : 1), 0};
    // An address, when there is one, takes precedence over the name. With dwAddress 0 the proxy
    // gets strHost and has to resolve it itself.
    if (m_target.dwAddress != 0) {
        request.push_back(kSocks5AddressIpv4);
        AppendAddress(request, m_target.dwAddress);
    } else {
        request.push_back(kSocks5AddressName);
        AppendField(request, m_target.strHost);
    }
    AppendPort(request, m_target.wPort);
    return request;
}

// The proxy gets the host text as the caller gave it, even when it resolved
// here; a target given only as an address goes as its dotted form rather than
// as an empty host. Basic credentials go on one header line: the encoder's
// 72-column breaks would cut it, so the unbroken form is used.
std::vector<uint8_t> CProxyHandshake::BuildHttpRequest() const
{
    std::string strHost = m_target.strHost;
    if (strHost.empty()) {
        char szAddress[INET_ADDRSTRLEN] = {};
        // inet_ntop expects network order, which is how dwAddress is stored.
        inet_ntop(AF_INET, &m_target.dwAddress, szAddress, sizeof(szAddress));
        strHost = szAddress;
    }
    std::string strTarget = strHost + ":" + std::to_string(m_target.wPort);
    // CONNECT takes host and port rather than a path, and the Host header repeats the same text.
    std::string strRequest = "CONNECT " + strTarget + " HTTP/1.1\r\nHost: " + strTarget + "\r\n";
    if (m_credentials.bUse) {
        std::string strPlain = m_credentials.strUser + ":" + m_credentials.strPassword;
        std::vector<uint8_t> encoded;
        CBase64 base64;
        base64.EncodeToArray(std::vector<uint8_t>(strPlain.begin(), strPlain.end()), encoded);
        std::string strEncoded(encoded.begin(), encoded.end());
        strRequest += "Authorization: Basic " + strEncoded + "\r\n";
        strRequest += "Proxy-Authorization: Basic " + strEncoded + "\r\n";
    }
    // The empty line ends the headers; without it the proxy would go on waiting for more of them.
    strRequest += "\r\n";
    return {strRequest.begin(), strRequest.end()};
}

CProxyHandshake::Result CProxyHandshake::HandleSocks4Reply(std::vector<uint8_t> &)
{
    // A SOCKS4 reply starts with 0, not with the version 4 that the request carries.
    if (m_reply[0] != 0)
        return Fail(CProxyFailure::Refused);
    m_nReplyCode = m_reply[1];
    // The code is stored before it is judged, so it remains available after a refusal. 91 gets its
    // own test ahead of the general one, which would otherwise report it as Refused.
    if (m_reply[1] == kSocks4Failed)
        return Fail(CProxyFailure::TargetUnreachable);
    if (m_reply[1] != kSocks4Granted)
        return Fail(CProxyFailure::Refused);
    // A connect ends with the first reply. A bind needs two: the first names the listening port,
    // the second tells that the peer has connected.
    if (m_eOperation != CProxyOperation::Bind || m_nStep == 2) {
        m_bDone = true;
        return Result::Done;
    }
    m_wBoundPort = uint16_t(m_reply[2] << 8 | m_reply[3]);
    // The port was turned into host order, but the address bytes are copied as they lie and stay
    // in network order.
    std::copy(m_reply.begin() + 4, m_reply.begin() + 8, reinterpret_cast<uint8_t *>(&m_dwBoundAddress));
    m_nStep = 2;
    ExpectReply(kSocks4ReplyBytes);
    return Result::Bound;
}

CProxyHandshake::Result CProxyHandshake::HandleSocks5Reply(std::vector<uint8_t> &toSend)
{
    // Step 1 holds the method choice, step 2 the login result, and later steps the answers to the
    // request. A choice of no login skips step 2 and goes straight to the request.
    if (m_nStep == 1) {
        if (m_reply[0] != kSocks5Version)
            return Fail(CProxyFailure::Refused);
        // Method 2 counts only if it was offered. Without credentials it falls to the next test
        // and fails, as does 0xFF, the code for no acceptable method.
        if (m_reply[1] == kSocks5UserPassword && m_credentials.bUse) {
            auto auth = BuildSocks5Auth();
            toSend.insert(toSend.end(), auth.begin(), auth.end());
            m_nStep = 2;
            ExpectReply(kSocks5MethodReplyBytes);
            return Result::NeedMore;
        }
        if (m_reply[1] != kSocks5NoAuth)
            return Fail(CProxyFailure::NoAcceptableMethod);
    } else if (m_nStep == 2) {
        if (m_reply[1] != 0)
            return Fail(CProxyFailure::AuthFailed);
    } else {
        return HandleSocks5Answer();
    }
    // Reached from step 1 without login or from step 2 after a successful one.
    auto request = BuildSocks5Request();
    toSend.insert(toSend.end(), request.begin(), request.end());
    m_nStep = 3;
    ExpectReply(kSocks5ReplyHeadBytes);
    return Result::NeedMore;
}

// Steps 3 and 4: the head first, then the rest at the size its address type gives.
CProxyHandshake::Result CProxyHandshake::HandleSocks5Answer()
{
    // The size tells the two visits apart: the smallest full reply, one with an empty name, has 7
    // bytes and so is never taken for the 5-byte head.
    if (m_reply.size() == kSocks5ReplyHeadBytes) {
        if (m_reply[0] != kSocks5Version)
            return Fail(CProxyFailure::Refused);
        m_nReplyCode = m_reply[1];
        if (IsSocks5TargetFailure(m_reply[1]))
            return Fail(CProxyFailure::TargetUnreachable);
        if (m_reply[1] != 0)
            return Fail(CProxyFailure::Refused);
        switch (m_reply[3]) {
        // Only the target size is raised and m_reply keeps the head, so GetWanted now gives the
        // remainder. An IPv4 reply has 10 bytes, 5 of them still to come; a 9-character name makes
        // 6 + 1 + 9 = 16, leaving 11.
        case kSocks5AddressIpv4: m_nReplyBytes = kSocks5FixedReplyBytes + 4; break;
        case kSocks5AddressName: m_nReplyBytes = kSocks5FixedReplyBytes + 1 + size_t(m_reply[4]); break;
        case kSocks5AddressIpv6: m_nReplyBytes = kSocks5FixedReplyBytes + 16; break;
        default: return Fail(CProxyFailure::BadAddressType);
        }
        return Result::NeedMore;
    }
    if (m_eOperation != CProxyOperation::Bind || m_nStep == 4) {
        m_bDone = true;
        return Result::Done;
    }
    // The port is found from the end, since the address before it varies in length.
    size_t nPort = m_reply.size() - 2;
    m_wBoundPort = uint16_t(m_reply[nPort] << 8 | m_reply[nPort + 1]);
    // For a name or an IPv6 address only the port is recorded and m_dwBoundAddress keeps its
    // earlier value.
    if (m_reply[3] == kSocks5AddressIpv4)
        std::copy(m_reply.begin() + 4, m_reply.begin() + 8, reinterpret_cast<uint8_t *>(&m_dwBoundAddress));
    m_nStep = 4;
    // The second bind reply has the same layout, so it starts again with a head and passes the
    // same checks.
    ExpectReply(kSocks5ReplyHeadBytes);
    return Result::Bound;
}

CProxyHandshake::Result CProxyHandshake::HandleHttpByte()
{
    // The byte must be saved before ExpectReply, which clears m_reply.
    m_strHttpReply.push_back(char(m_reply[0]));
    ExpectReply(1);
    const std::string &text = m_strHttpReply;
    if (text.size() > kProxyMaxHttpReplyBytes)
        return Fail(CProxyFailure::ReplyTooLong);
    // The part received so far is compared with as much of the prefix, so a peer that does not
    // speak HTTP is refused at its first wrong byte instead of being waited on for a line end.
    size_t nPrefix = std::min(text.size(), kHttpPrefix.size());
    if (text.compare(0, nPrefix, kHttpPrefix.substr(0, nPrefix)) != 0)
        return Fail(CProxyFailure::Refused);
    size_t nLineEnd = text.find("\r\n");
    if (nLineEnd == std::string::npos)
        return Result::NeedMore;
    // m_nReplyCode has to be negative until the status line is parsed. The parsed code is 0 or
    // more, so the line is judged once and not again for each header byte.
    if (m_nReplyCode < 0) {
        Result eStatus = HandleHttpStatusLine(std::string_view(text).substr(0, nLineEnd));
        if (eStatus == Result::Failed)
            return eStatus;
    }
    // Since bytes come singly, looking at the last four is enough to catch the empty line. Done
    // falls exactly on its final byte, and what follows on the connection is left unread.
    if (text.size() < 4 || text.compare(text.size() - 4, 4, "\r\n\r\n") != 0)
        return Result::NeedMore;
    m_bDone = true;
    return Result::Done;
}

// The status line decides as soon as it is complete: a refusal does not wait
// for the headers behind it.
CProxyHandshake::Result CProxyHandshake::HandleHttpStatusLine(std::string_view line)
{
    size_t nBlank = line.find(' ');
    // Three characters must follow the first blank. In "HTTP/1.1 200 OK" the blank is at 8, so the
    // line needs at least 12 characters and the digits are at 9 to 11.
    if (nBlank == std::string_view::npos || line.size() < nBlank + 4)
        return Fail(CProxyFailure::Refused);
    int nStatus = 0;
    for (char c : line.substr(nBlank + 1, 3)) {
        if (c < '0' || c > '9')
            return Fail(CProxyFailure::Refused);
        nStatus = nStatus * 10 + (c - '0');
    }
    m_nReplyCode = nStatus;
    // This comes before the test for 2xx, which would turn a 502 into a plain Refused.
    if (IsHttpTargetFailure(nStatus, line))
        return Fail(CProxyFailure::TargetUnreachable);
    if (nStatus / 100 != 2)
        return Fail(CProxyFailure::Refused);
    // The status is accepted, but the headers still have to be read up to their empty line.
    return Result::NeedMore;
}
