/*
 * Connects to the game server, directly or through a proxy, and runs the request and reply
 * exchanges on that link. The notify sink and proxy settings are only stored when set;
 * ConnectToServer uses them, so they must be in place before it runs. After that, each table
 * method fills a fixed-layout body from the application object and passes it to Request, which
 * picks the time-out, sends, and turns the outcome into a status, a text and a reply block. The
 * methods that wait then judge the status and write what they learned back to the application
 * object, such as table state or room options.
 */
#include "net/CGameConnection.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "net/CGameConnectionTexts.h"
#include "net/CRequestBody.h"
#include "net/CWaitCursor.h"
#include "net/GameReplyReader.h"
#include "net/channel/ZelByteReader.h"
#include "net/channel/ZelLog.h"
#include "platform/GbkText.h"
#include "platform/IniFile.h"

namespace {

using namespace std::chrono_literals;
namespace ConnectionText = GameConnectionText;

// Snapshots are copied byte for byte into words the rule object reads.
static_assert(std::endian::native == std::endian::little);

constexpr std::string_view kProxySection = "PROXY";
// The ini reader's buffer size: 31 bytes of text and the NUL.
constexpr size_t kProxyTextSize = CGameConnection::kNameBytes + 1;
constexpr auto kDirectConnectTimeout = 10s;
// The two proxied stages run one after the other, so their limits add up: 10 s for the proxy and
// then 5 s for the attach, against 10 s for a direct connect.
constexpr auto kProxyConnectTimeout = 10s;
constexpr auto kAttachConnectTimeout = 5s;
constexpr auto kServerWait = 10000ms;

// Reply statuses that single requests give a meaning to. GetErrorText knows none of them, so a
// method that needs a text for one sets it itself, as RequestLeave does.
constexpr uint32_t kStatusEntered = 200500;
constexpr uint32_t kStatusLeaveMustWait = 210085;
constexpr uint32_t kStatusLeaveRefused = 210086;
constexpr uint32_t kStatusGameRunning = 210030;

constexpr size_t kHeadBodyBytes = 32;
constexpr size_t kLeaveBodyBytes = 96;
constexpr size_t kChatBodyBytes = 128;
// The text field covers bytes 48 to 109 of the 128-byte chat body. The machine id is written from
// byte 16, so its field has to end at or before byte 48.
constexpr size_t kChatBodyTextOffset = 48;
constexpr size_t kChatTextBytes = 62;

// Plain text replacement, not printf formatting: the inserted value is not scanned again, so a
// host name with a percent sign in it stays as it is. A text without the pattern comes back
// unchanged.
std::string ReplaceFirst(std::string text, std::string_view pattern, std::string_view value)
{
    if (size_t nPos = text.find(pattern); nPos != std::string::npos)
        text.replace(nPos, pattern.size(), value);
    return text;
}

// Both connect routes take their options from here, so mode, greeting and server wait are the same
// for each and only the connect limit differs.
ZelStartOptions ClientOptions(std::chrono::milliseconds connectTimeout)
{
    ZelStartOptions options;
    options.eMode = ZelSocketMode::Client;
    options.greetingText = kZelGreetingText;
    options.serverWait = kServerWait;
    options.connectTimeout = connectTimeout;
    return options;
}

}  // namespace

// The application object is held by reference and must outlive the connection.
CGameConnection::CGameConnection(IGameConnectionApp &app) : ZelSocket(ZelChannelParams{}, ZelCrcMode::With), m_app(app)
{
}

CGameConnection::~CGameConnection()
{
    // Inside a destructor the virtual call runs this class's Disconnect, not an override further
    // down. Both sockets are closed here while the members still exist.
    Disconnect();
}

bool CGameConnection::EnableEncryption()
{
    return SetTransform(ZelGameChannelParams());
}

void CGameConnection::Disconnect()
{
    m_proxySocket.Close();
    Close();
}

