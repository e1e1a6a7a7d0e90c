// The table restored from the rule object's snapshot: the scene it leaves
// (golden dump), the current tile, the onlooker's hidden hand, the wall
// from its break and front, and snapshot words that would run past a row.
#include "SceneLayoutTable.h"
#include "SceneTestSupport.h"

#include <sstream>

namespace {

// Word numbers of the snapshot storage.
constexpr size_t kMeldWords = 49;
constexpr size_t kMeldTableWords = 172;
constexpr size_t kDiscardWords = kMeldWords + 5 * kMeldTableWords;
constexpr size_t kDiscardCountWords = kDiscardWords + 4 * 36;
constexpr size_t kFlowerWords = kDiscardCountWords + 4;
constexpr size_t kFlowerCountWords = kFlowerWords + 4 * 36;
constexpr size_t kHandCountWords = kFlowerCountWords + 4 + 8;
constexpr size_t kOwnHandWords = kHandCountWords + 4;
static_assert(kOwnHandWords + 32 == CMainGameRule::kSnapshotWords);

class RestoreTest : public SceneTest {
protected:
    std::span<int32_t, CMainGameRule::kSnapshotWords> Snapshot() { return m_rule.GetSnapshotStorage(); }
    void SetDiscards(int32_t nChair, std::initializer_list<int32_t> faces, int32_t nCount = -1)
    {
        size_t i = kDiscardWords + 36 * static_cast<size_t>(nChair);
        for (int32_t nFace : faces)
            Snapshot()[i++] = nFace;
        Snapshot()[kDiscardCountWords + static_cast<size_t>(nChair)] =
            nCount >= 0 ? nCount : static_cast<int32_t>(faces.size());
    }
    void SetHandCount(int32_t nChair, int32_t n) { Snapshot()[kHandCountWords + static_cast<size_t>(nChair)] = n; }
    void SetOwnHand(std::initializer_list<int32_t> faces)
    {
        std::fill(Snapshot().begin() + kOwnHandWords, Snapshot().end(), -1);
        size_t i = kOwnHandWords;
        for (int32_t nFace : faces)
            Snapshot()[i++] = nFace;
    }
    // A hand in progress: chair 3's turn, no drawn tile held, discards at
    // every chair, a flower and a peng of chair 2.
    void TypicalSnapshot()
    {
        std::fill(Snapshot().begin(), Snapshot().end(), 0);
        std::fill(Snapshot().begin() + kDiscardWords, Snapshot().begin() + kDiscardCountWords, -1);
        std::fill(Snapshot().begin() + kFlowerWords, Snapshot().begin() + kFlowerCountWords, -1);
        Snapshot()[CGameRule::kStateSilverStake] = 500;
        Snapshot()[CGameRule::kStateBankerChair] = 2;
        Snapshot()[CGameRule::kStateTurnChair] = 3;
        Snapshot()[CGameRule::kStateOptions] = CGameRule::kOptionHandRunning;
        Snapshot()[CGameRule::kStateDice] = 2;
        Snapshot()[CGameRule::kStateDice + 1] = 6;
        Snapshot()[CGameRule::kStateWallBreak] = 40;
        Snapshot()[CGameRule::kStateWallTailCount] = 3;
        Snapshot()[CGameRule::kStateWallFront] = 100;
        for (size_t w : {CGameRule::kStateWildFace1, CGameRule::kStateWildFace2, CGameRule::kStateFlippedFace})
            Snapshot()[w] = -1;
        SetDiscards(0, {1, 38, 76});
        SetDiscards(1, {110, 120});
        SetDiscards(2, {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 51, 52});
        SetDiscards(3, {50, 60, 70, 80, 90, 100, 5, 6, 7, 8, 9});
        Snapshot()[kFlowerWords + 36 * 2] = 137;
        Snapshot()[kFlowerCountWords + 2] = 1;
        // A peng of 南 claimed by chair 2 from chair 1.
        const size_t nPeng = kMeldWords + kMeldPeng * kMeldTableWords + 2 * 42;
        for (size_t w = 0; w < 3; ++w)
            Snapshot()[nPeng + w] = 112 + static_cast<int32_t>(w);
        Snapshot()[nPeng + 4] = 1;
        Snapshot()[kMeldWords + kMeldPeng * kMeldTableWords + 168 + 2] = 1;
        for (int32_t nChair = 0; nChair < 4; ++nChair)
            SetHandCount(nChair, 13);
        SetOwnHand({3, 30, 60, 61, 62, 100, 101, 120, 121, 2, 12, 22, 32});
    }
};

TEST_F(RestoreTest, RestoreLeavesTheGoldenScene)
{
    Start(kLarge);
    TypicalSnapshot();
    Game().RefreshTable();
    Game().RefreshRows(100);
    Run(100);
    const SceneLayoutTable table(kLarge.nWidth, kLarge.nHeight, false, Game().SeatToChair(3));
    ASSERT_EQ(table.CheckScene(Game()), "");
    ExpectGolden(DumpEntities(), "restore_large.txt");
    EXPECT_EQ(Game().GetRunningFlag(), 1);
    EXPECT_EQ(m_connection.m_sent, (std::vector<uint32_t> {1}));
}

TEST_F(RestoreTest, PreviousPlayersLastDiscardBecomesTheCurrentTile)
{
    Start(kLarge);
    TypicalSnapshot();
    Game().RefreshTable();
    // Chair 3 is to play; the own seat played before it.
    const int32_t nBefore = Game().GetNextSeat(Game().ChairToSeat(3));
    ASSERT_EQ(nBefore, 3);
    EXPECT_EQ(Game().GetCurrentTile(3)->bUsed, 1);
    EXPECT_EQ(Game().GetCurrentTile(3)->nFace, 76);
    EXPECT_EQ(Game().GetLastDiscard(3), 1);
    // With the drawn tile held the discard stays where it is.
    TypicalSnapshot();
    Snapshot()[CGameRule::kStateOptions] = CGameRule::kOptionHandRunning | CGameRule::kOptionHoldsDrawnTile;
    Game().RefreshTable();
    EXPECT_EQ(Game().GetCurrentTile(3)->bUsed, 0);
    EXPECT_EQ(Game().GetLastDiscard(3), 2);
    EXPECT_EQ(Game().HasDrawnTile(Game().ChairToSeat(3)), 1) << "the player to move holds a drawn tile";
}

TEST_F(RestoreTest, OwnHandIsRestoredSortedAndShown)
{
    Start(kLarge);
    TypicalSnapshot();
    Game().RefreshTable();
    std::vector<int32_t> faces;
    for (int32_t nPos = 1; nPos <= 13; ++nPos) {
        const MJTile &t = *Game().GetHandTile(3, nPos);
        EXPECT_EQ(t.bUsed, 1);
        EXPECT_GT(t.nObject, 0) << nPos;
        faces.push_back(t.nFace);
    }
    EXPECT_EQ(faces, (std::vector<int32_t> {121, 120, 101, 100, 62, 61, 60, 32, 22, 3, 30, 12, 2}));
    EXPECT_EQ(Game().GetHandTile(3, 14)->bUsed, 0);
}

TEST_F(RestoreTest, OnlookerSeesHiddenTilesAndSendsNothing)
{
    struct Case {
        int32_t nCount;
        int32_t nShown;
    };
    for (const Case &c : {Case {13, 13}, Case {14, 14}}) {
        SCOPED_TRACE(c.nCount);
        TearDown();
        Start(kLarge);
        m_connection.m_sent.clear();
        Game().m_bLooker = true;
        TypicalSnapshot();
        Snapshot()[CGameRule::kStateTurnChair] = 0;
        SetHandCount(0, c.nCount);
        Game().RefreshTable();
        int32_t nHidden = 0;
        for (int32_t nPos = 0; nPos < 18; ++nPos) {
            const MJTile &t = *Game().GetHandTile(3, nPos);
            nHidden += t.bUsed != 0 && t.bInHand != 0 && t.nFace == kFaceHidden ? 1 : 0;
        }
        EXPECT_EQ(nHidden, c.nShown);
        EXPECT_TRUE(m_connection.m_sent.empty());
        EXPECT_EQ(m_rule.GetOptions(), 1) << "the onlooker's wall restore sets the options";
    }
}

// Own-hand faces of no tile in a snapshot (a hostile server's enter reply
// or network check) never stand in a seated player's hand: the hand stays
// as the last restore left it and the refusal is logged, as the own hand
// list's is. An onlooker's hand is hidden faces whatever the list holds.
TEST_F(RestoreTest, SnapshotFacesOfNoTileLeaveTheOwnHandAsItWas)
{
    const std::initializer_list<int32_t> kHostile = {152, 200, -5, INT32_MAX, 1000, -2, 255, INT32_MIN,
                                                     3,   30,  60, 61,        62};
    const auto ownFaces = [&] {
        std::vector<int32_t> faces;
        for (int32_t nPos = 0; nPos < 18; ++nPos) {
            const MJTile &t = *Game().GetHandTile(3, nPos);
            if (t.bUsed != 0 && t.bInHand != 0)
                faces.push_back(t.nFace);
        }
        return faces;
    };
    Start(kLarge);
    TypicalSnapshot();
    Game().RefreshTable();
    const std::vector<int32_t> before = ownFaces();
    ASSERT_EQ(before.size(), 13u);
    ASSERT_TRUE(Game().m_refusals.empty());

    TypicalSnapshot();
    SetOwnHand(kHostile);
    Game().RefreshTable();
    EXPECT_EQ(ownFaces(), before);
    EXPECT_EQ(Game().m_refusals, (std::vector<std::string> {"own hand snapshot refused: face 152 is no tile"}));

    Game().m_refusals.clear();
    Game().m_bLooker = true;
    TypicalSnapshot();
    SetOwnHand(kHostile);
    Game().RefreshTable();
    EXPECT_EQ(ownFaces(), std::vector<int32_t>(13, kFaceHidden));
    EXPECT_TRUE(Game().m_refusals.empty());
}

// Every record of the table's rows: wall, hands (melds stand there), discards,
// flowers and current tiles.
std::string DumpRows(SceneMainGame &game)
{
    std::ostringstream out;
    const auto put = [&](const char *pszRow, const MJTile *pTile) {
        if (pTile != nullptr)
            out << pszRow << ' ' << pTile->bUsed << ' ' << pTile->nFace << ' ' << pTile->bInHand << ' '
                << pTile->nMeldType << '\n';
    };
    for (int32_t i = 0; i < CMJGameBase::kWallTiles; ++i)
        put("wall", game.GetWallTile(i));
    for (int32_t nSeat = 0; nSeat < CMJGameBase::kSeatCount; ++nSeat) {
        for (int32_t nPos = 0; nPos < CMJGameBase::kHandRowTiles; ++nPos)
            put("hand", game.GetHandTile(nSeat, nPos));
        for (int32_t nPos = 0; nPos < CMJGameBase::kDiscardRowTiles; ++nPos)
            put("discard", game.GetDiscardTile(nSeat, nPos));
        for (int32_t nPos = 0; nPos < CMJGameBase::kFlowerRowTiles; ++nPos)
            put("flower", game.GetFlowerTile(nSeat, nPos));
        put("current", game.GetCurrentTile(nSeat));
    }
    return out.str();
}

// A snapshot of another state whose own hand holds a face of no tile is
// refused before anything is reset: the rows and the scene stay those of the
// last restore, not its hand beside the new state's wall, discards and melds.
TEST_F(RestoreTest, RefusedSnapshotLeavesTheWholeTableAsItWas)
{
    Start(kLarge);
    TypicalSnapshot();
    Game().RefreshTable();
    Run(100);
    const std::string strRows = DumpRows(Game());
    const std::string strScene = DumpEntities();

    TypicalSnapshot();
    Snapshot()[CGameRule::kStateWallFront] = 60;
    SetDiscards(0, {9, 19, 29, 39, 49});
    SetDiscards(3, {});
    Snapshot()[kFlowerWords + 36 * 2] = -1;
    Snapshot()[kFlowerCountWords + 2] = 0;
    Snapshot()[kMeldWords + kMeldPeng * kMeldTableWords + 168 + 2] = 0;
    SetOwnHand({3, 30, 60, 61, 62, 100, 101, 120, 152, 2, 12, 22, 32});
    Game().RefreshTable();
    Run(100);
    EXPECT_EQ(DumpRows(Game()), strRows);
    EXPECT_EQ(DumpEntities(), strScene);
    EXPECT_EQ(Game().m_refusals, (std::vector<std::string> {"own hand snapshot refused: face 152 is no tile"}));
}

TEST_F(RestoreTest, WallIsClearedFromTheBreakToTheFront)
{
    Start(kLarge);
    TypicalSnapshot();
    Snapshot()[CGameRule::kStateWallBreak] = 10;
    Snapshot()[CGameRule::kStateWallFront] = 20;
    Snapshot()[CGameRule::kStateWallTailCount] = 0;
    Game().ResetScene();
    Game().RestoreWall();
    for (int32_t i = 0; i < 136; ++i)
        EXPECT_EQ(Game().GetWallTile(i)->bUsed, i >= 10 && i < 20 ? 0 : 1) << i;
    // Tail draws come a stack at a time from before the break, upper first.
    Snapshot()[CGameRule::kStateWallTailCount] = 3;
    Game().ResetScene();
    Game().RestoreWall();
    for (int32_t i = 4; i < 10; ++i)
        EXPECT_EQ(Game().GetWallTile(i)->bUsed, i == 6 || i == 8 || i == 9 ? 0 : 1) << i;
}

// Every count and position of the snapshot comes from the server; none may
// run past its row, loop without end or index below zero.
TEST_F(RestoreTest, HostileSnapshotWordsStayInsideTheRows)
{
    struct Case {
        const char *pszName;
        size_t nWord;
        int32_t nValue;
    };
    const Case kCases[] = {
        {"negative tail count", CGameRule::kStateWallTailCount, -5},
        {"tail count past the wall", CGameRule::kStateWallTailCount, 100000},
        {"negative break", CGameRule::kStateWallBreak, -7},
        {"break past the wall", CGameRule::kStateWallBreak, 1000},
        {"front past the wall", CGameRule::kStateWallFront, 999},
        {"discard count past the row", kDiscardCountWords + 3, 99},
        {"negative discard count", kDiscardCountWords + 3, -3},
        {"flower count past the row", kFlowerCountWords + 2, 50},
        {"meld count past the table", kMeldWords + 168 + 2, 9},
        {"own hand count past the hand", kHandCountWords, 40},
        {"banker chair outside", CGameRule::kStateBankerChair, 77},
        {"turn chair outside", CGameRule::kStateTurnChair, -4},
        {"flipped tile outside", CGameRule::kStateFlippedPos, 5000},
    };
    Start(kLarge);
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        TypicalSnapshot();
        // Full rows behind the counts, so that a count that is not held
        // would read and write past them.
        for (size_t i = 0; i < 36; ++i) {
            Snapshot()[kDiscardWords + 3 * 36 + i] = 40;
            Snapshot()[kFlowerWords + 2 * 36 + i] = 137;
        }
        for (size_t r = 0; r < 6; ++r)
            for (size_t w = 0; w < 3; ++w)
                Snapshot()[kMeldWords + 2 * 42 + r * 7 + w] = 112;
        Snapshot()[c.nWord] = c.nValue;
        Game().RefreshTable();
        Game().RefreshRows(100);
        EXPECT_LE(Game().GetLastDiscard(2), 35);
        EXPECT_LE(Game().GetLastHandTile(3), 17);
        EXPECT_TRUE(Game().GetFlippedTileBigRect().IsEmpty());
    }
}

