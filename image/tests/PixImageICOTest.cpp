#include <gtest/gtest.h>

#include "image/PixImage.h"
#include "image/testing/ImageFixtures.h"

namespace {

using fixtures::ByteWriter;
using fixtures::Bytes;
using fixtures::PixelsOf;
using Pixels = std::vector<uint32_t>;

struct IconEntry {
    uint8_t nWidth;
    uint8_t nHeight;
    Bytes data;  // information header + palette + pixels + mask, or a PNG
};

// ICO header, directory, then each entry's data in order.
Bytes MakeIcon(const std::vector<IconEntry> &entries, uint16_t wType = 1)
{
    ByteWriter w;
    w.U16(0)                                          // reserved
        .U16(wType)                                   // 1 icon, 2 cursor
        .U16(static_cast<uint32_t>(entries.size()));  // image count
    uint32_t nOffset = 6 + 16 * static_cast<uint32_t>(entries.size());
    for (const IconEntry &e : entries) {
        w.U8(e.nWidth).U8(e.nHeight)  // width, height (0 and 0: PNG)
            .U8(0).U8(0)               // colour count, reserved
            .U16(1).U16(0)             // planes, bit count (hotspot for cursors)
            .U32(static_cast<uint32_t>(e.data.size()))  // bytes in resource
            .U32(nOffset);                                // image offset
        nOffset += static_cast<uint32_t>(e.data.size());
    }
    for (const IconEntry &e : entries)
        w.Raw(e.data);
    return w.bytes;
}

// A DIB entry: the header's height is doubled (colour rows + mask rows).
Bytes MakeDibEntry(int32_t nWidth, int32_t nHeight, uint16_t nBits, const Bytes &palette, const Bytes &pixels,
                   const Bytes &mask)
{
    ByteWriter w;
    fixtures::WriteInfoHeader(w, {.nWidth = nWidth, .nHeight = 2 * nHeight, .nBitCount = nBits});
    w.Raw(palette).Raw(pixels).Raw(mask);
    return w.bytes;
}

Bytes Palette16()
{
    ByteWriter w;
    for (int i = 0; i < 16; ++i)
        w.U8(i * 16).U8(i).U8(255 - i).U8(0);
    return w.bytes;
}

PixImage DecodeIcon(const Bytes &file, int32_t nFrame = 0)
{
    PixImage image;
    image.SetFrame(nFrame);
    image.Decode(file.data(), file.size(), PixType::Ico);
    return image;
}

// 4-bit 2 x 2 icon: rows of 4 bytes; mask rows of 4 bytes.
Bytes FourBitEntry(const Bytes &mask)
{
    return MakeDibEntry(2, 2, 4, Palette16(), {0x12, 0, 0, 0, 0x34, 0, 0, 0}, mask);
}

TEST(PixImageICOTest, MaskOfTwoColoursGivesTheHighestUnusedIndex)
{
    // Pixels 1 (masked) and 4 (masked) differ: no unique colour, so the
    // highest unused index, 15, becomes transparent and the alpha goes.
    PixImage image = DecodeIcon(MakeIcon({{2, 2, FourBitEntry({0x80, 0, 0, 0, 0x40, 0, 0, 0})}}));
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetType(), PixType::Ico);
    EXPECT_EQ(PixelsOf(image), (Pixels{15, 2, 3, 15}));
    EXPECT_EQ(image.GetTransIndex(), 15);
    EXPECT_FALSE(image.AlphaIsValid());
}