// The sink is handed to the channel when a connect starts; setting it later has no effect through
// this class until the next ConnectToServer.
void CGameConnection::SetNotifyThread(IZelMessageSink *pSink)
{
    m_pNotifySink = pSink;
}

std::string CGameConnection::GetProxyHost() const
{
    return m_proxy.strHost;
}

// Fills a local copy and replaces the settings as a whole, so nothing of an earlier file remains.
// Missing keys mean no proxy, port 1080 and type 3. The port is stored as read; ConnectViaProxy
// checks its range.
void CGameConnection::LoadProxySettings(const std::string &strIniPath)
{
    ProxySettings proxy;
    proxy.nNeed = platform::GetPrivateProfileInt(kProxySection, "Need", 0, strIniPath);
    proxy.nPort = platform::GetPrivateProfileInt(kProxySection, "Port", 1080, strIniPath);
    proxy.nSock = platform::GetPrivateProfileInt(kProxySection, "Sock", 3, strIniPath);
    proxy.strHost = platform::GetPrivateProfileString(kProxySection, "Host", "", strIniPath, kProxyTextSize);
    proxy.strUser = platform::GetPrivateProfileString(kProxySection, "User", "", strIniPath, kProxyTextSize);
    proxy.strPassword = platform::GetPrivateProfileString(kProxySection, "pwd", "", strIniPath, kProxyTextSize);
    m_proxy = std::move(proxy);
}

bool CGameConnection::ConnectToServer(const std::string &strName, const std::string &strHost, uint16_t wPort,
                                      int *pnProxyFailed)
{
    CWaitCursor cursor;
    Close();
    const bool bStarted = m_proxy.nNeed != 0
                              ? ConnectViaProxy(strHost, wPort, pnProxyFailed)
                              : Connect(strHost, wPort, m_pNotifySink, ClientOptions(kDirectConnectTimeout));
    if (!bStarted)
        return false;
    // Reached only on success, so after a failed connect the getters still give the server of the
    // last successful one. Only these stored copies are cut to kNameBytes; the connect itself used
    // the full host.
    m_wServerPort = wPort;
    m_strServerName = platform::GbkTruncate(strName, kNameBytes);
    m_strServerHost = platform::GbkTruncate(strHost, kNameBytes);
    return true;
}

// Works in two stages: the proxy socket gets a link to the game server through the proxy, then
// that link is detached and attached to the channel. If the attach fails, *pnProxyFailed stays as
// it was, because the proxy did its part.
bool CGameConnection::ConnectViaProxy(const std::string &strHost, uint16_t wPort, int *pnProxyFailed)
{
    // A port the ini gives outside the TCP range cannot reach any proxy.
    const bool bPortValid = m_proxy.nPort > 0 && m_proxy.nPort <= 0xFFFF;
    // The range check must come before the cast to 16 bits: a port of 66616 would otherwise wrap
    // to 1080 and reach a proxy nobody configured.
    if (bPortValid && m_proxySocket.ConnectViaProxy(strHost, wPort, m_proxy.nSock, m_proxy.strHost,
                                                    static_cast<uint16_t>(m_proxy.nPort), &m_proxy.strUser,
                                                    m_proxy.strPassword, kProxyConnectTimeout))
        return Attach(m_proxySocket.Detach(), m_pNotifySink, ClientOptions(kAttachConnectTimeout));
    // The failure and the answer code are read after this Close, so Close has to leave both in
    // place.
    m_proxySocket.Close();
    // A proxy that answered "the server is down" worked: the user is sent to
    // the game server text, not to proxy settings that are right.
    const CProxyFailure eFailure = bPortValid ? m_proxySocket.GetFailure() : CProxyFailure::ConnectFailed;
    // With a port out of range the proxy socket was not tried this time, so its own values would
    // not describe this attempt; ConnectFailed and -1 are logged instead.
    ZelLog::Log("proxy connect to %s:%u failed: %s (answer %d)", strHost.c_str(), unsigned(wPort),
                CProxyDescribe(eFailure), bPortValid ? m_proxySocket.GetReplyCode() : -1);
    if (pnProxyFailed != nullptr && !CProxyFailedAtTarget(eFailure))
        *pnProxyFailed = 1;
    return false;
}

