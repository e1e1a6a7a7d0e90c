// The game's move requests: each fills one body from the own identity, the
// operate records or its arguments and hands it to the mahjong request
// layer of the connection. Waited requests wait inside the connection.
#include "mahjong/CMJGame.h"

#include "mahjong/IMJGameHost.h"
#include "mahjong/rules/IRuleHost.h"

#include "net/CMJGameConnection.h"
#include "net/CRequestBody.h"
#include "net/MoveRequestWire.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

using namespace MoveRequestWire;

// The gang melds share one send, SendAction, and are told apart by the code passed to it from
// here. The announcements, peng, chi, pass and hu go through sends that take no code argument.
enum RequestCode : uint32_t {
    kCodePengAnnounce = 229010,
    kCodeGangAnnounce = 229015,
    kCodeChiAnnounce = 229020,
    kCodeGangOnDiscard = 229045,
    kCodeConcealedGang = 229047,
    kCodeAddedGang = 229049,
    kCodeHu = 229080,
};

// These sizes are in bytes, while the kWord constants count 32-bit words: 360 bytes are 90 words
// and 48 bytes are 12, so the highest words written below, 26 and 7, lie inside their bodies.
constexpr size_t kDiscardBlockBytes = 360;
constexpr size_t kHuBytes = 48;
// Words of the bodies.
constexpr size_t kWordSeatMove = 4;
// Words 5 to 7 name who sent the request, next to the head in words 0 to 3, which names whose move
// it is. The two differ when a move is played for another seat.
constexpr size_t kWordSenderTable = 5;
constexpr size_t kWordSenderChair = 6;
constexpr size_t kWordSenderUser = 7;
// The id field starts at byte 32, which is word 8, and its 48 bytes end at byte 80, exactly where
// word 20, kWordOwnDiscard, begins. Lengthening the field would overwrite that word.
constexpr size_t kMachineIdOffset = 32;
constexpr size_t kMachineIdField = 48;
constexpr size_t kWordOwnDiscard = 20;
constexpr size_t kWordFaceCount = 25;
constexpr size_t kWordFirstFace = 26;
// The three gang faces take words 6 to 8, so the kind goes in the next word. The announcements
// write 1 for a gang on a discard and 2 for an added gang.
constexpr size_t kWordGangKind = 9;
enum HuKind : int32_t { kHuOnDiscard = 1, kHuSelfDrawn = 2, kHuRobbingGang = 4 };

// Takes a word index, not a byte offset: word 5 lands at byte 20. Unsigned ids are cast to int32_t
// by the callers, which keeps their 32 bits as they are.
void PutWord(CRequestBody &body, size_t nWord, int32_t nValue)
{
    body.PutI32(4 * nWord, nValue);
}

// Copies as many bytes as the shorter side holds. A short destination gets the start of the body,
// a long one keeps its old tail, and an empty one receives nothing.
void CopyToWords(std::span<const uint8_t> bytes, std::span<int32_t> words)
{
    std::memcpy(words.data(), bytes.data(), std::min(bytes.size(), words.size_bytes()));
}

// A reply block round trip: the caller's words go in, so that what the
// connection leaves alone stays as it was.
template <size_t N>
struct ReplyBytes {
    // Borrows the caller's words, so their storage must outlive this object. If they are fewer
    // than N bytes, the rest of the buffer stays zero from its initializer.
    explicit ReplyBytes(std::span<int32_t> words) : m_words(words)
    {
        std::memcpy(bytes.data(), words.data(), std::min(bytes.size(), words.size_bytes()));
    }
    // The write-back happens on scope exit. In "return pConnection->Send...(..., result.bytes)"
    // the send runs first and the destructor after it, so the caller's words are updated before
    // the request returns, whether the send succeeded or not.
    ~ReplyBytes() { CopyToWords(bytes, m_words); }
    // A copy would hold the same words and write them back a second time, perhaps with older
    // bytes, so copying is ruled out.
    ReplyBytes(const ReplyBytes &) = delete;
    ReplyBytes &operator=(const ReplyBytes &) = delete;

    std::array<uint8_t, N> bytes {};

private:
    std::span<int32_t> m_words;
};

}  // namespace

