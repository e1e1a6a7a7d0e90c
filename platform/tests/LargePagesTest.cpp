#include "platform/LargePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

const uint8_t* BytesOf(const platform::LargePages& pages)
{
    return static_cast<const uint8_t*>(pages.Data());
}

bool IsZero(const platform::LargePages& pages)
{
    return std::all_of(BytesOf(pages), BytesOf(pages) + pages.Size(), [](uint8_t nByte) { return nByte == 0; });
}

// Sizes of a screen's planes and of an inflated message's room, including
// ones that are not a whole number of words, of pages or of large pages:
// every byte is there, zero, and writable; a new size gives zeroed bytes
// again, however the old ones were written.
TEST(LargePagesTest, EverySizeComesZeroedAndWritable)
{
    platform::LargePages pages;
    const size_t sizes[] = { 1, 4093, 1024 * 768 * 8, 1366 * 768 * 8 + 7, (size_t { 16 } << 20) + 1, 4096 * 4096 * 4 };
    for (size_t nBytes : sizes) {
        SCOPED_TRACE(nBytes);
        ASSERT_TRUE(pages.Reset(nBytes));
        ASSERT_NE(pages.Data(), nullptr);
        ASSERT_EQ(pages.Size(), nBytes);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pages.Data()) % alignof(std::max_align_t), 0u);
        EXPECT_TRUE(IsZero(pages));
        std::fill_n(static_cast<uint8_t*>(pages.Data()), nBytes, uint8_t { 0xA5 });
    }
    platform::LargePages moved(std::move(pages));
    EXPECT_EQ(pages.Data(), nullptr);
    EXPECT_EQ(moved.Size(), size_t { 4096 } * 4096 * 4);
    EXPECT_EQ(BytesOf(moved)[moved.Size() - 1], 0xA5);
    ASSERT_TRUE(moved.Reset(0));
    EXPECT_EQ(moved.Data(), nullptr);
    EXPECT_EQ(moved.Size(), 0u);
}

TEST(LargePagesTest, ASizeBeyondTheAddressSpaceIsRefusedAndHoldsNothing)
{
    platform::LargePages pages;
    ASSERT_TRUE(pages.Reset(16));
    for (size_t nBytes : { std::numeric_limits<size_t>::max() / 2, std::numeric_limits<size_t>::max() }) {
        SCOPED_TRACE(nBytes);
        EXPECT_FALSE(pages.Reset(nBytes));
        EXPECT_EQ(pages.Data(), nullptr);
        EXPECT_EQ(pages.Size(), 0u);
    }
}

}  // namespace
