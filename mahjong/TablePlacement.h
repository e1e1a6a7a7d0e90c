#pragma once
// Where a picture beside a seat goes when its own place would leave the table
// pane or lie over tiles: the nearest place that does neither.
#include "engine/core/Rect.h"

#include <span>

namespace TablePlacement {

// The rectangle wanted, moved as little as it can be (by the sum of the two
// distances) so that it lies inside bounds with nGap to spare and at least
// nGap away from every obstacle. An empty wanted rectangle, or one that
// cannot fit the bounds, comes back unmoved. When no place clears every
// obstacle it is only brought inside the bounds.
engine::Rect PlaceClear(const engine::Rect &wanted, const engine::Rect &bounds,
                        std::span<const engine::Rect> obstacles, int32_t nGap);

}  // namespace TablePlacement
