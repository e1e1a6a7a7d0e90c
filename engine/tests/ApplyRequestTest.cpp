/*
 * Follows whole requests through the facade and the core's tick, from the builder call to the
 * completion message. A builder puts its request in a pending list; the next tick makes it active,
 * and later ticks run its callback when its step is due. Tests therefore tick once before they
 * look a request up or expect it to run. Commands such as cancel, pause and group control can
 * travel as records in the same queue, and so keep their order among the requests. The cases then
 * cover chains, groups, batches, and who frees a message's block.
 */
#include "engine/core/ImageEntity.h"
#include "engine/tests/AnimationTestSupport.h"

namespace engine::testing {
namespace {

class ApplyRequestTest : public AnimationTest {
protected:
    // The clock is set and read at 1000 before a request is built, so the times in the tests count
    // from there. The frame interval of 30 is what builders use when they are given a step of 0.
    void SetUp() override
    {
        AnimationTest::SetUp();
        Game().SetFrameInterval(30);
        At(1000);
    }
    // The commands the game received since the last call.
    std::vector<uint32_t> Posted()
    {
        // Messages are queued when a request completes and reach the game's command list by this
        // dispatch. It also runs their handlers, which may free a block the message carries, so
        // block sizes have to be read before Posted where that matters.
        Game().DispatchMessages();
        return Game().TakeCommands();
    }
    void AddCommand(uint32_t dwType, uint32_t dwGroup = 0, uint32_t dwChainKey = 0)
    {
        // A command is an ApplyRecord whose dwFlags holds the command instead of request flags.
        ApplyRecord record;
        record.dwFlags = dwType;
        record.dwGroup = dwGroup;
        record.dwChainKey = dwChainKey;
        Core().AddCommandRecord(record);
    }
    // The request must be active already: a pending or finished one is not found, and the null
    // pointer would be dereferenced.
    uint32_t GroupOf(uint32_t dwRequest) { return FindRequest(dwRequest)->dwGroup; }
    // Command 256: by request id when it is nonzero, else by chain key.
    static ApplyRecord CancelRecord(uint32_t dwRequestId, uint32_t dwChainKey, uint32_t dwPriority, uint32_t nMode)
    {
        ApplyRecord record;
        record.dwFlags = kCommandCancel;
        // The cancel command reuses request fields: dwSuccessor names the request to cancel and
        // bPaused carries the cancel mode.
        record.dwSuccessor = dwRequestId;
        record.dwChainKey = dwChainKey;
        record.dwPriority = dwPriority;
        record.bPaused = nMode;
        return record;
    }
    // A wait far longer than any test, with its completion message.
    uint32_t AddLongWait(uint32_t dwEntityId, uint32_t dwPriority, uint32_t dwCommand = 0, uintptr_t param = 0)
    {
        ApplyParams p = InitApplyParams(30, dwCommand, param, 0);
        p.dwDuration = 100000;
        return Game().AddApply(dwEntityId, p, WaitCallback, 0, 0, 0, dwPriority);
    }

