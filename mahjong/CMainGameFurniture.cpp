// This game's ready icons, the waiting animation's frames and the
// see-cards button's return after its pause.
#include "mahjong/CMainGame.h"

#include "engine/core/GameEntity.h"
#include "platform/GbkText.h"

namespace {

constexpr int32_t kTableLayer = 2;
constexpr int32_t kFurnitureDepth = 5005;
constexpr int32_t kReadyWidth = 76;
constexpr int32_t kReadyHeight = 32;
constexpr int32_t kWaitingWidth = 295;
constexpr int32_t kWaitingHeight = 28;
constexpr int32_t kWaitingRightShift = 20;
constexpr uint32_t kNoBackColor = 0xFF00FF;

}  // namespace

void CMainGame::ShowReadyIcons()
{
    SetSkinDirectory("Common");
    m_dwReadyIconId = LoadImage("ready.png", u8"准备图标");
    const engine::ImageRef ready = GetFrameRef(m_dwReadyIconId, 0);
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
        m_readyIcons[static_cast<size_t>(nSeat)] = create(ready, GetSeatMarkerPosition(nSeat), kReadyWidth, kReadyHeight);
    }
    engine::EnginePoint at = GetSeatMarkerPosition(kOwnSeat);
    at.x += kWaitingRightShift;
    for (size_t i = 0; i < m_waitingFrames.size(); ++i)
        m_waitingFrames[i] = create(GetFrameRef(m_waitingIds[i], 0), at, kWaitingWidth, kWaitingHeight);
}

void CMainGame::ShowWaitingFrame(int32_t nFrame)
{
    const size_t nCount = m_waitingFrames.size();
    const auto index = [nCount](int32_t n) {
        const int32_t m = n % static_cast<int32_t>(nCount);
        return static_cast<size_t>(m < 0 ? m + static_cast<int32_t>(nCount) : m);
    };
    ShowEntity(m_waitingFrames[index(nFrame - 1)], 0);
    ShowEntity(m_waitingFrames[index(nFrame)], 1);
}

void CMainGame::EnableSeeCardsButton() { EnableImageButton(GetSceneButton(kBtnSeeCards), true); }

// An aborted game leaves the start button disabled; offering it again gives
// it back its hover and click.
void CMainGame::ShowStartButton() { ShowSceneButton(kBtnStart); }

void CMainGame::ShowSeeCardsButton() { ShowSceneButton(kBtnSeeCards); }

void CMainGame::ShowSceneButton(SceneButton e)
{
    engine::GameControl *pButton = GetSceneButton(e);
    if (pButton == nullptr)
        return;
    EnableImageButton(pButton, true);
    ShowEntity(pButton->GetEntity(), 1);
}
