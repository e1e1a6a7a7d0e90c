// A hand from its start body to the end of the deal on the engine: the
// scene it leaves (golden dumps on both screens), the chain's timing and
// sounds, the dealer's fourteenth tile, dice or a chain the server's words
// would otherwise break, and the banker's click before the turn opens.
#include "SceneLayoutTable.h"
#include "SceneTestSupport.h"

#include "engine/core/GameControl.h"
#include "engine/core/InputState.h"
#include "engine/core/ParticleEntity.h"

namespace {

int32_t CountBound(SceneMainGame &game, int32_t nKind, int32_t nSeat)
{
    int32_t n = 0;
    for (size_t i = 1; i < CMJGame::kBindingCount; ++i) {
        const auto &w = game.GetBinding(i).words;
        n += w[0] == nKind && w[2] == nSeat && game.GetBinding(i).pEntity->IsShown() != 0 ? 1 : 0;
    }
    return n;
}

TEST_F(SceneTest, DealLeavesTheGoldenSceneOnBothScreens)
{
    for (const Screen &screen : {kLarge, kSmall}) {
        SCOPED_TRACE(screen.pszName);
        TearDown();
        Start(screen);
        PlayHand(TypicalHand());
        // The places come from the layout table, never from an earlier dump.
        const SceneLayoutTable table(screen.nWidth, screen.nHeight, screen.nHeight == kSmall.nHeight,
                                     Game().SeatToChair(3));
        ASSERT_EQ(table.CheckScene(Game()), "");
        ExpectGolden(DumpEntities(), std::string("deal_") + screen.pszName + ".txt");
    }
}

TEST_F(SceneTest, DealtHandsShowFourteenTilesAtTheDealerThirteenElsewhere)
{
    Start(kLarge);
    HandStartBody body = TypicalHand();
    body.Word(CGameRule::kStateBankerChair, 1).Word(CGameRule::kStateTurnChair, 1).Word(49, 13).Word(50, 14);
    body.OwnHand({0, 4, 9, 13, 40, 41, 44, 75, 80, 108, 109, 110, 130});
    PlayHand(body);
    // Chair 1 sits at relative seat 0 for the own chair 0.
    EXPECT_EQ(CountBound(Game(), kRowHandShown, 0), 14);
    for (int32_t nSeat : {1, 2, 3})
        EXPECT_EQ(CountBound(Game(), kRowHandShown, nSeat), 13) << nSeat;
    EXPECT_EQ(CountBound(Game(), kRowFlower, 0), 2);
    EXPECT_EQ(CountBound(Game(), kRowFlower, 2), 1);
}

TEST_F(SceneTest, ChainRunsOnItsClock)
{
    struct Case {
        const char *pszName;
        std::array<int32_t, 4> dice;
        int64_t nDiceMs;     // hand start to 210002
        bool bDiceSound;
    };
    const Case kCases[] = {
        {"one throw", {3, 5, 0, 0}, 1600, true},
        {"two throws", {3, 5, 2, 6}, 3200, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        TearDown();
        Start(kLarge);
        m_host.m_sounds.clear();
        HandStartBody body = TypicalHand();
        for (size_t i = 0; i < 4; ++i)
            body.Word(CGameRule::kStateDice + i, c.dice[i]);
        ASSERT_TRUE(Game().StartHand(body.Bytes()));
        const int64_t nDice = RunUntilCommand(CMJGame::kCmdDiceFinished);
        // Nine 60 ms frames and a one-second hold a throw, give or take the
        // engine's steps.
        EXPECT_NEAR(static_cast<double>(nDice), static_cast<double>(c.nDiceMs), 120.0);
        const int64_t nHands = RunUntilCommand(CMJGame::kCmdRevealFlowers);
        EXPECT_NEAR(static_cast<double>(nHands), 2000.0, 40.0);
        // Flowers at two seats: 300 ms apart, and the end 900 ms on.
        const int64_t nEnd = RunUntilCommand(CMJGame::kCmdDealFinished);
        EXPECT_NEAR(static_cast<double>(nEnd), 900.0, 40.0);
        const auto &sounds = m_host.m_sounds;
        const bool bDiceSound = std::find(sounds.begin(), sounds.end(), std::pair<int32_t, uint32_t> {29101, 0x10}) !=
                                sounds.end();
        EXPECT_EQ(bDiceSound, c.bDiceSound);
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), std::pair<int32_t, uint32_t> {29103, 1}), 4);
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), std::pair<int32_t, uint32_t> {29103, 5}), 2);
    }
}

TEST_F(SceneTest, NoFlowersEndTheDealThreeHundredMillisecondsOn)
{
    Start(kLarge);
    HandStartBody body = TypicalHand();
    body.Flowers(1, {}).Flowers(3, {});
    ASSERT_TRUE(Game().StartHand(body.Bytes()));
    ASSERT_GE(RunUntilCommand(CMJGame::kCmdRevealFlowers), 0);
    EXPECT_NEAR(static_cast<double>(RunUntilCommand(CMJGame::kCmdDealFinished)), 300.0, 40.0);
}

