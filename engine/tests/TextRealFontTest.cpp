// The renderer over the installed CJK face: characters land in their cells.
#include <gtest/gtest.h>

#include "engine/tests/TextTestSupport.h"
#include "platform/FontGlyphSource.h"

namespace engine::test {
namespace {

// Draws GBK text at size 16 through the real glyph source onto zero-filled canvases, then checks
// by ink boxes where it landed. RealTextRig readies the renderer, so a test only lays out text and
// searches columns. A Chinese character takes a 16-pixel cell, a Latin letter 8. kGreen reads the
// same as COLORREF and as canvas pixel, its one set byte being the middle one.
constexpr uint32_t kGreen = 0x00FF00;

struct RealTextRig {
    std::shared_ptr<platform::FontGlyphSource> pGlyphs = std::make_shared<platform::FontGlyphSource>();
    TextRenderer renderer;

    RealTextRig()
    {
        renderer.Init(pGlyphs);
        renderer.SetFont(16, 400, "\xCB\xCE\xCC\xE5", 0, 0);  // 宋体
        renderer.SetColor(kGreen);
    }
};

// Row by row and relative to nLeft, so cells at different places compare equal if their pixels
// match. nLeft + nWidth must stay within the canvas.
std::vector<uint32_t> CopyCell(const TextCanvas &canvas, int32_t nLeft, int32_t nWidth)
{
    std::vector<uint32_t> cell;
    for (int32_t y = 0; y < canvas.GetPlane().nHeight; ++y) {
        for (int32_t x = nLeft; x < nLeft + nWidth; ++x)
            cell.push_back(canvas.GetAt(x, y));
    }
    return cell;
}

TEST(TextRealFont, TwoChineseCharactersInkOnlyTheirCells)
{
    RealTextRig rig;
    ASSERT_TRUE(rig.pGlyphs->IsReady());
    TextCanvas canvas(48, 20);
    rig.renderer.Layout(canvas.GetPlane(), 0, 0, "\xC8\xB7\xB6\xA8");  // 确定
    TextCanvas::Box all = canvas.FindInk();
    // An empty canvas gives x0 = -1, so this also fails when nothing was drawn.
    EXPECT_GE(all.x0, 0);
    EXPECT_LE(all.x1, 31);
    EXPECT_LE(all.y1, 15);
    TextCanvas::Box first = canvas.FindInk(0, 16);
    TextCanvas::Box second = canvas.FindInk(16, 32);
    // Both glyphs exist in the face (a missing one draws nothing) and spread
    // over most of their cells, as Chinese characters do.
    EXPECT_GE(first.x1 - first.x0, 10);
    EXPECT_GE(second.x1 - second.x0, 10);
    EXPECT_GE(first.y1 - first.y0, 10);
    EXPECT_NE(CopyCell(canvas, 0, 16), CopyCell(canvas, 16, 16));
}

TEST(TextRealFont, ColourTagsColourTheirLettersInHalfCells)
{
    RealTextRig rig;
    ASSERT_TRUE(rig.pGlyphs->IsReady());
    TextCanvas canvas(32, 20);
    rig.renderer.Layout(canvas.GetPlane(), 0, 0, "<c=255>A</color>B");
    TextCanvas::Box a = canvas.FindInk(0, 8);
    TextCanvas::Box b = canvas.FindInk(8, 32);
    // An empty box holds -1 and would slip through the upper limits below.
    ASSERT_NE(a, TextCanvas::Box{});
    ASSERT_NE(b, TextCanvas::Box{});
    EXPECT_LE(b.x1, 15);
    EXPECT_LE(std::max(a.y1, b.y1), 15);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            uint32_t dwPixel = canvas.GetAt(x, y);
            if (dwPixel != 0) {
                // Tag value 255 is COLORREF red in the low byte, hence 0xFF0000 in the canvas.
                EXPECT_EQ(dwPixel & 0xFFFFFF, x < 8 ? 0xFF0000u : 0x00FF00u) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace engine::test
