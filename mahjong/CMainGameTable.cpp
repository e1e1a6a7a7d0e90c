// This game's forms on the table: the stake in silver with its digit
// planes, the banker's dice, the left seat's meld start and the chi and
// gang choices with the joker room's exception.
#include "mahjong/CMainGame.h"

#include "mahjong/IMJGameHost.h"
#include "mahjong/rules/CGameRule.h"
#include "mahjong/rules/TileRules.h"

#include "engine/core/GameEntity.h"
#include "engine/core/ImageEntity.h"
#include "engine/core/PlaneEntity.h"
#include "platform/GbkText.h"

#include <algorithm>

namespace {

// Both the width of a digit's cell in the strip and the step between digits on the table.
constexpr int32_t kMoneyDigitWidth = 12;
// The stake display's pieces by their centres: the icon (21 wide), the
// digits 12 apart from 6 + 12 right of the icon's, the unit (26 wide) 20
// after the last digit; in the short form the 万 (18 wide) 16 after the last
// digit and the unit 23 after the 万.
constexpr int32_t kIconHalf = 10;
constexpr int32_t kFirstDigitOffset = 6;
constexpr int32_t kUnitOffset = 20;
constexpr int32_t kUnitHalf = 13;
constexpr int32_t kTenThousandsOffset = 16;
constexpr int32_t kUnitAfterTenThousands = 23;
constexpr int32_t kTenThousand = 10000;
// Kept between the display and the info area's edges (the walls).
constexpr int32_t kMoneyMargin = 3;
// Size of one die in the source image. On the table a die is shown at kDealerDieSize.
constexpr int32_t kDieFrameWidth = 40;
constexpr int32_t kDieFrameHeight = 39;
using engine::kNoBackColor;
constexpr uint32_t kMoneyTextColor = 0xFFFF;
constexpr uint32_t kJokerRoomBit = 8;
constexpr int32_t kLeftSeatMeldStart = 10;


}  // namespace

// Zero and negative values count as one digit, so an empty stake still shows a 0. The count stops
// at kMoneyDigits, the number of digit planes.
int32_t CMainGame::CountDigits(int32_t nValue)
{
    if (nValue < 1)
        return 1;
    int32_t nDigits = 0;
    for (; nValue > 0 && nDigits < kMoneyDigits; nValue /= 10)
        ++nDigits;
    return nDigits;
}

// The exponent is capped at 9, as the next power no longer fits in 32 bits. A negative exponent
// gives 0, which a caller must not divide by.
int32_t CMainGame::PowerOfTen(int32_t n)
{
    if (n < 0)
        return 0;
    int32_t nValue = 1;
    for (int32_t i = 0; i < n && i < 9; ++i)
        nValue *= 10;
    return nValue;
}

// Adds up the same steps that PlaceMoneyDisplay takes, so the two must change together. Four
// digits give 10 + (6 + 48 + 20) + 13 = 97, and three digits with 万 give 10 + (6 + 36 + 16 + 23) +
// 13 = 104.
int32_t CMainGame::GetMoneyWidth(int32_t nDigits, bool bTenThousands)
{
    const int32_t nLastDigit = kFirstDigitOffset + kMoneyDigitWidth * nDigits;
    const int32_t nUnit = nLastDigit + (bTenThousands ? kTenThousandsOffset + kUnitAfterTenThousands : kUnitOffset);
    return kIconHalf + nUnit + kUnitHalf;
}

