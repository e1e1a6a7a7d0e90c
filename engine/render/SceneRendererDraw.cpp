// Drawing of one layer entry, by the kind of its type record. A kind that
// draws adds one case to DrawEntry and one member; every other kind draws
// nothing.
#include "engine/render/SceneRenderer.h"

#include "engine/core/AnimationEntity.h"
#include "engine/core/EntityTypeRecord.h"
#include "engine/core/PlaneEntity.h"
#include "engine/core/ParticleEntity.h"
#include "engine/core/PointListEntity.h"
#include "engine/render/BlitPixelRules.h"
#include "engine/render/Blitter.h"
#include "engine/resource/ImageRecord.h"
#include "engine/resource/ResourceManager.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SceneRenderer::DrawEntry(const RenderEntry &entry, const EntityTypeRecord *pTypeRecord, const Rect &box,
                              int nDepth)
{
    if (pTypeRecord == nullptr || entry.pGeometry == nullptr)
        return;
    switch (pTypeRecord->dwType) {
    case kEntityImage:
        DrawImageEntry(entry, *pTypeRecord, box);
        break;
    case kEntityPlane:
        DrawPlaneEntry(entry, *pTypeRecord, box);
        break;
    case kEntityReference:
        DrawReferenceEntry(entry, *pTypeRecord, box, nDepth);
        break;
    case kEntityFrames:
        DrawAnimationEntry(entry, *pTypeRecord, box);
        break;
    case kEntityPointList:
        DrawPointsEntry(entry, *pTypeRecord, box);
        break;
    case kEntityParticles:
        DrawParticlesEntry(entry, *pTypeRecord);
        break;
    default:
        break;
    }
}

// The image is looked up by id at every draw; an id the registry does not
// know draws nothing.
void SceneRenderer::DrawImageEntry(const RenderEntry &entry, const EntityTypeRecord &typeRecord, const Rect &box)
{
    const auto *pRecord = dynamic_cast<const ImageTypeRecord *>(&typeRecord);
    if (pRecord == nullptr || pRecord->image.dwResourceId == 0 || box.IsEmpty())
        return;
    const ImageSubRecord &image = pRecord->image;
    const ImageRecord *pImage = m_resources.GetImage(image.dwResourceId);
    if (pImage == nullptr)
        return;
    BlitImageClipped(m_backBuffer, box, *entry.pGeometry, *pImage, image.nSourceX, image.nSourceY, image.nWidth,
                     image.nHeight, entry.dOpacity, image.dwBackColor);
}

// A plane's canvas is a 32-bit picture with alpha, scaled to the entity's
// size like an image; its matte colour goes to the blitter.
void SceneRenderer::DrawPlaneEntry(const RenderEntry &entry, const EntityTypeRecord &typeRecord, const Rect &box)
{
    const auto *pRecord = dynamic_cast<const PlaneTypeRecord *>(&typeRecord);
    if (pRecord == nullptr || pRecord->canvas.m_pixels.empty() || box.IsEmpty())
        return;
    BlitImageClipped(m_backBuffer, box, *entry.pGeometry, pRecord->canvas, 0, 0, pRecord->canvas.m_wWidth,
                     pRecord->canvas.m_wHeight, entry.dOpacity, pRecord->dwMatte);
}

// Draws the referenced entry's kind at this entry's geometry and opacity. A
// chain of references ends at kMaxReferenceDepth, so a cycle draws nothing
// more instead of recursing without end.
void SceneRenderer::DrawReferenceEntry(const RenderEntry &entry, const EntityTypeRecord &typeRecord, const Rect &box,
                                       int nDepth)
{
    const auto *pRecord = dynamic_cast<const ReferenceTypeRecord *>(&typeRecord);
    if (pRecord == nullptr || nDepth >= kMaxReferenceDepth)
        return;
    RenderLayer *pLayer = GetLayer(pRecord->nSourceLayer);
    const RenderEntry *pSource = pLayer == nullptr ? nullptr : pLayer->FindEntry(pRecord->dwSourceHandle);
    if (pSource == nullptr)
        return;
    DrawEntry(entry, pSource->pTypeRecord, box, nDepth + 1);
}

// With flag 2 the player first advances to the paint time; the frame it
// shows stays drawn after the animation ended.
void SceneRenderer::DrawAnimationEntry(const RenderEntry &entry, const EntityTypeRecord &typeRecord,
                                       const Rect &box)
{
    const auto *pRecord = dynamic_cast<const AnimationTypeRecord *>(&typeRecord);
    if (pRecord == nullptr)
        return;
    FramePlayer &player = pRecord->player;
    if ((player.dwFlags & kPlayerAdvanceOnDraw) != 0 && m_bFirstPiece)
        player.Advance(m_dwEngineTime);
    if (player.dwImageId == 0 || box.IsEmpty())
        return;
    const ImageRecord *pImage = m_resources.GetImage(player.dwImageId);
    if (pImage == nullptr)
        return;
    BlitImageClipped(m_backBuffer, box, *entry.pGeometry, *pImage, player.nSourceX, player.nSourceY,
                     player.nFrameWidth, player.nFrameHeight, entry.dOpacity, kNoMatte);
}

