#pragma once
// Turns the host's mouse, wheel, key and 100 ms ticks into engine events:
// every event goes to the binding of the dispatcher's own (screen) control,
// and to the control of the entity concerned (the hovered entity, the focus
// control, or the top control of layer 4). Hover, double-click and key-held
// times count in 100 ms ticks. The hovered entity is kept by id and looked
// up on every use, so an entity deleted while hovered is simply not found.
// Button operations ignore their x and y and act at the last move's
// position. Registered with the core, which deletes it with its control.
// UI thread only.
#include "engine/core/CoreObject.h"
#include "engine/core/InputState.h"

#include <cstdint>

namespace engine {

class GameControl;
class IGameHostWindow;

constexpr uint32_t kDefaultHoverDelay = 1500;
constexpr uint32_t kDoubleClickWindow = 500;  // also the key-held threshold
// The press counter after any pointer move: no double click follows.
constexpr uint32_t kPressCounterMoved = 5000;
constexpr uint32_t kInputTickMs = 100;
// Word 26 gains this bit while a key is held past the threshold.
constexpr uint32_t kKeyHeldFlag = 0x10000000;
// Where ReleaseButtons sends the pointer: off every entity.
constexpr int32_t kPointerGone = -10000;

class InputDispatcher : public CoreObject {
public:
    InputDispatcher();

    void Init() override;

    void OnMouseMove(int32_t x, int32_t y, uint32_t dwFlags);
    void OnLButtonDown(int32_t x, int32_t y, uint32_t dwFlags);
    void OnLButtonUp(int32_t x, int32_t y, uint32_t dwFlags);
    void OnRButtonDown(int32_t x, int32_t y, uint32_t dwFlags);
    void OnRButtonUp(int32_t x, int32_t y, uint32_t dwFlags);
    void OnMButtonDown(int32_t x, int32_t y, uint32_t dwFlags);
    void OnMButtonUp(int32_t x, int32_t y, uint32_t dwFlags);
    void OnWheel(int32_t x, int32_t y, int32_t nDelta, uint32_t dwFlags);
    void OnKeyDown(uint32_t dwKey, uint32_t dwRepeat, uint32_t dwFlags);
    void OnKeyUp(uint32_t dwKey, uint32_t dwRepeat, uint32_t dwFlags);
    void Tick(uint32_t dwIgnored);
    // True when a tick would change nothing anyone reads: no double click can
    // still follow the last press, no hover is waiting to fire and no key is
    // held. The host may then stop ticking until the next input.
    bool IsTickIdle() const;
    void ReleaseButtons();
    void RefreshHover();

    void SetCursor(uint32_t dwCursorId) override;
    // The registry holds no named cursors: an unknown name keeps the cursor
    // (a null cursor would hide the pointer).
    void SetCursorImage(const std::string &gbkName) override;
    void ApplyCursor();
    // Where the chosen cursor is shown; not owned, may be null.
    void SetCursorWindow(IGameHostWindow *pWindow) { m_pWindow = pWindow; }
    uint32_t GetCursor() const { return m_dwCursor; }

    void SetHoverDelay(uint32_t dwMs) { m_dwHoverDelay = dwMs; }
    InputState &GetState() { return m_state; }
    const InputState &GetState() const { return m_state; }
    uint32_t GetHoveredEntityId() const { return m_state.dwHoveredEntity; }

    // Nonzero when the binding was posted.
    uint32_t FireScreenEvent(uint32_t dwEvent);
    uint32_t FireEntityEvent(GameControl *pControl, uint32_t dwEvent);

private:
    uint32_t PostEvent(GameControl *pControl, uint32_t dwEvent);
    // The hovered entity's control, when an entity is hovered and both exist.
    GameControl *GetEntityControl();
    GameControl *GetFocusControl();
    bool HasFlag(uint32_t dwFlag) const { return (m_state.dwFlags & dwFlag) != 0; }
    void SetFlag(uint32_t dwFlag) { m_state.dwFlags |= dwFlag; }
    void ClearFlag(uint32_t dwFlag) { m_state.dwFlags &= ~dwFlag; }
    bool TakeDrag(uint32_t dwHeldFlag, uint32_t dwEvent);
    void LeaveHovered();
    void EnterHit(uint32_t dwHit);

    InputState m_state;
    uint32_t m_dwHoverDelay = kDefaultHoverDelay;
    uint32_t m_dwDoubleClickWindow = kDoubleClickWindow;
    uint32_t m_dwCursor = 0;
    uint32_t m_dwHoverCounter = 0;
    uint32_t m_dwPressCounter = kPressCounterMoved;
    uint32_t m_dwKeyCounter = 0;
    uint32_t m_bCursorChosen = 0;
    IGameHostWindow *m_pWindow = nullptr;
};

}  // namespace engine
