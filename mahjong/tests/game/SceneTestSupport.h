#pragma once
// Shared fixture of the table scene tests: this game's object with the
// minimal binding double on the generated art, attached through the host
// driver at a chosen table size, with a manual engine clock that the test
// advances frame by frame; hand-start bodies built word by word; and a
// dump of the tile and money entities compared with golden files.
#include "mahjong/testing/MainGameTestSupport.h"

#include "mahjong/testing/SceneMainGame.h"
#include "net/CMJGameConnection.h"
#include "net/testing/FakeConnectionApp.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

// A connection that records the player's return instead of sending it.
class SceneConnection : public CMJGameConnection {
public:
    using CMJGameConnection::CMJGameConnection;
    bool Send229500(uint32_t dwValue) override
    {
        m_sent.push_back(dwValue);
        return true;
    }
    std::vector<uint32_t> m_sent;
};

// The words of a hand-start body (233 words) by their number.
class HandStartBody {
public:
    HandStartBody() { m_words.fill(0); }
    HandStartBody &Word(size_t nWord, int32_t nValue)
    {
        m_words.at(nWord) = nValue;
        return *this;
    }
    HandStartBody &OwnHand(std::initializer_list<int32_t> faces)
    {
        std::fill(m_words.begin() + 53, m_words.begin() + 85, -1);
        size_t i = 53;
        for (int32_t nFace : faces)
            m_words.at(i++) = nFace;
        return *this;
    }
    HandStartBody &Flowers(int32_t nChair, std::initializer_list<int32_t> faces, int32_t nCount = -1)
    {
        size_t i = 85 + 36 * static_cast<size_t>(nChair);
        std::fill(m_words.begin() + static_cast<std::ptrdiff_t>(i), m_words.begin() + static_cast<std::ptrdiff_t>(i) + 36,
                  -1);
        for (int32_t nFace : faces)
            m_words.at(i++) = nFace;
        m_words.at(229 + static_cast<size_t>(nChair)) = nCount >= 0 ? nCount : static_cast<int32_t>(faces.size());
        return *this;
    }
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes(m_words.size() * 4);
        std::memcpy(bytes.data(), m_words.data(), bytes.size());
        return bytes;
    }

private:
    std::array<int32_t, CMainGameRule::kTableStateBodyWords> m_words {};
};

// A typical hand: the own chair (0) deals and holds the fourteenth tile,
// dice 3 and 5, a stake of 12345, the wall broken at 20 with two tail
// draws, flowers at two chairs.
inline HandStartBody TypicalHand()
{
    HandStartBody body;
    body.Word(CGameRule::kStateSilverStake, 12345)
        .Word(CGameRule::kStateBankerChair, 0)
        .Word(CGameRule::kStateTurnChair, 0)
        .Word(CGameRule::kStateOptions, CGameRule::kOptionHandRunning | CGameRule::kOptionHoldsDrawnTile)
        .Word(CGameRule::kStateDice, 3)
        .Word(CGameRule::kStateDice + 1, 5)
        .Word(CGameRule::kStateWallBreak, 20)
        .Word(CGameRule::kStateWallTailCount, 2)
        .Word(CGameRule::kStateWallFront, 74)
        .Word(CGameRule::kStateFlippedFace, -1)
        .Word(CGameRule::kStateWildFace1, -1)
        .Word(CGameRule::kStateWildFace2, -1)
        .Word(49, 14)
        .Word(50, 13)
        .Word(51, 13)
        .Word(52, 13);
    body.OwnHand({0, 4, 9, 13, 40, 41, 44, 75, 80, 108, 109, 110, 130, 131});
    for (int32_t nChair = 0; nChair < 4; ++nChair)
        body.Flowers(nChair, {});
    body.Flowers(1, {136, 140});
    body.Flowers(3, {143});
    return body;
}

class SceneTest : public ::testing::Test {
protected:
    struct Screen {
        const char *pszName;
        int32_t nWidth;
        int32_t nHeight;
    };
    static constexpr Screen kLarge {"large", 1024, 768};
    static constexpr Screen kSmall {"small", 800, 600};

    void TearDown() override
    {
        m_pDriver.reset();
        m_pGame.reset();
        engine::SetEngineClock(nullptr);
        engine::ResetLastEngineTime();
        engine::SetEngineShell(nullptr);
    }

