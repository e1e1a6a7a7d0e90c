#pragma once
// The decoded picture of the image layer: a packed DIB (40-byte header,
// RGBQUAD palette, rows bottom row first) of 1, 4, 8 or 24 bits per pixel,
// an optional 8-bit alpha plane (width x height, bottom row first, 255
// opaque) and a list of frame images owned by the image.
//
// Every decoder derives from PixImage, fills its own picture and is moved
// into the caller's image by Decode. A ghost borrows another image's planes
// and frees nothing; its source must outlive it. Nothing here throws:
// failures come back as null, false or 0 with a text in GetLastError and,
// after a decode, the kind of fault in GetLastErrorKind.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/PixFile.h"
#include "image/PixTypes.h"

class PixImage {
public:
    explicit PixImage(uint32_t dwType = PixType::Unknown);
    PixImage(uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBpp, uint32_t dwType);
    PixImage(const PixImage &source, bool bCopyPixels = true, bool bCopyAlpha = true);
    PixImage(const uint8_t *pBuffer, size_t nSize, uint32_t dwType);
    PixImage &operator=(const PixImage &) = delete;
    virtual ~PixImage();

    // Lifetime and whole-image operations.
    uint8_t *Create(uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBpp, uint32_t dwType = 0);
    // Whether Create accepts the size: both sides above 0, the rows within
    // PIXIMAGE_MAX_MEMORY. Nothing is allocated.
    static bool IsCreatable(uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBpp);
    bool Destroy();
    bool DestroyFrames();
    void Copy(const PixImage *pSource, bool bCopyPixels = true, bool bCopyAlpha = true);
    void CopyInfo(const PixImage &source);
    bool Transfer(PixImage &source, bool bTransferFrames = true);
    void Ghost(const PixImage *pSource);
    bool IsValid() const { return m_pDib != nullptr; }
    bool IsGhost() const { return m_pGhost != nullptr; }
    uint8_t *GetDIB() const { return m_pDib; }
    uint8_t *GetBits(uint32_t dwRow = 0) const;
    uint32_t GetSize() const;
    uint32_t GetRowBytes() const { return m_info.dwRowBytes; }
    // Bytes of the rows and alpha plane the image owns (none for a ghost).
    uint64_t GetPlaneBytes() const;
    bool IsInside(int32_t x, int32_t y) const;
    void Clear(uint8_t value = 0);
    const char *GetLastError() const { return m_info.szLastError; }
    PixErrorKind GetLastErrorKind() const { return m_info.eLastErrorKind; }

    // Decoding (the dispatch lives in PixImageDecode.cpp).
    bool Decode(PixFile *pFile, uint32_t dwType);
    bool Decode(const uint8_t *pBuffer, size_t nSize, uint32_t dwType);
    static int GetTypeIndex(uint32_t dwType);

    // Fields.
    uint32_t GetWidth() const { return static_cast<uint32_t>(m_header.biWidth); }
    uint32_t GetHeight() const { return static_cast<uint32_t>(m_header.biHeight); }
    uint16_t GetBpp() const { return m_header.biBitCount; }
    const BITMAPINFOHEADER &GetHeader() const { return m_header; }
    uint32_t GetType() const { return m_info.dwType; }
    bool SetType(uint32_t dwType);
    int32_t GetXDPI() const { return m_info.nXDpi; }
    int32_t GetYDPI() const { return m_info.nYDpi; }
    void SetXDPI(int32_t nDpi);
    void SetYDPI(int32_t nDpi);
    uint32_t GetCodecOption(uint32_t dwType = 0) const;
    bool SetCodecOption(uint32_t dwOption, uint32_t dwType = 0);
    int32_t GetJpegQuality() const { return static_cast<int32_t>(m_info.fQuality + 0.5f); }
    uint8_t GetJpegScale() const { return m_info.nJpegScale; }
    uint32_t GetFrameDelay() const { return m_info.dwFrameDelay; }
    int32_t GetNumFrames() const { return m_info.nNumFrames; }
    void SetNumFrames(int32_t nFrames) { m_info.nNumFrames = nFrames; }
    int32_t GetFrameIndex() const { return m_info.nFrame; }
    void SetFrame(int32_t nFrame) { m_info.nFrame = nFrame; }
    bool GetRetrieveAllFrames() const { return m_info.bGetAllFrames; }
    void SetRetrieveAllFrames(bool bAll) { m_info.bGetAllFrames = bAll; }
    uint8_t GetDisposalMethod() const { return m_info.nDisposalMethod; }
    void SetDisposalMethod(uint8_t nMethod) { m_info.nDisposalMethod = nMethod; }
    bool GetAlphaPaletteEnabled() const { return m_info.bAlphaPaletteEnabled; }
    int32_t GetXOffset() const { return m_info.nXOffset; }
    // Rows (or scanlines) the last decode converted from bytes the file
    // held; the rest of the picture was left as Create cleared it.
    uint32_t GetDecodedRows() const { return m_info.dwDecodedRows; }
    int32_t GetYOffset() const { return m_info.nYOffset; }
    // Frames the file holds past the frame count the last decode reports:
    // cut so that all kept frames fit kMaxKeptFramePixels and kMaxKeptFrames.
    int32_t GetDroppedFrames() const { return m_info.nDroppedFrames; }

