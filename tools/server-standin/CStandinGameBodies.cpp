// The bodies that carry the table: the hand start, the settlement, the own
// hand and the snapshot of a running hand.
#include "tools/server-standin/CStandinGame.h"

#include <algorithm>
#include <cstring>

#include "platform/GbkText.h"
#include "tools/server-standin/StandinTiles.h"
#include "tools/server-standin/StandinWords.h"

namespace W = StandinWords;

namespace {

constexpr size_t kFlowerSlots = 36;
constexpr size_t kHandSlots = 32;
constexpr size_t kRecordWords = CMainGameRule::kResultRecordWords;
// The settlement's scoring items, in the order of the record words 3 on.
constexpr const char8_t *kScoringItems = u8"平胡|自摸|门前清|杠上开花|抢杠|海底捞月|碰碰胡|清一色";
enum ScoringItem {
    kPlain,
    kSelfDrawn,
    kConcealed,
    kGangDraw,
    kRobbing,
    kLastTile,
    kTriplets,
    kOneSuit,
    kItems,
};
constexpr size_t kFirstItemWord = 3;
constexpr size_t kGangPartsWord = 36;

int32_t SuitOfFace(int32_t nFace)
{
    return StandinTiles::IndexOf(nFace) / 10;
}

// The stand-in's rule for gangs, in points of the stake, paid when the hand
// is won: an exposed gang is paid by the discarder whose tile made it, a
// concealed one by each other chair twice over, an added one by each other
// chair once. The settlement
// carries each chair's net per kind in the record words 36 (exposed), 37
// (concealed) and 38 (added), which the client adds up to its 杠积分.
constexpr int32_t kExposedGangFromDiscarder = 3;
constexpr int32_t kConcealedGangFromEach = 2;
constexpr int32_t kAddedGangFromEach = 1;

// The record word of a gang kind, offset from kGangPartsWord; -1 for a meld
// that is no gang.
int GangPart(StandinMeldKind eKind)
{
    switch (eKind) {
    case StandinMeldKind::ExposedGang: return 0;
    case StandinMeldKind::ConcealedGang: return 1;
    case StandinMeldKind::AddedGang: return 2;
    default: return -1;
    }
}

}  // namespace

// Words 0-48 of the hand start and of the snapshot's state.
static void PutTableState(std::vector<uint8_t> &body, const StandinTableDesc &desc, int32_t nHand, int32_t nBanker,
                          const std::array<int32_t, 4> &dice, int32_t nBreak)
{
    W::Set(body, 8, nHand);
    W::Set(body, 9, desc.nSilverStake);
    W::Set(body, 10, desc.nPointStake);
    W::Set(body, 11, nBanker);
    W::Set(body, 18, desc.nTurnSeconds);
    W::Set(body, 21, 1);
    for (size_t n = 0; n < 4; ++n)
        W::Set(body, 23 + n, dice[n]);
    W::Set(body, 28, 1);
    W::Set(body, 29, 1);
    W::Set(body, 32, nBreak);
    W::Set(body, 34, -1);
    W::Set(body, 35, -1);
    W::Set(body, 36, -1);
    W::Set(body, 39, desc.nClaimSeconds);
}

std::vector<uint8_t> CStandinGame::HandStartBody(int nClient) const
{
    std::vector<uint8_t> body(CMainGameRule::kTableStateBodyBytes, 0);
    PutTableState(body, m_desc, m_nHand, m_nBanker, m_dice, m_nBreak);
    const StandinSeat &banker = m_seats[size_t(m_nBanker)];
    W::Set(body, 13, m_nBanker);
    W::Set(body, 14, 0x101);
    W::Set(body, 15, StandinTiles::IsWinningHand(banker.hand, 0) ? StandinClaim::kHu : 0);
    W::Set(body, 37, m_nDealTailTaken);
    W::Set(body, 38, (m_nBreak + 53) % StandinWallTiles());
    for (size_t n = 0; n < 4; ++n) {
        W::Set(body, 49 + n, int32_t(m_seats[n].hand.size()));
        W::SetList(body, 85 + n * kFlowerSlots, kFlowerSlots, m_seats[n].flowers);
        W::Set(body, 229 + n, int32_t(m_seats[n].flowers.size()));
    }
    auto it = m_clients.find(nClient);
    const bool bPlayer = it != m_clients.end() && !it->second.bLookOn;
    W::SetList(body, 53, kHandSlots, bPlayer ? std::span<const int32_t>(m_seats[size_t(it->second.nChair)].hand)
                                             : std::span<const int32_t>());
    return body;
}

