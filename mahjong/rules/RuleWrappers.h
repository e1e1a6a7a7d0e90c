#pragma once
// The game object's claim questions, asked of the tile rules with the wild
// faces of the running hand (table-state words 34 and 35) and the game's
// rule flag word. The game object's virtual operations of the same names
// forward here with their own GetRuleFlags().
#include <cstdint>
#include <span>

#include "mahjong/rules/CGameRule.h"

namespace RuleWrappers {

// The flag word at the mahjong layer, and this game's: bits 0x2000, 0x40000
// and 0x80000, none of which the tile rules read, so no tile is wild and chi
// is suited only.
constexpr uint32_t kBaseRuleFlags = 0;
constexpr uint32_t kMainGameRuleFlags = 0xC2000;

using HandList = std::span<const int32_t, CGameRule::kHandWords>;
using OutList = std::span<int32_t, CGameRule::kHandWords>;

// Each fills out with the hand faces the claim would meld, -1 after them.
bool FindPengTiles(const CGameRule &rule, uint32_t dwFlags, HandList hand, int32_t nFace, OutList out);
bool FindGangTiles(const CGameRule &rule, uint32_t dwFlags, HandList hand, int32_t nFace, OutList out);
bool FindChiTiles(const CGameRule &rule, uint32_t dwFlags, HandList hand, int32_t nFace, OutList out);
// True for every 白板, whatever the room and the flags.
bool IsJokerTile(const CGameRule &rule, uint32_t dwFlags, int32_t nFace);
bool IsFlowerTile(const CGameRule &rule, uint32_t dwFlags, int32_t nFace);
bool IsWildTile(const CGameRule &rule, uint32_t dwFlags, int32_t nFace);

}  // namespace RuleWrappers
