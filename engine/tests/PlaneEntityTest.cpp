#include "engine/core/EntityFactory.h"
#include "engine/core/GameCore.h"
#include "engine/core/PlaneEntity.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/tests/SceneTestSupport.h"
#include "engine/tests/TextTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace engine::testing {
namespace {

constexpr uint32_t kKey = 0xFF00FF;
constexpr uint32_t kSentinel = 0x12345678;

// A core over a real scene renderer of 64 x 48 and a registry whose text is
// drawn by the fixed glyph source (every glyph fills its cell).
class PlaneEntityTest : public ::testing::Test, public SceneFixture {
protected:
    PlaneEntityTest() : m_target(kWidth, kHeight, kSentinel)
    {
        m_resources.SetGlyphSource(m_pGlyphs);
        auto pRenderer = std::make_unique<SceneRenderer>(m_resources);
        m_pRenderer = pRenderer.get();
        m_pRenderer->Init(kWidth, kHeight);
        m_pCore = std::make_unique<GameCore>(std::move(pRenderer), m_resources);
        m_pRenderer->Paint(1000, m_target.plane);
    }

    GameEntity &MakePlane(int32_t w, int32_t h, int32_t x = 20, int32_t y = 20)
    {
        GameEntity *pEntity = CreatePlaneEntity(*m_pCore, 2, x, y, w, h, kKey, "");
        EXPECT_NE(pEntity, nullptr);
        return *pEntity;
    }
    std::set<uint32_t> DistinctPixels(const PlaneEntity &plane) const
    {
        PixelPlane canvas = plane.GetPlane();
        return {canvas.pPixels, canvas.pPixels + size_t(canvas.nWidth) * canvas.nHeight};
    }

    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 48;
    std::shared_ptr<platform::FixedGlyphSource> m_pGlyphs = std::make_shared<platform::FixedGlyphSource>();
    SceneRenderer *m_pRenderer = nullptr;
    std::unique_ptr<GameCore> m_pCore;
    OwnedPlane m_target;
};

TEST_F(PlaneEntityTest, ColoursBecomePixelsAndTheKeyIsTransparent)
{
    EXPECT_EQ(PixelFromColor(0x00FF00, kKey), 0xFF00FF00u);
    EXPECT_EQ(PixelFromColor(0x332211, kKey), 0xFF112233u);
    EXPECT_EQ(PixelFromColor(kKey, kKey), 0x00FF00FFu);

    GameEntity &entity = MakePlane(6, 4);
    PlaneEntity plane(entity);
    // Created with the key as background: all-zero pixels, not key with alpha 0.
    EXPECT_EQ(DistinctPixels(plane), std::set<uint32_t>{0u});
    plane.SetBackground(0x00FF00);
    EXPECT_EQ(DistinctPixels(plane), std::set<uint32_t>{0xFF00FF00u});
    plane.SetPixel(5, 3, 0x332211);
    plane.ReplaceColor(0x00FF00, kKey);
    EXPECT_EQ(DistinctPixels(plane), (std::set<uint32_t>{0x00FF00FFu, 0xFF112233u})) << "other colours stay";
    plane.ReplaceColor(0x332211, 0x00FF00);
    EXPECT_EQ(DistinctPixels(plane), (std::set<uint32_t>{0x00FF00FFu, 0xFF00FF00u}));
    plane.ReplaceColor(0x00FF00, kKey);
    plane.SetBackground(kKey);
    EXPECT_EQ(DistinctPixels(plane), std::set<uint32_t>{0u});
}

TEST_F(PlaneEntityTest, CreationSetsTheInitialStateAndRefusesImpossibleSizes)
{
    GameEntity &entity = MakePlane(30, 25);
    PlaneEntity plane(entity);
    ASSERT_TRUE(plane.HasCanvas());
    EXPECT_EQ(entity.GetType(), kEntityPlane);
    EXPECT_EQ(entity.GetTypeRecord()->dwSubRecordSize, 112u);
    EXPECT_TRUE(entity.IsAttached());
    EXPECT_EQ(entity.IsShown(), 0u);
    EXPECT_EQ(plane.GetMatteColor(), kKey);
    const TextStyle &style = *plane.GetStyle();
    EXPECT_EQ(style.nSize, 12);  // height 25 / 2
    EXPECT_EQ(style.GetFace(), "\xCB\xCE\xCC\xE5");
    EXPECT_EQ(style.nWeight, 400);
    EXPECT_EQ(style.nAutoWrap, 1);
    EXPECT_EQ(style.nCellWidth, 0);
    EXPECT_EQ(style.dwColor, 0u);

    struct Case {
        const char *name;
        int32_t w, h;
    };
    const Case refused[] = {{"zero width", 0, 10}, {"negative height", 10, -3}, {"wider than an image", 70000, 1},
                            {"too many bytes", 20000, 20000}};
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        GameEntity *pEntity = CreatePlaneEntity(*m_pCore, 2, 0, 0, c.w, c.h, kKey, "");
        ASSERT_NE(pEntity, nullptr);
        EXPECT_FALSE(PlaneEntity(*pEntity).HasCanvas());
        EXPECT_FALSE(pEntity->IsAttached());
    }
}

