/*
 * Plays the server's part at a table of four seats, some held by clients and the rest scripted.
 * OnRequest passes a request on by its code to the enter, table or move methods and returns the
 * answer directly; what clients must learn besides is queued in m_outbox until TakePushes collects
 * it. m_clients ties a connection to a chair, as its player or as an onlooker, while m_seats holds
 * the state of the chairs themselves and outlives a connection. None of these methods takes a
 * lock, so calls have to come one at a time.
 */
#include "tools/server-standin/CStandinGame.h"

#include <algorithm>
#include <utility>

#include "tools/server-standin/StandinTiles.h"
#include "tools/server-standin/StandinWords.h"

using namespace StandinCode;
namespace W = StandinWords;

namespace {

// Enter body: chair at word 5, look-on flag at byte 56.
constexpr size_t kEnterBytes = 108;
constexpr size_t kEnterChairWord = 5;
// Words have 4 bytes, so word 14 is byte 56, and the 108 bytes of the body make 27 words.
constexpr size_t kEnterLookOnWord = 14;
// The version reply: the client's pair in the first two of seven words.
constexpr int32_t kVersionHigh = 17;
constexpr int32_t kVersionLow = 0;

// These codes are served for players and onlookers, with or without a running hand; all others end
// in OnMoveRequest, which is stricter. Codes listed here without a case in OnTableRequest get a
// plain success.
bool IsTableCode(uint32_t dwCode)
{
    switch (dwCode) {
    case kKeepAlive:
    case kReady:
    case kCloseAsk:
    case kNetworkCheck:
    case kLeave:
    case kChat:
    case kChatNoEcho:
    case kConnection:
    case kExitRequest:
    case kExitAnswer:
    case 201200:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The mask keeps the banker within chairs 0 to 3; a first banker of 5 becomes 1.
CStandinGame::CStandinGame(const StandinTableDesc &desc, const platform::IClock &clock)
    : m_desc(desc), m_clock(clock), m_random(desc.dwSeed), m_nBanker(desc.nFirstBanker & 3)
{
}

std::vector<StandinPush> CStandinGame::TakePushes()
{
    // Hands over the queue and leaves it empty, so each push is delivered once, in the order it
    // was queued.
    return std::exchange(m_outbox, {});
}

StandinAnswer CStandinGame::OnRequest(int nClient, uint32_t dwCode, bool bReplyWanted, std::span<const uint8_t> body)
{
    StandinAnswer answer;
    answer.bReply = true;
    auto it = m_clients.find(nClient);
    if (dwCode == kVersion) {
        answer.data = W::Make(7, {kVersionHigh, kVersionLow});
    } else if (dwCode == kEnter) {
        answer = OnEnter(nClient, body);
    } else if (it == m_clients.end()) {
        // Nothing but the version and the enter before a client is seated.
        answer.dwStatus = kRefused;
    } else if (IsTableCode(dwCode)) {
        answer = OnTableRequest(nClient, it->second, dwCode, body);
    } else {
        answer = OnMoveRequest(nClient, it->second, dwCode, bReplyWanted, body);
    }
    // A reply the client does not wait for would break its channel.
    if (!bReplyWanted)
        answer.bReply = false;
    return answer;
}

StandinAnswer CStandinGame::OnEnter(int nClient, std::span<const uint8_t> body)
{
    StandinAnswer answer{true, kEntered, {}};
    // Asks for all 27 words before any is read, so a short body is refused without touching the
    // table.
    if (!W::Has(body, kEnterBytes / 4)) {
        answer.dwStatus = kSeatRefused;
        return answer;
    }
    Client client;
    client.dwUserId = uint32_t(W::Get(body, 0));
    client.nChair = W::Get(body, kEnterChairWord);
    client.bLookOn = W::Get(body, kEnterLookOnWord) != 0;
    // Has to come before the chair is used as an index into the seats below.
    if (client.nChair < 0 || client.nChair > 3) {
        answer.dwStatus = client.bLookOn ? kLookOnRefused : kSeatRefused;
        return answer;
    }
    if (client.bLookOn && !m_desc.bAllowLookOn) {
        answer.dwStatus = kLookOnRefused;
        return answer;
    }
    // The client's chair takes whoever the hall sent there; the scripted
    // seats are taken.
    if (!client.bLookOn && client.nChair != m_desc.nClientChair) {
        answer.dwStatus = kSeatRefused;
        return answer;
    }
    // From here on Head names this user for the chair, in place of the id from the table
    // description.
    if (!client.bLookOn)
        m_desc.seats[size_t(client.nChair)].nUserId = int32_t(client.dwUserId);
    if (!client.bLookOn) {
        // A re-entry replaces the connection that held the seat.
        for (auto &[nOther, other] : m_clients)
            if (!other.bLookOn && other.nChair == client.nChair)
                other.bConnected = false;
        std::erase_if(m_clients, [](const auto &entry) { return !entry.second.bConnected; });
    }
    // Stored before the snapshot is made for this client, because CanSee finds a client only
    // through m_clients.
    m_clients[nClient] = client;
    if (IsHandRunning()) {
        CMainGameRule::TableSnapshot snapshot = MakeSnapshot(nClient);
        const auto *p = reinterpret_cast<const uint8_t *>(&snapshot);
        answer.data.assign(p, p + sizeof(snapshot));
        // An onlooker gets no hand here; he first has to be granted a chair through OnLookOn.
        if (!client.bLookOn)
            PushTo(nClient, kHandTiles, HandTilesBody(client.nChair));
    } else if (m_dwReadyDue == 0) {
        // A due time of 0 means none is set, so only the first entry sets it. With a think time of
        // 500 and an entry at 1000 it is 1500, and a second client at 1200 does not move it.
        m_dwReadyDue = Now() + m_desc.dwThinkMs;
    }
    return answer;
}

StandinAnswer CStandinGame::OnTableRequest(int nClient, const Client &client, uint32_t dwCode,
                                           std::span<const uint8_t> body)
{
    StandinAnswer answer{true, kSuccess, {}};
    switch (dwCode) {
    case kReady:
        // A ready mark from an onlooker or in another phase changes nothing, yet is answered with
        // success.
        if (!client.bLookOn && m_ePhase == StandinPhase::WaitingReady)
            OnReady(client.nChair);
        break;
    case kCloseAsk:
        // A player cannot close in the middle of a hand, an onlooker can at any time.
        if (IsHandRunning() && !client.bLookOn)
            answer.dwStatus = kHandRunning;
        break;
    case kNetworkCheck: {
        // Gives a client the whole table afresh, as on entering a running hand, so it can catch up
        // after missed pushes.
        CMainGameRule::TableSnapshot snapshot = MakeSnapshot(nClient);
        const auto *p = reinterpret_cast<const uint8_t *>(&snapshot);
        answer.data.assign(p, p + sizeof(snapshot));
        if (!client.bLookOn && IsHandRunning())
            PushTo(nClient, kHandTiles, HandTilesBody(client.nChair));
        break;
    }
    case kLeave: {
        auto leave = W::Make(8, {int32_t(client.dwUserId), client.nChair});
        W::Set(leave, 7, m_desc.nTableNo);
        PushAll(kPlayerLeft, leave, nClient);
        const Client leaving = client;  // the erase ends the reference
        // Erased before SetSeatOffline, whose push to all clients then no longer addresses the one
        // leaving.
        m_clients.erase(nClient);
        // A player who leaves a running hand leaves his seat to be taken over.
        if (!leaving.bLookOn && IsHandRunning())
            SetSeatOffline(leaving.nChair, true);
        break;
    }
    case kChat:
    case kChatNoEcho:
        // A shorter line is dropped without an error. The sender's id is written over word 0, so a
        // client cannot speak under another's name. For kChatNoEcho the exception is -1, which
        // names no client, so the sender gets the line as well.
        if (W::Has(body, 13)) {
            std::vector<uint8_t> line(body.begin(), body.end());
            W::Set(line, 0, int32_t(client.dwUserId));
            // The client writes its own line of a 201210 itself.
            PushAll(kChat, line, dwCode == kChat ? nClient : -1);
        }
        break;
    case kConnection:
        // Back after a restore: the others learn the seat is there again.
        if (!client.bLookOn && W::Get(body, 4) == 1) {
            m_seats[size_t(client.nChair)].bOffline = false;
            PushAll(kConnection, ConnectionBody(client.nChair, 1), nClient);
        }
        break;
    case kExitRequest:
    case kExitAnswer:
        PushAll(dwCode, std::vector<uint8_t>(body.begin(), body.end()), nClient);
        break;
    default:
        break;
    }
    return answer;
}

StandinAnswer CStandinGame::OnMoveRequest(int nClient, const Client &client, uint32_t dwCode, bool bReplyWanted,
                                          std::span<const uint8_t> body)
{
    StandinAnswer refused{true, kRefused, {}};
    // Handled before the check for a running hand, so looking on can be asked for and granted
    // between hands too.
    if (dwCode == kSeeCards || dwCode == kLookOnAnswer) {
        OnLookOn(nClient, client, dwCode, body);
        return {true, kSuccess, {}};
    }
    // Onlookers never move.
    if (client.bLookOn || !IsHandRunning())
        return refused;
    // Some codes serve two purposes, told apart by a word of the body or by whether a reply is
    // wanted. A kHu with 2 in word 6 is a move in the player's own turn, with any other value a
    // claim; a kDraw without a wanted reply is a take-over. Codes not listed succeed without
    // effect.
    switch (dwCode) {
    case kDraw:
        return bReplyWanted ? OnOwnTurnRequest(client, dwCode, body) : OnTakeOver(client, dwCode, body);
    case kDiscard:
        return W::Get(body, 4) == 1 ? OnTakeOver(client, dwCode, body) : OnOwnTurnRequest(client, dwCode, body);
    case kGangAnnounce:
        return W::Get(body, 9) == 2 ? OnOwnTurnRequest(client, dwCode, body) : OnClaimRequest(client, dwCode, body);
    case kHu:
        return W::Get(body, 6) == 2 ? OnOwnTurnRequest(client, dwCode, body) : OnClaimRequest(client, dwCode, body);
    case kConcealedGang:
    case kAddedGang:
    case kFlower:
        return OnOwnTurnRequest(client, dwCode, body);
    case kPass:
    case kPengAnnounce:
    case kChiAnnounce:
    case kPeng:
    case kChi:
    case kGangOnDiscard:
        return OnClaimRequest(client, dwCode, body);
    default:
        return {true, kSuccess, {}};
    }
}

void CStandinGame::OnLookOn(int nClient, const Client &client, uint32_t dwCode, std::span<const uint8_t> body)
{
    // An answer is read up to word 5, hence six words.
    if (!W::Has(body, 6) && dwCode == kLookOnAnswer)
        return;
    if (dwCode == kSeeCards) {
        const int32_t nChair = W::Get(body, 3);
        if (!client.bLookOn || nChair < 0 || nChair > 3)
            return;
        // A chair with a connected player is not opened here: the request goes on to him with the
        // onlooker's id in word 0, and nothing is granted until his kLookOnAnswer comes back with
        // that id in word 4.
        const int nPlayer = ClientOfChair(nChair);
        if (nPlayer >= 0) {
            std::vector<uint8_t> ask(body.begin(), body.end());
            W::Set(ask, 0, int32_t(client.dwUserId));
            PushTo(nPlayer, kSeeCards, ask);
            return;
        }
        // A scripted seat lets everyone look.
        m_clients[nClient].nSeesChair = nChair;
        // Words 4 and 5 hold the onlooker's id and the consent, the same places a player's own
        // answer has them.
        auto grant = Head(nChair);
        W::Set(grant, 4, int32_t(client.dwUserId));
        W::Set(grant, 5, 1);
        PushTo(nClient, kLookOnPermission, grant);
        PushTo(nClient, kHandTiles, HandTilesBody(nChair));
        return;
    }
    if (client.bLookOn)
        return;
    const uint32_t dwLooker = uint32_t(W::Get(body, 4));
    const bool bAllow = W::Get(body, 5) != 0;
    for (auto &[nLooker, looker] : m_clients) {
        if (!looker.bLookOn || looker.dwUserId != dwLooker)
            continue;
        // A player withdraws only what he granted.
        if (!bAllow && looker.nSeesChair != client.nChair)
            continue;
        // An onlooker sees one chair at a time, so a new grant replaces the old one; -1 stands for
        // none.
        looker.nSeesChair = bAllow ? client.nChair : -1;
        auto answer = std::vector<uint8_t>(body.begin(), body.end());
        // The chair is taken from the sender's seat and not from his body, so a player can open
        // only his own hand.
        W::Set(answer, 3, client.nChair);
        PushTo(nLooker, kLookOnPermission, answer);
        if (bAllow && IsHandRunning())
            PushTo(nLooker, kHandTiles, HandTilesBody(client.nChair));
    }
}

void CStandinGame::OnReady(int32_t nChair)
{
    StandinSeat &seat = m_seats[size_t(nChair)];
    // A repeated mark stops here, so it is neither announced again nor able to start a second
    // hand.
    if (seat.bReady)
        return;
    seat.bReady = true;
    auto ready = Head(nChair);
    // Head gives four words, 16 bytes; the rest up to 32 is filled with zeros.
    ready.resize(32, 0);
    // The player shows his own ready mark: no echo to him.
    PushAll(kReady, ready, ClientOfChair(nChair));
    if (std::all_of(m_seats.begin(), m_seats.end(), [](const StandinSeat &s) { return s.bReady; }))
        StartHand();
}

void CStandinGame::OnClientGone(int nClient)
{
    auto it = m_clients.find(nClient);
    if (it == m_clients.end())
        return;
    // Copied because the erase destroys the entry. Erasing first also keeps the lost client out of
    // the push that tells the others.
    const Client client = it->second;
    m_clients.erase(it);
    if (!client.bLookOn) {
        m_seats[size_t(client.nChair)].bOffline = true;
        PushAll(kConnection, ConnectionBody(client.nChair, 2));
    }
}

void CStandinGame::SetSeatOffline(int32_t nChair, bool bOffline)
{
    StandinSeat &seat = m_seats[size_t(nChair & 3)];
    seat.bOffline = bOffline;
    PushAll(kConnection, ConnectionBody(nChair & 3, bOffline ? 2 : 1));
    // A round of claims may be waiting for this very seat, so the scripted claims are run at once
    // instead of leaving the hand to wait for a player who is gone.
    if (bOffline && (m_ePhase == StandinPhase::Claim || m_ePhase == StandinPhase::Rob))
        RunScriptedClaims();
}

void CStandinGame::SetSeatSilent(int32_t nChair, bool bSilent)
{
    // Unlike SetSeatOffline this tells no client.
    m_seats[size_t(nChair & 3)].bSilent = bSilent;
}

void CStandinGame::SetNextDeal(StandinDealPlan plan)
{
    m_plan = std::move(plan);
    m_bHasPlan = true;
}

// Returns -1 for a chair without a connected player, even if onlookers watch it. Passed on as the
// exception of PushAll, -1 leaves nobody out.
int CStandinGame::ClientOfChair(int32_t nChair) const
{
    for (const auto &[nClient, client] : m_clients)
        if (!client.bLookOn && client.nChair == nChair)
            return nClient;
    return -1;
}

// 229500: the seat's head and its state, 1 back, 2 gone.
std::vector<uint8_t> CStandinGame::ConnectionBody(int32_t nChair, int32_t nState) const
{
    auto body = Head(nChair);
    W::Set(body, 4, nState);
    return body;
}

std::vector<uint8_t> CStandinGame::Head(int32_t nChair) const
{
    // The mask protects only the seat lookup; the fourth word carries nChair as it was given.
    return W::Make(4, {m_desc.seats[size_t(nChair & 3)].nUserId, m_desc.nRoomId, m_desc.nTableNo, nChair});
}

bool CStandinGame::CanSee(int nClient, int32_t nChair) const
{
    auto it = m_clients.find(nClient);
    if (it == m_clients.end())
        return false;
    // A player sees his own chair only, an onlooker only the one granted to him.
    return it->second.bLookOn ? it->second.nSeesChair == nChair : it->second.nChair == nChair;
}

int32_t CStandinGame::FaceFor(int nClient, int32_t nChair, int32_t nFace) const
{
    // A negative face is passed on to everyone, so it never turns into a hidden tile. Face 12 on
    // chair 2 stays 12 for whoever may see that chair and becomes kHiddenFace for the rest.
    return nFace < 0 || CanSee(nClient, nChair) ? nFace : TileRules::kHiddenFace;
}

void CStandinGame::PushTo(int nClient, uint32_t dwCode, std::vector<uint8_t> body)
{
    m_outbox.push_back({nClient, dwCode, std::move(body)});
}

// Every receiver gets the same bytes, so the body must hold nothing that only some may see; faces
// that differ by viewer go through FaceFor and PushTo.
void CStandinGame::PushAll(uint32_t dwCode, const std::vector<uint8_t> &body, int nExcept)
{
    for (const auto &[nClient, client] : m_clients)
        if (nClient != nExcept)
            PushTo(nClient, dwCode, body);
}
