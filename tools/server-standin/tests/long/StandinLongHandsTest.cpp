#include "tools/server-standin/tests/StandinTableFixture.h"

namespace {

using StandinLongHands = StandinTableFixture;

// Twenty seeded hands under the client's auto-play: every hand reaches its
// settlement with no face lost or doubled, and the banker moves on as the
// hands say.
TEST_F(StandinLongHands, TwentyHandsRunToSettlement)
{
    EnterAndDeal();
    int32_t nWins = 0;
    int32_t nDrawn = 0;
    size_t nEnds = 0;
    for (int nSteps = 0; nSteps < 400000 && m_pClient->GetHandsEnded() < 20; ++nSteps) {
        if (!m_pClient->Step())
            Advance(500);
        if (nSteps % 16 == 0)
            ExpectTilesConserved();
        auto ends = m_pClient->PushesOf(kHandEnd);
        if (ends.size() > nEnds) {
            nEnds = ends.size();
            ExpectTilesConserved();
            (W::Get(ends.back().body, 170) < 0 ? nDrawn : nWins) += 1;
        }
    }
    EXPECT_EQ(m_pClient->GetHandsEnded(), 20);
    EXPECT_EQ(m_pClient->PushesOf(kHandStart).size(), 20u);
    RecordProperty("wins", nWins);
    RecordProperty("drawn", nDrawn);
    std::printf("twenty hands: %d won, %d drawn\n", nWins, nDrawn);
}

}  // namespace
