/*
 * Decodes PNG files made in memory and compares them with pictures worked out from the same
 * samples. MakeSpec takes its samples from SampleAt and fills two things together: the PngSpec
 * that fixtures::MakePng turns into bytes, and the Expected picture, bottom row first as
 * fixtures::PixelsOf lists it. Tests change the spec between those two steps, for interlacing,
 * transparency or resolution, or damage or lengthen the finished bytes. Later tests also bound the
 * memory a decode takes and the bytes it reads.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "image/PixImage.h"
#include "image/PixImagePNG.h"
#include "image/testing/AllocationMeter.h"
#include "image/testing/CountingMemFile.h"
#include "image/testing/ImageFixtures.h"
#include "image/testing/PngChunkFixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::PngSpec;
using Pixels = std::vector<uint32_t>;

constexpr uint32_t kWidth = 13;  // odd, and enough rows and columns for
constexpr uint32_t kHeight = 9;  // every Adam7 pass

struct Expected {
    uint16_t nBpp;
    Pixels pixels;  // bottom row first
    Pixels alpha;   // empty: no plane
};

// Sample s of pixel (x, row from top), for depth bits.
uint32_t SampleAt(uint32_t x, uint32_t yTop, uint32_t s, int nDepth)
{
    // The factors are odd, so neighbours differ even at 1 bit. Times 257, a v under 256 gives two
    // equal bytes (40 gives 0x2828), but 300 gives 0x2D2C, so a decoder that keeps the wrong byte
    // shows up.
    const uint32_t v = x * 37 + yTop * 101 + s * 59 + 3;
    return nDepth == 16 ? (v * 257) & 0xFFFF : v % (1u << nDepth);
}

// Builds a PNG of the colour type and depth with known samples and the
// picture the decoder must give for it.
PngSpec MakeSpec(int nColorType, int nDepth, Expected &expected)
{
    PngSpec spec;
    spec.nWidth = kWidth;
    spec.nHeight = kHeight;
    spec.nBitDepth = nDepth;
    spec.nColorType = nColorType;
    const int nChannels = nColorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : nColorType == PNG_COLOR_TYPE_RGB ? 3
                          : nColorType == PNG_COLOR_TYPE_GRAY_ALPHA                                   ? 2
                                                                                                      : 1;
    // All 2^depth entries are filled, so no sample can point past the palette, and red i with
    // green 255 - i gives each index its own colour.
    if (nColorType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < (1 << nDepth); ++i)
            spec.palette.push_back(png_color{static_cast<png_byte>(i), static_cast<png_byte>(255 - i), 7});
    }
    // Colour comes out at 24 bpp, grey with alpha at 8 beside its plane. 16-bit grey drops to 8
    // and 2-bit samples widen to 4; the other depths stay as stored.
    expected.nBpp = nChannels >= 3 ? 24 : nChannels == 2 ? 8 : nDepth == 16 ? 8 : nDepth == 2 ? 4 : nDepth;
    expected.pixels.assign(kWidth * kHeight, 0);
    expected.alpha.clear();
    if (nChannels == 2 || nChannels == 4)
        expected.alpha.assign(kWidth * kHeight, 0);
    for (uint32_t yTop = 0; yTop < kHeight; ++yTop) {
        // Rows round up to whole bytes: 13 two-bit samples are 26 bits, so 4 bytes. They must
        // start as zero because samples under 16 bits are ORed in.
        Bytes row((kWidth * nChannels * nDepth + 7) / 8, 0);
        // PNG stores the top row first, so yTop 0 goes to offset 8 * 13 = 104 and yTop 8 to 0.
        const uint32_t nOut = (kHeight - 1 - yTop) * kWidth;
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint32_t high[4] = {};
            for (int s = 0; s < nChannels; ++s) {
                const uint32_t v = SampleAt(x, yTop, s, nDepth);
                const uint32_t nBit = (x * nChannels + s) * nDepth;
                if (nDepth == 16) {
                    row[nBit / 8] = static_cast<uint8_t>(v >> 8);
                    row[nBit / 8 + 1] = static_cast<uint8_t>(v);
                    high[s] = v >> 8;
                } else {
                    // The leftmost sample sits in the highest bits: at depth 2, x = 1 has nBit 2
                    // and shifts by 8 - 2 - 2 = 4.
                    row[nBit / 8] |= static_cast<uint8_t>(v << (8 - nDepth - nBit % 8));
                    high[s] = v;
                }
            }
            if (nChannels >= 3)
                expected.pixels[nOut + x] = (high[0] << 16) | (high[1] << 8) | high[2];
            else
                expected.pixels[nOut + x] = high[0];
            if (nChannels == 2 || nChannels == 4)
                expected.alpha[nOut + x] = high[nChannels - 1];
        }
        spec.rows.push_back(row);
    }
    return spec;
}

// A failed Decode is not reported here; the caller learns of it from the image's IsValid and
// GetLastError.
PixImage DecodePng(const Bytes &file)
{
    PixImage image;
    image.Decode(file.data(), file.size(), PixType::Png);
    return image;
}

TEST(PixImagePNGTest, EveryColourTypeAndDepthPlainAndInterlaced)
{
    struct Case {
        int nColorType;
        int nDepth;
    } cases[] = {
        {PNG_COLOR_TYPE_GRAY, 1},      {PNG_COLOR_TYPE_GRAY, 2},      {PNG_COLOR_TYPE_GRAY, 4},
        {PNG_COLOR_TYPE_GRAY, 8},      {PNG_COLOR_TYPE_GRAY, 16},     {PNG_COLOR_TYPE_PALETTE, 1},
        {PNG_COLOR_TYPE_PALETTE, 2},   {PNG_COLOR_TYPE_PALETTE, 4},   {PNG_COLOR_TYPE_PALETTE, 8},
        {PNG_COLOR_TYPE_RGB, 8},       {PNG_COLOR_TYPE_RGB, 16},      {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {PNG_COLOR_TYPE_RGB_ALPHA, 8}, {PNG_COLOR_TYPE_RGB_ALPHA, 16},
    };
    for (const Case &c : cases) {
        for (bool bInterlaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << "colour type " << c.nColorType << " depth " << c.nDepth
                                            << (bInterlaced ? " Adam7" : ""));
            Expected expected;
            PngSpec spec = MakeSpec(c.nColorType, c.nDepth, expected);
            // Adam7 changes only the order in which pixels are stored, so the same expected
            // picture holds for both values.
            spec.bInterlaced = bInterlaced;
            PixImage image = DecodePng(fixtures::MakePng(spec));
            ASSERT_TRUE(image.IsValid()) << image.GetLastError();
            EXPECT_EQ(image.GetType(), PixType::Png);
            EXPECT_EQ(image.GetBpp(), expected.nBpp);
            EXPECT_EQ(fixtures::PixelsOf(image), expected.pixels);
            EXPECT_EQ(image.AlphaIsValid(), !expected.alpha.empty());
            if (!expected.alpha.empty()) {
                EXPECT_EQ(fixtures::AlphaOf(image), expected.alpha);
            }
            EXPECT_EQ(image.GetCodecOption(PixType::Png), bInterlaced ? 1u : 0u);
            // The rows' padding reads as zero, as in a cleared picture.
            const size_t nData = (size_t{kWidth} * image.GetBpp() + 7) / 8;
            // Only whole bytes past the data are looked at, after 39 at 24 bpp or 7 at 4 bpp;
            // spare bits inside the last data byte are not.
            for (uint32_t y = 0; y < kHeight; ++y) {
                const uint8_t *pRow = image.GetBits(y);
                for (size_t b = nData; b < image.GetRowBytes(); ++b)
                    EXPECT_EQ(pRow[b], 0) << "row " << y << " byte " << b;
            }
        }
    }
}

TEST(PixImagePNGTest, PalettesOfGreyAndPaletteFiles)
{
    Expected expected;
    // Four grey levels lie 255 / 3 = 85 = 0x55 apart. The picture has 4 bpp, so its palette goes
    // on past them, and entry 4 must be black, not another grey.
    PixImage grey2 = DecodePng(fixtures::MakePng(MakeSpec(PNG_COLOR_TYPE_GRAY, 2, expected)));
    EXPECT_EQ(fixtures::ColorOf(grey2.GetPaletteColor(1)), 0x555555u);
    EXPECT_EQ(fixtures::ColorOf(grey2.GetPaletteColor(3)), 0xFFFFFFu);
    EXPECT_EQ(fixtures::ColorOf(grey2.GetPaletteColor(4)), 0u);
    PixImage grey8 = DecodePng(fixtures::MakePng(MakeSpec(PNG_COLOR_TYPE_GRAY, 8, expected)));
    EXPECT_TRUE(grey8.IsGrayScale());
    PixImage palette = DecodePng(fixtures::MakePng(MakeSpec(PNG_COLOR_TYPE_PALETTE, 4, expected)));
    EXPECT_EQ(fixtures::ColorOf(palette.GetPaletteColor(2)), 0x02FD07u);
    EXPECT_EQ(palette.GetHeader().biClrImportant, 16u);
}

TEST(PixImagePNGTest, TransparencyChunks)
{
    Expected expected;
    PngSpec three = MakeSpec(PNG_COLOR_TYPE_PALETTE, 8, expected);
    // The chunk may list fewer entries than the palette has; entry 3, the first one left out, must
    // read as opaque.
    three.transAlpha = {10, 20, 30};
    PixImage palette = DecodePng(fixtures::MakePng(three));
    ASSERT_TRUE(palette.IsValid()) << palette.GetLastError();
    EXPECT_EQ(palette.GetPaletteColor(2).rgbReserved, 30);
    EXPECT_EQ(palette.GetPaletteColor(3).rgbReserved, 255);
    EXPECT_TRUE(palette.GetAlphaPaletteEnabled());
    EXPECT_FALSE(palette.AlphaIsValid());
    EXPECT_EQ(palette.GetTransIndex(), -1);

    // One entry of alpha 0 is plain on-or-off transparency, so a transparent index is expected and
    // no alpha palette.
    PngSpec one = MakeSpec(PNG_COLOR_TYPE_PALETTE, 8, expected);
    one.transAlpha = {0};
    PixImage single = DecodePng(fixtures::MakePng(one));
    EXPECT_EQ(single.GetTransIndex(), 0);
    EXPECT_FALSE(single.GetAlphaPaletteEnabled());

    // The key has to shrink to its high byte as the pixels do, 0x1234 to 0x12, or it could not be
    // compared with them.
    PngSpec grey = MakeSpec(PNG_COLOR_TYPE_GRAY, 16, expected);
    grey.bTransColor = true;
    grey.transColor.gray = 0x1234;
    EXPECT_EQ(DecodePng(fixtures::MakePng(grey)).GetTransIndex(), 0x12);

    PngSpec rgb = MakeSpec(PNG_COLOR_TYPE_RGB, 8, expected);
    rgb.bTransColor = true;
    rgb.transColor.red = 255;
    rgb.transColor.blue = 255;
    PixImage magenta = DecodePng(fixtures::MakePng(rgb));
    EXPECT_EQ(fixtures::ColorOf(magenta.GetTransColor()), 0xFF00FFu);
    EXPECT_EQ(magenta.GetTransIndex(), 0);
}

// A value per metre times 0.0254 gives dots per inch: 2835 gives 72.009 and 3780 gives 96.012, so
// 72 and 96.
TEST(PixImagePNGTest, PhysicalResolution)
{
    struct Case {
        const char *name;
        bool bPhys;
        // The chunk's values are unsigned and the dpi signed, so large ones must stop at INT32_MAX
        // instead of turning negative.
        uint32_t x, y;
        int nUnit;
        int32_t nXDpi, nYDpi;
    } cases[] = {
        {"2835 per metre", true, 2835, 3780, PNG_RESOLUTION_METER, 72, 96},
        {"unit 0 keeps the values", true, 300, 150, PNG_RESOLUTION_UNKNOWN, 300, 150},
        {"no chunk", false, 0, 0, 0, 96, 96},
        {"unit 0 beyond int32", true, 0xFFFFFFFF, 0x80000000, PNG_RESOLUTION_UNKNOWN, INT32_MAX, INT32_MAX},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Expected expected;
        PngSpec spec = MakeSpec(PNG_COLOR_TYPE_GRAY, 8, expected);
        spec.bPhys = c.bPhys;
        spec.nPhysX = c.x;
        spec.nPhysY = c.y;
        spec.nPhysUnit = c.nUnit;
        PixImage image = DecodePng(fixtures::MakePng(spec));
        EXPECT_EQ(image.GetXDPI(), c.nXDpi);
        EXPECT_EQ(image.GetYDPI(), c.nYDpi);
    }
}

TEST(PixImagePNGTest, DamagedFilesFailWithTheLibrarysText)
{
    Expected expected;
    const Bytes good = fixtures::MakePng(MakeSpec(PNG_COLOR_TYPE_RGB, 8, expected));
    const Bytes cut(good.begin(), good.end() - 40);  // inside IDAT
    Bytes badType = good;
    // Offset 25 is 8 bytes of signature, 8 of chunk length and type, 8 of width and height and 1
    // of depth. PNG defines no colour type 5.
    badType[25] = 5;  // IHDR colour type
    // The CRC covers the chunk type and its 13 data bytes, 17 from offset 12, and is stored high
    // byte first at 29. It must match again, or the file would fail for its checksum and not for
    // its colour type.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, badType.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        badType[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    struct Case {
        const char *name;
        // A reference, so what it names must outlive the table. The temporary of the last row
        // does, because brace initialisation of an aggregate extends its life to that of the
        // table.
        const Bytes &file;
        const char *szError;
        PixErrorKind eKind;
    } cases[] = {
        {"cut inside IDAT", cut, "Read Error", PixErrorKind::Truncated},
        {"colour type 5", badType, "Invalid IHDR data", PixErrorKind::Corrupt},
        {"not a PNG", Bytes(16, 'x'), "Not a PNG file", PixErrorKind::Unsupported},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a 1 x 1 picture, to show that a failed decode leaves the old one in place.
        PixImage image(1, 1, 8, 0);
        EXPECT_FALSE(image.Decode(c.file.data(), c.file.size(), PixType::Png));
        EXPECT_STREQ(image.GetLastError(), c.szError);
        EXPECT_EQ(image.GetLastErrorKind(), c.eKind);
        EXPECT_EQ(image.GetWidth(), 1u);
    }
}

// Side chunks the decoder does not use are skipped unread: behind
// compressed text chunks, each of which would inflate to 7.9 MB (within
// libpng's own default cap), or a plain one longer than the chunk cap, the
// one pixel decodes without libpng allocating what they hold.
TEST(PixImagePNGTest, SideChunksAreSkippedUnread)
{
    // The fixture hands the image data back separately in idat, so that the long text chunk can be
    // put in front of it. The pixel's grey value is 77.
    Bytes idat;
    Bytes longText = fixtures::StartOnePixelGreyPng(77, idat);
    fixtures::AppendPngChunk(longText, "tEXt", Bytes(PixImagePNG::kMaxChunkBytes + 1, 'x'));
    fixtures::AppendPngChunk(longText, "IDAT", idat);
    fixtures::AppendPngChunk(longText, "IEND", {});
    const struct {
        const char *name;
        Bytes file;
    } rows[] = {
        {"zTXt", fixtures::MakePngOfTextChunks("zTXt", 64 << 10, 77)},
        {"iTXt", fixtures::MakePngOfTextChunks("iTXt", 64 << 10, 77)},
        {"tEXt past the chunk cap", longText},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image;
        fixtures::AllocationMeter meter;
        ASSERT_TRUE(image.Decode(row.file.data(), row.file.size(), PixType::Png)) << image.GetLastError();
        if (meter.IsAvailable()) {
            // 1 MiB is far below the 7.9 MB of one inflated chunk, so inflating even a single one
            // breaks the limit.
            EXPECT_LT(meter.GetPeakBytes(), 1u << 20);
        }
        EXPECT_EQ(fixtures::PixelsOf(image), Pixels{77});
    }
}

// Once every row is decoded the read ends within a few KiB: the compressed
// data the stream goes on with (256 KiB, inflating to 256 MiB) is neither
// read nor inflated, and the picture stands whole, on each way the decoder
// reads rows.
TEST(PixImagePNGTest, TheReadEndsSoonAfterTheLastRow)
{
    struct Case {
        int nColorType;
        int nDepth;
        bool bInterlaced;
    } cases[] = {
        {PNG_COLOR_TYPE_GRAY, 8, false},     {PNG_COLOR_TYPE_GRAY, 8, true},
        {PNG_COLOR_TYPE_PALETTE, 2, true},   {PNG_COLOR_TYPE_RGB, 16, false},
        {PNG_COLOR_TYPE_RGB_ALPHA, 8, false}, {PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "colour type " << c.nColorType << " depth " << c.nDepth
                                        << (c.bInterlaced ? " Adam7" : ""));
        Expected expected;
        PngSpec spec = MakeSpec(c.nColorType, c.nDepth, expected);
        spec.bInterlaced = c.bInterlaced;
        const Bytes plain = fixtures::MakePng(spec);
        const Bytes file = fixtures::WithTrailingStream(plain, 256 << 10);
        // Guards the test itself: with little data behind the picture, a decoder that read the
        // whole file could stay within the limit below.
        ASSERT_GT(file.size(), 256u << 10);
        fixtures::CountingMemFile source(file.data(), static_cast<uint32_t>(file.size()));
        PixImage image;
        ASSERT_TRUE(image.Decode(&source, PixType::Png)) << image.GetLastError();
        EXPECT_EQ(fixtures::PixelsOf(image), expected.pixels);
        if (!expected.alpha.empty()) {
            EXPECT_EQ(fixtures::AlphaOf(image), expected.alpha);
        }
        // What the rows need, libpng's read ahead and the few KiB after.
        EXPECT_LE(source.GetBytesRead(),
                  plain.size() + PixImagePNG::kImageDataReadBytes + PixImagePNG::kMaxBytesAfterRows);
    }
}

TEST(PixImagePNGTest, ExpandTwoToFourBitsInPlace)
{
    PixImagePNG image;
    ASSERT_NE(image.Create(5, 1, 4, PixType::Png), nullptr);
    uint8_t *pRow = image.GetBits(0);
    // Five pixels take 2 bytes at 2 bits but 3 at 4 bits, in the same row. They widen to 0x01,
    // 0x23, 0x20; a pass from the left without a copy would overwrite pixels 2 and 3 with 0x01
    // before reading them.
    pRow[0] = 0x1B;  // 0 1 2 3
    pRow[1] = 0x80;  // 2
    image.Expand2To4Bpp(pRow);
    EXPECT_EQ(fixtures::PixelsOf(image), (Pixels{0, 1, 2, 3, 2}));
}

}  // namespace
