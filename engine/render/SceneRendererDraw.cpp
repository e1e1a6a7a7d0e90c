// Drawing of one layer entry, by the kind of its type record. A kind that
// draws adds one case to DrawEntry and one member; every other kind draws
// nothing.
#include "engine/render/SceneRenderer.h"

#include "engine/core/EntityTypeRecord.h"
#include "engine/core/PlaneEntity.h"
#include "engine/render/Blitter.h"
#include "engine/resource/ImageRecord.h"
#include "engine/resource/ResourceManager.h"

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

}  // namespace engine
