#pragma once
// TIFF files of 1 x 1 grey pages laid out by hand, whose directories hold,
// besides the page's nine tags, as many tags as asked that no reader knows:
// what libtiff's writer will not make. Classic or BigTIFF, either byte
// order. Shared by the decoder's tests and the decode benchmark.
#include <cstdint>
#include <vector>

#include "image/testing/ImageFixtures.h"

namespace fixtures {

struct TiffTagsSpec {
    bool bBigEndian = false;
    bool bBigTiff = false;
    std::vector<uint32_t> extraTags;  // one entry per page: its unknown tags
};

// Unknown to libtiff: no tag it defines lies between these.
constexpr uint32_t kFirstUnknownTiffTag = 43000;
constexpr uint32_t kUnknownTiffTags = 7200;
constexpr uint32_t kTiffPageTags = 9;

class TiffTagWriter {
public:
    explicit TiffTagWriter(const TiffTagsSpec &spec) : m_spec(spec) {}

    // Page i's pixel has the value 10 + i.
    Bytes Make()
    {
        const size_t nPages = m_spec.extraTags.size();
        Put(m_spec.bBigEndian ? 0x4D4D : 0x4949, 2);
        Put(m_spec.bBigTiff ? 43 : 42, 2);
        if (m_spec.bBigTiff)
            Put(8, 2), Put(0, 2);
        const uint64_t nPixels = m_bytes.size() + OffsetBytes();
        Put(nPixels + nPages, OffsetBytes());  // the first directory follows the pixels
        for (size_t i = 0; i < nPages; ++i)
            m_bytes.push_back(static_cast<uint8_t>(10 + i));
        for (size_t i = 0; i < nPages; ++i)
            PutDirectory(m_spec.extraTags[i], nPixels + i, i + 1 == nPages);
        return m_bytes;
    }

private:
    size_t OffsetBytes() const { return m_spec.bBigTiff ? 8 : 4; }

    void Put(uint64_t value, size_t nBytes)
    {
        for (size_t i = 0; i < nBytes; ++i) {
            const size_t nShift = 8 * (m_spec.bBigEndian ? nBytes - 1 - i : i);
            m_bytes.push_back(static_cast<uint8_t>(value >> nShift));
        }
    }

    // A short or a long value, left in its field.
    void PutEntry(uint32_t nTag, uint16_t nType, uint64_t value)
    {
        Put(nTag, 2);
        Put(nType, 2);
        Put(1, OffsetBytes());
        const size_t nValueBytes = nType == 3 ? 2 : 4;
        Put(value, nValueBytes);
        Put(0, OffsetBytes() - nValueBytes);
    }

    void PutDirectory(uint32_t nExtra, uint64_t nPixel, bool bLast)
    {
        const uint16_t kShort = 3, kLong = 4;
        Put(kTiffPageTags + nExtra, OffsetBytes() == 8 ? 8 : 2);
        const uint32_t page[][3] = {{256, kShort, 1}, {257, kShort, 1}, {258, kShort, 8},
                                    {259, kShort, 1}, {262, kShort, 1}, {273, kLong, 0},
                                    {277, kShort, 1}, {278, kShort, 1}, {279, kLong, 1}};
        for (const auto &entry : page)
            PutEntry(entry[0], static_cast<uint16_t>(entry[1]), entry[0] == 273 ? nPixel : entry[2]);
        for (uint32_t i = 0; i < nExtra; ++i)
            PutEntry(kFirstUnknownTiffTag + i % kUnknownTiffTags, kShort, i);
        // The next directory follows this one's link.
        Put(bLast ? 0 : m_bytes.size() + OffsetBytes(), OffsetBytes());
    }

    const TiffTagsSpec &m_spec;
    Bytes m_bytes;
};

inline Bytes MakeTiffOfTags(const TiffTagsSpec &spec)
{
    return TiffTagWriter(spec).Make();
}

}  // namespace fixtures
