// The turn clock on the engine: the face with its hand and two digits, the
// hand's animated 45-degree steps, and the start of the clock for the seat
// whose turn it is.
#include "mahjong/CMJGame.h"

#include "mahjong/IMJGameHost.h"
#include "mahjong/rules/CGameRule.h"

#include "engine/core/ApplyCallbacks.h"
#include "engine/core/GameEntity.h"
#include "engine/resource/ImageRecord.h"
#include "engine/resource/ResourceManager.h"
#include "platform/GbkText.h"

#include <algorithm>
#include <cstdlib>

namespace {

enum ClockEntity : size_t { kClockFace = 0, kClockHand = 1, kClockTens = 2, kClockUnits = 3 };
constexpr int32_t kHandSide = 56;
constexpr int32_t kDigitWidth = 8;
constexpr int32_t kDigitHeight = 17;
constexpr int32_t kHandPositions = 8;
// Two digits: the server's times (and +3 after a concealed gang) can leave
// this range, and a glyph outside 0-9 would read past the digit strip.
constexpr int32_t kMaxShownSeconds = 99;

int32_t WrapPosition(int32_t nPosition)
{
    return ((nPosition % kHandPositions) + kHandPositions) % kHandPositions;
}

// The positions the hand passes on its short way; a half turn runs down.
size_t FillClockSteps(int32_t nFrom, int32_t nEnd, int32_t *pList)
{
    switch (std::abs(nEnd - nFrom)) {
    case 4:
        for (int32_t i = 0; i < 4; ++i)
            pList[i] = WrapPosition(nFrom - 1 - i);
        return 4;
    case 6:
        pList[0] = 7;
        pList[1] = nEnd;
        return 2;
    case 2:
        pList[0] = nEnd > nFrom ? nFrom + 1 : nFrom - 1;
        pList[1] = nEnd;
        return 2;
    default:
        return 0;
    }
}

}  // namespace

int32_t CMJGame::VEL_GetPointTo()
{
    const int32_t nPointTo = GetClock().nPointTo;
    if (nPointTo % 2 != 0)
        Log("Error:VEL_GetPointTo():nPointTo%2==1");
    return nPointTo;
}

void CMJGame::VEL_MoveClockHand(int32_t nFrom, int32_t nEnd)
{
    // The new seat counts at once, while the hand is still on its way.
    GetClock().nPointTo = nEnd;
    if (nFrom == kPointToOwnSeat || nEnd == kPointToOwnSeat)
        ResetTileControlEvents();
    if (nFrom == nEnd)
        return;
    if (nEnd % 2 != 0)
        Log("VEL_MoveClockHand()ERROR,nEnd%2==1");
    auto *pList = static_cast<int32_t *>(GetResources().NewMemRes(kClockSteps * sizeof(int32_t)));
    if (pList == nullptr)
        return;
    std::fill(pList, pList + kClockSteps, -1);
    const size_t nSteps = FillClockSteps(nFrom, nEnd, pList);
    // The request posts 210040 once per step and frees the list one step
    // after the last post, so each message finds its list alive.
    engine::ApplyParams params =
        engine::InitApplyParams(kClockStepMs, kCmdClockStep, reinterpret_cast<uintptr_t>(pList), 0);
    params.dwDuration = static_cast<uint32_t>(nSteps);
    params.pOwnedBlock = pList;
    params.bFreeOwnedBlock = 4;
    engine::GameEntity *pHand = m_clock[kClockHand];
    AddApplyAfter(pHand != nullptr ? pHand->GetId() : 0, &params, engine::RepeatMessageCallback, m_dwClockEvent, 0,
                  0, engine::kBuilderPriority);
    m_bClockHandMoved = 1;
}

void CMJGame::SetClockHand(int32_t nPosition)
{
    GetClock().nPointTo = nPosition;
    GetClock().nHandFrame = nPosition;
}

void CMJGame::SetClockField(int32_t nField)
{
    if (nField == GetClockField())
        return;
    CMJGameBase::SetClockField(nField);
    ResetTileControlEvents();
}

void CMJGame::OnClockHandStep(uintptr_t param)
{
    auto *pList = reinterpret_cast<int32_t *>(param);
    if (pList == nullptr) {
        Log(platform::Gbk(u8"一个错误的数据VEL_Moveing"));
        return;
    }
    for (size_t i = 0; i < kClockSteps; ++i) {
        if (pList[i] < 0 || pList[i] > kHandPositions)
            continue;
        GetClock().nHandFrame = pList[i] == kHandPositions ? 0 : pList[i];
        pList[i] = -1;
        RefreshClock();
        return;
    }
}

void CMJGame::RefreshClock()
{
    engine::GameEntity *pFace = m_clock[kClockFace];
    const ClockBlock &clock = GetClock();
    if (clock.bShown == 0) {
        ShowEntity(pFace, 0);
        return;
    }
    const engine::Rect rect = GetClockRect();
    const int32_t nFrame = WrapPosition(clock.nHandFrame);
    if (engine::GameEntity *pHand = m_clock[kClockHand])
        pHand->SetImage(m_imageIds[kImgClockHand], kHandSide * nFrame, 0, kHandSide, kHandSide, engine::kMagentaKey);
    const int32_t nShown = std::clamp(clock.nSeconds, 0, kMaxShownSeconds);
    if (engine::GameEntity *pTens = m_clock[kClockTens])
        pTens->SetImage(m_imageIds[kImgClockDigit], kDigitWidth * (nShown / 10), 0, kDigitWidth, kDigitHeight,
                        engine::kMagentaKey);
    if (engine::GameEntity *pUnits = m_clock[kClockUnits])
        pUnits->SetImage(m_imageIds[kImgClockDigit], kDigitWidth * (nShown % 10), 0, kDigitWidth, kDigitHeight,
                         engine::kMagentaKey);
    if (pFace == nullptr)
        return;
    const engine::EntityGeometry &geometry = pFace->GetGeometry();
    MoveEntity(pFace, rect.nLeft + geometry.nWidth / 2 + 1, rect.nTop + geometry.nHeight / 2 + 1);
    ShowEntity(pFace, 1);
}

void CMJGame::StartTurnClock()
{
    if (m_pGameHost != nullptr)
        m_pGameHost->StartClockTimer();
    ClockBlock &clock = GetClock();
    clock.bShown = 1;
    clock.bWarning = 1;
    clock.bDigits = 1;
    // A hand move already made this hand (a discard during the deal) keeps
    // its seat and seconds.
    if (IsHandMoved() != 0)
        return;
    const CGameRule *pRule = GetGameRule();
    const int32_t nSeat = ChairToSeat(pRule != nullptr ? pRule->GetStateWord13() : 0);
    int32_t nSeconds = 0;
    if (pRule != nullptr)
        nSeconds = pRule->TestOption100() ? pRule->GetStateWord18() : pRule->GetStateWord39();
    clock.nPointTo = 2 * nSeat;
    clock.nHandFrame = 2 * nSeat;
    if (VEL_GetPointTo() == kPointToOwnSeat)
        ResetTileControlEvents();
    clock.nSeconds = nSeconds;
}
