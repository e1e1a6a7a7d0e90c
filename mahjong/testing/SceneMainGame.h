#pragma once
// This game's object with a minimal binding of records to pool entities and
// row refresh (first free entry, release on any change), a flower row, and
// fakes of the hand-start and end-of-deal handlers, so that the table scene
// runs on its own. Sounds and deal commands are recorded.
#include "mahjong/CMainGame.h"
#include "mahjong/rules/CGameRule.h"

#include "engine/core/GameControl.h"
#include "engine/core/GameEntity.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

class SceneMainGame : public CMainGame {
public:
    using CMainGame::CMainGame;

    bool IsOnlooker() const override { return m_bLooker; }

    int32_t FindFreeBinding() override
    {
        for (size_t i = 1; i < kBindingCount; ++i) {
            if (m_bindings[i].words[0] == 0)
                return static_cast<int32_t>(i);
        }
        return 0;
    }
    int32_t FindFreeTileControl() override
    {
        for (size_t i = 0; i < kTileControlCount; ++i) {
            if (m_tileControls[i] != nullptr && m_tileControls[i]->GetEntityId() == 0)
                return static_cast<int32_t>(i + 1);
        }
        return 0;
    }
    void CheckBindings() override
    {
        for (size_t i = 1; i < kBindingCount; ++i) {
            std::array<int32_t, 10> &w = m_bindings[i].words;
            if (w[0] == 0)
                continue;
            MJTile *pTile = LookupTile(w[0], w[2], w[3]);
            const bool bStale = pTile == nullptr || pTile->bUsed == 0 ||
                                (w[0] == kRowHandShown && (pTile->nMeldType != 0 || pTile->bInHand == 0)) ||
                                (w[0] == kRowHandHidden && pTile->nMeldType == 0 && pTile->bInHand != 0) ||
                                w[4] != pTile->nShow || w[5] != pTile->nDirection || w[6] != pTile->nFace ||
                                w[7] != pTile->bDisabled || w[2] != pTile->nPlace || w[9] != pTile->bRaised;
            if (bStale)
                Release(pTile, i);
        }
    }
    void RefreshRows(int32_t nKind) override
    {
        const bool bAll = nKind == 100;
        if (bAll || nKind == kRowWall)
            ShowWall();
        for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
            if (bAll || nKind == kRowHandShown)
                RebuildHands(nSeat);
            if (bAll || nKind == kRowDiscard)
                ShowDiscards(nSeat);
            if (bAll || nKind == kRowFlower)
                ShowFlowerRow(nSeat);
            if (bAll || nKind == kRowCurrent)
                ShowCurrentTile(nSeat);
        }
    }
    void ShowFlowerRow(int32_t nSeat) override
    {
        CheckBindings();
        for (int32_t i = 0; i < GetFlowerCount(); ++i) {
            if (MJTile *pTile = GetFlowerTile(nSeat, i))
                ShowTileRecord(*pTile, kRowFlower, nSeat, i, GetFlowerArea(nSeat));
        }
    }
    uint32_t OnAnimationCommand(const engine::EngineMessage &message) override
    {
        m_commands.push_back(message.dwCommand);
        return OnDealCommand(message);
    }
    void PlayResourceSound(int32_t nSoundId, uint32_t dwFlags) override { m_sounds.emplace_back(nSoundId, dwFlags); }
    engine::EnginePoint GetSeatMarkerPosition(int32_t) override { return {300, 200}; }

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
    // and every row laid out.
    void OnDealFinished() override
    {
        m_bDealFinished = true;
        const int32_t nLast = GetLastHandTile(kOwnSeat);
        if (nLast >= 0)
            SortTiles(*GetHandRow(kOwnSeat), HasDrawnTile(kOwnSeat) != 0 ? 0 : 1, nLast);
        ShowCaptions();
        RefreshRows(100);
    }
    int32_t GetDealerDieCount() const { return static_cast<int32_t>(m_dealerDice.size()); }

    bool m_bLooker = false;
    bool m_bDealFinished = false;
    std::vector<uint32_t> m_commands;
    std::vector<std::pair<int32_t, uint32_t>> m_sounds;

private:
    void Release(MJTile *pTile, size_t i)
    {
        EntityBinding &binding = m_bindings[i];
        if (pTile != nullptr && pTile->nObject == static_cast<int32_t>(i))
            pTile->nObject = 0;
        const int32_t nControl = binding.words[8];
        if (nControl > 0 && static_cast<size_t>(nControl) <= kTileControlCount) {
            UnbindControl(m_tileControls[static_cast<size_t>(nControl) - 1]->GetId());
            binding.words[8] = 0;
        }
        binding.words[0] = 0;
        binding.words[6] = 200;
        binding.pEntity->SetAlpha(1.0);
        ShowEntity(binding.pEntity, 0);
    }
};
