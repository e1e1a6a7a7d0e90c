#pragma once
// Engine objects that own a control (facade, input dispatcher, script host,
// buttons, button frames). An object receives the messages addressed to its
// control through HandleMessage. Registered objects belong to their GameCore,
// which deletes them when their control goes or when they are unregistered;
// a destructor must not call back into the core (Uninit runs before it).
#include "engine/core/EngineMessage.h"

#include <cstdint>
#include <string>

namespace engine {

class GameCore;
class GameControl;

class CoreObjectRoot {
public:
    virtual ~CoreObjectRoot() = default;
    virtual void Uninit() {}
    // Nonzero when consumed: the deliverer then frees the param.
    virtual uint32_t HandleMessage(const EngineMessage &) { return 1; }
    virtual void SetCore(GameCore *pCore) = 0;
    virtual void Init() {}
};

class CoreObject : public CoreObjectRoot {
public:
    CoreObject() = default;
    CoreObject(const CoreObject &) = delete;
    CoreObject &operator=(const CoreObject &) = delete;

    void SetCore(GameCore *pCore) override { m_pCore = pCore; }
    GameCore *GetCore() const { return m_pCore; }

    // With a control: deletes the control, which deletes this object.
    // Without: unregisters (and so deletes) it. Either way `this` may be gone
    // on return.
    virtual void Destroy();
    // The dispatcher's cursor becomes the system cursor of that id, or the
    // cursor resource of that name; the dispatcher overrides both.
    virtual void SetCursor(uint32_t dwCursorId);
    virtual void SetCursorImage(const std::string &gbkName);

    // The object's own control, looked up by id: null once it is gone.
    GameControl *GetControl() const;
    uint32_t GetControlId() const { return m_dwControlId; }
    // Makes the control (created by the core) this object's own: the object
    // becomes its owner.
    void TakeControl(GameControl *pControl);

    // Registration number given by GameCore::RegisterObject (0 = not
    // registered); deferred deletions name the object by it.
    uint32_t GetObjectId() const { return m_dwObjectId; }
    void SetObjectId(uint32_t dwObjectId) { m_dwObjectId = dwObjectId; }

private:
    CoreObject *FindCursorOwner() const;

    GameCore *m_pCore = nullptr;
    uint32_t m_dwControlId = 0;
    uint32_t m_dwObjectId = 0;
};

}  // namespace engine
