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
// rectangles are ignored. The pieces come band by band, top to bottom, so
// both their tops and their bottoms never decrease.
std::vector<Rect> SplitIntoDisjointRects(std::span<const Rect> rects);

// A disjoint cover of the given rectangles that costs about what they cover:
// two rectangles are joined into their bounding box only when that box
// exceeds their union by at most nSlack pixels (a moved entity's old and new
// places, or touching neighbours), never because two far-apart rectangles
// happen to share two edges. The joined rectangles are then split into
// disjoint bands as SplitIntoDisjointRects does.
std::vector<Rect> BuildDisjointCover(std::span<const Rect> rects, int64_t nSlack);

// The render layers' merge of a changed rectangle into a dirty list: only
// the cheap cases join (containment, or both vertical or both horizontal
// edges shared), and the first rectangle that takes r ends the search.
void MergeIntoDirtyList(const Rect &r, std::vector<Rect> &dirty);

}  // namespace engine
