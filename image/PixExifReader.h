#pragma once
// Reads the image resolution from a JPEG file's EXIF block. The scan walks
// the marker sections up to the start of scan; an "Exif" APP1 block is read
// as a TIFF header and its directories. Every offset and count is checked
// against the block in 64 bits, each directory is walked at most once per
// block, and nesting stops at level 4, so a crafted block can only fail.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "image/PixFile.h"

struct PixExifRecord {
    float fXResolution = 0;
    float fYResolution = 0;
    float fResolutionUnit = 0;  // divides a resolution into dots per inch
    bool bIsExif = false;
};

class PixExifReader {
public:
    // Without a record the reader keeps one of its own.
    explicit PixExifReader(PixExifRecord *pRecord = nullptr);
    PixExifReader(const PixExifReader &) = delete;
    PixExifReader &operator=(const PixExifReader &) = delete;

    const PixExifRecord &GetRecord() const { return *m_pRecord; }

    // True when the scan reached the start of the compressed data.
    bool ScanSections(PixFile *pFile);
    // One block, counted from its "Exif" bytes.
    bool ProcessExif(std::span<const uint8_t> block);

private:
    bool ProcessDirectory(uint64_t nStart, int nLevel);
    bool ProcessEntry(const uint8_t *pEntry, int nLevel);
    void WalkSubDirectory(uint64_t nOffset, int nLevel, bool &bOk);
    double ConvertValue(const uint8_t *pValue, uint16_t nFormat, uint64_t nAvailable) const;
    uint16_t Get16(const uint8_t *p) const;
    uint32_t Get32(const uint8_t *p) const;

    PixExifRecord m_ownRecord;
    PixExifRecord *m_pRecord;
    bool m_bMotorola = false;
    const uint8_t *m_pBase = nullptr;  // the TIFF header, 6 bytes into the block
    uint64_t m_nLength = 0;            // bytes from m_pBase to the block's end
    std::vector<uint64_t> m_walked;    // directory offsets walked in this block
};
