#include <gtest/gtest.h>

#include <random>

#include "image/PixImage.h"
#include "image/PixMemFile.h"
#include "image/testing/GifFixtures.h"

namespace {

using namespace fixtures;

std::vector<uint8_t> Pattern(uint32_t nWidth, uint32_t nHeight, uint32_t nColors)
{
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < nHeight; ++y)
        for (uint32_t x = 0; x < nWidth; ++x)
            out.push_back(static_cast<uint8_t>((x * 3 + y * 5) % nColors));
    return out;
}

GifFrame FullFrame(uint16_t nWidth, uint16_t nHeight, std::vector<uint8_t> indices)
{
    GifFrame f;
    f.nWidth = nWidth;
    f.nHeight = nHeight;
    f.indices = std::move(indices);
    return f;
}

bool DecodeGif(PixImage &image, const Bytes &file, int32_t nFrame = 0, bool bAll = false)
{
    image.SetFrame(nFrame);
    image.SetRetrieveAllFrames(bAll);
    return image.Decode(file.data(), file.size(), PixType::Gif);
}

TEST(PixImageGIFTest, TableSizeSetsTheDepthAndEveryIndexSurvives)
{
    struct Row {
        const char *name;
        uint32_t nEntries;
        uint16_t nExpectedBpp;
    } rows[] = {
        {"2 entries", 2, 1},
        {"4 entries", 4, 4},
        {"16 entries", 16, 4},
        {"256 entries", 256, 8},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        GifFrame f = FullFrame(13, 7, Pattern(13, 7, row.nEntries));
        f.bControl = true;
        f.nDelay = 25;
        Bytes file = MakeGif(13, 7, MakeGifTable(row.nEntries), {f});
        PixImage image;
        ASSERT_TRUE(DecodeGif(image, file)) << image.GetLastError();
        EXPECT_EQ(image.GetType(), PixType::Gif);
        EXPECT_EQ(image.GetBpp(), row.nExpectedBpp);
        EXPECT_EQ(image.GetNumFrames(), 1);
        EXPECT_EQ(image.GetFrameDelay(), 25u);
        EXPECT_EQ(TopDownIndices(image), f.indices);
        RGBQUAD last = image.GetPaletteColor(static_cast<uint8_t>(row.nEntries - 1));
        EXPECT_EQ(ColorOf(last), ((row.nEntries - 1) << 16) | ((256 - row.nEntries) << 8) |
                                     (((row.nEntries - 1) * 7) & 0xFF));
    }
}

// Noise makes the encoder fill its table: codes grow to 12 bits and clear
// codes follow, mid-stream.
TEST(PixImageGIFTest, NoiseThroughFullTablesAndClearCodes)
{
    std::mt19937 random(7);
    std::vector<uint8_t> indices(150 * 140);
    for (uint8_t &i : indices)
        i = static_cast<uint8_t>(random() % 256);
    Bytes file = MakeGif(150, 140, MakeGifTable(256), {FullFrame(150, 140, indices)});
    PixImage image;
    ASSERT_TRUE(DecodeGif(image, file));
    EXPECT_EQ(TopDownIndices(image), indices);
}

TEST(PixImageGIFTest, InterlacedFrameEqualsItsPlainTwin)
{
    for (uint16_t nHeight : {1, 2, 3, 5, 8, 9, 17}) {
        SCOPED_TRACE(nHeight);
        GifFrame plain = FullFrame(6, nHeight, Pattern(6, nHeight, 16));
        GifFrame interlaced = plain;
        interlaced.bInterlaced = true;
        PixImage a, b;
        ASSERT_TRUE(DecodeGif(a, MakeGif(6, nHeight, MakeGifTable(16), {plain})));
        ASSERT_TRUE(DecodeGif(b, MakeGif(6, nHeight, MakeGifTable(16), {interlaced})));
        EXPECT_EQ(TopDownIndices(b), TopDownIndices(a));
        EXPECT_EQ(TopDownIndices(a), plain.indices);
    }
}

// Four frames on a 4 x 4 screen, transparent index 3 throughout:
//   0: all 1, disposal 1 (kept as the saved frame)
//   1: 2 x 2 at (1, 1) holding 2 3 / 3 2, disposal 2
//   2: 1 x 1 at (0, 0) holding 2, disposal 3
//   3: 1 x 1 at (3, 3) holding 0
std::vector<GifFrame> ComposedFrames()
{
    GifFrame f0 = FullFrame(4, 4, std::vector<uint8_t>(16, 1));
    f0.nDisposal = 1;
    GifFrame f1 = FullFrame(2, 2, {2, 3, 3, 2});
    f1.nLeft = 1;
    f1.nTop = 1;
    f1.nDisposal = 2;
    GifFrame f2 = FullFrame(1, 1, {2});
    f2.nDisposal = 3;
    GifFrame f3 = FullFrame(1, 1, {0});
    f3.nLeft = 3;
    f3.nTop = 3;
    std::vector<GifFrame> frames = {f0, f1, f2, f3};
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i].bControl = true;
        frames[i].bTransparent = true;
        frames[i].nTransIndex = 3;
        frames[i].nDelay = static_cast<uint16_t>(10 * (i + 1));
    }
    return frames;
}

