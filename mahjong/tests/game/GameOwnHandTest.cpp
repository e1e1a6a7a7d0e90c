#include "mahjong/rules/TileRules.h"
#include "mahjong/tests/game/GameTestSupport.h"

namespace {

constexpr int32_t kLiftSound = 29100;
// Own hand of 8 at positions 1-8, 42 apart from x = 42.
const std::vector<int32_t> kHand = {8, 7, 6, 5, 4, 3, 2, 1};

// Table pane point over position nPos of the own hand.
int32_t TileX(int32_t nPos)
{
    return GameTest::kOwnArea.nLeft + 42 * nPos + 20;
}
constexpr int32_t kTileY = GameTest::kOwnArea.nTop + 30;

class OwnHandTest : public GameTest {
protected:
    OwnHandTest() { SetHand(3, kHand); }

    size_t LiftSounds() const
    {
        return static_cast<size_t>(std::count_if(m_host.m_sounds.begin(), m_host.m_sounds.end(),
                                                 [](const auto &sound) { return sound.first == kLiftSound; }));
    }
    // Lifts position nPos and grabs it with the right button 10 px in.
    void Grab(int32_t nPos)
    {
        m_game.RaiseTile(3, nPos);
        ASSERT_EQ(m_game.OnTableRButtonDown(CMJGameBase::kMouseRButton, kOwnArea.nLeft + 42 * nPos + 10, kTileY), 2);
    }
};

TEST_F(OwnHandTest, SortPutsWildTilesLastInTheOrderMet)
{
    // 6-bamboo (faces 50 and 59) is wild for this test object; this game's
    // own flag word makes no tile wild.
    m_game.m_dwRuleFlags = TileRules::kFlagWildInUse;
    SetStateWord(CGameRule::kStateWildFace1, 50);
    ClearHands();
    SetHand(3, {0, 1, 59, 2, 3, 4, 50, 5, 6, 7, 8, 36, 37});
    CMJGameBase::HandRow &row = *m_game.GetHandRow(3);
    row[3].bRaised = 1;
    m_game.SortTiles(row, 1, 13);
    EXPECT_EQ(HandFaces(3, 1, 13), (std::vector<int32_t> {37, 36, 8, 7, 6, 5, 4, 3, 2, 1, 0, 59, 50}));
    EXPECT_EQ(row[3].bRaised, 1);  // flags stay with the positions

    // While table-state word 30 is set wild tiles sort by their own key.
    SetStateWord(30, 1);
    m_game.SortTiles(row, 1, 13);
    EXPECT_EQ(HandFaces(3, 1, 3), (std::vector<int32_t> {59, 50, 37}));

    m_game.SortTiles(row, 5, 32);  // past the row: refused
    m_game.SortTiles(row, -1, 3);
    EXPECT_EQ(HandFaces(3, 1, 3), (std::vector<int32_t> {59, 50, 37}));
}

TEST_F(OwnHandTest, SortTakesAnyNumberOfFacesWithOneKey)
{
    // An onlooker's own seat holds fourteen hidden faces, all of one key.
    ClearHands();
    SetHand(3, std::vector<int32_t>(14, kFaceHidden), 0);
    m_game.GetHandTile(3, 14)->nFace = 33;
    m_game.SortTiles(*m_game.GetHandRow(3), 0, 13);
    EXPECT_EQ(HandFaces(3, 0, 13), std::vector<int32_t>(14, kFaceHidden));
    EXPECT_EQ(m_game.GetHandTile(3, 14)->nFace, 33);

    // Five faces of one key mixed with others.
    ClearHands();
    SetHand(3, {200, 4, 200, 200, 40, 200, 200});
    m_game.SortTiles(*m_game.GetHandRow(3), 1, 7);
    EXPECT_EQ(HandFaces(3, 1, 7), (std::vector<int32_t> {40, 4, 200, 200, 200, 200, 200}));
}

TEST_F(OwnHandTest, FlowersFirstDisablesTheRest)
{
    m_game.GetHandTile(3, 2)->nFace = 136;
    m_game.GetHandTile(3, 5)->nFace = 143;
    m_game.GetHandTile(3, 1)->bRaised = 1;
    EXPECT_EQ(m_game.MarkFlowersFirst(), 2);
    for (int32_t nPos = 1; nPos <= 8; ++nPos) {
        const bool bFlower = nPos == 2 || nPos == 5;
        EXPECT_EQ(m_game.GetHandTile(3, nPos)->bDisabled, bFlower ? 0 : 1) << nPos;
    }
    EXPECT_EQ(m_game.GetHandTile(3, 1)->bRaised, 0);
    EXPECT_EQ(m_game.m_calls, (std::vector<std::string> {"hide operate bar"}));

    // Once the flowers are gone every tile may be chosen again.
    m_game.GetHandTile(3, 2)->nFace = 10;
    m_game.GetHandTile(3, 5)->nFace = 11;
    EXPECT_EQ(m_game.MarkFlowersFirst(), 0);
    EXPECT_EQ(m_game.GetHandTile(3, 1)->bDisabled, 0);
    EXPECT_EQ(m_game.m_calls.size(), 1u);
}

TEST_F(OwnHandTest, ChoicesEnableOnlyListedFaces)
{
    CMJGameBase::OperateRecord &chi = m_game.GetOperateRecord(CMJGameBase::kOperateChi);
    chi.nCount = 2;
    chi.nFaces[0] = 7;
    chi.nFaces[1] = 5;
    chi.nFaces[2] = 3;  // beyond the count
    m_game.EnableChiChoices();
    for (int32_t nPos = 1; nPos <= 8; ++nPos) {
        const int32_t nFace = m_game.GetHandTile(3, nPos)->nFace;
        EXPECT_EQ(m_game.GetHandTile(3, nPos)->bDisabled, nFace == 7 || nFace == 5 ? 0 : 1) << nPos;
    }
    // A count from a bad message is clamped to the list.
    CMJGameBase::OperateRecord &gang = m_game.GetOperateRecord(CMJGameBase::kOperateGang);
    gang.nCount = 1000;
    m_game.EnableGangChoices();
    EXPECT_EQ(m_game.GetHandTile(3, 1)->bDisabled, 1);
}

TEST_F(OwnHandTest, HitTestsSkipOrKeepDisabledTiles)
{
    m_game.GetHandTile(3, 3)->bDisabled = 1;
    EXPECT_EQ(m_game.HitTestOwnHand(TileX(2), kTileY), 2);
    EXPECT_EQ(m_game.HitTestOwnHand(TileX(3), kTileY), -1);
    EXPECT_EQ(m_game.OwnTileAt(42 * 3 + 5, 10), -1);
    EXPECT_EQ(m_game.DropPositionAt(42 * 3 + 5, 75), 3);  // the whole column counts
    EXPECT_EQ(m_game.HitTestOwnHand(TileX(2), kOwnArea.nTop - 1), -1);
    EXPECT_EQ(m_game.HitTestOwnHand(TileX(12), kTileY), -1);  // no tile there
}

TEST_F(OwnHandTest, MouseMoveLiftsAndLowersTiles)
{
    EXPECT_EQ(m_game.OnTableMouseMove(0, TileX(4), kTileY), 1);
    EXPECT_EQ(m_game.GetRaisedTile(3), 4);
    EXPECT_EQ(LiftSounds(), 1u);
    EXPECT_FALSE(m_view.m_invalidated.empty());
    EXPECT_EQ(m_view.m_invalidated.back(), kOwnArea);

    // Over the lifted tile: nothing changes, no sound.
    EXPECT_EQ(m_game.OnTableMouseMove(0, TileX(4), kTileY), 1);
    EXPECT_EQ(LiftSounds(), 1u);

    // Outside the hand the tile goes down.
    EXPECT_EQ(m_game.OnTableMouseMove(0, TileX(4), kOwnArea.nTop - 20), 0);
    EXPECT_EQ(m_game.GetRaisedTile(3), -1);
    EXPECT_EQ(LiftSounds(), 2u);
    m_game.OnTableMouseMove(0, TileX(4), kOwnArea.nTop - 20);
    EXPECT_EQ(LiftSounds(), 2u);

    // No lifting during a claim choice or for an onlooker.
    m_game.SetClockField(CMJGameBase::kFieldChi);
    EXPECT_EQ(m_game.OnTableMouseMove(0, TileX(2), kTileY), 0);
    m_game.SetClockField(CMJGameBase::kFieldNone);
    m_game.SetOnlooker(true);
    EXPECT_EQ(m_game.OnTableMouseMove(0, TileX(2), kTileY), 0);
    EXPECT_EQ(m_game.GetRaisedTile(3), -1);
}

TEST_F(OwnHandTest, RightDragMovesTheLiftedTile)
{
    // A tile that is not lifted cannot be grabbed.
    EXPECT_EQ(m_game.OnTableRButtonDown(CMJGameBase::kMouseRButton, TileX(2), kTileY), 0);
    EXPECT_EQ(m_game.GetOwnHandPointer().nDragSource, -1);

    Grab(2);  // face 7
    const int32_t nDropX = kOwnArea.nLeft + 42 * 6 + 10;
    EXPECT_EQ(m_game.OnTableMouseMove(CMJGameBase::kMouseRButton, nDropX, kTileY), 1);
    EXPECT_TRUE(m_view.m_bCaptured);
    EXPECT_EQ(m_game.GetHandTile(3, 2)->bDragged, 1);
    EXPECT_EQ(m_game.GetHandTile(3, 2)->nX, 42 * 6);

    EXPECT_EQ(m_game.OnTableRButtonUp(0, nDropX, kTileY), 0);
    EXPECT_FALSE(m_view.m_bCaptured);
    // Dropped over position 5 (the column left of the grab point): placed
    // just before it.
    EXPECT_EQ(HandFaces(3, 1, 8), (std::vector<int32_t> {8, 6, 5, 7, 4, 3, 2, 1}));
    EXPECT_EQ(m_game.GetHandTile(3, 2)->nX, 84);
    EXPECT_EQ(m_game.GetHandTile(3, 2)->bDragged, 0);
    EXPECT_EQ(m_game.GetOwnHandPointer().nDragSource, -1);

    // The next move over a tile does not lift it.
    m_game.OnTableMouseMove(0, TileX(6), kTileY);
    EXPECT_EQ(m_game.GetRaisedTile(3), -1);
    m_game.OnTableMouseMove(0, TileX(6), kTileY);
    EXPECT_EQ(m_game.GetRaisedTile(3), 6);
}

TEST_F(OwnHandTest, DropRules)
{
    struct Row {
        const char *name;
        int32_t nSource;
        int32_t nTarget;
        int32_t nDraggedX;  // where the tile was let go
        std::vector<int32_t> faces;  // positions 1-8 afterwards
    };
    const Row rows[] = {
        {"rightward", 2, 5, 0, {8, 6, 5, 7, 4, 3, 2, 1}},
        {"leftward", 6, 2, 0, {8, 3, 7, 6, 5, 4, 2, 1}},
        {"own place", 4, 4, 0, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"position 0 without a drawn tile", 4, 0, 0, {5, 8, 7, 6, 4, 3, 2, 1}},
        {"no column, right edge inside", 3, -1, 100, {8, 7, 5, 4, 3, 2, 1, 6}},
        {"no column, right edge past the hand", 3, -1, 42 * 8 + 1, {8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ClearHands();
        SetHand(3, kHand);
        Grab(row.nSource);
        m_game.GetHandTile(3, row.nSource)->nX = row.nDraggedX;
        m_game.DropDraggedTile(row.nTarget);
        EXPECT_EQ(HandFaces(3, 1, 8), row.faces);
        EXPECT_EQ(m_game.GetHandTile(3, row.nSource)->nX, 42 * row.nSource);
        EXPECT_EQ(m_game.GetRaisedTile(3), -1);
        EXPECT_EQ(m_game.GetOwnHandPointer().nDragSource, -1);
    }
}

TEST_F(OwnHandTest, LeftClickDiscardsOrPicksByClockField)
{
    m_game.GetClock().nPointTo = CMJGameBase::kPointToOwnSeat;
    SetHand(3, {136}, 0);
    // Normal play: only a lifted tile while holding the drawn tile.
    m_game.OnTableLButtonDown(0, TileX(3), kTileY);
    m_game.RaiseTile(3, 3);
    m_game.OnTableLButtonDown(0, TileX(3), kTileY);
    m_game.RaiseTile(3, 0);
    m_game.OnTableLButtonDown(0, TileX(0), kTileY);
    EXPECT_EQ(m_game.m_calls, (std::vector<std::string> {"discard 3", "flower 0"}));

    // Chi choice: the second lifted tile makes the claim.
    m_game.m_calls.clear();
    m_game.RaiseTile(3, 5);
    m_game.GetHandTile(3, 5)->bRaised = 0;
    m_game.SetClockField(CMJGameBase::kFieldChi);
    m_game.OnTableLButtonDown(0, TileX(1), kTileY);
    m_game.OnTableLButtonDown(0, TileX(2), kTileY);
    EXPECT_EQ(m_game.m_calls, (std::vector<std::string> {"chi"}));

    // Gang choice: a copy in a peng makes an added gang.
    m_game.m_calls.clear();
    m_game.RaiseTile(3, 5);
    m_game.GetHandTile(3, 5)->bRaised = 0;
    m_game.SetClockField(CMJGameBase::kFieldGang);
    m_game.OnTableLButtonDown(0, TileX(4), kTileY);  // face 5, no other copy
    m_game.OnTableLButtonDown(0, TileX(4), kTileY);  // lowered again
    MJTile &peng = *m_game.GetHandTile(3, 17);
    peng = MJTile {.nFace = 14, .bUsed = 1, .nMeldType = kMeldTypePeng};
    m_game.OnTableLButtonDown(0, TileX(4), kTileY);
    EXPECT_EQ(m_game.m_calls, (std::vector<std::string> {"concealed gang 5", "added gang 5"}));

    // Not the own turn: nothing.
    m_game.m_calls.clear();
    m_game.GetClock().nPointTo = 2;
    m_game.OnTableLButtonDown(0, TileX(6), kTileY);
    EXPECT_TRUE(m_game.m_calls.empty());
}

TEST_F(OwnHandTest, LeftClickOnTheFlippedTileShowsItForASecond)
{
    m_game.m_flippedRect = {20, 20, 60, 80};
    m_game.OnTableLButtonDown(0, 30, 30);
    EXPECT_TRUE(m_game.m_calls.empty());  // no flipped tile this hand

    SetStateWord(CGameRule::kStateFlippedFace, 12);
    m_game.OnTableLButtonDown(0, 30, 30);
    EXPECT_EQ(m_game.m_calls, (std::vector<std::string> {"show flipped"}));
    EXPECT_EQ(m_view.m_timers.at(CMJGameBase::kTimerFlippedTile), 1000u);
}

}  // namespace
