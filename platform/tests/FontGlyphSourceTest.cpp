// The FreeType glyph source over the installed CJK face.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "platform/FontGlyphSource.h"
#include "platform/GbkText.h"

namespace platform {
namespace {

const std::string kQue = "\xC8\xB7";  // 确

// Inclusive edges of the non-zero pixels, all -1 when there are none, and the sum of their
// coverage values.
struct InkBox {
    int32_t x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    int64_t nTotal = 0;
};

InkBox FindInk(const GlyphCoverage &glyph)
{
    InkBox box;
    for (int32_t y = 0; y < glyph.nHeight; ++y) {
        for (int32_t x = 0; x < glyph.nWidth; ++x) {
            uint8_t value = glyph.GetAt(x, y);
            if (value == 0)
                continue;
            box.nTotal += value;
            // The first inked pixel sets the low edge directly, since a minimum with the starting
            // -1 would stay at -1. The high edges need no such case: ink at x = 5 and then x = 3
            // gives x0 = 3 and x1 = 5.
            box.x0 = box.x0 < 0 ? x : std::min(box.x0, x);
            box.y0 = box.y0 < 0 ? y : std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    }
    return box;
}

class FontGlyphSourceTest : public ::testing::Test {
protected:
    // Draws one GBK character in a 32-pixel cell; the defaults are the plain style that the style
    // tests compare against.
    GlyphCoverage Render(std::string_view gbk, int32_t nWeight = 400, bool bItalic = false, bool bUnderline = false,
                         std::string_view face = "\xCB\xCE\xCC\xE5")  // 宋体
    {
        FontSpec font;
        font.face = face;
        font.nSize = 32;
        font.nWeight = nWeight;
        font.bItalic = bItalic;
        font.bUnderline = bUnderline;
        GlyphCoverage glyph;
        m_source.RenderGlyph(font, gbk, glyph);
        return glyph;
    }

    FontGlyphSource m_source;
};

TEST(FontFile, TheEngineFaceIsTheMonoFaceOfItsCollection)
{
    FontFile file;
    ASSERT_TRUE(FindEngineFontFile(file));
    EXPECT_NE(file.path.find("wqy-microhei.ttc"), std::string::npos) << file.path;
    EXPECT_EQ(file.nFaceIndex, 1);
}

TEST_F(FontGlyphSourceTest, AsciiFitsTheHalfCellAndChineseFillsTheCell)
{
    ASSERT_TRUE(m_source.IsReady());
    InkBox letter = FindInk(Render("M"));
    InkBox chinese = FindInk(Render(kQue));
    ASSERT_GE(letter.x0, 0);
    // Half of the 32-pixel cell is columns 0 to 15.
    EXPECT_LE(letter.x1, 15);
    EXPECT_GE(chinese.x1, 24);
    EXPECT_LE(chinese.y1, 31);
    int32_t nBaseline = m_source.GetBaseline(32);
    // Integer arithmetic makes the bound 224 / 10 = 22, so a baseline from 23 to 31 passes.
    EXPECT_GT(nBaseline, 32 * 7 / 10);
    EXPECT_LT(nBaseline, 32);
    // The baseline is the row just below a letter that stands on it, so the last inked row of M is
    // one less; the tail of g must pass below.
    EXPECT_EQ(letter.y1, nBaseline - 1);
    EXPECT_GE(FindInk(Render("g")).y1, nBaseline + 2);
}

TEST_F(FontGlyphSourceTest, ControlBytesAndSpacesDrawNoInk)
{
    ASSERT_TRUE(m_source.IsReady());
    for (std::string_view bytes : {"\r", "\n", "\t", " "}) {
        GlyphCoverage glyph = Render(bytes);
        EXPECT_EQ(FindInk(glyph).nTotal, 0) << static_cast<int>(bytes[0]);
        EXPECT_EQ(glyph.nHeight, 32);
    }
}

TEST_F(FontGlyphSourceTest, StylesAreSynthesised)
{
    ASSERT_TRUE(m_source.IsReady());
    GlyphCoverage regular = Render(kQue);
    // Bold must add more than a tenth to the ink, while weight 599 still draws the same amount as
    // 400.
    EXPECT_GT(FindInk(Render(kQue, 700)).nTotal, FindInk(regular).nTotal * 11 / 10);
    EXPECT_EQ(FindInk(Render(kQue, 599)).nTotal, FindInk(regular).nTotal);
    // Compares the pixels themselves, because a slant moves ink and need not change its total.
    EXPECT_NE(Render(kQue, 400, true).coverage, regular.coverage);

    // A space has no ink of its own, so this box measures the underline alone: the full half cell
    // wide, between the baseline and the last row.
    InkBox underline = FindInk(Render(" ", 400, false, true));
    EXPECT_EQ(underline.x0, 0);
    EXPECT_EQ(underline.x1, 15);
    EXPECT_GE(underline.y0, m_source.GetBaseline(32));
    EXPECT_LE(underline.y1, 31);
}

TEST_F(FontGlyphSourceTest, EveryFaceNameDrawsWithTheOneFace)
{
    ASSERT_TRUE(m_source.IsReady());
    GlyphCoverage song = Render(kQue);
    for (const char8_t *pszFace : {u8"楷体_GB2312", u8"System", u8"黑体", u8"no such face"}) {
        // The font takes its face name in GBK, so the UTF-8 literal is converted first.
        std::string face = Gbk(pszFace);
        EXPECT_EQ(Render(kQue, 400, false, false, face).coverage, song.coverage);
    }
}

TEST(FontGlyphSourceMissing, AFaceThatCannotOpenIsNotReadyAndDrawsNothing)
{
    FontGlyphSource source(FontFile{"/nonexistent/font.ttc", 0});
    EXPECT_FALSE(source.IsReady());
    FontSpec font;
    font.nSize = 16;
    GlyphCoverage glyph;
    // Drawing without a face must still be callable; the result is a glyph without ink.
    source.RenderGlyph(font, "A", glyph);
    EXPECT_EQ(FindInk(glyph).nTotal, 0);
}

}  // namespace
}  // namespace platform
