#pragma once
// The kind-specific record of an entity that the renderer draws from. Each
// kind derives its own record; the virtual destructor releases whatever the
// kind's sub-record holds (the system's destroy callback).
#include <cstdint>

namespace engine {

struct ImageRecord;

enum EntityType : uint32_t {
    kEntityPlain = 0,
    kEntityImage = 1,            // a rectangle of an image resource
    kEntityFrames = 16,          // frame animation
    kEntityPointList = 256,
    kEntityReleaseList = 512,
    kEntityReference = 1024,     // draws another entity's layer entry
    kEntityPlane = 4096,         // a 32-bit canvas
    kEntityParticles = 0x10000,  // particle emitter
};

// The image kind's "no back colour".
constexpr uint32_t kNoBackColor = 0xFF00FF;
// What the emitter, point-list and release-list kinds keep in the back
// colour word, which they have no other use for.
constexpr uint32_t kListKindSeventhWord = 2;

struct EntityTypeRecord {
    virtual ~EntityTypeRecord() = default;

    uint32_t dwType = 0;
    uint32_t dwResourceId = 0;     // image kind, else 0
    uint32_t dwSubRecordSize = 0;  // bytes of the kind's sub-record as the system counted them
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    uint32_t dwBackColor = 0;      // image kind, else 0
};

struct ImageSubRecord {
    uint32_t dwResourceId = 0;
    int32_t nSourceX = 0;
    int32_t nSourceY = 0;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    uint32_t dwBackColor = kNoBackColor;  // COLORREF, handed to the blitter as matte
    uint32_t dwFrame = 0;                 // low 16 bits
    ImageRecord *pImage = nullptr;        // none for resource id 0 or an unknown id
};

struct ImageTypeRecord : EntityTypeRecord {
    static constexpr uint32_t kSubRecordBytes = 32;
    ImageSubRecord image;
};

struct ReferenceTypeRecord : EntityTypeRecord {
    static constexpr uint32_t kSubRecordBytes = 8;
    uint32_t dwSourceHandle = 0;
    int32_t nSourceLayer = -1;
};

}  // namespace engine
