#include "mahjong/AIHandEvaluator.h"

#include "platform/IniFile.h"

#include <algorithm>
#include <climits>

namespace AIHandEvaluator {

namespace {

using Counts = std::array<int32_t, kIndexSlots>;

bool IsScoredIndex(int32_t nIndex)
{
    return nIndex >= kFirstIndex && nIndex <= kLastIndex;
}

// Weights come from a file the user may edit: the sums run in 64 bits and
// the score is held to the 32-bit range instead of overflowing.
int32_t ClampScore(int64_t nScore)
{
    return static_cast<int32_t>(std::clamp<int64_t>(nScore, INT32_MIN, INT32_MAX));
}

size_t Slot(int32_t nIndex)
{
    return static_cast<size_t>(nIndex);
}

// The suit that holds exposed melds when exactly one does; n gets the number
// of suits with melds.
int32_t FindMeldSuit(MeldSuits meldSuits, int32_t &nSuits)
{
    nSuits = 0;
    int32_t nSuit = -1;
    for (size_t i = 0; i < kSuitSlots; ++i) {
        if (meldSuits[i] != 0) {
            ++nSuits;
            nSuit = static_cast<int32_t>(i);
        }
    }
    return nSuit;
}

int64_t ScorePairs(const Counts &counts, Remaining remaining, const AIWeights &weights)
{
    int32_t nPairs = 0;
    int32_t nLive = 0;
    for (size_t k = 0; k < kIndexSlots; ++k) {
        if (counts[k] != 2)
            continue;
        ++nPairs;
        if (remaining[k] > 0)
            ++nLive;
    }
    if (nPairs == 0)
        return 0;
    // One pair is the eyes; each further pair that can still grow into a
    // triplet counts as eyes and a growth bonus.
    if (nLive == nPairs)
        --nLive;
    return int64_t {weights.nJiang} + (int64_t {weights.nJiang} + weights.nUse) * nLive;
}

// Four equal tiles are neither a pair nor a triplet and stay counted.
int64_t TakeTriplets(Counts &counts, Remaining remaining, const AIWeights &weights)
{
    int64_t nScore = 0;
    for (size_t k = 0; k < kIndexSlots; ++k) {
        if (counts[k] != 3)
            continue;
        counts[k] = 0;
        nScore += weights.nPnPn;
        if (remaining[k] != 0)
            nScore += weights.nUse;
    }
    return nScore;
}

constexpr size_t kLastRunStart = 30;

int64_t TakeRuns(Counts &counts, const AIWeights &weights)
{
    int64_t nScore = 0;
    for (size_t k = 0; k <= kLastRunStart; ++k) {
        while (counts[k] > 0 && counts[k + 1] > 0 && counts[k + 2] > 0) {
            --counts[k];
            --counts[k + 1];
            --counts[k + 2];
            nScore += 2 * int64_t {weights.nShun};
        }
    }
    return nScore;
}

// Only the upper end is asked for; index 10, 20 or 30 holds no tile, so an
// 8-9 pair always counts as open.
int64_t TakeOpenRuns(Counts &counts, Remaining remaining, const AIWeights &weights)
{
    int64_t nScore = 0;
    for (size_t k = 0; k <= kLastRunStart; ++k) {
        while (counts[k] > 0 && counts[k + 1] > 0 && remaining[k + 2] > 0) {
            --counts[k];
            --counts[k + 1];
            nScore += weights.nShun;
        }
    }
    return nScore;
}

}  // namespace

AIWeights LoadAIWeights(const std::string &iniPath)
{
    AIWeights weights;
    const auto read = [&iniPath](const char *key, int32_t &nWeight) {
        nWeight = platform::GetPrivateProfileInt("AI", key, nWeight, iniPath);
    };
    read("weight_shape", weights.nShape);
    read("weight_Shun", weights.nShun);
    read("weight_Jiang", weights.nJiang);
    read("weight_PnPn", weights.nPnPn);
    read("weight_Gang", weights.nGang);
    read("weight_258Jiang", weights.n258Jiang);
    read("weight_258", weights.n258);
    read("weight_Feng", weights.nFeng);
    read("weight_7dui", weights.n7Dui);
    read("weight_use", weights.nUse);
    return weights;
}

int32_t EvaluateHand(HandIndexes hand, Remaining remaining, MeldSuits meldSuits, int32_t nExcluded,
                     const AIWeights &weights)
{
    int32_t nMeldSuits = 0;
    const int32_t nMeldSuit = FindMeldSuit(meldSuits, nMeldSuits);
    Counts counts {};
    std::array<int32_t, kSuitSlots> suitCounts {};
    for (int32_t p = 0; p < kEvaluatedPositions; ++p) {
        const int32_t nIndex = hand[static_cast<size_t>(p)];
        if (p == nExcluded || !IsScoredIndex(nIndex))
            continue;
        ++counts[Slot(nIndex)];
        ++suitCounts[Slot(nIndex / 10)];
    }
    int64_t nBonus = 0;
    for (int32_t p = 0; p < kEvaluatedPositions; ++p) {
        const int32_t nIndex = hand[static_cast<size_t>(p)];
        if (p == nExcluded || !IsScoredIndex(nIndex))
            continue;
        const int32_t nSuit = nIndex / 10;
        if (nMeldSuits == 0 || (nMeldSuits == 1 && nSuit == nMeldSuit))
            nBonus += int64_t {suitCounts[Slot(nSuit)]} * weights.nShape;
    }
    int64_t nScore = ScorePairs(counts, remaining, weights);
    nScore += TakeTriplets(counts, remaining, weights);
    nScore += TakeRuns(counts, weights);
    nScore += TakeOpenRuns(counts, remaining, weights);
    return ClampScore(nScore + nBonus);
}

int32_t PickBestDiscard(HandIndexes hand, Remaining remaining, MeldSuits meldSuits, const AIWeights &weights)
{
    int32_t nBest = -1;
    int32_t nBestScore = 0;
    for (int32_t p = 0; p < kEvaluatedPositions; ++p) {
        if (hand[static_cast<size_t>(p)] == -1)
            continue;
        const int32_t nScore = EvaluateHand(hand, remaining, meldSuits, p, weights);
        if (nBest < 0 || nScore > nBestScore) {
            nBest = p;
            nBestScore = nScore;
        }
    }
    return nBest;
}

}  // namespace AIHandEvaluator
