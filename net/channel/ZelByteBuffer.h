#pragma once
// The channel's growable byte buffer: received bytes wait in it, messages are
// assembled in it and rewritten in place layer by layer. Capacity grows in
// steps of 1024 bytes and never shrinks while the buffer lives. Not shared
// between threads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class ZelByteBuffer {
public:
    static constexpr size_t kGrowStep = 1024;

    ZelByteBuffer() = default;
    ZelByteBuffer(const ZelByteBuffer &other);
    ZelByteBuffer &operator=(const ZelByteBuffer &other);
    ZelByteBuffer(ZelByteBuffer &&other) noexcept;
    ZelByteBuffer &operator=(ZelByteBuffer &&other) noexcept;
    virtual ~ZelByteBuffer() = default;

    size_t Size() const { return m_nSize; }
    size_t Capacity() const { return m_nCapacity; }
    bool IsEmpty() const { return m_nSize == 0; }
    uint8_t *Data() { return m_pBlock.get(); }
    const uint8_t *Data() const { return m_pBlock.get(); }
    std::span<const uint8_t> View() const { return {m_pBlock.get(), m_nSize}; }
    std::vector<uint8_t> ToVector() const { return {View().begin(), View().end()}; }

    // Empties the contents; the first call allocates the first block.
    void Clear();
    // Returns the new capacity, or 0 when n already fits.
    size_t Reserve(size_t n);
    // Like Reserve, but only when n exceeds the size and its rounded size the capacity.
    size_t Grow(size_t n);
    size_t Append(std::span<const uint8_t> bytes);
    size_t Prepend(std::span<const uint8_t> bytes);
    void Assign(std::span<const uint8_t> bytes);
    // n above the capacity removes nothing and returns 0 (not min(n, size)):
    // callers rely on this to tell a wild count from a short buffer.
    size_t Remove(size_t n);
    size_t Read(std::span<uint8_t> out);
    // Cuts the contents to their first n bytes; n above the size does nothing.
    void Truncate(size_t n);

private:
    void Reallocate(size_t nCapacity);

    std::unique_ptr<uint8_t[]> m_pBlock;
    size_t m_nSize = 0;
    size_t m_nCapacity = 0;
};
