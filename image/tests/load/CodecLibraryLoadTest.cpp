// The program does not link libtiff or OpenJPEG: the TIFF and JPEG 2000
// decoders open them at the first picture of their format. This program
// links neither, so the dynamic loader can tell whether they are in the
// process yet.
#include <gtest/gtest.h>


#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "image/OpenJpegLibrary.h"
#include "image/PixImage.h"
#include "image/TiffLibrary.h"
#include "platform/testing/LoadedLibraries.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Both files hold the same 3 x 2 grey picture, rows top first.
constexpr std::array<std::array<uint8_t, 3>, 2> kGreyRows = {{{0, 64, 255}, {17, 128, 200}}};

// Little-endian, uncompressed, one strip of 8-bit grey samples.
const Bytes kGreyTiff = {
    'I', 'I', 42, 0, 8, 0, 0, 0,                  // byte order, version, first directory at 8
    9, 0,                                         // nine entries, each tag, type, count, value
    0x00, 0x01, 3, 0, 1, 0, 0, 0, 3, 0, 0, 0,     // width 3
    0x01, 0x01, 3, 0, 1, 0, 0, 0, 2, 0, 0, 0,     // height 2
    0x02, 0x01, 3, 0, 1, 0, 0, 0, 8, 0, 0, 0,     // 8 bits per sample
    0x03, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,     // no compression
    0x06, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,     // zero is black
    0x11, 0x01, 4, 0, 1, 0, 0, 0, 122, 0, 0, 0,   // the strip at 122, after this directory
    0x15, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,     // one sample per pixel
    0x16, 0x01, 3, 0, 1, 0, 0, 0, 2, 0, 0, 0,     // both rows in the strip
    0x17, 0x01, 4, 0, 1, 0, 0, 0, 6, 0, 0, 0,     // the strip's 6 bytes
    0, 0, 0, 0,                                   // no further directory
    0, 64, 255, 17, 128, 200,                     // the strip
};

// A JP2 file as OpenJPEG writes it (reversible transform, one resolution).
const Bytes kGreyJp2 = {
    0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A,  // signature box
    0x00, 0x00, 0x00, 0x14, 'f', 't', 'y', 'p', 'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' ',
    0x00, 0x00, 0x00, 0x2D, 'j', 'p', '2', 'h',                          // header box, holding:
    0x00, 0x00, 0x00, 0x16, 'i', 'h', 'd', 'r', 0, 0, 0, 2, 0, 0, 0, 3,  // height 2, width 3,
    0x00, 0x01, 0x07, 0x07, 0x00, 0x00,                                  // one 8-bit component
    0x00, 0x00, 0x00, 0x0F, 'c', 'o', 'l', 'r', 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11,  // grey
    0x00, 0x00, 0x00, 0x63, 'j', 'p', '2', 'c',                          // the code stream:
    0xFF, 0x4F, 0xFF, 0x51, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x07, 0x01, 0x01, 0xFF, 0x52, 0x00,
    0x0C, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x04, 0x04, 0x00, 0x01, 0xFF, 0x5C, 0x00, 0x04, 0x40,
    0x40, 0xFF, 0x90, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x01, 0xFF, 0x93, 0xDF,
    0x80, 0x38, 0x07, 0xA3, 0xB7, 0x23, 0xFD, 0x3F, 0x4B, 0xFF, 0xD9,
};

// Neither a TIFF nor a JPEG 2000 signature: every decoder refuses it.
const Bytes kNoPicture = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', 0, 0, 0};

bool DecodeBytes(PixImage &image, const Bytes &file, uint32_t dwType)
{
    return image.Decode(file.data(), file.size(), dwType);
}

bool HasGreyRows(const PixImage &image)
{
    if (image.GetWidth() != 3 || image.GetHeight() != 2)
        return false;
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            const RGBQUAD color = image.GetPixelColor(x, 1 - y);
            const uint8_t expected = kGreyRows[y][x];
            if (color.rgbRed != expected || color.rgbGreen != expected || color.rgbBlue != expected)
                return false;
        }
    }
    return true;
}

// Pictures of other formats leave both libraries out; the first picture of
// each format brings in its own library only, even when several threads
// decode their first pictures at once.
TEST(CodecLibraryLoadTest, EachLibraryArrivesWithTheFirstPictureOfItsFormat)
{
    PixImage other;
    EXPECT_FALSE(DecodeBytes(other, kNoPicture, PixType::Unknown));
    EXPECT_FALSE(DecodeBytes(other, kNoPicture, PixType::Tiff));
    EXPECT_FALSE(DecodeBytes(other, kNoPicture, PixType::Jp2));
    EXPECT_FALSE(IsLibraryInProcess(kTiffLibraryName));
    EXPECT_FALSE(IsLibraryInProcess(kOpenJpegLibraryName));

    constexpr int kThreads = 4;
    std::vector<char> tiffDecoded(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&tiffDecoded, i] {
            PixImage image;
            tiffDecoded[i] = DecodeBytes(image, kGreyTiff, PixType::Unknown) && HasGreyRows(image);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_TRUE(tiffDecoded[i]) << "thread " << i;
    EXPECT_TRUE(IsLibraryInProcess(kTiffLibraryName));
    EXPECT_FALSE(IsLibraryInProcess(kOpenJpegLibraryName));

    PixImage jp2;
    ASSERT_TRUE(DecodeBytes(jp2, kGreyJp2, PixType::Unknown)) << jp2.GetLastError();
    EXPECT_EQ(jp2.GetType(), PixType::Jp2);
    EXPECT_TRUE(HasGreyRows(jp2));
    EXPECT_TRUE(IsLibraryInProcess(kOpenJpegLibraryName));
}

// A machine without the libraries reads neither format: each decode fails
// as an unsupported picture, by the type asked for or by trying formats in
// turn, and the program runs on. In a child process, as the outcome of
// loading is kept for the process.
bool EveryDecodeFailsWithoutTheLibraries()
{
    TiffLibrary::UseLibraryName("libmj-no-such-tiff.so.6");
    OpenJpegLibrary::UseLibraryName("libmj-no-such-openjp2.so.7");
    struct Case {
        const Bytes *pFile;
        uint32_t dwType;
        const char *pszError;
    };
    const Case cases[] = {
        {&kGreyTiff, PixType::Tiff, "Error encountered while opening TIFF file"},
        {&kGreyJp2, PixType::Jp2, "error: cannot load image data"},
        {&kGreyTiff, PixType::Unknown, "Decode: Unknown or wrong format"},
        {&kGreyJp2, PixType::Unknown, "Decode: Unknown or wrong format"},
    };
    bool bFailed = true;
    for (const Case &row : cases) {
        PixImage image;
        bFailed = bFailed && !DecodeBytes(image, *row.pFile, row.dwType) && !image.IsValid() &&
                  image.GetLastError() == std::string(row.pszError) &&
                  image.GetLastErrorKind() == PixErrorKind::Unsupported;
    }
    return bFailed && TiffLibrary::Load() == nullptr && OpenJpegLibrary::Load() == nullptr;
}

TEST(CodecLibraryLoadTest, MissingLibrariesFailTheDecodeAsUnsupported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(EveryDecodeFailsWithoutTheLibraries() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
