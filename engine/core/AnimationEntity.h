#pragma once
// The frame-animation entity (type 16): a chain of frame sequences, each a
// list of frames cut from image resources with their own durations, played
// by a FramePlayer that turns elapsed engine time, scaled by a speed, into
// the frame to show. Sequences belong to whoever built them; with player
// flag 16 the player releases its current sequence and frame array through
// ResourceManager::FreeMemRes, which frees only blocks it handed out. Times
// are compared by unsigned difference. UI thread only.
#include "engine/core/EntityTypeRecord.h"

#include <cstdint>

namespace engine {

class GameEntity;
class ResourceManager;

struct AnimationFrame {
    uint32_t dwResourceId = 0;
    int32_t nSourceX = 0;
    int32_t nSourceY = 0;
    uint32_t dwDuration = 0;  // ms
};

struct FrameSequence {
    int32_t nFrameWidth = 0;
    int32_t nFrameHeight = 0;
    AnimationFrame *pFrames = nullptr;  // a tracked block when MakeFrameSequence built it
    uint32_t nFrameCount = 0;
    uint32_t dwTotal = 0;               // ms, ComputeTotal
    uint32_t dwSpare = 0;
    FrameSequence *pNext = nullptr;     // null ends the chain

    // Sum of the durations, held to 32 bits.
    void ComputeTotal();
    // The frames present: none for a null array.
    uint32_t GetFrameCount() const { return pFrames != nullptr ? nFrameCount : 0; }
};

enum FramePlayerFlags : uint32_t {
    kPlayerPlaying = 1,
    kPlayerAdvanceOnDraw = 2,
    kPlayerCarried = 4,
    kPlayerLoopLast = 8,
    kPlayerOwnsSequence = 16,
    kPlayerEndCode = 32,
    kPlayerRewindAtEnd = 64,
};

// Advance's results.
enum FramePlayerResult : uint32_t {
    kPlayerNothingNew = 0,
    kPlayerFrameSelected = 1,
    kPlayerPaused = 2,
    kPlayerEndedCode = 4096,
};

struct FramePlayer {
    uint32_t bHasFrame = 0;
    FrameSequence *pSequence = nullptr;
    uint32_t dwStartTime = 0;  // 0 = not started
    uint32_t nFrameIndex = 0;
    uint32_t dwOffset = 0;     // scaled time at which the current frame began
    uint32_t nRepeat = 0;
    uint32_t dwImageId = 0;    // 0 = nothing to draw
    int32_t nSourceX = 0;
    int32_t nSourceY = 0;
    int32_t nFrameWidth = 0;
    int32_t nFrameHeight = 0;
    uint32_t dwSpare = 0;
    double dSpeed = 1.0;
    uint32_t dwFlags = 0;
    uint32_t dwSpare2 = 0;

    // 1 whenever a frame is selected (not only when it changes), 2 while
    // paused, 0 for nothing, or the end code with flag 64.
    uint32_t Advance(uint32_t dwNow);

private:
    uint32_t WrapSequences(int64_t &t);
    uint32_t EndAnimation();
    uint32_t SelectFrame(int64_t t);
};

// The type record: the renderer advances the player at paint time when flag
// 2 is set, so the player may change while the record is read as const.
struct AnimationTypeRecord : EntityTypeRecord {
    static constexpr uint32_t kSubRecordBytes = 64;
    ~AnimationTypeRecord() override;
    // With flag 16, frees the current sequence and its frames when they are
    // registry blocks.
    void ReleasePlayer();

    mutable FramePlayer player;
    ResourceManager *pResources = nullptr;
};

// Frames side by side in one strip: frame i at source (width x i, 0). The
// previous frame array is freed through the registry (a pointer it did not
// hand out is left alone), so sequences must start zeroed. A count beyond
// kMaxSequenceFrames, or no memory, leaves the sequence without frames.
constexpr uint32_t kMaxSequenceFrames = 65535;
void MakeFrameSequence(ResourceManager &resources, FrameSequence &sequence, uint32_t nFrameCount,
                       uint32_t dwResourceId, int32_t nFrameWidth, int32_t nFrameHeight, uint32_t dwDuration);

// A view on an entity of type 16; operations do nothing (0) without its
// record, except Create, which builds it.
class AnimationEntity {
public:
    explicit AnimationEntity(GameEntity &entity) : m_entity(entity) {}

    // Replaces any previous record (releasing it), then SetAnimation.
    uint32_t Create(FrameSequence *pSequence, double dSpeed, uint32_t dwFlags);
    // A null sequence changes nothing. Keeps the repeat counter; nothing is
    // drawn before the first advance.
    uint32_t SetAnimation(FrameSequence *pSequence, double dSpeed, uint32_t dwFlags);
    void Play();
    uint32_t IsPlaying() const;
    uint32_t Advance(uint32_t dwNow);
    FramePlayer *GetPlayer() const;

private:
    AnimationTypeRecord *GetRecord() const;

    GameEntity &m_entity;
};

}  // namespace engine