// Null means either no host or a host without a connection. Each request tests this result first,
// and a non-null one proves m_pGameHost is set, which is why they dereference it afterwards
// without a test of their own.
CMJGameConnection *CMJGame::GetConnection() const
{
    return m_pGameHost != nullptr ? m_pGameHost->GetConnection() : nullptr;
}

namespace {

// The head of a body: the mover's user id, room, table and chair.
void PutHead(CRequestBody &body, const IMJGameHost &host, uint32_t dwUserId, int32_t nChair)
{
    PutWord(body, 0, static_cast<int32_t>(dwUserId));
    PutWord(body, 1, static_cast<int32_t>(host.GetRoomId()));
    PutWord(body, 2, host.GetTableNo());
    PutWord(body, 3, nChair);
}

// A body with the own head; the seat played for replaces it where a
// request says so. Only called with a connection, so the host exists.
CRequestBody OwnBody(const IMJGameHost &host, int32_t nOwnChair, size_t nBytes)
{
    CRequestBody body(nBytes);
    PutHead(body, host, host.GetMyUserId(), nOwnChair);
    return body;
}

// Fills words 4 to 7. The chair and user are the own ones even when the head names another seat.
// nSeatMove is 1 just for RequestDiscardForSeat; RequestDrawForSeat passes 0 and differs from an
// own draw by its head alone.
void PutSender(CRequestBody &body, const IMJGameHost &host, int32_t nOwnChair, int32_t nSeatMove)
{
    PutWord(body, kWordSeatMove, nSeatMove);
    PutWord(body, kWordSenderTable, host.GetTableNo());
    PutWord(body, kWordSenderChair, nOwnChair);
    PutWord(body, kWordSenderUser, static_cast<int32_t>(host.GetMyUserId()));
}

// Word 4 is the chair, word 5 the claimed tile, and the meld's other faces follow from word 6. Two
// faces end at word 7 and three at word 8, so callers with two put -1 in word 8 themselves.
void PutClaimFaces(CRequestBody &body, int32_t nChair, int32_t nFace, std::span<const int32_t> faces)
{
    PutWord(body, 4, nChair);
    PutWord(body, 5, nFace);
    for (size_t i = 0; i < faces.size(); ++i)
        PutWord(body, 6 + i, faces[i]);
}

}  // namespace

// The flower body has no sender block: word 4, which holds the seat-move flag in draws and
// discards, is the flower's face here.
bool CMJGame::RequestReplaceFlower(int32_t nFace, Reply8 reply)
{
    CMJGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return false;
    CRequestBody body = OwnBody(*m_pGameHost, GetRuleHost().GetMyChair(), kFlowerBytes);
    PutWord(body, 4, nFace);
    ReplyBytes<CMJGameConnection::kResultBytes> result(reply);
    std::string strText;
    return pConnection->SendReplaceFlower(strText, body.GetBytes(), result.bytes);
}

// Returns a status word instead of a bool, so a missing connection is reported as kDiscardFailed
// and not as 0.
uint32_t CMJGame::RequestDiscard(int32_t nFace)
{
    CMJGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return CMJGameConnection::kDiscardFailed;
    CRequestBody body = OwnBody(*m_pGameHost, GetRuleHost().GetMyChair(), kDiscardBlockBytes);
    const int32_t nOwnChair = GetRuleHost().GetMyChair();
    PutSender(body, *m_pGameHost, nOwnChair, 0);
    body.PutText(kMachineIdOffset, kMachineIdField, m_pGameHost->GetMachineUniqueId());
    // The own-discard flag, a count of 1 and one face go together. RequestDiscardForSeat writes
    // none of these three words.
    PutWord(body, kWordOwnDiscard, 1);
    PutWord(body, kWordFaceCount, 1);
    PutWord(body, kWordFirstFace, nFace);
    std::string strText;
    return pConnection->SendDiscardStatus(strText, body.GetBytes());
}

// Builds the same body as RequestDiscard and differs in the send it uses and in its bool result. A
// change to the discard layout has to be made in both.
bool CMJGame::RequestDiscardAndWait(int32_t nFace)
{
    CMJGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return false;
    CRequestBody body = OwnBody(*m_pGameHost, GetRuleHost().GetMyChair(), kDiscardBlockBytes);
    PutSender(body, *m_pGameHost, GetRuleHost().GetMyChair(), 0);
    body.PutText(kMachineIdOffset, kMachineIdField, m_pGameHost->GetMachineUniqueId());
    PutWord(body, kWordOwnDiscard, 1);
    PutWord(body, kWordFaceCount, 1);
    PutWord(body, kWordFirstFace, nFace);
    std::string strText;
    return pConnection->SendDiscardAndWait(strText, body.GetBytes());
}

