#pragma once
// Where the engine's text renderer gets its glyphs from. The renderer lays
// text out in its own fixed cells and asks the source for one character at a
// time: the source answers with a coverage box whose top-left corner sits at
// the top-left corner of the character's cell, rows 0 to size - 1 holding the
// em box. The font travels with every request, so several renderers may share
// one source. Sources are used from one thread (the engine's UI thread).
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

struct FontSpec {
    std::string_view face;  // GBK face name as the caller's style holds it
    int32_t nSize = 0;      // em height in pixels
    int32_t nWeight = 400;  // 400 normal, 700 bold
    bool bItalic = false;
    bool bUnderline = false;
};

// Coverage 0 (no ink) to 255 (full ink), nWidth x nHeight bytes, rows top-down.
struct GlyphCoverage {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    std::vector<uint8_t> coverage;

    void Reset(int32_t nNewWidth, int32_t nNewHeight);
    uint8_t GetAt(int32_t x, int32_t y) const;
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;

    // False when the source has no font to draw with; its glyphs are then empty.
    virtual bool IsReady() const = 0;

    // gbk holds one character: one byte, or a lead and a trail byte.
    virtual void RenderGlyph(const FontSpec &font, std::string_view gbk, GlyphCoverage &glyph) = 0;
};

}  // namespace platform
