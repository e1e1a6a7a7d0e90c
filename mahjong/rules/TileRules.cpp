/*
 * Turns tile faces into indexes of suit * 10 + value and answers the peng, gang and chi questions
 * on count arrays keyed by them. A finder fills its output with -1, counts the hand, asks the
 * matching test, and copies hand faces out in hand order. The chi test is the longest path: it
 * refuses some flag words, adds the claimed face to a copy of the counts, takes out or moves the
 * wild tiles, then looks for a run through the claimed index. Suits and values are read through a
 * table of function pointers. The wall walk and the integer helpers at the end stand apart from
 * this.
 */
#include "mahjong/rules/TileRules.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace TileRules {

namespace {

// The order must follow the fields of TileRulesTable. The first three functions share one
// signature, as do the last two, so swapping them would still compile and only change the answers.
constexpr TileRulesTable kDefaultTable = {
    IsFlowerIndex, IsHonourIndex, IsWildIndex, WildIndex, SuitOf, ValueOf,
};

const TileRulesTable &Table()
{
    return kDefaultTable;
}

// Index 0 is refused too, because IndexFromSuitValue and PrepareChiCounts use it to say that there
// is no tile.
bool IsCountIndex(int32_t nIndex)
{
    return nIndex > 0 && nIndex < static_cast<int32_t>(kCountSlots);
}

// Reads a count, or 0 for an index the array does not hold; the run tests
// reach two places on either side of the claimed index.
int32_t CountAt(const TileCounts &counts, int32_t nIndex)
{
    return nIndex >= 0 && nIndex < static_cast<int32_t>(kCountSlots) ? counts[static_cast<size_t>(nIndex)] : 0;
}

// Needs one tile at each of three neighbouring indexes; how many lie on each does not matter. The
// caller picks a start that keeps the three within one suit.
bool HasAll(const TileCounts &counts, int32_t nFirst)
{
    return CountAt(counts, nFirst) != 0 && CountAt(counts, nFirst + 1) != 0 && CountAt(counts, nFirst + 2) != 0;
}

// A wild face blocks a claim unless wild tiles may also be claimed as
// ordinary tiles.
bool IsBlockedWild(int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags)
{
    // With flags 0x1 and face 0 as wild1, a claim on face 9 is blocked, since both have index 1.
    // With flags 0x9 the same claim goes on to the count test.
    return (dwFlags & kFlagWildInUse) != 0 && (dwFlags & kFlagWildClaimable) == 0 &&
           IsWildTile(nFace, nWild1, nWild2, dwFlags) != 0;
}

// Flag combinations for which chi is refused outright: 0x4 or 0x8 without 0x1, and 0x4 together
// with 0x20. So 0x5 passes, while 0x4 and 0x25 are refused.
bool IsRefusedChiFlagWord(uint32_t dwFlags)
{
    const bool bWild = (dwFlags & kFlagWildInUse) != 0;
    if ((dwFlags & (kFlagSubstituteForWild | kFlagWildClaimable)) != 0 && !bWild)
        return true;
    return (dwFlags & kFlagSubstituteForWild) != 0 && (dwFlags & kFlagHonourChi) != 0;
}

// A face outside the range has index -10, which CountAt reads as a count of 0.
int32_t ClaimedCount(const TileCounts &counts, int32_t nFace, uint32_t dwFlags)
{
    return CountAt(counts, IndexOf(nFace, dwFlags));
}

}  // namespace

const TileRulesTable &GetTileRulesTable()
{
    return Table();
}

bool IsValidFace(int32_t nFace)
{
    return nFace >= 0 && nFace <= kMaxFace;
}

// The test is >= 4 and not == 4 because the sixteen faces from 136 run past one decade: face 136
// has index 41, but face 151 has value 16 and index 56, and 56 / 10 is 5.
int32_t IsFlowerIndex(int32_t nIndex, int32_t, int32_t, uint32_t)
{
    return nIndex / 10 >= 4 ? 1 : 0;
}

// The wind and dragon tests return the index itself when they match, so the result is reduced to 1
// or 0 here.
int32_t IsHonourIndex(int32_t nIndex, int32_t, int32_t, uint32_t)
{
    return IsWindIndex(nIndex) != 0 || IsDragonIndex(nIndex) != 0 ? 1 : 0;
}

