/*
 * Finds the largest tag count declared along a TIFF's directory chain without looking at the tags
 * themselves. CountMostTags has a FieldReader parse the header, then follows the links from
 * directory to directory. The header must be read first, because it sets the byte order and offset
 * width that the later reads depend on.
 */
#include "image/TiffDirectoryWalk.h"

#include <algorithm>

#include "image/PixReader.h"

namespace {

constexpr uint16_t kLittleEndian = 0x4949;  // "II"
constexpr uint16_t kBigEndian = 0x4D4D;     // "MM"
constexpr uint16_t kClassicVersion = 42;
constexpr uint16_t kBigTiffVersion = 43;
constexpr uint64_t kClassicEntryBytes = 12;
constexpr uint64_t kBigTiffEntryBytes = 20;

// Reads the fields of one file in its byte order and offset width.
class FieldReader {
public:
    FieldReader(PixFile *pFile, uint64_t nBase) : m_reader(pFile), m_nBase(nBase) {}

    bool ReadHeader(uint64_t &nFirst)
    {
        uint16_t nOrder = 0, nVersion = 0;
        // Both bytes of either mark are equal, so it reads the same before the byte order is
        // known.
        if (!m_reader.ReadU16(nOrder) || (nOrder != kLittleEndian && nOrder != kBigEndian))
            return false;
        m_bBigEndian = nOrder == kBigEndian;
        if (!ReadU16(nVersion) || (nVersion != kClassicVersion && nVersion != kBigTiffVersion))
            return false;
        m_bBigTiff = nVersion == kBigTiffVersion;
        uint16_t nOffsetBytes = 0, nZero = 0;
        // BigTIFF puts its offset size and a zero word before the first link; a classic header
        // goes straight to the link.
        if (m_bBigTiff && (!ReadU16(nOffsetBytes) || !ReadU16(nZero) || nOffsetBytes != 8 || nZero != 0))
            return false;
        return ReadOffset(nFirst);
    }

    // The tag count of the directory at nOffset, and the link after it.
    bool ReadDirectory(uint64_t nOffset, uint64_t &nTags, uint64_t &nNext)
    {
        // Bounding the offset first also keeps the sum with the base from wrapping.
        if (nOffset > INT32_MAX || !m_reader.SeekTo(m_nBase + nOffset))
            return false;
        if (m_bBigTiff) {
            if (!ReadU64(nTags))
                return false;
        } else {
            uint16_t nCount = 0;
            if (!ReadU16(nCount))
                return false;
            nTags = nCount;
        }
        // Past a 32-bit position the link cannot be read anyway.
        const uint64_t nEntryBytes = m_bBigTiff ? kBigTiffEntryBytes : kClassicEntryBytes;
        // For BigTIFF the limit is 107374182 tags. nTags is already set when this fails, so the
        // caller still sees an oversized count.
        if (nTags > INT32_MAX / nEntryBytes)
            return false;
        return m_reader.Skip(nTags * nEntryBytes) && ReadOffset(nNext);
    }

private:
    bool ReadU16(uint16_t &value) { return m_bBigEndian ? m_reader.ReadU16BE(value) : m_reader.ReadU16(value); }
    bool ReadU32(uint32_t &value) { return m_bBigEndian ? m_reader.ReadU32BE(value) : m_reader.ReadU32(value); }
    bool ReadU64(uint64_t &value)
    {
        uint32_t nFirst = 0, nSecond = 0;
        if (!ReadU32(nFirst) || !ReadU32(nSecond))
            return false;
        // Words 1 then 2 give 0x100000002 in big-endian order and 0x200000001 in little-endian
        // order.
        value = m_bBigEndian ? (uint64_t{nFirst} << 32) | nSecond : (uint64_t{nSecond} << 32) | nFirst;
        return true;
    }
    bool ReadOffset(uint64_t &value)
    {
        if (m_bBigTiff)
            return ReadU64(value);
        uint32_t nOffset = 0;
        const bool bRead = ReadU32(nOffset);
        value = nOffset;
        return bRead;
    }

    PixReader m_reader;
    uint64_t m_nBase;
    bool m_bBigEndian = false;
    bool m_bBigTiff = false;
};

}  // namespace

uint64_t TiffDirectoryWalk::CountMostTags(PixFile *pFile, uint32_t nLast)
{
    if (pFile == nullptr)
        return 0;
    const int32_t nStart = pFile->Tell();
    if (nStart < 0)
        return 0;
    FieldReader reader(pFile, static_cast<uint64_t>(nStart));
    uint64_t nMost = 0, nOffset = 0;
    if (reader.ReadHeader(nOffset)) {
        // nLast is an index, so 0 visits one directory. Clamping before adding 1 keeps UINT32_MAX
        // from wrapping to 0. The bound also ends a chain that links back to itself.
        const uint32_t nDirectories = std::min(nLast, kMaxWalkedDirectories - 1) + 1;
        for (uint32_t i = 0; i < nDirectories && nOffset != 0; ++i) {
            uint64_t nTags = 0, nNext = 0;
            const bool bRead = reader.ReadDirectory(nOffset, nTags, nNext);
            // Taken before the result is checked, so a count still registers when the entries or
            // link after it cannot be read.
            nMost = std::max(nMost, nTags);
            if (!bRead)
                break;
            nOffset = nNext;
        }
    }
    pFile->Seek(nStart, PixFile::SeekSet);
    return nMost;
}
