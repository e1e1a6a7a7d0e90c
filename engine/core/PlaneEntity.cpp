/*
 * Paints into a 32-bit canvas held in an entity's type record, so that fills, single pixels, text
 * and blitted images all land in one block of memory. Drawing methods look the record up, wrap its
 * bytes in a PixelPlane and write through that, turning COLORREFs into pixels by way of the
 * record's colour key. Text and image drawing finish with a pass that makes key-coloured pixels
 * transparent and refreshes the entity, while the plain fills and pixel writes leave that pass to
 * the caller. Create has to come first, and creating or resizing replaces the pixels, so planes
 * and pointers fetched earlier must not be kept across either.
 */
#include "engine/core/PlaneEntity.h"

#include "engine/core/EngineGeometry.h"
#include "engine/core/GameCore.h"
#include "engine/core/GameEntity.h"
#include "engine/core/PlaneDrawing.h"
#include "engine/resource/ResourceManager.h"
#include "platform/GbkText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace engine {

namespace {

// The initial style's face: "宋体".
const std::string &GetDefaultFace()
{
    // Converted once, on the first call; later calls hand out the same string.
    static const std::string face = platform::Gbk(u8"宋体");
    return face;
}

// The text size follows the canvas: a height of 41 gives size 20.
TextStyle MakeInitialStyle(int32_t nHeight)
{
    TextStyle style;
    style.SetFace(GetDefaultFace());
    style.nSize = nHeight / 2;
    style.nWeight = 400;
    style.nAutoWrap = 1;
    return style;
}

// Create and ResizeCanvas both ask here before SetCanvasPixels narrows the sides to 16 bits.
bool IsCanvasSizeAllowed(int32_t nWidth, int32_t nHeight)
{
    // Zero and negative sizes must go first, because the casts below would turn -1 into a huge
    // unsigned number.
    if (nWidth < 1 || nHeight < 1)
        return false;
    if (static_cast<uint32_t>(nWidth) > kMaxImageDimension || static_cast<uint32_t>(nHeight) > kMaxImageDimension)
        return false;
    // The product is taken in 64 bits; in 32 bits 65536 x 65536 x 4 would wrap to 0 and pass.
    return uint64_t(nWidth) * uint64_t(nHeight) * 4 <= kMaxPlaneBytes;
}

// The canvas image record over a block of width x height pixels.
void SetCanvasPixels(ImageRecord &canvas, int32_t nWidth, int32_t nHeight, std::span<const uint32_t> pixels)
{
    canvas.m_wWidth = static_cast<uint16_t>(nWidth);
    canvas.m_wHeight = static_cast<uint16_t>(nHeight);
    canvas.m_wFrameCount = 1;
    canvas.m_dwFlags = kImageAlpha;
    // The block is counted in bytes, four to a pixel. Assigning may move it, which leaves any
    // PixelPlane made before pointing at freed memory.
    canvas.m_pixels.assign(pixels.size() * 4, 0);
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!pixels.empty())
        std::memcpy(canvas.m_pixels.data(), pixels.data(), pixels.size() * 4);
    canvas.m_dwPixelBytes = static_cast<uint32_t>(canvas.m_pixels.size());
}

// The canvas as a drawing destination; empty without a record or pixels.
PixelPlane GetCanvasPlane(PlaneTypeRecord *pRecord)
{
    PixelPlane plane;
    if (pRecord == nullptr || pRecord->canvas.m_pixels.empty())
        return plane;
    // The plane only borrows the record's bytes, and carries the key along so that drawing code
    // can convert colours without the record.
    plane.pPixels = reinterpret_cast<uint32_t *>(pRecord->canvas.m_pixels.data());
    plane.nWidth = pRecord->canvas.m_wWidth;
    plane.nHeight = pRecord->canvas.m_wHeight;
    plane.dwColorKey = pRecord->dwColorKey;
    return plane;
}

}  // namespace

// The top bytes of both arguments are ignored. With the magenta key, COLORREF 0x0000FF (red)
// becomes 0xFFFF0000, and magenta itself becomes 0x00FF00FF, with alpha 0.
uint32_t PixelFromColor(uint32_t dwColor, uint32_t dwKey)
{
    uint32_t dwPixel = ColorRefToPixel(dwColor);
    return (dwColor & 0xFFFFFF) == (dwKey & 0xFFFFFF) ? dwPixel : (0xFF000000 | dwPixel);
}

