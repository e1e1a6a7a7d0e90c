/*
 * Exercises the lifetime of entities, controls, owners and requests in one GameCore: how ids are
 * given out, what a deletion takes along, and what becomes of focus and pending work. Deletion
 * spreads along link flags between entities and along control flags between a control and its
 * entity. Pointers and references into the core die with their objects, so ids are saved first and
 * looked up again afterwards. Owners write to a journal, which shows that Uninit comes before the
 * delete.
 */
#include "engine/tests/CoreTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace engine::testing {
namespace {

using CoreObjectTest = CoreTest;

// Entities, controls, events and requests each count their ids from 1. The refused type 2 uses up
// no id, so the first entity gets 1, the seven made in the loop get 2 to 8, and the next one gets
// 9 although 1 is free again.
TEST_F(CoreObjectTest, IdsStartAtOneAndAnUnknownTypeTakesNone)
{
    EXPECT_EQ(Core().CreateEntity(2, "", 0, 0, 1, 1, 0.0, 1, 0, 1.0), nullptr);
    GameEntity *pFirst = Core().CreateEntity(kEntityPlain, "ignored", 3, 4, 5, 6, 12.5, 7, 1, 0.25);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetId(), 1u);
    EXPECT_EQ(pFirst->GetGeometry().nRadius, GetBoundingRadius(5, 6));
    EXPECT_EQ(pFirst->GetAngle(), 12.5);
    EXPECT_EQ(Core().NewControl()->GetId(), 1u);
    EXPECT_EQ(Core().NewEventId(), 1u);
    EXPECT_EQ(Core().NewApplyId(), 1u);
    for (uint32_t dwType : {kEntityImage, kEntityFrames, kEntityPointList, kEntityReleaseList, kEntityReference,
                            kEntityPlane, kEntityParticles})
        EXPECT_NE(Core().CreateEntity(dwType, "", 0, 0, 1, 1, 0.0, 1, 0, 1.0), nullptr) << dwType;

    // Deleted ids are not handed out again.
    Core().DeleteEntity(1);
    EXPECT_EQ(Core().CreateEntity(kEntityPlain, "", 0, 0, 1, 1, 0.0, 1, 0, 1.0)->GetId(), 9u);
    EXPECT_EQ(Core().GetEntity(1), nullptr);
}

// Deletion passes down links with kLinkOwned, here over two levels. The follower hangs on a move
// link alone, so it survives with its parent id back at 0 and is the one entity left of four.
TEST_F(CoreObjectTest, DeletingAParentDeletesOwnedChildrenAndDetachesTheOthers)
{
    GameEntity &parent = MakeEntity();
    GameEntity &owned = MakeEntity();
    GameEntity &ownedGrandchild = MakeEntity();
    GameEntity &follower = MakeEntity();
    uint32_t dwOwned = owned.GetId();
    uint32_t dwGrandchild = ownedGrandchild.GetId();
    parent.AddChild(&owned, kLinkOwned | kLinkMove);
    owned.AddChild(&ownedGrandchild, kLinkOwned);
    parent.AddChild(&follower, kLinkMove);
    // Read before the deletion, because parent is a dangling reference after it.
    uint32_t dwHandle = parent.GetHandle();

    Core().DeleteEntity(parent.GetId());
    EXPECT_EQ(Core().GetEntity(dwOwned), nullptr);
    EXPECT_EQ(Core().GetEntity(dwGrandchild), nullptr);
    ASSERT_EQ(Core().GetEntity(follower.GetId()), &follower);
    EXPECT_EQ(follower.GetParentId(), 0u);
    EXPECT_EQ(Core().GetEntityCount(), 1u);
    EXPECT_EQ(m_pRenderer->GetEntityId(1, dwHandle), 0u) << "detached from its layer";
    Core().DeleteEntity(12345);  // unknown: nothing
}

