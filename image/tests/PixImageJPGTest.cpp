/*
 * Tests JPEG reading through PixImage, the EXIF reader on its own, and the JPEG writer with its
 * DIB row conversion. Input files come from a JpegSpec, with EXIF blocks assembled field by field
 * in ExifBuilder so that single offsets and counts can be made wrong. A decoded image is then
 * checked for colour, resolution or error, while the reader tests look at the record it fills.
 * Colours are compared with a tolerance, because JPEG does not keep them exactly.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "image/JpegFile.h"
#include "image/PixExifReader.h"
#include "image/PixImage.h"
#include "image/PixMemFile.h"
#include "image/testing/JpegFixtures.h"

namespace {

using namespace fixtures;

// Tags used in the directories built below. The value of a kExifIfd entry is the offset of a
// further directory, counted from the TIFF header, which starts 6 bytes into the block.
constexpr uint16_t kXRes = 0x011A, kYRes = 0x011B, kUnit = 0x0128, kExifIfd = 0x8769;

bool DecodeJpeg(PixImage &image, const Bytes &file)
{
    return image.Decode(file.data(), file.size(), PixType::Jpeg);
}

// Splits 0xRRGGBB into its bytes and compares them channel by channel; the tolerance allows for
// the rounding of lossy coding.
void ExpectNear(RGBQUAD c, uint32_t rgb, int nTolerance)
{
    EXPECT_NEAR(c.rgbRed, (rgb >> 16) & 0xFF, nTolerance);
    EXPECT_NEAR(c.rgbGreen, (rgb >> 8) & 0xFF, nTolerance);
    EXPECT_NEAR(c.rgbBlue, rgb & 0xFF, nTolerance);
}

TEST(PixImageJPGTest, ColourGreyAndCmyk)
{
    struct Row {
        const char *name;
        int nComponents;
        std::vector<uint8_t> pixel;
        uint16_t nBpp;
        // Given as 0xRRGGBB. For the CMYK row, 200 x 128 / 255 is 100, 100 x 128 / 255 is 50 and
        // 50 x 128 / 255 is 25.
        uint32_t expected;
    } rows[] = {
        {"RGB becomes blue, green, red", 3, {200, 100, 30}, 24, 0xC8641E},
        {"grey", 1, {77}, 8, 0x4D4D4D},
        // red = c * k / 255, green = m * k / 255, blue = y * k / 255
        {"CMYK", 4, {200, 100, 50, 128}, 24, (100u << 16) | (50u << 8) | 25u},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        JpegSpec spec;
        spec.nComponents = row.nComponents;
        spec.pixel = row.pixel;
        PixImage image;
        ASSERT_TRUE(DecodeJpeg(image, MakeJpeg(spec))) << image.GetLastError();
        EXPECT_EQ(image.GetType(), PixType::Jpeg);
        EXPECT_EQ(image.GetWidth(), 8u);  // full size: no scale asked
        EXPECT_EQ(image.GetBpp(), row.nBpp);
        ExpectNear(image.GetPixelColor(3, 5), row.expected, 2);
        if (row.nBpp == 8) {
            EXPECT_TRUE(image.IsGrayScale());
        }
    }
}

// Builds a block with one directory of three entries, followed by a rational that serves both the
// X and the Y resolution. The unit is a short and sits in its entry.
Bytes ResolutionExif(bool bMotorola, uint32_t nResolution, uint32_t nUnit)
{
    ExifBuilder b;
    // The byte order has to be set before the first field is written.
    b.bMotorola = bMotorola;
    // 8 bytes of header, 2 of entry count, three entries of 12 and 4 for the next directory put
    // the rational at offset 50.
    const uint32_t nData = 8 + 2 + 12 * 3 + 4;
    b.Build({{kXRes, 5, 1, nData}, {kYRes, 5, 1, nData}, {kUnit, 3, 1, nUnit}});
    b.U32(nResolution);
    b.U32(1);
    return b.out;
}

TEST(PixImageJPGTest, ResolutionFromExifOrTheJfifDensity)
{
    ExifBuilder selfLoop;
    // All 3000 entries point to offset 8, where this same directory starts. The block is readable
    // but holds no resolution, and the row expects 96, not the 150 of the JFIF header.
    std::vector<ExifEntry> loop(3000, ExifEntry{kExifIfd, 4, 1, 8});
    Bytes loopBlock = selfLoop.Build(loop);
    Bytes tooLong = ResolutionExif(false, 300, 2);
    // Byte 14 is the low byte of the entry count, after 6 bytes of identifier and 8 of header. 64
    // entries need 768 bytes, while the whole block has 64.
    tooLong[14] = 0x40;  // 64 entries: past the block
    Bytes farOffset = ResolutionExif(false, 300, 2);
    // Skips the identifier, the header, the entry count and the first 8 bytes of the X entry to
    // reach its value. The Y entry stays intact, yet the row expects the JFIF value for both
    // directions: one bad offset discards the block.
    farOffset[6 + 8 + 2 + 8] = 0xF0;  // the rational's offset becomes 0xFFFFFFxx
    farOffset[6 + 8 + 2 + 9] = 0xFF;
    farOffset[6 + 8 + 2 + 10] = 0xFF;
    farOffset[6 + 8 + 2 + 11] = 0xFF;
    Bytes firstPast = ResolutionExif(false, 300, 2);
    firstPast[10] = 0xF0;  // first-directory offset 0xFFFF00F0 (the block's first directory is at 8)
    firstPast[12] = 0xFF;
    firstPast[13] = 0xFF;
    struct Row {
        const char *name;
        uint8_t nUnit;
        uint16_t nX, nY;
        Bytes app1;
        // 118 dots per centimetre are 299.72 per inch: the JFIF path rounds this to 300 while the
        // EXIF path cuts it to 299. A bare aspect ratio is scaled from 96, so 1 x 2 gives 96 and
        // 192.
        int32_t nXDpi, nYDpi;
    } rows[] = {
        {"JFIF dots per inch", 1, 300, 150, {}, 300, 150},
        {"JFIF dots per centimetre", 2, 118, 118, {}, 300, 300},
        {"JFIF aspect ratio 1 x 2", 0, 1, 2, {}, 96, 192},
        {"EXIF II 300/1 inches beats JFIF", 1, 150, 150, ResolutionExif(false, 300, 2), 300, 300},
        {"EXIF MM 300/1 inches", 1, 150, 150, ResolutionExif(true, 300, 2), 300, 300},
        {"EXIF 118/1 per centimetre", 1, 150, 150, ResolutionExif(false, 118, 3), 299, 299},
        {"entry count past the block: JFIF", 1, 150, 150, tooLong, 150, 150},
        {"offset near 4 GB: JFIF", 1, 150, 150, farOffset, 150, 150},
        {"short block: JFIF", 1, 150, 150, {'E', 'x', 'i', 'f'}, 150, 150},
        {"directory pointing at itself 3000 times", 1, 150, 150, loopBlock, 96, 96},
        // 2147483647 micrometres a dot: far beyond int32 dots per inch.
        {"EXIF resolution beyond int32", 1, 150, 150, ResolutionExif(false, 0x7FFFFFFF, 5), INT32_MAX, INT32_MAX},
        {"first directory offset past the block: JFIF", 1, 150, 150, firstPast, 150, 150},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        JpegSpec spec;
        spec.pixel = {1, 2, 3};
        spec.nDensityUnit = row.nUnit;
        // The EXIF rows also carry a JFIF density of 150, so the result tells which of the two
        // sources was used.
        spec.nXDensity = row.nX;
        spec.nYDensity = row.nY;
        spec.app1 = row.app1;
        PixImage image;
        ASSERT_TRUE(DecodeJpeg(image, MakeJpeg(spec))) << image.GetLastError();
        EXPECT_EQ(image.GetXDPI(), row.nXDpi);
        EXPECT_EQ(image.GetYDPI(), row.nYDpi);
    }
}

// Directories chained through EXIF sub-directory tags, each with its own
// X resolution (100 + level): level 5 is refused, the levels above stand.
TEST(PixExifReaderTest, NestingStopsAtLevelFiveAndLaterDirectoriesWin)
{
    struct Row {
        const char *name;
        int nLevels;
        float fExpected;
    } rows[] = {{"two levels", 2, 101}, {"five levels", 5, 104}, {"six levels", 6, 104}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ExifBuilder b;
        // A directory takes 42 bytes and its rational 8 more, so the directories start at 8, 58,
        // 108 and so on.
        const uint32_t nDirBytes = 2 + 12 * 3 + 4;
        std::vector<uint32_t> starts;
        for (int level = 0; level < row.nLevels; ++level)
            starts.push_back(8 + static_cast<uint32_t>(level) * (nDirBytes + 8));
        b.out = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I'};
        b.U16(42);
        b.U32(8);
        for (int level = 0; level < row.nLevels; ++level) {
            const uint32_t nRational = starts[static_cast<size_t>(level)] + nDirBytes;
            // The last directory links to offset 0, which ends the chain.
            const uint32_t nNext = level + 1 < row.nLevels ? starts[static_cast<size_t>(level) + 1] : 0;
            // The resolution entry comes before the link, so a nested directory is read later and
            // overwrites the value of the one above it.
            b.Directory({{kXRes, 5, 1, nRational}, {kUnit, 3, 1, 2}, {kExifIfd, 4, 1, nNext}}, 0);
            b.U32(100 + static_cast<uint32_t>(level));
            b.U32(1);
        }
        PixExifRecord record;
        PixExifReader reader(&record);
        EXPECT_TRUE(reader.ProcessExif(b.out));
        // Levels count from 0 and hold 100 + level. With six, level 5 is refused and the 104 of
        // level 4 stands, while ProcessExif still reports success.
        EXPECT_EQ(record.fXResolution, row.fExpected);
    }
}

// One directory naming 100 sub-directories, each with its own X
// resolution (its number): a block walks no more than 64 directories, so
// the value read last is that of sub-directory 63.
TEST(PixExifReaderTest, DirectoriesWalkedPerBlockAreBounded)
{
    constexpr uint32_t nSubDirectories = 100;
    // The main directory ends at 8 + 2 + 1200 + 4 = 1214. Sub-directory i then starts at 1214 +
    // 18i and holds the value i + 1.
    constexpr uint32_t nFirstSub = 8 + 2 + 12 * nSubDirectories + 4;
    constexpr uint32_t nSubBytes = 2 + 12 + 4;
    ExifBuilder b;
    b.out = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I'};
    b.U16(42);
    b.U32(8);
    std::vector<ExifEntry> links;
    for (uint32_t i = 0; i < nSubDirectories; ++i)
        links.push_back({kExifIfd, 4, 1, nFirstSub + nSubBytes * i});
    b.Directory(links, 0);
    for (uint32_t i = 0; i < nSubDirectories; ++i)
        b.Directory({{kXRes, 3, 1, i + 1}}, 0);
    PixExifRecord record;
    PixExifReader reader(&record);
    EXPECT_TRUE(reader.ProcessExif(b.out));
    // The main directory counts as one of the 64, which leaves 63 for the links.
    EXPECT_EQ(record.fXResolution, 63);
}

TEST(PixExifReaderTest, SectionScanLimits)
{
    Bytes jpeg = MakeJpeg({.pixel = {1, 2, 3}, .app1 = ResolutionExif(false, 72, 2)});
    Bytes manySections = {0xFF, 0xD8};
    // The length of 3 covers its own two bytes and the single character.
    for (int i = 0; i < 21; ++i)
        manySections.insert(manySections.end(), {0xFF, 0xFE, 0x00, 0x03, 'x'});  // comments
    // Skips the first two bytes of the original, as FF D8 was already written. The EXIF section
    // now lies behind the 21 comments, so it is not reached and bIsExif stays false.
    manySections.insert(manySections.end(), jpeg.begin() + 2, jpeg.end());
    Bytes notJpeg = jpeg;
    notJpeg[1] = 0xD9;
    Bytes padded = {0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xDA, 0x00, 0x02};
    struct Row {
        const char *name;
        Bytes file;
        bool bReachesScan;
        bool bExif;
    } rows[] = {
        {"EXIF file", jpeg, true, true},
        {"21 sections before the scan", manySections, false, false},
        {"not starting with FF D8", notJpeg, false, false},
        {"seven FF bytes in a row", padded, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PixMemFile file(row.file.data(), static_cast<uint32_t>(row.file.size()));
        PixExifReader reader;
        EXPECT_EQ(reader.ScanSections(&file), row.bReachesScan);
        EXPECT_EQ(reader.GetRecord().bIsExif, row.bExif);
    }
}

TEST(PixImageJPGTest, EndOfDataCases)
{
    JpegSpec spec;
    spec.nWidth = 64;
    spec.nHeight = 64;
    spec.pixel = {10, 200, 30};
    // Noise compresses badly, which makes the file long enough for the cut at three quarters to
    // fall into the picture data.
    spec.bNoise = true;
    Bytes whole = MakeJpeg(spec);
    Bytes cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 3 / 4));
    PixImage image;
    // A file that breaks off inside its picture data still counts as decoded and keeps its full
    // size; an empty one is an error.
    EXPECT_TRUE(DecodeJpeg(image, cut)) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 64u);

    struct Row {
        const char *name;
        Bytes file;
        const char *szError;
        PixErrorKind eKind;
    } rows[] = {
        {"empty", {}, "Empty input file", PixErrorKind::Truncated},
        {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a'}, "Not a JPEG file: starts with 0x47 0x49",
         PixErrorKind::Unsupported},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PixImage failed;
        EXPECT_FALSE(DecodeJpeg(failed, row.file));
        EXPECT_STREQ(failed.GetLastError(), row.szError);
        EXPECT_EQ(failed.GetLastErrorKind(), row.eKind);
    }
}

// A progressive grey file takes six scans; the same file with its last
// scan repeated until it has 33 is refused at the 33rd.
TEST(PixImageJPGTest, ProgressiveFilesAndTheScanLimit)
{
    const Bytes file = MakeJpeg({.nWidth = 16, .nHeight = 16, .nComponents = 1, .pixel = {90}, .bProgressive = true});
    size_t nLastScan = 0;
    // Keeps the last match. Inside coded data a 0xFF byte is followed by 0x00 or a restart marker,
    // so FF DA there cannot be mistaken for a scan.
    for (size_t i = 0; i + 1 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xDA)
            nLastScan = i;
    }
    ASSERT_GT(nLastScan, 0u);
    // Runs from the marker of the last scan up to, but not including, the two bytes of the end
    // marker.
    const Bytes scan(file.begin() + static_cast<long>(nLastScan), file.end() - 2);
    struct Row {
        const char *name;
        int nRepeats;
        // The file has six scans of its own, so 26 repeats give 32, the most accepted, and 27 give
        // 33.
        bool bDecoded;
    } rows[] = {{"as written", 0, true}, {"32 scans", 26, true}, {"33 scans", 27, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The end marker is left off so that the copies come before it; it is put back after the
        // loop.
        Bytes bomb(file.begin(), file.end() - 2);
        for (int i = 0; i < row.nRepeats; ++i)
            bomb.insert(bomb.end(), scan.begin(), scan.end());
        bomb.insert(bomb.end(), {0xFF, 0xD9});
        PixImage image;
        EXPECT_EQ(DecodeJpeg(image, bomb), row.bDecoded);
        if (row.bDecoded) {
            ExpectNear(image.GetPixelColor(5, 5), 0x5A5A5A, 2);
        } else {
            EXPECT_STREQ(image.GetLastError(), "too many scans");
            EXPECT_EQ(image.GetLastErrorKind(), PixErrorKind::TooLarge);
        }
    }
}

TEST(PixImageJPGTest, TypeZeroFindsAJpeg)
{
    Bytes file = MakeJpeg({.pixel = {1, 2, 3}});
    PixImage image;
    // With no type given, the format has to be found from the data.
    ASSERT_TRUE(image.Decode(file.data(), file.size(), PixType::Unknown));
    EXPECT_EQ(image.GetType(), PixType::Jpeg);
}

TEST(JpegFileTest, WritesTopRowFirstAndDecodesBack)
{
    // bottom row red, green; top row blue, white
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "jpegfile_test.jpg";
    std::string strMessage;
    ASSERT_TRUE(JpegFile::SaveRgbAsJpeg(path.string(), rgb, 2, 2, 100, &strMessage));
    EXPECT_EQ(strMessage, "");
    PixImage image;
    FILE *fp = std::fopen(path.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    Bytes file(4096);
    // Shrinks the buffer to the bytes really read, so no trailing zeros reach the decoder.
    file.resize(std::fread(file.data(), 1, file.size(), fp));
    std::fclose(fp);
    // Removed before the assertions below, so a failed check leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(DecodeJpeg(image, file));
    // Chroma is shared between the four pixels; brightness tells them apart.
    auto luma = [&](int x, int y) {
        // Weighs the channels in thousandths: white gives 255 and pure blue 255 x 114 / 1000 = 29,
        // far enough from the limits of 200 and 80 to bear coding losses. Row 1 is the top here,
        // as GetPixelColor counts from the bottom.
        RGBQUAD c = image.GetPixelColor(x, y);
        return (c.rgbRed * 299 + c.rgbGreen * 587 + c.rgbBlue * 114) / 1000;
    };
    EXPECT_GT(luma(1, 1), 200);  // white at the top right
    EXPECT_LT(luma(0, 1), 80);   // blue at the top left
}

TEST(JpegFileTest, RefusedOutputs)
{
    const uint8_t rgb[3] = {1, 2, 3};
    std::string strMessage;
    EXPECT_FALSE(JpegFile::SaveRgbAsJpeg("/tmp/x.jpg", nullptr, 1, 1, 75, &strMessage));
    // Missing pixels are refused without a message, unlike a file that cannot be opened.
    EXPECT_EQ(strMessage, "");
    const std::string strPath = "/nonexistent-folder-for-jpeg/shot.jpg";
    EXPECT_FALSE(JpegFile::SaveRgbAsJpeg(strPath, rgb, 1, 1, 75, &strMessage));
    EXPECT_EQ(strMessage, "JpegFile :\nCan't open " + strPath + "\n");
    EXPECT_FALSE(std::filesystem::exists(strPath));
    // libjpeg refuses a width of 0 after the file is open: no file is left.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "jpegfile_zero.jpg";
    EXPECT_FALSE(JpegFile::SaveRgbAsJpeg(path.string(), rgb, 0, 1, 75, &strMessage));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(JpegFileTest, DibRowsBecomeRgb)
{
    struct Row {
        const char *name;
        uint32_t nBpp;
        Bytes dib;  // one pixel, padded to 4 bytes
        // Five-bit channels follow (v + 1) x 8, except that 0 stays 0 and 31 is held at 255: 1
        // gives 16 and 30 gives 248. The 16-bit values are stored low byte first, and 32-bit
        // pixels as blue, green, red and an unused byte.
        std::vector<uint8_t> rgb;
    } rows[] = {
        {"16-bit 0x7FFF", 16, {0xFF, 0x7F, 0, 0}, {255, 255, 255}},
        {"16-bit 0x0421", 16, {0x21, 0x04, 0, 0}, {16, 16, 16}},
        {"16-bit 0x0000", 16, {0, 0, 0, 0}, {0, 0, 0}},
        {"16-bit red 30", 16, {0x00, 0x78, 0, 0}, {248, 0, 0}},
        {"32-bit", 32, {10, 20, 30, 0}, {30, 20, 10}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(DibRowsToRgb(row.dib.data(), row.dib.size(), 1, 1, row.nBpp, rgb));
        EXPECT_EQ(rgb, row.rgb);
    }
    std::vector<uint8_t> rgb;
    const Bytes dib(8, 0);
    // Eight bytes are enough for one padded 24-bit pixel, so it is the depth that is refused here
    // and not the size.
    EXPECT_FALSE(DibRowsToRgb(dib.data(), dib.size(), 1, 1, 24, rgb));
    EXPECT_FALSE(DibRowsToRgb(dib.data(), dib.size(), 3, 1, 32, rgb));  // 12 bytes needed
}

}  // namespace
