// Claims on a discard and robs of an added gang: the flags, the client's
// claim requests, and the choice between competing claims.
#include "tools/server-standin/CStandinGame.h"

#include <algorithm>

#include "tools/server-standin/StandinTiles.h"
#include "tools/server-standin/StandinWords.h"

using namespace StandinCode;
namespace W = StandinWords;

namespace {

// Every face is in the hand, each copy counted once.
bool IsHeld(std::span<const int32_t> faces, std::span<const int32_t> hand)
{
    std::vector<int32_t> left(hand.begin(), hand.end());
    for (int32_t nFace : faces) {
        // Strikes each face off a copy as it is found, so a pair needs two tiles: faces {5, 5}
        // against hand {5, 6} match the first 5 and fail on the second. An empty list of faces
        // passes.
        auto it = std::find(left.begin(), left.end(), nFace);
        if (it == left.end())
            return false;
        left.erase(it);
    }
    return true;
}

bool AllOfIndex(std::span<const int32_t> faces, int32_t nIndex, std::span<const int32_t> hand)
{
    return IsHeld(faces, hand) && std::all_of(faces.begin(), faces.end(), [&](int32_t nFace) {
        return StandinTiles::IndexOf(nFace) == nIndex;
    });
}

}  // namespace

// Works out which claims a chair may make on nFace without changing any seat. With bRob set only a
// win is offered, as no meld can be made from a robbed tile. Discard and DeclareAddedGang store
// the result in m_claimFlags, which BuildClaim later checks and ResolveClaims ranks.
int32_t CStandinGame::ClaimFlagsFor(int32_t nChair, int32_t nFrom, int32_t nFace, bool bRob) const
{
    const StandinSeat &seat = m_seats[size_t(nChair)];
    std::vector<int32_t> withFace = seat.hand;
    withFace.push_back(nFace);
    int32_t nFlags = 0;
    if (StandinTiles::IsWinningHand(withFace, int32_t(seat.melds.size())))
        nFlags |= StandinClaim::kHu;
    if (!bRob) {
        // Counts the hand without the claimed tile. Three held tiles pass both tests and give peng
        // and gang together; two give peng alone.
        const int32_t nHeld = StandinTiles::CountIndex(seat.hand, StandinTiles::IndexOf(nFace));
        if (nHeld >= 2)
            nFlags |= StandinClaim::kPeng;
        if (nHeld >= 3)
            nFlags |= StandinClaim::kGang;
        if (nChair == NextChair(nFrom) && !StandinTiles::ChiPair(seat.hand, nFace).empty())
            nFlags |= StandinClaim::kChi;
    }
    // The pass button comes with any other.
    return nFlags != 0 ? nFlags | StandinClaim::kPass : 0;
}

// Pass and None both rank 0. ResolveClaims starts its best rank at 0 and takes only a higher one,
// so neither can win.
int32_t CStandinGame::ClaimRank(ClaimKind eKind)
{
    switch (eKind) {
    case ClaimKind::Hu:
        return 3;
    case ClaimKind::Peng:
    case ClaimKind::Gang:
        return 2;
    case ClaimKind::Chi:
        return 1;
    default:
        return 0;
    }
}

// The highest rank a chair could still reach with its flags, on the same scale as ClaimRank so
// that the two can be compared. Chi and peng together give 2.
int32_t CStandinGame::FlagRank(int32_t nFlags)
{
    if (nFlags & StandinClaim::kHu)
        return 3;
    if (nFlags & (StandinClaim::kPeng | StandinClaim::kGang))
        return 2;
    return (nFlags & StandinClaim::kChi) ? 1 : 0;
}

CStandinGame::ClaimKind CStandinGame::ClaimOf(uint32_t dwCode) const
{
    switch (dwCode) {
    case kPeng:
        return ClaimKind::Peng;
    case kChi:
        return ClaimKind::Chi;
    case kGangOnDiscard:
        return ClaimKind::Gang;
    case kHu:
        return ClaimKind::Hu;
    default:
        return ClaimKind::None;
    }
}

