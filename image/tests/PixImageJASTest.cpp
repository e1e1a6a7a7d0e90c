/*
 * Tests the JPEG 2000 path of PixImage on pictures built by fixtures, so the expected pixels
 * follow directly from the samples in a spec. A Jp2Spec becomes file bytes, DecodeJpeg2000 picks
 * the frame and decodes, and the pixels are compared as rows, top row first. Hand-written code
 * streams from J2kStreamWriter and patched bytes then probe the header checks, where the error
 * text, the error kind and the peak of allocated memory show whether a stream was turned away
 * before OpenJPEG worked on it. The last tests cover a file that starts at an offset and randomly
 * damaged input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "image/PixImageJAS.h"
#include "image/PixJ2kHeader.h"
#include "image/PixMemFile.h"
#include "image/testing/AllocationMeter.h"
#include "image/testing/J2kStreamWriter.h"
#include "image/testing/Jp2Fixtures.h"
#include "image/testing/TiffFixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::Jp2Component;
using fixtures::Jp2Spec;
using fixtures::Rows;
using fixtures::TopRowsOf;

// Decode takes no frame argument, so the frame has to be set on the image first. Setting it on
// each call, 0 by default, also keeps a reused image from decoding with the frame of an earlier
// call.
bool DecodeJpeg2000(PixImage &image, const Bytes &file, uint32_t dwType, int32_t nFrame = 0)
{
    image.SetFrame(nFrame);
    return image.Decode(file.data(), file.size(), dwType);
}

// The n-th samples of the three components together make pixel n: index 5 holds 128, 128, 128 and
// so comes out as 0x808080.
Jp2Spec RgbSpec()
{
    // 3 x 2, rows top first: red, green, blue / white, black, grey.
    return {.nWidth = 3, .nHeight = 2, .bColorTransform = true,
            .components = {{.samples = {255, 0, 0, 255, 0, 128}},
                           {.samples = {0, 255, 0, 255, 0, 128}},
                           {.samples = {0, 0, 255, 255, 0, 128}}}};
}

// Component c holds 10c + 1 and 10c + 2, so a decoded row tells which component it came from: 21,
// 22 can only be component 2.
Jp2Spec FourComponentSpec()
{
    Jp2Spec spec{.nWidth = 2, .nHeight = 1, .eColorSpace = OPJ_CLRSPC_UNSPECIFIED};
    for (int32_t c = 0; c < 4; ++c)
        spec.components.push_back({.samples = {10 * c + 1, 10 * c + 2}});
    return spec;
}

TEST(PixImageJASTest, ThreeEqualComponentsGiveColourTopRowFirst)
{
    const Bytes file = fixtures::MakeJpeg2000(RgbSpec());
    // An empty result would mean that the fixture failed to encode, which is told apart here from
    // a decoder failure.
    ASSERT_FALSE(file.empty());
    PixImage image;
    ASSERT_TRUE(DecodeJpeg2000(image, file, PixType::Jp2)) << image.GetLastError();
    EXPECT_EQ(image.GetType(), PixType::Jp2);
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(TopRowsOf(image), (Rows{{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x808080}}));

    // sYCC samples are turned into RGB: mid grey, then Y 76 Cb 85 Cr 255
    // (pure red, cut to the range).
    Jp2Spec ycc{.nWidth = 2, .nHeight = 1, .eColorSpace = OPJ_CLRSPC_SYCC,
                .components = {{.samples = {128, 76}}, {.samples = {128, 85}}, {.samples = {128, 255}}}};
    ASSERT_TRUE(DecodeJpeg2000(image, fixtures::MakeJpeg2000(ycc), PixType::Jp2)) << image.GetLastError();
    // With 128 taken off the chroma, red is 76 + 1.402 x 127, about 254 or 0xFE. Green comes to
    // about 0 and blue falls just below 0, so it is cut to 0.
    EXPECT_EQ(TopRowsOf(image), (Rows{{0x808080, 0xFE0000}}));
}

TEST(PixImageJASTest, GreyComponentsByFrame)
{
    // A bare code stream of 12-bit grey: the top 8 bits of each sample,
    // and the type read from the data, whatever was asked.
    Jp2Spec grey{.eCodec = OPJ_CODEC_J2K, .nWidth = 4, .nHeight = 2, .eColorSpace = OPJ_CLRSPC_GRAY,
                 .components = {{.nPrecision = 12, .samples = {0, 15, 16, 4095, 0x800, 0x7FF, 0x123, 0xABC}}}};
    PixImage image;
    ASSERT_TRUE(DecodeJpeg2000(image, fixtures::MakeJpeg2000(grey), PixType::Jp2)) << image.GetLastError();
    // The caller asked for Jp2, but the bytes are a bare code stream, so the type must come back
    // as Jpc.
    EXPECT_EQ(image.GetType(), PixType::Jpc);
    EXPECT_EQ(image.GetBpp(), 8);
    EXPECT_TRUE(image.IsGrayScale());
    // The low 4 bits are dropped without rounding: 15 >> 4 is 0, 16 >> 4 is 1, and 0x7FF gives
    // 0x7F where rounding would give 0x80.
    EXPECT_EQ(TopRowsOf(image), (Rows{{0, 0, 1, 255}, {0x80, 0x7F, 0x12, 0xAB}}));
    EXPECT_EQ(image.GetNumFrames(), 1);

    const Bytes four = fixtures::MakeJpeg2000(FourComponentSpec());
    ASSERT_TRUE(DecodeJpeg2000(image, four, PixType::Jp2, 2)) << image.GetLastError();
    EXPECT_EQ(TopRowsOf(image), (Rows{{21, 22}}));
    // The frame count is the number of components in the file, not the number decoded: one
    // component was read here, yet the count is 4.
    EXPECT_EQ(image.GetNumFrames(), 4);
    // Valid frames are 0 to 3 for this file, so these are the nearest values outside the range on
    // both sides.
    for (int32_t nFrame : {4, -1}) {
        SCOPED_TRACE(nFrame);
        // A fresh image per frame, so that the error text and kind cannot be left over from an
        // earlier decode.
        PixImage target;
        EXPECT_FALSE(DecodeJpeg2000(target, four, PixType::Jp2, nFrame));
        EXPECT_STREQ(target.GetLastError(), "wrong frame!");
        EXPECT_EQ(target.GetLastErrorKind(), PixErrorKind::Unsupported);
    }
}

TEST(PixImageJASTest, SubsampledComponentIsReadAtItsOwnSize)
{
    // 4:2:0: the chroma planes are 3 x 2 under a 5 x 3 picture, so the
    // components differ and the one the frame names comes out as grey.
    Jp2Spec spec{.nWidth = 5, .nHeight = 3, .eColorSpace = OPJ_CLRSPC_UNSPECIFIED};
    // The first component covers the full picture, 5 x 3 = 15 samples.
    spec.components.push_back({.samples = std::vector<int32_t>(15, 200)});
    // A step of 2 rounds up: 5 / 2 gives 3 columns and 3 / 2 gives 2 rows, hence six samples.
    spec.components.push_back({.nStep = 2, .samples = {1, 2, 3, 4, 5, 6}});
    spec.components.push_back({.nStep = 2, .samples = {7, 8, 9, 10, 11, 12}});
    const Bytes file = fixtures::MakeJpeg2000(spec);
    PixImage image;
    // Three components would give colour if their sizes matched, as in the RGB test. Here frame 1
    // selects the second component, which keeps its 3 x 2 size and is not stretched to 5 x 3.
    ASSERT_TRUE(DecodeJpeg2000(image, file, PixType::Jp2, 1)) << image.GetLastError();
    EXPECT_EQ(TopRowsOf(image), (Rows{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(image.GetNumFrames(), 3);
    ASSERT_TRUE(DecodeJpeg2000(image, file, PixType::Jp2, 0)) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 5u);
    EXPECT_EQ(image.GetHeight(), 3u);
}

TEST(PixImageJASTest, SignedSamplesWrapToAByte)
{
    // A signed sample keeps its bit pattern and is not shifted by 128: -1 is 0xFF or 255, -128 is
    // 0x80 or 128, and 127 stays as it is.
    Jp2Spec spec{.eCodec = OPJ_CODEC_J2K, .nWidth = 3, .nHeight = 1, .eColorSpace = OPJ_CLRSPC_GRAY,
                 .components = {{.bSigned = true, .samples = {-1, -128, 127}}}};
    PixImage image;
    ASSERT_TRUE(DecodeJpeg2000(image, fixtures::MakeJpeg2000(spec), PixType::Jpc)) << image.GetLastError();
    EXPECT_EQ(TopRowsOf(image), (Rows{{255, 128, 127}}));
}

TEST(PixImageJASTest, FailuresNameTheirCause)
{
    // The fixed seed gives the same noise on each run.
    std::mt19937 random(7);
    Bytes noise(300);
    for (uint8_t &b : noise)
        b = static_cast<uint8_t>(random());
    // A code stream starts with 0xFF and a JP2 file with 0x00, so this first byte keeps the noise
    // from being taken for either by chance.
    noise[0] = 0x12;

    // A code stream whose picture and tile claim 65536 x 65536: refused
    // from the header, past the pixel budget, before OpenJPEG allocates the
    // samples.
    Bytes huge = fixtures::MakeJpeg2000({.eCodec = OPJ_CODEC_J2K, .nWidth = 4, .nHeight = 4,
                                         .eColorSpace = OPJ_CLRSPC_GRAY,
                                         .components = {{.samples = std::vector<int32_t>(16, 9)}}});
    // The patches below write up to index 28 + 3 = 31, so the stream must reach at least that far.
    ASSERT_GT(huge.size(), 32u);
    for (size_t nField : {8, 12, 24, 28}) {  // Xsiz, Ysiz, XTsiz, YTsiz of SIZ
        // The fields are big-endian: 00 01 00 00 is 65536. The offsets count from the start of a
        // bare code stream, so they would not fit a file wrapped in JP2 boxes. Picture and tile
        // are patched alike, which leaves a single tile.
        huge[nField] = 0;
        huge[nField + 1] = 1;
        huge[nField + 2] = 0;
        huge[nField + 3] = 0;
    }
    // Five grey components patched to 512 x 512: within the pixel budget,
    // but a picture has at most four.
    Jp2Spec fiveSpec{.eCodec = OPJ_CODEC_J2K, .nWidth = 2, .nHeight = 1, .eColorSpace = OPJ_CLRSPC_GRAY};
    // The picture is encoded tiny and enlarged by the patch below, so that the component count,
    // not the pixel count, is what gets it refused.
    for (int32_t i = 0; i < 5; ++i)
        fiveSpec.components.push_back({.samples = {i, i}});
    Bytes fiveLarge = fixtures::MakeJpeg2000(fiveSpec);
    ASSERT_GT(fiveLarge.size(), 32u);
    for (size_t nField : {8, 12, 24, 28}) {  // Xsiz, Ysiz, XTsiz, YTsiz of SIZ: 512 x 512
        fiveLarge[nField] = 0;
        fiveLarge[nField + 1] = 0;
        // 00 00 02 00 is 512 in big-endian order.
        fiveLarge[nField + 2] = 0x02;
        fiveLarge[nField + 3] = 0;
    }
    Bytes cut = fixtures::MakeJpeg2000(RgbSpec());
    // Thirty bytes keep the 12-byte JP2 signature box, so the format is still recognised, but the
    // picture header is gone. That is why Corrupt is expected rather than an unknown format.
    cut.resize(30);

    struct Case {
        const char *name;
        Bytes file;
        const char *szError;
        PixErrorKind eKind;
    } cases[] = {
        {"random bytes", noise, "error: unknowm format", PixErrorKind::Unsupported},
        {"empty", {}, "error: unknowm format", PixErrorKind::Unsupported},
        {"header cut short", cut, "error: cannot load image data", PixErrorKind::Corrupt},
        {"too large", huge, "picture larger than the pixel budget", PixErrorKind::TooLarge},
            {"five components", fiveLarge, "error: too many components", PixErrorKind::Unsupported},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The target already holds a 2 x 2 BMP picture, so the type check below can show that a
        // failed decode leaves the old type in place.
        PixImage image(2, 2, 8, PixType::Bmp);
        EXPECT_FALSE(DecodeJpeg2000(image, c.file, PixType::Jp2));
        EXPECT_STREQ(image.GetLastError(), c.szError);
        EXPECT_EQ(image.GetLastErrorKind(), c.eKind);
        EXPECT_EQ(image.GetType(), PixType::Bmp);
    }
}

// Headers of a few hundred bytes that would have OpenJPEG set up seconds
// and hundreds of megabytes of coding state: each is refused from its
// markers with its own text, before OpenJPEG allocates anything, in a bare
// code stream and in a JP2 file alike; one step inside each bound is
// handed on to OpenJPEG.
TEST(PixImageJASTest, HeadersAskingMoreThanAPictureHoldsAreRefusedBeforeOpenJpeg)
{
    using fixtures::J2kStreamSpec;
    using fixtures::J2kStreamWriter;
    // 512 x 512 of one 8-bit component in one tile: the most pixels a
    // JPEG 2000 picture may have, within its samples' bytes.
    const J2kStreamSpec square{.nWidth = 512, .nHeight = 512, .nTileWidth = 512, .nTileHeight = 512};
    // Works on a copy of the 512 x 512 base, so a row states just what differs from it and no
    // change leaks into the next row.
    auto with = [&square](auto change) {
        J2kStreamSpec spec = square;
        change(spec);
        return spec;
    };
    // Many rows come in pairs, one just inside a bound and one just past it. For the bytes of the
    // samples, 320 KiB is 327680: 512 x 320 x 2 meets it exactly, 512 x 213 x 3 = 327168 fits, and
    // 512 x 214 x 3 = 328704 does not.
    const struct {
        const char *name;
        // Tiles of 64 x 64 divide the base picture into 8 x 8 = 64 tiles, so 64 parts per tile
        // make up the 4096 tile parts that are still accepted.
        J2kStreamSpec spec;
        const char *szError;  // null: past the checks
        // Compared for refused rows alone; the None beside a null text is not checked.
        PixErrorKind eKind;
    } rows[] = {
        {"2048 x 1024, the layer's budget", with([](J2kStreamSpec &s) { s.nWidth = 2048, s.nHeight = 1024; }),
         "error: picture too large to decode in time", PixErrorKind::TooLarge},
        {"513 x 512", with([](J2kStreamSpec &s) { s.nWidth = 513; }), "error: picture too large to decode in time",
         PixErrorKind::TooLarge},
        {"5 components", with([](J2kStreamSpec &s) { s.nComponents = 5; }), "error: too many components",
         PixErrorKind::Unsupported},
        {"256 subsampled components", with([](J2kStreamSpec &s) { s.nComponents = 256, s.nSubsampling = 255; }),
         "error: too many components", PixErrorKind::Unsupported},
        {"4 components subsampled by 2", with([](J2kStreamSpec &s) { s.nComponents = 4, s.nSubsampling = 2; }), nullptr,
         PixErrorKind::None},
        // The samples' bytes: 320 KiB at most.
        {"512 x 320, one 16-bit component", with([](J2kStreamSpec &s) { s.nHeight = 320, s.nPrecision = 16; }),
         nullptr, PixErrorKind::None},
        {"512 x 321, one 16-bit component", with([](J2kStreamSpec &s) { s.nHeight = 321, s.nPrecision = 16; }),
         "error: picture too large to decode in time", PixErrorKind::TooLarge},
        {"512 x 512, one 17-bit component", with([](J2kStreamSpec &s) { s.nPrecision = 17; }),
         "error: picture too large to decode in time", PixErrorKind::TooLarge},
        {"512 x 512, four 16-bit components", with([](J2kStreamSpec &s) { s.nComponents = 4, s.nPrecision = 16; }),
         "error: picture too large to decode in time", PixErrorKind::TooLarge},
        {"512 x 512, four 16-bit components subsampled by 4",
         with([](J2kStreamSpec &s) { s.nComponents = 4, s.nPrecision = 16, s.nSubsampling = 4; }), nullptr,
         PixErrorKind::None},
        {"512 x 213, three 8-bit components", with([](J2kStreamSpec &s) { s.nHeight = 213, s.nComponents = 3; }),
         nullptr, PixErrorKind::None},
        {"512 x 214, three 8-bit components", with([](J2kStreamSpec &s) { s.nHeight = 214, s.nComponents = 3; }),
         "error: picture too large to decode in time", PixErrorKind::TooLarge},
        {"1024 tiles of 16 x 16 and 3 components",
         with([](J2kStreamSpec &s) {
             // 512 / 16 gives 32 x 32 = 1024 tiles, times 3 components makes 3072. Subsampling by
             // 2 keeps the samples at 3 x 256 x 256 bytes, 192 KiB, so the byte bound does not
             // refuse the stream first. Four levels still fit a 16-row tile, as 2^4 is 16.
             s.nTileWidth = s.nTileHeight = 16, s.nLevels = 4, s.nComponents = 3, s.nSubsampling = 2;
         }),
         "error: too many tiles for its components", PixErrorKind::TooLarge},
        {"1024 tiles of 16 x 16 and 2 components",
         with([](J2kStreamSpec &s) {
             // Two components make 2048 tile components, which is still accepted.
             s.nTileWidth = s.nTileHeight = 16, s.nLevels = 4, s.nComponents = 2, s.nSubsampling = 2;
         }),
         nullptr, PixErrorKind::None},
        {"32 levels and 4 x 4 code blocks", with([](J2kStreamSpec &s) { s.nLevels = 32, s.nCodeBlockExponent = 2; }),
         "error: more resolution levels than the tile size allows", PixErrorKind::Corrupt},
        {"10 levels of a 512-row tile", with([](J2kStreamSpec &s) { s.nLevels = 10; }),
         "error: more resolution levels than the tile size allows", PixErrorKind::Corrupt},
        {"9 levels of a 512-row tile", with([](J2kStreamSpec &s) { s.nLevels = 9; }), nullptr, PixErrorKind::None},
        {"8 x 8 code blocks", with([](J2kStreamSpec &s) { s.nCodeBlockExponent = 3; }),
         "error: code blocks or precincts too small", PixErrorKind::Unsupported},
        {"16 x 16 precincts", with([](J2kStreamSpec &s) { s.nPrecinctExponent = 4; }),
         "error: code blocks or precincts too small", PixErrorKind::Unsupported},
        {"16 x 16 code blocks in 32 x 32 precincts",
         with([](J2kStreamSpec &s) { s.nCodeBlockExponent = 4, s.nPrecinctExponent = 5; }), nullptr,
         PixErrorKind::None},
        {"4097 tile parts",
         with([](J2kStreamSpec &s) { s.nTileWidth = s.nTileHeight = 64, s.nTileParts = 4097, s.nPartsPerTile = 65; }),
         "error: too many tile parts", PixErrorKind::TooLarge},
        {"4096 tile parts",
         with([](J2kStreamSpec &s) { s.nTileWidth = s.nTileHeight = 64, s.nTileParts = 4096, s.nPartsPerTile = 64; }),
         nullptr, PixErrorKind::None},
        // Layers times precincts: 6 precincts a tile's component here.
        {"65535 layers", with([](J2kStreamSpec &s) { s.nLayers = 65535; }),
         "error: too many quality layers for its precincts", PixErrorKind::TooLarge},
        {"43 layers of 64 tiles of 4 components",
         with([](J2kStreamSpec &s) {
             // 43 layers x 64 tiles x 4 components x 6 precincts is 66048, which is refused.
             s.nTileWidth = s.nTileHeight = 64, s.nComponents = 4, s.nSubsampling = 2, s.nLayers = 43;
         }),
         "error: too many quality layers for its precincts", PixErrorKind::TooLarge},
        {"42 layers of 64 tiles of 4 components",
         with([](J2kStreamSpec &s) {
             // The same product with 42 layers is 64512 and passes. The next rows reach the bound
             // through precincts: 32 x 32 ones over a 512 x 512 component number 256 + 64 + 16 + 4
             // + 1 + 1 = 342 across six resolutions, and 342 x 191 = 65322 passes while 342 x 192
             // = 65664 does not.
             s.nTileWidth = s.nTileHeight = 64, s.nComponents = 4, s.nSubsampling = 2, s.nLayers = 42;
         }),
         nullptr,
         PixErrorKind::None},
        {"342 precincts of 16 x 16 code blocks and 191 layers",
         with([](J2kStreamSpec &s) { s.nCodeBlockExponent = 4, s.nPrecinctExponent = 5, s.nLayers = 191; }), nullptr,
         PixErrorKind::None},
        {"342 precincts of 16 x 16 code blocks and 192 layers",
         with([](J2kStreamSpec &s) { s.nCodeBlockExponent = 4, s.nPrecinctExponent = 5, s.nLayers = 192; }),
         "error: too many quality layers for its precincts", PixErrorKind::TooLarge},
        {"65535 layers in a tile part's coding style", with([](J2kStreamSpec &s) { s.nTilePartLayers = 65535; }),
         "error: too many quality layers for its precincts", PixErrorKind::TooLarge},
    };
    for (const auto &row : rows) {
        const Bytes stream = J2kStreamWriter::Write(row.spec);
        for (const Bytes &file : {stream, J2kStreamWriter::WrapInJp2(stream)}) {
            // Wrapping adds boxes around the stream, so equal sizes mark the bare variant.
            SCOPED_TRACE(std::string(row.name) + (file.size() == stream.size() ? " (code stream)" : " (JP2)"));
            PixImage image;
            fixtures::AllocationMeter meter;
            const bool bDecoded = image.Decode(file.data(), file.size(), PixType::Jp2);
            if (row.szError == nullptr) {
                // Getting past the header checks does not promise a picture. If OpenJPEG then
                // fails, the text must be the general one and not that of a header check.
                if (!bDecoded) {
                    EXPECT_STREQ(image.GetLastError(), "error: cannot load image data");
                }
                // Skips the memory bound, which makes sense only for streams that OpenJPEG does
                // not get to see.
                continue;
            }
            EXPECT_FALSE(bDecoded);
            EXPECT_STREQ(image.GetLastError(), row.szError);
            EXPECT_EQ(image.GetLastErrorKind(), row.eKind);
            // Where the meter cannot measure, the row still checks the refusal, its text and its
            // kind.
            if (meter.IsAvailable()) {
                EXPECT_LE(meter.GetPeakBytes(), 64u * 1024);
            }
        }
    }
}

// What the header reader cannot see past refuses the stream before OpenJPEG
// reads it: a marker segment OpenJPEG would search through, a tile part
// whose header does not read, something other than a tile part after one;
// and a JP2 palette of more columns than a picture has components, each of
// which OpenJPEG would make a component of the picture's size.
TEST(PixImageJASTest, WhatTheHeaderReaderCannotReadIsRefused)
{
    using fixtures::J2kStreamSpec;
    using fixtures::J2kStreamWriter;
    // Two tile parts are needed so that there is a second marker to damage behind the first part.
    const J2kStreamSpec spec{.nWidth = 512, .nHeight = 512, .nTileWidth = 512, .nTileHeight = 512, .nTileParts = 2,
                             .nPartsPerTile = 3};
    const Bytes stream = J2kStreamWriter::Write(spec);
    // Returns the offset of the marker at or after nFrom, or stream.size() when it is not found,
    // since std::search then returns the end.
    const auto find = [&stream](std::initializer_list<uint8_t> marker, size_t nFrom = 0) {
        return static_cast<size_t>(std::search(stream.begin() + static_cast<ptrdiff_t>(nFrom), stream.end(),
                                               marker.begin(), marker.end()) - stream.begin());
    };
    const size_t nFirstPart = find({0xFF, 0x90});
    // Starting 2 bytes on steps over the marker just found; otherwise the search would return the
    // first part again.
    const size_t nSecondPart = find({0xFF, 0x90}, nFirstPart + 2);
    // Without a second tile part the offset would equal the size, and the patch at nSecondPart + 1
    // would write past the end.
    ASSERT_LT(nSecondPart, stream.size());
    Bytes unknownMarker = stream;  // the quantization marker turned into one OpenJPEG does not know
    const size_t nQuantization = find({0xFF, 0x5C});
    // Changes the low byte of the marker alone, so the segment keeps its length and body and the
    // stream differs in nothing else.
    unknownMarker[nQuantization + 1] = 0x6F;
    Bytes damagedPart = stream;  // Lsot other than 10
    // Lsot follows the two marker bytes as a big-endian pair, so offset 3 is its low byte and 10
    // becomes 11.
    damagedPart[nFirstPart + 3] = 11;
    Bytes strayAfterPart = stream;  // no tile part where the first one ends
    // 0xFF64 marks a comment, which is allowed inside a header but not where the next tile part
    // has to start.
    strayAfterPart[nSecondPart + 1] = 0x64;
    const struct {
        const char *name;
        Bytes file;
        const char *szError;  // null: past the checks
    } rows[] = {
        {"the stream as written", stream, nullptr},
        {"a marker OpenJPEG does not know", unknownMarker, "error: cannot load image data"},
        {"a tile part whose header does not read", damagedPart, "error: cannot load image data"},
        {"a marker where a tile part should be", strayAfterPart, "error: cannot load image data"},
        {"a palette of 255 columns", J2kStreamWriter::WrapInJp2(stream, 255), "error: too many components"},
        {"a palette of 5 columns", J2kStreamWriter::WrapInJp2(stream, 5), "error: too many components"},
        {"a palette of 4 columns", J2kStreamWriter::WrapInJp2(stream, 4), nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image;
        fixtures::AllocationMeter meter;
        const bool bDecoded = image.Decode(row.file.data(), row.file.size(), PixType::Jp2);
        if (row.szError == nullptr) {
            if (!bDecoded) {
                EXPECT_STREQ(image.GetLastError(), "error: cannot load image data");
            }
            // A palette of 4 columns is the widest accepted, so even an expanded palette must not
            // report more frames than kMaxComponents.
            EXPECT_LE(image.GetNumFrames(), static_cast<int32_t>(PixJ2kHeader::kMaxComponents));
            continue;
        }
        EXPECT_FALSE(bDecoded);
        EXPECT_STREQ(image.GetLastError(), row.szError);
        // Refused from the header: OpenJPEG's stream buffer alone is 64 KiB.
        if (meter.IsAvailable()) {
            EXPECT_LE(meter.GetPeakBytes(), 64u * 1024);
        }
    }
}

TEST(PixImageJASTest, ReadsFromWhereTheFileStands)
{
    Bytes data = {0xAA, 0xBB};
    const Bytes file = fixtures::MakeJpeg2000(RgbSpec());
    data.insert(data.end(), file.begin(), file.end());
    PixMemFile memory(data.data(), static_cast<uint32_t>(data.size()));
    // Decoding has to begin at the current position: from offset 0 it would meet 0xAA 0xBB, which
    // starts no known format.
    memory.Seek(2, PixFile::SeekSet);
    PixImage image;
    ASSERT_TRUE(image.Decode(&memory, PixType::Jp2)) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 3u);
}

TEST(PixImageJASTest, MutatedFilesNeverCrash)
{
    // The seeds cover a colour JP2 file, one with four separate components and, added below, a
    // bare 12-bit code stream.
    std::vector<Bytes> seeds = {fixtures::MakeJpeg2000(RgbSpec()), fixtures::MakeJpeg2000(FourComponentSpec())};
    Jp2Spec grey{.eCodec = OPJ_CODEC_J2K, .nWidth = 4, .nHeight = 2, .eColorSpace = OPJ_CLRSPC_GRAY,
                 .components = {{.nPrecision = 12, .samples = {0, 15, 16, 4095, 0x800, 0x7FF, 0x123, 0xABC}}}};
    seeds.push_back(fixtures::MakeJpeg2000(grey));
    // A fixed seed makes a failing round repeatable.
    std::mt19937 random(20240616);
    for (const Bytes &seed : seeds) {
        // The byte changes below take a remainder by the size, which must not be 0.
        ASSERT_FALSE(seed.empty());
        for (int nRound = 0; nRound < 200; ++nRound) {
            Bytes data = seed;
            // One round in four cuts the file instead of changing bytes. The + 1 lets the new
            // length run from 0, an empty file, to the full size.
            if (nRound % 4 == 0) {
                data.resize(random() % (data.size() + 1));
            } else {
                // Overwrites one to three bytes: round 5 gives 1 + 5 % 3 = 3. Positions may
                // repeat, and a byte may get its old value back.
                for (int i = 0; i < 1 + nRound % 3; ++i)
                    data[random() % data.size()] = static_cast<uint8_t>(random());
            }
            PixImage image;
            image.SetFrame(nRound % 4);
            // Frames 0 to 3 and both types take turns. A refused file is a fine outcome; just a
            // decode that reports success must leave a valid image.
            if (DecodeJpeg2000(image, data, nRound % 2 == 0 ? PixType::Jp2 : PixType::Jpc, nRound % 4)) {
                ASSERT_TRUE(image.IsValid());
                fixtures::PixelsOf(image);
            }
        }
    }
}

}  // namespace
