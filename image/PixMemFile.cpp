/*
 * Serves file-style reads, writes and seeks from one block of memory, with a single position that
 * reading and writing share and advance. Writes first pass through Grow, which may replace the
 * block, so a pointer taken earlier from GetBuffer can go stale. The size follows the furthest
 * byte written, while Seek may leave the position beyond it. With a null block, reads and writes
 * return 0, and Tell and Size return -1.
 */
#include "image/PixMemFile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Growth goes in steps of 64 KiB: the new capacity is the needed size
// rounded down to a step, plus one step.
constexpr uint64_t kGrowthStep = 65536;

// Positions are 32-bit signed, so no block may pass INT32_MAX bytes.
constexpr uint64_t kMaxCapacity = INT32_MAX;

}  // namespace

PixMemFile::PixMemFile(uint8_t *pBuffer, uint32_t nSize)
    : m_pBuffer(pBuffer), m_bOwned(pBuffer == nullptr)
{
    // The size is capped at INT32_MAX so that positions and Size fit 32 signed bits. Capacity
    // equals size here, so the first write past the end of a lent buffer goes through Grow.
    if (pBuffer != nullptr) {
        m_nSize = static_cast<uint32_t>(std::min<uint64_t>(nSize, kMaxCapacity));
        m_nCapacity = static_cast<int32_t>(m_nSize);
    }
}

PixMemFile::PixMemFile(const uint8_t *pBuffer, uint32_t nSize)
    : PixMemFile(const_cast<uint8_t *>(pBuffer), nSize)
{
    // The const_cast is safe: m_bReadOnly keeps every write away from it.
    m_bReadOnly = pBuffer != nullptr;
}

// Taking the pointer out of the source leaves it null there, so the source's destructor frees
// nothing.
PixMemFile::PixMemFile(PixMemFile &&other) noexcept
    : m_pBuffer(std::exchange(other.m_pBuffer, nullptr)), m_nSize(std::exchange(other.m_nSize, 0)),
      m_bOwned(other.m_bOwned), m_bReadOnly(other.m_bReadOnly),
      m_nPosition(std::exchange(other.m_nPosition, 0)), m_nCapacity(std::exchange(other.m_nCapacity, 0)),
      m_pfnRealloc(other.m_pfnRealloc)
{
}

PixMemFile &PixMemFile::operator=(PixMemFile &&other) noexcept
{
    // Without this test, assigning a file to itself would free the block it is about to keep.
    if (this != &other) {
        Release();
        m_pBuffer = std::exchange(other.m_pBuffer, nullptr);
        m_nSize = std::exchange(other.m_nSize, 0);
        m_bOwned = other.m_bOwned;
        m_bReadOnly = other.m_bReadOnly;
        m_nPosition = std::exchange(other.m_nPosition, 0);
        m_nCapacity = std::exchange(other.m_nCapacity, 0);
        m_pfnRealloc = other.m_pfnRealloc;
    }
    return *this;
}

PixMemFile::~PixMemFile()
{
    Release();
}

// Frees only an owned block. A lent pointer stays set, so a file over a caller's buffer can still
// be read after Close.
void PixMemFile::Release()
{
    if (m_pBuffer != nullptr && m_bOwned) {
        std::free(m_pBuffer);
        m_pBuffer = nullptr;
        m_nSize = 0;
    }
}

bool PixMemFile::Close()
{
    Release();
    return true;
}

size_t PixMemFile::Read(void *pBuffer, size_t nSize, size_t nCount)
{
    if (pBuffer == nullptr || m_pBuffer == nullptr || nSize == 0 || nCount == 0)
        return 0;
    if (m_nPosition < 0 || static_cast<uint32_t>(m_nPosition) >= m_nSize)
        return 0;
    size_t nWanted = 0;
    // A request too large for size_t becomes "as much as there is", since the next minimum cuts it
    // to the bytes left.
    if (__builtin_mul_overflow(nSize, nCount, &nWanted))
        nWanted = SIZE_MAX;
    size_t nAvailable = m_nSize - static_cast<uint32_t>(m_nPosition);
    size_t nCopied = std::min(nWanted, nAvailable);
    std::memcpy(pBuffer, m_pBuffer + m_nPosition, nCopied);
    m_nPosition += static_cast<int32_t>(nCopied);
    // Only whole elements are counted, though a partial one is copied and passed over: with 10
    // bytes left, 3 elements of 4 bytes copy 10 bytes and return 2.
    return nCopied / nSize;
}

void *PixMemFile::ReallocBlock(void *pBlock, size_t nBytes)
{
    return std::realloc(pBlock, nBytes);
}

void PixMemFile::SetReallocFunction(ReallocFunction pfnRealloc)
{
    m_pfnRealloc = pfnRealloc != nullptr ? pfnRealloc : &ReallocBlock;
}

