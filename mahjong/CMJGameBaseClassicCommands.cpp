// The base forms of the window timers and the six player commands, as the
// classic table view's buttons and timers drive them. They act for the own
// seat only; an onlooker's commands do nothing.
#include "mahjong/CMJGameBase.h"

#include "mahjong/IClassicTableHost.h"
#include "mahjong/IMainTableView.h"
#include "mahjong/rules/CGameRule.h"
#include "platform/GbkText.h"

#include <array>
#include <cstring>

namespace {

// The seconds left are added to this id, so with 5 seconds left the clock plays 29005 and at zero
// it plays 29000.
constexpr int32_t kSoundClockWarning = 29000;
constexpr uint32_t kSoundClockWarningFlags = 1;
constexpr int32_t kWarningSeconds = 6;
constexpr int32_t kSoundReady = 29010;
constexpr uint32_t kSoundReadyFlags = 5;
constexpr int32_t kHuClaimBit = 0x08;
// Claim flags of chairs 0-3 in the gang announcement's reply.
constexpr size_t kGangReplyFlagsFirst = 4;
constexpr size_t kGangReplyFlagsCount = 4;
// Voice actions of the own commands.
constexpr int32_t kVoicePeng = 0;
constexpr int32_t kVoiceGangOwn = 2;
constexpr int32_t kVoiceGangOnDiscard = 4;
constexpr int32_t kVoiceChi = 8;
constexpr int32_t kVoiceHu = 10;

}  // namespace

// A stored id of 0 means the timer is stopped, and OnTakeOverTimer relies on that. Ids other than
// the two take-over timers are ignored here and read back as 0.
void CMJGameBase::SetTakeOverTimerId(uint32_t dwTimerId, uint32_t dwStoredId)
{
    if (dwTimerId == kTimerClassicDraw)
        m_dwTimer10 = dwStoredId;
    else if (dwTimerId == kTimerClassicDiscard)
        m_dwTimer11 = dwStoredId;
}

uint32_t CMJGameBase::GetTakeOverTimerId(uint32_t dwTimerId) const
{
    if (dwTimerId == kTimerClassicDraw)
        return m_dwTimer10;
    return dwTimerId == kTimerClassicDiscard ? m_dwTimer11 : 0;
}

// The look-on, flipped-tile, highlight and take-over timers act once and are killed when they
// fire. The clock timer is left running, because ClassicClockTick needs its repeated ticks.
void CMJGameBase::OnTimer(uint32_t dwTimerId)
{
    IMainTableView *pView = GetMainTableView();
    switch (dwTimerId) {
    case kTimerClassicLookOn:
        if (pView != nullptr)
            pView->KillTimer(kTimerClassicLookOn);
        if (m_pClassicHost != nullptr)
            m_pClassicHost->EnableLookOnButton();
        return;
    case kTimerFlippedTile:
        if (pView != nullptr)
            pView->KillTimer(kTimerFlippedTile);
        // DrawWall paints the large copy of the flipped tile only while a face-up wall tile
        // carries bMark. Clearing the mark before the rectangle is invalidated makes the large
        // copy vanish on the next paint.
        if (m_pRule != nullptr) {
            if (MJTile *pTile = GetWallTile(m_pRule->GetFlippedPos()))
                pTile->bMark = 0;
        }
        if (pView != nullptr)
            pView->InvalidateRect(GetFlippedTileBigRect());
        if (m_pClassicHost != nullptr)
            m_pClassicHost->UpdateView();
        return;
    case kTimerClassicHighlight:
        if (pView != nullptr)
            pView->KillTimer(kTimerClassicHighlight);
        ClearHighlights();
        RedrawOwnHand();
        return;
    case kTimerClassicDraw:
    case kTimerClassicDiscard:
        OnTakeOverTimer(dwTimerId);
        return;
    default:
        break;
    }
    // Only the id the host holds now may move the clock, so a tick from another clock id is
    // dropped. The return also keeps these ids away from the hook range below.
    if (dwTimerId >= kFirstClassicClockTimer) {
        if (m_pClassicHost != nullptr && dwTimerId == m_pClassicHost->GetClockTimerId())
            ClassicClockTick();
        return;
    }
    if (dwTimerId >= kFirstClassicHookTimer && dwTimerId <= kLastClassicHookTimer)
        OnClassicTimerHook(dwTimerId);
}

