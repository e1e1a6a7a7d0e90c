/*
 * Hands out fixed-size elements by counting through the last block and appends a fresh zeroed
 * block when that one is full.
 */
#include "engine/resource/BlockPool.h"

namespace engine {

BlockPool::BlockPool(size_t nElementBytes, size_t nElementCount)
    : m_nElementBytes(nElementBytes), m_nElementCount(nElementCount)
{
    m_blocks.emplace_back((nElementBytes + kChunkHeaderBytes) * nElementCount, uint8_t {0});
}

void *BlockPool::Allocate()
{
    if (m_nElementCount == 0)
        return nullptr;
    if (m_nUsedInLast == m_nElementCount) {
        m_blocks.emplace_back((m_nElementBytes + kChunkHeaderBytes) * m_nElementCount, uint8_t {0});
        m_nUsedInLast = 0;
    }
    // With 12-byte elements the stride is 20, so element 0 starts at 8 and element 1 at 28.
    size_t nOffset = m_nUsedInLast * (m_nElementBytes + kChunkHeaderBytes) + kChunkHeaderBytes;
    ++m_nUsedInLast;
    return m_blocks.back().data() + nOffset;
}

}  // namespace engine
