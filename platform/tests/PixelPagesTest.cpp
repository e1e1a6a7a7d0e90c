#include "platform/PixelPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

bool IsZero(const platform::PixelPages& pages)
{
    return std::all_of(pages.Data(), pages.Data() + pages.Size(), [](uint32_t dwPixel) { return dwPixel == 0; });
}

// Screen sizes, including ones that are not a whole number of pages or of
// large pages: every pixel is there, zero, and writable; a new size gives
// zeroed pixels again, however the old ones were written.
TEST(PixelPagesTest, EverySizeComesZeroedAndWritable)
{
    platform::PixelPages pages;
    const size_t sizes[] = { 1, 1023, 1024 * 768 * 2, 1366 * 768 * 2 + 7, 4096 * 4096 };
    for (size_t nPixels : sizes) {
        SCOPED_TRACE(nPixels);
        ASSERT_TRUE(pages.Reset(nPixels));
        ASSERT_NE(pages.Data(), nullptr);
        ASSERT_EQ(pages.Size(), nPixels);
        EXPECT_TRUE(IsZero(pages));
        std::fill(pages.Data(), pages.Data() + nPixels, 0xFF00FF00u);
    }
    platform::PixelPages moved(std::move(pages));
    EXPECT_EQ(pages.Data(), nullptr);
    EXPECT_EQ(moved.Size(), size_t { 4096 } * 4096);
    EXPECT_EQ(moved.Data()[moved.Size() - 1], 0xFF00FF00u);
    ASSERT_TRUE(moved.Reset(0));
    EXPECT_EQ(moved.Data(), nullptr);
    EXPECT_EQ(moved.Size(), 0u);
}

TEST(PixelPagesTest, ASizeBeyondTheAddressSpaceIsRefusedAndHoldsNothing)
{
    platform::PixelPages pages;
    ASSERT_TRUE(pages.Reset(16));
    EXPECT_FALSE(pages.Reset(std::numeric_limits<size_t>::max() / 2));
    EXPECT_EQ(pages.Data(), nullptr);
    EXPECT_EQ(pages.Size(), 0u);
}

}  // namespace
