// The hand: the deal, draws, discards, flowers, gangs and the end.
#include "tools/server-standin/CStandinGame.h"

#include <algorithm>

#include "tools/server-standin/StandinTiles.h"
#include "tools/server-standin/StandinWords.h"

using namespace StandinCode;
namespace W = StandinWords;

namespace {

constexpr int32_t kWall = StandinTiles::kWallTiles;
// Four hands of 13 and the banker's drawn tile: 48 in fours, 4 singly and 1 more.
constexpr int32_t kDealt = 53;

bool RemoveFace(std::vector<int32_t> &faces, int32_t nFace)
{
    auto it = std::find(faces.begin(), faces.end(), nFace);
    if (it == faces.end())
        return false;
    faces.erase(it);
    return true;
}

// Which chair gets the k-th dealt tile: three rounds of four in turn order
// from the banker, one each, then the banker's own drawn tile.
int32_t DealChair(int32_t k, int32_t nBanker)
{
    // With nBanker 2, k = 5 falls in turn 1 and goes to chair (2 + 3) % 4 = 1; k = 50 falls in
    // turn 2 and goes to chair 0.
    int32_t nTurn = k < 48 ? (k / 4) % 4 : (k < 52 ? k - 48 : 0);
    return (nBanker + 3 * nTurn) % 4;
}

}  // namespace

// The order is fixed: counters and marks are cleared before Deal draws on them, flowers are
// swapped after it, and the clients get their start bodies last, when the hands are as they will
// be played.
void CStandinGame::StartHand()
{
    ++m_nHand;
    for (StandinSeat &seat : m_seats) {
        seat.hand.clear();
        seat.melds.clear();
        seat.discards.clear();
        seat.flowers.clear();
        seat.bHoldsDrawn = false;
        seat.bReady = false;
    }
    for (auto &[nClient, client] : m_clients)
        client.nSeesChair = -1;
    for (int32_t &nDie : m_dice)
        nDie = int32_t(m_random() % 6) + 1;
    // Count the first throw round the table from the banker, then break the
    // wall the second throw's stacks in.
    const int32_t nSide = (m_nBanker + m_dice[0] + m_dice[1] - 1) % 4;
    // With m_nBanker 0 and dice 1, 1, 3, 4, nSide is 1 and the break is 34 * 1 + 2 * 7 = 48: one
    // side of 34 tiles, then seven stacks of two.
    m_nBreak = (34 * nSide + 2 * (m_dice[2] + m_dice[3])) % kWall;
    // A plan serves a single hand; dropping the flag keeps it from being used for the next one.
    StandinDealPlan plan = m_bHasPlan ? std::move(m_plan) : StandinDealPlan{};
    m_bHasPlan = false;
    if (plan.nBreak >= 0 && plan.nBreak < kWall)
        m_nBreak = plan.nBreak;
    m_nFrontTaken = m_nTailTaken = m_nTailStep = m_nTaken = 0;
    m_nWallEnd = kWall;
    m_bAskEmptyWall = plan.bAskEmptyWall;
    m_taken.fill(false);
    m_bAfterGang = false;
    m_nDiscarder = m_nDiscardFace = m_nGangFace = -1;
    m_claimFlags = {};
    Deal(plan);
    ReplaceDealtFlowers();
    // Counted from here, after the deal and the flowers: with 53 dealt, 2 flowers replaced and
    // nDrawsLeft 10, the wall ends at 65 tiles. It cannot grow past kWall.
    if (plan.nDrawsLeft >= 0)
        m_nWallEnd = std::min(kWall, m_nTaken + plan.nDrawsLeft);
    m_nDealTailTaken = m_nTailTaken;
    m_nTurn = m_nBanker;
    m_seats[size_t(m_nBanker)].bHoldsDrawn = true;
    m_ePhase = StandinPhase::Dealing;
    m_dwDue = Now() + DealWait();
    for (const auto &[nClient, client] : m_clients)
        PushTo(nClient, kHandStart, HandStartBody(nClient));
}

