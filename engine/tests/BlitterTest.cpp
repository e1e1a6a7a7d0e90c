/*
 * Checks the engine's blitter in three ways: hand-worked pixels for single rules, a table of which
 * member is chosen, and thousands of random draws compared with the reference blitter. A typical
 * test builds an image with MakeImage, places it with PlaceAt or PlaceTopLeft, draws it onto a
 * Canvas and compares words. Canvas surrounds its pixels with guard words, so that writes just
 * outside the plane are noticed. BlitImage may store a radius in the geometry, so the random test
 * gives each blitter its own copy.
 */
#include "engine/render/Blitter.h"
#include "engine/resource/ImageRecord.h"
#include "engine/tests/BlitReference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace engine {
namespace {

constexpr uint32_t kCanary = 0xDEADBEEF;
constexpr size_t kGuardWords = 64;

// A plane with guard words before and after its pixels.
class Canvas {
public:
    // The whole buffer starts as canary and only the middle is overwritten with dwFill, which
    // leaves kGuardWords at each end.
    Canvas(int32_t nWidth, int32_t nHeight, uint32_t dwFill = 0)
        : m_words(kGuardWords * 2 + size_t(nWidth) * nHeight, kCanary)
    {
        m_plane.pPixels = m_words.data() + kGuardWords;
        m_plane.nWidth = nWidth;
        m_plane.nHeight = nHeight;
        std::fill_n(m_plane.pPixels, size_t(nWidth) * nHeight, dwFill);
    }
    const PixelPlane &Plane() const { return m_plane; }
    uint32_t &At(int32_t x, int32_t y) { return m_plane.pPixels[y * m_plane.nWidth + x]; }
    // Includes the guard words, so comparing two canvases compares their guards too.
    const std::vector<uint32_t> &Words() const { return m_words; }
    bool GuardsIntact() const
    {
        // Walks in from both ends at once: i = 0 tests the first and the last word of the buffer.
        for (size_t i = 0; i < kGuardWords; ++i)
            if (m_words[i] != kCanary || m_words[m_words.size() - 1 - i] != kCanary)
                return false;
        return true;
    }
    // A default copy would leave pPixels pointing into the other canvas's buffer, and drawing on
    // the copy would then change the original.
    Canvas(const Canvas &other) : m_words(other.m_words), m_plane(other.m_plane)
    {
        m_plane.pPixels = m_words.data() + kGuardWords;
    }

private:
    std::vector<uint32_t> m_words;
    PixelPlane m_plane;
};

// Masked and Keyed are both 32-bit and differ only in the key flag, which decides between a plain
// and a masked copy at full opacity.
enum class Format { Masked, Keyed, Alpha, Indexed, IndexedAlpha };

uint32_t FlagsOf(Format eFormat)
{
    switch (eFormat) {
    case Format::Masked: return 0;
    case Format::Keyed: return kImageKeyed;
    case Format::Alpha: return kImageAlpha;
    case Format::Indexed: return kImageOwnPalette | kImageKeyed;
    case Format::IndexedAlpha: return kImageOwnPalette | kImageAlpha | kImageKeyed;
    }
    return 0;
}

// An image whose pixels the test fills; palette images get a 256-entry palette.
ImageRecord MakeImage(Format eFormat, int32_t nWidth, int32_t nHeight, int32_t nFrames = 1)
{
    ImageRecord image;
    image.m_wWidth = uint16_t(nWidth);
    image.m_wHeight = uint16_t(nHeight);
    image.m_wFrameCount = uint16_t(nFrames);
    image.m_dwFlags = FlagsOf(eFormat);
    // Size, frame count and flags must be set first, since GetImageWalkBytes works from the
    // record. Zeroed bytes make unset 32-bit pixels transparent and unset indices 0.
    image.m_pixels.assign(GetImageWalkBytes(image), 0);
    if (image.IsPaletteImage()) {
        image.m_ownPalette.assign(256 * 3, 0);
        // Points into m_ownPalette, so that vector must not be resized afterwards.
        image.m_pPalette = image.m_ownPalette.data();
        image.m_wPaletteCount = 256;
    }
    return image;
}

// y counts through all frames, which lie one below the other: row 3 of the second frame in a
// 10-high image is y = 13.
void SetPixel32(ImageRecord &image, int32_t x, int32_t y, uint32_t dwPixel)
{
    std::memcpy(&image.m_pixels[(size_t(y) * image.m_wWidth + x) * 4], &dwPixel, 4);
}

EntityGeometry PlaceAt(int32_t nCenterX, int32_t nCenterY, int32_t nWidth, int32_t nHeight, double dAngle = 0.0)
{
    EntityGeometry g;
    g.nScreenX = nCenterX;
    g.nScreenY = nCenterY;
    g.nWidth = nWidth;
    g.nHeight = nHeight;
    g.dAngle = dAngle;
    return g;
}

// Only fills in the rectangle; a draw uses it when the clip flag is set as well. The edges are not
// plane coordinates, since nCenter minus nScreen is added to them.
void SetClip(EntityGeometry &g, int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom)
{
    g.rcClip[0] = nLeft;
    g.rcClip[1] = nTop;
    g.rcClip[2] = nRight;
    g.rcClip[3] = nBottom;
}

// The geometry of an unrotated picture whose top-left corner is (x, y).
EntityGeometry PlaceTopLeft(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight)
{
    // Adds the same rounded-up half that BlitImage subtracts, so odd sizes come out right too:
    // width 1 at x = 1 is centred on 2 and drawn at 2 - 1 = 1.
    return PlaceAt(x + (nWidth + 1) / 2, y + (nHeight + 1) / 2, nWidth, nHeight);
}

// The expected blend of one channel, with k from 0 to 255. The sum is divided by 256, so white on
// white at k = 255 gives 254.
uint32_t Blend(uint32_t c, uint32_t d, uint32_t k) { return (c * k + d * (255 - k)) >> 8; }

// ---- the rules' numeric cases ----

TEST(Blitter, MaskedSourceFadesWithOpacityByte127)
{
    ImageRecord image = MakeImage(Format::Keyed, 1, 1);
    SetPixel32(image, 0, 0, 0xFF204080);
    Canvas canvas(3, 3, 0xFF102030);
    EntityGeometry g = PlaceTopLeft(1, 1, 1, 1);
    BlitImage(canvas.Plane(), g, image, 0, 0, 1, 1, 0.5, kNoMatte);
    // Blue, for example, comes to (128 * 127 + 48 * 128) >> 8 = 87.
    const uint32_t expected = Blend(0x80, 0x30, 127) | Blend(0x40, 0x20, 127) << 8 | Blend(0x20, 0x10, 127) << 16 |
                              0xFF000000u;
    EXPECT_EQ(canvas.At(1, 1), expected);
    // Ties the helper to the spelled-out formula, so a slip in Blend cannot hide inside the
    // expected value.
    EXPECT_EQ(Blend(0x80, 0x30, 127), (0x80u * 127 + 0x30u * 128) >> 8);
    EXPECT_EQ(canvas.At(0, 0), 0xFF102030u);
}

TEST(Blitter, AlphaSourceAtFullOpacity)
{
    struct Row {
        const char *name;
        uint32_t dwSource;
        uint32_t dwDestination;
        uint32_t dwExpected;
    };
    // The destination alpha picks the rule: 0 copies the source, anything else blends. In the last
    // row k = 64 gives (255 * 64) >> 8 = 63 per channel, and the alpha stays 0x80 because that is
    // more than 64.
    const Row rows[] = {
        {"A 128 over an empty pixel is copied unchanged", 0x80406080, 0x00000000, 0x80406080},
        {"A 128 over an opaque pixel blends with k 128 and keeps 255", 0x80406080, 0xFF000000,
         0xFF000000u | Blend(0x40, 0, 128) << 16 | Blend(0x60, 0, 128) << 8 | Blend(0x80, 0, 128)},
        {"a full blend gives 254", 0xFFFFFFFF, 0xFF000000, 0xFFFEFEFE},
        {"an alpha-0 source pixel is not drawn", 0x00FFFFFF, 0x11223344, 0x11223344},
        {"a semi-transparent destination keeps the larger alpha", 0x40FFFFFF, 0x80000000,
         0x80000000u | Blend(255, 0, 64) * 0x010101u},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ImageRecord image = MakeImage(Format::Alpha, 1, 1);
        SetPixel32(image, 0, 0, row.dwSource);
        Canvas canvas(1, 1, row.dwDestination);
        EntityGeometry g = PlaceTopLeft(0, 0, 1, 1);
        BlitImage(canvas.Plane(), g, image, 0, 0, 1, 1, 1.0, kNoMatte);
        EXPECT_EQ(canvas.At(0, 0), row.dwExpected);
    }
}

TEST(Blitter, OnOpaqueFlagLeavesNonOpaquePixelsAndKeepsAlpha)
{
    ImageRecord image = MakeImage(Format::Alpha, 4, 1);
    for (int32_t x = 0; x < 4; ++x)
        SetPixel32(image, x, 0, 0x80FFFFFF);
    Canvas canvas(4, 1);
    // Alphas 0, 127, 254 and 255 over one colour. Only an exact 255 lets the source through, so
    // 254 is the case that catches a loose comparison.
    canvas.At(0, 0) = 0x00102030;
    canvas.At(1, 0) = 0x7F102030;
    canvas.At(2, 0) = 0xFE102030;
    canvas.At(3, 0) = 0xFF102030;
    EntityGeometry g = PlaceTopLeft(0, 0, 4, 1);
    g.dwFlags = kGeometryOnOpaque;
    BlitImage(canvas.Plane(), g, image, 0, 0, 4, 1, 1.0, kNoMatte);
    EXPECT_EQ(canvas.At(0, 0), 0x00102030u);
    EXPECT_EQ(canvas.At(1, 0), 0x7F102030u);
    EXPECT_EQ(canvas.At(2, 0), 0xFE102030u);
    EXPECT_EQ(canvas.At(3, 0), 0xFF000000u | Blend(255, 0x10, 128) << 16 | Blend(255, 0x20, 128) << 8 |
                                   Blend(255, 0x30, 128));
}

TEST(Blitter, HalfDegreeMovesMaskedImageToTheSquareCornerButTurnsAlphaImage)
{
    // A 4x2 image: radius trunc(sqrt(4 + 1) + 0.5) = 2, so the square's
    // corner is (cx - 2, cy - 2), one row above the unrotated corner.
    for (Format eFormat : {Format::Keyed, Format::Alpha}) {
        SCOPED_TRACE(eFormat == Format::Keyed ? "masked" : "alpha");
        ImageRecord image = MakeImage(eFormat, 4, 2);
        // Pixels are numbered 1 to 8 in reading order, so an expected value tells which source
        // pixel arrived.
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 4; ++x)
                SetPixel32(image, x, y, 0xFF000000u | uint32_t(y * 4 + x + 1));
        Canvas canvas(10, 10);
        EntityGeometry g = PlaceAt(5, 5, 4, 2, 0.5);
        BlitImage(canvas.Plane(), g, image, 0, 0, 4, 2, 1.0, kNoMatte);
        EXPECT_EQ(g.nRadius, 2);
        if (eFormat == Format::Keyed) {
            // The keyed image truncates 0.5 to 0 and is copied straight, but from the square's
            // corner: pixel 8, at (3, 1) in the source, lands on (6, 4), and row 5 stays empty.
            EXPECT_EQ(canvas.At(3, 3), 0xFF000001u);
            EXPECT_EQ(canvas.At(6, 4), 0xFF000008u);
            EXPECT_EQ(canvas.At(3, 5), 0u);
        } else {
            // Sampled through c = 1023, s = 8: the top row's right half
            // climbs one line and the bottom row's right half moves up.
            EXPECT_EQ(canvas.At(3, 3), 0u);
            // Here u = 0 and v = -2, so the column is 2 and the row 1 - floor(2046 / 1024) = 0,
            // which is pixel 3.
            EXPECT_EQ(canvas.At(5, 3), 0xFF000003u);
            EXPECT_EQ(canvas.At(3, 4), 0xFF000001u);
            EXPECT_EQ(canvas.At(5, 4), 0xFF000007u);
            EXPECT_EQ(canvas.At(5, 5), 0xFF000007u);
            // Here u = 1 and v = 0 give row 1 - floor(-8 / 1024) = 2, just below the image.
            EXPECT_EQ(canvas.At(6, 5), 0u);
        }
    }
}

