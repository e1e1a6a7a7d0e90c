#pragma once
// References into the registry that the facade hands to the game: one frame
// of an image, and the small header block the game keeps its own engine
// arrays in.
#include <cstdint>

namespace engine {

// One frame of a registered image: the rectangle and the pixel block it lies
// in. All zero for an image the registry does not know.
struct ImageRef {
    uint32_t dwResourceId = 0;
    int32_t nSourceX = 0;
    int32_t nSourceY = 0;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    const uint8_t *pPixels = nullptr;  // the image record's pixel block
};

// The 16-byte block of GameBase::NewResourceRef: the game uses it as the
// header {buffer, count, capacity} of an array grown by GrowEngineArray, and
// the creator's value sits in the fourth field.
struct EngineArrayHeader {
    void *pBuffer = nullptr;
    uint32_t dwCount = 0;
    uint32_t dwCapacity = 0;
    uintptr_t value = 0;
};

}  // namespace engine
