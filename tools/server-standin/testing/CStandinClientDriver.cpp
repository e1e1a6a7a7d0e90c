/*
 * Drives one client of the table core: the request methods build a body word by word, hand it to
 * the game and, on success, mirror the result in the tracked hand. Pushes wait at the table until
 * Deliver shares them out, and Receive then brings hand and flags up to date. The flags say what
 * is due, and Step turns the first due item into a request. A drawn tile or gang replacement is
 * put at the front of the hand, and the self-drawn hu relies on that.
 */
#include "tools/server-standin/testing/CStandinClientDriver.h"

#include <algorithm>

#include "tools/server-standin/StandinTiles.h"
#include "tools/server-standin/StandinWords.h"

using namespace StandinCode;
namespace W = StandinWords;

// Keeps a reference to the game, which must therefore outlive the driver.
CStandinClientDriver::CStandinClientDriver(CStandinGame &game, int nClient, int32_t nChair, bool bLookOn)
    : m_game(game), m_nClient(nClient), m_nChair(nChair), m_bLookOn(bLookOn)
{
}

StandinAnswer CStandinClientDriver::Send(uint32_t dwCode, const std::vector<uint8_t> &body, bool bWaited)
{
    return m_game.OnRequest(m_nClient, dwCode, bWaited, body);
}

std::vector<uint8_t> CStandinClientDriver::Body(size_t nWords) const
{
    const auto &desc = m_game.GetDesc();
    // An onlooker has no seat to take a user id from, so one is made from its client number:
    // client 2 becomes 900002.
    const int32_t nUserId = m_bLookOn ? 900000 + m_nClient : desc.seats[size_t(m_nChair)].nUserId;
    return W::Make(nWords, {nUserId, desc.nRoomId, desc.nTableNo, m_nChair});
}

StandinAnswer CStandinClientDriver::Enter()
{
    auto body = Body(27);
    // The enter request orders its words differently from the usual head; of what Body filled in,
    // only the user id in word 0 stays.
    W::Set(body, 1, 0);
    W::Set(body, 2, 1234);
    W::Set(body, 3, m_game.GetDesc().nRoomId);
    W::Set(body, 4, m_game.GetDesc().nTableNo);
    W::Set(body, 5, m_nChair);
    W::Set(body, 14, m_bLookOn ? 1 : 0);
    return Send(kEnter, body, true);
}

void CStandinClientDriver::Ready()
{
    Send(kReady, Body(8), false);
}

StandinAnswer CStandinClientDriver::Draw()
{
    auto body = Body(24);
    W::Set(body, 5, m_game.GetDesc().nTableNo);
    W::Set(body, 6, m_nChair);
    W::Set(body, 7, W::Get(body, 0));
    StandinAnswer answer = Send(kDraw, body, true);
    if (answer.dwStatus == kSuccess) {
        m_hand.insert(m_hand.begin(), W::Get(answer.data, 1));
        m_bDrawDue = false;
        m_bDiscardDue = true;
    }
    return answer;
}

StandinAnswer CStandinClientDriver::Discard(int32_t nFace)
{
    auto body = Body(27);
    W::Set(body, 20, 1);
    W::Set(body, 25, 1);
    W::Set(body, 26, nFace);
    StandinAnswer answer = Send(kDiscard, body, true);
    if (answer.dwStatus == kSuccess) {
        // An accepted face must be one of the tracked hand, as the erase takes whatever the search
        // found.
        m_hand.erase(std::find(m_hand.begin(), m_hand.end(), nFace));
        m_bDiscardDue = false;
    }
    return answer;
}

void CStandinClientDriver::Pass()
{
    auto body = Body(10);
    W::Set(body, 4, m_nClaimFrom);
    W::Set(body, 5, m_nClaimFace);
    Send(kPass, body, false);
    // No answer is asked for, so the offer is over for this side as soon as the pass is sent.
    m_nClaimFlags = 0;
}

