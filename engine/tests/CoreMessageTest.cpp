/*
 * Follows messages from sender to receiver and checks who frees the memory they carry. A message
 * goes straight to the owner of its target control or waits in the queue for a drain, which hands
 * it to an owner, to the system commands or to the game's handler. A param may be a tracked memory
 * block, and the receiver's answer decides whether it is freed. Button looks, deferred deletions
 * and the music poll are then tested on the same path.
 */
#include "engine/tests/CoreTestSupport.h"
#include "engine/sound/SoundPlayer.h"
#include "platform/testing/SoundFakes.h"

#include <algorithm>

namespace engine::testing {
namespace {

// Gives each test an owner holding one control, so that there is a target to send to, and helpers
// to make tracked blocks and ask whether they still exist.
class CoreMessageTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        m_pOwner = MakeOwner();
        m_pOwner->TakeControl(Core().NewControl());
        // Messages name a control, not its owner, so the id can be read only after the owner has
        // taken one.
        m_dwTarget = m_pOwner->GetControlId();
    }
    uintptr_t NewBlock() { return reinterpret_cast<uintptr_t>(m_resources.NewMemRes(16)); }
    // The resource manager answers size 0 for a block it does not track, which is how a freed
    // block shows.
    bool IsLive(uintptr_t block) { return m_resources.GetMemResSize(reinterpret_cast<void *>(block)) != 0; }
    // A shown button entity with a control whose look events are bound.
    GameControl *MakeButton()
    {
        GameEntity &entity = MakeEntity(50, 50);
        GameControl *pControl = Core().NewControlForEntity(entity.GetId(), 0);
        // One base serves all four events because SetEventCommand adds the event's code, so the
        // left press becomes 35 + 4 = 39.
        for (uint32_t dwCode : {kEventLeave, kEventLeftDown, kEventLeftUp, kEventClick})
            pControl->SetEventCommand(dwCode, kCommandLookBase, 0, 0);
        return pControl;
    }
    void Drain() { Core().DispatchMessages(); }

    RecordingOwner *m_pOwner = nullptr;
    uint32_t m_dwTarget = 0;
};