// Dice words come from the server: a value outside 1-6 shows no die, and
// the chain still reaches the deal.
TEST_F(SceneTest, DiceOutsideOneToSixShowNoDieAndTheDealGoesOn)
{
    for (int32_t v : {0, 7, 13, -1, 1000}) {
        SCOPED_TRACE(v);
        TearDown();
        Start(kLarge);
        HandStartBody body = TypicalHand().Word(CGameRule::kStateDice, v);
        ASSERT_TRUE(Game().StartHand(body.Bytes()));
        bool bLeftShown = false;
        ASSERT_GE(RunUntil([&] {
                      bLeftShown = bLeftShown || Game().GetDiceEntity(0)->IsShown() != 0;
                      return Game().m_bDealFinished;
                  }),
                  0);
        EXPECT_FALSE(bLeftShown);
    }
}

// A hand that ends (the scene reset) while its deal chain is queued: the
// queued steps are dropped instead of dealing into the cleared table.
TEST_F(SceneTest, StepsOfAClearedHandAreDropped)
{
    Start(kLarge);
    ASSERT_TRUE(Game().StartHand(TypicalHand().Bytes()));
    ASSERT_GE(RunUntilCommand(CMJGame::kCmdDiceFinished), 0);
    Run(600);
    Game().ResetScene();
    Run(4000);
    EXPECT_FALSE(Game().m_bDealFinished);
    for (int32_t nSeat = 0; nSeat < 4; ++nSeat)
        EXPECT_EQ(CountBound(Game(), kRowHandShown, nSeat), 0) << nSeat;
}

}  // namespace

namespace {

// The real end of the deal for the banker's own hand: the sort's sweep and
// the first turn.
class DealEndTest : public SceneTest {
protected:
    void StartDeal()
    {
        Start(kLarge);
        Game().m_bPlayDealEnd = true;
        ASSERT_TRUE(Game().StartHand(TypicalHand().Bytes()));
        ASSERT_GE(RunUntilCommand(CMJGame::kCmdRevealFlowers), 0);
        ASSERT_FALSE(Game().m_bDealFinished);
    }
    // The own hand's shown tile at nPos: its binding entry, 0 for none.
    int32_t OwnEntry(int32_t nPos)
    {
        for (size_t i = 1; i < CMJGame::kBindingCount; ++i) {
            const auto &w = Game().GetBinding(i).words;
            if (w[0] == kRowHandShown && w[2] == CMJGameBase::kOwnSeat && w[3] == nPos)
                return static_cast<int32_t>(i);
        }
        return 0;
    }
    // What the engine posts for a click on the entry's control.
    void Click(int32_t nEntry)
    {
        const int32_t nControl = Game().GetBinding(static_cast<size_t>(nEntry)).words[CMJGame::kBindControl];
        ASSERT_GT(nControl, 0);
        const engine::GameControl *pControl = Game().GetTileControl(static_cast<size_t>(nControl - 1));
        const engine::EventBinding *pClick = pControl->GetEvent(engine::kEventClick);
        ASSERT_NE(pClick, nullptr) << "the click does nothing";
        auto *pState = static_cast<engine::InputState *>(Game().GetResources().NewMemRes(sizeof(engine::InputState)));
        pState->dwHoveredControl = pControl->GetId();
        Game().GetGameCore().PostMessage(static_cast<uint32_t>(pClick->nCommand), reinterpret_cast<uintptr_t>(pState));
        Game().DispatchMessages();
    }
};

// The banker clicks a tile of the dealt hand before the turn opens: nothing
// goes to the server then, and that tile's discard is asked for once the
// turn opens. A new hand forgets a click of the last one.
TEST_F(DealEndTest, AClickOnTheDealtHandIsPlayedWhenTheTurnOpens)
{
    StartDeal();
    const int32_t nFace = Game().GetHandTile(CMJGameBase::kOwnSeat, 5)->nFace;
    const int32_t nEntry = OwnEntry(5);
    ASSERT_GT(nEntry, 0);
    Click(nEntry);
    EXPECT_TRUE(Game().m_discardRequests.empty());
    ASSERT_GE(RunUntil([&] { return Game().m_bDealFinished; }), 0);
    EXPECT_EQ(Game().m_discardRequests, (std::vector<int32_t> {nFace}));

    TearDown();
    StartDeal();
    Click(OwnEntry(5));
    ASSERT_TRUE(Game().StartHand(TypicalHand().Bytes()));
    ASSERT_GE(RunUntil([&] { return Game().m_bDealFinished; }), 0);
    EXPECT_TRUE(Game().m_discardRequests.empty());
}

// The sort's sparkles end with its sweep instead of lying over the sorted
// hand for their whole life.
TEST_F(DealEndTest, SparklesEndWithTheSortSweep)
{
    StartDeal();
    ASSERT_GE(RunUntil([&] { return Game().m_bDealFinished; }), 0);
    const auto &callbacks = Game().m_callbacks;
    ASSERT_GE(RunUntil([&] { return std::find(callbacks.begin(), callbacks.end(), 210058u) != callbacks.end(); }), 0)
        << "no end of the sort's sweep";
    Run(20);
    for (int i = 0; i < 5; ++i) {
        const engine::EmitterRecord *pEmitter = engine::ParticleEntity(*Game().GetEmitter(i)).GetEmitter();
        ASSERT_NE(pEmitter, nullptr);
        EXPECT_EQ(pEmitter->pFirst, nullptr) << "emitter " << i << " still shows particles";
        EXPECT_EQ(pEmitter->nLeft, 0u) << "emitter " << i;
    }
}

}  // namespace
