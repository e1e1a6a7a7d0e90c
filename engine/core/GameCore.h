#pragma once
// The engine's object manager: entities and controls by value in ordered maps
// under ids from counters that only grow (first id 1, never reused), the
// registered core objects, the animation-request lists, the engine message
// queue, frame timing and the renderer. Deferred work (queued deletions,
// request targets) names objects by id and resolves it here when it runs.
// Failures are log lines through WriteGameLog and a 0 or null result.
// UI thread only.
#include "engine/core/ApplyRecord.h"
#include "engine/core/CoreObject.h"
#include "engine/core/EngineMessage.h"
#include "engine/core/EntityRenderer.h"
#include "engine/core/GameControl.h"
#include "engine/core/GameEntity.h"
#include "engine/core/InputState.h"
#include "engine/core/SoundPlayerInterface.h"

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class IEngineMessageHandler;
class ResourceManager;

// Frame interval of a new core (the facade sets 30).
constexpr uint32_t kDefaultFrameInterval = 40;
// The request and event counters warn for every id above this.
constexpr uint32_t kIdWarningThreshold = 2000000000;

// System commands the core handles itself.
constexpr uint32_t kCommandLookBase = 35;        // 35 + event code: the standard button look
constexpr uint32_t kCommandLookLast = 65;
constexpr uint32_t kCommandResetButtonFrame = 67;
constexpr uint32_t kCommandPointerInfo = 82;
constexpr uint32_t kCommandDragToPointer = 83;
constexpr uint32_t kCommandRefreshHover = 84;
constexpr uint32_t kCommandCursorImage = 85;
constexpr uint32_t kCommandEdgeScroll = 86;
constexpr uint32_t kCommandPopupText = 88;
constexpr uint32_t kCommandHook91 = 91;
constexpr uint32_t kCommandHook92 = 92;
constexpr uint32_t kCommandDestroyObject = 93;   // param: the object's registration id
constexpr uint32_t kCommandDeleteEntity = 94;    // param: entity id
constexpr uint32_t kCommandDeleteControl = 95;   // param: control id

class GameCore {
public:
    // The renderer may be null (nothing attaches then); resources hands out
    // the tracked blocks that message params live in.
    explicit GameCore(std::unique_ptr<IEntityRenderer> pRenderer, ResourceManager &resources);
    ~GameCore();
    GameCore(const GameCore &) = delete;
    GameCore &operator=(const GameCore &) = delete;

    // Entities. CreateEntity answers null for an unknown type code (and then
    // takes no id); the name is ignored.
    GameEntity *CreateEntity(uint32_t dwType, std::string_view name, int32_t x, int32_t y, int32_t nWidth,
                             int32_t nHeight, double dAngle, int32_t nDepth, uint32_t bShown, double dAlpha);
    GameEntity *GetEntity(uint32_t dwId);
    // Cancels the entity's requests up to priority 7 (their messages still
    // go), releases its layer-4 focus, deletes owned children, deletes or
    // unbinds its control, and erases it. Unknown ids do nothing.
    void DeleteEntity(uint32_t dwId);
    uint32_t AddChild(uint32_t dwParentId, uint32_t dwChildId, uint32_t dwFlags);
    void RemoveChild(uint32_t dwParentId, uint32_t dwChildId);
    size_t GetEntityCount() const { return m_entities.size(); }

    // Controls.
    GameControl *NewControl();
    GameControl *NewControlForEntity(uint32_t dwEntityId, uint32_t dwFlags);
    uint32_t BindControl(GameControl *pControl, GameEntity *pEntity, uint32_t dwFlags);
    uint32_t UnbindControl(uint32_t dwControlId);
    uint32_t UnbindControlPtr(GameControl *pControl);
    GameControl *GetControl(uint32_t dwId);
    uint32_t DeleteControl(uint32_t dwId);
    uint32_t AddChildControl(uint32_t dwParentId, uint32_t dwChildId);
    uint32_t SetFocusControl(uint32_t dwControlId);
    uint32_t GetFocusControl() const { return m_dwFocusControl; }
    // Layer-4 focus: only for controls whose entity is on layer 4.
    uint32_t ActivateControl(uint32_t dwControlId);
    uint32_t DeactivateControl(uint32_t dwControlId);
    uint32_t GetTopControl();
    size_t GetControlCount() const { return m_controls.size(); }

    // Core objects. RegisterObject takes ownership and gives the object a
    // registration id. UnregisterObject deletes a registered object (Uninit
    // first) and answers false, deleting nothing, for any other pointer: the
    // object may already be gone.
    template <class T>
    T *RegisterObject(std::unique_ptr<T> pObject)
    {
        T *pRaw = pObject.get();
        AddObject(std::unique_ptr<CoreObject>(std::move(pObject)));
        return pRaw;
    }
    bool UnregisterObject(CoreObject *pObject);
    CoreObject *FindObject(uint32_t dwObjectId);
    bool IsRegistered(const CoreObject *pObject) const;
    size_t CountCoreObjects() const { return m_objects.size(); }

