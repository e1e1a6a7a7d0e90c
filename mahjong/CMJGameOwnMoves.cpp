// The own player's moves carried out on the table as soon as their waited
// requests succeed: the claim executions, the flower replacement, the
// discard and the draw, with the spare tile's animations. A reply of 210050
// leaves the player choosing the claim's tiles instead.
#include "mahjong/CMJGame.h"

#include "mahjong/IMainTableView.h"
#include "mahjong/rules/CGameRule.h"
#include "mahjong/rules/RuleWrappers.h"

#include "engine/core/GameEntity.h"
#include "engine/resource/ResourceManager.h"
#include "net/CMJGameConnection.h"
#include "net/CWaitCursor.h"
#include "platform/GbkText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kFaceNoTile = -1;
constexpr uint32_t kQueuedMessage = 1;
constexpr uint32_t kSoundAsyncOnce = 0x11;
constexpr uint32_t kSoundSync = 1;
// Concealed gangs give the player three more seconds rather than a new turn.
constexpr int32_t kConcealedGangBonusSeconds = 3;
constexpr int32_t kSpareDrawOffset = 10;

constexpr size_t kBodyReplacementWord = CMJGameBase::kBodyReplacementFace / 4;
// Broadcast codes of the own melds, under which the server echoes them.
constexpr uint32_t kEchoExposedGang = 229195;
constexpr uint32_t kEchoConcealedGang = 229197;
constexpr uint32_t kEchoAddedGang = 229199;
constexpr uint32_t kEchoPeng = 229185;
constexpr uint32_t kEchoChi = 229190;
constexpr uint32_t kEchoFlower = 229210;
constexpr size_t kBodyClaimedWord = CMJGameBase::kBodyClaimedFace / 4;

void PutReplacementFace(CMJGameBase::MoveBody &body, int32_t nFace)
{
    body[kBodyReplacementWord] = nFace;
}

std::span<const uint8_t> BodyBytes(const CMJGameBase::MoveBody &body)
{
    return {reinterpret_cast<const uint8_t *>(body.data()), sizeof body};
}

}  // namespace

std::array<int32_t, 3> CMJGame::GetCopies(int32_t nFace) const
{
    std::array<int32_t, 3> copies {};
    copies.fill(kFaceNone);
    GetOtherTileCopies(nFace, copies);
    return copies;
}

void CMJGame::PostReplacementAfterWait(uint32_t dwCommand, const ReplyWords &reply)
{
    void *pBlock = GetResources().NewMemRes(sizeof reply);
    if (pBlock == nullptr)
        return;
    std::memcpy(pBlock, reply.data(), sizeof reply);
    engine::EngineMessage message;
    message.dwCommand = dwCommand;
    message.param = reinterpret_cast<uintptr_t>(pBlock);
    if (AddWait(kReplacementWaitMs, message, 0) == 0)
        GetResources().FreeMemRes(pBlock);
}

int32_t CMJGame::TakeCurrentTile(int32_t nSeat)
{
    MJTile *pCurrent = GetCurrentTile(nSeat);
    if (pCurrent == nullptr)
        return kFaceNone;
    const int32_t nFace = pCurrent->bUsed != 0 ? pCurrent->nFace : kFaceNone;
    pCurrent->bUsed = 0;
    ShowCurrentTile(nSeat);
    return nFace;
}

void CMJGame::ShowFaceOnSpareTile(int32_t nFace)
{
    if (m_pSpareTile == nullptr)
        return;
    const int32_t w = m_metrics[kMetricLargeWidth];
    const int32_t h = m_metrics[kMetricLargeHeight];
    if (IsWildTile(nFace)) {
        const engine::ImageRef wild = GetFrameRef(m_imageIds[kImgJoker], 0);
        m_pSpareTile->SetImage(wild.dwResourceId, wild.nSourceX, wild.nSourceY, wild.nWidth, wild.nHeight, engine::kMagentaKey);
        return;
    }
    m_pSpareTile->SetImage(m_imageIds[kImgLarge], GetImageColumn(nFace) * w, 0, w, h, engine::kMagentaKey);
}

