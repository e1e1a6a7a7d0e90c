#include "image/PixImageICO.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>

#include "image/PixDib.h"

namespace {

constexpr uint16_t kIconType = 1;
constexpr uint16_t kCursorType = 2;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// A directory byte of 0 stands for 256 pixels, the largest entry.
constexpr uint32_t kZeroMeansSize = 256;

uint32_t EntrySize(uint8_t nSize)
{
    return nSize == 0 ? kZeroMeansSize : nSize;
}

bool IsMasked(const uint8_t *pMask, size_t nMaskRow, int32_t x, int32_t y)
{
    return ((pMask[static_cast<size_t>(y) * nMaskRow + static_cast<size_t>(x) / 8] >> (7 - (x % 8))) & 1) != 0;
}

}  // namespace

bool PixImageICO::Decode(PixFile *pFile)
{
    if (pFile == nullptr)
        return false;
    PixReader reader(pFile);
    int32_t nStart = reader.Tell();
    if (nStart < 0)
        return Fail(PixErrorKind::Truncated);
    m_nStart = static_cast<uint64_t>(nStart);
    DirectoryEntry entry{};
    if (!DecodeDirectory(reader, entry))
        return false;
    if (!reader.SeekTo(m_nStart + entry.dwImageOffset))
        return Fail(PixErrorKind::Truncated);
    // Icon packers give PNG entries their real sizes in the directory, so
    // only the data itself tells a PNG entry from a bitmap.
    if (StartsWithPng(reader))
        return DecodePngEntry(pFile);
    if (!DecodeDibEntry(reader, entry))
        return false;
    // A bitmap entry that yields no picture is a failure, not an empty
    // success; Create said why.
    return IsValid();
}

// The decoder writes no text of its own: a failure leaves the caller's
// text and reports only its kind.
bool PixImageICO::Fail(PixErrorKind eKind)
{
    SetLastErrorKind(eKind);
    return false;
}

bool PixImageICO::StartsWithPng(PixReader &reader)
{
    const int32_t nHere = reader.Tell();
    uint8_t signature[sizeof(kPngSignature)] = {};
    const size_t nRead = reader.ReadAvailable(signature);
    reader.SeekTo(static_cast<uint64_t>(std::max(nHere, 0)));
    return nRead == sizeof(signature) && std::memcmp(signature, kPngSignature, sizeof(signature)) == 0;
}

bool PixImageICO::DecodeDirectory(PixReader &reader, DirectoryEntry &wanted)
{
    uint16_t wReserved = 0, wType = 0, wCount = 0;
    reader.ReadU16(wReserved);
    reader.ReadU16(wType);
    reader.ReadU16(wCount);
    if (!reader.IsValid())
        return Fail(PixErrorKind::Truncated);
    if (wReserved != 0 || (wType != kIconType && wType != kCursorType))
        return Fail(PixErrorKind::Unsupported);
    m_info.nNumFrames = wCount;
    // The whole directory must be there, or its offsets mean nothing.
    const int32_t nWanted = m_info.nFrame;
    for (int32_t i = 0; i < wCount; ++i) {
        DirectoryEntry entry{};
        reader.ReadU8(entry.nWidth);
        reader.ReadU8(entry.nHeight);
        reader.ReadU8(entry.nColorCount);
        reader.ReadU8(entry.nReserved);
        reader.ReadU16(entry.wPlanes);
        reader.ReadU16(entry.wBitCount);
        reader.ReadU32(entry.dwBytesInRes);
        reader.ReadU32(entry.dwImageOffset);
        if (i == nWanted)
            wanted = entry;
    }
    if (!reader.IsValid())
        return Fail(PixErrorKind::Truncated);
    // The frame asked for is not in the file: nothing is wrong with the
    // file, it cannot serve the request.
    if (nWanted < 0 || nWanted >= wCount)
        return Fail(PixErrorKind::Unsupported);
    return true;
}

bool PixImageICO::DecodePngEntry(PixFile *pFile)
{
    PixImage png;
    if (!png.Decode(pFile, PixType::Png))
        return Fail(png.GetLastErrorKind());
    const int32_t nFrames = m_info.nNumFrames;
    Transfer(png, true);
    m_info.nNumFrames = nFrames;
    m_info.dwType = PixType::Ico;
    return IsValid();
}

bool PixImageICO::DecodeDibEntry(PixReader &reader, const DirectoryEntry &entry)
{
    BITMAPINFOHEADER bih{};
    if (!ReadDibInfoHeader(reader, bih))
        return Fail(PixErrorKind::Truncated);
    // The header's height counts the mask too; the directory's sizes hold.
    if (Create(EntrySize(entry.nWidth), EntrySize(entry.nHeight), bih.biBitCount, PixType::Ico) == nullptr)
        return true;
    const uint64_t nEntries = bih.biClrUsed != 0 ? bih.biClrUsed : GetPaletteEntries();
    if (!ReadDibColorTable(reader, *this, nEntries, 4))
        return Fail(PixErrorKind::Truncated);
    // An entry with an alpha channel of its own is drawn by it alone, as
    // the systems that show icons do; its AND mask is left unread.
    if (DecodeDibPixels(reader, bih.biBitCount))
        return true;
    ApplyMask(reader, bih.biBitCount);
    return true;
}

