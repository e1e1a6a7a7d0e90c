/*
 * Decodes TGA and WBMP files written out byte by byte and checks pixels, palettes, alpha and
 * errors. TGA tests describe a file in a TgaHeader, MakeTga puts the header before the map and
 * pixel bytes, and results are read through PixelsOf, or through TopDown where rows are listed as
 * seen. WBMP headers are only a few bytes, so those tests spell them out.
 */
#include <gtest/gtest.h>

#include "image/PixImage.h"
#include "image/testing/ImageFixtures.h"

namespace {

using namespace fixtures;

// The defaults give a 2 x 2 uncompressed 24-bit colour file, bottom row first, so a test names
// only what differs. Designated initialisers must follow declaration order, so moving a field can
// break the tests that name it.
struct TgaHeader {
    uint8_t nImageType = 2;
    uint8_t nDepth = 24;
    // The low four bits count alpha bits, 0x10 means right to left and 0x20 top to bottom: 0x28 is
    // 8 alpha bits, top row first.
    uint8_t nDescriptor = 0;
    uint16_t nWidth = 2;
    uint16_t nHeight = 2;
    uint16_t nMapLength = 0;
    uint8_t nMapBits = 0;
    Bytes id = {};
};

// Writes the 18-byte header, then id, map and data as given. Their sizes are not checked against
// the header, which lets a failure test announce 257 map entries and supply none.
Bytes MakeTga(const TgaHeader &h, const Bytes &map, const Bytes &data)
{
    ByteWriter w;
    w.U8(static_cast<uint32_t>(h.id.size()))  // identification length
        .U8(h.nMapLength != 0 ? 1 : 0)          // colour map type
        .U8(h.nImageType)                       // image type
        .U16(0)                                 // colour map first index
        .U16(h.nMapLength)                      // colour map length
        .U8(h.nMapBits)                         // colour map entry size
        .U16(0).U16(0)                          // x and y origin
        .U16(h.nWidth).U16(h.nHeight)           // width, height
        .U8(h.nDepth)                           // pixel depth
        .U8(h.nDescriptor);                     // descriptor
    w.Raw(h.id).Raw(map).Raw(data);
    return w.bytes;
}

// Colours (0xRRGGBB, or indices) read top row first.
std::vector<uint32_t> TopDown(const PixImage &image)
{
    std::vector<uint32_t> bottomUp = PixelsOf(image);
    std::vector<uint32_t> out;
    const uint32_t w = image.GetWidth();
    // Copies the last row first: in a 2 x 2 picture, elements 2 and 3 before 0 and 1. Testing y
    // before the decrement lets the unsigned counter handle row 0 and then stop.
    for (uint32_t y = image.GetHeight(); y-- > 0;)
        out.insert(out.end(), bottomUp.begin() + y * w, bottomUp.begin() + (y + 1) * w);
    return out;
}

// Colour is stored blue first, so bytes 1, 2, 3 read as 0x030201. Five-bit channels move up by 3
// with zeros below: 31 becomes 0xF8, not 0xFF, and 1 becomes 0x08.
TEST(PixImageTGATest, TypesAndDepths)
{
    TgaHeader mapped{.nImageType = 1, .nDepth = 8, .nMapLength = 2, .nMapBits = 24};
    TgaHeader mapped16 = mapped;
    mapped16.nMapBits = 16;
    TgaHeader mapped32 = mapped;
    mapped32.nMapBits = 32;
    struct Row {
        const char *name;
        Bytes file;
        uint16_t nBpp;
        // In types 10 and 11 a packet's low seven bits hold its pixel count less one and the top
        // bit marks a run: 0x83 repeats one pixel four times, 0x03 precedes four pixels. Either
        // fills both lines of a 2 x 2 picture, so it must carry on past a line's end.
        std::vector<uint32_t> topDown;
    } rows[] = {
        // bottom-up: the first stream line is the bottom row
        {"24-bit", MakeTga({}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 24,
         {0x090807, 0x0C0B0A, 0x030201, 0x060504}},
        {"24-bit top to bottom", MakeTga({.nDescriptor = 0x20}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 24,
         {0x030201, 0x060504, 0x090807, 0x0C0B0A}},
        {"16-bit words 0x7FFF and 0x0421", MakeTga({.nDepth = 16, .nHeight = 1}, {}, {0xFF, 0x7F, 0x21, 0x04}), 24,
         {0xF8F8F8, 0x080808}},
        {"15-bit ignores bit 15", MakeTga({.nDepth = 15, .nWidth = 1, .nHeight = 1}, {}, {0x1F, 0x80}), 24,
         {0x0000F8}},
        {"8-bit colour map of 24-bit entries", MakeTga(mapped, {0, 0, 255, 255, 0, 0}, {1, 0, 0, 1}), 8, {0, 1, 1, 0}},
        {"grey type 3", MakeTga({.nImageType = 3, .nDepth = 8, .nHeight = 1}, {}, {7, 200}), 8, {7, 200}},
        {"run packet 0x83 spans both lines", MakeTga({.nImageType = 10}, {}, {0x83, 1, 2, 3}), 24,
         {0x030201, 0x030201, 0x030201, 0x030201}},
        {"raw packet carried to the next line", MakeTga({.nImageType = 10}, {}, {0x03, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}),
         24, {0x030303, 0x040404, 0x010101, 0x020202}},
        {"run then raw on one line", MakeTga({.nImageType = 11, .nDepth = 8, .nWidth = 3, .nHeight = 1}, {}, {0x81, 9, 0x00, 5}),
         8, {9, 9, 5}},
        {"right to left", MakeTga({.nDescriptor = 0x30, .nHeight = 1}, {}, {1, 2, 3, 4, 5, 6}), 24, {0x060504, 0x030201}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image;
        ASSERT_TRUE(image.Decode(row.file.data(), row.file.size(), PixType::Tga)) << image.GetLastError();
        EXPECT_EQ(image.GetBpp(), row.nBpp);
        EXPECT_EQ(TopDown(image), row.topDown);
    }
}

// Each map holds red, then green; as 16-bit words these are 0x7C00 and 0x03E0, 31 in one five-bit
// channel.
TEST(PixImageTGATest, ColourMapEntrySizeIsHonoured)
{
    struct Row {
        const char *name;
        uint8_t nBits;
        Bytes map;  // two entries
    } rows[] = {
        {"24-bit entries", 24, {0, 0, 255, 0, 255, 0}},
        {"16-bit entries", 16, {0x00, 0x7C, 0xE0, 0x03}},
        {"32-bit entries", 32, {0, 0, 255, 128, 0, 255, 0, 128}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TgaHeader h{.nImageType = 1, .nDepth = 8, .nHeight = 1, .nMapLength = 2, .nMapBits = row.nBits};
        Bytes file = MakeTga(h, row.map, {1, 0});
        PixImage image;
        ASSERT_TRUE(image.Decode(file.data(), file.size(), PixType::Tga));
        EXPECT_EQ(image.GetPixelIndex(0, 0), 1);  // the pixels start after the map
        // Only the top two bits of each channel are compared, so full red passes both as 0xF8 from
        // five bits and as 0xFF from eight.
        EXPECT_EQ(ColorOf(image.GetPaletteColor(0)) & 0xC0C0C0, 0xC00000u);
        EXPECT_EQ(ColorOf(image.GetPaletteColor(1)) & 0xC0C0C0, 0x00C000u);
    }
}

TEST(PixImageTGATest, ThirtyTwoBitAlphaFollowsItsPixelsInBothOrders)
{
    // Each alpha is ten times its pixel's colour value, so the pair can be checked wherever the
    // pixel lands.
    const Bytes data = {1, 1, 1, 10, 2, 2, 2, 20, 3, 3, 3, 30, 4, 4, 4, 40};
    PixImage up, down;
    Bytes fileUp = MakeTga({.nDepth = 32, .nDescriptor = 0x08}, {}, data);
    Bytes fileDown = MakeTga({.nDepth = 32, .nDescriptor = 0x28}, {}, data);
    ASSERT_TRUE(up.Decode(fileUp.data(), fileUp.size(), PixType::Tga));
    ASSERT_TRUE(down.Decode(fileDown.data(), fileDown.size(), PixType::Tga));
    ASSERT_TRUE(down.AlphaIsValid());
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 2; ++x) {
            SCOPED_TRACE(x + 2 * y);
            EXPECT_EQ(up.AlphaGet(x, y), up.GetPixelColor(x, y, false).rgbRed * 10);
            EXPECT_EQ(down.AlphaGet(x, y), down.GetPixelColor(x, y, false).rgbRed * 10);
        }
    }
    // The loop above would pass with the rows in either order; this settles it, as y counts from
    // the bottom.
    EXPECT_EQ(down.GetPixelColor(0, 1, false).rgbRed, 1);  // first stream pixel at the top
}

// Grey at 16 bits, as image editors write grey with alpha: the low byte is
// the grey level, the high byte the alpha when the descriptor names 8 alpha
// bits.
TEST(PixImageTGATest, SixteenBitGreyIsGreyWithAlpha)
{
    const Bytes data = {10, 255, 20, 128, 30, 0, 40, 64};  // grey, alpha per pixel, bottom line first
    // All rows give the same picture: top to bottom swaps the two lines in the stream, and type 11
    // puts each line in a raw packet, 0x01 for two pixels.
    struct Row {
        const char *name;
        uint8_t nImageType;
        uint8_t nDescriptor;
        Bytes data;
        bool bAlpha;
    } rows[] = {
        {"type 3, 8 alpha bits", 3, 0x08, data, true},
        {"type 3, 8 alpha bits, top to bottom", 3, 0x28, {30, 0, 40, 64, 10, 255, 20, 128}, true},
        {"type 11, 8 alpha bits", 11, 0x08, {0x01, 10, 255, 20, 128, 0x01, 30, 0, 40, 64}, true},
        {"type 3, no alpha bits", 3, 0x00, data, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Bytes file = MakeTga({.nImageType = row.nImageType, .nDepth = 16, .nDescriptor = row.nDescriptor}, {}, row.data);
        PixImage image;
        ASSERT_TRUE(image.Decode(file.data(), file.size(), PixType::Tga)) << image.GetLastError();
        EXPECT_EQ(image.GetBpp(), 8);
        EXPECT_TRUE(image.IsGrayScale());
        EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{10, 20, 30, 40}));
        ASSERT_EQ(image.AlphaIsValid(), row.bAlpha);
        if (row.bAlpha)
            EXPECT_EQ(AlphaOf(image), (std::vector<uint32_t>{255, 128, 0, 64}));
    }
}

TEST(PixImageTGATest, FailuresNameTheirCause)
{
    // 18 bytes of header and two lines of 6. Cut to 24 bytes, the first line is whole and the
    // second missing.
    Bytes good = MakeTga({}, {}, Bytes(12, 0));
    struct Row {
        const char *name;
        Bytes file;
        const char *szError;
        // Checked beside the text because "bad TGA header" means Corrupt for width 0 but
        // Unsupported for depth 12 or 257 map entries, one more than an 8-bit index can reach.
        PixErrorKind eKind;
    } rows[] = {
        {"short header", Bytes(good.begin(), good.begin() + 17), "Not a TGA", PixErrorKind::Truncated},
        {"image type 4", MakeTga({.nImageType = 4}, {}, Bytes(12, 0)), "Unknown TGA image type",
         PixErrorKind::Unsupported},
        {"width 0", MakeTga({.nWidth = 0}, {}, {}), "bad TGA header", PixErrorKind::Corrupt},
        {"depth 12", MakeTga({.nDepth = 12}, {}, Bytes(12, 0)), "bad TGA header", PixErrorKind::Unsupported},
        {"257 map entries", MakeTga({.nImageType = 1, .nDepth = 8, .nMapLength = 257, .nMapBits = 24}, {}, {}),
         "bad TGA header", PixErrorKind::Unsupported},
        {"cut at the second line", Bytes(good.begin(), good.begin() + 18 + 6), "corrupted TGA",
         PixErrorKind::Truncated},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image;
        EXPECT_FALSE(image.Decode(row.file.data(), row.file.size(), PixType::Tga));
        EXPECT_STREQ(image.GetLastError(), row.szError);
        EXPECT_EQ(image.GetLastErrorKind(), row.eKind);
    }
}

TEST(PixImageWBMPTest, DecodesTopRowFirst)
{
    // Type 0, fixed header 0, width 8, height 2, then one byte a row. A set bit is white, and the
    // top row is y = 1.
    const Bytes file = {0x00, 0x00, 0x08, 0x02, 0xFF, 0x00};
    PixImage image;
    ASSERT_TRUE(image.Decode(file.data(), file.size(), PixType::Wbmp));
    EXPECT_EQ(image.GetWidth(), 8u);
    EXPECT_EQ(image.GetHeight(), 2u);
    EXPECT_EQ(image.GetBpp(), 1);
    EXPECT_EQ(ColorOf(image.GetPixelColor(3, 1)), 0xFFFFFFu);
    EXPECT_EQ(ColorOf(image.GetPixelColor(3, 0)), 0u);
}

TEST(PixImageWBMPTest, MultiByteWidth)
{
    // Sizes come in groups of seven bits, the top bit set while more follow: 0x81 0x00 is 1 * 128
    // + 0 = 128.
    Bytes file = {0x00, 0x00, 0x81, 0x00, 0x01};
    // 128 pixels take 16 bytes. 0xAA alternates 1 and 0, so the last two pixels show that the row
    // was read to its end.
    file.resize(file.size() + 16, 0xAA);
    PixImage image;
    ASSERT_TRUE(image.Decode(file.data(), file.size(), PixType::Wbmp));
    EXPECT_EQ(image.GetWidth(), 128u);
    EXPECT_EQ(image.GetPixelIndex(126, 0), 1);
    EXPECT_EQ(image.GetPixelIndex(127, 0), 0);
}

TEST(PixImageWBMPTest, FailuresNameTheirCause)
{
    struct Row {
        const char *name;
        Bytes file;
        const char *szError;
        // The oversized files hold hardly any pixels, yet TooLarge is expected and not Truncated,
        // so size is judged before data. 65536 x 65536 is 2^32, which would wrap to 0 in 32 bits.
        PixErrorKind eKind;
    } rows[] = {
        {"type 1", {0x01, 0x00, 0x08, 0x01, 0xFF}, "Unsupported WBMP type", PixErrorKind::Unsupported},
        {"header only", {0x00, 0x00, 0x08, 0x01}, "Not a WBMP", PixErrorKind::Truncated},
        {"empty", {}, "Not a WBMP", PixErrorKind::Truncated},
        {"height 0", {0x00, 0x00, 0x08, 0x00, 0xFF}, "Corrupted WBMP", PixErrorKind::Corrupt},
        // 2^35 - 1 wide: saturated, never wrapped to a small size
        {"width of 35 bits, 2 lines", {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x02, 0x00},
         "picture larger than the pixel budget", PixErrorKind::TooLarge},
        {"65536 x 65536", {0x00, 0x00, 0x84, 0x80, 0x00, 0x84, 0x80, 0x00, 0x00}, "picture larger than the pixel budget",
         PixErrorKind::TooLarge},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image;
        EXPECT_FALSE(image.Decode(row.file.data(), row.file.size(), PixType::Wbmp));
        EXPECT_STREQ(image.GetLastError(), row.szError);
        EXPECT_EQ(image.GetLastErrorKind(), row.eKind);
    }
}

}  // namespace