// Draws the stake, then places it, then shows the dice. PlaceMoneyDisplay relies on the digit
// count and the form stored here, so both must be set before it is called.
void CMainGame::ShowCaptions()
{
    SetFont(16, 400, platform::Gbk(u8"宋体"));
    SetTextColor(kMoneyTextColor);
    if (m_pMoneyIcon == nullptr || m_pMoneyLabel == nullptr)
        return;
    // Copies one cell of an image strip to the plane's top left corner. The planes are reused for
    // later stakes, so the old picture is cleared first.
    const auto drawFrame = [this](engine::GameEntity *pPlane, const engine::ImageRef &ref, int32_t nSourceX,
                                  int32_t nWidth) {
        engine::PlaneEntity(*pPlane).Clear();
        DrawImageOnPlaneAt(pPlane->GetId(), 0, 0, nWidth, ref.nHeight, ref.dwResourceId, ref.nSourceX + nSourceX,
                           ref.nSourceY, nWidth, ref.nHeight, 0.0);
    };
    const engine::ImageRef icon = GetFrameRefByName("YINZI", 0);
    drawFrame(m_pMoneyIcon, icon, 0, icon.nWidth);
    ShowEntity(m_pMoneyIcon, 1);

    // A stake of the server outside 0..99,999,999 would pick a digit cell
    // outside the strip; it is held to what the eight planes show.
    const CGameRule *pRule = GetGameRule();
    int32_t nValue = std::clamp(pRule != nullptr ? pRule->GetSilverStake() : 0, 0, kMaxStake);
    // An amount wider than the info area is shown in 万, whole ten
    // thousands (1,234,567 as 123万): the unit stays on the table.
    const engine::Rect info = GetInfoRect();
    // A seven-digit stake is 133 wide and therefore switches to 万 once the info area is narrower
    // than 139. Below 10000 the short form is ruled out, because the division would leave 0.
    m_bMoneyInTenThousands = m_pMoneyTenThousands != nullptr && nValue >= kTenThousand &&
                             GetMoneyWidth(CountDigits(nValue), false) > info.nRight - info.nLeft - 2 * kMoneyMargin;
    if (m_bMoneyInTenThousands)
        nValue /= kTenThousand;
    const int32_t nDigits = CountDigits(nValue);
    const engine::ImageRef digits = GetFrameRefByName("YINNUM", 0);
    for (int32_t i = 0; i < kMoneyDigits; ++i) {
        engine::GameEntity *pDigit = m_moneyDigits[static_cast<size_t>(i)];
        if (pDigit == nullptr)
            continue;
        // Planes beyond the last digit may still show a longer, earlier stake and have to be
        // hidden.
        if (i >= nDigits) {
            ShowEntity(pDigit, 0);
            continue;
        }
        // Digits are taken from the left: 1234 divided by 1000 gives 1 and leaves 234, which
        // divided by 100 gives 2. The exponent runs down to 0 at the last digit and is never
        // negative here.
        const int32_t nPower = PowerOfTen(nDigits - 1 - i);
        const int32_t nDigit = nValue / nPower;
        nValue %= nPower;
        // Digit 7 is cut from the strip at 7 * 12 = 84.
        drawFrame(pDigit, digits, kMoneyDigitWidth * nDigit, kMoneyDigitWidth);
        ShowEntity(pDigit, 1);
    }
    m_nMoneyDigitsShown = nDigits;
    if (m_pMoneyTenThousands != nullptr) {
        if (m_bMoneyInTenThousands) {
            const engine::ImageRef wan = GetFrameRefByName("YINWAN", 0);
            drawFrame(m_pMoneyTenThousands, wan, 0, wan.nWidth);
        }
        ShowEntity(m_pMoneyTenThousands, m_bMoneyInTenThousands ? 1 : 0);
    }
    drawFrame(m_pMoneyLabel, GetFrameRefByName("YINLIANG", 0), 0, GetFrameRefByName("YINLIANG", 0).nWidth);
    ShowEntity(m_pMoneyLabel, 1);
    PlaceMoneyDisplay();
    ShowDealerDice();
}

// Only moves what ShowCaptions has drawn, so it can run again by itself when the table layout
// changes.
void CMainGame::PlaceMoneyDisplay()
{
    if (m_pMoneyIcon == nullptr || m_pMoneyLabel == nullptr)
        return;
    const engine::Rect info = GetInfoRect();
    // 50 left of the info area's centre, moved left as far as the unit
    // would pass its right edge (the right wall), but never past its left.
    const int32_t nWidth = GetMoneyWidth(m_nMoneyDigitsShown, m_bMoneyInTenThousands);
    int32_t nIconX = (info.nLeft + info.nRight) / 2 - 50;
    nIconX = std::min(nIconX, info.nRight - kMoneyMargin - nWidth + kIconHalf);
    // The left limit is applied last and so wins when the area is too narrow for both. For an area
    // from 0 to 200 and a width of 97, the start is 50, the right limit 110 and the left limit 13,
    // so the icon stays at 50.
    nIconX = std::max(nIconX, info.nLeft + kMoneyMargin + kIconHalf);
    const int32_t nIconY = (info.nTop + info.nBottom) / 2 + 1;
    MoveEntity(m_pMoneyIcon, nIconX, nIconY);
    int32_t x = nIconX + kFirstDigitOffset;
    for (int32_t i = 0; i < m_nMoneyDigitsShown && i < kMoneyDigits; ++i) {
        // Advancing before each move puts the first digit 18 right of the icon, and leaves x on
        // the last digit for the unit's offset.
        x += kMoneyDigitWidth;
        if (engine::GameEntity *pDigit = m_moneyDigits[static_cast<size_t>(i)])
            MoveEntity(pDigit, x, nIconY);
    }
    if (m_bMoneyInTenThousands && m_pMoneyTenThousands != nullptr) {
        x += kTenThousandsOffset;
        MoveEntity(m_pMoneyTenThousands, x, nIconY);
        MoveEntity(m_pMoneyLabel, x + kUnitAfterTenThousands, nIconY + 1);
        return;
    }
    MoveEntity(m_pMoneyLabel, x + kUnitOffset, nIconY + 1);
}