// Compares the index with each wild face by suit and value, so every copy of a wild tile matches.
// With wild1 = 40, suit 1 and value 5, index 15 is wild. The first check also turns away the -10
// of an invalid face.
int32_t IsWildIndex(int32_t nIndex, int32_t nWild1, int32_t nWild2, uint32_t dwFlags)
{
    // Without a first wild face nothing is wild, whatever the second holds.
    if (nIndex <= 0 || (dwFlags & kFlagWildInUse) == 0 || nWild1 == -1)
        return 0;
    const int32_t nSuit = nIndex / 10;
    const int32_t nValue = nIndex % 10;
    for (int32_t nWild : {nWild1, nWild2}) {
        if (nWild >= 0 && nSuit == Table().pfnSuitOf(nWild, dwFlags) && nValue == Table().pfnValueOf(nWild, dwFlags))
            return 1;
    }
    return 0;
}

// The default ignores both wild indexes and the flags: the substitute is index 37 whatever tile is
// wild.
int32_t WildIndex(int32_t, int32_t, uint32_t)
{
    return kSubstituteIndex;
}

// Each suit holds 36 faces, so 35 gives 0, 36 gives 1 and 107 gives 2. Honours are suit 3 and the
// faces from 136 are suit 4. The -1 for anything else is what callers test for.
int32_t SuitOf(int32_t nFace, uint32_t)
{
    if (nFace < 0 || nFace > kMaxFace)
        return -1;
    if (nFace < kFirstHonourFace)
        return nFace / 36;
    return nFace < kFirstFlowerFace ? 3 : 4;
}

// The suited case needs no suit offset because 36 is a multiple of 9: face 40 gives 40 % 9 + 1 =
// 5. Honours repeat every seven faces, so 135 gives 27 % 7 + 1 = 7. The faces from 136 do not
// repeat; each has its own value. Value 0 means no tile.
int32_t ValueOf(int32_t nFace, uint32_t dwFlags)
{
    switch (SuitOf(nFace, dwFlags)) {
    case 0:
    case 1:
    case 2:
        return nFace % 9 + 1;
    case 3:
        return (nFace - kFirstHonourFace) % 7 + 1;
    case 4:
        return nFace - kFirstFlowerFace + 1;
    default:
        return 0;
    }
}

// Face 40 gives 1 * 10 + 5 = 15. An invalid face gives -1 * 10 + 0 = -10, which must not be used
// as a subscript; callers check the face first or read through CountAt.
int32_t IndexOf(int32_t nFace, uint32_t dwFlags)
{
    return Table().pfnSuitOf(nFace, dwFlags) * 10 + Table().pfnValueOf(nFace, dwFlags);
}

// Unlike IndexOf this gives 0 for a missing tile, which is still a legal subscript. CountTiles
// puts nothing in slot 0, as the lowest index of a valid face is 1.
int32_t IndexFromSuitValue(int32_t nSuit, int32_t nValue)
{
    if (nSuit < 0 || nValue < 1)
        return 0;
    return nSuit * 10 + nValue;
}

// Compares kinds, not physical tiles: faces 0 and 9 both have index 1 and are the same tile.
int32_t IsSameTile(int32_t nFaceA, int32_t nFaceB, uint32_t dwFlags)
{
    // Two hidden or broken faces share the index -10 but are no tile at all.
    if (!IsValidFace(nFaceA) || !IsValidFace(nFaceB))
        return 0;
    return IndexOf(nFaceA, dwFlags) == IndexOf(nFaceB, dwFlags) ? 1 : 0;
}

// Leaves the index of a negative wild face untouched, so the caller must set both beforehand. The
// return value tells how many were written.
int32_t WildIndexes(int32_t nWild1, int32_t nWild2, uint32_t dwFlags, int32_t &nIndex1, int32_t &nIndex2)
{
    int32_t nWritten = 0;
    if (nWild1 >= 0) {
        nIndex1 = IndexFromSuitValue(Table().pfnSuitOf(nWild1, dwFlags), Table().pfnValueOf(nWild1, dwFlags));
        ++nWritten;
    }
    if (nWild2 >= 0) {
        nIndex2 = IndexFromSuitValue(Table().pfnSuitOf(nWild2, dwFlags), Table().pfnValueOf(nWild2, dwFlags));
        ++nWritten;
    }
    return nWritten;
}

