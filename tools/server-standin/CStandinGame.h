#pragma once
// The stand-in's table: one hand after another for the connected clients
// and the scripted seats, on the table description's seed. Requests come in
// through OnRequest with the client that sent them; pushes collect in an
// outbox that the caller drains after sending the reply, so that a reply
// always goes out before what its request set off. Tick runs what has come
// due on the clock: the scripted seats' moves, the end of a claim window,
// the deal's wait.
//
// Chairs are the server's 0-3; turn order runs from chair c to (c+3) mod 4.
// Not thread-safe: the owner serialises every call.
#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <span>
#include <vector>

#include "mahjong/rules/CMainGameRule.h"
#include "platform/TickClock.h"
#include "tools/server-standin/StandinPlayerStart.h"
#include "tools/server-standin/StandinTableDesc.h"

namespace StandinCode {
enum : uint32_t {
    kSuccess = 10,
    kEnter = 200110,
    kEntered = 200500,
    kVersion = 201001,
    kKeepAlive = 201020,
    kLeave = 201120,
    kCloseAsk = 201130,
    kNetworkCheck = 201140,
    kReady = 201160,
    kChat = 201210,
    kChatNoEcho = 201211,
    kLookOnRefused = 210010,
    kSeatRefused = 210020,
    kHandRunning = 210030,
    kWait = 210050,
    kPlayerLeft = 211010,
    kHandStart = 211040,
    kHandEnd = 211080,
    kSeeCards = 221050,
    kLookOnAnswer = 221052,
    kDiscard = 221080,
    kLookOnPermission = 221160,
    kDiscarded = 221170,
    kHandTiles = 221200,
    kDraw = 229000,
    kPass = 229005,
    kPengAnnounce = 229010,
    kGangAnnounce = 229015,
    kChiAnnounce = 229020,
    kPeng = 229025,
    kChi = 229030,
    kGangOnDiscard = 229045,
    kConcealedGang = 229047,
    kAddedGang = 229049,
    kFlower = 229060,
    kHu = 229080,
    kNoTile = 229101,
    kDrawn = 229160,
    kServerTimeout = 229165,
    kPengAnnounced = 229170,
    kChiAnnounced = 229175,
    kGangAnnounced = 229180,
    kPengDone = 229185,
    kChiDone = 229190,
    kGangDone = 229195,
    kConcealedGangDone = 229197,
    kAddedGangDone = 229199,
    kFlowerDone = 229210,
    kDiscardRefused = 229450,
    kRefused = 229451,
    kConnection = 229500,
    kExitRequest = 400006,
    kExitAnswer = 400007,
};
}  // namespace StandinCode

// Claim flags of 221170 and 229180.
namespace StandinClaim {
constexpr int32_t kPeng = 0x01;
constexpr int32_t kGang = 0x02;
constexpr int32_t kChi = 0x04;
constexpr int32_t kHu = 0x08;
constexpr int32_t kPass = 0x20;
}  // namespace StandinClaim

struct StandinPush {
    int nClient = 0;
    uint32_t dwCode = 0;
    std::vector<uint8_t> body;
};

struct StandinAnswer {
    bool bReply = false;
    uint32_t dwStatus = StandinCode::kSuccess;
    std::vector<uint8_t> data;
};

enum class StandinPhase {
    WaitingReady,  // before the first hand and after a settlement
    Dealing,       // the deal's animation time
    Turn,          // the turn chair holds a tile too many and must let one go
    Draw,          // the turn chair must draw
    Claim,         // others may claim the last discard
    Rob,           // others may rob an added gang with hu
};

enum class StandinMeldKind { Peng, Chi, ExposedGang, ConcealedGang, AddedGang };

struct StandinMeld {
    StandinMeldKind eKind = StandinMeldKind::Peng;
    std::vector<int32_t> handFaces;  // the faces that came from the hand
    int32_t nClaimed = -1;           // the claimed face (-1 for a concealed gang)
    int32_t nAdded = -1;             // the face an added gang put on the peng
    int32_t nFrom = -1;              // the discarder's chair
};

