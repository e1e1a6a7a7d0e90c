#pragma once
// A byte source over a block of memory. A buffer handed to the constructor
// is used in place and stays the caller's: it is never freed or reallocated
// here. A write that outgrows it moves the data into a block the file owns;
// a buffer lent read-only refuses writes. Without a buffer the file starts
// empty and owns whatever it grows. Move-only, so a block is freed once.
#include "image/PixFile.h"

class PixMemFile : public PixFile {
public:
    // What the file grows through, with realloc's contract: a null block
    // allocates afresh, a null result leaves the block as it was, and every
    // block it returns is one std::free releases.
    using ReallocFunction = void *(*)(void *pBlock, size_t nBytes);

    PixMemFile() = default;
    PixMemFile(uint8_t *pBuffer, uint32_t nSize);
    PixMemFile(const uint8_t *pBuffer, uint32_t nSize);
    PixMemFile(PixMemFile &&other) noexcept;
    PixMemFile &operator=(PixMemFile &&other) noexcept;
    ~PixMemFile() override;

    bool Close() override;
    size_t Read(void *pBuffer, size_t nSize, size_t nCount) override;
    size_t Write(const void *pBuffer, size_t nSize, size_t nCount) override;
    bool Seek(int32_t nOffset, int nOrigin) override;
    int32_t Tell() override;
    int32_t Size() override;
    bool Flush() override;
    bool Eof() override;
    int32_t Error() override;
    bool PutC(uint8_t byte) override;
    int32_t GetC() override;
    char *GetS(char *szBuffer, int n) override;
    int32_t Scanf(const char *szFormat, void *pOutput) override;

    const uint8_t *GetBuffer() const { return m_pBuffer; }
    // Null restores the C library's realloc.
    void SetReallocFunction(ReallocFunction pfnRealloc);

private:
    static void *ReallocBlock(void *pBlock, size_t nBytes);
    bool Grow(uint64_t nNeeded);
    void Release();

    uint8_t *m_pBuffer = nullptr;
    uint32_t m_nSize = 0;
    bool m_bOwned = true;
    bool m_bReadOnly = false;
    int32_t m_nPosition = 0;
    int32_t m_nCapacity = 0;
    ReallocFunction m_pfnRealloc = &ReallocBlock;
};