    using Commands = std::vector<uint32_t>;
};

// Counts its runs; finished at the run given.
uint32_t g_nCountedRuns = 0;
// Both counters are globals and keep their values from test to test, so a test sets them before it
// uses the callback. The value 1000 stands for a run that is not reached.
uint32_t g_nFinishOnRun = 0;
uint32_t CountingCallback(GameEntity *, ApplyParams *, GameCore *, uint32_t)
{
    return ++g_nCountedRuns == g_nFinishOnRun ? 1 : 0;
}

TEST_F(ApplyRequestTest, ASecondRequestOfAChainStartsOneStepAfterTheFirstCompletes)
{
    uint32_t dwKey = Game().NewEventId();
    uint32_t dwFirst = Game().PostMessageAfter(50, Message(501), dwKey);
    uint32_t dwSecond = Game().PostMessageAfter(50, Message(502), dwKey);
    ASSERT_NE(dwFirst, 0u);
    ASSERT_NE(dwSecond, 0u);
    EXPECT_EQ(Game().IsEventPending(dwKey), 0u) << "pending until the next tick";

    EXPECT_EQ(TickAt(1000), 1u);
    EXPECT_EQ(Game().IsEventPending(dwKey), 1u);
    // Activation links the two requests of the key: the first names the second as its successor,
    // and the second is held paused. Its 50 ms start when the first completes at 1050, so it posts
    // at 1100 and not together with the first.
    EXPECT_EQ(FindRequest(dwFirst)->dwSuccessor, dwSecond);
    EXPECT_NE(FindRequest(dwFirst)->dwFlags & kApplySequenceHead, 0u);
    EXPECT_EQ(FindRequest(dwSecond)->bPaused, 1u);
    TickAt(1049);
    EXPECT_EQ(Posted(), Commands {});
    TickAt(1050);
    EXPECT_EQ(Posted(), Commands {501});
    EXPECT_NE(FindRequest(dwSecond)->dwFlags & kApplySequenceHead, 0u) << "the head bit travels on";
    TickAt(1099);
    EXPECT_EQ(Posted(), Commands {});
    // The tick in which the last request ends still reports work; the next one returns 0.
    EXPECT_EQ(TickAt(1100), 1u);
    EXPECT_EQ(Posted(), Commands {502});
    EXPECT_EQ(Game().IsEventPending(dwKey), 0u);
    EXPECT_EQ(TickAt(1200), 0u);
    EXPECT_FALSE(Core().HasWork());
}

// A refused builder call returns 0 and queues nothing. A chain key counts as valid up to the last
// one issued, so dwLastKey is accepted and dwLastKey + 1 is not.
TEST_F(ApplyRequestTest, BuildersRefuseWhatTheyCannotRun)
{
    GameEntity &entity = MakeEntity();
    GameEntity *pLoose = Core().CreateEntity(kEntityPlain, "", 0, 0, 5, 5, 0.0, 1, 1, 1.0);
    uint32_t dwLastKey = Game().NewEventId();

    EXPECT_EQ(Game().AddApplyAfter(0, nullptr, WaitCallback, dwLastKey, 0, 0, 2), 0u);
    ApplyParams p = InitApplyParams(10, 0, 0, 0);
    EXPECT_EQ(Game().AddApplyAfter(0, &p, WaitCallback, dwLastKey + 1, 0, 0, 2), 0u) << "never issued";
    EXPECT_NE(Game().AddApplyAfter(0, &p, WaitCallback, dwLastKey, 0, 0, 2), 0u);
    EXPECT_EQ(Game().FadeEntityTo(nullptr, 0.1, 1.0, 0, 0, 0, 0, 0, 0), 0u);
    EXPECT_EQ(Game().FadeEntityTo(pLoose, 0.1, 1.0, 0, 0, 0, 0, 0, 0), 0u) << "not attached";
    EXPECT_EQ(Game().MoveEntityTo(&entity, dwLastKey + 5, 0, 0, 1, 0, 0, 0, 0, Message(0), 0), 0u);
    EXPECT_EQ(Game().PlayFrames(&entity, 4, 1, 0, 0, Message(0)), 0u) << "modes 0-3 only";
    // One accepted call among the refusals, so one pending request.
    EXPECT_EQ(Core().GetPendingRequests().size(), 1u);
}

// The builders cut the fraction off and do not round: speed 2.509 becomes 250 hundredths, growth
// 0.1019 becomes 101 thousandths, and the fade step -0.129 becomes -12, cut towards zero. The cap
// 700 and the acceleration 25 are handed over in hundredths already and are stored as they are.
TEST_F(ApplyRequestTest, BuildersStoreTheirWordsInFixedPoint)
{
    GameEntity &entity = MakeEntity();
    Game().SetFrameInterval(30);
    uint32_t dwMove = Game().MoveEntityTo(&entity, 0, 40, 50, 2.509, 700, 25, 0.1019, 0, Message(7, 8, 0), 1);
    uint32_t dwFade = Game().FadeEntityTo(&entity, -0.129, 0.555, 0, 45, 9, 10, 0, 0);
    TickAt(1000);
    const ApplyRecord *pMove = FindRequest(dwMove);
    ASSERT_NE(pMove, nullptr);
    EXPECT_EQ(pMove->params.Word(kWordSpeed), 250);
    EXPECT_EQ(pMove->params.Word(kWordSpeedCap), 700);
    EXPECT_EQ(pMove->params.Word(kWordAcceleration), 25);
    EXPECT_EQ(pMove->params.Word(kWordGrowth), 101);
    EXPECT_EQ(pMove->params.dwStepTime, 30u) << "a step of 0 is the frame interval";
    EXPECT_EQ(pMove->params.nTargetX, 40);
    EXPECT_EQ(pMove->dwFlags & kApplyDeleteEntity, kApplyDeleteEntity);
    EXPECT_EQ(pMove->dwPriority, kBuilderPriority);
    const ApplyRecord *pFade = FindRequest(dwFade);
    ASSERT_NE(pFade, nullptr);
    EXPECT_EQ(pFade->params.Word(kWordFadeStep), -12);
    EXPECT_EQ(pFade->params.Word(kWordFadeTarget), 55);
    EXPECT_EQ(pFade->params.dwStepTime, 45u);
    EXPECT_EQ(pFade->params.dwMessageCommand, 9u);
}

// The start size is applied by the builder call itself, before a tick has run; the rest waits in
// the request. The words are read while the requests are active and before a step has changed
// them.
TEST_F(ApplyRequestTest, ResizeShowAndMoveByBuildTheirRequestsAsTheySay)
{
    GameEntity &entity = MakeEntity(10, 10, 20, 10);
    uint32_t dwFade = Game().FadeEntityTo(&entity, -0.1, 0.0, 0, 30, 0, 0, 0, 0);
    uint32_t dwResize = Game().ResizeEntityTo(&entity, 4, 6, 12, 14, 2, 3, 0, 50, Message(31000));
    EXPECT_EQ(entity.GetWidth(), 4) << "the start size at once";
    EXPECT_EQ(entity.GetHeight(), 6);
    uint32_t dwShow = Game().ShowEntityAfter(&entity, 0, 0, -5, 31001, 9, 1);
    uint32_t dwMoveBy = Game().MoveEntityBy(&entity, 0, 40, 50, 3.0, 0, Message(31002));
    TickAt(1000);
    EXPECT_NE(FindRequest(dwFade), nullptr) << "only MoveEntityTo cancels";

    const ApplyParams &resize = FindRequest(dwResize)->params;
    EXPECT_EQ(resize.Word(kWordTargetWidth), 12);
    EXPECT_EQ(resize.Word(kWordTargetHeight), 14);
    EXPECT_EQ(resize.Word(kWordWidthStep), 2);
    EXPECT_EQ(resize.Word(kWordHeightStep), 3);
    EXPECT_EQ(resize.dwStepTime, 50u);
    const ApplyRecord &show = *FindRequest(dwShow);
    EXPECT_EQ(show.params.Word(kWordShow), 0);
    EXPECT_EQ(show.params.dwStepTime, 30u) << "a negative step is the frame interval";
    EXPECT_EQ(show.params.messageParam, 9u);
    EXPECT_EQ(show.dwFlags & kApplyDeleteEntity, kApplyDeleteEntity);
    const ApplyRecord &moveBy = *FindRequest(dwMoveBy);
    // The entity stands at (10, 10), so a relative move would have stored 50 and 60 here.
    EXPECT_EQ(moveBy.params.nTargetX, 40) << "to, not by";
    EXPECT_EQ(moveBy.params.nTargetY, 50);
    EXPECT_EQ(moveBy.params.Word(kWordSpeed), 300);
    EXPECT_EQ(moveBy.dwFlags, 0u);
    EXPECT_EQ(moveBy.dwPriority, kBuilderPriority);
}

TEST_F(ApplyRequestTest, PlayFramesStartsOnItsFrameAndLimitsALoopToItsCycles)
{
    GameEntity &entity = MakeImageEntity(AddImage(8, 6, 3, {40, 30, 20}));
    // Arguments after the entity: mode 0, two cycles, start frame 1, step 0. Starting on frame 1
    // skips the first 40 ms, and the limit is shortened by the same amount so that the loop still
    // ends with its second cycle.
    uint32_t dwId = Game().PlayFrames(&entity, 0, 2, 1, 0, Message(990));
    TickAt(1000);
    const ApplyRecord *pRecord = FindRequest(dwId);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(ImageEntity(entity).GetFrame(), 1u);
    EXPECT_EQ(pRecord->params.dwStepTime, 30u) << "the start frame's delay";
    EXPECT_EQ(pRecord->params.dwDuration, 140u) << "two cycles of 90 less the 40 before frame 1";
    EXPECT_EQ(pRecord->params.Word(kWordMode), 0);
    EXPECT_EQ(pRecord->params.Word(kWordCount), 2);

    uint32_t dwForever = Game().PlayFrames(&entity, 0, -1, 0, 0, Message(0));
    TickAt(1001);
    EXPECT_EQ(FindRequest(dwForever)->params.dwDuration, 0u) << "-1 loops without a limit";
}

// The 500 ms count from the first run at 1030, and the wait is looked at every 30 ms. At 1510 it
// has lasted 480, at 1540 it has lasted 510, so it ends there, 540 ms after its activation.
TEST_F(ApplyRequestTest, AWaitPostsInTheFirstFrameAtLeastItsLengthAfterItsFirstRun)
{
    Game().SetFrameInterval(30);
    Game().AddWait(500, Message(600), 0);
    TickAt(1000);  // activated
    TickAt(1030);  // first run
    uint32_t dwNow = 1030;
    // Posted takes the commands out, so the loop stops in the frame in which the message arrives.
    while (Posted().empty()) {
        dwNow += 30;
        TickAt(dwNow);
    }
    EXPECT_EQ(dwNow, 1540u);
}

TEST_F(ApplyRequestTest, AMoveWithoutChainKeyCancelsARunningFadeAndDropsItsMessage)
{
    GameEntity &entity = MakeEntity(0, 0);
    void *pParam = m_resources.NewMemRes(16);
    Game().FadeEntityTo(&entity, -0.1, 0.0, 0, 30, 600, reinterpret_cast<uintptr_t>(pParam), 0, 0);
    TickAt(1000);
    TickAt(1030);
    double dFaded = entity.GetAlpha();
    EXPECT_LT(dFaded, 1.0);

    // Without a chain key the builder cancels the entity's running requests during the call and
    // not through the queue. The param is therefore gone before the next tick.
    Game().MoveEntityTo(&entity, 0, 10, 0, 1, 0, 0, 0, 30, Message(700), 0);
    EXPECT_EQ(m_resources.GetMemResSize(pParam), 0u) << "mode 1 frees the param at once";
    TickAt(1060);
    EXPECT_EQ(entity.GetAlpha(), dFaded) << "the fade ran no more";
    EXPECT_EQ(Posted(), Commands {});
    for (uint32_t t = 1090; Core().HasWork(); t += 30)
        TickAt(t);
    EXPECT_EQ(Posted(), Commands {700});
    EXPECT_EQ(entity.GetX(), 10);

    // With a chain key nothing is cancelled: the move waits its turn.
    uint32_t dwKey = Game().NewEventId();
    Game().FadeEntityTo(&entity, -0.5, 0.0, dwKey, 30, 601, 0, 0, 0);
    Game().MoveEntityTo(&entity, dwKey, 20, 0, 1, 0, 0, 0, 30, Message(701), 0);
    // Runs until nothing is left. The fade goes from 0.9 to 0.4 to 0 and completes before the move
    // takes its first step, which is why 601 comes before 701.
    for (uint32_t t = 2000; Core().HasWork(); t += 30)
        TickAt(t);
    EXPECT_EQ(Posted(), (Commands {601, 701}));
}

TEST_F(ApplyRequestTest, AMoveWithoutChainKeyLeavesHigherPrioritiesAndOtherEntities)
{
    GameEntity &entity = MakeEntity(0, 0);
    GameEntity &other = MakeEntity(50, 50);
    uint32_t dwThree = AddLongWait(entity.GetId(), 3);
    uint32_t dwFour = AddLongWait(entity.GetId(), 4);
    uint32_t dwOther = Game().FadeEntityTo(&other, -0.1, 0.0, 0, 30, 0, 0, 0, 0);
    TickAt(1000);
    // The cancel reaches priorities up to and including 3 on this entity. A request that has to
    // outlive such a move needs priority 4 or more.
    ASSERT_NE(Game().MoveEntityTo(&entity, 0, 10, 0, 1, 0, 0, 0, 30, Message(0), 0), 0u);
    EXPECT_EQ(FindRequest(dwThree), nullptr) << "priority 3 is cancelled at once";
    EXPECT_NE(FindRequest(dwFour), nullptr);
    EXPECT_NE(FindRequest(dwOther), nullptr);
}

// CancelApply takes the highest priority it may cancel and returns 1 when it has cancelled. The
// request does not complete there: the next tick completes the record and, in mode 0, posts its
// message.
TEST_F(ApplyRequestTest, CancelModesKeepDropOrFreeTheCompletionMessage)
{
    struct Row {
        const char *name;
        uint32_t nMode;
        Commands posted;
        bool bFreedByCancel;
    };
    const Row rows[] = {
        {"0 keeps the message", kCancelKeepMessage, {810}, false},
        {"1 drops it and frees its param", kCancelFreeMessage, {}, true},
        {"2 drops it", kCancelDropMessage, {}, false},
    };
    uint32_t dwNow = 1000;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        At(dwNow);
        void *pParam = m_resources.NewMemRes(8);
        uint32_t dwId = AddLongWait(0, 2, 810, reinterpret_cast<uintptr_t>(pParam));
        TickAt(dwNow);
        EXPECT_EQ(Core().CancelApply(dwId, 1, row.nMode), 0u) << "priority 2 is above 1";
        EXPECT_EQ(Core().CancelApply(dwId, 2, row.nMode), 1u);
        // Read before the tick, to show that mode 1 frees the param within the cancel call. Mode 2
        // drops the message but leaves the block allocated.
        EXPECT_EQ(m_resources.GetMemResSize(pParam) == 0, row.bFreedByCancel);
        TickAt(dwNow + 10);
        EXPECT_EQ(Posted(), row.posted);
        EXPECT_FALSE(Core().HasWork());
        m_resources.FreeMemRes(pParam);
        dwNow += 1000;
    }
}

TEST_F(ApplyRequestTest, CommandRecordCancelsByRequestIdUpToItsPriority)
{
    uint32_t dwId = AddLongWait(0, 5, 820);
    TickAt(1000);
    // A command record does nothing until a tick takes it. The priority limit is inclusive: 4 does
    // not reach the request of priority 5, while the later record with 5 does.
    Core().AddCommandRecord(CancelRecord(dwId, 0, 4, kCancelKeepMessage));
    Core().AddCommandRecord(CancelRecord(0, 0, 9, kCancelKeepMessage));
    TickAt(1010);
    EXPECT_NE(FindRequest(dwId), nullptr) << "priority 5 is above 4; a record naming neither id nor key cancels nothing";

    Core().AddCommandRecord(CancelRecord(dwId, 0, 5, kCancelKeepMessage));
    TickAt(1020);
    EXPECT_EQ(FindRequest(dwId), nullptr) << "cancelled before the walk, completed in it";
    EXPECT_EQ(Posted(), Commands {820});
    EXPECT_FALSE(Core().HasWork());
}

// Adds a request of step 0 (due at every tick) and finishes.
uint32_t AddingCallback(GameEntity *, ApplyParams *, GameCore *pCore, uint32_t)
{
    ++g_nCountedRuns;
    // Step 0 would make the new request due in the very tick that adds it, so a walk that took in
    // additions would post 830 at once.
    ApplyParams p = InitApplyParams(0, 830, 0, 0);
    pCore->AddApply(0, p, ImmediateDoneCallback, 0, 0, 0, 2);
    return 1;
}

// Requests added by a callback go to the pending list, so a callback that adds on each run cannot
// keep one tick going without end. The first tick runs the two callbacks. The second, at the same
// clock time, runs the counting one again and the added request, as a step of 0 is due when no
// time has passed.
TEST_F(ApplyRequestTest, RequestsAddedDuringATickWaitForTheNext)
{
    g_nCountedRuns = 0;
    g_nFinishOnRun = 1000;
    ApplyParams p = InitApplyParams(0, 0, 0, 0);
    Game().AddApply(0, p, AddingCallback, 0, 0, 0, 2);
    Game().AddApply(0, p, CountingCallback, 0, 0, 0, 2);
    TickAt(1000);
    EXPECT_EQ(g_nCountedRuns, 2u) << "each due callback once";
    EXPECT_EQ(Core().GetPendingRequests().size(), 1u);
    EXPECT_EQ(Posted(), Commands {});
    TickAt(1000);
    EXPECT_EQ(g_nCountedRuns, 3u);
    EXPECT_EQ(Posted(), Commands {830});
}

// The cancelled wait stays in the chain until the tick at 1010 completes it and resumes its
// successor. The 40 ms of the second request count from there, which gives 1050.
TEST_F(ApplyRequestTest, ACancelledRequestResumesItsSuccessorAtTheNextTick)
{
    uint32_t dwKey = Game().NewEventId();
    uint32_t dwFirst = Game().AddWait(100000, Message(801), dwKey);
    Game().PostMessageAfter(40, Message(802), dwKey);
    TickAt(1000);
    EXPECT_EQ(Core().CancelApply(dwFirst, 2, kCancelKeepMessage), 1u);
    EXPECT_EQ(Core().CancelApply(dwFirst, 2, kCancelKeepMessage), 0u) << "already cancelled";
    TickAt(1010);
    EXPECT_EQ(Posted(), Commands {801}) << "mode 0 keeps the message";
    TickAt(1049);
    EXPECT_EQ(Posted(), Commands {});
    TickAt(1050);
    EXPECT_EQ(Posted(), Commands {802});
}

// Two rules meet here: cancel mode 1 frees the message param, and completion frees the owned
// block. Both fields point to one block, so the cancel has to clear both of them once it has freed
// it.
TEST_F(ApplyRequestTest, CancelModeOneFreesABlockThatIsBothParamAndOwnedBlockOnce)
{
    void *pBlock = m_resources.NewMemRes(40);
    ApplyParams p = InitApplyParams(30, 210040, reinterpret_cast<uintptr_t>(pBlock), 0);
    p.pOwnedBlock = pBlock;
    p.bFreeOwnedBlock = 4;
    p.dwDuration = 100000;
    uint32_t dwId = Game().AddApply(0, p, WaitCallback, 0, 0, 0, 2);
    TickAt(1000);
    EXPECT_EQ(Core().CancelApply(dwId, 2, kCancelFreeMessage), 1u);
    EXPECT_EQ(m_resources.GetMemResSize(pBlock), 0u);
    const ApplyRecord &cancelled = Core().GetActiveRequests().front();
    EXPECT_EQ(cancelled.params.pOwnedBlock, nullptr) << "completion must not free it again";
    EXPECT_EQ(cancelled.params.messageParam, 0u);
    // The byte total is compared around the completing tick, so a second free would show as a
    // change.
    uint64_t nBytes = m_resources.GetMemResBytes();
    TickAt(1030);
    EXPECT_EQ(m_resources.GetMemResBytes(), nBytes);
    EXPECT_EQ(Posted(), Commands {});
}

// An owned block is normally freed when its request completes. When the completion message carries
// the same pointer, ownership passes on with the message, because the handler reads the block
// later, during the dispatch.
TEST_F(ApplyRequestTest, ACompletionMessageCarriesTheOwnedBlockItNames)
{
    void *pBlock = m_resources.NewMemRes(40);
    ApplyParams p = InitApplyParams(30, 900, reinterpret_cast<uintptr_t>(pBlock), 0);
    p.pOwnedBlock = pBlock;
    p.bFreeOwnedBlock = 1;
    Game().AddApply(0, p, ImmediateDoneCallback, 0, 0, 0, 2);
    void *pOther = m_resources.NewMemRes(24);
    ApplyParams q = InitApplyParams(30, 901, 0, 0);
    q.pOwnedBlock = pOther;
    q.bFreeOwnedBlock = 1;
    Game().AddApply(0, q, ImmediateDoneCallback, 0, 0, 0, 2);
    TickAt(1000);
    TickAt(1030);
    // The sizes are checked before Posted, since its dispatch is what consumes the first block.
    EXPECT_EQ(m_resources.GetMemResSize(pBlock), 40u) << "still readable by the queued message's handler";
    EXPECT_EQ(m_resources.GetMemResSize(pOther), 0u) << "a block the message does not name is freed";
    EXPECT_EQ(Posted(), (Commands {900, 901}));
    EXPECT_EQ(m_resources.GetMemResSize(pBlock), 0u) << "the handler consumed it with the message";
}

// For this callback dwDuration is a number of posts, not a time. With a step of 100 it posts at
// 1100, 1200 and 1300 and ends at 1400. All three messages point to the same list, so the request
// keeps it until its end; freeing it with the first message would leave the other two pointing to
// freed memory.
TEST_F(ApplyRequestTest, ARepeatPostsItsMessageEachRunAndTheRequestFreesTheSharedList)
{
    auto *pList = static_cast<int32_t *>(m_resources.NewMemRes(10 * sizeof(int32_t)));
    ApplyParams p = InitApplyParams(100, 210040, reinterpret_cast<uintptr_t>(pList), 0);
    p.dwDuration = 3;
    p.pOwnedBlock = pList;
    p.bFreeOwnedBlock = 4;
    uint32_t dwKey = Game().NewEventId();
    ASSERT_NE(Game().AddApplyAfter(0, &p, RepeatMessageCallback, dwKey, 0, 0, 2), 0u);
    TickAt(1000);
    for (uint32_t t = 1100; t <= 1300; t += 100) {
        TickAt(t);
        EXPECT_EQ(Posted(), Commands {210040}) << t;
        EXPECT_EQ(m_resources.GetMemResSize(pList), 40u) << "a handler that consumes one post frees nothing";
    }
    TickAt(1400);
    EXPECT_EQ(Posted(), Commands {}) << "no extra completion message";
    EXPECT_EQ(m_resources.GetMemResSize(pList), 0u);
    EXPECT_FALSE(Core().HasWork());
}

// 30 ms after 0xFFFFFFF0 is 0x0E. The tick at 0x0D, after 29 ms, must not post yet, although its
// clock value is far below the start.
TEST_F(ApplyRequestTest, RequestsRunAcrossTheClockWrap)
{
    At(0xFFFFFFF0u);
    Game().PostMessageAfter(30, Message(901), 0);
    TickAt(0xFFFFFFF0u);
    TickAt(0xFFFFFFFFu);
    EXPECT_EQ(Posted(), Commands {});
    TickAt(0x0D);
    EXPECT_EQ(Posted(), Commands {});
    TickAt(0x0E);
    EXPECT_EQ(Posted(), Commands {901});
}

class CountedRecord : public EntityTypeRecord {
public:
    // The counter belongs to the test and is written when the record is destroyed, so the entity
    // that owns the record has to be deleted before the test returns.
    explicit CountedRecord(int *pCount) : m_pCount(pCount) {}
    ~CountedRecord() override { ++*m_pCount; }

private:
    int *m_pCount;
};

// Deleting an entity cancels its requests up to priority 7 with their messages kept. A priority-8
// request stays active, and the next tick ends it without calling its callback because the entity
// is gone. Its message is still posted, so a caller waiting for it is not left hanging.
TEST_F(ApplyRequestTest, DeletingAnEntityCancelsItsRequestsUpToSevenAndStillPostsTheirMessages)
{
    GameEntity &entity = MakeEntity();
    int nReleased = 0;
    entity.SetTypeRecord(std::make_unique<CountedRecord>(&nReleased));
    uint32_t dwId = entity.GetId();
    Game().RemoveEntityAfter(&entity, 0, 0, 950, 0);
    Game().FadeEntityTo(&entity, -0.1, 0.0, 0, 30, 951, 0, 0, 0);
    ApplyParams p = InitApplyParams(30, 952, 0, 0);
    g_nCountedRuns = 0;
    g_nFinishOnRun = 1000;
    Game().AddApply(dwId, p, CountingCallback, 0, 0, 0, 8);
    TickAt(1000);

    Core().DeleteEntity(dwId);
    EXPECT_EQ(nReleased, 1);
    // The removal was added first and so is at the front. The cancelled record stays in the list
    // with id 0 until the next tick, and it has lost its entity id and its delete flag.
    const ApplyRecord &removal = Core().GetActiveRequests().front();
    EXPECT_EQ(removal.dwId, 0u);
    EXPECT_EQ(removal.dwFlags & kApplyDeleteEntity, 0u) << "the entity is not deleted twice";
    EXPECT_EQ(removal.dwEntityId, 0u);
    EXPECT_NE(Core().GetActiveRequests().back().dwId, 0u) << "priority 8 is not cancelled by the delete";

    TickAt(1030);
    EXPECT_EQ(Posted(), (Commands {950, 951, 952})) << "the priority-8 request finds its target gone";
    EXPECT_EQ(g_nCountedRuns, 0u);
    EXPECT_EQ(nReleased, 1);
    EXPECT_FALSE(Core().HasWork());
}

// The removal comes before the fade in the list and deletes the entity at 1030. That cancels the
// fade, which the same walk then reaches and completes. At 0.01 a step the fade would need about a
// hundred runs, so an early 961 can only come from the cancel.
TEST_F(ApplyRequestTest, ARemovalDeletesLikeDeleteEntitySoOtherRequestsStop)
{
    GameEntity &entity = MakeEntity();
    uint32_t dwId = entity.GetId();
    Game().RemoveEntityAfter(&entity, 0, 0, 960, 0);
    Game().FadeEntityTo(&entity, -0.01, 0.0, 0, 30, 961, 0, 0, 0);
    TickAt(1000);
    TickAt(1030);
    EXPECT_EQ(Core().GetEntity(dwId), nullptr);
    EXPECT_EQ(Posted(), (Commands {960, 961})) << "the fade was cancelled in the same walk";
    EXPECT_FALSE(Core().HasWork());
}

// Transient entities lose their ordinary requests (messages dropped, params
// freed) and are removed; one already gone is skipped; the list empties, so
// a second stop touches nothing.
TEST_F(ApplyRequestTest, StoppingTransientEntitiesCancelsAndRemovesThem)
{
    GameEntity &spark = MakeEntity(0, 0);
    GameEntity &keeper = MakeEntity(50, 50);
    uint32_t dwSpark = spark.GetId();
    void *pParam = m_resources.NewMemRes(8);
    AddLongWait(dwSpark, 3, 970, reinterpret_cast<uintptr_t>(pParam));
    uint32_t dwHigh = AddLongWait(dwSpark, 4, 971);
    uint32_t dwKeeper = AddLongWait(keeper.GetId(), 3, 972);
    GameEntity &gone = MakeEntity(10, 10);
    uint32_t dwGone = gone.GetId();
    // Deleted before its id is listed, so the stop meets an id with no entity behind it.
    Core().DeleteEntity(dwGone);
    Game().AddTransientEntity(dwSpark);
    Game().AddTransientEntity(dwGone);
    TickAt(1000);

    // The stop cancels up to priority 3 and drops the messages, which frees pParam and silences
    // 970. The removal then cancels the priority-4 wait as a delete does, with the message kept,
    // so 971 arrives.
    Game().StopTransientEntities();
    TickAt(1030);
    TickAt(1060);
    EXPECT_EQ(Core().GetEntity(dwSpark), nullptr);
    EXPECT_EQ(m_resources.GetMemResSize(pParam), 0u) << "mode 1 frees the param";
    EXPECT_NE(Core().GetEntity(keeper.GetId()), nullptr);
    EXPECT_NE(FindRequest(dwKeeper), nullptr);
    EXPECT_EQ(FindRequest(dwHigh), nullptr) << "the removal cancels what the stop left";
    EXPECT_EQ(Posted(), Commands {971}) << "only the priority-4 request, ended by the removal, posts";

    Game().StopTransientEntities();
    TickAt(1090);
    EXPECT_NE(FindRequest(dwKeeper), nullptr);
    EXPECT_EQ(Posted(), Commands {});
}

TEST_F(ApplyRequestTest, FinishingARemovalPostsAndFreesButLeavesTheEntity)
{
    GameEntity &entity = MakeEntity();
    void *pBlock = m_resources.NewMemRes(16);
    ApplyRecord removal;
    removal.dwFlags = kApplyDeleteEntity;
    removal.dwEntityId = entity.GetId();
    removal.params = InitApplyParams(30, 962, 0, 0);
    removal.params.pOwnedBlock = pBlock;
    removal.params.bFreeOwnedBlock = 1;

    // The record is built by hand and is in no list. Deleting the entity is the work of the tick's
    // walk, not of FinishApply, which here posts the message and frees the owned block even though
    // the delete flag is set.
    Core().FinishApply(removal, true);
    EXPECT_EQ(Core().GetEntity(removal.dwEntityId), &entity) << "finishing never deletes";
    EXPECT_EQ(m_resources.GetMemResSize(pBlock), 0u);
    EXPECT_EQ(Posted(), Commands {962});
    Core().FinishApply(removal, false);
    EXPECT_EQ(Posted(), Commands {}) << "without the post flag";
}

TEST_F(ApplyRequestTest, FacadeCommandsAreQueuedInOrderWithRequests)
{
    GameEntity &entity = MakeEntity();
    uint32_t dwFade = Game().FadeEntityTo(&entity, -0.1, 0.0, 0, 30, 970, 0, 0, 0);
    TickAt(1000);
    // The facade puts the cancel into the queue, unlike Core().CancelApply, which acts during the
    // call. The tick at 1030 runs commands before it walks the requests, so the fade's first step,
    // due in that tick, does not happen and the alpha stays 1.0.
    EXPECT_NE(Game().CancelEntityApplies(entity.GetId(), 7, kCancelDropMessage), 0u);
    EXPECT_NE(FindRequest(dwFade), nullptr) << "not before the next tick";
    TickAt(1030);
    EXPECT_EQ(entity.GetAlpha(), 1.0);
    EXPECT_EQ(Posted(), Commands {});
    EXPECT_FALSE(Core().HasWork());

    ApplyParams p = InitApplyParams(30, 971, 0, 0);
    uint32_t dwPaused = Game().AddApply(0, p, ImmediateDoneCallback, 0, 0, 1, 2);
    TickAt(1100);
    TickAt(1200);
    EXPECT_EQ(Posted(), Commands {}) << "started paused";
    EXPECT_EQ(Game().ResumeApply(dwPaused, kApplySequenceHead), 999999u);
    // The queued resume takes effect in this tick and the step of 30 counts from here, so the
    // message comes at 1240. The time spent paused does not count.
    TickAt(1210);
    EXPECT_NE(FindRequest(dwPaused)->dwFlags & kApplySequenceHead, 0u);
    TickAt(1239);
    EXPECT_EQ(Posted(), Commands {});
    TickAt(1240);
    EXPECT_EQ(Posted(), Commands {971});
}

TEST_F(ApplyRequestTest, PauseAndResumeByEntityAndByKey)
{
    GameEntity &entity = MakeEntity();
    uint32_t dwId = Game().PostMessageAfter(30, Message(980), 0);
    EXPECT_EQ(Core().PauseApply(dwId, 0), 0u) << "not active yet";
    TickAt(1000);
    // With a second argument of 0 the request's own id is stored as its pause mark. Only an active
    // request can be paused, which is why the call before the first tick returned 0.
    EXPECT_EQ(Core().PauseApply(dwId, 0), dwId);
    EXPECT_EQ(FindRequest(dwId)->dwStartPaused, dwId);
    TickAt(1100);
    EXPECT_EQ(Posted(), Commands {});
    // The resume restarts the step at 1100, so the message comes at 1130 and not in the next tick,
    // although 30 ms had passed long ago.
    EXPECT_EQ(Core().ResumeApply(dwId), 1u);
    TickAt(1129);
    TickAt(1130);
    EXPECT_EQ(Posted(), Commands {980});

    uint32_t dwMove = Game().MoveEntityBy(&entity, 0, 500, 100, 1, 10, Message(0));
    TickAt(2000);
    ApplyRecord pause;
    pause.dwFlags = kCommandPauseEntity;
    // The pause by entity names the entity in dwSuccessor and its mark in dwStartPaused; the mark
    // is copied to the requests it pauses.
    pause.dwSuccessor = entity.GetId();
    pause.dwStartPaused = 77;
    Core().AddCommandRecord(pause);
    TickAt(2010);
    EXPECT_EQ(FindRequest(dwMove)->bPaused, 1u);
    EXPECT_EQ(FindRequest(dwMove)->dwStartPaused, 77u);
    int32_t x = entity.GetX();
    TickAt(2100);
    EXPECT_EQ(entity.GetX(), x);
    ApplyRecord restart;
    restart.dwFlags = kCommandRestartEntity;
    restart.dwSuccessor = entity.GetId();
    Core().AddCommandRecord(restart);
    // Restarted at 2110, the move takes one step of one pixel at 2120. The steps missed during the
    // pause are not made up.
    TickAt(2110);
    TickAt(2120);
    EXPECT_EQ(entity.GetX(), x + 1);

    // Command 16 resumes the sequence head of a key; 256 cancels by key.
    uint32_t dwKey = Game().NewEventId();
    ApplyParams q = InitApplyParams(30, 990, 0, 0);
    uint32_t dwHead = Game().AddApplyAfter(0, &q, ImmediateDoneCallback, dwKey, 0, 1, 2);
    TickAt(3000);
    EXPECT_EQ(FindRequest(dwHead)->bPaused, 1u);
    AddCommand(kCommandResumeHead, 0, dwKey);
    TickAt(3010);
    EXPECT_EQ(FindRequest(dwHead)->bPaused, 0u);
    // Cancelled at 3020, before the step that started at 3010 is due at 3040, and mode 2 drops the
    // message, so 990 is not posted.
    Core().AddCommandRecord(CancelRecord(0, dwKey, 2, kCancelDropMessage));
    TickAt(3020);
    EXPECT_EQ(FindRequest(dwHead), nullptr);
    EXPECT_EQ(Posted(), Commands {});
}

// The begin command is queued before the requests, so they join the group when the tick takes them
// in that order. They stay paused until the group is fired. The group's id is issued during that
// tick, so it can be read only afterwards.
TEST_F(ApplyRequestTest, AGroupHoldsItsRequestsUntilFiredAndPostsItsMessageWhenAllEnd)
{
    AddCommand(kCommandBeginGroup);
    uint32_t dwA = Game().PostMessageAfter(30, Message(1), 0);
    uint32_t dwKey = Game().NewEventId();
    uint32_t dwB = Game().PostMessageAfter(60, Message(2), dwKey);
    uint32_t dwC = Game().PostMessageAfter(30, Message(3), dwKey);
    TickAt(1000);
    uint32_t dwGroup = Core().GetCurrentGroup();
    ASSERT_NE(dwGroup, 0u);
    EXPECT_EQ(dwGroup, Core().GetLastEventId()) << "a group's id is an event id";
    EXPECT_EQ(GroupOf(dwA), dwGroup);
    EXPECT_EQ(GroupOf(dwC), dwGroup);
    // The open members are A on its own and the chain of B and C.
    EXPECT_EQ(Core().GetRequestGroups()[dwGroup].nOpenMembers, 2u) << "a chain counts once";
    EXPECT_EQ(Core().CountRequests(), 4u) << "three requests and the open group";
    Core().GetRequestGroups()[dwGroup].dwMessageCommand = 9;
    TickAt(1500);
    EXPECT_EQ(Posted(), Commands {});

    // Fired at 1510, A posts at 1540 and B at 1570. C is started by B's completion and posts at
    // 1600, and only then does the group post its own message.
    AddCommand(kCommandFireGroup, dwGroup);
    TickAt(1510);
    EXPECT_EQ(FindRequest(dwC)->bPaused, 1u) << "a chained request waits for its predecessor";
    TickAt(1540);
    EXPECT_EQ(Posted(), Commands {1});
    TickAt(1570);
    EXPECT_EQ(Posted(), Commands {2});
    EXPECT_EQ(FindRequest(dwB), nullptr);
    TickAt(1600);
    EXPECT_EQ(Posted(), (Commands {3, 9})) << "the chain's last request releases the group";
    EXPECT_EQ(Core().GetRequestGroups().count(dwGroup), 0u);
}

TEST_F(ApplyRequestTest, BeginningAGroupFollowsDropsOrKeepsTheCurrentOne)
{
    // Open members: the new group follows and is fired when the old one ends.
    AddCommand(kCommandBeginGroup);
    uint32_t dwA = Game().PostMessageAfter(30, Message(1), 0);
    AddCommand(kCommandBeginGroup);
    uint32_t dwB = Game().PostMessageAfter(30, Message(2), 0);
    TickAt(1000);
    uint32_t dwFirst = GroupOf(dwA);
    uint32_t dwSecond = GroupOf(dwB);
    auto &groups = Core().GetRequestGroups();
    EXPECT_EQ(groups[dwFirst].dwFollowUp, dwSecond);
    EXPECT_EQ(groups[dwSecond].dwPredecessor, dwFirst);
    EXPECT_EQ(Core().GetCurrentGroup(), dwSecond);

    // The current group is empty but has a predecessor: dropped, the new one
    // follows that predecessor.
    AddCommand(kCommandBeginGroup);
    AddCommand(kCommandBeginGroup);
    TickAt(1001);
    uint32_t dwThird = Core().GetCurrentGroup();
    EXPECT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[dwSecond].nOpenMembers, 1u);
    EXPECT_EQ(groups[dwSecond].dwFollowUp, dwThird);