void CMJGameBase::OnTakeOverTimer(uint32_t dwTimerId)
{
    // This is a reference, so setting it to 0 further down clears the member itself.
    uint32_t &dwStored = dwTimerId == kTimerClassicDraw ? m_dwTimer10 : m_dwTimer11;
    // A tick that was already queued when the timer was stopped.
    if (dwStored == 0)
        return;
    if (IMainTableView *pView = GetMainTableView())
        pView->KillTimer(dwTimerId);
    // The id is cleared before the checks below, so the timer counts as stopped even when no
    // request follows.
    dwStored = 0;
    const bool bRunning = m_pClassicHost != nullptr && m_pClassicHost->IsGameRunning();
    if (!bRunning || IsOnlooker() || m_clock.nPointTo != 0 || m_clock.nSeconds != 0)
        return;
    const MJTile *pDrawn = GetHandTile(0, 0);
    // Position 0 of a hand row holds the drawn tile. The draw timer acts only when that place is
    // empty and the discard timer only when it is filled, so a late timer cannot repeat a step
    // already done.
    const bool bHasDrawn = pDrawn != nullptr && pDrawn->bUsed != 0;
    if (dwTimerId == kTimerClassicDraw && !bHasDrawn)
        RequestDrawForSeat();
    else if (dwTimerId == kTimerClassicDiscard && bHasDrawn)
        RequestDiscardForSeat();
}

// The tick has three cases: a positive clock counts down, a clock at zero counts stalled ticks,
// and a negative one does nothing.
void CMJGameBase::ClassicClockTick()
{
    if (m_clock.nSeconds > 0) {
        m_nZeroTicks = 0;
        --m_clock.nSeconds;
        RefreshClock();
        if (m_clock.bWarning != 0 && m_clock.nSeconds < kWarningSeconds)
            m_seatLayout.PlaySound(kSoundClockWarning + m_clock.nSeconds, kSoundClockWarningFlags);
        // The time-out runs on the step from 1 to 0 only. Later ticks find the clock at zero and
        // go to the stalled count instead.
        if (m_clock.nSeconds == 0)
            OnTurnTimeout();
        return;
    }
    if (m_clock.nSeconds < 0)
        return;
    // While the clock stands at zero the players take turns, one every ten
    // seconds starting with the banker, in reporting the stalled table.
    ++m_nZeroTicks;
    if (m_nZeroTicks < kStalledFirstTick || (m_nZeroTicks - kStalledFirstTick) % kStalledTickStep != 0)
        return;
    const int32_t nChairs = GetChairCount();
    if (nChairs <= 0 || m_pRule == nullptr || m_pClassicHost == nullptr)
        return;
    const int32_t nTurn = (m_nZeroTicks - kStalledFirstTick) / kStalledTickStep;
    // With four chairs and banker 2, turns 0, 1 and 2 fall to chairs 2, 3 and 0. The second modulo
    // keeps the chair in range for a negative banker: -1 on turn 0 gives chair 3.
    const int32_t nChair = ((nTurn + m_pRule->GetBankerChair()) % nChairs + nChairs) % nChairs;
    if (nChair == m_classicRuleHost.GetMyChair())
        m_pClassicHost->SendStalledReport();
}

void CMJGameBase::PlayOwnVoice(int32_t nAction)
{
    PlayActionVoice(kOwnSeat, GetActionVoiceName(nAction));
}

// Both callers set the clock field first, so the pending claim is already recorded if
// OnTurnTimeout runs from here. With 1 second left the time-out comes at once; with 5 left the
// clock goes to 4 and the claim waits.
void CMJGameBase::TakeClaimSecond()
{
    // Another player may still win on the tile: the claim waits for the
    // clock, one second shorter; at zero the time-out decides now.
    --m_clock.nSeconds;
    if (m_clock.nSeconds <= 0) {
        m_clock.nSeconds = 0;
        OnTurnTimeout();
    }
}

void CMJGameBase::OnStartCommand()
{
    if (IsOnlooker() || m_pClassicHost == nullptr || !m_pClassicHost->IsStartButtonVisible())
        return;
    std::string strText;
    // The ready message goes out before anything on screen changes. If it fails, the start button
    // stays, no sound is played and the host shows the returned text.
    if (!m_pClassicHost->SendReady(strText)) {
        m_pClassicHost->ShowErrorAndClose(strText);
        return;
    }
    m_seatLayout.PlaySound(kSoundReady, kSoundReadyFlags);
    m_pClassicHost->HideStartButton();
    m_pClassicHost->UpdateView();
    // Only the first four words are filled; whatever remains of the body goes out as zeros.
    std::array<int32_t, kReadyBodyBytes / 4> words {};
    words[0] = static_cast<int32_t>(m_pClassicHost->GetMyUserId());
    words[1] = static_cast<int32_t>(m_pClassicHost->GetRoomId());
    words[2] = m_pClassicHost->GetTableNo();
    words[3] = m_classicRuleHost.GetMyChair();
    std::array<uint8_t, kReadyBodyBytes> body {};
    std::memcpy(body.data(), words.data(), body.size());
    m_pClassicHost->NotifyPlayerStarted(body);
}

