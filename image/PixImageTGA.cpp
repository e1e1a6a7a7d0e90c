#include "image/PixImageTGA.h"

#include <algorithm>
#include <vector>

#include "image/PixReader.h"

namespace {

constexpr size_t kHeaderBytes = 18;
constexpr uint16_t kMaxColorMapEntries = 256;
constexpr uint8_t kRightToLeft = 0x10;
constexpr uint8_t kTopToBottom = 0x20;
constexpr uint8_t kRunPacket = 0x80;
constexpr uint64_t kMaxPacketPixels = 128;

constexpr uint8_t kAlphaBitsMask = 0x0F;

bool IsRunLength(uint8_t nImageType)
{
    return nImageType >= 9;
}

bool AtEnd(PixFile *pFile)
{
    if (pFile->Eof())
        return true;
    const int32_t nSize = pFile->Size();
    return nSize >= 0 && pFile->Tell() >= nSize;
}

// 5-5-5 with the top bit unused; each channel keeps its 5 bits on top.
void FromWord(const uint8_t *pPixel, uint8_t *pBgr)
{
    const uint32_t w = pPixel[0] | (pPixel[1] << 8);
    pBgr[0] = static_cast<uint8_t>((w & 0x1F) * 8);
    pBgr[1] = static_cast<uint8_t>((w >> 2) & 0xF8);
    pBgr[2] = static_cast<uint8_t>((w >> 7) & 0xF8);
}

}  // namespace

bool PixImageTGA::Decode(PixFile *pFile)
{
    if (pFile == nullptr)
        return false;
    Header header{};
    if (!ReadHeader(pFile, header)) {
        SetLastError("Not a TGA", PixErrorKind::Truncated);
        return false;
    }
    if (!CheckHeader(header))
        return false;
    m_nDepth = header.nPixelDepth;
    m_nPixelBytes = (m_nDepth + 7u) / 8u;
    m_eGreyAlpha = GreyAlphaOf(header);
    const uint32_t nBpp = m_eGreyAlpha != GreyAlpha::None ? 8 : m_nDepth;
    if (!CheckPixelBudget(header.nWidth, header.nHeight))
        return false;
    if (IsCreatable(header.nWidth, header.nHeight, nBpp) && !CheckLinesPresent(pFile, header)) {
        SetLastError("corrupted TGA", PixErrorKind::Truncated);
        return false;
    }
    PixReader reader(pFile);
    reader.Skip(header.nIdLength);
    if (Create(header.nWidth, header.nHeight, nBpp, PixType::Tga) == nullptr) {
        SetLastError("TGA Create failed");  // the kind Create gave stays
        return false;
    }
    const bool bAlpha = m_nDepth == 32 || m_eGreyAlpha == GreyAlpha::Kept;
    if (bAlpha && !AlphaCreate()) {
        SetLastError("TGA Create failed", PixErrorKind::OutOfMemory);
        return false;
    }
    if (header.nColorMapType != 0)
        ReadColorMap(pFile, header);
    if (header.nImageType == 3 || header.nImageType == 11)
        SetGrayPalette();
    if (!DecodeRows(pFile, header))
        return false;
    // Alpha was stored at the destination rows, so mirroring it along with
    // the pixels is all a right-to-left file needs.
    if ((header.nDescriptor & kRightToLeft) != 0)
        Mirror(true, true);
    return true;
}

