// Seeded whole hands under auto-play: the client's rows match the table's
// before every settlement, and the client made its own moves on the way.
#include "mahjong/testing/StandinWholeHands.h"

#include <gtest/gtest.h>


namespace {

TEST(StandinWholeHandTest, SeededHandsUnderAutoPlayMatchTheTable)
{
    ExpectSeededHands(3, 3);
}

}  // namespace
