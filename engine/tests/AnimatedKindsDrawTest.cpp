// The frame-animation, point-list, particle and release-list kinds through
// the object manager and the real scene renderer.
#include "engine/core/AnimationEntity.h"
#include "engine/core/EngineClock.h"
#include "engine/core/EntityFactory.h"
#include "engine/core/GameCore.h"
#include "engine/core/PointListEntity.h"
#include "engine/core/ReleaseListEntity.h"
#include "engine/render/SceneRenderer.h"
#include "engine/testing/ResourceTestSupport.h"
#include "engine/tests/SceneTestSupport.h"
#include "platform/TickClock.h"

#include <string>

namespace engine::testing {
namespace {

// What the renderer leaves where nothing is drawn. It is opaque, unlike the 0 of a target pixel
// that was never presented.
constexpr uint32_t kBlack = 0xFF000000;

// Joins a real renderer and core to a clock that moves only by hand. The tests pass the time to
// Paint and Step themselves, so results do not depend on how fast they run.
class AnimatedKindsDrawTest : public ResourceTest, public SceneFixture {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        // The manual clock goes in before the time is reset, and GetEngineTime is called only for
        // its effect, so each test starts from this clock and not from the time an earlier test
        // reached.
        SetEngineClock(&m_clock);
        ResetLastEngineTime();
        GetEngineTime();
        auto pRenderer = std::make_unique<SceneRenderer>(m_resources);
        // Taken before the move: the core owns the renderer, so m_pScene is good only while
        // m_pCore lives.
        m_pScene = pRenderer.get();
        m_pScene->Init(kWidth, kHeight);
        m_pCore = std::make_unique<GameCore>(std::move(pRenderer), m_resources);
    }
    void TearDown() override
    {
        // The core goes first, while the clock and the shell it may still use are installed. The
        // clock is then withdrawn because m_clock dies with the fixture.
        m_pCore.reset();
        SetEngineClock(nullptr);
        ResetLastEngineTime();
        ResourceTest::TearDown();
    }
    // Redraws the whole screen, whereas Paint alone presents just what has become dirty. Tests
    // about dirty areas need the latter.
    void PaintAll(uint32_t dwNow)
    {
        m_pScene->InvalidateAll();
        m_pScene->Paint(dwNow, m_target.plane);
    }
    void Paint(uint32_t dwNow) { m_pScene->Paint(dwNow, m_target.plane); }
    GameCore &Core() { return *m_pCore; }

    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 48;
    platform::ManualClock m_clock {1000};
    SceneRenderer *m_pScene = nullptr;
    std::unique_ptr<GameCore> m_pCore;
    OwnedPlane m_target {kWidth, kHeight, 0};
};

TEST_F(AnimatedKindsDrawTest, AFrameAnimationAdvancesAtPaintTimeAndDrawsItsFrame)
{
    // A strip of two 2 x 2 frames: red, then green.
    const uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00;
    uint32_t dwStrip = AddImagePixels(4, 2, {kRed, kRed, kGreen, kGreen, kRed, kRed, kGreen, kGreen});
    FrameSequence sequence;
    MakeFrameSequence(m_resources, sequence, 2, dwStrip, 2, 2, 100);
    EntitySize size {2, 2};
    GameEntity *pEntity = CreateAnimationEntity(Core(), 3, 10, 10, &size, "dice");
    // A wrapper over the entity, which stays owned by the core.
    AnimationEntity animation(*pEntity);
    animation.SetAnimation(&sequence, 1.0, kPlayerAdvanceOnDraw);
    pEntity->Show();
    pEntity->Refresh();
    PaintAll(1000);
    EXPECT_EQ(m_target.At(9, 9), kBlack) << "stopped: nothing selected, nothing drawn";

    animation.Play();
    // Counted from this paint, frame one runs to 1100 and frame two to 1200. So 1150 shows green,
    // and 1250 is past the end.
    PaintAll(1000);
    // A 2 x 2 box centred on (10, 10) covers 9 and 10 each way, so these two pixels are its
    // opposite corners.
    EXPECT_EQ(m_target.At(9, 9), kRed);
    EXPECT_EQ(m_target.At(10, 10), kRed);
    PaintAll(1150);
    EXPECT_EQ(m_target.At(9, 9), kGreen);
    PaintAll(1250);
    EXPECT_EQ(animation.IsPlaying(), 0u);
    EXPECT_EQ(m_target.At(9, 9), kGreen) << "the last frame stays after the end";
    Core().DeleteEntity(pEntity->GetId());
    // Freed only after the entity that plays the frames is gone.
    m_resources.FreeMemRes(sequence.pFrames);
}

TEST_F(AnimatedKindsDrawTest, PointsArePlottedOnePixelEachAndBlendedByTheirAlpha)
{
    GameEntity *pEntity = CreatePointListEntity(Core(), 1, 5, 5, "points");
    ASSERT_NE(pEntity, nullptr);
    pEntity->Show();
    pEntity->Refresh();
    PaintAll(1000);
    EXPECT_EQ(m_target.At(5, 5), kBlack) << "no points, nothing drawn";

    PointListEntity points(*pEntity);
    // The view of a world as large as the screen starts at 0, 0.
    points.AppendPoint(5, 6, 0x0000FF, 255);   // red, opaque
    points.AppendPoint(7, 6, 0x00FF00, 128);   // green, half
    points.AppendPoint(-1, 6, 0xFFFFFF, 255);  // outside the view
    points.AppendPoint(kWidth, 6, 0xFFFFFF, 255);
    PaintAll(1000);
    EXPECT_EQ(m_target.At(5, 6), 0xFFFF0000u);
    EXPECT_EQ(m_target.At(7, 6), 0xFF007F00u) << "(255 x 128 + 0) >> 8";
    // Columns 0 and 63 are the nearest to the two points outside; they would be white if those
    // points were clamped to the edge and not dropped.
    EXPECT_EQ(m_target.At(0, 6), kBlack);
    EXPECT_EQ(m_target.At(kWidth - 1, 6), kBlack);

    // At half opacity every point blends with k = (127 x alpha) >> 8.
    pEntity->SetAlpha(0.5);
    pEntity->Refresh();
    PaintAll(1000);
    // In full: 127 x 255 = 32385, shifted 126; 255 x 126 = 32130, shifted 125, which is 0x7D.
    EXPECT_EQ(m_target.At(5, 6), 0xFF7D0000u) << "k = 126, (255 x 126) >> 8";

    // A second Create releases the first pool and its points.
    points.Create();
    EXPECT_EQ(points.GetFirstPoint(), nullptr);
    PaintAll(1000);
    EXPECT_EQ(m_target.At(5, 6), kBlack);
}

ParticleRecord *ShortParticle(void *)
{
    // Zeroed, so that the particle has no displacement and sits on the emitter's centre.
    auto *p = new ParticleRecord {};
    // The first CountDownParticle call leaves 1 and keeps the particle, the second reaches 0 and
    // ends it.
    p->nLife = 2;
    return p;
}

// Opaque while it lives.
uint32_t CountDownParticle(ParticleRecord *p, void *)
{
    return --p->nLife > 0 ? 1 : 0;
}

constexpr uint32_t kWhite = 0xFFFFFFFF;

// A shown emitter at (30, 20) of short-lived white 4x4 particles.
GameEntity *ShowSparkle(GameCore &core, uint32_t dwImage)
{
    GameEntity *pEntity =
        CreateParticleEntity(core, 3, 30, 20, dwImage, 0, 0, 4, 4, ShortParticle, CountDownParticle, "sparkle");
    pEntity->Show();
    pEntity->Refresh();
    return pEntity;
}

TEST_F(AnimatedKindsDrawTest, ParticlesDrawAtTheirPositionsAndTheirAreaIsRedrawnWhenTheyDie)
{
    GameEntity *pEntity = ShowSparkle(Core(), AddImage(4, 4, kWhite));
    PaintAll(1000);
    // Wipes the target to 0, which no presented pixel has, so the checks can tell an area drawn
    // black from one not touched.
    std::fill(m_target.pixels.begin(), m_target.pixels.end(), 0);

    ParticleEntity emitter(*pEntity);
    emitter.SetEmission(1, 10, nullptr);
    emitter.SetEmitting(1);
    emitter.Step(1020);
    Paint(1020);
    // Centred on (30, 20), the 4 x 4 image covers columns 28 to 31 and rows 18 to 21, so (32, 22)
    // is just outside.
    EXPECT_EQ(m_target.At(28, 18), kWhite) << "the image centred on the particle";
    EXPECT_EQ(m_target.At(31, 21), kWhite);
    EXPECT_EQ(m_target.At(32, 22), 0u) << "outside the dirty area nothing was presented";

    emitter.Step(1030);  // the particle dies in this step
    EXPECT_EQ(emitter.GetEmitter()->nLiveCount, 0u);
    // Paint and not PaintAll: the black has to come from the area the dead particle left dirty.
    Paint(1030);
    EXPECT_EQ(m_target.At(28, 18), kBlack) << "its last area was drawn again, without it";
    EXPECT_EQ(m_target.At(31, 21), kBlack);
}

// A renderer that draws in its shared target shows every pixel it draws:
// a particle that strayed outside the frame's cover must leave the shown
// picture as it was, as it does when only the cover is copied out.
TEST_F(AnimatedKindsDrawTest, AParticleOutsideTheCoverLeavesASharedTargetAlone)
{
    GameEntity *pEntity = ShowSparkle(Core(), AddImage(4, 4, kWhite));
    const PixelPlane *pShared = m_pScene->GetSharedTarget(kWidth, kHeight);
    ASSERT_NE(pShared, nullptr);
    m_pScene->InvalidateAll();
    ASSERT_EQ(m_pScene->Paint(1000, *pShared), 0);
    EXPECT_EQ(pShared->GetRow(0)[0], kBlack) << "the whole first frame made opaque in place";

    ParticleEntity emitter(*pEntity);
    emitter.SetEmission(1, 10, nullptr);
    emitter.SetEmitting(1);
    emitter.Step(1020);
    ASSERT_NE(emitter.GetEmitter()->pFirst, nullptr);
    emitter.GetEmitter()->pFirst->nDisplacementX = -20;  // far left of the emitter's area
    ASSERT_EQ(m_pScene->Paint(1020, *pShared), 0);
    // The displacement puts the centre at 30 - 20 = 10, so a stray image would show in columns 8
    // to 11; the loop checks two more on each side.
    for (int32_t x = 6; x < 14; ++x)
        EXPECT_EQ(pShared->GetRow(20)[x], kBlack) << x;
}

struct ReleaseJournal {
    std::vector<int> calls;
};
// The release callback is a plain function that gets just a data word, so the journal is reached
// through this global. It must be set before a list can be released.
ReleaseJournal *g_pJournal = nullptr;
void RecordRelease(uintptr_t data)
{
    g_pJournal->calls.push_back(static_cast<int>(data));
}

TEST_F(AnimatedKindsDrawTest, AReleaseListRunsEachItemOnceInOrderWhenItsEntityGoes)
{
    ReleaseJournal journal;
    g_pJournal = &journal;
    // An engine block, since the list is created with 1 as its last argument and frees the array.
    // The callbacks run later, so the entity has to work from its own copy of the items.
    auto *pItems = static_cast<ReleaseItem *>(m_resources.NewMemRes(3 * sizeof(ReleaseItem)));
    for (int i = 0; i < 3; ++i)
        pItems[i] = ReleaseItem {0, uintptr_t(i + 1), 0, RecordRelease};
    GameEntity *pEntity = CreateReleaseListEntity(Core(), pItems, 3, 1);
    ASSERT_NE(pEntity, nullptr);
    EXPECT_EQ(pEntity->GetType(), kEntityReleaseList);
    EXPECT_EQ(m_resources.GetMemResSize(pItems), 0u) << "taken: the caller's array is freed";
    EXPECT_TRUE(journal.calls.empty());
    Core().DeleteEntity(pEntity->GetId());
    EXPECT_EQ(journal.calls, (std::vector<int> {1, 2, 3}));

    // At shut-down as well, once.
    ReleaseItem kept[2] = {{0, 7, 0, RecordRelease}, {0, 8, 0, nullptr}};
    // With 0 the caller keeps the array, which is why one on the stack will do. Its second item
    // has no callback and is passed over, so only 7 is added.
    CreateReleaseListEntity(Core(), kept, 2, 0);
    Core().ClearSystem();
    EXPECT_EQ(journal.calls, (std::vector<int> {1, 2, 3, 7}));
    // ClearSystem has already run the list, so destroying the core must not add a fifth call.
    m_pCore.reset();
    EXPECT_EQ(journal.calls.size(), 4u);
    // Cleared after the core is gone, because the journal is a local and no release may reach it
    // later.
    g_pJournal = nullptr;
}

}  // namespace
}  // namespace engine::testing
