// The own turn running out, and the take-over of another seat's turn when
// its player is offline or lets the time run out: the draw or discard
// request on its behalf after a delay that lets the players in turn order
// after that seat act first, so that as a rule only one client sends.
#include "mahjong/CMainGame.h"

#include "mahjong/IMJGameHost.h"
#include "mahjong/IMainTableView.h"
#include "mahjong/rules/TileRules.h"

#include <algorithm>

namespace {

constexpr uint32_t kSecondMs = 1000;
// The longest claim window the own draw is asked again for, once a second.
// The window's length comes from the server's rule word; a sane rule gives
// a few seconds, and no table waits half a minute for a claim.
constexpr int32_t kMaxClaimWindowSeconds = 30;

}  // namespace

int32_t CMainGame::GetOffline(int32_t nSeat) const
{
    return nSeat >= 0 && nSeat < kSeatCount ? m_offline[static_cast<size_t>(nSeat)] : 0;
}

void CMainGame::SetOffline(int32_t nSeat, int32_t bOffline)
{
    if (nSeat >= 0 && nSeat < kSeatCount)
        m_offline[static_cast<size_t>(nSeat)] = bOffline != 0 ? 1 : 0;
}

int32_t CMainGame::CountSeatsBefore(int32_t nSeat) const
{
    int32_t nCount = 1;
    for (int32_t p = 0; p < nSeat && p < kSeatCount; ++p) {
        if (m_offline[static_cast<size_t>(p)] == 0)
            ++nCount;
    }
    return nCount;
}

bool *CMainGame::GetPaneTimerFlag(uint32_t dwTimerId)
{
    switch (dwTimerId) {
    case kTimerTakeOver:
        return &m_bTakeOverDelayRunning;
    case kTimerOwnDraw:
        return &m_bOwnDrawRetryRunning;
    default:
        return nullptr;
    }
}

void CMainGame::StartPaneTimer(uint32_t dwTimerId, uint32_t dwPeriodMs)
{
    bool *pbRunning = GetPaneTimerFlag(dwTimerId);
    IMainTableView *pView = GetMainTableView();
    if (pbRunning == nullptr || *pbRunning || pView == nullptr)
        return;
    pView->SetTimer(dwTimerId, dwPeriodMs);
    *pbRunning = true;
}

void CMainGame::StopPaneTimer(uint32_t dwTimerId)
{
    bool *pbRunning = GetPaneTimerFlag(dwTimerId);
    if (pbRunning == nullptr || !*pbRunning)
        return;
    if (IMainTableView *pView = GetMainTableView())
        pView->KillTimer(dwTimerId);
    *pbRunning = false;
}

void CMainGame::StopTurnTimers()
{
    StopTakeOverDelay();
    StopOwnDrawRetry();
    CMJGameBase::StopTurnTimers();
    m_nTakeOver = 0;
}

void CMainGame::ArmTakeOver()
{
    const int32_t nSeat = VEL_GetPointTo() / 2;
    if (nSeat < 0 || nSeat >= kOwnSeat || m_nTakeOver != 0)
        return;
    m_nTakeOver = 1;
    const auto n = static_cast<uint32_t>(CountSeatsBefore(nSeat));
    if (m_offline[static_cast<size_t>(nSeat)] == 0) {
        StartTakeOverDelay((3 * n + 2) * kSecondMs);
        return;
    }
    // The first connected player after an offline seat sends at once.
    if (n == 1) {
        StartSeatTimer(HasDrawnTile(nSeat) != 0 ? kTimerDiscardForSeat : kTimerDrawForSeat, kTakeOverPeriodMs);
        return;
    }
    StartTakeOverDelay(3 * n * kSecondMs);
}

void CMainGame::OnTakeOverDelay()
{
    IMJGameHost *pHost = GetGameHost();
    if (!m_bTakeOverDelayRunning || pHost == nullptr || !pHost->IsGameRunning() || IsOnlooker())
        return;
    const int32_t nSeat = VEL_GetPointTo() / 2;
    if (nSeat < 0 || nSeat >= kOwnSeat)
        return;
    StartSeatTimer(HasDrawnTile(nSeat) != 0 ? kTimerDiscardForSeat : kTimerDrawForSeat, kTakeOverPeriodMs);
    StopTakeOverDelay();
}

// Not killed here: the request goes again every second until the seat's
// move arrives and stops the turn timers.
void CMainGame::OnTakeOverTimer(uint32_t dwTimerId)
{
    IMJGameHost *pHost = GetGameHost();
    if (!IsSeatTimerRunning(dwTimerId) || pHost == nullptr || !pHost->IsGameRunning() || IsOnlooker())
        return;
    const int32_t nSeat = VEL_GetPointTo() / 2;
    if (nSeat < 0 || nSeat >= kOwnSeat)
        return;
    const bool bDrawn = HasDrawnTile(nSeat) != 0;
    if (dwTimerId == kTimerDrawForSeat && !bDrawn)
        RequestDrawForSeat();
    else if (dwTimerId == kTimerDiscardForSeat && bDrawn)
        RequestDiscardForSeat();
}

void CMainGame::ClearOwnSelectionAndRebuild()
{
    ClearOwnTileMarks();
    RebuildHands(kOwnSeat);
}

