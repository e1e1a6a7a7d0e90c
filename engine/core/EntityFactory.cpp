#include "engine/core/EntityFactory.h"

#include "engine/core/GameCore.h"
#include "engine/core/PlaneEntity.h"
#include "engine/resource/ImageRecord.h"
#include "engine/render/TextRenderer.h"
#include "engine/resource/ResourceManager.h"

namespace engine {

GameEntity *CreateImageEntity(GameCore &core, int32_t nLayer, int32_t x, int32_t y, uint32_t dwResourceId,
                              int32_t nSourceX, int32_t nSourceY, int32_t nWidth, int32_t nHeight,
                              std::string_view name, uint32_t dwBackColor)
{
    if ((nWidth < 1 || nHeight < 1) && dwResourceId != 0) {
        if (const ImageRecord *pImage = core.GetResources().GetImage(dwResourceId)) {
            if (nWidth < 1)
                nWidth = pImage->m_wWidth;
            if (nHeight < 1)
                nHeight = pImage->m_wHeight;
        }
    }
    GameEntity *pEntity = core.CreateEntity(kEntityImage, name, x, y, nWidth, nHeight, 0.0, 1, 0, 1.0);
    if (pEntity == nullptr)
        return nullptr;
    pEntity->SetImage(dwResourceId, nSourceX, nSourceY, nWidth, nHeight, dwBackColor);
    pEntity->Attach(core.GetRenderer(), nLayer);
    return pEntity;
}

GameEntity *CreateImageEntityEx(GameCore &core, int32_t nLayer, int32_t x, int32_t y, uint32_t dwResourceId,
                                int32_t nSourceX, int32_t nSourceY, int32_t nWidth, int32_t nHeight,
                                uint32_t /*dwIgnored*/, std::string_view name, uint32_t dwBackColor)
{
    return CreateImageEntity(core, nLayer, x, y, dwResourceId, nSourceX, nSourceY, nWidth, nHeight, name,
                             dwBackColor);
}

GameEntity *CreatePlaneEntity(GameCore &core, int32_t nLayer, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                              uint32_t dwColorKey, std::string_view name)
{
    GameEntity *pEntity = core.CreateEntity(kEntityPlane, name, x, y, nWidth, nHeight, 0.0, 1, 0, 1.0);
    if (pEntity == nullptr)
        return nullptr;
    PlaneEntity plane(*pEntity);
    plane.Create(nWidth, nHeight, dwColorKey);
    pEntity->Attach(core.GetRenderer(), nLayer);
    plane.SetTextRenderer(&core.GetResources().GetTextRenderer(), 0);
    return pEntity;
}

}  // namespace engine