// Pass and the announcements are answered with success whatever the phase, but act only when it
// fits. A real claim starts as refused and turns to success or wait according to what
// ResolveClaims made of it inside SetClaim.
StandinAnswer CStandinGame::OnClaimRequest(const Client &client, uint32_t dwCode, std::span<const uint8_t> body)
{
    const int32_t nChair = client.nChair;
    const bool bWindow = m_ePhase == StandinPhase::Claim || m_ePhase == StandinPhase::Rob;
    StandinAnswer answer{true, kSuccess, {}};
    switch (dwCode) {
    case kPass:
        // Counts only from a chair that has flags and has not decided, so a pass cannot withdraw a
        // claim that is already waiting.
        if (bWindow && m_claimFlags[size_t(nChair)] != 0 && m_claims[size_t(nChair)].eKind == ClaimKind::None)
            SetClaim(nChair, {ClaimKind::Pass, {}});
        return answer;
    case kPengAnnounce:
    case kChiAnnounce:
        if (m_ePhase == StandinPhase::Claim && W::Has(body, 4)) {
            auto announce = Head(nChair);
            PushAll(dwCode == kPengAnnounce ? kPengAnnounced : kChiAnnounced, announce, ClientOfChair(nChair));
        }
        return answer;
    case kGangAnnounce:
        if (m_ePhase == StandinPhase::Claim)
            PushAll(kGangAnnounced, W::Make(8, {nChair, nChair, m_nDiscardFace, 1}), ClientOfChair(nChair));
        answer.data = W::Make(12);
        return answer;
    default:
        break;
    }
    const ClaimKind eKind = ClaimOf(dwCode);
    answer.dwStatus = kRefused;
    // A retry of a claim that has gone through since the client was told to wait.
    if (IsClaimDone(nChair, eKind)) {
        answer.dwStatus = kSuccess;
        if (eKind == ClaimKind::Gang)
            answer.data = m_lastGangReply;
        return answer;
    }
    Claim claim{eKind, {}};
    // A pass is final for this window. BuildClaim may fill in faces and still fail; the chair's
    // stored claim is then left as it was.
    if (!bWindow || m_claims[size_t(nChair)].eKind == ClaimKind::Pass || !BuildClaim(nChair, body, claim))
        return answer;
    SetClaim(nChair, claim);
    // SetClaim may have run this claim, left it waiting or run another chair's. In the last case
    // the phase has moved on, neither branch fits and the answer stays refused.
    if (IsClaimDone(nChair, eKind)) {
        answer.dwStatus = kSuccess;
        if (eKind == ClaimKind::Gang)
            answer.data = m_lastGangReply;
    } else if ((m_ePhase == StandinPhase::Claim || m_ePhase == StandinPhase::Rob) &&
               m_claims[size_t(nChair)].eKind == eKind) {
        answer.dwStatus = kWait;
    }
    return answer;
}

bool CStandinGame::IsClaimDone(int32_t nChair, ClaimKind eKind) const
{
    // Discard and DeclareAddedGang raise the serial, so a recorded claim stops matching as soon as
    // the next tile is put up for claiming.
    return m_nLastClaimSerial == m_nClaimSerial && m_nLastClaimChair == nChair && m_eLastClaim == eKind;
}