    AddCommand(kCommandFireGroup, dwFirst);
    TickAt(1010);
    // A ends at 1040 and closes the first group, which fires the second. B's 30 ms start then, and
    // it posts at 1070.
    TickAt(1040);
    EXPECT_EQ(Posted(), Commands {1});
    EXPECT_EQ(FindRequest(dwB)->bPaused, 0u) << "the follow-up fired";
    TickAt(1070);
    EXPECT_EQ(Posted(), Commands {2});

    // Empty and without predecessor: it stays current, the new one is left.
    Core().ClearApplies();
    AddCommand(kCommandBeginGroup);
    AddCommand(kCommandBeginGroup);
    TickAt(2000);
    EXPECT_EQ(groups.size(), 2u);
    // The older group has the smaller id and is the first key of the map.
    EXPECT_EQ(Core().GetCurrentGroup(), groups.begin()->first);
}

// A child group counts as one open member of its parent, so the parent cannot complete before it.
// The child's own request ends first, then the child, then the parent, which gives the messages 1,
// 21, 20.
TEST_F(ApplyRequestTest, EnteredGroupsCascadeTheirCompletionToTheParent)
{
    AddCommand(kCommandBeginGroup);
    AddCommand(kCommandBeginGroup);  // parent empty, no predecessor: stays
    TickAt(1000);
    auto &groups = Core().GetRequestGroups();
    ASSERT_EQ(groups.size(), 2u);
    uint32_t dwParent = Core().GetCurrentGroup();
    uint32_t dwChild = groups.rbegin()->first;
    groups[dwParent].dwMessageCommand = 20;
    groups[dwChild].dwMessageCommand = 21;

    // Enter and leave enclose the requests meant for the child. The leave makes the parent current
    // again and uses up the stored return group.
    AddCommand(kCommandEnterGroup, dwChild);
    uint32_t dwA = Game().PostMessageAfter(30, Message(1), 0);
    AddCommand(kCommandLeaveGroup);
    TickAt(1010);
    EXPECT_EQ(GroupOf(dwA), dwChild);
    EXPECT_EQ(groups[dwChild].dwParent, dwParent);
    EXPECT_EQ(groups[dwParent].nOpenMembers, 1u) << "the entered group counts in its parent";
    EXPECT_EQ(Core().GetCurrentGroup(), dwParent);
    EXPECT_EQ(Core().GetReturnGroup(), 0u);

    // While the parent is current the child waits for it.
    AddCommand(kCommandFireGroup, dwChild);
    TickAt(1020);
    EXPECT_EQ(FindRequest(dwA)->bPaused, 1u);
    // Leaving a second time closes the parent, so no group is current. Firing the parent then also
    // starts the child, whose earlier fire command had to wait.
    AddCommand(kCommandLeaveGroup);
    AddCommand(kCommandFireGroup, dwParent);
    TickAt(1030);
    EXPECT_EQ(Core().GetCurrentGroup(), 0u);
    EXPECT_EQ(FindRequest(dwA)->bPaused, 0u) << "fired with its parent";
    TickAt(1060);
    EXPECT_EQ(Posted(), (Commands {1, 21, 20}));
    EXPECT_TRUE(groups.empty());
}