// With a target, mode 1 queues and the other modes tried deliver at once. Without a target there
// is no owner to call, so the message is queued in each mode tried.
TEST_F(CoreMessageTest, SendAndPostQueueOrDeliverByTargetAndMode)
{
    struct Case {
        const char *name;
        bool bSend;  // SendMessage, else PostEngineMessage
        bool bTargeted;
        uint32_t nMode;
        uint32_t dwResult;
        bool bQueued;
        bool bDelivered;
    } cases[] = {
        {"send to a control, mode 0", true, true, 0, 1, false, true},
        {"send to a control, mode 1", true, true, 1, 1, true, false},
        {"send without target", true, false, 0, 1, true, false},
        {"send without target, mode 2", true, false, 2, 1, true, false},
        {"post to a control, mode 0", false, true, 0, 1, false, true},
        {"post to a control, mode 1", false, true, 1, 1, true, false},
        {"post to a control, mode 2", false, true, 2, 1, false, true},
        {"post without target", false, false, 0, 1, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one owner, so its record is emptied here, and the pop further down
        // empties the queue for the next row.
        m_pOwner->m_messages.clear();
        uint32_t dwTarget = c.bTargeted ? m_dwTarget : 0;
        uint32_t dwResult = 0;
        if (c.bSend) {
            dwResult = Core().SendMessage(dwTarget, 600, 3, c.nMode);
        } else {
            EngineMessage message {600, 3, dwTarget};
            dwResult = Core().PostEngineMessage(message, c.nMode);
        }
        EXPECT_EQ(dwResult, c.dwResult);
        EXPECT_EQ(Core().CountMessages(), c.bQueued ? 1u : 0u);
        EXPECT_EQ(m_pOwner->m_messages.size(), c.bDelivered ? 1u : 0u);
        if (c.bDelivered) {
            EXPECT_EQ(m_pOwner->m_messages[0].dwTarget, 0u) << "the owner gets {command, param, 0}";
        }
        EngineMessage popped = Core().PopMessage();
        if (c.bQueued) {
            EXPECT_EQ(popped.dwCommand, 600u);
            EXPECT_EQ(popped.dwTarget, dwTarget);
        }
    }
    // An empty queue answers a message of zeros. Command 0 therefore means "nothing there", and a
    // real message with command 0 could not be told from it, which is why the posts below are
    // refused.
    EngineMessage none = Core().PopMessage();
    EXPECT_EQ(none.dwCommand, 0u);
    EXPECT_EQ(none.param, 0u);
    EXPECT_EQ(none.dwTarget, 0u);

    EngineMessage zero {0, 5, 0};
    EXPECT_EQ(Core().PostMessage(0, 5), 0u);
    EXPECT_EQ(Core().SendMessage(0, 0, 5, 1), 0u);
    EXPECT_EQ(Core().PostEngineMessage(zero, 1), 0u);
    EXPECT_EQ(Core().SendMessage(777, 600, 5, 0), 0u) << "unknown target control";
    // The target is looked up at sending even when the message would only be queued.
    EXPECT_EQ(Core().SendMessage(777, 600, 5, 1), 0u);
    EXPECT_EQ(Core().CountMessages(), 0u) << "command 0 and unknown targets are never queued";
}

TEST_F(CoreMessageTest, TheReceiverDecidesWhetherATrackedParamIsFreed)
{
    uintptr_t kept = NewBlock();
    m_pOwner->m_dwResult = 0;
    Core().SendMessage(m_dwTarget, 600, kept, 0);
    EXPECT_TRUE(IsLive(kept)) << "a handler that answers 0 keeps the param";

    m_pOwner->m_dwResult = 1;
    // The same block can be sent again because the answer 0 left it alive; the answer 1 now has it
    // freed.
    Core().SendMessage(m_dwTarget, 600, kept, 0);
    EXPECT_FALSE(IsLive(kept));
    // A plain value is never taken for a block.
    Core().SendMessage(m_dwTarget, 600, 12345, 0);

    // A binding's own param stays the binder's.
    uintptr_t binders = NewBlock();
    // One binding goes to the owner and one to the game, and both receivers answer 1. The block
    // still survives, so it is the way of posting that protects it, not the answer.
    EXPECT_EQ(Core().PostBinding(EventBinding {600, binders, m_dwTarget}, 0), 1u);
    EXPECT_EQ(Core().PostBinding(EventBinding {700, binders, 0}, 0), 1u);
    Drain();
    EXPECT_TRUE(IsLive(binders));
    ASSERT_EQ(m_handler.m_game.size(), 1u);
    EXPECT_EQ(m_handler.m_game[0].param, binders);

    uintptr_t toGame = NewBlock();
    Core().PostMessage(800, toGame);
    Drain();
    EXPECT_FALSE(IsLive(toGame)) << "the game's default answer 1 frees it";

    // A message whose target went away is dropped with its param.
    uintptr_t orphan = NewBlock();
    GameControl *pGone = Core().NewControl();
    // Queued while the target still exists, since an unknown one would be refused at once. The
    // control is deleted before the drain, which then finds no receiver, and the block is still
    // tracked afterwards.
    Core().SendMessage(pGone->GetId(), 600, orphan, 1);
    Core().DeleteControl(pGone->GetId());
    Drain();
    EXPECT_TRUE(IsLive(orphan));
}

// Records what it receives and posts one more message the first time.
class ChainingHandler : public RecordingHandler {
public:
    explicit ChainingHandler(GameCore &core) : m_core(core) {}
    uint32_t OnMessage(const EngineMessage &message) override
    {
        // Only 1000 posts a follow-up; 1001 does not, so the drain comes to an end.
        if (message.dwCommand == 1000)
            m_core.PostMessage(1001, 0);
        return RecordingHandler::OnMessage(message);
    }
    GameCore &m_core;
};

TEST_F(CoreMessageTest, DrainRoutesByTargetAndTakesMessagesPostedMeanwhile)
{
    ChainingHandler handler(Core());
    Core().SetMessageHandler(&handler);
    Core().PostMessage(1000, 0);
    Core().SendMessage(m_dwTarget, 2000, 0, 1);
    Core().PostMessage(90, 0);   // a system command nobody answers
    Core().PostMessage(97, 0);   // just above the system range
    Core().PostMessage(30, 0);   // just below it
    Core().PostMessage(88, 0);   // a host command
    Drain();

    std::vector<uint32_t> game;
    for (const EngineMessage &m : handler.m_game)
        game.push_back(m.dwCommand);
    // 1001 was posted while 1000 was being handled, behind the five messages still waiting, and
    // the same drain took it. The commands missing here went to the owner, the log and the host.
    EXPECT_EQ(game, (std::vector<uint32_t> {1000, 97, 30, 1001}));
    ASSERT_EQ(m_pOwner->m_messages.size(), 1u);
    EXPECT_EQ(m_pOwner->m_messages[0].dwCommand, 2000u);
    ASSERT_EQ(handler.m_host.size(), 1u);
    EXPECT_EQ(handler.m_host[0].dwCommand, 88u);
    EXPECT_EQ(handler.m_log, (std::vector<std::string> {LogLine(u8"警告：一个未响应的系统回调命令:90")}));
    EXPECT_EQ(Core().CountMessages(), 0u);
    // The chaining handler is local to this test, so the core gets the fixture's handler back
    // before it goes away.
    Core().SetMessageHandler(&m_handler);
}

TEST_F(CoreMessageTest, SystemCommandResults)
{
    struct Case {
        uint32_t dwCommand;
        uint32_t dwResult;
        bool bWarned;
    } cases[] = {
        {31, 1, true}, {34, 1, true}, {35, 1, false},  // look command without a state: nothing to do
        {66, 0, false}, {68, 0, false}, {69, 1, true}, {80, 1, true}, {81, 0, false},
        {87, 0, false}, {89, 1, true}, {90, 1, true}, {96, 1, true}, {67, 1, false}, {92, 1, false},
    };
    // The answer 1 alone does not mean that nobody responded: 35, 67 and 92 give it without a
    // warning. The log is therefore checked apart from the result.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dwCommand);
        m_handler.m_log.clear();
        m_handler.m_host.clear();
        EXPECT_EQ(Core().OnSystemCommand(EngineMessage {c.dwCommand, 0, 0}), c.dwResult);
        EXPECT_EQ(m_handler.m_log.size(), c.bWarned ? 1u : 0u);
    }
    uintptr_t param = NewBlock();
    // Command 96 answers 1 in the table above, and through the queue that answer has the block
    // freed.
    Core().PostMessage(96, param);
    Drain();
    EXPECT_FALSE(IsLive(param)) << "an unanswered command frees its param";

    // Without a handler the host commands are unanswered too, silently.
    Core().SetMessageHandler(nullptr);
    EXPECT_EQ(Core().OnSystemCommand(EngineMessage {kCommandPopupText, 0, 0}), 1u);
    Core().SetMessageHandler(&m_handler);
}

