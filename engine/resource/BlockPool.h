#pragma once
// A chain of zero-filled blocks for fixed-size elements, each element behind
// an 8-byte chunk header. The point-list entity creates one with itself,
// takes its points from it and destroys it with itself. Elements stay where
// they are until the pool goes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class BlockPool {
public:
    BlockPool(size_t nElementBytes, size_t nElementCount);

    // A zeroed element; a full pool grows by one block.
    void *Allocate();
    size_t GetBlockCount() const { return m_blocks.size(); }
    size_t GetBlockBytes(size_t nBlock) const { return m_blocks[nBlock].size(); }

private:
    static constexpr size_t kChunkHeaderBytes = 8;
    std::vector<std::vector<uint8_t>> m_blocks;
    size_t m_nElementBytes;
    size_t m_nElementCount;
    size_t m_nUsedInLast = 0;
};

}  // namespace engine
