#pragma once
// GIF87a and GIF89a (type 2). Frames are composed onto a canvas of the
// logical screen size, following each frame's disposal method, so every
// delivered frame is the whole picture as shown at that moment. The frame
// field picks the frame delivered; with retrieve-all-frames every composed
// frame up to it is kept in the frame list (which always has the frame
// count's entries, none of them null). A GIF without a global table whose
// first frame is smaller than the screen in both directions and which has
// several frames is read as one 24-bit picture of all frames.
//
// Frames are composed line by line as the codes give them, into one canvas
// that lives for the whole decode (the decoder's own picture); the previous
// frame's disposal is applied to it in place. Composing ends early, keeping
// the frames done, once the pixels handled (screen plus frame plus a fixed
// cost of a frame, for each frame; the screen left out in the 24-bit mode)
// would pass eight pictures of the pixel budget (8 x 2^21). An animation whose later frames bring colour
// tables of their own is composed in 24 bits with an alpha plane (alpha 0
// is transparent), so that the pixels earlier frames left keep their
// colours. The frame count is cut to the frames whose screens fit
// kMaxKeptFramePixels together, and to kMaxKeptFrames, the count the
// engine's animations keep too (GetDroppedFrames tells how many were cut),
// in every decode, except in the 24-bit mode of all frames in one picture.
// The canvas, saved copy and kept frames of one decode together stay under
// the layer's picture cap too: past it the scan ends with the frames
// composed so far.
#include <cstdint>
#include <memory>
#include <vector>

#include "image/PixGifLzw.h"
#include "image/PixImage.h"

class PixImageGIF : public PixImage {
public:
    PixImageGIF() : PixImage(PixType::Gif) {}

    bool Decode(PixFile *pFile);

private:
    struct ColorTable {
        uint8_t rgb[256 * 3];
        uint32_t nEntries;
    };
    struct ImageDescriptor {
        uint16_t nLeft;
        uint16_t nTop;
        uint16_t nWidth;
        uint16_t nHeight;
        uint8_t nFlags;
    };
    enum class ScanItem { Extension, Image, End };

    bool Fail(PixErrorKind eKind);
    bool ReadScreen(PixFile *pFile);
    static void ReadColorTable(PixFile *pFile, uint8_t nFlags, ColorTable &table);
    ScanItem ScanToNextItem(PixFile *pFile);
    bool ReadExtension(PixFile *pFile);
    bool ReadGraphicControl(PixFile *pFile);
    static bool ReadSubBlock(PixFile *pFile, uint8_t *pData, int &nLength);
    static void SkipSubBlocks(PixFile *pFile);
    bool ReadImageDescriptor(PixFile *pFile, ImageDescriptor &desc);
    bool FitsScreen(const ImageDescriptor &desc) const;
    int32_t CountFrames(PixFile *pFile);
    static bool SameTable(const ColorTable &a, const ColorTable &b);
    void ChooseRgba();
    bool IsTrueColorAhead() const;
    void CutFramesToBudget();
    bool IsRgba() const { return m_bRgba; }
    bool DecodeFrames(PixFile *pFile);
    struct FramePalette;
    class FrameComposer;
    bool DecodeFrame(PixFile *pFile, const ImageDescriptor &desc, int32_t nIndex, bool &bStop);
    void BuildFramePalette(const ColorTable *pTable, FramePalette &palette) const;
    static bool HasValidCodeSize(PixFile *pFile);
    bool FitsDecodeCap(int32_t nIndex, uint32_t nBits) const;
    uint64_t GetCanvasBytes(int32_t nIndex, uint32_t nBits) const;
    bool FitsKeptFrames(uint32_t nBits);
    bool IsScreenBacked(uint32_t nBits) const;
    uint64_t GetHeldBytes() const;
    bool IsComposedAgain(int32_t nIndex) const;
    bool IsSavedNeeded(int32_t nIndex) const;
    bool ComposeOnCanvas(PixFile *pFile, const ImageDescriptor &desc, const FramePalette &palette, int32_t nIndex);
    bool PrepareCanvas(uint32_t nBits, int32_t nIndex, bool &bUnfilled);
    bool PrepareRgbaCanvas(const FramePalette &palette, int32_t nIndex);
    // Created: black rows and an opaque plane, as Create and AlphaCreate
    // leave them; Drawn: anything.
    enum class CanvasState { Created, Drawn };
    void FillRgbaCanvas(RGBQUAD color, uint8_t nAlpha, CanvasState eState);
    bool SaveCanvas();
    bool DeliverCanvas(uint8_t nDisposal, int32_t nIndex);
    bool ComposeTrueColor(PixFile *pFile, const ImageDescriptor &desc, const FramePalette &palette);
    bool KeepFrame(int32_t nIndex);
    bool FinishTrueColor();
    bool FillFrameList();

    uint16_t m_nScreenWidth = 0;
    uint16_t m_nScreenHeight = 0;
    bool m_bGlobalTable = false;
    ColorTable m_global{};
    ColorTable m_local{};

    // Graphic control state; it carries over from the counting pass.
    uint8_t m_nControlFlags = 0;
    uint16_t m_nControlDelay = 0;
    uint8_t m_nControlIndex = 0;
    int32_t m_nTransIndex = -1;

    int32_t m_nFrameCount = 0;
    int32_t m_nFrameField = 0;
    bool m_bAllFrames = false;
    int m_nTrueColor = 0;
    int32_t m_nFirstTransIndex = -1;
    uint8_t m_nPreviousDisposal = 0;
    uint64_t m_nComposedPixels = 0;
    RGBQUAD m_rgbLastTrans{};
    // Some graphic control asks for disposal 3: only then is a copy of the
    // picture saved to restore.
    bool m_bRestoreSeen = false;

    // Frames after the first that bring another colour table than the
    // first frame's are composed in 24 bits with an alpha plane (the RGBA
    // mode), from the first frame on, so every frame keeps its colours.
    bool m_bTablesDiffer = false;
    uint64_t m_nFrameDataBytes = 0;  // the image data of the frames counted
    bool m_bFirstSmaller = false;
    bool m_bRgba = false;
    RGBQUAD m_rgbDisposeColor{};
    uint8_t m_nDisposeAlpha = 255;
    std::unique_ptr<PixImage> m_pSaved;
    std::unique_ptr<PixImage> m_pTrueColor;
    std::vector<std::unique_ptr<PixImage>> m_kept;
    uint64_t m_nKeptBytes = 0;  // the planes of m_kept together
    PixGifLzw m_lzw;
};
