/*
 * Applies widget operations to the entity bound to the object's control. Entity changes run
 * through ChangeEntity, which finds the entity by way of the control, applies the change,
 * refreshes it and, for everything but opacity, ends in CheckHover. Control operations such as
 * activation, key focus, parenting and events test for a control first and then work on it or hand
 * its id to the core. The dispatcher's hover state is only read here; a mismatch is answered by
 * posting kCommandRefreshHover.
 */
#include "engine/core/ControlObject.h"

#include "engine/core/EngineGeometry.h"
#include "engine/core/GameControl.h"
#include "engine/core/GameCore.h"
#include "engine/core/GameEntity.h"
#include "engine/core/InputDispatcher.h"

namespace engine {

InputDispatcher *FindInputDispatcher(GameCore &core)
{
    // The screen control may have no owner or one of another type; the dynamic_cast turns both
    // into null, so callers need a single null test.
    GameControl *pScreen = core.GetControl(core.GetScreenControlId());
    return pScreen != nullptr ? dynamic_cast<InputDispatcher *>(pScreen->GetOwner()) : nullptr;
}

InputDispatcher *ControlObject::FindDispatcher() const
{
    return GetCore() != nullptr ? FindInputDispatcher(*GetCore()) : nullptr;
}

GameEntity *ControlObject::GetEntity() const
{
    GameControl *pControl = GetControl();
    return pControl != nullptr ? pControl->GetEntity() : nullptr;
}

template <class Change>
void ControlObject::ChangeEntity(Change change, bool bCheckHover)
{
    // Looked up on each call and not kept, since the control or entity may have been deleted since
    // the last one.
    GameEntity *pEntity = GetEntity();
    if (pEntity == nullptr)
        return;
    change(*pEntity);
    pEntity->Refresh();
    // Has to come after the change, because CheckHover compares the pointer with the entity's
    // current geometry and visibility.
    if (bCheckHover)
        CheckHover();
}

uint32_t ControlObject::BindEntity(GameEntity *pEntity)
{
    GameControl *pControl = GetControl();
    if (pControl == nullptr)
        return 0;
    // A non-null control implies a core, as GetControl finds the control through it; GetCore needs
    // no test of its own here or in the methods below.
    return GetCore()->BindControl(pControl, pEntity, kWidgetBindFlags);
}

void ControlObject::MoveBy(int32_t dx, int32_t dy)
{
    ChangeEntity([&](GameEntity &entity) { entity.MoveBy(dx, dy); });
}

void ControlObject::MoveTo(int32_t x, int32_t y)
{
    ChangeEntity([&](GameEntity &entity) { entity.MoveTo(x, y); });
}

void ControlObject::SetDepth(int32_t nDepth)
{
    ChangeEntity([&](GameEntity &entity) { entity.SetDepth(nDepth); });
}

void ControlObject::SetSize(int32_t nWidth, int32_t nHeight)
{
    ChangeEntity([&](GameEntity &entity) { entity.SetSize(nWidth, nHeight); });
}

void ControlObject::Scale(double sx, double sy)
{
    ChangeEntity([&](GameEntity &entity) { entity.ScaleBy(sx, sy); });
}

void ControlObject::SetAlpha(double dAlpha)
{
    // Opacity does not move the entity's box, so the hover check is left out.
    ChangeEntity([&](GameEntity &entity) { entity.SetAlpha(dAlpha); }, false);
}

void ControlObject::SetRenderFlags(uint32_t dwFlags)
{
    ChangeEntity([&](GameEntity &entity) { entity.SetGeometryFlags(dwFlags); });
}

// Writes the same rectangle, without any offset, into the bound entity and into its direct
// children linked with kLinkClip. The loop goes one link level down and does not visit the
// children's own links.
void ControlObject::SetClipRect(const Rect &rect)
{
    auto clip = [&rect](GameEntity &entity) {
        EntityGeometry &geometry = entity.GetGeometryBlock();
        geometry.rcClip[0] = rect.nLeft;
        geometry.rcClip[1] = rect.nTop;
        geometry.rcClip[2] = rect.nRight;
        geometry.rcClip[3] = rect.nBottom;
        // The flag is added to those already set, so the geometry's other flags survive.
        geometry.dwFlags |= kGeometryClip;
    };
    ChangeEntity([&](GameEntity &entity) {
        clip(entity);
        for (const ChildLink &link : entity.GetChildLinks()) {
            GameEntity *pChild = GetCore()->GetEntity(link.dwChildId);
            // Links hold ids, so a child that no longer exists reads as null and is skipped.
            if (pChild != nullptr && (link.dwFlags & kLinkClip) != 0) {
                clip(*pChild);
                // ChangeEntity refreshes only the bound entity; each clipped child needs its own
                // call.
                pChild->Refresh();
            }
        }
    });
}

void ControlObject::RotateBy(double dDegrees)
{
    ChangeEntity([&](GameEntity &entity) { entity.RotateBy(dDegrees); });
}

void ControlObject::SetAngle(double dDegrees)
{
    ChangeEntity([&](GameEntity &entity) { entity.SetAngle(dDegrees); });
}

void ControlObject::RotateAround(int32_t x, int32_t y, double dDegrees)
{
    ChangeEntity([&](GameEntity &entity) { entity.RotateAbout(x, y, dDegrees); });
}

void ControlObject::Show()
{
    ChangeEntity([](GameEntity &entity) { entity.Show(); });
}

void ControlObject::Hide()
{
    ChangeEntity([](GameEntity &entity) { entity.Hide(); });
}

// Works on the control and not through ChangeEntity, so it also takes effect when no entity is
// bound; CheckHover then returns early.
void ControlObject::Enable(uint32_t bEnable)
{
    GameControl *pControl = GetControl();
    if (pControl == nullptr)
        return;
    pControl->Enable(bEnable);
    CheckHover();
}

void ControlObject::Activate()
{
    if (GetControl() == nullptr)
        return;
    GetCore()->ActivateControl(GetControlId());
    // Posted without the comparison CheckHover makes, so each activation or deactivation asks for
    // a new look even if the pointer's position suggests no change.
    GetCore()->PostMessage(kCommandRefreshHover, 0);
}

void ControlObject::Deactivate()
{
    if (GetControl() == nullptr)
        return;
    GetCore()->DeactivateControl(GetControlId());
    GetCore()->PostMessage(kCommandRefreshHover, 0);
}

void ControlObject::TakeKeyFocus()
{
    if (GetControl() != nullptr)
        GetCore()->SetFocusControl(GetControlId());
}

void ControlObject::DropKeyFocus()
{
    if (GetControl() != nullptr)
        GetCore()->SetFocusControl(0);
}

void ControlObject::SetParentControlById(uint32_t dwParentId)
{
    // Only this object's own control is tested; the parent id goes to the core as given.
    if (GetControl() != nullptr)
        GetCore()->AddChildControl(dwParentId, GetControlId());
}

void ControlObject::SetParentControl(GameControl *pParent)
{
    if (pParent != nullptr)
        SetParentControlById(pParent->GetId());
}

void ControlObject::SetEvent(uint32_t dwCode, int32_t nCommand, uintptr_t param)
{
    GameControl *pControl = GetControl();
    if (pControl == nullptr || dwCode >= GameControl::kEventCount)
        return;
    // A binding is active only with a command above 0, so 0 is replaced: code 14 with command 0
    // posts command 14. Code 0 with command 0 stays 0 and therefore inactive.
    if (nCommand == 0)
        nCommand = static_cast<int32_t>(dwCode);
    pControl->SetEvent(dwCode, nCommand, GetControlId(), param);
}

void ControlObject::CheckHover()
{
    GameEntity *pEntity = GetEntity();
    InputDispatcher *pDispatcher = FindDispatcher();
    if (pEntity == nullptr || pEntity->IsInteractive() == 0 || pDispatcher == nullptr)
        return;
    const InputState &state = pDispatcher->GetState();
    // A hidden entity counts as not under the pointer, so hiding the hovered one produces a
    // mismatch and a refresh.
    bool bUnderPointer = pEntity->IsShown() != 0 && IsPointInRotatedBox(pEntity->GetGeometry(), state.nX, state.nY);
    bool bHovered = state.dwHoveredEntity == pEntity->GetId();
    // Posts only on disagreement: an entity moved away while hovered gives true against false. One
    // that lies under the pointer but is not the hovered entity also posts, and the choice is left
    // to whoever handles the command.
    if (bHovered != bUnderPointer)
        GetCore()->PostMessage(kCommandRefreshHover, 0);
}

}  // namespace engine