// The client throws the dice twice (1.6 s each), deals (2 s) and lays out
// each seat's flowers (0.3 s a seat, plus 0.3 s) before anyone may move.
uint32_t CStandinGame::DealWait() const
{
    if (m_desc.dwDealMs == 0)
        return 0;
    const auto nWithFlowers = uint32_t(
        std::count_if(m_seats.begin(), m_seats.end(), [](const StandinSeat &s) { return !s.flowers.empty(); }));
    // Needs the flowers already laid out, so ReplaceDealtFlowers has to run first. With two such
    // seats the wait is 3200 + 2000 + (6 + 3) * 100 = 6100 ms, and m_desc.dwDealMs can only
    // lengthen it.
    return std::max(m_desc.dwDealMs, 1600 * 2 + 2000 + (3 * nWithFlowers + 3) * 100);
}

// Works in two passes: planned faces are pinned to wall places and the gaps filled from the
// shuffled pool, then the hands are drawn from that wall. Both passes use the DealChair order,
// which is what brings a planned tile to its hand.
void CStandinGame::Deal(const StandinDealPlan &plan)
{
    std::vector<int32_t> pool = StandinTiles::ShuffledFaces(m_random, m_desc.nFlowers);
    std::array<int32_t, kWall> wanted;
    wanted.fill(-1);
    // A planned face goes where that hand or draw will take it from.
    auto place = [&](int32_t nPosition, int32_t nFace) {
        // The first entry to name a place keeps it. A face is used only while the pool still has a
        // copy, so a plan that asks for too many gets shuffled tiles for the surplus.
        if (wanted[size_t(nPosition)] < 0 && RemoveFace(pool, nFace))
            wanted[size_t(nPosition)] = nFace;
    };
    std::array<size_t, 4> nNext{};
    for (int32_t k = 0; k < kDealt; ++k) {
        const int32_t nChair = DealChair(k, m_nBanker);
        // The banker's tiles k = 0 to 3 take slots 1 to 4, his single tile k = 48 takes slot 13
        // and k = 52 takes slot 0; the other chairs fill slots 0 to 12 in order.
        const auto &hand = plan.hands[size_t(nChair)];
        // The banker's planned list starts with his drawn tile, dealt last.
        size_t nSlot = nChair == m_nBanker ? (k == kDealt - 1 ? 0 : nNext[size_t(nChair)] + 1)
                                           : nNext[size_t(nChair)];
        if (k != kDealt - 1 || nChair != m_nBanker)
            ++nNext[size_t(nChair)];
        if (nSlot < hand.size())
            place((m_nBreak + k) % kWall, hand[nSlot]);
    }
    for (size_t n = 0; n < plan.frontDraws.size(); ++n)
        place(int32_t((size_t(m_nBreak) + kDealt + n) % kWall), plan.frontDraws[n]);
    // Makes the same call as TakeTail from the same step 0, so planned tail tiles come out in the
    // order listed. Flowers in the dealt hands use them up first.
    int32_t nStep = 0;
    for (int32_t nFace : plan.tailDraws) {
        int32_t bSkipped = 0;
        place(TileRules::NextTailWallPosition(m_nBreak, -1, kWall, nStep, bSkipped), nFace);
    }
    size_t nPool = 0;
    for (int32_t n = 0; n < kWall; ++n)
        m_wall[size_t(n)] = wanted[size_t(n)] >= 0 ? wanted[size_t(n)] : pool[nPool++];
    // Drawing through TakeFront marks the places and moves the counters just as a draw in play
    // does.
    for (int32_t k = 0; k < kDealt; ++k) {
        int32_t nIndex = 0;
        const int32_t nFace = TakeFront(nIndex);
        auto &hand = m_seats[size_t(DealChair(k, m_nBanker))].hand;
        if (k == kDealt - 1)
            hand.insert(hand.begin(), nFace);
        else
            hand.push_back(nFace);
    }
}

// Flowers dealt are laid out and replaced from the tail before the hand
// starts, in turn order from the banker, until no hand holds one.
void CStandinGame::ReplaceDealtFlowers()
{
    for (bool bAgain = true; bAgain;) {
        bAgain = false;
        for (int32_t n = 0; n < 4; ++n) {
            StandinSeat &seat = m_seats[size_t((m_nBanker + 3 * n) % 4)];
            // A replacement is written over the flower, so the hand keeps its size while the loop
            // runs over it. The new tile may be a flower too; bAgain brings another round to catch
            // it.
            for (int32_t &nFace : seat.hand) {
                if (!StandinTiles::IsFlower(nFace))
                    continue;
                int32_t nIndex = 0;
                const int32_t nReplacement = TakeTail(nIndex);
                // With no tile to draw, the flower stays in the hand.
                if (nReplacement < 0)
                    return;
                seat.flowers.push_back(nFace);
                nFace = nReplacement;
                bAgain = true;
            }
        }
    }
}