// Every line must start before the end of the file (DecodeRows), which
// needs a least number of bytes: all but the last line's pixels raw, or one
// packet of at most 128 pixels, header and one value, for every 128 of them
// run-length encoded (a packet carried into the next line is read there
// from the same bytes). A file shorter than that fails here, before a
// picture of up to 65535 x 65535 is made for it.
bool PixImageTGA::CheckLinesPresent(PixFile *pFile, const Header &header) const
{
    uint64_t nNeeded = header.nIdLength;
    if (header.nColorMapType != 0)
        nNeeded += uint64_t{header.nColorMapLength} * ColorMapEntryBytes(header);
    const uint64_t nPixelsBefore = uint64_t{header.nWidth} * (header.nHeight - 1u);
    if (IsRunLength(header.nImageType))
        nNeeded += (nPixelsBefore + kMaxPacketPixels - 1) / kMaxPacketPixels * (1u + m_nPixelBytes);
    else
        nNeeded += nPixelsBefore * m_nPixelBytes + 1;
    return nNeeded <= pFile->GetBytesLeft();
}

uint32_t PixImageTGA::ColorMapEntryBytes(const Header &header)
{
    const uint32_t nEntryBytes = (header.nColorMapEntryBits + 7u) / 8u;
    return nEntryBytes == 0 ? 3 : nEntryBytes;
}

// Grey files of 16 bits a pixel, as image editors write grey with alpha,
// hold an 8-bit grey level in the low byte and the alpha in the high one;
// read as 5-5-5 colour they would come out as stripes of false colour.
PixImageTGA::GreyAlpha PixImageTGA::GreyAlphaOf(const Header &header)
{
    const bool bGrey = header.nImageType == 3 || header.nImageType == 11;
    if (!bGrey || header.nPixelDepth != 16)
        return GreyAlpha::None;
    return (header.nDescriptor & kAlphaBitsMask) == 8 ? GreyAlpha::Kept : GreyAlpha::Ignored;
}

bool PixImageTGA::ReadHeader(PixFile *pFile, Header &header)
{
    PixReader reader(pFile);
    reader.ReadU8(header.nIdLength);
    reader.ReadU8(header.nColorMapType);
    reader.ReadU8(header.nImageType);
    reader.ReadU16(header.nColorMapFirst);
    reader.ReadU16(header.nColorMapLength);
    reader.ReadU8(header.nColorMapEntryBits);
    reader.ReadU16(header.nXOrigin);
    reader.ReadU16(header.nYOrigin);
    reader.ReadU16(header.nWidth);
    reader.ReadU16(header.nHeight);
    reader.ReadU8(header.nPixelDepth);
    reader.ReadU8(header.nDescriptor);
    static_assert(kHeaderBytes == 18);
    return reader.IsValid();
}

bool PixImageTGA::CheckHeader(const Header &header)
{
    switch (header.nImageType) {
    case 1: case 2: case 3: case 9: case 10: case 11:
        break;
    default:
        SetLastError("Unknown TGA image type", PixErrorKind::Unsupported);
        return false;
    }
    if (header.nWidth == 0 || header.nHeight == 0) {
        SetLastError("bad TGA header", PixErrorKind::Corrupt);
        return false;
    }
    const uint8_t d = header.nPixelDepth;
    const bool bDepthKnown = d == 8 || d == 15 || d == 16 || d == 24 || d == 32;
    if (!bDepthKnown || header.nColorMapLength > kMaxColorMapEntries) {
        SetLastError("bad TGA header", PixErrorKind::Unsupported);
        return false;
    }
    return true;
}

// Entries take (entry size + 7) / 8 bytes each, converted like pixels, so
// 15-, 16- and 32-bit maps give their own colours and the pixel data
// starts where it should. A map without an entry size is read as 24-bit.
void PixImageTGA::ReadColorMap(PixFile *pFile, const Header &header)
{
    const uint32_t nEntryBytes = ColorMapEntryBytes(header);
    uint8_t entry[32] = {};
    for (uint32_t i = 0; i < header.nColorMapLength; ++i) {
        std::fill(std::begin(entry), std::end(entry), 0);
        pFile->Read(entry, 1, nEntryBytes);
        uint8_t bgr[3] = {entry[0], entry[1], entry[2]};
        if (nEntryBytes == 2)
            FromWord(entry, bgr);
        else if (nEntryBytes == 1)
            bgr[1] = bgr[2] = bgr[0];
        SetPaletteColor(static_cast<uint8_t>(i), bgr[2], bgr[1], bgr[0]);
    }
}

