// Image records from decoded images. The codec layer is stood in for by
// hand-made decoded images, which also give the multi-frame cases.
#include "engine/resource/EngineText.h"
#include "engine/resource/ImageDecoding.h"
#include "engine/resource/ResourceManager.h"
#include "engine/testing/ResourceTestSupport.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Magenta reads the same in red-green-blue and blue-green-red order, so swapped channels would not
// show on it. The tests use pixels such as {1, 2, 3} for that.
constexpr PixelColor kMagenta {255, 0, 255};
constexpr PixelColor kBlack {0, 0, 0};

// Pixels are given top row first and kept bottom-up, as the codec layer does.
class FakeDecodedImage : public IDecodedImage {
public:
    // Only the size is set. The pixel buffers stay empty until a test fills them, so an oversized
    // image costs no memory, and reading a pixel that was never given throws from at().
    FakeDecodedImage(uint32_t nWidth, uint32_t nHeight) : m_nWidth(nWidth), m_nHeight(nHeight) {}

    uint32_t GetWidth() const override { return m_nWidth; }
    uint32_t GetHeight() const override { return m_nHeight; }
    int32_t GetNumFrames() const override { return m_nFrames; }
    bool AlphaIsValid() const override { return !m_alpha.empty(); }
    // The size is in bytes at four per entry, so the eight-entry palette below reports 32 and the
    // record is expected to count 8.
    uint32_t GetPaletteSize() const override { return static_cast<uint32_t>(m_palette.size() * 4); }
    PixelColor GetPaletteColor(uint8_t nIndex) const override
    {
        return nIndex < m_palette.size() ? m_palette[nIndex] : PixelColor {};
    }
    // Takes the entry with the smallest sum of channel differences, which need not be an exact
    // match: for magenta, {254, 0, 255} is at distance 1 and wins over {6, 6, 6} at 504. An empty
    // palette answers 0.
    uint8_t GetNearestIndex(PixelColor color) override
    {
        auto distance = [&](PixelColor entry) {
            return std::abs(entry.nRed - color.nRed) + std::abs(entry.nGreen - color.nGreen) +
                   std::abs(entry.nBlue - color.nBlue);
        };
        uint8_t nBest = 0;
        for (size_t i = 1; i < m_palette.size(); ++i) {
            // The strict comparison keeps the lowest index among entries that are equally near.
            if (distance(m_palette[i]) < distance(m_palette[nBest]))
                nBest = static_cast<uint8_t>(i);
        }
        return nBest;
    }
    int32_t GetTransIndex() const override { return m_nTransIndex; }
    void SetTransIndex(int32_t nIndex) override { m_nTransIndex = nIndex; }
    PixelColor GetTransColor() const override { return m_transColor; }
    void SetTransColor(PixelColor color) override { m_transColor = color; }
    uint8_t GetPixelIndex(int32_t x, int32_t y) const override { return m_indices.at(Flip(x, y)); }
    PixelColor GetPixelColor(int32_t x, int32_t y) const override { return m_colors.at(Flip(x, y)); }
    uint8_t AlphaGet(int32_t x, int32_t y) const override { return m_alpha.at(Flip(x, y)); }
    uint32_t GetFrameDelay() const override { return m_nDelay; }
    int32_t GetDroppedFrames() const override { return m_nDropped; }
    // Frame 0 is this image itself, so numbering starts at 1 and frame 1 is m_frames[0]. Any other
    // number gives null, and the caller owns the copy it gets.
    std::unique_ptr<IDecodedImage> GetFrame(int32_t nFrame) const override
    {
        if (nFrame < 1 || static_cast<size_t>(nFrame) > m_frames.size())
            return nullptr;
        return std::make_unique<FakeDecodedImage>(m_frames[static_cast<size_t>(nFrame) - 1]);
    }

