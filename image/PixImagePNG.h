#pragma once
// PNG files (type 4) through libpng. Palette and grey images of 1, 2, 4 and
// 8 bits keep their indices (2 bits widened to 4), colour becomes 24-bit
// blue, green, red, 16-bit samples keep their high byte, an alpha channel
// becomes the alpha plane, tRNS the transparent index, colour or palette
// alpha, pHYs the resolution.
#include "image/PixImage.h"

struct PngSession;

class PixImagePNG : public PixImage {
public:
    PixImagePNG() : PixImage(PixType::Png) {}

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