TEST_F(CoreMessageTest, ButtonLookActsOnTheHoveredControlOfTheStateCopy)
{
    GameControl *pButton = MakeButton();
    GameEntity *pEntity = pButton->GetEntity();
    GameEntity &label = MakeEntity(60, 50);
    // The links carry movement and alpha, so the label has to follow each look of the button.
    pEntity->AddChild(&label, kLinkMove | kLinkAlpha);
    pButton->SetEvent(kEventButtonAction, 210001, 0, 0);

    struct Step {
        uint32_t dwEvent;
        double dAlpha;
        int32_t x;
    } steps[] = {
        {kEventLeftDown, 0.3, 50},
        {kEventLeftUp, 1.0, 50},
        {kEventLeave, 0.8, 50},
        {kEventEnter, 1.0, 50},
        {kEventLeftDrag, 1.0, 57},
        {kEventRightDown, 1.0, 57},  // unused look: nothing
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.dwEvent);
        // Each look uses up its state copy, so every step needs a new one. All of them carry the
        // offset 7, -2, but only the drag applies it: the button goes from 50, 50 to 57, 48 and
        // the label's x from 60 to 67.
        uintptr_t state = StateWithHover(pButton->GetId(), 7, -2);
        // The look has released the copy itself, so it answers 0 and its caller must not free the
        // block again. This holds for the unused look too.
        EXPECT_EQ(Core().OnSystemCommand(EngineMessage {kCommandLookBase + step.dwEvent, state, 0}), 0u);
        EXPECT_DOUBLE_EQ(pEntity->GetAlpha(), step.dAlpha);
        EXPECT_DOUBLE_EQ(label.GetAlpha(), step.dAlpha);
        EXPECT_EQ(pEntity->GetX(), step.x);
        EXPECT_FALSE(IsLive(state)) << "the look releases its state copy";
    }
    EXPECT_EQ(label.GetX(), 67);
    EXPECT_EQ(pEntity->GetY(), 48);

    // The click posts the action bound under event 25.
    Core().OnSystemCommand(EngineMessage {kCommandLookBase + kEventClick, StateWithHover(pButton->GetId()), 0});
    // The queue is popped, not drained, to see the action before anyone handles it: the click look
    // posts the command and does not carry it out.
    EngineMessage action = Core().PopMessage();
    EXPECT_EQ(action.dwCommand, 210001u);
    EXPECT_EQ(action.dwTarget, 0u);

    // No state, a plain value, a hovered control that is gone: nothing.
    for (uintptr_t param : {uintptr_t {0}, uintptr_t {pButton->GetId()}, StateWithHover(999)}) {
        EXPECT_EQ(Core().OnSystemCommand(EngineMessage {kCommandLookBase + kEventLeftDown, param, 0}), 1u);
    }
    // A press that got through would have left 0.3 here.
    EXPECT_DOUBLE_EQ(pEntity->GetAlpha(), 1.0);
}

