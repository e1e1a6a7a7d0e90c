/*
 * Checks the rules that turn face numbers into tiles and decide peng, gang and chi. A face gives a
 * suit and a value, which combine into the index suit * 10 + value; the claim tests work on counts
 * per index, and the finders go back to the hand to return actual faces. Two wild faces and a
 * flags word change the outcome, so the claim tables vary them together. Claim results are codes:
 * 1 for peng, 2 for gang, 4 for chi and 0 for none. The finders fill the unused rest of their
 * output with -1.
 */
#include "mahjong/rules/TileRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace TileRules;

namespace {

// Faces used below: the first copy of each tile.
constexpr int32_t k1Wan = 0, k2Wan = 1, k3Wan = 2, k4Wan = 3, k5Wan = 4, k6Wan = 5, k7Wan = 6, k8Wan = 7, k9Wan = 8;
// A suit takes 36 faces, four copies of nine, so 一条 follows at 36 and its copies are 45, 54 and
// 63.
constexpr int32_t k1Tiao = 36, k2Tiao = 37;
// Honours come in copies of seven from 108: four winds, then three dragons, so the next 东风 is 115.
constexpr int32_t kEast = 108, kWest = 110, kNorth = 111, kRed = 112, kGreen = 113, kWhite = 114;
// Stands for an unused wild place.
constexpr int32_t kNone = -1;

// Counts with flags 0, so wild tiles are counted under their own index; -1 and hidden faces are
// left out.
TileCounts CountsOf(const std::vector<int32_t> &faces)
{
    TileCounts counts{};
    CountTiles(faces, counts, 0);
    return counts;
}

}  // namespace

TEST(TileRules, ClassifiesFacesBySuitValueAndIndex)
{
    struct Row {
        int32_t nFace, nSuit, nValue, nIndex;
    };
    // Face 107 is 35 into the third suit: 35 % 9 + 1 = 9, index 29. Flowers have sixteen distinct
    // values, so 151 becomes 40 + 16 = 56. A face outside 0-151 has suit -1 and value 0, hence
    // index -10.
    const Row rows[] = {
        {0, 0, 1, 1},     {8, 0, 9, 9},     {9, 0, 1, 1},      {27, 0, 1, 1},    {35, 0, 9, 9},
        {36, 1, 1, 11},   {71, 1, 9, 19},   {72, 2, 1, 21},    {107, 2, 9, 29},  {108, 3, 1, 31},
        {114, 3, 7, 37},  {115, 3, 1, 31},  {122, 3, 1, 31},   {129, 3, 1, 31},  {135, 3, 7, 37},
        {136, 4, 1, 41},  {143, 4, 8, 48},  {144, 4, 9, 49},   {151, 4, 16, 56}, {152, -1, 0, -10},
        {-1, -1, 0, -10}, {-5, -1, 0, -10}, {200, -1, 0, -10}, {999, -1, 0, -10},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.nFace);
        EXPECT_EQ(SuitOf(row.nFace, 0), row.nSuit);
        EXPECT_EQ(ValueOf(row.nFace, 0), row.nValue);
        EXPECT_EQ(IndexOf(row.nFace, 0), row.nIndex);
        EXPECT_EQ(IndexOf(row.nFace, 0xC2000), row.nIndex);
    }
    EXPECT_EQ(IndexFromSuitValue(3, 7), 37);
    // A bad suit or value gives 0 here, unlike IndexOf, which gives -10 for a bad face.
    EXPECT_EQ(IndexFromSuitValue(-1, 5), 0);
    EXPECT_EQ(IndexFromSuitValue(2, 0), 0);
    // 135 is 114 + 3 * 7, the last copy of the same dragon.
    EXPECT_EQ(IsSameTile(114, 135, 0), 1);
    EXPECT_EQ(IsSameTile(0, 36, 0), 0);
    // Two hidden faces share index -10 but are not the same tile.
    EXPECT_EQ(IsSameTile(200, 200, 0), 0);
}

