/*
 * Keeps one InputState of pointer, buttons and keys, and turns the host's calls into posted
 * bindings. Handlers record the new input before they fire, because PostEvent copies the state
 * into the message. OnMouseMove settles the hover by a drag check, a hit test and then
 * LeaveHovered and EnterHit; the button handlers act on the entity found there. Tick adds what
 * depends on time: hover, key-held and the end of the double-click window.
 */
#include "engine/core/InputDispatcher.h"

#include "engine/core/GameControl.h"
#include "engine/core/GameCore.h"
#include "engine/core/GameHostWindow.h"
#include "engine/resource/ResourceManager.h"

#include <cstring>

namespace engine {

InputDispatcher::InputDispatcher()
{
    // No window yet: the arrow is chosen and shown once a window asks.
    m_dwCursor = kCursorArrow;
    m_bCursorChosen = 1;
}

void InputDispatcher::Init()
{
    // Clears the pointer and key state only; the counters, the hover delay and the chosen cursor
    // keep their values.
    m_state = InputState {};
}

// ---- posting ----

uint32_t InputDispatcher::PostEvent(GameControl *pControl, uint32_t dwEvent)
{
    GameCore *pCore = GetCore();
    const EventBinding *pBinding = pControl != nullptr ? pControl->GetEvent(dwEvent) : nullptr;
    if (pCore == nullptr || pBinding == nullptr)
        return 0;
    // A binding with a param of its own is posted as it stands; only param 0 gets a copy of the
    // input state.
    if (pBinding->param != 0)
        return pCore->PostBinding(*pBinding, 0);
    uintptr_t copy = pCore->CopyInputState(m_state);
    EngineMessage message {static_cast<uint32_t>(pBinding->nCommand), copy, pBinding->dwTarget};
    uint32_t dwPosted = pCore->PostEngineMessage(message, 0);
    // Not posted (the target control is gone): nobody else would free it.
    if (dwPosted == 0)
        pCore->FreeMessageParam(message);
    return dwPosted;
}

uint32_t InputDispatcher::FireScreenEvent(uint32_t dwEvent)
{
    return PostEvent(GetControl(), dwEvent);
}

// The capture rule covers wheel and key events too, since they are also fired through here: with
// entity 7 pressed and 9 hovered, the focus control hears no key.
uint32_t InputDispatcher::FireEntityEvent(GameControl *pControl, uint32_t dwEvent)
{
    // Press capture: while the button went down elsewhere, entities hear nothing.
    if (m_state.dwPressedEntity != 0 && m_state.dwPressedEntity != m_state.dwHoveredEntity)
        return 0;
    return PostEvent(pControl, dwEvent);
}

GameControl *InputDispatcher::GetEntityControl()
{
    GameCore *pCore = GetCore();
    if (pCore == nullptr || m_state.dwHoveredEntity == 0 || m_state.dwHoveredControl == 0)
        return nullptr;
    return pCore->GetControl(m_state.dwHoveredControl);
}

GameControl *InputDispatcher::GetFocusControl()
{
    GameCore *pCore = GetCore();
    return pCore != nullptr ? pCore->GetControl(pCore->GetFocusControl()) : nullptr;
}

// ---- pointer ----

bool InputDispatcher::TakeDrag(uint32_t dwHeldFlag, uint32_t dwEvent)
{
    // A drag counts as taken only when the entity's binding was posted. Otherwise the move stays
    // pending and OnMouseMove goes on to the hit test.
    if (!HasFlag(dwHeldFlag) || !HasFlag(kInputPendingMove))
        return false;
    GameControl *pControl = GetEntityControl();
    if (pControl == nullptr || FireEntityEvent(pControl, dwEvent) == 0)
        return false;
    ClearFlag(kInputPendingMove);
    return true;
}

void InputDispatcher::LeaveHovered()
{
    // Fired before the ids are cleared, so the state copies name the entity being left and
    // GetEntityControl still finds its control.
    FireScreenEvent(kEventLeave);
    GameControl *pControl = GetEntityControl();
    FireEntityEvent(pControl, kEventLeave);
    if (HasFlag(kInputHoverFired))
        FireEntityEvent(pControl, kEventMoveAfterHover);
    m_dwHoverCounter = 0;
    ClearFlag(kInputHoverFired);
    m_state.dwHoveredEntity = 0;
    m_state.dwHoveredControl = 0;
}

void InputDispatcher::EnterHit(uint32_t dwHit)
{
    m_state.dwHoveredEntity = dwHit;
    GameEntity *pEntity = GetCore()->GetEntity(dwHit);
    if (pEntity == nullptr) {
        m_state.dwHoveredControl = 0;
        return;
    }
    // Control and geometry are stored before the first event, so that its state copy describes the
    // new entity.
    m_state.dwHoveredControl = pEntity->GetControlId();
    m_state.geometry = pEntity->GetGeometry();
    GameControl *pControl = GetEntityControl();
    if (pControl == nullptr)
        return;
    FireEntityEvent(pControl, kEventEnter);
    if (HasFlag(kInputPendingMove)) {
        FireEntityEvent(pControl, kEventMove);
        ClearFlag(kInputPendingMove);
    }
}

void InputDispatcher::OnMouseMove(int32_t x, int32_t y, uint32_t)
{
    GameCore *pCore = GetCore();
    if (pCore == nullptr)
        return;
    if (x != m_state.nX || y != m_state.nY) {
        m_dwPressCounter = kPressCounterMoved;
        SetFlag(kInputPendingMove);
    }
    // Differences of wild coordinates must not overflow.
    m_state.nDx = static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(m_state.nX));
    m_state.nDy = static_cast<int32_t>(static_cast<uint32_t>(y) - static_cast<uint32_t>(m_state.nY));
    m_state.nX = x;
    m_state.nY = y;

