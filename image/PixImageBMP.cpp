#include "image/PixImageBMP.h"

#include "platform/PrefaultPages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "image/PixDib.h"
#include "image/PixMemFile.h"

namespace {

int32_t DpiFromPelsPerMeter(int32_t nPelsPerMeter)
{
    return static_cast<int32_t>(std::floor(nPelsPerMeter * 0.0254 + 0.5));
}

// 32-bit rows are read this many bytes at a time.
constexpr size_t kMaxBandBytes = 4u << 20;

bool AllocateBand(std::vector<uint8_t> &band, size_t nBytes)
{
    try {
        band.assign(nBytes, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

uint16_t ReadLE16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadLE32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

bool PixImageBMP::Fail(const char *szText, PixErrorKind eKind)
{
    SetLastError(szText, eKind);
    return false;
}

bool PixImageBMP::FailInfo(PixErrorKind eKind)
{
    m_eInfoKind = eKind;
    return false;
}

bool PixImageBMP::Decode(PixFile *pFile)
{
    if (pFile == nullptr)
        return false;
    PixReader reader(pFile);
    if (!DecodeFileHeader(reader))
        return Fail("Not a BMP", PixErrorKind::Truncated);
    if (!ReadBitmapInfo(pFile, m_bih))
        return Fail("Error reading BMP info", m_eInfoKind);
    const bool bTopDown = m_bih.biHeight < 0;
    const int64_t nHeight = bTopDown ? -static_cast<int64_t>(m_bih.biHeight) : m_bih.biHeight;
    const uint32_t dwHeight = nHeight > INT32_MAX ? UINT32_MAX : static_cast<uint32_t>(nHeight);
    const uint32_t dwWidth = static_cast<uint32_t>(m_bih.biWidth);
    if (!CheckPixelBudget(dwWidth, dwHeight))
        return false;
    if (IsCreatable(dwWidth, dwHeight, m_bih.biBitCount) &&
        !IsPictureBacked(GetStoredRowBytes(dwHeight), GetBytesFromStart(pFile), GetRowBytesPerDataByte()))
        return Fail("BMP pixel data missing", PixErrorKind::Truncated);
    if (Create(dwWidth, dwHeight, m_bih.biBitCount, PixType::Bmp) == nullptr)
        return false;
    // Stored rows fill the picture whole (the file was checked to hold
    // them), so its pages are made present at once; run-length data may
    // reach only a few rows.
    const bool bRunLength = m_bih.biCompression == BI_RLE8 || m_bih.biCompression == BI_RLE4;
    if (!bRunLength)
        platform::PrefaultForWrite(GetBits(), GetHeader().biSizeImage);
    SetXDPI(DpiFromPelsPerMeter(m_bih.biXPelsPerMeter));
    SetYDPI(DpiFromPelsPerMeter(m_bih.biYPelsPerMeter));
    if (!DecodePalette(reader))
        return Fail("Error reading BMP info", PixErrorKind::Truncated);
    if (!DecodePixels(reader))
        return false;
    // Top-down rows were read into the bottom rows first; run-length data
    // may have reached any row.
    if (bTopDown)
        FlipRowRange(bRunLength ? GetHeight() : m_info.dwDecodedRows, true);
    return true;
}

// What the file holds from the bitmap's start: more than its pixel data,
// whatever the data offset says. Measured from the file's size, as a long
// header may have sought past the end.
uint64_t PixImageBMP::GetBytesFromStart(PixFile *pFile) const
{
    const int32_t nSize = pFile->Size();
    if (nSize < 0)
        return UINT64_MAX;
    return static_cast<uint64_t>(nSize) > m_nStart ? static_cast<uint64_t>(nSize) - m_nStart : 0;
}

// The bytes of the picture's rows as the file's pixel data fills them;
// compressions the decoder refuses count 0.
uint64_t PixImageBMP::GetStoredRowBytes(uint32_t dwHeight) const
{
    const uint64_t nWidth = static_cast<uint32_t>(m_bih.biWidth);
    const uint32_t dwCompression = m_bih.biCompression;
    switch (m_bih.biBitCount) {
    case 1:
    case 4:
    case 8: {
        const bool bRead = dwCompression == BI_RGB || dwCompression == BI_RLE8 || dwCompression == BI_RLE4;
        return bRead ? DibRowBytes(nWidth, m_bih.biBitCount) * dwHeight : 0;
    }
    case 24:
        return dwCompression == BI_RGB ? DibRowBytes(nWidth, 24) * dwHeight : 0;
    case 16:
        return (nWidth + 1) / 2 * 4 * dwHeight;
    case 32:
        return dwCompression == BI_RGB || dwCompression == BI_BITFIELDS ? nWidth * 4 * dwHeight : 0;
    default:
        // Nothing is read: the picture (of at least 1 bit) is blank
        // whatever follows.
        return DibRowBytes(nWidth, std::max<uint16_t>(m_bih.biBitCount, 1)) * dwHeight;
    }
}

// Run-length data fills at most 255 pixels from two bytes: 128 row bytes a
// byte in RLE8, 64 in RLE4, where stored rows fill one.
uint64_t PixImageBMP::GetRowBytesPerDataByte() const
{
    if (m_bih.biBitCount > 8)
        return 1;
    if (m_bih.biCompression == BI_RLE8)
        return 128;
    return m_bih.biCompression == BI_RLE4 ? 64 : 1;
}

bool PixImageBMP::DecodeFileHeader(PixReader &reader)
{
    int32_t nStart = reader.Tell();
    if (nStart < 0)
        return false;
    m_nStart = static_cast<uint64_t>(nStart);
    uint8_t header[kBmpFileHeaderBytes] = {};
    if (reader.ReadAvailable(header) == 0)
        return false;
    if (ReadLE16(header) == kBmpSignature) {
        m_dwDataOffset = ReadLE32(header + 10);
        return true;
    }
    // A bare DIB starts with its information header.
    m_dwDataOffset = 0;
    return reader.SeekTo(m_nStart);
}

bool PixImageBMP::ReadBitmapInfo(PixFile *pFile, BITMAPINFOHEADER &header)
{
    PixReader reader(pFile);
    int32_t nHeaderStart = reader.Tell();
    uint8_t bytes[kBmpInfoHeaderBytes] = {};
    size_t nRead = reader.ReadAvailable(bytes);
    if (nRead < sizeof(header.biSize) || nHeaderStart < 0)
        return FailInfo(PixErrorKind::Truncated);
    PixMemFile headerFile(bytes, static_cast<uint32_t>(sizeof(bytes)));
    PixReader fields(&headerFile);
    ReadDibInfoHeader(fields, header);
    m_bCoreHeader = false;
    const uint64_t nStart = static_cast<uint64_t>(nHeaderStart);
    if (header.biSize == kBmpCoreHeaderBytes) {
        if (nRead < kBmpCoreHeaderBytes)
            return FailInfo(PixErrorKind::Truncated);
        // The core layout: 16-bit unsigned width, height, planes, bit count.
        header.biWidth = ReadLE16(bytes + 4);
        header.biHeight = ReadLE16(bytes + 6);
        header.biPlanes = ReadLE16(bytes + 8);
        header.biBitCount = ReadLE16(bytes + 10);
        header.biCompression = BI_RGB;
        header.biSizeImage = 0;
        header.biXPelsPerMeter = 0;
        header.biYPelsPerMeter = 0;
        header.biClrUsed = 0;
        header.biClrImportant = 0;
        m_bCoreHeader = true;
        if (!reader.SeekTo(nStart + kBmpCoreHeaderBytes))
            return FailInfo(PixErrorKind::Truncated);
    } else if (header.biSize < kBmpInfoHeaderBytes) {
        return FailInfo(PixErrorKind::Unsupported);
    } else if (nRead < kBmpInfoHeaderBytes) {
        return FailInfo(PixErrorKind::Truncated);
    } else if (header.biSize > kBmpInfoHeaderBytes && header.biSize != kBmpOs2HeaderBytes) {
        if (!CheckLongHeader(header))
            return FailInfo(PixErrorKind::Corrupt);
        // Bit-field masks follow the first 40 bytes of the longer headers;
        // anything else (the palette of an RLE file too) follows the whole
        // header.
        uint64_t nNext = header.biCompression == BI_BITFIELDS ? kBmpInfoHeaderBytes : header.biSize;
        if (!reader.SeekTo(nStart + nNext))
            return FailInfo(PixErrorKind::Truncated);
    } else if (header.biSize == kBmpOs2HeaderBytes) {
        if (!reader.SeekTo(nStart + kBmpOs2HeaderBytes))
            return FailInfo(PixErrorKind::Truncated);
    }
    if (header.biSizeImage == 0)
        header.biSizeImage = static_cast<uint32_t>(DibRowBytes(static_cast<uint32_t>(header.biWidth), header.biBitCount) *
                                                   static_cast<uint32_t>(header.biHeight));
    if (header.biClrUsed == 0 && header.biBitCount <= 8)
        header.biClrUsed = 1u << header.biBitCount;
    return true;
}

// The 108- and 124-byte headers that most tools write today carry the
// same first 40 bytes. Their image size may be 0 for uncompressed rows and
// is the compressed size for RLE, so it only has to cover the rows when the
// rows are stored as they are. Any other longer size must name its image
// size and no colours used: a bare DIB is tried first when the type is
// detected, and other formats must not pass for one.
bool PixImageBMP::CheckLongHeader(const BITMAPINFOHEADER &header) const
{
    if (header.biPlanes != 1)
        return false;
    const bool bKnownSize = header.biSize == kBmpV4HeaderBytes || header.biSize == kBmpV5HeaderBytes;
    if (!bKnownSize && header.biClrUsed != 0)
        return false;
    if (header.biBitCount < 32 && header.biClrUsed > (uint64_t{1} << header.biBitCount))
        return false;
    const bool bRawRows = header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS;
    if (bKnownSize && (!bRawRows || header.biSizeImage == 0))
        return true;
    const uint64_t nRowBytes = DibRowBytes(static_cast<uint32_t>(header.biWidth), header.biBitCount);
    // The other sizes have always let top-down files through unchecked.
    const int64_t nHeight = header.biHeight;
    const uint64_t nRows = nHeight >= 0 ? nHeight : (bKnownSize ? -nHeight : 0);
    return nRowBytes == 0 || header.biSizeImage / nRowBytes >= nRows;
}

bool PixImageBMP::DecodePalette(PixReader &reader)
{
    if (!IsIndexed())
        return true;
    uint64_t nEntries = m_bih.biClrUsed;
    if (nEntries == 0 && m_bih.biBitCount <= 8)
        nEntries = 1u << m_bih.biBitCount;
    return ReadDibColorTable(reader, *this, nEntries, m_bCoreHeader ? 3 : 4);
}

void PixImageBMP::SeekToData(PixReader &reader)
{
    // A failed seek leaves the reader invalid: the rows then stay as
    // created, like any other short pixel read.
    if (m_dwDataOffset != 0)
        reader.SeekTo(m_nStart + m_dwDataOffset);
}

bool PixImageBMP::DecodePixels(PixReader &reader)
{
    switch (m_bih.biBitCount) {
    case 1:
    case 4:
    case 8: return DecodeIndexed(reader);
    case 16: return DecodeRgb16(reader);
    case 24: return DecodeRgb24(reader);
    case 32: return DecodeRgb32(reader);
    default: return true;  // read nothing; the rows stay as created
    }
}

bool PixImageBMP::DecodeIndexed(PixReader &reader)
{
    SeekToData(reader);
    switch (m_bih.biCompression) {
    case BI_RGB:
        CountRowsRead(reader.ReadAvailable(std::span<uint8_t>(m_pBits, m_header.biSizeImage)));
        return true;
    case BI_RLE8:
        DecodeRle8(reader);
        return true;
    case BI_RLE4:
        DecodeRle4(reader);
        return true;
    default:
        return Fail("compression type not supported", PixErrorKind::Unsupported);
    }
}

bool PixImageBMP::DecodeRgb24(PixReader &reader)
{
    SeekToData(reader);
    if (m_bih.biCompression != BI_RGB)
        return Fail("unknown compression", PixErrorKind::Unsupported);
    CountRowsRead(reader.ReadAvailable(std::span<uint8_t>(m_pBits, m_header.biSizeImage)));
    return true;
}

void PixImageBMP::CountRowsRead(size_t nBytes)
{
    m_info.dwDecodedRows = static_cast<uint32_t>((nBytes + m_info.dwRowBytes - 1) / m_info.dwRowBytes);
}

void PixImageBMP::ReadMasks(PixReader &reader, uint32_t &dwRed, uint32_t &dwGreen, uint32_t &dwBlue)
{
    reader.ReadU32(dwRed);
    reader.ReadU32(dwGreen);
    reader.ReadU32(dwBlue);
}

bool PixImageBMP::DecodeRgb16(PixReader &reader)
{
    uint32_t dwRed = 0x7C00, dwGreen = 0x3E0, dwBlue = 0x1F;
    if (m_bih.biCompression == BI_BITFIELDS)
        ReadMasks(reader, dwRed, dwGreen, dwBlue);
    SeekToData(reader);
    // The 16-bit rows are shorter than the 24-bit rows they become, so they
    // are read into the image's own memory and widened in place; only the
    // rows the file holds are widened.
    const size_t nSourceRow = static_cast<size_t>((GetWidth() + 1) / 2) * 4;
    const size_t nRead = reader.ReadAvailable(std::span<uint8_t>(m_pBits, nSourceRow * GetHeight()));
    const uint32_t dwRows = static_cast<uint32_t>((nRead + nSourceRow - 1) / nSourceRow);
    BitfieldRowsToRgb(m_pBits, 0, dwRows, BitfieldMasks{dwRed, dwGreen, dwBlue}, 16);
    m_info.dwDecodedRows = dwRows;
    return true;
}

bool PixImageBMP::DecodeRgb32(PixReader &reader)
{
    BitfieldMasks masks{0xFF0000, 0xFF00, 0xFF};
    if (m_bih.biCompression == BI_BITFIELDS)
        ReadMasks(reader, masks.dwRed, masks.dwGreen, masks.dwBlue);
    SeekToData(reader);
    if (m_bih.biCompression != BI_RGB && m_bih.biCompression != BI_BITFIELDS)
        return Fail("unknown compression", PixErrorKind::Unsupported);
    const bool bAlpha = m_bih.biCompression == BI_RGB && AlphaCreate();
    // The 32-bit rows pass through a band buffer, so that a picture costs
    // its own size and no more, and reading stops with the file's bytes.
    const size_t nSourceRow = static_cast<size_t>(GetWidth()) * 4;
    const uint32_t dwBand = static_cast<uint32_t>(std::clamp<size_t>(kMaxBandBytes / nSourceRow, 1, GetHeight()));
    std::vector<uint8_t> band;
    if (!AllocateBand(band, nSourceRow * dwBand))
        return Fail("can't allocate memory", PixErrorKind::OutOfMemory);
    bool bAnyAlpha = false;
    for (uint32_t y = 0; y < GetHeight(); y += dwBand) {
        const size_t nRead = reader.ReadAvailable(std::span<uint8_t>(band.data(), nSourceRow * std::min(dwBand, GetHeight() - y)));
        if (nRead == 0)
            break;
        std::fill(band.begin() + static_cast<ptrdiff_t>(nRead), band.end(), 0);
        const uint32_t dwRows = static_cast<uint32_t>((nRead + nSourceRow - 1) / nSourceRow);
        if (bAlpha)
            bAnyAlpha = CopyAlphaRows(band.data(), y, dwRows) || bAnyAlpha;
        BitfieldRowsToRgb(band.data(), y, dwRows, masks, 32);
        m_info.dwDecodedRows += dwRows;
        if (dwRows < dwBand)
            break;
    }
    // Most 32-bit files leave the fourth byte 0: they are opaque.
    if (bAlpha && !bAnyAlpha)
        AlphaInvert();
    return true;
}

// True when any of the rows' fourth bytes is not 0.
bool PixImageBMP::CopyAlphaRows(const uint8_t *pSource, uint32_t dwFirstRow, uint32_t dwRows)
{
    const size_t nPixels = static_cast<size_t>(GetWidth()) * dwRows;
    uint8_t *pAlpha = m_pAlpha + static_cast<size_t>(GetWidth()) * dwFirstRow;
    bool bAny = false;
    for (size_t i = 0; i < nPixels; ++i) {
        pAlpha[i] = pSource[4 * i + 3];
        bAny = bAny || pAlpha[i] != 0;
    }
    return bAny;
}

void PixImageBMP::DecodeRle8(PixReader &reader)
{
    const uint64_t nRowBytes = m_info.dwRowBytes;
    const uint64_t nImageSize = m_header.biSizeImage;
    uint64_t nRow = 0;
    uint64_t nColumn = 0;
    uint8_t status = 0;
    while (reader.ReadU8(status)) {
        uint8_t value = 0;
        if (!reader.ReadU8(value))
            return;
        if (status != 0) {
            // An encoded run stops at the end of its row.
            const uint64_t nOffset = nRow * nRowBytes + nColumn;
            for (uint64_t i = 0; i < status && nColumn + i < nRowBytes && nOffset + i < nImageSize; ++i)
                m_pBits[nOffset + i] = value;
            nColumn += status;
            continue;
        }
        if (value == kRleEndOfLine) {
            nColumn = 0;
            ++nRow;
        } else if (value == kRleEndOfBitmap) {
            return;
        } else if (value == kRleDelta) {
            uint8_t dx = 0, dy = 0;
            if (!reader.ReadU8(dx) || !reader.ReadU8(dy))
                return;
            nColumn += dx;
            nRow += dy;
        } else {
            // An absolute run is bounded by the end of the picture only; a
            // pad byte keeps the stream on 16-bit boundaries.
            uint8_t run[256];
            const size_t nCount = value + (value & 1);
            const size_t nRead = reader.ReadAvailable(std::span<uint8_t>(run, nCount));
            const uint64_t nOffset = nRow * nRowBytes + nColumn;
            for (uint64_t i = 0; i < value && i < nRead && nOffset + i < nImageSize; ++i)
                m_pBits[nOffset + i] = run[i];
            nColumn += value;
            if (nRead < nCount)
                return;
        }
    }
}

void PixImageBMP::DecodeRle4(PixReader &reader)
{
    const uint64_t nRowBytes = m_info.dwRowBytes;
    const uint64_t nImageSize = m_header.biSizeImage;
    uint64_t nRow = 0;
    uint64_t nColumn = 0;
    bool bLowNibble = false;
    auto putPixel = [&](uint8_t nibble) {
        const uint64_t nOffset = nRow * nRowBytes + nColumn;
        if (nOffset < nImageSize) {
            if (bLowNibble)
                m_pBits[nOffset] = static_cast<uint8_t>(m_pBits[nOffset] | (nibble & 0x0F));
            else
                m_pBits[nOffset] = static_cast<uint8_t>(nibble << 4);
        }
        if (bLowNibble)
            ++nColumn;
        bLowNibble = !bLowNibble;
    };
    uint8_t status = 0;
    while (reader.ReadU8(status)) {
        uint8_t value = 0;
        if (!reader.ReadU8(value))
            return;
        if (status != 0) {
            for (unsigned i = 0; i < status; ++i)
                putPixel((i & 1) == 0 ? value >> 4 : value & 0x0F);
            continue;
        }
        if (value == kRleEndOfLine) {
            nColumn = 0;
            ++nRow;
            bLowNibble = false;
        } else if (value == kRleEndOfBitmap) {
            return;
        } else if (value == kRleDelta) {
            uint8_t dx = 0, dy = 0;
            if (!reader.ReadU8(dx) || !reader.ReadU8(dy))
                return;
            nColumn += dx / 2;
            nRow += dy;
        } else {
            // Two pixels per byte, and the run's bytes are padded to an even
            // count.
            uint8_t run[130];
            const size_t nBytes = (value + 1) / 2;
            const size_t nCount = nBytes + (nBytes & 1);
            const size_t nRead = reader.ReadAvailable(std::span<uint8_t>(run, nCount));
            for (unsigned i = 0; i < value && i / 2 < nRead; ++i)
                putPixel((i & 1) == 0 ? run[i / 2] >> 4 : run[i / 2] & 0x0F);
            if (nRead < nCount)
                return;
        }
    }
}
