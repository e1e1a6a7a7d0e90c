/*
 * Turns a clock value into the frame to show and ties a frame player to an entity through its type
 * record. SetAnimation puts a player at the start of a sequence; Advance then scales the elapsed
 * time by the speed, WrapSequences takes off finished sequences and SelectFrame finds the frame.
 * The start time, frame index and offset together describe one position, so code that changes one
 * must keep the others in step. Sequences may belong to the game or to the player, and a flag
 * decides whether the record frees them.
 */
#include "engine/core/AnimationEntity.h"

#include "engine/core/GameCore.h"
#include "engine/core/GameEntity.h"
#include "engine/resource/ResourceManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Sequences a single advance may pass through. A chain only grows this long
// by linking back on itself; past it the animation ends rather than
// following the loop for ever.
constexpr uint32_t kMaxWrapSteps = 4096;
// Passed from WrapSequences to Advance to say that a frame must still be selected. It must stay
// different from the kPlayer result codes.
constexpr uint32_t kKeepGoing = 0xFFFFFFFFu;

// Rounds toward zero, so 2.7 gives 2. The clamp is needed because converting a double outside the
// int64_t range is undefined; the limit also lies below 2^53, where doubles still hold each whole
// number exactly.
int64_t TruncateTime(double v)
{
    constexpr double kLimit = 9.0e15;
    if (std::isnan(v))
        return 0;
    return static_cast<int64_t>(std::clamp(v, -kLimit, kLimit));
}

}  // namespace

// Sums in 64 bits and stops at the 32-bit maximum. Two frames of 3000000000 give 4294967295, where
// a 32-bit sum would wrap to a much shorter total.
void FrameSequence::ComputeTotal()
{
    uint64_t nSum = 0;
    for (uint32_t i = 0; i < GetFrameCount(); ++i)
        nSum += pFrames[i].dwDuration;
    dwTotal = static_cast<uint32_t>(std::min<uint64_t>(nSum, std::numeric_limits<uint32_t>::max()));
}

// ---- the player ----

uint32_t FramePlayer::Advance(uint32_t dwNow)
{
    // Start time 0 means not started, so the first call makes its own clock value the origin.
    if (dwStartTime == 0)
        dwStartTime = dwNow;
    if ((dwFlags & kPlayerPlaying) == 0) {
        // Moves the origin along while paused. At speed 1, a clock of 5000 and an offset of 300
        // give 4700, so playback resumes at the start of the current frame.
        dwStartTime = dwNow - dwOffset;
        return kPlayerPaused;
    }
    if (dSpeed == 0.0 || std::isnan(dSpeed))
        return kPlayerNothingNew;
    if (pSequence == nullptr) {
        bHasFrame = 0;
        return kPlayerNothingNew;
    }
    // The unsigned difference survives a wrap of the clock: from 4294967290 to 5 is 11. The speed
    // scales it afterwards, so 200 at speed 1.5 becomes 300 of sequence time.
    int64_t t = TruncateTime(static_cast<double>(dwNow - dwStartTime) * dSpeed);
    if (t >= int64_t {pSequence->dwTotal}) {
        uint32_t dwResult = WrapSequences(t);
        if (dwResult != kKeepGoing)
            return dwResult;
    }
    return SelectFrame(t);
}