bool CMJGame::RequestDrawAndWait(Reply8 reply, uint32_t *pdwStatus)
{
    // Cleared ahead of the connection test, so a caller that gets false from the early return
    // reads 0 and not a stale status. The pointer may be null here and is handed on as it is.
    if (pdwStatus != nullptr)
        *pdwStatus = 0;
    CMJGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return false;
    CRequestBody body = OwnBody(*m_pGameHost, GetRuleHost().GetMyChair(), kDrawBytes);
    PutSender(body, *m_pGameHost, GetRuleHost().GetMyChair(), 0);
    ReplyBytes<CMJGameConnection::kResultBytes> result(reply);
    std::string strText;
    return pConnection->SendDrawAndWait(strText, body.GetBytes(), result.bytes, pdwStatus);
}

// The head carries the user id and chair of the seat played for, while the sender block keeps the
// own chair. The seat is half of VEL_GetPointTo(), rounded down, so 4 and 5 both give seat 2,
// which SeatToChair then turns into a chair.
bool CMJGame::RequestDrawForSeat()
{
    CMJGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return false;
    const int32_t nChair = SeatToChair(VEL_GetPointTo() / 2);
    CRequestBody body(kDrawBytes);
    PutHead(body, *m_pGameHost, m_pGameHost->GetSeatUserId(nChair), nChair);
    PutSender(body, *m_pGameHost, GetRuleHost().GetMyChair(), 0);
    std::string strText;
    return pConnection->SendDraw(strText, body.GetBytes());
}

bool CMJGame::RequestDiscardForSeat()
{
    CMJGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return false;
    // No face: the server chooses the tile for the seat.
    const int32_t nChair = SeatToChair(VEL_GetPointTo() / 2);
    CRequestBody body(kDiscardBlockBytes);
    PutHead(body, *m_pGameHost, m_pGameHost->GetSeatUserId(nChair), nChair);
    PutSender(body, *m_pGameHost, GetRuleHost().GetMyChair(), 1);
    body.PutText(kMachineIdOffset, kMachineIdField, m_pGameHost->GetMachineUniqueId());
    std::string strText;
    return pConnection->SendDiscard(strText, body.GetBytes());
}

// Takes the chair and face from the pass record, so that record must be filled before the call. No
// argument can override it.
bool CMJGame::RequestPass()
{
    CMJGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return false;
    const OperateRecord &pass = GetOperateRecord(kOperatePass);
    CRequestBody body = OwnBody(*m_pGameHost, GetRuleHost().GetMyChair(), kPassBytes);
    PutWord(body, 4, pass.nChair);
    PutWord(body, 5, pass.nFace);
    std::string strText;
    return pConnection->SendPass(strText, body.GetBytes());
}

namespace {

// Peng announced and peng made carry the same body.
void PutPengClaim(CRequestBody &body, const CMJGameBase::OperateRecord &peng)
{
    PutClaimFaces(body, peng.nChair, peng.nFace, std::span(peng.nFaces).first(2));
    // Word 8 is the third face's place in the gang bodies of the same size; -1 marks it as unused
    // for a claim that needs two faces from the hand.
    PutWord(body, 8, -1);
}

}  // namespace

bool CMJGame::RequestPengAnnounce()
{
    CMJGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return false;
    CRequestBody body = OwnBody(*m_pGameHost, GetRuleHost().GetMyChair(), kClaimBytes);
    PutPengClaim(body, GetOperateRecord(kOperatePeng));
    std::string strText;
    return pConnection->SendPeng(strText, body.GetBytes());
}

