// Layout and compositing of the text renderer over glyphs of fixed metrics:
// every inked glyph fills its cell, so cells can be read off the canvas.
#include <gtest/gtest.h>

#include <string>

#include "engine/tests/TextTestSupport.h"

namespace engine::test {
namespace {

// Renders short marked-up strings onto small canvases and reads the result back as row patterns,
// inclusive ink boxes, pixels, glyph requests or the style left behind. At the rig's default size
// of 20 a single-byte glyph is 10 pixels wide, a two-byte one 20, and both are 20 high, which
// gives the expected columns and rows. Layout applies tags to the renderer's own style, so the
// table tests build a fresh renderer per row. Tag changes stay when a layout completes, but the
// call's style returns when it stops early at the margin or the canvas bottom.
constexpr uint32_t kGreen = 0x00FF00;
// Style colours keep red in the low byte, so the tag value 255 is red and rgb=0,0,255 becomes
// 0xFF0000. Canvas pixels carry alpha on top and red in bits 16 to 23, hence the conversion by
// OpaquePixel.
constexpr uint32_t kRed = 0x0000FF;
const std::string kQue = "\xC8\xB7";  // 确

// Spells a pixel row with '#' for ink and '.' for none. The runs need to cover only the part up to
// the last ink, since resize fills the rest with dots; it also cuts, so runs longer than nWidth
// lose their end.
std::string Pattern(std::initializer_list<std::pair<char, int>> runs, int32_t nWidth)
{
    std::string pattern;
    for (auto [mark, count] : runs)
        pattern.append(static_cast<size_t>(count), mark);
    pattern.resize(static_cast<size_t>(nWidth), '.');
    return pattern;
}

// Pitch is added in front of a glyph, once per byte of that glyph: with pitch 2 the gap is 2
// before a letter and 4 before a two-byte character, whatever stands to its left.
TEST(TextLayout, CellsAdvanceWithPitchButNotBeforeALinesFirstGlyph)
{
    struct Row {
        const char *name;
        std::string text;
        std::string expected;
    } rows[] = {
        {"two letters", "AB", Pattern({{'#', 10}, {'.', 2}, {'#', 10}}, 60)},
        {"two-byte pitch counts twice", kQue + kQue, Pattern({{'#', 20}, {'.', 4}, {'#', 20}}, 60)},
        {"letter then two-byte", "A" + kQue, Pattern({{'#', 10}, {'.', 4}, {'#', 20}}, 60)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FixedTextRig rig;
        rig.SetWord(&TextStyle::nPitch, 2);
        TextCanvas canvas(60, 20);
        rig.renderer.Layout(canvas.GetPlane(), 0, 0, row.text);
        EXPECT_EQ(canvas.GetRowPattern(0), row.expected);
        // Rows 0 and 19 are the top and bottom of a 20-pixel cell.
        EXPECT_EQ(canvas.GetRowPattern(19), row.expected);
    }
}

// The line is as tall as its tallest glyph, here 30. The 12-pixel glyph therefore starts at row 30
// - 12 = 18, and being 6 wide it covers columns 15 to 20 after the 15-pixel X.
TEST(TextLayout, GlyphsOfMixedSizesShareTheLineBottom)
{
    FixedTextRig rig;
    TextCanvas canvas(60, 40);
    rig.renderer.Layout(canvas.GetPlane(), 0, 0, "<size=30>X<size=12>y");
    EXPECT_EQ(canvas.FindInk(0, 15), (TextCanvas::Box{0, 0, 14, 29}));
    EXPECT_EQ(canvas.FindInk(15, 60), (TextCanvas::Box{15, 18, 20, 29}));
}

TEST(TextLayout, SlashColorRestoresTheColourOfTheCallsStart)
{
    FixedTextRig rig;
    TextCanvas canvas(40, 20);
    // The closing tag need not repeat the opener's spelling: /color ends a colour set by c.
    rig.renderer.Layout(canvas.GetPlane(), 0, 0, "<c=255>A</color>B");
    EXPECT_EQ(canvas.GetAt(0, 0), OpaquePixel(kRed));
    EXPECT_EQ(canvas.GetAt(10, 19), OpaquePixel(kGreen));
    EXPECT_EQ(rig.renderer.GetStyle().dwColor, kGreen);
}

// Items take effect as they are read. An unknown first item turns the whole tag into plain text,
// brackets included; once a known item has been applied, a later unknown one only ends the tag,
// which stays hidden.
TEST(TextLayout, TagsApplyTheirItemsInOrderUntilAnUnknownOne)
{
    // "c=255" is 5 bytes, so 250 semicolons bring the tag to 255, the longest that is still
    // recognised; the empty items between them are skipped.
    std::string longTag = "<c=255" + std::string(250, ';') + ">";  // 255 bytes between the brackets
    std::string tooLong = "<c=255" + std::string(251, ';') + ">";  // 256: the '>' is out of reach
    struct Row {
        const char *name;
        std::string text;
        std::string drawn;
        // The rgb parts are packed with red lowest: -1 keeps 0xFF, 256 keeps 0 and 3 stays 3,
        // which gives 0x0300FF.
        uint32_t dwLastColor;
    } rows[] = {
        {"unknown item", "<foo=1>A", "<foo=1>A", kGreen},
        {"known then unknown", "<color=255;foo=1>A", "A", kRed},
        {"unknown then known", "<foo=1;color=255>A", "<foo=1;color=255>A", kGreen},
        {"names are lower-cased", "<COLOR=255>A", "A", kRed},
        {"rgb with its trailing separator", "<rgb=0,0,255;>A", "A", 0xFF0000},
        {"rgb parts keep their low byte", "<rgb=-1,256,3>A", "A", 0x0300FF},
        {"rgb of two parts", "<rgb=1,2>A", "<rgb=1,2>A", kGreen},
        {"empty tag", "<>A", "<>A", kGreen},
        {"no closing bracket", "<color=255_A", "<color=255_A", kGreen},
        {"comment", "<//>A", "A", kGreen},
        {"script tag", "<script:x>A", "A", kGreen},
        {"255 bytes", longTag + "A", "A", kRed},
        {"256 bytes", tooLong + "A", tooLong + "A", kGreen},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FixedTextRig rig;
        // The longest row draws 259 single-byte glyphs, 2590 pixels, and has to stay on one line
        // for the column arithmetic below.
        TextCanvas canvas(3000, 20);
        rig.renderer.Layout(canvas.GetPlane(), 0, 0, row.text);
        EXPECT_EQ(rig.GetDrawnText(), row.drawn);
        // Each drawn text ends with the A, so this is the left column of that A; in the longest
        // row it is 258 * 10 = 2580.
        EXPECT_EQ(canvas.GetAt(static_cast<int32_t>(row.drawn.size() - 1) * 10, 0), OpaquePixel(row.dwLastColor));
    }
}

// Each line is read twice (measured, then drawn), so its script tags are collected twice.
TEST(TextLayout, ScriptTagsAreCollectedLowerCased)
{
    FixedTextRig rig;
    TextCanvas canvas(100, 20);
    EXPECT_EQ(rig.renderer.GetScriptTagIndex(), -1);
    rig.renderer.Layout(canvas.GetPlane(), 0, 0, "<Script:Go(1)>A< script:x>");
    // Lower-casing reaches the arguments too, so Go(1) arrives as go(1). The space inside the
    // second tag's bracket is kept and does not stop it from counting as a script tag.
    EXPECT_EQ(rig.renderer.GetScriptTags(), (std::vector<std::string>{"script:go(1)", " script:x", "script:go(1)", " script:x"}));
    EXPECT_EQ(rig.renderer.GetScriptTagIndex(), 0);
}

// The size, pitch and margin closers go back to the value the call started with, not to the tag
// before: 30, then 40, then /size gives 20. Sizes are held between 1 and 300, and a number too
// large for 32 bits stops at the maximum instead of wrapping.
TEST(TextLayout, TagsLeaveTheirStyleAfterACompletedLayout)
{
    struct Row {
        const char *name;
        const char *markup;
        // Names the style field to read, so one loop can check different fields.
        int32_t TextStyle::*pWord;
        int32_t nExpected;
    } rows[] = {
        {"size", "<size=30>", &TextStyle::nSize, 30},
        {"negative size is held at 1", "<size=-40>", &TextStyle::nSize, 1},
        {"huge size is held at 300", "<size=99999>", &TextStyle::nSize, 300},
        {"cell follows size", "<size=30>", &TextStyle::nCellWidth, 30},
        {"/size restores the call's size", "<size=30><size=40></size>", &TextStyle::nSize, 20},
        {"pitch", "<pitch=3>", &TextStyle::nPitch, 3},
        {"/pitch restores the call's value", "<pitch=3><pitch=5></pitch>", &TextStyle::nPitch, 0},
        {"row space", "<rowspace=-7>", &TextStyle::nRowSpace, -7},
        {"/rowspace", "<rowspace=7></rowspace>", &TextStyle::nRowSpace, 0},
        {"left margin", "<leftmargin=4>", &TextStyle::nLeftMargin, 4},
        {"/leftmargin", "<leftmargin=4></leftmargin>", &TextStyle::nLeftMargin, 0},
        {"right margin", "<rightmargin=5>", &TextStyle::nRightMargin, 5},
        {"/rightmargin", "<rightmargin=5></rightmargin>", &TextStyle::nRightMargin, 0},
        {"bold without value", "<bold>", &TextStyle::nWeight, 700},
        {"bold with value", "<bold=550>", &TextStyle::nWeight, 550},
        {"/bold", "<bold></bold>", &TextStyle::nWeight, 400},
        {"underline", "<underline>", &TextStyle::nUnderline, 1},
        {"size switches underline off", "<underline><size=20>", &TextStyle::nUnderline, 0},
        {"italic", "<italic>", &TextStyle::nItalic, 1},
        {"bold switches italic off", "<italic><bold>", &TextStyle::nItalic, 0},
        {"/italic keeps underline", "<underline><italic></italic>", &TextStyle::nUnderline, 1},
        {"value saturates", "<rowspace=99999999999>", &TextStyle::nRowSpace, 2147483647},
        {"several items in one tag", "<pitch=1;rowspace=2;leftmargin=3>", &TextStyle::nRowSpace, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FixedTextRig rig;
        // At the largest size, 300, the A is 150 pixels wide and still fits. If the layout stopped
        // early, the call's style would come back and hide what the tag did.
        TextCanvas canvas(400, 40);
        rig.renderer.Layout(canvas.GetPlane(), 0, 0, std::string(row.markup) + "A");
        EXPECT_EQ(rig.renderer.GetStyle().*row.pWord, row.nExpected);
    }
}

// A font tag also resets decorations set before it: bold and fontname drop the italic, and
// /fontname drops the underline. Italic or underline must therefore follow such a tag to last.
TEST(TextLayout, FontTagsReachTheGlyphSource)
{
    FixedTextRig rig;
    TextCanvas canvas(400, 40);
    rig.renderer.Layout(canvas.GetPlane(), 0, 0,
                        "<bold>A</bold><italic>B<fontname=\"SimHei\">C<underline> </fontname>D");
    const auto &requests = rig.pGlyphs->GetRequests();
    // One request per glyph drawn, in text order; the measuring pass adds none. The space counts
    // because it is underlined.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].nWeight, 700);
    EXPECT_EQ(requests[1].nWeight, 400);
    EXPECT_TRUE(requests[1].bItalic);
    EXPECT_FALSE(requests[2].bItalic);
    EXPECT_EQ(requests[2].face, "simhei");
    EXPECT_EQ(requests[3].bytes, " ");
    EXPECT_TRUE(requests[3].bUnderline);
    EXPECT_EQ(requests[4].face, "\xCB\xCE\xCC\xE5");  // 宋体, the call's face
    EXPECT_FALSE(requests[4].bUnderline);
}

// Each colour tag saves the colour it replaces, so "/color" brings back the
// one before the latest tag, not the call's.
TEST(TextLayout, ColourTagsSaveTheColourTheyReplace)
{
    FixedTextRig rig;
    TextCanvas canvas(60, 20);
    rig.renderer.Layout(canvas.GetPlane(), 0, 0, "<c=255>A<rgb=0,0,255>B</color>C");
    EXPECT_EQ(canvas.GetAt(0, 0), OpaquePixel(kRed));
    EXPECT_EQ(canvas.GetAt(10, 0), OpaquePixel(0xFF0000));
    // C goes back to the colour in force before the rgb tag; /size or /pitch in its place would
    // return to the call's value.
    EXPECT_EQ(canvas.GetAt(20, 0), OpaquePixel(kRed));
}

// A margin tag at the start of the text moves the start of its line: the
// line is measured from the pen but drawn from the margin.
TEST(TextLayout, ALeftMarginTagMovesItsLinesStart)
{
    FixedTextRig rig;
    TextCanvas canvas(60, 20);
    rig.renderer.Layout(canvas.GetPlane(), 0, 0, "<leftmargin=7>AB");
    EXPECT_EQ(canvas.GetRowPattern(0), Pattern({{'.', 7}, {'#', 20}}, 60));
}

// Face names keep at most 31 bytes and never half a two-byte character.
TEST(TextLayout, FaceNamesAreCutAtACharacterBoundary)
{
    struct Row {
        const char *name;
        std::string face;
        // Bytes of 0xB0 pair up into two-byte characters, so a cut at 31 would split the sixteenth
        // pair and 15 pairs, 30 bytes, remain. With one letter in front, 1 + 30 fills the 31
        // exactly.
        size_t nKept;
    } rows[] = {
        {"one-byte", std::string(40, 'a'), 31},
        {"two-byte from the start", std::string(40, '\xB0'), 30},
        {"two-byte after one", "a" + std::string(40, '\xB0'), 31},
        {"fits", "SimHei", 6},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FixedTextRig rig;
        rig.renderer.SetFont(20, 400, row.face, 0, 0);
        // SetFont keeps the capitals of "SimHei", whereas the fontname tag above reaches the glyph
        // source in lower case.
        EXPECT_EQ(rig.renderer.GetStyle().GetFace(), row.face.substr(0, row.nKept));
    }
}

// The space still takes its 10 columns, which puts B at column 20, but no glyph is drawn for it.
TEST(TextLayout, SpaceDrawsOnlyWhenUnderlined)
{
    FixedTextRig rig;
    TextCanvas canvas(100, 20);
    rig.renderer.Layout(canvas.GetPlane(), 0, 0, "A B");
    EXPECT_EQ(rig.GetDrawnText(), "AB");
    EXPECT_EQ(canvas.GetRowPattern(0), Pattern({{'#', 10}, {'.', 10}, {'#', 10}}, 100));
}

TEST(TextLayout, BreakEndsTheLineWithOrWithoutWrapping)
{
    // With wrapping off a full line ends the layout, yet a break still has to open a new line.
    for (int32_t nAutoWrap : {0, 1}) {
        SCOPED_TRACE(nAutoWrap);
        FixedTextRig rig;
        rig.SetWord(&TextStyle::nAutoWrap, nAutoWrap);
        rig.SetWord(&TextStyle::nRowSpace, 3);
        TextCanvas canvas(100, 50);
        rig.renderer.Layout(canvas.GetPlane(), 0, 0, "AB<break>CD");
        // The second line starts at row 20 + 3 = 23 and ends at 42; rows 20 to 22 are the row
        // space.
        EXPECT_EQ(canvas.FindInk(), (TextCanvas::Box{0, 0, 19, 42}));
        EXPECT_EQ(canvas.GetRowPattern(19), Pattern({{'#', 20}}, 100));
        EXPECT_EQ(canvas.GetRowPattern(21), Pattern({}, 100));
        EXPECT_EQ(canvas.GetRowPattern(23), Pattern({{'#', 20}}, 100));
    }
}

// A and the first two-byte character take 30 of the 45 columns. The next one would end at 50, so
// it moves down whole, although its first half would have fitted.
TEST(TextLayout, WrappingNeverSplitsATwoByteCharacter)
{
    FixedTextRig rig;
    TextCanvas canvas(45, 40);
    rig.renderer.Layout(canvas.GetPlane(), 0, 0, "A" + kQue + kQue);
    EXPECT_EQ(canvas.GetRowPattern(0), Pattern({{'#', 30}}, 45));
    EXPECT_EQ(canvas.GetRowPattern(20), Pattern({{'#', 20}}, 45));
    EXPECT_EQ(rig.GetDrawnText(), "A" + kQue + kQue);
}

// Two letters fill a line of 20 pixels and two lines take 40 of the 50 rows. A third line would
// end at row 60, so the layout stops before E instead of drawing part of it.
TEST(TextLayout, WrappedLinesStopAtTheCanvasBottom)
{
    FixedTextRig rig;
    TextCanvas canvas(20, 50);
    rig.renderer.Layout(canvas.GetPlane(), 0, 0, "<color=255>ABCDEFGH");
    EXPECT_EQ(rig.GetDrawnText(), "ABCD");
    EXPECT_EQ(canvas.FindInk(), (TextCanvas::Box{0, 0, 19, 39}));
    // The colour tag had been applied, but an early stop puts back the style the call began with.
    EXPECT_EQ(rig.renderer.GetStyle().dwColor, kGreen);
}

// D would end at column 40 on a canvas of 35. Without wrapping it is not moved to the free rows
// below; the layout ends there, and E and F are not drawn either.
TEST(TextLayout, WithoutWrappingTheLineStopsAtTheFirstCharacterPastTheMargin)
{
    FixedTextRig rig;
    rig.SetWord(&TextStyle::nAutoWrap, 0);
    TextCanvas canvas(35, 40);
    rig.renderer.Layout(canvas.GetPlane(), 0, 0, "<color=255>ABCDEF");
    EXPECT_EQ(canvas.GetRowPattern(0), Pattern({{'#', 30}}, 35));
    EXPECT_EQ(canvas.FindInk(), (TextCanvas::Box{0, 0, 29, 19}));
    EXPECT_EQ(rig.renderer.GetStyle().dwColor, kGreen);
}

// A canvas one row short of the font size is refused and the style stays as it was; a height of
// exactly 16 is enough.
TEST(TextLayout, CanvasShorterThanTheFontDrawsNothing)
{
    FixedTextRig rig(16);
    TextCanvas canvas(100, 15);
    rig.renderer.Layout(canvas.GetPlane(), 0, 0, "<color=255>AB");
    EXPECT_EQ(canvas.FindInk(), TextCanvas::Box{});
    EXPECT_EQ(rig.renderer.GetStyle().dwColor, kGreen);

    TextCanvas fits(100, 16);
    // The same renderer is used again, so the refused call must leave it working. Letters of 8
    // pixels fill columns 0 to 15.
    rig.renderer.Layout(fits.GetPlane(), 0, 0, "AB");
    EXPECT_EQ(fits.FindInk(), (TextCanvas::Box{0, 0, 15, 15}));
}

// Coverage 128 becomes the alpha, 0x80. On a pixel with alpha 0 the text colour replaces the
// colour bits found there. Over ink the expected values fit weights of 128 and 127 out of 256,
// rounded down: red 255 * 128 / 256 = 127 (0x7F), blue 255 * 127 / 256 = 126 (0x7E). The larger
// alpha stays, so 0x80 wins over 0x40 but not over 0xFF.
TEST(TextLayout, CoverageTakesTheColourOverEmptyPixelsAndBlendsOverInk)
{
    struct Row {
        const char *name;
        uint32_t dwBackground;
        uint32_t dwExpected;
    } rows[] = {
        {"empty pixel", 0x00123456, 0x80FF0000},
        {"opaque blue", 0xFF0000FF, 0xFF7F007E},
        {"faint blue keeps the larger alpha", 0x400000FF, 0x807F007E},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto pGlyphs = std::make_shared<platform::FixedGlyphSource>(128);
        TextRenderer renderer;
        renderer.Init(pGlyphs);
        renderer.SetFont(20, 400, "", 0, 0);
        renderer.SetColor(kRed);
        TextCanvas canvas(20, 20, row.dwBackground);
        renderer.Layout(canvas.GetPlane(), 0, 0, "A");
        EXPECT_EQ(canvas.GetAt(0, 0), row.dwExpected);
        // Column 10 lies just past the cell of the A and must keep its background unchanged, alpha
        // included.
        EXPECT_EQ(canvas.GetAt(10, 0), row.dwBackground);
    }
}

// The left margin replaces the x passed in: the line starts at 5, not at 2 or 2 + 5. D no longer
// fits in 40 columns, so D and E go to row 20, again from column 5.
TEST(TextLayout, LeftMarginAndLineStart)
{
    FixedTextRig rig;
    rig.SetWord(&TextStyle::nLeftMargin, 5);
    TextCanvas canvas(40, 40);
    rig.renderer.Layout(canvas.GetPlane(), 2, 0, "ABCDE");
    EXPECT_EQ(canvas.GetRowPattern(0), Pattern({{'.', 5}, {'#', 30}}, 40));
    EXPECT_EQ(canvas.GetRowPattern(20), Pattern({{'.', 5}, {'#', 20}}, 40));
}

// The width is that of the widest line with the right margin added, the height is the bottom of
// the last line. For the mixed sizes that is 10 + 15 = 25 by 30. Empty text still reports a height
// of 1.
TEST(TextMeasure, WidestExtentAndLastLineBottom)
{
    struct Row {
        const char *name;
        std::string text;
        int32_t nPitch;
        int32_t nRightMargin;
        int32_t nWidth;
        int32_t nHeight;
    } rows[] = {
        {"empty", "", 0, 0, 0, 1},
        {"two letters with pitch", "AB", 2, 0, 22, 20},
        {"right margin counts in", "AB", 0, 5, 25, 20},
        {"two lines", "A" + kQue + "<break>B", 0, 0, 30, 40},
        {"taller second glyph", "A<size=30>B", 0, 0, 25, 30},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FixedTextRig rig;
        rig.SetWord(&TextStyle::nPitch, row.nPitch);
        rig.SetWord(&TextStyle::nRightMargin, row.nRightMargin);
        // Starting at -1 makes an output that Measure leaves unset fail the comparison, even where
        // 0 is expected.
        int32_t nWidth = -1;
        int32_t nHeight = -1;
        rig.renderer.Measure(0, 0, row.text, nWidth, nHeight);
        EXPECT_EQ(nWidth, row.nWidth);
        EXPECT_EQ(nHeight, row.nHeight);
        // Measuring works from metrics alone and must not ask the source for glyphs.
        EXPECT_TRUE(rig.pGlyphs->GetRequests().empty());
    }
}

}  // namespace
}  // namespace engine::test