PlaneTypeRecord *PlaneEntity::GetRecord() const
{
    // The cast gives null for a missing record and for a record of another kind alike, so callers
    // need just one test.
    return dynamic_cast<PlaneTypeRecord *>(m_entity.GetTypeRecord());
}

// A second Create renews the record in place: the render layer keeps the
// record's address for as long as the entity is attached.
void PlaneEntity::Create(int32_t nWidth, int32_t nHeight, uint32_t dwBackground)
{
    // A refused size leaves an existing canvas and its record untouched.
    if (!IsCanvasSizeAllowed(nWidth, nHeight))
        return;
    PlaneTypeRecord *pRecord = GetRecord();
    if (pRecord == nullptr) {
        auto pNew = std::make_unique<PlaneTypeRecord>();
        // The raw pointer is taken before the move below empties pNew.
        pRecord = pNew.get();
        m_entity.SetTypeRecord(std::move(pNew));
    }
    pRecord->dwType = kEntityPlane;
    pRecord->dwSubRecordSize = PlaneTypeRecord::kSubRecordBytes;
    pRecord->nWidth = nWidth;
    pRecord->nHeight = nHeight;
    FreeImage(pRecord->canvas);
    SetCanvasPixels(pRecord->canvas, nWidth, nHeight, std::vector<uint32_t>(size_t(nWidth) * nHeight));
    // Background and key must be set before the Clear at the end, which reads both from the
    // record.
    pRecord->dwBackground = dwBackground;
    pRecord->dwColorKey = kColorKeyMagenta;
    pRecord->dwMatte = kColorKeyMagenta;
    // A renderer set earlier is dropped, so text goes through a temporary one until
    // SetTextRenderer is called again.
    pRecord->pRenderer = nullptr;
    pRecord->style = MakeInitialStyle(nHeight);
    m_entity.SetSize(nWidth, nHeight);
    Clear();
}

uint32_t *PlaneEntity::GetPixels() const
{
    PlaneTypeRecord *pRecord = GetRecord();
    if (pRecord == nullptr || pRecord->canvas.m_pixels.empty())
        return nullptr;
    return reinterpret_cast<uint32_t *>(pRecord->canvas.m_pixels.data());
}

int32_t PlaneEntity::GetCanvasWidth() const
{
    PlaneTypeRecord *pRecord = GetRecord();
    return pRecord != nullptr ? pRecord->canvas.m_wWidth : 0;
}

int32_t PlaneEntity::GetCanvasHeight() const
{
    PlaneTypeRecord *pRecord = GetRecord();
    return pRecord != nullptr ? pRecord->canvas.m_wHeight : 0;
}

PixelPlane PlaneEntity::GetPlane() const
{
    return GetCanvasPlane(GetRecord());
}

// Takes a finished pixel word, alpha included, and does no colour conversion.
void PlaneEntity::FillCanvas(uint32_t dwPixel)
{
    PixelPlane plane = GetPlane();
    if (!plane.IsEmpty())
        std::fill(plane.pPixels, plane.pPixels + size_t(plane.nWidth) * plane.nHeight, dwPixel);
}

void PlaneEntity::Clear()
{
    PlaneTypeRecord *pRecord = GetRecord();
    if (pRecord == nullptr)
        return;
    // A background of the key clears to nothing at all, not to the key's
    // colour with alpha 0.
    if ((pRecord->dwBackground & 0xFFFFFF) == (pRecord->dwColorKey & 0xFFFFFF))
        FillCanvas(0);
    else
        FillCanvas(PixelFromColor(pRecord->dwBackground, pRecord->dwColorKey));
}

// Changing the background wipes whatever was painted before.
void PlaneEntity::SetBackground(uint32_t dwColor)
{
    if (PlaneTypeRecord *pRecord = GetRecord()) {
        pRecord->dwBackground = dwColor;
        Clear();
    }
}

// The value is just stored here; DrawImage uses the matte passed to it, not this one.
void PlaneEntity::SetMatteColor(uint32_t dwColor)
{
    if (PlaneTypeRecord *pRecord = GetRecord())
        pRecord->dwMatte = dwColor;
}

uint32_t PlaneEntity::GetMatteColor() const
{
    PlaneTypeRecord *pRecord = GetRecord();
    return pRecord != nullptr ? pRecord->dwMatte : 0;
}