    uint32_t m_nWidth;
    uint32_t m_nHeight;
    // The reported count is independent of m_frames, so a test can announce a frame that GetFrame
    // then cannot deliver.
    int32_t m_nFrames = 0;
    std::vector<PixelColor> m_palette;
    std::vector<uint8_t> m_indices;
    std::vector<PixelColor> m_colors;
    std::vector<uint8_t> m_alpha;
    int32_t m_nTransIndex = -1;
    PixelColor m_transColor;
    uint32_t m_nDelay = 0;
    int32_t m_nDropped = 0;
    std::vector<FakeDecodedImage> m_frames;  // frames 1 and on

private:
    // Row 0 is the bottom one for callers. In a 2 x 2 image, (1, 0) gives (2 - 1 - 0) * 2 + 1 = 3,
    // the last pixel of the top-first list.
    size_t Flip(int32_t x, int32_t y) const { return (m_nHeight - 1 - static_cast<uint32_t>(y)) * m_nWidth + x; }
};

class ResourceImageTest : public testing::ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        // Each call gets its own copy of m_pNext, because an animation is decoded twice in one
        // load. The call is recorded before the null check, so failed decodes count as well.
        SetImageDecoder([this](std::span<const uint8_t>, uint32_t dwType, bool bAllFrames, int32_t nLastFrame)
                            -> std::unique_ptr<IDecodedImage> {
            m_calls.push_back({dwType, bAllFrames, nLastFrame});
            if (!m_pNext)
                return nullptr;
            return std::make_unique<FakeDecodedImage>(*m_pNext);
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it has to be gone before the fixture is destroyed.
        SetImageDecoder(nullptr);
        ResourceTest::TearDown();
    }

    // Decodes through DecodeImageMemory as the registry's image loader does.
    bool Load(const FakeDecodedImage &decoded, std::string_view ext, ImageRecord &image)
    {
        m_pNext = std::make_unique<FakeDecodedImage>(decoded);
        image.m_dwResourceId = 9;
        image.m_dwColorKey = kMagentaKey;
        // The record starts out as keyed with magenta. The tests then check that the flag is
        // cleared when no pixel matches and that other file kinds replace the key.
        image.m_dwFlags = kImageKeyed;
        // The hook ignores the bytes, so one of any value will do.
        std::vector<uint8_t> bytes = {1};
        return DecodeImageMemory(bytes, ext, image, "res\\anim.gif");
    }

    // The arguments of one decoder call. A still image leaves one entry per load and an animation
    // two, the second asking for all frames.
    struct Call {
        uint32_t dwType;
        bool bAllFrames;
        int32_t nLastFrame;
    };
    std::unique_ptr<FakeDecodedImage> m_pNext;
    std::vector<Call> m_calls;
};

// The height follows from the list, so its length must be a multiple of nWidth: four colours at
// width 2 make two rows. The palette stays empty, which marks the image as true colour.
FakeDecodedImage MakeTrueColor(std::vector<PixelColor> colors, uint32_t nWidth)
{
    FakeDecodedImage image(nWidth, static_cast<uint32_t>(colors.size() / nWidth));
    image.m_colors = std::move(colors);
    return image;
}

TEST_F(ResourceImageTest, TrueColourBmpKeysMagentaAndFlipsRows)
{
    ImageRecord image;
    ASSERT_TRUE(Load(MakeTrueColor({{1, 2, 3}, kMagenta, {4, 5, 6}, {7, 8, 9}}, 2), ".bmp", image));
    EXPECT_EQ(m_calls[0].dwType, 1u);
    EXPECT_EQ(image.m_dwResourceId, 9u);
    EXPECT_EQ(image.m_dwFlags, uint32_t {kImageKeyed});
    EXPECT_EQ(image.m_wFrameCount, 1);
    // Four pixels at four bytes each.
    EXPECT_EQ(image.m_dwPixelBytes, 16u);
    EXPECT_FALSE(image.HasFrameDelays());
    // Top row first, blue green red alpha.
    EXPECT_EQ(image.m_pixels, (std::vector<uint8_t> {3, 2, 1, 255, 255, 0, 255, 0, 6, 5, 4, 255, 9, 8, 7, 255}));

    ImageRecord plain;
    ASSERT_TRUE(Load(MakeTrueColor({{1, 2, 3}, {4, 5, 6}}, 2), ".bmp", plain));
    // No pixel is magenta, so the keyed flag that Load set is cleared and both alpha bytes stay
    // 255.
    EXPECT_EQ(plain.m_dwFlags, 0u);
    EXPECT_EQ(plain.m_pixels[3], 255);
    EXPECT_EQ(plain.m_pixels[7], 255);
}