struct StandinSeat {
    std::vector<int32_t> hand;  // concealed; the drawn tile, when held, is hand[0]
    bool bHoldsDrawn = false;
    std::vector<StandinMeld> melds;
    std::vector<int32_t> discards;
    std::vector<int32_t> flowers;
    bool bReady = false;
    bool bOffline = false;
    bool bSilent = false;  // a scripted seat that stops moving
    // What the settlements paid: each stays within the signed word that
    // carries it, however large the stakes.
    int32_t nScore = 0;
    int32_t nSilver = StandinPlayerStart::kSilver;
};

// What the last settlement said.
struct StandinHandResult {
    int32_t nHand = 0;
    int32_t nWinner = -1;  // -1: a drawn hand
    int32_t nDiscarder = -1;  // -1: self-drawn
    int32_t nWinningFace = -1;
    bool bRobbing = false;  // the winning face came off the discarder's added gang
    std::array<int32_t, 4> nScoreChange{};
    std::vector<uint8_t> body;
};

// A deal set by a scenario: the hands (the banker's first face is its drawn
// tile) and the next front and tail draws; the seed fills everything else.
struct StandinDealPlan {
    std::array<std::vector<int32_t>, 4> hands;
    std::vector<int32_t> frontDraws;
    std::vector<int32_t> tailDraws;
    int32_t nBreak = -1;  // -1: from the dice
    // Tiles the wall still gives after the deal, front and tail together;
    // -1: all it holds. A short wall runs a hand out in a few draws.
    int32_t nDrawsLeft = -1;
    // When the wall is out, the chair due to draw asks for its tile and is
    // told there is none, rather than the table ending the hand first.
    bool bAskEmptyWall = false;
};

class CStandinGame {
public:
    CStandinGame(const StandinTableDesc &desc, const platform::IClock &clock);

    StandinAnswer OnRequest(int nClient, uint32_t dwCode, bool bReplyWanted, std::span<const uint8_t> body);
    // The connection of that client is gone; its seat stays.
    void OnClientGone(int nClient);
    void Tick();
    std::vector<StandinPush> TakePushes();

    // Scenario controls.
    void SetSeatOffline(int32_t nChair, bool bOffline);
    void SetSeatSilent(int32_t nChair, bool bSilent);
    void SetNextDeal(StandinDealPlan plan);
    // The next time Tick has work to do (0: none pending).
    uint32_t GetNextDue() const;

    // State, for the tests and the bench.
    const StandinTableDesc &GetDesc() const { return m_desc; }
    const StandinSeat &GetSeat(int32_t nChair) const { return m_seats[size_t(nChair & 3)]; }
    StandinPhase GetPhase() const { return m_ePhase; }
    int32_t GetTurnChair() const { return m_nTurn; }
    int32_t GetBanker() const { return m_nBanker; }
    int32_t GetHandNumber() const { return m_nHand; }
    bool IsHandRunning() const { return m_ePhase != StandinPhase::WaitingReady; }
    int32_t GetWallLeft() const { return m_nWallEnd - m_nTaken; }
    const std::array<int32_t, 4> &GetClaimFlags() const { return m_claimFlags; }
    int32_t GetLastDiscard() const { return m_nDiscardFace; }
    const StandinHandResult &GetLastResult() const { return m_result; }
    // How long after a window closed by nClaimCloseMs the client's draw
    // came, on the table's clock; -1 until it has come. Taking it clears it.
    int32_t TakeDrawAfterClose();
    // How many seats' changes the settlements since the last call cut so
    // that the balance shown stays within 32 bits.
    int32_t TakeClampedPayments();
    // The 1249-word snapshot as that client would get it.
    CMainGameRule::TableSnapshot MakeSnapshot(int nClient) const;

    static constexpr int32_t StandinWallTiles() { return 136; }
    static int32_t NextChair(int32_t nChair) { return (nChair + 3) % 4; }

private:
    struct Client {
        uint32_t dwUserId = 0;
        int32_t nChair = -1;
        bool bLookOn = false;
        int32_t nSeesChair = -1;  // an onlooker's permitted chair
        bool bConnected = true;
    };
    enum class ClaimKind { None, Pass, Chi, Peng, Gang, Hu };
    struct Claim {
        ClaimKind eKind = ClaimKind::None;
        std::vector<int32_t> handFaces;
    };

