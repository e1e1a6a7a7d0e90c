// The pictures the table draws for a seat (plate text, ready icon, the
// banker's dice, the current tile) stay inside the table pane and off the
// tiles at the panes of the usual screens, with and without the skin's
// caption bar; and a new pane size places them again with the stake.
#include "SceneTestSupport.h"

#include "mahjong/TablePlacement.h"

namespace {

bool InsideBounds(const engine::Rect &r, const engine::Rect &bounds)
{
    return !r.IsEmpty() && r.nLeft >= bounds.nLeft && r.nTop >= bounds.nTop && r.nRight <= bounds.nRight &&
           r.nBottom <= bounds.nBottom;
}

bool MeetsRect(const engine::Rect &a, const engine::Rect &b)
{
    return !engine::IntersectRect(a, b).IsEmpty();
}

std::string RectText(const engine::Rect &r)
{
    return std::to_string(r.nLeft) + "," + std::to_string(r.nTop) + "," + std::to_string(r.nRight) + "," +
           std::to_string(r.nBottom);
}

// Where an entity is drawn: centred on its place.
engine::Rect EntityRect(const engine::GameEntity *pEntity)
{
    return engine::RectAround({pEntity->GetX(), pEntity->GetY()}, pEntity->GetWidth(), pEntity->GetHeight());
}

TEST(TablePlacement, MovesJustEnoughToLeaveTheEdgesAndTheObstacles)
{
    const engine::Rect bounds {0, 0, 400, 300};
    struct Case {
        const char *pszWhat;
        engine::Rect wanted;
        std::vector<engine::Rect> obstacles;
        engine::Rect placed;
    };
    const Case kCases[] = {
        {"inside and clear: kept", {100, 100, 140, 140}, {{0, 0, 50, 50}}, {100, 100, 140, 140}},
        {"over the left edge", {-10, 100, 30, 140}, {}, {2, 100, 42, 140}},
        {"over the bottom right corner", {380, 290, 420, 330}, {}, {358, 258, 398, 298}},
        {"in from the edge, onto an obstacle: past it the short way", {-10, 100, 30, 140}, {{0, 90, 20, 300}},
         {22, 100, 62, 140}},
        {"onto an obstacle: the nearest side", {100, 100, 140, 140}, {{90, 130, 200, 200}}, {100, 88, 140, 128}},
        {"an obstacle too close counts", {100, 100, 140, 140}, {{141, 0, 160, 300}}, {99, 100, 139, 140}},
        {"no clear place: only inside", {-5, 10, 35, 50}, {{0, 0, 400, 300}}, {2, 10, 42, 50}},
        {"larger than the bounds: kept", {-10, -10, 500, 20}, {}, {-10, -10, 500, 20}},
        {"empty: kept", {5, 5, 5, 5}, {}, {5, 5, 5, 5}},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(RectText(TablePlacement::PlaceClear(c.wanted, bounds, c.obstacles, 2)), RectText(c.placed))
            << c.pszWhat;
}

class SceneEdgesTest : public SceneTest {
protected:
    // The table pane of each screen the table is played on: 14/18 of the
    // width, the whole height or 24 less under the skin's caption bar.
    static constexpr Screen kPanes[] = {
        {"1024x768", 796, 768},   {"1024x768 under the bar", 796, 744},
        {"1280x1024", 995, 1024}, {"1280x1024 under the bar", 995, 1000},
        {"1920x1080", 1493, 1080}, {"1920x1080 under the bar", 1493, 1056},
    };

    void ShowBanker(int32_t nChair)
    {
        auto words = m_rule.GetTableStateStorage();
        words[CGameRule::kStateSilverStake] = 100;
        words[CGameRule::kStateDice] = 3;
        words[CGameRule::kStateDice + 1] = 5;
        words[CGameRule::kStateBankerChair] = nChair;
        Game().ShowCaptions();
    }
    // Runs check(game, its table's bounds, its tile areas) on the table
    // started at each pane in turn.
    template <typename F>
    void ForEachPane(F check)
    {
        for (const Screen &pane : kPanes) {
            SCOPED_TRACE(pane.pszName);
            TearDown();
            Start(pane);
            const engine::Rect bounds = Game().GetTableBounds();
            ASSERT_EQ(bounds, (engine::Rect {0, 0, pane.nWidth, pane.nHeight}));
            check(Game(), bounds, Game().GetTileAreas());
        }
    }
    std::array<engine::Rect, 2> DiceRects()
    {
        std::array<engine::Rect, 2> dice;
        for (size_t i = 0; i < dice.size(); ++i)
            dice[i] = EntityRect(Game().GetDealerDie(int(i)));
        return dice;
    }
};

TEST_F(SceneEdgesTest, SeatPicturesLieInsideThePaneAndOffTheTiles)
{
    ForEachPane([&](SceneMainGame &g, const engine::Rect &bounds, const std::vector<engine::Rect> &tiles) {
        const auto offTheTiles = [&](const engine::Rect &r) {
            return std::none_of(tiles.begin(), tiles.end(), [&](const engine::Rect &t) { return MeetsRect(r, t); });
        };
        for (int32_t nSeat = 0; nSeat < 4; ++nSeat) {
            SCOPED_TRACE(nSeat);
            EXPECT_TRUE(InsideBounds(g.GetCurrentTileRect(nSeat), bounds));
            // Names of two characters, as the stand-in's, and of twelve.
            for (int32_t nTextWidth : {32, 192}) {
                const engine::Rect text = g.GetPlateTextRect(nSeat, nTextWidth, 16);
                EXPECT_TRUE(InsideBounds(text, bounds)) << RectText(text);
                EXPECT_TRUE(offTheTiles(text)) << RectText(text);
            }
            const engine::Rect ready = EntityRect(g.GetReadyIcon(nSeat));
            EXPECT_TRUE(InsideBounds(ready, bounds)) << RectText(ready);
            EXPECT_TRUE(offTheTiles(ready)) << RectText(ready);
            // The seat as banker: its dice whole, on the cloth, beside each
            // other, and clear of its ready icon.
            ShowBanker(g.SeatToChair(nSeat));
            const std::array<engine::Rect, 2> dice = DiceRects();
            for (const engine::Rect &die : dice) {
                EXPECT_TRUE(InsideBounds(die, bounds)) << RectText(die);
                EXPECT_TRUE(offTheTiles(die)) << RectText(die);
                EXPECT_FALSE(MeetsRect(die, ready)) << RectText(die) << " under " << RectText(ready);
            }
            EXPECT_EQ(std::abs(dice[0].nLeft - dice[1].nLeft) + std::abs(dice[0].nTop - dice[1].nTop), 30);
        }
    });
}

// A winner's 胡 stays on its marker, where the ready icons would go, until
// the next deal; the ready icons the players show meanwhile keep off it as
// they keep off the tiles and the pane's edges.
TEST_F(SceneEdgesTest, ReadyIconsKeepOffAWinnersEffect)
{
    ForEachPane([&](SceneMainGame &g, const engine::Rect &bounds, const std::vector<engine::Rect> &tiles) {
        std::array<std::string, 4> before;
        for (int32_t nSeat = 0; nSeat < 4; ++nSeat)
            before[size_t(nSeat)] = RectText(EntityRect(g.GetReadyIcon(nSeat)));
        for (int32_t nWinner = 0; nWinner < 4; ++nWinner) {
            SCOPED_TRACE("winner " + std::to_string(nWinner));
            g.ResetScene();
            const uint32_t dwFirst = g.GetGameCore().NewEntityId();
            g.PlayWinEffect(nWinner);
            const engine::GameEntity *pHu = g.GetGameCore().GetEntity(dwFirst + 1);
            ASSERT_NE(pHu, nullptr);
            // Grown to its full size, it covers what the icons keep off.
            const int32_t nFullWidth = g.GetWinEffectRect(nWinner).nRight - g.GetWinEffectRect(nWinner).nLeft;
            for (int i = 0; i < 300 && pHu->GetWidth() < nFullWidth; ++i)
                Run(10);
            const engine::Rect hu = EntityRect(pHu);
            ASSERT_EQ(RectText(hu), RectText(g.GetWinEffectRect(nWinner)));
            for (int32_t nSeat = 0; nSeat < 4; ++nSeat) {
                const engine::Rect ready = EntityRect(g.GetReadyIcon(nSeat));
                EXPECT_FALSE(MeetsRect(ready, hu)) << "seat " << nSeat << ": " << RectText(ready) << " over "
                                                   << RectText(hu);
                EXPECT_TRUE(InsideBounds(ready, bounds)) << "seat " << nSeat << ": " << RectText(ready);
                for (const engine::Rect &tile : tiles)
                    EXPECT_FALSE(MeetsRect(ready, tile)) << "seat " << nSeat << ": " << RectText(ready);
            }
        }
        // The next deal clears the effect: the icons go back to their places.
        g.ResetScene();
        for (int32_t nSeat = 0; nSeat < 4; ++nSeat)
            EXPECT_EQ(RectText(EntityRect(g.GetReadyIcon(nSeat))), before[size_t(nSeat)]) << "seat " << nSeat;
    });
}

TEST_F(SceneEdgesTest, PlatesAtThePanesEdgeComeInJustEnough)
{
    Start(kPanes[2]);
    SceneMainGame &g = Game();
    m_app.m_captions = {"AB", "CD", "EF", "GH"};
    const engine::Rect left = g.GetSeatRect(0), top = g.GetSeatRect(1), right = g.GetSeatRect(2),
                       own = g.GetSeatRect(3);
    // 25 beyond the seat's outer edge puts the text's middle 4 from the
    // pane's edge: it comes in until the 16 deep text keeps 2 to spare.
    struct Case {
        int32_t nSeat;
        engine::EnginePoint at;
    };
    const Case kCases[] = {
        {0, {10, (left.nTop + left.nBottom) / 2}},
        {1, {(top.nLeft + top.nRight) / 2, 10}},
        {2, {995 - 10, (right.nTop + right.nBottom) / 2}},
        {3, {(own.nLeft + own.nRight) / 2, 1024 - 10}},
    };
    ASSERT_EQ(left.nLeft - 25, 4);
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.nSeat);
        g.ShowSeatText(c.nSeat);
        const engine::GameEntity *pPlate = g.GetSeatPlate(c.nSeat);
        EXPECT_EQ(pPlate->GetX(), c.at.x);
        EXPECT_EQ(pPlate->GetY(), c.at.y);
    }
}

