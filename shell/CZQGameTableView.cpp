/*
 * Hosts the game engine in a widget and links it with the seat panel. A start message starts an
 * engine that is already attached, and player events refresh the panel's seats and names. A
 * one-second timer runs beside the driver's frame timers; both ways of letting the engine go,
 * CleanupEngine and ForgetEngine, stop it first.
 */
#include "shell/CZQGameTableView.h"

#include "engine/core/GameBase.h"
#include "platform/qt/TimerService.h"
#include "shell/CMJGameApp.h"
#include "shell/CMainSeatPanel.h"
#include "shell/ShellText.h"
#include "shell/PaneStartLog.h"
#include "shell/ShellMessages.h"
#include "shell/SoundWarmUp.h"

CZQGameTableView::CZQGameTableView(QWidget *pParent) : engine::GameHostWidget(pParent) {}

void CZQGameTableView::StartSecondTimer()
{
    // The result is kept so that StopSecondTimer kills only a timer that really started.
    m_bSecondTimerRunning = platform::SetTimer(GetHandle(), GetSecondTimerId(), 1000);
}

void CZQGameTableView::StopSecondTimer()
{
    if (m_bSecondTimerRunning)
        platform::KillTimer(GetHandle(), GetSecondTimerId());
    m_bSecondTimerRunning = false;
}

// Null when the running application is not a CMJGameApp or has no panel; the player handlers then
// do nothing.
CMainSeatPanel *CZQGameTableView::GetSeatPanel() const
{
    auto *pApp = dynamic_cast<CMJGameApp *>(CGameApp::GetApp());
    return pApp != nullptr ? pApp->GetSeatPanel() : nullptr;
}

void CZQGameTableView::OnPlayerEnter(UserRecord &record)
{
    CMainSeatPanel *pPanel = GetSeatPanel();
    if (pPanel == nullptr)
        return;
    // Reading the seats again gives the newcomer's seat his gender and so
    // his voice, not only his name.
    pPanel->LoadSeats();
    // The record holds a table chair, while the panel counts seats its own way, so the chair is
    // converted first.
    pPanel->SetSeatText(pPanel->ChairToSeat(record.nChair), ReadTextField(record.szName));
}

// Only the name is cleared; the seats are not read again here.
void CZQGameTableView::OnPlayerLeave(UserRecord &record)
{
    if (CMainSeatPanel *pPanel = GetSeatPanel())
        pPanel->SetSeatText(pPanel->ChairToSeat(record.nChair), {});
}

void CZQGameTableView::OnTablePlayers()
{
    CMainSeatPanel *pPanel = GetSeatPanel();
    if (pPanel == nullptr)
        return;
    pPanel->LoadSeats();
    for (int32_t nSeat = 0; nSeat < CSeatPanel::kSeatCount; ++nSeat)
        pPanel->RedrawSeat(nSeat);
}

// Leaves the ending to the driver's OnDestroy, whereas ForgetEngine only parts the engine from
// this host.
void CZQGameTableView::CleanupEngine()
{
    StopSecondTimer();
    GetDriver().OnDestroy();
}

void CZQGameTableView::ForgetEngine()
{
    StopSecondTimer();
    // Comes before the engine check, so the frame timers stop even when no engine is attached.
    GetDriver().KillFrameTimers();
    engine::GameBase *pGame = GetDriver().GetEngine();
    if (pGame == nullptr)
        return;
    // Both ends forget each other, so whichever goes first leaves the other whole.
    pGame->SetHost(nullptr);
    GetDriver().DetachEngine(pGame);
}

platform::LRESULT CZQGameTableView::OnMessage(platform::UINT message, platform::WPARAM wParam,
                                              platform::LPARAM lParam,
                                              std::unique_ptr<platform::MessagePayload> payload)
{
    if (message == WM_GAME_START) {
        // The number is taken even when there is no engine to start, so the pane's place in the
        // start order is still recorded.
        m_nStartSequence = NextPaneStartSequence();
        if (GetDriver().GetEngine() != nullptr)
            StartEngine();
        return 0;
    }
    return engine::GameHostWidget::OnMessage(message, wParam, lParam, std::move(payload));
}

void CZQGameTableView::paintEvent(QPaintEvent *pEvent)
{
    engine::GameHostWidget::paintEvent(pEvent);
    // Checked after the base class has painted, and again on each later paint.
    if (GetDriver().IsStarted())
        PostSoundWarmUp();
}

void CZQGameTableView::OnTimer(uint32_t nIDEvent)
{
    engine::GameHostWidget::OnTimer(nIDEvent);
}

engine::EnginePoint CZQGameTableView::GetCursorPos() const
{
    // The qualified name reaches the base class's version; a plain call would come back to this
    // method without end.
    return const_cast<CZQGameTableView *>(this)->engine::GameHostWidget::GetCursorPos();
}
