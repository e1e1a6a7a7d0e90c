// Files of a few dozen bytes that declare pictures of many megabytes: a
// picture past the pixel budget is refused before anything is allocated;
// each that may be made decodes to its picture, converts no more rows than
// the file holds and allocates no more than the picture once plus 64 MB;
// stored rows the file cannot back are refused before any picture is made.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "image/PixImage.h"
#include "image/testing/AllocationMeter.h"
#include "image/testing/ImageFixtures.h"
#include "image/testing/JpegFixtures.h"

namespace {

using fixtures::Bytes;

constexpr uint64_t kAllowanceBytes = 64u << 20;

struct Decoded {
    std::unique_ptr<PixImage> pImage = std::make_unique<PixImage>();
    bool bOk = false;
    bool bMeasured = false;
    uint64_t nPeakBytes = 0;
};

Decoded DecodeMeasured(const Bytes &file, uint32_t dwType, bool bAllFrames = false)
{
    Decoded result;
    result.pImage->SetRetrieveAllFrames(bAllFrames);
    fixtures::AllocationMeter meter;
    result.bOk = result.pImage->Decode(file.data(), file.size(), dwType);
    result.bMeasured = meter.IsAvailable();
    result.nPeakBytes = meter.GetPeakBytes();
    return result;
}

// 2 x 524288 pixels at 16 and 32 bits, with bit-field masks: the file
// holds one row of pixels (or none), its picture is 4 MiB of 24-bit rows.
TEST(PixImageHostileTest, ATallBitfieldBitmapConvertsOnlyTheRowsItHolds)
{
    const struct {
        const char *name;
        uint16_t nBits;
        Bytes pixels;
        uint32_t nRows;
        uint32_t nBottomLeft;  // 0xRRGGBB
    } rows[] = {
        {"16 bits, no pixels", 16, {}, 0, 0},
        {"16 bits, one row", 16, {0x00, 0x7C, 0x1F, 0x00}, 1, 0xF80000},
        {"32 bits, no pixels", 32, {}, 0, 0},
        {"32 bits, one row", 32, {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00}, 1, 0xFF0000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes masks = row.nBits == 16 ? Bytes{0x00, 0x7C, 0, 0, 0xE0, 0x03, 0, 0, 0x1F, 0, 0, 0}
                                            : Bytes{0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
        const Bytes file = fixtures::MakeBmp(
            {.nWidth = 2, .nHeight = 524288, .nBitCount = row.nBits, .nCompression = BI_BITFIELDS}, {}, row.pixels,
            true, masks);
        const Decoded d = DecodeMeasured(file, PixType::Bmp);
        ASSERT_TRUE(d.bOk) << d.pImage->GetLastError();
        EXPECT_EQ(d.pImage->GetWidth(), 2u);
        EXPECT_EQ(d.pImage->GetHeight(), 524288u);
        EXPECT_EQ(d.pImage->GetDecodedRows(), row.nRows);
        EXPECT_EQ(fixtures::ColorOf(d.pImage->GetPixelColor(0, 0, false)), row.nBottomLeft);
        EXPECT_EQ(fixtures::ColorOf(d.pImage->GetPixelColor(1, 1, false)), 0u);
        if (d.bMeasured) {
            EXPECT_LE(d.nPeakBytes, uint64_t{d.pImage->GetSize()} + kAllowanceBytes);
        }
    }
}

// A top-down file's rows are read into the bottom rows first and flipped:
// only the rows it held move, the blank rest needs no swap.
TEST(PixImageHostileTest, ATopDownBitmapFlipsOnlyTheRowsItHolds)
{
    const Bytes gray = fixtures::MakeColorTable({0x000000, 0x808080, 0xFFFFFF});
    const Bytes tall = fixtures::MakeBmp({.nWidth = 4, .nHeight = -524288, .nBitCount = 8, .nClrUsed = 3}, gray,
                                         {1, 2, 1, 2});
    const Decoded d = DecodeMeasured(tall, PixType::Bmp);
    ASSERT_TRUE(d.bOk) << d.pImage->GetLastError();
    EXPECT_EQ(d.pImage->GetDecodedRows(), 1u);
    EXPECT_EQ(d.pImage->GetPixelIndex(1, 524287), 2);  // the top row
    EXPECT_EQ(d.pImage->GetPixelIndex(1, 0), 0);
    if (d.bMeasured) {
        EXPECT_LE(d.nPeakBytes, uint64_t{d.pImage->GetSize()} + kAllowanceBytes);
    }

    // Two of three rows held: top and middle as read, the bottom blank.
    const Bytes partial = fixtures::MakeBmp({.nWidth = 4, .nHeight = -3, .nBitCount = 8, .nClrUsed = 3}, gray,
                                            {1, 1, 1, 1, 2, 2, 2, 2});
    PixImage image;
    ASSERT_TRUE(image.Decode(partial.data(), partial.size(), PixType::Bmp));
    EXPECT_EQ(fixtures::PixelsOf(image), (std::vector<uint32_t>{0, 0, 0, 0, 2, 2, 2, 2, 1, 1, 1, 1}));
}

// A GIF of nFrames frames of one white pixel (disposal 1), frame i at
// column i of the top row, on a screen of nWidth x nHeight with a
// two-colour global table: a 1-bit canvas. nPadBlocks sub-blocks of 255
// bytes after the first frame's end code make its data long enough to back
// a large screen.
Bytes MakeWideScreenGif(uint16_t nWidth, uint16_t nHeight, int nFrames, int nPadBlocks = 0)
{
    fixtures::ByteWriter w;
    w.Raw({'G', 'I', 'F', '8', '9', 'a'}).U16(nWidth).U16(nHeight);
    w.U8(0x80).U8(0).U8(0);  // global table of 2 entries, background, aspect
    w.Raw({0, 0, 0, 255, 255, 255});
    for (int i = 0; i < nFrames; ++i) {
        w.Raw({0x21, 0xF9, 4, 0x04, 0, 0, 0, 0});  // graphic control: disposal 1
        w.U8(',').U16(static_cast<uint32_t>(i)).U16(0).U16(1).U16(1).U8(0);  // descriptor: 1 x 1 at i, 0
        w.Raw({2, 2, 0x4C, 0x01});  // code size 2: clear, 1, end
        for (int b = 0; b < (i == 0 ? nPadBlocks : 0); ++b)
            w.U8(255).Raw(Bytes(255, 0));
        w.U8(0);
    }
    w.U8(';');
    return w.bytes;
}

TEST(PixImageHostileTest, AWideGifScreenIsHeldOnce)
{
    // 2048 x 1024 at 1 bit, the pixel budget, backed by 40 KB of frame
    // data. Alone it is delivered, blank but for its one pixel; with every
    // frame kept it is held twice and no more.
    const Bytes file = MakeWideScreenGif(2048, 1024, 1, 157);
    Decoded one = DecodeMeasured(file, PixType::Gif);
    ASSERT_TRUE(one.bOk) << one.pImage->GetLastError();
    EXPECT_EQ(one.pImage->GetWidth(), 2048u);
    EXPECT_EQ(one.pImage->GetHeight(), 1024u);
    EXPECT_EQ(one.pImage->GetPixelIndex(0, 1023), 1);
    EXPECT_EQ(one.pImage->GetPixelIndex(2047, 0), 0);
    if (one.bMeasured) {
        EXPECT_LE(one.nPeakBytes, uint64_t{one.pImage->GetSize()} + kAllowanceBytes);
    }
    const uint64_t nPicture = one.pImage->GetSize();
    one.pImage.reset();

    Decoded all = DecodeMeasured(file, PixType::Gif, true);
    ASSERT_TRUE(all.bOk) << all.pImage->GetLastError();
    EXPECT_EQ(all.pImage->GetFrameListSize(), 1u);
    if (all.bMeasured) {
        EXPECT_LE(all.nPeakBytes, 2 * nPicture + kAllowanceBytes);
    }
}

// Found by fuzzing (as a 114-byte picture through the engine): a screen of
// 0 x 0 takes the size of a first frame of 10496 x 65535 pixels whose data
// is empty. The frame was once made as a picture of its own and composed
// pixel by pixel onto a second: seconds and twice the picture's memory.
// Composed straight onto the one canvas, the rows it never reached read 0.
// (That size is now past the pixel budget, below; here a frame of the
// budget, 32 x 65535, takes the screen.)
TEST(PixImageHostileTest, AScreenSizedFrameWithoutDataIsHeldOnce)
{
    fixtures::ByteWriter w;
    w.Raw({'G', 'I', 'F', '8', '9', 'a'}).U16(0).U16(0);
    w.U8(0).U8(0).U8(0);                        // no global table
    w.Raw({0x21, 0xF9, 4, 0x05, 10, 0, 3, 0});  // graphic control: index 3 transparent, disposal 1
    w.U8(',').U16(0).U16(0).U16(32).U16(65535).U8(0);
    w.U8(2);  // code size 2, then 16 KB of zero bytes: codes that paint nothing
    for (int b = 0; b < 65; ++b)
        w.U8(255).Raw(Bytes(255, 0));
    w.U8(0).U8(';');
    Decoded one = DecodeMeasured(w.bytes, PixType::Gif);
    ASSERT_TRUE(one.bOk) << one.pImage->GetLastError();
    EXPECT_EQ(one.pImage->GetWidth(), 32u);
    EXPECT_EQ(one.pImage->GetHeight(), 65535u);
    EXPECT_EQ(one.pImage->GetPixelIndex(0, 0), 0);
    EXPECT_EQ(one.pImage->GetPixelIndex(31, 65534), 0);
    if (one.bMeasured) {
        EXPECT_LE(one.nPeakBytes, uint64_t{one.pImage->GetSize()} + kAllowanceBytes);
    }
    const uint64_t nPicture = one.pImage->GetSize();
    one.pImage.reset();

    // Every frame kept: the picture and its one frame, nothing more.
    Decoded all = DecodeMeasured(w.bytes, PixType::Gif, true);
    ASSERT_TRUE(all.bOk) << all.pImage->GetLastError();
    EXPECT_EQ(all.pImage->GetFrameListSize(), 1u);
    if (all.bMeasured) {
        EXPECT_LE(all.nPeakBytes, 2 * nPicture + kAllowanceBytes);
    }
}

TEST(PixImageHostileTest, AnAnimationOnAWideScreenComposesInOnePicture)
{
    // 2048 x 512 at 1 bit, backed by 20 KB of frame data: two frames fill
    // the budget of kept frames. Every frame is composed into the one
    // canvas, so the second frame needs no second picture.
    const Bytes file = MakeWideScreenGif(2048, 512, 2, 80);
    auto pImage = std::make_unique<PixImage>();
    pImage->SetFrame(1);
    fixtures::AllocationMeter meter;
    ASSERT_TRUE(pImage->Decode(file.data(), file.size(), PixType::Gif)) << pImage->GetLastError();
    EXPECT_EQ(pImage->GetNumFrames(), 2);
    EXPECT_EQ(pImage->GetWidth(), 2048u);
    EXPECT_EQ(pImage->GetPixelIndex(0, 511), 1);
    EXPECT_EQ(pImage->GetPixelIndex(1, 511), 1) << "the second frame was not composed";
    EXPECT_EQ(pImage->GetPixelIndex(2, 511), 0);
    if (meter.IsAvailable()) {
        EXPECT_LE(meter.GetPeakBytes(), uint64_t{pImage->GetSize()} + kAllowanceBytes);
    }
}

// Every frame a GIF delivers is a whole screen, and the engine keeps them
// all: 120 frames of 2048 x 1024 in a few KB were once kept, 242 MiB. The
// frames together are held to the pixels of one picture: a GIF keeps its
// first frames within it, reports the rest as dropped, in every decode.
TEST(PixImageHostileTest, AGifKeepsTheFramesThatFitOnePicture)
{
    const struct {
        const char *name;
        uint16_t nWidth, nHeight;
        int nFrames;
        int32_t nKept;
    } rows[] = {
        {"120 frames of 2048 x 1024", 2048, 1024, 120, 1},
        {"3 frames of 1024 x 1024", 1024, 1024, 3, 2},
        {"2 frames of 1024 x 1024", 1024, 1024, 2, 2},
        {"3 frames of 4 x 1", 4, 1, 3, 3},
        // Frames of a few pixels are held to a count of their own.
        {"1000 frames of 1024 x 1", 1024, 1, 1000, static_cast<int32_t>(kMaxKeptFrames)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes file = MakeWideScreenGif(row.nWidth, row.nHeight, row.nFrames);
        for (const bool bAllFrames : {false, true}) {
            auto pImage = std::make_unique<PixImage>();
            pImage->SetRetrieveAllFrames(bAllFrames);
            pImage->SetFrame(bAllFrames ? row.nKept - 1 : 0);
            fixtures::AllocationMeter meter;
            ASSERT_TRUE(pImage->Decode(file.data(), file.size(), PixType::Gif)) << pImage->GetLastError();
            EXPECT_EQ(pImage->GetNumFrames(), row.nKept);
            EXPECT_EQ(pImage->GetDroppedFrames(), row.nFrames - row.nKept);
            EXPECT_EQ(pImage->GetFrameListSize(), bAllFrames ? static_cast<size_t>(row.nKept) : 0u);
            if (meter.IsAvailable()) {
                const uint64_t nKeptBytes = uint64_t{pImage->GetSize()} * static_cast<uint64_t>(row.nKept + 1);
                EXPECT_LE(meter.GetPeakBytes(), nKeptBytes + kAllowanceBytes / 16);
            }
        }
        // A frame past the kept ones is not there to deliver.
        PixImage image;
        image.SetFrame(row.nKept);
        EXPECT_FALSE(image.Decode(file.data(), file.size(), PixType::Gif));
        EXPECT_EQ(image.GetNumFrames(), row.nKept);
    }
}

// Once found by fuzzing as 18 bytes declaring 15 x 56985730 pixels (every
// declared row was read from a file that had ended, for 11 seconds; the
// file is now refused, below): rows are read only while the file has bytes.
TEST(PixImageHostileTest, AWbmpReadsRowsOnlyWhileTheFileHasBytes)
{
    const Bytes file = {0x00, 0x00,                    // type 0, fixed header
                        0x0F,                          // width 15: two bytes a row
                        0x87, 0xFF, 0x7F,              // height 131071: 256 KiB of rows
                        1, 2, 3, 4, 5, 6, 7, 8, 9};    // four rows and a half
    const Decoded d = DecodeMeasured(file, PixType::Wbmp);
    ASSERT_TRUE(d.bOk) << d.pImage->GetLastError();
    EXPECT_EQ(d.pImage->GetHeight(), 131071u);
    EXPECT_EQ(d.pImage->GetDecodedRows(), 5u);
    if (d.bMeasured) {
        EXPECT_LE(d.nPeakBytes, uint64_t{d.pImage->GetSize()} + kAllowanceBytes);
    }
}

// A WBMP of nWidth x nHeight holding nDataBytes of rows.
Bytes MakeWbmp(uint32_t nWidth, uint32_t nHeight, size_t nDataBytes)
{
    Bytes file = {0x00, 0x00};  // type 0, fixed header
    for (uint32_t value : {nWidth, nHeight}) {
        // Seven bits a byte, most significant first, bit 7 set on all but the last.
        Bytes groups = {static_cast<uint8_t>(value & 0x7F)};
        for (value >>= 7; value != 0; value >>= 7)
            groups.insert(groups.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
        file.insert(file.end(), groups.begin(), groups.end());
    }
    file.resize(file.size() + nDataBytes, 0x55);
    return file;
}

// The same bitmap with another information header size written in it
// (after the 14-byte file header).
Bytes WithHeaderSize(Bytes file, uint32_t nSize)
{
    for (int i = 0; i < 4; ++i)
        file[14 + i] = static_cast<uint8_t>(nSize >> (8 * i));
    return file;
}

// A TGA header of nWidth x nHeight at nDepth bits (image type 2 raw, 10
// run-length) followed by data.
Bytes MakeTga(uint8_t nImageType, uint16_t nWidth, uint16_t nHeight, uint8_t nDepth, const Bytes &data)
{
    fixtures::ByteWriter w;
    w.U8(0).U8(0).U8(nImageType);       // no identification, no colour map
    w.U16(0).U16(0).U8(0);              // colour map first, length, entry size
    w.U16(0).U16(0).U16(nWidth).U16(nHeight).U8(nDepth).U8(0);
    w.Raw(data);
    return w.bytes;
}

// Rows of over 4 MiB are made into a picture only when the file holds the
// bytes to fill a sixteenth of them, beside the sizes just allowed (padded
// rows of one 8-bit pixel take four bytes). A TGA fails when a line starts
// at the end of the file, so one whose bytes cannot reach its last line
// fails before its picture is made.
TEST(PixImageHostileTest, RowsTheFileCannotBackAreRefusedBeforeThePictureIsMade)
{
    const Bytes masks16 = {0x00, 0x7C, 0, 0, 0xE0, 0x03, 0, 0, 0x1F, 0, 0, 0};
    const Bytes gray = fixtures::MakeColorTable({0x000000, 0x808080, 0xFFFFFF});
    const Bytes longHeader = fixtures::MakeBmp(
        {.nWidth = 16384, .nHeight = -120, .nBitCount = 32, .nSizeImage = 0xFFFFFFFF}, {}, Bytes(32, 0x5D));
    const struct {
        const char *name;
        Bytes file;
        uint32_t dwType;
        const char *szError;  // null: decodes
    } rows[] = {
        {"BMP 16 bits, 1 x 2097152, one row",
         fixtures::MakeBmp({.nWidth = 1, .nHeight = 2097152, .nBitCount = 16, .nCompression = BI_BITFIELDS}, {},
                           {0x00, 0x7C, 0x00, 0x00}, true, masks16),
         PixType::Bmp, "BMP pixel data missing"},
        {"BMP 8 bits top-down, 1 x 2097152, one row",
         fixtures::MakeBmp({.nWidth = 1, .nHeight = -2097152, .nBitCount = 8, .nClrUsed = 3}, gray, {1, 0, 0, 0}),
         PixType::Bmp, "BMP pixel data missing"},
        {"BMP 8 bits, 1 x 1048577, no pixels",
         fixtures::MakeBmp({.nWidth = 1, .nHeight = 1048577, .nBitCount = 8, .nClrUsed = 3}, gray, {}), PixType::Bmp,
         "BMP pixel data missing"},
        {"BMP 8 bits, 1 x 1048576, no pixels",
         fixtures::MakeBmp({.nWidth = 1, .nHeight = 1048576, .nBitCount = 8, .nClrUsed = 3}, gray, {}), PixType::Bmp,
         nullptr},
        {"BMP 8 bits, 1 x 2097152, a sixteenth held",
         fixtures::MakeBmp({.nWidth = 1, .nHeight = 2097152, .nBitCount = 8, .nClrUsed = 3}, gray,
                           Bytes(524288, 1)),
         PixType::Bmp, nullptr},
        // Found by fuzzing: a header size of 0x28000000 seeks past the end
        // of the file, which must not count as bytes the file holds.
        {"BMP 32 bits, 16384 x 120, header longer than the file", WithHeaderSize(longHeader, 0x28000000), PixType::Bmp,
         "BMP pixel data missing"},
        // Run-length data fills at most 128 row bytes a byte (RLE8): 8 MiB
        // of rows need 4096 bytes, here end-of-line codes.
        {"BMP RLE8, 1 x 2097152, end of bitmap only",
         fixtures::MakeBmp({.nWidth = 1, .nHeight = 2097152, .nBitCount = 8, .nCompression = BI_RLE8, .nClrUsed = 3},
                           gray, {0, 1}),
         PixType::Bmp, "BMP pixel data missing"},
        {"BMP RLE8, 1 x 2097152, 2048 ends of line",
         fixtures::MakeBmp({.nWidth = 1, .nHeight = 2097152, .nBitCount = 8, .nCompression = BI_RLE8, .nClrUsed = 3},
                           gray, Bytes(4096, 0)),
         PixType::Bmp, nullptr},
        {"TGA 2048 x 1024 at 32 bits, one line", MakeTga(2, 2048, 1024, 32, Bytes(2048 * 4, 9)), PixType::Tga,
         "corrupted TGA"},
        // Packets of 128 pixels (header 0xFF, a 3-byte value): the lines
        // before the last need 2048 x 1023 / 128 = 16368 of them.
        {"TGA run-length 2048 x 1024, a byte short of the last line",
         MakeTga(10, 2048, 1024, 24, Bytes(16368 * 4 - 1, 0xFF)), PixType::Tga, "corrupted TGA"},
        {"TGA run-length 2048 x 1024, every packet", MakeTga(10, 2048, 1024, 24, Bytes(16384 * 4, 0xFF)),
         PixType::Tga, nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Decoded d = DecodeMeasured(row.file, row.dwType);
        if (row.szError == nullptr) {
            EXPECT_TRUE(d.bOk) << d.pImage->GetLastError();
            continue;
        }
        EXPECT_FALSE(d.bOk);
        EXPECT_STREQ(d.pImage->GetLastError(), row.szError);
        EXPECT_EQ(d.pImage->GetLastErrorKind(), PixErrorKind::Truncated);
        EXPECT_FALSE(d.pImage->IsValid());
        if (d.bMeasured) {
            EXPECT_LE(d.nPeakBytes, 2 * row.file.size() + kAllowanceBytes / 64);
        }
    }
}

// A PNG's header chunk with another size and its checksum made again.
Bytes WithPngSize(Bytes file, uint32_t nWidth, uint32_t nHeight)
{
    constexpr size_t kIhdrType = 12, kIhdrData = 16, kIhdrCrc = 29;
    for (int i = 0; i < 4; ++i) {
        file[kIhdrData + i] = static_cast<uint8_t>(nWidth >> (24 - 8 * i));
        file[kIhdrData + 4 + i] = static_cast<uint8_t>(nHeight >> (24 - 8 * i));
    }
    const uint32_t nCrc = static_cast<uint32_t>(crc32(0, file.data() + kIhdrType, kIhdrCrc - kIhdrType));
    for (int i = 0; i < 4; ++i)
        file[kIhdrCrc + i] = static_cast<uint8_t>(nCrc >> (24 - 8 * i));
    return file;
}

// A JPEG's frame header with another size; its coded data stays that of
// the small picture it was made from.
Bytes WithJpegSize(Bytes file, uint16_t nWidth, uint16_t nHeight)
{
    const uint8_t sof[] = {0xFF, 0xC0};
    const auto it = std::search(file.begin(), file.end(), std::begin(sof), std::end(sof));
    const size_t n = static_cast<size_t>(it - file.begin());
    if (it == file.end() || n + 9 > file.size())
        return {};
    file[n + 5] = static_cast<uint8_t>(nHeight >> 8);
    file[n + 6] = static_cast<uint8_t>(nHeight);
    file[n + 7] = static_cast<uint8_t>(nWidth >> 8);
    file[n + 8] = static_cast<uint8_t>(nWidth);
    return file;
}

Bytes MakeSizedCodeStream(uint32_t nWidth, uint32_t nHeight, uint32_t nTileWidth, uint32_t nTileHeight);

// A PNG stores its samples deflated, and inflating them costs what they
// hold: past 8 MiB of samples (an RGBA picture of the pixel budget at 8
// bits) a picture is refused from its header, as 16-bit ones of the budget
// took 120 to 145 ms; one within it goes on to its rows (here missing).
TEST(PixImageHostileTest, PngSamplesPastWhatDecodesInTimeAreRefusedFromTheHeader)
{
    const auto sized = [](int nColorType, int nDepth, uint32_t nWidth, uint32_t nHeight) {
        const size_t nBytes = static_cast<size_t>(nDepth / 8) * (nColorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3);
        return WithPngSize(fixtures::MakePng({.nWidth = 1, .nHeight = 1, .nBitDepth = nDepth, .nColorType = nColorType,
                                              .rows = {Bytes(nBytes, 7)}}),
                           nWidth, nHeight);
    };
    const struct {
        const char *name;
        Bytes file;
        bool bRefused;
    } rows[] = {
        {"RGBA 16 bits, 2048 x 1024", sized(PNG_COLOR_TYPE_RGB_ALPHA, 16, 2048, 1024), true},
        {"RGB 16 bits, 2048 x 1024", sized(PNG_COLOR_TYPE_RGB, 16, 2048, 1024), true},
        {"RGBA 16 bits, 1024 x 1025", sized(PNG_COLOR_TYPE_RGB_ALPHA, 16, 1024, 1025), true},
        {"RGBA 16 bits, 1024 x 1024", sized(PNG_COLOR_TYPE_RGB_ALPHA, 16, 1024, 1024), false},
        {"RGBA 8 bits, 2048 x 1024", sized(PNG_COLOR_TYPE_RGB_ALPHA, 8, 2048, 1024), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image;
        EXPECT_FALSE(image.Decode(row.file.data(), row.file.size(), PixType::Png));
        EXPECT_EQ(std::string(image.GetLastError()) == "PNG samples too many to decode in time", row.bRefused)
            << image.GetLastError();
    }
}

// Every decoder compares the picture its file declares with the pixel
// budget (2097152 pixels) before it makes anything: one pixel past it is
// refused as too large, at the cost of the header alone; the budget itself
// is not. The fuzzing finds of other caps (195 MiB of 1-bit GIF screen
// backed by 40 KB of data, 15 x 56985730 WBMP, 0-bit 1509949443 x 1 BMP)
// are refused the same way.
TEST(PixImageHostileTest, PicturesPastThePixelBudgetAreRefusedBeforeAnyBuffer)
{
    const Bytes gray = fixtures::MakeColorTable({0x000000, 0x808080, 0xFFFFFF});
    const Bytes png = fixtures::MakePng({.nWidth = 1, .nHeight = 1, .nColorType = PNG_COLOR_TYPE_GRAY, .rows = {{7}}});
    const Bytes jpeg = fixtures::MakeJpeg({.nWidth = 8, .nHeight = 8, .nComponents = 1, .pixel = {9}});
    constexpr const char *kBudget = "picture larger than the pixel budget";
    const struct {
        const char *name;
        Bytes file;
        uint32_t dwType;
        bool bTooLarge;
        const char *szError;  // the text of a refusal
    } rows[] = {
        {"BMP 2048 x 1025", fixtures::MakeBmp({.nWidth = 2048, .nHeight = 1025, .nBitCount = 8, .nClrUsed = 3}, gray, {}),
         PixType::Bmp, true, kBudget},
        {"BMP 2048 x 1024", fixtures::MakeBmp({.nWidth = 2048, .nHeight = 1024, .nBitCount = 8, .nClrUsed = 3}, gray, {}),
         PixType::Bmp, false, nullptr},
        {"BMP 0 bits, 1509949443 x 1",
         fixtures::MakeBmp({.nWidth = 1509949443, .nHeight = 1, .nBitCount = 0}, {}, Bytes(64, 0xFF)), PixType::Bmp,
         true, kBudget},
        {"BMP 16 bits, 2 x 16777216", fixtures::MakeBmp({.nWidth = 2, .nHeight = 16777216, .nBitCount = 16}, {}, {}),
         PixType::Bmp, true, kBudget},
        {"TGA 2048 x 1025", MakeTga(2, 2048, 1025, 24, {}), PixType::Tga, true, kBudget},
        {"TGA 2048 x 1024, one line", MakeTga(2, 2048, 1024, 24, Bytes(2048 * 3, 3)), PixType::Tga, false, nullptr},
        {"WBMP 8 x 262145", MakeWbmp(8, 262145, 1), PixType::Wbmp, true, kBudget},
        {"WBMP 8 x 262144", MakeWbmp(8, 262144, 1), PixType::Wbmp, false, nullptr},
        {"WBMP 15 x 56985730", {0x00, 0x00, 0x0F, 0x9B, 0x96, 0x91, 0x02, 1, 2, 3}, PixType::Wbmp, true, kBudget},
        // The GIF decoder writes no text of its own.
        {"GIF 2048 x 1025", MakeWideScreenGif(2048, 1025, 1), PixType::Gif, true, ""},
        {"GIF 2048 x 1024", MakeWideScreenGif(2048, 1024, 1), PixType::Gif, false, nullptr},
        {"GIF 65535 x 24894, 40 KB of frame data", MakeWideScreenGif(65535, 24894, 1, 157), PixType::Gif, true, ""},
        {"PNG 2049 x 1024", WithPngSize(png, 2049, 1024), PixType::Png, true, kBudget},
        {"PNG 2048 x 1024", WithPngSize(png, 2048, 1024), PixType::Png, false, nullptr},
        {"JPEG 1024 x 2049", WithJpegSize(jpeg, 1024, 2049), PixType::Jpeg, true, kBudget},
        {"JPEG 1024 x 2048", WithJpegSize(jpeg, 1024, 2048), PixType::Jpeg, false, nullptr},
        {"JPEG 2000 2048 x 1025", MakeSizedCodeStream(2048, 1025, 2048, 1025), PixType::Jp2, true, kBudget},
        // JPEG 2000 is held to an eighth of the budget, what it decodes in time.
        {"JPEG 2000 2048 x 1024", MakeSizedCodeStream(2048, 1024, 2048, 1024), PixType::Jp2, true,
         "error: picture too large to decode in time"},
        {"JPEG 2000 512 x 512", MakeSizedCodeStream(512, 512, 512, 512), PixType::Jp2, false, nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Decoded d = DecodeMeasured(row.file, row.dwType);
        EXPECT_EQ(d.pImage->GetLastErrorKind() == PixErrorKind::TooLarge, row.bTooLarge) << d.pImage->GetLastError();
        if (!row.bTooLarge)
            continue;
        EXPECT_FALSE(d.bOk);
        EXPECT_STREQ(d.pImage->GetLastError(), row.szError);
        EXPECT_FALSE(d.pImage->IsValid());
        if (d.bMeasured) {
            EXPECT_LE(d.nPeakBytes, 2 * row.file.size() + kAllowanceBytes / 64);
        }
    }
}

// A JPEG 2000 code stream of one 8-bit component whose size marker declares
// nWidth x nHeight pixels in tiles of nTileWidth x nTileHeight, and nothing
// after it.
Bytes MakeSizedCodeStream(uint32_t nWidth, uint32_t nHeight, uint32_t nTileWidth, uint32_t nTileHeight)
{
    Bytes stream = {0xFF, 0x4F, 0xFF, 0x51, 0x00, 0x29, 0x00, 0x00};  // SOC, SIZ, Lsiz 41, Rsiz
    // size, offset, tile size, tile offset
    for (uint32_t field : {nWidth, nHeight, 0u, 0u, nTileWidth, nTileHeight, 0u, 0u})
        stream.insert(stream.end(), {static_cast<uint8_t>(field >> 24), static_cast<uint8_t>(field >> 16),
                                     static_cast<uint8_t>(field >> 8), static_cast<uint8_t>(field)});
    stream.insert(stream.end(), {0x00, 0x01, 0x07, 0x01, 0x01});  // one component: 8 bits, no subsampling
    return stream;
}

}  // namespace
