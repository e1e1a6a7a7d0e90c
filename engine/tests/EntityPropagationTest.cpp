/*
 * Checks how a change to a parent entity travels to its children. Each link carries flags that
 * decide which kinds of change pass, and a child hands the change on through its own links, so an
 * effect can stop at any level. Other tests cover the guard, the remembered hide, the refusal of
 * cycles, and moving a child to a new parent. Positions are read from the entities, while
 * refreshes and layer entries are read from the recording renderer.
 */
#include "engine/tests/CoreTestSupport.h"

#include <functional>

namespace engine::testing {
namespace {

// The defaulted comparison covers all fields, with the doubles compared exactly, so an unexpected
// side effect on any of them fails the test.
struct EntitySnapshot {
    int32_t x, y, w, h, depth;
    double angle, alpha;
    uint32_t shown, interactive;
    bool operator==(const EntitySnapshot &) const = default;
};

EntitySnapshot Snap(const GameEntity &e)
{
    // Filled by position, so this order has to match the fields of EntitySnapshot.
    return {e.GetX(), e.GetY(), e.GetWidth(), e.GetHeight(), e.GetDepth(), e.GetAngle(), e.GetAlpha(),
            e.IsShown(), e.IsInteractive()};
}

using EntityPropagationTest = CoreTest;

// Each change reaches a child whose link has its flag, and leaves a child
// linked without it alone.
TEST_F(EntityPropagationTest, EachLinkFlagCarriesItsChange)
{
    // Some changes pass on a difference and others the value itself. SetDepth(4) on a parent of
    // depth 1 adds 3, taking the child from 10 to 13, and MoveTo(90, 130) from (100, 100) shifts
    // it by (-10, 30). Scaling 10 by 0.55 gives 5.5, which is cut to 5. SetAlpha hands over 1.4 as
    // it is.
    struct Case {
        const char *name;
        uint32_t dwFlag;
        std::function<void(GameEntity &)> change;
        EntitySnapshot followed;  // the child (200, 200, 20 x 10, depth 10) afterwards
    } cases[] = {
        {"move by", kLinkMove, [](GameEntity &p) { p.MoveBy(5, -3); }, {205, 197, 20, 10, 10, 0.0, 1.0, 1, 0}},
        {"move to passes the offset", kLinkMove, [](GameEntity &p) { p.MoveTo(90, 130); },
         {190, 230, 20, 10, 10, 0.0, 1.0, 1, 0}},
        {"set depth passes the difference", kLinkDepth, [](GameEntity &p) { p.SetDepth(4); },
         {200, 200, 20, 10, 13, 0.0, 1.0, 1, 0}},
        {"change depth", kLinkDepth, [](GameEntity &p) { p.ChangeDepth(-2); }, {200, 200, 20, 10, 8, 0.0, 1.0, 1, 0}},
        {"set size passes the difference", kLinkSize, [](GameEntity &p) { p.SetSize(30, 11); },
         {200, 200, 30, 11, 10, 0.0, 1.0, 1, 0}},
        {"scale truncates", kLinkSize, [](GameEntity &p) { p.ScaleBy(1.55, 0.55); },
         {200, 200, 31, 5, 10, 0.0, 1.0, 1, 0}},
        {"opacity passes the value, unclamped", kLinkAlpha, [](GameEntity &p) { p.SetAlpha(1.4); },
         {200, 200, 20, 10, 10, 0.0, 1.4, 1, 0}},
        {"hide", kLinkShow, [](GameEntity &p) { p.Hide(); }, {200, 200, 20, 10, 10, 0.0, 1.0, 0, 0}},
        {"interactive", kLinkInteractive, [](GameEntity &p) { p.SetInteractive(1); },
         {200, 200, 20, 10, 10, 0.0, 1.0, 1, 1}},
        // (200, 200) turned 90 degrees counter-clockwise about (100, 100).
        {"rotate by turns about the parent's centre", kLinkRotate, [](GameEntity &p) { p.RotateBy(90.0); },
         {200, 0, 20, 10, 10, 90.0, 1.0, 1, 0}},
        {"set angle passes the difference", kLinkRotate,
         [](GameEntity &p) {
             p.SetAngle(90.0);
             p.SetAngle(90.0);  // no difference, no turn
         },
         {200, 0, 20, 10, 10, 90.0, 1.0, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GameEntity &parent = MakeEntity(100, 100);
        GameEntity &follower = MakeEntity(200, 200);
        GameEntity &other = MakeEntity(200, 200);
        follower.SetDepth(10);
        other.SetDepth(10);
        ASSERT_EQ(parent.AddChild(&follower, c.dwFlag), 1u);
        // This child has every listed flag except the one under test, so it would move if the
        // change also travelled under another flag. AddChild returns the new number of links,
        // hence 2.
        ASSERT_EQ(parent.AddChild(&other, ~c.dwFlag & (kLinkMove | kLinkDepth | kLinkSize | kLinkAlpha | kLinkShow |
                                                        kLinkInteractive | kLinkRotate)),
                  2u);
        EntitySnapshot before = Snap(other);
        c.change(parent);
        EXPECT_EQ(Snap(follower), c.followed);
        EXPECT_EQ(Snap(other), before);
    }
}

TEST_F(EntityPropagationTest, ChangesRunDownTheTreeAndRefreshFollowsItsFlag)
{
    GameEntity &parent = MakeEntity(0, 0);
    GameEntity &child = MakeEntity(10, 0);
    GameEntity &grandchild = MakeEntity(20, 0);
    parent.AddChild(&child, kLinkMove | kLinkRefresh);
    child.AddChild(&grandchild, kLinkMove);
    parent.MoveBy(1, 2);
    EXPECT_EQ(grandchild.GetX(), 21);
    EXPECT_EQ(grandchild.GetY(), 2);

    // Drops what the setup recorded, so the indices below count refreshes only.
    m_pRenderer->m_updates.clear();
    parent.Refresh();
    ASSERT_EQ(m_pRenderer->m_updates.size(), 2u) << "the grandchild's link has no refresh flag";
    EXPECT_EQ(m_pRenderer->m_updates[0].dwHandle, parent.GetHandle());
    EXPECT_TRUE(m_pRenderer->m_updates[0].bGeometry) << "moved: the whole geometry goes";
    EXPECT_EQ(m_pRenderer->m_updates[1].dwHandle, child.GetHandle());
    // Nothing has changed since the last refresh, so this one starts at index 2 and sends no
    // geometry.
    parent.Refresh();
    EXPECT_FALSE(m_pRenderer->m_updates[2].bGeometry) << "unchanged: shown flag and opacity only";
}

TEST_F(EntityPropagationTest, GuardFollowsOnlyWhileTheLayerMapsTheStoredHandle)
{
    GameEntity &parent = MakeEntity(0, 0);
    GameEntity &child = MakeEntity(50, 50);
    ASSERT_EQ(parent.AddChild(&child, kLinkMove | kLinkGuard), 1u);
    parent.MoveBy(1, 1);
    EXPECT_EQ(child.GetX(), 51);

    // The link still holds the handle from the time of AddChild. The layer no longer maps it to
    // the child, so the next move is not followed and x stays at 51.
    child.Attach(m_pRenderer, 1);  // a new handle; the stored one is gone
    parent.MoveBy(1, 1);
    EXPECT_EQ(child.GetX(), 51);

    // The guard is asked of the parent's layer: a child on another layer
    // cannot be linked with it.
    GameEntity &elsewhere = MakeEntity(0, 0, 3);
    // Handles count per layer, so this child's handle from layer 3 does not lead to it in the
    // parent's layer 1. Without the guard flag the same link is accepted as the second one.
    EXPECT_EQ(parent.AddChild(&elsewhere, kLinkGuard), 0u);
    EXPECT_EQ(parent.AddChild(&elsewhere, kLinkMove), 2u);
}

// Hiding the parent marks only the link of a child that was shown at that moment. Showing it again
// brings back the marked children and clears the mark, so a child hidden on its own account stays
// hidden.
TEST_F(EntityPropagationTest, RememberedHideBringsBackOnlyTheChildrenItHid)
{
    GameEntity &parent = MakeEntity();
    GameEntity &shown = MakeEntity();
    GameEntity &hidden = MakeEntity();
    hidden.Hide();
    parent.AddChild(&shown, kLinkHideRemembered);
    parent.AddChild(&hidden, kLinkHideRemembered);

    parent.Hide();
    EXPECT_EQ(shown.IsShown(), 0u);
    EXPECT_NE(parent.GetChildLinks()[0].dwFlags & kLinkHiddenByParent, 0u);
    EXPECT_EQ(parent.GetChildLinks()[1].dwFlags & kLinkHiddenByParent, 0u);

    parent.Show();
    EXPECT_EQ(shown.IsShown(), 1u);
    EXPECT_EQ(hidden.IsShown(), 0u);
    EXPECT_EQ(parent.GetChildLinks()[0].dwFlags & kLinkHiddenByParent, 0u);
}

// A link is refused if the new child is the parent itself or any ancestor of it, here tried over
// one and two levels. A cycle would send the move below round without end. A refused link also
// leaves the parent id untouched.
TEST_F(EntityPropagationTest, LinksThatWouldCloseACycleAreRefused)
{
    GameEntity &a = MakeEntity();
    GameEntity &b = MakeEntity();
    GameEntity &c = MakeEntity();
    EXPECT_EQ(a.AddChild(&a, kLinkMove), 0u);
    ASSERT_EQ(Core().AddChild(a.GetId(), b.GetId(), kLinkMove), 1u);
    ASSERT_EQ(Core().AddChild(b.GetId(), c.GetId(), kLinkMove), 1u);
    EXPECT_EQ(Core().AddChild(b.GetId(), a.GetId(), kLinkMove), 0u);
    EXPECT_EQ(Core().AddChild(c.GetId(), a.GetId(), kLinkMove), 0u);
    EXPECT_EQ(a.GetParentId(), 0u);
    a.MoveBy(3, 0);  // ends
    EXPECT_EQ(c.GetX(), 103);
}

TEST_F(EntityPropagationTest, ChildrenMoveBetweenParentsAndMissingEndsAreLogged)
{
    GameEntity &first = MakeEntity();
    GameEntity &second = MakeEntity();
    GameEntity &child = MakeEntity();
    first.AddChild(&child, kLinkMove);
    // The child is taken from its first parent before it counts here, so an entity has at most one
    // parent.
    EXPECT_EQ(second.AddChild(&child, kLinkMove), 1u);
    EXPECT_EQ(first.GetChildCount(), 0u);
    EXPECT_EQ(child.GetParentId(), second.GetId());
    EXPECT_EQ(second.GetChild(0), &child);
    EXPECT_EQ(second.GetChild(1), nullptr);

    second.RemoveChild(child.GetId());
    EXPECT_EQ(child.GetParentId(), 0u);
    second.RemoveChild(12345);  // unknown: nothing

    EXPECT_EQ(Core().AddChild(999, child.GetId(), 0), 0u);
    EXPECT_EQ(Core().AddChild(first.GetId(), 999, 0), 0u);
    Core().RemoveChild(999, child.GetId());
    std::string log = ReadLog();
    // The three lines report, in order, adding to a missing parent, adding a missing child, and
    // removing from a missing parent.
    EXPECT_NE(log.find(LogLine(u8"添加子实体错误，父体不存在")), std::string::npos);
    EXPECT_NE(log.find(LogLine(u8"添加子实体错误，子体不存在")), std::string::npos);
    EXPECT_NE(log.find(LogLine(u8"去除子实体错误，父体不存在")), std::string::npos);
}

TEST_F(EntityPropagationTest, AttachNeedsTheKindsRecordAndInteractivityFollowsTheEntry)
{
    GameEntity *pImage = Core().CreateEntity(kEntityImage, "", 0, 0, 4, 4, 0.0, 1, 0, 1.0);
    // No image has been set, so the entity has no type record yet. SetImage creates one even with
    // resource 0, and attaching then works.
    EXPECT_EQ(pImage->Attach(m_pRenderer, 1), 0u);
    EXPECT_FALSE(pImage->IsAttached());
    pImage->SetImage(0, 0, 0, 4, 4, kNoBackColor);
    EXPECT_NE(pImage->Attach(m_pRenderer, 1), 0u);
    EXPECT_EQ(MakeEntity().Attach(m_pRenderer, 7), 0u) << "no such layer";

    GameEntity &entity = MakeEntity();
    entity.SetInteractive(1);
    EXPECT_TRUE(m_pRenderer->IsInteractive(1, entity.GetHandle()));
    // Saved because attaching again replaces the handle; the interactive flag has to move to the
    // new entry as well.
    uint32_t dwOld = entity.GetHandle();
    entity.Attach(m_pRenderer, 2);
    EXPECT_EQ(m_pRenderer->GetEntityId(1, dwOld), 0u) << "re-attaching leaves no entry behind";
    EXPECT_TRUE(m_pRenderer->IsInteractive(2, entity.GetHandle()));
    EXPECT_EQ(entity.ScreenToLayer(5, 5), (EnginePoint {105, 55}));
    entity.Detach();
    EXPECT_EQ(entity.GetLayer(), -1);
}

}  // namespace
}  // namespace engine::testing
