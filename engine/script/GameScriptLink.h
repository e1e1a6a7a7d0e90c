#pragma once
// The script host's link to the engine facade: popups go out as system
// command 88 with a copy of the text in an engine block, and the host's own
// messages go to the host's control through the engine queue, at once or
// after a delay. UI thread only.
#include "engine/script/ScriptHost.h"

namespace engine {

class GameBase;

class GameScriptLink : public ScriptHostLink {
public:
    // The facade outlives the host that owns this link.
    explicit GameScriptLink(GameBase &game) : m_game(game) {}

    void ShowPopupText(const std::string &text) override;
    void QueueHostMessage(uint32_t nCommand, uint32_t nRunId) override;
    // An animation request of the facade that posts the message when it
    // falls due.
    bool QueueHostMessageAfter(uint32_t nDelayMs, uint32_t nCommand, uint32_t nRunId) override;

private:
    uint32_t GetHostControlId();

    GameBase &m_game;
};

}  // namespace engine