const std::vector<uint8_t> kComposed[4] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1},
    {2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
};

TEST(PixImageGIFTest, FramesComposeByDisposalAndTransparency)
{
    const Bytes file = MakeGif(4, 4, MakeGifTable(4), ComposedFrames());
    for (int32_t nFrame = 0; nFrame < 4; ++nFrame) {
        SCOPED_TRACE(nFrame);
        PixImage image;
        ASSERT_TRUE(DecodeGif(image, file, nFrame)) << image.GetLastError();
        EXPECT_EQ(image.GetNumFrames(), 4);
        EXPECT_EQ(image.GetWidth(), 4u);
        EXPECT_EQ(TopDownIndices(image), kComposed[nFrame]);
        EXPECT_EQ(image.GetFrameDelay(), static_cast<uint32_t>(10 * (nFrame + 1)));
        EXPECT_EQ(image.GetTransIndex(), 3);
        EXPECT_EQ(image.GetFrameListSize(), 0u);
    }
}

// The first frame lies on a screen of the graphic control's index (cut to
// the depth as a fill is: any non-zero index sets a 1-bit screen), and the
// pixels its data never reached read 0. The same picture comes whether the
// blank screen is kept for a later disposal 3 or not.
TEST(PixImageGIFTest, FirstFrameLiesOnTheControlIndex)
{
    struct Row {
        const char *name;
        uint32_t nEntries;
        uint8_t nControlIndex;
        uint8_t nFill;
        std::vector<uint8_t> indices;  // 5 x 2 frame, cut after 7 pixels
    } rows[] = {
        {"1 bit, index 1", 2, 1, 1, {1, 0, 1, 1, 0, 0, 1}},
        {"1 bit, index 2", 2, 2, 1, {0, 1, 1, 0, 1, 1, 1}},
        {"4 bits", 16, 0x1B, 0x0B, {1, 2, 3, 4, 5, 15, 14}},
        {"8 bits", 256, 200, 200, {1, 0, 255, 7, 9, 130, 131}},
    };
    const uint16_t nWidth = 11, nHeight = 4;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        GifFrame f0 = FullFrame(5, 2, row.indices);
        f0.nLeft = 3;
        f0.nTop = 1;
        f0.bControl = true;
        f0.nTransIndex = row.nControlIndex;  // no transparency flag: only the fill
        std::vector<uint8_t> expected(nWidth * nHeight, row.nFill);
        for (size_t i = 0; i < 10; ++i)
            expected[(1 + i / 5) * nWidth + 3 + i % 5] = i < row.indices.size() ? row.indices[i] : 0;

        PixImage alone;
        ASSERT_TRUE(DecodeGif(alone, MakeGif(nWidth, nHeight, MakeGifTable(row.nEntries), {f0})));
        EXPECT_EQ(TopDownIndices(alone), expected);

        GifFrame f1 = FullFrame(1, 1, {0});
        f1.bControl = true;
        f1.nDisposal = 3;
        PixImage kept;
        ASSERT_TRUE(DecodeGif(kept, MakeGif(nWidth, nHeight, MakeGifTable(row.nEntries), {f0, f1}), 1, true));
        ASSERT_EQ(kept.GetFrameListSize(), 2u);
        EXPECT_EQ(TopDownIndices(*kept.GetFrame(0)), expected);
    }
}

