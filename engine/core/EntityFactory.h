#pragma once
// The facade's factories of image entities: created hidden at depth 1 with
// opacity 1.0 and angle 0, set up, then attached to the core's renderer on
// the given layer. The other kinds add their own factories beside these.
#include <cstdint>
#include <string_view>

namespace engine {

class GameCore;
class GameEntity;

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

}  // namespace engine