TEST_F(ResourceImageTest, RgbPngWithoutTransparencyLosesItsBlackPixels)
{
    // A true-colour PNG keys the codec's transparent colour, which is black
    // when the file has none.
    FakeDecodedImage decoded = MakeTrueColor({kBlack, kMagenta}, 2);
    decoded.m_transColor = kBlack;
    ImageRecord image;
    ASSERT_TRUE(Load(decoded, ".png", image));
    // The magenta key that Load put in has been replaced by black, so the magenta pixel at index 1
    // stays opaque.
    EXPECT_EQ(image.m_dwColorKey, 0u);
    EXPECT_EQ(image.m_dwFlags, uint32_t {kImageKeyed});
    EXPECT_EQ(image.m_pixels[3], 0);
    EXPECT_EQ(image.m_pixels[7], 255);

    // Valid alpha from the codec wins over the key: the black pixel now gets 10 where it got 0
    // before, though the keyed flag stays set.
    decoded.m_alpha = {10, 20};
    ImageRecord withAlpha;
    ASSERT_TRUE(Load(decoded, ".png", withAlpha));
    EXPECT_EQ(withAlpha.m_dwFlags, uint32_t {kImageKeyed | kImageAlpha});
    EXPECT_EQ(withAlpha.m_pixels[3], 10);
    EXPECT_EQ(withAlpha.m_pixels[7], 20);
}

TEST_F(ResourceImageTest, PaletteImagesFindTheirKeyIndex)
{
    FakeDecodedImage decoded(2, 1);
    decoded.m_palette = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}, kMagenta};
    decoded.m_indices = {7, 3};
    struct Row {
        const char *name;
        const char *ext;
        std::vector<uint8_t> indices;
        PixelColor entry7;
        int32_t nTransIndex;
        uint32_t dwKey;
        uint32_t dwFlags;
    };
    // An unused key index is still stored and only the flag is dropped. A GIF without a
    // transparent index reports -1, which becomes 0xFFFFFFFF as an unsigned key.
    const Row rows[] = {
        {"bmp, magenta at 7 and used", ".bmp", {7, 3}, kMagenta, -1, 7, kImageOwnPalette | kImageKeyed},
        {"bmp, magenta at 7 unused", ".bmp", {2, 3}, kMagenta, -1, 7, kImageOwnPalette},
        {"bmp, no exact magenta", ".bmp", {7, 3}, {254, 0, 255}, -1, kNoMagentaEntryKey, kImageOwnPalette},
        {"gif with transparent index", ".gif", {5, 3}, kMagenta, 5, 5, kImageOwnPalette | kImageKeyed},
        {"gif without", ".gif", {5, 3}, kMagenta, -1, 0xFFFFFFFF, kImageOwnPalette},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        decoded.m_indices = row.indices;
        decoded.m_palette[7] = row.entry7;
        decoded.m_nTransIndex = row.nTransIndex;
        ImageRecord image;
        ASSERT_TRUE(Load(decoded, row.ext, image));
        EXPECT_EQ(image.m_dwColorKey, row.dwKey);
        EXPECT_EQ(image.m_dwFlags, row.dwFlags);
        EXPECT_EQ(image.m_pixels, row.indices);
        EXPECT_EQ(image.m_wPaletteCount, 8);
        // Storage is always the full 256 entries of three bytes, even though only eight are
        // counted.
        ASSERT_EQ(image.m_ownPalette.size(), 256u * 3);
        // Palette entries begin with red, unlike the pixels, which begin with blue. Entry 7 starts
        // at byte 21.
        EXPECT_EQ(image.m_pPalette[7 * 3], row.entry7.nRed);
    }
}