StandinAnswer CStandinClientDriver::Claim(uint32_t dwCode, std::span<const int32_t> handFaces)
{
    auto body = Body(16);
    W::Set(body, 4, m_nClaimFrom);
    W::Set(body, 5, m_nClaimFace);
    // A gang shows three hand tiles in words 6-8. Peng and chi show two, and word 8 is then -1,
    // because 0 would be a face.
    W::SetList(body, 6, dwCode == kGangOnDiscard ? 3 : 2, handFaces);
    if (dwCode != kGangOnDiscard)
        W::Set(body, 8, -1);
    StandinAnswer answer = Send(dwCode, body, true);
    // After kWait nothing changes here, so the same claim can be sent again. The claimed tile is
    // not added to the hand, since it goes into the meld.
    if (answer.dwStatus == kSuccess) {
        for (int32_t nFace : handFaces)
            m_hand.erase(std::find(m_hand.begin(), m_hand.end(), nFace));
        if (dwCode == kGangOnDiscard)
            m_hand.insert(m_hand.begin(), W::Get(answer.data, 1));
        m_nClaimFlags = 0;
        m_bDiscardDue = true;
    }
    return answer;
}

StandinAnswer CStandinClientDriver::Hu(int32_t nKind)
{
    auto body = Body(12);
    // Kind 2 is the self-drawn win: it names the own chair and the front tile, so the hand must
    // not be empty. Other kinds name the tile last offered and its chair.
    W::Set(body, 4, nKind == 2 ? m_nChair : m_nClaimFrom);
    W::Set(body, 5, nKind == 2 ? m_hand.front() : m_nClaimFace);
    W::Set(body, 6, nKind);
    return Send(kHu, body, true);
}

StandinAnswer CStandinClientDriver::OwnGang(uint32_t dwCode, int32_t nFace)
{
    auto body = Body(16);
    W::Set(body, 4, m_nChair);
    W::Set(body, 5, nFace);
    if (dwCode == kGangAnnounce)
        W::Set(body, 9, 2);
    StandinAnswer answer = Send(dwCode, body, true);
    // Announcing leaves the hand as it is; the tiles go with the second request. Removing by index
    // serves both forms: four tiles for a concealed gang, the one still in the hand for an added
    // gang.
    if (answer.dwStatus == kSuccess && dwCode != kGangAnnounce) {
        const int32_t nIndex = StandinTiles::IndexOf(nFace);
        std::erase_if(m_hand, [&](int32_t f) { return StandinTiles::IndexOf(f) == nIndex; });
        m_hand.insert(m_hand.begin(), W::Get(answer.data, 1));
    }
    return answer;
}

StandinAnswer CStandinClientDriver::Flower(int32_t nFace)
{
    auto body = Body(11);
    W::Set(body, 4, nFace);
    StandinAnswer answer = Send(kFlower, body, true);
    if (answer.dwStatus == kSuccess) {
        auto it = std::find(m_hand.begin(), m_hand.end(), nFace);
        const int32_t nReplacement = W::Get(answer.data, 1);
        // The replacement takes the flower's own slot. A missing word reads as -1, the same as no
        // replacement.
        if (nReplacement >= 0)
            *it = nReplacement;
        else
            m_hand.erase(it);
    }
    return answer;
}

void CStandinClientDriver::Deliver(CStandinGame &game, std::span<CStandinClientDriver *const> drivers)
{
    // The outbox is taken whole, so a push whose client has no driver in the list reaches nobody.
    for (const StandinPush &push : game.TakePushes())
        for (CStandinClientDriver *pDriver : drivers)
            if (pDriver->m_nClient == push.nClient)
                pDriver->Receive(push);
}

std::vector<StandinPush> CStandinClientDriver::PushesOf(uint32_t dwCode) const
{
    std::vector<StandinPush> found;
    for (const StandinPush &push : m_pushes)
        if (push.dwCode == dwCode)
            found.push_back(push);
    return found;
}