// Takes the flag that ConnectToServer set. The host is read from the current settings, so loading
// other settings between the failure and this call would name the wrong proxy.
std::string CGameConnection::GetConnectFailureText(int nProxyFailed) const
{
    if (nProxyFailed == 1)
        return ReplaceFirst(platform::Gbk(ConnectionText::kProxyConnectFailed), "%s", GetProxyHost());
    return platform::Gbk(ConnectionText::kServerConnectFailed);
}

// The result tells whether the exchange worked, not whether the server agreed: a reply with an
// error status still returns true. Callers that care must compare dwStatus themselves.
bool CGameConnection::Request(std::string &strText, uint32_t dwCode, std::span<const uint8_t> body,
                              uint32_t &dwStatus, std::vector<uint8_t> &reply, bool bWait)
{
    CWaitCursor cursor;
    reply.clear();
    if (!IsConnected()) {
        dwStatus = kStatusNotConnected;
        strText = platform::Gbk(ConnectionText::kNotConnected);
        return false;
    }
    ZelMessage message;
    bool bTimedOut = false;
    std::chrono::milliseconds timeout = GetRequestTimeout(dwCode);
    // The cap can only shorten a wait. A cap of 200 ms with no codes cuts the 30 s of
    // kCodeEnterGame to 200 ms; with only kCodeRequestLeave listed, kCodeEnterGame keeps its 30 s.
    // A cap of 20 s leaves a 10 s request at 10 s.
    const bool bCapped = m_cappedCodes.empty() ||
                         std::find(m_cappedCodes.begin(), m_cappedCodes.end(), dwCode) != m_cappedCodes.end();
    if (m_timeoutCap.count() > 0 && bCapped)
        timeout = std::min(timeout, m_timeoutCap);
    if (!SendRequest(ZelAppHeader::ForCode(dwCode), body, bWait, &message, &bTimedOut, timeout)) {
        if (bTimedOut) {
            dwStatus = kStatusTimedOut;
            strText = platform::Gbk(ConnectionText::kTimedOut);
        } else {
            strText = platform::Gbk(ConnectionText::kSendFailed);
        }
        return false;
    }
    // True here means only that the message was sent. The server's answer is not seen, and strText
    // stays as the caller passed it.
    if (!bWait) {
        dwStatus = 0;
        return true;
    }
    // In a reply the header's code field holds the status; in a request the same field holds the
    // request code.
    dwStatus = message.header.GetCode();
    reply = std::move(message.data);
    GetErrorText(strText, dwStatus);
    return true;
}

std::chrono::milliseconds CGameConnection::GetRequestTimeout(uint32_t dwCode) const
{
    switch (dwCode) {
    case kCodeEnterGame:
        return 30s;
    case kCodeCheckVersion:
        return 15s;
    // RequestLeave takes a time-out as permission, so these 5 s are also how long a silent server
    // can hold a player at the table.
    case kCodeRequestLeave:
    case kCode201130:
        return 5s;
    default:
        return 10s;
    }
}

// The default case returns before the assignment, so a status without a text, such as 10, keeps
// whatever strText held. A caller that wants no leftover text clears it first, as SendReady and
// RequestLeave do.
void CGameConnection::GetErrorText(std::string &strText, uint32_t dwStatus) const
{
    std::u8string_view text;
    switch (dwStatus) {
    case 1000: text = ConnectionText::kObjectMissing; break;
    case 1001: text = ConnectionText::kObjectExists; break;
    case 1010: text = ConnectionText::kRequestFailed; break;
    case kStatusTimedOut: text = ConnectionText::kTimedOut; break;
    case kStatusNotConnected: text = ConnectionText::kNotConnected; break;
    case 10000: text = ConnectionText::kUnsupported; break;
    case 210008: text = ConnectionText::kAuthFailed; break;
    case 210010: text = ConnectionText::kGameNotReady; break;
    case 210020: text = ConnectionText::kNoLookOnSeat; break;
    case 210060:
    case 210070:
    case 210078: text = ConnectionText::kEnterFailed; break;
    default: return;
    }
    strText = platform::Gbk(text);
}