    // Ids.
    uint32_t NewEntityId() { return ++m_dwEntityCounter; }
    uint32_t NewApplyId();
    uint32_t NewEventId();
    uint32_t NewControlId() { return ++m_dwControlCounter; }
    uint32_t GetLastEventId() const { return m_dwEventCounter; }

    // Time.
    uint32_t IsFrameDue();
    void SetFrameInterval(uint32_t dwMs) { m_dwFrameInterval = dwMs; }
    uint32_t GetFrameInterval() const { return m_dwFrameInterval; }
    uint32_t GetTime() const;
    uint32_t GetNow() const { return m_dwNow; }

    // Messages. Results: 0 for command 0 or an unknown target control, else 1.
    uint32_t PostMessage(uint32_t dwCommand, uintptr_t param);
    // Target not 0 with mode 0 is delivered at once; otherwise queued (a
    // target of 0 takes the default target unless mode is 2).
    uint32_t SendMessage(uint32_t dwTarget, uint32_t dwCommand, uintptr_t param, uint32_t nMode);
    // Target 0 is queued (the default target is written into the message
    // unless mode is 2); a target is queued with mode 1, else delivered now.
    uint32_t PostEngineMessage(EngineMessage &message, uint32_t nMode);
    // A binding posted as a message; its nonzero param stays the binder's.
    uint32_t PostBinding(const EventBinding &binding, uint32_t nMode);
    // The front message, removed; {0, 0, 0} when the queue is empty.
    EngineMessage PopMessage();
    size_t CountMessages() const { return m_messages.size(); }
    // Drains the queue (messages posted meanwhile included), then lets the
    // sound player poll its music.
    void DispatchMessages();
    // Target-0 commands 31-96; nonzero has the param freed.
    uint32_t OnSystemCommand(const EngineMessage &message);
    // Frees a message's param when it is an engine block that the message owns.
    void FreeMessageParam(const EngineMessage &message);
    // A tracked 120-byte copy of the state, for a message param (0 when
    // memory is exhausted).
    uintptr_t CopyInputState(const InputState &state);
    // The state a param points at, or null when it is not a tracked block
    // of at least the state's size.
    const InputState *GetInputStateParam(uintptr_t param) const;
    void SetMessageHandler(IEngineMessageHandler *pHandler) { m_pHandler = pHandler; }

    // Deletions from inside an object's own handler run at the next drain.
    uint32_t QueueDestroyObject(const CoreObject &object);
    uint32_t QueueDeleteEntity(uint32_t dwEntityId);
    uint32_t QueueDeleteControl(uint32_t dwControlId);

    // Animation requests. New requests and command records wait in the
    // pending list until the next Tick. AddApply and AddApplyAfter answer the
    // new request id, or 0 when the entity id is nonzero and names no
    // attached entity; AddApplyAfter also for a null block or a chain key
    // above the last event id issued.
    uint32_t AddApply(uint32_t dwEntityId, const ApplyParams &params, ApplyCallback pfnCallback, uint32_t dwChainKey,
                      uint32_t dwFlags, uint32_t dwStartPaused, uint32_t dwPriority);
    uint32_t AddApplyAfter(uint32_t dwEntityId, const ApplyParams *pParams, ApplyCallback pfnCallback,
                           uint32_t dwChainKey, uint32_t dwFlags, uint32_t dwStartPaused, uint32_t dwPriority);
    // The record goes in with id 0; answers the number of pending entries.
    uint32_t AddCommandRecord(const ApplyRecord &record);
    // Reads the clock, activates what is pending and runs every due request
    // once. 0 when no request is active after the pending list was taken.
    uint32_t Tick();
    // The key used (the request id for key 0), or 0 for no such request.
    uint32_t PauseApply(uint32_t dwRequestId, uint32_t dwKey);
    uint32_t ResumeApply(uint32_t dwRequestId) { return ResumeApplyEx(dwRequestId, 0); }
    // With kApplySequenceHead in the flags the request becomes a head too.
    uint32_t ResumeApplyEx(uint32_t dwRequestId, uint32_t dwFlags);
    uint32_t PauseEntityApplies(uint32_t dwEntityId, uint32_t dwKey);
    uint32_t RestartEntityApplies(uint32_t dwEntityId);
    uint32_t IsEventPending(uint32_t dwEventId) const;
    // Cancelled requests are completed by the next tick. Mode 0 keeps the
    // completion message, 1 drops it and frees its param (once, also when
    // the request owns the same block), 2 and above drop it.
    uint32_t CancelApply(uint32_t dwRequestId, uint32_t dwHighestPriority, uint32_t nMode);
    // Completes the record as the tick does, but leaves its entity standing
    // whatever its delete flag says.
    void FinishApply(const ApplyRecord &record, bool bPost);
    uint32_t CancelEntityApplies(uint32_t dwEntityId, uint32_t dwHighestPriority, uint32_t nMode);
    uint32_t CancelAppliesByKey(uint32_t dwChainKey, uint32_t dwHighestPriority, uint32_t nMode);
    // Runs the batches and finishes every request without its message.
    // From inside a tick (a callback or a delivered message) the requests
    // are emptied in place and the walk drops them.
    void ClearApplies();
    uint32_t GetCurrentGroup() const { return m_dwCurrentGroup; }
    uint32_t GetReturnGroup() const { return m_dwGroupStackTop; }
    bool HasWork() const { return !m_active.empty() || !m_pending.empty() || !m_batches.empty(); }
    // What a tick would act on: pending entries, batches, and active requests
    // that are not paused (a cancelled one still has to complete). A paused
    // request waits for a resume that only game code or another request's
    // completion gives, so it alone needs no frames.
    bool HasRunningWork() const;
    size_t CountRequests() const { return m_active.size() + m_groups.size(); }
    std::list<ApplyRecord> &GetActiveRequests() { return m_active; }
    std::list<ApplyRecord> &GetPendingRequests() { return m_pending; }
    std::map<uint32_t, ApplyGroup> &GetRequestGroups() { return m_groups; }
    std::vector<ApplyBatch> &GetBatches() { return m_batches; }

