#include "engine/script/GameScriptLink.h"

#include <cstring>

#include "engine/core/GameBase.h"
#include "engine/resource/ResourceManager.h"

namespace engine {

void GameScriptLink::ShowPopupText(const std::string &text)
{
    // The block travels with the message; the popup command frees it.
    void *pBlock = m_game.GetResources().NewMemRes(static_cast<uint32_t>(text.size() + 1));
    if (pBlock == nullptr)
        return;
    std::memcpy(pBlock, text.data(), text.size());
    m_game.SendMessage(kCommandPopupText, reinterpret_cast<uintptr_t>(pBlock), 0, 0);
}

void GameScriptLink::QueueHostMessage(uint32_t nCommand, uint32_t nRunId)
{
    if (uint32_t dwTarget = GetHostControlId())
        m_game.SendMessage(nCommand, nRunId, dwTarget, 1);
}

uint32_t GameScriptLink::GetHostControlId()
{
    ScriptHost *pHost = m_game.GetScriptHost();
    return pHost != nullptr ? pHost->GetControlId() : 0;
}

}  // namespace engine
