// The table's areas and every row place on both screens against the layout
// worked out independently in SceneLayoutTable.h, and the flower count that
// sizes the used flower area.
#include "SceneLayoutTable.h"
#include "SceneTestSupport.h"

namespace {

std::string Text(const engine::Rect &r)
{
    std::ostringstream out;
    out << r.nLeft << "," << r.nTop << "," << r.nRight << "," << r.nBottom;
    return out.str();
}

class LayoutTableTest : public SceneTest {
protected:
    SceneLayoutTable Table(const Screen &screen)
    {
        return SceneLayoutTable(screen.nWidth, screen.nHeight, screen.nHeight == kSmall.nHeight,
                                Game().SeatToChair(3));
    }
};

TEST_F(LayoutTableTest, AreasLieWhereTheLayoutPutsThemOnBothScreens)
{
    for (const Screen &screen : {kLarge, kSmall}) {
        SCOPED_TRACE(screen.pszName);
        TearDown();
        Start(screen);
        const SceneLayoutTable table = Table(screen);
        SceneMainGame &g = Game();
        EXPECT_EQ(Text(g.GetCentreRect()), Text(table.Centre()));
        EXPECT_EQ(Text(g.GetDiceRect()), Text(table.Dice()));
        for (int32_t s = 0; s < 4; ++s) {
            SCOPED_TRACE("seat " + std::to_string(s));
            EXPECT_EQ(Text(g.GetWallSideRect(s)), Text(table.WallSide(s))) << "wall side";
            EXPECT_EQ(Text(g.GetSeatRect(s)), Text(table.Seat(s))) << "hand area";
            EXPECT_EQ(Text(g.GetDiscardArea(s)), Text(table.Discards(s))) << "discard area";
            EXPECT_EQ(Text(g.GetFlowerArea(s)), Text(table.Flowers(s))) << "flower area";
            EXPECT_EQ(Text(g.GetCurrentTileRect(s)), Text(table.CurrentTile(s))) << "current tile";
        }
    }
    // The top seat's discards end the gap short of the top wall's right end.
    EXPECT_EQ(Game().GetDiscardArea(1).nRight, Game().GetWallSideRect(1).nRight - 2);
}

// A side wall ends where the row it meets begins: no wall tile of one side
// lies on a tile of another (the left wall's end stack lay on the top row).
TEST_F(LayoutTableTest, NoWallTileLiesOnAnotherSidesTile)
{
    for (const Screen &screen : {kLarge, kSmall}) {
        SCOPED_TRACE(screen.pszName);
        TearDown();
        Start(screen);
        SceneMainGame &g = Game();
        g.ResetScene();
        std::vector<std::pair<int32_t, engine::Rect>> tiles;
        for (int32_t i = 0; i < CMJGameBase::kWallTiles; ++i) {
            const MJTile &tile = *g.GetWallTile(i);
            tiles.push_back({tile.nPlace, g.GetWallTileRect(tile)});
        }
        int32_t nOverlaps = 0;
        for (size_t a = 0; a < tiles.size(); ++a)
            for (size_t b = a + 1; b < tiles.size(); ++b) {
                const engine::Rect &p = tiles[a].second, &q = tiles[b].second;
                // A side tile's cell is 23 wide in a column 22 deep: cells
                // that touch by one pixel lie side by side.
                const int32_t nWide = std::min(p.nRight, q.nRight) - std::max(p.nLeft, q.nLeft);
                const int32_t nHigh = std::min(p.nBottom, q.nBottom) - std::max(p.nTop, q.nTop);
                if (tiles[a].first != tiles[b].first && nWide > 1 && nHigh > 1 && nOverlaps++ == 0)
                    ADD_FAILURE() << "side " << tiles[a].first << " at " << Text(p) << " on side " << tiles[b].first
                                  << " at " << Text(q);
            }
        EXPECT_EQ(nOverlaps, 0);
    }
}

// Every place of every row, bound and shown: the wall, the hands and the
// flowers as a deal leaves them, then all 36 discards, all 8 flower places
// and the current tile of every seat (the binding pool does not hold both
// sets at once).
TEST_F(LayoutTableTest, EveryRowPlaceLiesWhereTheLayoutPutsIt)
{
    for (const Screen &screen : {kLarge, kSmall}) {
        SCOPED_TRACE(screen.pszName);
        TearDown();
        Start(screen);
        const SceneLayoutTable table = Table(screen);
        SceneMainGame &g = Game();
        PlayHand(TypicalHand());
        EXPECT_EQ(table.CheckScene(g), "") << "after the deal";

        g.ResetScene();
        g.SetWallUsed(0);
        for (int32_t s = 0; s < 4; ++s) {
            for (int32_t p = 0; p < CMJGameBase::kDiscardRowTiles; ++p)
                ASSERT_NE(g.AddDiscard(s, p), nullptr);
            for (int32_t p = 0; p < 8; ++p)
                g.AddFlower(s, 136 + p);
            MJTile &current = *g.GetCurrentTile(s);
            current.bUsed = 1;
            current.nFace = 9;
        }
        g.RefreshRows(100);
        for (int32_t s = 0; s < 4; ++s) {
            g.ShowCurrentTile(s);
            ASSERT_GT(g.GetDiscardTile(s, 35)->nObject, 0) << s;
            ASSERT_GT(g.GetFlowerTile(s, 7)->nObject, 0) << s;
            ASSERT_GT(g.GetCurrentTile(s)->nObject, 0) << s;
        }
        EXPECT_EQ(table.CheckScene(g), "") << "full discards, flowers and current tiles";
    }
}

// Only the first eight places of the flower row are laid out; a longer row
// (the server's restore list may hold 36) does not stretch the used area
// past them.
TEST_F(LayoutTableTest, FlowerCountTakesTheFirstEightPlacesOnly)
{
    Start(kLarge);
    SceneMainGame &g = Game();
    g.ResetScene();
    for (int32_t s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        for (int32_t p = 0; p < CMJGameBase::kFlowerRowTiles; ++p)
            g.GetFlowerTile(s, p)->bUsed = p % 3 == 0 ? 1 : 0;
        // Places 0, 3 and 6 among the first eight.
        EXPECT_EQ(g.CountFlowers(s), 3);
        for (int32_t p = 0; p < CMJGameBase::kFlowerRowTiles; ++p)
            g.GetFlowerTile(s, p)->bUsed = 1;
        EXPECT_EQ(g.CountFlowers(s), 8);
        EXPECT_EQ(Text(g.GetFlowerUsedArea(s)), Text(g.GetFlowerArea(s)));
    }
}

}  // namespace
