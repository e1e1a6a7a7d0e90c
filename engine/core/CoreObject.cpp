/*
 * Ties an object to its control by id and passes cursor requests on to the owner of the screen
 * control. The control is looked up in the core at each use, so one deleted elsewhere reads as
 * null.
 */
#include "engine/core/CoreObject.h"

#include "engine/core/GameControl.h"
#include "engine/core/GameCore.h"

namespace engine {

void CoreObject::Destroy()
{
    if (m_pCore == nullptr)
        return;
    if (m_dwControlId != 0 && m_pCore->GetControl(m_dwControlId) != nullptr) {
        m_pCore->DeleteControl(m_dwControlId);
        // Returns at once because deleting the control may have deleted this object; no member may
        // be touched afterwards.
        return;
    }
    m_pCore->UnregisterObject(this);
}

CoreObject *CoreObject::FindCursorOwner() const
{
    if (m_pCore == nullptr)
        return nullptr;
    GameControl *pScreen = m_pCore->GetControl(m_pCore->GetScreenControlId());
    // The screen's owner gets null for itself; otherwise these base cursor methods would call
    // themselves without end.
    if (pScreen == nullptr || pScreen->GetOwner() == this)
        return nullptr;
    return pScreen->GetOwner();
}

void CoreObject::SetCursor(uint32_t dwCursorId)
{
    if (CoreObject *pOwner = FindCursorOwner())
        pOwner->SetCursor(dwCursorId);
}

void CoreObject::SetCursorImage(const std::string &gbkName)
{
    if (CoreObject *pOwner = FindCursorOwner())
        pOwner->SetCursorImage(gbkName);
}

GameControl *CoreObject::GetControl() const
{
    if (m_pCore == nullptr || m_dwControlId == 0)
        return nullptr;
    return m_pCore->GetControl(m_dwControlId);
}

void CoreObject::TakeControl(GameControl *pControl)
{
    m_dwControlId = pControl != nullptr ? pControl->GetId() : 0;
    if (pControl != nullptr)
        pControl->SetOwner(this);
}

}  // namespace engine
