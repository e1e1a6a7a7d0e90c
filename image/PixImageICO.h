#pragma once
// Windows icons and cursors (type 5). Delivers the entry whose index is the
// frame field and reports the number of entries as the frame count. An
// entry whose data starts with the PNG signature goes through the dispatch;
// DIB entries share the colour-table reader with the BMP decoder. A DIB
// entry with an alpha channel of its own keeps it as its transparency;
// otherwise the AND mask becomes transparency.
#include "image/PixImage.h"
#include "image/PixReader.h"

class PixImageICO : public PixImage {
public:
    PixImageICO() : PixImage(PixType::Ico) {}

    bool Decode(PixFile *pFile);

private:
    struct DirectoryEntry {
        uint8_t nWidth;
        uint8_t nHeight;
        uint8_t nColorCount;
        uint8_t nReserved;
        uint16_t wPlanes;
        uint16_t wBitCount;
        uint32_t dwBytesInRes;
        uint32_t dwImageOffset;
    };

    bool Fail(PixErrorKind eKind);
    bool DecodeDirectory(PixReader &reader, DirectoryEntry &entry);
    static bool StartsWithPng(PixReader &reader);
    bool DecodePngEntry(PixFile *pFile);
    bool DecodeDibEntry(PixReader &reader, const DirectoryEntry &entry);
    // True when the entry brought an alpha channel of its own.
    bool DecodeDibPixels(PixReader &reader, uint16_t nBitCount);
    void ApplyMask(PixReader &reader, uint16_t nBitCount);
    void ApplyMaskToAlpha(const uint8_t *pMask, size_t nMaskRow, bool &bMasked);
    bool ApplyUniqueColor(const uint8_t *pMask, size_t nMaskRow);
    bool IsDrawnOpaque(const uint8_t *pMask, size_t nMaskRow, RGBQUAD color) const;
    void ApplyUnusedIndex(const uint8_t *pMask, size_t nMaskRow);

    uint64_t m_nStart = 0;
};
