// The facade's builders of animation requests and its queued commands.
#include "engine/core/ApplyCallbacks.h"
#include "engine/core/GameBase.h"
#include "engine/core/ImageEntity.h"
#include "engine/core/ParticleEntity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Fixed-point words from the builders' doubles, truncated toward zero; a
// value beyond the word (or not a number) is held to it rather than left
// undefined.
int32_t TruncateToWord(double v)
{
    // A NaN compares false with both limits, so without this test it would fall through to the
    // cast, whose result is undefined for it.
    if (std::isnan(v))
        return 0;
    // Both limits are exact as doubles, so these two tests leave nothing outside the word for the
    // cast: 3e9 gives 2147483647, while -1.9 passes through and becomes -1.
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// A step of 0 or less runs the request at the frame interval.
ApplyParams ParamsFor(const GameCore &core, int64_t nStep, const EngineMessage &message)
{
    // nStep is 64 bits wide so that PlayFrames can hand in an unsigned frame delay without a large
    // one turning negative and being replaced by the frame interval.
    uint32_t dwStep = nStep > 0 ? static_cast<uint32_t>(nStep) : core.GetFrameInterval();
    return InitApplyParams(dwStep, message.dwCommand, message.param, message.dwTarget);
}

// The entity builders test this first and return 0 for a null or unattached entity, before they
// cancel, change or queue anything.
bool IsUsable(const GameEntity *pEntity)
{
    return pEntity != nullptr && pEntity->IsAttached();
}

// Joins the chain when there is one, else a request of its own; priority 2.
uint32_t AddBuiltRequest(GameCore &core, const GameEntity *pEntity, const ApplyParams &params,
                         ApplyCallback pfnCallback, uint32_t dwChainKey, uint32_t dwFlags)
{
    // Waits and posted messages pass no entity and are filed under id 0.
    uint32_t dwEntityId = pEntity != nullptr ? pEntity->GetId() : 0;
    if (dwChainKey != 0)
        return core.AddApplyAfter(dwEntityId, &params, pfnCallback, dwChainKey, dwFlags, 0, kBuilderPriority);
    return core.AddApply(dwEntityId, params, pfnCallback, 0, dwFlags, 0, kBuilderPriority);
}

// Callers may pass any nonzero value; it is reduced to the one flag, so its bits cannot reach the
// flag word as other flags.
uint32_t DeleteFlag(uint32_t bDelete)
{
    return bDelete != 0 ? uint32_t {kApplyDeleteEntity} : 0u;
}

}  // namespace

uint32_t GameBase::MoveEntityTo(GameEntity *pEntity, uint32_t dwChainKey, int32_t x, int32_t y, double dSpeed,
                                int32_t nSpeedCap, int32_t nAcceleration, double dGrowth, int32_t nStep,
                                const EngineMessage &message, uint32_t bDelete)
{
    if (!IsUsable(pEntity))
        return 0;
    // Only an unchained move clears the way for itself. A chained one waits for another request,
    // perhaps of this same entity, which a cancel here could take away. The cancel comes before
    // the new request is added, so it cannot hit that one.
    if (dwChainKey == 0)
        m_core.CancelEntityApplies(pEntity->GetId(), kMovePreemptPriority, kCancelFreeMessage);
    ApplyParams p = ParamsFor(m_core, nStep, message);
    p.nTargetX = x;
    p.nTargetY = y;
    // Two decimals of the speed survive: 1.239 * 100 = 123.9 is stored as 123. The cap and the
    // acceleration below are stored unscaled.
    p.Word(kWordSpeed) = TruncateToWord(dSpeed * 100.0);
    p.Word(kWordSpeedCap) = nSpeedCap;
    p.Word(kWordAcceleration) = nAcceleration;
    // Growth keeps three decimals where speed keeps two, so 1.5 is stored as 1500.
    p.Word(kWordGrowth) = TruncateToWord(dGrowth * 1000.0);
    return AddBuiltRequest(m_core, pEntity, p, MoveStepCallback, dwChainKey, DeleteFlag(bDelete));
}

// Fills the same target fields and runs the same step callback as MoveEntityTo. It cancels nothing
// first, and the cap, acceleration and growth words stay as InitApplyParams left them.
uint32_t GameBase::MoveEntityBy(GameEntity *pEntity, uint32_t dwChainKey, int32_t x, int32_t y, double dSpeed,
                                int32_t nStep, const EngineMessage &message)
{
    if (!IsUsable(pEntity))
        return 0;
    ApplyParams p = ParamsFor(m_core, nStep, message);
    p.nTargetX = x;
    p.nTargetY = y;
    p.Word(kWordSpeed) = TruncateToWord(dSpeed * 100.0);
    return AddBuiltRequest(m_core, pEntity, p, MoveStepCallback, dwChainKey, 0);
}

