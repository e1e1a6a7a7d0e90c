/*
 * Checks how a frame player turns clock times into frames, and how an animation entity owns and
 * replaces the sequence it plays. The first Advance sets the start time; later calls scale the
 * elapsed time by the speed, take off whole sequence lengths and select the frame in which the
 * rest falls. At the end of a sequence the repeat counter, the next sequence and the flags decide
 * whether playback goes on. Clock times are passed in by the tests, so nothing depends on real
 * time.
 */
#include "engine/core/AnimationEntity.h"
#include "engine/tests/AnimationTestSupport.h"

namespace engine::testing {
namespace {

class FramePlayerTest : public AnimationTest {
protected:
    void TearDown() override
    {
        for (FrameSequence &sequence : m_sequences)
            m_resources.FreeMemRes(sequence.pFrames);
        AnimationTest::TearDown();
    }
    // nFrames frames of 10 x 8 from image 77, each dwDuration ms.
    FrameSequence &MakeSequence(uint32_t nFrames, uint32_t dwDuration)
    {
        FrameSequence &sequence = m_sequences.emplace_back();
        MakeFrameSequence(m_resources, sequence, nFrames, 77, 10, 8, dwDuration);
        // MakeFrameSequence leaves dwTotal at 0, and a player treats a zero total as a sequence
        // without length, so this must run before direct playback.
        sequence.ComputeTotal();
        return sequence;
    }
    FramePlayer Player(FrameSequence &sequence, double dSpeed, uint32_t dwFlags)
    {
        FramePlayer player;
        player.pSequence = &sequence;
        player.dSpeed = dSpeed;
        player.dwFlags = dwFlags;
        player.bHasFrame = 1;
        return player;
    }