void PlaneEntity::ReplaceColor(uint32_t dwOld, uint32_t dwNew)
{
    PixelPlane plane = GetPlane();
    if (plane.IsEmpty())
        return;
    // Whole words are compared, alpha included, so a half-transparent pixel of the old colour
    // stays. With the magenta key, an old colour of magenta finds 0x00FF00FF but not the 0 that
    // Clear may leave.
    uint32_t dwFrom = PixelFromColor(dwOld, plane.dwColorKey);
    uint32_t dwTo = PixelFromColor(dwNew, plane.dwColorKey);
    // Every pixel is stored, changed or not: a store made only on a match
    // keeps the compiler from doing the loop several pixels at a time, and
    // the auto-play marker is recoloured like this on every step.
    uint32_t *pPixel = plane.pPixels;
    uint32_t *pEnd = pPixel + size_t(plane.nWidth) * plane.nHeight;
    for (; pPixel != pEnd; ++pPixel)
        *pPixel = *pPixel == dwFrom ? dwTo : *pPixel;
}

void PlaneEntity::SetPixel(int32_t x, int32_t y, uint32_t dwColor)
{
    PixelPlane plane = GetPlane();
    if (plane.IsEmpty() || x < 0 || y < 0 || x >= plane.nWidth || y >= plane.nHeight)
        return;
    // The pixel is overwritten, not blended; the key colour punches a transparent hole.
    plane.GetRow(y)[x] = PixelFromColor(dwColor, plane.dwColorKey);
}

void PlaneEntity::DrawBorder(uint32_t dwColor)
{
    PixelPlane plane = GetPlane();
    if (plane.IsEmpty())
        return;
    uint32_t dwPixel = PixelFromColor(dwColor, plane.dwColorKey);
    std::fill_n(plane.GetRow(0), plane.nWidth, dwPixel);
    std::fill_n(plane.GetRow(plane.nHeight - 1), plane.nWidth, dwPixel);
    // The columns run over the full height and write the corners a second time with the same
    // value, which also keeps canvases one pixel wide or high correct.
    for (int32_t y = 0; y < plane.nHeight; ++y) {
        plane.GetRow(y)[0] = dwPixel;
        plane.GetRow(y)[plane.nWidth - 1] = dwPixel;
    }
}

void PlaneEntity::ApplyKey()
{
    PlaneTypeRecord *pRecord = GetRecord();
    if (pRecord == nullptr)
        return;
    PixelPlane plane = GetCanvasPlane(pRecord);
    // The key compared with itself gives alpha 0, so this word can be matched directly against a
    // pixel whose alpha is masked off.
    uint32_t dwKeyPixel = PixelFromColor(pRecord->dwColorKey, pRecord->dwColorKey);
    if (!plane.IsEmpty()) {
        for (uint32_t *p = plane.pPixels, *pEnd = p + size_t(plane.nWidth) * plane.nHeight; p != pEnd; ++p) {
            // A match counts at any alpha, and only the alpha is cleared: 0xFFFF00FF becomes
            // 0x00FF00FF.
            if ((*p & 0xFFFFFF) == dwKeyPixel)
                *p &= 0xFFFFFF;
        }
    }
    m_entity.Refresh();
}

bool PlaneEntity::ResizeCanvas(int32_t nWidth, int32_t nHeight)
{
    PlaneTypeRecord *pRecord = GetRecord();
    PixelPlane plane = GetCanvasPlane(pRecord);
    if (plane.IsEmpty() || !IsCanvasSizeAllowed(nWidth, nHeight))
        return false;
    if (nWidth == plane.nWidth && nHeight == plane.nHeight)
        return true;
    std::span<const uint32_t> pixels(plane.pPixels, size_t(plane.nWidth) * plane.nHeight);
    // The scaled pixels need a buffer of their own, since the span still views the canvas that
    // SetCanvasPixels overwrites.
    std::vector<uint32_t> scaled = GetPlaneDrawing().ScaleImage32(pixels, plane.nWidth, plane.nHeight, nWidth, nHeight);
    if (scaled.empty())
        return false;
    SetCanvasPixels(pRecord->canvas, nWidth, nHeight, scaled);
    pRecord->nWidth = nWidth;
    pRecord->nHeight = nHeight;
    return true;
}

void PlaneEntity::SetTextRenderer(ITextRenderer *pRenderer, uint32_t bCopyStyle)
{
    PlaneTypeRecord *pRecord = GetRecord();
    if (pRecord == nullptr)
        return;
    // The renderer is not owned, so it must outlive its use here or be replaced first; null goes
    // back to a temporary renderer per call.
    pRecord->pRenderer = pRenderer;
    if (bCopyStyle != 0 && pRenderer != nullptr)
        pRecord->style = pRenderer->GetStyle();
}

