/*
 * Builds entities of each supported kind through the core. Each function creates a hidden entity,
 * returns null if that fails, fills in the data of its kind and, except for release lists,
 * attaches the entity to the renderer on the given layer. The content is created before the
 * attachment, while a plane's text renderer and a particle system's functions are set after it.
 * Callers have to show the entity themselves.
 */
#include "engine/core/EntityFactory.h"

#include "engine/core/AnimationEntity.h"
#include "engine/core/GameCore.h"
#include "engine/core/PlaneEntity.h"
#include "engine/core/PointListEntity.h"
#include "engine/resource/ImageRecord.h"
#include "engine/core/PlaneDrawing.h"
#include "engine/resource/ResourceManager.h"

namespace engine {

namespace {

// Created as every facade factory creates: angle 0, depth 1, hidden,
// opacity 1.0.
GameEntity *CreateHidden(GameCore &core, uint32_t dwType, std::string_view name, int32_t x, int32_t y,
                         int32_t nWidth, int32_t nHeight)
{
    return core.CreateEntity(dwType, name, x, y, nWidth, nHeight, 0.0, 1, 0, 1.0);
}

// The flags the facade's animations start with: 4 carried, 16 the player
// owns its sequence.
constexpr uint32_t kFacadeAnimationFlags = 20;

}  // namespace

GameEntity *CreateImageEntity(GameCore &core, int32_t nLayer, int32_t x, int32_t y, uint32_t dwResourceId,
                              int32_t nSourceX, int32_t nSourceY, int32_t nWidth, int32_t nHeight,
                              std::string_view name, uint32_t dwBackColor)
{
    // Each missing side is filled in on its own: asking for 64 x 0 of a 200 x 50 image gives 64 x
    // 50. With resource id 0, or when the image is not found, the sizes stay as given.
    if ((nWidth < 1 || nHeight < 1) && dwResourceId != 0) {
        if (const ImageRecord *pImage = core.GetResources().GetImage(dwResourceId)) {
            if (nWidth < 1)
                nWidth = pImage->m_wWidth;
            if (nHeight < 1)
                nHeight = pImage->m_wHeight;
        }
    }
    GameEntity *pEntity = CreateHidden(core, kEntityImage, name, x, y, nWidth, nHeight);
    if (pEntity == nullptr)
        return nullptr;
    // Uses the completed width and height, so the source area has the same size as the entity.
    pEntity->SetImage(dwResourceId, nSourceX, nSourceY, nWidth, nHeight, dwBackColor);
    pEntity->Attach(core.GetRenderer(), nLayer);
    return pEntity;
}

GameEntity *CreateImageEntityEx(GameCore &core, int32_t nLayer, int32_t x, int32_t y, uint32_t dwResourceId,
                                int32_t nSourceX, int32_t nSourceY, int32_t nWidth, int32_t nHeight,
                                uint32_t /*dwIgnored*/, std::string_view name, uint32_t dwBackColor)
{
    // The ignored argument is dropped, so the result is that of CreateImageEntity with the
    // remaining arguments.
    return CreateImageEntity(core, nLayer, x, y, dwResourceId, nSourceX, nSourceY, nWidth, nHeight, name,
                             dwBackColor);
}

GameEntity *CreatePlaneEntity(GameCore &core, int32_t nLayer, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                              uint32_t dwColorKey, std::string_view name)
{
    GameEntity *pEntity = CreateHidden(core, kEntityPlane, name, x, y, nWidth, nHeight);
    if (pEntity == nullptr)
        return nullptr;
    // The wrapper lasts only for this function, while the entity it works on is what the caller
    // receives. The other kinds use their wrappers the same way.
    PlaneEntity plane(*pEntity);
    plane.Create(nWidth, nHeight, dwColorKey);
    pEntity->Attach(core.GetRenderer(), nLayer);
    // The text renderer is the one held by the core's resource manager, not one created for this
    // plane.
    plane.SetTextRenderer(&core.GetResources().GetTextRenderer(), 0);
    return pEntity;
}

GameEntity *CreateAnimationEntity(GameCore &core, int32_t nLayer, int32_t x, int32_t y, const EntitySize *pSize,
                                  std::string_view name)
{
    // A null size is allowed and stands for a default-constructed EntitySize.
    EntitySize size = pSize != nullptr ? *pSize : EntitySize {};
    GameEntity *pEntity = CreateHidden(core, kEntityFrames, name, x, y, size.nWidth, size.nHeight);
    if (pEntity == nullptr)
        return nullptr;
    AnimationEntity(*pEntity).Create(nullptr, 1.0, kFacadeAnimationFlags);
    pEntity->Attach(core.GetRenderer(), nLayer);
    return pEntity;
}

GameEntity *CreateParticleEntity(GameCore &core, int32_t nLayer, int32_t x, int32_t y, uint32_t dwResourceId,
                                 int32_t nSourceX, int32_t nSourceY, int32_t nWidth, int32_t nHeight,
                                 ParticleFactory pfnFactory, ParticleUpdate pfnUpdate, std::string_view name)
{
    GameEntity *pEntity = CreateHidden(core, kEntityParticles, name, x, y, nWidth, nHeight);
    if (pEntity == nullptr)
        return nullptr;
    ParticleEntity particles(*pEntity);
    // Unlike image entities, a width or height below 1 is passed on unchanged and not taken from
    // the image.
    particles.Create(dwResourceId, nSourceX, nSourceY, nWidth, nHeight);
    pEntity->Attach(core.GetRenderer(), nLayer);
    // The functions are set only as a pair; giving just one has the same effect as giving none,
    // and the entity is still returned.
    if (pfnFactory != nullptr && pfnUpdate != nullptr)
        particles.SetFunctions(pfnFactory, pfnUpdate);
    return pEntity;
}

GameEntity *CreatePointListEntity(GameCore &core, int32_t nLayer, int32_t x, int32_t y, std::string_view name)
{
    // Created with size 0 x 0, since the caller gives only a position.
    GameEntity *pEntity = CreateHidden(core, kEntityPointList, name, x, y, 0, 0);
    if (pEntity == nullptr)
        return nullptr;
    PointListEntity(*pEntity).Create();
    pEntity->Attach(core.GetRenderer(), nLayer);
    return pEntity;
}

// Makes an entity with no name, position, size or layer; it is never attached to the renderer
// here. If creation fails, the items are not handed over whatever bTake says, so they remain the
// caller's to deal with.
GameEntity *CreateReleaseListEntity(GameCore &core, ReleaseItem *pItems, uint32_t nCount, uint32_t bTake)
{
    GameEntity *pEntity = CreateHidden(core, kEntityReleaseList, {}, 0, 0, 0, 0);
    if (pEntity != nullptr)
        ReleaseListEntity(*pEntity).Create(pItems, nCount, bTake);
    return pEntity;
}

}  // namespace engine
