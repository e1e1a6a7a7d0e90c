#include "engine/core/EngineClock.h"
#include "engine/core/EntityFactory.h"
#include "engine/core/GameCore.h"
#include "engine/core/GameEntity.h"
#include "engine/render/Blitter.h"
#include "engine/render/SceneRenderer.h"
#include "engine/tests/BlitReference.h"
#include "engine/tests/SceneTestSupport.h"
#include "platform/TickClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace engine::testing {
namespace {

constexpr uint32_t kSentinel = 0x12345678;
constexpr uint32_t kBlack = 0xFF000000;

class SceneRendererTest : public ::testing::Test, public SceneFixture {
protected:
    SceneRendererTest() : m_renderer(m_resources), m_target(kWidth, kHeight, kSentinel)
    {
        m_renderer.Init(kWidth, kHeight);
        Paint();
        std::fill(m_target.pixels.begin(), m_target.pixels.end(), kSentinel);
    }
    uint32_t Attach(TestEntry &entry, int32_t nLayer, uint32_t dwId, double dOpacity = 1.0)
    {
        entry.dwHandle = m_renderer.AddEntity(nLayer, dwId, &entry.geometry, dOpacity, 1, entry.pType.get());
        return entry.dwHandle;
    }
    int32_t Paint() { return m_renderer.Paint(1000, m_target.plane); }
    // The pixels that differ from the sentinel, as their bounding rectangle
    // and count.
    std::pair<Rect, size_t> Changed() const
    {
        Rect box;
        size_t nCount = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                if (m_target.At(x, y) != kSentinel) {
                    box = UnionRect(box, Rect{x, y, x + 1, y + 1});
                    ++nCount;
                }
        return {box, nCount};
    }

    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 48;
    SceneRenderer m_renderer;
    OwnedPlane m_target;
};

TEST_F(SceneRendererTest, NothingPendingLeavesTheTargetAlone)
{
    EXPECT_EQ(Paint(), -1);
    EXPECT_EQ(Changed().second, 0u);
}

TEST_F(SceneRendererTest, PresentsExactlyTheDirtyRectanglesCutToTheScreen)
{
    struct Case {
        const char *name;
        Rect invalid;
        Rect changed;
    };
    const Case cases[] = {
        {"inside", {10, 10, 20, 20}, {10, 10, 20, 20}},
        {"past the right and bottom", {50, 40, 90, 100}, {50, 40, 64, 48}},
        {"before the left and top", {-30, -30, 6, 4}, {0, 0, 6, 4}},
        {"wholly off the screen", {-500, 100, -400, 300}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(m_target.pixels.begin(), m_target.pixels.end(), kSentinel);
        m_renderer.InvalidateRect(c.invalid.nLeft, c.invalid.nTop, c.invalid.nRight, c.invalid.nBottom);
        EXPECT_EQ(m_renderer.TakeScreenChanged(), 1u);
        EXPECT_EQ(Paint(), 0);
        const auto [box, nCount] = Changed();
        EXPECT_EQ(box, c.changed);
        EXPECT_EQ(nCount, size_t(c.changed.nRight - c.changed.nLeft) * size_t(c.changed.nBottom - c.changed.nTop));
        if (nCount != 0) {
            EXPECT_EQ(m_target.At(c.changed.nLeft, c.changed.nTop), kBlack);  // fill colour 0, alpha 255
        }
        for (const Rect &d : m_renderer.GetDirtyRects())
            EXPECT_EQ(IntersectRect(d, Rect{0, 0, kWidth, kHeight}), d);
    }
}

// A frame that changed more than three fifths of the screen is drawn as the
// whole screen; just below, only what changed. An entry's old and new place
// queued one after the other count once where they overlap.
TEST_F(SceneRendererTest, AFrameChangingMostOfTheScreenDrawsItWhole)
{
    const Rect screen{0, 0, kWidth, kHeight};
    struct Case {
        const char *name;
        std::vector<Rect> invalid;
        std::vector<Rect> present;
    } cases[] = {
        {"28 of 48 rows", {{0, 0, 64, 28}}, {{0, 0, 64, 28}}},
        {"30 of 48 rows", {{0, 0, 64, 30}}, {screen}},
        {"two disjoint bands", {{0, 0, 64, 16}, {0, 30, 64, 46}}, {screen}},
        {"one band twice", {{0, 0, 64, 20}, {0, 0, 64, 20}}, {{0, 0, 64, 20}}},
        {"a band moved down two rows", {{0, 0, 64, 26}, {0, 2, 64, 28}}, {{0, 0, 64, 28}}},
        // An inverted rectangle and one past the right edge count nothing, a
        // long one reaching in from far left only its four pixels on the screen.
        {"inverted and far off", {{0, 0, 64, 28}, {60, 40, 0, 30}, {INT32_MAX - 1, 0, INT32_MAX, 48}}, {{0, 0, 64, 28}}},
        {"reaching in from far left", {{0, 0, 64, 26}, {-1000000000, 26, 2, 28}}, {{0, 0, 64, 28}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const Rect &r : c.invalid)
            m_renderer.InvalidateRect(r.nLeft, r.nTop, r.nRight, r.nBottom);
        ASSERT_EQ(Paint(), 0);
        EXPECT_EQ(m_renderer.GetPresentRects(), c.present);
    }
}

// A picture whose pixels all differ, so that a scaled or clipped draw that
// picks another source pixel shows.
std::vector<uint32_t> Pattern(uint16_t w, uint16_t h, uint32_t dwAlphaMask)
{
    std::vector<uint32_t> pixels(size_t{w} * h);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (uint32_t(i * 2654435761u) & dwAlphaMask) | (uint32_t(i * 40503u) & 0x00FFFFFF);
    return pixels;
}

bool SamePlanes(const PixelPlane &a, const PixelPlane &b)
{
    if (a.nWidth != b.nWidth || a.nHeight != b.nHeight)
        return false;
    for (int32_t y = 0; y < a.nHeight; ++y)
        if (!std::equal(a.GetRow(y), a.GetRow(y) + a.nWidth, b.GetRow(y)))
            return false;
    return true;
}

// Each frame of a moving, overlapping, half-transparent, scaled, turned and
// scrolling scene, drawn through the cover, must leave the whole back buffer
// equal to the same scene drawn whole: an entry blended twice where pieces
// overlap, a restore that misses part of a change, a clipped draw that picks
// other pixels than an unclipped one, or an entry the layer's grid did not
// offer to a piece it meets shows up as a difference. The larger screen has
// many grid cells, entries spanning most of them and entries forced to
// redraw.
TEST(SceneRendererFrames, DirtyFramesEqualFullRedraws)
{
    for (auto [kW, kH] : {std::pair{160, 120}, std::pair{700, 420}}) {
        SCOPED_TRACE(kW);
        SceneFixture scene;
        const uint32_t dwOpaque = scene.AddImagePixels(12, 10, Pattern(12, 10, 0), 0);
        const uint32_t dwKeyed = scene.AddImagePixels(9, 7, Pattern(9, 7, 0xFF000000), kImageKeyed);
        const uint32_t dwAlpha = scene.AddImagePixels(14, 11, Pattern(14, 11, 0xFF000000), kImageAlpha);
        const uint32_t dwBackground = scene.AddImagePixels(37, 23, Pattern(37, 23, 0), 0);
        const uint32_t images[] = {dwOpaque, dwKeyed, dwAlpha};
        SceneRenderer dirty(scene.m_resources), full(scene.m_resources);
        OwnedPlane dirtyTarget(kW, kH, 0), fullTarget(kW, kH, 0);
        for (SceneRenderer *pRenderer : {&dirty, &full}) {
            pRenderer->Init(kW, kH);
            pRenderer->SetBackground(dwBackground, 0, 0, 37, 23, kBackgroundPrerender);
            pRenderer->SetWorldSize(kW * 2, kH * 2);
        }
        full.SetFullScreenMode(1);
        std::mt19937 random(7);
        auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
        struct Pair {
            TestEntry *pDirty, *pFull;
            int32_t nLayer;
        };
        std::vector<Pair> pairs;
        const int32_t nMost = kW / 5;
        for (uint32_t i = 0; i < 80; ++i) {
            const uint32_t dwImage = images[i % 3];
            const int32_t x = pick(-10, kW * 2 + 10), y = pick(-10, kH * 2 + 10), nDepth = pick(-3, 3);
            const bool bLarge = i % 10 == 9;
            const int32_t w = bLarge ? pick(kW / 2, kW) : pick(6, nMost), h = bLarge ? pick(kH / 2, kH) : pick(6, nMost);
            const int32_t nLayer = pick(1, 4);
            const double dOpacity = i % 4 == 0 ? 0.5 : 1.0;
            const double dAngle = i % 7 == 3 ? pick(1, 359) : 0.0;
            Pair pair{&scene.MakeImageEntry(dwImage, x, y, w, h, nDepth),
                      &scene.MakeImageEntry(dwImage, x, y, w, h, nDepth), nLayer};
            for (auto [p, pRenderer] : {std::pair{pair.pDirty, &dirty}, std::pair{pair.pFull, &full}}) {
                p->geometry.dAngle = dAngle;
                p->dwHandle = pRenderer->AddEntity(nLayer, i + 1, &p->geometry, dOpacity, 1, p->pType.get());
            }
            pairs.push_back(pair);
        }
        for (int nFrame = 0; nFrame < 120; ++nFrame) {
            SCOPED_TRACE(nFrame);
            const int nMoves = pick(0, 3) == 0 ? pick(20, 40) : pick(1, 6);
            for (int nMove = 0; nMove < nMoves; ++nMove) {
                const Pair &pair = pairs[size_t(pick(0, int32_t(pairs.size()) - 1))];
                const int32_t dx = pick(-15, 15), dy = pick(-15, 15);
                const uint32_t nVisible = pick(0, 5) == 0 ? 0 : 1;
                for (auto [p, pRenderer] : {std::pair{pair.pDirty, &dirty}, std::pair{pair.pFull, &full}}) {
                    p->geometry.nCenterX += dx;
                    p->geometry.nCenterY += dy;
                    pRenderer->UpdateEntryGeometry(pair.nLayer, p->dwHandle, 0, nVisible, 0.5 + 0.5 * (nMove % 2),
                                                   &p->geometry);
                }
            }
            if (pick(0, 9) == 0) {
                const Pair &pair = pairs[size_t(pick(0, int32_t(pairs.size()) - 1))];
                dirty.MarkForRedraw(pair.nLayer, pair.pDirty->dwHandle);
                full.MarkForRedraw(pair.nLayer, pair.pFull->dwHandle);
            }
            if (pick(0, 9) == 0) {
                const int32_t dx = pick(-20, 20), dy = pick(-20, 20);
                dirty.ScrollBy(dx, dy);
                full.ScrollBy(dx, dy);
            }
            dirty.Paint(0, dirtyTarget.plane);
            full.Paint(0, fullTarget.plane);
            ASSERT_TRUE(SamePlanes(dirty.GetBackBuffer(), full.GetBackBuffer()));
            ASSERT_EQ(dirtyTarget.pixels, fullTarget.pixels);
        }
    }
}

// Entities change their geometry themselves and tell the renderer in their
// Refresh alone. A bar grown from one grid cell across two more, then a
// tile moved over its new part, must draw as a whole-screen frame draws
// them: the layer has to file the bar under the cells it grew into, or the
// tile's dirty pieces there leave the bar out.
TEST(SceneRendererFrames, AnEntityResizedThroughItsRefreshDrawsAsAWholeFrame)
{
    constexpr int32_t kW = 320, kH = 240;
    platform::ManualClock clock {1000};
    SetEngineClock(&clock);
    ResetLastEngineTime();
    SceneFixture scene;
    const uint32_t dwBar = scene.AddImagePixels(8, 8, Pattern(8, 8, 0xFF000000), 0);
    const uint32_t dwTile = scene.AddImagePixels(9, 7, Pattern(9, 7, 0xFF000000), 0);
    struct Table {
        SceneRenderer *pRenderer = nullptr;
        std::unique_ptr<GameCore> pCore;
        GameEntity *pBar = nullptr, *pTile = nullptr;
        OwnedPlane target {kW, kH, 0};
    };
    Table dirty, full;
    for (Table *pTable : {&dirty, &full}) {
        auto pRenderer = std::make_unique<SceneRenderer>(scene.m_resources);
        pTable->pRenderer = pRenderer.get();
        pTable->pRenderer->Init(kW, kH);
        pTable->pCore = std::make_unique<GameCore>(std::move(pRenderer), scene.m_resources);
        pTable->pBar = CreateImageEntity(*pTable->pCore, 2, 40, 40, dwBar, 0, 0, 8, 8, "bar", 0);
        pTable->pTile = CreateImageEntity(*pTable->pCore, 2, 220, 44, dwTile, 0, 0, 9, 7, "tile", 0);
        ASSERT_NE(pTable->pBar, nullptr);
        ASSERT_NE(pTable->pTile, nullptr);
        pTable->pTile->SetDepth(1);
        for (GameEntity *pEntity : {pTable->pBar, pTable->pTile}) {
            pEntity->Show();
            pEntity->Refresh();
        }
    }
    full.pRenderer->SetFullScreenMode(1);
    const auto paintBoth = [&] {
        dirty.pRenderer->Paint(0, dirty.target.plane);
        full.pRenderer->Paint(0, full.target.plane);
        return dirty.target.pixels == full.target.pixels;
    };
    ASSERT_TRUE(paintBoth());
    for (Table *pTable : {&dirty, &full}) {
        pTable->pBar->SetSize(200, 16);
        pTable->pBar->MoveTo(130, 40);
        pTable->pBar->Refresh();
    }
    ASSERT_TRUE(paintBoth()) << "the grown bar";
    for (int32_t x : {190, 160, 100}) {
        SCOPED_TRACE(x);
        for (Table *pTable : {&dirty, &full}) {
            pTable->pTile->MoveTo(x, 44);
            pTable->pTile->Refresh();
        }
        ASSERT_TRUE(paintBoth()) << "the tile over the bar";
    }
    dirty.pCore.reset();
    full.pCore.reset();
    SetEngineClock(nullptr);
    ResetLastEngineTime();
}

// The table keeps its cloth scaled once per screen size and copies it at each
// frame: every frame, whole or in dirty pieces, must show the same pixels as
// the cloth scaled straight into the frame, at the table's sizes and at a
// resize between them.
TEST(SceneRendererFrames, PrerenderedBackgroundEqualsTheBackgroundDrawnEachFrame)
{
    constexpr uint16_t kClothW = 744, kClothH = 710;
    SceneFixture scene;
    const uint32_t dwCloth = scene.AddImagePixels(kClothW, kClothH, Pattern(kClothW, kClothH, 0), 0);
    const uint32_t dwTile = scene.AddImagePixels(12, 10, Pattern(12, 10, 0xFF000000), kImageAlpha);
    SceneRenderer kept(scene.m_resources), straight(scene.m_resources);
    TestEntry &keptTile = scene.MakeImageEntry(dwTile, 100, 100, 24, 20, 0);
    TestEntry &straightTile = scene.MakeImageEntry(dwTile, 100, 100, 24, 20, 0);
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{800, 600}, std::pair{1024, 768}}) {
        SCOPED_TRACE(w);
        OwnedPlane keptTarget(w, h, 0), straightTarget(w, h, 0);
        for (SceneRenderer *pRenderer : {&kept, &straight})
            pRenderer->Init(w, h);
        // Set once: a later size must scale the kept cloth again by itself.
        if (w == 1024 && keptTile.dwHandle == 0) {
            kept.SetBackground(dwCloth, 0, 0, kClothW, kClothH, kBackgroundPrerender);
            straight.SetBackground(dwCloth, 0, 0, kClothW, kClothH, 0);
        }
        keptTile.dwHandle = kept.AddEntity(2, 1, &keptTile.geometry, 0.5, 1, keptTile.pType.get());
        straightTile.dwHandle = straight.AddEntity(2, 1, &straightTile.geometry, 0.5, 1, straightTile.pType.get());
        for (int nFrame = 0; nFrame < 4; ++nFrame) {
            kept.Paint(0, keptTarget.plane);
            straight.Paint(0, straightTarget.plane);
            ASSERT_TRUE(SamePlanes(kept.GetBackBuffer(), straight.GetBackBuffer()));
            ASSERT_EQ(keptTarget.pixels, straightTarget.pixels);
            for (TestEntry *p : {&keptTile, &straightTile})
                p->geometry.nCenterX += 37;
            kept.UpdateEntryGeometry(2, keptTile.dwHandle, 0, 1, 0.5, &keptTile.geometry);
            straight.UpdateEntryGeometry(2, straightTile.dwHandle, 0, 1, 0.5, &straightTile.geometry);
        }
        kept.RemoveEntity(2, keptTile.dwHandle);
        straight.RemoveEntity(2, straightTile.dwHandle);
    }
}

// The screen is drawn opaque: every pixel of every frame, whatever drew it,
// has alpha 255, so a shared target is shown as drawn (no pass of its own)
// and another target takes a plain copy. Both show the colours of the rules
// drawn one entry after another over the background on an opaque black
// screen (the slow reference blitter), whole or in dirty pieces, for each
// kind of background and on a screen of odd size (where the background's
// rectangle leaves a column and a row uncovered).
TEST(SceneRendererFrames, FramesAreDrawnOpaqueWithTheColoursOfTheRules)
{
    constexpr int32_t kW = 61, kH = 47;
    SceneFixture scene;
    // As the loader makes them: pictures without alpha carry alpha 255, keyed
    // ones 0 where the key hides a pixel.
    auto keyed = [](uint16_t w, uint16_t h) {
        std::vector<uint32_t> pixels = Pattern(w, h, 0x80000000);
        for (uint32_t &p : pixels)
            p = (p & 0x80000000) != 0 ? p | 0xFF000000 : p;
        return pixels;
    };
    auto opaque = [](uint16_t w, uint16_t h) {
        std::vector<uint32_t> pixels = Pattern(w, h, 0);
        for (uint32_t &p : pixels)
            p |= 0xFF000000;
        return pixels;
    };
    const uint32_t dwOpaque = scene.AddImagePixels(12, 10, opaque(12, 10), 0);
    const uint32_t dwKeyed = scene.AddImagePixels(9, 7, keyed(9, 7), kImageKeyed);
    const uint32_t dwAlpha = scene.AddImagePixels(14, 11, Pattern(14, 11, 0xFF000000), kImageAlpha);
    const uint32_t dwCloth = scene.AddImagePixels(37, 23, opaque(37, 23), 0);
    const uint32_t dwLace = scene.AddImagePixels(20, 16, keyed(20, 16), kImageKeyed);
    struct Sprite {
        uint32_t dwImage;
        int32_t x, y, w, h, nLayer;
        double dAngle, dOpacity;
        uint32_t dwFlags;
    };
    const Sprite sprites[] = {
        {dwOpaque, 8, 8, 12, 10, 1, 0, 1.0, 0},                  // copied
        {dwOpaque, 50, 40, 17, 13, 1, 0, 1.0, 0},                // scaled, past the corner
        {dwKeyed, 14, 12, 9, 7, 1, 0, 1.0, 0},                   // keyed
        {dwKeyed, 30, 10, 9, 7, 2, 0, 0.5, 0},                   // faded
        {dwAlpha, 20, 20, 14, 11, 2, 0, 1.0, 0},                 // blended
        {dwAlpha, 26, 24, 14, 11, 2, 0, 0.6, 0},                 // blended, faded
        {dwAlpha, 45, 15, 14, 11, 3, 30.0, 1.0, 0},              // turned
        {dwKeyed, 10, 35, 9, 7, 3, 45.0, 1.0, 0},                // keyed, turned
        {dwOpaque, 36, 33, 12, 10, 3, 20.0, 0.7, kGeometryFiltered},
        {dwAlpha, 50, 28, 14, 11, 4, 0, 1.0, kGeometryOnOpaque},  // over the background alone
        {dwKeyed, 24, 38, 9, 7, 4, 0, 1.0, kGeometryInvert},
    };
    enum class Ground { kPicture, kKeyedEachFrame, kFill, kNone };
    for (Ground eGround : {Ground::kPicture, Ground::kKeyedEachFrame, Ground::kFill, Ground::kNone}) {
        SCOPED_TRACE(static_cast<int>(eGround));
        SceneRenderer shared(scene.m_resources), apart(scene.m_resources);
        OwnedPlane target(kW, kH, 0x12345678);
        for (SceneRenderer *pRenderer : {&shared, &apart}) {
            pRenderer->Init(kW, kH);
            if (eGround == Ground::kPicture)
                pRenderer->SetBackground(dwCloth, 0, 0, 37, 23, kBackgroundPrerender);
            if (eGround == Ground::kKeyedEachFrame)
                pRenderer->SetBackground(dwLace, 0, 0, 20, 16, 0);
            if (eGround == Ground::kNone)
                pRenderer->SetBackgroundMode(0);
        }
        std::vector<std::pair<TestEntry *, TestEntry *>> entries;
        for (size_t i = 0; i < std::size(sprites); ++i) {
            const Sprite &s = sprites[i];
            std::pair<TestEntry *, TestEntry *> pair;
            for (auto [ppEntry, pRenderer] : {std::pair{&pair.first, &shared}, std::pair{&pair.second, &apart}}) {
                TestEntry &e = scene.MakeImageEntry(s.dwImage, s.x, s.y, s.w, s.h, int32_t(i));
                static_cast<ImageTypeRecord &>(*e.pType).image.nWidth = scene.m_resources.GetImage(s.dwImage)->m_wWidth;
                static_cast<ImageTypeRecord &>(*e.pType).image.nHeight = scene.m_resources.GetImage(s.dwImage)->m_wHeight;
                e.geometry.dAngle = s.dAngle;
                e.geometry.dwFlags = s.dwFlags;
                e.dwHandle = pRenderer->AddEntity(s.nLayer, uint32_t(i + 1), &e.geometry, s.dOpacity, 1, e.pType.get());
                *ppEntry = &e;
            }
            entries.push_back(pair);
        }
        for (int nFrame = 0; nFrame < 6; ++nFrame) {
            SCOPED_TRACE(nFrame);
            const PixelPlane *pShared = shared.GetSharedTarget(kW, kH);
            ASSERT_NE(pShared, nullptr);
            ASSERT_EQ(shared.Paint(0, *pShared), 0);
            ASSERT_EQ(apart.Paint(0, target.plane), 0);

            OwnedPlane expected(kW, kH, 0xFF000000);
            EntityGeometry ground;
            ground.nScreenX = ground.nCenterX = kW / 2;
            ground.nScreenY = ground.nCenterY = kH / 2;
            ground.nWidth = kW;
            ground.nHeight = kH;
            if (eGround == Ground::kPicture || eGround == Ground::kKeyedEachFrame) {
                const ImageRecord &image = *scene.m_resources.GetImage(eGround == Ground::kPicture ? dwCloth : dwLace);
                reference::BlitImage(expected.plane, ground, image, 0, 0, image.m_wWidth, image.m_wHeight, 1.0, kNoMatte);
            }
            if (eGround == Ground::kFill) {
                const Rect area = IntersectRect(Rect{kW / 2 - (kW + 1) / 2, kH / 2 - (kH + 1) / 2, kW / 2 - (kW + 1) / 2 + kW,
                                                     kH / 2 - (kH + 1) / 2 + kH},
                                                Rect{0, 0, kW, kH});
                for (int32_t y = area.nTop; y < area.nBottom; ++y)
                    std::fill_n(expected.plane.GetRow(y) + area.nLeft, area.nRight - area.nLeft, kBlack);
            }
            for (int32_t nLayer = 1; nLayer <= 4; ++nLayer)
                for (size_t i = 0; i < std::size(sprites); ++i) {
                    if (sprites[i].nLayer != nLayer)
                        continue;
                    EntityGeometry g = entries[i].second->geometry;
                    const ImageRecord &image = *scene.m_resources.GetImage(sprites[i].dwImage);
                    reference::BlitImage(expected.plane, g, image, 0, 0, image.m_wWidth, image.m_wHeight,
                                         sprites[i].dOpacity, kNoMatte);
                }
            EXPECT_TRUE(std::all_of(target.pixels.begin(), target.pixels.end(),
                                    [](uint32_t p) { return (p >> 24) == 255; }));
            ASSERT_EQ(target.pixels, expected.pixels);
            ASSERT_TRUE(SamePlanes(*pShared, target.plane));
            ASSERT_TRUE(SamePlanes(apart.GetBackBuffer(), target.plane));

            // Some move and some turn, so the next frame is drawn in pieces.
            const size_t nMover = size_t(nFrame) % entries.size();
            for (auto [p, pRenderer] : {std::pair{entries[nMover].first, &shared}, std::pair{entries[nMover].second, &apart}}) {
                p->geometry.nCenterX += nFrame % 2 == 0 ? 5 : -3;
                p->geometry.nCenterY += 2;
                pRenderer->UpdateEntryGeometry(sprites[nMover].nLayer, p->dwHandle, 0, 1, sprites[nMover].dOpacity,
                                               &p->geometry);
            }
        }
    }
}

TEST_F(SceneRendererTest, FullScreenModeKeepsOnePendingBlockPerLayer)
{
    const uint32_t dwImage = AddImage(4, 4, 0xFFFFFFFF);
    TestEntry &entry = MakeImageEntry(dwImage, 20, 20, 4, 4);
    Attach(entry, 2, 1);
    m_renderer.SetFullScreenMode(1);
    for (int i = 0; i < 3; ++i) {
        for (int nMove = 0; nMove < 50; ++nMove) {
            entry.geometry.nCenterX = 10 + nMove % 30;
            m_renderer.UpdateEntryGeometry(2, entry.dwHandle, 0, 1, 1.0, &entry.geometry);
        }
        EXPECT_EQ(Paint(), 0);
        EXPECT_EQ(m_renderer.GetLayer(2)->GetPendingCount(), 1u);
        EXPECT_EQ(m_renderer.GetDirtyRects(), (std::vector<Rect>{{0, 0, kWidth, kHeight}}));
    }
    // Still painting every frame, as an animation that advances on draw needs.
    EXPECT_EQ(Paint(), 0);
    m_renderer.SetFullScreenMode(0);
    EXPECT_EQ(Paint(), 0);
    EXPECT_EQ(Paint(), -1);
}

TEST_F(SceneRendererTest, DrawsImagesAndReferencesButNotLayerZeroOrOtherKinds)
{
    const uint32_t dwImage = AddImage(4, 4, 0xFF0000FF);
    TestEntry &shown = MakeImageEntry(dwImage, 10, 10, 4, 4);
    TestEntry &hidden = MakeImageEntry(dwImage, 30, 10, 4, 4);  // on layer 0
    TestEntry &noImage = MakeImageEntry(0, 50, 10, 4, 4);
    TestEntry &unknownId = MakeImageEntry(dwImage + 12345, 10, 30, 4, 4);
    TestEntry &other = MakeImageEntry(dwImage, 30, 30, 4, 4);
    other.pType->dwType = 0x40;
    Attach(shown, 1, 1);
    Attach(hidden, 0, 2);
    Attach(noImage, 3, 3);
    Attach(unknownId, 3, 4);
    Attach(other, 3, 5);
    TestEntry &reference = MakeEntry(50, 30, 4, 4);
    auto pRef = std::make_unique<ReferenceTypeRecord>();
    pRef->dwType = kEntityReference;
    pRef->dwSourceHandle = shown.dwHandle;
    pRef->nSourceLayer = 1;
    reference.pType = std::move(pRef);
    Attach(reference, 4, 6);
    // Two references naming each other, drawn without end unless cut off.
    TestEntry &loopA = MakeEntry(5, 40, 4, 4), &loopB = MakeEntry(15, 40, 4, 4);
    for (TestEntry *p : {&loopA, &loopB}) {
        auto pLoop = std::make_unique<ReferenceTypeRecord>();
        pLoop->dwType = kEntityReference;
        pLoop->nSourceLayer = 2;
        p->pType = std::move(pLoop);
        Attach(*p, 2, 7);
    }
    static_cast<ReferenceTypeRecord *>(loopA.pType.get())->dwSourceHandle = loopB.dwHandle;
    static_cast<ReferenceTypeRecord *>(loopB.pType.get())->dwSourceHandle = loopA.dwHandle;
    m_renderer.InvalidateAll();
    ASSERT_EQ(Paint(), 0);
    EXPECT_EQ(m_target.At(10, 10), 0xFF0000FFu);
    EXPECT_EQ(m_target.At(50, 30), 0xFF0000FFu);  // the reference, at its own place
    for (auto [x, y] : {std::pair{30, 10}, {50, 10}, {10, 30}, {30, 30}, {5, 40}, {15, 40}})
        EXPECT_EQ(m_target.At(x, y), kBlack) << x << "," << y;

    // Layer 0 is never hit either; layer 4 is asked first.
    m_renderer.SetInteractive(0, hidden.dwHandle, 1);
    m_renderer.SetInteractive(1, shown.dwHandle, 1);
    EXPECT_EQ(m_renderer.HitTest(30, 10), 0u);
    EXPECT_EQ(m_renderer.HitTest(10, 10), 1u);
}

TEST_F(SceneRendererTest, BackgroundImageIsScaledToTheScreenAndLookedUpAtEachFrame)
{
    // 2 x 1: a red and a green pixel; scaled to the screen, left and right halves.
    const uint32_t dwImage = AddImagePixels(2, 1, {0xFFFF0000, 0xFF00FF00});
    EXPECT_EQ(m_renderer.SetBackground(dwImage + 999, 0, 0, 2, 1, kBackgroundPrerender), 0u);
    EXPECT_EQ(m_renderer.SetBackground(dwImage, 3, 0, 2, 1, kBackgroundPrerender), 0u);
    EXPECT_EQ(Paint(), -1);  // refused: nothing changed, nothing queued
    EXPECT_EQ(m_renderer.SetBackground(dwImage, 0, 0, 2, 1, kBackgroundPrerender), kRendererDone);
    ASSERT_EQ(Paint(), 0);
    EXPECT_EQ(m_target.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(m_target.At(kWidth - 1, kHeight - 1), 0xFF00FF00u);

    // Without pre-rendering, a released image draws nothing (and is not read).
    EXPECT_EQ(m_renderer.SetBackground(dwImage, 0, 0, 2, 1, 0), kRendererDone);
    m_resources.RemoveResource(dwImage);
    std::fill(m_target.pixels.begin(), m_target.pixels.end(), kSentinel);
    m_renderer.InvalidateRect(0, 0, 8, 8);
    EXPECT_EQ(Paint(), 0);
}

TEST_F(SceneRendererTest, ViewClampsAndScreenLayersNeverScroll)
{
    m_renderer.SetWorldSize(200, 100);
    m_renderer.SetViewCenter(500, 24, 1);
    EXPECT_EQ(m_renderer.GetViewInfo().nCenterX, 200 - kWidth / 2);
    m_renderer.SetViewCenter(-50, 500, 1);
    EXPECT_EQ(m_renderer.GetViewInfo().nCenterX, kWidth / 2);
    EXPECT_EQ(m_renderer.GetViewInfo().nCenterY, 100 - kHeight / 2);

    TestEntry &world = MakeEntry(40, 30, 4, 4), &screen = MakeEntry(40, 30, 4, 4);
    Attach(world, 1, 1);
    Attach(screen, 3, 2);
    m_renderer.ScrollBy(10, 0);
    EXPECT_EQ(screen.geometry.nScreenX, 40);
    EXPECT_EQ(world.geometry.nScreenX, 40 - 10);
    EXPECT_EQ(m_renderer.ScreenToWorld(1, 0, 0).x, 10);
    EXPECT_EQ(m_renderer.ScreenToWorld(3, 0, 0).x, 0);
}

TEST_F(SceneRendererTest, SizesOfZeroBuildNoSurfaceAndAResizeRepaintsAll)
{
    SceneRenderer empty(m_resources);
    empty.Init(0, 0);
    EXPECT_TRUE(empty.GetBackBuffer().IsEmpty());
    empty.InvalidateAll();
    EXPECT_EQ(empty.Paint(0, PixelPlane{}), -1);

    EXPECT_FALSE(m_renderer.EnsureSurface(0, 10));
    EXPECT_EQ(m_renderer.GetBackBuffer().nWidth, kWidth);

    OwnedPlane bigger(kWidth + 10, kHeight, kSentinel);
    EXPECT_EQ(m_renderer.Paint(0, bigger.plane), 0);
    EXPECT_EQ(m_renderer.GetBackBuffer().nWidth, kWidth + 10);
    EXPECT_TRUE(std::none_of(bigger.pixels.begin(), bigger.pixels.end(), [](uint32_t p) { return p == kSentinel; }));
}

TEST(ScenePixelPacking, DisplayConversions)
{
    EXPECT_EQ(PackRgb565(0x001080FF), 0x141F);
    EXPECT_EQ(PackBgr24(0xAB1080FF), 0x1080FFu);
}

}  // namespace
}  // namespace engine::testing
