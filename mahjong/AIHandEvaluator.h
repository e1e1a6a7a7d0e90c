#pragma once
// The auto-play's discard evaluation: a score for the hand that would remain
// after one tile leaves it, from pairs, triplets, complete and open runs and
// the hand's concentration in one suit, weighted by the [AI] weights of the
// game ini and corrected by how many copies of each tile are still unseen.
// Plain functions over arrays, no game object, no engine.
//
// Tile indexes are those of the tile rules (suit x 10 + value). Only indexes
// 1-48 take part; anything else (a hidden face, a face outside the deal)
// is skipped, so no input can reach outside the count arrays.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace AIHandEvaluator {

constexpr size_t kHandSlots = 32;
// Positions 0-13 are the concealed hand; further list entries never score.
constexpr int32_t kEvaluatedPositions = 14;
constexpr size_t kIndexSlots = 49;
constexpr size_t kSuitSlots = 5;
constexpr int32_t kFirstIndex = 1;
constexpr int32_t kLastIndex = 48;

// The ten [AI] weights with their defaults. Only shape, Shun, Jiang, PnPn
// and use enter the evaluation; the others are kept as read.
struct AIWeights {
    int32_t nShape = 1;
    int32_t nShun = 50;
    int32_t nJiang = 100;
    int32_t nPnPn = 200;
    int32_t nGang = 205;
    int32_t n258Jiang = 20;
    int32_t n258 = 100;
    int32_t nFeng = 100;
    int32_t n7Dui = 200;
    int32_t nUse = 5;
};

// Section "AI" of the ini, keys case-exact as the program writes them;
// a missing key or file keeps the default. The file is never written.
AIWeights LoadAIWeights(const std::string &iniPath);

using HandIndexes = std::span<const int32_t, kHandSlots>;
using Remaining = std::span<const int32_t, kIndexSlots>;
using MeldSuits = std::span<const int32_t, kSuitSlots>;

// hand: tile index per hand position, 0 or -1 for none. nExcluded is the
// position whose tile is thought discarded.
int32_t EvaluateHand(HandIndexes hand, Remaining remaining, MeldSuits meldSuits, int32_t nExcluded,
                     const AIWeights &weights);

// The candidate (hand entry other than -1, positions 0-13) whose removal
// scores highest, the lowest position on a tie; -1 when there is none.
// Positions that hold no candidate never win, whatever the weights' signs.
int32_t PickBestDiscard(HandIndexes hand, Remaining remaining, MeldSuits meldSuits, const AIWeights &weights);

}  // namespace AIHandEvaluator
