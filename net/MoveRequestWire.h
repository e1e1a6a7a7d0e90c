#pragma once
// The move requests the game builds and the mahjong connection sends: their
// codes and the fixed lengths of their bodies, one table for both sides so
// that a body is never built to one length and sent as another.
#include <cstddef>
#include <cstdint>

namespace MoveRequestWire {

enum : uint32_t {
    kCodeDiscard = 221080,
    kCodeDraw = 229000,
    kCodePass = 229005,
    kCodePengMeld = 229025,
    kCodeChiMeld = 229030,
    kCodeReplaceFlower = 229060,
};

constexpr size_t kPassBytes = 40;
// Announcements, melds and the gang actions.
constexpr size_t kClaimBytes = 64;
constexpr size_t kDrawBytes = 96;
constexpr size_t kFlowerBytes = 44;

}  // namespace MoveRequestWire
