/*
 * Turns face numbers into suit, value, sort key and image cell, and reads and writes the tile
 * records of one table. The hand queries and list writers reach records through GetHandTile, so a
 * bad seat or position ends as null, -1 or no change. Faces move between records and 32-entry
 * lists: GetHandFaces packs them out and WriteFaces puts them back. WriteFaces and AddDiscard only
 * pass a face through SanitizeFace, so a caller with server data for the own hand has to run the
 * CheckOwnHand checks first. Only records change here; repainting is left to the caller.
 */
#include "mahjong/CMJGameBase.h"

#include "mahjong/rules/CGameRule.h"
#include "mahjong/rules/RuleWrappers.h"
#include "net/channel/ZelLog.h"
#include "platform/qt/WidgetFonts.h"

#include <algorithm>

namespace {

// In a LogFont a negative height asks for the character height, not the cell height, so glyphs are
// 16 units high.
constexpr int32_t kSeatFontHeight = -16;
constexpr int32_t kSeatFontWeight = 400;
// The left seat's text runs downward, the right seat's upward.
constexpr std::array<int32_t, 4> kSeatFontEscapement = {2700, 0, 900, 0};


// Row is deduced as const for a const row, so one template serves both the writable and the
// read-only getters.
template <typename Row>
auto *RowAt(Row &row, int32_t nPos)
{
    return nPos >= 0 && static_cast<size_t>(nPos) < row.size() ? &row[static_cast<size_t>(nPos)] : nullptr;
}

}  // namespace

CMJGameBase::CMJGameBase(IRuleHost &host, CGameRule *pRule)
    : m_seatLayout(host), m_pRule(pRule), m_classicRuleHost(host)
{
    // All four seats get the same unrotated font; the turn for the side seats is given separately
    // by GetSeatFontEscapement.
    platform::LogFont logFont = platform::GetDefaultGuiLogFont();
    logFont.lfHeight = kSeatFontHeight;
    logFont.lfWeight = kSeatFontWeight;
    for (QFont &font : m_seatFonts)
        font = platform::CreateFontIndirect(logFont);
}

CMJGameBase::~CMJGameBase() = default;

int32_t CMJGameBase::GetSuit(int32_t nFace) const
{
    // Negative faces count as characters: callers pass -1 for "no tile" and
    // rely on it never being a flower or an honour.
    static constexpr int32_t kSuitEnds[] = {36, 72, 108, 136, 144, 152};
    for (int32_t nSuit = 0; nSuit < 6; ++nSuit) {
        // The ends are exclusive and ascending, so the first end above the face names the suit:
        // face 40 is past 36 but below 72, which gives suit 1. Faces from 152 up match none.
        if (nFace < kSuitEnds[nSuit])
            return nSuit;
    }
    return -1;
}

int32_t CMJGameBase::GetValue(int32_t nFace) const
{
    if (nFace < 0 || nFace >= kFaceLimit)
        return 0;
    // Each of these suits spans 36 faces, four runs of nine, so copies of one tile lie 9 apart:
    // faces 0, 9, 18 and 27 all have value 1.
    if (nFace < 108)
        return nFace % 9 + 1;
    if (nFace < 136)
        return (nFace - 108) % 7 + 1;
    if (nFace < 144)
        return nFace - 135;
    return nFace - 143;
}

// Copies of a tile share a key, since the value never needs a second digit: face 40 gives 10 * 1 +
// 5 = 15. Face -1 gives 0 and sorts before face 0, whose key is 1.
int32_t CMJGameBase::GetSortKey(int32_t nFace) const
{
    return 10 * GetSuit(nFace) + GetValue(nFace);
}

int32_t CMJGameBase::GetImageColumn(int32_t nFace) const
{
    // Faces that no tile has, negative ones included, take cell 0 rather
    // than a cell outside the strip.
    if (nFace == kFaceHidden || (nFace >= 148 && nFace < kFaceLimit))
        return 46;
    if (nFace < 0 || nFace >= kFaceLimit)
        return 0;
    // Division by 36 picks the suit's block of nine cells: face 40 gives 4 + 9 * 1 = 13. The
    // honours follow from cell 27, faces 136 to 143 from cell 34, and 144 to 147 from cell 42.
    if (nFace < 108)
        return nFace % 9 + 9 * (nFace / 36);
    if (nFace < 136)
        return (nFace - 108) % 7 + 27;
    if (nFace < 144)
        return nFace - 136 + 34;
    return nFace - 144 + 42;
}

