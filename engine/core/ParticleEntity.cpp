/*
 * Emits, moves and removes the particles of one entity and requests the redraw of the area they
 * cover. The type record owns the particle list, the copied pixels and the custom block. Create
 * comes first; SetFunctions clears the emission, so it must precede SetEmission and SetEmitting.
 * ParticleCallback then drives Step, which emits what is due, updates the list and asks for the
 * redraw. The factories at the end draw from one random sequence shared by all emitters, and the
 * rising pair reads the custom block as a ParticleSpec.
 */
#include "engine/core/ParticleEntity.h"

#include "engine/core/ApplyRecord.h"
#include "engine/core/EngineClock.h"
#include "engine/core/EntityRenderer.h"
#include "engine/core/GameCore.h"
#include "engine/core/GameEntity.h"
#include "engine/resource/ImageRecord.h"
#include "engine/resource/ResourceManager.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

uint32_t g_dwParticleSeed = 1;

// Clips [nSource, nSource + nLength) to [0, nLimit): the length left, 0 when
// the start lies outside.
int32_t ClipSpan(int32_t nSource, int32_t nLength, int32_t nLimit)
{
    if (nSource < 0 || nSource >= nLimit || nLength <= 0)
        return 0;
    // Source 30, length 50 and limit 64 give min(50, 34) = 34.
    return static_cast<int32_t>(std::min<int64_t>(nLength, int64_t {nLimit} - nSource));
}

// The image of an emitter: only 32-bit pixels are copied; a palette image
// has one or two bytes per pixel and would be read past its end as four.
void CopyParticleImage(EmitterRecord &emitter, const ImageRecord *pImage, int32_t sx, int32_t sy, int32_t w,
                       int32_t h)
{
    if (pImage == nullptr || pImage->IsPaletteImage())
        return;
    int32_t nWidth = ClipSpan(sx, w, pImage->m_wWidth);
    int32_t nHeight = ClipSpan(sy, h, pImage->m_wHeight);
    const uint64_t nRowBytes = uint64_t {pImage->m_wWidth} * 4;
    // The last test makes sure the buffer holds every wanted row in full. The zero tests must stay
    // in front: they also catch a negative sy, which would turn huge as uint64_t.
    if (nWidth == 0 || nHeight == 0 || (uint64_t(sy) + nHeight) * nRowBytes > pImage->m_pixels.size())
        return;
    emitter.pixels.assign(size_t(nWidth) * nHeight, 0);
    for (int32_t y = 0; y < nHeight; ++y) {
        // In an image 64 wide a row takes 256 bytes, so source (8, 2) starts at 2 * 256 + 32 =
        // 544. The copy is packed, with rows of nWidth pixels.
        const uint8_t *pRow = pImage->m_pixels.data() + (uint64_t(sy) + y) * nRowBytes + uint64_t(sx) * 4;
        std::memcpy(emitter.pixels.data() + size_t(y) * nWidth, pRow, size_t(nWidth) * 4);
    }
    emitter.nImageWidth = nWidth;
    emitter.nImageHeight = nHeight;
}

void ReplaceCustom(ParticleTypeRecord &record, void *pCustom)
{
    // Setting the same block again must not free it, or the emitter would keep a dangling pointer.
    if (record.pResources != nullptr && record.emitter.pCustom != pCustom)
        record.pResources->FreeMemRes(record.emitter.pCustom);
    record.emitter.pCustom = pCustom;
}

const ParticleSpec &SpecOf(void *pCustom)
{
    static const ParticleSpec s_defaults;
    return pCustom != nullptr ? *static_cast<const ParticleSpec *>(pCustom) : s_defaults;
}

// A spec of life maximum 0 or less would divide by zero: it lives as the
// default does.
int32_t LifeMaxOf(const ParticleSpec &spec)
{
    return spec.nLifeMax > 0 ? spec.nLifeMax : ParticleSpec {}.nLifeMax;
}

}  // namespace

void SeedParticleRandom(uint32_t dwSeed)
{
    g_dwParticleSeed = dwSeed;
}

int32_t NextParticleRandom()
{
    // Unsigned arithmetic wraps modulo 2^32. The answer is bits 16 to 30, so 0 to 32767; the low
    // bits of such a generator repeat after short periods.
    g_dwParticleSeed = g_dwParticleSeed * kParticleRandomMultiplier + kParticleRandomIncrement;
    return static_cast<int32_t>((g_dwParticleSeed >> 16) & 0x7FFF);
}