std::vector<uint8_t> CStandinGame::HandTilesBody(int32_t nChair) const
{
    const auto &hand = m_seats[size_t(nChair)].hand;
    auto body = W::Make(3, {m_desc.seats[size_t(nChair)].nUserId, nChair, int32_t(hand.size())});
    for (size_t n = 0; n < hand.size() && n < kHandSlots; ++n)
        W::Set(body, 3 + n, hand[n]);
    return body;
}

CMainGameRule::TableSnapshot CStandinGame::MakeSnapshot(int nClient) const
{
    CMainGameRule::TableSnapshot snapshot{};
    std::vector<uint8_t> state(CMainGameRule::kTableStateWords * 4, 0);
    PutTableState(state, m_desc, m_nHand, m_nBanker, m_dice, m_nBreak);
    const bool bRunning = IsHandRunning();
    // A client restores the current tile as the last discard of the chair
    // before the one whose turn it is, unless that chair owes a discard
    // (0x100). While the others may claim, the discard is still the
    // discarder's current tile: the turn is the next chair's already. A
    // chair that claimed owes a discard as one that drew does, and the
    // tile it claimed is in its meld, nobody's current tile.
    const int32_t nTurn = m_ePhase == StandinPhase::Claim ? NextChair(m_nDiscarder) : m_nTurn;
    const bool bOwesDiscard = m_ePhase == StandinPhase::Turn || m_seats[size_t(nTurn)].bHoldsDrawn;
    W::Set(state, 13, nTurn);
    W::Set(state, 14, (bRunning ? 0x1 : 0) | (bOwesDiscard ? 0x100 : 0));
    W::Set(state, 37, m_nTailTaken);
    W::Set(state, 38, (m_nBreak + m_nFrontTaken) % StandinWallTiles());
    std::memcpy(snapshot.nTableState.data(), state.data(), state.size());
    TableRecords &records = snapshot.records;
    std::memset(&records, 0xff, sizeof(records));
    for (auto &table : records.meld)
        std::fill(std::begin(table.nCount), std::end(table.nCount), 0);
    for (size_t nChair = 0; nChair < 4; ++nChair) {
        const StandinSeat &seat = m_seats[nChair];
        for (const StandinMeld &meld : seat.melds) {
            MeldTable &table = records.meld[static_cast<int>(meld.eKind)];
            int32_t &nCount = table.nCount[nChair];
            if (nCount >= 6)
                continue;
            int32_t *pRecord = table.nRecord[nChair][nCount++];
            std::fill(pRecord, pRecord + 7, 0);
            // Peng and chi: two hand faces and the claimed one; gangs: three
            // faces and the fourth.
            std::vector<int32_t> faces = meld.handFaces;
            if (meld.eKind == StandinMeldKind::AddedGang)
                faces.push_back(meld.nClaimed), faces.push_back(meld.nAdded);
            else if (meld.nClaimed >= 0)
                faces.push_back(meld.nClaimed);
            for (size_t n = 0; n < 4; ++n)
                pRecord[n] = n < faces.size() ? faces[n] : -1;
            pRecord[4] = meld.nFrom;
        }
        std::copy_n(seat.discards.begin(), std::min(seat.discards.size(), kFlowerSlots), records.nDiscard[nChair]);
        records.nDiscardCount[nChair] = int32_t(std::min(seat.discards.size(), kFlowerSlots));
        std::copy_n(seat.flowers.begin(), std::min(seat.flowers.size(), kFlowerSlots), records.nFlower[nChair]);
        records.nFlowerCount[nChair] = int32_t(std::min(seat.flowers.size(), kFlowerSlots));
        snapshot.nHandTileCounts[nChair] = int32_t(seat.hand.size());
    }
    snapshot.nOwnHand.fill(-1);
    auto it = m_clients.find(nClient);
    if (it != m_clients.end() && !it->second.bLookOn) {
        const auto &hand = m_seats[size_t(it->second.nChair)].hand;
        std::copy_n(hand.begin(), std::min(hand.size(), kHandSlots), snapshot.nOwnHand.begin());
    }
    return snapshot;
}