// The claim the request asks for, when the chair's flags allow it, with the
// hand faces it names, or the server's own choice when the client's finders
// left the list empty or named faces it does not hold.
bool CStandinGame::BuildClaim(int32_t nChair, std::span<const uint8_t> body, Claim &claim) const
{
    const bool bRobbing = m_ePhase == StandinPhase::Rob;
    const int32_t nClaimed = bRobbing ? m_nGangFace : m_nDiscardFace;
    const int32_t nIndex = StandinTiles::IndexOf(nClaimed);
    const int32_t nFlags = m_claimFlags[size_t(nChair)];
    const auto &hand = m_seats[size_t(nChair)].hand;
    // The request must name the tile now on offer, by index rather than by exact face, so a late
    // claim on an earlier, different tile is refused. A rob can only be a win.
    if (StandinTiles::IndexOf(W::Get(body, 5)) != nIndex || (bRobbing && claim.eKind != ClaimKind::Hu))
        return false;
    switch (claim.eKind) {
    case ClaimKind::Peng:
    case ClaimKind::Gang: {
        const bool bPeng = claim.eKind == ClaimKind::Peng;
        const size_t nCount = bPeng ? 2 : 3;
        std::vector<int32_t> faces;
        for (size_t n = 0; n < nCount; ++n)
            faces.push_back(W::Get(body, 6 + n));
        if (!AllOfIndex(faces, nIndex, hand))
            faces = StandinTiles::FacesOfIndex(hand, nIndex, nCount);
        claim.handFaces = faces;
        return (nFlags & (bPeng ? StandinClaim::kPeng : StandinClaim::kGang)) != 0 && faces.size() == nCount;
    }
    case ClaimKind::Chi: {
        std::vector<int32_t> pair = {W::Get(body, 6), W::Get(body, 7)};
        // The named pair must be held and must also fit the claimed tile; running ChiPair on just
        // those two faces tests the fit.
        const bool bFits = IsHeld(pair, hand) && StandinTiles::ChiPair(pair, nClaimed).size() == 2;
        claim.handFaces = bFits ? pair : StandinTiles::ChiPair(hand, nClaimed);
        return (nFlags & StandinClaim::kChi) != 0 && claim.handFaces.size() == 2;
    }
    case ClaimKind::Hu:
        return (nFlags & StandinClaim::kHu) != 0;
    default:
        return false;
    }
}

void CStandinGame::SetClaim(int32_t nChair, Claim claim)
{
    // Stored first, because ResolveClaims reads m_claims and may run the claim before this call
    // returns.
    m_claims[size_t(nChair)] = std::move(claim);
    ResolveClaims();
}

// The highest claim wins; among equals the first in turn order after the
// discarder. A claim waits while a chair that could still claim higher (or
// as high and earlier) has not decided and the window is open.
void CStandinGame::ResolveClaims()
{
    if (m_ePhase != StandinPhase::Claim && m_ePhase != StandinPhase::Rob)
        return;
    const bool bExpired = platform::IsTickDue(Now(), m_dwClaimEnd);
    std::array<int32_t, 3> order{};
    // Goes round the table from the discarder, who is left out: with m_nDiscarder 1 the order is
    // 0, 3, 2. In the rob phase the discarder is the chair that declared the gang.
    for (int32_t n = 0; n < 3; ++n)
        order[size_t(n)] = (m_nDiscarder + 3 * (n + 1)) % 4;
    // A chair that can no longer decide passes.
    for (int32_t nChair : order) {
        Claim &claim = m_claims[size_t(nChair)];
        if (claim.eKind == ClaimKind::None && (m_claimFlags[size_t(nChair)] == 0 || bExpired ||
                                               m_seats[size_t(nChair)].bOffline))
            claim.eKind = ClaimKind::Pass;
    }
    int32_t nBest = -1;
    int32_t nBestRank = 0;
    size_t nBestPlace = order.size();
    for (size_t n = 0; n < order.size(); ++n) {
        const int32_t nRank = ClaimRank(m_claims[size_t(order[n])].eKind);
        if (nRank > nBestRank) {
            nBest = order[n];
            nBestRank = nRank;
            nBestPlace = n;
        }
    }
    for (size_t n = 0; n < order.size(); ++n) {
        const int32_t nChair = order[n];
        if (m_claims[size_t(nChair)].eKind != ClaimKind::None)
            continue;
        // With m_nDiscarder 3 the order is 2, 1, 0. If chair 2 has claimed chi (rank 1) and chair
        // 0 may still peng (rank 2), the chi waits. If chair 2 has claimed hu, an open hu flag of
        // chair 1 ties at 3 but sits at place 1, behind place 0, so the hu runs at once.
        const int32_t nRank = FlagRank(m_claimFlags[size_t(nChair)]);
        if (nRank > nBestRank || (nRank == nBestRank && n < nBestPlace))
            return;
    }
    if (nBest >= 0) {
        const Claim claim = m_claims[size_t(nBest)];
        ExecuteClaim(nBest, claim);
        return;
    }
    if (m_ePhase == StandinPhase::Rob) {
        // Nobody robbed the gang, so it is laid now, and its reply is kept in m_lastGangReply. If
        // there is no peng to add to or the tile is not in the hand, the chair gets its turn back.
        if (!AddedGang(m_nDiscarder, nullptr))
            StartTurn(m_nDiscarder, m_desc.dwThinkMs);
        return;
    }
    const int32_t nNext = NextChair(m_nDiscarder);
    StartDraw(nNext);
    // Everyone passed before the client's clock ran out: it draws at once.
    const int nNextClient = ClientOfChair(nNext);
    // StartDraw may have ended the hand on an empty wall, hence the check on the phase.
    if (!bExpired && nNextClient >= 0 && m_ePhase == StandinPhase::Draw)
        PushTo(nNextClient, kServerTimeout, {});
}