    FireScreenEvent(kEventMove);
    if (HasFlag(kInputLeftHeld))
        FireScreenEvent(kEventLeftDrag);
    if (HasFlag(kInputRightHeld))
        FireScreenEvent(kEventRightDrag);
    if (HasFlag(kInputHoverFired))
        FireScreenEvent(kEventMoveAfterHover);

    // A drag keeps the hover on the dragged entity wherever the pointer is.
    if (TakeDrag(kInputRightHeld, kEventRightDrag) || TakeDrag(kInputLeftHeld, kEventLeftDrag))
        return;

    IEntityRenderer *pRenderer = pCore->GetRenderer();
    uint32_t dwHit = pRenderer != nullptr ? pRenderer->HitTest(x, y) : 0;
    m_state.dwHitEntity = dwHit;
    if (m_state.dwHoveredEntity != 0 && m_state.dwHoveredEntity == dwHit) {
        FireEntityEvent(GetEntityControl(), kEventMove);
        ClearFlag(kInputPendingMove);
        return;
    }
    if (m_state.dwHoveredEntity != 0)
        LeaveHovered();
    if (dwHit == 0) {
        m_state.dwHoveredEntity = 0;
        return;
    }
    EnterHit(dwHit);
}

void InputDispatcher::OnLButtonDown(int32_t, int32_t, uint32_t)
{
    SetFlag(kInputLeftHeld);
    ClearFlag(kInputHoverFired);
    // Read before the counter changes below. Four ticks after a counted press it holds 400, under
    // 500, and this press is a double one; after five it holds 500 and is not.
    bool bDouble = m_dwPressCounter < m_dwDoubleClickWindow;
    uint32_t dwScreenDouble = 0;
    if (bDouble) {
        m_dwPressCounter = kPressCounterMoved;
        dwScreenDouble = FireScreenEvent(kEventDoubleClick);
    }
    if (!bDouble || dwScreenDouble == 0)
        FireScreenEvent(kEventLeftDown);

    GameControl *pControl = GetEntityControl();
    if (pControl == nullptr)
        return;
    if (bDouble && FireEntityEvent(pControl, kEventDoubleClick) != 0)
        return;
    // Starts the double-click count. This is reached only over an entity with a control, and not
    // when that entity has just taken a double click, so a third quick press is then a plain one.
    m_dwPressCounter = 0;
    if (!HasFlag(kInputPendingMove)) {
        FireEntityEvent(pControl, kEventLeftDown);
        m_state.dwPressedEntity = m_state.dwHoveredEntity;
    }
}