TEST(PixImageGIFTest, RetrieveAllKeepsEveryComposedFrameWithItsDelay)
{
    PixImage image;
    ASSERT_TRUE(DecodeGif(image, MakeGif(4, 4, MakeGifTable(4), ComposedFrames()), 3, true));
    ASSERT_EQ(image.GetFrameListSize(), 4u);
    EXPECT_EQ(image.GetNumFrames(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const PixImage *pFrame = image.GetFrame(i);
        ASSERT_NE(pFrame, nullptr);
        EXPECT_EQ(TopDownIndices(*pFrame), kComposed[i]);
        EXPECT_EQ(pFrame->GetFrameDelay(), static_cast<uint32_t>(10 * (i + 1)));
        EXPECT_FALSE(pFrame->GetRetrieveAllFrames());
    }
}

// The second graphic control says 5 bytes: the counting pass goes on and
// finds three frames, the decoding pass stops there. Every list entry must
// still be a picture.
TEST(PixImageGIFTest, BrokenExtensionCutsTheScanButTheListHasNoHoles)
{
    std::vector<GifFrame> frames = {FullFrame(2, 2, {1, 1, 1, 1}), FullFrame(2, 2, {2, 2, 2, 2}),
                                    FullFrame(2, 2, {3, 3, 3, 3})};
    frames[1].before = {'!', 0xF9, 5, 0, 0, 0, 0, 0};
    PixImage image;
    ASSERT_TRUE(DecodeGif(image, MakeGif(2, 2, MakeGifTable(4), frames), 2, true)) << image.GetLastError();
    EXPECT_EQ(image.GetNumFrames(), 3);
    ASSERT_EQ(image.GetFrameListSize(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(image.GetFrame(i), nullptr);
        EXPECT_EQ(TopDownIndices(*image.GetFrame(i)), std::vector<uint8_t>(4, 1));
    }
}

TEST(PixImageGIFTest, ExtensionsAreSkippedOrRefused)
{
    const Bytes netscape = {'!', 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    const Bytes comment = {'!', 0xFE, 3, 'a', 'b', 'c', 2, 'd', 'e', 0};
    const Bytes emptyComment = {'!', 0xFE, 0};
    const Bytes shortApplication = {'!', 0xFF, 8, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', 0};
    struct Row {
        const char *name;
        Bytes before;
        int32_t nFramesDecoded;  // frame 1 reachable
    } rows[] = {
        {"application block", netscape, 2},
        {"comment of two sub-blocks", comment, 2},
        {"empty comment", emptyComment, 2},
        {"application id not 11 bytes", shortApplication, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<GifFrame> frames = {FullFrame(2, 1, {1, 2}), FullFrame(2, 1, {2, 1})};
        frames[1].before = row.before;
        PixImage image;
        ASSERT_TRUE(DecodeGif(image, MakeGif(2, 1, MakeGifTable(4), frames), 1));
        EXPECT_EQ(image.GetNumFrames(), 2);
        EXPECT_EQ(TopDownIndices(image), row.nFramesDecoded == 2 ? frames[1].indices : frames[0].indices);
    }
}

TEST(PixImageGIFTest, ZeroScreenTakesTheFirstFrameSize)
{
    PixImage image;
    ASSERT_TRUE(DecodeGif(image, MakeGif(0, 0, MakeGifTable(4), {FullFrame(3, 2, {0, 1, 2, 3, 2, 1})})));
    EXPECT_EQ(image.GetWidth(), 3u);
    EXPECT_EQ(image.GetHeight(), 2u);
    EXPECT_EQ(TopDownIndices(image), (std::vector<uint8_t>{0, 1, 2, 3, 2, 1}));
}

// No global table, two frames, the first smaller than the screen both ways:
// one 24-bit picture of every frame's pixels, transparent or not.
TEST(PixImageGIFTest, TrueColourGifGathersAllFramesIntoOnePicture)
{
    GifFrame f0 = FullFrame(2, 2, {0, 1, 1, 0});
    f0.nLeft = 1;
    f0.nTop = 1;
    f0.localTable = {255, 0, 0, 0, 0, 255};  // red, blue
    GifFrame f1 = FullFrame(4, 1, {0, 1, 0, 1});
    f1.localTable = {0, 255, 0, 255, 255, 255};  // green, white
    f1.bControl = true;
    f1.bTransparent = true;
    f1.nTransIndex = 1;
    PixImage image;
    ASSERT_TRUE(DecodeGif(image, MakeGif(4, 4, {}, {f0, f1}))) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(image.GetNumFrames(), 2);
    EXPECT_EQ(image.GetFrameIndex(), 1);
    auto at = [&](int x, int yFromTop) { return ColorOf(image.GetPixelColor(x, 3 - yFromTop, false)); };
    EXPECT_EQ(at(0, 0), 0x00FF00u);
    EXPECT_EQ(at(1, 0), 0xFFFFFFu);
    EXPECT_EQ(at(1, 1), 0xFF0000u);
    EXPECT_EQ(at(2, 1), 0x0000FFu);
    EXPECT_EQ(at(1, 2), 0x0000FFu);
    EXPECT_EQ(at(2, 2), 0xFF0000u);
    EXPECT_EQ(at(0, 3), 0u);
    EXPECT_EQ(ColorOf(image.GetTransColor()), 0xFFFFFFu);
}

TEST(PixImageGIFTest, FramesThatCannotBeComposedArePassedOver)
{
    GifFrame outside = FullFrame(3, 1, {1, 1, 1});
    outside.nLeft = 2;  // 2 + 3 > screen width 4
    GifFrame empty = FullFrame(0, 1, {});
    std::vector<GifFrame> frames = {FullFrame(4, 1, {1, 2, 3, 0}), outside, empty, FullFrame(4, 1, {3, 3, 3, 3})};
    PixImage image;
    ASSERT_TRUE(DecodeGif(image, MakeGif(4, 1, MakeGifTable(4), frames), 1));
    EXPECT_EQ(image.GetNumFrames(), 2);
    EXPECT_EQ(TopDownIndices(image), (std::vector<uint8_t>{3, 3, 3, 3}));
}

// A later frame with a 256-colour table of its own turns the animation to
// 24 bits: its colours arrive as they are, never masked into the first
// frame's 1-bit canvas.
TEST(PixImageGIFTest, WiderLaterFrameKeepsItsColours)
{
    GifFrame f1 = FullFrame(9, 3, std::vector<uint8_t>(27, 0xFF));
    f1.localTable = MakeGifTable(256);
    PixImage image;
    ASSERT_TRUE(DecodeGif(image, MakeGif(9, 3, MakeGifTable(2), {FullFrame(9, 3, std::vector<uint8_t>(27, 0)), f1}), 1));
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(27, 0xFF00F9));  // entry 255
    EXPECT_EQ(AlphaOf(image), std::vector<uint32_t>(27, 255));
}

// Only a change of colour table switches an animation to 24 bits; a later
// table equal to the first frame's keeps the indexed canvas.
TEST(PixImageGIFTest, AChangeOfColourTableSwitchesTo24Bits)
{
    const Bytes other = {200, 100, 50, 9, 9, 9, 1, 1, 1, 2, 2, 2};
    struct Row {
        const char *name;
        Bytes firstLocal;
        Bytes laterLocal;
        uint16_t nBpp;
    } rows[] = {
        {"global table throughout", {}, {}, 4},
        {"later table equal to the first", {}, MakeGifTable(4), 4},
        {"later table of its own", {}, other, 24},
        {"first table of its own, later global", other, {}, 24},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        GifFrame f0 = FullFrame(2, 1, {1, 2});
        f0.localTable = row.firstLocal;
        GifFrame f1 = FullFrame(1, 1, {3});
        f1.localTable = row.laterLocal;
        PixImage image;
        ASSERT_TRUE(DecodeGif(image, MakeGif(2, 1, MakeGifTable(4), {f0, f1}), 1));
        EXPECT_EQ(image.GetBpp(), row.nBpp);
        // The first frame's right pixel keeps its colour under any table.
        const Bytes &first = row.firstLocal.empty() ? MakeGifTable(4) : row.firstLocal;
        EXPECT_EQ(ColorOf(image.GetPixelColor(1, 0)), uint32_t{first[6]} << 16 | uint32_t{first[7]} << 8 | first[8]);
    }
}

TEST(PixImageGIFTest, TwentyFourBitAnimationKeepsTransparencyInAlpha)
{
    // Frame 0 over the global table, index 0 transparent; frame 1 a 1 x 1
    // frame with a table of its own at the middle pixel.
    GifFrame f0 = FullFrame(3, 1, {0, 2, 3});
    f0.bControl = true;
    f0.bTransparent = true;
    f0.nTransIndex = 0;
    GifFrame f1 = FullFrame(1, 1, {1});
    f1.nLeft = 1;
    f1.localTable = {200, 100, 50, 9, 9, 9};
    f1.bControl = true;
    f1.nDelay = 7;
    PixImage image;
    ASSERT_TRUE(DecodeGif(image, MakeGif(3, 1, MakeGifTable(4), {f0, f1}), 1, true)) << image.GetLastError();
    EXPECT_EQ(image.GetNumFrames(), 2);
    ASSERT_EQ(image.GetFrameListSize(), 2u);
    const PixImage *pFirst = image.GetFrame(0);
    const PixImage *pSecond = image.GetFrame(1);
    ASSERT_TRUE(pFirst != nullptr && pSecond != nullptr);
    EXPECT_FALSE(image.IsTransparent());
    EXPECT_EQ(AlphaOf(*pFirst), (std::vector<uint32_t>{0, 255, 255}));
    EXPECT_EQ(PixelsOf(*pFirst)[1], 0x02FD0Eu);  // entry 2 of the global table
    EXPECT_EQ(AlphaOf(*pSecond), (std::vector<uint32_t>{0, 255, 255}));
    EXPECT_EQ(PixelsOf(*pSecond)[1], 0x090909u);
    EXPECT_EQ(PixelsOf(*pSecond)[2], 0x03FC15u);  // entry 3, left by frame 0
    EXPECT_EQ(pSecond->GetFrameDelay(), 7u);
}

// The screen as a viewer shows it after each frame of an animation whose
// frames bring tables of their own: 0xRRGGBB and alpha, top row first.
// Only what the cases below use: disposal 0 or 1, a first frame that
// covers the screen.
struct ShownScreen {
    std::vector<uint32_t> colors, alpha;
};

std::vector<ShownScreen> ShowFrames(uint16_t nWidth, uint16_t nHeight, const std::vector<GifFrame> &frames)
{
    ShownScreen screen{std::vector<uint32_t>(size_t{nWidth} * nHeight, 0), std::vector<uint32_t>(size_t{nWidth} * nHeight, 0)};
    std::vector<ShownScreen> shown;
    for (const GifFrame &f : frames) {
        const uint32_t nEntries = static_cast<uint32_t>(f.localTable.size() / 3);
        for (uint32_t y = 0; y < f.nHeight; ++y) {
            for (uint32_t x = 0; x < f.nWidth; ++x) {
                const size_t nAt = size_t{y} * f.nWidth + x;
                // Pixels the data never reached read as index 0.
                const uint8_t nIndex = static_cast<uint8_t>((nAt < f.indices.size() ? f.indices[nAt] : 0) % nEntries);
                if (f.bTransparent && nIndex == f.nTransIndex)
                    continue;
                const uint8_t *pRgb = &f.localTable[3 * size_t{nIndex}];
                const size_t nScreen = size_t{f.nTop + y} * nWidth + f.nLeft + x;
                screen.colors[nScreen] = uint32_t{pRgb[0]} << 16 | uint32_t{pRgb[1]} << 8 | pRgb[2];
                screen.alpha[nScreen] = 255;
            }
        }
        shown.push_back(screen);
    }
    return shown;
}

std::vector<uint32_t> TopDown(std::vector<uint32_t> bottomUp, uint32_t nWidth)
{
    std::vector<uint32_t> out;
    for (size_t nRow = bottomUp.size() / nWidth; nRow-- > 0;)
        out.insert(out.end(), bottomUp.begin() + static_cast<long>(nRow * nWidth),
                   bottomUp.begin() + static_cast<long>((nRow + 1) * nWidth));
    return out;
}

// A table of 2^n entries, different for every frame.
Bytes FrameTable(uint32_t nEntries, uint8_t nFrame)
{
    Bytes table;
    for (uint32_t i = 0; i < nEntries; ++i) {
        table.push_back(static_cast<uint8_t>(i * 40 + nFrame));
        table.push_back(static_cast<uint8_t>(255 - i * 13 - nFrame * 7));
        table.push_back(static_cast<uint8_t>(i * 3 + nFrame * 50));
    }
    return table;
}

// Frames with tables of their own are composed in colours; whether a frame
// can hold transparent pixels or not, every kept frame shows the screen as
// it stood after that frame, with that frame's delay. Widths of 5 and 7 pad
// each row, 8 does not.
TEST(PixImageGIFTest, FramesWithTheirOwnTablesKeepTheScreenAsShown)
{
    auto frame = [](uint16_t nWidth, uint16_t nHeight, uint8_t nFrame, uint32_t nEntries) {
        GifFrame f = FullFrame(nWidth, nHeight, Pattern(nWidth, nHeight, nEntries));
        for (uint8_t &nIndex : f.indices)
            nIndex = static_cast<uint8_t>((nIndex + nFrame) % nEntries);
        f.localTable = FrameTable(nEntries, nFrame);
        f.bControl = true;
        f.nDisposal = 1;
        f.nDelay = static_cast<uint16_t>(10 + nFrame);
        return f;
    };
    struct Row {
        const char *name;
        uint16_t nWidth, nHeight;
        std::vector<GifFrame> frames;
    };
    std::vector<Row> rows;
    rows.push_back({"every frame covers the screen", 5, 3, {frame(5, 3, 0, 4), frame(5, 3, 1, 16), frame(5, 3, 2, 256)}});
    {
        GifFrame patch = frame(2, 2, 1, 4);
        patch.nLeft = 2;
        patch.nTop = 1;
        GifFrame holes = frame(7, 4, 2, 4);
        holes.bTransparent = true;
        holes.nTransIndex = 1;
        rows.push_back({"a patch, then a cover with holes, then a cover", 7, 4,
                        {frame(7, 4, 0, 16), patch, holes, frame(7, 4, 3, 16), frame(7, 4, 4, 4)}});
    }
    {
        // Index 200 cannot occur in a frame of four entries.
        GifFrame unreachable = frame(5, 2, 1, 4);
        unreachable.bTransparent = true;
        unreachable.nTransIndex = 200;
        GifFrame interlaced = frame(5, 2, 2, 16);
        interlaced.bInterlaced = true;
        rows.push_back({"an unreachable transparent index, an interlaced cover", 5, 2,
                        {frame(5, 2, 0, 4), unreachable, interlaced}});
    }
    {
        // Data that ends early: the rest of the frame is index 0, which the
        // second short frame has transparent.
        GifFrame shortCover = frame(8, 3, 1, 4);
        shortCover.indices.resize(9);
        GifFrame shortHoles = frame(8, 3, 2, 4);
        shortHoles.indices.resize(16);
        shortHoles.bTransparent = true;
        shortHoles.nTransIndex = 0;
        rows.push_back({"frames cut short", 8, 3, {frame(8, 3, 0, 16), shortCover, shortHoles, frame(8, 3, 3, 4)}});
    }
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<ShownScreen> shown = ShowFrames(row.nWidth, row.nHeight, row.frames);
        const int32_t nLast = static_cast<int32_t>(row.frames.size()) - 1;
        PixImage image;
        ASSERT_TRUE(DecodeGif(image, MakeGif(row.nWidth, row.nHeight, {}, row.frames), nLast, true))
            << image.GetLastError();
        ASSERT_EQ(image.GetBpp(), 24);
        ASSERT_EQ(image.GetFrameListSize(), row.frames.size());
        for (size_t i = 0; i < row.frames.size(); ++i) {
            SCOPED_TRACE(i);
            const PixImage *pFrame = image.GetFrame(static_cast<int32_t>(i));
            ASSERT_TRUE(pFrame != nullptr && pFrame->GetBpp() == 24 && pFrame->AlphaIsValid());
            EXPECT_EQ(TopDown(PixelsOf(*pFrame), row.nWidth), shown[i].colors);
            EXPECT_EQ(TopDown(AlphaOf(*pFrame), row.nWidth), shown[i].alpha);
            EXPECT_EQ(pFrame->GetFrameDelay(), row.frames[i].nDelay);
        }
        EXPECT_EQ(TopDown(PixelsOf(image), row.nWidth), shown.back().colors);
        EXPECT_EQ(TopDown(AlphaOf(image), row.nWidth), shown.back().alpha);
        // The same file decoded to its last frame alone shows the same screen.
        PixImage alone;
        ASSERT_TRUE(DecodeGif(alone, MakeGif(row.nWidth, row.nHeight, {}, row.frames), nLast));
        EXPECT_EQ(PixelsOf(alone), PixelsOf(image));
        EXPECT_EQ(AlphaOf(alone), AlphaOf(image));
        EXPECT_EQ(alone.GetXDPI(), image.GetXDPI());
    }
}

// Four frames of a 1024 x 512 screen fill the pixels one picture may keep,
// so the count of a 6-frame file composed in 24 bits stops at 4 in every
// decode, and the two frames past it are reported as dropped.
TEST(PixImageGIFTest, TwentyFourBitAnimationCountsOnlyTheFramesThatFit)
{
    std::vector<GifFrame> frames;
    for (uint8_t i = 0; i < 6; ++i) {
        GifFrame f = FullFrame(64, 64, std::vector<uint8_t>(64 * 64, 1));
        f.localTable = {i, 0, 0, 0, 0, i};
        frames.push_back(f);
    }
    PixImage image;
    ASSERT_TRUE(DecodeGif(image, MakeGif(1024, 512, MakeGifTable(2), frames))) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(image.GetNumFrames(), 4);
    EXPECT_EQ(image.GetDroppedFrames(), 2);
    PixImage past;
    EXPECT_FALSE(DecodeGif(past, MakeGif(1024, 512, MakeGifTable(2), frames), 4));
    EXPECT_EQ(past.GetLastErrorKind(), PixErrorKind::Unsupported);
}

TEST(PixImageGIFTest, EveryCodeSizeUpToElevenDecodes)
{
    const std::vector<uint8_t> indices = Pattern(5, 3, 4);
    for (int nCodeSize : {2, 8, 9, 10, 11}) {
        SCOPED_TRACE(nCodeSize);
        GifFrame f = FullFrame(5, 3, indices);
        f.nMinCodeSize = nCodeSize;
        PixImage image;
        ASSERT_TRUE(DecodeGif(image, MakeGif(5, 3, MakeGifTable(4), {f})));
        EXPECT_EQ(TopDownIndices(image), indices);
    }
}

TEST(PixImageGIFTest, ABadCodeSizeAfterTheFirstFrameEndsTheScan)
{
    GifFrame bad = FullFrame(2, 1, {3, 3});
    bad.nMinCodeSize = 12;
    const Bytes file = MakeGif(2, 1, MakeGifTable(4), {FullFrame(2, 1, {1, 2}), bad, FullFrame(2, 1, {2, 2})});
    PixImage image;
    ASSERT_TRUE(DecodeGif(image, file, 2, true)) << image.GetLastError();
    EXPECT_EQ(image.GetNumFrames(), 3);
    EXPECT_EQ(TopDownIndices(image), (std::vector<uint8_t>{1, 2}));
    ASSERT_EQ(image.GetFrameListSize(), 3u);
    EXPECT_EQ(TopDownIndices(*image.GetFrame(2)), (std::vector<uint8_t>{1, 2}));
}

// A grey two-entry canvas restored by disposal 3 takes its alpha from the
// saved picture's 1-bit indices.
TEST(PixImageGIFTest, RestoreToPreviousOnAGreyOneBitCanvas)
{
    GifFrame f0 = FullFrame(9, 2, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    f0.bControl = true;
    GifFrame f1 = FullFrame(1, 1, {1});
    f1.bControl = true;
    f1.nDisposal = 3;
    GifFrame f2 = FullFrame(1, 1, {0});
    f2.nLeft = 8;
    PixImage image;
    ASSERT_TRUE(DecodeGif(image, MakeGif(9, 2, {0, 0, 0, 1, 1, 1}, {f0, f1, f2}), 2));
    std::vector<uint8_t> expected = f0.indices;
    expected[8] = 0;
    EXPECT_EQ(TopDownIndices(image), expected);
    ASSERT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(image.AlphaGet(0, 1), 1);
    EXPECT_EQ(image.AlphaGet(1, 1), 0);
}

TEST(PixImageGIFTest, DamagedDataKeepsWhatWasDecoded)
{
    const std::vector<uint8_t> indices = Pattern(16, 16, 256);
    Bytes file = MakeGif(16, 16, MakeGifTable(256), {FullFrame(16, 16, indices)}, false);
    const size_t nHeaderBytes = 13 + 768 + 10 + 1 + 1;  // screen, table, descriptor, code size, block length
    file.resize(nHeaderBytes + 60);
    PixImage image;
    ASSERT_TRUE(DecodeGif(image, file));
    std::vector<uint8_t> decoded = TopDownIndices(image);
    EXPECT_TRUE(std::equal(indices.begin(), indices.begin() + 16, decoded.begin()));
    EXPECT_EQ(decoded.back(), 0);
}

// Code 7 is beyond the next free slot (6): the decoder looks for the next
// image by its separator and finds the second frame.
TEST(PixImageGIFTest, BadCodeResumesAtTheNextImage)
{
    ByteWriter w;
    w.Raw({'G', 'I', 'F', '8', '7', 'a'}).U16(2).U16(1).U8(0x81).U8(0).U8(0);
    w.Raw(MakeGifTable(4));
    w.U8(',').U16(0).U16(0).U16(2).U16(1).U8(0);
    // code size 2; codes of 3 bits: clear 4, 1, bad 7, end 5
    w.U8(2).U8(2).U8(0xCC).U8(0x0B).U8(0);
    Bytes second = MakeGif(2, 1, MakeGifTable(4), {FullFrame(2, 1, {3, 2})});
    w.bytes.insert(w.bytes.end(), second.begin() + 13 + 12, second.end());
    PixImage image;
    ASSERT_TRUE(DecodeGif(image, w.bytes, 1)) << image.GetLastError();
    EXPECT_EQ(image.GetNumFrames(), 2);
    EXPECT_EQ(TopDownIndices(image), (std::vector<uint8_t>{3, 2}));
}

// Leaves the stack below the caller full of 0xFF, as earlier work might.
__attribute__((noinline)) void DirtyTheStack()
{
    volatile uint8_t junk[96 * 1024];
    for (size_t i = 0; i < sizeof(junk); ++i)
        junk[i] = 0xFF;
}

// After the bad code 400 the next code is the next free slot, which LZW
// spells as the previous code (400, never filled) plus a character: the
// walk must find a root in slot 400 whatever memory the decoder was built
// on, not a prefix that leads out of the tables.
TEST(PixImageGIFTest, SlotNeverFilledReadsAsARoot)
{
    ByteWriter w;
    w.Raw({'G', 'I', 'F', '8', '9', 'a'}).U16(6).U16(1).U8(0x87).U8(0).U8(0);
    w.Raw(MakeGifTable(256));
    w.U8(',').U16(0).U16(0).U16(6).U16(1).U8(0);
    // Code size 8, 9-bit codes least significant bit first: clear, 65,
    // bad 400, next slot 259, end.
    uint64_t nBits = 0;
    int nCount = 0;
    for (uint64_t nCode : {256, 65, 400, 259, 257}) {
        nBits |= nCode << nCount;
        nCount += 9;
    }
    Bytes data;
    for (int i = 0; i < nCount; i += 8)
        data.push_back(static_cast<uint8_t>(nBits >> i));
    w.U8(8).U8(static_cast<uint32_t>(data.size())).Raw(data).U8(0).U8(';');
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound);
        if (nRound == 1)
            DirtyTheStack();
        PixImage image;
        ASSERT_TRUE(DecodeGif(image, w.bytes)) << image.GetLastError();
        EXPECT_EQ(TopDownIndices(image), (std::vector<uint8_t>{65, 65, 65, 0, 0, 65}));
    }
}

// 67 frames of 512 x 512 composed in 24 bits (no global table, the first
// frame smaller than the 513 x 513 screen), alternately of colour 1 and 0:
// 63 of them, each with the fixed cost of a frame, fill the 16 Mi pixels
// composed at most and the scan ends there, showing frame 62 (colour 1;
// the 64th frame, which the pixels alone would have let in, and the last
// have colour 0), though the count stays 67 (the 24-bit mode keeps one
// picture).
TEST(PixImageGIFTest, ComposingStopsWithinItsPixelBudget)
{
    std::vector<GifFrame> pair;
    for (uint8_t nColor : {1, 0}) {
        pair.push_back(FullFrame(512, 512, std::vector<uint8_t>(512 * 512, nColor)));
        pair.back().localTable = MakeGifTable(2);
    }
    // The two frames encoded once, then repeated: header, 33 pairs, one
    // more frame of colour 1, trailer.
    const Bytes two = MakeGif(513, 513, {}, pair, false);
    const Bytes one = MakeGif(513, 513, {}, {pair[0]}, false);
    constexpr size_t kHeaderBytes = 13;
    Bytes file(two.begin(), two.begin() + kHeaderBytes);
    for (int i = 0; i < 33; ++i)
        file.insert(file.end(), two.begin() + kHeaderBytes, two.end());
    file.insert(file.end(), one.begin() + kHeaderBytes, one.end());
    file.push_back(';');
    PixImage image;
    ASSERT_TRUE(DecodeGif(image, file)) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(image.GetNumFrames(), 67);
    const Bytes table = MakeGifTable(2);
    EXPECT_EQ(image.GetPixelColor(0, 512).rgbRed, table[3]);
    EXPECT_NE(table[0], table[3]);
}

TEST(PixImageGIFTest, FailuresAndTheFrameCountTheyReport)
{
    const Bytes good = MakeGif(2, 1, MakeGifTable(4), {FullFrame(2, 1, {1, 2})});
    Bytes badSignature = good;
    badSignature[3] = '9';
    GifFrame wide = FullFrame(2, 1, {1, 2});
    wide.nMinCodeSize = 12;
    GifFrame narrow = FullFrame(2, 1, {1, 1});
    narrow.nMinCodeSize = 1;
    struct Row {
        const char *name;
        Bytes file;
        int32_t nFrame;
        int32_t nFrames;
        const char *szError;
        PixErrorKind eKind;
    } rows[] = {
        {"signature", badSignature, 0, 0, "", PixErrorKind::Unsupported},
        {"frame field past the count", good, 1, 1, "", PixErrorKind::Unsupported},
        {"negative frame field", good, -1, 1, "", PixErrorKind::Unsupported},
        {"header only", Bytes(good.begin(), good.begin() + 13), 0, 0, "", PixErrorKind::Truncated},
        {"cut screen descriptor", Bytes(good.begin(), good.begin() + 9), 0, 0, "", PixErrorKind::Truncated},
        {"first frame code size 12", MakeGif(2, 1, MakeGifTable(4), {wide}), 0, 1, "bad GIF LZW code size",
         PixErrorKind::Corrupt},
        {"first frame code size 1", MakeGif(2, 1, MakeGifTable(4), {narrow}), 0, 1, "bad GIF LZW code size",
         PixErrorKind::Corrupt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image;
        EXPECT_FALSE(DecodeGif(image, row.file, row.nFrame));
        EXPECT_STREQ(image.GetLastError(), row.szError);
        EXPECT_EQ(image.GetLastErrorKind(), row.eKind);
        EXPECT_EQ(image.GetNumFrames(), row.nFrames);
        EXPECT_FALSE(image.IsValid());
    }
}


TEST(PixImageGIFTest, TypeZeroFindsAGif)
{
    const Bytes file = MakeGif(2, 1, MakeGifTable(4), {FullFrame(2, 1, {1, 2})});
    PixImage image;
    ASSERT_TRUE(image.Decode(file.data(), file.size(), PixType::Unknown));
    EXPECT_EQ(image.GetType(), PixType::Gif);
}

}  // namespace