void CStandinGame::ExecuteClaim(int32_t nChair, const Claim &claim)
{
    // Recorded before anything else, as the hu branch returns early and OnClaimRequest must still
    // find its claim done.
    m_nLastClaimChair = nChair;
    m_eLastClaim = claim.eKind;
    m_nLastClaimSerial = m_nClaimSerial;
    const bool bScripted = IsScripted(nChair);
    const int nOwn = ClientOfChair(nChair);
    if (claim.eKind == ClaimKind::Hu) {
        const bool bRobbing = m_ePhase == StandinPhase::Rob;
        Hu(nChair, m_nDiscarder, bRobbing ? m_nGangFace : m_nDiscardFace, bRobbing);
        return;
    }
    StandinSeat &seat = m_seats[size_t(nChair)];
    auto &from = m_seats[size_t(m_nDiscarder)].discards;
    if (!from.empty() && from.back() == m_nDiscardFace)
        from.pop_back();
    // Every face must be in the hand, two equal ones twice, because erase needs a position that
    // was found.
    for (int32_t nFace : claim.handFaces)
        seat.hand.erase(std::find(seat.hand.begin(), seat.hand.end(), nFace));
    const bool bGang = claim.eKind == ClaimKind::Gang;
    const auto eMeld = bGang ? StandinMeldKind::ExposedGang
                             : claim.eKind == ClaimKind::Chi ? StandinMeldKind::Chi : StandinMeldKind::Peng;
    seat.melds.push_back({eMeld, claim.handFaces, m_nDiscardFace, -1, m_nDiscarder});
    if (!bGang) {
        const bool bChi = claim.eKind == ClaimKind::Chi;
        if (bScripted)
            PushAll(bChi ? kChiAnnounced : kPengAnnounced, Head(nChair));
        // The body of the claim request, as the claimer would have sent it.
        auto body = Head(nChair);
        W::Set(body, 4, m_nDiscarder);
        W::Set(body, 5, m_nDiscardFace);
        W::Set(body, 6, claim.handFaces[0]);
        W::Set(body, 7, claim.handFaces[1]);
        W::Set(body, 8, -1);
        W::Set(body, 15, 0);
        // The claimer places his own meld: no echo to him.
        PushAll(bChi ? kChiDone : kPengDone, body, nOwn);
        StartTurn(nChair, m_desc.dwThinkMs);
        return;
    }
    if (bScripted)
        PushAll(kGangAnnounced, W::Make(8, {nChair, nChair, m_nDiscardFace, 1}));
    int32_t nWallIndex = -1;
    const int32_t nReplacement = TakeTail(nWallIndex);
    // Comes after the meld is pushed and before the replacement enters the hand, since
    // ReplacementReply counts the melds and adds the tile to a copy itself.
    m_lastGangReply = ReplacementReply(nChair, nReplacement, nWallIndex);
    PushEach(kGangDone, [&](int nClient) {
        auto body = Head(nChair);
        W::Set(body, 4, m_nDiscarder);
        W::Set(body, 5, m_nDiscardFace);
        W::SetList(body, 6, 3, claim.handFaces);
        W::Set(body, 10, FaceFor(nClient, nChair, nReplacement));
        W::Set(body, 11, nWallIndex);
        return body;
    }, nOwn);
    if (nReplacement < 0) {
        EndDrawn();
        return;
    }
    seat.hand.insert(seat.hand.begin(), nReplacement);
    seat.bHoldsDrawn = true;
    m_bAfterGang = true;
    StartTurn(nChair, m_desc.dwThinkMs);
}