int32_t IsWildTile(int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags)
{
    if (nFace < 0)
        return 0;
    return Table().pfnIsWildIndex(IndexOf(nFace, dwFlags), nWild1, nWild2, dwFlags);
}

int32_t IsFlowerTile(int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags)
{
    return Table().pfnIsFlowerIndex(IndexOf(nFace, dwFlags), nWild1, nWild2, dwFlags);
}

int32_t IsSubstituteTile(int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags)
{
    return IsSubstituteIndex(IndexOf(nFace, dwFlags), nWild1, nWild2, dwFlags);
}

// A match returns the index itself, 37 with the default table, so test the result against 0 and
// not against 1.
int32_t IsSubstituteIndex(int32_t nIndex, int32_t nWild1, int32_t nWild2, uint32_t dwFlags)
{
    return nIndex == GetSubstituteIndex(nWild1, nWild2, dwFlags) ? nIndex : 0;
}

// The wild faces are turned into indexes only to be handed to the table's function. The default
// one ignores them, but a replacement could depend on them.
int32_t GetSubstituteIndex(int32_t nWild1, int32_t nWild2, uint32_t dwFlags)
{
    const int32_t nIndex1 = IndexFromSuitValue(Table().pfnSuitOf(nWild1, dwFlags), Table().pfnValueOf(nWild1, dwFlags));
    const int32_t nIndex2 = IndexFromSuitValue(Table().pfnSuitOf(nWild2, dwFlags), Table().pfnValueOf(nWild2, dwFlags));
    return Table().pfnWildIndex(nIndex1, nIndex2, dwFlags);
}

int32_t IsWindIndex(int32_t nIndex)
{
    return nIndex >= kFirstWindIndex && nIndex <= kLastWindIndex ? nIndex : 0;
}

int32_t IsDragonIndex(int32_t nIndex)
{
    return nIndex >= kFirstDragonIndex && nIndex <= kLastDragonIndex ? nIndex : 0;
}

// The upper bound of 28 keeps honours out: index 32 would otherwise pass because its last digit is
// 2. Index 15 gives 1.
int32_t Is258Index(int32_t nIndex)
{
    if (nIndex < 2 || nIndex > 28)
        return 0;
    const int32_t nValue = nIndex % 10;
    return nValue == 2 || nValue == 5 || nValue == 8 ? 1 : 0;
}

// Returns the number of valid faces added, not the total in counts. The highest index of a valid
// face is 56, so it fits the 64 slots.
int32_t CountTiles(std::span<const int32_t> list, TileCounts &counts, uint32_t dwFlags)
{
    int32_t nCounted = 0;
    for (int32_t nFace : list) {
        // A hidden face (200) or a broken one would index the counts at -10.
        if (!IsValidFace(nFace))
            continue;
        ++counts[static_cast<size_t>(IndexOf(nFace, dwFlags))];
        ++nCounted;
    }
    return nCounted;
}

int32_t CollectSameTiles(std::span<const int32_t> list, int32_t nFace, std::span<int32_t> out, int32_t nMax,
                         uint32_t dwFlags)
{
    if (!IsValidFace(nFace))
        return 0;
    return CollectIndexTiles(list, IndexOf(nFace, dwFlags), out, nMax, dwFlags);
}

// Copies in list order and stops at nMax or at the end of out, whichever comes first. Places
// beyond the returned number are left as they were, which is why the finders fill out first.
int32_t CollectIndexTiles(std::span<const int32_t> list, int32_t nIndex, std::span<int32_t> out, int32_t nMax,
                          uint32_t dwFlags)
{
    // A negative nMax is raised to 0 before the cast; as a size_t it would become a huge limit.
    const size_t nLimit = std::min(out.size(), static_cast<size_t>(std::max(nMax, 0)));
    size_t nCopied = 0;
    for (int32_t nFace : list) {
        if (nCopied >= nLimit)
            break;
        if (IsValidFace(nFace) && IndexOf(nFace, dwFlags) == nIndex)
            out[nCopied++] = nFace;
    }
    return static_cast<int32_t>(nCopied);
}