TEST_F(PlaneEntityTest, PixelsOutsideTheCanvasAreIgnoredAndTheBorderRunsRound)
{
    GameEntity &entity = MakePlane(4, 3);
    PlaneEntity plane(entity);
    plane.SetPixel(-1, 0, 0xFF);
    plane.SetPixel(4, 0, 0xFF);
    plane.SetPixel(0, 3, 0xFF);
    EXPECT_EQ(DistinctPixels(plane), std::set<uint32_t>{0u});
    plane.DrawBorder(0x0000FF);
    const uint32_t red = 0xFFFF0000, none = 0;
    const std::vector<uint32_t> expected = {red, red,  red,  red,  //
                                            red, none, none, red,  //
                                            red, red,  red,  red};
    EXPECT_EQ(std::vector<uint32_t>(plane.GetPixels(), plane.GetPixels() + 12), expected);
}

TEST_F(PlaneEntityTest, TextTakesThePlaneStyleAndTheKeyColourComesOutTransparent)
{
    GameEntity &entity = MakePlane(40, 20);
    PlaneEntity plane(entity);
    plane.SetFont(10, 400, "x");
    plane.SetTextColor(0x0000FF);
    plane.DrawText(0, 0, "A<c=16711935>B");
    PixelPlane canvas = plane.GetPlane();
    // Over the transparent canvas "A" fills the half cell 0..4 in red and
    // "B", in the key colour, is cleared to alpha 0.
    EXPECT_EQ(canvas.GetRow(0)[0], 0xFFFF0000u);
    EXPECT_EQ(canvas.GetRow(9)[4], 0xFFFF0000u);
    EXPECT_EQ(canvas.GetRow(0)[5], 0x00FF00FFu);
    EXPECT_EQ(canvas.GetRow(0)[10], 0u);
    // The tag changed the shared renderer's colour only for the call.
    EXPECT_EQ(plane.GetStyle()->dwColor, 0x0000FFu);
    EXPECT_EQ(m_resources.GetTextRenderer().GetStyle().dwColor, kInitialTextColor);
}

TEST_F(PlaneEntityTest, APlaneWithoutRendererDrawsThroughATemporaryOne)
{
    GameEntity &entity = MakePlane(20, 10);
    PlaneEntity plane(entity);
    plane.SetTextRenderer(nullptr, 0);
    plane.SetFont(8, 400, "x");
    plane.SetTextColor(0x00FF00);
    plane.DrawText(0, 0, "AB");
    EXPECT_EQ(plane.GetPlane().GetRow(7)[7], 0xFF00FF00u);
    EXPECT_EQ(plane.GetPlane().GetRow(0)[8], 0u);
    EXPECT_EQ(m_pGlyphs->GetRequests().size(), 2u);
}