    // Runs the batches, finishes all requests without messages, deletes every
    // control from the first (owners and owned entities go with them), then
    // destroys the remaining entities.
    void ClearSystem();

    IEntityRenderer *GetRenderer() const { return m_pRenderer.get(); }
    ResourceManager &GetResources() const { return m_resources; }
    uint32_t GetScreenControlId() const { return m_dwScreenControl; }
    void SetScreenControlId(uint32_t dwControlId) { m_dwScreenControl = dwControlId; }
    uint32_t GetDefaultTarget() const { return m_dwDefaultTarget; }
    ISoundPlayer &GetSoundPlayer() { return *m_pSoundPlayer; }

private:
    using ControlMap = std::map<uint32_t, GameControl>;

    void AddObject(std::unique_ptr<CoreObject> pObject);
    void DestroyEntity(uint32_t dwId);
    void DeleteOwnedChildren(uint32_t dwId);
    void ReleaseEntityControl(GameEntity &entity);
    void DeleteControlObject(uint32_t dwControlId);
    void DeleteAllControls();
    uint32_t DeliverMessage(const EngineMessage &message);
    uint32_t RunLookCommand(const EngineMessage &message);
    uint32_t WarnUnansweredCommand(const EngineMessage &message);
    void FinishWithoutMessage(ApplyRecord &record);
    void DrainBatches();
    ApplyRecord *FindActive(uint32_t dwRequestId);
    bool IsChainedRequest(uint32_t dwRequestId) const;
    void RestartTiming(ApplyRecord &record);
    void ProcessPending();
    void ActivateRequest(ApplyRecord record);
    bool RunDueRequest(ApplyRecord &record);
    // Posts the message (with bPost), resumes the successor or releases the
    // group, frees the owned block and deletes the entity with flags bit 0.
    void CompleteApply(const ApplyRecord &record, bool bPost);
    void RunCommandRecord(const ApplyRecord &record);
    void EnterGroup(uint32_t dwGroup);
    void BeginGroup();
    void LeaveGroup();
    void FireGroup(uint32_t dwGroup, uint32_t nDepth);
    void ResumeSequenceHead(uint32_t dwChainKey);
    void ReleaseGroupMember(uint32_t dwGroup);
    template <class Match>
    uint32_t CancelMatching(Match match, uint32_t dwHighestPriority, uint32_t nMode, bool bFirstOnly);

    ResourceManager &m_resources;
    std::unique_ptr<IEntityRenderer> m_pRenderer;
    std::map<uint32_t, GameEntity> m_entities;
    ControlMap m_controls;
    std::vector<ApplyBatch> m_batches;
    std::list<ApplyRecord> m_active;
    std::list<ApplyRecord> m_pending;
    std::map<uint32_t, ApplyGroup> m_groups;
    std::deque<EngineMessage> m_messages;
    std::list<std::unique_ptr<CoreObject>> m_objects;
    uint32_t m_dwEntityCounter = 0;
    uint32_t m_dwApplyCounter = 0;
    uint32_t m_dwEventCounter = 0;
    uint32_t m_dwControlCounter = 0;
    uint32_t m_dwObjectCounter = 0;
    uint32_t m_dwFocusControl = 0;
    uint32_t m_dwNow = 0;
    uint32_t m_dwFrameInterval = kDefaultFrameInterval;
    uint32_t m_dwLastFrame = 0;
    uint32_t m_dwGroupStackTop = 0;  // the group to return to
    uint32_t m_nTickDepth = 0;
    uint32_t m_dwCurrentGroup = 0;
    uint32_t m_dwDefaultTarget = 0;
    uint32_t m_dwScreenControl = 0;
    IEngineMessageHandler *m_pHandler = nullptr;
    std::unique_ptr<ISoundPlayer> m_pSoundPlayer;
};

}  // namespace engine
