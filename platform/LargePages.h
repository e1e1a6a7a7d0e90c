#pragma once
// Zeroed memory for large blocks (a screen's pixel planes, the room of an
// inflated message), taken from the system in one mapping: fresh pages are
// zero already, so nothing fills them a second time, and the mapping starts
// on a large-page boundary and asks for large pages, so a few faults back a
// whole block instead of one per 4 KiB (each of which costs far more than
// the zeroing). Without a mapping (the system refused it) the bytes come
// from the heap, zeroed. Move-only.
#include <cstddef>

namespace platform {

class LargePages {
public:
    LargePages() = default;
    ~LargePages();
    LargePages(LargePages&& other) noexcept;
    LargePages& operator=(LargePages&& other) noexcept;
    LargePages(const LargePages&) = delete;
    LargePages& operator=(const LargePages&) = delete;

    // Drops what was held and holds nBytes zeroed bytes (none for 0), aligned
    // for any scalar; false, holding none, when the memory could not be had.
    bool Reset(size_t nBytes);
    void* Data() const { return m_pBytes; }
    size_t Size() const { return m_nBytes; }

private:
    void Free();

    void* m_pBytes = nullptr;
    size_t m_nBytes = 0;
    // The mapping's length; 0 for heap memory.
    size_t m_nMappedBytes = 0;
};

}  // namespace platform
