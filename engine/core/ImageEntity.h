#pragma once
// The frame operations of an image entity (type 1). Frames of an image lie one
// under the other: frame n starts at source y = n x the image's frame height.
// A view on a GameEntity: every operation does nothing (result 0) when the
// entity has no image record or its image is unknown.
#include <cstdint>

namespace engine {

class GameEntity;
struct ImageRecord;
struct ImageSubRecord;

// Delay of a frame of an image without a delay table.
constexpr uint32_t kDefaultFrameDelay = 100;

class ImageEntity {
public:
    explicit ImageEntity(GameEntity &entity) : m_entity(entity) {}

    // Shows another image rectangle (frame 0); the extra word is accepted and
    // ignored. Takes effect at the caller's next refresh.
    uint32_t Create(uint32_t dwResourceId, int32_t nSourceX, int32_t nSourceY, int32_t nWidth, int32_t nHeight,
                    uint32_t dwIgnored, uint32_t dwBackColor);

    uint32_t GetBackColor() const;
    // Takes effect at the caller's next refresh.
    void SetBackColor(uint32_t dwColor);

    uint32_t GetFrame() const;
    uint32_t GetFrameCount() const;
    // frame = (index & 0xFFFF) mod count; refreshes and answers the frame's
    // delay (0 without a delay table).
    uint32_t SetFrame(uint32_t dwIndex);
    // The following frame, wrapping; refreshed only while shown and in view.
    uint32_t NextFrame();
    uint32_t GetFrameDelay() const;
    // Sum of all delays; 0 below two frames.
    uint32_t GetCycleTime() const;
    // Delays of frames [from, to); 0 below two frames, for to >= count or from = to.
    uint32_t GetDelaySum(uint32_t dwFrom, uint32_t dwTo) const;
    // The frame that shows dwMs into the cycle; 0 when nothing changes
    // (also for a cycle of 0 ms, as images whose delays are all 0 have).
    uint32_t SetFrameByTime(uint32_t dwMs);

private:
    ImageSubRecord *GetSubRecord() const;
    const ImageRecord *GetImage() const;
    uint32_t GetDelayOf(const ImageRecord &image, uint32_t dwFrame) const;
    uint32_t SelectFrame(uint32_t dwFrame, bool bRefresh);

    GameEntity &m_entity;
};

// Builds a reference entity's record from a source entity (nothing for a null
// source or a source that is itself a reference); with bCopy it also takes
// the source's size, angle and opacity, and refreshes.
void CreateReferenceEntity(GameEntity &entity, const GameEntity *pSource, uint32_t bCopy);

}  // namespace engine