// ---- the record ----

ParticleTypeRecord::~ParticleTypeRecord()
{
    FreeParticles();
    if (pResources != nullptr)
        pResources->FreeMemRes(emitter.pCustom);
}

void ParticleTypeRecord::FreeParticles()
{
    for (ParticleRecord *p = emitter.pFirst; p != nullptr;) {
        ParticleRecord *pNext = p->pNext;
        delete p;
        p = pNext;
    }
    // lastArea is left alone, so the next Step, finding no particles, still redraws the place of
    // the old ones.
    emitter.pFirst = nullptr;
    emitter.pLast = nullptr;
    emitter.nLiveCount = 0;
}

// ---- the entity ----

ParticleTypeRecord *ParticleEntity::GetRecord() const
{
    return dynamic_cast<ParticleTypeRecord *>(m_entity.GetTypeRecord());
}

EmitterRecord *ParticleEntity::GetEmitter() const
{
    ParticleTypeRecord *pRecord = GetRecord();
    return pRecord != nullptr ? &pRecord->emitter : nullptr;
}

void ParticleEntity::Create(uint32_t dwResourceId, int32_t nSourceX, int32_t nSourceY, int32_t nWidth,
                            int32_t nHeight)
{
    ResourceManager &resources = m_entity.GetCore().GetResources();
    ParticleTypeRecord *pRecord = GetRecord();
    if (pRecord != nullptr) {
        // Rebuilt in place: an attached entry points at this record.
        pRecord->FreeParticles();
        // Particles and custom block are released while the emitter still points at them; the
        // assignment below drops those pointers.
        resources.FreeMemRes(pRecord->emitter.pCustom);
        pRecord->emitter = EmitterRecord {};
    } else {
        auto pNew = std::make_unique<ParticleTypeRecord>();
        pRecord = pNew.get();
        m_entity.SetTypeRecord(std::move(pNew));
    }
    pRecord->pResources = &resources;
    EmitterRecord &emitter = pRecord->emitter;
    const ImageRecord *pImage = dwResourceId != 0 ? resources.GetImage(dwResourceId) : nullptr;
    CopyParticleImage(emitter, pImage, nSourceX, nSourceY, nWidth, nHeight);
    emitter.pfnFactory = NewParticle;
    emitter.pfnUpdate = UpdateParticle;
    emitter.dwInterval = kEmitterInitialInterval;
    emitter.dwLastEmission = GetLastEngineTime();
    emitter.dwImageFlags = pImage != nullptr ? pImage->m_dwFlags : 0;
    pRecord->dwType = kEntityParticles;
    pRecord->dwResourceId = dwResourceId;
    pRecord->dwSubRecordSize = ParticleTypeRecord::kSubRecordBytes;
    pRecord->nWidth = emitter.nImageWidth;
    pRecord->nHeight = emitter.nImageHeight;
    pRecord->dwBackColor = kListKindSeventhWord;
}

void ParticleEntity::SetFunctions(ParticleFactory pfnFactory, ParticleUpdate pfnUpdate)
{
    ParticleTypeRecord *pRecord = GetRecord();
    if (pRecord == nullptr)
        return;
    EmitterRecord &emitter = pRecord->emitter;
    emitter.pfnFactory = pfnFactory;
    emitter.pfnUpdate = pfnUpdate;
    // The live particles came from the old factory, and the new update function may read their
    // values differently.
    pRecord->FreeParticles();
    emitter.bEmitting = 0;
    emitter.bFinished = 0;
    emitter.nLeft = 0;
    emitter.dwLastEmission = GetLastEngineTime();
}

void ParticleEntity::SetEmission(uint32_t nCount, int32_t nInterval, void *pCustom)
{
    ParticleTypeRecord *pRecord = GetRecord();
    if (pRecord == nullptr)
        return;
    pRecord->emitter.nLeft = nCount;
    pRecord->emitter.dwInterval = nInterval > 0 ? static_cast<uint32_t>(nInterval) : kEmitterIdleInterval;
    pRecord->FreeParticles();
    // A null pCustom keeps the present block; any other passes into the record's ownership.
    // Without a type record the method has already returned, and the block stays with the caller.
    if (pCustom != nullptr)
        ReplaceCustom(*pRecord, pCustom);
}

