#include "platform/PixelPages.h"

#include <sys/mman.h>

#include <cstdlib>
#include <limits>
#include <utility>

namespace platform {
namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MJ_PIXEL_PAGES_ON_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MJ_PIXEL_PAGES_ON_HEAP 1
#endif

// The address checker watches heap blocks only: its builds keep the pixels
// there, so that a row written past the plane's end is still caught.
#ifdef MJ_PIXEL_PAGES_ON_HEAP
constexpr bool kMapPixels = false;
#else
constexpr bool kMapPixels = true;
#endif

constexpr size_t kLargePageBytes = size_t { 2 } << 20;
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

PixelPages::~PixelPages()
{
    Free();
}

PixelPages::PixelPages(PixelPages&& other) noexcept
    : m_pPixels(std::exchange(other.m_pPixels, nullptr)),
      m_nPixels(std::exchange(other.m_nPixels, 0)),
      m_nMappedBytes(std::exchange(other.m_nMappedBytes, 0))
{
}

PixelPages& PixelPages::operator=(PixelPages&& other) noexcept
{
    if (this != &other) {
        Free();
        m_pPixels = std::exchange(other.m_pPixels, nullptr);
        m_nPixels = std::exchange(other.m_nPixels, 0);
        m_nMappedBytes = std::exchange(other.m_nMappedBytes, 0);
    }
    return *this;
}

void PixelPages::Free()
{
    if (m_nMappedBytes != 0)
        munmap(m_pPixels, m_nMappedBytes);
    else
        std::free(m_pPixels);
    m_pPixels = nullptr;
    m_nPixels = 0;
    m_nMappedBytes = 0;
}

bool PixelPages::Reset(size_t nPixels)
{
    Free();
    if (nPixels == 0)
        return true;
    if (nPixels > (std::numeric_limits<size_t>::max() - 2 * kLargePageBytes) / sizeof(uint32_t))
        return false;
    // A large page serves only a range it fills: a screen's block ends on a
    // large page, or its last part would fault in 4 KiB at a time. What that
    // adds is never touched beyond that one page.
    const size_t nPixelBytes = nPixels * sizeof(uint32_t);
    const size_t nBytes = RoundUp(nPixelBytes, nPixelBytes >= kLargePageBytes ? kLargePageBytes : kPageBytes);
    if (void* pBlock = kMapPixels ? MapAligned(nBytes) : nullptr) {
        m_pPixels = static_cast<uint32_t*>(pBlock);
        m_nMappedBytes = nBytes;
    } else {
        m_pPixels = static_cast<uint32_t*>(std::calloc(nPixels, sizeof(uint32_t)));
        if (m_pPixels == nullptr)
            return false;
    }
    m_nPixels = nPixels;
    return true;
}

}  // namespace platform
