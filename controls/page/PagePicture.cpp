/*
 * Turns the bytes of a page picture into a QImage in two steps that share a PagePictureHeader. The
 * first matches the signature and lets one reader per format find the declared size, checking the
 * length of the bytes before it reads a field. The second runs PixImage over the whole file,
 * compares the decoded size with the declared one, and copies the pixels into 32-bit rows.
 * Transparency comes from an alpha plane if there is one, otherwise from the clear index or key
 * colour. The header must be filled by the first step before the second is called.
 */
#include "controls/page/PagePicture.h"

#include "image/PixImage.h"

#include <QColor>
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace {

// An array of bytes, not a string, so sizeof is 8 and counts no terminator.
constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The signature, the first chunk's length and type, then IHDR's width and height.
constexpr size_t kPngIhdrSizeOffset = 16;
// The six characters "GIF87a" or "GIF89a" come first, so width is at 6 and height at 8.
constexpr size_t kGifScreenSizeOffset = 6;
constexpr size_t kBmpInfoOffset = 14;
// An OS/2 core header keeps 16-bit sizes; every later header 32-bit ones.
constexpr uint32_t kBmpCoreHeaderBytes = 12;

// The four readers check no bounds: the caller must know that the last byte read, nAt + 1 here and
// nAt + 3 for 32 bits, is inside the span. The bytes 0x12 0x34 give 0x1234.
uint32_t ReadBigEndian16(std::span<const uint8_t> bytes, size_t nAt)
{
    return uint32_t{bytes[nAt]} << 8 | bytes[nAt + 1];
}

uint32_t ReadBigEndian32(std::span<const uint8_t> bytes, size_t nAt)
{
    return ReadBigEndian16(bytes, nAt) << 16 | ReadBigEndian16(bytes, nAt + 2);
}

uint32_t ReadLittleEndian16(std::span<const uint8_t> bytes, size_t nAt)
{
    return uint32_t{bytes[nAt + 1]} << 8 | bytes[nAt];
}

uint32_t ReadLittleEndian32(std::span<const uint8_t> bytes, size_t nAt)
{
    return ReadLittleEndian16(bytes, nAt + 2) << 16 | ReadLittleEndian16(bytes, nAt);
}

bool StartsWith(std::span<const uint8_t> bytes, const void *pPrefix, size_t nPrefix)
{
    return bytes.size() >= nPrefix && std::memcmp(bytes.data(), pPrefix, nPrefix) == 0;
}

// Sides past INT_MAX do not fit a QSize; no budget would take them anyway.
bool MakeDeclaredSize(int64_t nWidth, int64_t nHeight, QSize &size)
{
    // The sides arrive as 64-bit values so that an unsigned 32-bit one such as 4294967295 is seen
    // as too large, not wrapped to -1. On refusal size is left as it was.
    if (nWidth <= 0 || nHeight <= 0 || nWidth > INT_MAX || nHeight > INT_MAX)
        return false;
    size = QSize(static_cast<int>(nWidth), static_cast<int>(nHeight));
    return true;
}

bool ReadPngSize(std::span<const uint8_t> bytes, QSize &size)
{
    // Width and height end at byte 24, so this one length check also covers the chunk type at
    // bytes 12 to 15.
    if (bytes.size() < kPngIhdrSizeOffset + 8 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return false;
    return MakeDeclaredSize(ReadBigEndian32(bytes, kPngIhdrSizeOffset), ReadBigEndian32(bytes, kPngIhdrSizeOffset + 4),
                            size);
}

bool ReadGifSize(std::span<const uint8_t> bytes, QSize &size)
{
    if (bytes.size() < kGifScreenSizeOffset + 4)
        return false;
    return MakeDeclaredSize(ReadLittleEndian16(bytes, kGifScreenSizeOffset),
                            ReadLittleEndian16(bytes, kGifScreenSizeOffset + 2), size);
}

// A negative height is a picture stored top row first.
bool ReadBmpSize(std::span<const uint8_t> bytes, QSize &size)
{
    if (bytes.size() < kBmpInfoOffset + 4)
        return false;
    // The info header starts with its own length, which decides whether the sizes after it take 2
    // or 4 bytes each.
    const uint32_t dwHeaderBytes = ReadLittleEndian32(bytes, kBmpInfoOffset);
    const size_t nSizes = kBmpInfoOffset + 4;
    if (dwHeaderBytes == kBmpCoreHeaderBytes) {
        if (bytes.size() < nSizes + 4)
            return false;
        return MakeDeclaredSize(ReadLittleEndian16(bytes, nSizes), ReadLittleEndian16(bytes, nSizes + 2), size);
    }
    if (bytes.size() < nSizes + 8)
        return false;
    // The cast brings the sign back: 0xFFFFFF38 is -200, which becomes a height of 200. The value
    // is then widened to 64 bits because negating -2147483648 would overflow an int; as 2147483648
    // it is past INT_MAX and is refused.
    const int64_t nWidth = static_cast<int32_t>(ReadLittleEndian32(bytes, nSizes));
    const int64_t nHeight = static_cast<int32_t>(ReadLittleEndian32(bytes, nSizes + 4));
    return MakeDeclaredSize(nWidth, nHeight < 0 ? -nHeight : nHeight, size);
}

bool IsJpegFrameMarker(uint8_t nMarker)
{
    // 0xC4, 0xC8 and 0xCC lie in the same range but start no frame, so the bytes after them are
    // not a picture size.
    return nMarker >= 0xC0 && nMarker <= 0xCF && nMarker != 0xC4 && nMarker != 0xC8 && nMarker != 0xCC;
}

// Walks the segments up to the first frame header, as the decoder does;
// bytes between segments are skipped up to the next 0xFF as it skips them.
bool ReadJpegSize(std::span<const uint8_t> bytes, QSize &size)
{
    // Starts after the two bytes 0xFF 0xD8 that the caller has matched.
    size_t nAt = 2;
    while (nAt + 1 < bytes.size()) {
        // Moving one byte at a time through a run of 0xFF stops on the last of them: for FF FF C0
        // the first step skips one byte, and the next sees FF C0 as the marker.
        if (bytes[nAt] != 0xFF || bytes[nAt + 1] == 0xFF) {
            ++nAt;
            continue;
        }
        const uint8_t nMarker = bytes[nAt + 1];
        nAt += 2;
        // These markers stand alone. Reading a length after them would take the next marker's
        // bytes for one.
        if (nMarker == 0x01 || (nMarker >= 0xD0 && nMarker <= 0xD7))
            continue;
        // The end of the picture or the start of its scan data before any frame header leaves no
        // size to read.
        if (nMarker == 0xD9 || nMarker == 0xDA || nAt + 2 > bytes.size())
            return false;
        // The length counts its own two bytes, and nAt still points at them. A value under 2 is
        // therefore malformed, and adding nLength to nAt lands just past the segment.
        const size_t nLength = ReadBigEndian16(bytes, nAt);
        if (nLength < 2 || nAt + nLength > bytes.size())
            return false;
        if (IsJpegFrameMarker(nMarker)) {
            // Length, precision, height, width.
            if (nLength < 7)
                return false;
            // Counted from the length field, height is at 3 and width at 5, so height comes first
            // in the file and the arguments are swapped here.
            return MakeDeclaredSize(ReadBigEndian16(bytes, nAt + 5), ReadBigEndian16(bytes, nAt + 3), size);
        }
        nAt += nLength;
    }
    return false;
}

// Indexes past the palette read black, as the game's own blitters pad it.
std::array<QRgb, 256> MakeColorTable(const PixImage &image)
{
    std::array<QRgb, 256> table{};
    table.fill(qRgb(0, 0, 0));
    const RGBQUAD *pPalette = image.GetPalette();
    const uint32_t nEntries = std::min<uint32_t>(image.GetPaletteEntries(), 256);
    if (pPalette == nullptr) {
        // A palette-less grey picture: the index is the level.
        const uint32_t nMax = (1u << std::min<uint16_t>(image.GetBpp(), 8)) - 1;
        for (uint32_t i = 0; i <= nMax; ++i) {
            // The levels are spread over 0 to 255: at 4 bits nMax is 15, so index 5 gives 5 * 255
            // / 15 = 85, and at 1 bit the two levels are 0 and 255.
            const int nLevel = static_cast<int>(i * 255 / nMax);
            table[i] = qRgb(nLevel, nLevel, nLevel);
        }
        return table;
    }
    for (uint32_t i = 0; i < nEntries; ++i)
        table[i] = qRgb(pPalette[i].rgbRed, pPalette[i].rgbGreen, pPalette[i].rgbBlue);
    // Clears only the alpha byte. The bound keeps an index outside the table from being written.
    if (image.IsTransparent() && image.GetTransIndex() < 256)
        table[static_cast<size_t>(image.GetTransIndex())] &= 0x00FFFFFF;
    return table;
}

// Packed pixels start at the high bits. At 4 bits the byte 0xA3 holds 0xA for x = 0 and 0x3 for x
// = 1; at 1 bit x = 2 is read by shifting right 5. The default case means 1 bit, since ToQImage
// lets no other depth reach it.
uint8_t ReadIndex(const uint8_t *pRow, uint16_t nBpp, uint32_t x)
{
    switch (nBpp) {
    case 8: return pRow[x];
    case 4: return static_cast<uint8_t>((x & 1) != 0 ? pRow[x >> 1] & 0x0F : pRow[x >> 1] >> 4);
    default: return static_cast<uint8_t>((pRow[x >> 3] >> (7 - (x & 7))) & 1);
    }
}

// The layer keeps rows bottom first; a QImage top first.
void CopyIndexedRows(const PixImage &image, QImage &out)
{
    const std::array<QRgb, 256> table = MakeColorTable(image);
    const uint32_t nWidth = image.GetWidth();
    const uint32_t nHeight = image.GetHeight();
    for (uint32_t y = 0; y < nHeight; ++y) {
        const uint8_t *pRow = image.GetBits(nHeight - 1 - y);
        auto *pOut = reinterpret_cast<QRgb *>(out.scanLine(static_cast<int>(y)));
        for (uint32_t x = 0; x < nWidth; ++x)
            pOut[x] = table[ReadIndex(pRow, image.GetBpp(), x)];
    }
}

// Pixels are three bytes in the order blue, green, red. With a key colour, a pixel turns clear
// only if all three bytes match it exactly.
void CopyColorRows(const PixImage &image, QImage &out)
{
    const uint32_t nWidth = image.GetWidth();
    const uint32_t nHeight = image.GetHeight();
    const RGBQUAD trans = image.GetTransColor();
    const bool bKeyed = image.IsTransparent();
    for (uint32_t y = 0; y < nHeight; ++y) {
        const uint8_t *pRow = image.GetBits(nHeight - 1 - y);
        auto *pOut = reinterpret_cast<QRgb *>(out.scanLine(static_cast<int>(y)));
        for (uint32_t x = 0; x < nWidth; ++x) {
            const uint8_t *pPixel = pRow + size_t{x} * 3;
            const bool bClear = bKeyed && pPixel[0] == trans.rgbBlue && pPixel[1] == trans.rgbGreen &&
                                pPixel[2] == trans.rgbRed;
            pOut[x] = qRgba(pPixel[2], pPixel[1], pPixel[0], bClear ? 0 : 255);
        }
    }
}

void ApplyAlphaPlane(const PixImage &image, QImage &out)
{
    const uint32_t nWidth = image.GetWidth();
    const uint32_t nHeight = image.GetHeight();
    const uint8_t *pAlpha = image.AlphaGetPointer();
    for (uint32_t y = 0; y < nHeight; ++y) {
        // The plane has one byte per pixel, no padding between rows, and the bottom row first: in
        // a picture 4 wide and 3 high the top row starts at byte 8.
        const uint8_t *pLevels = pAlpha + size_t{nHeight - 1 - y} * nWidth;
        auto *pOut = reinterpret_cast<QRgb *>(out.scanLine(static_cast<int>(y)));
        for (uint32_t x = 0; x < nWidth; ++x)
            pOut[x] = (pOut[x] & 0x00FFFFFF) | (QRgb{pLevels[x]} << 24);
    }
}

QImage ToQImage(const PixImage &image)
{
    const uint16_t nBpp = image.GetBpp();
    if (nBpp != 1 && nBpp != 4 && nBpp != 8 && nBpp != 24)
        return QImage();
    QImage out(static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()), QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    if (nBpp == 24)
        CopyColorRows(image, out);
    else
        CopyIndexedRows(image, out);
    // Runs after the copy because the plane replaces whatever alpha the copy wrote. With neither a
    // plane nor a clear colour every alpha is already 255, as RGB32 wants, so the image is
    // relabelled without touching its pixels.
    if (image.AlphaIsValid())
        ApplyAlphaPlane(image, out);
    else if (!image.IsTransparent())
        out.reinterpretAsFormat(QImage::Format_RGB32);
    return out;
}

}  // namespace

bool ReadPagePictureHeader(std::span<const uint8_t> bytes, PagePictureHeader &header)
{
    // A header used before must not keep its old type or size if nothing matches below.
    header = PagePictureHeader();
    bool bRead = false;
    if (StartsWith(bytes, kPngSignature, sizeof(kPngSignature))) {
        header.dwType = PixType::Png;
        bRead = ReadPngSize(bytes, header.declared);
    } else if (StartsWith(bytes, "\xFF\xD8\xFF", 3)) {
        header.dwType = PixType::Jpeg;
        bRead = ReadJpegSize(bytes, header.declared);
    } else if (StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6)) {
        header.dwType = PixType::Gif;
        bRead = ReadGifSize(bytes, header.declared);
    } else if (StartsWith(bytes, "BM", 2)) {
        header.dwType = PixType::Bmp;
        bRead = ReadBmpSize(bytes, header.declared);
    }
    // The type is set before the size is read, so a failed read would otherwise leave a type
    // without a size.
    if (!bRead)
        header = PagePictureHeader();
    return bRead;
}

QImage DecodePagePicture(std::span<const uint8_t> bytes, const PagePictureHeader &header)
{
    // Stops a header that ReadPagePictureHeader refused before the image layer sees the bytes.
    if (header.dwType == PixType::Unknown || header.declared.isEmpty())
        return QImage();
    PixImage image(header.dwType);
    if (!image.Decode(bytes.data(), bytes.size(), header.dwType) || !image.IsValid())
        return QImage();
    // The declared sides are positive ints here, so the casts keep their values. Once the sizes
    // agree, the casts to int in ToQImage hold too.
    if (image.GetWidth() != static_cast<uint32_t>(header.declared.width()) ||
        image.GetHeight() != static_cast<uint32_t>(header.declared.height()))
        return QImage();
    return ToQImage(image);
}
