/*
 * Plays the table core through client drivers, with no socket between and a clock moved by hand,
 * and checks answers, push bodies and table state against each other. Some tests let seeded hands
 * run; others deal planned tiles and step to one exact claim, gang or settlement. Requests are
 * answered at once, while scripted seats act as the clock is advanced, and a driver sees a push
 * only after delivery. Bodies are checked by word position, and snapshots are also read back
 * through CMainGameRule. The client under test sits at chair 0.
 */
#include "tools/server-standin/tests/StandinTableFixture.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <functional>

namespace {

class StandinGameTest : public StandinTableFixture {
protected:
    // The others play on, the client passing each claim it is offered, until
    // the client's own draw is due.
    void PassUntilOwnDraw()
    {
        // At most 200 steps of 500 ms, so a table that gets stuck cannot hang the test. The loop
        // can therefore end without the client's turn, which is why callers look at IsHandRunning
        // before they draw.
        for (int n = 0; n < 200 && !(m_pGame->GetPhase() == StandinPhase::Draw && m_pGame->GetTurnChair() == 0);
             ++n) {
            if (m_pGame->GetPhase() == StandinPhase::Claim && m_pGame->GetClaimFlags()[0] != 0)
                m_pClient->Pass();
            Advance(500);
        }
    }
};

// The faces given, then 1 to 9 of the suit in the one copy.
std::vector<int32_t> WithRun(std::vector<int32_t> faces, int32_t nSuit, int32_t nCopy)
{
    // Nine tiles of one copy. Four more make a hand of 13, five the dealer's 14, and planned hands
    // that share a suit take different copies so that no face is dealt twice.
    for (int32_t v = 1; v <= 9; ++v)
        faces.push_back(Suited(nSuit, v, nCopy));
    return faces;
}

// The banker's hand of the robbing tests: his lone 4-characters goes first.
std::vector<int32_t> BankerWithLoneFourCharacters()
{
    // By LoneliestFace's scoring the 4-characters gets 0. The other tiles get at least 3: the ends
    // of the bamboo run and the 6 and 8 of dots have one neighbour and one tile two away, 2 + 1.
    std::vector<int32_t> banker = WithRun({Suited(0, 4, 0)}, 1, 1);
    banker.insert(banker.end(), {Suited(2, 6, 1), Suited(2, 7, 1), Suited(2, 8, 1), Suited(2, 7, 2)});
    return banker;
}

// Plays until nTarget hands have ended, checking the table after each move.
void PlayHands(StandinTableFixture &table, CStandinClientDriver &client, CStandinGame &game, int32_t nTarget,
               const std::function<void()> &advance, const std::function<void()> &check)
{
    // The clock moves only when the client has nothing to send. The step limit ends a run that
    // makes no progress, and the callers then fail on the number of hands ended.
    for (int nSteps = 0; nSteps < 20000 && client.GetHandsEnded() < nTarget; ++nSteps) {
        if (!client.Step())
            advance();
        check();
    }
    (void)table;
    (void)game;
}

TEST_F(StandinGameTest, EnterReadyAndDealGiveEachClientItsOwnHand)
{
    EnterAndDeal();
    auto &pushes = m_pClient->GetPushes();
    // Three scripted seats got ready; the client's own ready is not echoed.
    auto ready = m_pClient->PushesOf(kReady);
    ASSERT_EQ(ready.size(), 3u);
    for (const auto &push : ready) {
        EXPECT_EQ(push.body.size(), 32u);
        // Word 3 is the chair, so chair 0 here would be the client's own ready coming back.
        EXPECT_NE(W::Get(push.body, 3), 0);
    }
    ASSERT_EQ(pushes.back().dwCode, kHandStart);
    const auto &body = pushes.back().body;
    FakeRuleHost host;
    CMainGameRule rule(host);
    // The body is also given to CMainGameRule, so the layout is checked by a reader of it and not
    // by word numbers alone.
    ASSERT_TRUE(rule.SetTableState(body));
    const int32_t nBanker = W::Get(body, 11);
    EXPECT_EQ(nBanker, 0);
    EXPECT_EQ(W::Get(body, 8), 1);
    EXPECT_EQ(W::Get(body, 14), 0x101);
    // Dealing takes 4 * 13 + 1 = 53 tiles from the break in word 32, so the next draw, in word 38,
    // lies 53 places on, counted round the 136-tile wall.
    EXPECT_EQ(W::Get(body, 38), (W::Get(body, 32) + 53) % 136);
    for (size_t n = 23; n <= 26; ++n)
        EXPECT_TRUE(W::Get(body, n) >= 1 && W::Get(body, n) <= 6);
    for (int32_t nChair = 0; nChair < 4; ++nChair)
        EXPECT_EQ(rule.GetHandTileCount(nChair), nChair == nBanker ? 14 : 13);
    std::array<int32_t, 32> own{};
    EXPECT_EQ(rule.GetOwnHandTiles(own), 14);
    // Order matters as well as content: the tiles come as the seat holds them, and the slot after
    // the fourteenth reads -1.
    EXPECT_TRUE(std::equal(m_pGame->GetSeat(0).hand.begin(), m_pGame->GetSeat(0).hand.end(), own.begin()));
    EXPECT_EQ(own[14], -1);
    ExpectTilesConserved();
}

TEST_F(StandinGameTest, NeverRepliesToARequestThatWantedNone)
{
    EnterAndDeal();
    // The list mixes requests out of turn with others that would be answered if waited for;
    // wanting no reply has to silence both.
    for (uint32_t dwCode :
         std::vector<uint32_t>{kDraw, kDiscard, kPass, kPeng, kHu, kNetworkCheck, kCloseAsk, kVersion, kEnter, 229999u})
        EXPECT_FALSE(m_pClient->Send(dwCode, m_pClient->Body(27), false).bReply) << dwCode;
    // The same question does get its reply once it is waited for, so the silence above comes from
    // the flag.
    EXPECT_TRUE(m_pClient->Send(kCloseAsk, m_pClient->Body(8), true).bReply);
    EXPECT_EQ(m_pClient->Send(kCloseAsk, m_pClient->Body(8), true).dwStatus, kHandRunning);
}

TEST_F(StandinGameTest, ShortOrHostileBodiesAreRefusedWithoutHarm)
{
    EnterAndDeal();
    Advance(5000);
    // Seven bytes hold one whole word, -1, and no second one, so reads further on give their
    // default.
    const std::vector<uint8_t> shortBody(7, 0xff);
    auto hostile = m_pClient->Body(27);
    // The head in words 0-3 stays right, so a refusal has to come from the contents: even words
    // hold 400, past the last face, and odd ones -7.
    for (size_t n = 4; n < 27; ++n)
        W::Set(hostile, n, n % 2 == 0 ? 400 : -7);
    const auto hand = m_pGame->GetSeat(0).hand;
    for (uint32_t dwCode : std::vector<uint32_t>{kDraw, kDiscard, kPass, kPengAnnounce, kPeng, kChi, kGangAnnounce,
                                                 kGangOnDiscard, kConcealedGang, kAddedGang, kFlower, kHu, kSeeCards,
                                                 kLookOnAnswer, kConnection, kChat}) {
        for (const auto &body : {shortBody, hostile})
            m_pClient->Send(dwCode, body, true);
    }
    // The round above only has to do no harm. These six would move tiles or end the hand if
    // accepted, so their status is checked as well.
    for (uint32_t dwCode : std::vector<uint32_t>{kDraw, kDiscard, kConcealedGang, kAddedGang, kFlower, kHu})
        EXPECT_NE(m_pClient->Send(dwCode, hostile, true).dwStatus, kSuccess) << dwCode;
    EXPECT_EQ(m_pGame->GetSeat(0).hand, hand);
    EXPECT_EQ(m_pClient->Send(kEnter, shortBody, true).dwStatus, kSeatRefused);
    ExpectTilesConserved();
    EXPECT_EQ(m_pGame->GetSeat(0).hand.size(), 14u);
}

TEST_F(StandinGameTest, WholeSeededHandsRunToSettlementAndReplayTheSame)
{
    std::vector<std::vector<uint8_t>> firstRun;
    for (int nRun = 0; nRun < 2; ++nRun) {
        // Called by hand so that the second run starts from a new table too.
        SetUp();
        EnterAndDeal();
        PlayHands(*this, *m_pClient, *m_pGame, 3, [&] { Advance(500); }, [&] { ExpectTilesConserved(); });
        ASSERT_EQ(m_pClient->GetHandsEnded(), 3);
        std::vector<std::vector<uint8_t>> bodies;
        // Raw bodies, kept in the order they came, cover deal, moves and settlements in one
        // comparison.
        for (const auto &push : m_pClient->GetPushes())
            bodies.push_back(push.body);
        if (nRun == 0)
            firstRun = bodies;
        else
            EXPECT_EQ(bodies, firstRun) << "the same seed plays the same hands";
    }
    FakeRuleHost host;
    CMainGameRule rule(host);
    int nProductNotSum = 0;
    for (const auto &push : m_pClient->PushesOf(kHandEnd)) {
        // 1652 bytes are 413 words of settlement, followed by four records of 176 bytes, 44 words
        // each. The offsets below rest on this: the record of chair 2 starts at 413 + 2 * 44 =
        // 501.
        ASSERT_EQ(push.body.size(), 1652u + 4 * 176u);
        EXPECT_EQ(rule.SetHandResult(push.body), 4);
        const int32_t nWinner = W::Get(push.body, 170);
        // Word 170 is the winner's chair, negative when nobody won, and word 0 has to agree with
        // it.
        EXPECT_EQ(W::Get(push.body, 0), nWinner < 0 ? 2 : 0x2000000);
        int32_t nSum = 0;
        for (size_t n = 0; n < 4; ++n)
            nSum += W::Get(push.body, 72 + n);
        EXPECT_EQ(nSum, 0) << "what one wins the others pay";
        if (nWinner < 0)
            continue;
        // Each payer pays the product of the winner's fan items (the client's
        // 总番数) times the stake; the items sit from word 3 of his record.
        const size_t nItems = 413 + size_t(nWinner) * 44 + 3;
        // An item of 0 counts as 1 in the product. Items 2 and 3 give 6 against a sum of 5, which
        // tells the two ways of reckoning apart; 2 and 2 give 4 both ways and show nothing.
        int32_t nFans = 1;
        int32_t nItemSum = 0;
        for (size_t i = 0; i < 8; ++i) {
            nFans *= std::max(W::Get(push.body, nItems + i), 1);
            nItemSum += W::Get(push.body, nItems + i);
        }
        nProductNotSum += nFans != nItemSum ? 1 : 0;
        for (size_t n = 0; n < 4; ++n) {
            // Words 36-38 of each record hold what its gangs paid or got.
            const size_t nGangs = 413 + n * 44 + 36;
            // Gang payments are part of the change in word 72 + n. With them taken out, what is
            // left is the payment for the win itself.
            const int32_t nChange = W::Get(push.body, 72 + n) - W::Get(push.body, nGangs) -
                                    W::Get(push.body, nGangs + 1) - W::Get(push.body, nGangs + 2);
            // A zero is passed over because on a win from a discard only the discarder pays.
            if (int32_t(n) != nWinner && nChange != 0)
                EXPECT_EQ(nChange, -nFans * m_pGame->GetDesc().nPointStake) << "chair " << n;
        }
    }
    // Guards the check above: without one such hand, a table that added the fans up would pass as
    // well.
    EXPECT_GT(nProductNotSum, 0) << "a hand whose fans multiply to other than they add up to";
    // Another's draw never shows its face to the client.
    for (const auto &push : m_pClient->PushesOf(kDrawn)) {
        // The client's own tile comes in the answer to its draw, so a push of this code may not
        // name chair 0.
        EXPECT_NE(W::Get(push.body, 0), 0);
        EXPECT_EQ(W::Get(push.body, 1), TileRules::kHiddenFace);
    }
}

// The client shows a seat's silver as the settlement's balance (word 48 + n)
// plus the hand's change (word 80 + n), each a signed word, and its score
// likewise (40 + n and 72 + n). A stake of a million on a million pays more
// than a word holds: the change is cut so that the sum shown stays within
// the word, in the change's own sign (a change is a word too), and the next
// hand's balance is that sum. Each cut is counted for the log.
TEST_F(StandinGameTest, PaymentsKeepTheBalanceShownWithinAWord)
{
    struct Row {
        const char *pszName;
        int32_t nSilverStake;
        int32_t nPointStake;
        bool bClamps;
    };
    const Row rows[] = {
        {"ordinary stakes", 100, 1, false},
        {"a million on a million", 1000000, 1000000, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        StandinTableDesc desc = MakeDefaultTableDesc();
        // A fixed seed keeps the hands the same from run to run.
        desc.dwSeed = 7;
        desc.nSilverStake = row.nSilverStake;
        desc.nPointStake = row.nPointStake;
        SetUpTable(desc);
        EnterAndDeal();
        PlayHands(*this, *m_pClient, *m_pGame, 3, [&] { Advance(500); }, [] {});
        ASSERT_EQ(m_pClient->GetHandsEnded(), 3);
        std::array<int64_t, 4> silver;
        // The test keeps its own silver and score for the four chairs, in 64 bits, and carries
        // them from one settlement to the next.
        silver.fill(StandinPlayerStart::kSilver);
        std::array<int64_t, 4> score{};
        bool bCut = false;
        for (const auto &push : m_pClient->PushesOf(kHandEnd))
            for (size_t n = 0; n < 4; ++n) {
                SCOPED_TRACE(n);
                // Multiplied in 64 bits: a change of one point stake in the second row is
                // 1,000,000 * 1,000,000 = 10^12, far past the 2,147,483,647 a word holds.
                const int64_t nWanted = int64_t(W::Get(push.body, 72 + n)) * row.nSilverStake;
                const int64_t nShown = int64_t(W::Get(push.body, 48 + n)) + W::Get(push.body, 80 + n);
                EXPECT_EQ(W::Get(push.body, 48 + n), silver[n]) << "the balance is what was shown before";
                // Two cuts, in this order: the change to a word, then balance plus change. From
                // 2,000,000,000 a change of 10^12 first becomes 2,147,483,647, and the sum shown
                // then stops at that same limit.
                const int64_t nCarried = std::clamp<int64_t>(nWanted, INT32_MIN, INT32_MAX);
                EXPECT_EQ(nShown, std::clamp<int64_t>(silver[n] + nCarried, INT32_MIN, INT32_MAX));
                EXPECT_EQ(W::Get(push.body, 40 + n), score[n]);
                // Compared with the uncut amount, so either cut shows.
                bCut = bCut || nShown != silver[n] + nWanted;
                silver[n] = nShown;
                score[n] += W::Get(push.body, 72 + n);
            }
        for (int32_t n = 0; n < 4; ++n)
            EXPECT_EQ(m_pGame->GetSeat(n).nSilver, silver[size_t(n)]);
        // Checked both ways: ordinary stakes must report no cut, and the large ones must report
        // some.
        EXPECT_EQ(bCut, row.bClamps);
        EXPECT_EQ(m_pGame->TakeClampedPayments() > 0, row.bClamps);
        EXPECT_EQ(m_pGame->TakeClampedPayments(), 0) << "each cut is told once";
    }
}

// Chair 1 deals and lets its lone east wind go; the client holds two.
StandinDealPlan EastPlan()
{
    // Fourteen tiles: nine characters, bamboo 1 2 3, a lone 5-dots and a lone east. Both lone
    // tiles score 0 in LoneliestFace and the tie goes to the honour, so the east is let go.
    std::vector<int32_t> banker = WithRun({Suited(2, 5, 0)}, 0, 0);
    banker.insert(banker.end(), {Suited(1, 1, 0), Suited(1, 2, 0), Suited(1, 3, 0), Honour(1, 0)});
    // The two easts allow a peng, while the bamboo 5 and 7 keep the hand from winning on the same
    // tile.
    std::vector<int32_t> client = WithRun({Honour(1, 1), Honour(1, 2)}, 0, 1);
    client.insert(client.end(), {Suited(1, 5, 1), Suited(1, 7, 1)});
    // Chair 3 waits on the east wind alone.
    std::vector<int32_t> waiting = WithRun({}, 0, 2);
    // Characters and bamboo 7 8 9 make four sets, so the single east only needs its pair.
    waiting.insert(waiting.end(), {Suited(1, 7, 2), Suited(1, 8, 2), Suited(1, 9, 2), Honour(1, 3)});
    StandinDealPlan plan;
    // Hands are listed by chair; the empty one plans nothing for chair 2.
    plan.hands = {client, banker, {}, waiting};
    plan.nBreak = 40;
    return plan;
}

class StandinClaimTest : public StandinGameTest {
protected:
    void SetUp() override
    {
        StandinTableDesc desc = MakeDefaultTableDesc();
        // Chair 0 comes after chair 1, so the client can claim the banker's first discard and is
        // also next to draw.
        desc.nFirstBanker = 1;
        SetUpTable(desc);
    }
    // Up to the banker's discard of the east wind.
    void DealAndDiscardEast(StandinDealPlan plan)
    {
        EnterAndDeal(&plan);
        AdvanceDeal();
        Advance(m_pGame->GetDesc().dwThinkMs);
        // A failed ASSERT leaves only this helper; the test itself goes on to its own checks.
        ASSERT_EQ(m_pGame->GetLastDiscard(), Honour(1, 0));
    }
    StandinAnswer PengEast()
    {
        m_pClient->Step();  // reads the flags: announces and claims
        auto answers = m_pClient->GetPushes();
        return m_lastAnswer;
    }
    StandinAnswer ClaimPeng()
    {
        // Both easts stay in the driver's hand until a claim succeeds, so this can be called again
        // after kWait; the announcement is then sent again too.
        std::vector<int32_t> faces = {Honour(1, 1), Honour(1, 2)};
        auto announce = m_pClient->Body(16);
        m_pClient->Send(kPengAnnounce, announce, false);
        return m_pClient->Claim(kPeng, faces);
    }
    StandinAnswer m_lastAnswer;
};

TEST_F(StandinClaimTest, DiscardCarriesEachChairsFlagsWithPass)
{
    auto plan = EastPlan();
    // Chair 3's waiting hand is dropped from the plan, so it no longer has a planned hu that
    // outranks the client's peng.
    plan.hands[3].clear();
    DealAndDiscardEast(plan);
    auto discarded = m_pClient->PushesOf(kDiscarded);
    ASSERT_EQ(discarded.size(), 1u);
    const auto &body = discarded[0].body;
    // 88 bytes are 22 words, and the face is the last of them, word 21.
    EXPECT_EQ(body.size(), 88u);
    EXPECT_EQ(W::Get(body, 1), 1);
    EXPECT_EQ(W::Get(body, 21), Honour(1, 0));
    EXPECT_EQ(W::Get(body, 6 + 0), StandinClaim::kPeng | StandinClaim::kPass);
    EXPECT_EQ(W::Get(body, 6 + 1), 0) << "the discarder gets none";
    EXPECT_EQ(m_pGame->GetPhase(), StandinPhase::Claim);
}

TEST_F(StandinClaimTest, OwnPengGoesThroughAndOnlyOthersSeeTheMeld)
{
    auto plan = EastPlan();
    plan.hands[3].clear();
    DealAndDiscardEast(plan);
    // Own melds are not echoed, so it takes a second client at the table to see the pushes.
    CStandinClientDriver &looker = AddOnlooker(2, 0);
    ASSERT_EQ(looker.Enter().dwStatus, kEntered);
    StandinAnswer answer = ClaimPeng();
    Deliver();
    EXPECT_EQ(answer.dwStatus, kSuccess);
    EXPECT_TRUE(m_pClient->PushesOf(kPengDone).empty()) << "no echo of the own meld";
    EXPECT_TRUE(m_pClient->PushesOf(kPengAnnounced).empty());
    auto done = looker.PushesOf(kPengDone);
    ASSERT_EQ(done.size(), 1u);
    // Word 3 is the chair that claimed, word 4 the one that discarded, word 5 the tile.
    EXPECT_EQ(W::Get(done[0].body, 3), 0);
    EXPECT_EQ(W::Get(done[0].body, 4), 1);
    EXPECT_EQ(W::Get(done[0].body, 5), Honour(1, 0));
    EXPECT_EQ(looker.PushesOf(kPengAnnounced).size(), 1u);
    EXPECT_EQ(m_pGame->GetPhase(), StandinPhase::Turn);
    EXPECT_EQ(m_pGame->GetTurnChair(), 0);
    ASSERT_EQ(m_pGame->GetSeat(0).melds.size(), 1u);
    // The tile now lies in the meld, so it may not count among the banker's discards as well.
    EXPECT_TRUE(m_pGame->GetSeat(1).discards.empty());
    ExpectTilesConserved();
    // The retry of a claim that went through learns so again.
    EXPECT_EQ(m_pClient->Claim(kPeng, std::vector<int32_t>{}).dwStatus, kSuccess);
}

TEST_F(StandinClaimTest, HuOutranksPengThatWaitsThenIsRefused)
{
    DealAndDiscardEast(EastPlan());
    // The flags start at word 6, one word to a chair, so chair 3's are in word 9.
    auto flags = W::Get(m_pClient->PushesOf(kDiscarded)[0].body, 6 + 3);
    EXPECT_EQ(flags, StandinClaim::kHu | StandinClaim::kPass);
    EXPECT_EQ(ClaimPeng().dwStatus, kWait) << "chair 3 may still hu";
    // Chair 3 decides once its think time has passed; its hu ends the hand, and the waiting peng
    // falls away.
    Advance(m_pGame->GetDesc().dwThinkMs);
    EXPECT_FALSE(m_pGame->IsHandRunning());
    EXPECT_EQ(m_pGame->GetLastResult().nWinner, 3);
    EXPECT_EQ(m_pGame->GetLastResult().nDiscarder, 1);
    EXPECT_EQ(m_pClient->PushesOf(kHandEnd).size(), 1u);
    // An empty list will do for a repeat: the driver takes the listed tiles out of its hand on
    // success, and none are to go here.
    EXPECT_NE(m_pClient->Claim(kPeng, std::vector<int32_t>{}).dwStatus, kSuccess);
    // The discarder alone pays for this win, so the two changes cancel out.
    EXPECT_EQ(m_pGame->GetLastResult().nScoreChange[3], -m_pGame->GetLastResult().nScoreChange[1]);
}

TEST_F(StandinClaimTest, PengWaitsForASilentHigherClaimThenGoesThrough)
{
    DealAndDiscardEast(EastPlan());
    m_pGame->SetSeatSilent(3, true);
    // Chair 3 decided nothing by the think time: it has until the claim time.
    EXPECT_EQ(ClaimPeng().dwStatus, kWait);
    Advance(m_pGame->GetDesc().dwThinkMs);
    EXPECT_EQ(m_pGame->GetPhase(), StandinPhase::Claim);
    Advance(uint32_t(m_pGame->GetDesc().nClaimSeconds) * 1000);
    // The table carries out the waiting peng by itself when the claim time ends. The repeated
    // claim below tells the driver, which only then drops its two tiles.
    EXPECT_EQ(m_pGame->GetTurnChair(), 0);
    EXPECT_EQ(m_pGame->GetPhase(), StandinPhase::Turn);
    EXPECT_EQ(ClaimPeng().dwStatus, kSuccess) << "the retry after the wait";
    ExpectTilesConserved();
}

TEST_F(StandinClaimTest, PassByAllLetsTheClientDrawAtOnce)
{
    auto plan = EastPlan();
    plan.hands[3].clear();
    DealAndDiscardEast(plan);
    // The clock is not advanced afterwards: the pass itself has to close the claim window.
    m_pClient->Pass();
    Deliver();
    EXPECT_EQ(m_pGame->GetPhase(), StandinPhase::Draw);
    ASSERT_FALSE(m_pClient->GetPushes().empty());
    EXPECT_EQ(m_pClient->GetPushes().back().dwCode, kServerTimeout);
    StandinAnswer draw = m_pClient->Draw();
    ASSERT_EQ(draw.dwStatus, kSuccess);
    ASSERT_EQ(draw.data.size(), 32u);
    EXPECT_EQ(W::Get(draw.data, 0), 0);
    // The break at 40 plus the 53 tiles dealt puts the first draw at wall position 93.
    EXPECT_EQ(W::Get(draw.data, 2), (40 + 53) % 136);
    // A second draw in the same turn is refused.
    EXPECT_NE(m_pClient->Draw().dwStatus, kSuccess);
}

TEST_F(StandinClaimTest, OfflineSeatIsTakenOverOnceAndBroadcast)
{
    auto plan = EastPlan();
    plan.hands[3].clear();
    DealAndDiscardEast(plan);
    m_pClient->Pass();
    m_pClient->Draw();
    m_pGame->SetSeatOffline(3, true);
    Deliver();
    auto offline = m_pClient->PushesOf(kConnection);
    ASSERT_EQ(offline.size(), 1u);
    EXPECT_EQ(W::Get(offline[0].body, 3), 3);
    // Word 4 is 2 for a seat gone offline; the re-entry test sends 1 there for one that is back.
    EXPECT_EQ(W::Get(offline[0].body, 4), 2);
    m_pClient->Discard(m_pClient->GetHand().back());
    // The think time lets the scripted seats answer the discard, and the claim time closes the
    // window if it is still open. Play then moves on to chair 3.
    Advance(m_pGame->GetDesc().dwThinkMs);
    Advance(uint32_t(m_pGame->GetDesc().nClaimSeconds) * 1000);
    ASSERT_EQ(m_pGame->GetPhase(), StandinPhase::Draw);
    ASSERT_EQ(m_pGame->GetTurnChair(), 3);
    Advance(5000);
    EXPECT_EQ(m_pGame->GetPhase(), StandinPhase::Draw) << "an offline seat waits for the take-over";
    auto takeOver = m_pClient->Body(24);
    // The request comes from the client but names the offline seat in words 0 and 3; word 6 is the
    // client's own chair.
    W::Set(takeOver, 0, m_pGame->GetDesc().seats[3].nUserId);
    W::Set(takeOver, 3, 3);
    W::Set(takeOver, 6, 0);
    m_pClient->ClearPushes();
    for (int n = 0; n < 2; ++n)
        EXPECT_FALSE(m_pClient->Send(kDraw, takeOver, false).bReply);
    Deliver();
    auto drawn = m_pClient->PushesOf(kDrawn);
    ASSERT_EQ(drawn.size(), 1u) << "the repeat does nothing";
    EXPECT_EQ(W::Get(drawn[0].body, 0), 3);
    EXPECT_EQ(W::Get(drawn[0].body, 1), TileRules::kHiddenFace);
    // 26 words end just before word 26, where Discard puts the face, so the table has to choose
    // the tile to let go.
    auto discard = m_pClient->Body(26);
    W::Set(discard, 3, 3);
    W::Set(discard, 4, 1);
    for (int n = 0; n < 2; ++n)
        m_pClient->Send(kDiscard, discard, false);
    Deliver();
    auto discarded = m_pClient->PushesOf(kDiscarded);
    ASSERT_EQ(discarded.size(), 1u);
    EXPECT_EQ(W::Get(discarded[0].body, 1), 3);
    ExpectTilesConserved();
}

TEST_F(StandinGameTest, NetworkCheckAndReentryRestoreTheHand)
{
    EnterAndDeal();
    AdvanceDeal();
    m_pClient->ClearPushes();
    StandinAnswer check = m_pClient->Send(kNetworkCheck, m_pClient->Body(8), true);
    ASSERT_EQ(check.dwStatus, kSuccess);
    ASSERT_EQ(check.data.size(), CMainGameRule::kSnapshotBytes);
    FakeRuleHost host;
    CMainGameRule rule(host);
    // The snapshot is copied into the rule object's own storage and read back through its getters.
    std::memcpy(rule.GetSnapshotStorage().data(), check.data.data(), check.data.size());
    auto state = rule.GetTableState();
    EXPECT_EQ(state[13], 0);
    EXPECT_EQ(state[14], 0x101);
    EXPECT_EQ(rule.GetHandTileCount(0), 14);
    std::array<int32_t, 32> own{};
    rule.GetOwnHandTiles(own);
    EXPECT_TRUE(std::equal(m_pGame->GetSeat(0).hand.begin(), m_pGame->GetSeat(0).hand.end(), own.begin()));
    Deliver();
    auto tiles = m_pClient->PushesOf(kHandTiles);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(W::Get(tiles[0].body, 1), 0);
    EXPECT_EQ(W::Get(tiles[0].body, 2), 14);
    // Three words of head and one for each of the 14 tiles: 12 + 56 = 68 bytes.
    EXPECT_EQ(tiles[0].body.size(), 12u + 4 * 14);
    // The client discards, then a new process enters the same seat.
    m_pClient->Discard(m_pClient->GetHand()[3]);
    // A second driver on the same chair under another client number stands for the new process. It
    // joins m_drivers so that Deliver reaches it.
    CStandinClientDriver again(*m_pGame, 9, 0);
    m_drivers.push_back(&again);
    StandinAnswer enter = again.Enter();
    ASSERT_EQ(enter.dwStatus, kEntered);
    ASSERT_EQ(enter.data.size(), CMainGameRule::kSnapshotBytes);
    std::memcpy(rule.GetSnapshotStorage().data(), enter.data.data(), enter.data.size());
    EXPECT_EQ(rule.GetTableRecords()->nDiscardCount[0], 1);
    // Only the 0x1 bit is looked at here; 0x100 belongs to a chair that owes a discard, and the
    // client has just made its own.
    EXPECT_EQ(rule.GetTableState()[14] & 0x1, 0x1);
    EXPECT_EQ(rule.GetHandTileCount(0), 13);
    Deliver();
    EXPECT_EQ(again.PushesOf(kHandTiles).size(), 1u);
    // Back at the table: the others learn it.
    again.Send(kConnection, W::Make(5, {0, 0, 0, 0, 1}), false);
    EXPECT_FALSE(m_pGame->GetSeat(0).bOffline);
}

// A client restores the current tile as the last discard of the chair before
// the one whose turn it is, unless that chair owes a discard (0x100). While
// the others may claim, the banker's discard is still his current tile: the
// turn is the next chair's, which owes none yet. Once the client pengs it,
// the client owes a discard and the tile is in its meld.
TEST_F(StandinClaimTest, SnapshotsTellWhoOwesADiscardAroundAClaim)
{
    auto plan = EastPlan();
    plan.hands[3].clear();
    DealAndDiscardEast(plan);
    FakeRuleHost host;
    CMainGameRule rule(host);
    // Each call loads a new snapshot over the last one, so the direct look at nDiscard below has
    // to come before the next call.
    auto check = [&](int32_t nTurn, int32_t nState, int32_t nBankerDiscards, const char *pszWhen) {
        StandinAnswer answer = m_pClient->Send(kNetworkCheck, m_pClient->Body(8), true);
        ASSERT_EQ(answer.dwStatus, kSuccess) << pszWhen;
        ASSERT_EQ(answer.data.size(), CMainGameRule::kSnapshotBytes) << pszWhen;
        std::memcpy(rule.GetSnapshotStorage().data(), answer.data.data(), answer.data.size());
        EXPECT_EQ(rule.GetTableState()[13], nTurn) << pszWhen;
        EXPECT_EQ(rule.GetTableState()[14], nState) << pszWhen;
        EXPECT_EQ(rule.GetTableRecords()->nDiscardCount[1], nBankerDiscards) << pszWhen;
    };
    ASSERT_EQ(m_pGame->GetPhase(), StandinPhase::Claim);
    check(CStandinGame::NextChair(1), 0x1, 1, "in the claim window");
    EXPECT_EQ(rule.GetTableRecords()->nDiscard[1][0], Honour(1, 0));
    ASSERT_EQ(ClaimPeng().dwStatus, kSuccess);
    // The banker's count is back to 0, or the east would show both among his discards and in the
    // meld.
    check(0, 0x101, 0, "after the own peng");
}

TEST_F(StandinGameTest, LookOnIsGrantedShowsFacesAndIsWithdrawn)
{
    EnterAndDeal();
    CStandinClientDriver &looker = AddOnlooker(2, 0);
    StandinAnswer enter = looker.Enter();
    ASSERT_EQ(enter.dwStatus, kEntered);
    FakeRuleHost host;
    CMainGameRule rule(host);
    std::memcpy(rule.GetSnapshotStorage().data(), enter.data.data(), enter.data.size());
    std::array<int32_t, 32> own{};
    EXPECT_EQ(rule.GetOwnHandTiles(own), 0) << "an onlooker's snapshot holds no hand";
    // Asking is not enough: the player at the chair gets the question and has to allow it.
    looker.Send(kSeeCards, looker.Body(8), false);
    Deliver();
    auto ask = m_pClient->PushesOf(kSeeCards);
    ASSERT_EQ(ask.size(), 1u);
    const int32_t nLooker = W::Get(ask[0].body, 0);
    auto allow = m_pClient->Body(10);
    // Word 4 names the onlooker by the id taken from the question; word 5 is 1 to allow and 0 to
    // withdraw.
    W::Set(allow, 4, nLooker);
    W::Set(allow, 5, 1);
    m_pClient->Send(kLookOnAnswer, allow, false);
    Deliver();
    auto permission = looker.PushesOf(kLookOnPermission);
    ASSERT_EQ(permission.size(), 1u);
    EXPECT_EQ(W::Get(permission[0].body, 3), 0);
    EXPECT_EQ(W::Get(permission[0].body, 5), 1);
    ASSERT_EQ(looker.PushesOf(kHandTiles).size(), 1u);
    // The grant brings the hand at once: 14 tiles, as the client deals and has not discarded yet.
    EXPECT_EQ(W::Get(looker.PushesOf(kHandTiles)[0].body, 2), 14);
    // Play to the client's next draw: the onlooker sees its face.
    AdvanceDeal();
    m_pClient->Discard(m_pClient->GetHand()[5]);
    Deliver();
    PassUntilOwnDraw();
    ASSERT_TRUE(m_pGame->IsHandRunning());
    StandinAnswer draw = m_pClient->Draw();
    Deliver();
    auto seen = looker.PushesOf(kDrawn);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(W::Get(seen.back().body, 1), W::Get(draw.data, 1));
    // A withdrawal for another onlooker is ignored; the right one hides the hand.
    W::Set(allow, 5, 0);
    // The wrong id goes first. The count of two permissions below, the grant included, shows that
    // only one of the withdrawals took effect.
    W::Set(allow, 4, nLooker + 1);
    m_pClient->Send(kLookOnAnswer, allow, false);
    W::Set(allow, 4, nLooker);
    m_pClient->Send(kLookOnAnswer, allow, false);
    Deliver();
    permission = looker.PushesOf(kLookOnPermission);
    ASSERT_EQ(permission.size(), 2u);
    EXPECT_EQ(W::Get(permission[1].body, 5), 0);
    m_pClient->Discard(m_pClient->GetHand()[0]);
    PassUntilOwnDraw();
    // The hand may be won before the client draws again, so this last look is taken only while it
    // still runs.
    if (m_pGame->IsHandRunning()) {
        m_pClient->Draw();
        Deliver();
        EXPECT_EQ(W::Get(looker.PushesOf(kDrawn).back().body, 1), TileRules::kHiddenFace);
    }
}

TEST_F(StandinGameTest, OnlookersAreRefusedWhenTheTableSaysSo)
{
    StandinTableDesc desc = MakeDefaultTableDesc();
    desc.bAllowLookOn = false;
    SetUpTable(desc);
    // A scripted seat sits at chair 1, but an onlooker needs no free seat, so the refusal comes
    // from the table's setting.
    CStandinClientDriver looker(*m_pGame, 5, 1, true);
    EXPECT_EQ(looker.Enter().dwStatus, kLookOnRefused);
    CStandinClientDriver stranger(*m_pGame, 6, 2);
    EXPECT_EQ(stranger.Enter().dwStatus, kSeatRefused) << "a scripted seat's chair";
}

TEST_F(StandinClaimTest, AddedGangOnOwnPengIsAnnouncedThenMade)
{
    auto plan = EastPlan();
    plan.hands[3].clear();
    // The fourth east wind comes to the client on its next draw, whoever
    // draws before it.
    for (int n = 0; n < 3; ++n)
        plan.frontDraws.push_back(Suited(2, 1 + 3 * n, 3));
    // The dots 1, 4 and 7 queued before it go to the draws of the other three chairs, which leaves
    // this east for the client.
    plan.frontDraws.push_back(Honour(1, 3));
    DealAndDiscardEast(plan);
    CStandinClientDriver &looker = AddOnlooker(2, 0);
    ASSERT_EQ(looker.Enter().dwStatus, kEntered);
    ASSERT_EQ(ClaimPeng().dwStatus, kSuccess);
    // The peng leaves the client owing a discard, and play goes on only once it is made.
    ASSERT_EQ(m_pClient->Discard(Suited(1, 5, 1)).dwStatus, kSuccess);
    PassUntilOwnDraw();
    ASSERT_TRUE(m_pGame->IsHandRunning());
    StandinAnswer draw = m_pClient->Draw();
    ASSERT_EQ(W::Get(draw.data, 1), Honour(1, 3));
    Deliver();
    // The pushes so far are dropped, so the counts below cover the gang alone.
    looker.ClearPushes();
    // The announcement comes first because it opens the chance to rob; the gang is made by the
    // second request.
    StandinAnswer announce = m_pClient->OwnGang(kGangAnnounce, Honour(1, 3));
    ASSERT_EQ(announce.dwStatus, kSuccess);
    EXPECT_EQ(announce.data.size(), 48u);
    StandinAnswer gang = m_pClient->OwnGang(kAddedGang, Honour(1, 3));
    ASSERT_EQ(gang.dwStatus, kSuccess);
    EXPECT_EQ(gang.data.size(), 32u);
    // The replacement comes from the other end of the wall: position 38 lies just before the break
    // at 40, while ordinary draws run on from 93.
    EXPECT_EQ(W::Get(gang.data, 2), 38) << "the first tail tile";
    Deliver();
    auto announced = looker.PushesOf(kGangAnnounced);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(W::Get(announced[0].body, 3), 2);
    auto made = looker.PushesOf(kAddedGangDone);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(W::Get(made[0].body, 5), Honour(1, 3));
    EXPECT_EQ(W::Get(made[0].body, 10), TileRules::kHiddenFace) << "the onlooker may not see chair 0";
    EXPECT_TRUE(m_pClient->PushesOf(kAddedGangDone).empty());
    EXPECT_EQ(m_pGame->GetSeat(0).melds[0].eKind, StandinMeldKind::AddedGang);
    // The replacement counts as a drawn tile, which Step asks for before a self-drawn hu.
    EXPECT_TRUE(m_pGame->GetSeat(0).bHoldsDrawn);
    ExpectTilesConserved();
}

// The stand-in pays gangs when the hand is won: an exposed gang on a
// discard costs the discarder three points of the stake. The settlement
// carries it in the record word of its kind (36: exposed), which the client
// adds up to 杠积分, and in the hand's totals. The client's gang here draws
// the bamboo 5 that pairs its lone one, a self-drawn win that every other
// chair pays alike.
TEST_F(StandinClaimTest, AnExposedGangIsPaidByItsDiscarder)
{
    StandinTableDesc desc = MakeDefaultTableDesc();
    desc.nFirstBanker = 1;
    desc.nPointStake = 5;
    // Replaces the table that SetUp built with the default stakes, before anything is dealt.
    SetUpTable(desc);
    auto plan = EastPlan();
    plan.hands[3].clear();
    // Chair 3's plan is cleared first because it held this same fourth east. The client now has
    // three easts, nine characters and a lone bamboo 5.
    std::replace(plan.hands[0].begin(), plan.hands[0].end(), Suited(1, 7, 1), Honour(1, 3));
    plan.tailDraws = {Suited(1, 5, 2)};
    DealAndDiscardEast(plan);
    const std::vector<int32_t> easts = {Honour(1, 1), Honour(1, 2), Honour(1, 3)};
    m_pClient->Send(kGangAnnounce, m_pClient->Body(16), false);
    StandinAnswer gang = m_pClient->Claim(kGangOnDiscard, easts);
    ASSERT_EQ(gang.dwStatus, kSuccess);
    ASSERT_EQ(W::Get(gang.data, 1), Suited(1, 5, 2));
    // The replacement went to the front of the driver's hand, where Hu looks for the winning tile.
    // Gang, three runs of characters and the pair of 5s complete the hand.
    ASSERT_EQ(m_pClient->Hu(2).dwStatus, kSuccess);
    const StandinHandResult &result = m_pGame->GetLastResult();
    ASSERT_EQ(result.nWinner, 0);
    const size_t nRecords = CMainGameRule::kHandResultBodyBytes / 4;
    // With a stake of 5 the gang is worth 3 * 5 = 15, so the records should read 15, -15, 0 and 0.
    const int32_t nGang = 3 * desc.nPointStake;
    const int32_t expected[4] = {nGang, -nGang, 0, 0};
    for (size_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const size_t nRecord = nRecords + n * CMainGameRule::kResultRecordWords;
        EXPECT_EQ(W::Get(result.body, nRecord + 36), expected[n]);
        // The other two gang words stay at 0, so the payment is not booked under a second kind.
        EXPECT_EQ(W::Get(result.body, nRecord + 37), 0);
        EXPECT_EQ(W::Get(result.body, nRecord + 38), 0);
        EXPECT_EQ(W::Get(result.body, 80 + n), W::Get(result.body, 72 + n) * desc.nSilverStake);
    }
    // The three losers pay the win alike, so chair 1 differs from chair 2 by exactly the 15 for
    // the gang.
    EXPECT_EQ(result.nScoreChange[1], result.nScoreChange[2] - nGang) << "the discarder pays the gang besides";
    EXPECT_EQ(result.nScoreChange[3], result.nScoreChange[2]);
    EXPECT_EQ(result.nScoreChange[0], -(result.nScoreChange[1] + 2 * result.nScoreChange[2]));
}

TEST_F(StandinGameTest, DrawnHandEndsWithFlagTwoAndTheBankerStays)
{
    EnterAndDeal();
    // The scripted rules win readily: play on until a hand runs the wall out.
    bool bDrawn = false;
    // Both limits, on moves and on hands, are there in case no hand is drawn; the check of bDrawn
    // after the loop then fails.
    for (int nSteps = 0; nSteps < 400000 && !bDrawn && m_pClient->GetHandsEnded() < 200; ++nSteps) {
        // Banker and number of settlements are read before the move, because the move may change
        // both.
        const int32_t nBanker = m_pGame->GetBanker();
        const size_t nEnds = m_pClient->PushesOf(kHandEnd).size();
        if (!m_pClient->Step())
            Advance(500);
        auto ends = m_pClient->PushesOf(kHandEnd);
        // Goes on unless this very move brought a settlement without a winner.
        if (ends.size() == nEnds || W::Get(ends.back().body, 170) >= 0)
            continue;
        bDrawn = true;
        const auto &body = ends.back().body;
        EXPECT_EQ(W::Get(body, 0), 2);
        EXPECT_EQ(W::Get(body, 169), -1);
        for (size_t n = 0; n < 4; ++n) {
            EXPECT_EQ(W::Get(body, 72 + n), 0);
            EXPECT_EQ(W::Get(body, 165 + n), 0);
        }
        // The hand has to have ended for want of tiles, and the same banker deals on.
        EXPECT_EQ(m_pGame->GetWallLeft(), 0);
        EXPECT_EQ(m_pGame->GetBanker(), nBanker);
        ExpectTilesConserved();
    }
    EXPECT_TRUE(bDrawn);
    m_pClient->ClearPushes();
}

TEST_F(StandinClaimTest, ChiByTheNextChairIsMadeWithTheChosenPair)
{
    // The banker lets his lone 9-dots go; the client holds 7 and 8 of dots.
    std::vector<int32_t> banker = WithRun({Suited(2, 9, 0)}, 0, 0);
    // With these the other tiles all have a copy or a neighbour, which leaves the 9-dots as the
    // only one scoring 0.
    banker.insert(banker.end(), {Suited(1, 1, 0), Suited(1, 1, 3), Suited(1, 2, 0), Suited(1, 3, 0)});
    const std::vector<int32_t> client =
        WithRun({Suited(2, 7, 1), Suited(2, 8, 1), Suited(1, 5, 1), Suited(1, 7, 1)}, 0, 1);
    // Chairs 2 and 3 are not planned, so they may be able to claim the tile as well; the chi below
    // allows for a wait.
    StandinDealPlan plan = Plan({client, banker, {}, {}});
    EnterAndDeal(&plan);
    AdvanceDeal();
    Advance(m_pGame->GetDesc().dwThinkMs);
    ASSERT_EQ(m_pGame->GetLastDiscard(), Suited(2, 9, 0));
    ASSERT_EQ(m_pGame->GetClaimFlags()[0] & (StandinClaim::kChi | StandinClaim::kPass),
              StandinClaim::kChi | StandinClaim::kPass);
    EXPECT_EQ(m_pGame->GetClaimFlags()[2] & StandinClaim::kChi, 0) << "only the next chair may chi";
    CStandinClientDriver &looker = AddOnlooker(2, 0);
    ASSERT_EQ(looker.Enter().dwStatus, kEntered);
    m_pClient->Send(kChiAnnounce, m_pClient->Body(16), false);
    std::vector<int32_t> pair = {Suited(2, 7, 1), Suited(2, 8, 1)};
    StandinAnswer chi = m_pClient->Claim(kChi, pair);
    Deliver();
    // The driver kept its tiles after kWait, so the same claim can be sent again once the scripted
    // seats have had their think time.
    if (chi.dwStatus == kWait) {
        Advance(m_pGame->GetDesc().dwThinkMs);
        chi = m_pClient->Claim(kChi, pair);
        Deliver();
    }
    ASSERT_EQ(chi.dwStatus, kSuccess);
    EXPECT_EQ(looker.PushesOf(kChiAnnounced).size(), 1u);
    auto made = looker.PushesOf(kChiDone);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(W::Get(made[0].body, 5), Suited(2, 9, 0));
    // The pair is shown in the order the client sent it.
    EXPECT_EQ(W::Get(made[0].body, 6), pair[0]);
    EXPECT_EQ(W::Get(made[0].body, 7), pair[1]);
    ASSERT_EQ(m_pGame->GetSeat(0).melds.size(), 1u);
    EXPECT_EQ(m_pGame->GetSeat(0).melds[0].eKind, StandinMeldKind::Chi);
    ExpectTilesConserved();
}

TEST_F(StandinClaimTest, ClientRobsAScriptedAddedGang)
{
    // The banker lets his lone 4-characters go; chair 3 pengs it (the client,
    // waiting on 1 or 4 of characters, passes) and later draws the fourth.
    const std::vector<int32_t> client =
        WithRun({Suited(0, 2, 0), Suited(0, 3, 0), Suited(2, 5, 0), Suited(2, 5, 3)}, 1, 0);
    // Chair 3 is given just the two tiles its peng needs; the rest of its hand is not planned.
    StandinDealPlan plan = Plan({client, BankerWithLoneFourCharacters(), {}, {Suited(0, 4, 1), Suited(0, 4, 2)}});
    // After chair 3's peng and discard the other three seats draw the honours, and the fourth tile
    // in the queue comes round to chair 3.
    plan.frontDraws = {Honour(5, 0), Honour(6, 0), Honour(7, 0), Suited(0, 4, 3)};
    EnterAndDeal(&plan);
    AdvanceDeal();
    // Remembers the discard last passed, so one discard is passed once and the following rounds
    // let the clock run.
    int32_t nPassed = -1;
    for (int n = 0; n < 400 && m_pGame->IsHandRunning(); ++n) {
        // On its own turn the client lets the front tile go, the one it just drew, so its waiting
        // hand stays whole.
        const StandinPhase ePhase = m_pGame->GetPhase();
        if (ePhase == StandinPhase::Rob && (m_pGame->GetClaimFlags()[0] & StandinClaim::kHu))
            break;
        if (ePhase == StandinPhase::Claim && m_pGame->GetClaimFlags()[0] != 0 &&
            nPassed != m_pGame->GetLastDiscard()) {
            nPassed = m_pGame->GetLastDiscard();
            m_pClient->Pass();
        }
        else if (ePhase == StandinPhase::Draw && m_pGame->GetTurnChair() == 0)
            m_pClient->Draw();
        else if (ePhase == StandinPhase::Turn && m_pGame->GetTurnChair() == 0)
            m_pClient->Discard(m_pClient->GetHand().front());
        else
            Advance(500);
        // Delivered in each round, since the driver's pass takes chair and tile from the last
        // offer it received.
        Deliver();
    }
    ASSERT_EQ(m_pGame->GetPhase(), StandinPhase::Rob);
    auto announced = m_pClient->PushesOf(kGangAnnounced);
    ASSERT_FALSE(announced.empty());
    const auto &body = announced.back().body;
    EXPECT_EQ(W::Get(body, 0), 3);
    EXPECT_EQ(W::Get(body, 2), Suited(0, 4, 3));
    EXPECT_EQ(W::Get(body, 3), 2);
    EXPECT_EQ(W::Get(body, 4), StandinClaim::kHu | StandinClaim::kPass);
    // Written out word by word: the robbed chair, the tile, and kind 4, which Step also uses in
    // the Rob phase.
    auto hu = m_pClient->Body(12);
    W::Set(hu, 4, 3);
    W::Set(hu, 5, Suited(0, 4, 3));
    W::Set(hu, 6, 4);
    W::Set(hu, 7, 2);
    ASSERT_EQ(m_pClient->Send(kHu, hu, true).dwStatus, kSuccess);
    const StandinHandResult &result = m_pGame->GetLastResult();
    EXPECT_EQ(result.nWinner, 0);
    // The seat that tried to make the gang stands as the discarder.
    EXPECT_EQ(result.nDiscarder, 3);
    // The winner is chair 0, so its record starts at word 413 and its fan items at 416; word 420
    // is the fifth item.
    EXPECT_EQ(W::Get(result.body, 413 + 3 + 4), 1) << "robbing a gang";
    EXPECT_TRUE(m_pClient->PushesOf(kAddedGangDone).empty()) << "a robbed gang is never made";
    ExpectTilesConserved();
}

TEST_F(StandinClaimTest, ScriptedSeatRobsTheClientsAddedGang)
{
    // The client pengs the banker's 4-characters while chair 3, waiting on it,
    // sits silent; later the client draws the fourth and chair 3 robs it.
    const std::vector<int32_t> client =
        WithRun({Suited(0, 4, 1), Suited(0, 4, 2), Suited(2, 1, 0), Suited(2, 1, 3)}, 1, 0);
    const std::vector<int32_t> waiting =
        WithRun({Suited(0, 2, 2), Suited(0, 3, 2), Suited(2, 5, 2), Suited(2, 5, 3)}, 1, 2);
    StandinDealPlan plan = Plan({client, BankerWithLoneFourCharacters(), {}, waiting});
    // The same queue as in the test before, but with the client making the peng the fourth tile
    // comes round to the client.
    plan.frontDraws = {Honour(5, 0), Honour(6, 0), Honour(7, 0), Suited(0, 4, 3)};
    EnterAndDeal(&plan);
    m_pGame->SetSeatSilent(3, true);
    AdvanceDeal();
    Advance(m_pGame->GetDesc().dwThinkMs);
    ASSERT_EQ(m_pGame->GetLastDiscard(), Suited(0, 4, 0));
    std::vector<int32_t> pair = {Suited(0, 4, 1), Suited(0, 4, 2)};
    ASSERT_EQ(m_pClient->Claim(kPeng, pair).dwStatus, kWait);
    Advance(uint32_t(m_pGame->GetDesc().nClaimSeconds) * 1000);
    ASSERT_EQ(m_pClient->Claim(kPeng, pair).dwStatus, kSuccess);
    // Able to act again, or chair 3 would let the gang go by as well.
    m_pGame->SetSeatSilent(3, false);
    ASSERT_EQ(m_pClient->Discard(Suited(2, 1, 0)).dwStatus, kSuccess);
    int32_t nPassed = -1;
    for (int n = 0; n < 400 && !(m_pGame->GetPhase() == StandinPhase::Draw && m_pGame->GetTurnChair() == 0); ++n) {
        if (m_pGame->GetPhase() == StandinPhase::Claim && m_pGame->GetClaimFlags()[0] != 0 &&
            nPassed != m_pGame->GetLastDiscard()) {
            nPassed = m_pGame->GetLastDiscard();
            m_pClient->Pass();
        }
        Advance(500);
    }
    ASSERT_EQ(W::Get(m_pClient->Draw().data, 1), Suited(0, 4, 3));
    ASSERT_EQ(m_pClient->OwnGang(kGangAnnounce, Suited(0, 4, 3)).dwStatus, kSuccess);
    // The flags are set by the announcement alone, before the gang itself is asked for.
    EXPECT_EQ(m_pGame->GetClaimFlags()[3], StandinClaim::kHu | StandinClaim::kPass);
    EXPECT_EQ(m_pClient->OwnGang(kAddedGang, Suited(0, 4, 3)).dwStatus, kWait) << "chair 3 may rob";
    // One think time is enough for chair 3 to take its hu, which ends the hand with the gang
    // unmade.
    Advance(m_pGame->GetDesc().dwThinkMs);
    EXPECT_FALSE(m_pGame->IsHandRunning());
    EXPECT_EQ(m_pGame->GetLastResult().nWinner, 3);
    EXPECT_EQ(m_pGame->GetLastResult().nDiscarder, 0);
    // Asking again for the gang after the hand has ended must be refused.
    EXPECT_NE(m_pClient->OwnGang(kAddedGang, Suited(0, 4, 3)).dwStatus, kSuccess);
    ExpectTilesConserved();
}

TEST_F(StandinGameTest, PlayerLeavingARunningHandLeavesHisSeatOffline)
{
    EnterAndDeal();
    // The onlooker watches chair 1, so its own place does not hang on the seat that is being left.
    CStandinClientDriver &looker = AddOnlooker(2, 1);
    ASSERT_EQ(looker.Enter().dwStatus, kEntered);
    m_pClient->Send(kLeave, m_pClient->Body(24), false);
    Deliver();
    auto left = looker.PushesOf(kPlayerLeft);
    ASSERT_EQ(left.size(), 1u);
    // Word 1 is the chair that was left and word 7 the table.
    EXPECT_EQ(W::Get(left[0].body, 1), 0);
    EXPECT_EQ(W::Get(left[0].body, 7), m_pGame->GetDesc().nTableNo);
    auto offline = looker.PushesOf(kConnection);
    ASSERT_EQ(offline.size(), 1u);
    // The running hand keeps the seat, marked offline with the same 2 in word 4 as for a lost
    // connection.
    EXPECT_EQ(W::Get(offline[0].body, 4), 2);
    EXPECT_TRUE(m_pGame->GetSeat(0).bOffline);
    // Its requests are no longer a seated client's.
    EXPECT_EQ(m_pClient->Send(kCloseAsk, m_pClient->Body(8), true).dwStatus, kRefused);
}

}  // namespace