TEST_F(ResourceImageTest, AnimationsStackFramesWithTheirDelays)
{
    // Three frames of 20 x 10 at 8 bits, transparent index 0 in use.
    FakeDecodedImage decoded(20, 10);
    decoded.m_nFrames = 3;
    decoded.m_palette.assign(4, PixelColor {9, 9, 9});
    decoded.m_indices.assign(200, 1);
    decoded.m_indices[0] = 0;
    decoded.m_nTransIndex = 0;
    // This delay must not show up: times ten it would be 500, but frame 0 is expected at 100. The
    // later frames turn 7 and 12 into 70 and 120.
    decoded.m_nDelay = 50;
    for (uint8_t f = 1; f <= 2; ++f) {
        FakeDecodedImage frame = decoded;
        frame.m_indices.assign(200, static_cast<uint8_t>(f + 1));
        frame.m_nDelay = f == 1 ? 7 : 12;
        decoded.m_frames.push_back(frame);
    }
    ImageRecord image;
    ASSERT_TRUE(Load(decoded, ".gif", image));
    // The first call finds out the frame count and the second fetches the frames up to the last
    // index, 2 for three frames.
    ASSERT_EQ(m_calls.size(), 2u);
    EXPECT_TRUE(m_calls[1].bAllFrames);
    EXPECT_EQ(m_calls[1].nLastFrame, 2);
    EXPECT_EQ(image.m_wWidth, 20);
    EXPECT_EQ(image.m_wHeight, 10);
    EXPECT_EQ(image.m_wFrameCount, 3);
    EXPECT_EQ(image.m_dwPixelBytes, 600u);
    EXPECT_EQ(image.m_dwFlags, uint32_t {kImageOwnPalette | kImageFrameDelays | kImageKeyed});
    EXPECT_EQ(image.m_frameDelays, (std::vector<uint32_t> {100, 70, 120}));
    // The transparent pixel is the top-left one of frame 0.
    EXPECT_EQ(image.m_pixels[0], 0);
    // Left end of the bottom row. If the rows were not flipped, the transparent 0 would land here
    // and not at byte 0.
    EXPECT_EQ(image.m_pixels[9 * 20], 1);
    EXPECT_EQ(image.m_pixels[200], 2);
    EXPECT_EQ(image.m_pixels[599], 3);
}

