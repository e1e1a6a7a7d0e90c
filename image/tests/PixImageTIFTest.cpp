#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <utility>

#include "image/PixImageTIF.h"
#include "image/PixMemFile.h"
#include "image/TiffCxFile.h"
#include "image/testing/AllocationMeter.h"
#include "image/testing/JpegFixtures.h"
#include "image/testing/TiffFixtures.h"
#include "image/testing/TiffTagFixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::Rows;
using fixtures::TiffPage;
using fixtures::TopRowsOf;

bool DecodeTiff(PixImage &image, const Bytes &file, int32_t nFrame = 0)
{
    image.SetFrame(nFrame);
    return image.Decode(file.data(), file.size(), PixType::Tiff);
}

std::vector<uint32_t> PaletteOf(const PixImage &image, uint32_t nEntries)
{
    std::vector<uint32_t> colors;
    for (uint32_t i = 0; i < nEntries; ++i)
        colors.push_back(fixtures::ColorOf(image.GetPaletteColor(static_cast<uint8_t>(i))));
    return colors;
}

// Colour-map values for 2^bits entries, the first ones given.
std::vector<uint16_t> ColorMap(uint32_t nEntries, std::initializer_list<uint16_t> first)
{
    std::vector<uint16_t> map(nEntries, 0);
    std::copy(first.begin(), first.end(), map.begin());
    return map;
}