// The counts leave out the claimed face, so two matching tiles in the hand make the three. Wild
// tiles do not fill in for a missing one.
int32_t CanPeng(const TileCounts &counts, int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags)
{
    if (!IsValidFace(nFace) || IsBlockedWild(nFace, nWild1, nWild2, dwFlags))
        return 0;
    return ClaimedCount(counts, nFace, dwFlags) >= 2 ? kResultPeng : 0;
}

// As for peng, but three in the hand plus the claimed face.
int32_t CanGang(const TileCounts &counts, int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags)
{
    if (!IsValidFace(nFace) || IsBlockedWild(nFace, nWild1, nWild2, dwFlags))
        return 0;
    return ClaimedCount(counts, nFace, dwFlags) >= 3 ? kResultGang : 0;
}

// Adds the claimed face, then takes out the wild tiles, then moves the substitute count; the order
// matters. Clearing after the move would wipe the count just placed on wild1's index. Returns how
// many wild tiles were taken out, including the claimed face if it is one, and changes counts in
// place.
int32_t PrepareChiCounts(TileCounts &counts, int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags,
                         bool bKeepWild, int32_t &nFaceIndex)
{
    const int32_t nSuit = Table().pfnSuitOf(nFace, dwFlags);
    const int32_t nValue = Table().pfnValueOf(nFace, dwFlags);
    nFaceIndex = 0;
    if (nSuit != -1 && nValue != 0) {
        nFaceIndex = nSuit * 10 + nValue;
        ++counts[static_cast<size_t>(nFaceIndex)];
    }
    // WildIndexes writes nothing for a negative wild face, so 0 stands for it below.
    int32_t nWildIndex1 = 0;
    int32_t nWildIndex2 = 0;
    WildIndexes(nWild1, nWild2, dwFlags, nWildIndex1, nWildIndex2);

    int32_t nNoted = 0;
    const bool bWild = (dwFlags & kFlagWildInUse) != 0;
    if (bWild && ((dwFlags & kFlagWildClaimable) == 0 || !bKeepWild)) {
        if (nWild1 >= 0) {
            nNoted += counts[static_cast<size_t>(nWildIndex1)];
            counts[static_cast<size_t>(nWildIndex1)] = 0;
        }
        // If both wild faces name the same tile, its slot is already 0 here, so nothing is counted
        // twice.
        if (nWild2 >= 0) {
            nNoted += counts[static_cast<size_t>(nWildIndex2)];
            counts[static_cast<size_t>(nWildIndex2)] = 0;
        }
    }
    if (bWild && (dwFlags & kFlagSubstituteForWild) != 0) {
        // The 白板 stand in for wild1's natural tile: a copy, not an addition.
        const size_t nSubstitute = static_cast<size_t>(GetSubstituteIndex(nWild1, nWild2, dwFlags));
        // With flags 0x5, wild1 = 40 and one tile at index 37, slot 15 was cleared above and now
        // becomes 1, while slot 37 becomes 0. Without a wild1 the count lands in slot 0, which the
        // run tests do not read.
        counts[static_cast<size_t>(nWildIndex1)] = counts[nSubstitute];
        counts[nSubstitute] = 0;
    }
    return nNoted;
}

// Expects the claimed index to be counted already. Tries just the runs that contain it and stay
// within values 1 to 9: index 15 tries 13-15, 14-16 and 15-17, while index 19 tries only 17-19.
int32_t HasSuitedRun(const TileCounts &counts, int32_t nIndex)
{
    if (!IsCountIndex(nIndex))
        return 0;
    switch (nIndex % 10) {
    case 1:
        return HasAll(counts, nIndex);
    case 2:
        return HasAll(counts, nIndex - 1) || HasAll(counts, nIndex);
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return HasAll(counts, nIndex - 2) || HasAll(counts, nIndex - 1) || HasAll(counts, nIndex);
    case 8:
        return HasAll(counts, nIndex - 1) || HasAll(counts, nIndex - 2);
    case 9:
        return HasAll(counts, nIndex - 2);
    default:
        return 0;
    }
}

