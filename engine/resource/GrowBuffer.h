#pragma once
// Growth of the engine's plain arrays, whose size is their capacity.
#include <cstddef>
#include <vector>

namespace engine {

// Grows array by nExtra zeroed elements, or doubles it when nExtra is 0; the
// old elements stay at the front.
template <typename T>
void GrowBuffer(std::vector<T> &array, size_t nExtra)
{
    array.resize(array.size() + (nExtra == 0 ? array.size() : nExtra), T {});
}

}  // namespace engine
