// Auto-play: the client plays the own seat by itself, pressing the operate
// button the table offers in a fixed order or discarding the tile whose
// removal leaves the best hand; and the own moves of this game's layer,
// which hide the operate bar before the mahjong layer carries them out.
#include "mahjong/CMainGame.h"

#include "mahjong/IMJGameHost.h"
#include "mahjong/rules/CGameRule.h"
#include "mahjong/rules/RuleWrappers.h"
#include "mahjong/rules/TileRules.h"

#include "engine/core/EntityTypeRecord.h"
#include "engine/core/GameControl.h"
#include "engine/core/GameEntity.h"
#include "platform/GbkText.h"

#include <string>

namespace {

// Plays the own seat without the player. AutoPlayTick counts ticks in which the seat may act and
// hands over to RunAutoPlayRules when m_nAutoPlayInterval is reached; the rules then go through
// the ordinary command handlers and own moves. The gang and chi commands narrow down the
// selectable tiles through bDisabled, so AutoPlayOwnGang and AutoPlayChi must run after them. With
// no button to press, ChooseBestDiscard returns a hand position, weighed with the weights
// LoadAIWeights stored and the tiles CountUnseenTiles has not found on the table or in the own
// hand.
constexpr int32_t kChiSecondPictureButtons = 5;
constexpr uint32_t kChatSystemColor = 255;
constexpr uint32_t kChatTextColor = 4953725;
constexpr int32_t kTilesPerIndex = 4;

// Takes UTF-8 and returns GBK: the colour code and the system tag, then the colour code and the
// message, closed by a line break.
std::string SystemChatLine(const char8_t *text)
{
    return "<c=" + std::to_string(kChatSystemColor) + ">" + platform::Gbk(u8"[系统]") + "<c=" +
           std::to_string(kChatTextColor) + ">" + platform::Gbk(text) + "\r\n";
}

}  // namespace

// ---- own moves of this layer ----

int32_t CMainGame::ExecuteHu()
{
    // The bar goes before the base result is known, so a move that fails there does not bring it
    // back here. The other own moves below keep the same order.
    HideOperateBar();
    return CMJGame::ExecuteHu();
}

int32_t CMainGame::ExecuteExposedGang()
{
    HideOperateBar();
    return CMJGame::ExecuteExposedGang();
}

int32_t CMainGame::ExecutePeng()
{
    HideOperateBar();
    return CMJGame::ExecutePeng();
}

int32_t CMainGame::ExecuteChi()
{
    HideOperateBar();
    return CMJGame::ExecuteChi();
}

int32_t CMainGame::ExecuteConcealedGang(int32_t nFace)
{
    HideOperateBar();
    return CMJGame::ExecuteConcealedGang(nFace);
}

int32_t CMainGame::ExecuteAddedGang(int32_t nFace)
{
    HideOperateBar();
    return CMJGame::ExecuteAddedGang(nFace);
}

int32_t CMainGame::ReplaceOwnFlower(int32_t nPos)
{
    HideOperateBar();
    return CMJGame::ReplaceOwnFlower(nPos);
}

int32_t CMainGame::DiscardOwnTile(int32_t nPos)
{
    HideOperateBar();
    return CMJGame::DiscardOwnTile(nPos);
}

int32_t CMainGame::DrawOwnTile()
{
    HideOperateBar();
    return CMJGame::DrawOwnTile();
}

void CMainGame::FlashMainWindow()
{
    if (IMJGameHost *pHost = GetGameHost())
        pHost->FlashMainWindow();
}

// Concealed tiles and peng tiles; in a joker room the joker never makes a
// gang.
void CMainGame::CheckOwnGang()
{
    std::array<int32_t, kFaceListSize> list {};
    list.fill(kFaceNone);
    // The list is indexed by hand position and skipped tiles leave kFaceNone gaps, so the row
    // limit must stay within kFaceListSize.
    for (int32_t nPos = 0; nPos < GetRowLimit18(); ++nPos) {
        const MJTile &tile = *GetHandTile(kOwnSeat, nPos);
        if (tile.bUsed == 0 || tile.nMeldType == kMeldTypeGang || tile.nMeldType == kMeldTypeChi)
            continue;
        // The joker test takes the index with flags 0, not with GetRuleFlags(); ChooseBestDiscard
        // tests for the joker in the same way, and the two have to agree.
        if (!IsJokerIndex(TileRules::IndexOf(tile.nFace, 0)))
            list[static_cast<size_t>(nPos)] = tile.nFace;
    }
    OfferOwnGang(list);
}