namespace {

void PlotPoint(uint32_t &dwPixel, const PointRecord &point, uint32_t nEntryAlpha)
{
    const uint32_t dwColor = (uint32_t {point.red} << 16) | (uint32_t {point.green} << 8) | point.blue;
    if (nEntryAlpha == 255 && point.alpha > 254) {
        dwPixel = 0xFF000000u | dwColor;
        return;
    }
    const uint32_t k = nEntryAlpha < 255 ? (nEntryAlpha * point.alpha) >> 8 : point.alpha;
    dwPixel = 0xFF000000u | blit::MixColor(dwColor, dwPixel, k);
}

}  // namespace

// Points are world positions under the view; each is one back-buffer pixel.
void SceneRenderer::DrawPointsEntry(const RenderEntry &entry, const EntityTypeRecord &typeRecord, const Rect &box)
{
    const auto *pRecord = dynamic_cast<const PointListTypeRecord *>(&typeRecord);
    if (pRecord == nullptr || m_backBuffer.IsEmpty())
        return;
    const int32_t nViewLeft = m_view.nCenterX - m_view.nHalfWidth;
    const int32_t nViewTop = m_view.nCenterY - m_view.nHalfHeight;
    Rect view = ClampedRect(nViewLeft, nViewTop, int64_t {nViewLeft} + m_backBuffer.nWidth,
                            int64_t {nViewTop} + m_backBuffer.nHeight);
    const EntityGeometry &g = *entry.pGeometry;
    if ((g.dwFlags & kGeometryClip) != 0)
        view = IntersectRect(view, Rect {g.rcClip[0], g.rcClip[1], g.rcClip[2], g.rcClip[3]});
    Rect area = IntersectRect(view, ClampedRect(int64_t {box.nLeft} + nViewLeft, int64_t {box.nTop} + nViewTop,
                                                int64_t {box.nRight} + nViewLeft, int64_t {box.nBottom} + nViewTop));
    if (area.IsEmpty())
        return;
    const auto nEntryAlpha = static_cast<uint32_t>(std::clamp(entry.dOpacity, 0.0, 1.0) * 255.0);
    for (const PointRecord *p = pRecord->pFirst; p != nullptr; p = p->pNext) {
        if (PtInRect(area, p->x, p->y))
            PlotPoint(m_backBuffer.GetRow(p->y - nViewTop)[p->x - nViewLeft], *p, nEntryAlpha);
    }
}

// Every particle is the emitter's whole image centred on its position in
// the emitter's layer, drawn in every piece of the cover whatever piece its
// entry met: the back buffer may be the screen itself, where nothing
// outside the cover may change.
void SceneRenderer::DrawParticlesEntry(const RenderEntry &, const EntityTypeRecord &typeRecord)
{
    const auto *pRecord = dynamic_cast<const ParticleTypeRecord *>(&typeRecord);
    if (pRecord == nullptr || m_backBuffer.IsEmpty() || !m_bFirstPiece)
        return;
    const EmitterRecord &emitter = pRecord->emitter;
    if (emitter.pixels.empty())
        return;
    BlitSource source;
    source.pixels = std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(emitter.pixels.data()),
                                             emitter.pixels.size() * 4);
    source.nRowLength = emitter.nImageWidth;
    source.nWidth = emitter.nImageWidth;
    source.nHeight = emitter.nImageHeight;
    const bool bAlpha = (emitter.dwImageFlags & kImageAlpha) != 0;
    for (const Rect &piece : m_cover) {
        const Rect clip = IntersectRect(piece, Rect {0, 0, m_backBuffer.nWidth, m_backBuffer.nHeight});
        if (!clip.IsEmpty())
            DrawParticlesIn(emitter, source, bAlpha, clip);
    }
}

void SceneRenderer::DrawParticlesIn(const EmitterRecord &emitter, const BlitSource &source, bool bAlpha,
                                    const Rect &clip)
{
    for (const ParticleRecord *p = emitter.pFirst; p != nullptr; p = p->pNext) {
        const int64_t x = int64_t {p->nBaseX} + p->nDisplacementX - (emitter.nImageWidth + 1) / 2;
        const int64_t y = int64_t {p->nBaseY} + p->nDisplacementY - (emitter.nImageHeight + 1) / 2;
        const EnginePoint corner = WorldToScreen(emitter.nLayer, ClampTo32(x), ClampTo32(y));
        // The angle turns the image only from a whole degree on.
        const bool bTurned = std::fabs(p->dAngle) >= 1.0;
        if (bAlpha && bTurned)
            BlitAlphaRotated(m_backBuffer, corner.x, corner.y, clip, source, p->dAngle, p->dOpacity, kNoMatte);
        else if (bAlpha)
            BlitAlpha(m_backBuffer, corner.x, corner.y, clip, source, p->dOpacity, kNoMatte);
        else if (bTurned)
            BlitMaskedRotated(m_backBuffer, corner.x, corner.y, clip, source, p->dAngle, p->dOpacity, kNoMatte);
        else
            BlitMasked(m_backBuffer, corner.x, corner.y, clip, source, p->dOpacity, kNoMatte);
    }
}

}  // namespace engine