std::vector<uint8_t> CStandinGame::HandEndBody(int32_t nWinner, int32_t nFrom, int32_t nFace, bool bSelfDrawn,
                                               bool bRobbing, std::array<int32_t, 4> &scoreChange) const
{
    std::vector<uint8_t> body(CMainGameRule::kHandResultBodyBytes + 4 * CMainGameRule::kResultRecordBytes, 0);
    const size_t nRecords = CMainGameRule::kHandResultBodyBytes / 4;
    W::Set(body, 0, nWinner < 0 ? 2 : 0x2000000);
    W::Set(body, 2, 4);
    std::array<int32_t, kItems> items{};
    if (nWinner >= 0) {
        const StandinSeat &seat = m_seats[size_t(nWinner)];
        std::vector<int32_t> all = seat.hand;
        bool bOpen = false;
        bool bTriplets = StandinTiles::IsAllTriplets(seat.hand);
        for (const StandinMeld &meld : seat.melds) {
            all.insert(all.end(), meld.handFaces.begin(), meld.handFaces.end());
            bOpen = bOpen || meld.eKind != StandinMeldKind::ConcealedGang;
            bTriplets = bTriplets && meld.eKind != StandinMeldKind::Chi;
        }
        const int32_t nSuit = SuitOfFace(all.front());
        items[kPlain] = 1;
        items[kSelfDrawn] = bSelfDrawn ? 1 : 0;
        items[kConcealed] = bOpen ? 0 : 1;
        items[kGangDraw] = bSelfDrawn && m_bAfterGang ? 1 : 0;
        items[kRobbing] = bRobbing ? 1 : 0;
        items[kLastTile] = bSelfDrawn && GetWallLeft() == 0 ? 1 : 0;
        items[kTriplets] = bTriplets ? 2 : 0;
        items[kOneSuit] = nSuit < 3 && std::all_of(all.begin(), all.end(), [&](int32_t f) {
            return SuitOfFace(f) == nSuit;
        }) ? 4 : 0;
        // The hand's fans are the product of its items, as the rules count
        // them and the client shows them (总番数); the most the items give is
        // 2 x 4, so the product times any stake fits a word.
        int32_t nFan = 1;
        for (int32_t nValue : items)
            nFan *= std::max(nValue, 1);
        const int32_t nPoints = nFan * m_desc.nPointStake;
        for (int32_t n = 0; n < 4; ++n)
            if (n != nWinner && (bSelfDrawn || n == nFrom)) {
                scoreChange[size_t(n)] -= nPoints;
                scoreChange[size_t(nWinner)] += nPoints;
            }
    }
    const std::string strTitle = platform::Gbk(StandinPlayerStart::kLevelTitle);
    for (size_t n = 0; n < 4; ++n) {
        const StandinSeat &seat = m_seats[n];
        W::Set(body, 96 + n, StandinPlayerStart::kLevelId);
        std::memcpy(body.data() + 104 * 4 + n * 16, strTitle.data(), std::min<size_t>(strTitle.size(), 15));
        W::Set(body, 165 + n, int32_t(n) == nWinner ? 1 : 0);
        W::SetList(body, 212 + n * kHandSlots, kHandSlots, seat.hand);
        if (int32_t(n) == nWinner)
            for (size_t i = 0; i < items.size(); ++i)
                W::Set(body, nRecords + n * kRecordWords + kFirstItemWord + i, items[i]);
    }
    // A drawn hand pays no gangs, as many tables play it.
    if (nWinner >= 0)
        PutGangPayments(body, scoreChange);
    W::Set(body, 169, bSelfDrawn ? -1 : nFrom);
    W::Set(body, 170, nWinner);
    W::Set(body, 171, nFace);
    W::Set(body, 181, 4);
    const std::string strItems = platform::Gbk(kScoringItems);
    std::memcpy(body.data() + 340 * 4, strItems.data(), std::min<size_t>(strItems.size(), 73 * 4 - 1));
    return body;
}

