// The pushes that frame a hand and follow the table: hand start and end,
// ready marks, players leaving, entering and reconnecting, the waiting
// animation, the own hand list, the look-on permission and the server's
// time-out. Every push is read through its length; chairs and counts are
// checked before use.
#include "mahjong/CMainGame.h"

#include "mahjong/IMJGameHost.h"
#include "mahjong/IMainTableView.h"
#include "mahjong/PushWords.h"
#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/IRuleHost.h"

#include "engine/core/GameControl.h"
#include "engine/core/GameEntity.h"
#include "engine/resource/ImageRecord.h"
#include "platform/GbkText.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int32_t kSoundHandTiles = 29102;
constexpr int32_t kSoundHandEnd = 29106;
constexpr uint32_t kPlayAsync = 5;
constexpr uint32_t kWaitingPeriodMs = 500;
// Words of the hand result.
constexpr size_t kResultFlags = 0;
constexpr size_t kResultAmounts = 80;
constexpr size_t kResultWinMarks = 165;
constexpr size_t kResultDiscarder = 169;
constexpr size_t kResultWinner = 170;
constexpr size_t kResultWinningFace = 171;
constexpr size_t kResultQuietEnd = 175;
constexpr size_t kResultRecordCount = 181;
constexpr int32_t kResultHoldsWinningTile = 0x2000000;
constexpr int32_t kChairs = 4;


std::string SystemLine(std::u8string_view text, const std::string &gbkName)
{
    return "<c=" + std::to_string(CMainGame::kSystemTagColour) + ">" + platform::Gbk(u8"[系统]") + "<c=" +
           std::to_string(CMainGame::kSystemTextColour) + ">" + gbkName + platform::Gbk(text) + "\r\n";
}

}  // namespace

void CMainGame::ShowReadyIcon(int32_t nSeat, bool bShow)
{
    if (nSeat >= 0 && nSeat < kSeatCount)
        ShowEntity(m_readyIcons[static_cast<size_t>(nSeat)], bShow ? 1 : 0);
}

void CMainGame::HideCaptionPlanes()
{
    ShowEntity(m_pMoneyIcon, 0);
    ShowEntity(m_pMoneyLabel, 0);
    ShowEntity(m_pMoneyTenThousands, 0);
    for (engine::GameEntity *pDigit : m_moneyDigits)
        ShowEntity(pDigit, 0);
}

void CMainGame::OnHandStart()
{
    m_offline = {};
    if (engine::GameControl *pStart = m_buttons[kBtnStart])
        ShowEntity(pStart->GetEntity(), 0);
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat)
        ShowReadyIcon(nSeat, false);
    ResetMoveLog();
    ClearOwnMoveNotes();
    ResetScene();
    const CGameRule *pRule = GetGameRule();
    const TableRecords *pRecords = pRule != nullptr ? pRule->GetTableRecords() : nullptr;
    for (int32_t nChair = 0; pRecords != nullptr && nChair < kChairs; ++nChair) {
        const auto &faces = pRecords->nFlower[nChair];
        const int32_t nCount = std::clamp(pRecords->nFlowerCount[nChair], 0, static_cast<int32_t>(std::size(faces)));
        const int32_t nSeat = ChairToSeat(nChair);
        for (int32_t i = 0, nNext = 0; i < nCount && faces[i] != kFaceNone; ++i) {
            MJTile *pFlower = GetFlowerTile(nSeat, nNext++);
            if (pFlower == nullptr)
                break;
            pFlower->nFace = SanitizeFace(faces[i]);
            pFlower->bUsed = 1;
        }
    }
    RestoreHands();
    HideCaptionPlanes();
    ShowEntity(GetClockEntity(0), 0);
    RefreshRows(kRowWall);
    SetRunningFlagOn();
    StartDealAnimation();
}

void CMainGame::OnHandEnd(Payload result)
{
    // The records the count claims must all be there: the settlement copies
    // them and the chat has already named the hand's scores.
    PushWords words(result, kHandResultBytes);
    const uint64_t nRecords = static_cast<uint64_t>(std::max(words.Word(kResultRecordCount), 0));
    if (!words.IsValid() || result.size() < kHandResultBytes + nRecords * kResultRecordBytes) {
        Log("hand end ignored: " + std::to_string(result.size()) + " bytes");
        return;
    }
    const CGameRule *pRule = GetGameRule();
    if (pRule == nullptr || pRule->GetHandResult().size() < CGameRule::kHandResultWords)
        return;
    const std::span<const int32_t> hand = pRule->GetHandResult();
    // A hand can end while its deal is still being shown: the rest of the
    // deal would start the first turn and its clock over the settlement.
    CancelDealChain();
    ClearOwnMoveNotes();
    if (hand[kResultQuietEnd] == 0)
        PlayResourceSound(kSoundHandEnd, kPlaySync);
    SetOperateButtons(0);
    ClearOwnTileMarks();
    RevealHandsAtEnd(hand);
    SetRunningFlagOff();

    PlayHandEndVoice(hand);
    if (m_pAutoPlayMarker != nullptr && m_pAutoPlayMarker->IsShown())
        ToggleAutoPlay();
    IMJGameHost *pHost = GetGameHost();
    if (pHost == nullptr)
        return;
    for (int32_t nChair = 0; nChair < kChairs; ++nChair)
        pHost->AddHandScore(nChair, hand[kResultAmounts + static_cast<size_t>(nChair)]);
    std::array<uint8_t, CMainGameRule::kMaxResultRecords * CMainGameRule::kResultRecordBytes> records {};
    if (const auto *pMainRule = dynamic_cast<const CMainGameRule *>(pRule)) {
        for (size_t i = 0; i < CMainGameRule::kMaxResultRecords; ++i)
            std::memcpy(records.data() + i * CMainGameRule::kResultRecordBytes, pMainRule->GetResultRecord(i).data(),
                        CMainGameRule::kResultRecordBytes);
    }
    pHost->OpenSettlement(hand.first(CGameRule::kHandResultWords), records);
    pHost->ClearSeatMarks();
}

