// The render folder's answer to the core's plane-drawing interface.
#include "engine/core/PlaneDrawing.h"

#include "engine/render/Blitter.h"
#include "engine/render/CaptionFit.h"
#include "engine/render/ImageScaling.h"
#include "engine/render/TextRenderer.h"

namespace engine {

namespace {

// Holds no data of its own: each call is passed on to the render code, so one instance can serve
// every caller.
class RenderPlaneDrawing : public IPlaneDrawing {
public:
    std::unique_ptr<ITextRenderer> NewTextRenderer(std::shared_ptr<platform::GlyphSource> pGlyphs) override
    {
        // Init runs before the renderer is handed out, so callers receive it with its glyph source
        // already set.
        auto pRenderer = std::make_unique<TextRenderer>();
        pRenderer->Init(std::move(pGlyphs));
        return pRenderer;
    }
    void BlitImage(const PixelPlane &dst, EntityGeometry &geometry, const ImageRecord &image, int32_t sx, int32_t sy,
                   int32_t sw, int32_t sh, double dOpacity, uint32_t dwMatte) override
    {
        // The engine:: prefix is needed: inside the class the plain name finds this member, which
        // would call itself without end.
        engine::BlitImage(dst, geometry, image, sx, sy, sw, sh, dOpacity, dwMatte);
    }
    std::vector<uint32_t> ScaleImage32(std::span<const uint32_t> pixels, int32_t nWidth, int32_t nHeight,
                                       int32_t nNewWidth, int32_t nNewHeight) override
    {
        return engine::ScaleImage32(pixels, nWidth, nHeight, nNewWidth, nNewHeight);
    }
    CaptionPen FitCaption(int32_t nWidth, int32_t nHeight, std::string &caption, TextStyle &style, int32_t nMarginX,
                          int32_t nMarginY, int32_t nFixedSize) override
    {
        return CaptionFit(nWidth, nHeight, caption, style, nMarginX, nMarginY, nFixedSize);
    }
};

}  // namespace

IPlaneDrawing &GetPlaneDrawing()
{
    // Built on the first call and kept until the program exits; callers get a reference and must
    // not delete it.
    static RenderPlaneDrawing s_drawing;
    return s_drawing;
}

std::shared_ptr<ITextRenderer> NewRegistryTextRenderer(std::shared_ptr<platform::GlyphSource> pGlyphs)
{
    // The unique_ptr converts to a shared_ptr on return, so ownership passes to the caller.
    return GetPlaneDrawing().NewTextRenderer(std::move(pGlyphs));
}

}  // namespace engine
