/*
 * Answers tile questions on plain lists of faces by way of tile indexes, often through an array of
 * copies per index. Indexes 1-9, 11-19 and 21-29 are the suits, so neighbours in a suit differ by
 * one and the gaps at 10 and 20 part them. The win test backtracks over the ways to split the
 * counts, the discard choice scores copies and neighbours, and the chi search tries the three runs
 * a tile can stand in. Nothing is kept between calls; the shuffle advances the caller's generator.
 */
#include "tools/server-standin/StandinTiles.h"

#include <algorithm>

namespace StandinTiles {

namespace {

using TileRules::TileCounts;

bool IsSuitedIndex(int32_t nIndex)
{
    return nIndex >= 1 && nIndex <= 29 && nIndex % 10 != 0;
}

// Takes sets off the lowest index first; a pair is taken at most once.
bool Decompose(TileCounts &counts, int32_t nSetsLeft, bool bPairLeft)
{
    // The lowest tile left must go into a triplet, a pair or a run that it starts, since nothing
    // lower remains. With 1 1 1 2 3, one set and the pair to find, the triplet strands 2 and 3, so
    // the counts are put back, 1 1 goes as the pair and 1 2 3 as the run.
    int32_t nIndex = 1;
    while (nIndex < int32_t(counts.size()) && counts[size_t(nIndex)] == 0)
        ++nIndex;
    if (nIndex >= int32_t(counts.size()))
        return nSetsLeft == 0 && !bPairLeft;
    auto &c = counts;
    const size_t i = size_t(nIndex);
    if (c[i] >= 3 && nSetsLeft > 0) {
        c[i] -= 3;
        bool bFits = Decompose(c, nSetsLeft - 1, bPairLeft);
        c[i] += 3;
        if (bFits)
            return true;
    }
    if (c[i] >= 2 && bPairLeft) {
        c[i] -= 2;
        bool bFits = Decompose(c, nSetsLeft, false);
        c[i] += 2;
        if (bFits)
            return true;
    }
    // Testing both ends keeps the run in a suit: 8 fails because 10 is no suited index. For 9 both
    // 9 and 11 pass, and it takes a zero count at 10 to refuse the run.
    if (nSetsLeft > 0 && IsSuitedIndex(nIndex) && IsSuitedIndex(nIndex + 2) && c[i + 1] > 0 && c[i + 2] > 0) {
        --c[i], --c[i + 1], --c[i + 2];
        bool bFits = Decompose(c, nSetsLeft - 1, bPairLeft);
        ++c[i], ++c[i + 1], ++c[i + 2];
        if (bFits)
            return true;
    }
    return false;
}

}  // namespace

std::vector<int32_t> ShuffledFaces(std::mt19937 &random, int32_t nFlowers)
{
    std::vector<int32_t> faces(kWallTiles);
    for (int32_t n = 0; n < kWallTiles; ++n)
        faces[size_t(n)] = n;
    // Flowers overwrite slots from the end, so the wall keeps its 136 tiles: with two, slot 135
    // gets the first flower and slot 134 the second.
    for (int32_t n = 0; n < std::clamp(nFlowers, 0, 8); ++n)
        faces[size_t(kWallTiles - 1 - n)] = TileRules::kFirstFlowerFace + n;
    // Our own Fisher-Yates on the raw generator: the standard distributions
    // differ between libraries, and a seed must deal the same hand anywhere.
    for (size_t n = faces.size() - 1; n > 0; --n)
        std::swap(faces[n], faces[random() % (n + 1)]);
    return faces;
}

bool IsFlower(int32_t nFace)
{
    return TileRules::IsFlowerTile(nFace, -1, -1, 0) != 0;
}

int32_t IndexOf(int32_t nFace)
{
    return TileRules::IndexOf(nFace, 0);
}

TileCounts Count(std::span<const int32_t> faces)
{
    TileCounts counts{};
    TileRules::CountTiles(faces, counts, 0);
    return counts;
}

int32_t CountIndex(std::span<const int32_t> faces, int32_t nIndex)
{
    return int32_t(std::count_if(faces.begin(), faces.end(), [&](int32_t f) { return IndexOf(f) == nIndex; }));
}

bool IsWinningHand(std::span<const int32_t> concealed, int32_t nMelds)
{
    // A meld stands for one whole set: with one meld, three sets and the pair remain, 3 * 3 + 2 =
    // 11 tiles. More than four melds are refused.
    const int32_t nSets = 4 - nMelds;
    if (nSets < 0 || int32_t(concealed.size()) != nSets * 3 + 2)
        return false;
    if (std::any_of(concealed.begin(), concealed.end(), [](int32_t f) { return IsFlower(f); }))
        return false;
    TileCounts counts = Count(concealed);
    return Decompose(counts, nSets, true);
}

bool IsAllTriplets(std::span<const int32_t> concealed)
{
    TileCounts counts = Count(concealed);
    int32_t nPairs = 0;
    // Four copies of an index fail just as a single one does, and an empty list fails for want of
    // a pair.
    for (int32_t n : counts) {
        if (n == 2)
            ++nPairs;
        else if (n != 0 && n != 3)
            return false;
    }
    return nPairs == 1;
}

int32_t LoneliestFace(std::span<const int32_t> faces)
{
    TileCounts counts = Count(faces);
    int32_t nBest = -1;
    int32_t nBestScore = 0;
    int32_t nBestIndex = 0;
    for (int32_t nFace : faces) {
        const int32_t nIndex = IndexOf(nFace);
        const size_t i = size_t(nIndex);
        // A second copy is worth 4 and a direct neighbour 2, however many copies of that neighbour
        // are held. A lone 5 beside a 6 scores 2, a pair of honours 4, a lone honour 0.
        int32_t nScore = 4 * (counts[i] - 1);
        if (IsSuitedIndex(nIndex)) {
            for (int32_t d : {-1, 1})
                if (IsSuitedIndex(nIndex + d))
                    nScore += 2 * std::min(counts[size_t(nIndex + d)], 1);
            for (int32_t d : {-2, 2})
                if (IsSuitedIndex(nIndex + d))
                    nScore += std::min(counts[size_t(nIndex + d)], 1);
        }
        // A flower is never let go: it is laid out.
        if (IsFlower(nFace))
            nScore = 1000;
        // The first face is taken whatever its score, so a list of flowers alone still gives a
        // flower.
        const bool bBetter = nBest < 0 || nScore < nBestScore || (nScore == nBestScore && nIndex >= nBestIndex);
        if (bBetter) {
            nBest = nFace;
            nBestScore = nScore;
            nBestIndex = nIndex;
        }
    }
    return nBest;
}

std::vector<int32_t> FacesOfIndex(std::span<const int32_t> faces, int32_t nIndex, size_t nMax)
{
    std::vector<int32_t> out;
    for (int32_t nFace : faces)
        if (out.size() < nMax && IndexOf(nFace) == nIndex)
            out.push_back(nFace);
    return out;
}

std::vector<int32_t> ChiPair(std::span<const int32_t> faces, int32_t nClaimed)
{
    const int32_t nIndex = IndexOf(nClaimed);
    if (!IsSuitedIndex(nIndex))
        return {};
    // For a claimed 15 this tries 13 14, then 14 16, then 16 17. A break leaves the pair short,
    // and the size test below drops that run.
    for (int32_t nLow : {nIndex - 2, nIndex - 1, nIndex}) {
        std::vector<int32_t> pair;
        for (int32_t n = nLow; n < nLow + 3; ++n) {
            if (n == nIndex)
                continue;
            // The suit is compared too: for a claimed 11 the lowest start is 9, a suited index but
            // in another suit.
            if (!IsSuitedIndex(n) || n / 10 != nIndex / 10)
                break;
            auto found = FacesOfIndex(faces, n, 1);
            if (found.empty())
                break;
            pair.push_back(found[0]);
        }
        if (pair.size() == 2)
            return pair;
    }
    return {};
}

}  // namespace StandinTiles