// Only the two version words of the reply decide; the status is not looked at. Each output is
// written only in its own case, so the caller presets both.
bool CGameConnection::CheckVersion(std::string &strText, uint32_t *pdwServerMajor, uint32_t *pdwServerMinor)
{
    CWaitCursor cursor;
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    uint32_t dwHigh = 0;
    uint32_t dwLow = 0;
    // Words 2-6 of the reply are not used; under two words it counts as none.
    if (!Request(strText, kCodeCheckVersion, {}, dwStatus, reply, true) || !ReadVersionReply(reply, dwHigh, dwLow)) {
        // Replaces the text Request may have set, so a lost link or a time-out also reads as a
        // busy server.
        strText = platform::Gbk(ConnectionText::kServerBusy);
        return false;
    }
    const uint32_t dwClientHigh = m_app.GetVersionHigh();
    const uint32_t dwClientLow = m_app.GetVersionLow();
    if (dwHigh == dwClientHigh && dwLow == dwClientLow)
        return true;
    // The high word decides first. For a client at 5/3, a server at 6/0 means too old and sets the
    // major output to 6, 5/4 means an update is needed and sets the minor output to 4, and 5/2 or
    // 4/9 gives the server-updating text.
    if (dwHigh > dwClientHigh) {
        strText = platform::Gbk(ConnectionText::kClientTooOld);
        if (pdwServerMajor != nullptr)
            *pdwServerMajor = dwHigh;
    } else if (dwHigh == dwClientHigh && dwLow > dwClientLow) {
        strText = platform::Gbk(ConnectionText::kClientNeedsUpdate);
        if (pdwServerMinor != nullptr)
            *pdwServerMinor = dwLow;
    } else {
        strText = platform::Gbk(ConnectionText::kServerUpdating);
    }
    return false;
}

// ---- table requests ----

bool CGameConnection::SendWithoutReply(uint32_t dwCode, std::span<const uint8_t> body)
{
    std::string strText;
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    return Request(strText, dwCode, body, dwStatus, reply, false);
}

// The offsets are the server's layout, not a packed sequence: the last field written ends at byte
// 92 of the 108. Word 0 comes from the own record, and EnterGame relies on it to see whether this
// succeeded.
bool CGameConnection::BuildEnterRecord(std::span<uint8_t, kEnterRecordBytes> record)
{
    const UserRecord *pRecord = m_app.FindUserRecord(m_app.GetMyUserId());
    if (pRecord == nullptr)
        return false;
    // Words 0 and 1 of the own record are words 0 and 1 of its server form.
    std::array<uint8_t, kWireUserRecordBytes> wire{};
    m_app.UserRecordToWire(wire, *pRecord);
    CRequestBody body(kEnterRecordBytes);
    body.PutBytes(0, std::span(wire).first(8));
    body.PutU32(8, m_app.GetGameId());
    body.PutU32(12, m_app.GetRoomId());
    body.PutI32(16, m_app.GetTableNo());
    body.PutI32(20, m_app.GetMyChair());
    body.PutText(24, kMachineIdBytes, m_app.GetMachineUniqueId());
    body.PutU32(56, m_app.IsLookOn() ? 1 : 0);
    body.PutU32(72, m_app.IsQuickCatch() ? 1 : 0);
    body.PutU32(88, m_app.GetRoomParam780());
    std::ranges::copy(body.GetBytes(), record.begin());
    return true;
}

