// Real BMP and PNG files through the registry and the image codec layer, so
// the conversion is checked against what the decoders actually hand over.
#include <gtest/gtest.h>

#include "engine/resource/EngineText.h"
#include "engine/resource/ResourceManager.h"
#include "engine/testing/ResourceTestSupport.h"
#include "image/testing/GifFixtures.h"
#include "image/testing/ImageFixtures.h"
#include "image/testing/JpegFixtures.h"

namespace engine {
namespace {

using fixtures::Bytes;

class ResourceCodecTest : public testing::ResourceTest {
protected:
    ImageRecord *LoadFile(ResourceManager &registry, std::string_view name, const Bytes &bytes)
    {
        WriteFile(name, bytes);
        uint32_t dwId = registry.RegisterFile(m_dir.GetPath() + std::string(name), std::nullopt, ".imge", true, 0);
        return registry.GetImage(dwId);
    }
};

// A 2 x 1 bitmap at 8 bits: eight table entries, entry 7 as given, pixels
// from the indices (the row padded to four bytes).
Bytes MakeIndexedBmp(uint32_t dwEntry7, uint8_t nLeft, uint8_t nRight)
{
    fixtures::DibInfo info;
    info.nWidth = 2;
    info.nHeight = 1;
    info.nBitCount = 8;
    info.nClrUsed = 8;
    Bytes table = fixtures::MakeColorTable({0x000000, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666,
                                            dwEntry7});
    return fixtures::MakeBmp(info, table, {nLeft, nRight, 0, 0});
}

// A single-frame 2 x 1 GIF over a four-entry table.
Bytes MakeStillGif(bool bTransparent, uint8_t nTransIndex, std::vector<uint8_t> indices)
{
    fixtures::GifFrame frame;
    frame.nWidth = 2;
    frame.nHeight = 1;
    frame.indices = std::move(indices);
    frame.bControl = true;
    frame.bTransparent = bTransparent;
    frame.nTransIndex = nTransIndex;
    return fixtures::MakeGif(2, 1, fixtures::MakeGifTable(4), {frame});
}

Bytes MakeRgbPng(std::vector<uint8_t> row)
{
    fixtures::PngSpec spec;
    spec.nWidth = static_cast<uint32_t>(row.size() / 3);
    spec.nHeight = 1;
    spec.rows = {std::move(row)};
    return fixtures::MakePng(spec);
}

Bytes MakePalettePng(std::vector<uint8_t> transAlpha, std::vector<uint8_t> indices)
{
    fixtures::PngSpec spec;
    spec.nWidth = static_cast<uint32_t>(indices.size());
    spec.nHeight = 1;
    spec.nColorType = PNG_COLOR_TYPE_PALETTE;
    spec.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
    spec.transAlpha = std::move(transAlpha);
    spec.rows = {std::move(indices)};
    return fixtures::MakePng(spec);
}

TEST_F(ResourceCodecTest, TrueColourBmpArrivesTopDownWithMagentaKeyed)
{
    fixtures::DibInfo info;
    info.nWidth = 2;
    info.nHeight = 2;
    info.nBitCount = 24;
    // Rows bottom-up, each padded to 4 bytes; pixels blue, green, red.
    Bytes pixels = {
        0x30, 0x20, 0x10, 0xFF, 0x00, 0xFF, 0, 0,  // bottom: (0x10,0x20,0x30), magenta
        0x03, 0x02, 0x01, 0x06, 0x05, 0x04, 0, 0,  // top: (1,2,3), (4,5,6)
    };
    ResourceManager registry;
    ImageRecord *pImage = LoadFile(registry, "Tile.bmp", fixtures::MakeBmp(info, {}, pixels));
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->m_wFrameCount, 1);
    EXPECT_EQ(pImage->m_pixels, (std::vector<uint8_t> {3, 2, 1, 255, 6, 5, 4, 255,  // top row
                                                       0x30, 0x20, 0x10, 255, 255, 0, 255, 0}));
}

TEST_F(ResourceCodecTest, RgbaPngKeepsItsAlpha)
{
    fixtures::PngSpec spec;
    spec.nWidth = 2;
    spec.nHeight = 1;
    spec.nColorType = PNG_COLOR_TYPE_RGB_ALPHA;
    spec.rows = {{10, 20, 30, 40, 50, 60, 70, 255}};
    ResourceManager registry;
    ImageRecord *pImage = LoadFile(registry, "Glow.png", fixtures::MakePng(spec));
    ASSERT_NE(pImage, nullptr);
    EXPECT_TRUE(pImage->m_dwFlags & kImageAlpha);
    EXPECT_EQ(pImage->m_pixels, (std::vector<uint8_t> {30, 20, 10, 40, 70, 60, 50, 255}));
}

TEST_F(ResourceCodecTest, AnimatedGifStacksItsFramesWithTheirDelays)
{
    // 2 x 2 screen, 4-entry table, two frames with delays of 7 and 12
    // hundredths; index 0 is transparent in both.
    auto frame = [](uint8_t nIndex, uint16_t nDelay) {
        fixtures::GifFrame f;
        f.nWidth = f.nHeight = 2;
        f.indices = {0, nIndex, nIndex, nIndex};
        f.bControl = true;
        f.bTransparent = true;
        f.nTransIndex = 0;
        f.nDelay = nDelay;
        return f;
    };
    Bytes gif = fixtures::MakeGif(2, 2, fixtures::MakeGifTable(4), {frame(1, 7), frame(2, 12)});
    ResourceManager registry;
    ImageRecord *pImage = LoadFile(registry, "Spin.gif", gif);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->m_wFrameCount, 2);
    EXPECT_TRUE(pImage->m_dwFlags & kImageOwnPalette);
    EXPECT_EQ(pImage->m_dwColorKey, 0u);
    EXPECT_EQ(pImage->m_frameDelays, (std::vector<uint32_t> {100, 120}));
    // Frames stacked top to bottom, one index byte per pixel.
    EXPECT_EQ(pImage->m_pixels, (std::vector<uint8_t> {0, 1, 1, 1, 0, 2, 2, 2}));
}

