#pragma once
// The game object of this program on the engine. For now it holds only what
// the application, the frame and the table pane ask of it: the view mode,
// the seat words the application writes at start-up, the running flag, the
// table refresh hooks of the network check, the intake of the player's own
// moves and the table pushes (empty reactions). The hands themselves come
// with the game's own parts.
// UI thread only.
#include "engine/core/GameBase.h"
#include "net/IMJGamePushTarget.h"

#include <cstdint>
#include <span>

class CMainGame : public engine::GameBase, public IMJGamePushTarget {
public:
    // 2: the engine table view.
    static constexpr int kViewMode = 2;

    CMainGame() = default;

    int GetViewMode() const { return kViewMode; }

    void SetSeatCount(int32_t n) { m_nSeatCount = n; }
    void SetSeatCount2(int32_t n) { m_nSeatCount2 = n; }
    void SetSeatFlag(int32_t n) { m_nSeatFlag = n; }
    int32_t GetSeatCount() const { return m_nSeatCount; }
    int32_t GetSeatCount2() const { return m_nSeatCount2; }
    int32_t GetSeatFlag() const { return m_nSeatFlag; }

    // 1 while a hand runs; the application reads exactly 1 as running.
    void SetRunningFlag(int32_t nFlag) { m_nRunning = nFlag; }
    int32_t GetRunningFlag() const { return m_nRunning; }

    // The network check's table refresh.
    virtual void ResetScene() {}
    virtual void RefreshTable() {}
    virtual void RefreshRows(int32_t /*nDelay*/) {}

    void QueueServerMessage(uint32_t /*dwCode*/, std::span<const uint8_t> /*body*/) override {}

    // The table pushes; the game's own parts fill them in.
    void OnHandStart() override {}
    void OnHandEnd(Payload) override {}
    void OnTileDiscarded(Payload) override {}
    void OnTileDrawn(Payload) override {}
    void OnLookOnPermission(Payload) override {}
    void OnHandTiles(Payload) override {}
    void OnServerTimeout(Payload) override {}
    void OnPengAnnounced(Payload) override {}
    void OnPengDone(Payload) override {}
    void OnChiAnnounced(Payload) override {}
    void OnChiDone(Payload) override {}
    void OnGangAnnounced(Payload) override {}
    void OnGangDone(uint32_t, Payload) override {}
    void OnFlowerReplaced(Payload) override {}
    void OnPlayerConnection(Payload) override {}
    void ShowWaitingScreen() override {}
    void OnPlayerReady(int32_t) override {}
    void OnGameAborted() override { m_nRunning = 0; }
    void OnNotify211010(Payload) override {}
    void OnNotify211011(Payload) override {}
    void OnNotify211028(Payload) override {}
    void OnNotify211300() override {}

private:
    int32_t m_nSeatCount = 0;
    int32_t m_nSeatCount2 = 0;
    int32_t m_nSeatFlag = 0;
    int32_t m_nRunning = 0;
};
