/*
 * Keeps a byte sequence at the front of one heap block, with spare room behind it. Append and
 * Prepend make room through Reserve, which rounds up and has Reallocate move the contents; Read
 * copies from the front and lets Remove close the gap. Shortening changes only the size, so the
 * block stays for reuse.
 */
#include "net/channel/ZelByteBuffer.h"

#include <cstring>
#include <utility>

namespace {

// 0 when rounding up would overflow; callers then refuse the size.
size_t RoundUpToStep(size_t n)
{
    if (n > SIZE_MAX - (ZelByteBuffer::kGrowStep - 1))
        return 0;
    // 1 and 1024 both give 1024, 1025 gives 2048; 0 stays 0.
    return (n + ZelByteBuffer::kGrowStep - 1) / ZelByteBuffer::kGrowStep * ZelByteBuffer::kGrowStep;
}

}  // namespace

ZelByteBuffer::ZelByteBuffer(const ZelByteBuffer &other)
{
    // Taking the source's capacity first means Append finds room and does not allocate again.
    if (other.m_nCapacity > 0)
        Reallocate(other.m_nCapacity);
    Append(other.View());
}

ZelByteBuffer &ZelByteBuffer::operator=(const ZelByteBuffer &other)
{
    if (this != &other)
        Assign(other.View());
    return *this;
}

ZelByteBuffer::ZelByteBuffer(ZelByteBuffer &&other) noexcept
    : m_pBlock(std::move(other.m_pBlock)),
      m_nSize(std::exchange(other.m_nSize, 0)),
      m_nCapacity(std::exchange(other.m_nCapacity, 0))
{
}

ZelByteBuffer &ZelByteBuffer::operator=(ZelByteBuffer &&other) noexcept
{
    m_pBlock = std::move(other.m_pBlock);
    m_nSize = std::exchange(other.m_nSize, 0);
    m_nCapacity = std::exchange(other.m_nCapacity, 0);
    return *this;
}

void ZelByteBuffer::Reallocate(size_t nCapacity)
{
    // The old block must live until its contents are copied, so it is replaced only afterwards.
    auto pBlock = std::make_unique<uint8_t[]>(nCapacity);
    if (m_nSize > 0)
        std::memcpy(pBlock.get(), m_pBlock.get(), m_nSize);
    m_pBlock = std::move(pBlock);
    m_nCapacity = nCapacity;
}

void ZelByteBuffer::Clear()
{
    m_nSize = 0;
    if (m_nCapacity < kGrowStep)
        Reallocate(kGrowStep);
}

size_t ZelByteBuffer::Reserve(size_t n)
{
    if (n <= m_nCapacity)
        return 0;
    size_t nRounded = RoundUpToStep(n);
    if (nRounded == 0)
        return 0;
    Reallocate(nRounded);
    return m_nCapacity;
}

size_t ZelByteBuffer::Grow(size_t n)
{
    // At size 1000 and capacity 2048, n = 1500 rounds to 2048 and nothing happens. A size too big
    // to round yields 0 and stops here too.
    if (n <= m_nSize || RoundUpToStep(n) <= m_nCapacity)
        return 0;
    return Reserve(n);
}

size_t ZelByteBuffer::Append(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return 0;
    Reserve(m_nSize + bytes.size());
    std::memcpy(m_pBlock.get() + m_nSize, bytes.data(), bytes.size());
    m_nSize += bytes.size();
    return bytes.size();
}

size_t ZelByteBuffer::Prepend(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return 0;
    Reserve(m_nSize + bytes.size());
    // Old bytes move up before the new ones overwrite the front; the ranges may overlap, hence
    // memmove.
    if (m_nSize > 0)
        std::memmove(m_pBlock.get() + bytes.size(), m_pBlock.get(), m_nSize);
    std::memcpy(m_pBlock.get(), bytes.data(), bytes.size());
    m_nSize += bytes.size();
    return bytes.size();
}

void ZelByteBuffer::Assign(std::span<const uint8_t> bytes)
{
    // Dropping the size first keeps a reallocation from copying bytes about to be replaced.
    m_nSize = 0;
    Append(bytes);
}

size_t ZelByteBuffer::Remove(size_t n)
{
    if (n > m_nCapacity)
        return 0;
    size_t nRemoved = n < m_nSize ? n : m_nSize;
    if (nRemoved > 0 && nRemoved < m_nSize)
        std::memmove(m_pBlock.get(), m_pBlock.get() + nRemoved, m_nSize - nRemoved);
    m_nSize -= nRemoved;
    return nRemoved;
}

size_t ZelByteBuffer::Read(std::span<uint8_t> out)
{
    // Like Remove, a request above the capacity takes nothing, while one merely above the size
    // gets what is there.
    if (out.size() > m_nCapacity)
        return 0;
    size_t nRead = out.size() < m_nSize ? out.size() : m_nSize;
    if (nRead > 0)
        std::memcpy(out.data(), m_pBlock.get(), nRead);
    return Remove(nRead);
}

void ZelByteBuffer::Truncate(size_t n)
{
    if (n < m_nSize)
        m_nSize = n;
}