    // A started game at the screen's size; the small screen is the one of
    // 600 lines.
    void Start(const Screen &screen)
    {
        m_host.m_nTableWidth = screen.nWidth;
        m_host.m_nTableHeight = screen.nHeight;
        m_host.m_nScreenWidth = screen.nWidth;
        m_host.m_nScreenHeight = screen.nHeight;
        engine::SetExeDir(MJ_ASSET_DIR);
        engine::SetEngineShell(&m_shell);
        engine::SetEngineClock(&m_clock);
        engine::ResetLastEngineTime();
        m_app.m_strIni = m_dir.GetPath() + "game.ini";
        m_app.m_pConnection = &m_connection;
        m_pGame = std::make_unique<SceneMainGame>(m_host, &m_rule, &m_app);
        if (auto *pPlayer = dynamic_cast<engine::SoundPlayer *>(&m_pGame->GetGameCore().GetSoundPlayer()))
            pPlayer->SetMusicDevice(std::make_unique<platform::FakeMusicDevice>());
        m_pDriver = std::make_unique<engine::GameHostDriver>(m_window);
        ASSERT_TRUE(m_pDriver->AttachEngine(m_pGame.get()));
        m_pDriver->OnInitialUpdate(screen.nWidth, screen.nHeight);
        m_pDriver->StartEngine(screen.nWidth, screen.nHeight);
    }
    // Frames every 10 ms of engine time.
    void Run(uint32_t dwMs)
    {
        for (uint32_t t = 0; t < dwMs; t += 10) {
            m_clock.Advance(10);
            m_pDriver->OnFrameTimer();
        }
    }
    // Runs until the condition holds; the engine time it took, or -1 after
    // the bound.
    int64_t RunUntil(const std::function<bool()> &done, uint32_t dwBoundMs = 10000)
    {
        const uint32_t dwStart = m_clock.GetTickCount();
        for (uint32_t t = 0; t < dwBoundMs; t += 10) {
            if (done())
                return m_clock.GetTickCount() - dwStart;
            m_clock.Advance(10);
            m_pDriver->OnFrameTimer();
        }
        return -1;
    }
    int64_t RunUntilCommand(uint32_t dwCommand, uint32_t dwBoundMs = 10000)
    {
        const auto seen = [&] {
            const auto &c = Game().m_commands;
            return std::find(c.begin(), c.end(), dwCommand) != c.end();
        };
        return RunUntil(seen, dwBoundMs);
    }
    void PlayHand(const HandStartBody &body)
    {
        ASSERT_TRUE(Game().StartHand(body.Bytes()));
        ASSERT_GE(RunUntil([&] { return Game().m_bDealFinished; }), 0) << "no end of deal";
    }
    SceneMainGame &Game() { return *m_pGame; }

    // The bound tile entities (in row order, whichever entry holds them),
    // then the money planes and the banker's dice: place, cell, depth,
    // opacity and visibility, one line each.
    std::string DumpEntities()
    {
        std::vector<std::pair<std::array<int32_t, 3>, std::string>> tiles;
        for (size_t i = 1; i < CMJGame::kBindingCount; ++i) {
            const CMJGame::EntityBinding &binding = Game().GetBinding(i);
            if (binding.words[0] == 0)
                continue;
            std::ostringstream line;
            line << "tile kind " << binding.words[0] << " seat " << binding.words[2] << " pos " << binding.words[3]
                 << " face " << binding.words[6] << ": " << Describe(binding.pEntity) << '\n';
            tiles.push_back({{binding.words[0], binding.words[2], binding.words[3]}, line.str()});
        }
        std::sort(tiles.begin(), tiles.end());
        std::ostringstream out;
        for (const auto &tile : tiles)
            out << tile.second;
        out << "money icon: " << Describe(Game().GetMoneyIcon()) << '\n';
        for (int i = 0; i < CMainGame::kMoneyDigits; ++i)
            out << "money digit " << i << ": " << Describe(Game().GetMoneyDigit(i)) << '\n';
        out << "money label: " << Describe(Game().GetMoneyLabel()) << '\n';
        for (int i = 0; i < 2; ++i)
            out << "banker die " << i << ": " << Describe(Game().GetDealerDie(i)) << '\n';
        return out.str();
    }
    std::string Describe(const engine::GameEntity *pEntity)
    {
        if (pEntity == nullptr)
            return "none";
        std::ostringstream out;
        const engine::ImageSubRecord image = ImageOf(pEntity);
        out << "centre " << pEntity->GetX() << "," << pEntity->GetY() << " size " << pEntity->GetWidth() << "x"
            << pEntity->GetHeight() << " depth " << pEntity->GetDepth() << " alpha " << pEntity->GetAlpha()
            << (pEntity->IsShown() != 0 ? " shown" : " hidden");
        if (image.dwResourceId != 0)
            out << " image " << ImageName(image.dwResourceId) << " cell " << image.nSourceX << "," << image.nSourceY
                << " " << image.nWidth << "x" << image.nHeight;
        return out.str();
    }
    // The image by its place in the game's table, so that the dump does not
    // depend on the order images were registered in.
    std::string ImageName(uint32_t dwId)
    {
        for (size_t i = 0; i < kImageIdCount; ++i) {
            if (Game().GetImageId(i) == dwId)
                return "#" + std::to_string(i);
        }
        return "other";
    }
    // Compares with the golden file the build copied beside the tests'
    // data; MJ_UPDATE_GOLDEN=1 writes the source folder's file instead.
    void ExpectGolden(const std::string &text, const std::string &name)
    {
        const char *pszUpdate = std::getenv("MJ_UPDATE_GOLDEN");
        if (pszUpdate != nullptr && std::string(pszUpdate) == "1") {
            const std::filesystem::path source = std::filesystem::path(MJ_GOLDEN_SOURCE_DIR) / name;
            std::filesystem::create_directories(source.parent_path());
            std::ofstream(source, std::ios::binary) << text;
            return;
        }
        const std::filesystem::path path = std::filesystem::path(MJ_TEST_DATA_DIR) / "golden" / name;
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in.good()) << "no golden file " << path;
        std::ostringstream golden;
        golden << in.rdbuf();
        EXPECT_EQ(text, golden.str()) << "entity dump differs from " << path;
    }

    platform::testing::TempDir m_dir;
    AbortOnFatalShell m_shell;
    platform::ManualClock m_clock {1000};
    FakeRuleHost m_host;
    MainGameRule m_rule {m_host};
    FakeMJGameHost m_app;
    FakeConnectionApp m_connectionApp;
    SceneConnection m_connection {m_connectionApp};
    engine::testing::FakeHostWindow m_window;
    std::unique_ptr<SceneMainGame> m_pGame;
    std::unique_ptr<engine::GameHostDriver> m_pDriver;
};
