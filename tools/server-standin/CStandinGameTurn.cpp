// The moves of the chair whose turn it is: the client's own requests, the
// moves a client makes for an offline or silent seat, the scripted seats,
// and the clock that drives them.
#include "tools/server-standin/CStandinGame.h"

#include <algorithm>

#include "tools/server-standin/StandinTiles.h"
#include "tools/server-standin/StandinWords.h"

using namespace StandinCode;
namespace W = StandinWords;

// Phase and m_nTurn are tested before the hand is, so a request that comes out of order gets a
// refusal: kDiscardRefused for a discard, kRefused for the other codes. client.nChair indexes
// m_seats unchecked and has to be 0 to 3.
StandinAnswer CStandinGame::OnOwnTurnRequest(const Client &client, uint32_t dwCode, std::span<const uint8_t> body)
{
    const int32_t nChair = client.nChair;
    StandinSeat &seat = m_seats[size_t(nChair)];
    StandinAnswer answer{true, kSuccess, {}};
    StandinAnswer refused{true, dwCode == kDiscard ? kDiscardRefused : kRefused, {}};
    if (dwCode == kDraw) {
        // An early draw is refused whatever the call below changes; a tile comes only from a draw
        // request that finds the Draw phase already set.
        if (m_ePhase != StandinPhase::Draw || m_nTurn != nChair) {
            CloseClaimWindowAfterDraw(nChair);
            return refused;
        }
        // Zero means no closing is waiting to be measured. Clearing the stamp makes one closing
        // count for one draw: closed at 5000, drawn at 5120, it records 120 ms.
        if (m_dwClosedAfterDraw != 0) {
            m_nDrawAfterCloseMs = int32_t(Now() - m_dwClosedAfterDraw);
            m_dwClosedAfterDraw = 0;
        }
        // A draw in the right phase that gets no tile is still answered, with kNoTile as its
        // status.
        if (!DrawFor(nChair, &answer.data))
            answer.dwStatus = kNoTile;
        return answer;
    }
    // The serials must agree, so a gang this chair made under an older claim serial does not
    // count. The turn must also be back with the chair.
    auto gangWentThrough = [&] {
        return m_nLastClaimSerial == m_nClaimSerial && m_nLastClaimChair == nChair &&
               m_eLastClaim == ClaimKind::Gang && m_ePhase == StandinPhase::Turn && m_nTurn == nChair;
    };
    // The added gang announced with 229015 went through when nobody could
    // rob it, or after the rob window: the request learns so.
    if (dwCode == kAddedGang && gangWentThrough()) {
        answer.data = m_lastGangReply;
        return answer;
    }
    // The chair asks while its own added tile can still be robbed. ResolveClaims leaves three
    // outcomes: the gang went through and its stored reply is sent, the window is still open and
    // the client gets kWait, or the request is refused.
    if (dwCode == kAddedGang && m_ePhase == StandinPhase::Rob && m_nDiscarder == nChair) {
        ResolveClaims();
        if (gangWentThrough()) {
            answer.data = m_lastGangReply;
            return answer;
        }
        return m_ePhase == StandinPhase::Rob ? StandinAnswer{true, kWait, {}} : refused;
    }
    if (m_ePhase != StandinPhase::Turn || m_nTurn != nChair)
        return refused;
    // The face sits in word 26 for a discard, word 4 for a flower and word 5 for the gangs. It is
    // read for kHu too, which makes no use of it.
    const int32_t nFace = W::Get(body, dwCode == kDiscard ? 26 : (dwCode == kFlower ? 4 : 5));
    const bool bHeld = std::find(seat.hand.begin(), seat.hand.end(), nFace) != seat.hand.end();
    switch (dwCode) {
    case kDiscard:
        // Flowers cannot be discarded; they leave the hand through kFlower.
        if (W::Get(body, 25) < 1 || !bHeld || StandinTiles::IsFlower(nFace))
            return refused;
        Discard(nChair, nFace);
        return answer;
    case kFlower:
        if (!ReplaceFlower(nChair, nFace, &answer.data))
            return refused;
        return answer;
    case kConcealedGang:
        if (!ConcealedGang(nChair, StandinTiles::IndexOf(nFace), &answer.data))
            return refused;
        return answer;
    case kGangAnnounce:
    case kAddedGang: {
        // Tiles are compared by index and not by face, so any held face that maps to the index of
        // the peng will do.
        const bool bPeng = std::any_of(seat.melds.begin(), seat.melds.end(), [&](const StandinMeld &m) {
            return m.eKind == StandinMeldKind::Peng &&
                   StandinTiles::IndexOf(m.nClaimed) == StandinTiles::IndexOf(nFace);
        });
        if (!bHeld || !bPeng)
            return refused;
        DeclareAddedGang(nChair, nFace);
        // The announcement is answered with a blank body whatever became of the gang; the client
        // learns the outcome from its later kAddedGang.
        if (dwCode == kGangAnnounce) {
            answer.data = W::Make(12);
            return answer;
        }
        if (gangWentThrough()) {
            answer.data = m_lastGangReply;
            return answer;
        }
        return m_ePhase == StandinPhase::Rob ? StandinAnswer{true, kWait, {}} : refused;
    }
    case kHu:
        // The drawn tile is kept at the front of the hand, so bHoldsDrawn must be true before
        // front() can be taken as the winning tile. Melded tiles are passed only as a count.
        if (!seat.bHoldsDrawn || !StandinTiles::IsWinningHand(seat.hand, int32_t(seat.melds.size())))
            return refused;
        Hu(nChair, -1, seat.hand.front(), false);
        return answer;
    default:
        return refused;
    }
}

