#include "image/PixExifReader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "image/PixImage.h"

namespace {

// Sections kept before the scan gives up; APP0 and non-EXIF APP1 blocks
// do not count.
constexpr int kMaxSections = 20;
constexpr int kMaxMarkerPadding = 7;
constexpr int kMaxNestingLevel = 4;
// Real blocks hold a handful of directories (the main one, the EXIF and
// interoperability ones, the thumbnail's). A 64 KiB block can name
// thousands, each thousands of entries long: past this many the rest are
// refused, so a crafted block costs no more than a few hundred thousand
// entries.
constexpr size_t kMaxDirectories = 64;
constexpr size_t kExifHeaderBytes = 14;  // "Exif", 0, 0, byte order, 42, first offset
constexpr uint64_t kTiffHeaderBytes = 8;
constexpr uint64_t kEntryBytes = 12;

constexpr int kMarkerSos = 0xDA;
constexpr int kMarkerEoi = 0xD9;
constexpr int kMarkerApp0 = 0xE0;
constexpr int kMarkerApp1 = 0xE1;

constexpr uint16_t kTagXResolution = 0x011A;
constexpr uint16_t kTagYResolution = 0x011B;
constexpr uint16_t kTagResolutionUnit = 0x0128;
constexpr uint16_t kTagExifOffset = 0x8769;
constexpr uint16_t kTagInteropOffset = 0xA005;

// Bytes per component of formats 0 to 12.
constexpr uint64_t kFormatBytes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// A double from the block as the record's float: out-of-range values keep
// the largest float of their sign, NaN becomes 0 (absent).
float ToRecordFloat(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

}  // namespace

PixExifReader::PixExifReader(PixExifRecord *pRecord) : m_pRecord(pRecord != nullptr ? pRecord : &m_ownRecord) {}

uint16_t PixExifReader::Get16(const uint8_t *p) const
{
    return m_bMotorola ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t PixExifReader::Get32(const uint8_t *p) const
{
    if (m_bMotorola)
        return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    return static_cast<uint32_t>(p[0]) | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool PixExifReader::ScanSections(PixFile *pFile)
{
    if (pFile == nullptr || pFile->GetC() != 0xFF || pFile->GetC() != 0xD8)
        return false;
    int nKept = 0;
    while (nKept < kMaxSections) {
        int nMarker = -1;
        for (int a = 0; a < kMaxMarkerPadding; ++a) {
            nMarker = pFile->GetC();
            if (nMarker != 0xFF)
                break;
            if (a >= kMaxMarkerPadding - 1)
                return false;
        }
        if (nMarker < 0)
            return false;
        const int nHigh = pFile->GetC();
        const int nLow = pFile->GetC();
        if (nHigh < 0 || nLow < 0)
            return false;
        const size_t nLength = static_cast<size_t>((nHigh << 8) | nLow);
        if (nLength < 2)
            return false;
        std::vector<uint8_t> data(nLength - 2);
        if (pFile->Read(data.data(), 1, data.size()) != data.size())
            return false;
        if (nMarker == kMarkerSos)
            return true;
        if (nMarker == kMarkerEoi)
            return false;
        const bool bExif = nMarker == kMarkerApp1 && data.size() >= 4 && std::memcmp(data.data(), "Exif", 4) == 0;
        if (bExif)
            m_pRecord->bIsExif = ProcessExif(data);
        else if (nMarker == kMarkerApp0 || nMarker == kMarkerApp1)
            continue;
        ++nKept;
    }
    return false;
}

bool PixExifReader::ProcessExif(std::span<const uint8_t> block)
{
    if (block.size() < kExifHeaderBytes || std::memcmp(block.data(), "Exif\0\0", 6) != 0)
        return false;
    const uint8_t *d = block.data();
    if (d[6] == 'I' && d[7] == 'I')
        m_bMotorola = false;
    else if (d[6] == 'M' && d[7] == 'M')
        m_bMotorola = true;
    else
        return false;
    if (Get16(d + 8) != 42)
        return false;
    const uint64_t nFirstOffset = Get32(d + 10);
    m_pBase = d + 6;
    m_nLength = block.size() - 6;
    m_walked.clear();
    // The directory right after the header is always read; the one the
    // offset names is read as well when it lies elsewhere.
    if (!ProcessDirectory(kTiffHeaderBytes, 0))
        return false;
    if (nFirstOffset > kTiffHeaderBytes) {
        if (nFirstOffset + 2 > m_nLength || !ProcessDirectory(nFirstOffset, 0))
            return false;
    }
    return true;
}

bool PixExifReader::ProcessDirectory(uint64_t nStart, int nLevel)
{
    if (nLevel > kMaxNestingLevel)
        return false;
    // Directories that point at each other (or at themselves) would be
    // walked again and again; one walk per directory gives the same values.
    if (std::find(m_walked.begin(), m_walked.end(), nStart) != m_walked.end())
        return true;
    if (m_walked.size() >= kMaxDirectories)
        return false;
    m_walked.push_back(nStart);
    if (nStart + 2 > m_nLength)
        return false;
    const uint64_t nCount = Get16(m_pBase + nStart);
    const uint64_t nEntriesEnd = nStart + 2 + kEntryBytes * nCount;
    if (nEntriesEnd > m_nLength)
        return false;
    for (uint64_t i = 0; i < nCount; ++i) {
        if (!ProcessEntry(m_pBase + nStart + 2 + kEntryBytes * i, nLevel))
            return false;
    }
    if (nEntriesEnd + 4 <= m_nLength) {
        const uint64_t nLink = Get32(m_pBase + nEntriesEnd);
        if (nLink != 0) {
            if (nLink >= m_nLength)
                return false;
            ProcessDirectory(nLink, nLevel + 1);  // a failure there leaves this one standing
        }
    }
    return true;
}

bool PixExifReader::ProcessEntry(const uint8_t *pEntry, int nLevel)
{
    const uint16_t nTag = Get16(pEntry);
    const uint16_t nFormat = Get16(pEntry + 2);
    const uint64_t nComponents = Get32(pEntry + 4);
    if (nFormat > 12)
        return false;
    const uint64_t nBytes = nComponents * kFormatBytes[nFormat];
    const uint8_t *pValue = pEntry + 8;
    uint64_t nAvailable = 4;
    if (nBytes > 4) {
        const uint64_t nOffset = Get32(pEntry + 8);
        if (nOffset + nBytes > m_nLength)
            return false;
        pValue = m_pBase + nOffset;
        nAvailable = nBytes;
    }
    switch (nTag) {
    case kTagXResolution:
        m_pRecord->fXResolution = ToRecordFloat(ConvertValue(pValue, nFormat, nAvailable));
        break;
    case kTagYResolution:
        m_pRecord->fYResolution = ToRecordFloat(ConvertValue(pValue, nFormat, nAvailable));
        break;
    case kTagResolutionUnit:
        switch (PixImage::TruncateToInt32(ConvertValue(pValue, nFormat, nAvailable))) {
        case 1:
        case 2: m_pRecord->fResolutionUnit = 1.0f; break;
        case 3: m_pRecord->fResolutionUnit = 0.3937008f; break;
        case 4: m_pRecord->fResolutionUnit = 0.03937008f; break;
        case 5: m_pRecord->fResolutionUnit = 0.00003937008f; break;
        default: break;
        }
        break;
    case kTagExifOffset:
    case kTagInteropOffset: {
        bool bOk = true;
        WalkSubDirectory(Get32(pValue), nLevel, bOk);
        return bOk;
    }
    default:
        break;
    }
    return true;
}

void PixExifReader::WalkSubDirectory(uint64_t nOffset, int nLevel, bool &bOk)
{
    if (nOffset <= kTiffHeaderBytes)
        return;
    if (nOffset >= m_nLength) {
        bOk = false;
        return;
    }
    ProcessDirectory(nOffset, nLevel + 1);
}

double PixExifReader::ConvertValue(const uint8_t *pValue, uint16_t nFormat, uint64_t nAvailable) const
{
    if (nFormat > 12 || kFormatBytes[nFormat] > nAvailable)
        return 0;
    switch (nFormat) {
    case 1: return pValue[0];
    case 3: return Get16(pValue);
    case 4: return Get32(pValue);
    case 5:
    case 10: {
        const int32_t nNumerator = static_cast<int32_t>(Get32(pValue));
        const int32_t nDenominator = static_cast<int32_t>(Get32(pValue + 4));
        return nDenominator == 0 ? 0.0 : static_cast<double>(nNumerator) / nDenominator;
    }
    case 6: return static_cast<int8_t>(pValue[0]);
    case 8: return static_cast<int16_t>(Get16(pValue));
    case 9: return static_cast<int32_t>(Get32(pValue));
    case 11: {
        // Stored little-endian whatever the block's byte order.
        float f;
        std::memcpy(&f, pValue, sizeof(f));
        return f;
    }
    case 12: {
        double d;
        std::memcpy(&d, pValue, sizeof(d));
        return d;
    }
    default: return 0;
    }
}