// The frames of an animation are held together to the pixels of one
// picture: the first ones that fit are kept, and the log says how many the
// file had, counting those the decoder already left out.
TEST_F(ResourceImageTest, AnimationsKeepTheFramesThatFitOnePictureAndSaySo)
{
    // Two frames of 1024 x 1024, 2097152 pixels, still fit and a third does not. The last row
    // shows a cap on the count as well: 300 single pixels are few, yet only 256 frames stay.
    const struct {
        const char *name;
        uint32_t nSide;
        int32_t nFrames, nDropped, nKept;
        const char8_t *szLog;  // empty: no line
    } rows[] = {
        {"3 frames of 1024 x 1024", 1024, 3, 0, 2, u8"图片res\\anim.gif有3帧,超出像素预算,只保留前2帧"},
        {"2 frames of 1024 x 1024", 1024, 2, 0, 2, u8""},
        {"2 frames of 8 x 8 and 5 left out", 8, 2, 5, 2, u8"图片res\\anim.gif有7帧,超出像素预算,只保留前2帧"},
        {"300 frames of 1 x 1", 1, 300, 0, 256, u8"图片res\\anim.gif有300帧,超出像素预算,只保留前256帧"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        FakeDecodedImage decoded(row.nSide, row.nSide);
        decoded.m_nFrames = row.nFrames;
        decoded.m_nDropped = row.nDropped;
        decoded.m_palette.assign(2, PixelColor {1, 2, 3});
        decoded.m_indices.assign(size_t {row.nSide} * row.nSide, 1);
        // The copy is taken while the frame list is empty. Pushing decoded itself would nest the
        // growing list in every frame and double the stored images each round.
        const FakeDecodedImage frame = decoded;
        for (int32_t f = 1; f < row.nFrames; ++f)
            decoded.m_frames.push_back(frame);
        m_calls.clear();
        ImageRecord image;
        // The log keeps growing from row to row, so only the text added by this load is compared.
        const std::string before = ReadLog();
        ASSERT_TRUE(Load(decoded, ".gif", image));
        EXPECT_EQ(image.m_wFrameCount, row.nKept);
        EXPECT_EQ(image.m_dwPixelBytes, uint64_t {row.nSide} * row.nSide * static_cast<uint32_t>(row.nKept));
        ASSERT_EQ(m_calls.size(), 2u);
        // Frames that will be dropped are not asked for: with two kept, the last index is 1.
        EXPECT_EQ(m_calls[1].nLastFrame, row.nKept - 1);
        const std::string written = ReadLog().substr(before.size());
        if (*row.szLog == 0) {
            EXPECT_EQ(written, "");
        } else {
            EXPECT_NE(written.find(platform::Gbk(row.szLog)), std::string::npos) << written;
        }
    }
}

// A reported count of 1 sets the delay flag but gives no usable delays, and 0 sets neither. Both
// load as one frame with a single decode, hence two calls in total.
TEST_F(ResourceImageTest, FrameCountsOfOneAndNone)
{
    FakeDecodedImage decoded = MakeTrueColor({{1, 2, 3}}, 1);
    decoded.m_nFrames = 1;
    ImageRecord one;
    ASSERT_TRUE(Load(decoded, ".gif", one));
    EXPECT_NE(one.m_dwFlags & kImageFrameDelays, 0u);
    EXPECT_FALSE(one.HasFrameDelays());
    EXPECT_EQ(one.m_wFrameCount, 1);
    decoded.m_nFrames = 0;
    ImageRecord none;
    ASSERT_TRUE(Load(decoded, ".gif", none));
    EXPECT_EQ(none.m_dwFlags & kImageFrameDelays, 0u);
    EXPECT_EQ(none.m_wFrameCount, 1);
    EXPECT_EQ(m_calls.size(), 2u);
}

TEST_F(ResourceImageTest, FailedDecodesAndOversizedImagesFailTheLoad)
{
    ImageRecord image;
    // A marker value: the failed decode below must leave the record as it was.
    image.m_wWidth = 3;
    m_pNext.reset();
    std::vector<uint8_t> bytes = {1};
    EXPECT_FALSE(DecodeImageMemory(bytes, ".bmp", image));
    EXPECT_EQ(image.m_wWidth, 3);
    EXPECT_FALSE(Load(MakeTrueColor({{1, 2, 3}}, 1), ".jpeg", image));
    // The count is still 1 from the failed decode above, so .jpeg was refused before the decoder
    // was asked.
    EXPECT_EQ(m_calls.size(), 1u);

    FakeDecodedImage wide(65536, 1);
    EXPECT_FALSE(Load(wide, ".bmp", image));
    // Each side fits 16 bits, but the product is 4294836225 pixels. The refusal must come before
    // the first pixel is read, since the empty buffers would throw.
    FakeDecodedImage huge(65535, 65535);
    EXPECT_FALSE(Load(huge, ".bmp", image));
    // A missing frame of an animation fails too.
    FakeDecodedImage animated = MakeTrueColor({{1, 2, 3}}, 1);
    // Two frames are announced but m_frames is empty, so GetFrame(1) answers null.
    animated.m_nFrames = 2;
    EXPECT_FALSE(Load(animated, ".gif", image));
}

TEST_F(ResourceImageTest, RegistryLoadsImagesThroughTheDecoder)
{
    m_dir.Write("Face.BMP", "bytes");
    // The image has to be ready before RegisterFile, which decodes at once when its load argument
    // is true.
    m_pNext = std::make_unique<FakeDecodedImage>(MakeTrueColor({kMagenta, {1, 1, 1}}, 2));
    ResourceManager registry;
    uint32_t dwId = registry.RegisterFile(m_dir.GetPath() + "Face.BMP", std::nullopt, ".imge", true, 0);
    ImageRecord *pImage = registry.GetImageByName("Face");
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->m_dwResourceId, dwId);
    EXPECT_EQ(pImage->m_dwColorKey, kMagentaKey);
    EXPECT_EQ(pImage->m_dwFlags, uint32_t {kImageKeyed});
    // Releasing the object keeps the record; the next lookup decodes again.
    registry.ReleaseObject(dwId);
    EXPECT_NE(registry.GetImage(dwId), nullptr);
    // One decode at registration and one after the release. The lookup by name in between reused
    // the object.
    EXPECT_EQ(m_calls.size(), 2u);
}

}  // namespace
}  // namespace engine