// A client plays an offline or silent seat's turn: the server makes the
// move once and broadcasts it; the repeats that follow find nothing to do.
StandinAnswer CStandinGame::OnTakeOver(const Client &client, uint32_t dwCode, std::span<const uint8_t> body)
{
    const int32_t nChair = W::Get(body, 3);
    // The chair number comes from the message, so its range is checked before IsTakenOver uses it
    // as an index.
    if (nChair < 0 || nChair > 3 || nChair == client.nChair || !IsTakenOver(nChair) || m_nTurn != nChair)
        return {};
    if (dwCode == kDraw && m_ePhase == StandinPhase::Draw) {
        DrawFor(nChair, nullptr);
    } else if (dwCode == kDiscard && m_ePhase == StandinPhase::Turn) {
        const StandinSeat &seat = m_seats[size_t(nChair)];
        // The server picks the tile itself and ignores any face in the body: the drawn tile if
        // there is one and it is no flower, otherwise the loneliest of the hand.
        const int32_t nFace = seat.bHoldsDrawn && !StandinTiles::IsFlower(seat.hand.front())
                                  ? seat.hand.front()
                                  : StandinTiles::LoneliestFace(seat.hand);
        Discard(nChair, nFace);
    }
    return {};
}

bool CStandinGame::IsScripted(int32_t nChair) const
{
    return nChair != m_desc.nClientChair;
}

bool CStandinGame::IsTakenOver(int32_t nChair) const
{
    const StandinSeat &seat = m_seats[size_t(nChair)];
    // Being offline hands over any chair, the client's own included; silence counts only for a
    // scripted one.
    return seat.bOffline || (IsScripted(nChair) && seat.bSilent);
}

void CStandinGame::RunScriptedReady()
{
    if (m_ePhase != StandinPhase::WaitingReady)
        return;
    for (int32_t nChair = 0; nChair < 4; ++nChair)
        if (IsScripted(nChair) && !m_seats[size_t(nChair)].bReady)
            OnReady(nChair);
}

// Hu when it can, a flower laid out, a gang of four, the fourth tile on a
// peng; otherwise the loneliest tile goes.
void CStandinGame::RunScriptedTurn(int32_t nChair)
{
    // Makes one move per call and returns.
    StandinSeat &seat = m_seats[size_t(nChair)];
    if (seat.bHoldsDrawn && StandinTiles::IsWinningHand(seat.hand, int32_t(seat.melds.size()))) {
        Hu(nChair, -1, seat.hand.front(), false);
        return;
    }
    for (int32_t nFace : seat.hand)
        if (StandinTiles::IsFlower(nFace)) {
            // Leaving at once also keeps the loop from walking a hand the call may have changed.
            // Further flowers wait for the next call.
            ReplaceFlower(nChair, nFace, nullptr);
            return;
        }
    // If ConcealedGang declines an index, the search goes on and may still end in a discard.
    TileRules::TileCounts counts = StandinTiles::Count(seat.hand);
    for (size_t nIndex = 0; nIndex < counts.size(); ++nIndex)
        if (counts[nIndex] == 4 && ConcealedGang(nChair, int32_t(nIndex), nullptr))
            return;
    // Only the tile just drawn is tried on a peng; a matching tile held from earlier is not looked
    // for.
    if (seat.bHoldsDrawn) {
        const int32_t nDrawn = seat.hand.front();
        for (const StandinMeld &meld : seat.melds)
            if (meld.eKind == StandinMeldKind::Peng &&
                StandinTiles::IndexOf(meld.nClaimed) == StandinTiles::IndexOf(nDrawn)) {
                DeclareAddedGang(nChair, nDrawn);
                return;
            }
    }
    Discard(nChair, StandinTiles::LoneliestFace(seat.hand));
}