bool CMJGameBase::IsFlowerTile(int32_t nFace) const
{
    // Asks the virtual getter, so an override can supply another rule object; the snapshot checks
    // further down read m_pRule directly.
    const CGameRule *pRule = GetGameRule();
    return pRule != nullptr && RuleWrappers::IsFlowerTile(*pRule, GetRuleFlags(), nFace);
}

bool CMJGameBase::IsWildTile(int32_t nFace) const
{
    const CGameRule *pRule = GetGameRule();
    return pRule != nullptr && RuleWrappers::IsWildTile(*pRule, GetRuleFlags(), nFace);
}

bool CMJGameBase::IsActiveWildTile(int32_t nFace) const
{
    const CGameRule *pRule = GetGameRule();
    return pRule != nullptr && pRule->GetStateWord30() == 0 && IsWildTile(nFace);
}

MJTile *CMJGameBase::GetWallTile(int32_t nIndex)
{
    return RowAt(m_wall, nIndex);
}

// Accepts all 32 places of the row, not just the hand's 14 or 18, so loops over the hand must set
// their own limit. The seat is tested before it indexes the outer array.
MJTile *CMJGameBase::GetHandTile(int32_t nSeat, int32_t nPos)
{
    return IsSeat(nSeat) ? RowAt(m_hand[static_cast<size_t>(nSeat)], nPos) : nullptr;
}

const MJTile *CMJGameBase::GetHandTile(int32_t nSeat, int32_t nPos) const
{
    return IsSeat(nSeat) ? RowAt(m_hand[static_cast<size_t>(nSeat)], nPos) : nullptr;
}

MJTile *CMJGameBase::GetDiscardTile(int32_t nSeat, int32_t nPos)
{
    return IsSeat(nSeat) ? RowAt(m_discard[static_cast<size_t>(nSeat)], nPos) : nullptr;
}

MJTile *CMJGameBase::GetFlowerTile(int32_t nSeat, int32_t nPos)
{
    return IsSeat(nSeat) ? RowAt(m_flower[static_cast<size_t>(nSeat)], nPos) : nullptr;
}

MJTile *CMJGameBase::GetCurrentTile(int32_t nSeat)
{
    return RowAt(m_current, nSeat);
}

const MJTile *CMJGameBase::GetCurrentTile(int32_t nSeat) const
{
    return RowAt(m_current, nSeat);
}

// The wall ignores nSeat and the current tile ignores nPos. Both hand kinds lead to the same
// record.
MJTile *CMJGameBase::LookupTile(int32_t nKind, int32_t nSeat, int32_t nPos)
{
    switch (nKind) {
    case kRowWall:
        return GetWallTile(nPos);
    case kRowHandShown:
    case kRowHandHidden:
        return GetHandTile(nSeat, nPos);
    case kRowFlower:
        return GetFlowerTile(nSeat, nPos);
    case kRowDiscard:
        return GetDiscardTile(nSeat, nPos);
    case kRowCurrent:
        return GetCurrentTile(nSeat);
    default:
        return nullptr;
    }
}

CMJGameBase::HandRow *CMJGameBase::GetHandRow(int32_t nSeat)
{
    return IsSeat(nSeat) ? &m_hand[static_cast<size_t>(nSeat)] : nullptr;
}

bool CMJGameBase::IsHandShown(int32_t nSeat) const
{
    // Position 1, not 0: a hand whose only visible face is the drawn tile is
    // still another player's hidden hand.
    const MJTile *pTile = GetHandTile(nSeat, 1);
    return pTile != nullptr && pTile->nFace != kFaceHidden;
}

// Position 0 is the drawn tile's place, so its bUsed flag is the answer.
int32_t CMJGameBase::HasDrawnTile(int32_t nSeat) const
{
    const MJTile *pTile = GetHandTile(nSeat, 0);
    return pTile != nullptr ? pTile->bUsed : 0;
}