TEST(Blitter, FrameBlockAcceptsTheSecondFrameButNotBeyond)
{
    ImageRecord image = MakeImage(Format::Keyed, 10, 10, 2);
    // Column 0 holds its row number in the blue byte, so the canvas corner shows at which row
    // reading began.
    for (int32_t y = 0; y < 20; ++y)
        SetPixel32(image, 0, y, 0xFF000000u | uint32_t(y));
    struct Row {
        int32_t sy;
        uint32_t dwExpected;
    };
    // Row 10 opens the second frame. Row 20 leaves no height after the cut and -1 is refused
    // outright, so both leave the canvas empty.
    for (const Row &row : {Row{10, 0xFF00000Au}, Row{20, 0u}, Row{-1, 0u}}) {
        SCOPED_TRACE(row.sy);
        Canvas canvas(10, 10);
        EntityGeometry g = PlaceTopLeft(0, 0, 10, 10);
        BlitImage(canvas.Plane(), g, image, 0, row.sy, 10, 10, 1.0, kNoMatte);
        EXPECT_EQ(canvas.At(0, 0), row.dwExpected);
        EXPECT_TRUE(canvas.GuardsIntact());
    }
}

TEST(Blitter, MatteTintsMaskedSourceOnlyBelowFullOpacity)
{
    ImageRecord image = MakeImage(Format::Keyed, 1, 1);
    SetPixel32(image, 0, 0, 0xFF000000);  // black
    const uint32_t dwRed = 0x000000FF;     // COLORREF
    struct Row {
        double dOpacity;
        uint32_t dwExpected;
    };
    // At 0.5 the green canvas vanishes, because black fades towards the red matte: (0 * 127 + 255
    // * 128) >> 8 = 127. At full opacity the matte is unused and black is copied.
    for (const Row &row : {Row{0.5, 0xFF000000u | Blend(0, 255, 127) << 16}, Row{1.0, 0xFF000000u}}) {
        SCOPED_TRACE(row.dOpacity);
        Canvas canvas(1, 1, 0xFF00FF00);
        EntityGeometry g = PlaceTopLeft(0, 0, 1, 1);
        BlitImage(canvas.Plane(), g, image, 0, 0, 1, 1, row.dOpacity, dwRed);
        EXPECT_EQ(canvas.At(0, 0), row.dwExpected);
    }
}

