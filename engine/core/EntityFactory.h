#pragma once
// The facade's factories of image entities: created hidden at depth 1 with
// opacity 1.0 and angle 0, set up, then attached to the core's renderer on
// the given layer. The other kinds add their own factories beside these.
#include "engine/core/ParticleEntity.h"
#include "engine/core/ReleaseListEntity.h"

#include <cstdint>
#include <string_view>

namespace engine {

class GameCore;
class GameEntity;
struct FrameSequence;

struct EntitySize {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
};

// A width or height below 1 takes the image's (only with a resource id).
// Null only when the core cannot create the entity.
GameEntity *CreateImageEntity(GameCore &core, int32_t nLayer, int32_t x, int32_t y, uint32_t dwResourceId,
                              int32_t nSourceX, int32_t nSourceY, int32_t nWidth, int32_t nHeight,
                              std::string_view name, uint32_t dwBackColor);
// The same; the extra word is accepted and ignored.
GameEntity *CreateImageEntityEx(GameCore &core, int32_t nLayer, int32_t x, int32_t y, uint32_t dwResourceId,
                                int32_t nSourceX, int32_t nSourceY, int32_t nWidth, int32_t nHeight,
                                uint32_t dwIgnored, std::string_view name, uint32_t dwBackColor);

// A plane of width x height whose canvas starts cleared to the key (fully
// transparent) and that draws its text with the shared text renderer. Null
// when the core cannot create the entity; a size the plane refuses leaves an
// entity without canvas, which draws nothing and is not attached.
GameEntity *CreatePlaneEntity(GameCore &core, int32_t nLayer, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                              uint32_t dwColorKey, std::string_view name);
// Type 16 of the given size (0 x 0 without), set up with speed 1.0 and flags
// 20 and no sequence yet, which leaves the player empty until SetAnimation.
GameEntity *CreateAnimationEntity(GameCore &core, int32_t nLayer, int32_t x, int32_t y, const EntitySize *pSize,
                                  std::string_view name);
// Type 0x10000 of the rectangle's size, its image cut from the resource;
// the functions replace the default ones only when both are given.
GameEntity *CreateParticleEntity(GameCore &core, int32_t nLayer, int32_t x, int32_t y, uint32_t dwResourceId,
                                 int32_t nSourceX, int32_t nSourceY, int32_t nWidth, int32_t nHeight,
                                 ParticleFactory pfnFactory, ParticleUpdate pfnUpdate, std::string_view name);
// Type 256 with an empty point list.
GameEntity *CreatePointListEntity(GameCore &core, int32_t nLayer, int32_t x, int32_t y, std::string_view name);
// Type 512, never drawn and so not attached; see ReleaseListEntity::Create.
GameEntity *CreateReleaseListEntity(GameCore &core, ReleaseItem *pItems, uint32_t nCount, uint32_t bTake);

}  // namespace engine
