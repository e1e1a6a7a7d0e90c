/*
 * Draws rectangles of 32-bit, palette and palette-with-alpha pixels into a plane, or inverts the
 * plane under them, by pairing a pixel loop with a fetcher and a blend rule. Both ways in end at
 * Draw with a filled DrawCall: the directly called members go through DrawMember, which cuts the
 * source and pads the palette, while BlitImageClipped checks an image record, picks the member,
 * sets up scaling and places the picture. Scaled draws share two index tables, which have to stay
 * unchanged until Draw returns.
 */
#include "engine/render/Blitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/EngineGeometry.h"
#include "engine/render/BlitLoops.h"
#include "engine/render/ImageScaling.h"
#include "engine/resource/EngineLog.h"
#include "engine/resource/ImageRecord.h"

namespace engine {

namespace {

using namespace blit;

constexpr size_t kPaletteBytes = 256 * 3;

// Everything one member needs, prepared once per call.
struct DrawCall {
    // A reference, so a DrawCall must not outlive its plane; both builders keep it on the stack
    // for one draw.
    const PixelPlane &dst;
    int32_t x = 0;  // top-left corner, or the rotation square's corner
    int32_t y = 0;
    Rect clip;      // already inside the plane
    SourceView view;
    double dAngle = 0.0;
    double dOpacity = 0.0;
    uint32_t dwMatte = kNoMatte;
    const uint8_t *pPalette = nullptr;  // 256 entries
    uint32_t dwKey = 0;
    uint32_t nIndexBytes = 1;  // the invert mode's palette pixels: 1 or 2 bytes
};

// a = trunc(opacity x 255) in a byte; opacities above 1 saturate at 255
// instead of wrapping (1.2 would otherwise give 50).
uint32_t OpacityByte(double dOpacity)
{
    // Draw has already turned away negative and NaN opacities, whose conversion to an unsigned
    // integer would be undefined. Truncation makes 0.5 give 127, and an opacity below 1/255 gives
    // weight 0.
    return dOpacity >= 1.0 ? 255u : static_cast<uint32_t>(dOpacity * 255);
}

// Turns the run-time opacity and matte into a rule type and hands it to run, so the pixel loop is
// compiled for each rule instead of testing them at each pixel. run must accept all three types
// used here.
template <typename Run>
void ForMaskedRule(const DrawCall &call, const Run &run)
{
    // Full opacity returns before the matte is looked at, so a matte affects a masked picture only
    // while it is faded.
    if (call.dOpacity >= 1.0)
        return run(RowCopy{});
    const uint32_t a = OpacityByte(call.dOpacity);
    if (call.dwMatte == kNoMatte)
        return run(RowFade{{a, 0}});
    run(RuleFade<true>{a, ColorRefToPixel(call.dwMatte)});
}

// Unlike ForMaskedRule, this applies a matte at full opacity too. Draw fixes kTest for each
// member; it selects how the matte rule uses the threshold t.
template <MatteTest kTest, typename Run>
void ForAlphaRule(const DrawCall &call, const Run &run)
{
    const uint32_t a = OpacityByte(call.dOpacity);
    const bool bFaded = call.dOpacity < 1.0;
    // The whole word is compared, threshold included: 0x10FF00FF is a real matte with threshold
    // 16, although its colour bits equal those of kNoMatte.
    if (call.dwMatte == kNoMatte)
        return bFaded ? run(RowAlphaFaded{{a}}) : run(RowAlpha{{a}});
    const uint32_t m = ColorRefToPixel(call.dwMatte), t = call.dwMatte >> 24;
    bFaded ? run(RuleAlphaMatte<true, kTest>{a, m, t}) : run(RuleAlphaMatte<false, kTest>{a, m, t});
}

// Makes the same four-way choice as ForAlphaRule, among the rules that blend only onto opaque
// destination pixels.
template <MatteTest kTest, typename Run>
void ForOnOpaqueRule(const DrawCall &call, const Run &run)
{
    const uint32_t a = OpacityByte(call.dOpacity);
    const bool bFaded = call.dOpacity < 1.0;
    if (call.dwMatte == kNoMatte)
        return bFaded ? run(RuleAlphaOnOpaque<true>{a}) : run(RuleAlphaOnOpaque<false>{a});
    const uint32_t m = ColorRefToPixel(call.dwMatte), t = call.dwMatte >> 24;
    bFaded ? run(RuleAlphaOnOpaqueMatte<true, kTest>{a, m, t}) : run(RuleAlphaOnOpaqueMatte<false, kTest>{a, m, t});
}

// Binds everything but the rule, which the functions above supply last. The closure copies the
// fetcher but refers to call, so it has to be used while call is alive, as Draw does within one
// statement.
template <typename Fetch>
auto Unrotated(const DrawCall &call, const Fetch &fetch)
{
    return [&call, fetch](const auto &rule) { RunUnrotated(call.dst, call.x, call.y, call.clip, call.view, fetch, rule); };
}

template <typename Fetch>
auto Rotated(const DrawCall &call, const Fetch &fetch)
{
    return [&call, fetch](const auto &rule) {
        RunRotated(call.dst, call.x, call.y, call.clip, call.view, call.dAngle, fetch, rule);
    };
}

// Takes no rule: the filtering loop gets the opacity as a byte, and neither the matte nor the
// colour key reaches it.
template <typename Sample>
void Filtered(const DrawCall &call, const Sample &sample)
{
    RunFiltered(call.dst, call.x, call.y, call.clip, call.view, call.dAngle, OpacityByte(call.dOpacity), sample);
}

void Draw(BlitMember eMember, const DrawCall &call)
{
    // The negated comparison also catches NaN, for which "greater than" is false.
    if (!(call.dOpacity > 0.0))
        return;
    // Only the palette cases below use these two, so a 32-bit image may come with a null palette.
    const FetchIndexed indexed{call.pPalette, call.dwKey};
    const FetchIndexedAlpha indexedAlpha{call.pPalette, call.dwKey};
    switch (eMember) {
    // Opacity and matte are not consulted here, so this member suits full opacity only, as
    // BlitOpaque and ChooseBlitMember ensure.
    case BlitMember::Opaque: return Unrotated(call, Fetch32{})(RowOpaque{});
    case BlitMember::Masked: return ForMaskedRule(call, Unrotated(call, Fetch32{}));
    case BlitMember::MaskedRotated: return ForMaskedRule(call, Rotated(call, Fetch32{}));
    // The matte test belongs to the member: unrotated 32-bit sources use Greater, unrotated
    // index-and-alpha sources AtLeast, and rotated ones NonZero.
    case BlitMember::Alpha: return ForAlphaRule<MatteTest::Greater>(call, Unrotated(call, Fetch32{}));
    case BlitMember::AlphaRotated: return ForAlphaRule<MatteTest::NonZero>(call, Rotated(call, Fetch32{}));
    case BlitMember::AlphaOnOpaque: return ForOnOpaqueRule<MatteTest::Greater>(call, Unrotated(call, Fetch32{}));
    case BlitMember::Filtered: return Filtered(call, Sample32{});
    case BlitMember::Indexed: return ForMaskedRule(call, Unrotated(call, indexed));
    case BlitMember::IndexedRotated: return ForMaskedRule(call, Rotated(call, indexed));
    case BlitMember::IndexedFiltered: return Filtered(call, SampleIndexed{call.pPalette});
    case BlitMember::IndexedAlpha: return ForAlphaRule<MatteTest::AtLeast>(call, Unrotated(call, indexedAlpha));
    case BlitMember::IndexedAlphaRotated:
        return ForAlphaRule<MatteTest::NonZero>(call, Rotated(call, indexedAlpha));
    case BlitMember::IndexedAlphaOnOpaque:
        return ForOnOpaqueRule<MatteTest::AtLeast>(call, Unrotated(call, indexedAlpha));
    case BlitMember::IndexedAlphaFiltered: return Filtered(call, SampleIndexedAlpha{call.pPalette});
    case BlitMember::InvertShape: return Rotated(call, Fetch32{})(RuleInvert{});
    case BlitMember::InvertIndexedShape:
        // The fetcher has to match the pixel size the view's stride was computed with, or the loop
        // would step through the bytes wrongly.
        if (call.nIndexBytes == 2)
            return Rotated(call, indexedAlpha)(RuleInvert{});
        return Rotated(call, indexed)(RuleInvert{});
    }
}

// Gives the pixel size ViewSource uses for stride and origin, so each case must agree with the
// fetcher or sampler Draw picks for that member. A row of 10 index-and-alpha pixels is 20 bytes;
// 32-bit members take the default and need 40.
uint32_t SourceBytes(BlitMember eMember, uint32_t nIndexBytes)
{
    switch (eMember) {
    case BlitMember::InvertIndexedShape: return nIndexBytes;
    case BlitMember::Indexed:
    case BlitMember::IndexedRotated:
    case BlitMember::IndexedFiltered: return 1;
    case BlitMember::IndexedAlpha:
    case BlitMember::IndexedAlphaRotated:
    case BlitMember::IndexedAlphaOnOpaque:
    case BlitMember::IndexedAlphaFiltered: return 2;
    default: return 4;
    }
}

// A palette of fewer than 256 entries is copied and padded with black, so a
// pixel's index byte can never read past it.
class FullPalette {
public:
    // Uses the caller's bytes in place when all 768 are there, its own buffer otherwise. A copy of
    // a padded object would still point into the original's buffer, so DrawMember keeps one
    // instance in place for the whole draw.
    explicit FullPalette(std::span<const uint8_t> palette)
    {
        if (palette.size() >= kPaletteBytes) {
            m_pColors = palette.data();
            return;
        }
        // Zeroing first leaves black wherever the copy does not reach: 16 entries fill 48 bytes
        // and leave 720 at zero.
        std::memset(m_padded, 0, sizeof m_padded);
        std::copy(palette.begin(), palette.end(), m_padded);
        m_pColors = m_padded;
    }
    const uint8_t *Get() const { return m_pColors; }

private:
    uint8_t m_padded[kPaletteBytes];
    const uint8_t *m_pColors = nullptr;
};

Rect PlaneRect(const PixelPlane &plane) { return Rect{0, 0, plane.nWidth, plane.nHeight}; }

// The source rectangle as a view: false when it starts before the block, is
// empty, or is larger than any image can be. A rectangle running past the
// block's last column or row is cut there.
bool ViewSource(const BlitSource &src, uint32_t nBytes, SourceView &view)
{
    // A row length of 0 must be refused before the division below, where it would make the stride
    // 0.
    if (src.nRowLength < 1 || src.nX < 0 || src.nY < 0)
        return false;
    const uint64_t nStride = static_cast<uint64_t>(src.nRowLength) * nBytes;
    // Only whole rows count: 100 bytes at a stride of 40 give 2 rows, and the last 20 bytes are
    // not drawn.
    const int64_t nRows = static_cast<int64_t>(src.pixels.size() / nStride);
    // In 64 bits the subtraction cannot overflow; a start past the row's end turns w negative or
    // 0, which the test below catches. With 64 pixels per row, nX 60 and nWidth 16, w becomes 4.
    const int64_t w = std::min<int64_t>(src.nWidth, int64_t(src.nRowLength) - src.nX);
    const int64_t h = std::min<int64_t>(src.nHeight, nRows - src.nY);
    if (w < 1 || h < 1 || w > kMaxScaledDimension || h > kMaxScaledDimension)
        return false;
    // w and h of at least 1 prove that nX and nY lie inside the block, so the origin is computed
    // only now. No index tables are set: directly called members draw unscaled.
    view.pOrigin = src.pixels.data() + static_cast<uint64_t>(src.nY) * nStride + static_cast<uint64_t>(src.nX) * nBytes;
    view.nStride = static_cast<size_t>(nStride);
    view.nWidth = static_cast<int32_t>(w);
    view.nHeight = static_cast<int32_t>(h);
    return true;
}

void DrawMember(BlitMember eMember, const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip,
                const BlitSource &src, double dAngle, double dOpacity, uint32_t dwMatte, uint32_t nIndexBytes = 1)
{
    if (dst.IsEmpty())
        return;
    // The braces fill DrawCall in declaration order, here and in BlitImageClipped, so a field
    // inserted or moved there must be followed in both places.
    DrawCall call{dst, x, y, IntersectRect(clip, PlaneRect(dst)), {}, dAngle, dOpacity, dwMatte, nullptr,
                  src.dwColorKey, nIndexBytes};
    if (call.clip.IsEmpty() || !ViewSource(src, SourceBytes(eMember, nIndexBytes), call.view))
        return;
    // Must stay alive until Draw returns, because pPalette may point into its buffer.
    const FullPalette palette(src.palette);
    call.pPalette = palette.Get();
    Draw(eMember, call);
}

}  // namespace

// ---- the family, called directly ----

void BlitOpaque(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src)
{
    DrawMember(BlitMember::Opaque, dst, x, y, clip, src, 0.0, 1.0, kNoMatte);
}

void BlitMasked(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                double dOpacity, uint32_t dwMatte)
{
    DrawMember(BlitMember::Masked, dst, x, y, clip, src, 0.0, dOpacity, dwMatte);
}

void BlitAlpha(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
               double dOpacity, uint32_t dwMatte)
{
    DrawMember(BlitMember::Alpha, dst, x, y, clip, src, 0.0, dOpacity, dwMatte);
}

void BlitAlphaOnOpaque(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                       double dOpacity, uint32_t dwMatte)
{
    DrawMember(BlitMember::AlphaOnOpaque, dst, x, y, clip, src, 0.0, dOpacity, dwMatte);
}

void BlitIndexed(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                 double dOpacity, uint32_t dwMatte)
{
    DrawMember(BlitMember::Indexed, dst, x, y, clip, src, 0.0, dOpacity, dwMatte);
}

void BlitIndexedAlpha(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                      double dOpacity, uint32_t dwMatte)
{
    DrawMember(BlitMember::IndexedAlpha, dst, x, y, clip, src, 0.0, dOpacity, dwMatte);
}

void BlitIndexedAlphaOnOpaque(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                              double dOpacity, uint32_t dwMatte)
{
    DrawMember(BlitMember::IndexedAlphaOnOpaque, dst, x, y, clip, src, 0.0, dOpacity, dwMatte);
}

// The angle is used as given, without the whole-degree rule that ChooseBlitMember applies to
// masked pictures.
void BlitMaskedRotated(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                       double dAngle, double dOpacity, uint32_t dwMatte)
{
    DrawMember(BlitMember::MaskedRotated, dst, x, y, clip, src, dAngle, dOpacity, dwMatte);
}

void BlitAlphaRotated(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                      double dAngle, double dOpacity, uint32_t dwMatte)
{
    DrawMember(BlitMember::AlphaRotated, dst, x, y, clip, src, dAngle, dOpacity, dwMatte);
}

void BlitIndexedRotated(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                        double dAngle, double dOpacity, uint32_t dwMatte)
{
    DrawMember(BlitMember::IndexedRotated, dst, x, y, clip, src, dAngle, dOpacity, dwMatte);
}

void BlitIndexedAlphaRotated(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                             double dAngle, double dOpacity, uint32_t dwMatte)
{
    DrawMember(BlitMember::IndexedAlphaRotated, dst, x, y, clip, src, dAngle, dOpacity, dwMatte);
}

void BlitFiltered(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                  double dAngle, double dOpacity)
{
    DrawMember(BlitMember::Filtered, dst, x, y, clip, src, dAngle, dOpacity, kNoMatte);
}

void BlitIndexedFiltered(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                         double dAngle, double dOpacity)
{
    DrawMember(BlitMember::IndexedFiltered, dst, x, y, clip, src, dAngle, dOpacity, kNoMatte);
}

void BlitIndexedAlphaFiltered(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                              double dAngle, double dOpacity)
{
    DrawMember(BlitMember::IndexedAlphaFiltered, dst, x, y, clip, src, dAngle, dOpacity, kNoMatte);
}

void InvertShape(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src, double dAngle)
{
    // Inverting has no strength: the opacity of 1.0 serves only to pass Draw's opacity test.
    DrawMember(BlitMember::InvertShape, dst, x, y, clip, src, dAngle, 1.0, kNoMatte);
}

void InvertIndexedShape(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                        double dAngle, IndexedPixel ePixel)
{
    // The size reaches both SourceBytes, for the stride, and Draw, for the fetcher, which keeps
    // the two in step.
    DrawMember(BlitMember::InvertIndexedShape, dst, x, y, clip, src, dAngle, 1.0, kNoMatte,
               ePixel == IndexedPixel::IndexAlpha ? 2 : 1);
}

// ---- BlitImage ----

BlitMember ChooseBlitMember(const EntityGeometry &geometry, const ImageRecord &image, double dOpacity)
{
    const bool bPalette = image.IsPaletteImage();
    // Without a colour key the invert flag has no effect and the picture is drawn the normal way.
    if ((geometry.dwFlags & kGeometryInvert) != 0 && (image.m_dwFlags & kImageKeyed) != 0)
        return bPalette ? BlitMember::InvertIndexedShape : BlitMember::InvertShape;
    // Masked and one-byte sources turn only from a whole degree on; sources
    // with alpha turn at any angle.
    const bool bExact = geometry.dAngle != 0.0;
    // Truncation goes toward zero, so 0.9 and -0.9 both count as unturned here while 1.0 turns;
    // bExact is true for all three.
    const bool bWhole = std::trunc(geometry.dAngle) != 0.0;
    const bool bFiltered = (geometry.dwFlags & kGeometryFiltered) != 0;
    const bool bOnOpaque = (geometry.dwFlags & kGeometryOnOpaque) != 0;
    const bool bAlpha = (image.m_dwFlags & kImageAlpha) != 0;
    if (!bPalette && !bAlpha) {
        if (bWhole)
            return bFiltered ? BlitMember::Filtered : BlitMember::MaskedRotated;
        // Opaque overwrites whatever the source alpha is and has no weight, so a picture with a
        // colour key or a fade goes to Masked.
        if ((image.m_dwFlags & kImageKeyed) == 0 && dOpacity >= 1.0)
            return BlitMember::Opaque;
        return BlitMember::Masked;
    }
    // The filter flag matters only when the picture turns, the on-opaque flag only when it does
    // not: with both set, angle 0 gives AlphaOnOpaque and angle 5 gives Filtered.
    if (!bPalette) {
        if (bExact)
            return bFiltered ? BlitMember::Filtered : BlitMember::AlphaRotated;
        return bOnOpaque ? BlitMember::AlphaOnOpaque : BlitMember::Alpha;
    }
    // One-byte palette pictures have no on-opaque member, so that flag is ignored here.
    if (!bAlpha) {
        if (bWhole)
            return bFiltered ? BlitMember::IndexedFiltered : BlitMember::IndexedRotated;
        return BlitMember::Indexed;
    }
    if (bExact)
        return bFiltered ? BlitMember::IndexedAlphaFiltered : BlitMember::IndexedAlphaRotated;
    return bOnOpaque ? BlitMember::IndexedAlphaOnOpaque : BlitMember::IndexedAlpha;
}

namespace {

// The scaled sizes' index tables, reused from draw to draw (UI thread only).
thread_local std::vector<int32_t> t_columns;
// The view keeps raw pointers into both tables, so neither may be rebuilt before Draw has
// returned.
thread_local std::vector<int32_t> t_rows;

bool FitsInt32(int64_t n)
{
    return n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max();
}

// Step 6: the top-left corner when the angle is exactly 0, else the rotation
// square's corner (the invert mode always lays out by rotation).
bool PlaceCorner(EntityGeometry &geometry, BlitMember eMember, int32_t &x, int32_t &y)
{
    int64_t nX, nY;
    if (geometry.dAngle == 0.0 && eMember != BlitMember::InvertShape && eMember != BlitMember::InvertIndexedShape) {
        // Odd sizes put the extra pixel left of and above the screen position: at nScreenX 100, a
        // width of 5 starts at 97 and a width of 4 at 98.
        nX = int64_t(geometry.nScreenX) - (int64_t(geometry.nWidth) + 1) / 2;
        nY = int64_t(geometry.nScreenY) - (int64_t(geometry.nHeight) + 1) / 2;
    } else {
        // The radius is stored in the caller's geometry and reused by later draws. A value of 1 or
        // more is not checked against the size, so it has to be reset when nWidth or nHeight
        // changes. The invert mode stores it even at angle 0.
        if (geometry.nRadius < 1)
            geometry.nRadius = GetBoundingRadius(geometry.nWidth, geometry.nHeight);
        nX = int64_t(geometry.nScreenX) - geometry.nRadius;
        nY = int64_t(geometry.nScreenY) - geometry.nRadius;
    }
    // A position too far out for 32 bits cancels the draw; narrowed anyway, it would wrap to
    // another place.
    if (!FitsInt32(nX) || !FitsInt32(nY))
        return false;
    x = static_cast<int32_t>(nX);
    y = static_cast<int32_t>(nY);
    return true;
}

// Step 4 without a copy: the source rectangle as it stands when the
// geometry's size equals it, else sampled through index tables.
bool ViewImage(const ImageRecord &image, const EntityGeometry &geometry, int32_t sx, int32_t sy, int32_t sw,
               int32_t sh, SourceView &view)
{
    const uint32_t nBytes = image.GetBytesPerPixel();
    view.nStride = static_cast<size_t>(image.m_wWidth) * nBytes;
    view.pOrigin = image.m_pixels.data() + static_cast<size_t>(sy) * view.nStride + static_cast<size_t>(sx) * nBytes;
    // sw and sh are already cut to the image. If 100 columns were asked for, 80 exist and the
    // geometry is 100 wide, the sizes differ and the 80 are stretched over 100.
    if (geometry.nWidth == sw && geometry.nHeight == sh) {
        view.nWidth = sw;
        view.nHeight = sh;
        return true;
    }
    // Both tables are built even if only one side differs, and their indexes count from pOrigin,
    // not from the image's corner.
    if (!BuildScaleTable(sw, geometry.nWidth, t_columns) || !BuildScaleTable(sh, geometry.nHeight, t_rows))
        return false;
    view.pColumns = t_columns.data();
    view.pRows = t_rows.data();
    view.nWidth = geometry.nWidth;
    view.nHeight = geometry.nHeight;
    return true;
}

}  // namespace

void BlitImage(const PixelPlane &dst, EntityGeometry &geometry, const ImageRecord &image, int32_t sx, int32_t sy,
               int32_t sw, int32_t sh, double dOpacity, uint32_t dwMatte)
{
    BlitImageClipped(dst, PlaneRect(dst), geometry, image, sx, sy, sw, sh, dOpacity, dwMatte);
}

void BlitImageClipped(const PixelPlane &dst, const Rect &box, EntityGeometry &geometry, const ImageRecord &image,
                      int32_t sx, int32_t sy, int32_t sw, int32_t sh, double dOpacity, uint32_t dwMatte)
{
    if (dst.IsEmpty())
        return;
    // A negative origin would read before the pixel block; only the far
    // edges are cut to the image.
    if (sx < 0 || sy < 0)
        return;
    // Frames lie below one another in the block, so the rectangle may reach across them. With 4
    // frames of 32 rows, sy 96 and sh 64, nHeight becomes 128 - 96 = 32.
    const int64_t nFrames = image.m_wFrameCount > 1 ? image.m_wFrameCount : 1;
    const int64_t nWidth = std::min<int64_t>(sw, int64_t(image.m_wWidth) - sx);
    const int64_t nHeight = std::min<int64_t>(sh, int64_t(image.m_wHeight) * nFrames - sy);
    if (nWidth < 1 || nHeight < 1 || !(dOpacity > 0.0))
        return;
    // The record's palette goes to the fetchers unpadded, unlike in DrawMember, so it has to hold
    // all 256 entries.
    if (image.IsPaletteImage() && image.m_pPalette == nullptr) {
        WriteGameLogText("256color pic without rgbquad!");
        return;
    }
    // Image records are sized at load; a record built otherwise is refused
    // rather than over-read.
    if (GetImageWalkBytes(image) > image.m_pixels.size())
        return;
    const BlitMember eMember = ChooseBlitMember(geometry, image, dOpacity);
    // The corner stays 0, 0 until PlaceCorner fills it in, which needs the member chosen above.
    DrawCall call{dst, 0, 0, IntersectRect(box, PlaneRect(dst)), {}, geometry.dAngle, dOpacity, dwMatte, image.m_pPalette,
                  image.m_dwColorKey, image.GetBytesPerPixel()};
    if (!ViewImage(image, geometry, sx, sy, static_cast<int32_t>(nWidth), static_cast<int32_t>(nHeight), call.view))
        return;
    if ((geometry.dwFlags & kGeometryClip) != 0)
        call.clip = IntersectRect(call.clip, ClipRectOf(dst, geometry));
    // PlaceCorner runs before the clip is tested, so a missing radius is stored even when nothing
    // will be visible.
    if (!PlaceCorner(geometry, eMember, call.x, call.y) || call.clip.IsEmpty())
        return;
    Draw(eMember, call);
}

// ---- geometry ----

Rect ClipRectOf(const PixelPlane &plane, const EntityGeometry &geometry)
{
    // The sums are made in 64 bits and clamped afterwards, so extreme coordinates do not wrap.
    // With nCenterX 400 and nScreenX 380, a left edge of 10 moves to 30.
    const int64_t dx = int64_t(geometry.nCenterX) - geometry.nScreenX;
    const int64_t dy = int64_t(geometry.nCenterY) - geometry.nScreenY;
    const int32_t *pClip = geometry.rcClip;  // left, top, right, bottom
    return IntersectRect(ClampedRect(pClip[0] + dx, pClip[1] + dy, pClip[2] + dx, pClip[3] + dy), PlaneRect(plane));
}

}  // namespace engine
