#include <gtest/gtest.h>

#include "image/PixImage.h"
#include "image/PixMemFile.h"
#include "image/testing/ImageFixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::DibInfo;
using fixtures::MakeBmp;
using fixtures::MakeColorTable;
using fixtures::PixelsOf;
using Pixels = std::vector<uint32_t>;

PixImage DecodeBmp(const Bytes &bytes)
{
    PixImage image;
    image.Decode(bytes.data(), bytes.size(), PixType::Bmp);
    return image;
}

struct BmpCase {
    const char *name;
    Bytes file;
    uint16_t nBpp;
    uint32_t nWidth, nHeight;
    Pixels pixels;  // bottom row first: indices, or 0xRRGGBB
};

std::vector<BmpCase> MakeCases()
{
    const Bytes twoColors = MakeColorTable({0x000000, 0xFFFFFF});
    std::vector<BmpCase> cases;
    // 1 bit, 10 x 2: rows of 4 bytes; pixel x is bit 7 - x % 8.
    cases.push_back({"1 bit", MakeBmp({.nWidth = 10, .nHeight = 2, .nBitCount = 1}, twoColors,
                                      {0x80, 0x40, 0, 0,  /* row 0: pixels 0 and 9 */
                                       0x00, 0x80, 0, 0}), /* row 1: pixel 8 */
                     1, 10, 2, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}});
    // 4 bits, 3 x 1: high nibble first.
    cases.push_back({"4 bits", MakeBmp({.nWidth = 3, .nHeight = 1, .nBitCount = 4, .nClrUsed = 4},
                                       MakeColorTable({0, 0x111111, 0x222222, 0x333333}), {0x12, 0x30, 0, 0}),
                     4, 3, 1, {1, 2, 3}});
    // 8 bits, 2 x 2 with a 3-entry table.
    cases.push_back({"8 bits", MakeBmp({.nWidth = 2, .nHeight = 2, .nBitCount = 8, .nClrUsed = 3},
                                       MakeColorTable({0, 0x0000FF, 0x00FF00}), {1, 2, 0, 0, 2, 1, 0, 0}),
                     8, 2, 2, {1, 2, 2, 1}});
    // 24 bits, 1 x 2: blue, green, red and 1 pad byte per row.
    cases.push_back({"24 bits", MakeBmp({.nWidth = 1, .nHeight = 2, .nBitCount = 24}, {},
                                        {0x03, 0x02, 0x01, 0, 0x30, 0x20, 0x10, 0}),
                     24, 1, 2, {0x010203, 0x102030}});
    // Top-down 24 bits: the same picture with rows in reading order.
    cases.push_back({"top-down 24 bits", MakeBmp({.nWidth = 1, .nHeight = -2, .nBitCount = 24}, {},
                                                 {0x30, 0x20, 0x10, 0, 0x03, 0x02, 0x01, 0}),
                     24, 1, 2, {0x010203, 0x102030}});
    // 16 bits without masks: 5-5-5; 0x7FFF is white at 248.
    cases.push_back({"16 bits 5-5-5", MakeBmp({.nWidth = 2, .nHeight = 1, .nBitCount = 16}, {},
                                              {0xFF, 0x7F, 0x1F, 0x00}),
                     24, 2, 1, {0xF8F8F8, 0x0000F8}});
    // 16 bits 5-6-5 with bit-field masks after the header.
    {
        fixtures::ByteWriter masks;
        masks.U32(0xF800).U32(0x07E0).U32(0x001F);
        cases.push_back({"16 bits 5-6-5",
                         MakeBmp({.nWidth = 2, .nHeight = 1, .nBitCount = 16, .nCompression = BI_BITFIELDS}, {},
                                 {0xE0, 0x07, 0x00, 0xF8}, true, masks.bytes),
                         24, 2, 1, {0x00FC00, 0xF80000}});
    }
    // 32 bits: blue, green, red, alpha.
    cases.push_back({"32 bits", MakeBmp({.nWidth = 2, .nHeight = 1, .nBitCount = 32}, {},
                                        {1, 2, 3, 0, 4, 5, 6, 0}),
                     24, 2, 1, {0x030201, 0x060504}});
    // A bare DIB: no file header, the pixels follow the palette.
    cases.push_back({"bare DIB", MakeBmp({.nWidth = 2, .nHeight = 1, .nBitCount = 8, .nClrUsed = 2}, twoColors,
                                         {1, 0, 0, 0}, false),
                     8, 2, 1, {1, 0}});
    // The OS/2 core header: 12 bytes, 16-bit sizes, 3-byte palette entries.
    {
        fixtures::ByteWriter w;
        w.U16(0x4D42).U32(0).U32(0).U32(14 + 12 + 256 * 3);  // file header
        w.U32(12).U16(2).U16(1).U16(1).U16(8);                 // size, width, height, planes, bits
        for (int i = 0; i < 256; ++i)
            w.U8(i).U8(0).U8(255 - i);                         // blue, green, red
        w.Raw({0xFF, 0x01, 0, 0});
        cases.push_back({"core header", w.bytes, 8, 2, 1, {255, 1}});
    }
    // RLE8: 03 07 | 00 00 | 02 05 | 00 01.
    cases.push_back({"RLE8", MakeBmp({.nWidth = 3, .nHeight = 2, .nBitCount = 8, .nCompression = BI_RLE8,
                                      .nClrUsed = 8},
                                     MakeColorTable({0, 1, 2, 3, 4, 5, 6, 7}),
                                     {0x03, 0x07, 0x00, 0x00, 0x02, 0x05, 0x00, 0x01}),
                     8, 3, 2, {7, 7, 7, 5, 5, 0}});
    // RLE8 absolute run 00 03 01 02 03 + pad, an encoded run that
    // overruns its row (clipped), then a delta out of the picture.
    cases.push_back({"RLE8 absolute and delta",
                     MakeBmp({.nWidth = 4, .nHeight = 2, .nBitCount = 8, .nCompression = BI_RLE8, .nClrUsed = 8},
                             MakeColorTable({0, 1, 2, 3, 4, 5, 6, 7}),
                             {0x00, 0x03, 0x01, 0x02, 0x03, 0x00,  /* absolute 1 2 3, pad */
                              0x03, 0x04,                          /* run of 3 clipped at the row end */
                              0x00, 0x00, 0x00, 0x02, 0x09, 0x09,  /* EOL, then delta out of the picture */
                              0x05, 0x06, 0x00, 0x01}),
                     8, 4, 2, {1, 2, 3, 4, 0, 0, 0, 0}});
    // RLE4: encoded run of 5 pixels of 0x12, EOL, absolute run of 3 pixels
    // (2 bytes, no pad since (3 + 1) / 2 is even), end.
    cases.push_back({"RLE4", MakeBmp({.nWidth = 5, .nHeight = 2, .nBitCount = 4, .nCompression = BI_RLE4,
                                      .nClrUsed = 4},
                                     MakeColorTable({0, 1, 2, 3}),
                                     {0x05, 0x12, 0x00, 0x00, 0x00, 0x03, 0x31, 0x20, 0x00, 0x01}),
                     4, 5, 2, {1, 2, 1, 2, 1, 3, 1, 2, 0, 0}});
    // The 108- and 124-byte headers image editors write decode like the
    // 40-byte one: colours used, an image size of 0, a compressed size.
    cases.push_back({"V4 header, 3 colours, no image size",
                     MakeBmp({.nHeaderSize = 108, .nWidth = 2, .nHeight = 2, .nBitCount = 8, .nClrUsed = 3},
                             MakeColorTable({0, 0x0000FF, 0x00FF00}), {1, 2, 0, 0, 2, 1, 0, 0}),
                     8, 2, 2, {1, 2, 2, 1}});
    {
        // 16 x 2 at 8 bits is 32 bytes of rows; the RLE8 data is 8 bytes.
        Pixels rows(16, 7);
        rows.insert(rows.end(), 16, 5);
        cases.push_back({"V5 header, RLE8 with its compressed size",
                         MakeBmp({.nHeaderSize = 124, .nWidth = 16, .nHeight = 2, .nBitCount = 8,
                                  .nCompression = BI_RLE8, .nSizeImage = 8, .nClrUsed = 8},
                                 MakeColorTable({0, 1, 2, 3, 4, 5, 6, 7}),
                                 {0x10, 0x07, 0x00, 0x00, 0x10, 0x05, 0x00, 0x01}),
                         8, 16, 2, rows});
    }
    cases.push_back({"V5 header, 24 bits, no image size",
                     MakeBmp({.nHeaderSize = 124, .nWidth = 1, .nHeight = 2, .nBitCount = 24}, {},
                             {0x03, 0x02, 0x01, 0, 0x30, 0x20, 0x10, 0}),
                     24, 1, 2, {0x010203, 0x102030}});
    cases.push_back({"V5 header, image size exactly the rows",
                     MakeBmp({.nHeaderSize = 124, .nWidth = 1, .nHeight = 2, .nBitCount = 24, .nSizeImage = 8}, {},
                             {0x03, 0x02, 0x01, 0, 0x30, 0x20, 0x10, 0}),
                     24, 1, 2, {0x010203, 0x102030}});
    {
        // The masks of a V5 header lie inside it, right after the first 40
        // bytes.
        Bytes file = MakeBmp({.nHeaderSize = 124, .nWidth = 2, .nHeight = 1, .nBitCount = 16,
                              .nCompression = BI_BITFIELDS},
                             {}, {0xE0, 0x07, 0x00, 0xF8});
        const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
        for (size_t i = 0; i < 12; ++i)
            file[14 + 40 + i] = static_cast<uint8_t>(masks[i / 4] >> (8 * (i % 4)));
        cases.push_back({"V5 header, 5-6-5 masks inside it", file, 24, 2, 1, {0x00FC00, 0xF80000}});
    }
    return cases;
}

