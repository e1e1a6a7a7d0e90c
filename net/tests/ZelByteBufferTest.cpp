/*
 * Checks the growable byte queue: how its capacity moves in steps of 1024, how reading and
 * removing treat counts that are too large, and that bytes put in front come out first.
 */
#include "net/channel/ZelByteBuffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// Consecutive byte values from first on, wrapping from 255 to 0, so that misplaced bytes show in a
// comparison.
std::vector<uint8_t> Iota(size_t n, uint8_t first = 0)
{
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

TEST(ZelByteBuffer, CapacityStartsAtZeroAndGrowsInSteps)
{
    ZelByteBuffer buffer;
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(buffer.Capacity(), 0u);
    // Clear on a new buffer already allocates the first step of 1024 bytes.
    buffer.Clear();
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(buffer.Capacity(), 1024u);
    buffer.Append(Iota(1025));
    EXPECT_EQ(buffer.Capacity(), 2048u);
    buffer.Remove(1025);
    buffer.Clear();
    EXPECT_EQ(buffer.Capacity(), 2048u) << "the buffer never shrinks";
    // Reserve and Grow return the new capacity, or 0 when nothing had to grow. 3000 rounds up to 3
    // * 1024 = 3072.
    EXPECT_EQ(buffer.Reserve(100), 0u);
    EXPECT_EQ(buffer.Reserve(3000), 3072u);
    EXPECT_EQ(buffer.Grow(3073), 4096u);
    EXPECT_EQ(buffer.Grow(4000), 0u) << "fits the rounded capacity";
}

TEST(ZelByteBuffer, ReadAndRemoveRefuseCountsAboveTheCapacity)
{
    // The limit is the capacity, 1024 after Clear, and not the 4 bytes held.
    ZelByteBuffer buffer;
    buffer.Clear();
    buffer.Append(Iota(4, 1));
    std::vector<uint8_t> out(2000, 0xEE);
    EXPECT_EQ(buffer.Read(std::span(out).first(2000)), 0u);
    EXPECT_EQ(buffer.Size(), 4u) << "a wild count leaves the bytes in place";
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(buffer.Remove(1025), 0u);
    EXPECT_EQ(buffer.Size(), 4u);

    // 10 is more than the buffer holds but within its capacity, so the read returns the 4 bytes
    // there are and takes them out.
    EXPECT_EQ(buffer.Read(std::span(out).first(10)), 4u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), Iota(4, 1));
    EXPECT_EQ(buffer.Size(), 0u);
}

TEST(ZelByteBuffer, PrependPutsNewBytesBeforeOld)
{
    ZelByteBuffer buffer;
    buffer.Append(Iota(16, 100));
    buffer.Prepend(Iota(4, 1));
    std::vector<uint8_t> expected = Iota(4, 1);
    auto old = Iota(16, 100);
    expected.insert(expected.end(), old.begin(), old.end());
    EXPECT_EQ(buffer.ToVector(), expected);

    // Six bytes take the four prepended ones and two of the old, so what is left starts at 102.
    EXPECT_EQ(buffer.Remove(6), 6u);
    EXPECT_EQ(buffer.ToVector(), std::vector<uint8_t>(expected.begin() + 6, expected.end()));
}

}  // namespace