// Returns the status the connection reports and ignores the send's own result. The status starts
// at 0, so the caller sees 0 both without a connection and when the send leaves it untouched.
uint32_t CMJGame::RequestPengMeld(BodyCopy bodyCopy)
{
    CMJGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return 0;
    CRequestBody body = OwnBody(*m_pGameHost, GetRuleHost().GetMyChair(), kClaimBytes);
    PutPengClaim(body, GetOperateRecord(kOperatePeng));
    // Copied before the send, so the caller holds the body even if the send fails. Without a
    // connection the copy is not touched.
    CopyToWords(body.GetBytes(), bodyCopy);
    std::string strText;
    uint32_t dwStatus = 0;
    pConnection->SendPengMeld(strText, body.GetBytes(), &dwStatus);
    return dwStatus;
}

bool CMJGame::RequestChiAnnounce()
{
    CMJGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return false;
    const OperateRecord &chi = GetOperateRecord(kOperateChi);
    CRequestBody body = OwnBody(*m_pGameHost, GetRuleHost().GetMyChair(), kClaimBytes);
    PutClaimFaces(body, chi.nChair, chi.nFace, std::span(chi.nFaces).first(2));
    PutWord(body, 8, -1);
    std::string strText;
    return pConnection->SendChi(strText, body.GetBytes());
}

// The discard and its chair still come from the chi record, but the two hand tiles are the
// caller's choice. For a claimed 5 with 6 and 7 chosen, word 5 is 5 and words 6 to 8 are 6, 7 and
// -1.
uint32_t CMJGame::RequestChiMeld(int32_t nFace1, int32_t nFace2, BodyCopy bodyCopy)
{
    CMJGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return 0;
    const OperateRecord &chi = GetOperateRecord(kOperateChi);
    CRequestBody body = OwnBody(*m_pGameHost, GetRuleHost().GetMyChair(), kClaimBytes);
    const int32_t chosen[2] = {nFace1, nFace2};
    PutClaimFaces(body, chi.nChair, chi.nFace, chosen);
    PutWord(body, 8, -1);
    CopyToWords(body.GetBytes(), bodyCopy);
    std::string strText;
    uint32_t dwStatus = 0;
    pConnection->SendChiMeld(strText, body.GetBytes(), &dwStatus);
    return dwStatus;
}

uint32_t CMJGame::RequestChiMeldEx(int32_t nFace1, int32_t nFace2, BodyCopy body)
{
    return RequestChiMeld(nFace1, nFace2, body);
}

bool CMJGame::RequestGangAnnounce(Reply12 reply)
{
    CMJGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return false;
    const OperateRecord &gang = GetOperateRecord(kOperateGang);
    CRequestBody body = OwnBody(*m_pGameHost, GetRuleHost().GetMyChair(), kClaimBytes);
    // A gang on a discard needs three tiles from the hand, so all of words 6 to 8 are faces and
    // there is no -1 filler as in peng and chi.
    PutClaimFaces(body, gang.nChair, gang.nFace, std::span(gang.nFaces).first(3));
    PutWord(body, kWordGangKind, 1);
    ReplyBytes<CMJGameConnection::kGangResultBytes> result(reply);
    std::string strText;
    return pConnection->SendGang(strText, body.GetBytes(), result.bytes);
}

// Uses the same send as RequestGangAnnounce. Kind 2 in word 9 sets it apart, and the three faces
// come from the caller instead of the record.
bool CMJGame::RequestAddedGangAnnounce(ThreeFaces faces, Reply12 reply)
{
    CMJGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return false;
    const OperateRecord &gang = GetOperateRecord(kOperateGang);
    CRequestBody body = OwnBody(*m_pGameHost, GetRuleHost().GetMyChair(), kClaimBytes);
    PutClaimFaces(body, gang.nChair, gang.nFace, faces);
    PutWord(body, kWordGangKind, 2);
    ReplyBytes<CMJGameConnection::kGangResultBytes> result(reply);
    std::string strText;
    return pConnection->SendGang(strText, body.GetBytes(), result.bytes);
}

// No kind word is written, unlike in the announcement: kCodeGangOnDiscard tells the connection
// which gang this is. The result is the reported status, 0 if none was set.
uint32_t CMJGame::RequestGangOnDiscard(BodyCopy bodyCopy, Reply8 reply)
{
    CMJGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return 0;
    const OperateRecord &gang = GetOperateRecord(kOperateGang);
    CRequestBody body = OwnBody(*m_pGameHost, GetRuleHost().GetMyChair(), kClaimBytes);
    PutClaimFaces(body, gang.nChair, gang.nFace, std::span(gang.nFaces).first(3));
    CopyToWords(body.GetBytes(), bodyCopy);
    ReplyBytes<CMJGameConnection::kResultBytes> result(reply);
    std::string strText;
    uint32_t dwStatus = 0;
    pConnection->SendAction(strText, body.GetBytes(), kCodeGangOnDiscard, result.bytes, &dwStatus);
    return dwStatus;
}