// ---- switching auto-play ----

void CMainGame::ToggleAutoPlay()
{
    if (IsOnlooker() || m_pAutoPlayMarker == nullptr)
        return;
    engine::GameControl *pButton = m_buttons[kBtnAutoPlay];
    // The marker's visibility is the on/off state itself; OnHandEnd reads it too before it
    // toggles. Hiding the marker elsewhere would leave the screen events and the time-out count
    // set as if auto-play were on.
    if (!m_pAutoPlayMarker->IsShown()) {
        // Nothing it does could reach the table any more.
        const IMJGameHost *pHost = GetGameHost();
        if (pHost != nullptr && pHost->IsConnectionLost())
            return;
        ShowEntity(m_pAutoPlayMarker, 1);
        ResumeApply(m_dwRecolourApply, 0);
        AddChatLine(SystemChatLine(u8"游戏已进入系统托管状态，点击鼠标左键解除!"));
        m_nTimeOuts = kAutoPlayTimeOuts;
        // The button stays armed: its next press switches auto-play off,
        // and the table's click over it leaves that to the button.
        SetScreenEvent(engine::kEventClick, static_cast<int32_t>(kCmdAutoPlayClick), 0);
        SetScreenEvent(engine::kEventRightDown, static_cast<int32_t>(kCmdAutoPlayRightClick), 0);
        return;
    }
    ShowEntity(m_pAutoPlayMarker, 0);
    // Counterpart of the ResumeApply above: the recolouring runs only between switching on and
    // switching off.
    GetGameCore().PauseApply(m_dwRecolourApply, 0);
    AddChatLine(SystemChatLine(u8"系统托管终止!"));
    m_nTimeOuts = 0;
    // Clears the two screen events set on switching on; otherwise clicks on the table would go on
    // sending the auto-play commands.
    SetScreenEvent(engine::kEventClick, 0, 0);
    SetScreenEvent(engine::kEventRightDown, 0, 0);
    if (pButton != nullptr)
        SetControlEvent(pButton, engine::kEventButtonAction, static_cast<int32_t>(kCmdAutoPlay));
}

// ---- the auto-play tick ----

bool CMainGame::IsButtonClickable(SceneButton eButton) const
{
    // A button that was not created counts as not clickable, which spares the rules below their
    // own null checks.
    const engine::GameControl *pControl = m_buttons[eButton];
    return pControl != nullptr && pControl->IsClickable();
}

bool CMainGame::IsChiChoosing()
{
    // The chi command shows the button's second picture while the player
    // picks the chi tiles.
    const engine::GameControl *pControl = m_buttons[kBtnChi];
    // The picture is found by way of the control's entity and its image record; if a link is
    // missing or the record is of another type, the answer is no.
    const engine::GameEntity *pEntity =
        pControl != nullptr ? GetEntity(pControl->GetEntityId()) : nullptr;
    const auto *pRecord =
        pEntity != nullptr ? dynamic_cast<const engine::ImageTypeRecord *>(pEntity->GetTypeRecord()) : nullptr;
    // The second picture starts five button widths into the image strip: with a width of 60, a
    // source x of 300 means the player is choosing.
    return pRecord != nullptr && pRecord->image.nSourceX == kChiSecondPictureButtons * GetMetric(kMetricOperateWidth);
}

void CMainGame::AutoPlayTick()
{
    if (IsOnlooker())
        return;
    // The seat may act on its own turn, or out of turn while pass is offered. Other ticks return
    // before the counter and leave it as it stands.
    if (VEL_GetPointTo() != kPointToOwnSeat && !IsButtonClickable(kBtnPass))
        return;
    // With an interval of 3, two eligible ticks only count and the third resets the counter and
    // plays.
    if (++m_nAutoPlayTicks < m_nAutoPlayInterval)
        return;
    m_nAutoPlayTicks = 0;
    RunAutoPlayRules();
}

