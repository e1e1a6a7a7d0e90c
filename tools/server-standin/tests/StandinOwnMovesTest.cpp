#include "tools/server-standin/tests/StandinTableFixture.h"

namespace {

class StandinOwnMovesTest : public StandinTableFixture {
protected:
    void SetUp() override
    {
        StandinTableDesc desc = MakeDefaultTableDesc();
        desc.nFlowers = 1;
        // With a stake other than 1, a score that was not multiplied by the stake fails the
        // checks.
        desc.nPointStake = 3;
        SetUpTable(desc);
    }
};

// The client deals itself a flower and four 1-characters: the flower is laid
// out before the hand, the gang's replacement completes the hand, and the
// self-drawn win after a gang scores both.
TEST_F(StandinOwnMovesTest, DealtFlowerConcealedGangAndSelfDrawnHu)
{
    // Once 5 replaces the flower and 6 replaces the gang, the hand is complete: the gang 0, 9, 18,
    // 27, the runs 1-2-3, 4-5-6 and 36-37-38, and the pair 76, 85.
    std::vector<int32_t> client = {136, 0, 9, 18, 27, 1, 2, 3, 36, 37, 38, 76, 85, 4};
    StandinDealPlan plan = Plan({client, {}, {}, {}});
    // Order matters: the flower takes 5 during the deal, so the gang gets 6.
    plan.tailDraws = {5, 6};
    EnterAndDeal(&plan);
    const auto start = m_pClient->PushesOf(kHandStart).back().body;
    EXPECT_EQ(W::Get(start, 85), 136);
    EXPECT_EQ(W::Get(start, 229), 1);
    EXPECT_EQ(W::Get(start, 37), 1);
    EXPECT_EQ(W::Get(start, 53), 5) << "the flower's replacement holds its place";
    AdvanceDeal();
    StandinAnswer gang = m_pClient->OwnGang(kConcealedGang, 0);
    ASSERT_EQ(gang.dwStatus, kSuccess);
    EXPECT_EQ(W::Get(gang.data, 1), 6);
    EXPECT_EQ(W::Get(gang.data, 2), 39) << "the second tail tile";
    EXPECT_EQ(W::Get(gang.data, 3), StandinClaim::kHu) << "the replacement wins: the client may hu";
    ExpectTilesConserved();
    StandinAnswer hu = m_pClient->Hu(2);
    ASSERT_EQ(hu.dwStatus, kSuccess);
    const StandinHandResult &result = m_pGame->GetLastResult();
    EXPECT_EQ(result.nWinner, 0);
    EXPECT_EQ(result.nDiscarder, -1);
    const size_t nRecord = 413;
    EXPECT_EQ(W::Get(result.body, nRecord + 3 + 1), 1) << "self-drawn";
    EXPECT_EQ(W::Get(result.body, nRecord + 3 + 3), 1) << "on a gang's replacement";
    // A concealed gang is paid twice by each other chair, on top of the hand.
    const int32_t nStake = m_pGame->GetDesc().nPointStake;
    // Three chairs pay 2 each, so at a stake of 3 this is 18, and each payer's record below shows
    // -6.
    EXPECT_EQ(W::Get(result.body, nRecord + 36 + 1), 6 * nStake) << "the concealed gang's points";
    // The hand's worth is the product of its eight items, with an item of 0 counted as 1 so that
    // it does not wipe out the product.
    int32_t nFan = 1;
    for (size_t nItem = 0; nItem < 8; ++nItem)
        nFan *= std::max(W::Get(result.body, nRecord + 3 + nItem), 1);
    for (size_t n = 1; n < 4; ++n) {
        EXPECT_EQ(W::Get(result.body, nRecord + n * CMainGameRule::kResultRecordWords + 36 + 1), -2 * nStake);
        EXPECT_EQ(result.nScoreChange[n], -(nFan + 2) * nStake);
    }
    EXPECT_EQ(result.nScoreChange[0], -3 * result.nScoreChange[1]);
    EXPECT_EQ(W::Get(result.body, 169), -1);
    // Not a win any more once the hand has ended.
    EXPECT_NE(m_pClient->Hu(2).dwStatus, kSuccess);
}

TEST_F(StandinOwnMovesTest, OwnMovesOutOfTurnAreRefused)
{
    EnterAndDeal();
    AdvanceDeal();
    EXPECT_NE(m_pClient->Draw().dwStatus, kSuccess) << "the banker holds his drawn tile";
    EXPECT_EQ(m_pClient->Discard(200).dwStatus, kDiscardRefused);
    EXPECT_NE(m_pClient->Hu(2).dwStatus, kSuccess);
    // This succeeds only if the refused moves above left the turn and the hand usable.
    EXPECT_EQ(m_pClient->Discard(m_pClient->GetHand()[0]).dwStatus, kSuccess);
    EXPECT_EQ(m_pClient->Discard(m_pClient->GetHand()[0]).dwStatus, kDiscardRefused) << "one discard a turn";
}

TEST_F(StandinOwnMovesTest, DrawnFlowerIsLaidOutAndReplacedFromTheTail)
{
    std::vector<int32_t> client;
    for (int32_t v = 1; v <= 9; ++v)
        client.push_back(Suited(0, v, 0));
    for (int32_t v = 1; v <= 5; ++v)
        client.push_back(Suited(1, v, 0));
    StandinDealPlan plan = Plan({client, {}, {}, {}});
    // Three scripted draws, then the client's: the flower.
    plan.frontDraws = {Suited(2, 1, 3), Suited(2, 4, 3), Suited(2, 7, 3), 136};
    plan.tailDraws = {Suited(1, 9, 3)};
    EnterAndDeal(&plan);
    CStandinClientDriver &looker = AddOnlooker(2, 0);
    ASSERT_EQ(looker.Enter().dwStatus, kEntered);
    AdvanceDeal();
    ASSERT_EQ(m_pClient->Discard(Suited(1, 5, 0)).dwStatus, kSuccess);
    // Passing on every claim offered keeps the client from taking a turn early, which would shift
    // who gets the scripted draws. The limit of 200 steps ends a stalled hand, and the draw checks
    // then fail.
    for (int n = 0; n < 200 && !(m_pGame->GetPhase() == StandinPhase::Draw && m_pGame->GetTurnChair() == 0); ++n) {
        if (m_pGame->GetPhase() == StandinPhase::Claim && m_pGame->GetClaimFlags()[0] != 0)
            m_pClient->Pass();
        Advance(500);
    }
    StandinAnswer draw = m_pClient->Draw();
    ASSERT_EQ(W::Get(draw.data, 1), 136);
    StandinAnswer flower = m_pClient->Flower(136);
    ASSERT_EQ(flower.dwStatus, kSuccess);
    EXPECT_EQ(W::Get(flower.data, 1), Suited(1, 9, 3));
    // The first tail draw reports 38; in the gang test the flower had already used it, hence 39
    // there.
    EXPECT_EQ(W::Get(flower.data, 2), 38);
    Deliver();
    auto laid = looker.PushesOf(kFlowerDone);
    ASSERT_EQ(laid.size(), 1u);
    EXPECT_EQ(laid[0].body.size(), 28u);
    EXPECT_EQ(W::Get(laid[0].body, 3), 0);
    EXPECT_EQ(W::Get(laid[0].body, 4), 136);
    // The onlooker learns which flower was laid out but not the tile that replaced it, which only
    // the client's own answer shows.
    EXPECT_EQ(W::Get(laid[0].body, 5), TileRules::kHiddenFace);
    EXPECT_EQ(W::Get(laid[0].body, 6), 38);
    EXPECT_EQ(m_pGame->GetSeat(0).flowers, std::vector<int32_t>{136});
    EXPECT_EQ(m_pClient->Discard(136).dwStatus, kDiscardRefused) << "a flower is not let go";
    ExpectTilesConserved();
}

}  // namespace
