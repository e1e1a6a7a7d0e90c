#pragma once
// The callbacks of animation requests and the due test. A callback gets the
// request's target (null for a request without entity), its parameter block,
// the core and the tick's time, keeps its state only in the block, and
// answers nonzero when the request is finished. A callback that needs an
// entity and gets none finishes. Times are compared by unsigned difference,
// so the 2^32 ms wrap of the clock changes nothing. UI thread only.
#include "engine/core/ApplyRecord.h"

#include <cstdint>

namespace engine {

// A block with all times at the clock's last reading, the step, the
// completion message and the defaults (target -100, -100).
ApplyParams InitApplyParams(uint32_t dwStep, uint32_t dwCommand, uintptr_t param, uint32_t dwTarget);

// Due once a step has passed since word 0; then word 0 = now.
uint32_t IsApplyDue(ApplyParams &params, uint32_t dwNow);

// Words 4, 5 target; 7 speed, 8 cap, 9 acceleration (hundredths of a pixel
// per run); 10 growth (thousandths).
uint32_t MoveStepCallback(GameEntity *pEntity, ApplyParams *pParams, GameCore *pCore, uint32_t dwNow);
// Word 7: 0 hides, anything else shows.
uint32_t ShowHideCallback(GameEntity *pEntity, ApplyParams *pParams, GameCore *pCore, uint32_t dwNow);
// Word 7 step, word 8 target (hundredths of opacity).
uint32_t FadeStepCallback(GameEntity *pEntity, ApplyParams *pParams, GameCore *pCore, uint32_t dwNow);
// Word 1 the length in ms, counted from the first run.
uint32_t WaitCallback(GameEntity *pEntity, ApplyParams *pParams, GameCore *pCore, uint32_t dwNow);
uint32_t ImmediateDoneCallback(GameEntity *pEntity, ApplyParams *pParams, GameCore *pCore, uint32_t dwNow);
// Word 7 mode (0 loop by time, 1 single steps, 2 run for a time, 3 set
// frame), word 8 its count, word 1 a time limit, word 2 the start.
uint32_t ImageFramesCallback(GameEntity *pEntity, ApplyParams *pParams, GameCore *pCore, uint32_t dwNow);
// Posts the completion message word-1 times, one run apart.
uint32_t RepeatMessageCallback(GameEntity *pEntity, ApplyParams *pParams, GameCore *pCore, uint32_t dwNow);
// Words 7, 8 target size; 9, 10 steps.
uint32_t ResizeStepCallback(GameEntity *pEntity, ApplyParams *pParams, GameCore *pCore, uint32_t dwNow);

// The words the callbacks use.
enum ApplyWord : uint32_t {
    kWordCounter = 6,
    kWordMode = 7,
    kWordSpeed = 7,
    kWordShow = 7,
    kWordFadeStep = 7,
    kWordWaitStart = 7,
    kWordTargetWidth = 7,
    kWordCount = 8,
    kWordSpeedCap = 8,
    kWordFadeTarget = 8,
    kWordTargetHeight = 8,
    kWordAcceleration = 9,
    kWordWidthStep = 9,
    kWordGrowth = 10,
    kWordHeightStep = 10,
};

}  // namespace engine
