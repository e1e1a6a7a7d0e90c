#pragma once
// Shared fixture of the game object tests: a base-level game with a rule
// object and a recording table pane, and helpers that lay out hands.
#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "mahjong/testing/FakeMainTableView.h"
#include "mahjong/testing/RecordingMJGame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The rule object with its table-state words open to the test.
class TestGameRule : public CMainGameRule {
public:
    using CMainGameRule::CMainGameRule;
    using CMainGameRule::GetTableStateStorage;
};

class GameTest : public ::testing::Test {
public:
    // Own hand area: fourteen classic tiles and a margin.
    static constexpr engine::Rect kOwnArea {100, 600, 100 + 14 * 42 + 12, 680};

    GameTest()
    {
        m_game.m_seatRects = {engine::Rect {10, 100, 59, 526}, engine::Rect {200, 10, 626, 59},
                              engine::Rect {900, 100, 949, 526}, kOwnArea};
        SetStateWord(CGameRule::kStateFlippedFace, -1);
        SetStateWord(CGameRule::kStateWildFace1, -1);
        SetStateWord(CGameRule::kStateWildFace2, -1);
    }

protected:
    void ClearHands()
    {
        for (int32_t nSeat = 0; nSeat < CMJGameBase::kSeatCount; ++nSeat)
            *m_game.GetHandRow(nSeat) = {};
    }
    void SetStateWord(size_t nWord, int32_t nValue) { m_rule.GetTableStateStorage()[nWord] = nValue; }

    // Concealed faces at positions nFirst.. of the seat, 42 apart as the
    // classic own hand lays them; the drawn tile at 0 when bDrawn.
    void SetHand(int32_t nSeat, const std::vector<int32_t> &faces, int32_t nFirst = 1)
    {
        for (size_t i = 0; i < faces.size(); ++i) {
            const int32_t nPos = nFirst + static_cast<int32_t>(i);
            MJTile &tile = *m_game.GetHandTile(nSeat, nPos);
            tile.nFace = faces[i];
            tile.bUsed = 1;
            tile.bInHand = 1;
            tile.nShow = faces[i] == kFaceHidden ? kShowBackStanding : kShowFace;
            tile.nX = 42 * nPos;
        }
    }
    std::vector<int32_t> HandFaces(int32_t nSeat, int32_t nFirst, int32_t nLast)
    {
        std::vector<int32_t> faces;
        for (int32_t nPos = nFirst; nPos <= nLast; ++nPos)
            faces.push_back(m_game.GetHandTile(nSeat, nPos)->nFace);
        return faces;
    }
    static std::vector<uint8_t> MeldBody(int32_t nChair, int32_t f20, int32_t f24, int32_t f28, int32_t f32 = 0,
                                         int32_t f40 = 0)
    {
        std::vector<uint8_t> body(44, 0);
        const auto put = [&body](size_t nOffset, int32_t nValue) { std::memcpy(&body[nOffset], &nValue, 4); };
        put(16, nChair);
        put(20, f20);
        put(24, f24);
        put(28, f28);
        put(32, f32);
        put(40, f40);
        return body;
    }

    FakeRuleHost m_host;
    TestGameRule m_rule {m_host};
    FakeMainTableView m_view;
    RecordingMJGame m_game {m_host, &m_rule};
};