void CStandinGame::PutGangPayments(std::vector<uint8_t> &body, std::array<int32_t, 4> &scoreChange) const
{
    const size_t nRecords = CMainGameRule::kHandResultBodyBytes / 4;
    const auto pay = [&](size_t nPayer, size_t nGetter, int nPart, int32_t nUnits) {
        const int32_t nPoints = nUnits * m_desc.nPointStake;
        const size_t nPayerWord = nRecords + nPayer * kRecordWords + kGangPartsWord + size_t(nPart);
        const size_t nGetterWord = nRecords + nGetter * kRecordWords + kGangPartsWord + size_t(nPart);
        W::Set(body, nPayerWord, W::Get(body, nPayerWord) - nPoints);
        W::Set(body, nGetterWord, W::Get(body, nGetterWord) + nPoints);
        scoreChange[nPayer] -= nPoints;
        scoreChange[nGetter] += nPoints;
    };
    for (size_t nGetter = 0; nGetter < 4; ++nGetter) {
        for (const StandinMeld &meld : m_seats[nGetter].melds) {
            const int nPart = GangPart(meld.eKind);
            if (nPart < 0)
                continue;
            if (meld.eKind == StandinMeldKind::ExposedGang) {
                if (meld.nFrom >= 0 && meld.nFrom < 4 && size_t(meld.nFrom) != nGetter)
                    pay(size_t(meld.nFrom), nGetter, nPart, kExposedGangFromDiscarder);
                continue;
            }
            const int32_t nUnits =
                meld.eKind == StandinMeldKind::ConcealedGang ? kConcealedGangFromEach : kAddedGangFromEach;
            for (size_t nPayer = 0; nPayer < 4; ++nPayer)
                if (nPayer != nGetter)
                    pay(nPayer, nGetter, nPart, nUnits);
        }
    }
}

int32_t CStandinGame::ClampToWord(int64_t nBalance, int64_t nChange)
{
    // The change itself is a word on the wire too.
    const int64_t nLow = std::max<int64_t>(INT32_MIN, int64_t(INT32_MIN) - nBalance);
    const int64_t nHigh = std::min<int64_t>(INT32_MAX, int64_t(INT32_MAX) - nBalance);
    return int32_t(std::clamp<int64_t>(nChange, nLow, nHigh));
}

void CStandinGame::PutBalances(std::vector<uint8_t> &body, const std::array<int32_t, 4> &scoreChange)
{
    for (size_t n = 0; n < 4; ++n) {
        StandinSeat &seat = m_seats[n];
        // The client shows balance plus change, each a signed word: the
        // change is held to what keeps that sum in a word, and the seat
        // keeps what was paid, so the next hand's balance is the sum shown.
        const int64_t nSilver = int64_t(scoreChange[n]) * m_desc.nSilverStake;
        const int32_t nScorePaid = ClampToWord(seat.nScore, scoreChange[n]);
        const int32_t nSilverPaid = ClampToWord(seat.nSilver, nSilver);
        if (nScorePaid != scoreChange[n] || nSilverPaid != nSilver)
            ++m_nClampedPayments;
        W::Set(body, 40 + n, seat.nScore);
        W::Set(body, 48 + n, seat.nSilver);
        W::Set(body, 72 + n, nScorePaid);
        W::Set(body, 80 + n, nSilverPaid);
        seat.nScore += nScorePaid;
        seat.nSilver += nSilverPaid;
    }
}
