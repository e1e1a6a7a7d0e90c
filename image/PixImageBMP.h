#pragma once
// Windows bitmaps (type 1): with or without the 14-byte file header; core,
// 40-byte, OS/2 2.x and longer headers; 1, 4, 8 and 24 bits, RLE8 and RLE4,
// 16 and 32 bits with bit fields, top-down files.
#include "image/PixImage.h"
#include "image/PixReader.h"

class PixImageBMP : public PixImage {
public:
    PixImageBMP() : PixImage(PixType::Bmp) {}

    bool Decode(PixFile *pFile);
    bool ReadBitmapInfo(PixFile *pFile, BITMAPINFOHEADER &header);

private:
    // The byte after a zero count in RLE8 and RLE4 data; larger values start
    // an absolute run of that many pixels.
    static constexpr uint8_t kRleEndOfLine = 0;
    static constexpr uint8_t kRleEndOfBitmap = 1;
    static constexpr uint8_t kRleDelta = 2;

    bool Fail(const char *szText, PixErrorKind eKind);
    bool FailInfo(PixErrorKind eKind);
    bool CheckLongHeader(const BITMAPINFOHEADER &header) const;
    bool DecodeFileHeader(PixReader &reader);
    uint64_t GetBytesFromStart(PixFile *pFile) const;
    uint64_t GetStoredRowBytes(uint32_t dwHeight) const;
    uint64_t GetRowBytesPerDataByte() const;
    bool DecodePalette(PixReader &reader);
    bool DecodePixels(PixReader &reader);
    bool DecodeIndexed(PixReader &reader);
    bool DecodeRgb24(PixReader &reader);
    bool DecodeRgb16(PixReader &reader);
    bool DecodeRgb32(PixReader &reader);
    void CountRowsRead(size_t nBytes);
    bool CopyAlphaRows(const uint8_t *pSource, uint32_t dwFirstRow, uint32_t dwRows);
    void DecodeRle8(PixReader &reader);
    void DecodeRle4(PixReader &reader);
    void SeekToData(PixReader &reader);
    void ReadMasks(PixReader &reader, uint32_t &dwRed, uint32_t &dwGreen, uint32_t &dwBlue);

    BITMAPINFOHEADER m_bih{};
    uint64_t m_nStart = 0;
    uint32_t m_dwDataOffset = 0;
    bool m_bCoreHeader = false;
    // Why ReadBitmapInfo refused the header; one text covers every cause.
    PixErrorKind m_eInfoKind = PixErrorKind::None;
};
