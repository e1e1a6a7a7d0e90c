// Marked-up text as it arrives in player names and chat, laid out into a
// small canvas over glyphs of fixed metrics. The layout must end, and no
// pixel outside the canvas may change. Three leading bytes choose the
// canvas width and height and the starting style; the rest is the text.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/TextMarkup.h"
#include "engine/render/TextRenderer.h"
#include "platform/testing/FixedGlyphSource.h"

namespace {

// Chat lines and names are far shorter; longer inputs only slow the search.
constexpr size_t kMaxInputBytes = 4096;
constexpr size_t kGuardPixels = 1024;
constexpr uint32_t kCanary = 0xA5C3E1F7;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3 || size > kMaxInputBytes)
        return 0;
    int32_t nWidth = 1 + data[0] % 64;
    int32_t nHeight = 1 + data[1] % 64;
    std::string_view text(reinterpret_cast<const char *>(data + 3), size - 3);

    engine::ParseMarkupTag(text.substr(0, engine::kTagSearchBytes - 1));

    std::vector<uint32_t> pixels(static_cast<size_t>(nWidth) * nHeight + 2 * kGuardPixels, kCanary);
    engine::PixelPlane canvas;
    canvas.pPixels = pixels.data() + kGuardPixels;
    canvas.nWidth = nWidth;
    canvas.nHeight = nHeight;
    std::fill(canvas.pPixels, canvas.pPixels + static_cast<size_t>(nWidth) * nHeight, 0u);

    engine::TextRenderer renderer;
    renderer.Init(std::make_shared<platform::FixedGlyphSource>(200));
    engine::TextStyle style;
    style.nSize = 1 + (data[2] & 0x1F);
    style.nWeight = 400;
    style.nAutoWrap = data[2] >> 7;
    style.dwColor = 0x123456;
    renderer.SetStyle(style);
    renderer.Layout(canvas, (data[2] >> 5) & 3, 0, text);
    int32_t nMeasuredWidth = 0;
    int32_t nMeasuredHeight = 0;
    renderer.Measure(0, 0, text, nMeasuredWidth, nMeasuredHeight);

    for (size_t i = 0; i < kGuardPixels; ++i) {
        if (pixels[i] != kCanary || pixels[pixels.size() - 1 - i] != kCanary)
            std::abort();
    }
    return 0;
}
