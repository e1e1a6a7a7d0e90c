// The own tiles offered for a chi or a gang (with the joker room's
// exception), the own-hand helpers, and the stake and banker's dice shown
// in the centre and beside the banker.
#include "SceneTestSupport.h"

#include "engine/core/PlaneEntity.h"

namespace {

class ChoicesTest : public SceneTest {
protected:
    void SetUp() override
    {
        Start(kLarge);
        Game().ResetScene();
        m_rule.GetTableStateStorage()[CGameRule::kStateWildFace1] = -1;
        m_rule.GetTableStateStorage()[CGameRule::kStateWildFace2] = -1;
    }
    void SetOwnHand(const std::vector<int32_t> &faces)
    {
        for (size_t i = 0; i < faces.size(); ++i) {
            MJTile &t = *Game().GetHandTile(3, static_cast<int32_t>(i) + 1);
            t = {};
            t.nFace = faces[i];
            t.bUsed = 1;
            t.bInHand = 1;
        }
    }
    std::vector<int32_t> EnabledFaces()
    {
        std::vector<int32_t> faces;
        for (int32_t nPos = 0; nPos < 14; ++nPos) {
            const MJTile &t = *Game().GetHandTile(3, nPos);
            if (t.bUsed != 0 && t.bInHand != 0 && t.bDisabled == 0)
                faces.push_back(t.nFace);
        }
        return faces;
    }
    void SetChiOptions(std::initializer_list<int32_t> faces)
    {
        CMJGameBase::OperateRecord &record = Game().GetOperateRecord(CMJGameBase::kOperateChi);
        std::fill(std::begin(record.nFaces), std::end(record.nFaces), -1);
        record.nCount = static_cast<int32_t>(faces.size());
        std::copy(faces.begin(), faces.end(), record.nFaces);
    }
};

TEST_F(ChoicesTest, ChiEnablesTheListedFacesOnly)
{
    // 四万 twice (faces 3 and 12), 五万 once.
    SetOwnHand({3, 4, 12, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130});
    SetChiOptions({3, 4});
    Game().EnableChiChoices();
    EXPECT_EQ(EnabledFaces(), (std::vector<int32_t> {3, 4}));
    EXPECT_TRUE(Game().HasDisabledTile());
    Game().ClearOwnTileMarks();
    EXPECT_FALSE(Game().HasDisabledTile());
}

TEST_F(ChoicesTest, JokerRoomKeepsTheJokerDisabled)
{
    // 一条 (face 36) is the joker; 37 is another 一条.
    m_rule.GetTableStateStorage()[CGameRule::kStateWildFace1] = 36;
    SetOwnHand({36, 37, 38, 56, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    SetChiOptions({36, 38});
    for (uint32_t dwOptions : {0u, 8u}) {
        SCOPED_TRACE(dwOptions);
        m_app.m_dwRoomOptions = dwOptions;
        EXPECT_EQ(Game().IsJokerRoom(), dwOptions != 0);
        Game().EnableChiChoices();
        const std::vector<int32_t> expected = dwOptions != 0 ? std::vector<int32_t> {38} : std::vector<int32_t> {36, 38};
        EXPECT_EQ(EnabledFaces(), expected);
    }
}

TEST_F(ChoicesTest, GangCountsConcealedTilesAndPengs)
{
    SceneMainGame &g = Game();
    struct Case {
        const char *pszName;
        std::vector<int32_t> hand;
        bool bPeng;  // a peng of 东 (108, 115, 122) in the first group
        std::vector<int32_t> enabled;
    };
    const Case kCases[] = {
        {"peng plus the fourth in the hand", {129, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true, {129}},
        {"a lone 东 without its peng", {129, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false, {}},
        {"four concealed", {0, 9, 18, 27, 40, 50, 60, 70, 80, 90, 100, 101, 102}, false, {0, 9, 18, 27}},
        {"hidden faces count nowhere", {200, 200, 200, 200, 1, 2, 3}, false, {}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        g.ResetScene();
        SetOwnHand(c.hand);
        for (int32_t nPos = static_cast<int32_t>(c.hand.size()) + 1; nPos < 14; ++nPos)
            g.GetHandTile(3, nPos)->bUsed = 0;
        if (c.bPeng) {
            for (int32_t i = 0; i < 3; ++i) {
                MJTile &t = *g.GetHandTile(3, 17 - i);
                t.bUsed = 1;
                t.nMeldType = kMeldTypePeng;
                t.nFace = 108 + 7 * i;
            }
        }
        g.EnableGangChoices();
        EXPECT_EQ(EnabledFaces(), c.enabled);
    }
}

TEST_F(ChoicesTest, OwnHandHelpers)
{
    SceneMainGame &g = Game();
    SetOwnHand({5, 14, 14, 200, 30});
    std::array<int32_t, 32> out;
    out.fill(-1);
    // Only the first 14 is left out; the list goes on from entry 2.
    EXPECT_EQ(g.GetHandFacesExcept(out, 2, 14), 6);
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.begin() + 6), (std::vector<int32_t> {-1, -1, 5, 14, 200, 30}));
    std::array<int32_t, 64> counts {};
    counts[1] = 7;
    // The hidden face has no index and is not counted; the array adds up.
    EXPECT_EQ(g.CountOwnHand(counts), 4);
    EXPECT_EQ(counts[1], 7);
    std::array<int32_t, 32> list;
    list.fill(3);
    list[4] = 9;
    CMJGameBase::RemoveFaceFromList(list, 3);
    EXPECT_EQ(CMJGameBase::CountFaceList(list), 1);
    CMJGameBase::ClearFaceList(list);
    EXPECT_EQ(CMJGameBase::CountFaceList(list), 0);
}

TEST(MoneyDigits, CountAndPower)
{
    const std::pair<int32_t, int32_t> kDigits[] = {{-5, 1}, {0, 1}, {9, 1}, {10, 2}, {12345, 5},
                                                   {9999999, 7}, {10000000, 8}, {2147483647, 8}};
    for (const auto &[v, n] : kDigits)
        EXPECT_EQ(CMainGame::CountDigits(v), n) << v;
    EXPECT_EQ(CMainGame::PowerOfTen(0), 1);
    EXPECT_EQ(CMainGame::PowerOfTen(4), 10000);
    EXPECT_EQ(CMainGame::PowerOfTen(-1), 0);
}

class MoneyTest : public SceneTest {
protected:
    void SetUp() override { Start(kLarge); }
    void ShowStake(int32_t nStake, int32_t nDie1 = 3, int32_t nDie2 = 5, int32_t nBanker = 0)
    {
        auto words = m_rule.GetTableStateStorage();
        words[CGameRule::kStateSilverStake] = nStake;
        words[CGameRule::kStateDice] = nDie1;
        words[CGameRule::kStateDice + 1] = nDie2;
        words[CGameRule::kStateBankerChair] = nBanker;
        Game().ShowCaptions();
    }
    int32_t ShownDigits()
    {
        int32_t n = 0;
        for (int i = 0; i < CMainGame::kMoneyDigits; ++i)
            n += Game().GetMoneyDigit(i)->IsShown() != 0 ? 1 : 0;
        return n;
    }
};

TEST_F(MoneyTest, StakeShowsItsDigitsTwelveApartAndTheLabelAfter)
{
    struct Case {
        int32_t nStake;
        int32_t nDigits;
    };
    // A stake outside 0..99,999,999 is held to it.
    for (const Case &c : {Case {0, 1}, Case {12345, 5}, Case {999999, 6}, Case {-40, 1}}) {
        SCOPED_TRACE(c.nStake);
        ShowStake(c.nStake);
        const engine::GameEntity *pIcon = Game().GetMoneyIcon();
        const engine::Rect info = Game().GetInfoRect();
        EXPECT_EQ(pIcon->GetX(), (info.nLeft + info.nRight) / 2 - 50);
        EXPECT_EQ(pIcon->GetY(), (info.nTop + info.nBottom) / 2 + 1);
        ASSERT_EQ(ShownDigits(), c.nDigits);
        for (int i = 0; i < c.nDigits; ++i)
            EXPECT_EQ(Game().GetMoneyDigit(i)->GetX(), pIcon->GetX() + 6 + 12 * (i + 1));
        EXPECT_EQ(Game().GetMoneyLabel()->GetX(), Game().GetMoneyDigit(c.nDigits - 1)->GetX() + 20);
        EXPECT_EQ(Game().GetMoneyLabel()->GetY(), pIcon->GetY() + 1);
        EXPECT_EQ(Game().GetMoneyTenThousands()->IsShown(), 0u);
    }
}

// The whole display stays inside the info area (its right edge is the right
// wall): an amount that would pass it moves left, and one wider than the
// area is shown in ten thousands with 万 before the unit.
TEST_F(MoneyTest, StakeKeepsInsideTheInfoArea)
{
    struct Case {
        int32_t nStake;
        int32_t nDigits;
        bool bTenThousands;
    };
    for (const Case &c : {Case {999999, 6, false}, Case {1000000, 3, true}, Case {1234567, 3, true},
                          Case {99999999, 4, true}, Case {100000000, 4, true}}) {
        SCOPED_TRACE(c.nStake);
        ShowStake(c.nStake);
        const engine::Rect info = Game().GetInfoRect();
        const engine::GameEntity *pIcon = Game().GetMoneyIcon();
        const engine::GameEntity *pUnit = Game().GetMoneyLabel();
        const engine::GameEntity *pWan = Game().GetMoneyTenThousands();
        ASSERT_EQ(ShownDigits(), c.nDigits);
        EXPECT_EQ(pWan->IsShown() != 0, c.bTenThousands);
        EXPECT_GE(pIcon->GetX() - pIcon->GetWidth() / 2, info.nLeft);
        EXPECT_LE(pUnit->GetX() + (pUnit->GetWidth() + 1) / 2, info.nRight);
        const engine::GameEntity *pLast = Game().GetMoneyDigit(c.nDigits - 1);
        if (c.bTenThousands) {
            EXPECT_GE(pWan->GetX() - pWan->GetWidth() / 2, pLast->GetX() + pLast->GetWidth() / 2);
            EXPECT_GE(pUnit->GetX() - pUnit->GetWidth() / 2, pWan->GetX() + pWan->GetWidth() / 2);
        } else {
            EXPECT_GE(pUnit->GetX() - pUnit->GetWidth() / 2, pLast->GetX() + pLast->GetWidth() / 2);
        }
    }
    // Back to a short amount: the 万 goes, the icon returns to its place.
    ShowStake(500);
    EXPECT_EQ(Game().GetMoneyTenThousands()->IsShown(), 0u);
    const engine::Rect info = Game().GetInfoRect();
    EXPECT_EQ(Game().GetMoneyIcon()->GetX(), (info.nLeft + info.nRight) / 2 - 50);
}

std::vector<uint32_t> PixelsOf(engine::GameEntity *pPlane)
{
    engine::PlaneEntity plane(*pPlane);
    const uint32_t *pPixels = plane.GetPixels();
    const size_t n = static_cast<size_t>(plane.GetCanvasWidth()) * static_cast<size_t>(plane.GetCanvasHeight());
    return pPixels != nullptr ? std::vector<uint32_t>(pPixels, pPixels + n) : std::vector<uint32_t> {};
}

// Each digit plane holds its digit's cell of the strip: equal digits draw
// equal planes, different digits different ones, and a stake past eight
// digits draws the eight nines held, in ten thousands: four nines.
TEST_F(MoneyTest, DigitPlanesHoldTheirDigitsCells)
{
    ShowStake(1121);
    const auto one = PixelsOf(Game().GetMoneyDigit(0));
    ASSERT_FALSE(one.empty());
    EXPECT_TRUE(std::any_of(one.begin(), one.end(), [](uint32_t p) { return (p >> 24) != 0; })) << "a blank digit";
    EXPECT_EQ(PixelsOf(Game().GetMoneyDigit(1)), one);
    EXPECT_NE(PixelsOf(Game().GetMoneyDigit(2)), one);
    EXPECT_EQ(PixelsOf(Game().GetMoneyDigit(3)), one);
    ShowStake(9);
    const auto nine = PixelsOf(Game().GetMoneyDigit(0));
    ShowStake(2000000000);
    ASSERT_EQ(ShownDigits(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PixelsOf(Game().GetMoneyDigit(i)), nine) << i;
}

TEST_F(MoneyTest, BankersDiceShowTheirFacesBesideTheBanker)
{
    ShowStake(0, 3, 5, 0);
    const engine::Rect own = Game().GetSeatRect(3);
    const engine::GameEntity *pFirst = Game().GetDealerDie(0);
    const engine::GameEntity *pSecond = Game().GetDealerDie(1);
    EXPECT_EQ(ImageOf(pFirst).nSourceX, 2 * 40);
    EXPECT_EQ(ImageOf(pSecond).nSourceX, 4 * 40);
    EXPECT_EQ(pFirst->GetWidth(), 40);
    EXPECT_EQ(pFirst->GetHeight(), 40);
    // 300 and 270 along the own seat; 110 down would put them half below
    // the pane: they rise, together, just over the own hand.
    EXPECT_EQ(pFirst->GetX(), own.nLeft + 300);
    EXPECT_EQ(pSecond->GetX(), own.nLeft + 270);
    EXPECT_EQ(pFirst->GetY(), own.nTop - 2 - 20);
    EXPECT_EQ(pSecond->GetY(), own.nTop - 2 - 20);
    // The left seat's banker: 23 left of its area is off the pane; the pair,
    // 30 apart, goes past the seat's flowers instead.
    ShowStake(0, 1, 6, Game().SeatToChair(0));
    const engine::Rect left = Game().GetSeatRect(0);
    const engine::Rect flowers = Game().GetFlowerArea(0);
    EXPECT_EQ(pFirst->GetX(), flowers.nRight + 2 + 20);
    EXPECT_EQ(pFirst->GetY(), left.nTop + 100);
    EXPECT_EQ(pSecond->GetY(), left.nTop + 130);
    // The same two entities serve every hand.
    EXPECT_EQ(Game().GetDealerDie(0), pFirst);
    // A die word outside 1-6 shows no die.
    for (int32_t v : {0, 7, -2}) {
        ShowStake(0, v, 2, 0);
        EXPECT_FALSE(Game().GetDealerDie(0)->IsShown()) << v;
        EXPECT_TRUE(Game().GetDealerDie(1)->IsShown()) << v;
    }
}

}  // namespace