TEST(PixImageBMPTest, DecodesEveryVariantPixelForPixel)
{
    for (const BmpCase &c : MakeCases()) {
        SCOPED_TRACE(c.name);
        PixImage image = DecodeBmp(c.file);
        ASSERT_TRUE(image.IsValid()) << image.GetLastError();
        EXPECT_EQ(image.GetType(), PixType::Bmp);
        EXPECT_EQ(image.GetBpp(), c.nBpp);
        EXPECT_EQ(image.GetWidth(), c.nWidth);
        EXPECT_EQ(image.GetHeight(), c.nHeight);
        EXPECT_EQ(PixelsOf(image), c.pixels);
    }
}

TEST(PixImageBMPTest, PaletteAndResolution)
{
    PixImage image = DecodeBmp(MakeCases()[2].file);
    EXPECT_EQ(fixtures::ColorOf(image.GetPaletteColor(1)), 0x0000FFu);
    EXPECT_EQ(image.GetPaletteColor(1).rgbReserved, 0);
    EXPECT_EQ(image.GetXDPI(), 72);  // 2835 pixels per metre
    PixImage core = DecodeBmp(MakeCases()[9].file);
    EXPECT_EQ(fixtures::ColorOf(core.GetPaletteColor(1)), 0xFE0001u);
}

