/*
 * Tests how PixImage::Decode picks a decoder, reports failure and treats the image it is called
 * on, using tiny pictures built in memory. The builders at the top supply complete files for the
 * detection test, and some of them serve again as seeds for the mutation run at the end. Between
 * these, one test checks that a failed decode leaves the old pixels in place, and another that a
 * successful one replaces pixels and frames together. Fixed inputs and a fixed random seed make
 * each run repeat the last.
 */
#include <gtest/gtest.h>

#include <random>

#include "image/PixImage.h"
#include "image/PixMemFile.h"
#include "image/testing/GifFixtures.h"
#include "image/testing/ImageFixtures.h"
#include "image/testing/JpegFixtures.h"
#include "image/testing/Jp2Fixtures.h"
#include "image/testing/TiffFixtures.h"

namespace {

using fixtures::Bytes;

Bytes SmallBmp()
{
    // A row is 2 x 3 = 6 bytes of colour plus 2 zero bytes, as BMP rows fill up to a multiple of
    // 4.
    return fixtures::MakeBmp({.nWidth = 2, .nHeight = 2, .nBitCount = 24}, {},
                             {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
}

Bytes SmallPng()
{
    fixtures::PngSpec spec;
    spec.nWidth = 2;
    spec.nHeight = 1;
    spec.nColorType = PNG_COLOR_TYPE_RGB_ALPHA;
    spec.rows = {{1, 2, 3, 4, 5, 6, 7, 8}};
    return fixtures::MakePng(spec);
}

Bytes SmallGif()
{
    fixtures::GifFrame frame;
    frame.nWidth = 2;
    frame.nHeight = 1;
    frame.indices = {1, 0};
    return fixtures::MakeGif(2, 1, fixtures::MakeGifTable(2), {frame});
}

Bytes SmallTga()
{
    // The header takes 3 + 5 + 8 + 2 = 18 bytes, and 2 pixels of 3 bytes follow. It starts with no
    // signature that detection could match.
    fixtures::ByteWriter w;
    w.U8(0).U8(0).U8(2);            // no id, no colour map, true colour
    w.U16(0).U16(0).U8(0);          // colour map first index, length, entry size
    w.U16(0).U16(0).U16(2).U16(1);  // origin, width 2, height 1
    w.U8(24).U8(0);                 // 24 bits, bottom row first
    w.Raw({1, 2, 3, 4, 5, 6});
    return w.bytes;
}

Bytes SmallTiff()
{
    return fixtures::MakeTiff(fixtures::TiffPage{.nWidth = 2, .nHeight = 1, .data = {3, 4}});
}

Bytes SmallJpeg2000(OPJ_CODEC_FORMAT eCodec)
{
    return fixtures::MakeJpeg2000({.eCodec = eCodec, .nWidth = 2, .nHeight = 1, .eColorSpace = OPJ_CLRSPC_GRAY,
                                   .components = {{.samples = {5, 6}}}});
}

Bytes SmallIco()
{
    fixtures::ByteWriter w;
    w.U16(0).U16(1).U16(1);                                       // reserved, icon, one image
    // The image size is header, palette, pixel row and mask row: 40 + 1024 + 4 + 4 = 1072. It
    // starts at 22, behind the 6-byte file header and this 16-byte entry.
    w.U8(1).U8(1).U8(0).U8(0).U16(1).U16(8).U32(40 + 1024 + 4 + 4).U32(22);  // directory entry
    // An icon's height counts the colour rows and the mask rows together, so a picture 1 pixel
    // high says 2.
    fixtures::WriteInfoHeader(w, {.nWidth = 1, .nHeight = 2, .nBitCount = 8});
    for (int i = 0; i < 256; ++i)
        w.U8(i).U8(i).U8(i).U8(0);                                // grey palette
    // Little-endian, so the index comes first and the other 3 bytes pad the row to 4.
    w.U32(9);                                                     // one pixel, index 9
    w.U32(0);                                                     // mask row
    return w.bytes;
}

TEST(PixImageDecodeTest, TypeZeroDetectsEachFormatFromWhereTheFileStands)
{
    struct Case {
        const char *name;
        Bytes file;
        uint32_t dwType;
    } cases[] = {
        {"BMP", SmallBmp(), PixType::Bmp},
        {"JPEG", fixtures::MakeJpeg({.nWidth = 2, .nHeight = 2, .pixel = {10, 20, 30}}), PixType::Jpeg},
        {"ICO", SmallIco(), PixType::Ico},
        {"GIF", SmallGif(), PixType::Gif},
        {"PNG", SmallPng(), PixType::Png},
        {"TIFF", SmallTiff(), PixType::Tiff},
        {"TGA", SmallTga(), PixType::Tga},
        // Type 0, fixed header 0, 8 x 2: no signature, so only what every
        // decoder before it refuses reaches it.
        {"WBMP", {0x00, 0x00, 0x08, 0x02, 0xFF, 0x00}, PixType::Wbmp},
        {"JP2", SmallJpeg2000(OPJ_CODEC_JP2), PixType::Jp2},
        // Code streams have no entry of their own: the JPEG 2000 decoder
        // tells them apart from JP2 files.
        {"code stream", SmallJpeg2000(OPJ_CODEC_J2K), PixType::Jpc},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Three junk bytes first: detection must go back to where the file
        // stood, not to byte 0, after every decoder that failed.
        Bytes data = {0xEE, 0xEE, 0xEE};
        data.insert(data.end(), c.file.begin(), c.file.end());
        PixMemFile file(data.data(), static_cast<uint32_t>(data.size()));
        file.Seek(3, PixFile::SeekSet);
        PixImage image;
        ASSERT_TRUE(image.Decode(&file, PixType::Unknown)) << image.GetLastError();
        EXPECT_EQ(image.GetType(), c.dwType);
        // Decoders that refused the file on the way may have set a text; success must not leave it
        // behind.
        EXPECT_EQ(image.GetLastError(), std::string());
    }
}

TEST(PixImageDecodeTest, FailuresKeepTheTargetAndNameTheCause)
{
    const Bytes zeros(100, 0);
    const Bytes empty;
    // A signature, a 1 x 1 screen and no colour table: the 13 bytes stop before any frame or
    // trailer.
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    const Bytes png = SmallPng();
    struct Case {
        const char *name;
        // A reference, so the arrays above must outlive the table; gif and png serve two rows
        // each.
        const Bytes &file;
        uint32_t dwType;
        const char *szError;
        PixErrorKind eKind;
    } cases[] = {
        {"100 zero bytes, detect", zeros, PixType::Unknown, "Decode: Unknown or wrong format",
         PixErrorKind::Unsupported},
        // Not "BM": read as a bare DIB, whose 40-byte header is cut short.
        {"GIF as BMP", gif, PixType::Bmp, "Error reading BMP info", PixErrorKind::Truncated},
        {"empty as BMP", empty, PixType::Bmp, "Not a BMP", PixErrorKind::Truncated},
        {"id 8", png, 8, "Decode: Unknown or wrong format", PixErrorKind::Unsupported},
        {"id 17", png, 17, "Decode: Unknown or wrong format", PixErrorKind::Unsupported},
        {"GIF without a frame: no text", gif, PixType::Gif, "", PixErrorKind::Truncated},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The width of 3 and the index 5 in the last pixel mark the old picture. Both are checked
        // after the failure to show that it was neither resized nor overwritten.
        PixImage image(3, 1, 8, PixType::Bmp);
        image.SetPixelIndex(2, 0, 5);
        // The file gets a writable copy, so comparing it with the original afterwards shows
        // whether a decoder wrote into its input.
        Bytes copy = c.file;
        PixMemFile file(copy.data(), static_cast<uint32_t>(copy.size()));
        EXPECT_FALSE(image.Decode(&file, c.dwType));
        EXPECT_STREQ(image.GetLastError(), c.szError);
        EXPECT_EQ(image.GetLastErrorKind(), c.eKind);
        EXPECT_EQ(image.GetWidth(), 3u);
        EXPECT_EQ(image.GetPixelIndex(2, 0), 5);
        EXPECT_EQ(copy, c.file);
        if (c.dwType == 8) {
            EXPECT_EQ(file.Tell(), 0);  // an unlisted id reads nothing
        }
    }
    PixImage image;
    EXPECT_FALSE(image.Decode(static_cast<PixFile *>(nullptr), PixType::Bmp));
    EXPECT_STREQ(image.GetLastError(), "null file handler");
    // A null file has the same kind as the empty BMP above; only the text tells the two apart.
    EXPECT_EQ(image.GetLastErrorKind(), PixErrorKind::Truncated);
}

TEST(PixImageDecodeTest, SuccessReplacesPixelsAndFrames)
{
    PixImage image(5, 5, 8, 0);
    image.AppendFrame(new PixImage(1, 1, 8, 0));
    const Bytes png = SmallPng();
    // A fresh image decoded from the same bytes gives the expected pixels, free of anything left
    // from an earlier picture.
    PixImage decoded(png.data(), png.size(), PixType::Png);
    ASSERT_TRUE(image.Decode(png.data(), png.size(), PixType::Png));
    EXPECT_EQ(image.GetWidth(), 2u);
    EXPECT_EQ(image.GetFrame(0), nullptr);
    EXPECT_EQ(fixtures::PixelsOf(image), fixtures::PixelsOf(decoded));
}

// Truncations and byte flips over every fixture: a decode may fail or
// succeed, but must stay inside its buffers (the sanitizers watch).
TEST(PixImageDecodeTest, MutatedFilesNeverCrash)
{
    // The RLE4 data has one of each code, so a changed byte can hit any of them: encoded run (05
    // 12), absolute run (00 03), delta (00 02), end of line (00 00) and end of bitmap (00 01).
    // Both RLE seeds also use indices beyond their two colours.
    std::vector<Bytes> seeds = {SmallBmp(), SmallIco(), SmallPng(),
                                fixtures::MakeBmp({.nWidth = 5, .nHeight = 3, .nBitCount = 4,
                                                   .nCompression = BI_RLE4, .nClrUsed = 2},
                                                  fixtures::MakeColorTable({0, 0xFFFFFF}),
                                                  {0x05, 0x12, 0x00, 0x03, 0x31, 0x20, 0x00, 0x02, 0x03, 0x01,
                                                   0x00, 0x00, 0x00, 0x01}),
                                fixtures::MakeBmp({.nWidth = 3, .nHeight = 2, .nBitCount = 8,
                                                   .nCompression = BI_RLE8, .nClrUsed = 2},
                                                  fixtures::MakeColorTable({0, 0xFFFFFF}),
                                                  {0x03, 0x07, 0x00, 0x03, 1, 2, 3, 0, 0x00, 0x01})};
    // The standard fixes this generator's sequence for a given seed, so a failing round comes back
    // on the next run.
    std::mt19937 random(20240601);
    for (size_t nSeed = 0; nSeed < seeds.size(); ++nSeed) {
        const Bytes &seed = seeds[nSeed];
        for (int nRound = 0; nRound < 300; ++nRound) {
            Bytes data = seed;
            if (nRound % 3 == 0) {
                // The + 1 lets the length run from 0 to the full size, so the empty file and the
                // uncut one both occur.
                data.resize(random() % (data.size() + 1));
            } else {
                // Changes 1 to 4 bytes: round 7 gives 1 + 7 % 4 = 4. The same place may be drawn
                // twice.
                for (int i = 0; i < 1 + nRound % 4; ++i)
                    data[random() % data.size()] = static_cast<uint8_t>(random());
            }
            // A damaged signature can keep detection from reaching a decoder; naming the type
            // sends the same bytes there anyway.
            for (uint32_t dwType : {PixType::Unknown, PixType::Bmp, PixType::Ico, PixType::Png}) {
                PixImage image;
                if (image.Decode(data.data(), data.size(), dwType)) {
                    ASSERT_TRUE(image.IsValid());
                    // The colour is dropped: the call only makes the sanitizers watch a read from
                    // the finished image, and a valid picture has a pixel at (0, 0).
                    image.GetPixelColor(0, 0);
                }
            }
        }
    }
}

}  // namespace