// The front and the tail eat the wall from both ends; where they meet, the
// tail's stacks of two may already hold the front's next place (and the other
// way round), so a taken place is passed over.
int32_t CStandinGame::TakeFront(int32_t &nWallIndex)
{
    // Checked first because the loop below ends only at a place not yet taken. m_nFrontTaken also
    // counts the places passed over, while m_nTaken counts just the tiles drawn.
    if (GetWallLeft() <= 0)
        return -1;
    do {
        nWallIndex = (m_nBreak + m_nFrontTaken) % kWall;
        ++m_nFrontTaken;
    } while (m_taken[size_t(nWallIndex)]);
    m_taken[size_t(nWallIndex)] = true;
    ++m_nTaken;
    return m_wall[size_t(nWallIndex)];
}

int32_t CStandinGame::TakeTail(int32_t &nWallIndex)
{
    if (GetWallLeft() <= 0)
        return -1;
    do {
        int32_t bSkipped = 0;
        // The walk resumes from m_nTailStep, which lives on between calls.
        nWallIndex = TileRules::NextTailWallPosition(m_nBreak, -1, kWall, m_nTailStep, bSkipped);
    } while (m_taken[size_t(nWallIndex)]);
    m_taken[size_t(nWallIndex)] = true;
    ++m_nTaken;
    ++m_nTailTaken;
    return m_wall[size_t(nWallIndex)];
}

void CStandinGame::StartTurn(int32_t nChair, uint32_t dwDelay)
{
    m_ePhase = StandinPhase::Turn;
    m_nTurn = nChair;
    m_dwDue = IsScripted(nChair) ? Now() + dwDelay : 0;
}

void CStandinGame::StartDraw(int32_t nChair)
{
    m_ePhase = StandinPhase::Draw;
    m_nTurn = nChair;
    m_bAfterGang = false;
    // With m_bAskEmptyWall set the hand does not end here: the chair still has to ask for its
    // tile, and DrawFor ends the hand when TakeFront gives -1.
    if (GetWallLeft() <= 0 && !m_bAskEmptyWall) {
        EndDrawn();
        return;
    }
    // A scripted seat asks at once; its draw from an empty wall ends the hand.
    m_dwDue = IsScripted(nChair) ? Now() : 0;
}

// False means that the wall was empty and the hand has ended, with pReply untouched. The tile
// enters the hand before SelfDrawnFlags tests it for a win, and the drawer's own client is left
// out of the push.
bool CStandinGame::DrawFor(int32_t nChair, std::vector<uint8_t> *pReply)
{
    int32_t nIndex = 0;
    const int32_t nFace = TakeFront(nIndex);
    if (nFace < 0) {
        EndDrawn();
        return false;
    }
    StandinSeat &seat = m_seats[size_t(nChair)];
    seat.hand.insert(seat.hand.begin(), nFace);
    seat.bHoldsDrawn = true;
    if (pReply != nullptr)
        *pReply = W::Make(8, {nChair, nFace, nIndex, SelfDrawnFlags(nChair)});
    PushEach(kDrawn, [&](int nClient) { return W::Make(8, {nChair, FaceFor(nClient, nChair, nFace), nIndex}); },
             ClientOfChair(nChair));
    StartTurn(nChair, m_desc.dwThinkMs);
    return true;
}

int32_t CStandinGame::SelfDrawnFlags(int32_t nChair) const
{
    const StandinSeat &seat = m_seats[size_t(nChair)];
    return StandinTiles::IsWinningHand(seat.hand, int32_t(seat.melds.size())) ? StandinClaim::kHu : 0;
}

