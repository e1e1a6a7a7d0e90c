/*
 * Carries the script host's popups and run messages into the engine. Both message routines ask for
 * the host's control id when they are called and send nothing when it is 0, which covers a game
 * without a host.
 */
#include "engine/script/GameScriptLink.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/GameBase.h"
#include "engine/resource/ResourceManager.h"
#include "engine/script/ScriptHost.h"

namespace engine {

void GameScriptLink::ShowPopupText(const std::string &text)
{
    // The block travels with the message; the popup command frees it.
    void *pBlock = m_game.GetResources().NewMemRes(static_cast<uint32_t>(text.size() + 1));
    if (pBlock == nullptr)
        return;
    // The block is one byte longer than the text and zero-filled, so the byte left after the copy
    // ends the text.
    std::memcpy(pBlock, text.data(), text.size());
    m_game.SendMessage(kCommandPopupText, reinterpret_cast<uintptr_t>(pBlock), 0, 0);
}

void GameScriptLink::QueueHostMessage(uint32_t nCommand, uint32_t nRunId)
{
    if (uint32_t dwTarget = GetHostControlId())
        m_game.SendMessage(nCommand, nRunId, dwTarget, 1);
}

bool GameScriptLink::QueueHostMessageAfter(uint32_t nDelayMs, uint32_t nCommand, uint32_t nRunId)
{
    uint32_t dwTarget = GetHostControlId();
    if (dwTarget == 0)
        return false;
    // Longer delays are cut to INT32_MAX, as they would turn negative in the signed step.
    auto nStep = static_cast<int32_t>(std::min<uint32_t>(nDelayMs, INT32_MAX));
    return m_game.PostMessageAfter(nStep, EngineMessage {nCommand, nRunId, dwTarget}, 0) != 0;
}

uint32_t GameScriptLink::GetHostControlId()
{
    IScriptHost *pHost = m_game.GetScriptHost();
    return pHost != nullptr ? pHost->GetControlId() : 0;
}

std::unique_ptr<IScriptHost> NewGameScriptHost(GameBase &game)
{
    return std::make_unique<ScriptHost>(std::make_unique<GameScriptLink>(game));
}

}  // namespace engine