bool CGameConnection::BuildPlayerRecord(std::span<uint8_t, kWireUserRecordBytes> record)
{
    const UserRecord *pRecord = m_app.FindUserRecord(m_app.GetMyUserId());
    if (pRecord == nullptr)
        return false;
    m_app.UserRecordToWire(record, *pRecord);
    return true;
}

void CGameConnection::StoreGameData(std::span<const uint8_t> data)
{
    const std::span<int32_t> state = m_app.GetTableState();
    // The smaller size wins, and it is not rounded to whole words: a 10-byte snapshot overwrites
    // two words and half of the third, and the rest of the block keeps its old values.
    const size_t nBytes = std::min(data.size(), state.size_bytes());
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (nBytes > 0)
        std::memcpy(state.data(), data.data(), nBytes);
}

bool CGameConnection::EnterGame(std::string &strText)
{
    std::array<uint8_t, kEnterBodyBytes> block{};
    const auto bytes = std::span(block);
    BuildEnterRecord(bytes.first<kEnterRecordBytes>());
    BuildPlayerRecord(bytes.subspan<kEnterRecordBytes, kWireUserRecordBytes>());
    // Stands in for the builders' results, which are not checked above. The block starts zeroed,
    // so a missing own record leaves word 0 at 0 and nothing is sent. An own record whose first
    // word is 0 is refused as well.
    if (ZelLoadU32(block.data()) == 0) {
        strText = platform::Gbk(ConnectionText::kObjectMissing);
        return false;
    }
    // The player record lies directly behind the enter record, so the short form is simply the
    // first 108 bytes of the same block.
    const size_t nLength = m_app.TestRoomOptionEx40() ? kEnterBodyBytes : kEnterRecordBytes;
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    if (!Request(strText, kCodeEnterGame, bytes.first(nLength), dwStatus, reply, true))
        return false;
    if (dwStatus != kStatusEntered)
        return false;
    // An empty reply still counts as entered, but not as a player, and the table state is left
    // alone.
    if (reply.empty()) {
        m_app.SetEnteredAsPlayer(0);
        return true;
    }
    m_app.SetEnteredAsPlayer(m_app.IsLookOn() ? 0 : 1);
    StoreGameData(reply);
    return true;
}

// Does not wait, so the status and reply are unused. It calls Request directly rather than
// SendWithoutReply because the caller wants the failure text.
bool CGameConnection::SendReady(std::string &strText)
{
    strText.clear();
    CRequestBody body(kHeadBodyBytes);
    body.PutHead(m_app);
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    return Request(strText, kCodeReady, body.GetBytes(), dwStatus, reply, false);
}

// Shared by LeaveTable and RequestLeave. Bytes 0 to 15 describe who leaves, byte 16 flags someone
// other than the own user, and bytes 20 to 31 give the requester. If user 7 in chair 2 acts for
// user 9 in chair 0, offsets 0, 12 and 16 hold 9, 0 and 1, while 24 and 28 hold 2 and 7. Both
// table fields hold the own table, so the leaving user is taken to sit there.
std::vector<uint8_t> CGameConnection::BuildLeaveBody(uint32_t dwUserId, int32_t nChair) const
{
    CRequestBody body(kLeaveBodyBytes);
    body.PutU32(0, dwUserId);
    body.PutU32(4, m_app.GetRoomId());
    body.PutI32(8, m_app.GetTableNo());
    body.PutI32(12, nChair);
    body.PutU32(16, dwUserId != m_app.GetMyUserId() ? 1 : 0);
    body.PutI32(20, m_app.GetTableNo());
    body.PutI32(24, m_app.GetMyChair());
    body.PutU32(28, m_app.GetMyUserId());
    body.PutText(32, kMachineIdBytes, m_app.GetMachineUniqueId());
    return {body.GetBytes().begin(), body.GetBytes().end()};
}

bool CGameConnection::LeaveTable(uint32_t dwUserId, int32_t nChair)
{
    // The temporary vector lives until the whole call has returned, so the span made from it stays
    // valid while the request is sent.
    return SendWithoutReply(kCodeLeaveTable, BuildLeaveBody(dwUserId, nChair));
}