// The player holds a chi and the tile just drawn when the network check
// restores the table; the own discard that follows lands before the own
// hand list the check brought, which still holds the discarded tile.
TEST_F(RestoreTest, OwnHandListOlderThanTheOwnDiscardLeavesHandAndMeldsAsTheyAre)
{
    Start(kLarge);
    TypicalSnapshot();
    const int32_t nOwn = Game().SeatToChair(3);
    Snapshot()[CGameRule::kStateTurnChair] = nOwn;
    Snapshot()[CGameRule::kStateOptions] = CGameRule::kOptionHandRunning | CGameRule::kOptionHoldsDrawnTile;
    const size_t nChi = kMeldWords + kMeldChi * kMeldTableWords;
    const int32_t chi[] = {81, 99, 90, 0, Game().SeatToChair(0)};
    std::copy(std::begin(chi), std::end(chi), Snapshot().begin() + nChi + 42 * static_cast<size_t>(nOwn));
    Snapshot()[nChi + 168 + static_cast<size_t>(nOwn)] = 1;
    const std::vector<int32_t> list = {103, 89, 88, 24, 32, 67, 91, 38, 70, 100, 48};
    SetHandCount(nOwn, static_cast<int32_t>(list.size()));
    SetOwnHand({103, 89, 88, 24, 32, 67, 91, 38, 70, 100, 48});
    Game().RefreshTable();
    ASSERT_EQ(Game().HasDrawnTile(3), 1);

    auto own = [&](bool bInHand) {
        std::vector<int32_t> faces;
        for (int32_t nPos = 0; nPos < 18; ++nPos) {
            const MJTile &t = *Game().GetHandTile(3, nPos);
            if (t.bUsed != 0 && (t.bInHand != 0) == bInHand)
                faces.push_back(t.nFace);
        }
        std::sort(faces.begin(), faces.end());
        return faces;
    };
    ASSERT_EQ(own(false), (std::vector<int32_t> {81, 90, 99}));
    ASSERT_EQ(own(true).size(), list.size());
    // What a landed own discard does to the hand.
    Game().RemoveTileFromHand(3, 70);
    Game().MergeDrawnTile(3);

    std::vector<int32_t> words = {200002, nOwn, static_cast<int32_t>(list.size())};
    words.insert(words.end(), list.begin(), list.end());
    const auto *pBytes = reinterpret_cast<const uint8_t *>(words.data());
    Game().OnHandTiles(std::span<const uint8_t>(pBytes, words.size() * sizeof(int32_t)));
    EXPECT_EQ(own(false), (std::vector<int32_t> {81, 90, 99})) << "no hand face among the meld";
    EXPECT_EQ(own(true), (std::vector<int32_t> {24, 32, 38, 48, 67, 88, 89, 91, 100, 103}));
    EXPECT_EQ(Game().HasDrawnTile(3), 0);

    // A list that agrees with the hand still sets its faces.
    const std::vector<int32_t> now = {24, 32, 38, 48, 67, 88, 89, 91, 100, 5};
    words = {200002, nOwn, static_cast<int32_t>(now.size())};
    words.insert(words.end(), now.begin(), now.end());
    pBytes = reinterpret_cast<const uint8_t *>(words.data());
    Game().OnHandTiles(std::span<const uint8_t>(pBytes, words.size() * sizeof(int32_t)));
    EXPECT_EQ(own(true), (std::vector<int32_t> {5, 24, 32, 38, 48, 67, 88, 89, 91, 100}));
    EXPECT_EQ(own(false), (std::vector<int32_t> {81, 90, 99}));
}

