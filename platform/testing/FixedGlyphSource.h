#pragma once
// A glyph source of fixed metrics for exact layout tests and the fuzz
// harness: every character that draws ink fills its whole cell (half the
// size rounded up for one byte, the size for two) and all size rows with one
// coverage value. A space draws ink only when underlined, control bytes never
// do. Every request is recorded with the font it came with.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/GlyphSource.h"

namespace platform {

struct GlyphRequest {
    std::string bytes;
    std::string face;
    int32_t nSize = 0;
    int32_t nWeight = 0;
    bool bItalic = false;
    bool bUnderline = false;
};

class FixedGlyphSource final : public GlyphSource {
public:
    explicit FixedGlyphSource(uint8_t nCoverage = 255) : m_nCoverage(nCoverage) {}

    bool IsReady() const override { return true; }
    void RenderGlyph(const FontSpec &font, std::string_view gbk, GlyphCoverage &glyph) override;

    const std::vector<GlyphRequest> &GetRequests() const { return m_requests; }
    void ClearRequests() { m_requests.clear(); }

private:
    uint8_t m_nCoverage;
    std::vector<GlyphRequest> m_requests;
};

}  // namespace platform