TEST_F(CoreMessageTest, ButtonPressedAndReleasedThroughTheQueue)
{
    GameControl *pButton = MakeButton();
    pButton->SetEvent(kEventButtonAction, 210005, 0, 0);
    // 39, 40 and 43 are the press, release and click looks, each the base 35 plus an event code.
    Core().PostMessage(39, StateWithHover(pButton->GetId()));
    Drain();
    EXPECT_DOUBLE_EQ(pButton->GetEntity()->GetAlpha(), 0.3);
    Core().PostBinding(EventBinding {40, 0, 0}, 0);  // a state-less binding leaves the look
    Core().PostMessage(40, StateWithHover(pButton->GetId()));
    Core().PostMessage(43, StateWithHover(pButton->GetId()));
    // The click posts its action during this drain, and the same drain delivers it to the game.
    Drain();
    EXPECT_DOUBLE_EQ(pButton->GetEntity()->GetAlpha(), 1.0);
    ASSERT_EQ(m_handler.m_game.size(), 1u);
    EXPECT_EQ(m_handler.m_game[0].dwCommand, 210005u);
    // Counts all tracked memory, so a copy left by any of the three looks would show.
    EXPECT_EQ(m_resources.GetMemResBytes(), 0u) << "no state copy is left behind";
}

TEST_F(CoreMessageTest, DeferredDeletionsNameTheirObjectsAndMayBeQueuedTwice)
{
    GameEntity &entity = MakeEntity();
    uint32_t dwEntity = entity.GetId();
    // Both requests wait in the queue together, so by the second one's turn the entity is already
    // gone.
    Core().QueueDeleteEntity(dwEntity);
    Core().QueueDeleteEntity(dwEntity);

    GameControl *pControl = Core().NewControlForEntity(MakeEntity().GetId(), kControlOwnsEntity);
    uint32_t dwControl = pControl->GetId();
    uint32_t dwControlEntity = pControl->GetEntityId();
    Core().QueueDeleteControl(dwControl);
    Core().QueueDeleteControl(dwControl);

    std::vector<std::string> journal;
    RecordingOwner *pObject = MakeOwner(&journal, "button");
    pObject->SetCore(&Core());
    pObject->TakeControl(Core().NewControl());
    uint32_t dwObjectControl = pObject->GetControlId();
    Core().QueueDestroyObject(*pObject);
    Core().QueueDestroyObject(*pObject);
    // This object never takes a control, so its destruction cannot depend on one.
    RecordingOwner *pLoose = MakeOwner(&journal, "loose");
    pLoose->SetCore(&Core());
    Core().QueueDestroyObject(*pLoose);

    Drain();
    EXPECT_EQ(Core().GetEntity(dwEntity), nullptr);
    EXPECT_EQ(Core().GetControl(dwControl), nullptr);
    EXPECT_EQ(Core().GetEntity(dwControlEntity), nullptr) << "flag 16 takes the entity";
    EXPECT_EQ(Core().GetControl(dwObjectControl), nullptr);
    // Each object is uninitialised before it is deleted, and only once, although the first was
    // queued twice.
    EXPECT_EQ(journal, (std::vector<std::string> {"uninit button", "delete button", "uninit loose", "delete loose"}));
    // A direct DeleteControl with an unknown id does write a log line; the queued way has to stay
    // silent.
    EXPECT_EQ(ReadLog(), "") << "the second deletions find nothing and say nothing";
}

