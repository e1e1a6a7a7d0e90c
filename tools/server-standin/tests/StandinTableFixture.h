/*
 * Gives table tests a game, a client driver and a clock that moves only when told to. Time passes
 * through Advance, which moves the clock, ticks the game and then hands its output to the drivers
 * in m_drivers. A test normally calls EnterAndDeal and then AdvanceDeal before it plays, and may
 * call ExpectTilesConserved at any point after that. SetUp builds a table with a fixed seed, and
 * SetUpTable replaces it when a test needs another description.
 */
#pragma once
// One table core on a manual clock with the client's driver at chair 0.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "tools/server-standin/CStandinGame.h"
#include "tools/server-standin/StandinTiles.h"
#include "tools/server-standin/StandinWords.h"
#include "tools/server-standin/testing/CStandinClientDriver.h"

namespace W = StandinWords;
using namespace StandinCode;

// Faces by suit (0 characters, 1 bamboo, 2 dots), value 1-9 and copy 0-3;
// honours 1-7 (east to white).
inline int32_t Suited(int32_t nSuit, int32_t nValue, int32_t nCopy)
{
    // Suited(1, 5, 0) is 36 + 0 + 4 = 40, the first bamboo five.
    return nSuit * 36 + nCopy * 9 + nValue - 1;
}
inline int32_t Honour(int32_t nHonour, int32_t nCopy)
{
    // Honour(1, 1) is 108 + 7 + 0 = 115, the second east. The highest is Honour(7, 3) = 135.
    return 108 + nCopy * 7 + nHonour - 1;
}

class StandinTableFixture : public ::testing::Test {
protected:
    void SetUpTable(StandinTableDesc desc)
    {
        m_pGame = std::make_unique<CStandinGame>(desc, m_clock);
        m_pClient = std::make_unique<CStandinClientDriver>(*m_pGame, 1, desc.nClientChair);
        // The list is assigned anew, so add onlookers after this call or they will get no
        // deliveries.
        m_drivers = {m_pClient.get()};
    }
    void SetUp() override
    {
        StandinTableDesc desc = MakeDefaultTableDesc();
        desc.dwSeed = 7;
        SetUpTable(desc);
    }
    CStandinClientDriver &AddOnlooker(int nClient, int32_t nChair)
    {
        m_onlookers.push_back(std::make_unique<CStandinClientDriver>(*m_pGame, nClient, nChair, true));
        // The list holds plain pointers. They stay valid when m_onlookers grows, because each
        // driver lives in its own allocation.
        m_drivers.push_back(m_onlookers.back().get());
        return *m_onlookers.back();
    }
    void Deliver() { CStandinClientDriver::Deliver(*m_pGame, m_drivers); }
    void Advance(uint32_t dwMs)
    {
        m_clock.Advance(dwMs);
        // Tick has to follow the clock, since it acts on the new time, and come before Deliver, so
        // that what it produces reaches the drivers in the same step.
        m_pGame->Tick();
        Deliver();
    }
    // Through the deal's animation time, in half seconds.
    void AdvanceDeal()
    {
        // The limit of 100 steps, 50 seconds of table time, ends the loop if the deal never
        // finishes.
        for (int n = 0; n < 100 && m_pGame->GetPhase() == StandinPhase::Dealing; ++n)
            Advance(500);
    }
    // Enter, let the scripted seats get ready, get ready: the hand is dealt.
    void EnterAndDeal(const StandinDealPlan *pPlan = nullptr)
    {
        // The plan has to be set before the last seat gets ready, since that starts the deal.
        if (pPlan != nullptr)
            m_pGame->SetNextDeal(*pPlan);
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_EQ(m_pClient->Enter().dwStatus, kEntered);
        Advance(m_pGame->GetDesc().dwThinkMs);
        m_pClient->Ready();
        Deliver();
        ASSERT_EQ(m_pGame->GetPhase(), StandinPhase::Dealing);
    }
    // Each face of the wall is in exactly one place.
    void ExpectTilesConserved() const
    {
        std::vector<int32_t> seen;
        for (int32_t nChair = 0; nChair < 4; ++nChair) {
            const StandinSeat &seat = m_pGame->GetSeat(nChair);
            seen.insert(seen.end(), seat.hand.begin(), seat.hand.end());
            seen.insert(seen.end(), seat.discards.begin(), seat.discards.end());
            seen.insert(seen.end(), seat.flowers.begin(), seat.flowers.end());
            for (const StandinMeld &meld : seat.melds) {
                seen.insert(seen.end(), meld.handFaces.begin(), meld.handFaces.end());
                // A negative number means the meld has no such tile. A claimed tile must have left
                // the discards, or it would be found twice here.
                if (meld.nClaimed >= 0)
                    seen.push_back(meld.nClaimed);
                if (meld.nAdded >= 0)
                    seen.push_back(meld.nAdded);
            }
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a face in two places";
        // Three suits of 36 and 28 honours make 136, so the sum fits a wall without flowers.
        EXPECT_EQ(int32_t(seen.size()) + m_pGame->GetWallLeft(), 136);
    }
    // A hand with 14 faces for the banker (drawn first) and 13 for the others.
    static StandinDealPlan Plan(std::array<std::vector<int32_t>, 4> hands)
    {
        StandinDealPlan plan;
        plan.hands = std::move(hands);
        plan.nBreak = 40;
        return plan;
    }

    // Members are destroyed in reverse order, so the drivers go before the game they refer to, and
    // the game before its clock. Keep this order.
    platform::ManualClock m_clock{1000};
    std::unique_ptr<CStandinGame> m_pGame;
    std::unique_ptr<CStandinClientDriver> m_pClient;
    std::vector<std::unique_ptr<CStandinClientDriver>> m_onlookers;
    std::vector<CStandinClientDriver *> m_drivers;
};
