/*
 * Turns the player's mahjong moves and look-at-tiles requests into server requests. The move
 * functions pick a code, a body length, whether to wait and a broadcast code, then go through
 * SendMove, which cuts the body to length, calls Request and queues the same bytes for the game.
 * Requests without a caller's body are built here and go straight to Request. For game codes a
 * true result says only that no network check was started, so whoever needs the server's answer
 * must read the status as well.
 */
#include "net/CMJGameConnection.h"

#include <algorithm>

#include "net/CGameConnectionTexts.h"
#include "net/CRequestBody.h"
#include "net/GameReplyReader.h"
#include "net/MoveRequestWire.h"
#include "net/channel/ZelByteReader.h"
#include "platform/GbkText.h"

namespace {

using namespace std::chrono_literals;
using namespace MoveRequestWire;

// Codes above this one are game codes.
constexpr uint32_t kLastTableCode = 220000;

// The other move codes used below, such as kCodeDiscard, kCodeDraw and kCodePass, come from the
// included headers.
enum : uint32_t {
    kCodeLookAtTiles = 221050,
    kCodeLookAtTilesPermission = 221052,
    kCodePeng = 229010,
    kCodeGang = 229015,
    kCodeChi = 229020,
    kCodeWin = 229080,
    kCode229405 = 229405,
    kCode229500 = 229500,
    kCode229505 = 229505,
};

// The broadcast codes under which the game takes the player's own moves.
enum : uint32_t {
    kLocalDiscarded = 221170,
    kLocalDrawn = 229160,
    kLocalPengPlaced = 229185,
    kLocalChiPlaced = 229190,
    kLocalFlowerReplaced = 229210,
    // The same number as kCodeWin: request and broadcast share one code, so the direction alone
    // tells them apart.
    kLocalWin = 229080,
};

constexpr size_t kWinBytes = 48;
// The count is the last word of the head: 100 + 4 = 104, so the entries start right behind it.
constexpr size_t kDiscardHeadBytes = 104;
constexpr size_t kDiscardCountOffset = 100;

}  // namespace

// The base class and m_mjApp refer to the same object, which must outlive the connection. The
// second reference gives access to GetGame and RecoverConnection.
CMJGameConnection::CMJGameConnection(IMJGameConnectionApp &app) : CGameConnection(app), m_mjApp(app) {}

bool CMJGameConnection::IsRefusal(uint32_t dwStatus)
{
    // 1000/1001 bad request, 1010 not allowed now, 10000 not seated, 2100xx
    // the table's move errors.
    switch (dwStatus) {
    case 1000:
    case 1001:
    case 1010:
    case 10000:
    case kStatusDiscardRefused:
    case kStatusMoveRefused:
        return true;
    default:
        // The integer division takes in 210000 to 210099: 210012 / 100 is 2100, a refusal, while
        // 210100 / 100 is 2101 and is not. 210050 lies in that range and has to be excluded by
        // name. The two 2294xx statuses fall outside it and therefore need their own cases above.
        return dwStatus / 100 == 2100 && dwStatus != kStatusChooseTiles;
    }
}

bool CMJGameConnection::Request(std::string &strText, uint32_t dwCode, std::span<const uint8_t> body,
                                uint32_t &dwStatus, std::vector<uint8_t> &reply, bool bWait)
{
    const bool bSent = CGameConnection::Request(strText, dwCode, body, dwStatus, reply, bWait);
    // Table codes, up to and including 220000, keep the base class's result unchanged.
    if (dwCode <= kLastTableCode)
        return bSent;
    // A game request sent without waiting, or one that fails after the connection has gone, skips
    // this branch and returns true even though bSent is false. The caller then learns of the
    // failure from dwStatus alone.
    if (bWait && !bSent && IsConnected()) {
        m_mjApp.RecoverConnection();
        return false;
    }
    return true;
}

std::chrono::milliseconds CMJGameConnection::GetRequestTimeout(uint32_t dwCode) const
{
    // A discard or a draw gets ten seconds for its answer; other codes keep the base class's
    // limit.
    if (dwCode == kCodeDiscard || dwCode == kCodeDraw)
        return 10s;
    return CGameConnection::GetRequestTimeout(dwCode);
}

bool CMJGameConnection::SendMove(std::string &strText, uint32_t dwCode, std::span<const uint8_t> body,
                                 size_t nLength, bool bWait, uint32_t dwLocalCode, uint32_t &dwStatus,
                                 std::vector<uint8_t> &reply)
{
    // Cleared first, so that a text left from an earlier request is not taken for this one's
    // error.
    strText.clear();
    if (body.size() < nLength) {
        strText = platform::Gbk(GameConnectionText::kSendFailed);
        return false;
    }
    // Bytes behind the request's length are cut off here, so the server and the game get the same
    // nLength bytes.
    body = body.first(nLength);
    if (!Request(strText, dwCode, body, dwStatus, reply, bWait))
        return false;
    // Neither bWait nor dwStatus is looked at here: a non-zero dwLocalCode alone decides, so the
    // callers must pass 0 when the game is not to get the body. Without a game object the body is
    // dropped and the move still counts as sent.
    if (dwLocalCode != 0) {
        if (IServerMessageQueue *pGame = m_mjApp.GetGame())
            pGame->QueueServerMessage(dwLocalCode, body);
    }
    return true;
}