    // A deque keeps references valid when elements are added at the end; a vector could move
    // earlier sequences and break the players' pointers and the pNext links.
    std::deque<FrameSequence> m_sequences;
};

// At speed 2 the 400 ms sequence lasts 200 ms on the clock. By 1250 the player has covered 500 ms
// of animation: one cycle comes off, the start moves from 1000 to 1200, and the remaining 100 ms
// are exactly where frame 1 begins.
TEST_F(FramePlayerTest, AtSpeedTwoASequenceWrapsOnceAndTheStartMovesByItsRealLength)
{
    FramePlayer player = Player(MakeSequence(4, 100), 2.0, kPlayerPlaying | kPlayerLoopLast);
    EXPECT_EQ(player.Advance(1000), kPlayerFrameSelected);
    EXPECT_EQ(player.nFrameIndex, 0u);
    EXPECT_EQ(player.Advance(1250), kPlayerFrameSelected);
    EXPECT_EQ(player.dwStartTime, 1200u);
    EXPECT_EQ(player.nFrameIndex, 1u) << "t = 100";
    EXPECT_EQ(player.nSourceX, 10) << "frames lie side by side";
    EXPECT_EQ(player.dwImageId, 77u);
    EXPECT_EQ(player.Advance(1250), kPlayerFrameSelected) << "1 at every call while a frame is selected";
}

TEST_F(FramePlayerTest, TheEndStopsKeepsTheLastFrameOrRewindsWithItsCode)
{
    struct Row {
        const char *name;
        uint32_t dwFlags;
        uint32_t dwEnd;
        // Used as a switch: 0 expects a cleared start time, another value expects 1400, the time
        // of the call that met the end.
        uint32_t dwStartAfter;
    };
    const Row rows[] = {
        {"plain end", kPlayerPlaying, kPlayerNothingNew, 1000},
        {"rewind", kPlayerPlaying | kPlayerRewindAtEnd, kPlayerFrameSelected, 0},
        {"rewind with code", kPlayerPlaying | kPlayerRewindAtEnd | kPlayerEndCode, kPlayerEndedCode, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FrameSequence &sequence = MakeSequence(4, 100);
        // A different image marks the last frame, because at the end the index returns to 0 while
        // the picture stays.
        sequence.pFrames[3].dwResourceId = 78;
        FramePlayer player = Player(sequence, 1.0, row.dwFlags);
        player.Advance(1000);
        player.Advance(1350);
        EXPECT_EQ(player.dwImageId, 78u);
        EXPECT_EQ(player.Advance(1400), row.dwEnd);
        EXPECT_EQ(player.dwFlags & kPlayerPlaying, 0u);
        EXPECT_EQ(player.bHasFrame, 0u);
        EXPECT_EQ(player.dwImageId, 78u) << "the last frame stays drawn";
        EXPECT_EQ(player.nFrameIndex, 0u);
        EXPECT_EQ(player.dwStartTime, row.dwStartAfter == 0 ? 0u : 1400u);
    }
}

// At speed 0 no animation time passes, so not even frame 0 is selected and the image id stays 0,
// however far the clock runs beyond 400 ms.
TEST_F(FramePlayerTest, SpeedZeroNeverChangesTheFrame)
{
    FramePlayer player = Player(MakeSequence(4, 100), 0.0, kPlayerPlaying);
    for (uint32_t t = 1000; t < 3000; t += 70)
        EXPECT_EQ(player.Advance(t), kPlayerNothingNew);
    EXPECT_EQ(player.dwImageId, 0u);
}

TEST_F(FramePlayerTest, APausedPlayerResumesOnTheFrameItShowed)
{
    FramePlayer player = Player(MakeSequence(4, 100), 1.0, kPlayerPlaying);
    player.Advance(1000);
    player.Advance(1150);
    EXPECT_EQ(player.nFrameIndex, 1u);
    player.dwFlags &= ~uint32_t {kPlayerPlaying};
    EXPECT_EQ(player.Advance(3000), kPlayerPaused);
    EXPECT_EQ(player.Advance(6150), kPlayerPaused);
    // While paused, Advance pulls the start along: frame 1 begins 100 ms into the sequence, so at
    // 6150 the start is 6050. After resuming, 6260 makes 210 ms, which is frame 2.
    EXPECT_EQ(player.dwStartTime, 6050u);
    player.dwFlags |= kPlayerPlaying;
    EXPECT_EQ(player.Advance(6150), kPlayerFrameSelected);
    EXPECT_EQ(player.nFrameIndex, 1u) << "from that frame's beginning";
    player.Advance(6260);
    EXPECT_EQ(player.nFrameIndex, 2u) << "the time after resuming counts";
}

TEST_F(FramePlayerTest, AChainMovesToItsNextSequenceAndLoopsTheLast)
{
    FrameSequence &a = MakeSequence(3, 100);
    FrameSequence &b = MakeSequence(5, 100);
    a.pNext = &b;
    FramePlayer player = Player(a, 1.0, kPlayerPlaying | kPlayerLoopLast);
    player.Advance(1000);
    // Sequence a lasts 300 ms, so after 350 ms b takes over with 50 ms already played and its
    // start at 1300.
    EXPECT_EQ(player.Advance(1350), kPlayerFrameSelected);
    EXPECT_EQ(player.pSequence, &b);
    EXPECT_EQ(player.dwStartTime, 1300u);
    EXPECT_EQ(player.nFrameIndex, 0u);
    EXPECT_EQ(player.Advance(1820), kPlayerFrameSelected);
    EXPECT_EQ(player.pSequence, &b) << "the last sequence repeats";
    EXPECT_EQ(player.dwStartTime, 1800u);

    // A repeat counter plays a sequence again before the chain goes on.
    FramePlayer repeated = Player(a, 1.0, kPlayerPlaying);
    repeated.nRepeat = 2;
    repeated.Advance(1000);
    // 650 ms hold two full runs of 300, which use up both repeats, and a third run starts at 1600.
    // By 1950 that run is over too, and the chain goes on to b.
    EXPECT_EQ(repeated.Advance(1650), kPlayerFrameSelected);
    EXPECT_EQ(repeated.pSequence, &a);
    EXPECT_EQ(repeated.nRepeat, 0u);
    EXPECT_EQ(repeated.Advance(1950), kPlayerFrameSelected);
    EXPECT_EQ(repeated.pSequence, &b);
}

// A zero total leaves nothing to wait for, so repeats and loops are not honoured: playback passes
// to a next sequence that has a length, or stops. The self-linked row guards against following the
// link for ever.
TEST_F(FramePlayerTest, ZeroTotalsEndOrPassOnWithoutLooping)
{
    FrameSequence &empty = MakeSequence(0, 100);
    FrameSequence &silent = MakeSequence(3, 0);
    FrameSequence &normal = MakeSequence(2, 100);
    struct Row {
        const char *name;
        FrameSequence *pStart;
        uint32_t nRepeat;
        uint32_t dwFlags;
        FrameSequence *pNext;
        bool bEnds;
    };
    const Row rows[] = {
        {"no frames, looping", &empty, 0, kPlayerPlaying | kPlayerLoopLast, nullptr, true},
        {"zero durations, repeat counter", &silent, 5, kPlayerPlaying, nullptr, true},
        {"zero durations, chained on", &silent, 3, kPlayerPlaying | kPlayerLoopLast, &normal, false},
        {"zero durations linked to itself", &silent, 0, kPlayerPlaying | kPlayerLoopLast, &silent, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.pStart->pNext = row.pNext;
        FramePlayer player = Player(*row.pStart, 1.0, row.dwFlags);
        player.nRepeat = row.nRepeat;
        player.Advance(1000);
        player.Advance(1050);
        EXPECT_EQ((player.dwFlags & kPlayerPlaying) == 0, row.bEnds);
        if (!row.bEnds) {
            EXPECT_EQ(player.pSequence, &normal);
        }
        row.pStart->pNext = nullptr;
    }
}

TEST_F(FramePlayerTest, ALongGapIsTakenInWholeCyclesAtOnce)
{
    FramePlayer player = Player(MakeSequence(4, 100), 1.0, kPlayerPlaying | kPlayerLoopLast);
    player.Advance(1000);
    // 4000000150 ms are 10000000 cycles of 400 ms plus 150, so frame 1 is due. The counted player
    // below loses the same ten million from its repeat counter in a single call.
    EXPECT_EQ(player.Advance(1000 + 4000000150u), kPlayerFrameSelected);
    EXPECT_EQ(player.nFrameIndex, 1u);
    EXPECT_EQ(player.dwStartTime, 1000u + 4000000000u);

    FramePlayer counted = Player(MakeSequence(4, 100), 1.0, kPlayerPlaying);
    counted.nRepeat = 3000000000u;
    counted.Advance(1000);
    EXPECT_EQ(counted.Advance(1000 + 4000000250u), kPlayerFrameSelected);
    EXPECT_EQ(counted.nFrameIndex, 2u);
    EXPECT_EQ(counted.nRepeat, 3000000000u - 10000000u);
}

TEST_F(FramePlayerTest, TheClockWrapIsAnOrdinaryStep)
{
    FramePlayer player = Player(MakeSequence(4, 100), 1.0, kPlayerPlaying | kPlayerLoopLast);
    player.Advance(0xFFFFFF00u);
    // Unsigned subtraction gives 0x150 - 0xFFFFFF00 = 0x250, the 592 ms elapsed; one cycle of
    // 0x190 added to the start then wraps it to 0x90.
    EXPECT_EQ(player.Advance(0x150), kPlayerFrameSelected);
    EXPECT_EQ(player.nFrameIndex, 1u) << "592 ms played: one cycle and 192 ms";
    EXPECT_EQ(player.dwStartTime, 0x90u) << "the start wraps with the clock";
}

TEST_F(FramePlayerTest, MakeFrameSequenceFreesThePreviousArrayAndRefusesHugeCounts)
{
    FrameSequence sequence;
    MakeFrameSequence(m_resources, sequence, 3, 5, 20, 16, 40);
    AnimationFrame *pFirst = sequence.pFrames;
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(sequence.pFrames[2].nSourceX, 40);
    EXPECT_EQ(sequence.dwTotal, 0u) << "computed when the animation is set";
    // A refused count still frees the old array and leaves the sequence empty, so the earlier
    // frames are lost to the caller.
    MakeFrameSequence(m_resources, sequence, kMaxSequenceFrames + 1, 5, 20, 16, 40);
    EXPECT_EQ(m_resources.GetMemResSize(pFirst), 0u);
    EXPECT_EQ(sequence.GetFrameCount(), 0u);
    EXPECT_EQ(sequence.nFrameWidth, 20);
}

// Both players carry the owning flag, but the second sequence's struct lives in the fixture's
// deque. As that struct is no registry block, neither it nor its frame array is freed, though the
// array itself came from the registry.
TEST_F(FramePlayerTest, AnOwningPlayerFreesOnlyRegistryBlocks)
{
    auto *pOwned = static_cast<FrameSequence *>(m_resources.NewMemRes(sizeof(FrameSequence)));
    MakeFrameSequence(m_resources, *pOwned, 2, 5, 20, 16, 40);
    // Saved now because pOwned can't be read after the delete; from then on both pointers are just
    // keys for the size lookup, which gives 0 for a freed block.
    AnimationFrame *pFrames = pOwned->pFrames;
    FrameSequence &gameOwned = MakeSequence(2, 40);

    EntitySize size {20, 16};
    GameEntity *pOwning = Game().CreateAnimationEntity(2, 50, 50, &size, "a");
    GameEntity *pBorrowing = Game().CreateAnimationEntity(2, 50, 50, nullptr, "b");
    ASSERT_NE(pOwning, nullptr);
    EXPECT_TRUE(pOwning->IsAttached());
    EXPECT_EQ(pOwning->GetType(), kEntityFrames);
    EXPECT_EQ(pOwning->IsShown(), 0u);
    AnimationEntity(*pOwning).SetAnimation(pOwned, 1.0, kPlayerOwnsSequence);
    AnimationEntity(*pBorrowing).SetAnimation(&gameOwned, 1.0, kPlayerOwnsSequence | kPlayerCarried);
    EXPECT_EQ(pOwning->GetTypeRecord()->dwResourceId, 5u);
    EXPECT_EQ(pOwned->dwTotal, 80u);

    Core().DeleteEntity(pOwning->GetId());
    EXPECT_EQ(m_resources.GetMemResSize(pFrames), 0u);
    EXPECT_EQ(m_resources.GetMemResSize(pOwned), 0u);
    Core().DeleteEntity(pBorrowing->GetId());
    EXPECT_NE(m_resources.GetMemResSize(gameOwned.pFrames), 0u) << "the game's sequence is left alone";
}

// Create on an entity that already has an animation frees the owned sequence with its frames and
// zeroes the player. The type record keeps its address while its image and size change to those of
// the new sequence.
TEST_F(FramePlayerTest, ASecondCreateReleasesTheFirstAndStartsAFreshPlayer)
{
    auto *pOwned = static_cast<FrameSequence *>(m_resources.NewMemRes(sizeof(FrameSequence)));
    MakeFrameSequence(m_resources, *pOwned, 2, 5, 20, 16, 40);
    AnimationFrame *pFrames = pOwned->pFrames;
    GameEntity *pEntity = Game().CreateAnimationEntity(2, 50, 50, nullptr, "a");
    AnimationEntity animation(*pEntity);
    animation.SetAnimation(pOwned, 1.0, kPlayerOwnsSequence | kPlayerPlaying);
    animation.GetPlayer()->nRepeat = 3;
    const EntityTypeRecord *pRecord = pEntity->GetTypeRecord();

    FrameSequence &next = MakeSequence(4, 100);
    EXPECT_EQ(animation.Create(&next, 2.0, kPlayerPlaying), 999999u);
    EXPECT_EQ(m_resources.GetMemResSize(pFrames), 0u);
    EXPECT_EQ(m_resources.GetMemResSize(pOwned), 0u);
    EXPECT_EQ(pEntity->GetTypeRecord(), pRecord) << "rebuilt in place for the layer entry";
    EXPECT_EQ(animation.GetPlayer()->nRepeat, 0u) << "a zeroed player";
    EXPECT_EQ(animation.GetPlayer()->pSequence, &next);
    EXPECT_EQ(animation.GetPlayer()->dSpeed, 2.0);
    EXPECT_EQ(pRecord->dwResourceId, 77u);
    EXPECT_EQ(pRecord->nWidth, 10);
}

TEST_F(FramePlayerTest, TheEntityStartsStoppedAndPlaysOnceStarted)
{
    GameEntity *pEntity = Game().CreateAnimationEntity(2, 50, 50, nullptr, "a");
    AnimationEntity animation(*pEntity);
    FrameSequence &sequence = MakeSequence(4, 100);
    animation.GetPlayer()->nRepeat = 2;
    animation.SetAnimation(&sequence, 1.0, 0);
    EXPECT_EQ(animation.GetPlayer()->nRepeat, 2u) << "kept";
    EXPECT_EQ(animation.GetPlayer()->dwImageId, 0u) << "nothing drawn before the first advance";
    EXPECT_EQ(animation.IsPlaying(), 0u);
    // The paused call selects no frame but does set the start to 1000, so after Play the call at
    // 1120 finds 120 ms elapsed and picks frame 1.
    EXPECT_EQ(animation.Advance(1000), kPlayerPaused);
    animation.Play();
    EXPECT_EQ(animation.IsPlaying(), 1u);
    EXPECT_EQ(animation.Advance(1120), kPlayerFrameSelected);
    EXPECT_EQ(animation.GetPlayer()->nFrameIndex, 1u);
    EXPECT_EQ(animation.SetAnimation(nullptr, 2.0, 0), 999999u);
    EXPECT_EQ(animation.GetPlayer()->pSequence, &sequence) << "a null sequence changes nothing";

    GameEntity *pPlain = Core().CreateEntity(kEntityPlain, "", 0, 0, 1, 1, 0.0, 1, 1, 1.0);
    EXPECT_EQ(AnimationEntity(*pPlain).Advance(1000), 0u);
    EXPECT_EQ(AnimationEntity(*pPlain).SetAnimation(&sequence, 1.0, 0), 0u);
}

}  // namespace
}  // namespace engine::testing
