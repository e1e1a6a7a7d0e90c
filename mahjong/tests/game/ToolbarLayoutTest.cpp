// The toolbar, the operate bar and the own hand on the screens players use:
// the rectangles the layout rules give (table pane 14/18 of the screen's
// width; the own hand area of fourteen 54 x 77 tiles above the button
// frame; the 51 x 25 toolbar buttons in the bottom right corner; the operate
// bar above the own hand, left of the right-hand seat) do not overlap, the
// game puts its objects there, and a click on each toolbar button reaches
// the game as that button's command.
#include "SceneTestSupport.h"

#include "engine/core/ButtonFrame.h"
#include "engine/core/GameControl.h"

namespace {

// This game's scene object that also notes every command it gets.
class CommandNotingGame : public SceneMainGame {
public:
    using SceneMainGame::SceneMainGame;
    uint32_t OnMessage(const engine::EngineMessage &message) override
    {
        m_messages.push_back(message.dwCommand);
        return SceneMainGame::OnMessage(message);
    }
    std::vector<uint32_t> m_messages;
};

struct Box {
    int32_t nLeft, nTop, nRight, nBottom;

    // The engine's rounding: an odd size leaves the extra pixel right and
    // below the centre's.
    static Box AtCentre(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        return {x - (w + 1) / 2, y - (h + 1) / 2, x - (w + 1) / 2 + w, y - (h + 1) / 2 + h};
    }
    static Box Of(const engine::GameEntity &e) { return AtCentre(e.GetX(), e.GetY(), e.GetWidth(), e.GetHeight()); }
    bool Meets(const Box &o) const { return nLeft < o.nRight && o.nLeft < nRight && nTop < o.nBottom && o.nTop < nBottom; }
    bool Holds(const Box &o) const
    {
        return o.nLeft >= nLeft && o.nRight <= nRight && o.nTop >= nTop && o.nBottom <= nBottom;
    }
};

std::ostream &operator<<(std::ostream &out, const Box &b)
{
    return out << "(" << b.nLeft << "," << b.nTop << ")-(" << b.nRight << "," << b.nBottom << ")";
}

struct Tool {
    const char *pszName;
    CMJGame::SceneButton eButton;
    uint32_t dwCommand;
    int32_t nFromRight;
};
const Tool kTools[] = {{"auto-play", CMJGame::kBtnAutoPlay, 210033, 204},
                       {"music", CMJGame::kBtnMusic, 210030, 153},
                       {"skin", CMJGame::kBtnSkin, 210031, 102},
                       {"sort", CMJGame::kBtnSort, 210032, 51},
                       {"screenshot", CMJGame::kBtnScreenshot, 210037, 0}};

constexpr int32_t kToolWidth = 51, kToolHeight = 25;
constexpr int32_t kOwnTiles = 14, kTileWidth = 54, kTileHeight = 77;
constexpr int32_t kSideSeatDepth = 23 + 26;

class ToolbarLayoutTest : public SceneTest {
protected:
    // The table pane of a maximised window on a screen of that size.
    void StartOnScreen(int32_t nScreenWidth, int32_t nScreenHeight)
    {
        const int32_t w = nScreenWidth * 14 / 18, h = nScreenHeight;
        m_host.m_nTableWidth = w;
        m_host.m_nTableHeight = h;
        m_host.m_nScreenWidth = nScreenWidth;
        m_host.m_nScreenHeight = nScreenHeight;
        engine::SetExeDir(MJ_ASSET_DIR);
        engine::SetEngineShell(&m_shell);
        engine::SetEngineClock(&m_clock);
        engine::ResetLastEngineTime();
        m_app.m_strIni = m_dir.GetPath() + "game.ini";
        m_app.m_strProgramDir = m_dir.GetPath();
        m_app.m_pConnection = &m_connection;
        m_pGame = std::make_unique<CommandNotingGame>(m_host, &m_rule, &m_app);
        m_pDriver = std::make_unique<engine::GameHostDriver>(m_window);
        ASSERT_TRUE(m_pDriver->AttachEngine(m_pGame.get()));
        m_pDriver->OnInitialUpdate(w, h);
        m_pDriver->StartEngine(w, h);
        ASSERT_EQ(Game().GetWorldHeight(), Game().GetScreenHeight());
    }
    CommandNotingGame &Noting() { return static_cast<CommandNotingGame &>(Game()); }