TEST(PixImageBMPTest, AlphaOf32BitFiles)
{
    PixImage opaque = DecodeBmp(MakeBmp({.nWidth = 2, .nHeight = 1, .nBitCount = 32}, {}, {1, 2, 3, 0, 4, 5, 6, 0}));
    ASSERT_TRUE(opaque.AlphaIsValid());
    EXPECT_EQ(fixtures::AlphaOf(opaque), (Pixels{255, 255}));
    PixImage mixed = DecodeBmp(MakeBmp({.nWidth = 2, .nHeight = 1, .nBitCount = 32}, {}, {1, 2, 3, 0, 4, 5, 6, 9}));
    EXPECT_EQ(fixtures::AlphaOf(mixed), (Pixels{0, 9}));
    fixtures::ByteWriter masks;
    masks.U32(0xFF0000).U32(0xFF00).U32(0xFF);
    PixImage bitfields = DecodeBmp(MakeBmp({.nWidth = 1, .nHeight = 1, .nBitCount = 32, .nCompression = BI_BITFIELDS},
                                           {}, {1, 2, 3, 9}, true, masks.bytes));
    EXPECT_FALSE(bitfields.AlphaIsValid());
    EXPECT_EQ(PixelsOf(bitfields), (Pixels{0x030201}));
}

