#include "engine/resource/BlockPool.h"

namespace engine {

BlockPool::BlockPool(size_t nElementBytes, size_t nElementCount)
{
    m_blocks.emplace_back((nElementBytes + kChunkHeaderBytes) * nElementCount, uint8_t {0});
}

}  // namespace engine