// The step of 0 makes the wait run at the frame interval; its length goes into dwDuration, apart
// from the step.
uint32_t GameBase::AddWait(uint32_t dwMs, const EngineMessage &message, uint32_t dwChainKey)
{
    ApplyParams p = ParamsFor(m_core, 0, message);
    p.dwDuration = dwMs;
    p.Word(kWordCounter) = 0;
    return AddBuiltRequest(m_core, nullptr, p, WaitCallback, dwChainKey, 0);
}

// The step is the only timing set here: the callback is the one RemoveEntityAfter uses too, and no
// duration is filled in.
uint32_t GameBase::PostMessageAfter(int32_t nStep, const EngineMessage &message, uint32_t dwChainKey)
{
    ApplyParams p = ParamsFor(m_core, nStep, message);
    return AddBuiltRequest(m_core, nullptr, p, ImmediateDoneCallback, dwChainKey, 0);
}

// The removal travels as a flag on the request and is not done by this function itself. With a
// dwChainKey it takes its place behind that chain.
uint32_t GameBase::RemoveEntityAfter(GameEntity *pEntity, uint32_t dwChainKey, uint32_t dwMessageTarget,
                                     uint32_t dwMessageCommand, uintptr_t messageParam)
{
    if (!IsUsable(pEntity))
        return 0;
    // The braces take command, param, target, which is not the order of this function's
    // parameters. Command and target are both uint32_t, so swapping them would still compile.
    ApplyParams p = ParamsFor(m_core, 0, EngineMessage {dwMessageCommand, messageParam, dwMessageTarget});
    return AddBuiltRequest(m_core, pEntity, p, ImmediateDoneCallback, dwChainKey, kApplyDeleteEntity);
}

uint32_t GameBase::ShowEntityAfter(GameEntity *pEntity, uint32_t bShow, uint32_t dwChainKey, int32_t nStep,
                                   uint32_t dwMessageCommand, uintptr_t messageParam, uint32_t bDelete)
{
    if (!IsUsable(pEntity))
        return 0;
    // There is no parameter for a message target here, so the message carries target 0.
    ApplyParams p = ParamsFor(m_core, nStep, EngineMessage {dwMessageCommand, messageParam, 0});
    p.Word(kWordShow) = static_cast<int32_t>(bShow);
    return AddBuiltRequest(m_core, pEntity, p, ShowHideCallback, dwChainKey, DeleteFlag(bDelete));
}

uint32_t GameBase::FadeEntityTo(GameEntity *pEntity, double dStep, double dTarget, uint32_t dwChainKey,
                                int32_t nStepTime, uint32_t dwMessageCommand, uintptr_t messageParam,
                                uint32_t bDelete, uint32_t dwMessageTarget)
{
    if (!IsUsable(pEntity))
        return 0;
    ApplyParams p = ParamsFor(m_core, nStepTime, EngineMessage {dwMessageCommand, messageParam, dwMessageTarget});
    // A step under 0.01 truncates to 0, and 0.125 * 100 = 12.5 is stored as 12. Step and target
    // share the scale, so they must be changed together.
    p.Word(kWordFadeStep) = TruncateToWord(dStep * 100.0);
    p.Word(kWordFadeTarget) = TruncateToWord(dTarget * 100.0);
    return AddBuiltRequest(m_core, pEntity, p, FadeStepCallback, dwChainKey, DeleteFlag(bDelete));
}

uint32_t GameBase::ResizeEntityTo(GameEntity *pEntity, int32_t nStartWidth, int32_t nStartHeight,
                                  int32_t nTargetWidth, int32_t nTargetHeight, int32_t nWidthStep,
                                  int32_t nHeightStep, uint32_t dwChainKey, int32_t nStepTime,
                                  const EngineMessage &message)
{
    if (!IsUsable(pEntity))
        return 0;
    ApplyParams p = ParamsFor(m_core, nStepTime, message);
    p.Word(kWordTargetWidth) = nTargetWidth;
    p.Word(kWordTargetHeight) = nTargetHeight;
    p.Word(kWordWidthStep) = nWidthStep;
    p.Word(kWordHeightStep) = nHeightStep;
    uint32_t dwId = AddBuiltRequest(m_core, pEntity, p, ResizeStepCallback, dwChainKey, 0);
    // The start size is applied only once the request exists, so a refused resize leaves the
    // entity at its present size.
    if (dwId != 0) {
        pEntity->SetSize(nStartWidth, nStartHeight);
        pEntity->Refresh();
    }
    return dwId;
}

