#pragma once
// The tile questions of the stand-in's own rules: the wall it shuffles, a
// win as four sets and a pair, and the tile a scripted seat lets go.
#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "mahjong/rules/TileRules.h"

namespace StandinTiles {

constexpr int32_t kWallTiles = 136;

// Faces 0-135 in an order fixed by the seed; with nFlowers > 0 the last
// honour faces give way to flower faces 136, 137, ...
std::vector<int32_t> ShuffledFaces(std::mt19937 &random, int32_t nFlowers);
bool IsFlower(int32_t nFace);
int32_t IndexOf(int32_t nFace);
TileRules::TileCounts Count(std::span<const int32_t> faces);
int32_t CountIndex(std::span<const int32_t> faces, int32_t nIndex);

// The concealed tiles (drawn or claimed tile included) complete the sets the
// melds left: nSets groups of three and one pair.
bool IsWinningHand(std::span<const int32_t> concealed, int32_t nMelds);
// Every group of the winning hand a triplet (ignores runs that also fit).
bool IsAllTriplets(std::span<const int32_t> concealed);

// The face in the list that helps the hand least: fewest copies and
// neighbours; ties go to the honour, then the higher index, then the later
// position, so the choice is the same on every run. -1 for an empty list.
int32_t LoneliestFace(std::span<const int32_t> faces);

// Hand faces of one index, at most nMax, in list order.
std::vector<int32_t> FacesOfIndex(std::span<const int32_t> faces, int32_t nIndex, size_t nMax);
// The first pair of hand faces that makes a run with the claimed face, or
// empty.
std::vector<int32_t> ChiPair(std::span<const int32_t> faces, int32_t nClaimed);

}  // namespace StandinTiles
