#pragma once
// One registered resource: its ids, tags, path and the object loaded from it
// (an image for ".imge", the file's bytes for raw kinds; scripts and
// palettes live elsewhere once loaded, so their records hold nothing).
#include "engine/resource/EngineFiles.h"
#include "engine/resource/ImageRecord.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

enum ResourceRecordFlags : uint32_t {
    // Loaded at registration; lookups do not load again until the object is
    // released.
    kRecordLoadedAtRegistration = 16,
};

struct ResourceRecord {
    bool HasObject() const { return m_pImage != nullptr || m_pBytes != nullptr; }
    // The image, or the first of the raw bytes; none when nothing is loaded.
    void *GetObject() const
    {
        if (m_pImage)
            return m_pImage.get();
        return m_pBytes ? m_pBytes->data() : nullptr;
    }

    uint32_t m_dwId = 0;
    uint32_t m_dwKey1 = 0;      // the other two hashes of the chosen rotation
    uint32_t m_dwKey2 = 0;
    uint32_t m_dwExtTag = 0;    // RSHash of the lower-cased extension with its dot
    uint32_t m_dwKindTag = 0;   // RSHash of the kind text
    uint32_t m_dwFlags = 0;
    std::string m_strPath;      // GBK, as it is opened
    uint32_t m_dwSize = 0;      // set by the first raw read
    // Images: the colour (COLORREF) keyed out each time the image loads, so
    // an image loaded late or again looks as one loaded at registration.
    uint32_t m_dwColorKey = kMagentaKey;
    std::unique_ptr<ImageRecord> m_pImage;
    std::unique_ptr<FileBytes> m_pBytes;
};

// The registry's release routine: frees the record's object and clears
// kRecordLoadedAtRegistration so that the next lookup loads it again.
void ReleaseRecordObject(ResourceRecord &record);

}  // namespace engine
