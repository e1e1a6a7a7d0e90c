// The operate bar (peng, gang, chi, hu, pass), the toolbar beside it, the
// first turn of a hand after the deal, and the end of the deal.
#include "mahjong/CMJGame.h"

#include "mahjong/rules/CGameRule.h"

#include "engine/core/ButtonFrame.h"
#include "engine/core/EntityTypeRecord.h"
#include "engine/core/GameControl.h"
#include "engine/core/GameEntity.h"

#include <utility>

namespace {

constexpr CMJGame::SceneButton kToolbarButtons[] = {CMJGame::kBtnMusic, CMJGame::kBtnSkin, CMJGame::kBtnScreenshot,
                                                    CMJGame::kBtnAutoPlay, CMJGame::kBtnSort};

}  // namespace

engine::GameControl *CMJGame::GetOperateButton(int32_t nCode) const
{
    switch (nCode) {
    case kOperatePeng: return m_buttons[kBtnPeng];
    case kOperateGang: return m_buttons[kBtnGang];
    case kOperateChi: return m_buttons[kBtnChi];
    case kOperateHu: return m_buttons[kBtnHu];
    case kOperatePass: return m_buttons[kBtnPass];
    default: return nullptr;
    }
}

void CMJGame::SetOperateButton(int32_t nCode, int32_t bEnable)
{
    engine::GameControl *pButton = GetOperateButton(nCode);
    if (pButton == nullptr)
        return;
    // Enabling brings the bar back, where the pane has it now; disabling
    // leaves it as it is.
    if (bEnable != 0 && m_pOperateBar != nullptr) {
        PlaceOperateBar();
        ShowEntity(m_pOperateBar->GetFrameEntity(), 1);
    }
    EnableImageButton(pButton, bEnable != 0);
    if (nCode != kOperateGang && nCode != kOperateChi)
        return;
    // The chi choice shows a cancel picture on the chi button; any switch
    // gives both buttons their normal picture back.
    engine::GameEntity *pEntity = pButton->GetEntity();
    auto *pRecord = pEntity != nullptr ? dynamic_cast<engine::ImageTypeRecord *>(pEntity->GetTypeRecord()) : nullptr;
    if (pRecord == nullptr)
        return;
    const engine::ImageSubRecord image = pRecord->image;
    const int32_t nOffset = (nCode == kOperateGang ? 1 : 2) * m_metrics[kMetricOperateWidth];
    pEntity->SetImage(image.dwResourceId, nOffset, image.nSourceY, image.nWidth, image.nHeight, image.dwBackColor);
}

void CMJGame::SetOperateButtons(int32_t bEnable)
{
    for (int32_t nCode = kOperatePeng; nCode <= kOperatePass; ++nCode)
        SetOperateButton(nCode, bEnable);
}

void CMJGame::ShowPlayPanels(bool bShow)
{
    if (IsOnlooker())
        bShow = false;
    if (m_pOperateBar != nullptr) {
        if (bShow)
            PlaceOperateBar();
        ShowEntity(m_pOperateBar->GetFrameEntity(), bShow ? 1 : 0);
    }
    for (SceneButton e : kToolbarButtons) {
        if (m_buttons[e] != nullptr)
            ShowEntity(m_buttons[e]->GetEntity(), bShow ? 1 : 0);
    }
}

void CMJGame::HideOperateBar()
{
    if (m_pOperateBar != nullptr)
        ShowEntity(m_pOperateBar->GetFrameEntity(), 0);
}

void CMJGame::BeginFirstTurn()
{
    LayoutToolbar();
    SetOperateButtons(0);
    for (SceneButton e : kToolbarButtons) {
        if (m_buttons[e] != nullptr)
            ShowEntity(m_buttons[e]->GetEntity(), IsOnlooker() ? 0 : 1);
    }
    const CGameRule *pRule = GetGameRule();
    if (pRule == nullptr || IsOnlooker() || ChairToSeat(pRule->GetStateWord13()) != kOwnSeat)
        return;
    // Flowers first; the gang check and the hu option run whatever it finds.
    MarkFlowersFirst();
    FlashMainWindow();
    CheckOwnGang();
    SetHuOption(pRule->GetStateWord15());
}

void CMJGame::ResetOperateBar()
{
    if (IsOnlooker())
        return;
    for (int32_t nCode : {kOperatePeng, kOperateGang, kOperateChi, kOperatePass, kOperateHu})
        SetOperateButton(nCode, 0);
    if (GetClockField() == kFieldNone)
        return;
    SetClockField(kFieldNone);
    ClearOwnTileMarks();
    RebuildHands(kOwnSeat);
}

void CMJGame::OnDealFinished()
{
    m_bDealShowing = false;
    SortHand();
    BeginFirstTurn();
    StartTurnClock();
    ShowCaptions();
    RefreshRows(100);
    PlayKeptDiscard();
}

void CMJGame::PlayKeptDiscard()
{
    const int32_t nFace = std::exchange(m_nKeptDiscardFace, kNoKeptFace);
    // Only what a click at this moment would do: the own turn is open with
    // the drawn tile and no claim is being chosen. A tile the turn disables
    // (flowers go first) keeps the hand waiting for a click of its own.
    if (nFace == kNoKeptFace || IsOnlooker() || GetClock().nPointTo != kPointToOwnSeat ||
        GetClockField() != kFieldNone || HasDrawnTile(kOwnSeat) == 0)
        return;
    for (int32_t nPos = 0; nPos < GetRowLimit18(); ++nPos) {
        const MJTile &tile = *GetHandTile(kOwnSeat, nPos);
        if (tile.bUsed == 0 || tile.bInHand == 0 || tile.nMeldType != kMeldTypeNone || tile.nFace != nFace)
            continue;
        if (tile.bDisabled != 0)
            return;
        if (IsFlowerTile(nFace))
            ReplaceOwnFlower(nPos);
        else
            DiscardOwnTile(nPos);
        return;
    }
}