// Returns the centres of both dice, set off from the seat's rectangle. The first and last seat
// have them along one side, and a pair that would leave the table is shifted back.
std::array<engine::EnginePoint, 2> CMainGame::GetDealerDicePlaces(int32_t nSeat) const
{
    const engine::Rect a = GetSeatRect(nSeat);
    const std::array<engine::EnginePoint, 2> kPlaces[kSeatCount] = {
        {{{a.nLeft - 23, a.nTop + 100}, {a.nLeft - 23, a.nTop + 130}}},
        {{{a.nLeft + 110, a.nTop - 20}, {a.nLeft + 140, a.nTop - 20}}},
        {{{a.nRight + 24, a.nBottom - 100}, {a.nRight + 24, a.nBottom - 130}}},
        {{{a.nLeft + 300, a.nTop + 110}, {a.nLeft + 270, a.nTop + 110}}},
    };
    if (nSeat < 0 || nSeat >= kSeatCount)
        return {};
    std::array<engine::EnginePoint, 2> places = kPlaces[static_cast<size_t>(nSeat)];
    // The pair moves as one, so that the dice keep beside each other.
    const engine::Rect pair = engine::UnionRect(engine::RectAround(places[0], kDealerDieSize, kDealerDieSize),
                                                engine::RectAround(places[1], kDealerDieSize, kDealerDieSize));
    const engine::Rect kept = KeepOnTable(pair);
    for (engine::EnginePoint &at : places) {
        // Both centres get the same shift: if KeepOnTable moves the pair 8 to the right, each x
        // grows by 8.
        at.x += kept.nLeft - pair.nLeft;
        at.y += kept.nTop - pair.nTop;
    }
    return places;
}

// Loads the banker's dice values into the two entities. Without a rule object or a valid banker
// seat, nothing changes.
void CMainGame::ShowDealerDice()
{
    const CGameRule *pRule = GetGameRule();
    if (pRule == nullptr)
        return;
    const int32_t nSeat = ChairToSeat(pRule->GetBankerChair());
    if (nSeat < 0 || nSeat >= kSeatCount)
        return;
    std::array<int32_t, 4> dice {};
    pRule->GetStateWords23(dice);
    for (size_t i = 0; i < m_dealerDice.size(); ++i) {
        // The two entities are made once and shown again each hand, so that
        // a long session does not pile up dice.
        engine::GameEntity *&pDie = m_dealerDice[i];
        const uint32_t dwImage = m_dealerDiceIds[i];
        // A new die starts outside the table and stays there until PlaceDealerDice moves it at the
        // end.
        if (pDie == nullptr)
            pDie = CreateImageEntity(kTableLayer, -100, -100, dwImage, 0, 0, kDieFrameWidth, kDieFrameHeight, "",
                                     kNoBackColor);
        if (pDie == nullptr)
            continue;
        // Other values have no frame in the strip: 0 would give a source x of -40.
        if (!IsDieValue(dice[i])) {
            ShowEntity(pDie, 0);
            continue;
        }
        // A 3 is cut at 40 * 2 = 80.
        const int32_t nSourceX = kDieFrameWidth * (dice[i] - 1);
        engine::ImageEntity(*pDie).Create(dwImage, nSourceX, 0, kDieFrameWidth, kDieFrameHeight, 0, kNoBackColor);
        // Create was given the 40 by 39 frame, so the table size has to be set again after each
        // change of face.
        pDie->SetSize(kDealerDieSize, kDealerDieSize);
        ShowEntity(pDie, 1);
    }
    PlaceDealerDice();
}

void CMainGame::PlaceDealerDice()
{
    const CGameRule *pRule = GetGameRule();
    // The seat is looked up again because PlaceTableItems calls this without ShowDealerDice. A
    // missing rule object becomes seat -1 and ends the call.
    const int32_t nSeat = pRule != nullptr ? ChairToSeat(pRule->GetBankerChair()) : -1;
    if (nSeat < 0 || nSeat >= kSeatCount)
        return;
    const std::array<engine::EnginePoint, 2> places = GetDealerDicePlaces(nSeat);
    for (size_t i = 0; i < m_dealerDice.size(); ++i) {
        if (m_dealerDice[i] != nullptr)
            MoveEntity(m_dealerDice[i], places[i].x, places[i].y);
    }
}