TEST_F(PlaneEntityTest, SizeToTextRescalesTheCanvasButNotTheEntity)
{
    GameEntity &entity = MakePlane(10, 10);
    PlaneEntity plane(entity);
    plane.SetFont(8, 400, "x");
    plane.SizeToText("ABC");
    EXPECT_EQ(plane.GetCanvasWidth(), 12);
    EXPECT_EQ(plane.GetCanvasHeight(), 8);
    EXPECT_EQ(entity.GetWidth(), 10);
    EXPECT_EQ(entity.GetHeight(), 10);

    EXPECT_FALSE(plane.ResizeCanvas(0, 5));
    EXPECT_TRUE(plane.ResizeCanvas(12, 8)) << "the size it has already";
    EXPECT_EQ(plane.GetCanvasWidth(), 12);
}

TEST_F(PlaneEntityTest, ResizeCanvasScalesByNearestNeighbour)
{
    GameEntity &entity = MakePlane(2, 1);
    PlaneEntity plane(entity);
    plane.SetPixel(0, 0, 0x0000FF);
    plane.SetPixel(1, 0, 0x00FF00);
    plane.ResizeCanvas(4, 2);
    const std::vector<uint32_t> expected = {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00,
                                            0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00};
    EXPECT_EQ(std::vector<uint32_t>(plane.GetPixels(), plane.GetPixels() + 8), expected);
}

TEST_F(PlaneEntityTest, ImagesStretchToTheCanvasAndBoxesOutsideDrawNothing)
{
    uint32_t dwImage = AddImage(5, 4, 0xFF204060);
    GameEntity &entity = MakePlane(100, 40);
    PlaneEntity plane(entity);
    ImageRef ref {dwImage, 0, 0, 5, 4, 0};
    plane.DrawImage(0, 0, ref, 0, 0, 0.0, 1.0, kKey);
    EXPECT_EQ(DistinctPixels(plane), std::set<uint32_t>{0xFF204060u});

    struct Case {
        const char *name;
        int32_t x, y;
        uint32_t dwResourceId;
    };
    const Case nothing[] = {{"left of the canvas", -11, 0, dwImage},
                            {"below the canvas", 0, 40, dwImage},
                            {"resource id 0", 0, 0, 0},
                            {"unknown resource id", 0, 0, 987654}};
    for (const Case &c : nothing) {
        SCOPED_TRACE(c.name);
        plane.Clear();
        ImageRef other = ref;
        other.dwResourceId = c.dwResourceId;
        plane.DrawImage(c.x, c.y, other, 10, 10, 0.0, 1.0, kKey);
        EXPECT_EQ(DistinctPixels(plane), std::set<uint32_t>{0u});
    }
    // A box that reaches one column into the canvas draws that column.
    plane.DrawImage(-9, 0, ref, 10, 10, 0.0, 1.0, kKey);
    EXPECT_EQ(plane.GetPlane().GetRow(0)[0], 0xFF204060u);
    EXPECT_EQ(plane.GetPlane().GetRow(0)[1], 0u);
}

// A turned image is culled by the square of its bounding radius: the same box
// that lies wholly left of the canvas unturned reaches into it turned.
TEST_F(PlaneEntityTest, TurnedImagesAreCulledByTheirRadius)
{
    uint32_t dwImage = AddImage(10, 10, 0xFF204060);
    GameEntity &entity = MakePlane(100, 40);
    PlaneEntity plane(entity);
    ImageRef ref {dwImage, 0, 0, 10, 10, 0};
    // Centre (-6, 5): unturned the box ends at column -1, turned (radius 7) at 1.
    plane.DrawImage(-11, 0, ref, 10, 10, 0.0, 1.0, kKey);
    EXPECT_EQ(DistinctPixels(plane), std::set<uint32_t>{0u});
    plane.DrawImage(-11, 0, ref, 10, 10, 45.0, 1.0, kKey);
    // The turned square's right corner just reaches column 0.
    EXPECT_EQ(plane.GetPlane().GetRow(4)[0], 0xFF204060u);
    EXPECT_EQ(plane.GetPlane().GetRow(4)[1], 0u);
}