// Any two other kinds of the same group will do, in no order: east with south and north fits, and
// a dragon needs both others. Two copies of one kind count once. Any index that is not a wind is
// taken as a dragon, so ChiFits checks for an honour first.
int32_t HasHonourRun(const TileCounts &counts, int32_t nIndex)
{
    const bool bWind = IsWindIndex(nIndex) != 0;
    const int32_t nFirst = bWind ? kFirstWindIndex : kFirstDragonIndex;
    const int32_t nLast = bWind ? kLastWindIndex : kLastDragonIndex;
    int32_t nOthers = 0;
    for (int32_t i = nFirst; i <= nLast; ++i) {
        if (i != nIndex && counts[static_cast<size_t>(i)] != 0)
            ++nOthers;
    }
    return nOthers >= 2 ? 1 : 0;
}

// The index has to follow the count that PrepareChiCounts moved: with wild1 = 40 a claimed 37
// becomes 15, and the run is sought around 15. Flag 0x4 is read here without 0x1; CanChi has
// refused that combination earlier.
int32_t ChiFits(const TileCounts &counts, int32_t nFaceIndex, int32_t nWild1, int32_t nWild2, uint32_t dwFlags)
{
    // A claimed 白板 counts as wild1's natural tile.
    if ((dwFlags & kFlagSubstituteForWild) != 0 && nFaceIndex == GetSubstituteIndex(nWild1, nWild2, dwFlags))
        nFaceIndex = IndexFromSuitValue(Table().pfnSuitOf(nWild1, dwFlags), Table().pfnValueOf(nWild1, dwFlags));
    if (Table().pfnIsHonourIndex(nFaceIndex, nWild1, nWild2, dwFlags) != 0)
        return (dwFlags & kFlagHonourChi) != 0 ? HasHonourRun(counts, nFaceIndex) : 0;
    return HasSuitedRun(counts, nFaceIndex);
}

int32_t CanChi(const TileCounts &counts, int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags)
{
    if (!IsValidFace(nFace) || (dwFlags & kFlagNoChi) != 0)
        return 0;
    if (IsBlockedWild(nFace, nWild1, nWild2, dwFlags) || IsRefusedChiFlagWord(dwFlags))
        return 0;
    // PrepareChiCounts rewrites what it is given, so it gets a copy and the caller's counts stay
    // whole.
    TileCounts prepared = counts;
    int32_t nFaceIndex = 0;
    PrepareChiCounts(prepared, nFace, nWild1, nWild2, dwFlags, true, nFaceIndex);
    return ChiFits(prepared, nFaceIndex, nWild1, nWild2, dwFlags) != 0 ? kResultChi : 0;
}

// Reports the lowest index holding exactly four tiles, or leaves nIndex at 0. Wild tiles are
// passed over unless flag 0x8 lets them be used as ordinary tiles.
int32_t FindFourOfAKind(const TileCounts &counts, int32_t nWild1, int32_t nWild2, uint32_t dwFlags, int32_t &nIndex)
{
    nIndex = 0;
    const bool bSkipWild = (dwFlags & kFlagWildInUse) != 0 && (dwFlags & kFlagWildClaimable) == 0;
    for (int32_t i = 1; i < static_cast<int32_t>(kCountSlots); ++i) {
        if (counts[static_cast<size_t>(i)] != 4)
            continue;
        if (bSkipWild && Table().pfnIsWildIndex(i, nWild1, nWild2, dwFlags) != 0)
            continue;
        nIndex = i;
        return kResultGang;
    }
    return 0;
}

int32_t FindPengTiles(std::span<const int32_t> list, int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags,
                      std::span<int32_t> out)
{
    FillIntsMinusOne(out);
    TileCounts counts{};
    CountTiles(list, counts, dwFlags);
    const int32_t nResult = CanPeng(counts, nFace, nWild1, nWild2, dwFlags);
    if (nResult != 0)
        CollectSameTiles(list, nFace, out, 2, dwFlags);
    return nResult;
}

int32_t FindGangTiles(std::span<const int32_t> list, int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags,
                      std::span<int32_t> out)
{
    FillIntsMinusOne(out);
    TileCounts counts{};
    CountTiles(list, counts, dwFlags);
    const int32_t nResult = CanGang(counts, nFace, nWild1, nWild2, dwFlags);
    if (nResult != 0)
        CollectSameTiles(list, nFace, out, 3, dwFlags);
    return nResult;
}