TEST_F(CoreMessageTest, EveryDrainGivesTheMusicItsPoll)
{
    auto pMusic = std::make_unique<platform::FakeMusicDevice>();
    // The player takes over the device below, so a plain pointer is kept to read its commands.
    platform::FakeMusicDevice *pDevice = pMusic.get();
    auto &player = dynamic_cast<SoundPlayer &>(Core().GetSoundPlayer());
    player.SetMusicDevice(std::move(pMusic));
    player.SetSoundDirectory(m_dir.GetPath());
    player.OpenMusic("theme.mid");
    player.PlayMusic();
    auto countQueries = [pDevice] {
        return std::count_if(pDevice->vecCommands.begin(), pDevice->vecCommands.end(),
                             [](const std::string &command) { return command.ends_with(" mode"); });
    };
    // Drains of an empty queue do not query the device, however many there are.
    for (int i = 0; i < 100; ++i)
        Drain();
    EXPECT_EQ(countQueries(), 0);
    Core().PostMessage(800, 0);  // a pass with messages polls once, after them
    Drain();
    EXPECT_EQ(countQueries(), 1);
}

TEST_F(CoreMessageTest, StateCopiesAreOnlyReadFromTrackedBlocksOfTheirSize)
{
    InputState state;
    state.nX = 11;
    state.nY = 22;
    uintptr_t copy = Core().CopyInputState(state);
    // A param is only a number, so the core checks that it names a tracked block large enough for
    // a state before reading through it. The 16-byte block fails on size; the local state has the
    // right content but fails because it is not tracked.
    ASSERT_NE(Core().GetInputStateParam(copy), nullptr);
    EXPECT_EQ(Core().GetInputStateParam(copy)->nY, 22);
    EXPECT_EQ(m_resources.GetMemResSize(reinterpret_cast<void *>(copy)), 120u);
    EXPECT_EQ(Core().GetInputStateParam(NewBlock()), nullptr) << "too small";
    EXPECT_EQ(Core().GetInputStateParam(reinterpret_cast<uintptr_t>(&state)), nullptr) << "not tracked";
}

}  // namespace
}  // namespace engine::testing
