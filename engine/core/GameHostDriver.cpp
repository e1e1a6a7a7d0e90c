/*
 * Turns the host window's timer, paint, size and input events into ordered calls on one attached
 * game. Attaching stores the game pointer that every later handler checks or relies on, screen
 * setup and start follow, and from then on two window timers carry the work. A frame tick
 * dispatches messages, runs the game's frame hook, advances the core and presents; an input tick
 * tracks the cursor and feeds the game. Each timer has a paused flag beside the shared running
 * flag, and these must match what the window really has set, because killing and resuming are
 * decided from them alone.
 */
#include "engine/core/GameHostDriver.h"

#include "engine/core/EngineClock.h"
#include "engine/core/GameBase.h"
#include "engine/core/InputDispatcher.h"
#include "engine/resource/ResourceManager.h"

#include <numeric>

namespace engine {

GameHostDriver::GameHostDriver(IGameHostWindow &window) : m_window(window) {}

GameHostDriver::~GameHostDriver()
{
    // The game holds a pointer back to this driver, so it is cleared before the driver goes away.
    if (m_pGame != nullptr)
        m_pGame->SetHost(nullptr);
}

bool GameHostDriver::AttachEngine(GameBase *pGame)
{
    // OnAttach runs before anything is stored, so a refusal leaves a previously attached game in
    // place.
    if (pGame == nullptr || pGame->OnAttach() == 0)
        return false;
    // Stored before the remaining hooks, so one that calls back into the driver already finds its
    // game.
    m_pGame = pGame;
    pGame->SetHost(this);
    pGame->ResetSettings();
    pGame->OnBeforeInit();
    pGame->InitSystem();
    return true;
}

void GameHostDriver::DetachEngine(GameBase *pGame)
{
    // A call from a game that is not the current one changes nothing. The timers are left running;
    // their ticks return early while no game is set.
    if (m_pGame == pGame)
        m_pGame = nullptr;
}

void GameHostDriver::SetInitOnFirstUpdate(bool bFlag)
{
    if (!m_bStarted)
        m_bInitOnFirstUpdate = bFlag;
}

void GameHostDriver::StoreOrigin()
{
    // The callers have already checked m_pGame; it is used here without a test.
    Rect rect = m_window.GetWindowRect();
    m_pGame->SetWindowOrigin(rect.nLeft, rect.nTop);
}

void GameHostDriver::OnInitialUpdate(int32_t nWidth, int32_t nHeight)
{
    if (m_bInitOnFirstUpdate)
        InitEngineScreen(nWidth, nHeight);
}

void GameHostDriver::InitEngineScreen(int32_t nWidth, int32_t nHeight)
{
    // Once started, the screen is not set up again, so a second StartEngine without the
    // first-update flag passes through here without effect.
    if (m_pGame == nullptr || m_bStarted)
        return;
    m_pGame->InitScreen(nWidth, nHeight);
    StoreOrigin();
    m_pGame->OnScreenReady();
    m_pGame->OnLoadCommon();
}

void GameHostDriver::StartEngine(int32_t nWidth, int32_t nHeight)
{
    if (m_pGame == nullptr)
        return;
    if (!m_bInitOnFirstUpdate)
        InitEngineScreen(nWidth, nHeight);
    // A second start replaces the timers: the old input id must not live on.
    KillFrameTimers();
    m_dwFrameTimerId = kFrameTimerId;
    m_window.SetTimer(m_dwFrameTimerId, kFrameTimerPeriodMs);
    // The input id is new on each start, which is why the old timer has to be killed while its id
    // is still stored.
    m_dwInputTimerId = m_pGame->GetResources().NewId();
    m_window.SetTimer(m_dwInputTimerId, kInputTimerPeriodMs);
    m_bTimersRunning = true;
    m_bFramePaused = false;
    m_bInputPaused = false;
    m_pGame->OnInitGameData();
    m_pGame->OnGameStart();
    // Set only after the start hooks, so a resize arriving during them does not trigger a layout
    // from OnSize.
    m_bStarted = true;
    if (m_bInitOnFirstUpdate)
        m_pGame->OnLayout();
    // The started table is drawn at once, not a frame period later, so the
    // window's next paint already shows it.
    PresentFrame();
}

void GameHostDriver::KillFrameTimers()
{
    if (!m_bTimersRunning)
        return;
    m_bTimersRunning = false;
    // A paused timer was already killed in the window, so only one that is still ticking is killed
    // here.
    if (!m_bFramePaused)
        m_window.KillTimer(m_dwFrameTimerId);
    if (!m_bInputPaused)
        m_window.KillTimer(m_dwInputTimerId);
    m_bFramePaused = false;
    m_bInputPaused = false;
}

bool GameHostDriver::NeedsFrame() const
{
    if (m_pGame == nullptr)
        return false;
    GameCore &core = m_pGame->GetGameCore();
    return core.CountMessages() != 0 || core.HasRunningWork() || HasPendingDrawing() ||
           core.GetSoundPlayer().IsMusicPlaying();
}

bool GameHostDriver::HasPendingDrawing() const
{
    const ISceneRenderer *pRenderer = m_pGame != nullptr ? m_pGame->GetRenderer() : nullptr;
    return pRenderer != nullptr && pRenderer->HasPending();
}

bool GameHostDriver::NeedsInputTick() const
{
    if (m_pGame == nullptr)
        return false;
    const InputDispatcher *pDispatcher = m_pGame->GetInputDispatcher();
    return pDispatcher != nullptr && !pDispatcher->IsTickIdle();
}

void GameHostDriver::ResumeFrameTimer(bool bAlways)
{
    // Without bAlways the timer restarts only if there is work. The paused test comes first, so a
    // running timer is not set again and its period is not restarted.
    if (!m_bTimersRunning || !m_bFramePaused || (!bAlways && !NeedsFrame()))
        return;
    m_bFramePaused = false;
    m_window.SetTimer(m_dwFrameTimerId, kFrameTimerPeriodMs);
}

void GameHostDriver::ResumeInputTimer(bool bAlways)
{
    if (!m_bTimersRunning || !m_bInputPaused || (!bAlways && !NeedsInputTick()))
        return;
    m_bInputPaused = false;
    m_window.SetTimer(m_dwInputTimerId, kInputTimerPeriodMs);
}

void GameHostDriver::ResumeTimers()
{
    ResumeFrameTimer();
    ResumeInputTimer();
}

void GameHostDriver::PauseIdleFrames()
{
    if (!m_bTimersRunning || m_bFramePaused || NeedsFrame())
        return;
    m_bFramePaused = true;
    m_window.KillTimer(m_dwFrameTimerId);
}

// Called after a tick: outside the window only the pointer's return matters,
// and the host reports that; inside, the dispatcher says.
void GameHostDriver::PauseIdleInput()
{
    if (!m_bTimersRunning || m_bInputPaused || (m_bCursorInside && NeedsInputTick()))
        return;
    m_bInputPaused = true;
    m_window.KillTimer(m_dwInputTimerId);
}

// ---- timers ----

void GameHostDriver::OnTimer(uint32_t dwTimerId)
{
    if (m_pGame == nullptr)
        return;
    if (m_bTimersRunning && dwTimerId == m_dwFrameTimerId) {
        OnFrameTimer();
    } else if (m_bTimersRunning && dwTimerId == m_dwInputTimerId) {
        OnInputTimer();
    } else {
        // Any other id belongs to the game. Its handler may have queued drawing or input work
        // while the timers were paused, so they are checked right after.
        m_pGame->OnTimer(dwTimerId);
        ResumeTimers();
    }
}

void GameHostDriver::OnFrameTimer()
{
    if (m_pGame == nullptr)
        return;
    m_pGame->DispatchMessages();
    // Messages were drained even though no frame is due. Returning here also skips the pause, so
    // the timer keeps ticking until a due frame can decide that.
    if (m_pGame->IsFrameDue() == 0)
        return;
    uint32_t dwStart = GetEngineTime();
    m_pGame->OnFrame();
    // A game that animates from its frame hook queues drawing there on every
    // frame, and nothing else would ask for the next one. Drawing queued
    // before the hook cannot be told apart: it costs one more frame.
    const bool bHookDrew = HasPendingDrawing();
    GameCore &core = m_pGame->GetGameCore();
    // The core advances after the frame hook and before presenting, so this frame already shows
    // its changes. The measured cost covers hook, tick and presenting, but not the message
    // dispatch above.
    if (core.HasWork())
        core.Tick();
    PresentFrame();
    m_pGame->SetFrameCost(static_cast<int32_t>(AverageFrameTime(GetEngineTime() - dwStart)));
    if (!bHookDrew)
        PauseIdleFrames();
}

void GameHostDriver::PresentFrame()
{
    m_pGame->RenderFrame();
    m_pGame->TakeScreenChanged();
    // Only what the frame changed is repainted, never erased first.
    for (const Rect &rect : m_pGame->GetPresentRects())
        m_window.InvalidateRect(rect);
}

void GameHostDriver::OnInputTimer()
{
    if (m_pGame == nullptr)
        return;
    EnginePoint cursor = m_window.GetCursorPos();
    Rect rect = m_window.GetWindowRect();
    // Right and bottom are exclusive: with a window from 100 to 500, x = 100 is inside and x = 500
    // is outside.
    bool bInside = cursor.x >= rect.nLeft && cursor.x < rect.nRight && cursor.y >= rect.nTop &&
                   cursor.y < rect.nBottom;
    if (!bInside) {
        // The leave hook fires once per exit, on the first tick that finds the cursor outside;
        // further ticks outside report nothing.
        if (m_bCursorInside) {
            m_bCursorInside = false;
            m_pGame->OnMouseLeaveView();
        }
        PauseIdleInput();
        return;
    }
    if (!m_bCursorInside) {
        m_bCursorInside = true;
        m_pGame->OnMouseEnterView();
    }
    m_pGame->OnInputTick(m_dwInputTimerId);
    PauseIdleInput();
}

uint32_t GameHostDriver::AverageFrameTime(uint32_t dwMs)
{
    // The index wraps when used: after 100 writes it is 100, and the next call brings it to 0 and
    // overwrites the oldest entry.
    m_nFrameIndex %= kFrameCostRing;
    m_frameTimes[m_nFrameIndex++] = dwMs;
    uint64_t nSum = std::accumulate(m_frameTimes.begin(), m_frameTimes.end(), uint64_t {0});
    // The divisor is the full ring even while it fills, so early means are low: ten frames of 20
    // ms give 200 / 100 = 2.
    return static_cast<uint32_t>(nSum / kFrameCostRing);
}

// ---- window events ----

const PixelPlane *GameHostDriver::OnPaint() const
{
    return m_pGame != nullptr ? m_pGame->Present() : nullptr;
}

void GameHostDriver::OnSize(int32_t nWidth, int32_t nHeight)
{
    // Sizes that arrive before the screen is ready are dropped, not remembered.
    if (m_pGame == nullptr || m_pGame->IsScreenReady() == 0)
        return;
    m_pGame->OnResize(nWidth, nHeight);
    StoreOrigin();
    if (m_bStarted)
        m_pGame->OnLayout();
}

void GameHostDriver::OnSetCursor()
{
    if (m_pGame == nullptr)
        return;
    if (InputDispatcher *pDispatcher = m_pGame->GetInputDispatcher())
        pDispatcher->ApplyCursor();
}

void GameHostDriver::OnDestroy()
{
    // The copy keeps the later steps working if CleanupSystem leads to DetachEngine, which clears
    // m_pGame. Cleanup runs while the game still has its host; the link is cut only afterwards.
    GameBase *pGame = m_pGame;
    if (pGame != nullptr)
        pGame->CleanupSystem();
    KillFrameTimers();
    if (pGame != nullptr)
        pGame->SetHost(nullptr);
    m_pGame = nullptr;
    // Cleared so that a game attached later can set up its screen again.
    m_bStarted = false;
}

// ---- input ----

bool GameHostDriver::IsInputReady() const
{
    return m_pGame != nullptr && m_pGame->IsScreenReady() != 0;
}

bool GameHostDriver::BeginInput()
{
    if (!IsInputReady())
        return false;
    // Both timers are forced on before the event is forwarded, because its handler has not queued
    // anything yet and a check for work could still say no. If nothing comes of it, the next due
    // frame and input tick pause them again.
    ResumeFrameTimer(true);
    ResumeInputTimer(true);
    return true;
}

void GameHostDriver::OnMouseMove(uint32_t dwFlags, int32_t x, int32_t y)
{
    // Passing this gate also guarantees that m_pGame is set, so the input handlers use it without
    // a check of their own.
    if (!BeginInput())
        return;
    m_pGame->OnMouseMove(dwFlags, x, y);
}

void GameHostDriver::OnLButtonDown(uint32_t dwFlags, int32_t x, int32_t y)
{
    if (!BeginInput())
        return;
    m_pGame->OnLButtonDown(dwFlags, x, y);
}

void GameHostDriver::OnLButtonUp(uint32_t dwFlags, int32_t x, int32_t y)
{
    if (!BeginInput())
        return;
    m_pGame->OnLButtonUp(dwFlags, x, y);
}

void GameHostDriver::OnRButtonDown(uint32_t dwFlags, int32_t x, int32_t y)
{
    if (!BeginInput())
        return;
    m_pGame->OnRButtonDown(dwFlags, x, y);
}

void GameHostDriver::OnRButtonUp(uint32_t dwFlags, int32_t x, int32_t y)
{
    if (!BeginInput())
        return;
    m_pGame->OnRButtonUp(dwFlags, x, y);
}

void GameHostDriver::OnMButtonDown(uint32_t dwFlags, int32_t x, int32_t y)
{
    if (!BeginInput())
        return;
    m_pGame->OnMButtonDown(dwFlags, x, y);
}

void GameHostDriver::OnMButtonUp(uint32_t dwFlags, int32_t x, int32_t y)
{
    if (!BeginInput())
        return;
    m_pGame->OnMButtonUp(dwFlags, x, y);
}

void GameHostDriver::OnMouseWheel(uint32_t dwFlags, int32_t nDelta, int32_t x, int32_t y)
{
    if (!BeginInput())
        return;
    m_pGame->OnMouseWheel(dwFlags, nDelta, x, y);
}

void GameHostDriver::OnKeyDown(uint32_t dwKey, uint32_t dwRepeat, uint32_t dwFlags)
{
    // Keys pass the same gate as the mouse: one pressed before the screen is ready is lost, not
    // delivered later.
    if (!BeginInput())
        return;
    m_pGame->OnKeyDown(dwKey, dwRepeat, dwFlags);
}

void GameHostDriver::OnKeyUp(uint32_t dwKey, uint32_t dwRepeat, uint32_t dwFlags)
{
    if (!BeginInput())
        return;
    m_pGame->OnKeyUp(dwKey, dwRepeat, dwFlags);
}

}  // namespace engine