TEST(Blitter, MatteThresholdDiffersBetweenAlphaAndIndexedAlpha)
{
    // Threshold 0x40 in the matte's top byte; a pixel of alpha exactly 0x40
    // passes A >= t (indexed) but not A > t (32-bit).
    const uint32_t dwMatte = 0x40000000u | 0x0000FF;
    ImageRecord alpha = MakeImage(Format::Alpha, 2, 1);
    SetPixel32(alpha, 0, 0, 0x40FFFFFF);
    SetPixel32(alpha, 1, 0, 0x41FFFFFF);
    ImageRecord indexed = MakeImage(Format::IndexedAlpha, 2, 1);
    indexed.m_dwColorKey = 9;
    // Two bytes per pixel, index then alpha. Key 9 matches neither index, so the alpha alone
    // decides.
    indexed.m_pixels = {1, 0x40, 1, 0x00};
    Canvas a(2, 1, 0xFF000000), b(2, 1, 0xFF000000);
    EntityGeometry g = PlaceTopLeft(0, 0, 2, 1);
    BlitImage(a.Plane(), g, alpha, 0, 0, 2, 1, 1.0, dwMatte);
    EXPECT_EQ(a.At(0, 0), 0xFF000000u);
    // Alpha 0x41 is just above the threshold. White mixed with the red matte at k = 65 gives red
    // 254 and green and blue 64, so the pixel must differ from the black canvas.
    EXPECT_NE(a.At(1, 0), 0xFF000000u);
    BlitImage(b.Plane(), g, indexed, 0, 0, 2, 1, 1.0, 0x0000FF);  // t = 0: alpha 0 is drawn too
    // k = 0: the colour becomes the matte's, (255 * 255) >> 8 = 254 red.
    EXPECT_EQ(b.At(1, 0), 0xFFFE0000u);
}

