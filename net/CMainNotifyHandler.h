#pragma once
// This game's layer of the push-notification handler, the one the
// application creates: the exit request and answer of the other players,
// and this game's own reactions to players starting, leaving and entering,
// table snapshots, aborted games and the wait-for-table push. UI thread only.
#include "net/CMJGameNotifyHandler.h"

class CMainNotifyHandler : public CMJGameNotifyHandler {
public:
    // Colour (COLORREF) of the exit request and answer lines.
    static constexpr uint32_t kExitLineColour = 0x2C5858;

    using CMJGameNotifyHandler::CMJGameNotifyHandler;

protected:
    void DispatchPush(uint32_t dwCode, Payload payload) override;
    void OnGameAborted(Payload payload) override;
    void OnPlayerEnter(Payload payload) override;
    void OnPlayerLeave(Payload payload) override;
    void OnTablePlayers(Payload payload) override;
    void OnPlayerStarted(Payload payload) override;
    void On211300() override;

    void OnExitRequest(Payload payload);
    void OnExitAnswer(Payload payload);
};