// The reply to a gang: the replacement from the tail, and whether it wins.
// The gang's meld is already laid and the replacement not yet in the hand.
std::vector<uint8_t> CStandinGame::ReplacementReply(int32_t nChair, int32_t nReplacement, int32_t nWallIndex) const
{
    int32_t nFlags = 0;
    if (nReplacement >= 0) {
        const StandinSeat &seat = m_seats[size_t(nChair)];
        std::vector<int32_t> hand = seat.hand;
        hand.push_back(nReplacement);
        nFlags = StandinTiles::IsWinningHand(hand, int32_t(seat.melds.size())) ? StandinClaim::kHu : 0;
    }
    return W::Make(8, {nChair, nReplacement, nWallIndex, nFlags});
}

// Lays the tile down, works out the other chairs' flags, and either moves straight to the next
// draw or opens the claim window. The new serial keeps a claim on an earlier tile from counting as
// done for this one.
void CStandinGame::Discard(int32_t nChair, int32_t nFace)
{
    StandinSeat &seat = m_seats[size_t(nChair)];
    RemoveFace(seat.hand, nFace);
    seat.bHoldsDrawn = false;
    seat.discards.push_back(nFace);
    m_nDiscarder = nChair;
    m_nDiscardFace = nFace;
    m_nGangFace = -1;
    ++m_nClaimSerial;
    m_claims = {};
    bool bAnyFlag = false;
    for (int32_t n = 0; n < 4; ++n) {
        m_claimFlags[size_t(n)] = n == nChair ? 0 : ClaimFlagsFor(n, nChair, nFace, false);
        bAnyFlag = bAnyFlag || m_claimFlags[size_t(n)] != 0;
    }
    auto body = W::Make(22, {m_desc.seats[size_t(nChair)].nUserId, nChair});
    for (size_t n = 0; n < 4; ++n)
        W::Set(body, 6 + n, m_claimFlags[n]);
    W::Set(body, 21, nFace);
    // The discarder's own client ignores its echo; onlookers need it.
    PushAll(kDiscarded, body);
    if (!bAnyFlag) {
        StartDraw(NextChair(nChair));
        return;
    }
    m_ePhase = StandinPhase::Claim;
    OpenClaimWindow();
    m_dwDue = Now() + m_desc.dwThinkMs;
    RunScriptedClaims();
    // Settles the window when the chairs that have flags are all offline. If a claim has already
    // run, the phase has changed and the call does nothing.
    ResolveClaims();
}

// Refuses before touching the wall when the face is not held or is not a flower. The replacement
// takes the flower's place in the hand; on an empty wall the flower is still laid out, the reply
// carries -1 and no flags, and the hand ends drawn.
bool CStandinGame::ReplaceFlower(int32_t nChair, int32_t nFace, std::vector<uint8_t> *pReply)
{
    StandinSeat &seat = m_seats[size_t(nChair)];
    auto it = std::find(seat.hand.begin(), seat.hand.end(), nFace);
    if (it == seat.hand.end() || !StandinTiles::IsFlower(nFace))
        return false;
    int32_t nIndex = -1;
    const int32_t nReplacement = TakeTail(nIndex);
    seat.flowers.push_back(nFace);
    if (nReplacement >= 0)
        *it = nReplacement;
    else
        seat.hand.erase(it);
    if (pReply != nullptr)
        *pReply = W::Make(8, {nChair, nReplacement, nIndex, nReplacement >= 0 ? SelfDrawnFlags(nChair) : 0});
    PushEach(kFlowerDone, [&](int nClient) {
        return W::Make(7, {0, 0, 0, nChair, nFace, FaceFor(nClient, nChair, nReplacement), nIndex});
    }, ClientOfChair(nChair));
    if (nReplacement < 0)
        EndDrawn();
    else
        StartTurn(nChair, m_desc.dwThinkMs);
    return true;
}