TEST_F(ResourceCodecTest, GifWhoseLaterFrameBringsItsOwnTableArrivesInColoursWithAlpha)
{
    // Frame 0 over the global table, index 0 transparent; frame 1 paints
    // the left pixel from a table of its own. The right pixel, left by
    // frame 0, keeps its colour, and transparency comes as alpha.
    fixtures::GifFrame first;
    first.nWidth = 2;
    first.nHeight = 1;
    first.indices = {0, 2};
    first.bControl = true;
    first.bTransparent = true;
    first.nTransIndex = 0;
    fixtures::GifFrame second;
    second.nWidth = second.nHeight = 1;
    second.indices = {1};
    second.localTable = {200, 100, 50, 9, 9, 9};
    second.bControl = true;
    second.nDelay = 5;
    ResourceManager registry;
    ImageRecord *pImage =
        LoadFile(registry, "Blink.gif", fixtures::MakeGif(2, 1, fixtures::MakeGifTable(4), {first, second}));
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->m_wFrameCount, 2);
    EXPECT_FALSE(pImage->IsPaletteImage());
    EXPECT_TRUE(pImage->m_dwFlags & kImageAlpha);
    EXPECT_EQ(pImage->m_frameDelays, (std::vector<uint32_t> {100, 50}));
    // Blue, green, red, alpha; global entry 2 is (2, 253, 14), entry 0 the
    // transparent fill.
    EXPECT_EQ(pImage->m_pixels, (std::vector<uint8_t> {0, 255, 0, 0, 14, 253, 2, 255, 9, 9, 9, 255, 14, 253, 2, 255}));
}

