#pragma once
// Shared fixture of the own-move, time-out and auto-play tests: this game's
// object with a scripted connection (ScriptedMainGame) on the generated art
// tree, attached to a recording host window, with a manual engine clock, a
// recording table pane for the window timers and a rule object whose turn
// and claim times the test reads back.
#include "mahjong/testing/MainGameTestSupport.h"
#include "mahjong/testing/ScriptedMainGame.h"

#include <vector>

constexpr int32_t kOwn = CMJGameBase::kOwnSeat;
// Faces of the characters and bamboo: value 1-9, copy 0-3; the first east wind.
constexpr int32_t Wan(int32_t nValue, int32_t nCopy = 0) { return nCopy * 9 + nValue - 1; }
constexpr int32_t Tiao(int32_t nValue, int32_t nCopy = 0) { return 36 + nCopy * 9 + nValue - 1; }
constexpr int32_t kEast = 108;

class OwnMovesTest : public EngineGameTest<ScriptedMainGame> {
protected:
    static constexpr int32_t kTurnSeconds = 15;
    static constexpr int32_t kClaimSeconds = 8;
    static constexpr uint32_t kClockTimer = 10001;

    void SetUp() override
    {
        EngineGameTest::SetUp();
        m_app.m_strIni = m_dir.GetPath() + "game.ini";
        m_app.m_bGameRunning = true;
        m_app.m_dwClockTimer = kClockTimer;
        SetStateWord(CGameRule::kStateTurnTime, kTurnSeconds);
        SetStateWord(CGameRule::kStateClaimTime, kClaimSeconds);
        SetStateWord(CGameRule::kStateWildFace1, -1);
        SetStateWord(CGameRule::kStateWildFace2, -1);
        SetStateWord(CGameRule::kStateFlippedFace, -1);
        m_pGame = MakeGame();
        m_pDriver = std::make_unique<engine::GameHostDriver>(m_window);
    }

    virtual std::unique_ptr<ScriptedMainGame> MakeGame()
    {
        return std::make_unique<ScriptedMainGame>(m_host, &m_rule, &m_app);
    }
    // Screen set-up, data initialisation and game start: the scene exists.
    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(EngineGameTest::Start());
        Game().m_calls.clear();
    }
    // Runs the engine for the given time in frame steps.
    void RunFor(uint32_t dwMs)
    {
        for (uint32_t t = 0; t < dwMs; t += 50) {
            m_clock.Advance(50);
            m_pDriver->OnFrameTimer();
        }
    }

    // Concealed faces from position nFirst on; position 0 is the drawn tile.
    void SetOwnHand(const std::vector<int32_t> &faces, int32_t nFirst = 0)
    {
        *Game().GetHandRow(CMJGameBase::kOwnSeat) = {};
        for (size_t i = 0; i < faces.size(); ++i) {
            MJTile &tile = *Game().GetHandTile(CMJGameBase::kOwnSeat, nFirst + static_cast<int32_t>(i));
            tile.nFace = faces[i];
            tile.bUsed = faces[i] >= 0 ? 1 : 0;
            tile.bInHand = 1;
            tile.nShow = kShowFace;
        }
    }
    std::vector<int32_t> OwnFaces(int32_t nFirst, int32_t nLast)
    {
        std::vector<int32_t> faces;
        for (int32_t nPos = nFirst; nPos <= nLast; ++nPos) {
            const MJTile &tile = *Game().GetHandTile(CMJGameBase::kOwnSeat, nPos);
            faces.push_back(tile.bUsed != 0 ? tile.nFace : -1);
        }
        return faces;
    }
    void PointClockAt(int32_t nSeat) { Game().GetClock().nPointTo = 2 * nSeat; }
};
