// This game's ready icons, the waiting animation's frames and the
// see-cards button's return after its pause.
#include "mahjong/CMainGame.h"

#include "mahjong/TablePlacement.h"

#include "engine/core/GameEntity.h"
#include "platform/GbkText.h"

namespace {

// Creates and places the seats' ready icons and the waiting animation's frames, and offers the
// start and see-cards buttons again. ShowReadyIcons has to run first and leaves its entities
// hidden; PlaceReadyIcons later moves those same entities with the same position functions, so
// creation and re-placing agree. ShowWaitingFrame relies on the frames being stacked on one centre
// and swaps which one is visible.
constexpr int32_t kFurnitureDepth = 5005;
constexpr int32_t kReadyWidth = 76;
constexpr int32_t kReadyHeight = 32;
constexpr int32_t kWaitingWidth = 295;
constexpr int32_t kWaitingHeight = 28;
constexpr int32_t kWaitingRightShift = 20;
using engine::kNoBackColor;

}  // namespace

void CMainGame::ShowReadyIcons()
{
    SetSkinDirectory("Common");
    m_dwReadyIconId = LoadImage("ready.png", u8"准备图标");
    const engine::ImageRef ready = GetFrameRef(m_dwReadyIconId, 0);
    // Takes a centre point and returns null if the entity could not be created; the null is
    // stored, and PlaceReadyIcons skips it.
    auto create = [this](const engine::ImageRef &ref, engine::EnginePoint at, int32_t w, int32_t h) {
        engine::GameEntity *pEntity = CreateImageEntity(kTableLayer, at.x, at.y, ref.dwResourceId, ref.nSourceX,
                                                        ref.nSourceY, ref.nWidth, ref.nHeight,
                                                        platform::Gbk(u8"准备图标"), kNoBackColor);
        if (pEntity != nullptr) {
            pEntity->SetDepth(kFurnitureDepth);
            pEntity->SetSize(w, h);
            pEntity->Refresh();
            // The notifications and the waiting animation show them.
            ShowEntity(pEntity, 0);
        }
        return pEntity;
    };
    for (int32_t nChair = 0; nChair < GetChairCount(); ++nChair) {
        const int32_t nSeat = ChairToSeat(nChair);
        if (nSeat < 0 || nSeat >= kSeatCount)
            continue;
        const engine::Rect r = GetReadyIconRect(nSeat);
        // The rect is turned back into its centre: left 100 and right 176 give x 138.
        m_readyIcons[static_cast<size_t>(nSeat)] =
            create(ready, {(r.nLeft + r.nRight) / 2, (r.nTop + r.nBottom) / 2}, kReadyWidth, kReadyHeight);
    }
    const engine::EnginePoint at = GetWaitingFramesCentre();
    for (size_t i = 0; i < m_waitingFrames.size(); ++i)
        m_waitingFrames[i] = create(GetFrameRef(m_waitingIds[i], 0), at, kWaitingWidth, kWaitingHeight);
}

// Starts from the seat's marker and lets KeepOnTable settle the place against the dealer dice and
// the win effects of all seats, since any seat may have won the last hand.
engine::Rect CMainGame::GetReadyIconRect(int32_t nSeat) const
{
    const engine::EnginePoint at = GetSeatMarkerPosition(nSeat);
    const engine::Rect wanted = engine::RectAround(at, kReadyWidth, kReadyHeight);
    // Players make ready while the table still shows the last hand's dice
    // and its winners' effects, which sit on the winners' markers.
    std::array<engine::Rect, 2 + kSeatCount> shown;
    const std::array<engine::EnginePoint, 2> places = GetDealerDicePlaces(nSeat);
    for (size_t i = 0; i < places.size(); ++i)
        shown[i] = engine::RectAround(places[i], kDealerDieSize, kDealerDieSize);
    // Winner rects follow the two dice in slots 2 to 5; together the loops must fill the whole
    // array, which is handed over entire.
    for (int32_t nWinner = 0; nWinner < kSeatCount; ++nWinner)
        shown[places.size() + static_cast<size_t>(nWinner)] = GetWinEffectRect(nWinner);
    return KeepOnTable(wanted, shown);
}

engine::EnginePoint CMainGame::GetWaitingFramesCentre() const
{
    // The table shows no tiles while it waits: the frames only keep on the
    // pane.
    engine::EnginePoint at = GetSeatMarkerPosition(kOwnSeat);
    at.x += kWaitingRightShift;
    const engine::Rect wanted = engine::RectAround(at, kWaitingWidth, kWaitingHeight);
    const engine::Rect kept = TablePlacement::PlaceClear(wanted, GetTableBounds(), {}, 0);
    // Shifts the centre by as much as the rect was moved: a left edge brought from -20 to 0 adds
    // 20 to x.
    return {at.x + kept.nLeft - wanted.nLeft, at.y + kept.nTop - wanted.nTop};
}

// Changes positions only, so icons and frames keep their shown or hidden state.
void CMainGame::PlaceReadyIcons()
{
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        engine::GameEntity *pIcon = m_readyIcons[static_cast<size_t>(nSeat)];
        if (pIcon == nullptr)
            continue;
        const engine::Rect r = GetReadyIconRect(nSeat);
        MoveEntity(pIcon, (r.nLeft + r.nRight) / 2, (r.nTop + r.nBottom) / 2);
    }
    const engine::EnginePoint at = GetWaitingFramesCentre();
    for (engine::GameEntity *pFrame : m_waitingFrames) {
        if (pFrame != nullptr)
            MoveEntity(pFrame, at.x, at.y);
    }
}

// Hides just the frame before nFrame, so the caller must advance one step at a time; a jump would
// leave an older frame visible.
void CMainGame::ShowWaitingFrame(int32_t nFrame)
{
    const size_t nCount = m_waitingFrames.size();
    const auto index = [nCount](int32_t n) {
        // The count is cast to signed so that -1 stays negative: with 4 frames, frame 0 hides -1,
        // which wraps to 3.
        const int32_t m = n % static_cast<int32_t>(nCount);
        return static_cast<size_t>(m < 0 ? m + static_cast<int32_t>(nCount) : m);
    };
    ShowEntity(m_waitingFrames[index(nFrame - 1)], 0);
    ShowEntity(m_waitingFrames[index(nFrame)], 1);
}

// Enables the button without showing it, unlike ShowSeeCardsButton.
void CMainGame::EnableSeeCardsButton() { EnableImageButton(GetSceneButton(kBtnSeeCards), true); }

// An aborted game leaves the start button disabled; offering it again gives
// it back its hover and click.
void CMainGame::ShowStartButton() { ShowSceneButton(kBtnStart); }

void CMainGame::ShowSeeCardsButton() { ShowSceneButton(kBtnSeeCards); }

// Does both halves, since a button can be visible yet disabled; a button that does not exist is
// passed over.
void CMainGame::ShowSceneButton(SceneButton e)
{
    engine::GameControl *pButton = GetSceneButton(e);
    if (pButton == nullptr)
        return;
    EnableImageButton(pButton, true);
    ShowEntity(pButton->GetEntity(), 1);
}
