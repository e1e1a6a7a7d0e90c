#include "platform/LargePages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace platform {
namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MJ_LARGE_PAGES_ON_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MJ_LARGE_PAGES_ON_HEAP 1
#endif

// The address checker watches heap blocks only: its builds keep the bytes
// there, so that a write past the block's end is still caught.
#ifdef MJ_LARGE_PAGES_ON_HEAP
constexpr bool kMapBlocks = false;
#else
constexpr bool kMapBlocks = true;
#endif

constexpr size_t kLargePageBytes = size_t { 2 } << 20;
// A process's whole address space on the systems the program runs on: a
// larger block cannot be had, and the heap's checker aborts on asking.
constexpr size_t kMaxBytes = size_t { 1 } << 47;
constexpr size_t kPageBytes = 4096;

size_t RoundUp(size_t nBytes, size_t nUnit)
{
    return (nBytes + nUnit - 1) / nUnit * nUnit;
}

// Maps nBytes (a whole number of pages) starting on a large-page boundary:
// maps one large page more and gives back the ends around the aligned part.
void* MapAligned(size_t nBytes)
{
    const size_t nSpan = nBytes + kLargePageBytes;
    void* pSpan = mmap(nullptr, nSpan, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pSpan == MAP_FAILED)
        return nullptr;
    const uintptr_t nStart = reinterpret_cast<uintptr_t>(pSpan);
    const uintptr_t nAligned = RoundUp(nStart, kLargePageBytes);
    if (nAligned > nStart)
        munmap(pSpan, nAligned - nStart);
    const size_t nTail = nStart + nSpan - (nAligned + nBytes);
    if (nTail > 0)
        munmap(reinterpret_cast<void*>(nAligned + nBytes), nTail);
    void* pBlock = reinterpret_cast<void*>(nAligned);
    // Only advice: a system without large pages maps small ones.
    madvise(pBlock, nBytes, MADV_HUGEPAGE);
    return pBlock;
}

}  // namespace

LargePages::~LargePages()
{
    Free();
}

LargePages::LargePages(LargePages&& other) noexcept
    : m_pBytes(std::exchange(other.m_pBytes, nullptr)),
      m_nBytes(std::exchange(other.m_nBytes, 0)),
      m_nMappedBytes(std::exchange(other.m_nMappedBytes, 0))
{
}

LargePages& LargePages::operator=(LargePages&& other) noexcept
{
    if (this != &other) {
        Free();
        m_pBytes = std::exchange(other.m_pBytes, nullptr);
        m_nBytes = std::exchange(other.m_nBytes, 0);
        m_nMappedBytes = std::exchange(other.m_nMappedBytes, 0);
    }
    return *this;
}

void LargePages::Free()
{
    if (m_nMappedBytes != 0)
        munmap(m_pBytes, m_nMappedBytes);
    else
        std::free(m_pBytes);
    m_pBytes = nullptr;
    m_nBytes = 0;
    m_nMappedBytes = 0;
}

bool LargePages::Reset(size_t nBytes)
{
    Free();
    if (nBytes == 0)
        return true;
    if (nBytes > kMaxBytes)
        return false;
    // A large page serves only a range it fills: a large block ends on a
    // large page, or its last part would fault in 4 KiB at a time. What that
    // adds is never touched beyond that one page.
    const size_t nMapBytes = RoundUp(nBytes, nBytes >= kLargePageBytes ? kLargePageBytes : kPageBytes);
    if (void* pBlock = kMapBlocks ? MapAligned(nMapBytes) : nullptr) {
        m_pBytes = pBlock;
        m_nMappedBytes = nMapBytes;
    } else {
        m_pBytes = std::calloc(nBytes, 1);
        if (m_pBytes == nullptr)
            return false;
    }
    m_nBytes = nBytes;
    return true;
}

}  // namespace platform
