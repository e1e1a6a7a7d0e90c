// The own and the other seats' hands on the engine table: meld places,
// reveals and the winning tile, drag-reorder of the own hand, the face
// list from the server, and the win effect.
#include "SceneTestSupport.h"

namespace {

// Lays out the body the meld methods take: 64 bytes, all zero but for four byte integers at
// offsets 12 to 32, with the same chair at both 12 and 16. That number is a chair and not a
// relative seat, which is why the callers go through SeatToChair. nFace4 stays 0 for melds of
// three tiles.
std::vector<uint8_t> MeldBody(int32_t nChair, int32_t nClaimed, int32_t nFace2, int32_t nFace3, int32_t nFace4 = 0)
{
    std::vector<uint8_t> body(64, 0);
    // The body is a byte vector, so the integers are copied in rather than written through a cast
    // pointer, which could break the alignment and aliasing rules. An offset must leave four bytes
    // before the end.
    const auto put = [&body](size_t nOffset, int32_t nValue) { std::memcpy(&body[nOffset], &nValue, 4); };
    put(12, nChair);
    put(16, nChair);
    put(20, nClaimed);
    put(24, nFace2);
    put(28, nFace3);
    put(32, nFace4);
    return body;
}

// Fixture for tests that write the hand rows directly and then read the tiles' places and faces
// back. Relative seat 3 is the own hand, and SetOwnHand and Faces work on that seat only.
class HandTest : public SceneTest {
protected:
    void SetUp() override
    {
        // The coordinates expected below belong to the large layout, where the own area is 14 x 54
        // + 12 = 768 long; another screen size would need other numbers.
        Start(kLarge);
        Game().ResetScene();
    }
    // Concealed faces at positions 1.. of the own hand.
    void SetOwnHand(const std::vector<int32_t> &faces)
    {
        // Index 0 goes to position 1 because position 0 is kept for the drawn or winning tile.
        // Positions beyond the list keep what they held. Only the row is written, so a test that
        // looks at the picture calls RebuildHands afterwards.
        for (size_t i = 0; i < faces.size(); ++i) {
            MJTile &t = *Game().GetHandTile(3, static_cast<int32_t>(i) + 1);
            t.nFace = faces[i];
            t.bUsed = 1;
            t.bInHand = 1;
        }
    }
    std::vector<int32_t> Faces(int32_t nFirst, int32_t nLast)
    {
        std::vector<int32_t> faces;
        for (int32_t nPos = nFirst; nPos <= nLast; ++nPos)
            faces.push_back(Game().GetHandTile(3, nPos)->nFace);
        return faces;
    }
    std::pair<int32_t, int32_t> At(int32_t nSeat, int32_t nPos)
    {
        const MJTile &t = *Game().GetHandTile(nSeat, nPos);
        return {t.nX, t.nY};
    }
    using XY = std::pair<int32_t, int32_t>;
};

TEST_F(HandTest, OwnPengsLieInGroupsAlongTheOwnArea)
{
    SceneMainGame &g = Game();
    SetOwnHand({1, 2, 10, 10, 20, 20, 30, 40, 50, 60, 70, 80, 90});
    // From the left seat: its tile lies sideways at the group's start.
    g.PlacePengMeld(3, MeldBody(g.SeatToChair(0), 11, 10, 10));
    // A sideways tile is 33 wide and 32 high, an upright one 26 by 36. So the next tile starts at
    // x 33 and the third at 33 + 26 = 59, and the extra 4 in y brings the lower edges level: 29 +
    // 32 = 25 + 36.
    EXPECT_EQ(At(3, 17), (XY {0, 25 + 4}));
    EXPECT_EQ(At(3, 16), (XY {33, 25}));
    EXPECT_EQ(At(3, 15), (XY {59, 25}));
    EXPECT_EQ(g.GetHandTile(3, 17)->nFace, 11);
    // From the opposite seat: upright, the claimed tile in the middle.
    g.PlacePengMeld(3, MeldBody(g.SeatToChair(1), 21, 20, 20));
    // The second group begins at position 13, not 14: a peng fills three places but the groups
    // step by four. Its x follows on from the first group, 59 + 26 = 85.
    EXPECT_EQ(At(3, 13), (XY {85, 25}));
    EXPECT_EQ(At(3, 12), (XY {111, 25}));
    EXPECT_EQ(At(3, 11), (XY {137, 25}));
    EXPECT_EQ(g.GetHandTile(3, 12)->nFace, 21);
    g.RebuildHands(3);
    EXPECT_GT(g.GetHandTile(3, 17)->nObject, 0);
}

TEST_F(HandTest, LeftSeatsMeldsStartTenLowerInThisGameOnly)
{
    Game().PlaceChiMeld(0, MeldBody(Game().SeatToChair(3), 1, 0, 2));
    EXPECT_EQ(At(0, 16).second - (Game().GetHandTile(0, 17)->nY), 21);
    EXPECT_EQ(Game().GetHandTile(0, 17)->nY, 10);

    // The mahjong layer's form starts at the edge.
    CMJGame plain(m_host, &m_rule);
    // This game is built on its own without the fixture's Start, so its rows are set up here and
    // thirteen places marked as used before the meld is placed.
    plain.InitHandRows();
    for (int32_t nPos = 1; nPos <= 13; ++nPos)
        plain.GetHandTile(0, nPos)->bUsed = 1;
    plain.PlaceChiMeld(0, MeldBody(plain.SeatToChair(3), 1, 0, 2));
    EXPECT_EQ(plain.GetHandTile(0, 17)->nY, 0);
}

TEST_F(HandTest, MeldsThatFindNoPlaceChangeNothing)
{
    SceneMainGame &g = Game();
    SetOwnHand({1, 2, 3, 10, 10, 20, 20, 30, 30, 40, 40, 50, 50});
    // An added gang without its peng.
    const CMJGameBase::HandRow before = *g.GetHandRow(3);
    // The hand holds two tiles of face 10 but no laid peng of it, so there is no group to add to.
    // The row was copied by value beforehand, and the byte comparison catches a change to any
    // field of any place.
    g.PlaceAddedGang(3, MeldBody(g.SeatToChair(0), 10, 0, 0));
    EXPECT_EQ(std::memcmp(&before, g.GetHandRow(3), sizeof(before)), 0);
    // Four groups used, the fifth meld has none.
    for (int32_t face : {10, 20, 30, 40})
        g.PlacePengMeld(3, MeldBody(g.SeatToChair(1), face + 1, face, face));
    const CMJGameBase::HandRow four = *g.GetHandRow(3);
    // The pair of 50s is still in the hand, so this meld is turned down for want of a free group
    // and not for want of tiles.
    g.PlacePengMeld(3, MeldBody(g.SeatToChair(1), 51, 50, 50));
    EXPECT_EQ(std::memcmp(&four, g.GetHandRow(3), sizeof(four)), 0);
}

TEST_F(HandTest, RevealsAndTheWinningTileLieAlongEachSeat)
{
    SceneMainGame &g = Game();
    std::array<int32_t, 32> faces;
    faces.fill(kFaceNone);
    for (size_t i = 0; i < 13; ++i)
        faces[i] = static_cast<int32_t>(i * 9);
    struct Case {
        int32_t nSeat;
        XY first;   // position 1
        XY second;  // position 2
    };
    // Neighbouring places differ by one lying tile's step, 21 down the sides and 26 along the top
    // and bottom. The direction depends on the seat: position 2 lies above position 1 at seat 0
    // (354 after 375), to its right at seat 1, below it at seat 2 and to its left at seat 3.
    const Case kCases[] = {
        {0, {0, 426 - 30 - 21}, {0, 426 - 30 - 42}},
        {1, {36, 11}, {62, 11}},
        {2, {16, 40}, {16, 61}},
        {3, {768 - 12 - 26 * 6, 25}, {768 - 12 - 26 * 7, 25}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.nSeat);
        g.RevealSeatHand(c.nSeat, faces);
        EXPECT_EQ(At(c.nSeat, 1), c.first);
        EXPECT_EQ(At(c.nSeat, 2), c.second);
        EXPECT_EQ(g.GetHandTile(c.nSeat, 1)->nDirection, g.GetOppositeSeat(c.nSeat));
    }
    g.ShowWinningTile(3, 5);
    EXPECT_EQ(At(3, 0), (XY {768 - 130, 25}));
    g.ShowWinningTile(0, 5);
    // The tile is 32 high, so 426 - 32 makes it end exactly at the end of the 426 long side area.
    EXPECT_EQ(At(0, 0), (XY {0, 426 - 32}));
    // A full list from the server stops at the row's last position: every
    // place up to it holds a face of the list, and nothing lies past it.
    std::array<int32_t, 32> full;
    // With no kFaceNone in the list nothing marks its end, so only the row limit can stop the
    // fill.
    full.fill(7);
    g.RevealSeatHand(1, full);
    const int32_t nLast = g.GetRowLimit18() - 1;
    for (int32_t nPos = 1; nPos <= nLast; ++nPos) {
        EXPECT_EQ(g.GetHandTile(1, nPos)->bUsed, 1) << nPos;
        EXPECT_EQ(g.GetHandTile(1, nPos)->nFace, 7) << nPos;
    }
    for (int32_t nPos = nLast + 1; nPos < CMJGameBase::kHandRowTiles; ++nPos)
        EXPECT_EQ(g.GetHandTile(1, nPos)->bUsed, 0) << nPos;
}

TEST_F(HandTest, FaceListFillsFromTheWritePositionAndEmptiesTheRest)
{
    SceneMainGame &g = Game();
    std::array<int32_t, 32> list;
    list.fill(kFaceNone);
    for (size_t i = 0; i < 13; ++i)
        list[i] = static_cast<int32_t>(i);
    // Marked as used beforehand, so that the check below shows the place being emptied rather than
    // having been empty all along.
    g.GetHandTile(3, 14)->bUsed = 1;
    g.SetHandFromList(3, list);
    for (int32_t nPos = 1; nPos <= 13; ++nPos)
        EXPECT_EQ(g.GetHandTile(3, nPos)->nFace, nPos - 1);
    EXPECT_EQ(g.GetHandTile(3, 14)->bUsed, 0);
    // The first face in the list is 0, and it counts: the list ends at kFaceNone, not at zero.
    EXPECT_EQ(CMJGameBase::CountFaceList(list), 13);
    // Thirty-two faces: the row's last position is the last written.
    list.fill(5);
    g.SetHandFromList(3, list);
    EXPECT_EQ(g.GetHandTile(3, 17)->nFace, 5);
    EXPECT_EQ(g.GetHandTile(3, 17)->bUsed, 1);
}

TEST_F(HandTest, DroppedTileMovesTheOthersOnePlaceTowardItsStart)
{
    struct Case {
        const char *pszName;
        int32_t nTarget;
        std::vector<int32_t> expected;  // positions 1-13
    };
    // Each face equals its position, so an expected row shows directly which tiles moved. Dropping
    // 3 onto 7 shifts positions 4 to 7 down to 3 to 6 and puts face 3 at 7.
    const std::vector<int32_t> kHand = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    const Case kCases[] = {
        {"3 onto 7", 7, {1, 2, 4, 5, 6, 7, 3, 8, 9, 10, 11, 12, 13}},
        {"3 onto 1", 1, {3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"back onto 3", 3, kHand},
        {"onto 0 without a drawn tile goes to 1", 0, {3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"nowhere goes to the last tile", -1, {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 3}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Game().ResetScene();
        // The sounds pile up in the host, so they are cleared for each case; otherwise the count
        // of drop sounds would include earlier drops.
        m_host.m_sounds.clear();
        SetOwnHand(kHand);
        Game().RebuildHands(3);
        CMJGameBase::OwnHandPointer &pointer = Game().GetOwnHandPointer();
        // The drag is set up by hand in place of mouse events: the source is a position and the
        // dragged face is what lies there, both 3 with this hand.
        pointer.nDragSource = 3;
        pointer.nDraggedFace = 3;
        pointer.bDragging = 1;
        Game().DropDraggedTile(c.nTarget);
        EXPECT_EQ(Faces(1, 13), c.expected);
        const bool bMoved = c.expected != kHand;
        const auto drop = std::pair<int32_t, uint32_t> {29100, 0x11};
        EXPECT_EQ(std::count(m_host.m_sounds.begin(), m_host.m_sounds.end(), drop), bMoved ? 1 : 0);
        if (bMoved) {
            EXPECT_EQ(pointer.nDragSource, -1);
            // The moved tiles show their new faces.
            const MJTile &t = *Game().GetHandTile(3, 3);
            // Position 3 gets another face in each case that moves tiles (4 or 2), so a binding
            // left over from before the drop would still say 3 and fail here.
            EXPECT_EQ(Game().GetBinding(static_cast<size_t>(t.nObject)).words[6], t.nFace);
        }
    }
}

TEST_F(HandTest, HitTestsUseTheLargeTile)
{
    SetOwnHand({1, 2, 3});
    Game().GetHandTile(3, 2)->bDisabled = 1;
    const MJTile &one = *Game().GetHandTile(3, 1);
    EXPECT_EQ(Game().OwnTileAt(one.nX + 53, one.nY + 86), 1);
    // One column past the 54 wide tile lies position 0, as positions count from right to left, and
    // it holds no tile here.
    EXPECT_EQ(Game().OwnTileAt(one.nX + 54, one.nY), -1);
    const MJTile &two = *Game().GetHandTile(3, 2);
    EXPECT_EQ(Game().OwnTileAt(two.nX + 1, two.nY + 1), -1) << "a disabled tile is not hit";
    // A drop looks only for the column, so the disabled tile at position 2, which OwnTileAt passes
    // over, still counts as a target.
    EXPECT_EQ(Game().DropPositionAt(two.nX + 1, 80), 2) << "the whole column";
}

TEST_F(HandTest, WinEffectGrowsTheImageAndReleasesFiftyParticles)
{
    SceneMainGame &g = Game();
    g.SetRandomSource([] { return 0; });
    // Taking an id first gives a lower bound: the entities the effect creates get later ids, so
    // the scan from dwFirst + 1 finds them in order of creation, the image first and then the
    // particles.
    const uint32_t dwFirst = g.GetGameCore().NewEntityId();
    g.PlayWinEffect(2);
    std::vector<engine::GameEntity *> created;
    for (uint32_t id = dwFirst + 1; id < dwFirst + 200; ++id) {
        if (engine::GameEntity *p = g.GetGameCore().GetEntity(id))
            created.push_back(p);
    }
    ASSERT_EQ(created.size(), 51u);
    EXPECT_EQ(created[0]->GetDepth(), 5000);
    EXPECT_EQ(created[0]->GetWidth(), 1);
    for (size_t n = 1; n < created.size(); ++n) {
        // The fifty particles come in five rounds of ten, and i is the place within the round. It
        // sets the opacity: i = 0 gives 0, i = 3 gives 10 and i = 9 gives 30.
        const int32_t i = static_cast<int32_t>((n - 1) % 10);
        EXPECT_EQ(created[n]->GetDepth(), 5001);
        // With every draw 0: speed 1, one step, so the start opacity is
        // 1 + (i x 10 / 3 - 1) / 1.
        EXPECT_DOUBLE_EQ(created[n]->GetAlpha(), 1.0 + (i * 10.0 / 3.0 - 1.0)) << n;
    }
    EXPECT_EQ(m_host.m_sounds.back(), (std::pair<int32_t, uint32_t> {29107, 0x11}));
    // The particles appear one by one, 100 ms apart.
    const uint32_t dwSecond = created[2]->GetId();
    EXPECT_FALSE(created[2]->IsShown());
    bool bSecondShown = false;
    for (int32_t t = 0; t < 200 && !bSecondShown; t += 10) {
        Run(10);
        // Looked up by id on every step, since an entity may be gone after Run and the pointer
        // kept in created would then dangle.
        const engine::GameEntity *pSecond = g.GetGameCore().GetEntity(dwSecond);
        bSecondShown = pSecond != nullptr && pSecond->IsShown() != 0;
    }
    EXPECT_TRUE(bSecondShown) << "the second particle never showed";
    // The effect runs out on its own.
    Run(3000);
}

}  // namespace