// Only two statuses hold the player back; any other lets them go. Callers must go by the result,
// not by an empty message: a time-out returns false with its text set.
bool CGameConnection::RequestLeave(std::string &strMessage, uint32_t dwUserId, int32_t nChair)
{
    strMessage.clear();
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    // A failed request, a time-out included, lets the player leave.
    if (!Request(strMessage, kCodeRequestLeave, BuildLeaveBody(dwUserId, nChair), dwStatus, reply, true))
        return false;
    if (dwStatus == kStatusLeaveRefused) {
        strMessage = platform::Gbk(ConnectionText::kLeaveRefused);
        return true;
    }
    if (dwStatus == kStatusLeaveMustWait) {
        // The seconds still to wait; a reply without them reads 0.
        uint32_t dwSeconds = 0;
        ReadReplyWord0(reply, dwSeconds);
        // The wait is shown as a signed number: a word of 45 puts "45" in place of %d, and
        // 0xFFFFFFFF would show -1.
        strMessage = ReplaceFirst(platform::Gbk(ConnectionText::kLeaveMustWait), "%d",
                                  std::to_string(static_cast<int32_t>(dwSeconds)));
        return true;
    }
    return false;
}

// False covers both a failed request and any status but 210030, and the room options may have
// changed even then.
bool CGameConnection::Send201130()
{
    CRequestBody body(kHeadBodyBytes);
    body.PutHead(m_app);
    std::string strText;
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    if (!Request(strText, kCode201130, body.GetBytes(), dwStatus, reply, true))
        return false;
    // The room option word changes with any reply that holds it, whatever the status.
    if (uint32_t dwOptions = 0; ReadReplyWord0(reply, dwOptions))
        m_app.SetRoomOptions(dwOptions);
    return dwStatus == kStatusGameRunning;
}

bool CGameConnection::RequestGameData()
{
    CRequestBody body(kHeadBodyBytes);
    body.PutHead(m_app);
    std::string strText;
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    if (!Request(strText, kCodeRequestGameData, body.GetBytes(), dwStatus, reply, true))
        return false;
    // Unlike EnterGame, an empty reply is a failure here, since the snapshot is all that was asked
    // for.
    if (dwStatus != kStatusSuccess || reply.empty())
        return false;
    StoreGameData(reply);
    return true;
}

bool CGameConnection::SendChatBody(uint32_t dwCode, const std::string &strText)
{
    CRequestBody body(kChatBodyBytes);
    body.PutHead(m_app);
    body.PutText(16, kMachineIdBytes, m_app.GetMachineUniqueId());
    body.PutText(kChatBodyTextOffset, kChatTextBytes, strText);
    return SendWithoutReply(dwCode, body.GetBytes());
}

bool CGameConnection::SendChatText(const std::string &strText)
{
    return SendChatBody(kCodeChatText, strText);
}

bool CGameConnection::Send201211(const std::string &strText)
{
    return SendChatBody(kCode201211, strText);
}

bool CGameConnection::CallPlayer(uint32_t dwUserId)
{
    CRequestBody body(40);
    body.PutHead(m_app);
    // The called user's id sits at byte 16, the same offset at which the notify handler's
    // OnCallPlayer reads it from the push.
    body.PutU32(16, dwUserId);
    body.PutI32(20, m_app.GetUserChair(dwUserId));
    return SendWithoutReply(kCodeCallPlayer, body.GetBytes());
}

bool CGameConnection::Send201180(uint32_t dwValue)
{
    CRequestBody body(36);
    body.PutHead(m_app);
    body.PutU32(16, dwValue);
    return SendWithoutReply(kCode201180, body.GetBytes());
}

bool CGameConnection::Send201020()
{
    // The only table request without a RequestHead: just the own user id.
    CRequestBody body(16);
    body.PutU32(0, m_app.GetMyUserId());
    return SendWithoutReply(kCode201020, body.GetBytes());
}
