// Twenty seeded hands under auto-play against the stand-in's table, with the
// client's rows checked before every settlement.
#include "mahjong/testing/StandinWholeHands.h"

#include <gtest/gtest.h>

namespace {

TEST(StandinWholeHandLongTest, TwentySeededHandsMatchTheTable)
{
    ExpectSeededHands(7, 20);
}

}  // namespace
