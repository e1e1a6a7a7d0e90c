// The own moves' companions shared by every layer: the turn timers, the
// flower row, the hu option and the gang check after a draw.
#include "mahjong/CMJGameBase.h"

#include "mahjong/IMainTableView.h"
#include "mahjong/rules/CGameRule.h"
#include "mahjong/rules/TileRules.h"

#include "net/CMJGameConnection.h"

#include <algorithm>

namespace {

// The classic view's timer that ends the drawn wild tile's mark.
constexpr uint32_t kTimerWildMark = 4;
constexpr uint32_t kWildMarkMs = 1000;

}  // namespace

// A status of 0 counts as a refusal too, so callers need a single test.
bool CMJGameBase::IsMoveRefused(uint32_t dwStatus)
{
    return dwStatus == 0 || dwStatus == kStatusRequestFailed || CMJGameConnection::IsRefusal(dwStatus);
}

bool CMJGameBase::IsSeatTimerRunning(uint32_t dwId) const
{
    return dwId == kTimerDrawForSeat ? m_dwTimer10 != 0 : dwId == kTimerDiscardForSeat && m_dwTimer11 != 0;
}

// A running timer is left alone, so the first period stands until StopTurnTimers. The handle holds
// the timer's id, which is what KillTimer is given later. Without a view the handle stays 0 and a
// later call can still start it.
void CMJGameBase::StartSeatTimer(uint32_t dwId, uint32_t dwPeriodMs)
{
    uint32_t *pHandle = dwId == kTimerDrawForSeat ? &m_dwTimer10 : dwId == kTimerDiscardForSeat ? &m_dwTimer11 : nullptr;
    IMainTableView *pView = GetMainTableView();
    if (pHandle == nullptr || *pHandle != 0 || pView == nullptr)
        return;
    pView->SetTimer(dwId, dwPeriodMs);
    *pHandle = dwId;
}

// Handles are zeroed even with no view left; otherwise StartSeatTimer would take the timers as
// running and refuse to start them.
void CMJGameBase::StopTurnTimers()
{
    IMainTableView *pView = GetMainTableView();
    for (uint32_t *pHandle : {&m_dwTimer10, &m_dwTimer11}) {
        if (*pHandle != 0 && pView != nullptr)
            pView->KillTimer(*pHandle);
        *pHandle = 0;
    }
}

int32_t CMJGameBase::GetTurnSeconds() const
{
    return m_pRule != nullptr ? m_pRule->GetStateWord18() : 0;
}

int32_t CMJGameBase::GetClaimSeconds() const
{
    return m_pRule != nullptr ? m_pRule->GetStateWord39() : 0;
}

// Sets the clock field to kFieldNone, the state in which the mouse handlers allow lifting and
// dragging, and restarts the count from the rule's turn time, or 0 without a rule.
void CMJGameBase::TakeTurn()
{
    m_bClaimChoice = 0;
    m_clock.nClockField = kFieldNone;
    m_clock.bWarning = 0;
    m_clock.nSeconds = GetTurnSeconds();
}

// pFirst receives the lowest raised position and may be null. With nothing raised it is not
// written, so the caller sets its own default.
int32_t CMJGameBase::CountRaisedOwnTiles(int32_t *pFirst) const
{
    int32_t nCount = 0;
    for (int32_t nPos = 0; nPos <= kLastSelectablePos; ++nPos) {
        const MJTile &tile = m_hand[kOwnSeat][static_cast<size_t>(nPos)];
        if (tile.bUsed == 0 || tile.bInHand == 0 || tile.bRaised == 0)
            continue;
        if (nCount++ == 0 && pFirst != nullptr)
            *pFirst = nPos;
    }
    return nCount;
}