    // Requests, by group.
    StandinAnswer OnEnter(int nClient, std::span<const uint8_t> body);
    StandinAnswer OnTableRequest(int nClient, const Client &client, uint32_t dwCode, std::span<const uint8_t> body);
    StandinAnswer OnMoveRequest(int nClient, const Client &client, uint32_t dwCode, bool bReplyWanted,
                                std::span<const uint8_t> body);
    StandinAnswer OnClaimRequest(const Client &client, uint32_t dwCode, std::span<const uint8_t> body);
    StandinAnswer OnOwnTurnRequest(const Client &client, uint32_t dwCode, std::span<const uint8_t> body);
    StandinAnswer OnTakeOver(const Client &client, uint32_t dwCode, std::span<const uint8_t> body);
    void OnLookOn(int nClient, const Client &client, uint32_t dwCode, std::span<const uint8_t> body);
    void OnReady(int32_t nChair);

    // The hand.
    void StartHand();
    void Deal(const StandinDealPlan &plan);
    uint32_t DealWait() const;
    void ReplaceDealtFlowers();
    int32_t TakeFront(int32_t &nWallIndex);
    int32_t TakeTail(int32_t &nWallIndex);
    bool DrawFor(int32_t nChair, std::vector<uint8_t> *pReply);
    // 0x08 when the chair's hand, its new tile included, wins self-drawn.
    int32_t SelfDrawnFlags(int32_t nChair) const;
    std::vector<uint8_t> ReplacementReply(int32_t nChair, int32_t nReplacement, int32_t nWallIndex) const;
    void Discard(int32_t nChair, int32_t nFace);
    bool ReplaceFlower(int32_t nChair, int32_t nFace, std::vector<uint8_t> *pReply);
    bool ConcealedGang(int32_t nChair, int32_t nIndex, std::vector<uint8_t> *pReply);
    void DeclareAddedGang(int32_t nChair, int32_t nFace);
    bool AddedGang(int32_t nChair, std::vector<uint8_t> *pReply);
    void Hu(int32_t nChair, int32_t nFrom, int32_t nFace, bool bRobbing);
    void EndDrawn();
    void StartTurn(int32_t nChair, uint32_t dwDelay);
    void StartDraw(int32_t nChair);
    void OpenClaimWindow();
    // A draw of the client's into the window: its end is set from it.
    void CloseClaimWindowAfterDraw(int32_t nChair);

    // Claims on a discard (and robs of an added gang).
    int32_t ClaimFlagsFor(int32_t nChair, int32_t nFrom, int32_t nFace, bool bRob) const;
    bool BuildClaim(int32_t nChair, std::span<const uint8_t> body, Claim &claim) const;
    bool IsClaimDone(int32_t nChair, ClaimKind eKind) const;
    void SetClaim(int32_t nChair, Claim claim);
    void ResolveClaims();
    void ExecuteClaim(int32_t nChair, const Claim &claim);
    static int32_t ClaimRank(ClaimKind eKind);
    static int32_t FlagRank(int32_t nFlags);
    ClaimKind ClaimOf(uint32_t dwCode) const;

    // Scripted seats.
    bool IsScripted(int32_t nChair) const;
    bool IsTakenOver(int32_t nChair) const;
    void RunScriptedTurn(int32_t nChair);
    void RunScriptedClaims();
    void RunScriptedReady();

