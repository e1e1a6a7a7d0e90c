#pragma once
// The 16-word geometry block inside every entity. The entity owns and writes
// it; its render layer keeps a pointer to it, writes the screen position and
// the in-view bits, and the blitter and hit tests read it in place. The game
// reads some words by position (centre and size), so the layout is fixed.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace engine {

enum GeometryFlags : uint32_t {
    kGeometryClip = 2,             // the clip rectangle applies
    kGeometryPixelHit = 4,         // pixel-exact hit test
    kGeometryInView = 0x10000010,  // set by the layer while the entry is in view
};

struct EntityGeometry {
    double dAngle = 0.0;     // words 0-1: degrees, counter-clockwise on the screen
    int32_t nScreenX = 0;    // 2: written by the layer
    int32_t nScreenY = 0;    // 3
    int32_t nUnused = 0;     // 4
    int32_t nCenterX = 0;    // 5: world coordinates
    int32_t nCenterY = 0;    // 6
    int32_t nDepth = 0;      // 7: larger is drawn later
    int32_t nWidth = 0;      // 8
    int32_t nHeight = 0;     // 9
    int32_t nRadius = 0;     // 10
    uint32_t dwFlags = 0;    // 11: GeometryFlags and blit modes
    int32_t rcClip[4] {};    // 12-15: left, top, right, bottom

    // Word nIndex (0-15) as the game reads it; 0 outside the block.
    uint32_t GetWord(size_t nIndex) const
    {
        uint32_t dwWord = 0;
        if (nIndex < kWords)
            std::memcpy(&dwWord, reinterpret_cast<const char *>(this) + nIndex * 4, 4);
        return dwWord;
    }

    static constexpr size_t kWords = 16;
};

static_assert(sizeof(EntityGeometry) == EntityGeometry::kWords * 4);
static_assert(offsetof(EntityGeometry, nCenterX) == 5 * 4);
static_assert(offsetof(EntityGeometry, nWidth) == 8 * 4);
static_assert(offsetof(EntityGeometry, rcClip) == 12 * 4);

}  // namespace engine