// A table may keep an added gang in place of the peng it grew from: the
// restore finds no peng to add to and lays the four tiles as one gang.
TEST_F(RestoreTest, AddedGangWithoutItsPengIsLaidWholeAndTakesThreeTilesFromTheHand)
{
    for (const int32_t nSeat : {0, 3}) {
        SCOPED_TRACE(nSeat);
        TearDown();
        Start(kLarge);
        TypicalSnapshot();
        const int32_t nChair = Game().SeatToChair(nSeat);
        const size_t nGang = kMeldWords + kMeldAddedGang * kMeldTableWords;
        const int32_t gang[] = {40, 41, 42, 43, Game().SeatToChair(1)};
        std::copy(std::begin(gang), std::end(gang), Snapshot().begin() + nGang + 42 * static_cast<size_t>(nChair));
        Snapshot()[nGang + 168 + static_cast<size_t>(nChair)] = 1;
        // The peng of the typical snapshot is the own seat's.
        if (nSeat == 3) {
            Snapshot()[kMeldWords + kMeldPeng * kMeldTableWords + 168 + 2] = 0;
            SetHandCount(nChair, 10);
            SetOwnHand({3, 30, 60, 61, 62, 100, 101, 120, 121, 2});
        }
        Game().RefreshTable();
        std::vector<int32_t> melded;
        int32_t nInHand = 0;
        for (int32_t nPos = 0; nPos < 18; ++nPos) {
            const MJTile &t = *Game().GetHandTile(nSeat, nPos);
            if (t.bUsed != 0 && t.bInHand == 0)
                melded.push_back(t.nFace);
            nInHand += t.bUsed != 0 && t.bInHand != 0 ? 1 : 0;
        }
        std::sort(melded.begin(), melded.end());
        EXPECT_EQ(melded, (std::vector<int32_t> {40, 41, 42, 43}));
        EXPECT_EQ(nInHand, 10);
    }
}

}  // namespace
