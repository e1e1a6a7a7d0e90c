/*
 * Creates, links and tears down entities, controls and their owner objects, and keeps the
 * references between them consistent. An entity and its control name each other by id, so binding,
 * unbinding and deletion have to update both sides. Deletion cascades: an entity can take its
 * children, its control and that control's owner along, and a control can take its entity. Since
 * owner code may run in the middle of a cascade, the deletion steps look ids up again instead of
 * trusting earlier pointers. Layer-4 focus, id counters, frame timing and the order of shutdown
 * are handled here too.
 */
#include "engine/core/GameCore.h"

#include "engine/core/EngineClock.h"
#include "engine/resource/EngineLog.h"
#include "engine/resource/ResourceManager.h"
#include "platform/GbkText.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

namespace engine {

namespace {

void LogLine(std::u8string_view utf8Text)
{
    WriteGameLogText(platform::Gbk(utf8Text));
}

// CreateEntity refuses a type that is not listed here, so a new entity type has to be added to
// this switch as well.
bool IsKnownEntityType(uint32_t dwType)
{
    switch (dwType) {
    case kEntityPlain:
    case kEntityImage:
    case kEntityFrames:
    case kEntityPointList:
    case kEntityReleaseList:
    case kEntityReference:
    case kEntityPlane:
    case kEntityParticles:
        return true;
    default:
        return false;
    }
}

// The file nothing else uses; the engine removes it at start.
void DeleteStaleLogIni()
{
    char szDir[PATH_MAX];
    // The path depends on the working directory at construction. If that cannot be read nothing is
    // removed, and the result of unlink is ignored because the file need not exist.
    if (getcwd(szDir, sizeof szDir) == nullptr)
        return;
    std::string path = std::string(szDir) + "/GameLog.ini";
    unlink(path.c_str());
}

}  // namespace

GameCore::GameCore(std::unique_ptr<IEntityRenderer> pRenderer, ResourceManager &resources)
    : m_resources(resources), m_pRenderer(std::move(pRenderer)), m_pSoundPlayer(CreateSoundPlayer(resources))
{
    DeleteStaleLogIni();
}

GameCore::~GameCore()
{
    // Objects first: their destructors do not reach the core, and nothing
    // below calls an owner again.
    m_objects.clear();
    m_controls.clear();
    // Entities are detached while the renderer still exists; it is released only after they and
    // the request records are gone.
    for (auto &[dwId, entity] : m_entities)
        entity.Detach();
    m_entities.clear();
    for (ApplyRecord &record : m_pending)
        FinishWithoutMessage(record);
    for (ApplyRecord &record : m_active)
        FinishWithoutMessage(record);
    m_pRenderer.reset();
    m_pSoundPlayer->Shutdown();
}

// ---- entities ----

GameEntity *GameCore::CreateEntity(uint32_t dwType, std::string_view /*name*/, int32_t x, int32_t y, int32_t nWidth,
                                   int32_t nHeight, double dAngle, int32_t nDepth, uint32_t bShown, double dAlpha)
{
    if (!IsKnownEntityType(dwType))
        return nullptr;
    uint32_t dwId = NewEntityId();
    // The map builds the entity in place and never moves its nodes, so the returned pointer stays
    // valid until this entity is erased.
    auto [it, bInserted] = m_entities.try_emplace(dwId, *this, dwId, dwType);
    it->second.Init(x, y, nWidth, nHeight, dAngle, nDepth, bShown, dAlpha);
    return &it->second;
}

GameEntity *GameCore::GetEntity(uint32_t dwId)
{
    auto it = m_entities.find(dwId);
    return it != m_entities.end() ? &it->second : nullptr;
}

void GameCore::DeleteEntity(uint32_t dwId)
{
    // Id 0 names the requests without entity, which no deletion touches.
    if (dwId == 0)
        return;
    CancelEntityApplies(dwId, kDeletePreemptPriority, kCancelKeepMessage);
    // Their completion still posts the message but must not delete the
    // entity a second time.
    for (ApplyRecord &record : m_active) {
        // Only entries whose id is already 0 are changed; an active request that still has its id
        // keeps naming the entity.
        if (record.dwId == 0 && record.dwEntityId == dwId) {
            record.dwEntityId = 0;
            record.dwFlags &= ~kApplyDeleteEntity;
        }
    }
    GameEntity *pEntity = GetEntity(dwId);
    if (pEntity == nullptr)
        return;
    // Focus handles belong to layer 4; another layer's equal handle is a
    // different entry.
    if (m_pRenderer && pEntity->GetLayer() == kFocusLayer)
        m_pRenderer->ReleaseFocus(pEntity->GetHandle());
    DestroyEntity(dwId);
}

// Empties the link list from the front, deleting a child only if its link is owned. With links to
// 5 (owned) and 6 (not owned), the first pass deletes entity 5 and drops its link, and the second
// drops the link to 6 and leaves that entity alive.
void GameCore::DeleteOwnedChildren(uint32_t dwId)
{
    // Re-resolved after every step: a cascade may take this entity too.
    for (GameEntity *pEntity = GetEntity(dwId); pEntity != nullptr && pEntity->GetChildCount() != 0;
         pEntity = GetEntity(dwId)) {
        // Copied by value, because DeleteEntity can change the list or destroy the parent that
        // holds it.
        ChildLink link = pEntity->GetChildLinks().front();
        if ((link.dwFlags & kLinkOwned) != 0)
            DeleteEntity(link.dwChildId);
        pEntity = GetEntity(dwId);
        if (pEntity == nullptr)
            return;
        // A link to an entity that is gone stays after the delete; without
        // removing it here the loop would never end.
        const auto &links = pEntity->GetChildLinks();
        if (!links.empty() && links.front().dwChildId == link.dwChildId)
            pEntity->RemoveChild(link.dwChildId);
    }
}

// The control's flags decide its fate: with kControlDiesWithEntity it is deleted together with its
// owner, otherwise it survives unbound and with its flags cleared. An entity without a control has
// control id 0, which finds nothing.
void GameCore::ReleaseEntityControl(GameEntity &entity)
{
    uint32_t dwControlId = entity.GetControlId();
    GameControl *pControl = GetControl(dwControlId);
    if (pControl == nullptr)
        return;
    if ((pControl->GetFlags() & kControlDiesWithEntity) != 0)
        DeleteControlObject(dwControlId);
    else
        UnbindControl(dwControlId);
}

// Children go first, then the control, then the entity itself. Both earlier steps can reach an
// owner's Uninit, which may delete this same entity, hence the new lookup after each.
void GameCore::DestroyEntity(uint32_t dwId)
{
    DeleteOwnedChildren(dwId);
    GameEntity *pEntity = GetEntity(dwId);
    if (pEntity == nullptr)
        return;
    ReleaseEntityControl(*pEntity);
    pEntity = GetEntity(dwId);
    if (pEntity == nullptr)
        return;
    pEntity->Destroy();
    m_entities.erase(dwId);
}

uint32_t GameCore::AddChild(uint32_t dwParentId, uint32_t dwChildId, uint32_t dwFlags)
{
    GameEntity *pParent = GetEntity(dwParentId);
    if (pParent == nullptr) {
        LogLine(u8"添加子实体错误，父体不存在");
        return 0;
    }
    GameEntity *pChild = GetEntity(dwChildId);
    if (pChild == nullptr) {
        LogLine(u8"添加子实体错误，子体不存在");
        return 0;
    }
    return pParent->AddChild(pChild, dwFlags);
}

void GameCore::RemoveChild(uint32_t dwParentId, uint32_t dwChildId)
{
    GameEntity *pParent = GetEntity(dwParentId);
    if (pParent == nullptr) {
        LogLine(u8"去除子实体错误，父体不存在");
        return;
    }
    pParent->RemoveChild(dwChildId);
}

// ---- controls ----

GameControl *GameCore::NewControl()
{
    uint32_t dwId = NewControlId();
    return &m_controls.try_emplace(dwId, *this, dwId).first->second;
}

GameControl *GameCore::NewControlForEntity(uint32_t dwEntityId, uint32_t dwFlags)
{
    // Checked before NewControl, so a failed call leaves no unbound control behind.
    GameEntity *pEntity = GetEntity(dwEntityId);
    if (pEntity == nullptr) {
        LogLine(u8"控件申请失败，未能获取指定实体");
        return nullptr;
    }
    GameControl *pControl = NewControl();
    BindControl(pControl, pEntity, dwFlags);
    return pControl;
}

// Makes control and entity name each other and cuts the ties either had before. Moving control 3
// from entity 10 to entity 20, which control 5 held, clears the control id of entity 10, sets the
// entity id of control 5 to 0 and lets entity 20 name control 3. Control 5 itself is not deleted.
uint32_t GameCore::BindControl(GameControl *pControl, GameEntity *pEntity, uint32_t dwFlags)
{
    if (pControl == nullptr) {
        LogLine(u8"控件绑定失败，控件不存在");
        return 0;
    }
    if (pEntity == nullptr) {
        LogLine(u8"控件绑定失败，指定实体不能为空");
        return 0;
    }
    // An entity this control leaves must not keep naming it: deleting that
    // entity would otherwise take the control along.
    GameEntity *pPrevious = pControl->GetEntity();
    if (pPrevious != nullptr && pPrevious != pEntity && pPrevious->GetControlId() == pControl->GetId()) {
        pPrevious->SetControlId(0);
        pPrevious->SetInteractive(0);
    }
    pControl->SetEntityId(pEntity->GetId());
    uint32_t dwOther = pEntity->GetControlId();
    if (dwOther != 0 && dwOther != pControl->GetId()) {
        if (GameControl *pOther = GetControl(dwOther)) {
            LogLine(u8"控件申请冲突，申请绑定实体已被其他控件绑定!");
            LogLine(u8"强制解除原有绑定，可能造成逻辑错误，care!");
            pOther->SetEntityId(0);
        }
    }
    pEntity->SetControlId(pControl->GetId());
    // Catches up on bindings that were set while the control had no entity; an empty table leaves
    // the entity as it is.
    if (pEntity->IsInteractive() == 0 && pControl->HasBindings())
        pEntity->SetInteractive(1);
    // Replaces the control's flags rather than adding to them, also when it is bound again to the
    // same entity.
    pControl->SetFlags(dwFlags);
    return 1;
}

uint32_t GameCore::UnbindControl(uint32_t dwControlId)
{
    GameControl *pControl = GetControl(dwControlId);
    if (pControl == nullptr) {
        LogLine(u8"控件解除失败，控件不存在");
        return 0;
    }
    return UnbindControlPtr(pControl);
}

// A control with entity id 0 counts as success and only loses its flags. A nonzero id that no
// longer resolves answers 0 and leaves the control unchanged.
uint32_t GameCore::UnbindControlPtr(GameControl *pControl)
{
    if (pControl == nullptr) {
        LogLine(u8"控件解除失败，控件不存在");
        return 0;
    }
    if (pControl->GetEntityId() != 0) {
        GameEntity *pEntity = pControl->GetEntity();
        if (pEntity == nullptr) {
            LogLine(u8"控件解除失败，未能获取指定实体");
            return 0;
        }
        // An entity that meanwhile names another control keeps that tie and its interactive state.
        if (pEntity->GetControlId() == pControl->GetId()) {
            pEntity->SetControlId(0);
            pEntity->SetInteractive(0);
        }
    }
    pControl->SetEntityId(0);
    pControl->SetFlags(0);
    return 1;
}

GameControl *GameCore::GetControl(uint32_t dwId)
{
    auto it = m_controls.find(dwId);
    return it != m_controls.end() ? &it->second : nullptr;
}

// With kControlOwnsEntity the entity is deleted first. If the flags also hold
// kControlDiesWithEntity (16 + 128 = 144), that cascade already removes the control; with 16 alone
// it only unbinds it, and the second step deletes it.
uint32_t GameCore::DeleteControl(uint32_t dwId)
{
    GameControl *pControl = GetControl(dwId);
    if (pControl == nullptr) {
        LogLine(u8"控件删除错误：目标控件不存在");
        return 0;
    }
    if ((pControl->GetFlags() & kControlOwnsEntity) != 0) {
        GameEntity *pEntity = pControl->GetEntity();
        if (pEntity != nullptr && pEntity->GetControlId() == dwId)
            DeleteEntity(pEntity->GetId());
    }
    // The entity's deletion may have taken the control already.
    if (GetControl(dwId) != nullptr)
        DeleteControlObject(dwId);
    return 1;
}

void GameCore::DeleteControlObject(uint32_t dwControlId)
{
    GameControl *pControl = GetControl(dwControlId);
    if (pControl == nullptr)
        return;
    // The entity's side of the tie is cut before any owner code runs, so deleting the entity from
    // there does not lead back to this control.
    GameEntity *pEntity = pControl->GetEntity();
    if (pEntity != nullptr && pEntity->GetControlId() == dwControlId) {
        pEntity->SetInteractive(0);
        pEntity->SetControlId(0);
    }
    CoreObject *pOwner = pControl->GetOwner();
    // Cleared first: the owner's Uninit may delete its own control again.
    pControl->SetOwner(nullptr);
    if (pOwner != nullptr)
        UnregisterObject(pOwner);
    // Erased by id, not through pControl, which may dangle after Uninit; if a nested call has
    // erased the control already, this does nothing.
    m_controls.erase(dwControlId);
}

void GameCore::DeleteAllControls()
{
    // Starts again from the first control each time, because one deletion can cascade to others
    // and invalidate a held iterator.
    while (!m_controls.empty())
        DeleteControl(m_controls.begin()->first);
}

uint32_t GameCore::AddChildControl(uint32_t dwParentId, uint32_t dwChildId)
{
    if (GetControl(dwParentId) == nullptr) {
        LogLine(u8"控件添加错误：父控件不存在");
        return 0;
    }
    GameControl *pChild = GetControl(dwChildId);
    if (pChild == nullptr) {
        LogLine(u8"控件添加错误：子控件不存在");
        return 0;
    }
    // The link is held by the child alone; the parent keeps no list. Success answers 999999, not
    // 1.
    pChild->SetParentControl(dwParentId);
    return 999999;
}

// Stores the id without checking that the control exists. It is separate from the layer-4 focus,
// which GetTopControl asks the renderer for.
uint32_t GameCore::SetFocusControl(uint32_t dwControlId)
{
    uint32_t dwPrevious = m_dwFocusControl;
    m_dwFocusControl = dwControlId;
    return dwPrevious;
}

uint32_t GameCore::ActivateControl(uint32_t dwControlId)
{
    GameControl *pControl = GetControl(dwControlId);
    GameEntity *pEntity = pControl != nullptr ? pControl->GetEntity() : nullptr;
    if (pEntity == nullptr || pEntity->GetLayer() != kFocusLayer || !m_pRenderer)
        return 0;
    // With no top control the notice goes to the game as command 16.
    SendMessage(GetTopControl(), kNoticeDeactivated, 0, 0);
    // The send may have run an owner that deleted this control or entity.
    pEntity = GetEntity(pEntity->GetId());
    pControl = GetControl(dwControlId);
    if (pEntity == nullptr || pControl == nullptr)
        return 0;
    m_pRenderer->SetFocus(pEntity->GetHandle());
    return pControl->Notify(kNoticeActivated, 0);
}

uint32_t GameCore::DeactivateControl(uint32_t dwControlId)
{
    GameControl *pControl = GetControl(dwControlId);
    GameEntity *pEntity = pControl != nullptr ? pControl->GetEntity() : nullptr;
    if (pEntity == nullptr || pEntity->GetLayer() != kFocusLayer || !m_pRenderer)
        return 0;
    // Released first, so that GetTopControl below finds whichever control holds the focus
    // afterwards. The answer is this control's own, not that of the newly activated one.
    m_pRenderer->ReleaseFocus(pEntity->GetHandle());
    uint32_t dwResult = pControl->Notify(kNoticeDeactivated, 0);
    if (uint32_t dwTop = GetTopControl())
        SendMessage(dwTop, kNoticeActivated, 0, 0);
    return dwResult;
}

uint32_t GameCore::GetTopControl()
{
    if (!m_pRenderer)
        return 0;
    GameEntity *pEntity = GetEntity(m_pRenderer->GetFocus());
    return pEntity != nullptr ? pEntity->GetControlId() : 0;
}

// ---- core objects ----

void GameCore::AddObject(std::unique_ptr<CoreObject> pObject)
{
    if (!pObject)
        return;
    pObject->SetObjectId(++m_dwObjectCounter);
    m_objects.push_back(std::move(pObject));
}

bool GameCore::UnregisterObject(CoreObject *pObject)
{
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
        // Only addresses are compared, so a pointer to an object that is already gone is never
        // dereferenced.
        if (it->get() != pObject)
            continue;
        // Unlinked before Uninit, so that a nested unregister finds nothing.
        std::unique_ptr<CoreObject> pOwned = std::move(*it);
        // The local pointer now owns the object, which is destroyed on return, after Uninit has
        // run.
        m_objects.erase(it);
        pOwned->Uninit();
        return true;
    }
    return false;
}