    // Bodies and where they go.
    std::vector<uint8_t> HandStartBody(int nClient) const;
    // The settlement of a hand (nWinner -1: drawn), sent and paid.
    void EndHand(int32_t nWinner, int32_t nFrom, int32_t nFace, bool bSelfDrawn, bool bRobbing);
    // The settlement's body but for the balances; scoreChange gets the
    // points of the hand and of the gangs.
    std::vector<uint8_t> HandEndBody(int32_t nWinner, int32_t nFrom, int32_t nFace, bool bSelfDrawn,
                                     bool bRobbing, std::array<int32_t, 4> &scoreChange) const;
    std::vector<uint8_t> HandTilesBody(int32_t nChair) const;
    // Points of the gangs by the stand-in's rule: each chair's net per gang
    // kind into its record, and into the hand's score changes.
    void PutGangPayments(std::vector<uint8_t> &body, std::array<int32_t, 4> &scoreChange) const;
    // Words 40/48 (score and silver before the hand) and 72/80 (what the
    // hand pays, the silver at the silver stake), paid to the seats. A change
    // that would carry a balance past a word is cut to the word's bound and
    // counted for the log.
    void PutBalances(std::vector<uint8_t> &body, const std::array<int32_t, 4> &scoreChange);
    // nChange held so that it and nBalance + nChange each fit a signed word.
    static int32_t ClampToWord(int64_t nBalance, int64_t nChange);
    bool CanSee(int nClient, int32_t nChair) const;
    int32_t FaceFor(int nClient, int32_t nChair, int32_t nFace) const;
    void PushTo(int nClient, uint32_t dwCode, std::vector<uint8_t> body);
    // To every connected client but nExcept (-1: all); fnBody may shape the
    // body per client.
    void PushAll(uint32_t dwCode, const std::vector<uint8_t> &body, int nExcept = -1);
    template <class F>
    void PushEach(uint32_t dwCode, F fnBody, int nExcept = -1);
    // Clients whose own chair is nChair (the players, not onlookers).
    int ClientOfChair(int32_t nChair) const;
    std::vector<uint8_t> Head(int32_t nChair) const;
    std::vector<uint8_t> ConnectionBody(int32_t nChair, int32_t nState) const;
    uint32_t Now() const { return m_clock.GetTickCount(); }

    StandinTableDesc m_desc;
    const platform::IClock &m_clock;
    std::mt19937 m_random;
    std::map<int, Client> m_clients;
    std::array<StandinSeat, 4> m_seats;
    std::vector<StandinPush> m_outbox;

    StandinPhase m_ePhase = StandinPhase::WaitingReady;
    int32_t m_nHand = 0;
    int32_t m_nBanker = 0;
    int32_t m_nTurn = 0;
    uint32_t m_dwDue = 0;      // next scripted move or phase end; 0 none
    uint32_t m_dwReadyDue = 0;  // scripted seats get ready
    std::array<int32_t, 4> m_dice{};
    int32_t m_nBreak = 0;
    std::array<int32_t, 136> m_wall{};
    std::array<bool, 136> m_taken{};
    int32_t m_nTaken = 0;
    int32_t m_nWallEnd = 136;  // places the hand may take, the deal included
    bool m_bAskEmptyWall = false;
    int32_t m_nFrontTaken = 0;
    int32_t m_nTailTaken = 0;
    int32_t m_nTailStep = 0;
    int32_t m_nDealTailTaken = 0;
    bool m_bAfterGang = false;  // the turn chair's drawn tile replaced a gang
    bool m_bHasPlan = false;
    StandinDealPlan m_plan;

    // The claim window.
    int32_t m_nDiscarder = -1;
    int32_t m_nDiscardFace = -1;
    int32_t m_nGangFace = -1;  // the added gang's face, in a rob window
    uint32_t m_dwClaimEnd = 0;
    // The window waits for the client's draw to set its end (nClaimCloseMs).
    bool m_bCloseAfterClientDraw = false;
    uint32_t m_dwClosedAfterDraw = 0;  // that window's end; 0 when none is due
    int32_t m_nDrawAfterCloseMs = -1;
    int32_t m_nClampedPayments = 0;
    std::array<int32_t, 4> m_claimFlags{};
    std::array<Claim, 4> m_claims{};
    // The last claim made, so a retried request learns it went through.
    int32_t m_nLastClaimChair = -1;
    ClaimKind m_eLastClaim = ClaimKind::None;
    int32_t m_nClaimSerial = 0;
    int32_t m_nLastClaimSerial = -1;
    std::vector<uint8_t> m_lastGangReply;

    StandinHandResult m_result;
};

template <class F>
void CStandinGame::PushEach(uint32_t dwCode, F fnBody, int nExcept)
{
    for (const auto &[nClient, client] : m_clients)
        if (nClient != nExcept)
            PushTo(nClient, dwCode, fnBody(nClient));
}