TEST(Blitter, NinetyDegreesPutsTheBottomRowOnTheRight)
{
    // cos = 0, sin = 1023/1024 at 90 degrees (pi taken as 3.14159).
    ImageRecord image = MakeImage(Format::Keyed, 4, 4);
    // The other rows have alpha 0 and are skipped, so the box measured below belongs to the bottom
    // row alone.
    for (int32_t x = 0; x < 4; ++x)
        SetPixel32(image, x, 3, 0xFF0000FF);
    Canvas canvas(12, 12);
    EntityGeometry g = PlaceAt(6, 6, 4, 4, 90.0);
    BlitImage(canvas.Plane(), g, image, 0, 0, 4, 4, 1.0, kNoMatte);
    // The box starts inside out, so the first hit sets all four edges, and the checks fail if
    // nothing was drawn.
    int32_t nLeft = 12, nRight = -1, nTop = 12, nBottom = -1;
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            if (canvas.At(x, y) == 0xFF0000FFu) {
                nLeft = std::min(nLeft, x), nRight = std::max(nRight, x);
                nTop = std::min(nTop, y), nBottom = std::max(nBottom, y);
            }
    // Radius 3, corner (3, 3): the row lands in column 7, right of the
    // centre. sin is 1023/1024, so one of its four pixels shows twice.
    EXPECT_EQ(nLeft, 7);
    EXPECT_EQ(nRight, 7);
    EXPECT_EQ(nTop, 4);
    EXPECT_EQ(nBottom, 8);
}

