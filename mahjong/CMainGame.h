#pragma once
// The game object of this program on the engine. For now it holds only what
// the application, the frame and the table pane ask of it: the view mode,
// the seat words the application writes at start-up, the running flag, the
// table refresh hooks of the network check and the intake of the player's
// own moves. The hands themselves come with the game's own parts.
// UI thread only.
#include "engine/core/GameBase.h"
#include "net/IServerMessageQueue.h"

#include <cstdint>
#include <span>

class CMainGame : public engine::GameBase, public IServerMessageQueue {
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

private:
    int32_t m_nSeatCount = 0;
    int32_t m_nSeatCount2 = 0;
    int32_t m_nSeatFlag = 0;
    int32_t m_nRunning = 0;
};