TEST(TileRules, ClassifiesIndexes)
{
    struct Row {
        int32_t nIndex, nWind, nDragon, nHonour, nFlower, n258;
    };
    // The wind and dragon tests return the index itself, not 1. Honours are never 2-5-8 tiles,
    // although 32 and 35 end in 2 and 5. The flower test takes the whole range tried from 40 to
    // 63, wider than the 41-56 that real faces reach.
    const Row rows[] = {
        {-10, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},   {1, 0, 0, 0, 0, 0},   {2, 0, 0, 0, 0, 1},   {8, 0, 0, 0, 0, 1},
        {9, 0, 0, 0, 0, 0},   {12, 0, 0, 0, 0, 1},  {28, 0, 0, 0, 0, 1},  {29, 0, 0, 0, 0, 0},  {30, 0, 0, 0, 0, 0},
        {31, 31, 0, 1, 0, 0}, {32, 32, 0, 1, 0, 0}, {34, 34, 0, 1, 0, 0}, {35, 0, 35, 1, 0, 0}, {37, 0, 37, 1, 0, 0},
        {38, 0, 0, 0, 0, 0},  {40, 0, 0, 0, 1, 0},  {41, 0, 0, 0, 1, 0},  {56, 0, 0, 0, 1, 0},  {63, 0, 0, 0, 1, 0},
    };
    const TileRulesTable &table = GetTileRulesTable();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.nIndex);
        EXPECT_EQ(IsWindIndex(row.nIndex), row.nWind);
        EXPECT_EQ(IsDragonIndex(row.nIndex), row.nDragon);
        // The honour and flower index tests are reached through the function table, so this checks
        // its entries too.
        EXPECT_EQ(table.pfnIsHonourIndex(row.nIndex, -1, -1, 0), row.nHonour);
        EXPECT_EQ(table.pfnIsFlowerIndex(row.nIndex, -1, -1, 0), row.nFlower);
        EXPECT_EQ(Is258Index(row.nIndex), row.n258);
    }
    // 135 and 136 are the two sides of the border between honours and flowers.
    EXPECT_EQ(IsFlowerTile(136, -1, -1, 0), 1);
    EXPECT_EQ(IsFlowerTile(135, -1, -1, 0), 0);
}

TEST(TileRules, SubstituteIsEveryWhiteDragonWhateverTheFlags)
{
    // The result is the fixed substitute index rather than 1, and neither the flags nor the wild
    // face 5 change it.
    for (uint32_t dwFlags : {0u, 0x1u, 0xC2000u}) {
        SCOPED_TRACE(dwFlags);
        for (int32_t nFace : {114, 121, 128, 135})
            EXPECT_EQ(IsSubstituteTile(nFace, 5, -1, dwFlags), kSubstituteIndex);
        for (int32_t nFace : {113, 136, 0, 200})
            EXPECT_EQ(IsSubstituteTile(nFace, 5, -1, dwFlags), 0);
    }
}

TEST(TileRules, WildTiles)
{
    struct Row {
        const char *name;
        int32_t nFace, nWild1, nWild2;
        uint32_t dwFlags;
        int32_t nWild;
    };
    // Face 14 is 9 + 5, the second copy of 六万. The second wild place counts only when the first is
    // filled, and without flag 0x1 neither does.
    const Row rows[] = {
        {"copy of wild1", 14, k6Wan, kNone, 0x1, 1},
        {"other tile", k7Wan, k6Wan, kNone, 0x1, 0},
        {"flag 0x1 clear", k6Wan, k6Wan, kNone, 0xC2000, 0},
        {"no wild1 ignores wild2", k6Wan, kNone, k6Wan, 0x1, 0},
        {"copy of wild2", 14, 40, k6Wan, 0x1, 1},
        {"negative face", -5, k6Wan, kNone, 0x1, 0},
        {"hidden face", 200, k6Wan, kNone, 0x1, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsWildTile(row.nFace, row.nWild1, row.nWild2, row.dwFlags), row.nWild);
    }
    int32_t nIndex1 = 0, nIndex2 = 0;
    // The return value is the number of wild faces in use; 红中 (112) has index 31 + 4 = 35.
    EXPECT_EQ(WildIndexes(k6Wan, kNone, 0, nIndex1, nIndex2), 1);
    EXPECT_EQ(nIndex1, 6);
    EXPECT_EQ(WildIndexes(k6Wan, kRed, 0, nIndex1, nIndex2), 2);
    EXPECT_EQ(nIndex2, 35);
}

