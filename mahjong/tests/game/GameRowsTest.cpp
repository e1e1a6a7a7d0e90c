#include "mahjong/tests/game/GameTestSupport.h"

namespace {

// Own chair 0: chair 1 is seat 0 (plays just before the own seat), chair 2
// seat 1, chair 3 seat 2.
constexpr int32_t kChairOfSeat0 = 1;
constexpr int32_t kChairOfSeat1 = 2;
constexpr int32_t kChairOfSeat2 = 3;

// A shown own hand of 13 at positions 1-13.
const std::vector<int32_t> kOwnHand = {8, 7, 6, 5, 4, 3, 2, 1, 0, 40, 39, 38, 37};
// Hidden hands of the other seats.
const std::vector<int32_t> kHidden13(13, kFaceHidden);

struct MeldRow {
    const char *name;
    int32_t nMeldType;
    int32_t nChair;
    std::array<int32_t, 3> faces;      // positions 17, 16, 15
    std::array<int32_t, 3> direction;  // of the same
};

TEST_F(GameTest, ClaimedTileTurnsTowardTheDiscarder)
{
    // The body claims face 9 with faces 1 and 2 of the hand.
    const MeldRow rows[] = {
        {"chi from the left", kMeldTypeChi, kChairOfSeat0, {9, 1, 2}, {0, 1, 1}},
        {"chi from the top", kMeldTypeChi, kChairOfSeat1, {1, 9, 2}, {1, 1, 1}},
        {"chi from the right", kMeldTypeChi, kChairOfSeat2, {1, 2, 9}, {1, 1, 2}},
        {"peng from the left", kMeldTypePeng, kChairOfSeat0, {9, 1, 2}, {0, 1, 1}},
    };
    for (const MeldRow &row : rows) {
        SCOPED_TRACE(row.name);
        ClearHands();
        SetHand(3, kOwnHand);
        const auto body = MeldBody(row.nChair, 9, 1, 2);
        if (row.nMeldType == kMeldTypeChi)
            m_game.PlaceChiMeld(3, body);
        else
            m_game.PlacePengMeld(3, body);
        for (int32_t i = 0; i < 3; ++i) {
            const MJTile &tile = *m_game.GetHandTile(3, 17 - i);
            EXPECT_EQ(tile.nFace, row.faces[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(tile.nDirection, row.direction[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(tile.nMeldType, row.nMeldType);
            EXPECT_EQ(tile.bUsed, 1);
            EXPECT_EQ(tile.bInHand, 0);
            EXPECT_EQ(tile.nShow, kShowFace);
        }
        EXPECT_EQ(m_game.GetHandTile(3, 14)->bUsed, 0);
        // Faces 1 and 2 left the hand and the first concealed tile moved to
        // position 0, to be discarded.
        EXPECT_EQ(m_game.GetLastHandTile(3), 10);
        EXPECT_EQ(HandFaces(3, 0, 10), (std::vector<int32_t> {8, 7, 6, 5, 4, 3, 0, 40, 39, 38, 37}));
    }
    // The last row's classic places: the sideways tile first, 4 lower.
    EXPECT_EQ(m_game.GetHandTile(3, 17)->nX, 0);
    EXPECT_EQ(m_game.GetHandTile(3, 17)->nY, 21);
    EXPECT_EQ(m_game.GetHandTile(3, 16)->nX, 33);
    EXPECT_EQ(m_game.GetHandTile(3, 15)->nX, 59);
    EXPECT_EQ(m_game.GetHandTile(3, 15)->nY, 17);
}

TEST_F(GameTest, SecondMeldTakesTheNextGroupAndFifthIsIgnored)
{
    SetHand(3, kOwnHand);
    m_game.PlacePengMeld(3, MeldBody(kChairOfSeat1, 9, 1, 2));
    m_game.PlaceChiMeld(3, MeldBody(kChairOfSeat1, 36, 40, 39));
    EXPECT_EQ(m_game.GetHandTile(3, 13)->nMeldType, kMeldTypeChi);
    EXPECT_EQ(m_game.GetHandTile(3, 13)->nX, 85);

    for (int32_t nTop : {9, 5})
        m_game.GetHandTile(3, nTop)->bUsed = 1;
    const CMJGameBase::HandRow before = *m_game.GetHandRow(3);
    m_game.PlacePengMeld(3, MeldBody(kChairOfSeat1, 3, 4, 5));
    m_game.PlaceExposedGang(3, MeldBody(kChairOfSeat1, 3, 4, 5, 6, 7));
    m_game.PlaceConcealedGang(3, MeldBody(kChairOfSeat1, 3, 4, 5, 6, 7));
    EXPECT_EQ(std::memcmp(&before, m_game.GetHandRow(3), sizeof(before)), 0);
}

TEST_F(GameTest, ExposedGangKeepsItsFacesAndTurnsTheEndTile)
{
    const MeldRow rows[] = {
        {"from the left", kMeldTypeGang, kChairOfSeat0, {1, 2, 3}, {0, 1, 1}},
        {"from the top", kMeldTypeGang, kChairOfSeat1, {1, 2, 3}, {1, 1, 1}},
        {"from the right", kMeldTypeGang, kChairOfSeat2, {1, 2, 3}, {1, 1, 2}},
    };
    for (const MeldRow &row : rows) {
        SCOPED_TRACE(row.name);
        ClearHands();
        SetHand(3, kOwnHand);
        m_game.PlaceExposedGang(3, MeldBody(row.nChair, 0, 1, 2, 3, 100));
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(m_game.GetHandTile(3, 17 - i)->nFace, row.faces[static_cast<size_t>(i)]);
            EXPECT_EQ(m_game.GetHandTile(3, 17 - i)->nDirection, row.direction[static_cast<size_t>(i)]);
        }
        const MJTile &fourth = *m_game.GetHandTile(3, 14);
        EXPECT_EQ(fourth.nFace, 0);
        EXPECT_EQ(fourth.nMeldType, kMeldTypeGang);
        EXPECT_EQ(fourth.nX, m_game.GetHandTile(3, 16)->nX);
        EXPECT_EQ(fourth.nY, 17 - 11);
        // Three tiles left the hand; the replacement waits at position 0.
        EXPECT_EQ(m_game.GetHandTile(3, 0)->nFace, 100);
        EXPECT_EQ(m_game.HasDrawnTile(3), 1);
        EXPECT_EQ(m_game.GetLastHandTile(3), 10);
    }
}

TEST_F(GameTest, ConcealedGangShowsOnlyTheOwnFourthTile)
{
    SetStateWord(29, 2);
    struct Row {
        const char *name;
        int32_t nSeat;
        bool bOnlooker;
        int32_t nFourthShow;
    };
    const Row rows[] = {
        {"own seat", 3, false, kShowFace},
        {"own seat watched", 3, true, 2},
        {"other seat", 1, false, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ClearHands();
        m_game.SetOnlooker(row.bOnlooker);
        SetHand(row.nSeat, {10, 11, 12, 13, 20}, 0);
        m_game.PlaceConcealedGang(row.nSeat, MeldBody(0, 13, 10, 11, 12, 50));
        EXPECT_EQ(HandFaces(row.nSeat, 14, 17), (std::vector<int32_t> {13, 11, 12, 10}));
        for (int32_t nPos = 15; nPos <= 17; ++nPos)
            EXPECT_EQ(m_game.GetHandTile(row.nSeat, nPos)->nShow, kShowBackLying);
        EXPECT_EQ(m_game.GetHandTile(row.nSeat, 14)->nShow, row.nFourthShow);
        EXPECT_EQ(m_game.GetHandTile(row.nSeat, 14)->nMeldType, kMeldTypeGang);
        EXPECT_EQ(HandFaces(row.nSeat, 0, 1), (std::vector<int32_t> {50, 20}));
        EXPECT_EQ(m_game.GetLastHandTile(row.nSeat), 1);
    }
}

TEST_F(GameTest, AddedGangMatchesThePengBySortKey)
{
    SetHand(3, {2, 3, 4, 20}, 0);
    // A peng of 5-characters (faces 4, 13, 22) from the top.
    m_game.PlacePengMeld(3, MeldBody(kChairOfSeat1, 13, 4, 22));
    ASSERT_EQ(m_game.GetHandTile(3, 17)->nMeldType, kMeldTypePeng);
    const CMJGameBase::HandRow before = *m_game.GetHandRow(3);
    m_game.PlaceAddedGang(3, MeldBody(0, 5, 0, 0, 0, 60));  // 6-characters: no peng
    EXPECT_EQ(std::memcmp(&before, m_game.GetHandRow(3), sizeof(before)), 0);

    // The fourth 5-characters (face 31) is the last concealed tile.
    m_game.GetHandTile(3, 1)->nFace = 31;
    m_game.PlaceAddedGang(3, MeldBody(0, 31, 0, 0, 0, 60));
    for (int32_t nPos = 14; nPos <= 17; ++nPos)
        EXPECT_EQ(m_game.GetHandTile(3, nPos)->nMeldType, kMeldTypeGang);
    const MJTile &fourth = *m_game.GetHandTile(3, 14);
    EXPECT_EQ(fourth.nFace, 31);
    EXPECT_EQ(fourth.bUsed, 1);
    EXPECT_EQ(fourth.nY, m_game.GetHandTile(3, 16)->nY - 11);
    EXPECT_EQ(m_game.FindTileInHand(3, 31), 14);
    EXPECT_EQ(m_game.GetHandTile(3, 0)->nFace, 60);
}

TEST_F(GameTest, HiddenHandClaimClearsOnlyConcealedPlaces)
{
    // Seat 2 plays just before the top seat: its discard lies first.
    SetHand(1, kHidden13);
    m_game.PlacePengMeld(1, MeldBody(kChairOfSeat2, 7, 8, 9));
    // Of 13 hidden tiles 11 remain, one of them at position 0 to discard.
    EXPECT_EQ(m_game.GetLastHandTile(1), 10);
    EXPECT_EQ(m_game.HasDrawnTile(1), 1);
    EXPECT_EQ(HandFaces(1, 15, 17), (std::vector<int32_t> {9, 8, 7}));

    // A desynchronised hidden hand with one concealed tile, or none: the
    // previous seat's row must stay as it was.
    for (int32_t nTiles : {1, 0}) {
        SCOPED_TRACE(nTiles);
        ClearHands();
        SetHand(2, {kFaceHidden, kFaceHidden, kFaceHidden}, 29);  // the row's last places
        SetHand(3, std::vector<int32_t>(static_cast<size_t>(nTiles), kFaceHidden));
        m_game.GetHandTile(3, 1)->nFace = kFaceHidden;
        const CMJGameBase::HandRow before = *m_game.GetHandRow(2);
        m_game.PlaceChiMeld(3, MeldBody(kChairOfSeat0, 7, 8, 9));
        m_game.PlaceExposedGang(3, MeldBody(kChairOfSeat0, 7, 8, 9, 10, 11));
        EXPECT_EQ(std::memcmp(&before, m_game.GetHandRow(2), sizeof(before)), 0);
        EXPECT_EQ(m_game.GetLastHandTile(3), 0);
    }
}

TEST_F(GameTest, RevealWithAFullListStaysInsideTheRow)
{
    std::array<int32_t, 32> list {};
    for (size_t i = 0; i < list.size(); ++i)
        list[i] = static_cast<int32_t>(i);
    m_game.GetHandTile(3, 18)->nFace = 77;
    m_game.RevealSeatHand(3, list);
    // Seventeen faces (0-16) fit, sorted by descending key; equal keys in
    // the order met.
    EXPECT_EQ(HandFaces(3, 1, 3), (std::vector<int32_t> {8, 7, 16}));
    EXPECT_EQ(m_game.GetHandTile(3, 17)->nFace, 9);
    EXPECT_EQ(m_game.GetHandTile(3, 18)->nFace, 77);
    for (int32_t nPos = 1; nPos <= 17; ++nPos) {
        const MJTile &tile = *m_game.GetHandTile(3, nPos);
        EXPECT_EQ(tile.bUsed, 1);
        EXPECT_EQ(tile.bInHand, 0);
        EXPECT_EQ(tile.nShow, kShowFace);
    }
    const int32_t nAreaWidth = kOwnArea.nRight - kOwnArea.nLeft;
    EXPECT_EQ(m_game.GetHandTile(3, 1)->nX, nAreaWidth - 62);
    EXPECT_EQ(m_game.GetHandTile(3, 2)->nX, nAreaWidth - 88);

    // Nothing to show: the row is left alone.
    std::array<int32_t, 32> empty {};
    empty.fill(kFaceNone);
    m_game.RevealSeatHand(0, empty);
    EXPECT_EQ(m_game.GetHandTile(0, 1)->bUsed, 0);
    m_game.RevealSeatHand(4, list);
}

TEST_F(GameTest, WinnerRevealSortsTheWinningTileWithTheRest)
{
    std::array<int32_t, 32> list {};
    list.fill(kFaceNone);
    const int32_t faces[] = {0, 40, 8, 4};
    std::copy(std::begin(faces), std::end(faces), list.begin());
    m_game.RevealWinnerHand(2, list);
    // Sorted 40, 8, 4, 0: the highest key is set apart at position 0.
    EXPECT_EQ(HandFaces(2, 0, 3), (std::vector<int32_t> {40, 8, 4, 0}));
    const MJTile &winning = *m_game.GetHandTile(2, 0);
    EXPECT_EQ(winning.bInHand, 0);
    EXPECT_EQ(winning.nX, 16);
    EXPECT_EQ(winning.nY, 0);
    EXPECT_EQ(m_game.GetHandTile(2, 3)->bUsed, 1);
    EXPECT_EQ(m_game.GetHandTile(2, 3)->nDirection, 0);
}

TEST_F(GameTest, HandChangesKeepTheConcealedTilesInOrder)
{
    SetHand(3, {40, 8, 6, 2, 0});
    m_game.RemoveTileFromHand(3, 99);  // not in the hand
    EXPECT_EQ(m_game.GetLastHandTile(3), 5);
    m_game.GetHandTile(3, 3)->bRaised = 1;
    m_game.RemoveTileFromHand(3, 6);
    EXPECT_EQ(HandFaces(3, 1, 4), (std::vector<int32_t> {40, 8, 2, 0}));
    EXPECT_EQ(m_game.GetLastHandTile(3), 4);

    // A drawn 4-characters (face 3) goes between 8 and 2.
    SetHand(3, {3}, 0);
    m_game.MergeDrawnTile(3);
    EXPECT_EQ(HandFaces(3, 1, 5), (std::vector<int32_t> {40, 8, 3, 2, 0}));
    EXPECT_EQ(m_game.HasDrawnTile(3), 0);
    EXPECT_EQ(m_game.GetHandTile(3, 0)->nFace, kFaceHidden);

    // With nothing else concealed the drawn tile becomes position 1.
    SetHand(1, {5}, 0);
    m_game.MergeDrawnTile(1);
    EXPECT_EQ(m_game.GetHandTile(1, 1)->nFace, 5);
    EXPECT_EQ(m_game.GetLastHandTile(1), 1);

    // The gap at position 0 is closed from position 1 up.
    m_game.CloseHandGap(3);
    EXPECT_EQ(HandFaces(3, 0, 4), (std::vector<int32_t> {40, 8, 3, 2, 0}));
    EXPECT_EQ(m_game.GetHandTile(3, 5)->bUsed, 0);
}

}  // namespace