// Nothing is waited for, and text, status and reply are discarded. With the game codes used here,
// Request returns true whether or not the base class could send.
bool CMJGameConnection::SendHeadOnly(uint32_t dwCode, uint32_t dwWord16, size_t nLength)
{
    CRequestBody body(nLength);
    body.PutHead(GetApp());
    body.PutU32(16, dwWord16);
    std::string strText;
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    return Request(strText, dwCode, body.GetBytes(), dwStatus, reply, false);
}

bool CMJGameConnection::RequestLookAtTiles()
{
    return SendHeadOnly(kCodeLookAtTiles, 0, 32);
}

bool CMJGameConnection::SetLookAtTilesPermission(uint32_t dwLookerId, uint32_t dwAllow)
{
    // Two words follow the head, at bytes 16 and 20, so SendHeadOnly with its single word does not
    // fit.
    CRequestBody body(40);
    body.PutHead(GetApp());
    body.PutU32(16, dwLookerId);
    body.PutU32(20, dwAllow);
    std::string strText;
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    return Request(strText, kCodeLookAtTilesPermission, body.GetBytes(), dwStatus, reply, false);
}

bool CMJGameConnection::SendPass(std::string &strText, std::span<const uint8_t> body)
{
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    return SendMove(strText, kCodePass, body, kPassBytes, false, 0, dwStatus, reply);
}

// A result of 0 also covers a body shorter than 48 bytes. In the other cases the body is already
// queued for the game when the caller gets the status.
uint32_t CMJGameConnection::SendWin(std::string &strText, std::span<const uint8_t> body)
{
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    if (!SendMove(strText, kCodeWin, body, kWinBytes, true, kLocalWin, dwStatus, reply))
        return 0;
    return dwStatus;
}

bool CMJGameConnection::SendAction(std::string &strText, std::span<const uint8_t> body, uint32_t dwCode,
                                   std::span<uint8_t, kResultBytes> result, uint32_t *pdwStatus)
{
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    const bool bSent = SendMove(strText, dwCode, body, kClaimBytes, true, 0, dwStatus, reply);
    // Stored before the success test, so the caller can tell a refusal from a request that never
    // went out, which leaves 0. The result buffer is written only on success.
    if (pdwStatus != nullptr)
        *pdwStatus = dwStatus;
    if (!bSent || dwStatus != kStatusSuccess)
        return false;
    CopyReplyResult(reply, result);
    return true;
}

// The game gets the body under 229185 inside SendMove, before the status is tested. A false result
// therefore does not mean that the game was not told.
bool CMJGameConnection::SendPengMeld(std::string &strText, std::span<const uint8_t> body, uint32_t *pdwStatus)
{
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    const bool bSent = SendMove(strText, kCodePengMeld, body, kClaimBytes, true, kLocalPengPlaced, dwStatus, reply);
    if (pdwStatus != nullptr)
        *pdwStatus = dwStatus;
    return bSent && dwStatus == kStatusSuccess;
}

// Works as SendPengMeld does, with 229190 as the code for the game.
bool CMJGameConnection::SendChiMeld(std::string &strText, std::span<const uint8_t> body, uint32_t *pdwStatus)
{
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    const bool bSent = SendMove(strText, kCodeChiMeld, body, kClaimBytes, true, kLocalChiPlaced, dwStatus, reply);
    if (pdwStatus != nullptr)
        *pdwStatus = dwStatus;
    return bSent && dwStatus == kStatusSuccess;
}

// Sent without waiting under a game code, so false means only that the body was shorter than
// kClaimBytes. The same holds for SendPeng.
bool CMJGameConnection::SendChi(std::string &strText, std::span<const uint8_t> body)
{
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    return SendMove(strText, kCodeChi, body, kClaimBytes, false, 0, dwStatus, reply);
}

bool CMJGameConnection::SendPeng(std::string &strText, std::span<const uint8_t> body)
{
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    return SendMove(strText, kCodePeng, body, kClaimBytes, false, 0, dwStatus, reply);
}

// The status stays inside: the caller cannot tell a refusal from a failed request, and in both
// cases the result buffer is left as it was.
bool CMJGameConnection::SendGang(std::string &strText, std::span<const uint8_t> body,
                                 std::span<uint8_t, kGangResultBytes> result)
{
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    if (!SendMove(strText, kCodeGang, body, kClaimBytes, true, 0, dwStatus, reply) || dwStatus != kStatusSuccess)
        return false;
    CopyReplyResult(reply, result);
    return true;
}