void CMJGameBase::OnPengCommand()
{
    if (IsOnlooker())
        return;
    PlayOwnVoice(kVoicePeng);
    HideOperateBar();
    RequestPengAnnounce();
    // The announcement is sent in both cases. Only when no other seat can win is the peng carried
    // out at once; otherwise kFieldPeng marks it as the claim to settle at the time-out.
    if (GetOperateRecord(kOperatePeng).bOtherHu != 0) {
        SetClockField(kFieldPeng);
        TakeClaimSecond();
        return;
    }
    ExecutePeng();
}

// With the clock on the own seat and a drawn tile in hand, this is a gang from the own tiles and
// nothing is sent yet. Otherwise it claims a discard and is announced first.
void CMJGameBase::OnGangCommand()
{
    if (IsOnlooker())
        return;
    if (m_clock.nPointTo == kPointToOwnSeat && HasDrawnTile(kOwnSeat) != 0) {
        // A gang of own tiles: the button toggles between choosing the
        // tiles and cancelling the choice.
        if (m_pClassicHost == nullptr)
            return;
        // The button's caption is the only record of whether a choice is open, so the texts set
        // below must match the ones compared here. Any other caption does nothing.
        const std::string strText = m_pClassicHost->GetGangButtonText();
        if (strText == platform::Gbk(u8"杠")) {
            PlayOwnVoice(kVoiceGangOwn);
            EnableGangChoices();
            RedrawOwnHand();
            SetClockField(kFieldGang);
            m_pClassicHost->SetGangButtonText(platform::Gbk(u8"消"));
        } else if (strText == platform::Gbk(u8"消")) {
            ClearOwnTileMarks();
            RedrawOwnHand();
            SetClockField(kFieldNone);
            m_pClassicHost->SetGangButtonText(platform::Gbk(u8"杠"));
        }
        return;
    }
    PlayOwnVoice(kVoiceGangOnDiscard);
    HideOperateBar();
    std::array<int32_t, kGangReplyWords> reply {};
    const bool bSent = RequestGangAnnounce(reply);
    // A possible win is taken from the own record or from any of reply words 4 to 7. A word of
    // 0x0A counts, because bit 0x08 is set in it.
    bool bHuPossible = GetOperateRecord(kOperateGang).bOtherHu != 0;
    for (size_t i = 0; i < kGangReplyFlagsCount; ++i)
        bHuPossible = bHuPossible || (reply[kGangReplyFlagsFirst + i] & kHuClaimBit) != 0;
    // A failed announcement also takes the waiting path, so the gang is carried out at once only
    // after a successful send with no rival win.
    if (bSent && !bHuPossible) {
        ExecuteExposedGang();
        return;
    }
    SetClockField(kFieldGang);
    TakeClaimSecond();
}

void CMJGameBase::OnChiCommand()
{
    if (IsOnlooker() || m_clock.nPointTo != kPointToOwnSeat)
        return;
    PlayOwnVoice(kVoiceChi);
    SetOperateButton(kOperateChi, 0);
    SetOperateButton(kOperatePass, 0);
    RequestChiAnnounce();
    EnableChiChoices();
    RedrawOwnHand();
    SetClockField(kFieldChi);
    // The choice gets a full claim time; what was used is kept.
    const int32_t nClaimTime = m_pRule != nullptr ? m_pRule->GetStateWord39() : 0;
    // With a claim time of 10 and 7 seconds left, 3 are stored as used and the clock goes back to
    // 10. The difference must be taken before nSeconds is overwritten.
    m_nChiSecondsUsed = nClaimTime - m_clock.nSeconds;
    m_clock.nSeconds = nClaimTime;
    if (m_pClassicHost != nullptr)
        m_pClassicHost->RestartClockTimer();
}

void CMJGameBase::OnPassCommand()
{
    if (IsOnlooker())
        return;
    HideOperateBar();
    // When the clock points to the own seat, passing ends the turn through the time-out, with the
    // field cleared first so that no claim is pending. Otherwise a pass request is sent.
    if (m_clock.nPointTo == kPointToOwnSeat) {
        SetClockField(kFieldNone);
        m_clock.nSeconds = 0;
        OnTurnTimeout();
        return;
    }
    RequestPass();
}

void CMJGameBase::OnHuCommand()
{
    ExecuteHu();
}

// Returns 1 only when a hu request was made. The voice is played and the bar hidden even if the hu
// then turns out not to be enabled.
int32_t CMJGameBase::ExecuteHu()
{
    if (IsOnlooker())
        return 0;
    PlayOwnVoice(kVoiceHu);
    HideOperateBar();
    if (GetOperateRecord(kOperateHu).bEnabled == 0)
        return 0;
    // A drawn tile in hand means the win is on that tile; without one it is on another player's
    // tile, which needs the other request.
    if (HasDrawnTile(kOwnSeat) != 0)
        RequestSelfDrawnHu();
    else
        RequestHu();
    return 1;
}