void InputDispatcher::OnLButtonUp(int32_t, int32_t, uint32_t)
{
    ClearFlag(kInputLeftHeld | kInputHoverFired);
    FireScreenEvent(kEventLeftUp);
    FireScreenEvent(kEventClick);
    // Released away from the pressed entity: no entity gets LeftUp or Click. Hover and capture are
    // dropped and the hover is looked up again, so after a press on 7 and a release over 9, entity
    // 9 can hear Enter. RefreshHover works here only because the held flag was cleared first.
    if (m_state.dwHoveredEntity != m_state.dwPressedEntity) {
        m_state.dwHoveredEntity = 0;
        m_state.dwHoveredControl = 0;
        m_state.dwPressedEntity = 0;
        RefreshHover();
        return;
    }
    m_state.dwPressedEntity = 0;
    if (GameControl *pControl = GetEntityControl()) {
        FireEntityEvent(pControl, kEventLeftUp);
        FireEntityEvent(pControl, kEventClick);
    }
}

void InputDispatcher::OnRButtonDown(int32_t, int32_t, uint32_t)
{
    SetFlag(kInputRightHeld);
    ClearFlag(kInputHoverFired);
    FireScreenEvent(kEventRightDown);
    // A right press sets no dwPressedEntity, so unlike the left and middle buttons it starts no
    // capture.
    if (!HasFlag(kInputPendingMove))
        FireEntityEvent(GetEntityControl(), kEventRightDown);
}

void InputDispatcher::OnRButtonUp(int32_t, int32_t, uint32_t)
{
    ClearFlag(kInputRightHeld | kInputHoverFired);
    FireScreenEvent(kEventRightUp);
    FireEntityEvent(GetEntityControl(), kEventRightUp);
}

void InputDispatcher::OnMButtonDown(int32_t, int32_t, uint32_t)
{
    ClearFlag(kInputHoverFired);
    SetFlag(kInputMiddleHeld);
    FireScreenEvent(kEventMiddleDown);
    GameControl *pControl = GetEntityControl();
    if (pControl != nullptr && !HasFlag(kInputPendingMove)) {
        FireEntityEvent(pControl, kEventMiddleDown);
        m_state.dwPressedEntity = m_state.dwHoveredEntity;
    }
}

void InputDispatcher::OnMButtonUp(int32_t, int32_t, uint32_t)
{
    ClearFlag(kInputMiddleHeld | kInputHoverFired);
    FireScreenEvent(kEventMiddleUp);
    // Cleared before the entity event, so the hovered entity hears MiddleUp even when the button
    // went down on another.
    m_state.dwPressedEntity = 0;
    FireEntityEvent(GetEntityControl(), kEventMiddleUp);
}

void InputDispatcher::OnWheel(int32_t, int32_t, int32_t nDelta, uint32_t)
{
    GameCore *pCore = GetCore();
    if (nDelta == 0 || pCore == nullptr)
        return;
    uint32_t dwEvent = nDelta > 0 ? kEventWheelForward : kEventWheelBackward;
    FireScreenEvent(dwEvent);
    if (uint32_t dwTop = pCore->GetTopControl())
        FireEntityEvent(pCore->GetControl(dwTop), dwEvent);
}

// ---- keys ----

void InputDispatcher::OnKeyDown(uint32_t dwKey, uint32_t dwRepeat, uint32_t dwFlags)
{
    m_state.dwKeyFlags = dwFlags;
    m_state.dwKeyDown = dwKey;
    if (m_state.dwKeyUp == dwKey)
        m_state.dwKeyUp = 0;
    m_state.dwKeyRepeat = dwRepeat;
    FireScreenEvent(kEventKeyDown);
    FireEntityEvent(GetFocusControl(), kEventKeyDown);
    // Each key-down restarts the held count, so quickly repeated downs put off KeyHeld.
    m_dwKeyCounter = 0;
}