void CMainGame::RevealHandsAtEnd(std::span<const int32_t> hand)
{
    const CGameRule *pRule = GetGameRule();
    const int32_t nWinningFace = SanitizeFace(hand[kResultWinningFace]);
    const bool bHoldsWinningTile = (hand[kResultFlags] & kResultHoldsWinningTile) != 0;
    for (int32_t nChair = 0; nChair < std::min(GetChairCount(), kChairs); ++nChair) {
        std::array<int32_t, kFaceListSize> faces {};
        pRule->GetResultHandTiles(nChair, faces);
        for (int32_t &nFace : faces)
            nFace = SanitizeListFace(nFace);
        const int32_t nSeat = ChairToSeat(nChair);
        if (hand[kResultWinMarks + static_cast<size_t>(nChair)] > 0) {
            PlayWinEffect(nSeat);
            if (bHoldsWinningTile)
                std::replace(faces.begin(), faces.end(), nWinningFace, kFaceNone);
            RevealSeatHand(nSeat, faces);
            ShowWinningTile(nSeat, nWinningFace);
        } else if (HasDrawnTile(nSeat) != 0) {
            RevealWinnerHand(nSeat, faces);
        } else {
            RevealSeatHand(nSeat, faces);
        }
        RebuildHands(nSeat);
    }
}

void CMainGame::PlayHandEndVoice(std::span<const int32_t> hand)
{
    const int32_t nWinner = hand[kResultWinner];
    if (nWinner == -1) {
        PlaySeatVoiceFile(kOwnSeat, "liuju.wav");
        return;
    }
    if (!IsChair(nWinner))
        return;
    PlaySeatVoiceFile(ChairToSeat(nWinner), hand[kResultDiscarder] == -1 ? "zimo.wav" : "hu1.wav");
}

void CMainGame::OnPlayerReady(int32_t nChair)
{
    if (m_bPlayerLeft != 0 || !IsChair(nChair))
        return;
    ShowReadyIcon(ChairToSeat(nChair), true);
    InvalidateScreen();
}

void CMainGame::OnGameAborted()
{
    if (m_buttons[kBtnStart] != nullptr)
        EnableImageButton(m_buttons[kBtnStart], false);
    // The table can end while a deal is still being shown: as after a hand
    // end, the rest of the deal must not start a turn and its clock.
    CancelDealChain();
    StopTurnTimers();
    SetRunningFlagOff();
}

void CMainGame::OnNotify211010(Payload payload)
{
    PushWords words(payload, kMinPlayerLeftBytes);
    if (!words.IsValid())
        return;
    m_bPlayerLeft = 1;
    if (IsChair(words.Word(1)))
        ShowReadyIcon(ChairToSeat(words.Word(1)), false);
    if (IMJGameHost *pHost = GetGameHost())
        pHost->RefillScoreNames(false);
}

void CMainGame::OnNotify211011(Payload)
{
    if (IMJGameHost *pHost = GetGameHost())
        pHost->RefillScoreNames(false);
}

void CMainGame::OnNotify211028(Payload)
{
    SetWaitingAnimation(false);
    if (IMJGameHost *pHost = GetGameHost())
        pHost->RefillScoreNames(m_bPlayerLeft != 0);
    m_bPlayerLeft = 0;
}

void CMainGame::OnNotify211300()
{
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat)
        ShowReadyIcon(nSeat, false);
    SetWaitingAnimation(true);
    if (IMJGameHost *pHost = GetGameHost())
        pHost->RefillScoreNames(true);
}

void CMainGame::SetWaitingAnimation(bool bOn)
{
    IMainTableView *pView = GetMainTableView();
    if (m_dwTimer8 != 0 && pView != nullptr)
        pView->KillTimer(kTimerWaiting);
    m_dwTimer8 = 0;
    m_bWaitingOn = bOn;
    if (bOn) {
        m_nWaitingFrame = 0;
        if (pView != nullptr) {
            pView->SetTimer(kTimerWaiting, kWaitingPeriodMs);
            m_dwTimer8 = kTimerWaiting;
        }
        return;
    }
    for (engine::GameEntity *pFrame : m_waitingFrames)
        ShowEntity(pFrame, 0);
}