// Hu always; a gang when three are held, a peng on a pair; never a chi.
void CStandinGame::RunScriptedClaims()
{
    // This only records each seat's wish in m_claims; ResolveClaims acts on them. A chair without
    // flags or with a claim already made is left alone.
    for (int32_t nChair = 0; nChair < 4; ++nChair) {
        const int32_t nFlags = m_claimFlags[size_t(nChair)];
        Claim &claim = m_claims[size_t(nChair)];
        if (!IsScripted(nChair) || nFlags == 0 || claim.eKind != ClaimKind::None)
            continue;
        const StandinSeat &seat = m_seats[size_t(nChair)];
        // An offline seat passes without waiting for m_dwDue.
        if (seat.bOffline) {
            claim.eKind = ClaimKind::Pass;
            continue;
        }
        // A silent seat's claim stays None, so it has not answered the window.
        if (seat.bSilent || !platform::IsTickDue(Now(), m_dwDue))
            continue;
        const int32_t nIndex = StandinTiles::IndexOf(m_nDiscardFace);
        // The strongest right wins when several flags are set. The claimed tile itself completes
        // the set, so a gang takes three faces from the hand and a peng two.
        if (nFlags & StandinClaim::kHu)
            claim = {ClaimKind::Hu, {}};
        else if (nFlags & StandinClaim::kGang)
            claim = {ClaimKind::Gang, StandinTiles::FacesOfIndex(seat.hand, nIndex, 3)};
        else if (nFlags & StandinClaim::kPeng)
            claim = {ClaimKind::Peng, StandinTiles::FacesOfIndex(seat.hand, nIndex, 2)};
        else
            claim.eKind = ClaimKind::Pass;
    }
}

// Gives the earliest pending due time, or 0 when nothing is pending.
uint32_t CStandinGame::GetNextDue() const
{
    uint32_t dwDue = m_dwReadyDue;
    // The signed difference keeps the order right when the tick counter wraps: 0x10 minus
    // 0xFFFFFFF0 is 32, so 0x10 counts as the later time.
    auto earliest = [&](uint32_t dwOther) {
        if (dwOther != 0 && (dwDue == 0 || static_cast<int32_t>(dwOther - dwDue) < 0))
            dwDue = dwOther;
    };
    earliest(m_dwDue);
    // m_dwClaimEnd means something only while a window is open; in other phases it must not wake
    // the clock.
    if (m_ePhase == StandinPhase::Claim || m_ePhase == StandinPhase::Rob)
        earliest(m_dwClaimEnd);
    return dwDue;
}

void CStandinGame::Tick()
{
    // One step at a time until nothing more is due: a zero think time lets a
    // whole round run in one call.
    for (int nSteps = 0; nSteps < 1000; ++nSteps) {
        const uint32_t dwNow = Now();
        // Each due time is cleared before its work runs, so a new one set by that work survives.
        if (m_dwReadyDue != 0 && platform::IsTickDue(dwNow, m_dwReadyDue)) {
            m_dwReadyDue = 0;
            RunScriptedReady();
            continue;
        }
        const bool bWindow = m_ePhase == StandinPhase::Claim || m_ePhase == StandinPhase::Rob;
        // The end of the window is looked at before m_dwDue, so claims not made by then come too
        // late.
        if (bWindow && platform::IsTickDue(dwNow, m_dwClaimEnd)) {
            ResolveClaims();
            continue;
        }
        if (m_dwDue == 0 || !platform::IsTickDue(dwNow, m_dwDue))
            return;
        m_dwDue = 0;
        switch (m_ePhase) {
        case StandinPhase::Dealing:
            StartTurn(m_nBanker, m_desc.dwThinkMs);
            break;
        case StandinPhase::Turn:
            // For a seat that is taken over the due time lapses without a move; OnTakeOver plays
            // it when a client asks.
            if (IsScripted(m_nTurn) && !IsTakenOver(m_nTurn))
                RunScriptedTurn(m_nTurn);
            break;
        case StandinPhase::Draw:
            if (IsScripted(m_nTurn) && !IsTakenOver(m_nTurn))
                DrawFor(m_nTurn, nullptr);
            break;
        case StandinPhase::Claim:
        case StandinPhase::Rob:
            // RunScriptedClaims tests m_dwDue, which was cleared above, so it is set to the
            // present for that call. It goes back to zero before ResolveClaims, which may set the
            // next one.
            m_dwDue = dwNow;
            RunScriptedClaims();
            m_dwDue = 0;
            ResolveClaims();
            break;
        default:
            break;
        }
    }
}
