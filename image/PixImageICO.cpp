#include "image/PixImageICO.h"

#include <cstdlib>
#include <cstring>
#include <span>

#include "image/PixDib.h"

namespace {

constexpr uint16_t kIconType = 1;
constexpr uint16_t kCursorType = 2;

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
        return false;
    m_nStart = static_cast<uint64_t>(nStart);
    DirectoryEntry entry{};
    if (!DecodeDirectory(reader, entry))
        return false;
    if (!reader.SeekTo(m_nStart + entry.dwImageOffset))
        return false;
    if (entry.nWidth == 0 && entry.nHeight == 0)
        return DecodePngEntry(pFile);
    if (!DecodeDibEntry(reader, entry))
        return false;
    // An entry with exactly one zero dimension yields no picture: that is a
    // failure, not an empty success.
    return IsValid();
}

bool PixImageICO::DecodeDirectory(PixReader &reader, DirectoryEntry &wanted)
{
    uint16_t wReserved = 0, wType = 0, wCount = 0;
    reader.ReadU16(wReserved);
    reader.ReadU16(wType);
    reader.ReadU16(wCount);
    if (!reader.IsValid() || wReserved != 0 || (wType != kIconType && wType != kCursorType))
        return false;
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
    return reader.IsValid() && nWanted >= 0 && nWanted < wCount;
}

bool PixImageICO::DecodePngEntry(PixFile *pFile)
{
    PixImage png;
    if (!png.Decode(pFile, PixType::Png))
        return false;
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
        return false;
    // The header's height counts the mask too; the directory's sizes hold.
    if (Create(entry.nWidth, entry.nHeight, bih.biBitCount, PixType::Ico) == nullptr)
        return true;
    const uint64_t nEntries = bih.biClrUsed != 0 ? bih.biClrUsed : GetPaletteEntries();
    if (!ReadDibColorTable(reader, *this, nEntries, 4))
        return false;
    DecodeDibPixels(reader, bih.biBitCount);
    ApplyMask(reader, bih.biBitCount);
    return true;
}

void PixImageICO::DecodeDibPixels(PixReader &reader, uint16_t nBitCount)
{
    if (nBitCount <= 24) {
        reader.ReadAvailable(std::span<uint8_t>(m_pBits, m_header.biSizeImage));
        return;
    }
    const int32_t nWidth = m_header.biWidth;
    const size_t nPixels = static_cast<size_t>(nWidth) * GetHeight();
    uint8_t *pSource = static_cast<uint8_t *>(std::calloc(nPixels, 4));
    if (pSource == nullptr || !AlphaCreate()) {
        std::free(pSource);
        return;
    }
    reader.ReadAvailable(std::span<uint8_t>(pSource, nPixels * 4));
    for (int32_t y = 0; y < m_header.biHeight; ++y) {
        uint8_t *pRow = GetBits(static_cast<uint32_t>(y));
        const uint8_t *pIn = pSource + static_cast<size_t>(y) * nWidth * 4;
        for (int32_t x = 0; x < nWidth; ++x) {
            std::memcpy(pRow + 3 * static_cast<size_t>(x), pIn + 4 * static_cast<size_t>(x), 3);
            m_pAlpha[static_cast<size_t>(y) * nWidth + x] = pIn[4 * static_cast<size_t>(x) + 3];
        }
    }
    std::free(pSource);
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
    const bool bOwnAlpha = AlphaIsValid();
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
    if (!bMasked && !bOwnAlpha)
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
    if (!bFound)
        return false;
    SetTransColor(candidate);
    SetTransIndex(nIndex);
    AlphaDelete();
    return true;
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