TEST(TileRules, ClaimTests)
{
    struct Row {
        const char *name;
        std::vector<int32_t> hand;
        int32_t nFace, nWild1, nWild2;
        uint32_t dwFlags;
        int32_t nPeng, nGang, nChi;
    };
    // A gang row also allows peng, since three copies include two. Runs cannot cross suits because
    // index 10 lies between 九万 (9) and 一条 (11). In the wild-face rows the hand 9, 18, 27, 10, 11
    // could make all three claims on 一万, so the zeros come from the wild rule alone.
    const Row rows[] = {
        {"chi low end", {k4Wan, k5Wan}, k3Wan, kNone, kNone, 0, 0, 0, 4},
        {"no chi with a gap", {k4Wan, k6Wan}, k3Wan, kNone, kNone, 0, 0, 0, 0},
        {"chi high end", {k8Wan, k9Wan}, k7Wan, kNone, kNone, 0, 0, 0, 4},
        {"chi middle", {k2Wan, k4Wan}, k3Wan, kNone, kNone, 0, 0, 0, 4},
        {"chi of a 9 from below", {k7Wan, k8Wan}, k9Wan, kNone, kNone, 0, 0, 0, 4},
        {"no run across suits", {k9Wan, k2Tiao}, k1Tiao, kNone, kNone, 0, 0, 0, 0},
        {"no run 8-9-1", {k8Wan, k9Wan}, k1Tiao, kNone, kNone, 0, 0, 0, 0},
        {"this game's flags allow suited chi", {k4Wan, k5Wan}, k3Wan, kNone, kNone, 0xC2000, 0, 0, 4},
        {"honours need flag 0x20", {kEast, kWest}, kNorth, kNone, kNone, 0, 0, 0, 0},
        {"wind chi", {kEast, kWest}, kNorth, kNone, kNone, 0x20, 0, 0, 4},
        {"dragon with a wind", {kRed, kEast}, kWhite, kNone, kNone, 0x20, 0, 0, 0},
        {"dragon chi", {kRed, kGreen}, kWhite, kNone, kNone, 0x20, 0, 0, 4},
        {"flag 0x4 alone", {k4Wan, k5Wan}, k3Wan, kNone, kNone, 0x4, 0, 0, 0},
        {"flag 0x8 alone", {k4Wan, k5Wan}, k3Wan, kNone, kNone, 0x8, 0, 0, 0},
        {"flags 0x25", {k4Wan, k5Wan}, k3Wan, kNone, kNone, 0x25, 0, 0, 0},
        {"flag 0x100", {k4Wan, k5Wan}, k3Wan, kNone, kNone, 0x100, 0, 0, 0},
        {"one copy", {kEast}, 115, kNone, kNone, 0, 0, 0, 0},
        {"two copies", {kEast, 115}, 122, kNone, kNone, 0, 1, 0, 0},
        {"three copies", {kEast, 115, 122}, 129, kNone, kNone, 0, 1, 2, 0},
        {"wild face blocked", {9, 18, 27, 10, 11}, k1Wan, k1Wan, kNone, 0x1, 0, 0, 0},
        {"wild face claimable under 0x8", {9, 18, 27, 10, 11}, k1Wan, k1Wan, kNone, 0x9, 1, 2, 4},
        // 白板 stands in for the wild 五万 as its natural tile.
        {"substitute in hand", {k4Wan, kWhite}, k3Wan, k5Wan, kNone, 0x5, 0, 0, 4},
        {"no substitute", {k4Wan}, k3Wan, k5Wan, kNone, 0x5, 0, 0, 0},
        {"claimed substitute", {k4Wan, k6Wan}, kWhite, k5Wan, kNone, 0x5, 0, 0, 4},
        {"wild tiles leave the run", {k4Wan, k5Wan}, k3Wan, k5Wan, kNone, 0x1, 0, 0, 0},
        {"wild tiles stay under 0x8", {k4Wan, k5Wan}, k3Wan, k5Wan, kNone, 0x9, 0, 0, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Rebuilt from flags 0 for each row; the flags under test reach the claim functions only.
        const TileCounts counts = CountsOf(row.hand);
        EXPECT_EQ(CanPeng(counts, row.nFace, row.nWild1, row.nWild2, row.dwFlags), row.nPeng);
        EXPECT_EQ(CanGang(counts, row.nFace, row.nWild1, row.nWild2, row.dwFlags), row.nGang);
        EXPECT_EQ(CanChi(counts, row.nFace, row.nWild1, row.nWild2, row.dwFlags), row.nChi);
        // Preparing a chi adds the claimed tile and moves substitutes, so CanChi has to do that on
        // a copy.
        EXPECT_EQ(counts, CountsOf(row.hand)) << "the chi test changed the counts";
    }
}

TEST(TileRules, PrepareChiCountsCopiesTheSubstituteCount)
{
    // Two 白板 and one wild 五万; under 0xD the wild tiles stay in the counts.
    TileCounts counts = CountsOf({kWhite, 121, k5Wan});
    int32_t nFaceIndex = -1;
    // 0xD is 0x1, 0x4 and 0x8 together. The result 0 is the number of wild tiles taken out, and
    // the count of 1 at index 3 is the claimed 三万, which the hand did not hold.
    EXPECT_EQ(PrepareChiCounts(counts, k3Wan, k5Wan, kNone, 0xD, true, nFaceIndex), 0);
    EXPECT_EQ(nFaceIndex, 3);
    EXPECT_EQ(counts[3], 1);
    EXPECT_EQ(counts[5], 2) << "wild1's count is replaced by the 白板 count, not added to";
    EXPECT_EQ(counts[37], 0);

    // Without 0x8 the wild tiles are taken out and their count returned.
    counts = CountsOf({kWhite, k5Wan, 13});
    // Faces 4 and 13 are both 五万, so two wild tiles leave the counts. The single 白板 then takes
    // their place, which gives index 5 a count of 1.
    EXPECT_EQ(PrepareChiCounts(counts, k3Wan, k5Wan, kNone, 0x5, true, nFaceIndex), 2);
    EXPECT_EQ(counts[5], 1);

    TileCounts empty{};
    // A hidden claimed face gives index 0 and leaves the counts untouched.
    EXPECT_EQ(PrepareChiCounts(empty, 200, kNone, kNone, 0, true, nFaceIndex), 0);
    EXPECT_EQ(nFaceIndex, 0);
    EXPECT_EQ(empty, TileCounts{});
}

TEST(TileRules, FindsFourOfAKindAtTheLowestIndex)
{
    // Four 一条 (index 11) come before four 二万 (index 2) in the hand, so a result of 2 shows that
    // index order decides, not hand order.
    const std::vector<int32_t> hand = {36, 45, 54, 63, 1, 10, 19, 28, 200, -1};
    TileCounts counts = CountsOf(hand);
    int32_t nIndex = -1;
    EXPECT_EQ(FindFourOfAKind(counts, kNone, kNone, 0, nIndex), 2);
    EXPECT_EQ(nIndex, 2);
    // A wild four is passed over unless wild tiles may be melded.
    EXPECT_EQ(FindFourOfAKind(counts, k2Wan, kNone, 0x1, nIndex), 2);
    EXPECT_EQ(nIndex, 11);
    EXPECT_EQ(FindFourOfAKind(counts, k2Wan, kNone, 0x9, nIndex), 2);
    EXPECT_EQ(nIndex, 2);

    // Five or three copies do not match: the count must be exactly four, and a failed search
    // resets the index to 0.
    counts[2] = 5;
    counts[11] = 3;
    EXPECT_EQ(FindFourOfAKind(counts, kNone, kNone, 0, nIndex), 0);
    EXPECT_EQ(nIndex, 0);

    // Preset to 77 so that each place the finder leaves unwritten would show.
    std::vector<int32_t> out(6, 77);
    EXPECT_EQ(FindConcealedGangTiles(hand, kNone, kNone, 0, out), 2);
    EXPECT_EQ(out, (std::vector<int32_t>{1, 10, 19, 28, -1, -1}));
}

TEST(TileRules, FindersWriteTheMeldedFaces)
{
    // All four 东风 are here, yet peng takes the first two and gang the first three, in hand order.
    const std::vector<int32_t> hand = {kEast, -1, 200, 115, k2Wan, 122, 129};
    std::vector<int32_t> out(5, 77);
    EXPECT_EQ(FindPengTiles(hand, kEast, kNone, kNone, 0, out), 1);
    EXPECT_EQ(out, (std::vector<int32_t>{kEast, 115, -1, -1, -1}));
    EXPECT_EQ(FindGangTiles(hand, kEast, kNone, kNone, 0, out), 2);
    EXPECT_EQ(out, (std::vector<int32_t>{kEast, 115, 122, -1, -1}));
    // One 二万 cannot make a gang, and the failed call still overwrites the earlier result with -1.
    EXPECT_EQ(FindGangTiles(hand, k2Wan, kNone, kNone, 0, out), 0);
    EXPECT_EQ(out, (std::vector<int32_t>(5, -1)));
}

TEST(TileRules, FindChiTilesListsEveryPairWithoutMerging)
{
    const std::vector<int32_t> hand = {k2Wan, k4Wan, 12 /* 四万 */, k5Wan};
    std::vector<int32_t> out(32, 77);
    EXPECT_EQ(FindChiTiles(hand, k3Wan, kNone, kNone, 0, out), 4);
    std::vector<int32_t> expected(32, -1);
    // The two 四万 are separate faces, so each makes its own pair: 二万 with either of them, then
    // either of them with 五万.
    const int32_t pairs[] = {k2Wan, k4Wan, k2Wan, 12, k4Wan, k5Wan, 12, k5Wan};
    std::copy(std::begin(pairs), std::end(pairs), expected.begin());
    EXPECT_EQ(out, expected);

    // Pairs are written only while two places remain.
    std::vector<int32_t> small(3, 77);
    FindChiTiles(hand, k3Wan, kNone, kNone, 0, small);
    EXPECT_EQ(small, (std::vector<int32_t>{k2Wan, k4Wan, -1}));

    // No run: 0, and out stays empty.
    EXPECT_EQ(FindChiTiles(std::vector<int32_t>{k1Wan, k9Wan}, k3Wan, kNone, kNone, 0, out), 0);
    EXPECT_EQ(out, std::vector<int32_t>(32, -1));
}

TEST(TileRules, TailWallWalk)
{
    struct Row {
        const char *name;
        int32_t nBase, nSkip, nTotal, nStep;
        int32_t nPosition, nSkipped, nStepAfter;
    };
    // Even steps give base - 2 - step and odd ones base - step, wrapped into the wall: 1 - 2 - 400
    // = -401, plus three walls is 7. A hit on nSkip moves one position up and costs a second step:
    // base 0 at step 1 lands on 135, which is skipped for 0, and the step ends at 3. Without a
    // wall the step does not move.
    const Row rows[] = {
        {"step 0", 10, -1, 136, 0, 8, 0, 1},
        {"step 1", 10, -1, 136, 1, 9, 0, 2},
        {"step 2", 10, -1, 136, 2, 6, 0, 3},
        {"step 3", 10, -1, 136, 3, 7, 0, 4},
        {"step 5", 10, -1, 136, 5, 5, 0, 6},
        {"wraps below 0", 1, -1, 136, 0, 135, 0, 1},
        {"then 0", 1, -1, 136, 1, 0, 0, 2},
        {"skip costs a step", 10, 8, 136, 0, 9, 1, 2},
        {"skip wraps too", 0, 135, 136, 1, 0, 1, 3},
        // One added total used to leave this at -265.
        {"far step stays in the wall", 1, -1, 136, 400, 7, 0, 401},
        {"negative step", 1, -1, 136, -3, 0, 0, -2},
        {"no wall", 5, -1, 0, 0, -1, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        int32_t nStep = row.nStep;
        // 7 is neither answer, so the flag must be written even when nothing is skipped.
        int32_t bSkipped = 7;
        EXPECT_EQ(NextTailWallPosition(row.nBase, row.nSkip, row.nTotal, nStep, bSkipped), row.nPosition);
        EXPECT_EQ(bSkipped, row.nSkipped);
        EXPECT_EQ(nStep, row.nStepAfter);
    }
    for (int32_t nStep : {INT_MIN, -1000001, INT_MAX - 1, INT_MAX}) {
        // The walk advances its step in place, so it gets a copy.
        int32_t nWalk = nStep, bSkipped = 0;
        // Subtracting from a base of INT_MIN would overflow in 32 bits; the position must still
        // land in the wall.
        const int32_t nPosition = NextTailWallPosition(INT_MIN, -1, 136, nWalk, bSkipped);
        EXPECT_GE(nPosition, 0);
        EXPECT_LT(nPosition, 136);
    }
}

TEST(TileRules, SmallHelpers)
{
    // Equal or reversed bounds return the first one.
    EXPECT_EQ(RandomInRange(5, 5), 5);
    EXPECT_EQ(RandomInRange(5, 4), 5);
    for (int i = 0; i < 3; ++i) {
        const int32_t n = RandomInRange(-3, 3);
        EXPECT_GE(n, -3);
        EXPECT_LE(n, 3);
    }
    // This span covers 2^32 values, one more than 32 bits can count. Any result is valid, so the
    // call only has to return.
    const int32_t nWide = RandomInRange(INT_MIN, INT_MAX);
    (void)nWide;

    std::vector<int32_t> values = {1, 2, 3};
    EXPECT_EQ(SumInts(values), 6);
    // The sum wraps around: INT_MAX + 1 gives INT_MIN.
    EXPECT_EQ(SumInts(std::vector<int32_t>{INT_MAX, 1}), INT_MIN);
    EXPECT_EQ(SumInts({}), 0);
    FillIntsMinusOne(values);
    EXPECT_EQ(values, (std::vector<int32_t>{-1, -1, -1}));
}

// Faces from the server are untrusted: every function meets hidden and
// broken faces in the claimed place, the wild places and full 32-entry lists.
TEST(TileRules, BadFacesRunClean)
{
    // 152 is the first face past the flowers; the others are negative, hidden or extreme.
    const int32_t badFaces[] = {-5, 152, 200, 999, INT_MIN, INT_MAX};
    std::vector<int32_t> hand(32);
    for (size_t i = 0; i < hand.size(); ++i)
        hand[i] = badFaces[i % std::size(badFaces)];
    // Two real tiles replace the last bad ones, which is why CountTiles finds exactly 2. They also
    // give 三万 a possible run further down.
    hand[30] = k4Wan;
    hand[31] = k5Wan;
    std::vector<int32_t> out(32);
    for (int32_t nFace : badFaces) {
        SCOPED_TRACE(nFace);
        for (uint32_t dwFlags : {0u, 0x1u, 0x5u, 0x9u, 0x21u, 0xC2000u, 0xFFFFFFFFu}) {
            TileCounts counts{};
            EXPECT_EQ(CountTiles(hand, counts, dwFlags), 2);
            EXPECT_EQ(CanPeng(counts, nFace, nFace, nFace, dwFlags), 0);
            EXPECT_EQ(CanGang(counts, nFace, nFace, nFace, dwFlags), 0);
            EXPECT_EQ(CanChi(counts, nFace, nFace, nFace, dwFlags), 0);
            EXPECT_EQ(FindPengTiles(hand, nFace, nFace, nFace, dwFlags, out), 0);
            EXPECT_EQ(FindGangTiles(hand, nFace, nFace, nFace, dwFlags, out), 0);
            EXPECT_EQ(FindChiTiles(hand, nFace, nFace, nFace, dwFlags, out), 0);
            EXPECT_EQ(out, std::vector<int32_t>(32, -1));
            // The claimed face is good here and the wild places are bad. The outcome depends on
            // the flags, so it is not compared.
            FindChiTiles(hand, k3Wan, nFace, nFace, dwFlags, out);
            FindConcealedGangTiles(hand, nFace, nFace, dwFlags, out);
            int32_t nIndex = 0;
            FindFourOfAKind(counts, nFace, nFace, dwFlags, nIndex);
            EXPECT_EQ(CollectSameTiles(hand, nFace, out, 32, dwFlags), 0);
            // Bad faces all have index -10, so asking for that index must not gather them.
            EXPECT_EQ(CollectIndexTiles(hand, -10, out, 32, dwFlags), 0);
            EXPECT_EQ(IsWildTile(nFace, nFace, nFace, dwFlags), 0);
            EXPECT_EQ(IsFlowerTile(nFace, nFace, nFace, dwFlags), 0);
            EXPECT_EQ(IsSubstituteTile(nFace, nFace, nFace, dwFlags), 0);
            EXPECT_EQ(IsSameTile(nFace, nFace, dwFlags), 0);
            int32_t nFaceIndex = 0;
            PrepareChiCounts(counts, nFace, nFace, nFace, dwFlags, false, nFaceIndex);
            // The index passed here is -10, which must not be used as a place in the counts.
            ChiFits(counts, IndexOf(nFace, dwFlags), nFace, nFace, dwFlags);
        }
        // The run tests get the same index directly, without the claim functions in front of them.
        EXPECT_EQ(HasSuitedRun(CountsOf({}), IndexOf(nFace, 0)), 0);
        EXPECT_EQ(HasHonourRun(CountsOf({}), IndexOf(nFace, 0)), 0);
    }
}
