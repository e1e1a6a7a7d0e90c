#pragma once
// TIFF pages (type 6) through libtiff. One page, the frame number, is
// decoded; the frame count is the file's number of directories. Colour
// pages (RGB, separated, YCbCr, LogL, LogLuv) become 24-bit through
// libtiff's RGBA reader, band by band, which also applies their orientation. Bilevel,
// grey and palette pages keep one index per pixel (16-bit samples cut to
// 8 bits), palettes of 9 to 24 bits become 24-bit, two samples give an
// index and an alpha value, and CIELab pages are converted to sRGB.
// libtiff is loaded at the first file with a TIFF byte-order mark
// (TiffLibrary).
//
// A page is held to the layer's pixel budget, and is read only as far as
// its data can reach: each strip or tile gives no more rows than its bytes
// can decode to, and the first one short of its rows ends the page. The
// rows below stay as Create left them and GetDecodedRows() tells how many
// were read; a page of which no row could be read is refused as truncated.
//
// Before libtiff opens the file, the directories it will read (the first,
// read as it opens, through the page's) have their tag counts read by us
// (TiffDirectoryWalk); one of more than kMaxDirectoryTags refuses the file.
#include <cstdint>
#include <vector>

#include <tiffio.h>

#include "image/PixImage.h"

class PixImageTIF : public PixImage {
public:
    PixImageTIF() : PixImage(PixType::Tiff) {}

    // The most tags a directory may hold. A page needs a dozen or two, and
    // writers add a few dozen more of their own; libtiff sorts its table of
    // fields again for each tag it does not know, so a directory of 4,096
    // unknown tags (49 KB) took 130-158 ms to open.
    static constexpr uint64_t kMaxDirectoryTags = 512;

    // dwType 0 means the dispatch is trying formats in turn: libtiff's own
    // complaints about a file that is not a TIFF are then kept quiet.
    bool Decode(PixFile *pFile, uint32_t dwType);

    // One byte per sample: up to 8 bits the value itself (not scaled), 32
    // bits the most significant byte of the host-order word, any other
    // width the top 8 bits of the sample. nCount samples are read from
    // (nCount x nBits + 7) / 8 bytes.
    static void MoveBits(uint8_t *pDest, const uint8_t *pSource, uint32_t nCount, uint32_t nBits);
    // Blue, green, red bytes of the large-palette entry each sample names:
    // 16-bit samples in host order, other widths read most significant bit
    // first. The palette holds 2^nBits entries.
    static void MoveBitsPal(uint8_t *pDest, const uint8_t *pSource, uint32_t nWidth, uint32_t nBits,
                            const RGBQUAD *pPalette);
    // Copies nRows tile rows of nTileRowBytes into the strip rows of
    // nStripRowBytes at nOffset, cutting the tile at the end of the strip row.
    static void TileToStrip(uint8_t *pStrip, uint64_t nStripRowBytes, const uint8_t *pTile,
                            uint64_t nTileRowBytes, uint32_t nRows, uint64_t nOffset);

private:
    struct Page {
        uint32_t dwWidth = 0;
        uint32_t dwHeight = 0;
        uint16_t nSamples = 1;
        uint16_t nBits = 1;
        uint32_t dwRowsPerStrip = 0;
        uint16_t nPhotometric = 0;
        uint16_t nOrientation = 1;
        bool bTiled = false;
        bool bSeparate = false;  // one plane per sample
        uint32_t dwTileWidth = 0;
        uint32_t dwTileLength = 0;
        uint16_t nCompression = COMPRESSION_NONE;
        // The rows from the top that the strips or tiles can give
        // (CountHeldRows); reading stops there.
        uint32_t dwHeldRows = 0;
    };
    struct Rows;

    bool DecodePage(TIFF *pTiff);
    void ReadPageTags(TIFF *pTiff, Page &page);
    void ReadResolution(TIFF *pTiff);
    bool CreatePicture(const Page &page);
    bool IsPageBacked(const Page &page) const;
    uint32_t CountHeldRows(TIFF *pTiff, const Page &page) const;
    uint64_t GetStripBytesInFile(TIFF *pTiff, uint32_t nStrile) const;
    bool HasDecodedRows();
    bool DecodeRgba(TIFF *pTiff, const Page &page);
    bool ReadRgbaBands(TIFF *pTiff, const Page &page, TIFFRGBAImage &reader);
    void StoreRgbaBand(const Page &page, const uint32_t *pRaster, uint32_t nFirst, uint32_t nRows);
    static uint32_t RgbaBandRows(TIFF *pTiff, const Page &page);
    bool BuildPalette(TIFF *pTiff, const Page &page, std::vector<RGBQUAD> &largePalette);
    bool DecodeRows(TIFF *pTiff, const Page &page, const std::vector<RGBQUAD> &largePalette,
                    uint32_t &dwRowsReached);
    uint32_t ReadStrip(TIFF *pTiff, Rows &rows, uint32_t dwRow, uint32_t nRows);
    static bool ReadScanline(TIFF *pTiff, Rows &rows, uint32_t dwRow);
    bool ReadTileBand(TIFF *pTiff, const Page &page, Rows &rows, uint32_t dwRow, uint32_t nRows);
    void StoreRow(const Page &page, Rows &rows, const uint8_t *pRaw, uint32_t dwImageRow);
    void ReduceRow16(const Page &page, Rows &rows, const uint8_t *pRaw, uint32_t dwImageRow);
    void StoreLabRow(const Page &page, const uint8_t *pRow, uint32_t dwImageRow);
    void EqualiseRowShifts(const Rows &rows, uint32_t dwRowsReached);
    bool ApplyOrientation(uint16_t nOrientation, uint32_t dwRowsReached);

    uint64_t m_nFileBytes = 0;  // from the file's start to its end
};
