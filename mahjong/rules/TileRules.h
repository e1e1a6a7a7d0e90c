#pragma once
// What the tile faces mean, and the claim questions of the table.
//
// Faces 0-151: 0-35 characters, 36-71 bamboo, 72-107 dots (value = face mod 9
// + 1), 108-135 the honours in groups of seven (east, south, west, north, red,
// green, white), 136-151 flowers and further faces. A tile index is
// suit * 10 + value; it keys every count array. 200 is a face the client may
// not see; it and every other value outside 0-151 counts as an empty place.
//
// Every function here is stateless and reentrant except RandomInRange, which
// reseeds the process-wide C generator. Nothing allocates; count arrays live
// on the stack. Results of the claim tests are distinct bits (1 peng, 2 gang
// or concealed gang, 4 chi) so that a caller may OR them into one mask.
#include <array>
#include <cstdint>
#include <span>

namespace TileRules {

// Highest face the server deals; 200 marks a hidden face.
constexpr int32_t kMaxFace = 151;
constexpr int32_t kHiddenFace = 200;
// Count arrays are indexed by tile index; indexes reach 56, and a run test
// reads at most two past a valid index.
constexpr size_t kCountSlots = 64;
using TileCounts = std::array<int32_t, kCountSlots>;

// The first honour face and the first flower face.
constexpr int32_t kFirstHonourFace = 108;
constexpr int32_t kFirstFlowerFace = 136;
// Honour tile indexes: the winds east to north, the dragons red to white.
constexpr int32_t kFirstWindIndex = 31;
constexpr int32_t kLastWindIndex = 34;
constexpr int32_t kFirstDragonIndex = 35;
constexpr int32_t kLastDragonIndex = 37;
// Index of 白板, the substitute tile.
constexpr int32_t kSubstituteIndex = kLastDragonIndex;

// Bits of the rule flag word that the library reads.
constexpr uint32_t kFlagWildInUse = 0x1;
constexpr uint32_t kFlagSubstituteForWild = 0x4;
constexpr uint32_t kFlagWildClaimable = 0x8;
constexpr uint32_t kFlagHonourChi = 0x20;
constexpr uint32_t kFlagNoChi = 0x100;

// Claim results.
constexpr int32_t kResultPeng = 1;
constexpr int32_t kResultGang = 2;
constexpr int32_t kResultChi = 4;

// The six classifiers the algorithms reach through a table, so a variant
// could reclassify faces without touching the algorithms. Nothing replaces
// the defaults.
struct TileRulesTable {
    int32_t (*pfnIsFlowerIndex)(int32_t nIndex, int32_t nWild1, int32_t nWild2, uint32_t dwFlags);
    int32_t (*pfnIsHonourIndex)(int32_t nIndex, int32_t nWild1, int32_t nWild2, uint32_t dwFlags);
    int32_t (*pfnIsWildIndex)(int32_t nIndex, int32_t nWild1, int32_t nWild2, uint32_t dwFlags);
    int32_t (*pfnWildIndex)(int32_t nWildIndex1, int32_t nWildIndex2, uint32_t dwFlags);
    int32_t (*pfnSuitOf)(int32_t nFace, uint32_t dwFlags);
    int32_t (*pfnValueOf)(int32_t nFace, uint32_t dwFlags);
};
const TileRulesTable &GetTileRulesTable();

bool IsValidFace(int32_t nFace);

// Defaults of the table.
int32_t IsFlowerIndex(int32_t nIndex, int32_t nWild1, int32_t nWild2, uint32_t dwFlags);
int32_t IsHonourIndex(int32_t nIndex, int32_t nWild1, int32_t nWild2, uint32_t dwFlags);
int32_t IsWildIndex(int32_t nIndex, int32_t nWild1, int32_t nWild2, uint32_t dwFlags);
int32_t WildIndex(int32_t nWildIndex1, int32_t nWildIndex2, uint32_t dwFlags);
int32_t SuitOf(int32_t nFace, uint32_t dwFlags);
int32_t ValueOf(int32_t nFace, uint32_t dwFlags);

// Classification. IndexOf gives -10 for a face outside 0-151, which equals
// no valid index.
int32_t IndexOf(int32_t nFace, uint32_t dwFlags);
int32_t IndexFromSuitValue(int32_t nSuit, int32_t nValue);
int32_t IsSameTile(int32_t nFaceA, int32_t nFaceB, uint32_t dwFlags);
int32_t WildIndexes(int32_t nWild1, int32_t nWild2, uint32_t dwFlags, int32_t &nIndex1, int32_t &nIndex2);
int32_t IsWildTile(int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags);
int32_t IsFlowerTile(int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags);
int32_t IsSubstituteTile(int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags);
int32_t IsSubstituteIndex(int32_t nIndex, int32_t nWild1, int32_t nWild2, uint32_t dwFlags);
int32_t GetSubstituteIndex(int32_t nWild1, int32_t nWild2, uint32_t dwFlags);
int32_t IsWindIndex(int32_t nIndex);
int32_t IsDragonIndex(int32_t nIndex);
int32_t Is258Index(int32_t nIndex);

// Counting over face lists; entries outside 0-151 are empty places.
// CountTiles adds to the counts without clearing them first.
int32_t CountTiles(std::span<const int32_t> list, TileCounts &counts, uint32_t dwFlags);
int32_t CollectSameTiles(std::span<const int32_t> list, int32_t nFace, std::span<int32_t> out, int32_t nMax,
                         uint32_t dwFlags);
int32_t CollectIndexTiles(std::span<const int32_t> list, int32_t nIndex, std::span<int32_t> out, int32_t nMax,
                          uint32_t dwFlags);

// Claim tests on the counts of a hand without the claimed face. A claimed
// face outside 0-151 answers 0.
int32_t CanPeng(const TileCounts &counts, int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags);
int32_t CanGang(const TileCounts &counts, int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags);
int32_t CanChi(const TileCounts &counts, int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags);
int32_t FindFourOfAKind(const TileCounts &counts, int32_t nWild1, int32_t nWild2, uint32_t dwFlags, int32_t &nIndex);

// Steps of the chi test, exposed for the finders and for tests.
int32_t PrepareChiCounts(TileCounts &counts, int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags,
                         bool bKeepWild, int32_t &nFaceIndex);
int32_t ChiFits(const TileCounts &counts, int32_t nFaceIndex, int32_t nWild1, int32_t nWild2, uint32_t dwFlags);
int32_t HasSuitedRun(const TileCounts &counts, int32_t nIndex);
int32_t HasHonourRun(const TileCounts &counts, int32_t nIndex);

// Finders: out is first set to -1 throughout, then the chosen hand faces are
// written from its start. Each returns its test's result over the whole list.
int32_t FindPengTiles(std::span<const int32_t> list, int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags,
                      std::span<int32_t> out);
int32_t FindGangTiles(std::span<const int32_t> list, int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags,
                      std::span<int32_t> out);
// Writes every pair of hand faces that completes a chi with the face, pair by
// pair (duplicates included) while two places of out remain.
int32_t FindChiTiles(std::span<const int32_t> list, int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags,
                     std::span<int32_t> out);
int32_t FindConcealedGangTiles(std::span<const int32_t> list, int32_t nWild1, int32_t nWild2, uint32_t dwFlags,
                               std::span<int32_t> out);

// Walks the tail of the wall backwards a stack of two at a time: base-2,
// base-1, base-4, base-3, ... passing over position nSkip (which costs one
// extra step and sets bSkipped). The result always lies in 0..nTotal-1;
// nTotal <= 0 gives -1.
int32_t NextTailWallPosition(int32_t nBase, int32_t nSkip, int32_t nTotal, int32_t &nStep, int32_t &bSkipped);

}  // namespace TileRules

// lo..hi; reseeds the C generator from the time in whole seconds on every
// call unless lo == hi, so calls within one second repeat. hi < lo gives lo.
int32_t RandomInRange(int32_t nLow, int32_t nHigh);
void FillIntsMinusOne(std::span<int32_t> values);
// Wraps on overflow as the 32-bit sum did.
int32_t SumInts(std::span<const int32_t> values);
