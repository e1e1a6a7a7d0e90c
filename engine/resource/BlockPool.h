#pragma once
// A chain of zero-filled blocks for fixed-size elements, each element behind
// an 8-byte chunk header. The point-list entity creates one with itself and
// destroys it with itself; nothing allocates from it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class BlockPool {
public:
    BlockPool(size_t nElementBytes, size_t nElementCount);

    size_t GetBlockCount() const { return m_blocks.size(); }
    size_t GetBlockBytes(size_t nBlock) const { return m_blocks[nBlock].size(); }

private:
    static constexpr size_t kChunkHeaderBytes = 8;
    std::vector<std::vector<uint8_t>> m_blocks;
};

}  // namespace engine