bool PixMemFile::Grow(uint64_t nNeeded)
{
    if (nNeeded <= static_cast<uint64_t>(m_nCapacity))
        return true;
    // Needing 70,000 bytes gives 65,536 + 65,536 = 131,072; an exact multiple still gains a full
    // step, so 65,536 gives 131,072 too.
    uint64_t nCapacity = (nNeeded / kGrowthStep) * kGrowthStep + kGrowthStep;
    if (nNeeded > kMaxCapacity)
        return false;
    // Close to the limit the extra step reaches 2^31, which would not fit the signed capacity.
    nCapacity = std::min(nCapacity, kMaxCapacity);
    uint8_t *pNew = nullptr;
    if (m_bOwned) {
        pNew = static_cast<uint8_t *>(m_pfnRealloc(m_pBuffer, nCapacity));
    } else {
        // A lent buffer is never reallocated: its bytes move to our own block.
        pNew = static_cast<uint8_t *>(m_pfnRealloc(nullptr, nCapacity));
        if (pNew != nullptr && m_pBuffer != nullptr)
            std::memcpy(pNew, m_pBuffer, m_nSize);
    }
    // On failure the old buffer and its data stay; only the write fails.
    if (pNew == nullptr)
        return false;
    // From here the file owns its block, so later writes no longer reach a buffer the caller lent.
    m_pBuffer = pNew;
    m_nCapacity = static_cast<int32_t>(nCapacity);
    m_bOwned = true;
    m_bReadOnly = false;
    return true;
}

size_t PixMemFile::Write(const void *pBuffer, size_t nSize, size_t nCount)
{
    if (m_pBuffer == nullptr || pBuffer == nullptr || m_bReadOnly)
        return 0;
    size_t nLength = 0;
    if (__builtin_mul_overflow(nSize, nCount, &nLength) || nLength == 0)
        return 0;
    uint64_t nEnd = static_cast<uint64_t>(m_nPosition) + nLength;
    if (!Grow(nEnd))
        return 0;
    std::memcpy(m_pBuffer + m_nPosition, pBuffer, nLength);
    m_nPosition = static_cast<int32_t>(nEnd);
    // The size only rises here: overwriting bytes in the middle leaves it alone.
    if (static_cast<uint32_t>(m_nPosition) > m_nSize)
        m_nSize = static_cast<uint32_t>(m_nPosition);
    return nCount;
}

bool PixMemFile::Seek(int32_t nOffset, int nOrigin)
{
    if (m_pBuffer == nullptr)
        return false;
    int64_t nBase = 0;
    switch (nOrigin) {
    case SeekSet: nBase = 0; break;
    case SeekCur: nBase = m_nPosition; break;
    case SeekEnd: nBase = m_nSize; break;
    default: return false;
    }
    // The sum is made in 64 bits so that it cannot overflow, then clamped: -10 from the end of a
    // 4-byte file lands on 0. A position past the end is accepted; reads there return 0.
    int64_t nPosition = std::clamp<int64_t>(nBase + nOffset, 0, INT32_MAX);
    m_nPosition = static_cast<int32_t>(nPosition);
    return true;
}

int32_t PixMemFile::Tell()
{
    return m_pBuffer == nullptr ? -1 : m_nPosition;
}

int32_t PixMemFile::Size()
{
    return m_pBuffer == nullptr ? -1 : static_cast<int32_t>(m_nSize);
}

bool PixMemFile::Flush()
{
    return m_pBuffer != nullptr;
}

bool PixMemFile::Eof()
{
    if (m_pBuffer == nullptr)
        return true;
    return static_cast<uint32_t>(m_nPosition) >= m_nSize;
}

int32_t PixMemFile::Error()
{
    if (m_pBuffer == nullptr)
        return -1;
    // Standing exactly at the end is plain end of file; only a position beyond it, reached by
    // seeking, counts as an error.
    return static_cast<uint32_t>(m_nPosition) > m_nSize ? 1 : 0;
}

bool PixMemFile::PutC(uint8_t byte)
{
    if (m_pBuffer == nullptr || m_bReadOnly)
        return false;
    if (!Grow(static_cast<uint64_t>(m_nPosition) + 1))
        return false;
    m_pBuffer[m_nPosition++] = byte;
    if (static_cast<uint32_t>(m_nPosition) > m_nSize)
        m_nSize = static_cast<uint32_t>(m_nPosition);
    return true;
}

int32_t PixMemFile::GetC()
{
    if (Eof())
        return -1;
    // The byte comes back as 0 to 255, so 0xFF is 255 and cannot be mistaken for the -1 of end of
    // file.
    return m_pBuffer[m_nPosition++];
}

char *PixMemFile::GetS(char *szBuffer, int n)
{
    // No room even for the terminator: there is nothing sound to store.
    if (szBuffer == nullptr || n <= 0)
        return nullptr;
    int nStored = 0;
    // One place is kept for the terminator, so n = 1 reads nothing and stores an empty string. A
    // newline is stored before it ends the line.
    while (nStored < n - 1) {
        int32_t c = GetC();
        if (c < 0)
            return nullptr;
        szBuffer[nStored++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    szBuffer[nStored] = '\0';
    return szBuffer;
}

int32_t PixMemFile::Scanf(const char *, void *)
{
    return 0;
}