// The server asks which tiles the claim takes: the claim waits in its
// choice state with the clock on its field.
void CMJGame::EnterClaimChoice(int32_t nField)
{
    SetClaimChoice(1);
    SetClockField(nField);
}

int32_t CMJGame::ExecuteHu()
{
    if (IsOnlooker())
        return 0;
    SetOperateButtons(0);
    if (GetOperateRecord(kOperateHu).bEnabled == 0)
        return 0;
    const auto dwStatus = static_cast<uint32_t>(HasDrawnTile(kOwnSeat) != 0 ? RequestSelfDrawnHu() : RequestHu());
    if (dwStatus == kStatusChooseTiles) {
        EnterClaimChoice(kFieldHu);
        RebuildHands(kOwnSeat);
        return 0;
    }
    // A request that got no reply (status 0) or a refusal is no hu.
    return IsMoveRefused(dwStatus) ? 0 : 1;
}

int32_t CMJGame::ExecuteConcealedGang(int32_t nFace)
{
    CWaitCursor waitCursor;
    MoveBody body {};
    ReplyWords reply {};
    if (!RequestConcealedGang(nFace, body, reply)) {
        OnGangCommand();
        return 0;
    }
    PutReplacementFace(body, reply[kReplyFaceWord]);
    ClockBlock &clock = GetClock();
    clock.nClockField = kFieldNone;
    AddClockSeconds(kConcealedGangBonusSeconds);
    clock.bWarning = 0;
    PlaceConcealedGang(kOwnSeat, BodyBytes(body));
    OnOwnMovePlaced(kEchoConcealedGang, body[kBodyClaimedWord]);
    ClearOwnTileMarks();
    GetHandTile(kOwnSeat, 0)->bUsed = 0;
    RebuildHands(kOwnSeat);
    SetOperateButton(kOperateGang, 0);
    PostReplacementAfterWait(kCmdGangReplacement, reply);
    return 1;
}

int32_t CMJGame::ExecuteAddedGang(int32_t nFace)
{
    CWaitCursor waitCursor;
    const std::array<int32_t, 3> copies = GetCopies(nFace);
    OperateRecord &gang = GetOperateRecord(kOperateGang);
    gang.nFace = nFace;
    gang.nChair = SeatToChair(kOwnSeat);
    if (GetClaimChoice() == 0) {
        std::array<int32_t, kGangReplyWords> announced {};
        if (!RequestAddedGangAnnounce(copies, announced))
            return 0;
    }
    MoveBody body {};
    ReplyWords reply {};
    const uint32_t dwStatus = RequestAddedGangEx(copies, body, reply);
    if (dwStatus == kStatusChooseTiles) {
        SetOperateButton(kOperateHu, 0);
        GetClock().nSeconds = GetClaimSeconds();
        EnterClaimChoice(kFieldGang);
        RebuildHands(kOwnSeat);
        return 0;
    }
    if (dwStatus != kStatusDone)
        return 0;
    PutReplacementFace(body, reply[kReplyFaceWord]);
    TakeTurn();
    PlaceAddedGang(kOwnSeat, BodyBytes(body));
    OnOwnMovePlaced(kEchoAddedGang, body[kBodyClaimedWord]);
    ClearOwnTileMarks();
    GetHandTile(kOwnSeat, 0)->bUsed = 0;
    RebuildHands(kOwnSeat);
    SetOperateButton(kOperateGang, 0);
    PostReplacementAfterWait(kCmdGangReplacement, reply);
    return 1;
}

