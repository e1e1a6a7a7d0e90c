/*
 * Writes TIFF files through libtiff's client interface and reads decoded pictures back as plain
 * rows to compare with. MakeTiff opens a handle over a MemoryTiff, and for each page sets the
 * tags, writes the pixels and closes the directory, in that order, because libtiff needs the
 * layout and compression before it can encode data. The callbacks share the byte vector and
 * position of that one struct. TopRowsOf and TopAlphaRowsOf work on the decoding side and turn a
 * PixImage into nested vectors, starting with its highest y.
 */
#pragma once
// TIFF files written by libtiff into memory for the tests and the benchmarks,
// and a view of a decoded picture top row first (as a file stores it).
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/PixImage.h"
#include "image/testing/ImageFixtures.h"

namespace fixtures {

// One page. Pixel data is the page's rows top row first, packed as the
// file holds them (16-bit samples in host order, as libtiff takes them).
struct TiffPage {
    uint32_t nWidth = 1;
    uint32_t nHeight = 1;
    uint16_t nSamples = 1;
    uint16_t nBits = 8;
    uint16_t nPhotometric = PHOTOMETRIC_MINISBLACK;
    uint16_t nOrientation = 0;   // 0: tag not written
    uint32_t nRowsPerStrip = 0;  // 0: one strip
    uint32_t nTileWidth = 0;     // 0: stripped
    // Used only with a tile width, and then must not be zero because the tile loop steps by it.
    // The TIFF format asks for multiples of 16 in both tile sizes.
    uint32_t nTileLength = 0;
    uint16_t nCompression = COMPRESSION_NONE;
    uint16_t nPredictor = 0;         // 0: tag not written
    uint16_t nExtraSample = 0xFFFF;  // EXTRASAMPLE_* for the last sample, or none
    // Only red is tested for being empty; when it is set, all three need 2^nBits entries, 256 for
    // 8-bit indices.
    std::vector<uint16_t> red = {}, green = {}, blue = {};  // colour map
    // Written for both directions; 0 leaves out both resolutions and the unit.
    float fXResolution = 0;
    uint16_t nResolutionUnit = 0;
    // Must cover nHeight rows, each padded to a whole byte, as no length is checked when strips
    // and tiles are cut from it.
    Bytes data = {};
};

struct MemoryTiff {
    Bytes bytes;
    uint64_t nPosition = 0;
};

// Gives fewer bytes than asked near the end and 0 at or past it. libtiff reads during writing too,
// when it goes back to earlier directories to link in a further page.
inline tmsize_t MemoryTiffRead(thandle_t h, void *pBuffer, tmsize_t nSize)
{
    MemoryTiff *m = static_cast<MemoryTiff *>(h);
    const uint64_t nAvailable = m->nPosition < m->bytes.size() ? m->bytes.size() - m->nPosition : 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(nAvailable, static_cast<uint64_t>(nSize)));
    std::memcpy(pBuffer, m->bytes.data() + m->nPosition, n);
    m->nPosition += n;
    return static_cast<tmsize_t>(n);
}

inline tmsize_t MemoryTiffWrite(thandle_t h, void *pBuffer, tmsize_t nSize)
{
    MemoryTiff *m = static_cast<MemoryTiff *>(h);
    // The position may lie past the end after a seek; the resize then fills the gap with zeros.
    const size_t nEnd = static_cast<size_t>(m->nPosition) + static_cast<size_t>(nSize);
    if (m->bytes.size() < nEnd)
        m->bytes.resize(nEnd);
    std::memcpy(m->bytes.data() + m->nPosition, pBuffer, static_cast<size_t>(nSize));
    m->nPosition = nEnd;
    return nSize;
}

inline toff_t MemoryTiffSeek(thandle_t h, toff_t nOffset, int nOrigin)
{
    MemoryTiff *m = static_cast<MemoryTiff *>(h);
    // Signed, so an offset back from the current position or the end works: -8 from the end of 100
    // bytes gives 92.
    const int64_t nBase = nOrigin == SEEK_SET ? 0 : nOrigin == SEEK_CUR ? static_cast<int64_t>(m->nPosition)
                                                                        : static_cast<int64_t>(m->bytes.size());
    m->nPosition = static_cast<uint64_t>(nBase + static_cast<int64_t>(nOffset));
    return m->nPosition;
}

// Nothing to release: the MemoryTiff belongs to MakeTiff, which still reads its bytes after the
// close.
inline int MemoryTiffClose(thandle_t)
{
    return 0;
}

inline toff_t MemoryTiffSize(thandle_t h)
{
    return static_cast<MemoryTiff *>(h)->bytes.size();
}

// Returning 0 tells libtiff that the file can't be mapped, so it uses the read callback instead.
inline int MemoryTiffMap(thandle_t, void **, toff_t *)
{
    return 0;
}

inline void MemoryTiffUnmap(thandle_t, void *, toff_t) {}