// Takes whole sequences off t: repeats, follows the chain, loops the last
// one or ends. A sequence of no length cannot hold any time: it is passed
// on, never repeated, so a zero total never loops. The whole cycles a
// repeating sequence still owes after a long gap go in one step.
uint32_t FramePlayer::WrapSequences(int64_t &t)
{
    FrameSequence *s = pSequence;
    for (uint32_t nStep = 0; nStep < kMaxWrapSteps; ++nStep) {
        const int64_t nTotal = s->dwTotal;
        // The origin moves in clock time while t moves in sequence time. A total of 300 at speed 2
        // moves the origin by 150 and t by 300.
        const auto dwRealLength = static_cast<uint32_t>(TruncateTime(static_cast<double>(nTotal) / dSpeed));
        dwStartTime += dwRealLength;
        t -= nTotal;
        nFrameIndex = 0;
        dwOffset = 0;
        bool bStay = false;
        if (nTotal != 0 && nRepeat != 0) {
            --nRepeat;
            bStay = true;
        } else if (s->pNext != nullptr) {
            s = s->pNext;
            pSequence = s;
        } else if (nTotal != 0 && (dwFlags & kPlayerLoopLast) != 0) {
            bStay = true;
        } else {
            return EndAnimation();
        }
        if (t <= int64_t {s->dwTotal})
            return kKeepGoing;
        if (!bStay)
            continue;
        // With t 1000 and a total of 300, 999 / 300 gives 3 cycles and leaves 100. If only 2
        // repeats remain, 2 cycles leave 400, and the next pass takes off another 300 before it
        // follows the chain, loops or ends.
        int64_t nOwed = (t - 1) / nTotal;
        bool bForever = nRepeat == 0 && s->pNext == nullptr && (dwFlags & kPlayerLoopLast) != 0;
        int64_t nCycles = bForever ? nOwed : std::min<int64_t>(nOwed, nRepeat);
        t -= nCycles * nTotal;
        dwStartTime += static_cast<uint32_t>(static_cast<uint64_t>(nCycles) * dwRealLength);
        // An endless loop runs with nRepeat 0; the minimum keeps the subtraction from wrapping
        // below zero.
        nRepeat -= static_cast<uint32_t>(std::min<int64_t>(nCycles, nRepeat));
        if (t <= nTotal)
            return kKeepGoing;
    }
    return EndAnimation();
}

// Without kPlayerRewindAtEnd the position is left where it ended. With it, the player returns to
// the start of its current sequence, not of the chain, and start time 0 makes the next Advance set
// a new origin.
uint32_t FramePlayer::EndAnimation()
{
    bHasFrame = 0;
    dwFlags &= ~uint32_t {kPlayerPlaying};
    if ((dwFlags & kPlayerRewindAtEnd) == 0)
        return kPlayerNothingNew;
    nFrameIndex = 0;
    dwOffset = 0;
    dwStartTime = 0;
    return (dwFlags & kPlayerEndCode) != 0 ? kPlayerEndedCode : kPlayerFrameSelected;
}

// Searches forward from the stored frame, whose start is dwOffset. With three frames of 100 and t
// 250, the ends 100 and 200 are passed and the third frame is chosen with offset 200. To go back
// in time, index and offset must be reset first.
uint32_t FramePlayer::SelectFrame(int64_t t)
{
    const FrameSequence &s = *pSequence;
    for (; nFrameIndex < s.GetFrameCount(); ++nFrameIndex) {
        const AnimationFrame &frame = s.pFrames[nFrameIndex];
        int64_t nEnd = int64_t {dwOffset} + frame.dwDuration;
        if (nEnd > t) {
            dwImageId = frame.dwResourceId;
            nSourceX = frame.nSourceX;
            nSourceY = frame.nSourceY;
            nFrameWidth = s.nFrameWidth;
            nFrameHeight = s.nFrameHeight;
            return kPlayerFrameSelected;
        }
        dwOffset = static_cast<uint32_t>(std::min<int64_t>(nEnd, std::numeric_limits<uint32_t>::max()));
    }
    bHasFrame = 0;
    return kPlayerNothingNew;
}

// ---- sequences ----

void MakeFrameSequence(ResourceManager &resources, FrameSequence &sequence, uint32_t nFrameCount,
                       uint32_t dwResourceId, int32_t nFrameWidth, int32_t nFrameHeight, uint32_t dwDuration)
{
    // The old frames are freed before the reset, so pFrames must be initialised even on first use.
    // The reset also drops the link to a following sequence.
    resources.FreeMemRes(sequence.pFrames);
    sequence = FrameSequence {};
    sequence.nFrameWidth = nFrameWidth;
    sequence.nFrameHeight = nFrameHeight;
    if (nFrameCount == 0 || nFrameCount > kMaxSequenceFrames)
        return;
    auto *pFrames = static_cast<AnimationFrame *>(resources.NewMemRes(nFrameCount * sizeof(AnimationFrame)));
    if (pFrames == nullptr)
        return;
    // The frames lie side by side in one image: a width of 64 gives source x 0, 64 and 128, all at
    // y 0.
    for (uint32_t i = 0; i < nFrameCount; ++i)
        pFrames[i] = AnimationFrame {dwResourceId, static_cast<int32_t>(int64_t {nFrameWidth} * i), 0, dwDuration};
    sequence.pFrames = pFrames;
    sequence.nFrameCount = nFrameCount;
}