bool PixImageICO::DecodeDibPixels(PixReader &reader, uint16_t nBitCount)
{
    if (nBitCount <= 24) {
        reader.ReadAvailable(std::span<uint8_t>(m_pBits, m_header.biSizeImage));
        return false;
    }
    const int32_t nWidth = m_header.biWidth;
    const size_t nPixels = static_cast<size_t>(nWidth) * GetHeight();
    uint8_t *pSource = static_cast<uint8_t *>(std::calloc(nPixels, 4));
    if (pSource == nullptr || !AlphaCreate()) {
        std::free(pSource);
        return false;
    }
    reader.ReadAvailable(std::span<uint8_t>(pSource, nPixels * 4));
    bool bAnyAlpha = false;
    for (int32_t y = 0; y < m_header.biHeight; ++y) {
        uint8_t *pRow = GetBits(static_cast<uint32_t>(y));
        const uint8_t *pIn = pSource + static_cast<size_t>(y) * nWidth * 4;
        uint8_t *pAlpha = m_pAlpha + static_cast<size_t>(y) * nWidth;
        for (int32_t x = 0; x < nWidth; ++x) {
            std::memcpy(pRow + 3 * static_cast<size_t>(x), pIn + 4 * static_cast<size_t>(x), 3);
            pAlpha[x] = pIn[4 * static_cast<size_t>(x) + 3];
            bAnyAlpha = bAnyAlpha || pAlpha[x] != 0;
        }
    }
    std::free(pSource);
    // Older tools write 32-bit entries with the fourth byte 0 throughout
    // and draw them through the mask, like 24-bit ones.
    if (!bAnyAlpha)
        AlphaDelete();
    return bAnyAlpha;
}

void PixImageICO::ApplyMask(PixReader &reader, uint16_t nBitCount)
{
    const size_t nMaskRow = static_cast<size_t>((GetWidth() + 31) / 32) * 4;
    const size_t nMaskBytes = nMaskRow * GetHeight();
    uint8_t *pMask = static_cast<uint8_t *>(std::malloc(nMaskBytes));
    if (pMask == nullptr)
        return;
    if (!reader.ReadBytes(std::span<uint8_t>(pMask, nMaskBytes))) {
        std::free(pMask);
        return;
    }
    bool bAllSet = true;
    for (size_t i = 0; i < nMaskBytes && bAllSet; ++i)
        bAllSet = pMask[i] == 255;
    if (bAllSet) {
        SetTransIndex(0);
        Negative();
    } else {
        // In order: the mask into alpha, then one shared masked colour as
        // the transparent colour, then (palette icons) an unused index.
        bool bMasked = false;
        ApplyMaskToAlpha(pMask, nMaskRow, bMasked);
        ApplyUniqueColor(pMask, nMaskRow);
        if (nBitCount <= 8)
            ApplyUnusedIndex(pMask, nMaskRow);
    }
    std::free(pMask);
}

void PixImageICO::ApplyMaskToAlpha(const uint8_t *pMask, size_t nMaskRow, bool &bMasked)
{
    if (!AlphaCreate())
        return;
    bMasked = false;
    for (int32_t y = 0; y < m_header.biHeight; ++y) {
        for (int32_t x = 0; x < m_header.biWidth; ++x) {
            if (IsMasked(pMask, nMaskRow, x, y)) {
                AlphaSet(x, y, 0);
                bMasked = true;
            }
        }
    }
    if (!bMasked)
        AlphaDelete();
}

bool PixImageICO::ApplyUniqueColor(const uint8_t *pMask, size_t nMaskRow)
{
    bool bFound = false;
    RGBQUAD candidate{};
    uint8_t nIndex = 0;
    for (int32_t y = 0; y < m_header.biHeight; ++y) {
        for (int32_t x = 0; x < m_header.biWidth; ++x) {
            if (!IsMasked(pMask, nMaskRow, x, y))
                continue;
            RGBQUAD color = GetPixelColor(x, y, false);
            if (!bFound) {
                candidate = color;
                nIndex = GetPixelIndex(x, y);
                bFound = true;
            } else if (!(color == candidate)) {
                return false;
            }
        }
    }
    if (!bFound || IsDrawnOpaque(pMask, nMaskRow, candidate))
        return false;
    SetTransColor(candidate);
    SetTransIndex(nIndex);
    AlphaDelete();
    return true;
}

// A masked colour that also shows unmasked cannot be the transparent
// colour: keying it would wipe those pixels too (cursors mask black and
// draw black).
bool PixImageICO::IsDrawnOpaque(const uint8_t *pMask, size_t nMaskRow, RGBQUAD color) const
{
    for (int32_t y = 0; y < m_header.biHeight; ++y) {
        for (int32_t x = 0; x < m_header.biWidth; ++x) {
            if (!IsMasked(pMask, nMaskRow, x, y) && GetPixelColor(x, y, false) == color)
                return true;
        }
    }
    return false;
}

void PixImageICO::ApplyUnusedIndex(const uint8_t *pMask, size_t nMaskRow)
{
    bool bUsed[256] = {};
    for (int32_t y = 0; y < m_header.biHeight; ++y) {
        for (int32_t x = 0; x < m_header.biWidth; ++x)
            bUsed[GetPixelIndexUnchecked(x, y)] = true;
    }
    int32_t nUnused = -1;
    for (int32_t i = static_cast<int32_t>(GetPaletteEntries()) - 1; i >= 0; --i) {
        if (!bUsed[i]) {
            nUnused = i;
            break;
        }
    }
    if (nUnused < 0)
        return;
    bool bMasked = false;
    for (int32_t y = 0; y < m_header.biHeight; ++y) {
        for (int32_t x = 0; x < m_header.biWidth; ++x) {
            if (IsMasked(pMask, nMaskRow, x, y)) {
                SetPixelIndexUnchecked(x, y, static_cast<uint8_t>(nUnused));
                bMasked = true;
            }
        }
    }
    if (bMasked)
        SetTransIndex(nUnused);
    AlphaDelete();
}
