// Markup reaches the renderer from the network inside player names and chat.
// Whatever sizes, margins, pitches and row spaces it asks for, the renderer
// ends and writes only inside its canvas.
#include <gtest/gtest.h>

#include <string>

#include "engine/tests/TextTestSupport.h"

namespace engine::test {
namespace {

const std::string kLine = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC8\xB7\xB6\xA8";  // ... 确定

TEST(TextHostileMarkup, NothingIsWrittenOutsideTheCanvas)
{
    const char *markups[] = {
        "<size=-40>",
        "<size=-2147483648>",
        "<size=2147483647>",
        "<leftmargin=-50>",
        "<leftmargin=-2147483648>",
        "<leftmargin=2147483647>",
        "<rightmargin=-2147483648>",
        "<rightmargin=2147483647>",
        "<pitch=-2147483648>",
        "<pitch=-25>",
        "<pitch=2147483647>",
        "<rowspace=-2147483648>",
        "<rowspace=-100>",
        "<rowspace=2147483647>",
        "<leftmargin=-30;pitch=-7;rowspace=-45>",
        "<size=299;pitch=-300;leftmargin=-299>",
        "<break><break><break><break><break><break><break><break><break>",
    };
    for (const char *pszMarkup : markups) {
        for (int32_t nTop : {0, -30, 25}) {
            SCOPED_TRACE(std::string(pszMarkup) + " at " + std::to_string(nTop));
            FixedTextRig rig;
            TextCanvas canvas(33, 41);
            std::string text = pszMarkup + kLine + kLine + pszMarkup + kLine;
            rig.renderer.Layout(canvas.GetPlane(), 3, nTop, text);
            EXPECT_TRUE(canvas.GuardsIntact());
            int32_t nWidth = 0;
            int32_t nHeight = 0;
            rig.renderer.Measure(3, nTop, text, nWidth, nHeight);
        }
    }
}

// A margin tag after a line's first character rewinds the line to a pen that
// character no longer fits after; it wraps to the next line, where it fits
// again and the tag comes round once more. A row space of minus the line
// height (or less) keeps the line top from ever reaching the bottom, so only
// the bound on wraps without progress ends the layout.
TEST(TextHostileMarkup, ALineThatNeverMakesProgressEnds)
{
    for (const char *pszRowSpace : {"-20", "-1000"}) {
        SCOPED_TRACE(pszRowSpace);
        FixedTextRig rig;
        TextCanvas canvas(10, 40);
        rig.renderer.Layout(canvas.GetPlane(), 0, 0, std::string("<rowspace=") + pszRowSpace + ">A<leftmargin=15>");
        EXPECT_EQ(canvas.FindInk(), TextCanvas::Box{});
        EXPECT_TRUE(canvas.GuardsIntact());
        EXPECT_EQ(rig.renderer.GetStyle().nRowSpace, 0);  // stopped: the call's style is back
    }
}

// A write left of column 0 would land at the end of the row above, inside the canvas.
TEST(TextHostileMarkup, NegativeLeftMarginIsClippedAtColumnZero)
{
    FixedTextRig rig;
    TextCanvas canvas(40, 60);
    rig.renderer.Layout(canvas.GetPlane(), 0, 0, "<leftmargin=-15;rightmargin=20>" + kLine);
    EXPECT_TRUE(canvas.GuardsIntact());
    EXPECT_EQ(canvas.FindInk(20, 40), TextCanvas::Box{});
    EXPECT_EQ(canvas.FindInk(0, 20), (TextCanvas::Box{0, 0, 19, 59}));
}

TEST(TextHostileMarkup, NegativeSizeDrawsTheSmallestGlyphsInPlace)
{
    FixedTextRig rig;
    TextCanvas canvas(40, 20);
    rig.renderer.Layout(canvas.GetPlane(), 4, 0, "A<size=-40>BC");
    EXPECT_EQ(canvas.GetRowPattern(0), std::string(4, '.') + std::string(10, '#') + std::string(26, '.'));
    EXPECT_EQ(canvas.GetRowPattern(19), std::string(4, '.') + std::string(12, '#') + std::string(24, '.'));
    EXPECT_TRUE(canvas.GuardsIntact());
}

}  // namespace
}  // namespace engine::test