CoreObject *GameCore::FindObject(uint32_t dwObjectId)
{
    for (auto &pObject : m_objects) {
        if (pObject->GetObjectId() == dwObjectId)
            return pObject.get();
    }
    return nullptr;
}

bool GameCore::IsRegistered(const CoreObject *pObject) const
{
    for (const auto &pOwned : m_objects) {
        if (pOwned.get() == pObject)
            return true;
    }
    return false;
}

// ---- ids and time ----

uint32_t GameCore::NewApplyId()
{
    // The warning does not stop anything: id 2000000000 passes silently, 2000000001 is logged and
    // still handed out.
    uint32_t dwId = ++m_dwApplyCounter;
    if (dwId > kIdWarningThreshold)
        LogLine(u8"Apply数量超过2亿，警戒!");
    return dwId;
}

uint32_t GameCore::NewEventId()
{
    uint32_t dwId = ++m_dwEventCounter;
    if (dwId > kIdWarningThreshold)
        LogLine(u8"Event数量超过2亿，警戒!");
    return dwId;
}

uint32_t GameCore::IsFrameDue()
{
    m_dwNow = GetEngineTime();
    // The unsigned difference survives a wrap of the clock: from 4294967290 to 34 it is 40. With
    // an interval of 40 and a last frame at 1000, 1039 is too early and 1040 is due.
    if (m_dwNow - m_dwLastFrame < m_dwFrameInterval)
        return 0;
    // The next interval counts from the actual time, so a late frame is not made up by shorter
    // ones.
    m_dwLastFrame = m_dwNow;
    return 1;
}

uint32_t GameCore::GetTime() const
{
    // Reads the clock directly; GetNow gives the stored time instead.
    return GetEngineTime();
}

// ---- life cycle ----

void GameCore::ClearSystem()
{
    // Requests are finished while their entities still exist, and controls go before the entity
    // map is emptied, because DeleteControl needs it to find owned entities. Registered objects
    // that own no control stay registered.
    ClearApplies();
    DeleteAllControls();
    for (auto &[dwId, entity] : m_entities)
        entity.Destroy();
    m_entities.clear();
}

}  // namespace engine
