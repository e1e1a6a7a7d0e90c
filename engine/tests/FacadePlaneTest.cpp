/*
 * Checks drawing text and images into a plane entity through the game facade, then reads the
 * pixels back from the plane. A successful draw returns 999999, while an id that is unknown or
 * belongs to another kind of entity gives 0. Text uses the facade's font and colour unless the
 * caller passes a renderer, and it moves the caller's x to the end of the text.
 */
#include "engine/core/PlaneEntity.h"
#include "engine/render/TextRenderer.h"
#include "engine/tests/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace engine::testing {
namespace {

using FacadePlaneTest = WidgetTest;

TEST_F(FacadePlaneTest, TextGoesIntoThePlaneAndTheCallerLearnsWhereThePenStopped)
{
    GameEntity *pPlane = Game().CreatePlaneEntity(2, 50, 50, 100, 40, 0xFF00FF, "seat");
    ASSERT_NE(pPlane, nullptr);
    EXPECT_EQ(Game().GetFontSize(), 20);
    Game().SetFont(10, 400, "x");
    Game().SetTextColor(0x0000FF);
    int32_t x = 3;
    EXPECT_EQ(Game().WriteTextOnPlane(pPlane->GetId(), x, 0, "ABC", nullptr), 999999u);
    EXPECT_EQ(x, 18);  // three half cells of 5
    PixelPlane canvas = PlaneEntity(*pPlane).GetPlane();
    // Text colours hold red in the low byte, so 0x0000FF arrives as opaque red, 0xFFFF0000, in the
    // plane.
    EXPECT_EQ(canvas.GetRow(0)[3], 0xFFFF0000u);
    EXPECT_EQ(canvas.GetRow(0)[17], 0xFFFF0000u);
    EXPECT_EQ(canvas.GetRow(0)[18], 0u);

    // A renderer of the caller's draws in its own style.
    TextRenderer own;
    own.Init(m_pGlyphs);
    own.SetFont(6, 400, "x", 0, 0);
    own.SetColor(0x00FF00);
    x = 0;
    // Size 6 has a half cell of 3, hence x = 3. The canvas fetched earlier shows this later draw
    // too, so it is a view of the plane's pixels.
    Game().WriteTextOnPlane(pPlane->GetId(), x, 20, "A", &own);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(canvas.GetRow(20)[0], 0xFF00FF00u);

    GameEntity *pPlain = Core().CreateEntity(kEntityPlain, "", 0, 0, 5, 5, 0.0, 1, 0, 1.0);
    struct Case {
        const char *name;
        uint32_t dwId;
    };
    for (const Case &c : {Case {"unknown id", 9999}, Case {"not a plane", pPlain->GetId()}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Game().WriteTextOnPlane(c.dwId, x, 0, "A", nullptr), 0u);
        EXPECT_EQ(Game().DrawImageOnPlane(c.dwId, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0.0), 0u);
    }
}

TEST_F(FacadePlaneTest, ImagesGoIntoThePlaneByCentreOrCorner)
{
    uint32_t dwImage = AddImage(4, 4, 0xFF112233);
    GameEntity *pPlane = Game().CreatePlaneEntityUnnamed(2, 50, 50, 20, 10, 0xFF00FF);
    PlaneEntity plane(*pPlane);
    // Width and height 0 take the source's 4 x 4, centred at (10, 5).
    EXPECT_EQ(Game().DrawImageOnPlane(pPlane->GetId(), 10, 5, 0, 0, dwImage, 0, 0, 4, 4, 0.0), 999999u);
    PixelPlane canvas = plane.GetPlane();
    // A 4 x 4 image centred at (10, 5) covers columns 8 to 11 and rows 3 to 6.
    EXPECT_EQ(canvas.GetRow(3)[8], 0xFF112233u);
    EXPECT_EQ(canvas.GetRow(6)[11], 0xFF112233u);
    EXPECT_EQ(canvas.GetRow(7)[12], 0u);
    EXPECT_EQ(canvas.GetRow(2)[7], 0u);

    plane.Clear();
    // Here (0, 0) is the top left corner, and the source is stretched to columns 0 to 5 and rows 0
    // to 1.
    Game().DrawImageOnPlaneAt(pPlane->GetId(), 0, 0, 6, 2, dwImage, 0, 0, 4, 4, 0.0);
    EXPECT_EQ(canvas.GetRow(0)[0], 0xFF112233u);
    EXPECT_EQ(canvas.GetRow(1)[5], 0xFF112233u);
    EXPECT_EQ(canvas.GetRow(2)[0], 0u);
    EXPECT_EQ(canvas.GetRow(0)[6], 0u);
}

}  // namespace
}  // namespace engine::testing