TEST(PixImageBMPTest, LongHeadersReadTheirPaletteBehindTheWholeHeader)
{
    // A V5 header (124 bytes) with RLE8: the colour table follows the whole
    // header, not its first 40 bytes. The header must name its image size
    // and no colours used.
    fixtures::ByteWriter palette;
    for (int i = 0; i < 256; ++i)
        palette.U8(0).U8(0).U8(i).U8(0);  // red ramp
    for (bool bFileHeader : {true, false}) {
        SCOPED_TRACE(bFileHeader ? "file header" : "bare DIB");
        Bytes file = MakeBmp({.nHeaderSize = 124, .nWidth = 2, .nHeight = 1, .nBitCount = 8,
                              .nCompression = BI_RLE8, .nSizeImage = 4},
                             palette.bytes, {0x02, 0x05, 0x00, 0x01}, bFileHeader);
        PixImage image = DecodeBmp(file);
        ASSERT_TRUE(image.IsValid()) << image.GetLastError();
        EXPECT_EQ(fixtures::ColorOf(image.GetPaletteColor(5)), 0x050000u);
        EXPECT_EQ(PixelsOf(image), (Pixels{5, 5}));
    }
}

TEST(PixImageBMPTest, OversizedColourTablesAreSkipped)
{
    // 1 bit, colours used 300: two entries are stored, the rest skipped;
    // the pixels still come from the data offset.
    fixtures::ByteWriter table;
    for (int i = 0; i < 300; ++i)
        table.U8(i).U8(i).U8(i).U8(0);
    Bytes file = MakeBmp({.nWidth = 8, .nHeight = 1, .nBitCount = 1, .nClrUsed = 300}, table.bytes, {0x0F, 0, 0, 0});
    PixImage image = DecodeBmp(file);
    ASSERT_TRUE(image.IsValid()) << image.GetLastError();
    EXPECT_EQ(fixtures::ColorOf(image.GetPaletteColor(1)), 0x010101u);
    EXPECT_EQ(PixelsOf(image), (Pixels{0, 0, 0, 0, 1, 1, 1, 1}));
    // A bare DIB has no data offset: the pixels follow the skipped table.
    PixImage bare = DecodeBmp(MakeBmp({.nWidth = 8, .nHeight = 1, .nBitCount = 1, .nClrUsed = 300}, table.bytes,
                                      {0xF0, 0, 0, 0}, false));
    EXPECT_EQ(PixelsOf(bare), (Pixels{1, 1, 1, 1, 0, 0, 0, 0}));
}

TEST(PixImageBMPTest, ShortPixelDataKeepsWhatWasRead)
{
    Bytes file = MakeBmp({.nWidth = 2, .nHeight = 2, .nBitCount = 8, .nClrUsed = 2},
                         MakeColorTable({0, 0xFFFFFF}), {1, 1});
    PixImage image = DecodeBmp(file);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(PixelsOf(image), (Pixels{1, 1, 0, 0}));
}