// Matches the exact face, not the tile: a search for 5 does not find 14, another copy of it.
// Scanning downward leaves the drawn tile at position 0 as the last choice.
int32_t CMJGameBase::FindTileInHand(int32_t nSeat, int32_t nFace) const
{
    for (int32_t nPos = GetRowLimit18() - 1; nPos >= 0; --nPos) {
        const MJTile *pTile = GetHandTile(nSeat, nPos);
        if (pTile != nullptr && pTile->bUsed != 0 && pTile->nFace == nFace)
            return nPos;
    }
    return -1;
}

int32_t CMJGameBase::GetLastHandTile(int32_t nSeat) const
{
    for (int32_t nPos = GetRowLimit18() - 1; nPos >= 0; --nPos) {
        const MJTile *pTile = GetHandTile(nSeat, nPos);
        if (pTile != nullptr && pTile->bUsed != 0 && pTile->bInHand != 0)
            return nPos;
    }
    return -1;
}

int32_t CMJGameBase::GetRaisedTile(int32_t nSeat) const
{
    for (int32_t nPos = 0; nPos < GetHandSize(); ++nPos) {
        const MJTile *pTile = GetHandTile(nSeat, nPos);
        if (pTile != nullptr && pTile->bRaised != 0 && pTile->bUsed != 0)
            return nPos;
    }
    return -1;
}

// Packs the faces without gaps, so a list index is not a hand position. The count cannot pass the
// list's 32 entries, because GetHandTile gives null beyond place 31.
int32_t CMJGameBase::GetHandFaces(int32_t nSeat, FaceList faces) const
{
    std::fill(faces.begin(), faces.end(), kFaceNone);
    int32_t nCount = 0;
    for (int32_t nPos = 0; nPos < GetHandSize(); ++nPos) {
        const MJTile *pTile = GetHandTile(nSeat, nPos);
        if (pTile != nullptr && pTile->bUsed != 0 && pTile->bInHand != 0)
            faces[static_cast<size_t>(nCount++)] = pTile->nFace;
    }
    return nCount;
}

// Empty entries use up no place, so the list closes up: from start 1, the entries 5, none, 14 fill
// positions 1 and 2 and return 2. Only nFace changes; the flags and any later places keep their
// old contents.
int32_t CMJGameBase::WriteFaces(int32_t nSeat, int32_t nStart, ConstFaceList faces)
{
    // A full list of 32 faces would run past the hand's 18 places; the rest
    // of the list is dropped.
    int32_t nPos = nStart;
    for (int32_t nFace : faces) {
        if (nFace == kFaceNone)
            continue;
        MJTile *pTile = GetHandTile(nSeat, nPos);
        if (pTile == nullptr || nPos >= GetRowLimit18())
            break;
        pTile->nFace = SanitizeFace(nFace);
        ++nPos;
    }
    return nPos - nStart;
}

void CMJGameBase::SetHandFaces(int32_t nSeat, ConstFaceList faces)
{
    WriteFaces(nSeat, 0, faces);
}

// Without a drawn tile, place 0 is left alone and the list starts at position 1; with one, the
// first face in the list goes to place 0.
void CMJGameBase::SetHandFromList(int32_t nSeat, ConstFaceList faces)
{
    WriteFaces(nSeat, HasDrawnTile(nSeat) != 0 ? 0 : 1, faces);
}

int32_t CMJGameBase::GetLastDiscard(int32_t nSeat) const
{
    if (!IsSeat(nSeat))
        return -1;
    const auto &row = m_discard[static_cast<size_t>(nSeat)];
    for (int32_t nPos = kDiscardRowTiles - 1; nPos >= 0; --nPos) {
        if (row[static_cast<size_t>(nPos)].bUsed != 0)
            return nPos;
    }
    return -1;
}

// Takes the first unused place, so a gap is filled before the row grows. Fields other than bUsed
// and nFace stay as they were.
MJTile *CMJGameBase::AddDiscard(int32_t nSeat, int32_t nFace)
{
    if (!IsSeat(nSeat))
        return nullptr;
    for (MJTile &tile : m_discard[static_cast<size_t>(nSeat)]) {
        if (tile.bUsed == 0) {
            tile.bUsed = 1;
            tile.nFace = SanitizeFace(nFace);
            return &tile;
        }
    }
    return nullptr;
}

int32_t CMJGameBase::ClearCurrentTiles()
{
    // Resets whole records, whereas SetCurrentTilesUsed(0) clears only the flag.
    m_current = {};
    return 0;
}

