/*
 * Checks the PixImage operations that rearrange or invert a picture: rotation, mirroring, flipping
 * and negative. A generated pattern is read out into flat row-by-row vectors before a transform,
 * and the result is compared with them position by position. The inverse transform must then
 * restore pixels and alpha exactly, which also catches bits lost at row ends. Smaller tests cover
 * the alpha flag, the frame list, empty images and single rows.
 */
#include <gtest/gtest.h>

#include <utility>

#include "image/PixImage.h"
#include "image/testing/ImageFixtures.h"

namespace {

using fixtures::AlphaOf;
using fixtures::PixelsOf;

// An image of odd size with distinct pixel values and alpha.
PixImage MakePattern(uint32_t w, uint32_t h, uint32_t bpp)
{
    PixImage image(w, h, bpp, PixType::Bmp);
    image.AlphaCreate();
    // Keeps v within the values the depth can hold. At 1 bit the pattern becomes a checkerboard
    // starting with 1, while at 24 bits green and red hold x and y, so no two pixels match.
    const uint32_t nValues = bpp == 24 ? 0x1000000 : (1u << bpp);
    for (int32_t y = 0; y < static_cast<int32_t>(h); ++y) {
        for (int32_t x = 0; x < static_cast<int32_t>(w); ++x) {
            const uint32_t v = (static_cast<uint32_t>(x) * 7 + static_cast<uint32_t>(y) * 13 + 1) % nValues;
            if (bpp == 24)
                image.SetPixelColor(x, y, RGBQUAD{static_cast<uint8_t>(v), static_cast<uint8_t>(x),
                                                  static_cast<uint8_t>(y), 0});
            else
                image.SetPixelIndex(x, y, static_cast<uint8_t>(v));
            // Cut to a byte, so values can repeat: (0, 16) and (1, 0) both get 16.
            image.AlphaSet(x, y, static_cast<uint8_t>(x * 16 + y));
        }
    }
    return image;
}

TEST(PixImageTransformTest, EachTransformMapsPixelsAndAlphaAndRoundTrips)
{
    // Widths that fill whole bytes and ones that leave padding bits at
    // every depth; more than one 64-row block.
    for (auto [bpp, w] : {std::pair{1u, 11u}, {1u, 16u}, {1u, 1u}, {4u, 11u}, {4u, 2u}, {8u, 11u}, {24u, 11u}, {24u, 1u}}) {
        SCOPED_TRACE(testing::Message() << bpp << " bits, " << w << " wide");
        const uint32_t h = 70;
        PixImage original = MakePattern(w, h, bpp);
        // Taken before any transform; pixel (x, y) is at y * w + x.
        const auto pixels = PixelsOf(original);
        const auto alpha = AlphaOf(original);

        PixImage left(original);
        ASSERT_TRUE(left.RotateLeft());
        ASSERT_EQ(left.GetWidth(), h);
        ASSERT_EQ(left.GetHeight(), w);
        // dest(x, y) = src(y, W' - 1 - x)
        for (int32_t y = 0; y < static_cast<int32_t>(w); ++y)
            for (int32_t x = 0; x < static_cast<int32_t>(h); ++x) {
                // The result is h wide, so its index uses h while the source index uses w. At w =
                // 11, result pixel (0, 0) comes from source (0, 69), entry 759.
                ASSERT_EQ(PixelsOf(left)[y * h + x], pixels[(h - 1 - x) * w + y]) << x << "," << y;
                ASSERT_EQ(left.AlphaGet(x, y), original.AlphaGet(y, h - 1 - x));
            }
        ASSERT_TRUE(left.RotateRight());
        EXPECT_EQ(PixelsOf(left), pixels);
        EXPECT_EQ(AlphaOf(left), alpha);

        PixImage right(original);
        PixImage destination;
        // Given a destination, the rotation writes there and leaves its own image alone.
        ASSERT_TRUE(right.RotateRight(&destination));
        EXPECT_EQ(PixelsOf(right), pixels);  // the source stays
        // The rotated height H' is w, so result pixel (0, 0) comes from source x = w - 1.
        EXPECT_EQ(destination.GetPixelIndex(0, 0), original.GetPixelIndex(w - 1, 0));  // src(H' - 1 - y, x)
        ASSERT_TRUE(destination.RotateLeft());
        EXPECT_EQ(PixelsOf(destination), pixels);

        PixImage mirrored(original);
        ASSERT_TRUE(mirrored.Mirror());
        const auto mirroredPixels = PixelsOf(mirrored);
        for (int32_t y = 0; y < static_cast<int32_t>(h); ++y)
            for (int32_t x = 0; x < static_cast<int32_t>(w); ++x) {
                // At 1 bit and 11 wide a row ends with 5 unused bits in its second byte. Reversing
                // whole bytes would bring those in at the left, where pixel 10 belongs.
                ASSERT_EQ(mirroredPixels[y * w + x], pixels[y * w + w - 1 - x]) << x << "," << y;
                ASSERT_EQ(mirrored.AlphaGet(x, y), original.AlphaGet(w - 1 - x, y));
            }
        ASSERT_TRUE(mirrored.Mirror());
        EXPECT_EQ(PixelsOf(mirrored), pixels);
        EXPECT_EQ(AlphaOf(mirrored), alpha);

        PixImage flipped(original);
        ASSERT_TRUE(flipped.Flip());
        // The first pixel of the last row, entry 69 * w, moves to the front.
        EXPECT_EQ(PixelsOf(flipped)[0], pixels[(h - 1) * w]);
        EXPECT_EQ(flipped.AlphaGet(0, 0), original.AlphaGet(0, h - 1));
        ASSERT_TRUE(flipped.Flip());
        EXPECT_EQ(PixelsOf(flipped), pixels);
        EXPECT_EQ(AlphaOf(flipped), alpha);
    }
}

TEST(PixImageTransformTest, MirrorWithoutAlphaFlagLeavesThePlane)
{
    PixImage image(3, 1, 4, 0);
    for (int32_t x = 0; x < 3; ++x)
        image.SetPixelIndex(x, 0, static_cast<uint8_t>(x + 1));
    image.AlphaCreate();
    image.AlphaSet(0, 0, 5);
    // The second argument leaves alpha out: the pixels turn from 1, 2, 3 into 3, 2, 1, while the 5
    // stays at x = 0 instead of moving to x = 2.
    ASSERT_TRUE(image.Mirror(true, false));
    EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{3, 2, 1}));
    EXPECT_EQ(image.AlphaGet(0, 0), 5);
}