TEST_F(CoreObjectTest, DeletionEndsOnALinkToAnEntityThatIsNotInTheMap)
{
    GameEntity &parent = MakeEntity();
    GameEntity &kept = MakeEntity();
    // Lives on the stack, and the core has no entry for id 4242. The deletion has to pass over
    // this link and still reach kept, without trying to delete an object the core does not own.
    GameEntity stray(Core(), 4242, kEntityPlain);  // never stored in the core
    parent.AddChild(&stray, kLinkOwned);
    parent.AddChild(&kept, kLinkOwned);
    uint32_t dwParent = parent.GetId();
    uint32_t dwKept = kept.GetId();
    Core().DeleteEntity(dwParent);
    EXPECT_EQ(Core().GetEntity(dwParent), nullptr);
    EXPECT_EQ(Core().GetEntity(dwKept), nullptr) << "the links after the stale one are still followed";
}

// The two flags work in opposite directions: kControlOwnsEntity lets a deleted control take its
// entity along, and kControlDiesWithEntity lets a deleted entity take its control along. Whenever
// the control goes, its owner goes too; without the matching flag the other side is merely
// unbound.
TEST_F(CoreObjectTest, ControlAndEntityDeleteEachOtherByTheirFlags)
{
    struct Case {
        const char *name;
        uint32_t dwFlags;
        bool bDeleteControl;         // delete the control (else the entity)
        bool bEntityRemains;
        bool bControlRemains;
        std::vector<std::string> journal;
    } cases[] = {
        {"control with 16 + 128 deleted", kControlOwnsEntity | kControlDiesWithEntity, true, false, false,
         {"uninit owner", "delete owner"}},
        {"control with 16 deleted", kControlOwnsEntity, true, false, false, {"uninit owner", "delete owner"}},
        {"control without 16 deleted", 0, true, true, false, {"uninit owner", "delete owner"}},
        {"entity under a 128 control deleted", kControlDiesWithEntity, false, false, false,
         {"uninit owner", "delete owner"}},
        {"entity under a plain control deleted", 0, false, false, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        RecordingOwner *pOwner = MakeOwner(&journal, "owner");
        GameEntity &entity = MakeEntity();
        uint32_t dwEntity = entity.GetId();
        GameControl *pControl = Core().NewControlForEntity(dwEntity, c.dwFlags);
        uint32_t dwControl = pControl->GetId();
        pOwner->TakeControl(pControl);
        pControl->SetEvent(kEventClick, 500, 0, 0);
        ASSERT_EQ(entity.IsInteractive(), 1u);

        if (c.bDeleteControl)
            EXPECT_EQ(Core().DeleteControl(dwControl), 1u);
        else
            Core().DeleteEntity(dwEntity);
        EXPECT_EQ(Core().GetEntity(dwEntity) != nullptr, c.bEntityRemains);
        EXPECT_EQ(Core().GetControl(dwControl) != nullptr, c.bControlRemains);
        EXPECT_EQ(journal, c.journal);
        if (c.bEntityRemains) {
            EXPECT_EQ(Core().GetEntity(dwEntity)->GetControlId(), 0u);
            EXPECT_EQ(Core().GetEntity(dwEntity)->IsInteractive(), 0u);
        }
        if (c.bControlRemains) {
            EXPECT_EQ(Core().GetControl(dwControl)->GetEntityId(), 0u) << "only unbound";
        }
        // Must run before journal leaves scope. In the last case the control and its owner are
        // still alive here, and the owner's destructor writes to that vector.
        Core().ClearSystem();
    }
}

// UnregisterObject deletes an object the core holds and returns false for one it does not. Destroy
// on an owner with a control removes both the control and the owner.
TEST_F(CoreObjectTest, UnregisterDeletesOnlyRegisteredObjectsAndOnlyOnce)
{
    std::vector<std::string> journal;
    RecordingOwner *pOwner = MakeOwner(&journal, "a");
    EXPECT_EQ(pOwner->GetObjectId(), 1u);
    EXPECT_EQ(Core().CountCoreObjects(), 1u);
    EXPECT_TRUE(Core().UnregisterObject(pOwner));
    EXPECT_EQ(journal, (std::vector<std::string> {"uninit a", "delete a"}));
    EXPECT_FALSE(Core().UnregisterObject(pOwner)) << "a second delete of the same object does nothing";

    // Sits on the stack, so the core must not delete it. Its destructor adds its own journal entry
    // at the end of the test, after the checks, and journal is declared earlier so that it still
    // exists then.
    RecordingOwner unregistered(&journal, "b");
    EXPECT_FALSE(Core().UnregisterObject(&unregistered));
    unregistered.SetCore(&Core());
    unregistered.Destroy();  // no control: unregister, which leaves it alone
    EXPECT_EQ(journal.size(), 2u);

    RecordingOwner *pWithControl = MakeOwner(&journal, "c");
    pWithControl->SetCore(&Core());
    pWithControl->TakeControl(Core().NewControl());
    uint32_t dwControl = pWithControl->GetControlId();
    pWithControl->Destroy();
    EXPECT_EQ(Core().GetControl(dwControl), nullptr);
    EXPECT_EQ(journal.back(), "delete c");
}

// The records get ids 1 to 3. The entity's request of priority 7 is cancelled, its request of
// priority 8 is not, and the other entity's request stays even at priority 2. A cancelled record
// remains in the list with dwId 0.
TEST_F(CoreObjectTest, DeleteEntityCancelsItsRequestsUpToPriorityEightKeepingMessages)
{
    GameEntity &entity = MakeEntity();
    GameEntity &other = MakeEntity();
    auto addRequest = [this](uint32_t dwEntity, uint32_t dwPriority) {
        ApplyRecord record;
        record.dwId = Core().NewApplyId();
        record.dwEntityId = dwEntity;
        record.dwPriority = dwPriority;
        record.params.dwMessageCommand = 700 + dwPriority;
        Core().GetActiveRequests().push_back(record);
    };
    addRequest(entity.GetId(), 7);
    addRequest(entity.GetId(), 8);
    addRequest(other.GetId(), 2);
    Core().DeleteEntity(entity.GetId());
    auto it = Core().GetActiveRequests().begin();
    EXPECT_EQ(it->dwId, 0u) << "cancelled";
    EXPECT_EQ(it->params.dwMessageCommand, 707u) << "mode 0 keeps the completion message";
    ++it;
    EXPECT_EQ(it->dwId, 2u) << "priority 8 runs on";
    ++it;
    EXPECT_EQ(it->dwId, 3u);

    // Modes 1 and 2 drop the message; mode 1 also frees its param.
    void *pParam = m_resources.NewMemRes(8);
    // Reuses the cancelled record under id 9. It still carries command 707, so the next cancel has
    // a message to drop and a param block to free.
    Core().GetActiveRequests().front().dwId = 9;
    Core().GetActiveRequests().front().params.messageParam = reinterpret_cast<uintptr_t>(pParam);
    EXPECT_EQ(Core().CancelApply(9, 7, kCancelFreeMessage), 1u);
    EXPECT_EQ(Core().GetActiveRequests().front().params.dwMessageCommand, 0u);
    EXPECT_EQ(m_resources.GetMemResSize(pParam), 0u);
    EXPECT_EQ(Core().CancelAppliesByKey(0, 1, kCancelDropMessage), 0u) << "priority above the highest";
    // Cancelled records are still counted.
    EXPECT_EQ(Core().CountRequests(), 3u);
}

// Activating a layer 4 control notifies both the control that loses the top place and the one that
// gains it, directly through their owners. With no previous top control, the deactivation notice
// is queued with target 0 instead. A control on layer 1 is refused with 0 and hears nothing.
TEST_F(CoreObjectTest, LayerFourFocusPassesBetweenControls)
{
    auto makeWindow = [this](int32_t nLayer) {
        RecordingOwner *pOwner = MakeOwner();
        GameEntity &entity = MakeEntity(100, 100, nLayer);
        pOwner->TakeControl(Core().NewControlForEntity(entity.GetId(), 0));
        return pOwner;
    };
    RecordingOwner *pFirst = makeWindow(4);
    RecordingOwner *pSecond = makeWindow(4);
    RecordingOwner *pWorld = makeWindow(1);

    EXPECT_EQ(Core().ActivateControl(pWorld->GetControlId()), 0u);
    EXPECT_TRUE(pWorld->m_messages.empty());

    EXPECT_EQ(Core().ActivateControl(pFirst->GetControlId()), 1u);
    EngineMessage queued = Core().PopMessage();
    EXPECT_EQ(queued.dwCommand, kNoticeDeactivated) << "no top control: 16 goes to the game";
    EXPECT_EQ(queued.dwTarget, 0u);
    ASSERT_EQ(pFirst->m_messages.size(), 1u);
    EXPECT_EQ(pFirst->m_messages[0].dwCommand, kNoticeActivated);
    EXPECT_EQ(Core().GetTopControl(), pFirst->GetControlId());

    Core().ActivateControl(pSecond->GetControlId());
    EXPECT_EQ(pFirst->m_messages.back().dwCommand, kNoticeDeactivated);
    EXPECT_EQ(pSecond->m_messages.back().dwCommand, kNoticeActivated);
    EXPECT_EQ(Core().GetTopControl(), pSecond->GetControlId());

    Core().DeactivateControl(pSecond->GetControlId());
    EXPECT_EQ(pSecond->m_messages.back().dwCommand, kNoticeDeactivated);
    EXPECT_EQ(pFirst->m_messages.back().dwCommand, kNoticeActivated);
    EXPECT_EQ(Core().GetTopControl(), pFirst->GetControlId());

    // Deleting the focused entity releases its focus.
    Core().DeleteEntity(Core().GetControl(pFirst->GetControlId())->GetEntityId());
    // The second window still exists, but it does not take over the focus and no notice is queued.
    EXPECT_EQ(Core().GetTopControl(), 0u);
    EXPECT_EQ(Core().CountMessages(), 0u);
}

// Owners are deleted together with their controls, so the third owner, which has none, stays
// registered and the object count ends at 1. The pending request posts no message for command 900,
// yet its owned block is freed.
TEST_F(CoreObjectTest, ClearSystemEmptiesEverythingButObjectsWithoutControls)
{
    std::vector<std::string> journal;
    RecordingOwner *pFirst = MakeOwner(&journal, "first");
    pFirst->TakeControl(Core().NewControlForEntity(MakeEntity().GetId(), kControlOwnsEntity));
    RecordingOwner *pSecond = MakeOwner(&journal, "second");
    pSecond->TakeControl(Core().NewControl());
    // Gets no journal because it survives until the core is destroyed in TearDown, when the local
    // vector is already gone.
    MakeOwner();  // owns no control
    MakeEntity();
    ApplyRecord record;
    record.dwId = Core().NewApplyId();
    record.params.dwMessageCommand = 900;
    record.params.pOwnedBlock = m_resources.NewMemRes(4);
    record.params.bFreeOwnedBlock = 1;
    void *pBlock = record.params.pOwnedBlock;
    Core().GetPendingRequests().push_back(record);

    Core().ClearSystem();
    EXPECT_EQ(journal, (std::vector<std::string> {"uninit first", "delete first", "uninit second", "delete second"}));
    EXPECT_EQ(Core().GetEntityCount(), 0u);
    EXPECT_EQ(Core().GetControlCount(), 0u);
    EXPECT_EQ(Core().CountCoreObjects(), 1u);
    EXPECT_FALSE(Core().HasWork());
    EXPECT_EQ(Core().CountMessages(), 0u) << "requests finish without their messages";
    EXPECT_EQ(m_resources.GetMemResSize(pBlock), 0u);
    EXPECT_TRUE(m_pRenderer->m_entries[1].empty());
}

// The core looks for the file in the working directory. The fixture's own core was built before
// the file was written, so only the second core can have removed it. The working directory is
// process-wide and has to be restored for later tests.
TEST_F(CoreObjectTest, ConstructionRemovesTheStaleLogIni)
{
    platform::testing::TempDir dir;
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.GetPath());
    dir.Write("GameLog.ini", "x");
    { GameCore core(nullptr, m_resources); }
    EXPECT_FALSE(std::filesystem::exists(dir.GetPath() + "GameLog.ini"));
    std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace engine::testing