int32_t CMJGame::ExecuteExposedGang()
{
    CWaitCursor waitCursor;
    if (IsOnlooker())
        return 0;
    MoveBody body {};
    ReplyWords reply {};
    const uint32_t dwStatus = RequestGangOnDiscardEx(body, reply);
    if (dwStatus == kStatusChooseTiles) {
        EnterClaimChoice(kFieldGang);
        RebuildHands(kOwnSeat);
        return 0;
    }
    if (dwStatus != kStatusDone)
        return 0;
    PutReplacementFace(body, reply[kReplyFaceWord]);
    TakeTurn();
    VEL_MoveClockHand(GetClock().nPointTo, kPointToOwnSeat);
    PlaceExposedGang(kOwnSeat, BodyBytes(body));
    OnOwnMovePlaced(kEchoExposedGang, body[kBodyClaimedWord]);
    GetHandTile(kOwnSeat, 0)->bUsed = 0;
    RebuildHands(kOwnSeat);
    TakeCurrentTile(ChairToSeat(GetOperateRecord(kOperateGang).nChair));
    PostReplacementAfterWait(kCmdGangReplacement, reply);
    return 1;
}

int32_t CMJGame::ExecutePeng()
{
    MoveBody body {};
    const uint32_t dwStatus = RequestPengMeld(body);
    if (dwStatus == kStatusChooseTiles) {
        EnterClaimChoice(kFieldPeng);
        return 0;
    }
    if (dwStatus != kStatusDone)
        return 0;
    TakeTurn();
    VEL_MoveClockHand(GetClock().nPointTo, kPointToOwnSeat);
    PlacePengMeld(kOwnSeat, BodyBytes(body));
    OnOwnMovePlaced(kEchoPeng, body[kBodyClaimedWord]);
    RebuildHands(kOwnSeat);
    TakeCurrentTile(ChairToSeat(GetOperateRecord(kOperatePeng).nChair));
    FlashMainWindow();
    CheckOwnGang();
    return 1;
}

int32_t CMJGame::ExecuteChi()
{
    std::array<int32_t, kFaceListSize> raised {};
    raised.fill(kFaceNone);
    const int32_t nRaised = GetRaisedFaces(raised);
    const OperateRecord &chi = GetOperateRecord(kOperateChi);
    std::array<int32_t, 2> pair {};
    if (nRaised == 2)
        pair = {raised[0], raised[1]};
    else if (nRaised == 1 && chi.nCount == 2)
        pair = {chi.nFaces[0], chi.nFaces[1]};
    else
        return 0;
    const CGameRule *pRule = GetGameRule();
    if (pRule == nullptr)
        return 0;
    std::array<int32_t, kFaceListSize> list {};
    list.fill(kFaceNone);
    list[0] = pair[0];
    list[1] = pair[1];
    std::array<int32_t, kFaceListSize> found {};
    if (!RuleWrappers::FindChiTiles(*pRule, GetRuleFlags(), list, chi.nFace, found))
        return 0;
    MoveBody body {};
    const uint32_t dwStatus = RequestChiMeldEx(pair[0], pair[1], body);
    if (dwStatus == kStatusChooseTiles) {
        EnterClaimChoice(kFieldChi);
        return 0;
    }
    if (dwStatus != kStatusDone) {
        // A chi pressed as the claim window closed is refused: the tiles
        // chosen for it go back into line, as nothing is left to choose.
        ClearOwnTileMarks();
        RebuildHands(kOwnSeat);
        return 0;
    }
    SetOperateButtons(0);
    TakeTurn();
    // A chi always takes the discard of the seat before the own seat, and the
    // clock already points at the own seat.
    TakeCurrentTile(0);
    PlaceChiMeld(kOwnSeat, BodyBytes(body));
    OnOwnMovePlaced(kEchoChi, body[kBodyClaimedWord]);
    ClearOwnTileMarks();
    RebuildHands(kOwnSeat);
    FlashMainWindow();
    CheckOwnGang();
    return 1;
}