// All four tiles must be in the hand, or nothing changes. The reply is built between laying the
// meld and putting the replacement in the hand, as ReplacementReply adds that tile itself.
bool CStandinGame::ConcealedGang(int32_t nChair, int32_t nIndex, std::vector<uint8_t> *pReply)
{
    StandinSeat &seat = m_seats[size_t(nChair)];
    std::vector<int32_t> faces = StandinTiles::FacesOfIndex(seat.hand, nIndex, 4);
    if (faces.size() != 4)
        return false;
    for (int32_t nFace : faces)
        RemoveFace(seat.hand, nFace);
    seat.melds.push_back({StandinMeldKind::ConcealedGang, faces, -1, -1, nChair});
    int32_t nWallIndex = -1;
    const int32_t nReplacement = TakeTail(nWallIndex);
    if (pReply != nullptr)
        *pReply = ReplacementReply(nChair, nReplacement, nWallIndex);
    PushEach(kConcealedGangDone, [&](int nClient) {
        auto body = Head(nChair);
        W::SetList(body, 5, 4, faces);
        W::Set(body, 10, FaceFor(nClient, nChair, nReplacement));
        W::Set(body, 11, nWallIndex);
        return body;
    }, ClientOfChair(nChair));
    if (nReplacement < 0) {
        EndDrawn();
        return true;
    }
    seat.hand.insert(seat.hand.begin(), nReplacement);
    seat.bHoldsDrawn = true;
    m_bAfterGang = true;
    StartTurn(nChair, m_desc.dwThinkMs);
    return true;
}

// Offers the tile for robbing and moves nothing yet: it stays in the declarer's hand, where Hu
// takes it if robbed and AddedGang if all pass. Making the declarer m_nDiscarder lets
// ResolveClaims treat this like a discard; when nobody has a flag, its call at the end goes on to
// the gang at once.
void CStandinGame::DeclareAddedGang(int32_t nChair, int32_t nFace)
{
    m_ePhase = StandinPhase::Rob;
    m_nDiscarder = nChair;
    m_nGangFace = nFace;
    ++m_nClaimSerial;
    m_claims = {};
    for (int32_t n = 0; n < 4; ++n)
        m_claimFlags[size_t(n)] = n == nChair ? 0 : ClaimFlagsFor(n, nChair, nFace, true);
    auto body = W::Make(8, {nChair, nChair, nFace, 2});
    for (size_t n = 0; n < 4; ++n)
        W::Set(body, 4 + n, m_claimFlags[n]);
    PushAll(kGangAnnounced, body, ClientOfChair(nChair));
    m_dwClaimEnd = Now() + uint32_t(m_desc.nClaimSeconds) * 1000;
    m_bCloseAfterClientDraw = false;
    m_dwDue = Now() + m_desc.dwThinkMs;
    RunScriptedClaims();
    ResolveClaims();
}

void CStandinGame::OpenClaimWindow()
{
    // Held open well past the client's clock, in case its draw never comes.
    constexpr uint32_t kWaitForClientDrawMs = 10000;
    m_dwClaimEnd = Now() + uint32_t(m_desc.nClaimSeconds) * 1000;
    // A negative nClaimCloseMs turns the early close off. Otherwise, with nClaimSeconds 10 and the
    // client's chair next in turn, the window is 10000 + 10000 = 20000 ms, until
    // CloseClaimWindowAfterDraw sets a new end.
    m_bCloseAfterClientDraw = m_desc.nClaimCloseMs >= 0 && NextChair(m_nDiscarder) == m_desc.nClientChair;
    if (m_bCloseAfterClientDraw)
        m_dwClaimEnd += kWaitForClientDrawMs;
}

void CStandinGame::CloseClaimWindowAfterDraw(int32_t nChair)
{
    if (!m_bCloseAfterClientDraw || m_ePhase != StandinPhase::Claim || nChair != NextChair(m_nDiscarder))
        return;
    // Cleared on the first draw, so a repeated one cannot push the end back. The flag is set only
    // when nClaimCloseMs is not negative, which the cast below relies on.
    m_bCloseAfterClientDraw = false;
    m_dwClaimEnd = Now() + uint32_t(m_desc.nClaimCloseMs);
    m_dwClosedAfterDraw = m_dwClaimEnd;
}

int32_t CStandinGame::TakeClampedPayments()
{
    const int32_t nCount = m_nClampedPayments;
    m_nClampedPayments = 0;
    return nCount;
}

int32_t CStandinGame::TakeDrawAfterClose()
{
    const int32_t nMs = m_nDrawAfterCloseMs;
    // The value is handed over once; -1 is left behind to show that it has been taken.
    m_nDrawAfterCloseMs = -1;
    return nMs;
}

