#pragma once
// This game's object with fakes of the hand-start and end-of-deal
// handlers, so that the table scene runs on its own; the deal commands it
// routes are recorded.
#include "mahjong/CMainGame.h"
#include "mahjong/rules/CGameRule.h"

#include "engine/core/GameEntity.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

class SceneMainGame : public CMainGame {
public:
    using CMainGame::CMainGame;

    bool IsOnlooker() const override { return m_bLooker; }

    uint32_t OnAnimationCommand(const engine::EngineMessage &message) override
    {
        m_commands.push_back(message.dwCommand);
        return CMainGame::OnAnimationCommand(message);
    }

    // The hand-start handler's part that this scene needs: the table state
    // stored, the table cleared, flowers and the own hand set up, the wall
    // shown and the dice thrown.
    bool StartHand(std::span<const uint8_t> body)
    {
        CGameRule *pRule = GetGameRule();
        if (pRule == nullptr || !pRule->SetTableState(body))
            return false;
        ClearOfflineMarks();
        ResetScene();
        RestoreFlowers();
        if (ChairToSeat(pRule->GetBankerChair()) == kOwnSeat)
            GetHandTile(kOwnSeat, 0)->bUsed = 1;
        std::array<int32_t, kFaceListSize> own;
        own.fill(kFaceNone);
        if (!IsOnlooker())
            pRule->GetOwnHandTiles(own);
        SetHandFromList(kOwnSeat, own);
        RefreshRows(kRowWall);
        SetRunningFlagOn();
        StartDealAnimation();
        return true;
    }
    // The end-of-deal handler's part: the own hand sorted, the stake shown
    // and every row laid out; or the real one (first turn and turn clock)
    // when m_bPlayDealEnd is set.
    void OnDealFinished() override
    {
        m_bDealFinished = true;
        if (m_bPlayDealEnd) {
            CMainGame::OnDealFinished();
            return;
        }
        const int32_t nLast = GetLastHandTile(kOwnSeat);
        if (nLast >= 0)
            SortTiles(*GetHandRow(kOwnSeat), HasDrawnTile(kOwnSeat) != 0 ? 0 : 1, nLast);
        ShowCaptions();
        RefreshRows(100);
    }
    uint32_t OnCallbackCommand(const engine::EngineMessage &message) override
    {
        m_callbacks.push_back(message.dwCommand);
        return CMainGame::OnCallbackCommand(message);
    }
    // The faces the own discards asked the server for, then as the real
    // request goes.
    uint32_t RequestDiscard(int32_t nFace) override
    {
        m_discardRequests.push_back(nFace);
        return CMainGame::RequestDiscard(nFace);
    }
    int32_t GetDealerDieCount() const { return static_cast<int32_t>(m_dealerDice.size()); }
    void LogRefusedMessage(const std::string &text) override { m_refusals.push_back(text); }

    bool m_bLooker = false;
    bool m_bDealFinished = false;
    bool m_bPlayDealEnd = false;
    std::vector<uint32_t> m_commands;
    std::vector<int32_t> m_discardRequests;
    std::vector<uint32_t> m_callbacks;
    std::vector<std::string> m_refusals;

};