// Takes the first free place of the row; a flower that finds the row full is not recorded.
void CMJGameBase::AddFlower(int32_t nSeat, int32_t nFace)
{
    const int32_t nCount = std::min(GetFlowerCount(), kFlowerRowTiles);
    for (int32_t nPos = 0; nPos < nCount; ++nPos) {
        MJTile *pTile = GetFlowerTile(nSeat, nPos);
        if (pTile != nullptr && pTile->bUsed == 0) {
            pTile->nFace = SanitizeFace(nFace);
            pTile->bUsed = 1;
            return;
        }
    }
}

// Reads the face at position 0, so the drawn tile must be in place before the call.
void CMJGameBase::SetHuOption(int32_t nFlags)
{
    OperateRecord &hu = GetOperateRecord(kOperateHu);
    hu.nFace = m_hand[kOwnSeat][0].nFace;
    hu.bEnabled = (nFlags & kHuOptionBit) != 0 ? 1 : 0;
    SetOperateButton(kOperateHu, hu.bEnabled);
}

void CMJGameBase::MarkDrawnWildTile()
{
    m_hand[kOwnSeat][0].bHighlight = 1;
    if (IMainTableView *pView = GetMainTableView())
        pView->SetTimer(kTimerWildMark, kWildMarkMs);
}

// The list keeps each face at its hand position and kFaceNone elsewhere. Peng tiles stay in it,
// since a fourth copy can be added to them; gang and chi tiles cannot take part.
void CMJGameBase::CheckOwnGang()
{
    std::array<int32_t, kFaceListSize> list {};
    list.fill(kFaceNone);
    for (int32_t nPos = 0; nPos < GetRowLimit18(); ++nPos) {
        const MJTile &tile = m_hand[kOwnSeat][static_cast<size_t>(nPos)];
        if (tile.bUsed != 0 && tile.nMeldType != kMeldTypeGang && tile.nMeldType != kMeldTypeChi)
            list[static_cast<size_t>(nPos)] = tile.nFace;
    }
    OfferOwnGang(list);
}

// Stores the faces found and enables the gang button if one can be declared now. Without a rule
// both wild faces are passed as -1.
void CMJGameBase::OfferOwnGang(std::span<const int32_t, kFaceListSize> list)
{
    OperateRecord &gang = GetOperateRecord(kOperateGang);
    const int32_t nWild1 = m_pRule != nullptr ? m_pRule->GetWildFace1() : -1;
    const int32_t nWild2 = m_pRule != nullptr ? m_pRule->GetWildFace2() : -1;
    std::array<int32_t, kFaceListSize> found {};
    const int32_t nResult = TileRules::FindConcealedGangTiles(list, nWild1, nWild2, GetRuleFlags(), found);
    int32_t bEnable = 0;
    if ((nResult & TileRules::kResultGang) != 0) {
        std::copy(found.begin(), found.end(), gang.nFaces);
        const auto nFound = static_cast<int32_t>(std::count_if(found.begin(), found.end(),
                                                               [](int32_t nFace) { return nFace != kFaceNone; }));
        // Readers take the first nCount entries, so the found faces must stand packed at the front
        // of the list.
        gang.nCount = nFound;
        // A peng's three tiles lie open; only a gang with a tile still in
        // the hand can be declared now.
        int32_t nConcealed = nFound;
        // Two faces found with one lying open leave 2 - 1 = 1 and the button on; with both open
        // the count is 0 and it stays off.
        for (int32_t i = 0; i < nFound; ++i) {
            const MJTile *pTile = GetHandTile(kOwnSeat, FindTileInHand(kOwnSeat, found[static_cast<size_t>(i)]));
            if (pTile == nullptr || pTile->bInHand == 0)
                --nConcealed;
        }
        bEnable = nConcealed > 0 ? 1 : 0;
    }
    // Written in each case, so an earlier offer is withdrawn when nothing is found. The old faces
    // may remain in the record; bEnabled tells whether they count.
    gang.bEnabled = bEnable;
    SetOperateButton(kOperateGang, bEnable);
}
