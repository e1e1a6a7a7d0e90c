/*
 * Lays out GBK text with inline tags on a pixel canvas, or only measures it. RunLayout feeds the
 * text to LayoutByte, which applies a tag, places a glyph or wraps. When drawing, a line runs
 * twice: pass 0 finds its height, then NewLine rewinds to the line's start and pass 1 composites
 * the glyphs on a common bottom edge. Measuring goes over a line once and never rewinds. Tags
 * change m_style as they are met, so the rewind has to restore the style the line began with.
 */
#include "engine/render/TextRenderer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/resource/EngineLog.h"
#include "engine/resource/EngineText.h"
#include "platform/GbkText.h"

namespace engine {

namespace {

// A character that still does not fit after this many wraps in a row never
// will (a right margin or pitch wider than the canvas); without the cap a
// measuring layout, which has no bottom, would wrap forever. Only what stays
// laid out counts as progress: a measuring pass is rewound, and a margin tag
// can rewind its line to a pen the line's first character no longer fits
// after, so with a row space that keeps the line top from growing the same
// line would be measured and wrapped again without end.
constexpr int32_t kMaxIdleWraps = 4;
constexpr int32_t kBoldTagWeight = 700;

bool IsLeadByte(uint8_t byte)
{
    return platform::IsGbkLeadByte(byte);
}

int32_t SaturateToInt32(int64_t nValue)
{
    return static_cast<int32_t>(std::clamp<int64_t>(nValue, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The weights add up to 255 but the shift divides by 256, so results come out slightly low: 200 at
// full coverage over 0 gives 51000 >> 8 = 199.
uint8_t BlendChannel(uint32_t dwColor, uint32_t dwBackground, uint32_t nCoverage)
{
    return static_cast<uint8_t>((dwColor * nCoverage + dwBackground * (255 - nCoverage)) >> 8);
}

// Canvas pixels are blue, green, red, alpha in memory; colours are COLORREF.
uint32_t CompositePixel(uint32_t dwPixel, uint32_t dwColor, uint32_t nCoverage)
{
    uint32_t nRed = dwColor & 0xFF;
    uint32_t nGreen = (dwColor >> 8) & 0xFF;
    uint32_t nBlue = (dwColor >> 16) & 0xFF;
    uint32_t nAlpha = dwPixel >> 24;
    // A fully transparent pixel has no colour to blend with, so it takes the text colour as it is
    // and the coverage as its alpha.
    if (nAlpha == 0)
        return (nCoverage << 24) | (nRed << 16) | (nGreen << 8) | nBlue;
    uint32_t nOldBlue = dwPixel & 0xFF;
    uint32_t nOldGreen = (dwPixel >> 8) & 0xFF;
    uint32_t nOldRed = (dwPixel >> 16) & 0xFF;
    return (std::max(nAlpha, nCoverage) << 24) | (uint32_t{BlendChannel(nRed, nOldRed, nCoverage)} << 16) |
           (uint32_t{BlendChannel(nGreen, nOldGreen, nCoverage)} << 8) | BlendChannel(nBlue, nOldBlue, nCoverage);
}

}  // namespace

int32_t TextRenderer::Init(std::shared_ptr<platform::GlyphSource> pGlyphs)
{
    m_pGlyphs = std::move(pGlyphs);
    SetColor(kInitialTextColor);
    m_style.nPitch = 0;
    m_style.nRowSpace = 0;
    ClearScriptTags();
    m_lineStartStyle = TextStyle{};
    // A missing or unready source is reported, yet the result is still 0; without a source the
    // layout runs as usual and CompositeGlyph draws nothing.
    if (m_pGlyphs == nullptr || !m_pGlyphs->IsReady()) {
        WriteGameLogText(platform::Gbk(u8"字体创建错误，m_hBitmap==NULL||m_data==NULL"));
        ShowErrorBox(platform::Gbk(u8"字体创建"));
    }
    return 0;
}

void TextRenderer::Release()
{
    m_pGlyphs.reset();
    // With the flag cleared the next SetFont applies its values even when they equal the current
    // ones.
    m_bHasFont = false;
}

int32_t TextRenderer::SetFont(int32_t nSize, int32_t nWeight, std::string_view gbkFace, int32_t nItalic,
                              int32_t nUnderline)
{
    TextStyle wanted = m_style;
    wanted.SetFace(gbkFace);
    if (m_bHasFont && nSize == m_style.nSize && nWeight == m_style.nWeight && nItalic == m_style.nItalic &&
        nUnderline == m_style.nUnderline && wanted.GetFace() == m_style.GetFace())
        return 0;
    // Sizes come from tags in text off the network; below 1 the cells would
    // run backwards.
    m_style.nSize = std::clamp(nSize, 1, kMaxTextSize);
    m_style.nWeight = nWeight;
    m_style.nItalic = nItalic;
    m_style.nUnderline = nUnderline;
    m_style.SetFace(wanted.GetFace());
    m_bHasFont = true;
    UpdateCells();
    return 1;
}

void TextRenderer::SetSize(int32_t nSize)
{
    SetFont(nSize, m_style.nWeight, m_style.GetFace(), 0, 0);
}

void TextRenderer::SetColor(uint32_t dwColor)
{
    m_style.dwColor = dwColor;
    m_dwDrawColor = dwColor;
}

void TextRenderer::SetStyle(const TextStyle &style)
{
    SetFont(style.nSize, style.nWeight, style.GetFace(), style.nItalic, style.nUnderline);
    SetColor(style.dwColor);
    // SetFont may have clamped the size. Copying the whole style is needed for margins, spacing
    // and wrapping, but would bring the unclamped size back.
    int32_t nSize = m_style.nSize;
    m_style = style;
    m_style.nSize = nSize;
    m_style.nCellWidth = nSize;
}

void TextRenderer::UpdateCells()
{
    m_style.nCellWidth = m_style.nSize;
    // Half a cell rounds up: size 13 gives a single byte 7 pixels and a double-byte character 13.
    m_nHalfCell = (m_style.nSize + 1) / 2;
}

int32_t TextRenderer::GetWidestExtent() const
{
    return SaturateToInt32(m_nWidest);
}

int32_t TextRenderer::GetPenX() const
{
    return SaturateToInt32(m_nPenX);
}

int32_t TextRenderer::GetTotalHeight() const
{
    return SaturateToInt32(m_nTotal);
}

void TextRenderer::ClearScriptTags()
{
    m_scriptTags.clear();
    m_nScriptTagIndex = -1;
}

void TextRenderer::Layout(const PixelPlane &canvas, int32_t nPenX, int32_t nTopY, std::string_view gbkText)
{
    uint32_t *pPixels = canvas.IsEmpty() ? nullptr : canvas.pPixels;
    RunLayout(pPixels, canvas.nWidth, canvas.nHeight, nPenX, nTopY, gbkText);
}

// Runs the layout against a virtual canvas without pixels. The results are positions, not
// differences: nWidth includes nPenX, and nHeight is the bottom of the last line, so one 12-pixel
// line at top 5 gives 17.
void TextRenderer::Measure(int32_t nPenX, int32_t nTopY, std::string_view gbkText, int32_t &nWidth, int32_t &nHeight)
{
    m_bMeasureOnly = true;
    RunLayout(nullptr, kMeasureWidth, kMeasureHeight, nPenX, nTopY, gbkText);
    m_bMeasureOnly = false;
    nWidth = SaturateToInt32(m_nWidest);
    nHeight = SaturateToInt32(m_nLineBottom);
}

void TextRenderer::RunLayout(uint32_t *pPixels, int32_t nWidth, int32_t nHeight, int32_t nPenX, int32_t nTopY,
                             std::string_view text)
{
    if (m_style.nSize >= kMaxTextSize || m_style.nSize < 1)
        return;
    // Texts are C strings to the system: a NUL ends them.
    text = text.substr(0, text.find('\0'));
    m_pPixels = pPixels;
    m_nCanvasWidth = nWidth;
    m_nCanvasHeight = nHeight;
    m_nPenX = nPenX;
    m_nIndex = 0;
    m_nWidest = 0;
    m_nTotal = 0;
    m_nLineBottom = 0;
    m_callStyle = m_style;
    m_nLineTop = nTopY;
    UpdateCells();
    m_dwDrawColor = m_style.dwColor;
    if (int64_t{nTopY} + m_style.nSize > m_nCanvasHeight) {
        StopLayout();
        return;
    }
    if (m_style.nLeftMargin >= 1 && m_nPenX < m_style.nLeftMargin)
        m_nPenX = m_style.nLeftMargin;
    m_lineStartStyle = m_style;
    m_nLineStartX = m_nPenX;
    // The first line starts one pixel high, and DrawGlyph raises it to its tallest font.
    m_nLineBottom = int64_t{nTopY} + 1;
    m_nLineHeight = 1;
    m_nLineStartIndex = 0;
    m_nPass = 0;
    m_nIdleWraps = 0;
    while (m_nIndex < text.size()) {
        if (LayoutByte(text) == Step::Stop) {
            StopLayout();
            return;
        }
    }
    // Only a text laid out to its end gets a total height; after a stop it stays 0. The style its
    // tags left in place is also kept for the next call, while a stop puts the saved one back.
    m_nTotal = m_nLineBottom;
}

TextRenderer::Step TextRenderer::LayoutByte(std::string_view text)
{
    auto byte = static_cast<uint8_t>(text[m_nIndex]);
    if (!IsLeadByte(byte)) {
        // A '<' that opens no usable tag falls through and is drawn as a character.
        if (byte == '<' && ConsumeTag(text))
            return Step::Next;
        if (m_nPenX + m_style.nPitch + m_nHalfCell > GetLineEnd())
            return Wrap(1);
        if (m_nPenX != m_nLineStartX)
            m_nPenX += m_style.nPitch;
        DrawGlyph(text.substr(m_nIndex, 1));
        FinishGlyph(text);
        return Step::Next;
    }
    if (m_style.nCellWidth + m_nPenX + 2 * int64_t{m_style.nPitch} > GetLineEnd())
        return Wrap(2);
    if (m_nPenX != m_nLineStartX)
        m_nPenX += 2 * int64_t{m_style.nPitch};
    // A lead byte that ends the text keeps its full cell but has no character.
    char bytes[2] = {text[m_nIndex], m_nIndex + 1 < text.size() ? text[m_nIndex + 1] : '\0'};
    DrawGlyph(std::string_view(bytes, 2));
    m_nIndex += 1;
    FinishGlyph(text);
    return Step::Next;
}

// Returns false when no '>' is near enough, the tag is empty or its first item cannot be applied;
// the '<' is then plain text.
bool TextRenderer::ConsumeTag(std::string_view text)
{
    size_t nSearchEnd = std::min(text.size(), m_nIndex + 1 + kTagSearchBytes);
    size_t nClose = text.substr(0, nSearchEnd).find('>', m_nIndex + 1);
    if (nClose == std::string_view::npos)
        return false;
    size_t nLength = nClose - m_nIndex - 1;
    if (nLength < 1 || ApplyTag(text.substr(m_nIndex + 1, nLength)) == 0)
        return false;
    m_nIndex += nLength + 2;
    ResetIdleWraps();
    bool bTextEnded = m_nIndex >= text.size();
    // A break tag puts the pen at the line end, which ends the line here. A tag that ends the text
    // must also start the drawing pass, since no glyph follows to do it in FinishGlyph.
    if (m_nPenX >= GetLineEnd() || (m_nPass == 0 && !m_bMeasureOnly && bTextEnded))
        NewLine();
    return true;
}

TextRenderer::Step TextRenderer::Wrap(size_t nBytes)
{
    if (m_style.nAutoWrap == 0) {
        // The line measured so far is still drawn; its drawing pass stops here.
        if (m_nPass == 0 && !m_bMeasureOnly) {
            NewLine();
            return Step::Next;
        }
        return Step::Stop;
    }
    if (++m_nIdleWraps > kMaxIdleWraps)
        return Step::Stop;
    // Only the drawing pass checks the bottom, so the line just drawn stays and the next one is
    // refused: with height 16, row space 2 and size 16, a line at 18 needs a canvas of 52 rows to
    // be followed by another.
    if (m_nPass == 1 && m_nLineTop + m_nLineHeight + m_style.nRowSpace + m_style.nSize > m_nCanvasHeight)
        return Step::Stop;
    NewLine();
    int64_t nNeeded = nBytes == 1 ? m_nHalfCell : m_style.nCellWidth;
    // A character that does not fit the canvas even at the start of the line ends the layout.
    return m_nPenX + nNeeded > m_nCanvasWidth ? Step::Stop : Step::Next;
}

// The index moves by one here; for a double-byte character LayoutByte has already moved it over
// the first byte. A lone lead byte at the end therefore leaves the index one past the size, so end
// checks must not test for equality.
void TextRenderer::FinishGlyph(std::string_view text)
{
    m_nWidest = std::max(m_nWidest, m_nPenX + m_style.nRightMargin);
    m_nIndex += 1;
    ResetIdleWraps();
    if (m_nIndex >= text.size() && m_nPass == 0 && !m_bMeasureOnly)
        NewLine();
}

void TextRenderer::ResetIdleWraps()
{
    if (m_nPass == 1 || m_bMeasureOnly)
        m_nIdleWraps = 0;
}

// Ends the current pass of a line. Pass 0 hands over to pass 1 and returns early, keeping the
// measured height and bottom for the drawing. Pass 1 and measuring move the top down by the old
// height plus the row space, before the height is set anew, and record where and in which style
// the next line begins.
void TextRenderer::NewLine()
{
    if (m_bMeasureOnly) {
        m_nLineTop += m_style.nRowSpace + m_nLineHeight;
        m_nPenX = m_nLineStartX = m_style.nLeftMargin;
        m_nLineHeight = 1;
        m_nLineBottom = m_nLineTop + 1;
    } else if (m_nPass == 0) {
        m_nPass = 1;
        RewindLine();
        return;
    } else {
        m_nLineTop += m_style.nRowSpace + m_nLineHeight;
        m_nPenX = m_nLineStartX = m_style.nLeftMargin;
        m_nLineHeight = m_style.nSize;
        m_nLineBottom = m_nLineTop + m_style.nSize;
    }
    m_nLineStartIndex = m_nIndex;
    m_nPass = 0;
    m_lineStartStyle = m_style;
}

// The line's tags are applied a second time, so they must start from the same style. Height and
// bottom stay as measured.
void TextRenderer::RewindLine()
{
    m_nIndex = m_nLineStartIndex;
    m_nPenX = m_nLineStartX;
    SetStyle(m_lineStartStyle);
}

void TextRenderer::StopLayout()
{
    // The font follows the words: the next glyph is drawn in the restored style.
    m_style = m_callStyle;
    m_dwDrawColor = m_style.dwColor;
    UpdateCells();
}

void TextRenderer::DrawGlyph(std::string_view glyphBytes)
{
    int64_t nAdvance = glyphBytes.size() == 1 ? m_nHalfCell : m_style.nCellWidth;
    if (m_nPenX + nAdvance >= m_nCanvasWidth) {
        // A glyph is cut at the canvas edge: at width 100 and pen 94 a 12-pixel cell advances by
        // 6.
        nAdvance = m_nCanvasWidth - m_nPenX;
        if (nAdvance < 1)
            return;
    }
    if (m_style.nSize > m_nLineHeight) {
        m_nLineHeight = m_style.nSize;
        m_nLineBottom = m_nLineTop + m_style.nSize;
    }
    // Glyphs share the bottom edge: in a 20-pixel line at top 0 a 12-pixel glyph starts at row 8.
    int64_t nTop = m_nLineBottom - m_style.nSize;
    // A glyph left of the margin or above the canvas is not drawn, but the pen still moves on for
    // the rest of the line.
    if (m_nPass == 1 && (m_nPenX < m_style.nLeftMargin || nTop < 0)) {
        m_nPenX += int64_t{m_style.nPitch} * static_cast<int64_t>(glyphBytes.size()) + nAdvance;
        return;
    }
    bool bBareSpace = glyphBytes.size() == 1 && glyphBytes[0] == ' ' && m_style.nUnderline == 0;
    if (!bBareSpace && m_nPass == 1)
        CompositeGlyph(glyphBytes, nAdvance, nTop);
    m_nPenX += nAdvance;
}

void TextRenderer::CompositeGlyph(std::string_view glyphBytes, int64_t nAdvance, int64_t nTop)
{
    if (m_pPixels == nullptr || m_pGlyphs == nullptr)
        return;
    platform::FontSpec font;
    font.face = m_style.GetFace();
    font.nSize = m_style.nSize;
    font.nWeight = m_style.nWeight;
    font.bItalic = m_style.nItalic != 0;
    font.bUnderline = m_style.nUnderline != 0;
    m_pGlyphs->RenderGlyph(font, glyphBytes, m_glyph);
    // Clip the cell to the canvas once; a negative margin or a line above
    // the top must not reach memory before the canvas.
    int64_t nFirstRow = std::max<int64_t>(0, -nTop);
    int64_t nLastRow = std::min<int64_t>({m_style.nSize, m_nCanvasHeight - nTop, m_glyph.nHeight});
    int64_t nFirstColumn = std::max<int64_t>(0, -m_nPenX);
    int64_t nLastColumn = std::min<int64_t>({nAdvance, m_nCanvasWidth - m_nPenX, m_glyph.nWidth});
    for (int64_t r = nFirstRow; r < nLastRow; ++r) {
        // Rows are m_nCanvasWidth pixels apart, so the canvas must have no padding between them.
        uint32_t *pRow = m_pPixels + (nTop + r) * m_nCanvasWidth;
        const uint8_t *pCoverage = m_glyph.coverage.data() + r * m_glyph.nWidth;
        for (int64_t c = nFirstColumn; c < nLastColumn; ++c) {
            if (pCoverage[c] != 0)
                pRow[m_nPenX + c] = CompositePixel(pRow[m_nPenX + c], m_dwDrawColor, pCoverage[c]);
        }
    }
}

// Items apply in order up to the first that fails, and one success is enough to consume the tag:
// "<size=20;x>" sets the size, while "<x;size=20>" returns 0 and is shown as text.
int32_t TextRenderer::ApplyTag(std::string_view tagText)
{
    MarkupTag tag = ParseMarkupTag(tagText);
    if (tag.eKind == TagKind::Script) {
        m_scriptTags.push_back(std::move(tag.text));
        m_nScriptTagIndex = 0;
        return 1;
    }
    if (tag.eKind == TagKind::Comment)
        return 1;
    int32_t nResult = 0;
    for (const TagItem &item : tag.items) {
        if (ApplyItem(item) == 0)
            break;
        nResult = 1;
    }
    return nResult;
}

int32_t TextRenderer::ApplyItem(const TagItem &item)
{
    return ApplyColorItem(item) || ApplyFontItem(item) || ApplySpacingItem(item) ? 1 : 0;
}

bool TextRenderer::ApplyColorItem(const TagItem &item)
{
    if (item.name == "color" || item.name == "c") {
        // The colour to return to is saved at each opening tag, so it reaches one level back:
        // after two nested colours the first closing tag restores the outer one and the second
        // changes nothing.
        m_callStyle.dwColor = m_style.dwColor;
        SetColor(static_cast<uint32_t>(ParseMarkupInt(item.value)));
        return true;
    }
    if (item.name == "rgb") {
        std::vector<std::string> parts;
        if (SplitByComma(item.value, parts) != 3)
            return false;
        m_callStyle.dwColor = m_style.dwColor;
        // The low byte of each part, as the COLORREF macro keeps it (C's % 256
        // of a negative value has the same low byte).
        uint32_t dwRed = static_cast<uint8_t>(ParseMarkupInt(parts[0]));
        uint32_t dwGreen = static_cast<uint8_t>(ParseMarkupInt(parts[1]));
        uint32_t dwBlue = static_cast<uint8_t>(ParseMarkupInt(parts[2]));
        // Red sits in the low byte: "255,128,0" becomes 0x0080FF.
        SetColor(dwRed | (dwGreen << 8) | (dwBlue << 16));
        return true;
    }
    if (item.name == "/color") {
        SetColor(m_callStyle.dwColor);
        return true;
    }
    return false;
}

// Closing tags return to the font the call started with, as no opening tag changes the font fields
// of m_callStyle. Size, face and weight items also switch italic and underline off, while the
// italic and underline items keep each other.
bool TextRenderer::ApplyFontItem(const TagItem &item)
{
    const std::string &name = item.name;
    std::string face(m_style.GetFace());
    if (name == "size")
        SetSize(ParseMarkupInt(item.value));
    else if (name == "/size")
        SetSize(m_callStyle.nSize);
    else if (name == "fontname")
        SetFont(m_style.nSize, m_style.nWeight, StripQuotes(item.value), 0, 0);
    else if (name == "/fontname")
        SetFont(m_style.nSize, m_style.nWeight, m_callStyle.GetFace(), 0, 0);
    else if (name == "bold")
        SetFont(m_style.nSize, item.value.empty() ? kBoldTagWeight : ParseMarkupInt(item.value), face, 0, 0);
    else if (name == "/bold")
        SetFont(m_style.nSize, m_callStyle.nWeight, face, 0, 0);
    else if (name == "underline" || name == "/underline")
        SetFont(m_style.nSize, m_style.nWeight, face, m_style.nItalic, name == "underline" ? 1 : 0);
    else if (name == "italic" || name == "/italic")
        SetFont(m_style.nSize, m_style.nWeight, face, name == "italic" ? 1 : 0, m_style.nUnderline);
    else
        return false;
    return true;
}

bool TextRenderer::ApplySpacingItem(const TagItem &item)
{
    const std::string &name = item.name;
    int32_t nValue = ParseMarkupInt(item.value);
    if (name == "rowspace")
        m_style.nRowSpace = nValue;
    else if (name == "/rowspace")
        m_style.nRowSpace = m_callStyle.nRowSpace;
    else if (name == "pitch")
        m_style.nPitch = nValue;
    else if (name == "/pitch")
        m_style.nPitch = m_callStyle.nPitch;
    else if (name == "leftmargin") {
        m_style.nLeftMargin = nValue;
        // Raising the line start lets the drawing pass begin at the new margin: a line measured
        // from 10 with a margin of 40 is drawn from 40. When only measuring, nothing is rewound,
        // so the pen meets the margin on the next line.
        m_nLineStartX = std::max<int64_t>(m_nLineStartX, nValue);
    } else if (name == "/leftmargin")
        m_style.nLeftMargin = m_callStyle.nLeftMargin;
    else if (name == "rightmargin")
        m_style.nRightMargin = nValue;
    else if (name == "/rightmargin")
        m_style.nRightMargin = m_callStyle.nRightMargin;
    else if (name == "break")
        m_nPenX = GetLineEnd();
    else
        return false;
    return true;
}

}  // namespace engine
