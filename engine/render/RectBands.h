#pragma once
// Dirty rectangles may overlap (merging joins only rectangles that contain
// each other or share two edges). Restores and copies are idempotent, so
// they may run over the overlaps twice, but that doubles their work when a
// moved entity's old and new places overlap, as they almost always do.
#include "engine/core/Rect.h"

#include <span>
#include <vector>

namespace engine {

// Rectangles that cover exactly the union of the given ones and do not
// overlap: horizontal bands between the distinct top and bottom edges, each
// cut into the joined spans of the rectangles that cross it. Empty
// rectangles are ignored.
std::vector<Rect> SplitIntoDisjointRects(std::span<const Rect> rects);

}  // namespace engine