TEST(Blitter, OpacityAboveOneSaturatesInTheFilter)
{
    // The filtered blend uses a whatever the opacity: 1.2 must act as 1.0,
    // not as a byte that wrapped to 50.
    ImageRecord image = MakeImage(Format::Alpha, 6, 6);
    // With a single colour, interpolation cannot matter and only the opacity could make the
    // canvases differ.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            SetPixel32(image, x, y, 0xFF8040C0);
    Canvas one(16, 16, 0xFF101010), over(16, 16, 0xFF101010);
    EntityGeometry g = PlaceAt(8, 8, 6, 6, 30.0);
    g.dwFlags = kGeometryFiltered;
    BlitImage(one.Plane(), g, image, 0, 0, 6, 6, 1.0, kNoMatte);
    BlitImage(over.Plane(), g, image, 0, 0, 6, 6, 1.2, kNoMatte);
    EXPECT_EQ(one.Words(), over.Words());
    // Rules out that the canvases are equal merely because nothing was drawn.
    EXPECT_NE(one.At(8, 8), 0xFF101010u);
}

TEST(Blitter, InvertModeOnOneBytePaletteImageReadsOneBytePerPixel)
{
    ImageRecord image = MakeImage(Format::Indexed, 3, 3);
    image.m_dwColorKey = 0;
    image.m_pixels = {0, 1, 0, 1, 1, 1, 0, 1, 0};  // a plus sign; exactly 9 bytes
    Canvas canvas(9, 9, 0x00102030);
    EntityGeometry g = PlaceAt(4, 4, 3, 3);
    g.dwFlags = kGeometryInvert;
    BlitImage(canvas.Plane(), g, image, 0, 0, 3, 3, 1.0, kNoMatte);
    // Radius 3, so the square's corner is (1, 1) and the plus sits at (2..4, 2..4).
    EXPECT_EQ(canvas.At(3, 3), 0xFFEFDFCFu);
    EXPECT_EQ(canvas.At(2, 3), 0xFFEFDFCFu);
    EXPECT_EQ(canvas.At(2, 2), 0x00102030u);
    int nInverted = 0;
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x)
            nInverted += canvas.At(x, y) == 0xFFEFDFCFu;
    // The plus has five set indices, so the count catches stray pixels that the spot checks miss.
    EXPECT_EQ(nInverted, 5);
}

TEST(Blitter, PaletteWithoutColoursIsLoggedAndNotDrawn)
{
    ImageRecord image = MakeImage(Format::Indexed, 1, 1);
    // The 256 entries stay in m_ownPalette; only the pointer is cleared, and that alone must stop
    // the draw.
    image.m_pPalette = nullptr;
    Canvas canvas(1, 1, 0x12345678);
    EntityGeometry g = PlaceTopLeft(0, 0, 1, 1);
    BlitImage(canvas.Plane(), g, image, 0, 0, 1, 1, 1.0, kNoMatte);
    EXPECT_EQ(canvas.At(0, 0), 0x12345678u);
}

// ---- the members called directly ----

TEST(Blitter, DirectCallsStayInsideSourceAndPalette)
{
    // 3x2 index pixels, each index beyond the two palette entries given.
    const std::vector<uint8_t> pixels{200, 201, 202, 203, 204, 205};
    const std::vector<uint8_t> palette{10, 20, 30, 40, 50, 60};
    Canvas canvas(4, 4, 0x11111111);
    // Asks for 8x8 pixels from a buffer that holds 3x2, under a clip rectangle larger than the
    // plane. Key 256 lies beyond any index byte, so no pixel is hidden.
    BlitSource src{pixels, 3, 0, 0, 8, 8, 256, palette};
    BlitIndexed(canvas.Plane(), 0, 0, Rect{-5, -5, 99, 99}, src, 1.0, kNoMatte);
    EXPECT_EQ(canvas.At(2, 1), 0xFF000000u) << "entries past the palette read as black";
    EXPECT_EQ(canvas.At(3, 0), 0x11111111u) << "width cut to the row";
    EXPECT_EQ(canvas.At(0, 2), 0x11111111u) << "height cut to the rows present";
    EXPECT_TRUE(canvas.GuardsIntact());

    Canvas untouched(4, 4, 0x11111111);
    // In turn a negative column, a negative row and a row length of 0; the plain and the rotated
    // member must both refuse each.
    for (BlitSource bad : {BlitSource{pixels, 3, -1, 0, 3, 2, 256, palette},
                           BlitSource{pixels, 3, 0, -1, 3, 2, 256, palette},
                           BlitSource{pixels, 0, 0, 0, 3, 2, 256, palette}}) {
        BlitIndexed(untouched.Plane(), 0, 0, Rect{0, 0, 4, 4}, bad, 1.0, kNoMatte);
        BlitIndexedRotated(untouched.Plane(), 0, 0, Rect{0, 0, 4, 4}, bad, 45.0, 1.0, kNoMatte);
    }
    EXPECT_EQ(untouched.Words(), Canvas(4, 4, 0x11111111).Words());
}