void ParticleEntity::SetEmitting(uint32_t bEmitting)
{
    EmitterRecord *pEmitter = GetEmitter();
    if (pEmitter == nullptr)
        return;
    pEmitter->bEmitting = bEmitting;
    uint32_t dwPaintTime = 0;
    if (m_entity.IsAttached() && m_entity.GetRenderer() != nullptr)
        dwPaintTime = m_entity.GetRenderer()->GetPaintTime();
    // EmitDue subtracts this from the time given to Step, so both must come from the same clock.
    // Restarting it also keeps a pause from being made up for in one burst.
    pEmitter->dwLastEmission = dwPaintTime != 0 ? dwPaintTime : GetLastEngineTime();
}

void ParticleEntity::Step(uint32_t dwNow)
{
    EmitterRecord *pEmitter = GetEmitter();
    if (pEmitter == nullptr)
        return;
    pEmitter->nLayer = m_entity.GetLayer();
    if (dwNow == 0 && m_entity.GetRenderer() != nullptr)
        dwNow = m_entity.GetRenderer()->GetPaintTime();
    // Emission comes first, so a new particle gets its first update in the step it is born in.
    EmitDue(*pEmitter, dwNow);
    Rect area = UpdateParticles(*pEmitter);
    // When the last particles died, the area they were last drawn in must
    // be drawn once more for their images to go.
    if (pEmitter->pFirst == nullptr) {
        if (!pEmitter->lastArea.IsEmpty())
            RedrawArea(*pEmitter, pEmitter->lastArea);
        pEmitter->lastArea = Rect {};
        return;
    }
    pEmitter->lastArea = area;
    RedrawArea(*pEmitter, area);
}

void ParticleEntity::EmitDue(EmitterRecord &emitter, uint32_t dwNow)
{
    // Unsigned subtraction keeps the span right when the clock wraps.
    uint32_t dwElapsed = dwNow - emitter.dwLastEmission;
    if (emitter.dwInterval == 0 || dwElapsed <= emitter.dwInterval)
        return;
    emitter.dwLastEmission = dwNow;
    // With interval 40 and 130 ms gone, 3 particles are due; the 10 ms left over are dropped, as
    // dwLastEmission is already dwNow. nLeft sinks even when the factory answers null, so the
    // emission still comes to an end.
    for (uint32_t n = dwElapsed / emitter.dwInterval; n > 0 && emitter.nLeft > 0; --n) {
        --emitter.nLeft;
        ParticleRecord *p = emitter.pfnFactory != nullptr ? emitter.pfnFactory(emitter.pCustom) : nullptr;
        if (p == nullptr)
            continue;
        p->pNext = nullptr;
        // The factory gives an offset and the entity's position is added once, so particles
        // already out do not follow a moving entity.
        p->nBaseX += m_entity.GetX();
        p->nBaseY += m_entity.GetY();
        if (emitter.pLast != nullptr)
            emitter.pLast->pNext = p;
        else
            emitter.pFirst = p;
        emitter.pLast = p;
        ++emitter.nLiveCount;
    }
}

// The box is taken from each particle's position before its update: the
// places it was drawn in.
Rect ParticleEntity::UpdateParticles(EmitterRecord &emitter)
{
    // In 64 bits, the sums of two 32-bit coordinates and half the image size can't overflow.
    int64_t nMinX = 0, nMinY = 0, nMaxX = 0, nMaxY = 0;
    bool bAny = false;
    ParticleRecord *pPrevious = nullptr;
    for (ParticleRecord *p = emitter.pFirst; p != nullptr;) {
        int64_t x = int64_t {p->nBaseX} + p->nDisplacementX;
        int64_t y = int64_t {p->nBaseY} + p->nDisplacementY;
        nMinX = bAny ? std::min(nMinX, x) : x;
        nMinY = bAny ? std::min(nMinY, y) : y;
        nMaxX = bAny ? std::max(nMaxX, x) : x;
        nMaxY = bAny ? std::max(nMaxY, y) : y;
        bAny = true;
        ParticleRecord *pNext = p->pNext;
        bool bAlive = emitter.pfnUpdate != nullptr && emitter.pfnUpdate(p, emitter.pCustom) != 0;
        if (bAlive) {
            pPrevious = p;
        } else {
            (pPrevious != nullptr ? pPrevious->pNext : emitter.pFirst) = pNext;
            delete p;
            --emitter.nLiveCount;
        }
        p = pNext;
    }
    // The last survivor, or null when none is left. Without this EmitDue could append to a deleted
    // particle.
    emitter.pLast = pPrevious;
    int64_t hw = emitter.nImageWidth / 2, hh = emitter.nImageHeight / 2;
    // Positions from x = 10 to 50 with an image 16 wide give 2 to 58.
    return bAny ? ClampedRect(nMinX - hw, nMinY - hh, nMaxX + hw, nMaxY + hh) : Rect {};
}

