#pragma once
// The particle emitter (type 0x10000): one small 32-bit image cut from an
// image resource and a list of particles, each drawn as that image at its
// own position and opacity. While emitting, the emitter creates particles
// at its centre at a fixed interval through a factory and moves them
// through an update function, both replaceable, with an opaque custom data
// block handed to both. An animation request (ParticleCallback) steps it.
//
// Ownership: particles come from the factory by `new` and are deleted by the
// emitter; the custom data must be a block of the engine's registry
// (ResourceManager::NewMemRes), which the emitter frees when it is replaced
// and on destruction (any other pointer is left alone). Chance comes from
// the engine's seedable particle generator. UI thread only.
#include "engine/core/EntityTypeRecord.h"
#include "engine/core/Rect.h"

#include <cstdint>
#include <vector>

namespace engine {

class GameCore;
class GameEntity;
class ResourceManager;
struct ApplyParams;

struct ParticleRecord {
    int32_t nDisplacementX = 0;
    int32_t nDisplacementY = 0;
    int32_t nSpare = 0;
    int32_t nBaseX = 0;  // the emitter adds its centre at emission
    int32_t nBaseY = 0;
    int32_t nSpare2 = 0;
    double dAngle = 0.0;    // degrees; drawn turned when its whole part is not 0
    double dOpacity = 1.0;
    int32_t nSpare3[4] {};
    int32_t nLife = 0;      // runs left
    int32_t nSpare4 = 0;
    int32_t nValue1 = 0;    // velocity x, or speed of a rising particle
    int32_t nValue2 = 0;    // velocity y, or acceleration
    int32_t nValue3 = 0;
    ParticleRecord *pNext = nullptr;
};

// Custom data of the rising particles.
struct ParticleSpec {
    int32_t nSpreadX = 10;
    int32_t nSpreadY = 10;
    int32_t nLifeMax = 100;
    int32_t nSpeedMax = 10;
    int32_t nAccelerationMax = 1;
};

using ParticleFactory = ParticleRecord *(*)(void *pCustom);
// Nonzero while the particle lives.
using ParticleUpdate = uint32_t (*)(ParticleRecord *pParticle, void *pCustom);

struct EmitterRecord {
    uint32_t dwSpare = 0;
    int32_t nImageWidth = 0;   // after clipping
    int32_t nImageHeight = 0;
    uint32_t nLiveCount = 0;
    std::vector<uint32_t> pixels;  // BGRA words, rows packed
    ParticleRecord *pFirst = nullptr;
    ParticleRecord *pLast = nullptr;
    void *pCustom = nullptr;
    ParticleFactory pfnFactory = nullptr;
    ParticleUpdate pfnUpdate = nullptr;
    uint32_t bEmitting = 0;
    uint32_t bFinished = 0;
    uint32_t nLeft = 0;          // particles left to emit
    uint32_t dwInterval = 0;     // ms
    uint32_t dwLastEmission = 0;
    int32_t nLayer = -1;         // written at every step
    uint32_t dwImageFlags = 0;   // ImageFlags of the source; 8 = per-pixel alpha
    Rect lastArea;               // world area of the last step's particles
};

struct ParticleTypeRecord : EntityTypeRecord {
    static constexpr uint32_t kSubRecordBytes = 4;
    ~ParticleTypeRecord() override;
    void FreeParticles();

    EmitterRecord emitter;
    ResourceManager *pResources = nullptr;
};

// The interval of a new emitter, and the one an interval of 0 or less gets.
constexpr uint32_t kEmitterInitialInterval = 10000;
constexpr uint32_t kEmitterIdleInterval = 1000000;

// A view on an entity of type 0x10000; operations do nothing (0) without
// its record, except Create.
class ParticleEntity {
public:
    explicit ParticleEntity(GameEntity &entity) : m_entity(entity) {}

    // Cuts the particle image from a 32-bit image resource, clipped to the
    // image. An unknown id, a palette image or a rectangle outside the image
    // gives an emitter with an empty image (its particles draw nothing).
    void Create(uint32_t dwResourceId, int32_t nSourceX, int32_t nSourceY, int32_t nWidth, int32_t nHeight);
    void SetFunctions(ParticleFactory pfnFactory, ParticleUpdate pfnUpdate);
    void SetEmission(uint32_t nCount, int32_t nInterval, void *pCustom);
    void SetEmitting(uint32_t bEmitting);
    // Emits what is due at now (0: the last paint time), moves every
    // particle, drops the dead, and redraws the area they cover.
    void Step(uint32_t dwNow);
    EmitterRecord *GetEmitter() const;

private:
    ParticleTypeRecord *GetRecord() const;
    void EmitDue(EmitterRecord &emitter, uint32_t dwNow);
    Rect UpdateParticles(EmitterRecord &emitter);
    void RedrawArea(EmitterRecord &emitter, const Rect &area);

    GameEntity &m_entity;
};

// The animation-request callback that drives an emitter: waits while
// emission is off, ends one run after everything was emitted and died.
uint32_t ParticleCallback(GameEntity *pEntity, ApplyParams *pParams, GameCore *pCore, uint32_t dwNow);

// The default functions and the game's rising ones (custom data: a
// ParticleSpec, or null for its defaults).
ParticleRecord *NewParticle(void *pCustom);
uint32_t UpdateParticle(ParticleRecord *pParticle, void *pCustom);
ParticleRecord *NewRisingParticle(void *pCustom);
uint32_t UpdateRisingParticle(ParticleRecord *pParticle, void *pCustom);

// The particles' generator: 0..32767, as the C library's is, from a seed,
// with the same linear step (seed * multiplier + increment, bits 16-30).
constexpr uint32_t kParticleRandomMultiplier = 214013u;
constexpr uint32_t kParticleRandomIncrement = 2531011u;
void SeedParticleRandom(uint32_t dwSeed);
int32_t NextParticleRandom();

}  // namespace engine