int32_t CMJGame::ReplaceOwnFlower(int32_t nPos)
{
    const MJTile *pTile = GetHandTile(kOwnSeat, nPos);
    if (pTile == nullptr || pTile->bUsed == 0)
        return 0;
    const int32_t nFace = pTile->nFace;
    PlayActionVoice(kOwnSeat, "hua0");
    ReplyWords reply {};
    // A wall without a replacement tile still takes the flower: the request
    // then reports no tile with face -1 rather than success.
    if (!RequestReplaceFlower(nFace, reply) && reply[kReplyFaceWord] != kFaceNoTile)
        return 0;
    SetOperateButtons(0);
    ClockBlock &clock = GetClock();
    clock.nClockField = kFieldNone;
    clock.bWarning = 0;
    clock.nSeconds = GetTurnSeconds();
    VEL_MoveClockHand(VEL_GetPointTo(), kPointToOwnSeat);
    PlayResourceSound(kSoundDraw, kSoundAsyncOnce);
    AddFlower(kOwnSeat, nFace);
    OnOwnMovePlaced(kEchoFlower, nFace);
    ShowFlowerRow(kOwnSeat);
    ClearOwnTileMarks();
    RemoveTileFromHand(kOwnSeat, nFace);
    MergeDrawnTile(kOwnSeat);
    RebuildHands(kOwnSeat);
    if (reply[kReplyFaceWord] == kFaceNoTile) {
        // The turn passes to the next seat, which may claim nothing.
        clock.nSeconds = GetClaimSeconds();
        VEL_MoveClockHand(kPointToOwnSeat, 4);
        return 0;
    }
    PostReplacementAfterWait(kCmdFlowerReplacement, reply);
    return 1;
}

int32_t CMJGame::DiscardOwnTile(int32_t nPos)
{
    const MJTile *pTile = GetHandTile(kOwnSeat, nPos);
    if (pTile == nullptr || pTile->bUsed == 0 || pTile->bInHand == 0)
        return 0;
    const MJTile tile = *pTile;
    // Only a done reply moves the tile: a refusal or a lost request leaves
    // the hand as the server still has it.
    if (RequestDiscard(tile.nFace) != kStatusDone)
        return 0;
    MJTile &current = *GetCurrentTile(kOwnSeat);
    current.bUsed = 1;
    current.nFace = tile.nFace;
    current.nShow = kShowFace;
    if (tile.nObject > 0 && static_cast<size_t>(tile.nObject) < kBindingCount)
        ShowEntity(m_bindings[static_cast<size_t>(tile.nObject)].pEntity, 0);
    ShowEntity(m_pSpareTile, 0);
    SetOperateButtons(0);
    PlayResourceSound(kSoundDiscard, kSoundSync);
    if (m_pSpareTile != nullptr) {
        const engine::Rect area = GetSeatRect(kOwnSeat);
        ShowFaceOnSpareTile(tile.nFace);
        m_pSpareTile->SetDepth(kSpareTileDiscardDepth);
        MoveEntity(m_pSpareTile, area.nLeft + tile.nX + m_metrics[kMetricLargeWidth] / 2,
                   area.nTop + tile.nY + m_metrics[kMetricLargeHeight] / 2);
        ShowEntity(m_pSpareTile, 1);
    }
    ClockBlock &clock = GetClock();
    clock.nClockField = kFieldNone;
    clock.bWarning = 0;
    clock.nSeconds = GetClaimSeconds();
    VEL_MoveClockHand(kPointToOwnSeat, 4);
    RemoveTileFromHand(kOwnSeat, tile.nFace);
    MergeDrawnTile(kOwnSeat);
    SendMessage(kCmdDiscardLanded, 0, 0, kQueuedMessage);
    return 1;
}

