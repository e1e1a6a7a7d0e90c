/*
 * Reads DIB headers and colour tables through a PixReader and computes padded row sizes.
 */
#include "image/PixDib.h"

#include <algorithm>
#include <climits>

bool ReadDibInfoHeader(PixReader &reader, BITMAPINFOHEADER &header)
{
    reader.ReadU32(header.biSize);
    reader.ReadI32(header.biWidth);
    reader.ReadI32(header.biHeight);
    reader.ReadU16(header.biPlanes);
    reader.ReadU16(header.biBitCount);
    reader.ReadU32(header.biCompression);
    reader.ReadU32(header.biSizeImage);
    reader.ReadI32(header.biXPelsPerMeter);
    reader.ReadI32(header.biYPelsPerMeter);
    reader.ReadU32(header.biClrUsed);
    reader.ReadU32(header.biClrImportant);
    return reader.IsValid();
}

uint64_t DibRowBytes(uint64_t nWidth, uint64_t nBpp)
{
    // Rounds up to whole 32-bit words: 10 pixels at 24 bits are 240 bits, giving 8 words or 32
    // bytes.
    return (nBpp * nWidth + 31) / 32 * 4;
}

bool ReadDibColorTable(PixReader &reader, PixImage &image, uint64_t nEntries, uint32_t nEntryBytes)
{
    RGBQUAD palette[256] = {};
    const uint64_t nStored = std::min<uint64_t>({nEntries, image.GetPaletteEntries(), 256});
    for (uint64_t i = 0; i < nStored; ++i) {
        uint8_t entry[4] = {};
        // nEntryBytes must not exceed 4, the size of entry.
        if (!reader.ReadBytes(std::span<uint8_t>(entry, nEntryBytes)))
            return false;
        palette[i] = RGBQUAD{entry[0], entry[1], entry[2], 0};
    }
    image.SetPalette(palette, static_cast<uint32_t>(nStored));
    // An absurd count only moves the position to the end of what a 32-bit
    // position can address; the reads that follow then come up short.
    int32_t nHere = reader.Tell();
    // A negative position would turn into a huge unsigned offset below.
    if (nHere < 0)
        return false;
    // With 300 entries of 4 bytes and 256 stored, this skips 44 * 4 = 176 bytes.
    uint64_t nAfter = static_cast<uint64_t>(nHere) + (nEntries - nStored) * nEntryBytes;
    return reader.SeekTo(std::min<uint64_t>(nAfter, INT32_MAX));
}