TEST(PixImageTransformTest, TransformsKeepTheFrameList)
{
    PixImage image(2, 3, 8, 0);
    // Rotation changes the picture from 2 x 3 to 3 x 2, so its rows need a new layout, and the
    // frame list has to survive that.
    image.AppendFrame(new PixImage(1, 1, 8, 0));
    ASSERT_TRUE(image.RotateLeft());
    ASSERT_TRUE(image.Mirror());
    EXPECT_NE(image.GetFrame(0), nullptr);
}

TEST(PixImageTransformTest, NegativeByKindOfImage)
{
    PixImage rgb(1, 1, 24, 0);
    // Red 10, green 20, blue 30 become 245, 235, 225, which is 0xF5EBE1. The transparent colour is
    // inverted too, so it still matches the pixel.
    rgb.SetPixelColor(0, 0, RGBQUAD{30, 20, 10, 0});
    rgb.SetTransColor(RGBQUAD{30, 20, 10, 0});
    ASSERT_TRUE(rgb.Negative());
    EXPECT_EQ(fixtures::ColorOf(rgb.GetPixelColor(0, 0)), 0xF5EBE1u);
    EXPECT_EQ(fixtures::ColorOf(rgb.GetTransColor()), 0xF5EBE1u);

    // With a coloured palette the entries are inverted and the pixels keep their indices.
    PixImage coloured(2, 1, 4, 0);
    coloured.SetPaletteColor(1, 10, 20, 30);
    coloured.SetPixelIndex(0, 0, 1);
    ASSERT_TRUE(coloured.Negative());
    EXPECT_EQ(coloured.GetPixelIndex(0, 0), 1);
    EXPECT_EQ(fixtures::ColorOf(coloured.GetPaletteColor(1)), 0xF5EBE1u);

    // In a grey ramp where entry i is i, the indices change instead: 3 becomes 255 - 3 = 252 and
    // the palette stays as it was.
    PixImage grey(2, 1, 8, 0);
    for (int i = 0; i < 256; ++i)
        grey.SetPaletteColor(static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i),
                             static_cast<uint8_t>(i));
    grey.SetPixelIndex(0, 0, 3);
    ASSERT_TRUE(grey.Negative());
    EXPECT_EQ(grey.GetPixelIndex(0, 0), 252);
    EXPECT_EQ(fixtures::ColorOf(grey.GetPaletteColor(3)), 0x030303u);

    // An image without pixels makes each of these calls return false.
    PixImage empty;
    EXPECT_FALSE(empty.Negative());
    EXPECT_FALSE(empty.Flip());
    EXPECT_FALSE(empty.RotateLeft());
}

TEST(PixImageTransformTest, FlipOfOneRowChangesNothing)
{
    PixImage image(3, 1, 8, 0);
    image.SetPixelIndex(1, 0, 4);
    // A single row has no partner to swap with, yet the call still counts as a success.
    ASSERT_TRUE(image.Flip());
    EXPECT_EQ(image.GetPixelIndex(1, 0), 4);
}

}  // namespace