// Only a sequence the registry handed out is read here: a game-owned one may
// be gone by the time its entity is.
AnimationTypeRecord::~AnimationTypeRecord()
{
    ReleasePlayer();
}

void AnimationTypeRecord::ReleasePlayer()
{
    FrameSequence *pSequence = player.pSequence;
    if (pResources == nullptr || (player.dwFlags & kPlayerOwnsSequence) == 0 || pSequence == nullptr)
        return;
    // The size is checked before pFrames is read, so a block the manager does not know, or one too
    // small for a sequence, is left alone.
    if (pResources->GetMemResSize(pSequence) < sizeof(FrameSequence))
        return;
    pResources->FreeMemRes(pSequence->pFrames);
    pResources->FreeMemRes(pSequence);
    // Clearing the pointer lets the destructor run after an earlier release without freeing twice.
    player.pSequence = nullptr;
}

// ---- the entity ----

AnimationTypeRecord *AnimationEntity::GetRecord() const
{
    // Gives null if the entity has no record or one of another type, so callers must test it.
    return dynamic_cast<AnimationTypeRecord *>(m_entity.GetTypeRecord());
}

FramePlayer *AnimationEntity::GetPlayer() const
{
    AnimationTypeRecord *pRecord = GetRecord();
    return pRecord != nullptr ? &pRecord->player : nullptr;
}

uint32_t AnimationEntity::Create(FrameSequence *pSequence, double dSpeed, uint32_t dwFlags)
{
    // A second Create releases the first in place: an attached entity's
    // layer entry keeps pointing at the record.
    if (AnimationTypeRecord *pOld = GetRecord()) {
        pOld->ReleasePlayer();
        pOld->player = FramePlayer {};
        pOld->dwResourceId = 0;
    } else {
        auto pRecord = std::make_unique<AnimationTypeRecord>();
        pRecord->dwType = kEntityFrames;
        pRecord->dwSubRecordSize = AnimationTypeRecord::kSubRecordBytes;
        // The record keeps the manager so that its destructor can free an owned sequence by
        // itself; the manager must outlive the record.
        pRecord->pResources = &m_entity.GetCore().GetResources();
        m_entity.SetTypeRecord(std::move(pRecord));
    }
    SetAnimation(pSequence, dSpeed, dwFlags);
    return 999999;
}

// A null sequence leaves the current animation running. Only the given sequence gets its total
// computed: those linked through pNext need theirs beforehand, because WrapSequences reads them.
// nRepeat keeps its value.
uint32_t AnimationEntity::SetAnimation(FrameSequence *pSequence, double dSpeed, uint32_t dwFlags)
{
    AnimationTypeRecord *pRecord = GetRecord();
    if (pRecord == nullptr)
        return 0;
    if (pSequence == nullptr)
        return 999999;
    pSequence->ComputeTotal();
    pRecord->dwResourceId = pSequence->GetFrameCount() != 0 ? pSequence->pFrames[0].dwResourceId : 0;
    pRecord->nWidth = pSequence->nFrameWidth;
    pRecord->nHeight = pSequence->nFrameHeight;
    FramePlayer &player = pRecord->player;
    player.pSequence = pSequence;
    player.dSpeed = dSpeed;
    player.dwStartTime = 0;
    player.nFrameIndex = 0;
    player.dwOffset = 0;
    // Replaces all flags, so the animation stands still until Play unless kPlayerPlaying is passed
    // in.
    player.dwFlags = dwFlags;
    player.bHasFrame = 1;
    player.dwImageId = 0;
    return 999999;
}

// Sets only the flag. Advance has kept the origin in step during the pause, so nothing else needs
// adjusting.
void AnimationEntity::Play()
{
    if (FramePlayer *pPlayer = GetPlayer())
        pPlayer->dwFlags |= kPlayerPlaying;
}

uint32_t AnimationEntity::IsPlaying() const
{
    FramePlayer *pPlayer = GetPlayer();
    return pPlayer != nullptr && (pPlayer->dwFlags & kPlayerPlaying) != 0 ? 1 : 0;
}

uint32_t AnimationEntity::Advance(uint32_t dwNow)
{
    FramePlayer *pPlayer = GetPlayer();
    return pPlayer != nullptr ? pPlayer->Advance(dwNow) : 0;
}

}  // namespace engine