void ParticleEntity::RedrawArea(EmitterRecord &emitter, const Rect &area)
{
    if (m_entity.GetRenderer() != nullptr && m_entity.IsAttached())
        m_entity.GetRenderer()->RedrawLayerArea(emitter.nLayer, m_entity.GetHandle(), area);
}

// ---- the request callback ----

uint32_t ParticleCallback(GameEntity *pEntity, ApplyParams *, GameCore *, uint32_t dwNow)
{
    if (pEntity == nullptr)
        return 1;
    ParticleEntity particles(*pEntity);
    EmitterRecord *pEmitter = particles.GetEmitter();
    if (pEmitter == nullptr)
        return 1;
    // Step is not reached while emission is off, so live particles stand still too.
    if (pEmitter->bEmitting == 0)
        return 0;
    // The end takes two calls: the one that finds nothing left to emit and no live particle sets
    // bFinished and answers 0, and the next one switches emission off and answers 1.
    if (pEmitter->bFinished != 0) {
        particles.SetEmitting(0);
        pEmitter->bFinished = 0;
        return 1;
    }
    particles.Step(dwNow);
    if (pEmitter->nLeft == 0 && pEmitter->nLiveCount == 0)
        pEmitter->bFinished = 1;
    return 0;
}

// ---- particle functions ----

ParticleRecord *NewParticle(void *)
{
    auto *p = new ParticleRecord {};
    p->dOpacity = 1.0;
    p->nLife = 100;
    // Both steps lie between -5 and 4. Changing the order of the draws changes what a given seed
    // produces.
    p->nValue1 = NextParticleRandom() % 10 - 5;
    p->nValue2 = NextParticleRandom() % 10 - 5;
    p->nValue3 = NextParticleRandom() % 20;
    return p;
}

uint32_t UpdateParticle(ParticleRecord *p, void *)
{
    p->nDisplacementX += p->nValue1;
    p->nDisplacementY += p->nValue2;
    // Works with the life before the decrement: from 100, the first update gives opacity 1.0 and
    // the 100th gives 0.01 and answers 0. A factory must start at 1 or more, since a lower life
    // would miss the test for 1.
    int32_t nLife = p->nLife;
    p->dOpacity = nLife / 100.0;
    p->nLife = nLife - 1;
    return nLife != 1 ? 1 : 0;
}

ParticleRecord *NewRisingParticle(void *pCustom)
{
    const ParticleSpec &spec = SpecOf(pCustom);
    auto *p = new ParticleRecord {};
    p->dOpacity = 1.0;
    p->nLife = NextParticleRandom() % LifeMaxOf(spec) + 1;
    // The test keeps the modulo from dividing by zero. A spread of 20 gives offsets from -10 to 9.
    if (spec.nSpreadX != 0)
        p->nBaseX = NextParticleRandom() % spec.nSpreadX - spec.nSpreadX / 2;
    if (spec.nSpreadY != 0)
        p->nBaseY = NextParticleRandom() % spec.nSpreadY - spec.nSpreadY / 2;
    if (spec.nSpeedMax != 0)
        p->nValue1 = NextParticleRandom() % spec.nSpeedMax + 1;
    if (spec.nAccelerationMax != 0)
        p->nValue2 = NextParticleRandom() % spec.nAccelerationMax + 1;
    return p;
}

uint32_t UpdateRisingParticle(ParticleRecord *p, void *pCustom)
{
    const ParticleSpec &spec = SpecOf(pCustom);
    // The speed grows before the move: speed 2 and acceleration 1 give steps of 3, 4 and 5, a
    // displacement of -12 after three updates.
    p->nValue1 += p->nValue2;
    p->nDisplacementY -= p->nValue1;
    int32_t nLife = p->nLife;
    // Measured against the spec's maximum, not the particle's own start: a life of 30 under a
    // maximum of 100 begins at 0.3.
    p->dOpacity = static_cast<double>(nLife) / LifeMaxOf(spec);
    p->nLife = nLife - 1;
    return nLife != 1 ? 1 : 0;
}

}  // namespace engine
