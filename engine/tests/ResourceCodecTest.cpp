// Real BMP and PNG files through the registry and the image codec layer, so
// the conversion is checked against what the decoders actually hand over.
#include <gtest/gtest.h>

#include "engine/resource/ResourceManager.h"
#include "engine/tests/ResourceTestSupport.h"
#include "image/tests/GifFixtures.h"
#include "image/tests/ImageFixtures.h"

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

}  // namespace
}  // namespace engine