// Tests each pair of hand faces as if it were the whole hand, so a pair passes only when both its
// tiles are needed. Claiming face 2 (index 3) with hand 0, 1, 3 (indexes 1, 2, 4) writes 0, 1 and
// then 1, 3; the pair 0, 3 leaves a gap.
int32_t FindChiTiles(std::span<const int32_t> list, int32_t nFace, int32_t nWild1, int32_t nWild2, uint32_t dwFlags,
                     std::span<int32_t> out)
{
    FillIntsMinusOne(out);
    if (!IsValidFace(nFace))
        return 0;
    TileCounts counts{};
    CountTiles(list, counts, dwFlags);
    const int32_t nResult = CanChi(counts, nFace, nWild1, nWild2, dwFlags);

    size_t nWritten = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        for (size_t j = i + 1; j < list.size(); ++j) {
            // Checking for two places at once keeps a pair from being split. The result was
            // settled on the full hand, so it does not depend on the room in out.
            if (nWritten + 2 > out.size())
                return nResult;
            if (!IsValidFace(list[i]) || !IsValidFace(list[j]))
                continue;
            TileCounts pair{};
            const int32_t pairFaces[2] = {list[i], list[j]};
            CountTiles(pairFaces, pair, dwFlags);
            if (CanChi(pair, nFace, nWild1, nWild2, dwFlags) == 0)
                continue;
            out[nWritten++] = list[i];
            out[nWritten++] = list[j];
        }
    }
    return nResult;
}

// There is no claimed face, so the tiles are collected by the index that the search found.
int32_t FindConcealedGangTiles(std::span<const int32_t> list, int32_t nWild1, int32_t nWild2, uint32_t dwFlags,
                               std::span<int32_t> out)
{
    FillIntsMinusOne(out);
    TileCounts counts{};
    CountTiles(list, counts, dwFlags);
    int32_t nIndex = 0;
    const int32_t nResult = FindFourOfAKind(counts, nWild1, nWild2, dwFlags, nIndex);
    if (nResult != 0)
        CollectIndexTiles(list, nIndex, out, 4, dwFlags);
    return nResult;
}

// The caller keeps nStep between calls. With base 10, steps 0 to 3 give 8, 9, 6, 7. If position 8
// is the one to skip, step 0 gives 9 instead and nStep becomes 2, so the next call goes on at 6.
int32_t NextTailWallPosition(int32_t nBase, int32_t nSkip, int32_t nTotal, int32_t &nStep, int32_t &bSkipped)
{
    bSkipped = 0;
    if (nTotal <= 0)
        return -1;
    // The step and the base come from the server's table state: work in
    // 64 bits and reduce with a true modulo, so no step count can leave the
    // wall.
    const int64_t nStepNow = nStep;
    int64_t nPosition = int64_t{nBase} - 2 - 2 * (nStepNow / 2) + nStepNow % 2;
    // The C++ remainder keeps the sign of the dividend, so nTotal is added before the second
    // modulo: base 1 at step 0 gives -1, which becomes 135 in a wall of 136.
    nPosition = ((nPosition % nTotal) + nTotal) % nTotal;
    int64_t nAdvance = 1;
    if (nPosition == nSkip) {
        bSkipped = 1;
        nPosition = (nPosition + 1) % nTotal;
        ++nAdvance;
    }
    // Added as unsigned so that a step at the top of the range wraps; signed overflow would be
    // undefined.
    nStep = static_cast<int32_t>(static_cast<uint32_t>(nStep) + static_cast<uint32_t>(nAdvance));
    return static_cast<int32_t>(nPosition);
}

}  // namespace TileRules

int32_t RandomInRange(int32_t nLow, int32_t nHigh)
{
    if (nHigh <= nLow)
        return nLow;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Computed in 64 bits because the width of the full int32_t range does not fit in 32. For 1 to
    // 6 the span is 6, and the remainder 0 to 5 is added to 1.
    const int64_t nSpan = int64_t{nHigh} - nLow + 1;
    return static_cast<int32_t>(nLow + std::rand() % nSpan);
}

void FillIntsMinusOne(std::span<int32_t> values)
{
    std::fill(values.begin(), values.end(), -1);
}

int32_t SumInts(std::span<const int32_t> values)
{
    // Unsigned arithmetic gives the wrap a defined result.
    uint32_t nSum = 0;
    for (int32_t nValue : values)
        nSum += static_cast<uint32_t>(nValue);
    return static_cast<int32_t>(nSum);
}
