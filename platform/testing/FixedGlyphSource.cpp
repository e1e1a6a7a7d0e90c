/*
 * Records each request as it came, before any clamping, then sizes the glyph's cell from the
 * clamped font size and fills it if the character draws ink.
 */
#include "platform/testing/FixedGlyphSource.h"

#include <algorithm>

namespace platform {

namespace {

// Larger requests than the engine's font cap are drawn at the cap.
constexpr int32_t kMaxFixedSize = 300;

bool DrawsInk(std::string_view gbk, bool bUnderline)
{
    if (gbk.empty())
        return false;
    auto lead = static_cast<uint8_t>(gbk[0]);
    if (lead < 0x20 || lead == 0x7F)
        return false;
    return lead != ' ' || bUnderline;
}

}  // namespace

void FixedGlyphSource::RenderGlyph(const FontSpec &font, std::string_view gbk, GlyphCoverage &glyph)
{
    m_requests.push_back({std::string(gbk), std::string(font.face), font.nSize, font.nWeight, font.bItalic,
                          font.bUnderline});
    int32_t nSize = std::clamp(font.nSize, 0, kMaxFixedSize);
    // Size 15 gives a width of 8 for one byte and 15 for two; a negative size, clamped to 0, gives
    // an empty cell.
    int32_t nWidth = gbk.size() >= 2 ? nSize : (nSize + 1) / 2;
    glyph.Reset(nWidth, nSize);
    if (DrawsInk(gbk, font.bUnderline))
        std::fill(glyph.coverage.begin(), glyph.coverage.end(), m_nCoverage);
}

}  // namespace platform