    // Frames: the list carries its own length, independent of the frame
    // count a decode reports.
    PixImage *GetFrame(int32_t nFrame) const;
    size_t GetFrameListSize() const { return FrameList().size(); }
    bool AppendFrame(PixImage *pFrame);  // takes ownership, also on failure

    // Palette.
    bool IsIndexed() const { return m_header.biClrUsed != 0; }
    uint32_t GetPaletteEntries() const { return m_header.biClrUsed; }
    uint32_t GetPaletteSize() const { return m_header.biClrUsed * 4; }
    RGBQUAD *GetPalette() const;
    RGBQUAD GetPaletteColor(uint8_t index) const;
    void SetPaletteColor(uint8_t index, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha = 0);
    void SetPalette(const RGBQUAD *pPalette, uint32_t nColors = 256);
    void SetPalette(uint32_t nColors, const uint8_t *pRed, const uint8_t *pGreen, const uint8_t *pBlue);
    void SetPalette(const uint8_t *pRgbTriples, uint32_t nColors);
    void SetGrayPalette();
    bool IsGrayScale() const;
    void SetClrImportant(uint32_t nColors);
    uint8_t GetNearestIndex(RGBQUAD color);

    // Pixels; x from the left, y from the bottom.
    uint8_t GetPixelIndex(int32_t x, int32_t y) const;
    uint8_t GetPixelIndexUnchecked(int32_t x, int32_t y) const;
    void SetPixelIndex(int32_t x, int32_t y, uint8_t index);
    void SetPixelIndexUnchecked(int32_t x, int32_t y, uint8_t index);
    RGBQUAD GetPixelColor(int32_t x, int32_t y, bool bWithAlpha = true) const;
    void SetPixelColor(int32_t x, int32_t y, RGBQUAD color, bool bSetAlpha = false);
    uint8_t *GetPixelPointerUnchecked(int32_t x, int32_t y) const;
    void SwapRedBlue(uint8_t *pRow, size_t nLength) const;

    // Transparency.
    bool IsTransparent() const { return m_info.nTransIndex >= 0; }
    int32_t GetTransIndex() const { return m_info.nTransIndex; }
    void SetTransIndex(int32_t nIndex);
    RGBQUAD GetTransColor() const;
    void SetTransColor(RGBQUAD color);

    // Alpha plane.
    bool AlphaIsValid() const { return m_pAlpha != nullptr; }
    uint8_t *AlphaGetPointer() const { return m_pAlpha; }
    bool AlphaCreate();
    void AlphaDelete();
    void AlphaInvert();
    bool AlphaCopy(const PixImage &source);
    void AlphaSet(int32_t x, int32_t y, uint8_t level);
    uint8_t AlphaGet(int32_t x, int32_t y) const;
    uint8_t AlphaGetUnchecked(int32_t x, int32_t y) const;
    bool AlphaFlip();
    bool AlphaMirror();

    // Transforms.
    bool Flip(bool bFlipSelection = true, bool bFlipAlpha = true);
    bool Mirror(bool bMirrorSelection = true, bool bMirrorAlpha = true);
    bool RotateLeft(PixImage *pDestination = nullptr);
    bool RotateRight(PixImage *pDestination = nullptr);
    bool Negative();

    // Byte order of the formats, which are all little-endian.
    uint16_t FromLittleEndian16(uint16_t value) const;
    uint32_t FromLittleEndian32(uint32_t value) const;
    void HeaderFromLittleEndian(BITMAPINFOHEADER &header) const;

