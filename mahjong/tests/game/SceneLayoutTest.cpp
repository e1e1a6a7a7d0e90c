// The table layout's areas and row places on both screens, the strip and
// cell each kind of record shows, and records that must not reach a strip.
#include "SceneTestSupport.h"

namespace {

// Moves a rectangle to the origin so that tests can compare extents whatever its position. In the
// result nRight is the width and nBottom the height, which is why some checks read only one of
// them.
engine::Rect Size(const engine::Rect &r)
{
    return {0, 0, r.nRight - r.nLeft, r.nBottom - r.nTop};
}

TEST_F(SceneTest, AreasOnTheLargeScreen)
{
    Start(kLarge);
    SceneMainGame &g = Game();
    // The seats keep 4 clear of the 25 high toolbar and system bar.
    const engine::Rect own = g.GetSeatRect(3);
    // The width is fourteen 54 wide tiles plus 12, so 756 + 12 = 768. The height is the 77 high
    // tile plus the 10 by which a raised tile stands above the normal line.
    EXPECT_EQ(Size(own), (engine::Rect {0, 0, 768, 87}));
    EXPECT_EQ(own.nBottom, 768 - 25 - 4);
    const engine::Rect top = g.GetSeatRect(1);
    EXPECT_EQ(Size(top), (engine::Rect {0, 0, 426, 49}));
    EXPECT_EQ(top.nTop, 25 + 4);
    EXPECT_EQ(g.GetSeatRect(0).nLeft, 25 + 4);
    // The block is 212 by 120 and centred across the screen at 512. Its top is 384 - 60 - 30 =
    // 294, so it sits 30 above the middle.
    EXPECT_EQ(g.GetCentreRect(), (engine::Rect {406, 294, 618, 414}));
    EXPECT_EQ(g.GetDiceRect(), (engine::Rect {406, 305, 618, 404}));
    // The clock is 65 square and starts 10 inside the centre block. The info area starts 10 after
    // the clock, at 481 + 10 = 491, and runs to the block's right edge.
    EXPECT_EQ(g.GetClockRect(), (engine::Rect {416, 321, 481, 386}));
    EXPECT_EQ(g.GetInfoRect(), (engine::Rect {491, 294, 618, 414}));
    // Seventeen stacks a side.
    EXPECT_EQ(Size(g.GetWallSideRect(1)).nRight, 289);
    // Stacks are 17 apart, so seventeen of them take 17 * 17 = 289.
    EXPECT_EQ(Size(g.GetWallSideRect(3)), (engine::Rect {0, 0, 289, 36}));
    EXPECT_EQ(g.GetWallSideRect(0).nRight, g.GetCentreRect().nLeft);
    EXPECT_EQ(Size(g.GetDiscardArea(0)), (engine::Rect {0, 0, 66, 221}));
    // Ten tiles of 26 make a line of 260. The second line starts 25 lower and its cell is 36 high,
    // which gives 61.
    EXPECT_EQ(Size(g.GetDiscardArea(1)), (engine::Rect {0, 0, 260, 61}));
    EXPECT_EQ(g.GetDiscardArea(3).nTop, g.GetWallSideRect(3).nBottom + 10);
    EXPECT_EQ(g.GetCurrentTileRect(3).nBottom, own.nTop - 24);
    // With the hand area's top at 739 - 87 = 652 and 77 / 2 cut to 38, the normal line is at 700
    // and the raised line at 690.
    EXPECT_EQ(g.GetNormalLineY(), own.nTop + 10 + 77 / 2);
    EXPECT_EQ(g.GetRaisedLineY(), g.GetNormalLineY() - 10);
    // Seat 7 does not exist; a seat outside the table has length 0.
    EXPECT_EQ(g.GetSeatAreaLength(7), 0);
}

TEST_F(SceneTest, AreasOnTheSmallScreen)
{
    Start(kSmall);
    SceneMainGame &g = Game();
    // The same fourteen tiles plus 12 as on the large screen, but with 42 wide tiles: 588 + 12 =
    // 600.
    EXPECT_EQ(Size(g.GetSeatRect(3)), (engine::Rect {0, 0, 14 * 42 + 12, 70}));
    EXPECT_EQ(g.GetSeatRect(3).nBottom, 600 - 10);
    EXPECT_EQ(g.GetSeatRect(0).nLeft, 10);
    // The block is still 120 high, but here it sits only 10 above the middle of the screen, so its
    // top is at 230.
    EXPECT_EQ(g.GetCentreRect().nTop, 300 - 60 - 10);
    EXPECT_EQ(g.GetDiscardArea(3).nTop, g.GetWallSideRect(3).nBottom + 2);
    // The flower lines begin at the neighbouring discard areas.
    EXPECT_EQ(g.GetFlowerArea(0).nTop, g.GetDiscardArea(1).nTop);
    EXPECT_EQ(g.GetFlowerArea(3).nLeft, g.GetDiscardArea(0).nLeft);
}

// Checks the places and depths that a scene reset gives the records before anything is shown.
// Coordinates are relative to the area of the record's row, not to the screen.
TEST_F(SceneTest, RowInitialisationsPlaceTheRecords)
{
    Start(kLarge);
    SceneMainGame &g = Game();
    g.ResetScene();
    struct Case {
        const char *pszName;
        MJTile *pTile;
        int32_t x, y, nDepth;
    };
    // Own discards start at the left and those of the top seat at the right, hence 26 * 9 for its
    // first. Place 10 has depth 110, but place 20 jumps to 200 to cover the lines below it. The
    // own hand runs leftwards from position 0, so position 13 lands at x = 0 with depth 2800 - 13.
    // A wall side takes 34 records, upper tile before lower: 2 * 34 + 3 is the lower tile of the
    // top wall's stack 1.
    const Case kCases[] = {
        {"own discard 1", g.GetDiscardTile(3, 0), 0, 0, 100},
        {"own discard 11, below the first", g.GetDiscardTile(3, 10), 0, 25, 110},
        {"own discard 21, over the first two lines", g.GetDiscardTile(3, 20), 13, 8, 200},
        {"own discard 36", g.GetDiscardTile(3, 35), 26 * 6 + 26, 0, 300},
        {"left discard 21", g.GetDiscardTile(0, 20), 16, 6, 200},
        {"top discard 1", g.GetDiscardTile(1, 0), 26 * 9, 25, 100},
        {"own drawn tile at the right end", g.GetHandTile(3, 0), 768 - 12 - 54, 10, 2800},
        {"own position 13", g.GetHandTile(3, 13), 768 - 12 - 54 * 14, 10, 2787},
        {"left hand position 0, lowest", g.GetHandTile(0, 0), 0, 426 - 12 - 26 - 23, 2400},
        {"right hand position 2", g.GetHandTile(2, 2), 49 - 19, 26 * 2 + 12, 2402},
        {"flower of the top seat", g.GetFlowerTile(1, 0), 26 * 7, 0, 1000},
        {"left wall upper stack 0", g.GetWallTile(34), 0, 241 - 33, 1400 - 34},
        {"left wall lower stack 0", g.GetWallTile(35), 0, 241 - 33 + 9, 1200 - 34},
        {"own wall stack 0", g.GetWallTile(0), 289 - 17, 0, 1600},
        {"top wall lower stack 1", g.GetWallTile(2 * 34 + 3), 17, 10, 1000},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_NE(c.pTile, nullptr);
        EXPECT_EQ(c.pTile->nX, c.x);
        EXPECT_EQ(c.pTile->nY, c.y);
        EXPECT_EQ(c.pTile->nDepth, c.nDepth);
    }
    // Another seat's hand starts as hidden faces with standing backs, while the own hand starts
    // face up.
    EXPECT_EQ(g.GetHandTile(1, 5)->nFace, kFaceHidden);
    EXPECT_EQ(g.GetHandTile(1, 5)->nShow, kShowBackStanding);
    EXPECT_EQ(g.GetHandTile(3, 5)->nShow, kShowFace);
    EXPECT_EQ(g.GetCurrentTile(2)->nPlace, 2);
    EXPECT_EQ(g.GetCurrentTile(2)->nDepth, 3000);
    // The used flower area keeps the end where the line starts.
    g.GetFlowerTile(1, 0)->bUsed = 1;
    // The flags are set straight on the records, so the count and the used area must follow bUsed
    // without a new layout.
    g.GetFlowerTile(1, 1)->bUsed = 1;
    EXPECT_EQ(g.CountFlowers(1), 2);
    EXPECT_EQ(g.GetFlowerUsedArea(1).nRight, g.GetFlowerArea(1).nRight);
    EXPECT_EQ(Size(g.GetFlowerUsedArea(1)).nRight, 2 * 26);
    // No flower was set for the left seat, yet its used area keeps a height of 11 and is not
    // empty.
    EXPECT_EQ(Size(g.GetFlowerUsedArea(0)).nBottom, 11);
    // The 37th discard finds no place.
    for (int i = 0; i < 36; ++i)
        ASSERT_NE(g.AddDiscard(1, 5), nullptr);
    EXPECT_EQ(g.AddDiscard(1, 5), nullptr);
}

// Asks for cells with records built on the spot, so the choice of strip and column is tested
// without binding or showing anything.
TEST_F(SceneTest, RecordsShowTheCellOfTheirRowSeatAndLie)
{
    Start(kLarge);
    SceneMainGame &g = Game();
    // Fields not passed in stay zero, because the record is value-initialised.
    const auto tile = [](int32_t nFace, int32_t nShow, int32_t nDirection, int32_t nPlace, int32_t bBack = 0) {
        MJTile t {};
        t.nFace = nFace;
        t.nShow = nShow;
        t.nDirection = nDirection;
        t.nPlace = nPlace;
        t.bBack = bBack;
        return t;
    };
    struct Case {
        const char *pszName;
        int32_t nKind, nSeat;
        MJTile t;
        size_t nImage;
        int32_t nSourceX, w, h;
    };
    // The expected source is column times column step. Ordinary faces repeat every nine within a
    // block of 36: face 20 is 2 * 9 + 2, column 2, and face 40 is 36 + 4, column 9 + 4 = 13. The
    // step need not equal the cell width: the small side strip steps 22 for a 23 wide cell, the
    // own wall strip 17 for a 16 wide one. The last two cases differ only in bBack, which changes
    // the strip but not the column.
    const Case kCases[] = {
        {"own standing hidden face", kRowHandShown, 3, tile(200, 1, 1, 3), kImgLarge, 46 * 54, 54, 77},
        {"own standing white dragon", kRowHandShown, 3, tile(114, 1, 1, 3), kImgLarge, 33 * 54, 54, 77},
        {"own standing chrysanthemum", kRowHandShown, 3, tile(143, 1, 1, 3), kImgLarge, 41 * 54, 54, 77},
        {"own standing face 147", kRowHandShown, 3, tile(147, 1, 1, 3), kImgLarge, 45 * 54, 54, 77},
        {"left standing back", kRowHandShown, 0, tile(200, 2, 2, 0), kImgSide0, 0, 19, 49},
        {"top standing back", kRowHandShown, 1, tile(200, 2, 3, 1), kImgSide0 + 1, 0, 26, 37},
        {"top standing face lies as seat 1", kRowHandShown, 1, tile(20, 1, 3, 1), kImgMiddle0 + 1, 2 * 26, 26, 36},
        {"own meld lies as seat 3", kRowHandHidden, 3, tile(20, 1, 1, 3), kImgMiddle0 + 3, 2 * 26, 26, 36},
        {"left meld back", kRowHandHidden, 0, tile(20, 0, 2, 0), kImgBack0, 0, 33, 32},
        {"top discard face", kRowDiscard, 1, tile(40, 1, 0, 1), kImgMiddle0 + 1, 13 * 26, 26, 36},
        {"right discard back", kRowDiscard, 2, tile(40, 0, 0, 2), kImgBack0, 0, 33, 32},
        {"left wall back", kRowWall, 0, tile(0, 0, 0, 0), kImgSmallBack0, 0, 23, 22},
        {"left wall face", kRowWall, 0, tile(5, 1, 0, 0), kImgSmall0, 5 * 22, 23, 22},
        {"own wall face", kRowWall, 3, tile(5, 1, 0, 3), kImgSmall0 + 1, 5 * 17, 16, 27},
        {"current tile", kRowCurrent, 2, tile(10, 1, 0, 2), kImgLarge, 1 * 54, 54, 77},
        {"current tile won", kRowCurrent, 2, tile(10, 1, 0, 2, 1), kImgHu, 1 * 54, 54, 77},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        const CMJGame::TileCell cell = g.GetTileCell(c.nKind, c.nSeat, c.t);
        EXPECT_EQ(cell.dwImageId, g.GetImageId(c.nImage));
        EXPECT_EQ(cell.nSourceX, c.nSourceX);
        EXPECT_EQ(cell.nWidth, c.w);
        EXPECT_EQ(cell.nHeight, c.h);
    }
}

TEST_F(SceneTest, ShownRecordSitsInItsAreaWithItsDepth)
{
    Start(kLarge);
    SceneMainGame &g = Game();
    g.ResetScene();
    MJTile &discard = *g.AddDiscard(3, 40);
    g.ShowDiscards(3);
    // An nObject of 0 means unbound, so the test must stop here before using it as a binding
    // index.
    ASSERT_GT(discard.nObject, 0);
    const engine::GameEntity *pEntity = g.GetBinding(static_cast<size_t>(discard.nObject)).pEntity;
    const engine::Rect area = g.GetDiscardArea(3);
    // Centre = area corner + place + half the cell + 1.
    EXPECT_EQ(pEntity->GetX(), area.nLeft + 0 + 26 / 2 + 1);
    EXPECT_EQ(pEntity->GetY(), area.nTop + 0 + 36 / 2 + 1);
    EXPECT_EQ(pEntity->GetDepth(), 100);
    EXPECT_TRUE(pEntity->IsShown());
    // Bound once: a second layout binds nothing more.
    const int32_t nObject = discard.nObject;
    g.ShowDiscards(3);
    EXPECT_EQ(discard.nObject, nObject);
}

// Unbinding every tile (as a layout change does) leaves no record pointing
// at a freed entry: the next layout shows the rows again.
TEST_F(SceneTest, UnboundRowsAreShownAgainByTheNextLayout)
{
    Start(kLarge);
    SceneMainGame &g = Game();
    g.ResetScene();
    g.AddDiscard(1, 7);
    g.RefreshRows(100);
    ASSERT_GT(g.GetDiscardTile(1, 0)->nObject, 0);
    g.UnbindAllTiles();
    EXPECT_EQ(g.GetDiscardTile(1, 0)->nObject, 0);
    // The wall is checked too, since unbinding must clear the records of every row and not just
    // the discards.
    EXPECT_EQ(g.GetWallTile(0)->nObject, 0);
    g.RefreshRows(100);
    const MJTile &discard = *g.GetDiscardTile(1, 0);
    ASSERT_GT(discard.nObject, 0);
    EXPECT_TRUE(g.GetBinding(static_cast<size_t>(discard.nObject)).pEntity->IsShown());
}

// A face below zero from the server names no cell: the record is left
// unshown, the rest of the row is shown.
TEST_F(SceneTest, NegativeFacesAreNotShown)
{
    Start(kLarge);
    SceneMainGame &g = Game();
    g.ResetScene();
    g.AddDiscard(2, 3);
    g.AddDiscard(2, 4);
    // The face is overwritten after the discard is added, so it is the layout that has to turn it
    // down.
    g.GetDiscardTile(2, 0)->nFace = -7;
    g.ShowDiscards(2);
    EXPECT_EQ(g.GetDiscardTile(2, 0)->nObject, 0);
    EXPECT_GT(g.GetDiscardTile(2, 1)->nObject, 0);
}

TEST_F(SceneTest, OwnHandDimsDisabledTilesAndTakesControls)
{
    Start(kLarge);
    SceneMainGame &g = Game();
    g.ResetScene();
    // Fills positions 1 to 13 and leaves position 0, the place of the drawn tile, alone. Odd
    // positions are disabled, so dimmed and plain tiles alternate.
    for (int32_t nPos = 1; nPos <= 13; ++nPos) {
        MJTile &t = *g.GetHandTile(3, nPos);
        t.bUsed = 1;
        t.nFace = nPos;
        t.bDisabled = nPos % 2;
    }
    g.RebuildHands(3);
    for (int32_t nPos = 1; nPos <= 13; ++nPos) {
        const MJTile &t = *g.GetHandTile(3, nPos);
        ASSERT_GT(t.nObject, 0) << nPos;
        const CMJGame::EntityBinding &b = g.GetBinding(static_cast<size_t>(t.nObject));
        // A disabled tile is drawn at 0.6 opacity. It still gets a control, as the next check
        // covers every position.
        EXPECT_DOUBLE_EQ(b.pEntity->GetAlpha(), nPos % 2 != 0 ? 0.6 : 1.0) << nPos;
        EXPECT_GT(b.words[8], 0) << "a tile control for position " << nPos;
    }
    // The scene reset frees every entity and control.
    g.ResetScene();
    // Starts at 1 because index 0 stands for no binding in nObject. The controls below have no
    // such reserved entry and are checked from 0.
    for (size_t i = 1; i < CMJGame::kBindingCount; ++i)
        ASSERT_EQ(g.GetBinding(i).words[0], 0) << i;
    for (size_t i = 0; i < CMJGame::kTileControlCount; ++i)
        EXPECT_EQ(g.GetTileControl(i)->GetEntityId(), 0u) << i;
}

// A standing tile of another seat that is neither face nor back stops that
// seat's rebuild there.
TEST_F(SceneTest, BadStandingTileEndsTheSeatsRebuild)
{
    Start(kLarge);
    SceneMainGame &g = Game();
    g.ResetScene();
    for (int32_t nPos = 1; nPos <= 13; ++nPos)
        g.GetHandTile(1, nPos)->bUsed = 1;
    g.GetHandTile(1, 4)->nShow = kShowBackLying;
    g.RebuildHands(1);
    // Positions 1 to 3 are bound before the bad tile is met. Positions 5 to 13 are valid but stay
    // unbound, which shows that the rebuild stops rather than skips, unlike a discard row with a
    // negative face.
    for (int32_t nPos = 1; nPos <= 13; ++nPos)
        EXPECT_EQ(g.GetHandTile(1, nPos)->nObject > 0, nPos < 4) << nPos;
}

}  // namespace
