/*
 * Drives particle emitters with hand-picked clock times, so the number of particles born, aged and
 * freed can be worked out exactly. A test creates an emitter entity, gives it a particle count, an
 * interval and custom data, switches it on, then steps it directly, through its callback or
 * through a posted request. The results are read back from the emitter's record. The remaining
 * tests cover the stock particle functions, the seeded generator, the cutting of the particle
 * image and the lifetime of custom data.
 */
#include "engine/core/ParticleEntity.h"
#include "engine/tests/AnimationTestSupport.h"

#include <climits>

namespace engine::testing {
namespace {

// A particle that stays where it was born and lives *pCustom runs.
ParticleRecord *StillParticle(void *pCustom)
{
    auto *p = new ParticleRecord {};
    // Read without a null check, so an emitter using this factory needs custom data before its
    // first emission.
    p->nLife = *static_cast<int32_t *>(pCustom);
    return p;
}

class ParticleEmitterTest : public AnimationTest {
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        Game().SetFrameInterval(30);
        // Must come before an emitter is made: the expected counts measure elapsed time from 1000.
        At(1000);
        m_dwImage = AddImage(8, 6, 1);
    }
    GameEntity &MakeEmitter(ParticleFactory pfnFactory = StillParticle, ParticleUpdate pfnUpdate = UpdateParticle)
    {
        GameEntity *pEntity =
            Game().CreateParticleEntity(3, 20, 30, m_dwImage, 0, 0, 4, 4, 0, pfnFactory, pfnUpdate, "sparkle");
        pEntity->Show();
        return *pEntity;
    }
    uint32_t Live(GameEntity &entity) { return ParticleEntity(entity).GetEmitter()->nLiveCount; }

