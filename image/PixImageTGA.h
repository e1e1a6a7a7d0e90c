#pragma once
// Truevision TGA (type 7): image types 1, 2, 3 and their run-length forms
// 9, 10, 11 at 8, 15, 16, 24 or 32 bits per pixel. Depth 8 gives an 8-bit
// palette image, the others 24 bits; depth 32 keeps its fourth byte as the
// alpha plane; grey at depth 16 is an 8-bit grey picture whose high byte
// is its alpha. A run-length packet may run over the end of a line: the rest
// is carried to the next line, which reads a run's value again.
#include <cstdint>
#include <span>

#include "image/PixImage.h"

class PixImageTGA : public PixImage {
public:
    PixImageTGA() : PixImage(PixType::Tga) {}

    bool Decode(PixFile *pFile);

private:
    struct Header {
        uint8_t nIdLength;
        uint8_t nColorMapType;
        uint8_t nImageType;
        uint16_t nColorMapFirst;
        uint16_t nColorMapLength;
        uint8_t nColorMapEntryBits;
        uint16_t nXOrigin;
        uint16_t nYOrigin;
        uint16_t nWidth;
        uint16_t nHeight;
        uint8_t nPixelDepth;
        uint8_t nDescriptor;
    };

    // Grey at 16 bits: the alpha byte kept (8 alpha bits) or ignored.
    enum class GreyAlpha { None, Kept, Ignored };

    static GreyAlpha GreyAlphaOf(const Header &header);
    bool ReadHeader(PixFile *pFile, Header &header);
    bool CheckHeader(const Header &header);
    bool CheckLinesPresent(PixFile *pFile, const Header &header) const;
    static uint32_t ColorMapEntryBytes(const Header &header);
    void ReadColorMap(PixFile *pFile, const Header &header);
    bool DecodeRows(PixFile *pFile, const Header &header);
    void ExpandRawLine(PixFile *pFile, int32_t nRow, uint32_t nFirst, uint32_t nCount);
    void ExpandRleLine(PixFile *pFile, int32_t nRow);
    void StorePixel(int32_t nRow, uint32_t x, const uint8_t *pPixel);

    uint32_t m_nPixelBytes = 0;
    uint8_t m_nDepth = 0;
    uint8_t m_nCarry = kNoCarry;
    GreyAlpha m_eGreyAlpha = GreyAlpha::None;

    static constexpr uint8_t kNoCarry = 255;
};