// The order of the tests is the priority: hu, a gang that could be passed, peng, a gang with a
// drawn tile, chi, pass, and last the discard. Moving a test changes what the seat plays when
// several buttons are offered together.
void CMainGame::RunAutoPlayRules()
{
    if (IsButtonClickable(kBtnHu)) {
        OnHuCommand();
        return;
    }
    // Pass beside gang means the command alone is enough; the gang further down needs a drawn tile
    // and has its face picked by AutoPlayOwnGang.
    if (IsButtonClickable(kBtnGang) && IsButtonClickable(kBtnPass)) {
        OnGangCommand();
        return;
    }
    if (IsButtonClickable(kBtnPeng)) {
        OnPengCommand();
        return;
    }
    if (IsButtonClickable(kBtnGang) && HasDrawnTile(kOwnSeat) != 0) {
        OnGangCommand();
        AutoPlayOwnGang();
    }
    // Must stand before the plain chi test: while the choice is already open, the command is given
    // without starting another tile search.
    if (IsChiChoosing() && IsButtonClickable(kBtnChi)) {
        OnChiCommand();
        return;
    }
    if (IsButtonClickable(kBtnChi)) {
        OnChiCommand();
        AutoPlayChi();
        return;
    }
    if (IsButtonClickable(kBtnPass)) {
        OnPassCommand();
        return;
    }
    if (HasDrawnTile(kOwnSeat) == 0)
        return;
    const int32_t nPos = ChooseBestDiscard();
    const MJTile *pTile = GetHandTile(kOwnSeat, nPos);
    // Covers a discard choice that names no hand position.
    if (pTile == nullptr)
        return;
    if (IsFlowerTile(pTile->nFace))
        ReplaceOwnFlower(nPos);
    else
        DiscardOwnTile(nPos);
}

// The gang command left only the tiles of a possible gang selectable; the
// last of them names the gang.
void CMainGame::AutoPlayOwnGang()
{
    int32_t nFace = kFaceNone;
    for (int32_t nPos = 0; nPos <= kLastSelectablePos; ++nPos) {
        const MJTile &tile = *GetHandTile(kOwnSeat, nPos);
        // Later positions overwrite earlier ones: with selectable tiles at 3 and 9, the face at 9
        // is kept.
        if (tile.bInHand != 0 && tile.bUsed != 0 && tile.bDisabled == 0)
            nFace = tile.nFace;
    }
    if (nFace == kFaceNone)
        return;
    // The kind of gang is read from the first entry of GetCopies as it lies in the hand, not from
    // the selected tile: no meld type means a concealed gang, a peng an added one, and other types
    // make no move.
    const MJTile *pCopy = GetHandTile(kOwnSeat, FindTileInHand(kOwnSeat, GetCopies(nFace)[0]));
    if (pCopy == nullptr)
        return;
    if (pCopy->nMeldType == kMeldTypeNone)
        ExecuteConcealedGang(nFace);
    else if (pCopy->nMeldType == kMeldTypePeng)
        ExecuteAddedGang(nFace);
}

