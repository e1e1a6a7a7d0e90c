#pragma once
// PNG files (type 4) through libpng. Palette and grey images of 1, 2, 4 and
// 8 bits keep their indices (2 bits widened to 4), colour becomes 24-bit
// blue, green, red, 16-bit samples keep their high byte, an alpha channel
// becomes the alpha plane, tRNS the transparent index, colour or palette
// alpha, pHYs the resolution.
//
// What a file may make libpng do is capped before it reads the header:
// the picture's sides (the pixel budget), what it allocates for a chunk,
// and the chunks it keeps. The chunks the decoder does not use
// (text, colour profiles, suggested palettes and the rest) are skipped
// unread, so none is inflated, and once every row is decoded the read ends
// within a few KiB, whatever compressed data follows in the file.
#include <cstddef>
#include <cstdint>

#include "image/PixImage.h"

struct PngSession;

class PixImagePNG : public PixImage {
public:
    PixImagePNG() : PixImage(PixType::Png) {}

    // The most libpng allocates for one chunk, image data aside (which it
    // streams), the chunk's text inflated included: libpng's default
    // (8,000,000) let each compressed text chunk inflate to 8 MB. The chunks
    // the decoder reads hold a few hundred bytes (a palette 768); the
    // others are skipped without an allocation, whatever their length.
    static constexpr size_t kMaxChunkBytes = size_t{1} << 20;
    // The most side chunks libpng keeps (text, suggested palettes, unknown
    // chunks; its default 1,000): the decoder keeps none.
    static constexpr uint32_t kMaxCachedChunks = 32;
    // The file bytes libpng may read once every row is decoded: the end of
    // the compressed stream, the last chunk's check value and the end
    // chunk, or chunks after the image data, which the decoder does not
    // use. libpng inflates whatever compressed data follows the last row,
    // up to 1,032 bytes for each byte (4 MiB of it took 4.2 s); past this
    // the read ends and the picture stands as decoded.
    static constexpr size_t kMaxBytesAfterRows = size_t{2} << 10;
    // The image data libpng reads at a time (its default 8 KiB): what it
    // may hold read ahead when the last row is done. With the bytes after
    // the rows, it inflates at most some 4 MiB past the picture.
    static constexpr size_t kImageDataReadBytes = size_t{2} << 10;

    bool Decode(PixFile *pFile);

    // Widens a row of 2-bit pixels in place to 4 bits per pixel.
    void Expand2To4Bpp(uint8_t *pRow) const;

private:
    struct Header {
        uint32_t dwWidth;
        uint32_t dwHeight;
        int nBitDepth;
        int nColorType;
        int nInterlace;
        int nChannels;
    };

    bool DecodeHeader(PngSession &session, Header &header);
    void DecodeResolution(PngSession &session);
    void DecodePalette(PngSession &session, const Header &header);
    void DecodeTransparency(PngSession &session, const Header &header);
    bool DecodeRows(PngSession &session, const Header &header);
    bool DecodeRowsWithAlpha(PngSession &session, const Header &header, size_t nRowBytes);
    void ClearRowEnds(size_t nWritten);
    void StoreAlphaRow(uint32_t dwRowFromTop, const uint8_t *pRow, int nChannels);
    static void StoreAlphaRowCallback(void *pContext, uint32_t dwRowFromTop, const uint8_t *pRow);
};