TEST(Blitter, NoOpacityDrawsNothing)
{
    ImageRecord image = MakeImage(Format::Alpha, 2, 2);
    std::fill(image.m_pixels.begin(), image.m_pixels.end(), 0xFF);
    // NaN compares false with everything, so a check for dOpacity <= 0 would let it through, while
    // a negated dOpacity > 0 stops all three.
    for (double dOpacity : {0.0, -0.5, std::nan("")}) {
        for (uint32_t dwFlags : {0u, uint32_t(kGeometryFiltered)}) {
            Canvas canvas(4, 4, 0x01020304);
            // The filter is chosen only for a turned image, so the flagged pass uses 20 degrees.
            EntityGeometry g = PlaceAt(2, 2, 2, 2, dwFlags != 0 ? 20.0 : 0.0);
            g.dwFlags = dwFlags;
            BlitImage(canvas.Plane(), g, image, 0, 0, 2, 2, dOpacity, kNoMatte);
            EXPECT_EQ(canvas.Words(), Canvas(4, 4, 0x01020304).Words());
        }
    }
}

// ---- the choice of member ----

TEST(Blitter, ChoiceOfMember)
{
    struct Row {
        const char *name;
        Format eFormat;
        uint32_t dwGeometryFlags;
        double dAngle;
        double dOpacity;
        BlitMember eExpected;
    };
    // The angles probe both rules: 0.9 is no turn for an image without alpha, while 0.1 turns one
    // that has it. The plain alpha row shows that the filter flag does nothing at angle 0.
    const Row rows[] = {
        {"invert first, 32-bit", Format::Keyed, kGeometryInvert | kGeometryFiltered, 10, 1, BlitMember::InvertShape},
        {"invert first, palette", Format::Indexed, kGeometryInvert, 0, 1, BlitMember::InvertIndexedShape},
        {"invert needs the key flag", Format::Masked, kGeometryInvert, 0, 1, BlitMember::Opaque},
        {"32-bit whole angle filtered", Format::Keyed, kGeometryFiltered, 1.0, 1, BlitMember::Filtered},
        {"32-bit whole angle", Format::Keyed, 0, -1.0, 1, BlitMember::MaskedRotated},
        {"32-bit fraction is unrotated", Format::Keyed, 0, 0.9, 1, BlitMember::Masked},
        {"32-bit unkeyed opaque", Format::Masked, 0, 0, 1, BlitMember::Opaque},
        {"32-bit unkeyed above 1", Format::Masked, 0, 0.5, 1.5, BlitMember::Opaque},
        {"32-bit unkeyed faded", Format::Masked, 0, 0, 0.99, BlitMember::Masked},
        {"32-bit keyed", Format::Keyed, 0, 0, 1, BlitMember::Masked},
        {"alpha exact angle filtered", Format::Alpha, kGeometryFiltered, 0.1, 1, BlitMember::Filtered},
        {"alpha exact angle", Format::Alpha, 0, 0.1, 1, BlitMember::AlphaRotated},
        {"alpha on opaque", Format::Alpha, kGeometryOnOpaque, 0, 1, BlitMember::AlphaOnOpaque},
        {"alpha", Format::Alpha, kGeometryFiltered, 0, 1, BlitMember::Alpha},
        {"indexed whole filtered", Format::Indexed, kGeometryFiltered, 2, 1, BlitMember::IndexedFiltered},
        {"indexed whole", Format::Indexed, 0, 2, 1, BlitMember::IndexedRotated},
        {"indexed fraction", Format::Indexed, kGeometryOnOpaque, 0.5, 1, BlitMember::Indexed},
        {"indexed alpha exact filtered", Format::IndexedAlpha, kGeometryFiltered, 0.5, 1,
         BlitMember::IndexedAlphaFiltered},
        {"indexed alpha exact", Format::IndexedAlpha, 0, -0.5, 1, BlitMember::IndexedAlphaRotated},
        {"indexed alpha on opaque", Format::IndexedAlpha, kGeometryOnOpaque, 0, 1, BlitMember::IndexedAlphaOnOpaque},
        {"indexed alpha", Format::IndexedAlpha, 0, 0, 1, BlitMember::IndexedAlpha},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ImageRecord image = MakeImage(row.eFormat, 1, 1);
        if (row.eFormat == Format::Masked && (row.dwGeometryFlags & kGeometryInvert))
            image.m_dwFlags = 0;
        EntityGeometry g = PlaceAt(0, 0, 1, 1, row.dAngle);
        g.dwFlags = row.dwGeometryFlags;
        // Both choosers are held to one table, so the random comparison cannot pass just because
        // they share a mistake covered here.
        EXPECT_EQ(ChooseBlitMember(g, image, row.dOpacity), row.eExpected);
        EXPECT_EQ(reference::Choose(g, image, row.dOpacity), row.eExpected);
    }
}

