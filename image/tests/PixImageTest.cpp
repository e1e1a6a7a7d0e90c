/*
 * Builds small images in memory, changes them through PixImage's public calls and compares the
 * pixels, palette, alpha, header fields and error state with values worked out by hand. Each test
 * makes its own images, so the tests share no state and can run in any order. Most work on an
 * image one to three pixels wide, where a row's bytes can be checked by eye. The two tests of
 * Create run tables of cases instead, with the case name traced so that a failure shows its row.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include <cstring>

#include "image/PixImage.h"
#include "image/testing/ImageFixtures.h"

namespace {

TEST(PixImageTest, CreateNormalisesBitsAndZeroesRows)
{
    // A row takes its bits rounded up to whole 4-byte units: 10 pixels at 24 bits are 30 bytes, so
    // 32; 9 pixels at 1 bit are 2 bytes, so 4. The entries follow from the normalised bit count,
    // 2, 4 bits giving 16, and none at 24 bits.
    struct Case {
        const char *name;
        uint32_t w, h, bpp;
        uint16_t nBpp;
        uint32_t nRowBytes, nEntries;
    } cases[] = {
        {"16 bits become 24", 10, 10, 16, 24, 32, 0},
        {"3 bits become 4", 10, 10, 3, 4, 8, 16},
        {"0 bits become 1", 9, 2, 0, 1, 4, 2},
        {"6 bits become 8", 5, 1, 6, 8, 8, 256},
        {"32 bits become 24", 1, 1, 32, 24, 4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PixImage image;
        // An assertion that ends the test, because the checks below read the block that Create
        // made.
        ASSERT_NE(image.Create(c.w, c.h, c.bpp, PixType::Bmp), nullptr);
        EXPECT_EQ(image.GetBpp(), c.nBpp);
        EXPECT_EQ(image.GetRowBytes(), c.nRowBytes);
        EXPECT_EQ(image.GetPaletteEntries(), c.nEntries);
        // The block holds a 40-byte header, 4 bytes per palette entry, then the rows. The 3-bit
        // case gives 40 + 64 + 80 = 184 bytes.
        EXPECT_EQ(image.GetSize(), 40 + 4 * c.nEntries + c.nRowBytes * c.h);
        const uint8_t *pBlock = image.GetDIB();
        // Starting just past the header covers the palette, the pixels and the padding at the end
        // of each row.
        for (uint32_t i = 40; i < image.GetSize(); ++i)
            ASSERT_EQ(pBlock[i], 0) << "byte " << i;
    }
}

TEST(PixImageTest, CreateRefusesWhatWouldOverflowOrExceedTheCap)
{
    // The sizes are picked so that 32-bit arithmetic would hide them: 65536 x 65536 at 24 bits
    // needs 3 x 2^32 bytes, which wraps to 0. The width 0x80000000 at 1 bit needs just 2^28 bytes,
    // no more than the picture accepted at the end, so it has to be refused for the width itself.
    struct Case {
        const char *name;
        uint32_t w, h, bpp;
        const char *szError;
        PixErrorKind eKind;
    } cases[] = {
        {"zero width", 0, 10, 8, "PixImage::Create : width and height must be greater than zero",
         PixErrorKind::Corrupt},
        {"zero height", 10, 0, 8, "PixImage::Create : width and height must be greater than zero",
         PixErrorKind::Corrupt},
        {"1-bit 65536 x 1048576 wraps 32 bits", 65536, 1048576, 1, "PIXIMAGE_MAX_MEMORY exceeded",
         PixErrorKind::TooLarge},
        {"24-bit 65536 x 65536", 65536, 65536, 24, "PIXIMAGE_MAX_MEMORY exceeded", PixErrorKind::TooLarge},
        {"1-bit 524288 x 65536", 524288, 65536, 1, "PIXIMAGE_MAX_MEMORY exceeded", PixErrorKind::TooLarge},
        {"width above INT32_MAX", 0x80000000u, 1, 1, "PIXIMAGE_MAX_MEMORY exceeded", PixErrorKind::TooLarge},
        {"just over the cap", 16385, 16384, 8, "PIXIMAGE_MAX_MEMORY exceeded", PixErrorKind::TooLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a valid picture, so the last check shows that a refused Create also gives up
        // the old one.
        PixImage image(10, 10, 8, PixType::Bmp);
        EXPECT_EQ(image.Create(c.w, c.h, c.bpp, PixType::Bmp), nullptr);
        EXPECT_STREQ(image.GetLastError(), c.szError);
        EXPECT_EQ(image.GetLastErrorKind(), c.eKind);
        EXPECT_FALSE(image.IsValid());
    }
    // Exactly at the cap is still a picture.
    PixImage atCap;
    // The rows take 16384 x 16384 = 2^28 bytes. One more pixel of width pads each row to 16388
    // bytes, which the table above expects to be refused.
    EXPECT_NE(atCap.Create(16384, 16384, 8, PixType::Bmp), nullptr);
}

TEST(PixImageTest, PixelLayoutAtEachBitCount)
{
    PixImage one(9, 2, 1, 0);
    // The leftmost pixel sits in the highest bit, so pixel 8 is the top bit of the second byte,
    // 0x80.
    one.SetPixelIndex(8, 0, 1);
    EXPECT_EQ(one.GetBits(0)[1], 0x80);
    EXPECT_EQ(one.GetPixelIndex(8, 0), 1);

    PixImage four(3, 1, 4, 0);
    // Even x goes to the high half of the byte and odd x to the low half: 0xA and 0x5 make 0xA5.
    four.SetPixelIndex(0, 0, 0xA);
    four.SetPixelIndex(1, 0, 0x5);
    EXPECT_EQ(four.GetBits(0)[0], 0xA5);

    PixImage rgb(2, 2, 24, 0);
    // RGBQUAD lists blue, green, red. Pixel 1 starts at byte 3 of its row, so blue 1 lands at byte
    // 3 and red 3 at byte 5.
    rgb.SetPixelColor(1, 1, RGBQUAD{1, 2, 3, 0});
    const uint8_t *pRow = rgb.GetBits(1);
    EXPECT_EQ(pRow[3], 1);  // blue
    EXPECT_EQ(pRow[5], 3);  // red
    // Rows run from 0 to height - 1; asking for one past the end gives null rather than a pointer
    // behind the block.
    EXPECT_EQ(rgb.GetBits(2), nullptr);
}

TEST(PixImageTest, OutsidePixelsFollowTheTransparentIndex)
{
    PixImage image(2, 2, 8, 0);
    image.SetPixelIndex(0, 0, 7);
    // No transparent index has been set yet, so the read falls back to stored data instead of a
    // fixed value.
    EXPECT_EQ(image.GetPixelIndex(-1, 0), 7);  // first byte of the rows
    image.SetTransIndex(3);
    EXPECT_EQ(image.GetPixelIndex(5, 5), 3);
    image.SetPaletteColor(3, 10, 20, 30);
    // The colour of an outside pixel is the palette entry at the transparent index: 10, 20, 30
    // packs to 0x0A141E.
    EXPECT_EQ(fixtures::ColorOf(image.GetPixelColor(5, 5)), 0x0A141Eu);
}

TEST(PixImageTest, TransIndexUsesASignedComparisonWithThePalette)
{
    PixImage indexed(1, 1, 8, 0);
    // 300 lies beyond the 256 entries and becomes 0.
    indexed.SetTransIndex(300);
    EXPECT_EQ(indexed.GetTransIndex(), 0);
    // -1 has to survive. Compared as unsigned it would be a huge number and end up as 0 like 300.
    indexed.SetTransIndex(-1);
    EXPECT_EQ(indexed.GetTransIndex(), -1);
    PixImage rgb(1, 1, 24, 0);
    // A 24-bit image has no palette entries, so even 5 is out of range.
    rgb.SetTransIndex(5);
    EXPECT_EQ(rgb.GetTransIndex(), 0);
}

TEST(PixImageTest, NearestIndexPrefersTheLowerTieAndCachesUntilAPaletteWrite)
{
    PixImage image(1, 1, 1, 0);
    image.SetPaletteColor(0, 10, 0, 0);
    image.SetPaletteColor(1, 0, 0, 0);
    // Both entries lie at distance 25 from (5, 0, 0).
    EXPECT_EQ(image.GetNearestIndex(RGBQUAD{0, 0, 5, 0}), 0);
    // Move entry 1 onto the colour: the cache still answers 0 ...
    image.GetPalette()[1] = RGBQUAD{0, 0, 5, 0};
    // Writing through the GetPalette pointer bypasses the setters, so nothing tells the cache that
    // entry 1 is now an exact match.
    EXPECT_EQ(image.GetNearestIndex(RGBQUAD{0, 0, 5, 0}), 0);
    // ... until a palette write clears it.
    image.SetPaletteColor(0, 10, 0, 0);
    // The write put back the value entry 0 already had, so it is the call that clears the cache,
    // not a change of colour.
    EXPECT_EQ(image.GetNearestIndex(RGBQUAD{0, 0, 5, 0}), 1);
}

TEST(PixImageTest, NearestIndexSearchesNoFurtherThanThePalette)
{
    PixImage image(1, 1, 8, 0);
    image.SetClrImportant(200);
    // The new palette has 2 entries while the important count is still 200. A search trusting that
    // count would run on into the pixel rows and beyond the block.
    image.Create(1, 1, 1, 0);  // colours important survives
    image.SetPaletteColor(1, 255, 255, 255);
    EXPECT_EQ(image.GetNearestIndex(RGBQUAD{250, 250, 250, 0}), 1);
}

TEST(PixImageTest, DpiSettersWritePelsPerMeter)
{
    PixImage image(1, 1, 24, 0);
    // Zero stands for the default of 96 dpi. Divided by 0.0254 metres per inch that is 3779.5,
    // rounded to 3780.
    image.SetXDPI(0);
    EXPECT_EQ(image.GetXDPI(), 96);
    EXPECT_EQ(image.GetHeader().biXPelsPerMeter, 3780);
    image.SetYDPI(300);
    EXPECT_EQ(image.GetHeader().biYPelsPerMeter, 11811);
    // The header inside the DIB block must agree with the one GetHeader returns.
    EXPECT_EQ(reinterpret_cast<const BITMAPINFOHEADER *>(image.GetDIB())->biYPelsPerMeter, 11811);
    // Files can claim resolutions with no int32 count of pixels per metre.
    image.SetXDPI(INT32_MAX);
    EXPECT_EQ(image.GetXDPI(), INT32_MAX);
    EXPECT_EQ(image.GetHeader().biXPelsPerMeter, INT32_MAX);
}

TEST(PixImageTest, TruncateToInt32ClampsWhatDoesNotFit)
{
    // Fractions are dropped towards zero, so -7.5 gives -7. Converting a double outside the int32
    // range is undefined in C++, so such values, infinity and NaN need handling before the cast.
    EXPECT_EQ(PixImage::TruncateToInt32(299.9), 299);
    EXPECT_EQ(PixImage::TruncateToInt32(-7.5), -7);
    EXPECT_EQ(PixImage::TruncateToInt32(5.4e13), INT32_MAX);
    EXPECT_EQ(PixImage::TruncateToInt32(-1e300), INT32_MIN);
    EXPECT_EQ(PixImage::TruncateToInt32(std::numeric_limits<double>::infinity()), INT32_MAX);
    EXPECT_EQ(PixImage::TruncateToInt32(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(PixImageTest, PaletteSettersAndGreyRamp)
{
    PixImage image(1, 1, 4, 0);
    const uint8_t red[2] = {1, 2};
    // Null green and blue arrays take the red values, so entry 1 becomes 2, 2, 2.
    image.SetPalette(2, red, nullptr, nullptr);
    EXPECT_EQ(fixtures::ColorOf(image.GetPaletteColor(1)), 0x020202u);
    // Sixteen entries spread over 0 to 255 in steps of 17: entry 1 is 0x11, entry 15 is 0xFF, and
    // index 16 reads as black.
    image.SetGrayPalette();
    EXPECT_EQ(fixtures::ColorOf(image.GetPaletteColor(15)), 0xFFFFFFu);
    EXPECT_EQ(fixtures::ColorOf(image.GetPaletteColor(1)), 0x111111u);
    EXPECT_EQ(fixtures::ColorOf(image.GetPaletteColor(16)), 0u);
    EXPECT_FALSE(image.IsGrayScale());
    PixImage none(1, 1, 24, 0);
    none.SetGrayPalette();
    EXPECT_FALSE(none.IsGrayScale());
}

TEST(PixImageTest, FramesKeepTheirOwnLength)
{
    PixImage image;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(image.AppendFrame(new PixImage(i + 1, 1, 8, 0)));
    image.SetNumFrames(3);
    // A negative index asks for the last frame, here the one 3 pixels wide.
    EXPECT_EQ(image.GetFrame(-1)->GetWidth(), 3u);
    EXPECT_EQ(image.GetFrame(3), nullptr);
    // A frame count that disagrees with the list (a failed decode hands
    // one over) must not make the list be walked past its end.
    image.SetNumFrames(5);
    // Index 4 is below the claimed count of 5 but past the three frames in the list.
    EXPECT_EQ(image.GetFrame(4), nullptr);
    EXPECT_TRUE(image.DestroyFrames());
    EXPECT_EQ(image.GetNumFrames(), 0);
    EXPECT_EQ(image.GetFrame(0), nullptr);
}

TEST(PixImageTest, CopyTransferAndGhost)
{
    PixImage source(3, 2, 8, PixType::Png);
    source.SetPixelIndex(2, 1, 9);
    source.SetPaletteColor(9, 1, 2, 3);
    source.AlphaCreate();
    source.AlphaSet(2, 1, 77);

    PixImage copy(source);
    EXPECT_EQ(copy.GetPixelIndex(2, 1), 9);
    EXPECT_EQ(copy.AlphaGet(2, 1), 77);
    EXPECT_EQ(copy.GetType(), PixType::Png);
    // The two flags leave out pixels and alpha; size and palette still come across.
    PixImage noPixels(source, false, false);
    EXPECT_EQ(noPixels.GetPixelIndex(2, 1), 0);
    EXPECT_EQ(fixtures::ColorOf(noPixels.GetPaletteColor(9)), 0x010203u);
    EXPECT_FALSE(noPixels.AlphaIsValid());
    copy.Copy(nullptr);  // a null frame: nothing happens
    EXPECT_TRUE(copy.IsValid());

    {
        PixImage ghost;
        // A ghost shares the other image's bits without owning them, so it refuses Destroy and
        // Create. The inner scope ends both ghosts before copy is read again.
        ghost.Ghost(&copy);
        EXPECT_EQ(ghost.GetBits(), copy.GetBits());
        EXPECT_FALSE(ghost.Destroy());
        EXPECT_EQ(ghost.Create(1, 1, 8, 0), nullptr);
        PixImage ghostCopy(ghost);
        EXPECT_TRUE(ghostCopy.IsGhost());
    }
    EXPECT_EQ(copy.GetPixelIndex(2, 1), 9);  // the ghosts freed nothing

    PixImage target(1, 1, 24, 0);
    // Transfer moves the picture: the 1 x 1 target takes over size, pixels and alpha, and copy is
    // left invalid.
    ASSERT_TRUE(target.Transfer(copy));
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(target.GetPixelIndex(2, 1), 9);
    EXPECT_EQ(target.AlphaGet(2, 1), 77);
}

TEST(PixImageTest, AlphaCopyReadsIndicesOfNarrowGreySources)
{
    // A 1-bit grey source with palette {0,0,0},{1,1,1}: its rows are 4
    // bytes for 40 pixels, so a byte-wise copy of 40 bytes per row would
    // read past the block.
    PixImage mask(40, 3, 1, 0);
    mask.SetPaletteColor(1, 1, 1, 1);
    ASSERT_TRUE(mask.IsGrayScale());
    // The last pixel of the last row. Its palette index, 1, becomes the alpha value.
    mask.SetPixelIndex(39, 2, 1);
    PixImage image(40, 3, 24, 0);
    ASSERT_TRUE(image.AlphaCopy(mask));
    EXPECT_EQ(image.AlphaGet(39, 2), 1);
    EXPECT_EQ(image.AlphaGet(0, 0), 0);
    PixImage wrongSize(41, 3, 24, 0);
    EXPECT_FALSE(wrongSize.AlphaCopy(mask));
}

TEST(PixImageTest, TypeAndCodecOptions)
{
    PixImage image(PixType::Png);
    // 8 is the index of Wbmp, not a type value. The refusal also resets the type from Png to 0.
    EXPECT_FALSE(image.SetType(8));
    EXPECT_EQ(image.GetType(), 0u);
    EXPECT_TRUE(image.SetType(PixType::Wbmp));
    EXPECT_EQ(PixImage::GetTypeIndex(PixType::Wbmp), 8);
    EXPECT_EQ(PixImage::GetTypeIndex(PixType::Jpc), 10);
    EXPECT_EQ(PixImage::GetTypeIndex(17), 0);
    image.SetCodecOption(5);  // unknown id: the image's own type
    EXPECT_EQ(image.GetCodecOption(PixType::Wbmp), 5u);
    EXPECT_EQ(image.GetJpegQuality(), 90);
}

TEST(PixImageTest, BitfieldsToRgbSurvivesHostileMasks)
{
    PixImage image(2, 1, 24, 0);
    const uint8_t words[4] = {0xFF, 0x7F, 0xFF, 0xFF};
    // Zero masks and masks wider than a byte shift by negative or oversized
    // amounts: the result is cut to a byte, never undefined.
    image.BitfieldsToRgb(words, 0, 0xFFFF, 0xFFFF, 16);
    // The first word is 0x7FFF in little-endian order, so each 5-bit field holds 31, and 31
    // shifted left by 3 is 0xF8.
    image.BitfieldsToRgb(words, 0x7C00, 0x3E0, 0x1F, 16);
    EXPECT_EQ(fixtures::ColorOf(image.GetPixelColor(0, 0)), 0xF8F8F8u);
}

}  // namespace