int32_t CMJGame::DrawOwnTile()
{
    ReplyWords reply {};
    m_dwOwnDrawStatus = 0;
    if (!RequestDrawAndWait(reply, &m_dwOwnDrawStatus) || reply[kReplyFaceWord] == kFaceNoTile)
        return 0;
    // Malformed: the turn goes on as after a draw that failed.
    if (!CheckOwnHandFace(reply[kReplyFaceWord], "draw reply"))
        return 0;
    const int32_t nFace = reply[kReplyFaceWord];
    SetClaimChoice(0);
    // The discard nobody claimed joins its seat's discards; after a turn that
    // left no current tile there is nothing to move.
    const int32_t nUnclaimed = TakeCurrentTile(0);
    if (nUnclaimed != kFaceNone) {
        AddDiscard(0, nUnclaimed);
        ShowDiscards(0);
    }
    PlayResourceSound(kSoundDraw, kSoundAsyncOnce);
    if (MJTile *pWall = GetWallTile(reply[kReplyWallWord])) {
        pWall->bUsed = 0;
        ShowWall();
    }
    MJTile &drawn = *GetHandTile(kOwnSeat, 0);
    if (m_pSpareTile != nullptr) {
        const engine::Rect area = GetSeatRect(kOwnSeat);
        const int32_t x = area.nLeft + drawn.nX + m_metrics[kMetricLargeWidth] / 2;
        const int32_t y = area.nTop + drawn.nY + m_metrics[kMetricLargeHeight] / 2;
        ShowFaceOnSpareTile(nFace);
        m_pSpareTile->SetDepth(drawn.nDepth);
        MoveEntity(m_pSpareTile, x - kSpareDrawOffset, y - kSpareDrawOffset);
        ShowEntity(m_pSpareTile, 1);
        engine::EngineMessage landed;
        landed.dwCommand = kCmdDrawnTileLanded;
        MoveEntityBy(m_pSpareTile, m_dwSpareEvent, x, y, kSpareTileDrawSpeed, 0, landed);
    }
    drawn.nFace = nFace;
    drawn.bUsed = 1;
    drawn.bInHand = 1;
    if (MarkFlowersFirst() == 0) {
        FlashMainWindow();
        CheckOwnGang();
        SetHuOption(reply[kReplyFlagsWord]);
    }
    return 1;
}

bool CMJGame::WasOwnDrawRefused() const
{
    return CMJGameConnection::IsRefusal(m_dwOwnDrawStatus);
}

void CMJGame::MarkDrawnWildTile()
{
    if (GetMainTableView() == nullptr)
        return;
    MJTile &drawn = *GetHandTile(kOwnSeat, 0);
    drawn.bHighlight = 1;
    const int32_t nBinding = drawn.nObject;
    if (nBinding <= 0 || static_cast<size_t>(nBinding) >= kBindingCount)
        return;
    if (engine::GameEntity *pEntity = m_bindings[static_cast<size_t>(nBinding)].pEntity) {
        const engine::ImageRef wild = GetFrameRef(m_imageIds[kImgJoker], 0);
        pEntity->SetImage(wild.dwResourceId, wild.nSourceX, wild.nSourceY, wild.nWidth, wild.nHeight, engine::kMagentaKey);
        pEntity->Refresh();
    }
    engine::EngineMessage message;
    message.dwCommand = kCmdWildMarkEnd;
    message.param = static_cast<uintptr_t>(nBinding);
    message.bBorrowedParam = true;
    AddWait(kWildMarkMs, message, 0);
}

void CMJGame::CheckOwnGang()
{
    if (HasDrawnTile(kOwnSeat) != 0)
        CMJGameBase::CheckOwnGang();
}

void CMJGame::ShowFlowerRow(int32_t nSeat)
{
    // Flowers lie in the seat's flower area with the seat's own cell, as the
    // deal and the restore lay them; a record whose binding went stale is
    // freed first so that it shows again.
    if (nSeat < 0 || nSeat >= kSeatCount)
        return;
    CheckBindings();
    const engine::Rect area = GetFlowerArea(nSeat);
    for (int32_t nPos = 0; nPos < kFlowerRowTiles; ++nPos) {
        if (MJTile *pTile = GetFlowerTile(nSeat, nPos))
            ShowTileRecord(*pTile, kRowFlower, nSeat, nPos, area);
    }
}