void InputDispatcher::OnKeyUp(uint32_t dwKey, uint32_t, uint32_t dwFlags)
{
    m_state.dwKeyFlags = dwFlags;
    m_state.dwKeyUp = dwKey;
    // Only the release of the recorded key ends the hold: after A down, B down and A up, B still
    // counts as held.
    if (m_state.dwKeyDown == dwKey)
        m_state.dwKeyDown = 0;
    FireScreenEvent(kEventKeyUp);
    FireEntityEvent(GetFocusControl(), kEventKeyUp);
    m_dwKeyCounter = 0;
}

// ---- time ----

void InputDispatcher::Tick(uint32_t)
{
    // Saturating: after weeks without a move the counter must not wrap into
    // the double-click window.
    if (m_dwPressCounter < kPressCounterMoved)
        m_dwPressCounter += kInputTickMs;
    if (m_state.dwHoveredEntity != 0) {
        // Counts just past the delay and then stops. With the default of 1500, the 15th tick only
        // reaches the delay and the 16th, at 1600, fires; the flag then prevents a repeat.
        if (m_dwHoverCounter <= m_dwHoverDelay)
            m_dwHoverCounter += kInputTickMs;
        if (m_dwHoverCounter > m_dwHoverDelay && !HasFlag(kInputHoverFired)) {
            SetFlag(kInputHoverFired);
            FireScreenEvent(kEventHover);
            FireEntityEvent(GetEntityControl(), kEventHover);
        }
    }
    if (m_state.dwKeyDown != 0) {
        if (m_dwKeyCounter <= m_dwDoubleClickWindow)
            m_dwKeyCounter += kInputTickMs;
        // Has no fired flag, unlike hover: KeyHeld is fired on the 6th tick (600 > 500) and on
        // each later one while the key stays down.
        if (m_dwKeyCounter > m_dwDoubleClickWindow) {
            m_state.dwKeyFlags |= kKeyHeldFlag;
            FireScreenEvent(kEventKeyHeld);
            FireEntityEvent(GetFocusControl(), kEventKeyHeld);
        }
    }
}

bool InputDispatcher::IsTickIdle() const
{
    // The press counter may rest at any value from the window upwards, since the next press then
    // counts as a single one. A key that is down keeps the ticks going, as KeyHeld repeats.
    bool bHoverWaiting = m_state.dwHoveredEntity != 0 && !HasFlag(kInputHoverFired);
    return m_dwPressCounter >= m_dwDoubleClickWindow && !bHoverWaiting && m_state.dwKeyDown == 0;
}

void InputDispatcher::ReleaseButtons()
{
    // Right before left: OnLButtonUp may call RefreshHover, which does nothing while either button
    // is marked as held. The move comes last, so that it leaves the hovered entity instead of
    // dragging it.
    if (HasFlag(kInputRightHeld))
        OnRButtonUp(kPointerGone, kPointerGone, 0);
    if (HasFlag(kInputLeftHeld))
        OnLButtonUp(kPointerGone, kPointerGone, 0);
    OnMouseMove(kPointerGone, kPointerGone, 0);
}

void InputDispatcher::RefreshHover()
{
    GameCore *pCore = GetCore();
    if (pCore == nullptr || pCore->GetRenderer() == nullptr || HasFlag(kInputLeftHeld | kInputRightHeld))
        return;
    // The unchanged position sets no pending move and gives differences of 0, but the screen
    // control is still sent a Move.
    OnMouseMove(m_state.nX, m_state.nY, 0);
}

// ---- cursor ----

void InputDispatcher::SetCursor(uint32_t dwCursorId)
{
    // Recorded even without a window; ApplyCursor shows it when called after one is set.
    m_dwCursor = dwCursorId;
    m_bCursorChosen = 1;
    ApplyCursor();
}

void InputDispatcher::SetCursorImage(const std::string &gbkName)
{
    // The registry holds no cursor resources, so every name is unknown and
    // the current cursor stays; a null cursor would hide the pointer.
    GameCore *pCore = GetCore();
    if (pCore == nullptr || pCore->GetResources().GetCursor(gbkName) == nullptr)
        return;
    ApplyCursor();
}

void InputDispatcher::ApplyCursor()
{
    if (m_bCursorChosen != 0 && m_pWindow != nullptr)
        m_pWindow->SetCursorShape(m_dwCursor);
}

}  // namespace engine