void CMJGameBase::SetWallUsed(int32_t bUsed)
{
    // With this layer's count of 152, the last 16 of the 168 wall records stay untouched; the
    // minimum keeps a larger override inside the array.
    const int32_t nCount = std::min(GetTileFaceCount(), kWallTiles);
    for (int32_t i = 0; i < nCount; ++i)
        m_wall[static_cast<size_t>(i)].bUsed = bUsed;
}

void CMJGameBase::SetCurrentTilesUsed(int32_t bUsed)
{
    for (MJTile &tile : m_current)
        tile.bUsed = bUsed;
}

void CMJGameBase::SetDiscardsUsed(int32_t bUsed)
{
    for (auto &row : m_discard) {
        for (MJTile &tile : row)
            tile.bUsed = bUsed;
    }
}

// Leaves nFace alone, so a record that still holds the hidden face needs its real face written
// separately.
void CMJGameBase::TurnHandFaceUp(int32_t nSeat)
{
    for (int32_t nPos = 0; nPos < GetHandSize(); ++nPos) {
        MJTile *pTile = GetHandTile(nSeat, nPos);
        if (pTile != nullptr && pTile->bUsed != 0 && pTile->bInHand != 0) {
            pTile->nShow = kShowFace;
            pTile->nDirection = GetOppositeSeat(nSeat);
        }
    }
}

CMJGameBase::OperateRecord &CMJGameBase::GetOperateRecord(int32_t nButton)
{
    // Buttons outside 0-8 get record 0, which no button uses.
    const bool bValid = nButton >= 0 && nButton < kOperateRecordCount;
    return m_operate[bValid ? static_cast<size_t>(nButton) : 0];
}

// The operate records keep their contents; only the tick count and the open tile choice are reset.
void CMJGameBase::ClearPendingOperation()
{
    m_nZeroTicks = 0;
    m_bClaimChoice = 0;
}

const QFont &CMJGameBase::GetSeatFont(int32_t nSeat) const
{
    return m_seatFonts[IsSeat(nSeat) ? static_cast<size_t>(nSeat) : kOwnSeat];
}

int32_t CMJGameBase::GetSeatFontEscapement(int32_t nSeat) const
{
    return IsSeat(nSeat) ? kSeatFontEscapement[static_cast<size_t>(nSeat)] : 0;
}

bool CMJGameBase::CheckOwnHandFace(int32_t nFace, std::string_view message)
{
    if (IsTileFace(nFace) || (IsOnlooker() && nFace == kFaceHidden))
        return true;
    LogRefusedMessage(std::string(message) + " refused: face " + std::to_string(nFace) + " is no tile");
    return false;
}

bool CMJGameBase::CheckOwnHandFaces(std::span<const int32_t> faces, int32_t nCount, std::string_view message)
{
    // A negative count becomes 0 before the cast; as a size_t it would turn huge and the whole
    // list would be checked. With nothing to check the result is true.
    const size_t nChecked = std::min(faces.size(), static_cast<size_t>(std::max(nCount, 0)));
    for (size_t i = 0; i < nChecked; ++i)
        if (!CheckOwnHandFace(faces[i], message))
            return false;
    return true;
}

int32_t CMJGameBase::GetRestoredHandCount() const
{
    // The count comes from the server: it never runs past the hand's places.
    if (m_pRule == nullptr)
        return 0;
    // A count of 25 becomes 18 and -3 becomes 0, at this layer's limit.
    return std::clamp(m_pRule->GetHandTileCount(m_classicRuleHost.GetMyChair()), 0, GetRowLimit18());
}

bool CMJGameBase::CheckSnapshotOwnHand()
{
    // An onlooker's hand is shown hidden whatever the snapshot holds.
    if (IsOnlooker() || m_pRule == nullptr)
        return true;
    std::array<int32_t, CGameRule::kHandWords> faces;
    // The array starts uninitialised, so any entry the rule object leaves unwritten must already
    // hold a defined value.
    faces.fill(kFaceNone);
    m_pRule->GetOwnHandTiles(faces);
    return CheckOwnHandFaces(faces, GetRestoredHandCount(), "own hand snapshot");
}

void CMJGameBase::LogRefusedMessage(const std::string &text)
{
    // The text is passed as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    ZelLog::Log("%s", text.c_str());
}