bool PixImageTGA::DecodeRows(PixFile *pFile, const Header &header)
{
    const int32_t nHeight = header.nHeight;
    const bool bTopDown = (header.nDescriptor & kTopToBottom) != 0;
    m_nCarry = kNoCarry;
    for (int32_t y = 0; y < nHeight; ++y) {
        if (AtEnd(pFile)) {
            SetLastError("corrupted TGA", PixErrorKind::Truncated);
            return false;
        }
        const int32_t nRow = bTopDown ? nHeight - 1 - y : y;
        if (IsRunLength(header.nImageType))
            ExpandRleLine(pFile, nRow);
        else
            ExpandRawLine(pFile, nRow, 0, header.nWidth);
    }
    return true;
}

void PixImageTGA::StorePixel(int32_t nRow, uint32_t x, const uint8_t *pPixel)
{
    uint8_t *pLine = GetBits(static_cast<uint32_t>(nRow));
    if (m_eGreyAlpha != GreyAlpha::None) {
        pLine[x] = pPixel[0];
        if (m_eGreyAlpha == GreyAlpha::Kept)
            AlphaSet(static_cast<int32_t>(x), nRow, pPixel[1]);
        return;
    }
    switch (m_nDepth) {
    case 8:
        pLine[x] = pPixel[0];
        break;
    case 15:
    case 16:
        FromWord(pPixel, pLine + 3 * static_cast<size_t>(x));
        break;
    case 32:
        AlphaSet(static_cast<int32_t>(x), nRow, pPixel[3]);
        [[fallthrough]];
    default:
        std::copy(pPixel, pPixel + 3, pLine + 3 * static_cast<size_t>(x));
        break;
    }
}

// A short read keeps the pixels that arrived.
void PixImageTGA::ExpandRawLine(PixFile *pFile, int32_t nRow, uint32_t nFirst, uint32_t nCount)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(nCount) * m_nPixelBytes);
    const size_t nRead = PixReader(pFile).ReadAvailable(bytes);
    const uint32_t nPixels = static_cast<uint32_t>(nRead / m_nPixelBytes);
    for (uint32_t i = 0; i < nPixels; ++i)
        StorePixel(nRow, nFirst + i, bytes.data() + static_cast<size_t>(i) * m_nPixelBytes);
}

void PixImageTGA::ExpandRleLine(PixFile *pFile, int32_t nRow)
{
    const uint32_t nWidth = GetWidth();
    uint32_t x = 0;
    while (x < nWidth) {
        int nHeader = m_nCarry;
        m_nCarry = kNoCarry;
        if (nHeader == kNoCarry) {
            nHeader = pFile->GetC();
            if (nHeader < 0)
                return;
        }
        const uint32_t nPacket = (static_cast<uint32_t>(nHeader) & 0x7F) + 1;
        const uint32_t nTake = std::min(nPacket, nWidth - x);
        const uint32_t nRest = nPacket - nTake;
        if ((nHeader & kRunPacket) == 0) {
            if (nRest > 0)
                m_nCarry = static_cast<uint8_t>(nRest - 1);
            ExpandRawLine(pFile, nRow, x, nTake);
        } else {
            const int32_t nValueAt = pFile->Tell();
            if (nRest > 0)
                m_nCarry = static_cast<uint8_t>(kRunPacket + nRest - 1);
            uint8_t pixel[4] = {};
            if (pFile->Read(pixel, 1, m_nPixelBytes) != m_nPixelBytes)
                return;
            for (uint32_t i = 0; i < nTake; ++i)
                StorePixel(nRow, x + i, pixel);
            // The next line reads the same value again.
            if (nRest > 0)
                pFile->Seek(nValueAt, PixFile::SeekSet);
        }
        x += nTake;
    }
}