// Tries the selectable tiles pair by pair and plays the first pair the rule accepts with the
// claimed face. Positions 2, 5 and 7 are tried as 2-5, 2-7, 5-7. If no pair fits, the tiles tried
// end up lowered and no move is made.
void CMainGame::AutoPlayChi()
{
    const CGameRule *pRule = GetGameRule();
    if (pRule == nullptr)
        return;
    const int32_t nClaimed = GetOperateRecord(kOperateChi).nFace;
    const auto selectable = [this](int32_t nPos) {
        const MJTile &tile = *GetHandTile(kOwnSeat, nPos);
        return tile.bUsed != 0 && tile.bInHand != 0 && tile.bDisabled == 0;
    };
    for (int32_t i = 0; i <= kLastSelectablePos; ++i) {
        if (!selectable(i))
            continue;
        for (int32_t j = i + 1; j <= kLastSelectablePos; ++j) {
            if (!selectable(j))
                continue;
            MJTile &first = *GetHandTile(kOwnSeat, i);
            MJTile &second = *GetHandTile(kOwnSeat, j);
            first.bRaised = 1;
            second.bRaised = 1;
            std::array<int32_t, kFaceListSize> list {};
            list.fill(kFaceNone);
            list[0] = first.nFace;
            list[1] = second.nFace;
            std::array<int32_t, kFaceListSize> found {};
            // A count of exactly two makes sure no third tile is still raised from before.
            if (CountRaisedOwnTiles(nullptr) == 2 &&
                RuleWrappers::FindChiTiles(*pRule, GetRuleFlags(), list, nClaimed, found)) {
                // The pair stays raised on this path; the marks are lowered only after a pair has
                // been turned down.
                ExecuteChi();
                return;
            }
            second.bRaised = 0;
        }
        GetHandTile(kOwnSeat, i)->bRaised = 0;
    }
}

// ---- the discard choice ----

void CMainGame::LoadAIWeights()
{
    IMJGameHost *pHost = GetGameHost();
    const std::string ini = pHost != nullptr ? pHost->GetGameIniPath() : std::string();
    // Without a host or an ini path the evaluator's default weights are used.
    m_aiWeights = ini.empty() ? AIHandEvaluator::AIWeights {} : AIHandEvaluator::LoadAIWeights(ini);
}

int32_t CMainGame::ChooseBestDiscard()
{
    std::array<int32_t, kFaceListSize> indexes {};
    // Slots are hand positions, and passed-over tiles keep kFaceNone. Packing the list would make
    // the returned number point at the wrong tile.
    indexes.fill(kFaceNone);
    for (int32_t nPos = 0; nPos <= kLastSelectablePos; ++nPos) {
        const MJTile &tile = *GetHandTile(kOwnSeat, nPos);
        if (tile.bInHand == 0 || tile.bUsed == 0 || IsWildTile(tile.nFace))
            continue;
        indexes[static_cast<size_t>(nPos)] = TileRules::IndexOf(tile.nFace, GetRuleFlags());
        // The joker is worth nothing to this evaluation: it goes first.
        if (IsJokerIndex(TileRules::IndexOf(tile.nFace, 0)))
            return nPos;
    }
    std::array<int32_t, AIHandEvaluator::kIndexSlots> remaining {};
    std::array<int32_t, AIHandEvaluator::kSuitSlots> meldSuits {};
    CountUnseenTiles(remaining, meldSuits);
    return AIHandEvaluator::PickBestDiscard(indexes, remaining, meldSuits, m_aiWeights);
}

// Writes all of remaining but only adds to meldSuits, so the caller must pass meldSuits zeroed.
void CMainGame::CountUnseenTiles(std::span<int32_t, AIHandEvaluator::kIndexSlots> remaining,
                                 std::span<int32_t, AIHandEvaluator::kSuitSlots> meldSuits)
{
    std::array<int32_t, AIHandEvaluator::kIndexSlots> seen {};
    const auto see = [this, &seen](int32_t nFace) {
        const int32_t nIndex = TileRules::IndexOf(nFace, GetRuleFlags());
        // Keeps tiles outside the evaluator's index range from being counted or written past the
        // array.
        if (nIndex >= AIHandEvaluator::kFirstIndex && nIndex <= AIHandEvaluator::kLastIndex)
            ++seen[static_cast<size_t>(nIndex)];
        return nIndex;
    };
    for (int32_t nChair = 0; nChair < kSeatCount; ++nChair) {
        const int32_t nSeat = ChairToSeat(nChair);
        if (nSeat < 0 || nSeat >= kSeatCount)
            continue;
        for (int32_t nPos = 0; nPos < kDiscardRowTiles; ++nPos) {
            const MJTile &tile = *GetDiscardTile(nSeat, nPos);
            if (tile.bUsed != 0 && tile.nShow == kShowFace)
                see(tile.nFace);
        }
        for (int32_t nPos = 0; nPos < GetRowLimit18(); ++nPos) {
            const MJTile &tile = *GetHandTile(nSeat, nPos);
            // Takes the laid-out tiles of every seat, the own one included. That is why the loop
            // over the own hand below counts only tiles still in hand and uses its melds for the
            // suits alone.
            if (tile.bUsed != 0 && tile.bInHand == 0)
                see(tile.nFace);
        }
    }
    for (int32_t nPos = 0; nPos < GetRowLimit18(); ++nPos) {
        const MJTile &tile = *GetHandTile(kOwnSeat, nPos);
        if (tile.bUsed == 0)
            continue;
        if (tile.bInHand != 0) {
            see(tile.nFace);
            continue;
        }
        const int32_t nIndex = TileRules::IndexOf(tile.nFace, GetRuleFlags());
        // The tens digit of the index picks the suit slot: index 23 adds to slot 2.
        if (nIndex >= AIHandEvaluator::kFirstIndex && nIndex <= AIHandEvaluator::kLastIndex)
            ++meldSuits[static_cast<size_t>(nIndex / 10)];
    }
    for (size_t k = 0; k < AIHandEvaluator::kIndexSlots; ++k)
        remaining[k] = kTilesPerIndex - seen[k];
}

