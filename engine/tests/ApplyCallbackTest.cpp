/*
 * Calls the step callbacks directly, with no request list or tick around them, and checks what one
 * run after another does to an entity and its parameter block. A callback returns 0 while it has
 * more to do and 1 when it is finished. What has to last between runs, such as the speed, the
 * start time or the remaining count, lives in the parameter block, so passing the same block again
 * continues the work. The image frame tests keep entity and block in their fixture and must call
 * Make before they run or read anything.
 */
#include "engine/core/ImageEntity.h"
#include "engine/tests/AnimationTestSupport.h"

#include <cmath>
#include <string>

namespace engine::testing {
namespace {

using ApplyCallbackTest = AnimationTest;

// The due test works on now - last in unsigned 32-bit arithmetic. From 0xFFFFFFF0 with a step of
// 30, now 0x0D gives 29 and now 0x0E gives 30, so the step falls due on time across the wrap.
// Comparing now with last + step would fail there: the sum wraps to 0x0E, and 0xFFFFFFFF would
// already count as past it.
TEST_F(ApplyCallbackTest, DueTestComparesByDifferenceAcrossTheClockWrap)
{
    struct Row {
        const char *name;
        uint32_t dwLast;
        uint32_t dwStep;
        uint32_t dwNow;
        uint32_t dwDue;
    };
    const Row rows[] = {
        {"one ms early", 1000, 30, 1029, 0},
        {"on time", 1000, 30, 1030, 1},
        {"late", 1000, 30, 1100, 1},
        {"before the wrap", 0xFFFFFFF0u, 30, 0xFFFFFFFFu, 0},
        {"just short across the wrap", 0xFFFFFFF0u, 30, 0x0D, 0},
        {"due across the wrap", 0xFFFFFFF0u, 30, 0x0E, 1},
        {"step 0", 5000, 0, 5000, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ApplyParams p;
        p.dwLastStep = row.dwLast;
        p.dwStepTime = row.dwStep;
        EXPECT_EQ(IsApplyDue(p, row.dwNow), row.dwDue);
        // A query that comes too early must leave the last step alone, or asking often would keep
        // putting the step off. In the late row 1100 is stored and not 1030, so lost time is not
        // made up.
        EXPECT_EQ(p.dwLastStep, row.dwDue != 0 ? row.dwNow : row.dwLast) << "clock mode 1 takes now";
    }
}

// Speed is in hundredths of a pixel, cut to whole pixels. A run that would pass the target lands
// on it and still returns 0; the next run starts there and returns 1. In the diagonal row the
// distance is 50 and the speed 10, so the step is (30 * 10 / 50, 40 * 10 / 50) = (6, 8). In the
// rounding row the steps -4.10 and -2.87 become -4 and -3.
TEST_F(ApplyCallbackTest, MoveStepsAndFinishesOnlyOnTheRunThatStartsOnTarget)
{
    struct Row {
        const char *name;
        EnginePoint start;
        EnginePoint target;
        int32_t nSpeed;
        std::vector<EnginePoint> path;  // position after each unfinished run
    };
    const Row rows[] = {
        {"250 moves 2 pixels", {0, 0}, {5, 0}, 250, {{2, 0}, {4, 0}, {5, 0}}},
        {"vertical", {7, 10}, {7, 3}, 300, {{7, 7}, {7, 4}, {7, 3}}},
        {"diagonal lands on (6, 8)", {0, 0}, {30, 40}, 1000, {{6, 8}, {12, 16}, {18, 24}, {24, 32}, {30, 40}}},
        {"rounding away from zero", {10, 10}, {0, 3}, 500, {{6, 7}, {2, 4}, {0, 3}}},
        {"created on its target", {4, 4}, {4, 4}, 500, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        GameEntity &entity = MakeEntity(row.start.x, row.start.y);
        ApplyParams p;
        p.nTargetX = row.target.x;
        p.nTargetY = row.target.y;
        p.Word(kWordSpeed) = row.nSpeed;
        for (const EnginePoint &expected : row.path) {
            ASSERT_EQ(MoveStepCallback(&entity, &p, &Core(), 0), 0u);
            EXPECT_EQ(entity.GetX(), expected.x);
            EXPECT_EQ(entity.GetY(), expected.y);
        }
        EXPECT_EQ(MoveStepCallback(&entity, &p, &Core(), 0), 1u);
    }

    // Positions far apart: the distance is taken without overflow.
    GameEntity &far = MakeEntity(-2000000000, 0);
    ApplyParams farMove;
    farMove.nTargetX = 2000000000;
    farMove.nTargetY = 1;
    farMove.Word(kWordSpeed) = 100;
    // The x difference is 4000000000, more than int32_t can hold. One pixel along this line is
    // nearly 1 in x and nearly 0 in y, so x grows by 1 and y stays.
    EXPECT_EQ(MoveStepCallback(&far, &farMove, &Core(), 0), 0u);
    EXPECT_EQ(far.GetX(), -1999999999);
    EXPECT_EQ(far.GetY(), 0);

    // Below 100 hundredths the integer speed is 0: it never moves, never ends.
    GameEntity &slow = MakeEntity(0, 0);
    ApplyParams p;
    p.nTargetX = 10;
    p.nTargetY = 0;
    p.Word(kWordSpeed) = 99;
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(MoveStepCallback(&slow, &p, &Core(), 0), 0u);
    EXPECT_EQ(slow.GetX(), 0);
}

// Growth is in thousandths: 200 becomes 220, 242, then 266.2 cut to 266. Order shows in the row
// with acceleration 100 and growth 500: (100 + 100) * 1.5 = 300, where growth first would give
// 250. A cap of 0 sets no limit.
TEST_F(ApplyCallbackTest, SpeedTakesAccelerationThenGrowthThenTheCap)
{
    struct Row {
        const char *name;
        int32_t nSpeed, nCap, nAcceleration, nGrowth;
        std::vector<int32_t> speeds;  // word 7 after each run
    };
    const Row rows[] = {
        {"10 percent growth", 200, 0, 0, 100, {220, 242, 266}},
        {"the sign of a negative cap wins", 500, -300, 0, 0, {-300}},
        {"a negative speed turns the cap", -500, 300, 0, 0, {-300}},
        {"acceleration up to the cap", 500, 600, 50, 0, {550, 600, 600}},
        {"acceleration before growth", 100, 0, 100, 500, {300, 600}},
        {"shrinking", 1000, 0, 0, -500, {500, 250, 125}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        GameEntity &entity = MakeEntity(0, 0);
        ApplyParams p;
        // Far enough away that the few runs of a row, at most 10 pixels each, do not reach the
        // target while the speed is being watched.
        p.nTargetX = 1000000;
        p.nTargetY = 0;
        p.Word(kWordSpeed) = row.nSpeed;
        p.Word(kWordSpeedCap) = row.nCap;
        p.Word(kWordAcceleration) = row.nAcceleration;
        p.Word(kWordGrowth) = row.nGrowth;
        for (int32_t nExpected : row.speeds) {
            MoveStepCallback(&entity, &p, &Core(), 0);
            EXPECT_EQ(p.Word(kWordSpeed), nExpected);
        }
    }
}

// The step is in hundredths, so -10 takes 0.1 off an alpha of 1.0. Ten inexact subtractions leave
// a tiny rest above 0, which the eleventh run cuts to exactly 0. The end is seen at the start of a
// run, hence the twelfth.
TEST_F(ApplyCallbackTest, FadeSetsExactlyTheTargetOnTheEleventhRunAndEndsOnTheTwelfth)
{
    GameEntity &entity = MakeEntity();
    ApplyParams p;
    p.Word(kWordFadeStep) = -10;
    p.Word(kWordFadeTarget) = 0;
    for (int nRun = 1; nRun <= 10; ++nRun)
        ASSERT_EQ(FadeStepCallback(&entity, &p, &Core(), 0), 0u) << "run " << nRun;
    EXPECT_GT(entity.GetAlpha(), 0.0) << "ten additions of -0.1 leave a little";
    EXPECT_LT(entity.GetAlpha(), 1e-12);
    EXPECT_EQ(FadeStepCallback(&entity, &p, &Core(), 0), 0u);
    EXPECT_EQ(entity.GetAlpha(), 0.0);
    EXPECT_EQ(FadeStepCallback(&entity, &p, &Core(), 0), 1u);

    // Upward, the last step is cut at the target; step 0 ends at once.
    entity.SetAlpha(0.5);
    // 0.5 + 0.3 would be 0.8, past the target, so the alpha is set to 0.7 instead.
    p.Word(kWordFadeStep) = 30;
    p.Word(kWordFadeTarget) = 70;
    EXPECT_EQ(FadeStepCallback(&entity, &p, &Core(), 0), 0u);
    EXPECT_DOUBLE_EQ(entity.GetAlpha(), 0.7);
    EXPECT_EQ(FadeStepCallback(&entity, &p, &Core(), 0), 1u);
    // With step 0 the target 0 could not be reached from 0.7. The callback finishes and leaves the
    // alpha as it is.
    p.Word(kWordFadeStep) = 0;
    p.Word(kWordFadeTarget) = 0;
    EXPECT_EQ(FadeStepCallback(&entity, &p, &Core(), 0), 1u);
    EXPECT_DOUBLE_EQ(entity.GetAlpha(), 0.7);
}

// Width and height are cut at their targets separately: 10, 14, 18, then 22 cut to 20, and 30, 24,
// then 18 cut to 20. The height arrives one run earlier and waits, since the callback finishes
// when both match at the start of a run.
TEST_F(ApplyCallbackTest, ResizeStepsToTheTargetAndAZeroStepAboveItNeverEnds)
{
    GameEntity &entity = MakeEntity(100, 100, 10, 30);
    ApplyParams p;
    p.Word(kWordTargetWidth) = 20;
    p.Word(kWordTargetHeight) = 20;
    p.Word(kWordWidthStep) = 4;
    p.Word(kWordHeightStep) = -6;
    const int32_t sizes[][2] = {{14, 24}, {18, 20}, {20, 20}};
    for (const auto &size : sizes) {
        ASSERT_EQ(ResizeStepCallback(&entity, &p, &Core(), 0), 0u);
        EXPECT_EQ(entity.GetWidth(), size[0]);
        EXPECT_EQ(entity.GetHeight(), size[1]);
    }
    EXPECT_EQ(ResizeStepCallback(&entity, &p, &Core(), 0), 1u);

    GameEntity &stuck = MakeEntity(100, 100, 30, 20);
    p.Word(kWordWidthStep) = 0;
    p.Word(kWordHeightStep) = 0;
    // The height already matches, so the width alone, 30 against a target of 20, keeps this
    // unfinished.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(ResizeStepCallback(&stuck, &p, &Core(), 0), 0u);
    EXPECT_EQ(stuck.GetWidth(), 30);
}

// The first run notes the start, so time spent before it does not count. From 0xFFFFFF00 the end
// is at 0xF4, past the wrap, and 499 ms is still too short. No entity is needed.
TEST_F(ApplyCallbackTest, WaitCountsFromItsFirstRunAcrossTheWrap)
{
    const uint32_t starts[] = {1000, 0xFFFFFF00u};
    for (uint32_t dwStart : starts) {
        SCOPED_TRACE(dwStart);
        ApplyParams p;
        p.dwDuration = 500;
        EXPECT_EQ(WaitCallback(nullptr, &p, &Core(), dwStart), 0u);
        EXPECT_EQ(WaitCallback(nullptr, &p, &Core(), dwStart + 499), 0u);
        EXPECT_EQ(WaitCallback(nullptr, &p, &Core(), dwStart + 500), 1u);
    }
}

TEST_F(ApplyCallbackTest, ShowHideAndEntityCallbacksWithoutEntityFinish)
{
    GameEntity &entity = MakeEntity();
    ApplyParams p;
    p.Word(kWordShow) = 0;
    EXPECT_EQ(ShowHideCallback(&entity, &p, &Core(), 0), 1u);
    EXPECT_EQ(entity.IsShown(), 0u);
    p.Word(kWordShow) = 5;
    EXPECT_EQ(ShowHideCallback(&entity, &p, &Core(), 0), 1u);
    EXPECT_EQ(entity.IsShown(), 1u);

    ApplyCallback entityCallbacks[] = {MoveStepCallback, ShowHideCallback, FadeStepCallback, ImageFramesCallback,
                                       ResizeStepCallback};
    // A null entity ends the request at once, so one whose target is gone does not stay in the
    // list.
    for (ApplyCallback pfn : entityCallbacks)
        EXPECT_EQ(pfn(nullptr, &p, &Core(), 0), 1u);
}

class ImageFramesTest : public AnimationTest {
protected:
    // Runs the callback at now; the start is 1000.
    uint32_t RunAt(uint32_t dwOffset) { return ImageFramesCallback(m_pEntity, &m_params, &Core(), 1000 + dwOffset); }
    uint32_t Frame() const { return ImageEntity(*m_pEntity).GetFrame(); }
    // Gives the test a fresh entity and a fresh parameter block, so nothing noted by an earlier
    // run, such as the start or the count, carries over into the next case.
    void Make(uint16_t nFrames, std::vector<uint32_t> delays, int32_t nMode, int32_t nCount)
    {
        m_pEntity = &MakeImageEntity(AddImage(8, 6, nFrames, std::move(delays)));
        m_params = ApplyParams {};
        m_params.Word(kWordMode) = nMode;
        m_params.Word(kWordCount) = nCount;
    }

    GameEntity *m_pEntity = nullptr;
    ApplyParams m_params;
};

TEST_F(ImageFramesTest, LoopByTimeSelectsFramesByDelayAndCountsCycles)
{
    Make(3, {40, 30, 20}, 0, 2);
    EXPECT_EQ(RunAt(0), 0u) << "the first run only notes the start";
    EXPECT_EQ(m_params.dwStart, 1000u);
    // A cycle is 40 + 30 + 20 = 90 ms. Offset 50 lies in 40 to 69, which is frame 1, and offset 75
    // lies in 70 to 89, which is frame 2.
    EXPECT_EQ(RunAt(50), 0u);
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(m_params.dwStepTime, 30u) << "the next run comes with the next frame";
    EXPECT_EQ(RunAt(75), 0u);
    EXPECT_EQ(Frame(), 2u);
    EXPECT_EQ(m_params.dwStepTime, 20u);
    // The count goes by the frame shown when the run starts. The run at 75 arrives on frame 2 and
    // counts nothing; this one starts there and takes the count from 2 to 1.
    EXPECT_EQ(RunAt(80), 0u) << "each run on the last frame counts one down";
    EXPECT_EQ(m_params.Word(kWordCount), 1);
    EXPECT_EQ(m_params.dwStepTime, Core().GetFrameInterval()) << "no change: the frame interval";
    EXPECT_EQ(RunAt(90), 1u) << "on the last frame with count 1";

    // A time limit ends the loop on the last frame, whatever the count.
    Make(3, {40, 30, 20}, 0, -1);
    m_params.dwDuration = 100;
    RunAt(0);
    EXPECT_EQ(RunAt(100), 0u);
    EXPECT_EQ(Frame(), 0u) << "100 mod 90 falls in frame 0";
    EXPECT_EQ(RunAt(101), 1u);
    EXPECT_EQ(Frame(), 2u);
}

TEST_F(ImageFramesTest, ZeroDelaysAndMissingImagesNeitherDivideNorHang)
{
    // The delays add up to a cycle of 0 ms, which cannot serve as a divisor for the elapsed time.
    Make(3, {0, 0, 0}, 2, -1);
    for (uint32_t t = 0; t < 1000; t += 7)
        ASSERT_EQ(RunAt(t), 0u);
    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(m_params.dwStepTime, Core().GetFrameInterval());

    // A plain entity has no image record: every mode finishes.
    GameEntity &plain = MakeEntity();
    for (int32_t nMode = 0; nMode <= 4; ++nMode) {
        SCOPED_TRACE(nMode);
        ApplyParams p;
        p.Word(kWordMode) = nMode;
        // A count of 5 is left, so the finish comes from the missing image and not from a count
        // that ran out.
        p.Word(kWordCount) = 5;
        EXPECT_EQ(ImageFramesCallback(&plain, &p, &Core(), 1000), 1u);
    }
}

// The count word changes its meaning with the mode: steps to take in mode 1, milliseconds in mode
// 2, the frame to set in mode 3. In mode 3 the mask matters: 0x10007 mod 3 would be 2, while 7 mod
// 3 is 1.
TEST_F(ImageFramesTest, SingleStepsRunForATimeAndSetFrame)
{
    Make(3, {40, 30, 20}, 1, 2);
    EXPECT_EQ(RunAt(0), 0u);
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(m_params.dwStepTime, 30u);
    EXPECT_EQ(RunAt(30), 1u) << "the count reached 0";
    EXPECT_EQ(Frame(), 2u);

    Make(3, {40, 30, 20}, 2, 100);
    EXPECT_EQ(RunAt(0), 0u);
    EXPECT_EQ(RunAt(100), 0u);
    EXPECT_EQ(RunAt(101), 1u) << "past the time";

    Make(3, {40, 30, 20}, 3, 0x10007);
    EXPECT_EQ(RunAt(0), 1u);
    EXPECT_EQ(Frame(), 1u) << "(7 & 0xFFFF) mod 3";
}

}  // namespace
}  // namespace engine::testing