    // Converts 16- or 32-bit pixels into this image's 24-bit rows. The
    // source may be the rows themselves (16 bits): the conversion runs from
    // the last pixel backwards.
    void BitfieldsToRgb(const uint8_t *pSource, uint32_t dwRedMask, uint32_t dwGreenMask,
                        uint32_t dwBlueMask, uint8_t nBpp);
    // The same for dwRows rows from dwFirstRow only (cut at the picture's
    // end); pSource holds those rows alone.
    struct BitfieldMasks {
        uint32_t dwRed, dwGreen, dwBlue;
    };
    void BitfieldRowsToRgb(const uint8_t *pSource, uint32_t dwFirstRow, uint32_t dwRows, const BitfieldMasks &masks,
                           uint8_t nBpp);

    // For decoders, on the size a file declares and before any buffer is
    // made: false, with a TooLarge failure, when it passes kMaxDecodedPixels.
    bool CheckPixelBudget(uint64_t nWidth, uint64_t nHeight);

    // The one-argument form leaves the kind alone; a decoder that writes no
    // text still reports its kind with SetLastErrorKind.
    void SetLastError(const char *szText);
    void SetLastError(const char *szText, PixErrorKind eKind);
    void SetLastErrorKind(PixErrorKind eKind) { m_info.eLastErrorKind = eKind; }

    // A value from a file brought into int32: truncated toward zero, values
    // outside the range clamped, NaN as 0 (a plain cast would be undefined).
    static int32_t TruncateToInt32(double value);

protected:
    // Everything copied as one unit between an image and its decoders. It
    // holds no pointer: the rows and ghost-ness are tracked apart.
    struct Info {
        uint32_t dwRowBytes;
        uint32_t dwType;
        char szLastError[256];
        PixErrorKind eLastErrorKind;
        int32_t nTransIndex;
        RGBQUAD rgbTransColor;
        float fQuality;
        uint8_t nJpegScale;
        int32_t nFrame;
        int32_t nNumFrames;
        uint32_t dwFrameDelay;
        int32_t nXDpi;
        int32_t nYDpi;
        uint32_t dwCodecOptions[kPixTypeIndexCount];
        RGBQUAD rgbLastNearest;
        uint8_t nLastNearestIndex;
        bool bLastNearestValid;
        uint8_t nDisposalMethod;
        bool bGetAllFrames;
        bool bLittleEndianHost;
        bool bAlphaPaletteEnabled;
        int32_t nXOffset;
        int32_t nYOffset;
        uint32_t dwDecodedRows;
        int32_t nDroppedFrames;
    };

    enum class Fill { Zero, None };
    uint8_t *Allocate(uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBpp, uint32_t dwType, Fill eFill);
    bool IsSameShape(const PixImage &source) const;
    void CopyInPlace(const PixImage &source, bool bCopyAlpha);
    void InitDefaults(uint32_t dwType);
    void UpdateBitsPointer();
    const std::vector<PixImage *> &FrameList() const;
    struct RotateBlock {
        int32_t xBegin, yBegin, xEnd, yEnd;
    };
    // Transforms for a decoder that knows which rows it wrote, the others
    // still as Create left them: those rows are their own mirror image, swap
    // with each other as they are, and rotate into what Create makes.
    // FlipRowRange takes the count of rows held at one end of the picture
    // (the bottom or the top dwHeldRows rows) and swaps only those rows with
    // their partners at the other end; the other two take the rows
    // [dwFirstRow, dwEndRow).
    bool FlipRowRange(uint32_t dwHeldRows, bool bFlipAlpha = true);
    bool MirrorRowRange(uint32_t dwFirstRow, uint32_t dwEndRow, bool bMirrorAlpha = true);
    bool RotateRowRange(bool bLeft, uint32_t dwFirstRow, uint32_t dwEndRow, PixImage *pDestination = nullptr);
    bool RotateInto(PixImage &target, bool bLeft, uint32_t dwFirstRow, uint32_t dwEndRow) const;
    void RotateBlockInto(PixImage &target, const RotateBlock &block, bool bLeft) const;

    uint8_t *m_pDib = nullptr;
    uint8_t *m_pBits = nullptr;
    BITMAPINFOHEADER m_header{};
    Info m_info{};
    uint8_t *m_pAlpha = nullptr;
    std::vector<PixImage *> m_frames;
    const PixImage *m_pGhost = nullptr;
};
