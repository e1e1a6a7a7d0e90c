#pragma once
// The engine's software blitter. BlitImage draws an image record into a
// plane at an entity geometry, with scaling to the geometry's size, rotation,
// opacity, a matte colour, a clip rectangle and the geometry's blit modes; it
// picks one member of the family below for the work. The particle emitter
// calls members directly.
//
// Every member draws nothing for an opacity of 0 or less (or not a number);
// an opacity above 1 counts as 1. A matte word is a COLORREF with an alpha
// threshold in bits 24-31; kNoMatte means none. Members never read outside
// the source span nor write outside the clip, which they first cut to the
// plane. UI thread only; no allocation except BlitImage's reused index tables.
#include <cstdint>
#include <span>

#include "engine/core/EngineGeometry.h"
#include "engine/core/EntityGeometry.h"
#include "engine/core/PixelPlane.h"
#include "engine/core/Rect.h"

namespace engine {

struct ImageRecord;

constexpr uint32_t kNoMatte = 0xFF00FF;

// The geometry flags that choose how a picture is drawn.
enum BlitModeFlags : uint32_t {
    kGeometryOnOpaque = 0x8,    // unrotated alpha blends only onto opaque pixels
    kGeometryFiltered = 0x20,   // rotated blits filter bilinearly
    kGeometryInvert = 0x800,    // invert the plane under the picture's shape
};

// A rectangle of a source pixel block. Rows hold nRowLength pixels of the
// member's pixel size; the rows present are those the span holds whole. A
// rectangle starting before the block draws nothing; one running past it is
// cut. A palette holds entries of red, green, blue; one shorter than 256
// entries reads as if padded with black.
struct BlitSource {
    std::span<const uint8_t> pixels;
    int32_t nRowLength = 0;
    int32_t nX = 0;
    int32_t nY = 0;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    uint32_t dwColorKey = 0;  // palette images: the transparent index
    std::span<const uint8_t> palette;
};

// Unrotated members: (x, y) is the top-left corner on the plane.
void BlitOpaque(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src);
void BlitMasked(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                double dOpacity, uint32_t dwMatte);
void BlitAlpha(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
               double dOpacity, uint32_t dwMatte);
void BlitAlphaOnOpaque(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                       double dOpacity, uint32_t dwMatte);
void BlitIndexed(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                 double dOpacity, uint32_t dwMatte);
void BlitIndexedAlpha(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                      double dOpacity, uint32_t dwMatte);
void BlitIndexedAlphaOnOpaque(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                              double dOpacity, uint32_t dwMatte);

// Rotated members: (x, y) is the corner of the square of side
// 2 x GetBoundingRadius that the picture turns in; the angle is in degrees,
// counter-clockwise on the screen.
void BlitMaskedRotated(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                       double dAngle, double dOpacity, uint32_t dwMatte);
void BlitAlphaRotated(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                      double dAngle, double dOpacity, uint32_t dwMatte);
void BlitIndexedRotated(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                        double dAngle, double dOpacity, uint32_t dwMatte);
void BlitIndexedAlphaRotated(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                             double dAngle, double dOpacity, uint32_t dwMatte);
// Bilinear; no matte, no colour key.
void BlitFiltered(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                  double dAngle, double dOpacity);
void BlitIndexedFiltered(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                         double dAngle, double dOpacity);
void BlitIndexedAlphaFiltered(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                              double dAngle, double dOpacity);

// Invert mode: blue, green and red of the plane under the picture's shape
// become 255 minus themselves, alpha 255. Laid out by the nearest rotation
// even at angle 0.
enum class IndexedPixel { Index, IndexAlpha };
void InvertShape(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src, double dAngle);
void InvertIndexedShape(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const BlitSource &src,
                        double dAngle, IndexedPixel ePixel);

// The member BlitImage hands an image to.
enum class BlitMember {
    InvertShape,
    InvertIndexedShape,
    Opaque,
    Masked,
    MaskedRotated,
    Alpha,
    AlphaRotated,
    AlphaOnOpaque,
    Filtered,
    Indexed,
    IndexedRotated,
    IndexedFiltered,
    IndexedAlpha,
    IndexedAlphaRotated,
    IndexedAlphaOnOpaque,
    IndexedAlphaFiltered,
};
BlitMember ChooseBlitMember(const EntityGeometry &geometry, const ImageRecord &image, double dOpacity);

// Draws the rectangle (sx, sy, sw, sh) of the image's frame block at the
// geometry. Stores the bounding radius into the geometry when it is below 1
// and the angle is not 0.
void BlitImage(const PixelPlane &dst, EntityGeometry &geometry, const ImageRecord &image, int32_t sx, int32_t sy,
               int32_t sw, int32_t sh, double dOpacity, uint32_t dwMatte);
// The same, drawing only inside box (plane coordinates): the pixels inside it
// are exactly those BlitImage writes there. The scene renderer draws each
// entry once, limited to the dirty area it touches.
void BlitImageClipped(const PixelPlane &dst, const Rect &box, EntityGeometry &geometry, const ImageRecord &image,
                      int32_t sx, int32_t sy, int32_t sw, int32_t sh, double dOpacity, uint32_t dwMatte);

// The geometry's clip rectangle moved by (centre - screen position) and cut
// to the plane; all zeros when they do not meet.
Rect ClipRectOf(const PixelPlane &plane, const EntityGeometry &geometry);

}  // namespace engine