uint32_t GameBase::PlayFrames(GameEntity *pEntity, uint32_t dwMode, int32_t nCount, uint32_t dwStartFrame,
                              uint32_t dwChainKey, const EngineMessage &message)
{
    constexpr uint32_t kLastFramesMode = 3;
    // Modes run from 0 to 3; dwMode is unsigned, so this one comparison covers the whole range.
    if (dwMode > kLastFramesMode || !IsUsable(pEntity))
        return 0;
    ImageEntity image(*pEntity);
    // The start frame is set at once, even when the request is chained, and its delay becomes the
    // request's step. A delay of 0 falls back to the frame interval in ParamsFor.
    uint32_t dwDelay = image.SetFrame(dwStartFrame);
    ApplyParams p = ParamsFor(m_core, dwDelay, message);
    p.Word(kWordMode) = static_cast<int32_t>(dwMode);
    p.Word(kWordCount) = nCount;
    // The other modes, and a count of -1, keep the duration that InitApplyParams gave.
    if (dwMode == 0 && nCount != -1) {
        // The limit counts from the start frame; a negative or oversized
        // product is held to the word (0 means no limit).
        int64_t nLimit = int64_t {image.GetCycleTime()} * nCount - image.GetDelaySum(0, dwStartFrame);
        // With a cycle time of 400, a count of 3 and 200 for the frames before the start, the
        // limit is 1200 - 200 = 1000. A count of 0 ends at 0. The 64-bit product keeps large
        // counts from wrapping before the clamp.
        p.dwDuration = static_cast<uint32_t>(std::clamp<int64_t>(nLimit, 0, std::numeric_limits<uint32_t>::max()));
    }
    return AddBuiltRequest(m_core, pEntity, p, ImageFramesCallback, dwChainKey, 0);
}

uint32_t GameBase::StartParticles(GameEntity *pEntity, uint32_t dwChainKey, uint32_t dwMessageCommand,
                                  uintptr_t messageParam, uint32_t bDelete)
{
    // The order of the tests matters: the entity is dereferenced for its emitter only after
    // IsUsable has accepted it.
    if (!IsUsable(pEntity) || ParticleEntity(*pEntity).GetEmitter() == nullptr)
        return 0;
    // Emission is switched on in this call, even with a chain key; only the request waits its
    // turn.
    ParticleEntity(*pEntity).SetEmitting(1);
    ApplyParams p = ParamsFor(m_core, 0, EngineMessage {dwMessageCommand, messageParam, 0});
    return AddBuiltRequest(m_core, pEntity, p, ParticleCallback, dwChainKey, DeleteFlag(bDelete));
}

// Passes everything on as given. The builders do not come through here: they use AddBuiltRequest,
// which fixes the priority and chooses between the two core calls by the chain key.
uint32_t GameBase::AddApply(uint32_t dwEntityId, const ApplyParams &params, ApplyCallback pfnCallback,
                            uint32_t dwChainKey, uint32_t dwFlags, uint32_t dwStartPaused, uint32_t dwPriority)
{
    return m_core.AddApply(dwEntityId, params, pfnCallback, dwChainKey, dwFlags, dwStartPaused, dwPriority);
}

uint32_t GameBase::AddApplyAfter(uint32_t dwEntityId, const ApplyParams *pParams, ApplyCallback pfnCallback,
                                 uint32_t dwChainKey, uint32_t dwFlags, uint32_t dwStartPaused, uint32_t dwPriority)
{
    return m_core.AddApplyAfter(dwEntityId, pParams, pfnCallback, dwChainKey, dwFlags, dwStartPaused, dwPriority);
}

void GameBase::StopTransientEntities()
{
    // The list holds ids, not pointers, so an entity that has gone in the meantime is simply not
    // found by GetEntity. The cancel is issued before the removal request, which would otherwise
    // already be in place when the cancel is made.
    for (uint32_t dwId : m_transientEntities) {
        CancelEntityApplies(dwId, kMovePreemptPriority, kCancelFreeMessage);
        if (GameEntity *pEntity = GetEntity(dwId))
            RemoveEntityAfter(pEntity, 0, 0, 0, 0);
    }
    m_transientEntities.clear();
}

// Queues the cancel as a command record, whereas MoveEntityTo calls the core directly. The
// record's fields are reused: dwSuccessor carries the entity id and bPaused the mode.
uint32_t GameBase::CancelEntityApplies(uint32_t dwEntityId, uint32_t dwHighestPriority, uint32_t nMode)
{
    ApplyRecord record;
    record.dwFlags = kCommandCancelEntity;
    record.dwSuccessor = dwEntityId;
    record.dwPriority = dwHighestPriority;
    record.bPaused = nMode;
    return m_core.AddCommandRecord(record);
}

uint32_t GameBase::ResumeApply(uint32_t dwRequestId, uint32_t dwFlags)
{
    ApplyRecord record;
    record.dwFlags = kCommandResumeEx;
    // As in CancelEntityApplies, the fields are borrowed: dwSuccessor names the request and
    // dwStartPaused carries the flags.
    record.dwSuccessor = dwRequestId;
    record.dwStartPaused = dwFlags;
    m_core.AddCommandRecord(record);
    // This fixed value does not depend on what AddCommandRecord returned, so callers cannot use it
    // as a request id.
    return 999999;
}

}  // namespace engine
