#pragma once
// The mahjong layer of the push-notification handler: hand start and end
// through the rule object, the panes and the game; the game's move pushes;
// look-at-tiles requests and permissions; the server's connection notice.
// Move payloads reach the game with their exact length; their checks are
// the game's. UI thread only.
#include "net/CGameNotifyHandler.h"

class CMJGameNotifyHandler : public CGameNotifyHandler {
public:
    using CGameNotifyHandler::CGameNotifyHandler;

protected:
    void DispatchPush(uint32_t dwCode, Payload payload) override;
    void OnPlayersUpdate(Payload payload) override;
    void OnGameAborted(Payload payload) override;
    // Runs the hand start on the block behind a table snapshot's seat records.
    void OnRankingAlias(Payload handStart) override;

    virtual void OnHandStart(Payload handStart);
    virtual void OnHandEnd(Payload result);
    virtual void OnPlayerStarted(Payload payload);
    virtual void OnTileDiscarded(Payload payload);
    virtual void OnTileDrawn(Payload payload);
    virtual void OnLookAtTilesRequest(Payload payload);
    virtual void OnLookOnPermission(Payload payload);
    virtual void OnHandTiles(Payload payload);
    virtual void OnServerTimeout(Payload payload);
    virtual void OnPengAnnounced(Payload payload);
    virtual void OnPengDone(Payload payload);
    virtual void OnChiAnnounced(Payload payload);
    virtual void OnChiDone(Payload payload);
    virtual void OnGangAnnounced(Payload payload);
    virtual void OnGangDone(uint32_t dwCode, Payload payload);
    virtual void OnFlowerReplaced(Payload payload);
    virtual void OnConnectionLost(Payload payload);
    virtual void OnPlayerConnection(Payload payload);
    virtual void On211300();
    virtual void On211400(Payload payload);

    // Base work, foreground; the caller adds its steps and then the box.
    void AbortGame(Payload payload);
    void ShowGameAbortedBox(Payload payload);
    // Chat line and seat mark of push 201160; the chair has been checked.
    void MarkPlayerStarted(Payload payload);

private:
    void RefreshRanking();
    // Hand start without the length check: the rule refuses a short block.
    void RunHandStart(Payload handStart);
};