TEST_F(ApplyRequestTest, ACompletedGroupResumesItsKeyedHeadAndItsRequest)
{
    // The two requests to be resumed are built before the group begins, so they stay outside it.
    // Both start paused, since nothing but the group's completion is to start them.
    uint32_t dwKey = Game().NewEventId();
    ApplyParams head = InitApplyParams(30, 111, 0, 0);
    uint32_t dwHead = Game().AddApplyAfter(0, &head, ImmediateDoneCallback, dwKey, 0, 1, 2);
    ApplyParams alone = InitApplyParams(30, 112, 0, 0);
    uint32_t dwAlone = Game().AddApply(0, alone, ImmediateDoneCallback, 0, 0, 1, 2);
    AddCommand(kCommandBeginGroup);
    uint32_t dwMember = Game().PostMessageAfter(30, Message(110), 0);
    TickAt(1000);
    uint32_t dwGroup = GroupOf(dwMember);
    ASSERT_NE(dwGroup, 0u);
    EXPECT_EQ(GroupOf(dwHead), 0u);
    ApplyGroup &group = Core().GetRequestGroups()[dwGroup];
    group.dwResumeKey = dwKey;
    group.dwResumeRequest = dwAlone;
    group.dwMessageCommand = 113;

    AddCommand(kCommandFireGroup, dwGroup);
    TickAt(1010);
    EXPECT_EQ(FindRequest(dwHead)->bPaused, 1u);
    // The member ends at 1040 and completes the group, which resumes both requests. Their steps of
    // 30 count from this tick, hence 1070.
    TickAt(1040);
    EXPECT_EQ(Posted(), (Commands {110, 113}));
    EXPECT_EQ(FindRequest(dwHead)->bPaused, 0u) << "the sequence head of the resume key";
    EXPECT_EQ(FindRequest(dwAlone)->bPaused, 0u) << "the request to resume";
    TickAt(1069);
    EXPECT_EQ(Posted(), Commands {});
    TickAt(1070);
    EXPECT_EQ(Posted(), (Commands {111, 112}));
}

