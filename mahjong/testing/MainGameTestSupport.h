#pragma once
// Shared fixtures of the engine-level game tests: this game's object on the
// generated art tree, attached through the host driver to a recording host
// window, with the real scene renderer, a manual engine clock and a game ini
// in a temp folder; the recording game with a recording music device; and
// the notification layer that hands the table's pushes to the game. A fatal
// resource message aborts the test program, so a missing or broken file
// cannot pass.
#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "mahjong/testing/FakeMJGameHost.h"
#include "mahjong/testing/FakeMainTableView.h"
#include "mahjong/testing/RecordingMainGame.h"
#include "net/CMainNotifyHandler.h"
#include "net/testing/FakeNotifyApp.h"
#include "net/testing/FakeNotifyFrame.h"
#include "net/testing/FakeNotifyPanes.h"

#include "engine/core/EngineClock.h"
#include "engine/core/EntityTypeRecord.h"
#include "engine/core/GameEntity.h"
#include "engine/core/GameHostDriver.h"
#include "engine/core/PlaneEntity.h"
#include "engine/resource/EngineFiles.h"
#include "engine/resource/EngineShell.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/testing/FacadeTestSupport.h"
#include "platform/GbkText.h"
#include "platform/IniFile.h"
#include "platform/TickClock.h"
#include "platform/testing/SoundFakes.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

class AbortOnFatalShell : public engine::IEngineShell {
public:
    void ShowModalBox(const std::string &gbkText, const std::string &, engine::BoxIcon) override
    {
        std::fprintf(stderr, "fatal: %s\n", platform::GbkToUtf8(gbkText).c_str());
        std::abort();
    }
    bool IsMainWindowVisible() override { return true; }
    void RequestQuit() override {}
};

class MainGameRule : public CMainGameRule {
public:
    using CMainGameRule::CMainGameRule;
    using CMainGameRule::GetTableStateStorage;
};

// The engine's process-wide hooks for one test: art from the generated tree,
// fatal boxes to the test's shell, time from its manual clock. Cleared again
// once the game is gone, so that no later test sees this one's objects.
inline void SetEngineHooks(engine::IEngineShell &shell, platform::ManualClock &clock)
{
    engine::SetExeDir(MJ_ASSET_DIR);
    engine::SetEngineShell(&shell);
    engine::SetEngineClock(&clock);
    engine::ResetLastEngineTime();
}
inline void ClearEngineHooks()
{
    engine::SetEngineClock(nullptr);
    engine::ResetLastEngineTime();
    engine::SetEngineShell(nullptr);
}

// What every engine-level fixture of this game's object holds, around the
// game class it tests: the rule object and application side, a recording
// table pane, the host window and the driver the game is attached through.
// The derived SetUp makes the game and the driver.
template <class TGame>
class EngineGameTest : public ::testing::Test {
protected:
    static constexpr int32_t kTableWidth = 995;
    static constexpr int32_t kTableHeight = 990;

    void SetUp() override { SetEngineHooks(m_shell, m_clock); }
    void TearDown() override
    {
        ReleaseGame();
        ClearEngineHooks();
    }
    void ReleaseGame()
    {
        m_pDriver.reset();
        m_pGame.reset();
    }

    // Screen set-up: the common images and the chosen style.
    void Load(int32_t nWidth = kTableWidth, int32_t nHeight = kTableHeight)
    {
        ASSERT_TRUE(m_pDriver->AttachEngine(m_pGame.get()));
        m_pDriver->OnInitialUpdate(nWidth, nHeight);
    }
    // The start message: data initialisation and game start.
    void Start(int32_t nWidth = kTableWidth, int32_t nHeight = kTableHeight)
    {
        ASSERT_NO_FATAL_FAILURE(Load(nWidth, nHeight));
        m_pDriver->StartEngine(nWidth, nHeight);
    }
    TGame &Game() { return *m_pGame; }
    bool Called(const std::string &call) const
    {
        return std::find(m_pGame->m_calls.begin(), m_pGame->m_calls.end(), call) != m_pGame->m_calls.end();
    }
    void SetStateWord(size_t nWord, int32_t nValue) { m_rule.GetTableStateStorage()[nWord] = nValue; }

    platform::testing::TempDir m_dir;
    AbortOnFatalShell m_shell;
    platform::ManualClock m_clock {1000};
    FakeRuleHost m_host;
    MainGameRule m_rule {m_host};
    FakeMJGameHost m_app;
    FakeMainTableView m_view;
    engine::testing::FakeHostWindow m_window;
    std::unique_ptr<TGame> m_pGame;
    std::unique_ptr<engine::GameHostDriver> m_pDriver;
};

class MainGameTest : public EngineGameTest<RecordingMainGame> {
protected:
    void SetUp() override
    {
        // Cases that run SetUp again start from a fresh application side.
        m_app = FakeMJGameHost();
        EngineGameTest::SetUp();
        m_app.m_strIni = m_dir.GetPath() + "game.ini";
        m_pGame = std::make_unique<RecordingMainGame>(m_host, &m_rule, &m_app);
        auto pMusic = std::make_unique<platform::FakeMusicDevice>();
        m_pMusic = pMusic.get();
        if (auto *pPlayer = dynamic_cast<engine::SoundPlayer *>(&m_pGame->GetGameCore().GetSoundPlayer()))
            pPlayer->SetMusicDevice(std::move(pMusic));
        m_pDriver = std::make_unique<engine::GameHostDriver>(m_window);
    }

    void WriteIni(const char *section, const char *key, const std::string &value)
    {
        platform::WritePrivateProfileString(section, key, value, m_app.m_strIni);
    }

    platform::FakeMusicDevice *m_pMusic = nullptr;
};

// The application's last notification layer over fake panes, through which
// the table's pushes reach the game; the own chair is 0 and its user 501.
class PushDispatcher {
public:
    void Attach(CGameRule &rule, CMainGame &game)
    {
        m_app.m_nMyChair = 0;
        m_app.m_dwMyUserId = 501;
        m_app.m_pRule = &rule;
        m_app.m_pGame = &game;
        m_app.m_pSeatPanel = &m_seats;
        m_app.m_pFrame = &m_frame;
    }
    void Dispatch(uint32_t dwCode, std::span<const uint8_t> body) { m_handler.Dispatch(dwCode, body); }

    NotifyCallLog m_log;
    FakeNotifyApp m_app {m_log};
    FakeNotifyFrame m_frame {m_log};
    FakeSeatPanel m_seats {m_log};
    CMainNotifyHandler m_handler {m_app};
};

// Pixels of the auto-play marker's plane in the colour its glyphs start from.
inline std::ptrdiff_t CountAutoPlayGlyphPixels(const engine::PixelPlane &plane)
{
    const uint32_t dwGlyph = engine::PixelFromColor(CMJGame::kAutoPlayGlyphColor, plane.dwColorKey);
    return std::count(plane.pPixels, plane.pPixels + size_t(plane.nWidth) * plane.nHeight, dwGlyph);
}

// The image an image entity shows; empty for any other entity.
inline engine::ImageSubRecord ImageOf(const engine::GameEntity *pEntity)
{
    auto *pRecord = pEntity != nullptr ? dynamic_cast<engine::ImageTypeRecord *>(pEntity->GetTypeRecord()) : nullptr;
    return pRecord != nullptr ? pRecord->image : engine::ImageSubRecord {};
}