void CStandinClientDriver::Receive(const StandinPush &push)
{
    m_pushes.push_back(push);
    if (m_bLookOn)
        return;
    const auto &body = push.body;
    switch (push.dwCode) {
    case kHandStart: {
        m_hand.clear();
        // The list ends at the first -1 or after 32 tiles.
        for (size_t n = 0; n < 32 && W::Get(body, 53 + n) >= 0; ++n)
            m_hand.push_back(W::Get(body, 53 + n));
        m_bDiscardDue = W::Get(body, 11) == m_nChair;
        m_bDrawDue = false;
        m_nClaimFlags = 0;
        break;
    }
    case kDiscarded: {
        const int32_t nFrom = W::Get(body, 1);
        if (nFrom == m_nChair)
            break;
        m_nClaimFlags = W::Get(body, 6 + size_t(m_nChair));
        m_nClaimFrom = nFrom;
        m_nClaimFace = W::Get(body, 21);
        // The next chair's draw is noted while others may still claim. Step waits for the Draw
        // phase, and a finished peng, chi or gang cancels it.
        m_bDrawDue = CStandinGame::NextChair(nFrom) == m_nChair;
        break;
    }
    case kGangAnnounced:
        // An announced gang that can be robbed is offered through the same claim fields as a
        // discard.
        if (W::Get(body, 3) == 2 && (W::Get(body, 4 + size_t(m_nChair)) & StandinClaim::kHu)) {
            m_nClaimFlags = W::Get(body, 4 + size_t(m_nChair));
            m_nClaimFrom = W::Get(body, 1);
            m_nClaimFace = W::Get(body, 2);
        }
        break;
    case kPengDone:
    case kChiDone:
    case kGangDone:
        m_bDrawDue = false;
        m_nClaimFlags = 0;
        break;
    case kHandEnd:
        ++m_nHandsEnded;
        m_bReadyDue = true;
        m_bDrawDue = m_bDiscardDue = false;
        m_nClaimFlags = 0;
        break;
    default:
        break;
    }
}

bool CStandinClientDriver::Step()
{
    // The order is by rank: a settlement first, then hu, peng, any other offer, and the own turn
    // last. Offers of chi or gang alone are passed.
    if (m_bReadyDue) {
        m_bReadyDue = false;
        Ready();
        return true;
    }
    if (m_nClaimFlags & StandinClaim::kHu) {
        const bool bRob = m_game.GetPhase() == StandinPhase::Rob;
        StandinAnswer answer = Hu(bRob ? 4 : 1);
        // While the table says wait the flags stay, so the next step asks again; any other answer
        // ends the offer.
        if (answer.dwStatus != kWait)
            m_nClaimFlags = 0;
        return true;
    }
    if (m_nClaimFlags & StandinClaim::kPeng) {
        auto faces = StandinTiles::FacesOfIndex(m_hand, StandinTiles::IndexOf(m_nClaimFace), 2);
        auto announce = Body(16);
        Send(kPengAnnounce, announce, false);
        StandinAnswer answer = Claim(kPeng, faces);
        if (answer.dwStatus != kWait && answer.dwStatus != kSuccess)
            m_nClaimFlags = 0;
        return true;
    }
    if (m_nClaimFlags != 0) {
        Pass();
        return true;
    }
    if (m_bDrawDue && m_game.GetPhase() == StandinPhase::Draw && m_game.GetTurnChair() == m_nChair) {
        StandinAnswer answer = Draw();
        if (answer.dwStatus == kNoTile)
            m_bDrawDue = false;
        return true;
    }
    if (m_bDiscardDue && m_game.GetPhase() == StandinPhase::Turn && m_game.GetTurnChair() == m_nChair) {
        // A peng can also leave four sets and a pair, so the shape is not enough: the seat must
        // hold a drawn tile.
        if (StandinTiles::IsWinningHand(m_hand, int32_t(m_game.GetSeat(m_nChair).melds.size())) &&
            m_game.GetSeat(m_nChair).bHoldsDrawn) {
            Hu(2);
            return true;
        }
        Discard(StandinTiles::LoneliestFace(m_hand));
        return true;
    }
    return false;
}
