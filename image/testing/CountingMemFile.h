#pragma once
// A memory file that counts the bytes read from it: how far into a file a
// decoder went, whatever the file holds.
#include <cstddef>
#include <cstdint>

#include "image/PixMemFile.h"

namespace fixtures {

class CountingMemFile : public PixMemFile {
public:
    CountingMemFile(const uint8_t *pBuffer, uint32_t nSize) : PixMemFile(pBuffer, nSize) {}

    size_t Read(void *pBuffer, size_t nSize, size_t nCount) override
    {
        const int32_t nBefore = Tell();
        const size_t nItems = PixMemFile::Read(pBuffer, nSize, nCount);
        m_nBytesRead += static_cast<uint64_t>(Tell() - nBefore);
        return nItems;
    }

    uint64_t GetBytesRead() const { return m_nBytesRead; }

private:
    uint64_t m_nBytesRead = 0;
};

}  // namespace fixtures
