#pragma once
// The input dispatcher's pointer and key state. A 120-byte copy of it in a
// tracked block is the param of every input event whose binding has param 0;
// the game reads words 3 (hovered control), 5 and 6 (pointer), so the layout
// is fixed.
#include "engine/core/EntityGeometry.h"

#include <cstddef>
#include <cstdint>

namespace engine {

enum InputStateFlags : uint32_t {
    kInputLeftHeld = 0x10,
    kInputRightHeld = 0x20,
    kInputPendingMove = 0x1000,
    kInputHoverFired = 0x10000,
    kInputMiddleHeld = 0x80000,
};

struct InputState {
    uint32_t dwHoveredEntity = 0;   // 0
    uint32_t dwHitEntity = 0;       // 1: result of the last hit test
    uint32_t dwPressedEntity = 0;   // 2
    uint32_t dwHoveredControl = 0;  // 3
    uint32_t dwFlags = 0;           // 4: InputStateFlags
    int32_t nX = 0;                 // 5: logical pointer position
    int32_t nY = 0;                 // 6
    int32_t nDx = 0;                // 7: last move
    int32_t nDy = 0;                // 8
    uint32_t dwReserved = 0;        // 9
    EntityGeometry geometry;        // 10-25: the hovered entity's, when it became hovered
    uint32_t dwKeyFlags = 0;        // 26
    uint32_t dwKeyDown = 0;         // 27
    uint32_t dwKeyUp = 0;           // 28
    uint32_t dwKeyRepeat = 0;       // 29
};

constexpr uint32_t kInputStateBytes = 120;
static_assert(sizeof(InputState) == kInputStateBytes);
static_assert(offsetof(InputState, dwHoveredControl) == 3 * 4);
static_assert(offsetof(InputState, nX) == 5 * 4);
static_assert(offsetof(InputState, geometry) == 10 * 4);

}  // namespace engine
