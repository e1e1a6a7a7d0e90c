/*
 * Leads the table into a hand, through its timers and back out after the settlement. At the start
 * it either restores a running hand, starts the waiting animation or offers the start button.
 * Timer ticks are then passed to the step they belong to, and closing the settlement resets the
 * scene and offers the start button again to a player.
 */
#include "mahjong/CMainGame.h"

#include "mahjong/IMJGameHost.h"
#include "mahjong/IMainTableView.h"
#include "mahjong/rules/CGameRule.h"

#include "engine/core/GameEntity.h"
#include "platform/GbkText.h"

namespace {

constexpr int32_t kCaptionDepth = 100;
using engine::kNoBackColor;

}  // namespace

CMainGame::CMainGame(IRuleHost &host, CGameRule *pRule, IMJGameHost *pGameHost) : CMJGame(host, pRule, pGameHost) {}

void CMainGame::CreateCaptionPlanes()
{
    // Planes start parked off the table. One that cannot be created stays null, and only its depth
    // is skipped.
    auto plane = [this](int32_t w, int32_t h) {
        engine::GameEntity *pPlane = CreatePlaneEntity(2, kParkFar, kParkFar, w, h, kNoBackColor, "");
        if (pPlane != nullptr)
            pPlane->SetDepth(kCaptionDepth);
        return pPlane;
    };
    m_pMoneyIcon = plane(21, 12);
    for (engine::GameEntity *&pDigit : m_moneyDigits)
        pDigit = plane(12, 20);
    m_pMoneyLabel = plane(26, 21);
    m_pMoneyTenThousands = plane(18, 20);
}

// LoadSeats comes first, before the host is asked how the player entered. An onlooker always takes
// the first branch and so never gets the start button here.
void CMainGame::OnGameStart()
{
    m_nTakeOver = 0;
    Log(platform::Gbk(u8"游戏开始!..."));
    IMJGameHost *pHost = GetGameHost();
    if (pHost != nullptr)
        pHost->LoadSeats();
    const bool bPlayerWithData = pHost != nullptr && pHost->GetEnteredAsPlayer();
    if (bPlayerWithData || IsOnlooker()) {
        CGameRule *pRule = GetGameRule();
        if (pRule != nullptr && (pRule->GetOptions() & CGameRule::kOptionHandRunning) != 0) {
            RefreshTable();
            if (pHost != nullptr)
                pHost->RefreshSeatPanel();
            if (IsOnlooker())
                ShowSeeCardsButton();
        }
        if (pHost != nullptr)
            pHost->CopyScoresToScorePane();
    } else if (pHost != nullptr && pHost->TestRoomOptionEx2() && pHost->GetHallParam9() == 0) {
        StartWaitingAnimation();
    } else {
        ShowStartButton();
    }
    if (IsOnlooker())
        ShowSeeCardsButton();
    RefreshRows(100);
    if (GetMusicFlag() != 0)
        ToggleMusic();
}

void CMainGame::OnTimer(uint32_t dwTimerId)
{
    switch (dwTimerId) {
    case kTimerSeeCards:
        // Killing the timer on its first tick makes it fire once.
        if (IMainTableView *pView = GetMainTableView())
            pView->KillTimer(kTimerSeeCards);
        EnableSeeCardsButton();
        return;
    case kTimerWaiting:
        if (m_dwTimer8 != 0)
            ShowWaitingFrame(++m_nWaitingFrame);
        return;
    case kTimerTakeOver:
        // The flag drops a tick that arrives after the delay was stopped.
        if (m_bTakeOverDelayRunning)
            OnTakeOverDelay();
        return;
    case kTimerTakeOverDraw:
    case kTimerTakeOverDiscard:
        OnTakeOverTimer(dwTimerId);
        return;
    case kTimerOwnDraw:
        OnOwnDrawRetry();
        return;
    default:
        break;
    }
    // The clock is the table pane's current one-second timer; an older or
    // foreign id is not a clock tick.
    IMJGameHost *pHost = GetGameHost();
    if (dwTimerId < kFirstClockTimer || pHost == nullptr || dwTimerId != pHost->GetClockTimerId())
        return;
    ClockStep();
    // Asked after ClockStep, so a change that step makes to auto-play already counts for this
    // tick.
    if (IsAutoPlayOn())
        AutoPlayTick();
}

void CMainGame::OnSettlementClosed()
{
    IMJGameHost *pHost = GetGameHost();
    if (pHost == nullptr || !pHost->HasMainWindow())
        return;
    // Either sign of a running game leaves the table alone, as the reset below would wipe the new
    // hand.
    if (pHost->IsGameRunning() || GetRunningFlag() != 0)
        return;
    // Also drops kOptionHandRunning, which OnGameStart reads to decide on a restore.
    if (CGameRule *pRule = GetGameRule())
        pRule->SetOptions(0);
    ResetScene();
    ShowEntity(m_pMoneyIcon, 0);
    ShowEntity(m_pMoneyLabel, 0);
    ShowEntity(m_pMoneyTenThousands, 0);
    for (engine::GameEntity *pDigit : m_moneyDigits)
        ShowEntity(pDigit, 0);
    ShowEntity(GetClockEntity(0), 0);
    RefreshRows(100);
    if (!IsOnlooker()) {
        ShowPlayPanels(false);
        ShowStartButton();
    }
    // ToggleAutoPlay switches either way, so it is called only while the marker is showing.
    if (m_pAutoPlayMarker != nullptr && m_pAutoPlayMarker->IsShown())
        ToggleAutoPlay();
    for (engine::GameEntity *pDie : m_dealerDice)
        ShowEntity(pDie, 0);
}