TEST_F(SceneEdgesTest, ANewPaneSizePlacesTheStakeDiceIconsAndPlatesAgain)
{
    Start(kPanes[2]);
    SceneMainGame &g = Game();
    ShowBanker(0);
    const engine::GameEntity *pIcon = g.GetMoneyIcon();
    const engine::GameEntity *pDie = g.GetDealerDie(0);
    const engine::GameEntity *pLabel = g.GetMoneyLabel();
    const engine::GameEntity *pReady = g.GetReadyIcon(3);
    const engine::GameEntity *pPlate = g.GetSeatPlate(3);
    const engine::EnginePoint icon {pIcon->GetX(), pIcon->GetY()}, die {pDie->GetX(), pDie->GetY()},
        label {pLabel->GetX(), pLabel->GetY()}, ready {pReady->GetX(), pReady->GetY()},
        plate {pPlate->GetX(), pPlate->GetY()};
    // The splitter takes 100 from the table pane: everything centred on
    // it moves 50 to the left.
    m_host.m_nTableWidth = 895;
    m_pDriver->OnSize(895, 1024);
    EXPECT_EQ(pIcon->GetX(), icon.x - 50);
    EXPECT_EQ(pIcon->GetY(), icon.y);
    EXPECT_EQ(pLabel->GetX(), label.x - 50);
    EXPECT_EQ(pDie->GetX(), die.x - 50);
    EXPECT_EQ(pDie->GetY(), die.y);
    EXPECT_EQ(pReady->GetX(), ready.x - 50);
    EXPECT_EQ(pPlate->GetX(), plate.x - 50);
    EXPECT_TRUE(pIcon->IsShown());
    EXPECT_TRUE(pDie->IsShown());
}

}  // namespace