// Only the plane's style changes; a renderer sees it when RunWithStyle next hands it over.
void PlaneEntity::SetFont(int32_t nSize, int32_t nWeight, std::string_view gbkFace)
{
    if (PlaneTypeRecord *pRecord = GetRecord()) {
        pRecord->style.nSize = nSize;
        pRecord->style.nWeight = nWeight;
        pRecord->style.SetFace(gbkFace);
    }
}

void PlaneEntity::SetTextColor(uint32_t dwColor)
{
    if (PlaneTypeRecord *pRecord = GetRecord())
        pRecord->style.dwColor = dwColor;
}

// Points into the record, so edits through it take effect at the next text call.
TextStyle *PlaneEntity::GetStyle() const
{
    PlaneTypeRecord *pRecord = GetRecord();
    return pRecord != nullptr ? &pRecord->style : nullptr;
}

// Tags in the text change the renderer's style only; the plane's own style
// is handed in afresh every time and the renderer's is given back.
template <class Work>
void PlaneEntity::RunWithStyle(PlaneTypeRecord &record, Work work)
{
    if (record.pRenderer != nullptr) {
        // This has to be a copy: GetStyle returns a reference to the renderer's own style, which
        // the next line replaces.
        TextStyle saved = record.pRenderer->GetStyle();
        record.pRenderer->SetStyle(record.style);
        work(*record.pRenderer);
        record.pRenderer->SetStyle(saved);
        return;
    }
    // The temporary renderer dies with this call, so there is no style to give back.
    std::unique_ptr<ITextRenderer> pTemporary =
        GetPlaneDrawing().NewTextRenderer(m_entity.GetCore().GetResources().GetGlyphSource());
    pTemporary->SetStyle(record.style);
    work(*pTemporary);
}

void PlaneEntity::DrawText(int32_t x, int32_t y, std::string_view gbkText)
{
    PlaneTypeRecord *pRecord = GetRecord();
    if (pRecord == nullptr)
        return;
    PixelPlane plane = GetPlane();
    RunWithStyle(*pRecord, [&](ITextRenderer &renderer) { renderer.Layout(plane, x, y, gbkText); });
    ApplyKey();
}

void PlaneEntity::SizeToText(std::string_view gbkText)
{
    PlaneTypeRecord *pRecord = GetRecord();
    if (pRecord == nullptr)
        return;
    int32_t nWidth = 0, nHeight = 0;
    RunWithStyle(*pRecord, [&](ITextRenderer &renderer) { renderer.Measure(0, 0, gbkText, nWidth, nHeight); });
    // The old pixels are rescaled, not cleared, and stay until the caller clears them. A refused
    // size, such as a width of 0, leaves the canvas as it was.
    ResizeCanvas(nWidth, nHeight);
    ApplyKey();
}

void PlaneEntity::DrawImage(int32_t x, int32_t y, const ImageRef &ref, int32_t nWidth, int32_t nHeight,
                            double dAngle, double dOpacity, uint32_t dwMatte)
{
    PixelPlane plane = GetPlane();
    if (plane.IsEmpty() || ref.dwResourceId == 0)
        return;
    const ImageRecord *pImage = m_entity.GetCore().GetResources().GetImage(ref.dwResourceId);
    if (pImage == nullptr)
        return;
    if (nWidth == 0)
        nWidth = plane.nWidth;
    if (nHeight == 0)
        nHeight = plane.nHeight;
    EntityGeometry geometry;
    geometry.dAngle = dAngle;
    // The geometry is placed by its centre, so the corner is moved by half the size, rounded up: x
    // = 10 with width 5 gives 13, with width 4 gives 12.
    geometry.nCenterX = geometry.nScreenX = x + (nWidth + 1) / 2;
    geometry.nCenterY = geometry.nScreenY = y + (nHeight + 1) / 2;
    geometry.nWidth = nWidth;
    geometry.nHeight = nHeight;
    geometry.nRadius = GetBoundingRadius(nWidth, nHeight);
    Rect box = BoundsOf(geometry);
    // An image wholly off the canvas ends here, without the key pass or a refresh; one that
    // overlaps partly goes on to the blitter.
    if (box.nRight < 0 || box.nLeft >= plane.nWidth || box.nTop >= plane.nHeight || box.nBottom < 0)
        return;
    GetPlaneDrawing().BlitImage(plane, geometry, *pImage, ref.nSourceX, ref.nSourceY, ref.nWidth, ref.nHeight,
                                dOpacity, dwMatte);
    // The pass covers the whole canvas, so key-coloured pixels from this image and from earlier
    // painting both turn transparent.
    ApplyKey();
}

}  // namespace engine