void CMainGame::OnTurnTimeout()
{
    if (IsOnlooker())
        return;
    SetOperateButtons(0);
    IMJGameHost *pHost = GetGameHost();
    if (pHost == nullptr || pHost->GetClockTimerId() == 0)
        return;
    ArmTakeOver();
    if (GetClaimChoice() == 0 && GetClockField() == kFieldChi)
        ClearOwnTileMarks();
    if (GetClaimChoice() != 0 && CompleteClaimChoice())
        return;
    const bool bOwnTurn = VEL_GetPointTo() == kPointToOwnSeat;
    if (bOwnTurn && GetClockField() == kFieldGang) {
        SetClockField(kFieldNone);
        ClearOwnSelectionAndRebuild();
    }
    ClockBlock &clock = GetClock();
    if (GetClaimChoice() != 0 && GetClockField() == kFieldChi) {
        if (ExecuteChi() != 0)
            return;
        // No chi could be made of the choice: the player draws instead.
        SetClaimChoice(0);
        ClearOwnSelectionAndRebuild();
        clock.nClockField = kFieldNone;
        clock.bWarning = 1;
        clock.nSeconds = GetTurnSeconds();
        DrawOwnTileOrRetry();
        return;
    }
    if (bOwnTurn && HasDrawnTile(kOwnSeat) != 0) {
        DiscardOnTimeout();
        return;
    }
    const MJTile *pUnclaimed = GetCurrentTile(0);
    if (bOwnTurn && pUnclaimed != nullptr && pUnclaimed->bUsed != 0) {
        clock.nClockField = kFieldNone;
        clock.bWarning = 1;
        clock.nSeconds = GetTurnSeconds();
        DrawOwnTileOrRetry();
    }
}

// The server refuses a draw while its claim window on the discard is open,
// and its window may close a moment after our clock ran out: the draw is
// asked again every second, rather than at the next time-out a whole turn
// later, for as long as a claim window lasts. Only a refusal is asked
// again: a draw whose answer never came has already held the table for the
// request's whole wait, and an empty wall stays empty. Any move of the table
// stops the turn timers, this one with them.
void CMainGame::DrawOwnTileOrRetry()
{
    StopOwnDrawRetry();
    if (DrawOwnTile() != 0 || !WasOwnDrawRefused() || !IsOwnDrawDue())
        return;
    m_nOwnDrawRetriesLeft = std::clamp(GetClaimSeconds(), 0, kMaxClaimWindowSeconds) + 1;
    StartPaneTimer(kTimerOwnDraw, kTakeOverPeriodMs);
}

void CMainGame::OnOwnDrawRetry()
{
    if (!m_bOwnDrawRetryRunning)
        return;
    IMJGameHost *pHost = GetGameHost();
    if (pHost == nullptr || !pHost->IsGameRunning() || IsOnlooker() || !IsOwnDrawDue() ||
        m_nOwnDrawRetriesLeft <= 0) {
        StopOwnDrawRetry();
        return;
    }
    --m_nOwnDrawRetriesLeft;
    if (DrawOwnTile() != 0 || !WasOwnDrawRefused() || m_nOwnDrawRetriesLeft == 0)
        StopOwnDrawRetry();
}

// The clock points at the own seat, which holds no drawn tile, and the
// discard before it still lies unclaimed.
bool CMainGame::IsOwnDrawDue() const
{
    const MJTile *pUnclaimed = GetCurrentTile(0);
    return GetClock().nPointTo == kPointToOwnSeat && HasDrawnTile(kOwnSeat) == 0 && pUnclaimed != nullptr &&
           pUnclaimed->bUsed != 0;
}

bool CMainGame::CompleteClaimChoice()
{
    switch (GetClockField()) {
    case kFieldPeng:
        SetClockField(kFieldNone);
        ExecutePeng();
        return true;
    case kFieldGang:
        SetClockField(kFieldNone);
        if (HasDrawnTile(kOwnSeat) == 0) {
            ExecuteExposedGang();
        } else if (CompleteAddedGang()) {
            return true;  // the added gang waits for the others' answer
        }
        SetClaimChoice(0);
        return true;
    case kFieldHu:
        SetClockField(kFieldNone);
        ExecuteHu();
        SetClaimChoice(0);
        return true;
    default:
        return false;
    }
}

bool CMainGame::CompleteAddedGang()
{
    int32_t nRaised = -1;
    if (CountRaisedOwnTiles(&nRaised) != 1)
        return false;
    const int32_t nFace = GetHandTile(kOwnSeat, nRaised)->nFace;
    const MJTile *pCopy = GetHandTile(kOwnSeat, FindTileInHand(kOwnSeat, GetCopies(nFace)[0]));
    return pCopy != nullptr && pCopy->nMeldType == kMeldTypePeng && ExecuteAddedGang(nFace) != 0;
}

void CMainGame::DiscardOnTimeout()
{
    FinishDrag();
    ClearOwnTileMarks();
    SetClaimChoice(0);
    if (IsFlowerTile(GetHandTile(kOwnSeat, 0)->nFace))
        ReplaceOwnFlower(0);
    else
        DiscardOwnTile(0);
    // Reaching three switches auto-play; a time-out while it is already on
    // switches it off again.
    if (++m_nTimeOuts >= kAutoPlayTimeOuts)
        ToggleAutoPlay();
}
