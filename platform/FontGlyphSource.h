#pragma once
// The engine's glyphs from FreeType. The engine draws every text with one
// face, whatever face name its style carries ("宋体", "楷体_GB2312",
// "System" and the rest): kEngineFontFamily, found through fontconfig. Its
// ASCII is half as wide as its Chinese, so a one-byte character fits the
// engine's half cell. The em box of size pixels fills rows 0 to size - 1;
// bold (weight 600 or more) and italic are synthesised, the underline is
// drawn here from the face's own position and thickness.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/GlyphSource.h"

namespace platform {

inline constexpr const char *kEngineFontFamily = "WenQuanYi Micro Hei Mono";

struct FontFile {
    std::string path;
    int32_t nFaceIndex = 0;
};

// fontconfig's file and face index for kEngineFontFamily in Chinese; false
// when no installed face has that family.
bool FindEngineFontFile(FontFile &file);
// The same for any family; false when fontconfig would fall back to another.
bool FindFontFile(const char *pszFamily, FontFile &file);

class FontGlyphSource final : public GlyphSource {
public:
    // Opens the face of FindEngineFontFile; IsReady tells whether it did.
    FontGlyphSource();
    explicit FontGlyphSource(const FontFile &file);
    ~FontGlyphSource() override;
    FontGlyphSource(const FontGlyphSource &) = delete;
    FontGlyphSource &operator=(const FontGlyphSource &) = delete;

    bool IsReady() const override;
    void RenderGlyph(const FontSpec &font, std::string_view gbk, GlyphCoverage &glyph) override;

    // Row of the baseline at a size: the em box's ascender share of it.
    int32_t GetBaseline(int32_t nSize) const;

private:
    struct Face;
    void DrawUnderline(int32_t nWidth, int32_t nBaseline, GlyphCoverage &glyph) const;

    std::unique_ptr<Face> m_pFace;
};

}  // namespace platform
