/*
 * Advances animation requests one run at a time: a callback compares the entity's present state,
 * or the counters in its ApplyParams block, with a goal, makes one step and returns nonzero once
 * nothing is left to do. InitApplyParams stamps the block's times and IsApplyDue spaces the runs
 * by dwStepTime, which ImageFramesCallback rewrites as it goes. The callbacks give the same word
 * numbers different meanings, so a block must be filled for the one callback that will read it.
 */
#include "engine/core/ApplyCallbacks.h"

#include "engine/core/EngineClock.h"
#include "engine/core/GameCore.h"
#include "engine/core/GameEntity.h"
#include "engine/core/ImageEntity.h"
#include "engine/core/Rect.h"

#include <cmath>
#include <cstdlib>

namespace engine {

namespace {

enum ImageFramesMode : int32_t {
    kFramesLoopByTime = 0,
    kFramesSingleSteps = 1,
    kFramesRunForTime = 2,
    kFramesSetFrame = 3,
};

// Rounds halves away from zero, so steps in opposite directions mirror each other: 2.5 becomes 3
// and -2.5 becomes -3.
int32_t Nearest(double v)
{
    return static_cast<int32_t>(v >= 0.0 ? v + 0.5 : v - 0.5);
}

// One step of s pixels along the straight line to the target, landing on it exactly once s covers
// the rest. From (0, 0) to (30, 40) with s = 10 the distance is 50, so the step is (6, 8).
EnginePoint NextMovePosition(int32_t cx, int32_t cy, int32_t tx, int32_t ty, int32_t s)
{
    int64_t dx = static_cast<int64_t>(tx) - cx;
    int64_t dy = static_cast<int64_t>(ty) - cy;
    if (cx == tx) {
        if (std::llabs(dy) > s)
            return {cx, cy > ty ? ClampTo32(int64_t {cy} - s) : ClampTo32(int64_t {cy} + s)};
        return {tx, ty};
    }
    if (cy == ty && std::llabs(dx) > s)
        return {cx > tx ? ClampTo32(int64_t {cx} - s) : ClampTo32(int64_t {cx} + s), cy};
    // In doubles: the squares of far-apart 32-bit positions overflow 64 bits.
    double fx = static_cast<double>(dx), fy = static_cast<double>(dy);
    auto d = static_cast<int64_t>(std::sqrt(fx * fx + fy * fy));
    if (s >= d)
        return {tx, ty};
    // cx and tx differ by now, so d is at least 1 and can be divided by.
    double dd = static_cast<double>(d);
    return {ClampTo32(cx + int64_t {Nearest(s * fx / dd)}), ClampTo32(cy + int64_t {Nearest(s * fy / dd)})};
}

// Acceleration, then growth, then the cap: a speed beyond the cap's size
// becomes the cap times the speed's sign, so a negative cap turns a
// positive speed round.
int32_t UpdateSpeed(const ApplyParams &p, int32_t nSpeed)
{
    int64_t v = nSpeed;
    if (p.Word(kWordAcceleration) != 0)
        v += p.Word(kWordAcceleration);
    // Growth is per thousand and the division drops the fraction: speed 200 with acceleration 50
    // and growth 100 gives 250 * 1100 / 1000 = 275, while a speed of 5 with growth 100 alone stays
    // 5.
    if (p.Word(kWordGrowth) != 0)
        v = (int64_t {p.Word(kWordGrowth)} + 1000) * v / 1000;
    int64_t nCap = p.Word(kWordSpeedCap);
    if (nCap != 0 && std::llabs(v) > std::llabs(nCap))
        v = v < 0 ? -nCap : nCap;
    return ClampTo32(v);
}

// Stops at the target instead of passing it: 100 with step -30 and target 50 gives 70, then 50. A
// nonzero step that points away from the target lands on it at once.
int32_t StepToward(int32_t nNow, int32_t nStep, int32_t nTarget)
{
    int64_t n = int64_t {nNow} + nStep;
    if (nStep < 1)
        return n < nTarget ? nTarget : ClampTo32(n);
    return n > nTarget ? nTarget : ClampTo32(n);
}

}  // namespace

// With dwLastStep set to now, the first run comes a full step later. dwDuration stays 0 and is for
// the caller to fill where the callback reads it.
ApplyParams InitApplyParams(uint32_t dwStep, uint32_t dwCommand, uintptr_t param, uint32_t dwTarget)
{
    ApplyParams params;
    uint32_t dwNow = GetLastEngineTime();
    params.dwLastStep = dwNow;
    params.dwStart = dwNow;
    params.dwStepTime = dwStep;
    params.dwMessageCommand = dwCommand;
    params.messageParam = param;
    params.dwMessageTarget = dwTarget;
    return params;
}

uint32_t IsApplyDue(ApplyParams &params, uint32_t dwNow)
{
    if (dwNow - params.dwLastStep < params.dwStepTime)
        return 0;
    // Mode 1 forgets lost time; otherwise it is made up. With last step 1000, step 100 and now
    // 1350, mode 1 stores 1350, while the other branch stores 1100 and stays due for two more
    // calls.
    if (GetClockMode() == 1)
        params.dwLastStep = dwNow;
    else
        params.dwLastStep += params.dwStepTime;
    return 1;
}

uint32_t MoveStepCallback(GameEntity *pEntity, ApplyParams *pParams, GameCore *, uint32_t)
{
    if (pEntity == nullptr)
        return 1;
    ApplyParams &p = *pParams;
    int32_t cx = pEntity->GetX();
    int32_t cy = pEntity->GetY();
    if (cx == p.nTargetX && cy == p.nTargetY)
        return 1;
    // The speed word keeps hundredths but the move uses whole pixels: 250 moves 2. It is updated
    // after the move, so the first run uses the speed as given.
    EnginePoint next = NextMovePosition(cx, cy, p.nTargetX, p.nTargetY, p.Word(kWordSpeed) / 100);
    pEntity->MoveTo(next.x, next.y);
    pEntity->Refresh();
    p.Word(kWordSpeed) = UpdateSpeed(p, p.Word(kWordSpeed));
    return 0;
}

uint32_t ShowHideCallback(GameEntity *pEntity, ApplyParams *pParams, GameCore *, uint32_t)
{
    if (pEntity == nullptr)
        return 1;
    if (pParams->Word(kWordShow) != 0)
        pEntity->Show();
    else
        pEntity->Hide();
    pEntity->Refresh();
    return 1;
}

uint32_t FadeStepCallback(GameEntity *pEntity, ApplyParams *pParams, GameCore *, uint32_t)
{
    if (pEntity == nullptr)
        return 1;
    double a = pEntity->GetAlpha();
    double t = pParams->Word(kWordFadeTarget) / 100.0;
    int32_t s = pParams->Word(kWordFadeStep);
    // Reached or passed in the direction of the step: the exact target is set and the request
    // ends. From 0.5 with step 20 and target 100 the runs set 0.7, 0.9 and 1.0, and the next one
    // ends here.
    if ((a <= t && s < 0) || (a >= t && s > 0)) {
        pEntity->SetAlpha(t);
        pEntity->Refresh();
        return 1;
    }
    if (s == 0)
        return 1;
    double n = a + s / 100.0;
    if (s > 0)
        pEntity->SetAlpha(n < t ? n : t);
    else
        pEntity->SetAlpha(n <= t ? t : n);
    pEntity->Refresh();
    return 0;
}

uint32_t WaitCallback(GameEntity *, ApplyParams *pParams, GameCore *, uint32_t dwNow)
{
    ApplyParams &p = *pParams;
    // The first run only notes its time, so waiting in the queue does not count. A length of 0
    // finishes in that same run.
    if (p.Word(kWordCounter) == 0) {
        p.Word(kWordWaitStart) = static_cast<int32_t>(dwNow);
        p.Word(kWordCounter) = 1;
    }
    return dwNow - static_cast<uint32_t>(p.Word(kWordWaitStart)) >= p.dwDuration ? 1 : 0;
}

uint32_t ImmediateDoneCallback(GameEntity *, ApplyParams *, GameCore *, uint32_t)
{
    return 1;
}

uint32_t ImageFramesCallback(GameEntity *pEntity, ApplyParams *pParams, GameCore *pCore, uint32_t dwNow)
{
    ApplyParams &p = *pParams;
    if (p.Word(kWordCounter) == 0)
        p.dwStart = dwNow;
    ++p.Word(kWordCounter);
    if (pEntity == nullptr)
        return 1;
    ImageEntity image(*pEntity);
    uint32_t nFrames = image.GetFrameCount();
    // Without an image there is no frame to show and no cycle to divide by.
    if (nFrames == 0)
        return 1;
    int32_t &nCount = p.Word(kWordCount);
    switch (p.Word(kWordMode)) {
    case kFramesLoopByTime:
        if (p.dwDuration != 0 && dwNow - p.dwStart > p.dwDuration) {
            image.SetFrame(nFrames - 1);
            return 1;
        }
        // nCount falls on each run that finds the last frame showing, and the request ends when it
        // was 1. A count of 0 drops to -1 and then loops without end, as a negative one does.
        if (image.GetFrame() == nFrames - 1 && nCount >= 0) {
            if (nCount-- == 1)
                return 1;
        }
        break;
    case kFramesSingleSteps:
        if (nCount <= 0)
            return 1;
        --nCount;
        image.NextFrame();
        // The next run waits for the new frame's own delay; the last step returns 1 at once,
        // without waiting.
        p.dwStepTime = image.GetFrameDelay();
        return nCount == 0 ? 1 : 0;
    case kFramesRunForTime:
        // Here dwDuration records the elapsed time and nCount is the limit in ms; a negative limit
        // never ends the run.
        p.dwDuration = dwNow - p.dwStart;
        if (nCount >= 0 && p.dwDuration > static_cast<uint32_t>(nCount))
            return 1;
        break;
    case kFramesSetFrame:
        // The mask keeps the index non-negative before the modulo: count 7 with 5 frames shows
        // frame 2.
        image.SetFrame((static_cast<uint32_t>(nCount) & 0xFFFF) % nFrames);
        return 1;
    default:
        break;
    }
    if (dwNow == p.dwStart)
        return 0;
    // A cycle of 0 ms (every delay 0) selects nothing: the request keeps
    // its place at the frame interval.
    uint32_t dwDelay = image.SetFrameByTime(dwNow - p.dwStart);
    p.dwStepTime = dwDelay != 0 ? dwDelay : pCore->GetFrameInterval();
    return 0;
}

uint32_t RepeatMessageCallback(GameEntity *, ApplyParams *pParams, GameCore *pCore, uint32_t)
{
    ApplyParams &p = *pParams;
    if (p.dwDuration == 0)
        return 1;
    // dwDuration counts the posts left, not ms: 3 gives three runs that post and a fourth that
    // finishes.
    --p.dwDuration;
    // The same param goes out with every post, so no single message may
    // free it: it stays with whoever owns it (the request, when it is its
    // block of word 17).
    EngineMessage message {p.dwMessageCommand, p.messageParam, p.dwMessageTarget, true};
    pCore->PostEngineMessage(message, 0);
    // Cleared only after the last post has been built from it, so the finishing run leaves no
    // completion command in the block.
    if (p.dwDuration == 0)
        p.dwMessageCommand = 0;
    return 0;
}

// Width and height step independently; the side that arrives first holds its target until the
// other matches, and the following run finishes.
uint32_t ResizeStepCallback(GameEntity *pEntity, ApplyParams *pParams, GameCore *, uint32_t)
{
    if (pEntity == nullptr)
        return 1;
    const ApplyParams &p = *pParams;
    int32_t tw = p.Word(kWordTargetWidth);
    int32_t th = p.Word(kWordTargetHeight);
    if (pEntity->GetWidth() == tw && pEntity->GetHeight() == th)
        return 1;
    pEntity->SetSize(StepToward(pEntity->GetWidth(), p.Word(kWordWidthStep), tw),
                     StepToward(pEntity->GetHeight(), p.Word(kWordHeightStep), th));
    pEntity->Refresh();
    return 0;
}

}  // namespace engine