TEST(Blitter, BoundsAndClipRectangles)
{
    EntityGeometry g = PlaceAt(10, 20, 5, 4);
    // Unrotated, the corner is (10 - 3, 20 - 2), and the far edges add the size: 7 + 5 and 18 + 4.
    EXPECT_EQ(BoundsOf(g), (Rect{7, 18, 12, 22}));
    g.dAngle = 10;
    EXPECT_EQ(BoundsOf(g), (Rect{6, 16, 14, 24}));  // radius trunc(sqrt(9 + 4) + 0.5) = 4
    EXPECT_EQ(g.nRadius, 4);
    EXPECT_EQ(GetBoundingRadius(5, 4), 4);
    // An empty width must yield 0; the formula alone would give trunc(sqrt(0 + 4) + 0.5) = 2.
    EXPECT_EQ(GetBoundingRadius(0, 4), 0);

    Canvas canvas(50, 40);
    g.nCenterX = 110;
    g.nCenterY = 20;
    // The shift is 110 - 10 = 100 across and 0 down, so -100 to -80 becomes 0 to 20, and the
    // bottom edge 60 is cut to the plane's 40.
    SetClip(g, -100, 5, -80, 60);
    EXPECT_EQ(ClipRectOf(canvas.Plane(), g), (Rect{0, 5, 20, 40}));
    // Shifted, this spans -100 to -50, wholly left of the plane, and an empty overlap must come
    // back as the zero rectangle.
    SetClip(g, -200, 5, -150, 60);
    EXPECT_EQ(ClipRectOf(canvas.Plane(), g), Rect{});
}

// ---- the fast paths against the literal reference ----

struct RandomCase {
    Format eFormat;
    ImageRecord image;
    EntityGeometry geometry;
    int32_t sx, sy, sw, sh;
    double dOpacity;
    uint32_t dwMatte;
    int32_t nPlaneWidth, nPlaneHeight;
};

// All values come from one generator, so the order of the picks matters: adding or moving one
// changes the cases that follow.
RandomCase MakeRandomCase(std::mt19937 &rng)
{
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    RandomCase c{};
    c.eFormat = static_cast<Format>(pick(0, 4));
    const bool bLarge = pick(0, 3) == 0;
    const int32_t w = pick(1, bLarge ? 40 : 10), h = pick(1, bLarge ? 20 : 10), nFrames = pick(0, 2);
    c.image = MakeImage(c.eFormat, w, h, nFrames);
    for (size_t i = 0; i < c.image.m_pixels.size(); ++i) {
        // Roughly three bytes in ten are 0, three in ten 255 and the rest random, because the
        // blend rules change at the ends of the range.
        const int32_t n = pick(0, 9);
        c.image.m_pixels[i] = uint8_t(n < 3 ? 0 : n < 6 ? 255 : pick(0, 255));
    }
    // Game art comes in runs of empty, opaque or soft pixels; runs of eight
    // reach the row kernels' whole-group paths, which scattered alphas miss.
    if (!c.image.IsPaletteImage() && pick(0, 2) == 0) {
        for (size_t i = 3; i < c.image.m_pixels.size(); i += 4) {
            // Pixel numbers shifted by w fall into groups of eight that cycle through empty,
            // opaque and random alpha. With w = 5, pixels 0 to 2 are empty, 3 to 10 opaque and 11
            // to 18 random.
            const size_t nRun = (i / 4 + size_t(w)) / 8 % 3;
            c.image.m_pixels[i] = uint8_t(nRun == 0 ? 0 : nRun == 1 ? 255 : pick(0, 255));
        }
    }
    if (c.image.IsPaletteImage())
        for (auto &byte : c.image.m_ownPalette)
            byte = uint8_t(pick(0, 255));
    // Index 0 is common in the data, so small keys hide pixels often enough to matter.
    c.image.m_dwColorKey = c.image.IsPaletteImage() ? uint32_t(pick(0, 3)) : 0xFF00FF;
    const int32_t nSourceHeight = h * std::max(1, nFrames);
    // About one origin in six is negative and must draw nothing; w itself is possible too and
    // leaves no width. The sizes may exceed the image by two, to exercise the cut.
    c.sx = pick(0, 5) == 0 ? pick(-3, -1) : pick(0, w);
    c.sy = pick(0, 5) == 0 ? pick(-3, -1) : pick(0, nSourceHeight);
    c.sw = pick(0, w + 2);
    c.sh = pick(0, nSourceHeight + 2);
    c.nPlaneWidth = pick(1, 48);
    c.nPlaneHeight = pick(1, 32);
    EntityGeometry &g = c.geometry;
    // The size that remains after BlitImage's own cut; a geometry of exactly this size is drawn
    // unscaled. In a third of the cases a random size, 0 included, takes its place.
    const int32_t nCutW = std::min(c.sw, w - c.sx), nCutH = std::min(c.sh, nSourceHeight - c.sy);
    const bool bScaled = pick(0, 2) == 0;
    g.nWidth = bScaled ? pick(0, 30) : nCutW;
    g.nHeight = bScaled ? pick(0, 30) : nCutH;
    g.nScreenX = pick(-20, c.nPlaneWidth + 20);
    g.nScreenY = pick(-20, c.nPlaneHeight + 20);
    g.nCenterX = g.nScreenX + pick(-5, 5);
    g.nCenterY = g.nScreenY + pick(-5, 5);
    // Half the cases leave the radius to be computed. The others carry a stored one that need not
    // fit the size, and both blitters must use it alike.
    g.nRadius = pick(0, 1) == 0 ? 0 : pick(1, 30);
    // Zero is listed three times to keep unrotated draws common, and 0.5 and -0.7 separate the
    // exact angle rule from the truncating one.
    static const double kAngles[] = {0.0,   0.0,  0.0,  0.5,  -0.7,  1.0,   30.0, 45.0,
                                     90.0,  133.7, 180.0, -45.0, 271.3, 270.0, -90.0, 360.0};
    g.dAngle = pick(0, 4) == 0 ? std::uniform_real_distribution<double>(-400, 400)(rng)
                               : kAngles[pick(0, int32_t(std::size(kAngles)) - 1)];
    static const uint32_t kFlags[] = {kGeometryClip, kGeometryOnOpaque, kGeometryFiltered, kGeometryInvert};
    for (uint32_t dwFlag : kFlags)
        if (pick(0, 3) == 0)
            g.dwFlags |= dwFlag;
    // The edges are picked independently, so the rectangle can be empty or inside out.
    SetClip(g, pick(-10, 30), pick(-10, 30), pick(-10, 50), pick(-10, 50));
    // 0.004 truncates to byte 1 and 0.999 to 254, values above 1 saturate, and the last two must
    // draw nothing.
    static const double kOpacities[] = {1.0, 1.0, 0.5, 0.3, 0.999, 0.004, 1.2, 2.5, 0.0, -1.0};
    c.dOpacity = pick(0, 3) == 0 ? std::uniform_real_distribution<double>(0, 1)(rng) : kOpacities[pick(0, 9)];
    // A random matte fills all 32 bits, so its top byte varies the threshold as well.
    c.dwMatte = pick(0, 2) == 0 ? uint32_t(rng()) : kNoMatte;
    return c;
}

