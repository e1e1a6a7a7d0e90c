#pragma once
// Lays GBK text with inline markup out in fixed cells and composites its
// glyphs into 32-bit planes in the current colour. A one-byte character takes
// a half cell ((size + 1) / 2), a two-byte one a full cell (the size), with
// the pitch before every glyph but a line's first (twice for two bytes).
// Each line is measured first and then drawn, so glyphs of different sizes
// share the line's bottom. A two-byte character is never split, and nothing
// is ever written outside the plane, whatever the markup asks for: tags come
// from the network in player names and chat.
//
// The glyph source is shared and must outlive the renderer's use of it. One
// thread (the engine's UI thread) uses a renderer.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/PixelPlane.h"
#include "engine/core/PlaneDrawing.h"
#include "engine/render/TextMarkup.h"
#include "engine/core/TextStyle.h"
#include "platform/GlyphSource.h"

namespace engine {

// Sizes from here up draw nothing.
constexpr int32_t kMaxTextSize = 300;
// The colour of a freshly initialised renderer.
constexpr uint32_t kInitialTextColor = 0xFF7D327D;
// The canvas Measure lays text out on.
constexpr int32_t kMeasureWidth = 9999999;
constexpr int32_t kMeasureHeight = 999999;

class TextRenderer : public ITextRenderer {
public:
    TextRenderer() = default;

    // Colour kInitialTextColor, pitch and row space 0, no script tags. A
    // source that is missing or not ready is logged and shown in the error
    // box; the renderer then lays out without ink. Returns 0.
    int32_t Init(std::shared_ptr<platform::GlyphSource> pGlyphs);
    void Release();

    // 0 when a font is set and nothing differs (face compared exactly), else
    // 1 with the size held to 1..300 and the cells following it.
    int32_t SetFont(int32_t nSize, int32_t nWeight, std::string_view gbkFace, int32_t nItalic,
                    int32_t nUnderline) override;
    // The size with the current weight and face, italic and underline off.
    void SetSize(int32_t nSize);
    void SetColor(uint32_t dwColor) override;
    void SetStyle(const TextStyle &style) override;
    void GetStyle(TextStyle &style) const { style = m_style; }
    const TextStyle &GetStyle() const override { return m_style; }

    // Draws text from pen (nPenX, nTopY). Tags change the style for the rest
    // of the text and the style keeps what they left; a layout that stops
    // early (the first line does not fit, wrapping is off, the canvas is
    // full) goes back to the style of the call's start.
    void Layout(const PixelPlane &canvas, int32_t nPenX, int32_t nTopY, std::string_view gbkText) override;
    // The widest extent (pen plus right margin) and the last line's bottom.
    void Measure(int32_t nPenX, int32_t nTopY, std::string_view gbkText, int32_t &nWidth, int32_t &nHeight) override;

    int32_t GetWidestExtent() const;
    // Where the last layout left the pen.
    int32_t GetPenX() const override;
    int32_t GetTotalHeight() const;

    void ClearScriptTags();
    const std::vector<std::string> &GetScriptTags() const { return m_scriptTags; }
    int32_t GetScriptTagIndex() const { return m_nScriptTagIndex; }

private:
    enum class Step { Next, Stop };

    void UpdateCells();
    void RunLayout(uint32_t *pPixels, int32_t nWidth, int32_t nHeight, int32_t nPenX, int32_t nTopY,
                   std::string_view text);
    Step LayoutByte(std::string_view text);
    bool ConsumeTag(std::string_view text);
    Step Wrap(size_t nBytes);
    void FinishGlyph(std::string_view text);
    void ResetIdleWraps();
    void NewLine();
    void RewindLine();
    void StopLayout();
    void DrawGlyph(std::string_view glyphBytes);
    void CompositeGlyph(std::string_view glyphBytes, int64_t nAdvance, int64_t nTop);
    int32_t ApplyTag(std::string_view tagText);
    int32_t ApplyItem(const TagItem &item);
    bool ApplyFontItem(const TagItem &item);
    bool ApplySpacingItem(const TagItem &item);
    bool ApplyColorItem(const TagItem &item);
    int64_t GetLineEnd() const { return m_nCanvasWidth - m_style.nRightMargin; }

    std::shared_ptr<platform::GlyphSource> m_pGlyphs;
    platform::GlyphCoverage m_glyph;
    TextStyle m_style;
    TextStyle m_callStyle;
    TextStyle m_lineStartStyle;
    bool m_bHasFont = false;
    int32_t m_nHalfCell = 0;
    uint32_t m_dwDrawColor = 0;

    // Layout state. Positions are 64-bit so that hostile margins, pitches
    // and row spaces cannot overflow them.
    uint32_t *m_pPixels = nullptr;
    int64_t m_nCanvasWidth = 0;
    int64_t m_nCanvasHeight = 0;
    int64_t m_nPenX = 0;
    int64_t m_nLineTop = 0;
    int64_t m_nLineHeight = 0;
    int64_t m_nLineBottom = 0;
    int64_t m_nLineStartX = 0;
    size_t m_nIndex = 0;
    size_t m_nLineStartIndex = 0;
    int32_t m_nPass = 0;
    bool m_bMeasureOnly = false;
    int32_t m_nIdleWraps = 0;
    int64_t m_nWidest = 0;
    int64_t m_nTotal = 0;

    std::vector<std::string> m_scriptTags;
    int32_t m_nScriptTagIndex = -1;
};

}  // namespace engine
