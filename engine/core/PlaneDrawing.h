#pragma once
// What the core draws into planes with, beyond copying pixels: text in the
// engine's markup, image records blitted at a geometry, 32-bit blocks
// rescaled, and button captions fitted to their box. The render folder
// implements both interfaces; GetPlaneDrawing gives the process's drawing.
// UI thread only.
#include "engine/core/EntityGeometry.h"
#include "engine/core/PixelPlane.h"
#include "engine/core/TextStyle.h"
#include "platform/GlyphSource.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ImageRecord;

// Lays GBK text with inline markup out in fixed cells and composites it into
// planes; tags change the style for the rest of the text.
class ITextRenderer {
public:
    virtual ~ITextRenderer() = default;
    // 0 when a font is set and nothing differs, else 1.
    virtual int32_t SetFont(int32_t nSize, int32_t nWeight, std::string_view gbkFace, int32_t nItalic,
                            int32_t nUnderline) = 0;
    virtual void SetColor(uint32_t dwColor) = 0;
    virtual void SetStyle(const TextStyle &style) = 0;
    virtual const TextStyle &GetStyle() const = 0;
    // Draws text from pen (nPenX, nTopY).
    virtual void Layout(const PixelPlane &canvas, int32_t nPenX, int32_t nTopY, std::string_view gbkText) = 0;
    // The widest extent (pen plus right margin) and the last line's bottom.
    virtual void Measure(int32_t nPenX, int32_t nTopY, std::string_view gbkText, int32_t &nWidth,
                         int32_t &nHeight) = 0;
    // Where the last layout left the pen.
    virtual int32_t GetPenX() const = 0;
};

// Where a fitted caption's layout starts.
struct CaptionPen {
    int32_t nX = 0;
    int32_t nY = 0;
};

class IPlaneDrawing {
public:
    virtual ~IPlaneDrawing() = default;
    // A renderer over the glyphs, in its initial style.
    virtual std::unique_ptr<ITextRenderer> NewTextRenderer(std::shared_ptr<platform::GlyphSource> pGlyphs) = 0;
    // Draws the rectangle (sx, sy, sw, sh) of the image's frame block at the
    // geometry (which may receive the bounding radius).
    virtual void BlitImage(const PixelPlane &dst, EntityGeometry &geometry, const ImageRecord &image, int32_t sx,
                           int32_t sy, int32_t sw, int32_t sh, double dOpacity, uint32_t dwMatte) = 0;
    // A new block scaled from nWidth x nHeight pixels; empty on a bad size.
    virtual std::vector<uint32_t> ScaleImage32(std::span<const uint32_t> pixels, int32_t nWidth, int32_t nHeight,
                                               int32_t nNewWidth, int32_t nNewHeight) = 0;
    // Writes the style's size, pitch, row space and left margin so that the
    // caption (shortened in place) fits the box; the pen to lay it out from.
    virtual CaptionPen FitCaption(int32_t nWidth, int32_t nHeight, std::string &caption, TextStyle &style,
                                  int32_t nMarginX, int32_t nMarginY, int32_t nFixedSize) = 0;
};

// The process's drawing; defined in the render folder.
IPlaneDrawing &GetPlaneDrawing();

}  // namespace engine