TEST(PixImageTIFTest, IndexedPagesKeepIndicesWithTheirPalette)
{
    struct Case {
        const char *name;
        TiffPage page;
        uint16_t nBpp;
        Rows indices;
        std::vector<uint32_t> palette;  // the first entries
    } cases[] = {
        {"bilevel, black is zero",
         {.nWidth = 8, .nHeight = 2, .nBits = 1, .nPhotometric = PHOTOMETRIC_MINISBLACK, .data = {0xA0, 0x0F}},
         1,
         {{1, 0, 1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 1, 1, 1}},
         {0x000000, 0xFFFFFF}},
        {"bilevel, white is zero",
         {.nWidth = 3, .nHeight = 1, .nBits = 1, .nPhotometric = PHOTOMETRIC_MINISWHITE, .data = {0x40}},
         1,
         {{0, 1, 0}},
         {0xFFFFFF, 0x000000}},
        {"grey 8",
         {.nWidth = 3, .nHeight = 2, .data = {0, 7, 255, 128, 1, 2}},
         8,
         {{0, 7, 255}, {128, 1, 2}},
         {0x000000, 0x010101, 0x020202}},
        {"grey 4, white is zero",
         {.nWidth = 3, .nHeight = 1, .nBits = 4, .nPhotometric = PHOTOMETRIC_MINISWHITE, .data = {0x0F, 0x30}},
         4,
         {{0, 15, 3}},
         {0xFFFFFF, 0xEEEEEE}},
        // 2 bits become a byte per pixel holding the sample itself.
        {"grey 2",
         {.nWidth = 4, .nHeight = 1, .nBits = 2, .data = {0x1B}},
         8,
         {{0, 1, 2, 3}},
         {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}},
        {"palette 4, 8-bit map unscaled",
         {.nWidth = 2, .nHeight = 1, .nBits = 4, .nPhotometric = PHOTOMETRIC_PALETTE,
          .red = ColorMap(16, {10, 255}), .green = ColorMap(16, {20, 0}), .blue = ColorMap(16, {30, 7}),
          .data = {0x10}},
         4,
         {{1, 0}},
         {0x0A141E, 0xFF0007}},
        {"palette 4, 16-bit map scaled",
         {.nWidth = 2, .nHeight = 1, .nBits = 4, .nPhotometric = PHOTOMETRIC_PALETTE,
          .red = ColorMap(16, {65535, 0x8000}), .green = ColorMap(16, {0, 256}), .blue = ColorMap(16, {255, 0}),
          .data = {0x01}},
         4,
         {{0, 1}},
         {0xFF0000, 0x7F0000}},
        {"palette 8, 16-bit map",
         {.nWidth = 2, .nHeight = 1, .nBits = 8, .nPhotometric = PHOTOMETRIC_PALETTE,
          .red = ColorMap(256, {0, 0, 65535}), .green = ColorMap(256, {0, 0, 32896}),
          .blue = ColorMap(256, {0, 0, 0}), .data = {2, 0}},
         8,
         {{2, 0}},
         {0x000000, 0x000000, 0xFF8000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PixImage image;
        ASSERT_TRUE(DecodeTiff(image, fixtures::MakeTiff(c.page))) << image.GetLastError();
        EXPECT_EQ(image.GetType(), PixType::Tiff);
        EXPECT_EQ(image.GetBpp(), c.nBpp);
        EXPECT_EQ(TopRowsOf(image), c.indices);
        EXPECT_EQ(PaletteOf(image, static_cast<uint32_t>(c.palette.size())), c.palette);
        EXPECT_FALSE(image.AlphaIsValid());
        EXPECT_EQ(image.GetNumFrames(), 1);
    }
}

TEST(PixImageTIFTest, SixteenBitSamplesEndOnOnePageWideScale)
{
    // One row per strip: the first row's largest sample 0x0FFF sets the
    // scale (>> 4); the second row, whose samples are all small, is read
    // at its own scale and brought to the page's afterwards.
    TiffPage stripped{.nWidth = 2, .nHeight = 2, .nBits = 16, .nRowsPerStrip = 1,
                      .data = fixtures::Words({0x0FFF, 0x0100, 0x00F0, 0x0010})};
    PixImage image;
    ASSERT_TRUE(DecodeTiff(image, fixtures::MakeTiff(stripped))) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 8);
    EXPECT_EQ(TopRowsOf(image), (Rows{{0xFF, 0x10}, {0x0F, 0x01}}));

    // Tiled pages keep the high byte of each sample.
    TiffPage tiled = stripped;
    tiled.nTileWidth = 16;
    tiled.nTileLength = 16;
    ASSERT_TRUE(DecodeTiff(image, fixtures::MakeTiff(tiled))) << image.GetLastError();
    EXPECT_EQ(TopRowsOf(image), (Rows{{0x0F, 0x01}, {0x00, 0x00}}));
}

TEST(PixImageTIFTest, LargePaletteBecomesColour)
{
    std::vector<uint16_t> red(65536), green(65536), blue(65536, 0x8000);
    for (uint32_t i = 0; i < 65536; ++i) {
        red[i] = static_cast<uint16_t>(i);
        green[i] = static_cast<uint16_t>(65535 - i);
    }
    TiffPage page{.nWidth = 3, .nHeight = 1, .nBits = 16, .nPhotometric = PHOTOMETRIC_PALETTE,
                  .red = red, .green = green, .blue = blue, .data = fixtures::Words({0, 0x8000, 65535})};
    PixImage image;
    ASSERT_TRUE(DecodeTiff(image, fixtures::MakeTiff(page))) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(TopRowsOf(image), (Rows{{0x00FF7F, 0x7F7F7F, 0xFF007F}}));
}

TEST(PixImageTIFTest, OrientationTurnsTheStoredRowsIntoThePictureAsSeen)
{
    // Stored rows A B C / D E F. Orientations 5 to 8 store the picture's
    // columns: 6 has its first stored row as the right-hand column, top
    // to bottom; 8 as the left-hand column, bottom to top.
    const Bytes stored = {'A', 'B', 'C', 'D', 'E', 'F'};
    struct Case {
        uint16_t nOrientation;
        Rows seen;
    } cases[] = {
        {1, {{'A', 'B', 'C'}, {'D', 'E', 'F'}}},
        {2, {{'C', 'B', 'A'}, {'F', 'E', 'D'}}},
        {3, {{'F', 'E', 'D'}, {'C', 'B', 'A'}}},
        {4, {{'D', 'E', 'F'}, {'A', 'B', 'C'}}},
        {5, {{'A', 'D'}, {'B', 'E'}, {'C', 'F'}}},
        {6, {{'D', 'A'}, {'E', 'B'}, {'F', 'C'}}},
        {7, {{'F', 'C'}, {'E', 'B'}, {'D', 'A'}}},
        {8, {{'C', 'F'}, {'B', 'E'}, {'A', 'D'}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nOrientation);
        TiffPage page{.nWidth = 3, .nHeight = 2, .nOrientation = c.nOrientation, .data = stored};
        PixImage image;
        ASSERT_TRUE(DecodeTiff(image, fixtures::MakeTiff(page))) << image.GetLastError();
        EXPECT_EQ(TopRowsOf(image), c.seen);
    }
}

TEST(PixImageTIFTest, ColourPagesComeOrientedFromTheRgbaReader)
{
    // Orientation 3: the first stored row is the bottom row, right to left.
    // The reader has turned it already; a second turn would show A B at
    // the top.
    const uint8_t kOpaque = 255;
    TiffPage page{.nWidth = 2, .nHeight = 2, .nSamples = 4, .nPhotometric = PHOTOMETRIC_RGB, .nOrientation = 3,
                  .nExtraSample = EXTRASAMPLE_ASSOCALPHA,
                  .data = {0x10, 0x20, 0x30, kOpaque, 0x40, 0x50, 0x60, kOpaque,   // A B
                           0x70, 0x80, 0x90, kOpaque, 0x20, 0x20, 0x20, 0x80}};  // C D (D half covered)
    PixImage image;
    ASSERT_TRUE(DecodeTiff(image, fixtures::MakeTiff(page))) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(TopRowsOf(image), (Rows{{0x202020, 0x708090}, {0x405060, 0x102030}}));
    ASSERT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(fixtures::TopAlphaRowsOf(image), (Rows{{0x80, 255}, {255, 255}}));

    page.nSamples = 3;
    page.nExtraSample = 0xFFFF;
    page.nOrientation = 1;
    page.data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(DecodeTiff(image, fixtures::MakeTiff(page))) << image.GetLastError();
    EXPECT_EQ(TopRowsOf(image), (Rows{{0x010203, 0x040506}, {0x070809, 0x0A0B0C}}));
    EXPECT_FALSE(image.AlphaIsValid());
}

TEST(PixImageTIFTest, TiledPageWithAPartialLastTile)
{
    // 20 x 18 in 16 x 16 tiles: the right-hand and bottom tiles are cut.
    TiffPage page{.nWidth = 20, .nHeight = 18, .nTileWidth = 16, .nTileLength = 16};
    Rows expected;
    for (uint32_t y = 0; y < page.nHeight; ++y) {
        expected.emplace_back();
        for (uint32_t x = 0; x < page.nWidth; ++x) {
            page.data.push_back(static_cast<uint8_t>(x + 20 * y));
            expected.back().push_back(static_cast<uint8_t>(x + 20 * y));
        }
    }
    PixImage image;
    ASSERT_TRUE(DecodeTiff(image, fixtures::MakeTiff(page))) << image.GetLastError();
    EXPECT_EQ(TopRowsOf(image), expected);
}

TEST(PixImageTIFTest, LabAndAlphaSamples)
{
    // L, a, b: white and black at the edges of L.
    TiffPage lab{.nWidth = 2, .nHeight = 1, .nSamples = 3, .nPhotometric = PHOTOMETRIC_CIELAB,
                 .data = {255, 0, 0, 0, 0, 0}};
    PixImage image;
    ASSERT_TRUE(DecodeTiff(image, fixtures::MakeTiff(lab))) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(TopRowsOf(image), (Rows{{0xFFFEFE, 0x080808}}));

    lab.nSamples = 4;
    lab.nExtraSample = EXTRASAMPLE_UNASSALPHA;
    lab.data = {255, 0, 0, 9, 0, 0, 0, 200};
    ASSERT_TRUE(DecodeTiff(image, fixtures::MakeTiff(lab))) << image.GetLastError();
    EXPECT_EQ(TopRowsOf(image), (Rows{{0xFFFEFE, 0x080808}}));
    EXPECT_EQ(fixtures::TopAlphaRowsOf(image), (Rows{{9, 200}}));

    TiffPage greyAlpha{.nWidth = 2, .nHeight = 2, .nSamples = 2, .nExtraSample = EXTRASAMPLE_UNASSALPHA,
                       .data = {10, 255, 20, 0, 30, 128, 40, 1}};
    ASSERT_TRUE(DecodeTiff(image, fixtures::MakeTiff(greyAlpha))) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 8);
    EXPECT_EQ(TopRowsOf(image), (Rows{{10, 20}, {30, 40}}));
    EXPECT_EQ(fixtures::TopAlphaRowsOf(image), (Rows{{255, 0}, {128, 1}}));
}

TEST(PixImageTIFTest, PagesResolutionAndCompression)
{
    TiffPage first{.nWidth = 2, .nHeight = 1, .data = {1, 2}};
    TiffPage second{.nWidth = 3, .nHeight = 1, .nCompression = COMPRESSION_LZW, .fXResolution = 118,
                    .nResolutionUnit = RESUNIT_CENTIMETER, .data = {7, 8, 9}};
    const Bytes file = fixtures::MakeTiff({first, second});

    PixImage image;
    ASSERT_TRUE(DecodeTiff(image, file, 1)) << image.GetLastError();
    EXPECT_EQ(TopRowsOf(image), (Rows{{7, 8, 9}}));
    EXPECT_EQ(image.GetNumFrames(), 2);
    EXPECT_EQ(image.GetXDPI(), 300);
    EXPECT_EQ(image.GetYDPI(), 300);
    EXPECT_EQ(image.GetCodecOption(PixType::Tiff), static_cast<uint32_t>(COMPRESSION_LZW));

    // A page that is not there fails, keeps the picture and still tells
    // how many pages the file has.
    for (int32_t nFrame : {2, -1}) {
        SCOPED_TRACE(nFrame);
        PixImage target(1, 1, 8, PixType::Bmp);
        EXPECT_FALSE(DecodeTiff(target, file, nFrame));
        EXPECT_STREQ(target.GetLastError(), "Error: page not present in TIFF file");
        EXPECT_EQ(target.GetLastErrorKind(), PixErrorKind::Unsupported);
        EXPECT_EQ(target.GetNumFrames(), 2);
        EXPECT_EQ(target.GetType(), PixType::Bmp);
    }
}

// The IFD entry of a tag in a little-endian file written by libtiff.
size_t FindTagEntry(const Bytes &file, uint16_t nTag)
{
    const uint32_t nIfd = file[4] | (file[5] << 8) | (file[6] << 16) | (static_cast<uint32_t>(file[7]) << 24);
    const uint32_t nCount = file[nIfd] | (file[nIfd + 1] << 8);
    for (uint32_t i = 0; i < nCount; ++i) {
        const size_t nEntry = nIfd + 2 + 12 * i;
        if ((file[nEntry] | (file[nEntry + 1] << 8)) == nTag)
            return nEntry;
    }
    return 0;
}

TEST(PixImageTIFTest, FailuresAndUnreadableStrips)
{
    PixImage image;
    const Bytes notTiff = {'I', 'I', 42, 0, 'n', 'o', 't', ' ', 'a', ' ', 'T', 'I', 'F', 'F'};
    EXPECT_FALSE(DecodeTiff(image, notTiff));
    EXPECT_STREQ(image.GetLastError(), "Error encountered while opening TIFF file");
    EXPECT_EQ(image.GetLastErrorKind(), PixErrorKind::Corrupt);
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_FALSE(DecodeTiff(image, png));
    EXPECT_EQ(image.GetLastErrorKind(), PixErrorKind::Unsupported);

    // Two strips; the second one's offset points far past the end: the
    // page still decodes, its lower row black.
    TiffPage page{.nWidth = 4, .nHeight = 2, .nRowsPerStrip = 1, .data = {1, 2, 3, 4, 5, 6, 7, 8}};
    Bytes file = fixtures::MakeTiff(page);
    ASSERT_EQ(file[0], 'I');
    const size_t nEntry = FindTagEntry(file, TIFFTAG_STRIPOFFSETS);
    ASSERT_NE(nEntry, 0u);
    const uint32_t nOffsets = file[nEntry + 8] | (file[nEntry + 9] << 8) | (file[nEntry + 10] << 16);
    file[nOffsets + 4 + 3] = 0x7F;
    ASSERT_TRUE(DecodeTiff(image, file)) << image.GetLastError();
    EXPECT_EQ(TopRowsOf(image), (Rows{{1, 2, 3, 4}, {0, 0, 0, 0}}));

    // libtiff also reads a little-endian file marked "EP" (MDI): the check
    // that spares other formats the library must let it through, by type
    // and when the dispatch tries formats in turn.
    file = fixtures::MakeTiff(page);
    file[0] = 'E';
    file[1] = 'P';
    for (const uint32_t dwType : {PixType::Tiff, PixType::Unknown}) {
        SCOPED_TRACE(dwType);
        ASSERT_TRUE(image.Decode(file.data(), file.size(), dwType)) << image.GetLastError();
        EXPECT_EQ(image.GetType(), PixType::Tiff);
        EXPECT_EQ(TopRowsOf(image), (Rows{{1, 2, 3, 4}, {5, 6, 7, 8}}));
    }

    // The same damage on a tiled page ends it at the tile the file does
    // not hold; a tile the file holds but libtiff cannot decode fails it.
    TiffPage tiled{.nWidth = 16, .nHeight = 32, .nTileWidth = 16, .nTileLength = 16,
                   .nCompression = COMPRESSION_LZW, .data = Bytes(16 * 32, 5)};
    file = fixtures::MakeTiff(tiled);
    const size_t nTileEntry = FindTagEntry(file, TIFFTAG_TILEOFFSETS);
    ASSERT_NE(nTileEntry, 0u);
    const uint32_t nTileOffsets = file[nTileEntry + 8] | (file[nTileEntry + 9] << 8) | (file[nTileEntry + 10] << 16);
    Bytes past = file;
    past[nTileOffsets + 4 + 3] = 0x7F;
    ASSERT_TRUE(DecodeTiff(image, past)) << image.GetLastError();
    EXPECT_EQ(image.GetDecodedRows(), 16u);
    EXPECT_EQ(image.GetPixelIndex(0, 31), 5);
    EXPECT_EQ(image.GetPixelIndex(0, 0), 0);
    // An LZW code stream must start with a clear code; all ones is none.
    const uint32_t nSecond = file[nTileOffsets + 4] | (file[nTileOffsets + 5] << 8) | (file[nTileOffsets + 6] << 16);
    std::fill(file.begin() + nSecond, file.begin() + nSecond + 4, 0xFF);
    EXPECT_FALSE(DecodeTiff(image, file));
    EXPECT_STREQ(image.GetLastError(), "Corrupted tiled TIFF file!");
    EXPECT_EQ(image.GetLastErrorKind(), PixErrorKind::Corrupt);
}

// Colour pages larger than one band of the RGBA reader come in several
// bands; every row must land where a whole-page read would put it, for a
// page stored top row first and one stored bottom row first.
TEST(PixImageTIFTest, LargeColourPagesAreReadInBands)
{
    const uint32_t nWidth = 4096, nHeight = 260;  // a band holds 256 rows of this width
    TiffPage page{.nWidth = nWidth, .nHeight = nHeight, .nSamples = 3, .nPhotometric = PHOTOMETRIC_RGB,
                  .nRowsPerStrip = 2, .nCompression = COMPRESSION_LZW};
    page.data.resize(size_t{nWidth} * nHeight * 3);
    for (uint32_t r = 0; r < nHeight; ++r)
        for (size_t x = 0; x < nWidth; ++x) {
            uint8_t *pPixel = page.data.data() + (size_t{r} * nWidth + x) * 3;
            pPixel[0] = static_cast<uint8_t>(r);
            pPixel[1] = static_cast<uint8_t>(r >> 8);
            pPixel[2] = 7;
        }
    for (uint16_t nOrientation : {uint16_t{ORIENTATION_TOPLEFT}, uint16_t{ORIENTATION_BOTLEFT}}) {
        SCOPED_TRACE(nOrientation);
        page.nOrientation = nOrientation;
        PixImage image;
        ASSERT_TRUE(DecodeTiff(image, fixtures::MakeTiff(page))) << image.GetLastError();
        EXPECT_EQ(image.GetDecodedRows(), nHeight);
        for (uint32_t r : {0u, 255u, 256u, nHeight - 1}) {
            SCOPED_TRACE(r);
            // File row r is picture row r from the top, or from the bottom.
            const uint32_t y = nOrientation == ORIENTATION_TOPLEFT ? nHeight - 1 - r : r;
            for (int32_t x : {0, static_cast<int32_t>(nWidth) - 1}) {
                const RGBQUAD c = image.GetPixelColor(x, static_cast<int32_t>(y));
                EXPECT_EQ(fixtures::ColorOf(c), (uint32_t{r & 0xFF} << 16) | ((r >> 8) << 8) | 7u);
            }
        }
    }
}

// A page of one strip declared as large as the picture, with a handful of
// PackBits bytes behind it and bottom-right orientation: a few dozen bytes
// that asked for a second picture-sized buffer and mirrored a blank page a
// pixel call at a time for seconds.
Bytes MakeHollowTiff(uint32_t nWidth, uint32_t nHeight)
{
    constexpr uint32_t kEntries = 9;
    constexpr uint32_t kDataOffset = 8 + 2 + kEntries * 12 + 4;
    fixtures::ByteWriter w;
    w.Raw({'I', 'I'}).U16(42).U32(8).U16(kEntries);
    auto entry = [&w](uint16_t nTag, uint16_t nType, uint32_t nValue) { w.U16(nTag).U16(nType).U32(1).U32(nValue); };
    entry(TIFFTAG_IMAGEWIDTH, TIFF_LONG, nWidth);
    entry(TIFFTAG_IMAGELENGTH, TIFF_LONG, nHeight);
    entry(TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 1);
    entry(TIFFTAG_COMPRESSION, TIFF_SHORT, COMPRESSION_PACKBITS);
    entry(TIFFTAG_PHOTOMETRIC, TIFF_SHORT, PHOTOMETRIC_MINISWHITE);
    entry(TIFFTAG_STRIPOFFSETS, TIFF_LONG, kDataOffset);
    entry(TIFFTAG_ORIENTATION, TIFF_SHORT, ORIENTATION_BOTRIGHT);
    entry(TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1);
    entry(TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, 4);
    w.U32(0);
    w.Raw({0x00, 0xFF, 0x00, 0xFF});  // two one-byte literal runs: 16 pixels
    return w.bytes;
}

// A grey page of one-row strips (nBits a sample) whose first nHeldRows
// strips hold rows of 0xFF bytes; the strips after them lie past the
// file's end.
Bytes MakeStrippedTiff(uint32_t nWidth, uint32_t nHeight, uint16_t nOrientation, uint32_t nHeldRows,
                       uint16_t nBits = 1)
{
    constexpr uint32_t kEntries = 10;
    constexpr uint32_t kArrays = 8 + 2 + kEntries * 12 + 4;
    const uint32_t nRowBytes = (nWidth * nBits + 7) / 8;
    const uint32_t nCounts = kArrays + 4 * nHeight;
    const uint32_t nData = nCounts + 4 * nHeight;
    fixtures::ByteWriter w;
    w.Raw({'I', 'I'}).U16(42).U32(8).U16(kEntries);
    auto entry = [&w](uint16_t nTag, uint16_t nType, uint32_t nCount, uint32_t nValue) {
        w.U16(nTag).U16(nType).U32(nCount).U32(nValue);
    };
    entry(TIFFTAG_IMAGEWIDTH, TIFF_LONG, 1, nWidth);
    entry(TIFFTAG_IMAGELENGTH, TIFF_LONG, 1, nHeight);
    entry(TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 1, nBits);
    entry(TIFFTAG_COMPRESSION, TIFF_SHORT, 1, COMPRESSION_NONE);
    entry(TIFFTAG_PHOTOMETRIC, TIFF_SHORT, 1, PHOTOMETRIC_MINISBLACK);
    entry(TIFFTAG_STRIPOFFSETS, TIFF_LONG, nHeight, kArrays);
    entry(TIFFTAG_ORIENTATION, TIFF_SHORT, 1, nOrientation);
    entry(TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1, 1);
    entry(TIFFTAG_ROWSPERSTRIP, TIFF_LONG, 1, 1);
    entry(TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, nHeight, nCounts);
    w.U32(0);
    for (uint32_t r = 0; r < nHeight; ++r)
        w.U32(r < nHeldRows ? nData + r * nRowBytes : 0x7FFFFF00u);
    for (uint32_t r = 0; r < nHeight; ++r)
        w.U32(nRowBytes);
    w.bytes.resize(w.bytes.size() + uint64_t{nHeldRows} * nRowBytes, 0xFF);
    return w.bytes;
}

// A header of a few dozen bytes declared a page of 256 MB and had every
// row of it flipped or mirrored: past the pixel budget, such a page is
// refused before anything is made. Within it, rows of more than
// kMaxUnbackedPictureBytes need a file that fills one in kMinBackedShare
// of them, as in the other decoders; pages under that size, or backed,
// still decode from what their file holds.
TEST(PixImageTIFTest, PagesTheirFileCannotBackAreRefusedAsCut)
{
    // 512 samples of 32 bits: 2 KiB rows, 2048 of them at the unbacked size.
    constexpr uint32_t kWide = 512;
    static_assert(kWide * 4 * 2048 == kMaxUnbackedPictureBytes);
    const struct {
        const char *name;
        Bytes file;
        bool bDecodes;
        PixErrorKind eKind;
    } rows[] = {
        {"no rows of 65535 x 32000, mirrored and turned", MakeStrippedTiff(65535, 32000, 5, 0), false,
         PixErrorKind::TooLarge},
        {"a hollow PackBits strip", MakeHollowTiff(65535, 32000), false, PixErrorKind::TooLarge},
        {"a hollow PackBits strip, smaller", MakeHollowTiff(62972, 2306), false, PixErrorKind::TooLarge},
        {"one row at the unbacked size", MakeStrippedTiff(kWide, 2048, 3, 1, 32), true, PixErrorKind::None},
        {"one row a row past it", MakeStrippedTiff(kWide, 2049, 3, 1, 32), false, PixErrorKind::Truncated},
        // 4096 rows need 512 KiB of file: 224 rows and the strip lists fall short.
        {"a share of the rows just short", MakeStrippedTiff(kWide, 4096, 4, 224, 32), false, PixErrorKind::Truncated},
        {"a share of the rows", MakeStrippedTiff(kWide, 4096, 4, 256, 32), true, PixErrorKind::None},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto pImage = std::make_unique<PixImage>();
        fixtures::AllocationMeter meter;
        EXPECT_EQ(DecodeTiff(*pImage, row.file), row.bDecodes) << pImage->GetLastError();
        EXPECT_EQ(pImage->GetLastErrorKind(), row.eKind);
        if (row.eKind == PixErrorKind::Truncated)
            EXPECT_STREQ(pImage->GetLastError(), "TIFF pixel data missing");
        if (meter.IsAvailable())
            EXPECT_LE(meter.GetPeakBytes(), pImage->GetPlaneBytes() + (16u << 20));
    }
}

// A page of one strip, nWidth x nHeight at one sample of nBits, its data
// behind the directory; tiles of nTile pixels a side in place of the strip
// when nTile is not 0 (every tile then points at the same data).
struct OneStripPage {
    uint32_t nWidth = 1;
    uint32_t nHeight = 1;
    uint16_t nSamples = 1;  // of a stripped page
    uint16_t nBits = 8;
    uint16_t nCompression = COMPRESSION_NONE;
    uint16_t nPhotometric = PHOTOMETRIC_MINISBLACK;
    uint32_t nTile = 0;
    Bytes data = {};
};

Bytes MakeOneStripTiff(const OneStripPage &page)
{
    const bool bTiled = page.nTile != 0;
    constexpr uint32_t kEntries = 9;
    constexpr uint32_t kDataOffset = 8 + 2 + kEntries * 12 + 4;
    fixtures::ByteWriter w;
    w.Raw({'I', 'I'}).U16(42).U32(8).U16(kEntries);
    auto entry = [&w](uint16_t nTag, uint16_t nType, uint32_t nValue) {
        w.U16(nTag).U16(nType).U32(1).U32(nType == TIFF_SHORT ? nValue & 0xFFFF : nValue);
    };
    entry(TIFFTAG_IMAGEWIDTH, TIFF_LONG, page.nWidth);
    entry(TIFFTAG_IMAGELENGTH, TIFF_LONG, page.nHeight);
    entry(TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, page.nBits);
    entry(TIFFTAG_COMPRESSION, TIFF_SHORT, page.nCompression);
    entry(TIFFTAG_PHOTOMETRIC, TIFF_SHORT, page.nPhotometric);
    if (bTiled) {
        entry(TIFFTAG_TILEWIDTH, TIFF_LONG, page.nTile);
        entry(TIFFTAG_TILELENGTH, TIFF_LONG, page.nTile);
        entry(TIFFTAG_TILEOFFSETS, TIFF_LONG, kDataOffset);
        entry(TIFFTAG_TILEBYTECOUNTS, TIFF_LONG, static_cast<uint32_t>(page.data.size()));
    } else {
        entry(TIFFTAG_STRIPOFFSETS, TIFF_LONG, kDataOffset);
        entry(TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, page.nSamples);
        entry(TIFFTAG_ROWSPERSTRIP, TIFF_LONG, page.nHeight);
        entry(TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, static_cast<uint32_t>(page.data.size()));
    }
    w.U32(0);
    w.Raw(page.data);
    return w.bytes;
}

// A JPEG stream of a grey picture, its coded data cut nScanBytes after the
// start of its scan.
Bytes MakeCutJpeg(uint32_t nWidth, uint32_t nHeight, size_t nScanBytes)
{
    Bytes jpeg = fixtures::MakeJpeg({.nWidth = nWidth, .nHeight = nHeight, .nComponents = 1, .pixel = {0},
                                     .bJfif = false, .bNoise = true});
    const uint8_t sos[] = {0xFF, 0xDA};
    const size_t nScan = static_cast<size_t>(std::search(jpeg.begin(), jpeg.end(), std::begin(sos), std::end(sos)) -
                                             jpeg.begin());
    jpeg.resize(std::min(jpeg.size(), nScan + nScanBytes));
    return jpeg;
}

// libtiff decodes a strip as far as it is asked, filling what its data
// does not reach: a fax strip of one byte became a blank page of 256 MB
// and 7.8 s, a cut JPEG strip a page of grey, a tile of 16384 x 16384 for
// one pixel 256 MB. The page is held to the pixel budget, read only as far
// as its bytes can reach at the codec's most expansion, and its tiles are
// never larger than what a writer pads the page to. Pages their file does
// hold (complete fax, Zstandard, LZMA and Deflate pages of a few KB) decode
// whole within the budget and are refused past it.
TEST(PixImageTIFTest, PagesAreReadOnlyAsFarAsTheirDataReaches)
{
    const bool bZstd = TIFFIsCODECConfigured(COMPRESSION_ZSTD) != 0;
    const bool bLzma = TIFFIsCODECConfigured(COMPRESSION_LZMA) != 0;
    const auto fax = [](uint32_t nWidth, uint32_t nHeight, Bytes data) {
        return MakeOneStripTiff({.nWidth = nWidth, .nHeight = nHeight, .nBits = 1,
                                 .nCompression = COMPRESSION_CCITTFAX4, .nPhotometric = PHOTOMETRIC_MINISWHITE,
                                 .data = std::move(data)});
    };
    const auto blank = [](uint32_t nHeight, uint16_t nCompression) {
        return fixtures::MakeTiff(TiffPage{.nWidth = 2048, .nHeight = nHeight, .nCompression = nCompression,
                                           .data = Bytes(size_t{2048} * nHeight, 0)});
    };
    const auto lzma = [](uint16_t nSamples, uint16_t nPhotometric) {
        return fixtures::MakeTiff(TiffPage{.nWidth = 2048, .nHeight = 1024, .nSamples = nSamples,
                                           .nPhotometric = nPhotometric, .nCompression = COMPRESSION_LZMA,
                                           .nExtraSample = nSamples == 2 ? uint16_t{EXTRASAMPLE_UNASSALPHA} : uint16_t{0xFFFF},
                                           .data = Bytes(size_t{2048} * 1024 * nSamples, 0)});
    };
    // A blank G4 row under a blank row is one code of one bit.
    const Bytes cutJpeg = MakeCutJpeg(2048, 1024, 300);
    const struct {
        const char *name;
        Bytes file;
        bool bCodec;
        PixErrorKind eKind;
        uint32_t nMostRows;  // of a decode
    } rows[] = {
        {"fax, 65535 x 32768, one byte", fax(65535, 32768, {0x00}), true, PixErrorKind::TooLarge, 0},
        {"fax, 65535 x 32768, every row", fax(65535, 32768, Bytes(4096, 0xFF)), true, PixErrorKind::TooLarge, 0},
        {"fax, 2048 x 1024, one byte: eight rows at most", fax(2048, 1024, {0xFF}), true, PixErrorKind::None, 8},
        {"fax, 2048 x 1024, every row", fax(2048, 1024, Bytes(128, 0xFF)), true, PixErrorKind::None, 1024},
        // Found by fuzzing: pixels of thousands of samples make rows of
        // megabytes within the pixel budget.
        {"fax of 23297 one-bit samples",
         MakeOneStripTiff({.nWidth = 2048, .nHeight = 1024, .nSamples = 23297, .nBits = 1,
                           .nCompression = COMPRESSION_CCITTFAX4, .data = Bytes(64, 0xFF)}),
         true, PixErrorKind::Unsupported, 0},
        {"fax of 9 one-bit samples",
         MakeOneStripTiff({.nWidth = 2048, .nHeight = 1024, .nSamples = 9, .nBits = 1,
                           .nCompression = COMPRESSION_CCITTFAX4, .data = Bytes(64, 0xFF)}),
         true, PixErrorKind::Unsupported, 0},
        {"JPEG 2048 x 1024 cut 300 bytes into its scan",
         MakeOneStripTiff({.nWidth = 2048, .nHeight = 1024, .nCompression = COMPRESSION_JPEG, .data = cutJpeg}), true,
         PixErrorKind::None, static_cast<uint32_t>(cutJpeg.size() * 512 / 2048)},
        {"a 16384 x 16384 tile for 1 x 1", MakeOneStripTiff({.nTile = 16384, .data = {7}}), true,
         PixErrorKind::Unsupported, 0},
        {"a 512 x 512 tile for 1 x 1", MakeOneStripTiff({.nTile = 512, .data = Bytes(512 * 512, 7)}), true,
         PixErrorKind::None, 1},
        {"a 528 x 528 tile for 1 x 1", MakeOneStripTiff({.nTile = 528, .data = Bytes(528 * 528, 7)}), true,
         PixErrorKind::Unsupported, 0},
        {"Deflate, 2048 x 1025", blank(1025, COMPRESSION_ADOBE_DEFLATE), true, PixErrorKind::TooLarge, 0},
        {"Deflate, 2048 x 1024", blank(1024, COMPRESSION_ADOBE_DEFLATE), true, PixErrorKind::None, 1024},
        {"Zstandard, 2048 x 1025", blank(1025, COMPRESSION_ZSTD), bZstd, PixErrorKind::TooLarge, 0},
        {"Zstandard, 2048 x 1024", blank(1024, COMPRESSION_ZSTD), bZstd, PixErrorKind::None, 1024},
        {"LZMA, 2048 x 1025", blank(1025, COMPRESSION_LZMA), bLzma, PixErrorKind::TooLarge, 0},
        {"LZMA, 2048 x 1024", blank(1024, COMPRESSION_LZMA), bLzma, PixErrorKind::None, 1024},
        // LZMA pages are held to 4 MiB of samples, what decodes in time.
        {"LZMA, 2048 x 1024 grey and alpha: 4 MiB", lzma(2, PHOTOMETRIC_MINISBLACK), bLzma, PixErrorKind::None, 1024},
        {"LZMA, 2048 x 1024 RGB: 6 MiB", lzma(3, PHOTOMETRIC_RGB), bLzma, PixErrorKind::TooLarge, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.bCodec)
            continue;  // libtiff built without the codec
        auto pImage = std::make_unique<PixImage>();
        fixtures::AllocationMeter meter;
        EXPECT_EQ(DecodeTiff(*pImage, row.file), row.eKind == PixErrorKind::None) << pImage->GetLastError();
        EXPECT_EQ(pImage->GetLastErrorKind(), row.eKind);
        if (row.eKind == PixErrorKind::None) {
            EXPECT_GE(pImage->GetDecodedRows(), 1u);
            EXPECT_LE(pImage->GetDecodedRows(), row.nMostRows);
            if (row.nMostRows == pImage->GetHeight())
                EXPECT_EQ(pImage->GetDecodedRows(), row.nMostRows);
        }
        // Nothing beside the picture larger than its own rows, but for the
        // window a codec keeps (8 MiB of LZMA dictionary at libtiff's
        // default preset).
        if (meter.IsAvailable())
            EXPECT_LE(meter.GetPeakBytes(), 2 * pImage->GetPlaneBytes() + 2 * row.file.size() + (10u << 20))
                << meter.GetPeakBytes();
    }
}

namespace {

// ThreadSanitizer's calloc clears every block by hand, fresh pages too.
#if defined(__SANITIZE_THREAD__)
constexpr bool kCallocWritesEveryPage = true;
#elif defined(__has_feature)
constexpr bool kCallocWritesEveryPage = __has_feature(thread_sanitizer);
#else
constexpr bool kCallocWritesEveryPage = false;
#endif

// Sets a variable for the processes started while it lives.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *szName, const char *szValue) : m_name(szName)
    {
        const char *szOld = std::getenv(szName);
        m_bHadValue = szOld != nullptr;
        m_old = m_bHadValue ? szOld : "";
        setenv(szName, szValue, 1);
    }
    ~ScopedEnvironment()
    {
        if (m_bHadValue)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_bHadValue = false;
};

// The pages of a block that are in memory. A fresh picture's rows are
// not until something writes them, so this counts what a decode touched.
size_t CountResidentPages(const uint8_t *pBlock, size_t nBytes)
{
    const size_t nPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t nStart = reinterpret_cast<uintptr_t>(pBlock) / nPage * nPage;
    const size_t nPages = (reinterpret_cast<uintptr_t>(pBlock) + nBytes - nStart + nPage - 1) / nPage;
    std::vector<unsigned char> resident(nPages);
    if (mincore(reinterpret_cast<void *>(nStart), nPages * nPage, resident.data()) != 0)
        return nPages;
    return static_cast<size_t>(std::count_if(resident.begin(), resident.end(), [](unsigned char c) { return c & 1; }));
}

}  // namespace

// A page whose file holds one of its rows is turned at the cost of that
// row: flips swap it alone, and the mirror after a quarter turn is done as
// a flip before it, so only the turn's own writes (one pixel a row of the
// turned page) reach the blank rows.
TEST(PixImageTIFTest, OrientationTouchesOnlyTheRowsDecoded)
{
    const struct {
        uint16_t nOrientation;
        uint32_t nWidth, nHeight;  // the pixel budget at 1 bit: 256 KiB of rows
        size_t nMostPages;         // of the 64 the picture takes
    } rows[] = {
        {ORIENTATION_BOTRIGHT, 4096, 512, 8},
        {ORIENTATION_BOTLEFT, 4096, 512, 8},
        // Turned, the page is 16 rows of 16 KiB: one page a row.
        {ORIENTATION_LEFTTOP, 16, 131072, 16 + 8},
        {ORIENTATION_RIGHTBOT, 16, 131072, 16 + 8},
    };
    // What the count depends on. The allocator: calloc leaves the pages of
    // a block it maps afresh untouched, but zeroes by hand (making every
    // page present) a block it carves from a heap that earlier frees left
    // written. Each decode therefore runs in a process of its own, started
    // afresh (threadsafe death tests run the program again), with glibc's
    // allocator told from the start to map every block of 128 KiB or more
    // on its own: otherwise the files this test builds before the decode
    // raise glibc's sliding threshold, and in the builds without
    // AddressSanitizer (whose allocator maps large blocks afresh anyway)
    // the picture came from such a heap, all its pages present. Huge
    // pages: without them one write makes 4 KiB present, not 2 MiB, so the
    // child turns them off. ThreadSanitizer's allocator writes every page
    // of a calloc block, so there is nothing to count in its builds.
    if (kCallocWritesEveryPage)
        GTEST_SKIP() << "ThreadSanitizer's calloc writes every page of the picture";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedEnvironment tunables("GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=131072");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.nOrientation);
        const Bytes file = MakeStrippedTiff(row.nWidth, row.nHeight, row.nOrientation, 1);
        EXPECT_EXIT(
            {
                mallopt(M_MMAP_THRESHOLD, 128 * 1024);
                prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
                PixImage image;
                const bool bDecoded = DecodeTiff(image, file) && image.GetDecodedRows() == 1;
                const size_t nPages = CountResidentPages(image.GetBits(), image.GetHeader().biSizeImage);
                std::fprintf(stderr, "resident pages: %zu\n", nPages);
                std::_Exit(bDecoded && nPages <= row.nMostPages ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
    for (const auto &row : rows) {
        SCOPED_TRACE(row.nOrientation);
        PixImage image;
        ASSERT_TRUE(DecodeTiff(image, MakeStrippedTiff(row.nWidth, row.nHeight, row.nOrientation, 1)))
            << image.GetLastError();
        // The held row is the picture's bottom row (3, 4) or its left-hand
        // (5) or right-hand (7) column.
        const int32_t x = row.nOrientation == ORIENTATION_RIGHTBOT ? static_cast<int32_t>(image.GetWidth()) - 1 : 0;
        EXPECT_EQ(image.GetPixelIndex(x, 0), 1);
        EXPECT_EQ(image.GetPixelIndex(x, static_cast<int32_t>(image.GetHeight()) - 1),
                  row.nOrientation == ORIENTATION_BOTRIGHT || row.nOrientation == ORIENTATION_BOTLEFT ? 0 : 1);
    }
}

// Only the rows a page's strips held are turned; the rest must come out as
// a page whose missing rows were stored as zeros would, at every orientation.
TEST(PixImageTIFTest, APartlyHeldPageTurnsLikeOneWithZeroRows)
{
    for (uint16_t nOrientation = 1; nOrientation <= 8; ++nOrientation) {
        SCOPED_TRACE(nOrientation);
        TiffPage page{.nWidth = 5, .nHeight = 3, .nOrientation = nOrientation, .nRowsPerStrip = 1,
                      .data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
        Bytes cut = fixtures::MakeTiff(page);
        const size_t nEntry = FindTagEntry(cut, TIFFTAG_STRIPOFFSETS);
        ASSERT_NE(nEntry, 0u);
        const uint32_t nOffsets = cut[nEntry + 8] | (cut[nEntry + 9] << 8) | (cut[nEntry + 10] << 16);
        cut[nOffsets + 4 + 3] = 0x7F;  // strips 1 and 2 far past the end
        cut[nOffsets + 8 + 3] = 0x7F;
        PixImage image;
        ASSERT_TRUE(DecodeTiff(image, cut)) << image.GetLastError();
        EXPECT_EQ(image.GetDecodedRows(), 1u);

        std::fill(page.data.begin() + 5, page.data.end(), 0);
        PixImage whole;
        ASSERT_TRUE(DecodeTiff(whole, fixtures::MakeTiff(page))) << whole.GetLastError();
        EXPECT_EQ(TopRowsOf(image), TopRowsOf(whole));
    }
}

// libtiff sorts its table of fields again for each tag it does not know: a
// directory of more tags than the cap is refused before libtiff opens the
// file, in either byte order, classic or BigTIFF. Of a file's directories,
// those from the first through the page asked for count.
TEST(PixImageTIFTest, DirectoriesOfTooManyTagsAreRefusedBeforeLibtiffReadsThem)
{
    // libtiff warns of every unknown tag on stderr.
    const TIFFErrorHandler pfnWarning = TIFFSetWarningHandler(nullptr);
    const uint32_t nAtCap = static_cast<uint32_t>(PixImageTIF::kMaxDirectoryTags) - fixtures::kTiffPageTags;
    const struct {
        const char *name;
        fixtures::TiffTagsSpec spec;
        int32_t nFrame;
        bool bDecoded;
    } rows[] = {
        {"II, at the cap", {false, false, {nAtCap}}, 0, true},
        {"II, one past", {false, false, {nAtCap + 1}}, 0, false},
        {"MM, at the cap", {true, false, {nAtCap}}, 0, true},
        {"MM, one past", {true, false, {nAtCap + 1}}, 0, false},
        {"BigTIFF II, at the cap", {false, true, {nAtCap}}, 0, true},
        {"BigTIFF II, one past", {false, true, {nAtCap + 1}}, 0, false},
        {"BigTIFF MM, 4096 unknown", {true, true, {4096}}, 0, false},
        {"second page past, first asked", {false, false, {0, nAtCap + 1}}, 0, true},
        {"second page past and asked", {false, false, {0, nAtCap + 1}}, 1, false},
        {"first page past, second asked", {false, false, {nAtCap + 1, 0}}, 1, false},
        {"third page past, second asked", {true, false, {0, 0, 4096}}, 1, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes file = fixtures::MakeTiffOfTags(row.spec);
        PixImage image;
        EXPECT_EQ(DecodeTiff(image, file, row.nFrame), row.bDecoded) << image.GetLastError();
        if (row.bDecoded) {
            EXPECT_EQ(fixtures::PixelsOf(image), std::vector<uint32_t>{10u + static_cast<uint32_t>(row.nFrame)});
        } else {
            EXPECT_STREQ(image.GetLastError(), "TIFF directory of too many tags");
            EXPECT_EQ(image.GetLastErrorKind(), PixErrorKind::TooLarge);
        }
    }
    TIFFSetWarningHandler(pfnWarning);
}

TEST(PixImageTIFTest, SeekProcedureReportsFailureOutsideThirtyTwoBits)
{
    Bytes data(100, 0);
    PixMemFile memory(data.data(), static_cast<uint32_t>(data.size()));
    memory.Seek(10, PixFile::SeekSet);
    TiffCxSource source(&memory);  // the TIFF starts at byte 10
    TiffCxSource *pFile = &source;
    const toff_t kFailed = static_cast<toff_t>(-1);
    EXPECT_EQ(TiffSizeProc(pFile), 90u);
    EXPECT_EQ(TiffSeekProc(pFile, 40, SEEK_SET), 40u);
    EXPECT_EQ(memory.Tell(), 50);
    EXPECT_EQ(TiffSeekProc(pFile, static_cast<toff_t>(-10), SEEK_CUR), 30u);
    EXPECT_EQ(TiffSeekProc(pFile, static_cast<toff_t>(-4), SEEK_END), 86u);
    // 0xFFFFFFFF is a real offset with 64-bit toff_t, not an error value.
    EXPECT_EQ(TiffSeekProc(pFile, 0xFFFFFFFFu, SEEK_SET), kFailed);
    EXPECT_EQ(TiffSeekProc(pFile, toff_t{1} << 32, SEEK_SET), kFailed);
    EXPECT_EQ(TiffSeekProc(pFile, kFailed, SEEK_SET), kFailed);
    EXPECT_EQ(memory.Tell(), 96);
}

TEST(PixImageTIFTest, RowToolsStayInsideTheirRows)
{
    // 12-bit samples keep their top 8 bits; 32-bit ones the top byte of the
    // host-order word; 3-bit ones their value.
    uint8_t out[4] = {};
    const uint8_t twelve[] = {0xAB, 0xCD, 0xEF};  // 0xABC, 0xDEF
    PixImageTIF::MoveBits(out, twelve, 2, 12);
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(out[1], 0xDE);
    const uint32_t words[] = {0x12345678, 0x9ABCDEF0};
    PixImageTIF::MoveBits(out, reinterpret_cast<const uint8_t *>(words), 2, 32);
    EXPECT_EQ(out[0], 0x12);
    EXPECT_EQ(out[1], 0x9A);
    const uint8_t three[] = {0b10100111, 0b01000000};  // 5, 1, 6, 4
    PixImageTIF::MoveBits(out, three, 4, 3);
    EXPECT_EQ((std::vector<uint8_t>(out, out + 4)), (std::vector<uint8_t>{5, 1, 6, 4}));

    // A tile wider than what is left of the strip row is cut at its end.
    uint8_t strip[2 * 5];
    std::fill(std::begin(strip), std::end(strip), 0xEE);
    const uint8_t tile[2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};
    PixImageTIF::TileToStrip(strip, 5, tile, 4, 2, 4);
    EXPECT_EQ((std::vector<uint8_t>(strip, strip + 10)),
              (std::vector<uint8_t>{0xEE, 0xEE, 0xEE, 0xEE, 1, 0xEE, 0xEE, 0xEE, 0xEE, 5}));
}

TEST(PixImageTIFTest, MutatedFilesNeverCrash)
{
    std::vector<Bytes> seeds = {
        fixtures::MakeTiff(TiffPage{.nWidth = 5, .nHeight = 3, .nBits = 16, .nRowsPerStrip = 1,
                                    .data = Bytes(30, 0x31)}),
        fixtures::MakeTiff(TiffPage{.nWidth = 20, .nHeight = 18, .nTileWidth = 16, .nTileLength = 16,
                                    .data = Bytes(360, 7)}),
        fixtures::MakeTiff(TiffPage{.nWidth = 3, .nHeight = 2, .nBits = 4, .nPhotometric = PHOTOMETRIC_PALETTE,
                                    .nOrientation = 6, .red = ColorMap(16, {1}), .green = ColorMap(16, {2}),
                                    .blue = ColorMap(16, {3}), .data = {0x12, 0x30, 0x45, 0x60}}),
        fixtures::MakeTiff(TiffPage{.nWidth = 2, .nHeight = 2, .nSamples = 3, .nPhotometric = PHOTOMETRIC_RGB,
                                    .nCompression = COMPRESSION_LZW, .data = Bytes(12, 9)}),
    };
    std::mt19937 random(20240615);
    for (const Bytes &seed : seeds) {
        for (int nRound = 0; nRound < 200; ++nRound) {
            Bytes data = seed;
            if (nRound % 4 == 0) {
                data.resize(random() % (data.size() + 1));
            } else {
                for (int i = 0; i < 1 + nRound % 3; ++i)
                    data[random() % data.size()] = static_cast<uint8_t>(random());
            }
            PixImage image;
            image.SetFrame(nRound % 2);
            if (image.Decode(data.data(), data.size(), nRound % 5 == 0 ? PixType::Unknown : PixType::Tiff)) {
                ASSERT_TRUE(image.IsValid());
                fixtures::PixelsOf(image);
            }
        }
    }
}

}  // namespace
