#pragma once
// This game's object with the turn flow running for real and the
// operations of the neighbouring table parts (row redraws, hand rebuilds,
// the deal, take-over, own claims) recorded instead. It notes each hand
// frame the clock shows, with its time.
#include "mahjong/CMainGame.h"

#include "engine/core/EngineClock.h"
#include "engine/core/EngineMessage.h"

#include <string>
#include <utility>
#include <vector>

class TurnFlowMainGame : public CMainGame {
public:
    using CMainGame::CMainGame;

    bool IsOnlooker() const override { return m_bLooker; }
    void ResetScene() override
    {
        Note("reset scene");
        ResetClock();
        ClearPendingOperation();
    }
    void RefreshRows(int32_t nRows) override { Note("refresh rows " + std::to_string(nRows)); }
    void LayoutToolbar() override { Note("layout toolbar"); }
    void ToggleAutoPlay() override { Note("toggle auto-play"); }
    void StopTurnTimers() override { Note("stop turn timers"); }
    void OnTurnTimeout() override { Note("turn timeout"); }
    void ArmTakeOver() override { Note("arm take-over"); }
    void AutoPlayTick() override { Note("auto-play tick"); }
    void FlashMainWindow() override { Note("flash"); }
    void CheckOwnGang() override { Note("check own gang"); }
    void SetHuOption(int32_t nFlags) override { Note("hu option " + std::to_string(nFlags)); }
    int32_t MarkFlowersFirst() override
    {
        Note("flowers first");
        return 0;
    }
    void AddFlower(int32_t nSeat, int32_t nFace) override
    {
        Note("add flower " + std::to_string(nSeat) + " " + std::to_string(nFace));
    }
    void ShowFlowerRow(int32_t nSeat) override { Note("show flowers " + std::to_string(nSeat)); }
    void ShowDiscards(int32_t nSeat) override { Note("show discards " + std::to_string(nSeat)); }
    void ShowWall() override { Note("show wall"); }
    void ShowCurrentTile(int32_t nSeat) override { Note("show current " + std::to_string(nSeat)); }
    void RebuildHands(int32_t nSeat) override { Note("rebuild " + std::to_string(nSeat)); }
    void RestoreHands() override { Note("restore hands"); }
    void SortHand() override { Note("sort hand"); }
    void StartDealAnimation() override { Note("deal"); }
    void ResetTileControlEvents() override { Note("tile controls"); }
    void ClearOwnTileMarks() override { Note("clear own marks"); }
    void ShowCaptions() override { Note("captions"); }
    engine::Rect GetClockRect() const override { return m_clockRect; }
    void OnClockHandStep(uintptr_t param) override
    {
        CMainGame::OnClockHandStep(param);
        m_handFrames.emplace_back(GetClock().nHandFrame, engine::GetEngineTime());
    }

    void SetTimeOuts(int32_t n) { m_nTimeOuts = n; }
    // Test helpers for the own-claim parts that are not here.
    using CMainGame::m_readyIcons;
    using CMainGame::m_waitingFrames;

    bool m_bLooker = false;
    engine::Rect m_clockRect {400, 300, 465, 365};
    std::vector<std::string> m_calls;
    // (frame, engine time) of each hand step shown.
    std::vector<std::pair<int32_t, uint32_t>> m_handFrames;

private:
    void Note(std::string text) { m_calls.push_back(std::move(text)); }
};
