#pragma once
// A rectangle of a registered image, as the facade hands it to entity
// factories, plane drawing and the background: the resource, the frame's
// source rectangle and the image's pixels. The pixels belong to the
// registry's image record and live as long as that record stays loaded.
#include <cstdint>

namespace engine {

struct ImageRef {
    uint32_t dwResourceId = 0;
    int32_t nSourceX = 0;
    int32_t nSourceY = 0;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    const uint8_t *pPixels = nullptr;
};

}  // namespace engine
