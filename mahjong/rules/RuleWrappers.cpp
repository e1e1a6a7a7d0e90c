/*
 * Supplies the rule object's two wild faces to the TileRules functions and reduces their integer
 * answers to a bool. The faces are read at each call, so the answers follow the current table
 * state.
 */
#include "mahjong/rules/RuleWrappers.h"

#include "mahjong/rules/TileRules.h"

namespace RuleWrappers {

bool FindPengTiles(const CGameRule &rule, uint32_t dwFlags, HandList hand, int32_t nFace, OutList out)
{
    // The flags come second here but last but one in TileRules. Only the peng bit decides the
    // answer; other result bits are dropped.
    const int32_t nResult =
        TileRules::FindPengTiles(hand, nFace, rule.GetWildFace1(), rule.GetWildFace2(), dwFlags, out);
    return (nResult & TileRules::kResultPeng) != 0;
}

bool FindGangTiles(const CGameRule &rule, uint32_t dwFlags, HandList hand, int32_t nFace, OutList out)
{
    const int32_t nResult =
        TileRules::FindGangTiles(hand, nFace, rule.GetWildFace1(), rule.GetWildFace2(), dwFlags, out);
    return (nResult & TileRules::kResultGang) != 0;
}

bool FindChiTiles(const CGameRule &rule, uint32_t dwFlags, HandList hand, int32_t nFace, OutList out)
{
    const int32_t nResult =
        TileRules::FindChiTiles(hand, nFace, rule.GetWildFace1(), rule.GetWildFace2(), dwFlags, out);
    return (nResult & TileRules::kResultChi) != 0;
}

bool IsJokerTile(const CGameRule &rule, uint32_t dwFlags, int32_t nFace)
{
    // Asks for a substitute tile, which is a separate TileRules test from the one behind
    // IsWildTile, so the two are not interchangeable.
    return TileRules::IsSubstituteTile(nFace, rule.GetWildFace1(), rule.GetWildFace2(), dwFlags) != 0;
}

bool IsFlowerTile(const CGameRule &rule, uint32_t dwFlags, int32_t nFace)
{
    return TileRules::IsFlowerTile(nFace, rule.GetWildFace1(), rule.GetWildFace2(), dwFlags) != 0;
}

bool IsWildTile(const CGameRule &rule, uint32_t dwFlags, int32_t nFace)
{
    return TileRules::IsWildTile(nFace, rule.GetWildFace1(), rule.GetWildFace2(), dwFlags) != 0;
}

}  // namespace RuleWrappers