uint32_t CMJGame::RequestGangOnDiscardEx(BodyCopy body, Reply8 reply)
{
    return RequestGangOnDiscard(body, reply);
}

bool CMJGame::RequestConcealedGang(int32_t nFace, BodyCopy bodyCopy, Reply8 reply)
{
    CMJGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return false;
    std::array<int32_t, 3> others {};
    // The caller names one face and the other three tiles are looked up here. The array starts at
    // zero, so a place the lookup does not fill is sent as 0.
    GetOtherTileCopies(nFace, others);
    CRequestBody body = OwnBody(*m_pGameHost, GetRuleHost().GetMyChair(), kClaimBytes);
    // There is no discarder in a concealed gang, so the own chair stands where a discard claim has
    // the record's chair.
    PutClaimFaces(body, GetRuleHost().GetMyChair(), nFace, others);
    CopyToWords(body.GetBytes(), bodyCopy);
    ReplyBytes<CMJGameConnection::kResultBytes> result(reply);
    std::string strText;
    return pConnection->SendAction(strText, body.GetBytes(), kCodeConcealedGang, result.bytes, nullptr);
}

// Names the own chair in word 4, whereas RequestAddedGangAnnounce sends the record's chair. The
// added tile still comes from the gang record, which must be filled by then.
uint32_t CMJGame::RequestAddedGang(ThreeFaces faces, BodyCopy bodyCopy, Reply8 reply)
{
    CMJGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return 0;
    CRequestBody body = OwnBody(*m_pGameHost, GetRuleHost().GetMyChair(), kClaimBytes);
    PutClaimFaces(body, GetRuleHost().GetMyChair(), GetOperateRecord(kOperateGang).nFace, faces);
    CopyToWords(body.GetBytes(), bodyCopy);
    ReplyBytes<CMJGameConnection::kResultBytes> result(reply);
    std::string strText;
    uint32_t dwStatus = 0;
    pConnection->SendAction(strText, body.GetBytes(), kCodeAddedGang, result.bytes, &dwStatus);
    return dwStatus;
}

uint32_t CMJGame::RequestAddedGangEx(ThreeFaces faces, BodyCopy body, Reply8 reply)
{
    return RequestAddedGang(faces, body, reply);
}

// The own chair goes in word 4 as the source of the winning tile, where RequestHu puts the chair
// from the hu record. Both need that record's face to be set first.
int32_t CMJGame::RequestSelfDrawnHu()
{
    CMJGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return 0;
    CRequestBody body = OwnBody(*m_pGameHost, GetRuleHost().GetMyChair(), kHuBytes);
    PutWord(body, 4, GetRuleHost().GetMyChair());
    PutWord(body, 5, GetOperateRecord(kOperateHu).nFace);
    PutWord(body, 6, kHuSelfDrawn);
    std::string strText;
    return static_cast<int32_t>(pConnection->SendWin(strText, body.GetBytes()));
}

int32_t CMJGame::RequestHu()
{
    CMJGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return 0;
    // A hu record filled by a gang announcement robs that gang.
    const OperateRecord &hu = GetOperateRecord(kOperateHu);
    CRequestBody body = OwnBody(*m_pGameHost, GetRuleHost().GetMyChair(), kHuBytes);
    PutWord(body, 4, hu.nChair);
    PutWord(body, 5, hu.nFace);
    // Word 6 is 4 when the record has a gang kind and 1 otherwise. Word 7 is written in the
    // robbing case alone: a record with kind 2 gives words 6 and 7 the values 4 and 2.
    PutWord(body, 6, hu.nGangKind != 0 ? kHuRobbingGang : kHuOnDiscard);
    if (hu.nGangKind != 0)
        PutWord(body, 7, hu.nGangKind);
    std::string strText;
    return static_cast<int32_t>(pConnection->SendWin(strText, body.GetBytes()));
}

