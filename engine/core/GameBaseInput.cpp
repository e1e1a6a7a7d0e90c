// The facade's input forwarders, its hit test and its entity and control
// services.
#include "engine/core/EntityFactory.h"
#include "engine/core/GameBase.h"
#include "engine/core/InputDispatcher.h"
#include "platform/GbkText.h"

#include <cmath>

namespace engine {

namespace {

// Look commands are this base plus the event code.
constexpr int32_t kLookBase = static_cast<int32_t>(kCommandLookBase);
constexpr double kEnableAlphaStep = 0.2;

}  // namespace

// Gives null when the core has no screen control or when that control's owner is not an
// InputDispatcher, so callers test the result before use. The const_cast lets const callers such
// as GetMousePos and IsMouseOver share this lookup.
InputDispatcher *GameBase::GetInputDispatcher() const
{
    // Found through the screen control each time: clearing the core deletes
    // the dispatcher with its control.
    GameCore &core = const_cast<GameCore &>(m_core);
    GameControl *pScreen = core.GetControl(core.GetScreenControlId());
    return pScreen != nullptr ? dynamic_cast<InputDispatcher *>(pScreen->GetOwner()) : nullptr;
}

InputState *GameBase::GetInputState()
{
    // The returned pointer refers to the dispatcher's own state. Fetch it again after the core has
    // been cleared instead of keeping it.
    InputDispatcher *pDispatcher = GetInputDispatcher();
    return pDispatcher != nullptr ? &pDispatcher->GetState() : nullptr;
}

EnginePoint GameBase::GetMousePos() const
{
    InputDispatcher *pDispatcher = GetInputDispatcher();
    // With no dispatcher the caller gets a default point and has no sign that the mouse position
    // is unknown.
    if (pDispatcher == nullptr)
        return {};
    return {pDispatcher->GetState().nX, pDispatcher->GetState().nY};
}

// ---- forwarders ----

void GameBase::OnMouseMove(uint32_t dwFlags, int32_t x, int32_t y)
{
    const Settings &s = m_settings;
    // Converts device coordinates to logical ones, each axis on its own. Equal sizes skip the
    // scaling, and with it the division.
    if (s.nLogicalWidth != s.nDeviceWidth) {
        // A minimised window or collapsed pane has no width to scale by.
        if (s.nDeviceWidth == 0)
            return;
        // The product is formed in 64 bits so that a large size times a large coordinate cannot
        // overflow, and the division truncates. With a logical width of 800 on a device width of
        // 1600, x = 500 becomes 250.
        x = static_cast<int32_t>(static_cast<int64_t>(s.nLogicalWidth) * x / s.nDeviceWidth);
    }
    if (s.nLogicalHeight != s.nDeviceHeight) {
        // A zero height drops the whole move, even though x has already been scaled.
        if (s.nDeviceHeight == 0)
            return;
        y = static_cast<int32_t>(static_cast<int64_t>(s.nLogicalHeight) * y / s.nDeviceHeight);
    }
    if (InputDispatcher *pDispatcher = GetInputDispatcher())
        pDispatcher->OnMouseMove(x, y, dwFlags);
}

// Here and in the button forwarders below, the flags come first in the signature but last in the
// dispatcher's call. Without a dispatcher the event is dropped.
void GameBase::OnMouseWheel(uint32_t dwFlags, int32_t nDelta, int32_t x, int32_t y)
{
    if (InputDispatcher *pDispatcher = GetInputDispatcher())
        pDispatcher->OnWheel(x, y, nDelta, dwFlags);
}

void GameBase::OnMButtonUp(uint32_t dwFlags, int32_t x, int32_t y)
{
    if (InputDispatcher *pDispatcher = GetInputDispatcher())
        pDispatcher->OnMButtonUp(x, y, dwFlags);
}

void GameBase::OnMButtonDown(uint32_t dwFlags, int32_t x, int32_t y)
{
    if (InputDispatcher *pDispatcher = GetInputDispatcher())
        pDispatcher->OnMButtonDown(x, y, dwFlags);
}

void GameBase::OnLButtonUp(uint32_t dwFlags, int32_t x, int32_t y)
{
    if (InputDispatcher *pDispatcher = GetInputDispatcher())
        pDispatcher->OnLButtonUp(x, y, dwFlags);
}

void GameBase::OnLButtonDown(uint32_t dwFlags, int32_t x, int32_t y)
{
    if (InputDispatcher *pDispatcher = GetInputDispatcher())
        pDispatcher->OnLButtonDown(x, y, dwFlags);
}

void GameBase::OnRButtonUp(uint32_t dwFlags, int32_t x, int32_t y)
{
    if (InputDispatcher *pDispatcher = GetInputDispatcher())
        pDispatcher->OnRButtonUp(x, y, dwFlags);
}

void GameBase::OnRButtonDown(uint32_t dwFlags, int32_t x, int32_t y)
{
    if (InputDispatcher *pDispatcher = GetInputDispatcher())
        pDispatcher->OnRButtonDown(x, y, dwFlags);
}

void GameBase::OnKeyDown(uint32_t dwKey, uint32_t dwRepeat, uint32_t dwFlags)
{
    // The map is applied once, not followed as a chain: if A maps to B and B maps to C, pressing A
    // reports B. A key with no entry passes through unchanged.
    auto it = m_keyMap.find(dwKey);
    if (it != m_keyMap.end())
        dwKey = it->second;
    if (InputDispatcher *pDispatcher = GetInputDispatcher())
        pDispatcher->OnKeyDown(dwKey, dwRepeat, dwFlags);
}

void GameBase::OnKeyUp(uint32_t dwKey, uint32_t dwRepeat, uint32_t dwFlags)
{
    // Uses the same map as OnKeyDown so that a release carries the same code as its press. If the
    // map changes while a key is held, the two can differ.
    auto it = m_keyMap.find(dwKey);
    if (it != m_keyMap.end())
        dwKey = it->second;
    if (InputDispatcher *pDispatcher = GetInputDispatcher())
        pDispatcher->OnKeyUp(dwKey, dwRepeat, dwFlags);
}

void GameBase::OnInputTick(uint32_t dwTimerId)
{
    if (InputDispatcher *pDispatcher = GetInputDispatcher())
        pDispatcher->Tick(dwTimerId);
}

void GameBase::OnMouseLeaveView()
{
    if (InputDispatcher *pDispatcher = GetInputDispatcher())
        pDispatcher->ReleaseButtons();
}

// The delay goes straight to the current dispatcher and is not kept here, so a call made while
// there is none is lost.
void GameBase::SetHoverDelay(uint32_t dwMs)
{
    if (InputDispatcher *pDispatcher = GetInputDispatcher())
        pDispatcher->SetHoverDelay(dwMs);
}

void GameBase::SetScreenEvent(uint32_t dwCode, int32_t nCommand, uint32_t dwTarget)
{
    // Codes run from 0 to kEventCount - 1. Anything beyond is logged and leaves the bindings as
    // they were.
    if (dwCode >= GameControl::kEventCount) {
        LogUtf8(u8"鼠标控件设置错误，不合理的状态值");
        return;
    }
    if (InputDispatcher *pDispatcher = GetInputDispatcher()) {
        if (GameControl *pScreen = pDispatcher->GetControl())
            pScreen->SetEvent(dwCode, nCommand, dwTarget, 0);
    }
}

uint32_t GameBase::SendMessage(uint32_t dwCommand, uintptr_t param, uint32_t dwTarget, uint32_t nMode)
{
    // The core takes the target before the command, the reverse of this signature. Both are
    // uint32_t, so the compiler would not catch a swap.
    return m_core.SendMessage(dwTarget, dwCommand, param, nMode);
}

// ---- hit test ----

uint32_t GameBase::IsMouseOver(const GameEntity *pEntity) const
{
    // Only the entity's geometry and the dispatcher's last mouse position enter the test. Whether
    // the entity is hidden or covered by another is not checked here.
    InputDispatcher *pDispatcher = GetInputDispatcher();
    if (pEntity == nullptr || pDispatcher == nullptr)
        return 0;
    const InputState &state = pDispatcher->GetState();
    return IsPointInRotatedBox(pEntity->GetGeometry(), state.nX, state.nY) ? 1 : 0;
}

// ---- entities and controls ----

GameControl *GameBase::NewControlForEntity(uint32_t dwEntityId, uint32_t dwFlags)
{
    return m_core.NewControlForEntity(dwEntityId, dwFlags);
}

uint32_t GameBase::BindControl(GameControl *pControl, GameEntity *pEntity, uint32_t dwFlags)
{
    return m_core.BindControl(pControl, pEntity, dwFlags);
}

uint32_t GameBase::AddChild(GameEntity *pParent, GameEntity *pChild, uint32_t dwFlags)
{
    // The ids are read through the pointers, so both must be checked first. AddChildById has only
    // ids and leaves their lookup to the core.
    if (pParent == nullptr || pChild == nullptr)
        return 0;
    return m_core.AddChild(pParent->GetId(), pChild->GetId(), dwFlags);
}

uint32_t GameBase::AddChildById(uint32_t dwParentId, uint32_t dwChildId, uint32_t dwFlags)
{
    return m_core.AddChild(dwParentId, dwChildId, dwFlags);
}

void GameBase::ShowEntity(GameEntity *pEntity, uint32_t bShow)
{
    if (pEntity == nullptr) {
        LogUtf8(u8"物体隐藏错误，一个不存在的物体");
        return;
    }
    InputDispatcher *pDispatcher = GetInputDispatcher();
    if (bShow == 0) {
        // Hide comes before the hover refresh, so that the refresh already sees the entity as
        // hidden.
        pEntity->Hide();
        pEntity->Refresh();
        // Only hiding the entity that is hovered at the moment can change the hover, so other
        // cases skip the refresh. RefreshHover may run handlers that delete the entity, which is
        // why pEntity is not touched after it.
        if (pEntity->IsInteractive() != 0 && pDispatcher != nullptr &&
            pDispatcher->GetHoveredEntityId() == pEntity->GetId())
            pDispatcher->RefreshHover();
        return;
    }
    pEntity->Show();
    pEntity->Refresh();
    // A newly shown entity matters to the hover only if it appears under the mouse.
    if (pEntity->IsInteractive() != 0 && pDispatcher != nullptr && IsMouseOver(pEntity) != 0)
        pDispatcher->RefreshHover();
}

uint32_t GameBase::MoveEntity(GameEntity *pEntity, int32_t x, int32_t y)
{
    if (pEntity == nullptr) {
        LogUtf8(u8"物体移动错误，一个不存在的物体");
        return 0;
    }
    // The id is taken while the entity surely exists; the last line needs it after handlers may
    // have run.
    uint32_t dwId = pEntity->GetId();
    pEntity->MoveTo(x, y);
    pEntity->Refresh();
    InputDispatcher *pDispatcher = GetInputDispatcher();
    // The move itself has been made by now. A result of 0 therefore means "not hovered", not "not
    // moved".
    if (pDispatcher == nullptr)
        return 0;
    // The hit test uses the new position, so it has to follow MoveTo. The hover is refreshed when
    // the mouse lies outside the moved box, which covers an entity that has just slid away from
    // under it.
    if (pEntity->IsInteractive() != 0 && IsMouseOver(pEntity) == 0)
        pDispatcher->RefreshHover();
    // The refresh may have run handlers that deleted the entity: compare ids.
    return pDispatcher->GetHoveredEntityId() == dwId ? 1 : 0;
}

void GameBase::ShowControl(GameControl *pControl, uint32_t bShow)
{
    if (pControl == nullptr) {
        LogUtf8(u8"控件操作（显示）错误，控件不存在");
        return;
    }
    // A control has no visibility of its own here: the bound entity is shown or hidden, and
    // ShowEntity takes care of the hover.
    GameEntity *pEntity = pControl->GetEntity();
    if (pEntity == nullptr) {
        LogUtf8(u8"控件操作（显示）错误，控件未与实体绑定");
        return;
    }
    ShowEntity(pEntity, bShow);
}

void GameBase::MoveControl(GameControl *pControl, int32_t x, int32_t y)
{
    if (pControl == nullptr) {
        LogUtf8(u8"控件移动错误，控件不存在");
        return;
    }
    GameEntity *pEntity = pControl->GetEntity();
    if (pEntity == nullptr) {
        LogUtf8(u8"控件操作（显示）错误，控件未与实体绑定");
        return;
    }
    // The hover result of MoveEntity is dropped, so callers who need it should move the entity
    // directly.
    MoveEntity(pEntity, x, y);
}

void GameBase::SetControlEvent(GameControl *pControl, uint32_t dwCode, int32_t nCommand)
{
    if (pControl != nullptr)
        pControl->SetEvent(dwCode, nCommand, 0, 0);
}

// Unlike SetControlEvent, which stores the command as given, this takes a base to which the event
// code is added, as with kLookBase.
void GameBase::SetControlEventBase(GameControl *pControl, uint32_t dwCode, int32_t nBase)
{
    if (pControl != nullptr)
        pControl->SetEventCommand(dwCode, nBase, 0, 0);
}

void GameBase::EnableButton(GameControl *pControl, uint32_t bEnable)
{
    GameEntity *pEntity = pControl != nullptr ? pControl->GetEntity() : nullptr;
    if (pEntity == nullptr)
        return;
    // Only these three bindings are switched. Others, such as the one for kEventLeave, stay in
    // place on a disabled button.
    static constexpr uint32_t kLookEvents[] = {kEventClick, kEventLeftDown, kEventLeftUp};
    if (bEnable != 0) {
        // Not clamped: enabling twice gives 1.4, which the blitter saturates.
        pEntity->SetAlpha(pEntity->GetAlpha() + kEnableAlphaStep);
        pEntity->Refresh();
        for (uint32_t dwEvent : kLookEvents)
            pControl->SetEventCommand(dwEvent, kLookBase, 0, 0);
        return;
    }
    // Command 0 replaces the look commands; enabling puts them back from kLookBase.
    for (uint32_t dwEvent : kLookEvents)
        pControl->SetEvent(dwEvent, 0, 0, 0);
    // Capping at 1.0 first removes what repeated enabling piled up: from 1.4 the result is 0.8,
    // just as from 1.0. Repeated disabling does add up, giving 0.8 and then 0.6.
    pEntity->SetAlpha(std::min(pEntity->GetAlpha(), 1.0) - kEnableAlphaStep);
    pEntity->Refresh();
}

GameEntity *GameBase::CreateImageEntity(int32_t nLayer, int32_t x, int32_t y, uint32_t dwResourceId,
                                        int32_t nSourceX, int32_t nSourceY, int32_t nWidth, int32_t nHeight,
                                        const std::string &name, uint32_t dwBackColor)
{
    // The engine:: prefix is needed: the bare name would find this member instead of the free
    // function that works on the core.
    return engine::CreateImageEntity(m_core, nLayer, x, y, dwResourceId, nSourceX, nSourceY, nWidth, nHeight, name,
                                     dwBackColor);
}

GameEntity *GameBase::CreatePlaneEntity(int32_t nLayer, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                                        uint32_t dwColorKey, const std::string &name)
{
    return engine::CreatePlaneEntity(m_core, nLayer, x, y, nWidth, nHeight, dwColorKey, name);
}

// For planes that are not looked up by name. The caller keeps the returned entity or its id, as
// PopupText does.
GameEntity *GameBase::CreatePlaneEntityUnnamed(int32_t nLayer, int32_t x, int32_t y, int32_t nWidth,
                                               int32_t nHeight, uint32_t dwColorKey)
{
    return engine::CreatePlaneEntity(m_core, nLayer, x, y, nWidth, nHeight, dwColorKey, "");
}

}  // namespace engine