TEST(Blitter, FastPathsEqualTheLiteralReference)
{
    // The fixed seed repeats the same cases on each run with the same standard library, so the
    // case number in a failure is enough to find it again.
    std::mt19937 rng(20120305);
    for (int n = 0; n < 30000; ++n) {
        RandomCase c = MakeRandomCase(rng);
        Canvas fast(c.nPlaneWidth, c.nPlaneHeight);
        for (size_t i = 0; i < size_t(c.nPlaneWidth) * c.nPlaneHeight; ++i) {
            // Alphas 0 and 255 have rules of their own, so about half the plane is opaque and a
            // quarter empty.
            const uint32_t kAlphas[] = {0, 255, 255, uint32_t(rng() & 255)};
            const uint32_t nAlpha = kAlphas[rng() & 3];
            fast.Plane().pPixels[i] = (uint32_t(rng()) & 0xFFFFFF) | nAlpha << 24;
        }
        // Copied after the fill, so both blitters start from the same pixels.
        Canvas slow(fast);
        EntityGeometry gFast = c.geometry, gSlow = c.geometry;
        BlitImage(fast.Plane(), gFast, c.image, c.sx, c.sy, c.sw, c.sh, c.dOpacity, c.dwMatte);
        reference::BlitImage(slow.Plane(), gSlow, c.image, c.sx, c.sy, c.sw, c.sh, c.dOpacity, c.dwMatte);
        // Tested before the words, so that a write outside the plane is reported as such and not
        // just as a difference.
        ASSERT_TRUE(fast.GuardsIntact()) << "case " << n;
        ASSERT_EQ(fast.Words(), slow.Words())
            << "case " << n << " format " << int(c.eFormat) << " member "
            << int(ChooseBlitMember(c.geometry, c.image, c.dOpacity)) << " angle " << c.geometry.dAngle
            << " opacity " << c.dOpacity << " scaled " << (c.geometry.nWidth != c.sw);
        // The stored radius is a result too, because later draws with the same geometry reuse it.
        ASSERT_EQ(gFast.nRadius, gSlow.nRadius);
    }
}

}  // namespace
}  // namespace engine
