#pragma once
// A control binds input events on one entity to engine messages: a table of
// 30 event bindings, allocated on first use. Kept by value in GameCore under
// an id that is never reused; the bound entity and the owner object are
// named, the entity by id (resolved through the core on every use).
#include "engine/core/EngineMessage.h"

#include <array>
#include <cstdint>
#include <memory>

namespace engine {

class CoreObject;
class GameCore;
class GameEntity;

enum ControlFlags : uint32_t {
    kControlOwnsEntity = 16,       // deleting the control deletes the entity
    kControlOwnsData = 32,         // the owned block is freed with the control
    kControlDiesWithEntity = 128,  // deleting the entity deletes control and owner
};

// Event codes the dispatcher posts (the index into the binding table).
enum ControlEvent : uint32_t {
    kEventMove = 1,
    kEventEnter = 2,
    kEventLeave = 3,
    kEventLeftDown = 4,
    kEventLeftUp = 5,
    kEventRightDown = 6,
    kEventRightUp = 7,
    kEventClick = 8,
    kEventDoubleClick = 9,
    kEventLeftDrag = 10,
    kEventRightDrag = 11,
    kEventHover = 12,
    kEventMoveAfterHover = 13,
    kEventWheelForward = 17,
    kEventWheelBackward = 18,
    kEventMiddleDown = 19,
    kEventMiddleUp = 20,
    kEventKeyHeld = 21,
    kEventKeyDown = 22,
    kEventKeyUp = 23,
    kEventButtonAction = 25,
};

// Notices the engine sends to a control's owner.
enum ControlNotice : uint32_t {
    kNoticeActivated = 15,
    kNoticeDeactivated = 16,
    kNoticeDisabled = 69,
    kNoticeEnabled = 70,
};

class GameControl {
public:
    static constexpr uint32_t kEventCount = 30;

    GameControl(GameCore &core, uint32_t dwId) : m_pCore(&core), m_dwId(dwId) {}
    ~GameControl();
    GameControl(const GameControl &) = delete;
    GameControl &operator=(const GameControl &) = delete;

    // Previous command of the code; 0 and nothing stored for a code of 30 or
    // more. Setting any code but 0 makes the bound entity interactive, even
    // to command 0; code 0 leaving the table without bindings makes it
    // non-interactive.
    int32_t SetEvent(uint32_t dwCode, int32_t nCommand, uint32_t dwTarget, uintptr_t param);
    int32_t SetEventCommand(uint32_t dwCode, int32_t nBase, uint32_t dwTarget, uintptr_t param);
    // The active binding, or null (disabled, no table, command not above 0).
    const EventBinding *GetEvent(uint32_t dwCode) const;
    bool HasBindings() const;
    bool HasBindingTable() const { return m_pBindings != nullptr; }
    uint32_t IsEntityInteractive() const;
    bool IsClickable() const;

    // Notifies the owner with 70 (enabled) or 69 (disabled); its result.
    uint32_t Enable(uint32_t bEnable);
    uint32_t IsEnabled() const { return m_bEnabled; }
    // 0 without owner, else the owner's HandleMessage of {command, param, 0}.
    uint32_t Notify(uint32_t dwCommand, uintptr_t param);
    uint32_t SendToOwner(const EngineMessage &message);

    // Flags, parent, id and binding go; the bound entity is made
    // non-interactive and the owned data released. Table and enabled stay.
    void Reset();
    void FreeOwnedData();

    uint32_t GetId() const { return m_dwId; }
    uint32_t GetFlags() const { return m_dwFlags; }
    void SetFlags(uint32_t dwFlags) { m_dwFlags = dwFlags; }
    uint32_t GetParentControl() const { return m_dwParentControl; }
    void SetParentControl(uint32_t dwParent) { m_dwParentControl = dwParent; }
    uint32_t GetEntityId() const { return m_dwEntityId; }
    void SetEntityId(uint32_t dwEntityId) { m_dwEntityId = dwEntityId; }
    // The bound entity, or null when none is bound or it is gone.
    GameEntity *GetEntity() const;
    CoreObject *GetOwner() const { return m_pOwner; }
    void SetOwner(CoreObject *pOwner) { m_pOwner = pOwner; }
    // A tracked block (ResourceManager::NewMemRes); freed with the control
    // when kControlOwnsData is set.
    void *GetOwnedData() const { return m_pOwnedData; }
    void SetOwnedData(void *pData) { m_pOwnedData = pData; }

private:
    GameCore *m_pCore;
    uint32_t m_dwFlags = 0;
    uint32_t m_dwParentControl = 0;
    uint32_t m_bEnabled = 1;
    std::unique_ptr<std::array<EventBinding, kEventCount>> m_pBindings;
    uint32_t m_dwId;
    uint32_t m_dwEntityId = 0;
    CoreObject *m_pOwner = nullptr;
    void *m_pOwnedData = nullptr;
};

}  // namespace engine
