#pragma once
// Shared fixture of the engine-level game tests: this game's object on the
// generated art tree, attached through the host driver to a recording host
// window, with the real scene renderer, a manual engine clock, a recording
// music device and a game ini in a temp folder. A fatal resource message
// aborts the test program, so a missing or broken file cannot pass.
#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "mahjong/testing/FakeMJGameHost.h"
#include "mahjong/testing/FakeMainTableView.h"
#include "mahjong/testing/RecordingMainGame.h"

#include "engine/core/EngineClock.h"
#include "engine/core/EntityTypeRecord.h"
#include "engine/core/GameEntity.h"
#include "engine/core/GameHostDriver.h"
#include "engine/resource/EngineFiles.h"
#include "engine/resource/EngineShell.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/tests/FacadeTestSupport.h"
#include "platform/GbkText.h"
#include "platform/IniFile.h"
#include "platform/TickClock.h"
#include "platform/testing/SoundFakes.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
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

class MainGameTest : public ::testing::Test {
protected:
    static constexpr int32_t kTableWidth = 995;
    static constexpr int32_t kTableHeight = 990;

    void SetUp() override
    {
        // Cases that run SetUp again start from a fresh application side.
        m_app = FakeMJGameHost();
        engine::SetExeDir(MJ_ASSET_DIR);
        engine::SetEngineShell(&m_shell);
        engine::SetEngineClock(&m_clock);
        engine::ResetLastEngineTime();
        m_app.m_strIni = m_dir.GetPath() + "game.ini";
        m_pGame = std::make_unique<RecordingMainGame>(m_host, &m_rule, &m_app);
        auto pMusic = std::make_unique<platform::FakeMusicDevice>();
        m_pMusic = pMusic.get();
        if (auto *pPlayer = dynamic_cast<engine::SoundPlayer *>(&m_pGame->GetGameCore().GetSoundPlayer()))
            pPlayer->SetMusicDevice(std::move(pMusic));
        m_pDriver = std::make_unique<engine::GameHostDriver>(m_window);
    }
    void TearDown() override
    {
        m_pDriver.reset();
        m_pGame.reset();
        engine::SetEngineClock(nullptr);
        engine::ResetLastEngineTime();
        engine::SetEngineShell(nullptr);
    }

    void WriteIni(const char *section, const char *key, const std::string &value)
    {
        platform::WritePrivateProfileString(section, key, value, m_app.m_strIni);
    }
    // Screen set-up: the common images and the chosen style.
    void Load()
    {
        ASSERT_TRUE(m_pDriver->AttachEngine(m_pGame.get()));
        m_pDriver->OnInitialUpdate(kTableWidth, kTableHeight);
    }
    // The start message: data initialisation and game start.
    void Start()
    {
        Load();
        m_pDriver->StartEngine(kTableWidth, kTableHeight);
    }
    RecordingMainGame &Game() { return *m_pGame; }
    bool Called(const std::string &call) const
    {
        return std::find(m_pGame->m_calls.begin(), m_pGame->m_calls.end(), call) != m_pGame->m_calls.end();
    }

    platform::testing::TempDir m_dir;
    AbortOnFatalShell m_shell;
    platform::ManualClock m_clock {1000};
    FakeRuleHost m_host;
    MainGameRule m_rule {m_host};
    FakeMJGameHost m_app;
    FakeMainTableView m_view;
    engine::testing::FakeHostWindow m_window;
    platform::FakeMusicDevice *m_pMusic = nullptr;
    std::unique_ptr<RecordingMainGame> m_pGame;
    std::unique_ptr<engine::GameHostDriver> m_pDriver;
};

// The image an image entity shows; empty for any other entity.
inline engine::ImageSubRecord ImageOf(const engine::GameEntity *pEntity)
{
    auto *pRecord = pEntity != nullptr ? dynamic_cast<engine::ImageTypeRecord *>(pEntity->GetTypeRecord()) : nullptr;
    return pRecord != nullptr ? pRecord->image : engine::ImageSubRecord {};
}
