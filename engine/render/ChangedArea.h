#pragma once
// The changed-area count that decides whether a frame is drawn whole. A
// moved entry queues its old place and then its new one, which mostly
// overlap: each block's rectangle cut to the screen counts only what it adds
// to the one before, so a frame of movers counts about the area it changed,
// never less. The count runs over the layers' blocks one after another and
// stops as soon as it passes the limit. UI thread only (it runs inside a
// frame).
#include "engine/core/EntityGeometry.h"
#include "engine/core/Rect.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class RenderLayer;

// Counts the blocks of each list in turn on a screen of nWidth x nHeight:
// true as soon as the count passes nMost. The count only grows, so stopping
// there gives the same answer as counting every block. List i was queued in
// layers[i] (there is a layer for every list), which makes the rectangle of
// a rotated or clipped block and stores its radius into the block.
bool CountChangedArea(std::span<std::vector<EntityGeometry>> blockLists,
                      std::span<const std::unique_ptr<RenderLayer>> layers, int32_t nWidth, int32_t nHeight,
                      int64_t nMost);

}  // namespace engine