// Only a drawing that happened refreshes the plane: an image culled away
// leaves nothing for the renderer to repaint.
TEST_F(PlaneEntityTest, AnImageDrawnNowhereDoesNotRefreshThePlane)
{
    uint32_t dwImage = AddImage(5, 4, 0xFF204060);
    GameEntity &entity = MakePlane(10, 10, 20, 20);
    PlaneEntity plane(entity);
    entity.Show();
    entity.Refresh();
    ASSERT_EQ(m_pRenderer->Paint(2000, m_target.plane), 0);
    ImageRef ref {dwImage, 0, 0, 5, 4, 0};
    plane.DrawImage(-30, 0, ref, 10, 10, 0.0, 1.0, kKey);
    EXPECT_EQ(m_pRenderer->Paint(2030, m_target.plane), -1);  // nothing to repaint
    plane.DrawImage(0, 0, ref, 10, 10, 0.0, 1.0, kKey);
    EXPECT_EQ(m_pRenderer->Paint(2060, m_target.plane), 0);
    EXPECT_FALSE(m_pRenderer->GetDirtyRects().empty());
}

TEST_F(PlaneEntityTest, TheRendererDrawsTheCanvasWithItsAlphaAtTheEntitySize)
{
    GameEntity &entity = MakePlane(4, 4, 10, 10);
    PlaneEntity plane(entity);
    plane.SetBackground(0x0000FF);
    plane.SetPixel(0, 0, kKey);
    plane.ApplyKey();
    entity.Show();
    entity.Refresh();
    std::fill(m_target.pixels.begin(), m_target.pixels.end(), kSentinel);
    ASSERT_EQ(m_pRenderer->Paint(2000, m_target.plane), 0);
    // Centre (10, 10), 4 wide: columns and rows 8..11 over the black fill.
    // (The blitter's alpha blend gives 254 for a full 255.)
    EXPECT_GE((m_target.At(9, 9) >> 16) & 0xFF, 0xFEu);
    EXPECT_GE((m_target.At(11, 11) >> 16) & 0xFF, 0xFEu);
    EXPECT_EQ(m_target.At(11, 11) & 0xFFFF, 0u);
    EXPECT_EQ(m_target.At(8, 8) & 0xFFFFFF, 0u);  // the keyed corner shows the black fill
    EXPECT_EQ(m_target.At(12, 12), kSentinel);    // outside the plane nothing was painted
}

TEST_F(PlaneEntityTest, PixelExactHitsFollowTheCanvasAlpha)
{
    GameEntity &entity = MakePlane(4, 4, 10, 10);  // columns and rows 8..11
    PlaneEntity plane(entity);
    plane.SetPixel(1, 1, 0x0000FF);
    entity.SetGeometryFlags(kGeometryPixelHit);
    entity.SetInteractive(1);
    entity.Show();
    entity.Refresh();
    EXPECT_EQ(m_pRenderer->HitTest(9, 9), entity.GetId());
    EXPECT_EQ(m_pRenderer->HitTest(10, 10), 0u);  // transparent
    // Shown larger than its canvas, the part past the pixels never hits.
    plane.SetBackground(0x00FF00);
    entity.SetSize(8, 8);  // columns and rows 6..13 over a 4 x 4 canvas
    entity.Refresh();
    EXPECT_EQ(m_pRenderer->HitTest(7, 7), entity.GetId());
    EXPECT_EQ(m_pRenderer->HitTest(11, 11), 0u);
}

// Player names reach seat planes with their tags; the canvas is an exact
// allocation, so any write past it shows under the sanitizers.
TEST_F(PlaneEntityTest, HostileMarkupStaysInsideTheCanvas)
{
    const char *texts[] = {"<size=-40>ABCDEFG", "<leftmargin=-99999>AB\xB0\xA1", "<pitch=-2147483647>ABCD",
                           "<rowspace=-999;size=299>AAAA", "<rightmargin=-5000;break>ABCDEFGHIJKLMN"};
    for (const char *pszText : texts) {
        SCOPED_TRACE(pszText);
        GameEntity &entity = MakePlane(7, 5);
        PlaneEntity plane(entity);
        plane.SetFont(4, 400, "x");
        plane.DrawText(-3, -2, pszText);
        plane.DrawText(5, 4, pszText);
        plane.SizeToText(pszText);
        EXPECT_TRUE(plane.HasCanvas());
    }
}

}  // namespace
}  // namespace engine::testing
