#pragma once
// The game object's reactions to the server's table pushes, as the
// notification layers call them. Payloads come with their exact length and
// are valid only during the call; their checks belong to the game. The game
// also takes the player's own moves (IServerMessageQueue), so one object
// serves both the connection and the notification layers. UI thread only.
#include <cstdint>
#include <span>

#include "net/IServerMessageQueue.h"

class IMJGamePushTarget : public IServerMessageQueue {
public:
    using Payload = std::span<const uint8_t>;

    // The rule object already holds the new table state.
    virtual void OnHandStart() = 0;
    virtual void OnHandEnd(Payload result) = 0;
    virtual void OnTileDiscarded(Payload payload) = 0;
    virtual void OnTileDrawn(Payload payload) = 0;
    virtual void OnLookOnPermission(Payload payload) = 0;
    virtual void OnHandTiles(Payload payload) = 0;
    virtual void OnServerTimeout(Payload payload) = 0;
    virtual void OnPengAnnounced(Payload payload) = 0;
    virtual void OnPengDone(Payload payload) = 0;
    virtual void OnChiAnnounced(Payload payload) = 0;
    virtual void OnChiDone(Payload payload) = 0;
    virtual void OnGangAnnounced(Payload payload) = 0;
    // dwCode is 229195, 229197 or 229199: the three gang kinds.
    virtual void OnGangDone(uint32_t dwCode, Payload payload) = 0;
    virtual void OnFlowerReplaced(Payload payload) = 0;
    virtual void OnPlayerConnection(Payload payload) = 0;
    virtual void ShowWaitingScreen() = 0;

    // This game's own reactions.
    virtual void OnPlayerReady(int32_t nChair) = 0;
    virtual void OnGameAborted() = 0;
    virtual void OnNotify211010(Payload payload) = 0;
    virtual void OnNotify211011(Payload payload) = 0;
    virtual void OnNotify211028(Payload payload) = 0;
    virtual void OnNotify211300() = 0;
};
