#pragma once
// The host side of the engine's contract, without any window system: a host
// window (IGameHostWindow) owns one driver and passes it its timers, paint,
// size, cursor and destroy, and its mouse and keys; the driver attaches the
// game object and drives it in the contract's order. Attach; the screen once
// (on the first update, or at start); start (a 1 ms frame timer with id 0, a
// 100 ms input timer with a fresh registry id, game data, game start; a
// second start replaces the timers and runs the hooks again); frame ticks
// drain messages on every tick and draw when a frame is due; input ticks
// watch the cursor enter and leave the window. Input reaches the engine only
// once its screen is ready. UI thread only.
// A frame that leaves nothing queued (no engine message, no running
// animation request, nothing for the renderer, no music to poll) stops the
// frame timer, unless the game's OnFrame queued drawing (a game may animate
// from it: the next frame is due then too), and an input tick that leaves the dispatcher nothing to count
// (no hover to fire, no key held, no double click to catch) stops the input
// timer, so an idle table does not wake the process. The host calls
// ResumeTimers whenever its thread wakes or is about to sleep, so whatever a
// handler queued starts the frames again; input starts both timers, and the
// pointer crossing the window's edge starts the input timer. Game timers are
// window timers of their own and run on regardless.
#include "engine/core/GameHostWindow.h"
#include "engine/core/PixelPlane.h"

#include <array>
#include <cstdint>

namespace engine {

class GameBase;

constexpr uint32_t kFrameTimerId = 0;
constexpr uint32_t kFrameTimerPeriodMs = 1;
constexpr uint32_t kInputTimerPeriodMs = 100;
// Frames the frame-cost mean covers.
constexpr size_t kFrameCostRing = 100;

class GameHostDriver {
public:
    explicit GameHostDriver(IGameHostWindow &window);
    ~GameHostDriver();
    GameHostDriver(const GameHostDriver &) = delete;
    GameHostDriver &operator=(const GameHostDriver &) = delete;

    // OnAttach (0 gives false and attaches nothing), ResetSettings,
    // OnBeforeInit, InitSystem. The game is not owned.
    bool AttachEngine(GameBase *pGame);
    // The game is going away: forget it without touching it.
    void DetachEngine(GameBase *pGame);
    GameBase *GetEngine() const { return m_pGame; }
    IGameHostWindow &GetWindow() const { return m_window; }

    // With the flag (the mode this program uses) the screen is set up on the
    // first update and the start lays the game out; without it the start
    // sets the screen up. Effective only before the start.
    void SetInitOnFirstUpdate(bool bFlag);
    void OnInitialUpdate(int32_t nWidth, int32_t nHeight);
    void InitEngineScreen(int32_t nWidth, int32_t nHeight);
    // The shell's start message.
    void StartEngine(int32_t nWidth, int32_t nHeight);
    bool IsStarted() const { return m_bStarted; }

    // Every window timer of the host.
    void OnTimer(uint32_t dwTimerId);
    void OnFrameTimer();
    void OnInputTimer();
    uint32_t GetInputTimerId() const { return m_dwInputTimerId; }
    // Kills the frame and input timers; safe at any time, also twice.
    void KillFrameTimers();
    // Something is queued to draw, animate or dispatch.
    bool NeedsFrame() const;
    // The dispatcher has something to count on the next input tick.
    bool NeedsInputTick() const;
    // Starts the stopped frame timer again when NeedsFrame (or always, with
    // the flag).
    void ResumeFrameTimer(bool bAlways = false);
    // Starts the stopped input timer again when NeedsInputTick (or always).
    void ResumeInputTimer(bool bAlways = false);
    // Both of the above, each when it has work: the host's hook for its
    // thread waking or going to sleep.
    void ResumeTimers();
    // The pointer entered or left the window: the input timer notes it.
    void OnPointerCrossed() { ResumeInputTimer(true); }
    bool IsFrameTimerPaused() const { return m_bFramePaused; }
    bool IsInputTimerPaused() const { return m_bInputPaused; }

    // The plane to paint at 0,0, or null.
    const PixelPlane *OnPaint() const;
    void OnSize(int32_t nWidth, int32_t nHeight);
    void OnSetCursor();
    // The window is being destroyed: the engine cleans up.
    void OnDestroy();

    // Input, in client coordinates, Windows flags and key codes.
    void OnMouseMove(uint32_t dwFlags, int32_t x, int32_t y);
    void OnLButtonDown(uint32_t dwFlags, int32_t x, int32_t y);
    void OnLButtonUp(uint32_t dwFlags, int32_t x, int32_t y);
    void OnRButtonDown(uint32_t dwFlags, int32_t x, int32_t y);
    void OnRButtonUp(uint32_t dwFlags, int32_t x, int32_t y);
    void OnMButtonDown(uint32_t dwFlags, int32_t x, int32_t y);
    void OnMButtonUp(uint32_t dwFlags, int32_t x, int32_t y);
    void OnMouseWheel(uint32_t dwFlags, int32_t nDelta, int32_t x, int32_t y);
    void OnKeyDown(uint32_t dwKey, uint32_t dwRepeat, uint32_t dwFlags);
    void OnKeyUp(uint32_t dwKey, uint32_t dwRepeat, uint32_t dwFlags);

    // Stores one frame's duration and answers the mean of the last 100
    // (entries not yet written count as 0).
    uint32_t AverageFrameTime(uint32_t dwMs);

private:
    bool IsInputReady() const;
    bool HasPendingDrawing() const;
    // Input is forwarded: false while the screen is not ready; otherwise
    // both timers run again first.
    bool BeginInput();
    void PauseIdleFrames();
    // Draws what is queued and asks the window to repaint what changed.
    void PresentFrame();
    void PauseIdleInput();
    void StoreOrigin();

    IGameHostWindow &m_window;
    GameBase *m_pGame = nullptr;
    std::array<uint32_t, kFrameCostRing> m_frameTimes {};
    size_t m_nFrameIndex = 0;
    bool m_bCursorInside = false;
    uint32_t m_dwFrameTimerId = kFrameTimerId;
    uint32_t m_dwInputTimerId = 0;
    bool m_bTimersRunning = false;
    bool m_bFramePaused = false;
    bool m_bInputPaused = false;
    bool m_bStarted = false;
    bool m_bInitOnFirstUpdate = true;
};

}  // namespace engine