void CMainGame::OnPlayerConnection(Payload payload)
{
    PushWords words(payload, kMinConnectionBytes);
    const int32_t nChair = words.Word(3);
    const int32_t nState = words.Word(4);
    if (!words.IsValid() || !IsChair(nChair))
        return;
    const int32_t nSeat = ChairToSeat(nChair);
    std::string strLine;
    int32_t bOffline = 0;
    if (nState == 1) {
        strLine = SystemLine(u8"重新回到了游戏!", GetRuleHost().GetSeatName(nChair));
    } else if (nState == 2 || nState == 7) {
        strLine = SystemLine(u8"断线!", GetRuleHost().GetSeatName(nChair));
        bOffline = 1;
    } else {
        return;
    }
    if (IMJGameHost *pHost = GetGameHost())
        pHost->AddChatText(strLine);
    if (nSeat >= 0 && nSeat < kSeatCount)
        m_offline[static_cast<size_t>(nSeat)] = bOffline;
}

void CMainGame::OnHandTiles(Payload payload)
{
    PushWords words(payload, kMinHandTilesBytes);
    if (!words.IsValid() || words.Word(1) != GetRuleHost().GetMyChair())
        return;
    // A negative count is none; more than a list holds is cut to 32.
    const size_t nCount = static_cast<size_t>(std::clamp(words.Word(2), 0, kFaceListSize));
    if (payload.size() < kMinHandTilesBytes + 4 * nCount)
        return;
    std::array<int32_t, kFaceListSize> faces {};
    faces.fill(kFaceNone);
    for (size_t i = 0; i < nCount; ++i) {
        const int32_t nFace = words.Word(3 + i);
        if (nFace != kFaceNone && !CheckOwnHandFace(nFace, "own hand list"))
            return;
        faces[i] = nFace;
    }
    // The list is the hand as the server held it when it sent it. An own
    // move made while it was on its way (the discard right after a network
    // check, whose list comes behind the table) leaves the hand holding
    // another number of tiles: written over it, the list would bring the
    // moved tile back and spill its last faces past the concealed places,
    // where they stand as meld tiles. The hand already holds what followed.
    std::array<int32_t, kFaceListSize> held {};
    const int32_t nHeld = GetHandFaces(kOwnSeat, held);
    if (nHeld > 0 && nHeld != CountFaceList(faces)) {
        Log("own hand list of " + std::to_string(CountFaceList(faces)) + " faces ignored: the hand holds " +
            std::to_string(nHeld));
        return;
    }
    SetHandFromList(kOwnSeat, faces);
    SortHand();
    RebuildHands(kOwnSeat);
    PlayResourceSound(kSoundHandTiles, kPlaySync);
}

void CMainGame::OnLookOnPermission(Payload payload)
{
    PushWords words(payload, kMinLookOnBytes);
    if (!words.IsValid() || !IsOnlooker())
        return;
    const IMJGameHost *pHost = GetGameHost();
    const bool bThisOnlooker = pHost != nullptr && static_cast<uint32_t>(words.Word(4)) == pHost->GetMyUserId();
    if (words.Word(3) != GetRuleHost().GetMyChair() || !bThisOnlooker || words.Word(5) != 0)
        return;
    if (!IsHandShown(kOwnSeat))
        return;
    HideHand(kOwnSeat);
    RebuildHands(kOwnSeat);
    PlayResourceSound(kSoundHandTiles, kPlayAsync);
}

void CMainGame::OnServerTimeout(Payload)
{
    SetClockSeconds(0);
    OnTurnTimeout();
}

void CMainGame::ClockStep()
{
    if (GetClockSeconds() <= 0)
        return;
    CountDownClock();
    RefreshClock();
    const int32_t nSeconds = GetClockSeconds();
    if (IsClockWarningOn() != 0 && nSeconds < 6)
        PlayResourceSound(29000 + nSeconds, 1);
    const int32_t nSeat = VEL_GetPointTo() / 2;
    if (nSeat >= 0 && nSeat < kSeatCount && m_offline[static_cast<size_t>(nSeat)] != 0)
        ArmTakeOver();
    else if (nSeconds == 0)
        OnTurnTimeout();
}

void CMainGame::QueueServerMessage(uint32_t dwCode, std::span<const uint8_t> body)
{
    // The own peng or chi made comes back under its broadcast code with the
    // request body, whose words 3-8 are laid out as the push's.
    if (dwCode == 229185 || dwCode == 229190)
        NoteOwnMeld(dwCode, body);
    CMJGameBase::QueueServerMessage(dwCode, body);
}

void CMainGame::GetTileCopies(int32_t nFace, std::span<int32_t, 4> copies) const
{
    // Any flower stands for the first four.
    if (nFace >= 0 && nFace < kFaceLimit && GetSuit(nFace) == 4) {
        for (size_t i = 0; i < copies.size(); ++i)
            copies[i] = 136 + static_cast<int32_t>(i);
        return;
    }
    CMJGameBase::GetTileCopies(nFace, copies);
}