TEST_F(ApplyRequestTest, ClearingRunsEachBatchOnceWithItsMessageAndBlock)
{
    void *pBlock = m_resources.NewMemRes(16);
    uint32_t dwId = AddLongWait(0, 2, 120);
    TickAt(1000);
    ApplyBatch batch;
    batch.bCancel = true;
    // The batch holds the id of an active request, which it is to cancel when it runs. Clearing
    // runs the waiting batches before everything is dropped, so the batch still frees its block
    // and posts its message.
    batch.requestIds = {dwId};
    batch.pBlock = pBlock;
    batch.bOwnsBlock = true;
    batch.dwMessageCommand = 121;
    batch.messageParam = 5;
    Core().GetBatches().push_back(batch);
    Core().ClearApplies();
    EXPECT_EQ(m_resources.GetMemResSize(pBlock), 0u);
    EXPECT_TRUE(Core().GetBatches().empty());
    EXPECT_EQ(Posted(), Commands {121}) << "the batch's message; the request finished without its own";
    EXPECT_FALSE(Core().HasWork());
    Core().ClearApplies();
    EXPECT_EQ(Posted(), Commands {}) << "a batch runs once";
}

// Clears the core's requests when its control gets a message.
class ClearingOwner : public CoreObject {
public:
    uint32_t HandleMessage(const EngineMessage &) override
    {
        // Called while the tick is walking the requests, as the message goes straight to the
        // control when a request completes.
        GetCore()->ClearApplies();
        return 1;
    }
};

