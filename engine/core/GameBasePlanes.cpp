// The facade's plane services: plane entities, and text and images drawn
// into their canvases.
#include "engine/core/GameBase.h"
#include "engine/core/PlaneEntity.h"
#include "engine/core/PlaneDrawing.h"
#include "engine/resource/ResourceManager.h"

namespace engine {

namespace {

// Returned by the drawing services below on success, against 0 for a missing target. Callers can
// test for nonzero.
constexpr uint32_t kPlaneDrawn = 999999;

}  // namespace

GameEntity *GameBase::CreatePlaneEntity(int32_t nLayer, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                                        uint32_t dwColorKey, const std::string &name)
{
    // The engine:: prefix selects the free function; without it the member would be the one found.
    return engine::CreatePlaneEntity(m_core, nLayer, x, y, nWidth, nHeight, dwColorKey, name);
}

GameEntity *GameBase::CreatePlaneEntityUnnamed(int32_t nLayer, int32_t x, int32_t y, int32_t nWidth,
                                               int32_t nHeight, uint32_t dwColorKey)
{
    return engine::CreatePlaneEntity(m_core, nLayer, x, y, nWidth, nHeight, dwColorKey, "");
}

// An entity of another kind has no canvas to draw into: it counts as missing.
uint32_t GameBase::WriteTextOnPlane(uint32_t dwEntityId, int32_t &x, int32_t y, std::string_view gbkText,
                                    ITextRenderer *pRenderer)
{
    GameEntity *pEntity = m_core.GetEntity(dwEntityId);
    // The null test must come first, since PlaneEntity is built from a reference to the entity.
    if (pEntity == nullptr || !PlaneEntity(*pEntity).HasCanvas()) {
        LogUtf8(u8"写平面错误,目标不存在!");
        return 0;
    }
    PlaneEntity plane(*pEntity);
    // Without a renderer of its own, the call uses the shared one, with whatever font and colour
    // SetFont and SetTextColor last gave it.
    ITextRenderer &renderer = pRenderer != nullptr ? *pRenderer : m_resources.GetTextRenderer();
    renderer.Layout(plane.GetPlane(), x, y, gbkText);
    // Hands back where the pen stopped, so that a following call can continue on the same line. y
    // is passed by value and stays the caller's to advance.
    x = renderer.GetPenX();
    // Follows Layout so that the key is applied to the canvas with the new text on it.
    plane.ApplyKey();
    return kPlaneDrawn;
}

uint32_t GameBase::DrawImageOnPlane(uint32_t dwEntityId, int32_t cx, int32_t cy, int32_t nWidth, int32_t nHeight,
                                    uint32_t dwResourceId, int32_t nSourceX, int32_t nSourceY, int32_t nSourceWidth,
                                    int32_t nSourceHeight, double dAngle, double dOpacity, uint32_t dwMatte)
{
    GameEntity *pEntity = m_core.GetEntity(dwEntityId);
    if (pEntity == nullptr || !PlaneEntity(*pEntity).HasCanvas()) {
        LogUtf8(u8"画平面错误,目标不存在!");
        return 0;
    }
    // A target size of 0 means unscaled, decided separately for each axis.
    if (nWidth == 0)
        nWidth = nSourceWidth;
    if (nHeight == 0)
        nHeight = nSourceHeight;
    // The plane takes the top-left corner and puts the centre at
    // x + (width + 1) / 2, which gives back (cx, cy).
    ImageRef ref {dwResourceId, nSourceX, nSourceY, nSourceWidth, nSourceHeight, 0};
    // With cx = 10 and a width of 5 the corner is 10 - 3 = 7, and the plane's centre is 7 + 3 = 10
    // again. If the source size is 0 as well, nothing is drawn, yet the call still reports
    // success.
    if (nWidth != 0 && nHeight != 0)
        PlaneEntity(*pEntity).DrawImage(cx - (nWidth + 1) / 2, cy - (nHeight + 1) / 2, ref, nWidth, nHeight, dAngle,
                                        dOpacity, dwMatte);
    return kPlaneDrawn;
}

uint32_t GameBase::DrawImageOnPlaneAt(uint32_t dwEntityId, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                                      uint32_t dwResourceId, int32_t nSourceX, int32_t nSourceY,
                                      int32_t nSourceWidth, int32_t nSourceHeight, double dAngle, double dOpacity,
                                      uint32_t dwMatte)
{
    // The size is resolved by the same rule as in DrawImageOnPlane, because the centre depends on
    // it. For x = 10 and a width of 6 the centre is 13, which the other method turns back into 10.
    int32_t nBoxWidth = nWidth != 0 ? nWidth : nSourceWidth;
    int32_t nBoxHeight = nHeight != 0 ? nHeight : nSourceHeight;
    return DrawImageOnPlane(dwEntityId, x + nBoxWidth / 2, y + nBoxHeight / 2, nWidth, nHeight, dwResourceId,
                            nSourceX, nSourceY, nSourceWidth, nSourceHeight, dAngle, dOpacity, dwMatte);
}

}  // namespace engine
