/*
 * Stores which command each input event on one entity triggers, and forwards notices to the
 * control's owner. SetEvent fills the table and adjusts the entity's interactive state to it,
 * while GetEvent hands a binding back only while the control is enabled. The entity is looked up
 * by id through the core on each use, so an entity that is gone simply reads as null.
 */
#include "engine/core/GameControl.h"

#include "engine/core/CoreObject.h"
#include "engine/core/GameCore.h"
#include "engine/core/GameEntity.h"
#include "engine/resource/ResourceManager.h"

namespace engine {

GameControl::~GameControl()
{
    FreeOwnedData();
}

int32_t GameControl::SetEvent(uint32_t dwCode, int32_t nCommand, uint32_t dwTarget, uintptr_t param)
{
    if (dwCode >= kEventCount)
        return 0;
    if (!m_pBindings)
        m_pBindings = std::make_unique<std::array<EventBinding, kEventCount>>();
    EventBinding &binding = (*m_pBindings)[dwCode];
    int32_t nPrevious = binding.nCommand;
    binding = EventBinding {nCommand, param, dwTarget};
    // Without a bound entity the binding is still stored; GameCore::BindControl turns
    // interactivity on later if the table holds a command.
    GameEntity *pEntity = GetEntity();
    if (pEntity == nullptr)
        return nPrevious;
    if (dwCode == 0) {
        if (!HasBindings())
            pEntity->SetInteractive(0);
    } else if (!pEntity->IsInteractive()) {
        pEntity->SetInteractive(1);
    }
    return nPrevious;
}

int32_t GameControl::SetEventCommand(uint32_t dwCode, int32_t nBase, uint32_t dwTarget, uintptr_t param)
{
    // The event code is the offset from the base: base 35 with code 8 stores command 43.
    return SetEvent(dwCode, nBase + static_cast<int32_t>(dwCode), dwTarget, param);
}

const EventBinding *GameControl::GetEvent(uint32_t dwCode) const
{
    if (m_bEnabled == 0 || !m_pBindings || dwCode >= kEventCount)
        return nullptr;
    const EventBinding &binding = (*m_pBindings)[dwCode];
    return binding.IsActive() ? &binding : nullptr;
}

bool GameControl::HasBindings() const
{
    if (!m_pBindings)
        return false;
    for (const EventBinding &binding : *m_pBindings) {
        if (binding.nCommand != 0)
            return true;
    }
    return false;
}

uint32_t GameControl::IsEntityInteractive() const
{
    GameEntity *pEntity = GetEntity();
    return pEntity != nullptr ? pEntity->IsInteractive() : 0;
}

bool GameControl::IsClickable() const
{
    return GetEvent(kEventClick) != nullptr;
}

uint32_t GameControl::Enable(uint32_t bEnable)
{
    // Stored before the notice goes out, so an owner that queries the control while handling it
    // sees the new state.
    m_bEnabled = bEnable;
    return Notify(bEnable != 0 ? kNoticeEnabled : kNoticeDisabled, 0);
}

uint32_t GameControl::Notify(uint32_t dwCommand, uintptr_t param)
{
    return SendToOwner(EngineMessage {dwCommand, param, 0});
}

uint32_t GameControl::SendToOwner(const EngineMessage &message)
{
    if (m_pOwner == nullptr)
        return 0;
    return m_pOwner->HandleMessage(message);
}

void GameControl::Reset()
{
    // Resolved before m_dwEntityId is cleared below, and left alone when it names another control.
    GameEntity *pEntity = GetEntity();
    if (pEntity != nullptr && pEntity->GetControlId() == m_dwId) {
        pEntity->SetInteractive(0);
        pEntity->SetControlId(0);
    }
    m_dwFlags = 0;
    m_dwParentControl = 0;
    m_dwId = 0;
    m_dwEntityId = 0;
    FreeOwnedData();
}

void GameControl::FreeOwnedData()
{
    if ((m_dwFlags & kControlOwnsData) != 0 && m_pOwnedData != nullptr)
        m_pCore->GetResources().FreeMemRes(m_pOwnedData);
    // Cleared whether or not the block was freed, so a second call cannot free it twice.
    m_pOwnedData = nullptr;
}

GameEntity *GameControl::GetEntity() const
{
    if (m_dwEntityId == 0)
        return nullptr;
    return m_pCore->GetEntity(m_dwEntityId);
}

}  // namespace engine