// The loading rules' cases on real files: which colour key each kind of
// file gets, and whether the key is in effect (flag 1 is cleared when no
// pixel was keyed).
TEST_F(ResourceCodecTest, StillFilesGetTheirColourKeysAndFlags)
{
    struct Row {
        const char *name;
        const char *file;
        Bytes bytes;
        uint32_t dwKey;
        uint32_t dwFlags;  // without kImageFrameDelays, which depends on the decoder's frame report
        std::vector<uint8_t> pixels;
    };
    const uint32_t kOwnKeyed = kImageOwnPalette | kImageKeyed;
    std::vector<Row> rows;
    {
        fixtures::DibInfo info;
        info.nWidth = 2;
        info.nHeight = 1;
        info.nBitCount = 24;
        rows.push_back({"24-bit bmp without magenta", "plain.bmp",
                        fixtures::MakeBmp(info, {}, {3, 2, 1, 6, 5, 4, 0, 0}), kMagentaKey, 0,
                        {3, 2, 1, 255, 6, 5, 4, 255}});
    }
    rows.push_back({"8-bit bmp, magenta at 7 and used", "used.bmp", MakeIndexedBmp(0xFF00FF, 7, 3), 7, kOwnKeyed,
                    {7, 3}});
    rows.push_back({"8-bit bmp, magenta at 7 unused", "unused.bmp", MakeIndexedBmp(0xFF00FF, 2, 3), 7,
                    kImageOwnPalette, {2, 3}});
    rows.push_back({"8-bit bmp, no exact magenta", "near.bmp", MakeIndexedBmp(0xFE00FF, 7, 3), kNoMagentaEntryKey,
                    kImageOwnPalette, {7, 3}});
    // An RGB PNG without tRNS keys black: its pure-black pixels go transparent.
    rows.push_back({"rgb png without tRNS", "dark.png", MakeRgbPng({0, 0, 0, 10, 20, 30}), 0, kImageKeyed,
                    {0, 0, 0, 0, 30, 20, 10, 255}});
    // One tRNS entry makes entry 0 the transparent index.
    rows.push_back({"palette png with tRNS", "cut.png", MakePalettePng({0}, {0, 2}), 0, kOwnKeyed, {0, 2}});
    rows.push_back({"gif with a transparent index", "clear.gif", MakeStillGif(true, 2, {2, 3}), 2, kOwnKeyed,
                    {2, 3}});
    rows.push_back({"gif without one", "solid.gif", MakeStillGif(false, 0, {2, 3}), 0xFFFFFFFF, kImageOwnPalette,
                    {2, 3}});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ResourceManager registry;
        ImageRecord *pImage = LoadFile(registry, row.file, row.bytes);
        ASSERT_NE(pImage, nullptr);
        EXPECT_EQ(pImage->m_wWidth, 2);
        EXPECT_EQ(pImage->m_wHeight, 1);
        EXPECT_EQ(pImage->m_wFrameCount, 1);
        EXPECT_FALSE(pImage->HasFrameDelays());
        EXPECT_EQ(pImage->m_dwColorKey, row.dwKey);
        EXPECT_EQ(pImage->m_dwFlags & ~uint32_t {kImageFrameDelays}, row.dwFlags);
        EXPECT_EQ(pImage->m_pixels, row.pixels);
        if (pImage->IsPaletteImage()) {
            ASSERT_EQ(pImage->m_ownPalette.size(), 256u * 3);
            EXPECT_GE(pImage->m_wPaletteCount, 4);
        }
    }
}

TEST_F(ResourceCodecTest, ThreeFrameGifOfTwentyByTen)
{
    auto frame = [](uint8_t nIndex, uint16_t nDelay) {
        fixtures::GifFrame f;
        f.nWidth = 20;
        f.nHeight = 10;
        f.indices.assign(200, nIndex);
        f.indices[0] = 0;  // the transparent index, top left
        f.bControl = true;
        f.bTransparent = true;
        f.nTransIndex = 0;
        f.nDelay = nDelay;
        return f;
    };
    Bytes gif = fixtures::MakeGif(20, 10, fixtures::MakeGifTable(4), {frame(1, 9), frame(2, 7), frame(3, 12)});
    ResourceManager registry;
    ImageRecord *pImage = LoadFile(registry, "Deal.gif", gif);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->m_wWidth, 20);
    EXPECT_EQ(pImage->m_wHeight, 10);
    EXPECT_EQ(pImage->m_wFrameCount, 3);
    EXPECT_EQ(pImage->m_dwPixelBytes, 600u);
    EXPECT_EQ(pImage->m_dwFlags, uint32_t {kImageOwnPalette | kImageFrameDelays | kImageKeyed});
    // Frame 0 always shows 100 ms; the others their file delay x 10.
    EXPECT_EQ(pImage->m_frameDelays, (std::vector<uint32_t> {100, 70, 120}));
    ASSERT_EQ(pImage->m_pixels.size(), 600u);
    for (size_t f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(pImage->m_pixels[f * 200], 0);
        EXPECT_EQ(pImage->m_pixels[f * 200 + 1], f + 1);
        EXPECT_EQ(pImage->m_pixels[f * 200 + 199], f + 1);
    }
}

TEST_F(ResourceCodecTest, AJpegNamedWithFourLettersFailsTheLoad)
{
    fixtures::JpegSpec spec;
    spec.pixel = {200, 100, 50};
    Bytes jpeg = fixtures::MakeJpeg(spec);
    WriteFile("photo.jpg", jpeg);
    WriteFile("photo.jpeg", jpeg);
    ResourceManager registry;
    uint32_t dwId = registry.RegisterFile(m_dir.GetPath() + "photo.jpg", std::nullopt, ".imge", true, 0);
    ImageRecord *pImage = registry.GetImage(dwId);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->m_wWidth, 8);

    ResourceRecord record;
    record.m_strPath = m_dir.GetPath() + "photo.jpeg";
    record.m_dwKindTag = RSHash(".imge");
    record.m_dwExtTag = RSHash(".jpeg");
    EXPECT_FALSE(registry.LoadByKind(record));
    EXPECT_FALSE(record.HasObject());
}

}  // namespace
}  // namespace engine