    // A press and release of the left button at a point of the pane, with
    // the pointer brought there first, as a player's click comes.
    void ClickAt(int32_t x, int32_t y)
    {
        m_pDriver->OnMouseMove(0, x, y);
        Run(100);
        m_pDriver->OnLButtonDown(0, x, y);
        Run(30);
        m_pDriver->OnLButtonUp(0, x, y);
        Run(100);
    }
};

TEST_F(ToolbarLayoutTest, ToolbarOperateBarAndOwnHandKeepApartAndEveryToolActs)
{
    const std::pair<int32_t, int32_t> kScreens[] = {{1024, 768}, {1280, 1024}, {1920, 1080}};
    for (const auto &[nScreenWidth, nScreenHeight] : kScreens) {
        SCOPED_TRACE(std::to_string(nScreenWidth) + "x" + std::to_string(nScreenHeight));
        ASSERT_NO_FATAL_FAILURE(StartOnScreen(nScreenWidth, nScreenHeight));
        const int32_t w = nScreenWidth * 14 / 18, h = nScreenHeight;
        // The button frame the seat areas keep clear of: the toolbar's.
        const int32_t f = kToolHeight;

        // What the rules give.
        const int32_t nOwnLength = kOwnTiles * kTileWidth + 12, nOwnDepth = kTileHeight + 10;
        const Box own {w / 2 - nOwnLength / 2, h - f - 4 - nOwnDepth, w / 2 - nOwnLength / 2 + nOwnLength, h - f - 4};
        std::vector<Box> tools;
        for (const Tool &tool : kTools)
            tools.push_back(Box::AtCentre(w - 25 - tool.nFromRight, h - 12, kToolWidth, kToolHeight));
        const engine::GameEntity &bar = *Game().GetOperateBar()->GetFrameEntity();
        const Box operate = Box::AtCentre(w - bar.GetWidth() / 2 - kSideSeatDepth - 20, h - (h - own.nTop) - 20 - 10,
                                          bar.GetWidth(), bar.GetHeight());
        for (size_t i = 0; i < tools.size(); ++i) {
            EXPECT_FALSE(tools[i].Meets(own)) << kTools[i].pszName << " " << tools[i] << " over the own hand " << own;
            EXPECT_FALSE(tools[i].Meets(operate)) << kTools[i].pszName << " over the operate bar";
            EXPECT_TRUE((Box {0, 0, w, h}).Holds(tools[i])) << kTools[i].pszName << " off the table";
        }
        EXPECT_FALSE(operate.Meets(own)) << "operate bar " << operate << " over the own hand " << own;

        // Where the game puts them: the own hand's tiles after a deal, the
        // toolbar buttons and the operate bar.
        ASSERT_NO_FATAL_FAILURE(PlayHand(TypicalHand()));
        // The scene's end of the deal leaves out the first turn, which
        // brings the toolbar.
        Game().BeginFirstTurn();
        Run(100);
        const engine::Rect area = Game().GetSeatRect(CMJGameBase::kOwnSeat);
        EXPECT_EQ(area.nBottom, own.nBottom);
        EXPECT_EQ(area.nLeft, own.nLeft);
        int nOwnTiles = 0;
        for (size_t i = 1; i < CMJGame::kBindingCount; ++i) {
            const CMJGame::EntityBinding &binding = Game().GetBinding(i);
            const bool bOwnHand = (binding.words[0] == kRowHandShown || binding.words[0] == kRowHandHidden) &&
                                  binding.words[2] == CMJGameBase::kOwnSeat;
            if (!bOwnHand || binding.pEntity == nullptr || binding.pEntity->IsShown() == 0)
                continue;
            ++nOwnTiles;
            const Box tile = Box::Of(*binding.pEntity);
            EXPECT_TRUE(own.Holds(tile)) << "own tile " << tile << " outside " << own;
            for (size_t t = 0; t < tools.size(); ++t)
                EXPECT_FALSE(tile.Meets(tools[t])) << "own tile " << tile << " under " << kTools[t].pszName;
        }
        EXPECT_EQ(nOwnTiles, 14);
        for (size_t i = 0; i < tools.size(); ++i) {
            const engine::GameEntity &button = *Game().GetSceneButton(kTools[i].eButton)->GetEntity();
            EXPECT_EQ(Box::Of(button).nLeft, tools[i].nLeft) << kTools[i].pszName;
            EXPECT_EQ(Box::Of(button).nTop, tools[i].nTop) << kTools[i].pszName;
            EXPECT_EQ(button.GetWidth(), kToolWidth) << kTools[i].pszName;
            EXPECT_EQ(button.GetHeight(), kToolHeight) << kTools[i].pszName;
        }
        EXPECT_EQ(Box::Of(bar).nTop, operate.nTop);
        EXPECT_LE(Box::Of(bar).nRight, operate.nRight);

        // A click on each button is that button's command.
        for (const Tool &tool : kTools) {
            SCOPED_TRACE(tool.pszName);
            Noting().m_messages.clear();
            ClickAt(w - 25 - tool.nFromRight, h - 12);
            const auto &seen = Noting().m_messages;
            EXPECT_NE(std::find(seen.begin(), seen.end(), tool.dwCommand), seen.end());
        }
        TearDown();
    }
}

// A window made lower or higher than the screen it started on: the operate
// bar stays just above the own hand, as far from it as at the start, and
// the bar a button brings back stands there too.
TEST_F(ToolbarLayoutTest, OperateBarFollowsTheOwnHandWhenThePaneIsResized)
{
    ASSERT_NO_FATAL_FAILURE(StartOnScreen(1920, 1080));
    ASSERT_NO_FATAL_FAILURE(PlayHand(TypicalHand()));
    Game().BeginFirstTurn();
    Run(100);
    const engine::GameEntity &bar = *Game().GetOperateBar()->GetFrameEntity();
    const auto gapAboveHand = [&] { return Game().GetSeatRect(CMJGameBase::kOwnSeat).nTop - Box::Of(bar).nBottom; };
    const int32_t nGap = gapAboveHand();
    ASSERT_GE(nGap, 0);
    ASSERT_LE(nGap, 30);
    const std::pair<int32_t, int32_t> kPanes[] = {{1400, 900}, {1100, 800}, {1200, 700}, {1493, 1080}, {1000, 620}};
    for (const auto &[w, h] : kPanes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        m_host.m_nTableWidth = w;
        m_host.m_nTableHeight = h;
        m_pDriver->OnSize(w, h);
        Run(100);
        ASSERT_EQ(Game().GetScreenHeight(), h);
        EXPECT_EQ(gapAboveHand(), nGap) << "bar " << Box::Of(bar);
        EXPECT_LE(Box::Of(bar).nRight, w);
        Game().ShowPlayPanels(false);
        Game().SetOperateButton(CMJGame::kOperatePeng, 1);
        Run(100);
        EXPECT_EQ(gapAboveHand(), nGap) << "bar brought back at " << Box::Of(bar);
    }
}

}  // namespace
