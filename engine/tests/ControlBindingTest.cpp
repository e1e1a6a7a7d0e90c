/*
 * Binds controls to entities and commands to events, then checks what each side shows afterwards:
 * the entity's interactivity, the control's event table, the notices its owner gets, the log lines
 * of failed or forced bindings, and whether owned data goes with a deleted control. Control and
 * entity name each other by id, so a rebind has to update the old partner as well as the new pair.
 */
#include "engine/tests/CoreTestSupport.h"

#include <functional>

namespace engine::testing {
namespace {

using ControlBindingTest = CoreTest;

TEST_F(ControlBindingTest, BindingsDecideTheEntitysInteractivity)
{
    struct Case {
        const char *name;
        bool bFirstClick;  // bind event 8 to a command first
        uint32_t dwCode;
        int32_t nCommand;
        uint32_t dwInteractive;
    } cases[] = {
        {"code 0 to 0 on an empty table", false, 0, 0, 0},
        {"code 0 to 0 while event 8 is bound", true, 0, 0, 1},
        {"clearing event 8 keeps it", true, kEventClick, 0, 1},
        {"any other code, even to 0", false, kEventLeave, 0, 1},
        {"a negative command", false, kEventEnter, -5, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh entity and control for each case, so that no earlier binding decides the result.
        GameEntity &entity = MakeEntity();
        GameControl *pControl = Core().NewControlForEntity(entity.GetId(), 0);
        if (c.bFirstClick)
            pControl->SetEvent(kEventClick, 42, 0, 0);
        if (c.dwCode == 0 && !c.bFirstClick)
            entity.SetInteractive(1);  // so that clearing shows
        // Code 0 makes the flag follow the table: 0 while nothing is bound, 1 while event 8 is.
        // The other codes here set it to 1 whatever the command, so even clearing event 8 leaves
        // the entity interactive.
        pControl->SetEvent(c.dwCode, c.nCommand, 0, 0);
        EXPECT_EQ(entity.IsInteractive(), c.dwInteractive);
        // The renderer answers for the same entity by its handle and has to agree with the
        // entity's own flag.
        EXPECT_EQ(m_pRenderer->IsInteractive(1, entity.GetHandle()), c.dwInteractive != 0);
    }
}

TEST_F(ControlBindingTest, EventTableRules)
{
    GameControl *pControl = Core().NewControl();
    // A first binding answers 0 as well, so the result alone does not tell a refusal; the missing
    // table does.
    EXPECT_EQ(pControl->SetEvent(30, 7, 0, 0), 0);
    EXPECT_FALSE(pControl->HasBindingTable()) << "a refused code allocates nothing";
    EXPECT_EQ(pControl->GetEvent(kEventClick), nullptr);

    EXPECT_EQ(pControl->SetEvent(kEventClick, 300, 9, 77), 0);
    EXPECT_EQ(pControl->SetEvent(kEventClick, 301, 9, 77), 300) << "answers the previous command";
    EXPECT_EQ(pControl->SetEventCommand(kEventLeftDown, 35, 0, 0), 0);
    ASSERT_NE(pControl->GetEvent(kEventLeftDown), nullptr);
    // SetEventCommand stores the base plus the event's code: 35 + 4 = 39.
    EXPECT_EQ(pControl->GetEvent(kEventLeftDown)->nCommand, 39);
    pControl->SetEvent(kEventLeave, -1, 0, 0);
    EXPECT_EQ(pControl->GetEvent(kEventLeave), nullptr) << "active only above 0";
    EXPECT_TRUE(pControl->IsClickable());

    RecordingOwner *pOwner = MakeOwner();
    pOwner->TakeControl(pControl);
    pOwner->m_dwResult = 5;
    // Enable passes back the owner's answer to its notice, so the 5 shows that the notice arrived.
    EXPECT_EQ(pControl->Enable(0), 5u);
    EXPECT_EQ(pControl->GetEvent(kEventClick), nullptr);
    EXPECT_FALSE(pControl->IsClickable());
    EXPECT_EQ(pControl->Enable(1), 5u);
    ASSERT_NE(pControl->GetEvent(kEventClick), nullptr) << "a disabled control keeps its table";
    EXPECT_EQ(pControl->GetEvent(kEventClick)->param, 77u);
    ASSERT_EQ(pOwner->m_messages.size(), 2u);
    EXPECT_EQ(pOwner->m_messages[0].dwCommand, kNoticeDisabled);
    EXPECT_EQ(pOwner->m_messages[1].dwCommand, kNoticeEnabled);

    GameControl *pLonely = Core().NewControl();
    EXPECT_EQ(pLonely->Notify(70, 0), 0u) << "no owner";
}

TEST_F(ControlBindingTest, BindingConflictsAndTheirLogLines)
{
    GameEntity &entity = MakeEntity();
    GameControl *pFirst = Core().NewControlForEntity(entity.GetId(), kControlOwnsEntity);
    GameControl *pSecond = Core().NewControl();
    pSecond->SetEvent(kEventClick, 10, 0, 0);

    // The flag given at creation is gone afterwards: binding the same pair again overwrites the
    // flags and does not add to them.
    EXPECT_EQ(Core().BindControl(pFirst, &entity, kControlDiesWithEntity), 1u);
    EXPECT_EQ(pFirst->GetFlags(), kControlDiesWithEntity) << "the same binding only replaces the flags";
    EXPECT_EQ(ReadLog(), "");

    // The later binding wins and still answers 1. The first control stays alive but loses its
    // entity id, and both log lines are written, the conflict before the forced release.
    EXPECT_EQ(Core().BindControl(pSecond, &entity, 0), 1u);
    std::string conflict = LogLine(u8"控件申请冲突，申请绑定实体已被其他控件绑定!");
    std::string forced = LogLine(u8"强制解除原有绑定，可能造成逻辑错误，care!");
    std::string log = ReadLog();
    ASSERT_NE(log.find(conflict), std::string::npos);
    EXPECT_LT(log.find(conflict), log.find(forced));
    EXPECT_EQ(pFirst->GetEntityId(), 0u);
    EXPECT_EQ(entity.GetControlId(), pSecond->GetId());
    EXPECT_EQ(entity.IsInteractive(), 1u) << "the new control has bindings";

    // Moving a control to another entity frees the old one.
    GameEntity &other = MakeEntity();
    Core().BindControl(pSecond, &other, 0);
    EXPECT_EQ(entity.GetControlId(), 0u);
    // The interactivity came from the control's bindings, so it leaves together with the control.
    EXPECT_EQ(entity.IsInteractive(), 0u);
}

TEST_F(ControlBindingTest, FailuresLogTheirLines)
{
    struct Case {
        const char *name;
        // The calls are stored, not made, while the table is built, so each failure writes its
        // line only when its own case runs.
        std::function<uint32_t()> call;
        std::u8string_view line;
    } cases[] = {
        {"null control", [this] { return Core().BindControl(nullptr, &MakeEntity(), 0); },
         u8"控件绑定失败，控件不存在"},
        {"null entity", [this] { return Core().BindControl(Core().NewControl(), nullptr, 0); },
         u8"控件绑定失败，指定实体不能为空"},
        {"missing entity", [this] { return Core().NewControlForEntity(999, 0) != nullptr ? 1u : 0u; },
         u8"控件申请失败，未能获取指定实体"},
        {"unbind unknown", [this] { return Core().UnbindControl(999); }, u8"控件解除失败，控件不存在"},
        {"unbind from a vanished entity",
         [this] {
             GameControl *pControl = Core().NewControl();
             // Writes the id directly, without a binding, to stage a control whose entity no
             // longer exists.
             pControl->SetEntityId(888);
             return Core().UnbindControl(pControl->GetId());
         },
         u8"控件解除失败，未能获取指定实体"},
        {"delete unknown", [this] { return Core().DeleteControl(999); }, u8"控件删除错误：目标控件不存在"},
        {"missing parent control", [this] { return Core().AddChildControl(999, Core().NewControl()->GetId()); },
         u8"控件添加错误：父控件不存在"},
        {"missing child control", [this] { return Core().AddChildControl(Core().NewControl()->GetId(), 999); },
         u8"控件添加错误：子控件不存在"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), 0u);
        EXPECT_NE(ReadLog().find(LogLine(c.line)), std::string::npos);
    }
    GameControl *pParent = Core().NewControl();
    GameControl *pChild = Core().NewControl();
    // A link that succeeds answers 999999, against 0 for the two failures above, and leaves the
    // parent's id in the child.
    EXPECT_EQ(Core().AddChildControl(pParent->GetId(), pChild->GetId()), 999999u);
    EXPECT_EQ(pChild->GetParentControl(), pParent->GetId());
    EXPECT_EQ(Core().SetFocusControl(pChild->GetId()), 0u);
    // The answer is the control that had the focus before; passing 0 takes the focus from it.
    EXPECT_EQ(Core().SetFocusControl(0), pChild->GetId());
}

TEST_F(ControlBindingTest, OwnedDataGoesWithTheControlOnlyWhenItsFlagSaysSo)
{
    for (uint32_t dwFlags : {uint32_t {kControlOwnsData}, uint32_t {0}}) {
        SCOPED_TRACE(dwFlags);
        GameControl *pControl = Core().NewControlForEntity(MakeEntity().GetId(), dwFlags);
        void *pData = m_resources.NewMemRes(12);
        pControl->SetOwnedData(pData);
        Core().DeleteControl(pControl->GetId());
        // Size 0 means the block is no longer tracked. Without the flag it has to outlive the
        // control.
        EXPECT_EQ(m_resources.GetMemResSize(pData) == 0, dwFlags == kControlOwnsData);
    }
}

}  // namespace
}  // namespace engine::testing