int32_t CMainGame::EvaluateHand(std::span<const int32_t, kFaceListSize> hand,
                                std::span<const int32_t, AIHandEvaluator::kIndexSlots> remaining,
                                std::span<const int32_t, AIHandEvaluator::kSuitSlots> meldSuits, int32_t nExcluded)
{
    std::array<int32_t, kFaceListSize> indexes {};
    // Empty slots are passed on as kFaceNone instead of being sent through IndexOf.
    for (size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = hand[i] == kFaceNone ? kFaceNone : TileRules::IndexOf(hand[i], GetRuleFlags());
    return AIHandEvaluator::EvaluateHand(indexes, remaining, meldSuits, nExcluded, m_aiWeights);
}

// Kept for the game class's shape; nothing in this program asks it.
int32_t CMainGame::AnalyseSuits(std::span<const int32_t, kFaceListSize> list, int32_t *pMainSuit, int32_t *pOddTile,
                                int32_t nStrict) const
{
    constexpr int32_t kSuits = 4;
    // Only the odd tile is reset on entry. The main suit is written when one is found, so the
    // caller must set it beforehand.
    if (pOddTile != nullptr)
        *pOddTile = -1;
    std::array<int32_t, kSuits> counts {};
    for (int32_t nFace : list) {
        const int32_t nSuit = nFace >= 0 ? TileRules::SuitOf(nFace, GetRuleFlags()) : -1;
        if (nSuit >= 0 && nSuit < kSuits)
            ++counts[static_cast<size_t>(nSuit)];
    }
    int32_t nSuits = 0;
    int32_t nOnly = -1;
    for (int32_t s = 0; s < kSuits; ++s) {
        if (counts[static_cast<size_t>(s)] != 0) {
            ++nSuits;
            nOnly = s;
        }
    }
    // An empty list has no suits and gets past this test, but ends in 0 further down because no
    // single tile is found.
    if (nSuits > 2)
        return 0;
    if (nSuits == 1) {
        if (pMainSuit != nullptr)
            *pMainSuit = nOnly;
        return 1;
    }
    if (nStrict != 0)
        return 0;
    // Two suits pass only if one of them is a single tile: counts of 12 and 1 give the first as
    // main suit and the lone tile as the odd one. Counts of 5 and 6 return 0, yet the main suit
    // has been written by then.
    int32_t nSingle = -1;
    for (int32_t s = 0; s < kSuits; ++s) {
        if (counts[static_cast<size_t>(s)] == 1)
            nSingle = s;
        else if (counts[static_cast<size_t>(s)] > 1 && pMainSuit != nullptr)
            *pMainSuit = s;
    }
    if (nSingle < 0)
        return 0;
    for (int32_t nFace : list) {
        if (nFace >= 0 && TileRules::SuitOf(nFace, GetRuleFlags()) == nSingle) {
            if (pOddTile != nullptr)
                *pOddTile = nFace;
            break;
        }
    }
    return 1;
}