TEST(PixImageICOTest, MaskAllOnesInvertsAndMakesIndexZeroTransparent)
{
    PixImage image = DecodeIcon(MakeIcon({{2, 2, FourBitEntry({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}}));
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetTransIndex(), 0);
    EXPECT_EQ(PixelsOf(image), (Pixels{1, 2, 3, 4}));
    // Palette entry 1 was (red 254, green 1, blue 16).
    EXPECT_EQ(fixtures::ColorOf(image.GetPaletteColor(1)), 0x01FEEFu);
}

TEST(PixImageICOTest, ThirtyTwoBitEntryWithAlphaIgnoresTheMask)
{
    ByteWriter pixels;
    pixels.Raw({1, 2, 3, 200, 4, 5, 6, 255});  // bottom row, blue green red alpha
    pixels.Raw({7, 8, 9, 100, 10, 11, 12, 0});
    // The mask marks the second pixel of the bottom row, which the alpha
    // draws opaque: the alpha alone decides.
    Bytes entry = MakeDibEntry(2, 2, 32, {}, pixels.bytes, {0x40, 0, 0, 0, 0x00, 0, 0, 0});
    PixImage image = DecodeIcon(MakeIcon({{2, 2, entry}}));
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(PixelsOf(image), (Pixels{0x030201, 0x060504, 0x090807, 0x0C0B0A}));
    EXPECT_EQ(fixtures::AlphaOf(image), (Pixels{200, 255, 100, 0}));
    EXPECT_FALSE(image.IsTransparent());
}

TEST(PixImageICOTest, ThirtyTwoBitEntryWithoutAlphaTakesTheMask)
{
    // Fourth bytes all 0, as older tools write them: the mask draws it.
    // The masked colour 0x060504 also shows unmasked, so it cannot be the
    // key: the mask stays an alpha plane.
    ByteWriter pixels;
    pixels.Raw({1, 2, 3, 0, 4, 5, 6, 0});
    pixels.Raw({4, 5, 6, 0, 10, 11, 12, 0});
    Bytes entry = MakeDibEntry(2, 2, 32, {}, pixels.bytes, {0x40, 0, 0, 0, 0x00, 0, 0, 0});
    PixImage image = DecodeIcon(MakeIcon({{2, 2, entry}}));
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(PixelsOf(image), (Pixels{0x030201, 0x060504, 0x060504, 0x0C0B0A}));
    EXPECT_EQ(fixtures::AlphaOf(image), (Pixels{255, 0, 255, 255}));
    EXPECT_FALSE(image.IsTransparent());
}

TEST(PixImageICOTest, OneBitCursorKeepsTheBlackItDraws)
{
    // Black and white, 8 x 2: the masked pixels are black (index 0), and
    // black is drawn opaque too. Both indices are in use, so the mask stays
    // an alpha plane and no colour is keyed.
    const Bytes palette = fixtures::MakeColorTable({0x000000, 0xFFFFFF});
    const Bytes pixels = {0x0F, 0, 0, 0,  /* bottom row: 4 black, 4 white */
                          0x00, 0, 0, 0}; /* top row: all black */
    const Bytes mask = {0xC0, 0, 0, 0,  /* bottom row: the first two pixels masked */
                        0x00, 0, 0, 0};
    PixImage image = DecodeIcon(MakeIcon({{8, 2, MakeDibEntry(8, 2, 1, palette, pixels, mask)}}, 2));
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(PixelsOf(image), (Pixels{0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(image.IsTransparent());
    EXPECT_EQ(fixtures::AlphaOf(image), (Pixels{0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                               255}));
}

TEST(PixImageICOTest, ZeroInTheDirectoryIsTwoHundredFiftySix)
{
    // A 1-bit bitmap entry of 256 x 1: rows of 32 bytes, mask rows of 32.
    Bytes pixels(32, 0xFF);
    pixels[31] = 0xFE;  // the last pixel is black
    PixImage image = DecodeIcon(MakeIcon({{0, 1, MakeDibEntry(256, 1, 1, fixtures::MakeColorTable({0, 0xFFFFFF}),
                                                              pixels, Bytes(32, 0))}}));
    ASSERT_TRUE(image.IsValid()) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 256u);
    EXPECT_EQ(image.GetHeight(), 1u);
    EXPECT_EQ(image.GetPixelIndex(254, 0), 1);
    EXPECT_EQ(image.GetPixelIndex(255, 0), 0);
}

TEST(PixImageICOTest, EightBitEntryWithASingleMaskedColour)
{
    ByteWriter palette;
    for (int i = 0; i < 256; ++i)
        palette.U8(i).U8(i).U8(i).U8(0);
    // Every index is in use, so after the unique colour (index 7) there is
    // no unused index to take over.
    ByteWriter pixels;
    for (int i = 0; i < 256; ++i)
        pixels.U8(i);
    Bytes mask(4 * 16, 0);
    mask[0] = 0x01;  // pixel (7, 0)
    PixImage image = DecodeIcon(MakeIcon({{16, 16, MakeDibEntry(16, 16, 8, palette.bytes, pixels.bytes, mask)}}));
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetTransIndex(), 7);
    EXPECT_FALSE(image.AlphaIsValid());
}

TEST(PixImageICOTest, SeveralEntriesAndAPngEntry)
{
    fixtures::PngSpec spec;
    spec.nWidth = 2;
    spec.nHeight = 1;
    spec.nColorType = PNG_COLOR_TYPE_RGB_ALPHA;
    spec.rows = {{10, 20, 30, 40, 50, 60, 70, 80}};
    const Bytes png = fixtures::MakePng(spec);
    ASSERT_FALSE(png.empty());
    // Icon packers write a PNG entry's real size into the directory.
    const Bytes file = MakeIcon({{2, 2, FourBitEntry(Bytes(8, 0))},
                                 {2, 1, png},
                                 {2, 2, MakeDibEntry(2, 2, 4, Palette16(), {0x56, 0, 0, 0, 0x78, 0, 0, 0}, Bytes(8, 0))}},
                                2);
    struct Case {
        int32_t nFrame;
        Pixels pixels;
    } cases[] = {{0, {1, 2, 3, 4}}, {1, {0x0A141E, 0x323C46}}, {2, {5, 6, 7, 8}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nFrame);
        PixImage image = DecodeIcon(file, c.nFrame);
        ASSERT_TRUE(image.IsValid()) << image.GetLastError();
        EXPECT_EQ(image.GetNumFrames(), 3);
        EXPECT_EQ(image.GetType(), PixType::Ico);
        EXPECT_EQ(PixelsOf(image), c.pixels);
    }
    PixImage png1 = DecodeIcon(file, 1);
    EXPECT_EQ(fixtures::AlphaOf(png1), (Pixels{40, 80}));
    // Sizes of 0 in the directory lead to the same PNG.
    PixImage zeroSized = DecodeIcon(MakeIcon({{0, 0, png}}));
    EXPECT_EQ(PixelsOf(zeroSized), (Pixels{0x0A141E, 0x323C46}));
}

TEST(PixImageICOTest, FailuresWriteNoTextAndKeepTheTarget)
{
    const Bytes good = MakeIcon({{2, 2, FourBitEntry(Bytes(8, 0))}, {2, 2, FourBitEntry(Bytes(8, 0))},
                                 {2, 2, FourBitEntry(Bytes(8, 0))}});
    Bytes badReserved = good;
    badReserved[0] = 1;
    Bytes badType = good;
    badType[2] = 3;
    const Bytes shortDirectory(good.begin(), good.begin() + 6 + 16 + 8);
    const Bytes cutHeader = MakeIcon({{2, 2, Bytes{40, 0, 0}}});
    // The PNG signature, then the data breaks off.
    const Bytes badPng = MakeIcon({{16, 16, Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}}});
    struct Case {
        const char *name;
        const Bytes &file;
        int32_t nFrame;
        int32_t nFramesAfter;
        PixErrorKind eKind;
    } cases[] = {
        {"frame 5 of 3", good, 5, 3, PixErrorKind::Unsupported},
        {"negative frame", good, -1, 3, PixErrorKind::Unsupported},
        {"reserved word", badReserved, 0, 0, PixErrorKind::Unsupported},
        {"type 3", badType, 0, 0, PixErrorKind::Unsupported},
        {"short directory", shortDirectory, 0, 3, PixErrorKind::Truncated},
        {"cut information header", cutHeader, 0, 1, PixErrorKind::Truncated},
        {"broken PNG entry", badPng, 0, 1, PixErrorKind::Truncated},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PixImage image(1, 1, 8, PixType::Bmp);
        image.SetLastError("earlier");
        image.SetFrame(c.nFrame);
        EXPECT_FALSE(image.Decode(c.file.data(), c.file.size(), PixType::Ico));
        EXPECT_TRUE(image.IsValid());
        EXPECT_EQ(image.GetWidth(), 1u);
        EXPECT_EQ(image.GetNumFrames(), c.nFramesAfter);
        EXPECT_STREQ(image.GetLastError(), "earlier");
        EXPECT_EQ(image.GetLastErrorKind(), c.eKind);
    }
}

}  // namespace