TEST(PixImageBMPTest, FailuresCarryTheirTextsAndKinds)
{
    Bytes twoPlanes = MakeBmp({.nHeaderSize = 124, .nWidth = 1, .nHeight = 1, .nBitCount = 24}, {}, {1, 2, 3, 0});
    twoPlanes[14 + 12] = 2;  // biPlanes
    struct Case {
        const char *name;
        Bytes file;
        const char *szError;
        PixErrorKind eKind;
    } cases[] = {
        {"empty", {}, "Not a BMP", PixErrorKind::Truncated},
        {"header size 20", MakeBmp({.nHeaderSize = 20, .nWidth = 1, .nHeight = 1}, {}, {}), "Error reading BMP info",
         PixErrorKind::Unsupported},
        {"cut information header", Bytes{0x42, 0x4D, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0},
         "Error reading BMP info", PixErrorKind::Truncated},
        {"V5 with two planes", twoPlanes, "Error reading BMP info", PixErrorKind::Corrupt},
        {"V5, 1 bit, 3 colours used",
         MakeBmp({.nHeaderSize = 124, .nWidth = 1, .nHeight = 1, .nBitCount = 1, .nClrUsed = 3},
                 MakeColorTable({0, 1, 2}), {0, 0, 0, 0}),
         "Error reading BMP info", PixErrorKind::Corrupt},
        {"V5, image size one byte short of the rows",
         MakeBmp({.nHeaderSize = 124, .nWidth = 1, .nHeight = 2, .nBitCount = 24, .nSizeImage = 7}, {},
                 {1, 2, 3, 0, 1, 2, 3, 0}),
         "Error reading BMP info", PixErrorKind::Corrupt},
        {"8 bits, compression 4", MakeBmp({.nWidth = 1, .nHeight = 1, .nBitCount = 8, .nCompression = 4, .nClrUsed = 1},
                                          MakeColorTable({0}), {0}),
         "compression type not supported", PixErrorKind::Unsupported},
        {"24 bits RLE", MakeBmp({.nWidth = 1, .nHeight = 1, .nBitCount = 24, .nCompression = BI_RLE8}, {}, {0}),
         "unknown compression", PixErrorKind::Unsupported},
        {"32 bits RLE", MakeBmp({.nWidth = 1, .nHeight = 1, .nBitCount = 32, .nCompression = BI_RLE4}, {}, {0}),
         "unknown compression", PixErrorKind::Unsupported},
        {"zero width", MakeBmp({.nWidth = 0, .nHeight = 1, .nBitCount = 24}, {}, {}),
         "PixImage::Create : width and height must be greater than zero", PixErrorKind::Corrupt},
        {"1-bit 65536 x 1048576", MakeBmp({.nWidth = 65536, .nHeight = 1048576, .nBitCount = 1}, {}, {}),
         "picture larger than the pixel budget", PixErrorKind::TooLarge},
        {"24-bit 65536 x 65536", MakeBmp({.nWidth = 65536, .nHeight = 65536, .nBitCount = 24}, {}, {}),
         "picture larger than the pixel budget", PixErrorKind::TooLarge},
        {"height INT32_MIN", MakeBmp({.nWidth = 1, .nHeight = INT32_MIN, .nBitCount = 24}, {}, {}),
         "picture larger than the pixel budget", PixErrorKind::TooLarge},
        {"cut colour table", MakeBmp({.nWidth = 1, .nHeight = 1, .nBitCount = 8}, {}, {}), "Error reading BMP info",
         PixErrorKind::Truncated},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PixImage image;
        EXPECT_FALSE(image.Decode(c.file.data(), c.file.size(), PixType::Bmp));
        EXPECT_STREQ(image.GetLastError(), c.szError);
        EXPECT_EQ(image.GetLastErrorKind(), c.eKind);
        EXPECT_FALSE(image.IsValid());
    }
}

}  // namespace