// The order matters: libtiff checks the extra samples against the sample count, takes the colour
// map's length from the bits per sample, and knows the predictor tag only once a compression that
// supports it is set.
inline void WriteTiffTags(TIFF *t, const TiffPage &p)
{
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.nWidth);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.nHeight);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, p.nSamples);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, p.nBits);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, p.nPhotometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, p.nCompression);
    if (p.nPredictor != 0)
        TIFFSetField(t, TIFFTAG_PREDICTOR, p.nPredictor);
    if (p.nOrientation != 0)
        TIFFSetField(t, TIFFTAG_ORIENTATION, p.nOrientation);
    if (p.nExtraSample != 0xFFFF) {
        uint16_t extra = p.nExtraSample;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (!p.red.empty())
        TIFFSetField(t, TIFFTAG_COLORMAP, p.red.data(), p.green.data(), p.blue.data());
    if (p.fXResolution != 0) {
        TIFFSetField(t, TIFFTAG_XRESOLUTION, p.fXResolution);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, p.fXResolution);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, p.nResolutionUnit);
    }
    if (p.nTileWidth != 0) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, p.nTileWidth);
        TIFFSetField(t, TIFFTAG_TILELENGTH, p.nTileLength);
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, p.nRowsPerStrip != 0 ? p.nRowsPerStrip : p.nHeight);
    }
}

inline void WriteTiffPixels(TIFF *t, const TiffPage &p)
{
    // Bits rounded up to whole bytes: 10 pixels of one 1-bit sample take (10 + 7) / 8 = 2 bytes.
    const size_t nLine = (static_cast<size_t>(p.nSamples) * p.nBits * p.nWidth + 7) / 8;
    if (p.nTileWidth == 0) {
        const uint32_t nRowsPerStrip = p.nRowsPerStrip != 0 ? p.nRowsPerStrip : p.nHeight;
        for (uint32_t y = 0, s = 0; y < p.nHeight; y += nRowsPerStrip, ++s) {
            // The last strip may be shorter: 10 rows at 4 a strip give 4, 4 and 2.
            const uint32_t nRows = std::min(nRowsPerStrip, p.nHeight - y);
            Bytes strip(p.data.begin() + y * nLine, p.data.begin() + (y + nRows) * nLine);
            TIFFWriteEncodedStrip(t, s, strip.data(), static_cast<tmsize_t>(strip.size()));
        }
        return;
    }
    // Tiles need pixels of whole bytes, as this division drops any remaining bits.
    const size_t nPixelBytes = static_cast<size_t>(p.nSamples) * p.nBits / 8;
    const size_t nTileLine = nPixelBytes * p.nTileWidth;
    for (uint32_t ty = 0; ty < p.nHeight; ty += p.nTileLength) {
        for (uint32_t tx = 0; tx < p.nWidth; tx += p.nTileWidth) {
            // Tiles are written at full size, so the part beyond the picture's right or bottom
            // edge stays zero.
            Bytes tile(nTileLine * p.nTileLength, 0);
            for (uint32_t r = 0; r < p.nTileLength && ty + r < p.nHeight; ++r) {
                // With 3-byte pixels, width 20 and tiles 16 wide, the second tile copies min(48, 4
                // * 3) = 12 bytes a row.
                const size_t nCopy = std::min<size_t>(nTileLine, (p.nWidth - tx) * nPixelBytes);
                std::memcpy(tile.data() + r * nTileLine, p.data.data() + (ty + r) * nLine + tx * nPixelBytes, nCopy);
            }
            TIFFWriteTile(t, tile.data(), tx, ty, 0, 0);
        }
    }
}

inline Bytes MakeTiff(const std::vector<TiffPage> &pages)
{
    MemoryTiff memory;
    // The name serves libtiff's messages only; no file is opened.
    TIFF *t = TIFFClientOpen("fixture", "w", &memory, MemoryTiffRead, MemoryTiffWrite, MemoryTiffSeek,
                             MemoryTiffClose, MemoryTiffSize, MemoryTiffMap, MemoryTiffUnmap);
    if (t == nullptr)
        return {};
    for (const TiffPage &page : pages) {
        WriteTiffTags(t, page);
        WriteTiffPixels(t, page);
        // Ends this page, so that the next page's tags go into a new directory.
        TIFFWriteDirectory(t);
    }
    // Must come before the bytes are returned, because closing flushes what libtiff still holds.
    TIFFClose(t);
    return memory.bytes;
}

inline Bytes MakeTiff(const TiffPage &page)
{
    return MakeTiff(std::vector<TiffPage>{page});
}

// 16-bit samples in host order.
inline Bytes Words(std::initializer_list<uint16_t> words)
{
    // Copied without swapping, so 0x1234 becomes 34 12 on a little-endian host.
    Bytes out(words.size() * 2);
    std::memcpy(out.data(), std::data(words), out.size());
    return out;
}

using Rows = std::vector<std::vector<uint32_t>>;

// Indices (or 0xRRGGBB) of the picture, top row first, as seen.
inline Rows TopRowsOf(const PixImage &image)
{
    Rows rows;
    // Counts down because y = 0 is the bottom row. The signed type lets the loop end at -1, and a
    // height of 0 gives no rows.
    for (int32_t y = static_cast<int32_t>(image.GetHeight()) - 1; y >= 0; --y) {
        std::vector<uint32_t> row;
        for (int32_t x = 0; x < static_cast<int32_t>(image.GetWidth()); ++x)
            row.push_back(image.IsIndexed() ? image.GetPixelIndex(x, y) : ColorOf(image.GetPixelColor(x, y, false)));
        rows.push_back(row);
    }
    return rows;
}

// Alpha values in the same row order as TopRowsOf, so the two results can be matched cell by cell.
inline Rows TopAlphaRowsOf(const PixImage &image)
{
    Rows rows;
    for (int32_t y = static_cast<int32_t>(image.GetHeight()) - 1; y >= 0; --y) {
        std::vector<uint32_t> row;
        for (int32_t x = 0; x < static_cast<int32_t>(image.GetWidth()); ++x)
            row.push_back(image.AlphaGet(x, y));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace fixtures