bool CStandinGame::AddedGang(int32_t nChair, std::vector<uint8_t> *pReply)
{
    StandinSeat &seat = m_seats[size_t(nChair)];
    const int32_t nFace = m_nGangFace;
    auto meld = std::find_if(seat.melds.begin(), seat.melds.end(), [&](const StandinMeld &m) {
        return m.eKind == StandinMeldKind::Peng && StandinTiles::IndexOf(m.nClaimed) == StandinTiles::IndexOf(nFace);
    });
    // The meld is looked for first, so the hand loses its tile only when there is a peng to add it
    // to. The peng then becomes the gang in place, and the number of melds stays the same.
    if (meld == seat.melds.end() || !RemoveFace(seat.hand, nFace))
        return false;
    meld->eKind = StandinMeldKind::AddedGang;
    meld->nAdded = nFace;
    seat.bHoldsDrawn = false;
    int32_t nWallIndex = -1;
    const int32_t nReplacement = TakeTail(nWallIndex);
    if (pReply != nullptr)
        *pReply = ReplacementReply(nChair, nReplacement, nWallIndex);
    PushEach(kAddedGangDone, [&](int nClient) {
        auto body = Head(nChair);
        W::Set(body, 5, nFace);
        W::Set(body, 10, FaceFor(nClient, nChair, nReplacement));
        W::Set(body, 11, nWallIndex);
        return body;
    }, ClientOfChair(nChair));
    // Recorded like a claim that has been run, so a declarer who asks again through OnClaimRequest
    // gets success and m_lastGangReply.
    m_nLastClaimChair = nChair;
    m_eLastClaim = ClaimKind::Gang;
    m_nLastClaimSerial = m_nClaimSerial;
    m_lastGangReply = pReply != nullptr ? *pReply : ReplacementReply(nChair, nReplacement, nWallIndex);
    if (nReplacement < 0) {
        EndDrawn();
        return true;
    }
    seat.hand.insert(seat.hand.begin(), nReplacement);
    seat.bHoldsDrawn = true;
    m_bAfterGang = true;
    StartTurn(nChair, m_desc.dwThinkMs);
    return true;
}

void CStandinGame::Hu(int32_t nChair, int32_t nFrom, int32_t nFace, bool bRobbing)
{
    StandinSeat &winner = m_seats[size_t(nChair)];
    // A negative nFrom means that the winner drew the tile himself and already holds it; otherwise
    // it is moved to his hand before the end body is built.
    const bool bSelfDrawn = nFrom < 0;
    if (!bSelfDrawn) {
        // The winning tile leaves the discards, or the robbed hand.
        auto &source = bRobbing ? m_seats[size_t(nFrom)].hand : m_seats[size_t(nFrom)].discards;
        if (!source.empty() && !bRobbing && source.back() == nFace)
            source.pop_back();
        else
            RemoveFace(source, nFace);
        winner.hand.push_back(nFace);
    }
    EndHand(nChair, nFrom, nFace, bSelfDrawn, bRobbing);
    // Moved only after EndHand, which still runs with this hand's banker. A banker who wins stays,
    // and so does the banker of a drawn hand, as EndDrawn does not come through here.
    if (nChair != m_nBanker)
        m_nBanker = NextChair(m_nBanker);
}

void CStandinGame::EndDrawn()
{
    EndHand(-1, -1, -1, false, false);
}

void CStandinGame::EndHand(int32_t nWinner, int32_t nFrom, int32_t nFace, bool bSelfDrawn, bool bRobbing)
{
    std::array<int32_t, 4> scoreChange{};
    m_result.body = HandEndBody(nWinner, nFrom, nFace, bSelfDrawn, bRobbing, scoreChange);
    PutBalances(m_result.body, scoreChange);
    m_result.nHand = m_nHand;
    m_result.nWinner = nWinner;
    m_result.nDiscarder = nFrom;
    m_result.nWinningFace = nFace;
    m_result.bRobbing = bRobbing;
    // Read back from the body rather than from scoreChange, so the record holds the numbers sent
    // to the clients.
    for (size_t n = 0; n < 4; ++n)
        m_result.nScoreChange[n] = W::Get(m_result.body, 72 + n);
    PushAll(kHandEnd, m_result.body);
    m_ePhase = StandinPhase::WaitingReady;
    m_dwDue = 0;
    m_dwReadyDue = Now() + m_desc.dwThinkMs;
}