bool CMJGameConnection::SendDiscardMove(std::string &strText, std::span<const uint8_t> body, bool bWait,
                                        uint32_t dwLocalCode, uint32_t &dwStatus)
{
    // The count comes from the caller's buffer, whose size only the span
    // knows: computed in 64 bits and checked against it before any send.
    uint64_t nLength = UINT64_MAX;
    // Three entries give 104 + 12 = 116 bytes, so a 110-byte body is refused. A count of
    // 0x40000000 would wrap to 104 in 32 bits but stays too large here. A body shorter than the
    // head keeps UINT64_MAX and fails the same test without its count being read.
    if (body.size() >= kDiscardHeadBytes)
        nLength = kDiscardHeadBytes + 4 * uint64_t{ZelLoadU32(body.data() + kDiscardCountOffset)};
    if (nLength > body.size()) {
        strText = platform::Gbk(GameConnectionText::kSendFailed);
        return false;
    }
    std::vector<uint8_t> reply;
    // The cast loses nothing, since nLength is at most body.size() here.
    return SendMove(strText, kCodeDiscard, body, static_cast<size_t>(nLength), bWait, dwLocalCode, dwStatus, reply);
}

// The status is dropped, so true does not mean that the server accepted the discard.
bool CMJGameConnection::SendDiscardAndWait(std::string &strText, std::span<const uint8_t> body)
{
    uint32_t dwStatus = 0;
    return SendDiscardMove(strText, body, true, kLocalDiscarded, dwStatus);
}

// Nothing is queued for the game here, unlike in SendDiscardAndWait.
uint32_t CMJGameConnection::SendDiscardStatus(std::string &strText, std::span<const uint8_t> body)
{
    uint32_t dwStatus = 0;
    if (!SendDiscardMove(strText, body, true, 0, dwStatus))
        return kDiscardFailed;
    return dwStatus;
}

bool CMJGameConnection::SendDiscard(std::string &strText, std::span<const uint8_t> body)
{
    uint32_t dwStatus = 0;
    return SendDiscardMove(strText, body, false, 0, dwStatus);
}

// The draw and the flower replacement hand over before the status is
// looked at; 229101 marks result word 1 with -1 for the game.
bool CMJGameConnection::SendDrawLike(std::string &strText, uint32_t dwCode, std::span<const uint8_t> body,
                                     size_t nLength, uint32_t dwLocalCode, std::span<uint8_t, kResultBytes> result,
                                     uint32_t &dwStatus)
{
    dwStatus = 0;
    std::vector<uint8_t> reply;
    if (!SendMove(strText, dwCode, body, nLength, true, dwLocalCode, dwStatus, reply))
        return false;
    if (dwStatus == kStatusNoTile) {
        // Only bytes 4 to 7 are written; the rest of the buffer keeps what the caller had in it.
        ZelStoreU32(result.data() + 4, 0xFFFFFFFFu);
        return false;
    }
    if (dwStatus != kStatusSuccess)
        return false;
    CopyReplyResult(reply, result);
    return true;
}

bool CMJGameConnection::SendDrawAndWait(std::string &strText, std::span<const uint8_t> body,
                                        std::span<uint8_t, kResultBytes> result, uint32_t *pdwStatus)
{
    uint32_t dwStatus = 0;
    const bool bDrawn = SendDrawLike(strText, kCodeDraw, body, kDrawBytes, kLocalDrawn, result, dwStatus);
    if (pdwStatus != nullptr)
        *pdwStatus = dwStatus;
    return bDrawn;
}

bool CMJGameConnection::SendDraw(std::string &strText, std::span<const uint8_t> body)
{
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    return SendMove(strText, kCodeDraw, body, kDrawBytes, false, 0, dwStatus, reply);
}

// No status is handed out, so the caller recognizes 229101 by the -1 in result word 1 and should
// not leave that value there beforehand.
bool CMJGameConnection::SendReplaceFlower(std::string &strText, std::span<const uint8_t> body,
                                          std::span<uint8_t, kResultBytes> result)
{
    uint32_t dwStatus = 0;
    return SendDrawLike(strText, kCodeReplaceFlower, body, kFlowerBytes, kLocalFlowerReplaced, result, dwStatus);
}

bool CMJGameConnection::Send229405()
{
    return SendHeadOnly(kCode229405, 0, 32);
}

bool CMJGameConnection::Send229500(uint32_t dwValue)
{
    return SendHeadOnly(kCode229500, dwValue, 32);
}

bool CMJGameConnection::Send229505()
{
    return SendHeadOnly(kCode229505, 0, 32);
}
