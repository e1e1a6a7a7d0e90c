/*
 * Drives buttons through their own methods and checks the effects on the core: a hover refresh
 * queued when what lies under the pointer may have changed, event bindings that lead back to the
 * button's control, and a clip rectangle handed on to linked entities.
 */
#include "engine/core/ControlObject.h"
#include "engine/tests/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace engine::testing {
namespace {

class ControlObjectTest : public WidgetTest {
protected:
    // The system commands waiting in the queue, taken out.
    std::vector<uint32_t> TakeQueued()
    {
        std::vector<uint32_t> commands;
        // An empty queue pops a message with command 0, which ends the loop.
        for (EngineMessage message = Core().PopMessage(); message.dwCommand != 0; message = Core().PopMessage())
            commands.push_back(message.dwCommand);
        return commands;
    }
};

TEST_F(ControlObjectTest, CheckHoverAsksForARefreshOnlyWhenTheHoverIsStale)
{
    ADVANCEDBUTTON &hovered = MakePushButton(1, 100, 100);
    ADVANCEDBUTTON &other = MakePushButton(2, 300, 100);
    Move(100, 100);
    ASSERT_EQ(Dispatcher().GetHoveredEntityId(), hovered.GetPlaneId());
    // Drops whatever the set-up and the pointer move queued, so that the first case sees only its
    // own commands.
    TakeQueued();

    struct Case {
        const char *name;
        void (*change)(ADVANCEDBUTTON &hovered, ADVANCEDBUTTON &other);
        std::vector<uint32_t> queued;
    };
    // The cases run in order on the same two buttons, each from the state the last one left. The
    // refresh is taken out of the queue but never dispatched, so the first button still counts as
    // hovered when the other is hidden again, and that asks for nothing.
    const Case cases[] = {
        {"the hovered entity still under the pointer", [](ADVANCEDBUTTON &h, ADVANCEDBUTTON &) { h.SetDepth(5); },
         {}},
        {"another entity hidden away from the pointer", [](ADVANCEDBUTTON &, ADVANCEDBUTTON &o) { o.Hide(); }, {}},
        {"another entity moved under the pointer",
         [](ADVANCEDBUTTON &, ADVANCEDBUTTON &o) {
             o.Show();
             o.MoveTo(102, 100);
         },
         {kCommandRefreshHover}},
        {"another entity hidden under the pointer", [](ADVANCEDBUTTON &, ADVANCEDBUTTON &o) { o.Hide(); }, {}},
        {"the hovered entity hidden", [](ADVANCEDBUTTON &h, ADVANCEDBUTTON &) { h.Hide(); }, {kCommandRefreshHover}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.change(hovered, other);
        EXPECT_EQ(TakeQueued(), c.queued);
    }
}

TEST_F(ControlObjectTest, EventsComeBackToTheObjectAndBadCodesAreIgnored)
{
    ADVANCEDBUTTON &button = MakePushButton(1, 100, 100);
    button.SetEvent(kEventRightDown, 0, 0);
    button.SetEvent(30, 5, 0);
    const EventBinding *pBinding = button.GetControl()->GetEvent(kEventRightDown);
    ASSERT_NE(pBinding, nullptr);
    // The object binds the event's own code as the command and its own control as the target.
    EXPECT_EQ(pBinding->nCommand, int32_t {kEventRightDown});
    EXPECT_EQ(pBinding->dwTarget, button.GetControlId());
    EXPECT_EQ(button.GetControl()->GetEvent(30), nullptr);
}

TEST_F(ControlObjectTest, TheClipRectangleReachesChildrenLinkedForIt)
{
    ADVANCEDBUTTON &button = MakePushButton(1, 100, 100);
    GameEntity *pClipped = Core().CreateEntity(kEntityPlain, "", 0, 0, 5, 5, 0.0, 1, 1, 1.0);
    GameEntity *pFree = Core().CreateEntity(kEntityPlain, "", 0, 0, 5, 5, 0.0, 1, 1, 1.0);
    // The link flags decide what is handed down: this child takes the clip, the one linked for
    // moves does not.
    Core().AddChild(button.GetPlaneId(), pClipped->GetId(), kLinkClip);
    Core().AddChild(button.GetPlaneId(), pFree->GetId(), kLinkMove);
    button.SetClipRect(Rect {1, 2, 30, 40});
    const int32_t expected[4] = {1, 2, 30, 40};
    EXPECT_TRUE(std::equal(expected, expected + 4, button.GetPlane()->GetGeometry().rcClip));
    EXPECT_TRUE(std::equal(expected, expected + 4, pClipped->GetGeometry().rcClip));
    // The rectangle clips only with this flag set, so both have to reach the child.
    EXPECT_NE(pClipped->GetGeometry().dwFlags & kGeometryClip, 0u);
    EXPECT_EQ(pFree->GetGeometry().dwFlags & kGeometryClip, 0u);
}

}  // namespace
}  // namespace engine::testing