    uint32_t m_dwImage = 0;
    // Passed to emitters by address, so a test changes the life of particles born later by
    // assigning it.
    int32_t m_nLife = 1000;
};

TEST_F(ParticleEmitterTest, EachStepEmitsTheIntervalsThatPassedWhileParticlesAreLeft)
{
    GameEntity &entity = MakeEmitter();
    ParticleEntity emitter(entity);
    emitter.SetEmission(5, 10, &m_nLife);
    emitter.SetEmitting(1);
    struct Row {
        uint32_t dwNow;
        uint32_t nLive;
        uint32_t nLeft;
    };
    // Time is counted from the last step that emitted, and the remainder is dropped. The step at
    // 1035 emits three and restarts the count there, not at 1030, so 1045 is exactly 10 later and
    // emits nothing. That idle step leaves the count alone, so 1046 is 11 later and emits one. At
    // 1100, 54 / 10 gives five, capped by the one left.
    const Row rows[] = {
        {1035, 3, 2},  // 35 / 10
        {1045, 3, 2},  // exactly one interval is not yet past it
        {1046, 4, 1},
        {1100, 5, 0},  // five due, one left
        {1500, 5, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.dwNow);
        emitter.Step(row.dwNow);
        EXPECT_EQ(Live(entity), row.nLive);
        EXPECT_EQ(emitter.GetEmitter()->nLeft, row.nLeft);
    }
    const ParticleRecord *pFirst = emitter.GetEmitter()->pFirst;
    EXPECT_EQ(pFirst->nBaseX, 20) << "born at the emitter's centre";
    EXPECT_EQ(pFirst->nBaseY, 30);

    // Setting the emission again discards the five live particles, and an interval of zero or
    // below becomes the idle interval.
    emitter.SetEmission(5, 0, nullptr);
    EXPECT_EQ(emitter.GetEmitter()->dwInterval, kEmitterIdleInterval);
    EXPECT_EQ(Live(entity), 0u) << "all particles freed";
    emitter.SetEmission(5, -3, nullptr);
    EXPECT_EQ(emitter.GetEmitter()->dwInterval, kEmitterIdleInterval);
}

TEST_F(ParticleEmitterTest, AParticleOfLifeOneDiesInTheStepThatEmittedIt)
{
    GameEntity &entity = MakeEmitter();
    ParticleEntity emitter(entity);
    m_nLife = 1;
    emitter.SetEmission(2, 10, &m_nLife);
    emitter.SetEmitting(1);
    // 25 / 10 emits both particles, and the same step then ages them to death. Both list ends must
    // be cleared, or the next birth would link to a freed record.
    emitter.Step(1025);
    EXPECT_EQ(Live(entity), 0u);
    EXPECT_EQ(emitter.GetEmitter()->pFirst, nullptr);
    EXPECT_EQ(emitter.GetEmitter()->pLast, nullptr);
    EXPECT_EQ(emitter.GetEmitter()->nLeft, 0u);
}

TEST_F(ParticleEmitterTest, TheRequestEndsOneRunAfterTheLastParticleDiedAndStopsEmission)
{
    GameEntity &entity = MakeEmitter();
    ParticleEntity emitter(entity);
    m_nLife = 2;
    emitter.SetEmission(1, 10, &m_nLife);
    EXPECT_EQ(ParticleCallback(&entity, nullptr, &Core(), 1011), 0u) << "waits while emission is off";

    emitter.SetEmitting(1);
    // Life 2 spans two runs: born and aged at 1011, dead at 1021. The run at 1031 finds the
    // finished flag, returns 1 and resets both flags.
    EXPECT_EQ(ParticleCallback(&entity, nullptr, &Core(), 1011), 0u);
    EXPECT_EQ(Live(entity), 1u);
    EXPECT_EQ(ParticleCallback(&entity, nullptr, &Core(), 1021), 0u) << "died: the finished flag is set";
    EXPECT_EQ(emitter.GetEmitter()->bFinished, 1u);
    EXPECT_EQ(ParticleCallback(&entity, nullptr, &Core(), 1031), 1u);
    EXPECT_EQ(emitter.GetEmitter()->bEmitting, 0u);
    EXPECT_EQ(emitter.GetEmitter()->bFinished, 0u);

    // The same through the request, which posts its message at the end.
    emitter.SetEmission(1, 10, nullptr);
    // The null custom data above keeps the earlier pointer, so this particle again lives two runs.
    ASSERT_NE(Game().StartParticles(&entity, 0, 556, 0, 1), 0u);
    EXPECT_EQ(emitter.GetEmitter()->bEmitting, 1u) << "switched on first";
    // Copied now because the request deletes the entity, after which the reference must not be
    // used.
    uint32_t dwId = entity.GetId();
    for (uint32_t t = 1100; Core().HasWork(); t += 30)
        TickAt(t);
    Game().DispatchMessages();
    EXPECT_EQ(Game().TakeCommands(), (std::vector<uint32_t> {556}));
    EXPECT_EQ(Core().GetEntity(dwId), nullptr) << "the delete flag";
}

TEST_F(ParticleEmitterTest, RisingParticlesSpreadAroundTheCentreAndNeverDivideByZero)
{
    // A fixed seed makes the 2000 draws repeatable, so the exact extremes below can't fail by
    // chance.
    SeedParticleRandom(12345);
    ParticleSpec spec {10, 6, 30, 4, 0};
    int32_t nMinX = INT32_MAX, nMaxX = INT32_MIN, nMinY = INT32_MAX, nMaxY = INT32_MIN;
    for (int i = 0; i < 2000; ++i) {
        ParticleRecord *p = NewRisingParticle(&spec);
        nMinX = std::min(nMinX, p->nBaseX);
        nMaxX = std::max(nMaxX, p->nBaseX);
        nMinY = std::min(nMinY, p->nBaseY);
        nMaxY = std::max(nMaxY, p->nBaseY);
        EXPECT_GE(p->nLife, 1);
        EXPECT_LE(p->nLife, 30);
        EXPECT_GE(p->nValue1, 1);
        EXPECT_LE(p->nValue1, 4);
        EXPECT_EQ(p->nValue2, 0) << "acceleration maximum 0 leaves it";
        delete p;
    }
    // A width of 10 gives the ten offsets -5 to 4, and a height of 6 gives -3 to 2; an even size
    // reaches one further on the negative side.
    EXPECT_EQ(nMinX, -5);
    EXPECT_EQ(nMaxX, 4);
    EXPECT_EQ(nMinY, -3);
    EXPECT_EQ(nMaxY, 2);

    // With every maximum zero, the life falls back to the range 1 to 100.
    ParticleSpec noLife {0, 0, 0, 0, 0};
    ParticleRecord *p = NewRisingParticle(&noLife);
    EXPECT_GE(p->nLife, 1);
    EXPECT_LE(p->nLife, 100);
    p->nLife = 50;
    p->nValue1 = 2;
    p->nValue2 = 1;
    // The speed becomes 2 + 1 = 3 before the move, hence -3. The opacity is 50 / 100, using the
    // fallback maximum life.
    EXPECT_EQ(UpdateRisingParticle(p, &noLife), 1u);
    EXPECT_EQ(p->nDisplacementY, -3) << "speed grows by the acceleration, then it rises";
    EXPECT_DOUBLE_EQ(p->dOpacity, 0.5);
    p->nLife = 1;
    // A particle on its last run reports 0, and null custom data is accepted here.
    EXPECT_EQ(UpdateRisingParticle(p, nullptr), 0u);
    delete p;
}

TEST_F(ParticleEmitterTest, TheGeneratorIsSeededAndKeepsTheLibrarySequence)
{
    SeedParticleRandom(1);
    EXPECT_EQ(NextParticleRandom(), 41);
    EXPECT_EQ(NextParticleRandom(), 18467);
    EXPECT_EQ(NextParticleRandom(), 6334);
    SeedParticleRandom(99);
    ParticleRecord *pA = NewParticle(nullptr);
    // Restarting from the same seed must make the second particle repeat the first one's values.
    SeedParticleRandom(99);
    ParticleRecord *pB = NewParticle(nullptr);
    EXPECT_EQ(pA->nValue1, pB->nValue1);
    EXPECT_EQ(pA->nValue2, pB->nValue2);
    EXPECT_GE(pA->nValue1, -5);
    EXPECT_LE(pA->nValue1, 4);
    EXPECT_EQ(pA->nLife, 100);
    delete pA;
    delete pB;
}

TEST_F(ParticleEmitterTest, TheParticleImageIsCutOnlyFromWhatTheImageHolds)
{
    uint32_t dwPalette = AddImage(8, 6, 1, {}, kImageOwnPalette);
    struct Row {
        const char *name;
        uint32_t dwImage;
        int32_t sx, sy, w, h;
        int32_t nWidth, nHeight;
        uint32_t dwFirstPixel;
    };
    // The image's pixels are numbered from 1, row by row, 8 to a row. Start (1, 1) is 1 + 8 + 1 =
    // 10, and start (6, 2) is 1 + 16 + 6 = 23, clipped to 8 - 6 = 2 wide and 6 - 2 = 4 high. A
    // negative start is refused, not clipped.
    const Row rows[] = {
        {"inside", m_dwImage, 1, 1, 3, 2, 3, 2, 10},
        {"clipped at the right and bottom", m_dwImage, 6, 2, 4, 9, 2, 4, 23},
        {"starting past the right", m_dwImage, 10, 0, 4, 4, 0, 0, 0},
        {"starting past the bottom", m_dwImage, 0, 6, 4, 4, 0, 0, 0},
        {"negative start", m_dwImage, -2, 0, 4, 4, 0, 0, 0},
        {"palette image", dwPalette, 0, 0, 4, 4, 0, 0, 0},
        {"unknown resource", 4242, 0, 0, 4, 4, 0, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        GameEntity *pEntity = Game().CreateParticleEntity(3, 0, 0, row.dwImage, row.sx, row.sy, row.w, row.h, 0,
                                                          nullptr, nullptr, "p");
        ASSERT_NE(pEntity, nullptr);
        const EmitterRecord &emitter = *ParticleEntity(*pEntity).GetEmitter();
        EXPECT_EQ(emitter.nImageWidth, row.nWidth);
        EXPECT_EQ(emitter.nImageHeight, row.nHeight);
        ASSERT_EQ(emitter.pixels.size(), size_t(row.nWidth) * row.nHeight);
        // The refused rows hold no pixels to index. The second check reads the start of the next
        // row, so a row with pixels must be at least two high.
        if (!emitter.pixels.empty()) {
            EXPECT_EQ(emitter.pixels[0] & 0xFFFFFF, row.dwFirstPixel);
            EXPECT_EQ(emitter.pixels[size_t(row.nWidth)] & 0xFFFFFF, row.dwFirstPixel + 8) << "next row";
        }
        EXPECT_EQ(emitter.pfnFactory, NewParticle) << "defaults without both functions";
        EXPECT_EQ(emitter.dwInterval, kEmitterInitialInterval);
    }
}

TEST_F(ParticleEmitterTest, CustomDataFromTheRegistryIsFreedWhenReplacedAndWithTheEntity)
{
    GameEntity &entity = MakeEmitter(NewRisingParticle, UpdateRisingParticle);
    void *pFirst = m_resources.NewMemRes(sizeof(ParticleSpec));
    void *pSecond = m_resources.NewMemRes(sizeof(ParticleSpec));
    ParticleEntity(entity).SetEmission(3, 10, pFirst);
    ParticleEntity(entity).SetEmission(3, 10, nullptr);
    EXPECT_NE(m_resources.GetMemResSize(pFirst), 0u) << "null keeps the data";
    ParticleEntity(entity).SetEmission(3, 10, pSecond);
    EXPECT_EQ(m_resources.GetMemResSize(pFirst), 0u);
    ParticleEntity(entity).SetEmitting(1);
    // Ten intervals have passed, but only three particles were set.
    ParticleEntity(entity).Step(1100);
    EXPECT_EQ(Live(entity), 3u);
    // The emitter owns its current block, so deleting the entity must release it too.
    Core().DeleteEntity(entity.GetId());
    EXPECT_EQ(m_resources.GetMemResSize(pSecond), 0u);
}

}  // namespace
}  // namespace engine::testing
