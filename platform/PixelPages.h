#pragma once
// Zeroed memory for screen-sized pixel planes, taken from the system in one
// mapping: fresh pages are zero already, so nothing fills them a second
// time, and the mapping starts on a large-page boundary and asks for large
// pages, so a few faults back a whole screen instead of one per 4 KiB (each
// of which costs far more than the zeroing). Without a mapping (the system
// refused it) the pixels come from the heap, zeroed. Move-only.
#include <cstddef>
#include <cstdint>

namespace platform {

class PixelPages {
public:
    PixelPages() = default;
    ~PixelPages();
    PixelPages(PixelPages&& other) noexcept;
    PixelPages& operator=(PixelPages&& other) noexcept;
    PixelPages(const PixelPages&) = delete;
    PixelPages& operator=(const PixelPages&) = delete;

    // Drops what was held and holds nPixels zeroed pixels (none for 0);
    // false, holding none, when the memory could not be had.
    bool Reset(size_t nPixels);
    uint32_t* Data() const { return m_pPixels; }
    size_t Size() const { return m_nPixels; }

private:
    void Free();

    uint32_t* m_pPixels = nullptr;
    size_t m_nPixels = 0;
    // The mapping's length; 0 for heap memory.
    size_t m_nMappedBytes = 0;
};

}  // namespace platform
