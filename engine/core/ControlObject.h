#pragma once
// The base of the engine's interactive widgets (button frames, push
// buttons): a core object that owns one control and, through it, one bound
// entity. Its operations change the bound entity, refresh it and then make
// sure the dispatcher's hover still matches what lies under the pointer.
// Every operation that needs the entity does nothing without control or
// entity. UI thread only.
#include "engine/core/CoreObject.h"
#include "engine/core/GameControl.h"
#include "engine/core/Rect.h"

#include <cstdint>

namespace engine {

class GameControl;
class GameEntity;
class InputDispatcher;

// Control and entity delete each other (16 + 128): the binding of widgets.
constexpr uint32_t kWidgetBindFlags = kControlOwnsEntity | kControlDiesWithEntity;

class ControlObject : public CoreObject {
public:
    // The bound entity, or null.
    GameEntity *GetEntity() const;

    virtual uint32_t BindEntity(GameEntity *pEntity);
    virtual void MoveBy(int32_t dx, int32_t dy);
    virtual void MoveTo(int32_t x, int32_t y);
    virtual void SetDepth(int32_t nDepth);
    virtual void SetSize(int32_t nWidth, int32_t nHeight);
    virtual void Scale(double sx, double sy);
    virtual void SetAlpha(double dAlpha);
    virtual void SetRenderFlags(uint32_t dwFlags);
    virtual void SetClipRect(const Rect &rect);
    virtual void RotateBy(double dDegrees);
    virtual void SetAngle(double dDegrees);
    virtual void RotateAround(int32_t x, int32_t y, double dDegrees);
    virtual void Show();
    virtual void Hide();
    virtual void Enable(uint32_t bEnable);
    virtual void Activate();
    virtual void Deactivate();
    virtual void TakeKeyFocus();
    virtual void DropKeyFocus();
    virtual void SetParentControlById(uint32_t dwParentId);
    virtual void SetParentControl(GameControl *pParent);
    // Codes of 30 and above are ignored; command 0 stands for the code. The
    // message comes back to this object's HandleMessage.
    virtual void SetEvent(uint32_t dwCode, int32_t nCommand, uintptr_t param);
    // Asks the dispatcher to look again (system command 84) when the change
    // may have moved the entity under or away from the pointer.
    virtual void CheckHover();

protected:
    InputDispatcher *FindDispatcher() const;

private:
    // Runs change on the bound entity, refreshes it and checks the hover.
    template <class Change>
    void ChangeEntity(Change change, bool bCheckHover = true);
};

// The core's input dispatcher (the owner of its screen control), or null.
InputDispatcher *FindInputDispatcher(GameCore &core);

}  // namespace engine