// Repositions the items after a layout change without redrawing them. Stake and dice are moved
// only if they are on show.
void CMainGame::PlaceTableItems()
{
    PlaceReadyIcons();
    if (m_pMoneyIcon != nullptr && m_pMoneyIcon->IsShown())
        PlaceMoneyDisplay();
    // One visible die is enough, since PlaceDealerDice moves both.
    const bool bDice = std::any_of(m_dealerDice.begin(), m_dealerDice.end(),
                                   [](const engine::GameEntity *pDie) { return pDie != nullptr && pDie->IsShown(); });
    if (bDice)
        PlaceDealerDice();
}

// Only seat 0 differs from the base geometry: its melds start 10 further along.
CMJGameBase::SeatMeldGeometry CMainGame::GetSeatMeldGeometry(int32_t nSeat) const
{
    SeatMeldGeometry geometry = CMJGame::GetSeatMeldGeometry(nSeat);
    if (nSeat == 0)
        geometry.nStart += kLeftSeatMeldStart;
    return geometry;
}

// Without a host the room counts as an ordinary one.
bool CMainGame::IsJokerRoom() const
{
    const IMJGameHost *pHost = GetGameHost();
    return pHost != nullptr && (pHost->GetRoomOptions() & kJokerRoomBit) != 0;
}

// Compares tile indexes, not faces. Outside a joker room no tile is a joker, whatever the wild
// face is.
bool CMainGame::IsJokerIndex(int32_t nIndex) const
{
    const CGameRule *pRule = GetGameRule();
    return IsJokerRoom() && pRule != nullptr && nIndex == TileRules::IndexOf(pRule->GetWildFace1(), 0);
}

// Leaves only those own tiles selectable that the chi record lists, so FillClaimRecords must have
// filled it for the current discard.
void CMainGame::EnableChiChoices()
{
    const OperateRecord &record = GetOperateRecord(kOperateChi);
    // The count bounds a search in a fixed array and is therefore held to its size.
    const int32_t nListed = std::clamp(record.nCount, 0, kFaceListSize);
    for (int32_t nPos = 0; nPos < 14; ++nPos) {
        MJTile &tile = *GetHandTile(kOwnSeat, nPos);
        if (tile.bInHand == 0 || tile.bUsed == 0)
            continue;
        // Every hand tile is disabled first, which also clears the marks of an earlier choice. In
        // a joker room the wild tile stays disabled even if it is listed.
        tile.bDisabled = 1;
        const bool bListed = std::find(record.nFaces, record.nFaces + nListed, tile.nFace) != record.nFaces + nListed;
        if (bListed && !IsJokerIndex(TileRules::IndexOf(tile.nFace, 0)))
            tile.bDisabled = 0;
    }
}

// Counts the own tiles by index, then enables the hand tiles whose index occurs exactly four
// times.
void CMainGame::EnableGangChoices()
{
    std::array<int32_t, 64> counts {};
    // This pass goes over the whole row, melds included. A peng of three and its fourth tile in
    // the hand thus make 4, and that tile can be added to the peng.
    for (int32_t nPos = 0; nPos < GetRowLimit18(); ++nPos) {
        const MJTile &tile = *GetHandTile(kOwnSeat, nPos);
        // Finished gangs offer nothing more, and a chi tile cannot be used again: with three equal
        // tiles in the hand it would pass for a fourth.
        if (tile.bUsed == 0 || tile.nMeldType == kMeldTypeGang || tile.nMeldType == kMeldTypeChi)
            continue;
        // Hidden and unknown faces have no index (-10); they count nowhere.
        const int32_t nIndex = TileRules::IndexOf(tile.nFace, 0);
        if (nIndex >= 1 && nIndex < 64)
            ++counts[static_cast<size_t>(nIndex)];
    }
    // Only tiles in the hand can be picked. Melded tiles were counted above, but their marks are
    // left alone.
    for (int32_t nPos = 0; nPos < 14; ++nPos) {
        MJTile &tile = *GetHandTile(kOwnSeat, nPos);
        if (tile.bInHand == 0 || tile.bUsed == 0)
            continue;
        const int32_t nIndex = TileRules::IndexOf(tile.nFace, 0);
        const bool bFour = nIndex >= 1 && nIndex < 64 && counts[static_cast<size_t>(nIndex)] == 4;
        tile.bDisabled = bFour && !IsJokerIndex(nIndex) ? 0 : 1;
    }
}
