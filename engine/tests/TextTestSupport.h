#pragma once
// Canvases and ink finders for the text renderer's tests. The canvas keeps a
// guard of canary pixels before and after its rows, so a write outside the
// plane shows even where the sanitizers cannot see it.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/PixelPlane.h"
#include "engine/render/TextRenderer.h"
#include "platform/testing/FixedGlyphSource.h"

namespace engine::test {

constexpr uint32_t kCanary = 0xA5C3E1F7;
constexpr int32_t kGuardPixels = 4096;

// Columns x0..x1 and rows y0..y1 (inclusive) of the pixels that differ from
// the fill, searched from (nLeft, nTop) up to, not including, nRight and nBottom.
struct InkBox {
    int32_t x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    bool operator==(const InkBox &) const = default;
};

inline InkBox FindInkIn(const PixelPlane &plane, int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom,
                        uint32_t dwFill = 0)
{
    InkBox box;
    for (int32_t y = std::max(nTop, 0); y < nBottom && y < plane.nHeight; ++y) {
        for (int32_t x = std::max(nLeft, 0); x < nRight && x < plane.nWidth; ++x) {
            if (plane.GetRow(y)[x] == dwFill)
                continue;
            box.x0 = box.x0 < 0 ? x : std::min(box.x0, x);
            box.y0 = box.y0 < 0 ? y : std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    }
    return box;
}

class TextCanvas {
public:
    TextCanvas(int32_t nWidth, int32_t nHeight, uint32_t dwFill = 0)
        : m_pixels(static_cast<size_t>(nWidth) * nHeight + 2 * kGuardPixels, kCanary)
    {
        m_plane.pPixels = m_pixels.data() + kGuardPixels;
        m_plane.nWidth = nWidth;
        m_plane.nHeight = nHeight;
        std::fill(m_plane.pPixels, m_plane.pPixels + static_cast<size_t>(nWidth) * nHeight, dwFill);
    }

    const PixelPlane &GetPlane() const { return m_plane; }
    uint32_t GetAt(int32_t x, int32_t y) const { return m_plane.GetRow(y)[x]; }
    bool HasInk(int32_t x, int32_t y, uint32_t dwFill = 0) const { return GetAt(x, y) != dwFill; }

    bool GuardsIntact() const
    {
        size_t nEnd = m_pixels.size() - kGuardPixels;
        for (size_t i = 0; i < static_cast<size_t>(kGuardPixels); ++i) {
            if (m_pixels[i] != kCanary || m_pixels[nEnd + i] != kCanary)
                return false;
        }
        return true;
    }

    using Box = InkBox;
    Box FindInk(int32_t nLeft, int32_t nRight, uint32_t dwFill = 0) const
    {
        return FindInkIn(m_plane, nLeft, 0, nRight, m_plane.nHeight, dwFill);
    }
    Box FindInk(uint32_t dwFill = 0) const { return FindInk(0, m_plane.nWidth, dwFill); }

    // One character per column of row y: '#' ink, '.' the fill.
    std::string GetRowPattern(int32_t y, uint32_t dwFill = 0) const
    {
        std::string pattern;
        for (int32_t x = 0; x < m_plane.nWidth; ++x)
            pattern += HasInk(x, y, dwFill) ? '#' : '.';
        return pattern;
    }

private:
    std::vector<uint32_t> m_pixels;
    PixelPlane m_plane;
};

// A renderer over the fixed glyph source, set up as the engine's default
// font: size 20, weight 400, auto-wrap on, green (COLORREF 0x00FF00).
struct FixedTextRig {
    std::shared_ptr<platform::FixedGlyphSource> pGlyphs = std::make_shared<platform::FixedGlyphSource>();
    TextRenderer renderer;

    explicit FixedTextRig(int32_t nSize = 20)
    {
        renderer.Init(pGlyphs);
        renderer.SetFont(nSize, 400, "\xCB\xCE\xCC\xE5", 0, 0);  // 宋体
        TextStyle style = renderer.GetStyle();
        style.nAutoWrap = 1;
        style.dwColor = 0x00FF00;
        renderer.SetStyle(style);
    }

    void SetWord(int32_t TextStyle::*pWord, int32_t nValue)
    {
        TextStyle style = renderer.GetStyle();
        style.*pWord = nValue;
        renderer.SetStyle(style);
    }

    // The glyphs asked of the source, in order, as one string.
    std::string GetDrawnText() const
    {
        std::string text;
        for (const platform::GlyphRequest &request : pGlyphs->GetRequests())
            text += request.bytes;
        return text;
    }
};

// A canvas pixel of a COLORREF drawn at full coverage over an empty pixel.
inline uint32_t OpaquePixel(uint32_t dwColorRef)
{
    return 0xFF000000 | ((dwColorRef & 0xFF) << 16) | (dwColorRef & 0xFF00) | ((dwColorRef >> 16) & 0xFF);
}

}  // namespace engine::test
