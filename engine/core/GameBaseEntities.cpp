// The facade's factories of the animated kinds.
#include "engine/core/GameBase.h"

namespace engine {

// Creates animation and particle entities by handing the arguments, with the game's core put
// first, to the engine's free functions.
GameEntity *GameBase::CreateAnimationEntity(int32_t nLayer, int32_t x, int32_t y, const EntitySize *pSize,
                                            const std::string &name)
{
    // Without engine:: the lookup would stop at this member, which has the same name.
    return engine::CreateAnimationEntity(m_core, nLayer, x, y, pSize, name);
}

// The unnamed parameter is dropped, so its value changes nothing.
GameEntity *GameBase::CreateParticleEntity(int32_t nLayer, int32_t x, int32_t y, uint32_t dwResourceId,
                                           int32_t nSourceX, int32_t nSourceY, int32_t nWidth, int32_t nHeight,
                                           uint32_t /*dwIgnored*/, ParticleFactory pfnFactory,
                                           ParticleUpdate pfnUpdate, const std::string &name)
{
    return engine::CreateParticleEntity(m_core, nLayer, x, y, dwResourceId, nSourceX, nSourceY, nWidth, nHeight,
                                        pfnFactory, pfnUpdate, name);
}

}  // namespace engine