TEST_F(ApplyRequestTest, ClearingFromInsideTheWalkDropsEverythingSafely)
{
    auto *pOwner = Core().RegisterObject(std::make_unique<ClearingOwner>());
    // The core and the control have to be set before the request is built, because the request
    // stores the control id as the target of its message.
    pOwner->SetCore(&Core());
    pOwner->TakeControl(Core().NewControl());
    void *pBlock = m_resources.NewMemRes(8);
    ApplyParams p = InitApplyParams(30, 5, 0, pOwner->GetControlId());
    // This request has to come first in the list: its completion triggers the clear while the
    // second one has not been reached. The second must then lose its message 6 but still have its
    // block freed.
    Game().AddApply(0, p, ImmediateDoneCallback, 0, 0, 0, 2);
    ApplyParams q = InitApplyParams(30, 6, 0, 0);
    q.pOwnedBlock = pBlock;
    q.bFreeOwnedBlock = 1;
    Game().AddApply(0, q, ImmediateDoneCallback, 0, 0, 0, 2);
    TickAt(1000);
    TickAt(1030);
    EXPECT_EQ(Posted(), Commands {}) << "the second finished without its message";
    EXPECT_EQ(m_resources.GetMemResSize(pBlock), 0u);
    EXPECT_EQ(TickAt(1060), 0u);
    EXPECT_FALSE(Core().HasWork());
}

// Drives the requests through the frame timer instead of calling the tick. With a step of 0 the
// move advances 10 pixels a frame and needs three steps and one finishing run, so ten frames leave
// room for the activation.
TEST_F(ApplyRequestTest, TheFrameStepRunsTheRequests)
{
    StartGame();
    GameEntity &entity = MakeEntity(0, 0);
    Game().MoveEntityTo(&entity, 0, 30, 0, 10, 0, 0, 0, 0, Message(0), 0);
    for (int i = 0; i < 10; ++i) {
        m_clock.Advance(30);
        Host().OnTimer(kFrameTimerId);
    }
    EXPECT_EQ(entity.GetX(), 30);
    EXPECT_FALSE(Core().HasWork());
}

}  // namespace
}  // namespace engine::testing
