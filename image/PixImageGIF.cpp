#include "image/PixImageGIF.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "image/PixDib.h"
#include "image/PixReader.h"

namespace {

// Writes index nIndex (cut to the row's depth, as the index setter cuts it)
// at column x of a 1, 4 or 8-bit row.
inline void PutIndex(uint8_t *pRow, uint16_t nBpp, size_t x, uint8_t nIndex)
{
    if (nBpp == 8) {
        pRow[x] = nIndex;
    } else if (nBpp == 4) {
        uint8_t &byte = pRow[x >> 1];
        byte = (x & 1) != 0 ? static_cast<uint8_t>((byte & 0xF0) | (nIndex & 0x0F))
                            : static_cast<uint8_t>((byte & 0x0F) | ((nIndex & 0x0F) << 4));
    } else if (nBpp == 1) {
        const uint8_t nMask = static_cast<uint8_t>(0x80 >> (x & 7));
        uint8_t &byte = pRow[x >> 3];
        byte = (nIndex & 1) != 0 ? static_cast<uint8_t>(byte | nMask) : static_cast<uint8_t>(byte & ~nMask);
    }
}

// Columns [nFrom, nTo) of a 1, 4 or 8-bit row set to one index: whole bytes
// at once, so that a frame of millions of pixels the data never reached
// costs a memset, not a call per pixel.
void FillIndexSpan(uint8_t *pRow, uint16_t nBpp, size_t nFrom, size_t nTo, uint8_t nIndex)
{
    const size_t nPerByte = nBpp == 8 ? 1 : nBpp == 4 ? 2 : nBpp == 1 ? 8 : 0;
    if (nPerByte == 0)
        return;
    while (nFrom < nTo && nFrom % nPerByte != 0)
        PutIndex(pRow, nBpp, nFrom++, nIndex);
    const size_t nWholeBytes = (nTo - nFrom) / nPerByte;
    if (nWholeBytes > 0) {
        const uint8_t nByte = nBpp == 8 ? nIndex : nBpp == 4 ? static_cast<uint8_t>((nIndex & 15) * 17)
                                                             : static_cast<uint8_t>((nIndex & 1) != 0 ? 255 : 0);
        std::memset(pRow + nFrom / nPerByte, nByte, nWholeBytes);
        nFrom += nWholeBytes * nPerByte;
    }
    while (nFrom < nTo)
        PutIndex(pRow, nBpp, nFrom++, nIndex);
}

constexpr uint8_t kSignature[4] = {'G', 'I', 'F', '8'};
constexpr size_t kScreenDescriptorBytes = 13;  // signature, version, screen
constexpr uint8_t kGlobalTableFlag = 0x80;
constexpr uint8_t kLocalTableFlag = 0x80;
constexpr uint8_t kInterlaceFlag = 0x40;
constexpr uint8_t kTransparencyFlag = 0x01;
constexpr int kGraphicControlBytes = 4;
constexpr int kApplicationIdBytes = 11;

// A frame may cost a whole screen besides its own pixels (clearing for
// disposal 2, restoring for disposal 3, the copies kept), so a few bytes a
// frame over a screen of millions of pixels would keep the decoder busy
// for minutes. Frames after the first are composed while the pixels
// handled (screen plus frame, per frame; the frame alone in the 24-bit
// mode, which never touches the rest of the screen) stay within this; the
// scan then ends as after a broken extension. The frames kept together
// stay within one picture's pixels, so this binds the 24-bit mode only,
// whose frames are tiles of one picture: eight screens of them compose in
// a few tens of milliseconds.
constexpr uint64_t kMaxComposedPixels = 8 * kMaxDecodedPixels;
// What composing a frame costs besides its pixels, counted as pixels: its
// descriptor, colour table and code tables are set up whatever its size,
// so frames of one pixel still end within kMaxComposedPixels (after 4096
// of them).
constexpr uint64_t kComposedFramePixels = 4096;

constexpr const char *kCapExceeded = "PIXIMAGE_MAX_MEMORY exceeded";

constexpr int kGraphicControlLabel = 0xF9;
constexpr int kCommentLabel = 0xFE;
constexpr int kApplicationLabel = 0xFF;

uint8_t DisposalOf(uint8_t nFlags)
{
    return static_cast<uint8_t>((nFlags >> 2) & 7);
}

uint32_t BitsForEntries(uint32_t nEntries)
{
    if (nEntries <= 2)
        return 1;
    if (nEntries <= 16)
        return 4;
    return 8;
}

// Create leaves zeroed rows: a fill that packs to zero bytes need not touch
// them (nor fault in the pages of a large screen).
bool IsZeroFill(uint16_t nBpp, uint8_t nIndex)
{
    return nBpp == 4 ? (nIndex & 15) == 0 : nIndex == 0;
}

}  // namespace

// A frame as the codes describe it: its depth from its colour table, and
// the colours its indices stand for (white past the table when a
// transparent index is in force, black without a table).
struct PixImageGIF::FramePalette {
    RGBQUAD colors[256];
    uint32_t nEntries;  // 2, 16 or 256, by the depth
    uint32_t nBits;
    uint8_t nMask;

    RGBQUAD GetColor(uint8_t nIndex) const { return nIndex < nEntries ? colors[nIndex] : RGBQUAD{}; }
};

// Composes the lines of one frame straight onto the decode's canvas: the
// frame itself is never held. Rows the data never reached, and the ends of
// lines cut short, count as index 0, as a frame made blank and then filled
// from the codes would hold.
class PixImageGIF::FrameComposer : public PixGifLineSink {
public:
    enum class Mode { Indexed, Rgba, TrueColor };

    FrameComposer(PixImage &canvas, Mode eMode, const FramePalette &palette, int32_t nTrans,
                  const ImageDescriptor &desc)
        : m_canvas(canvas), m_eMode(eMode), m_palette(palette), m_nTrans(eMode == Mode::TrueColor ? -1 : nTrans),
          m_nLeft(desc.nLeft), m_nTop(desc.nTop),
          m_nCount(desc.nLeft < canvas.GetWidth() ? std::min<uint32_t>(desc.nWidth, canvas.GetWidth() - desc.nLeft)
                                                  : 0),
          m_seen(desc.nHeight, 0)
    {
        if (eMode != Mode::Indexed)
            BuildReadyColors();
    }

    // The first frame of an indexed canvas that Create has just zeroed and
    // nobody filled yet: each row gets the fill index under the frame as it
    // is composed (where the frame is transparent or absent), so the screen
    // is written once, and bytes that stay zero are not written at all.
    void SetUnfilled(uint8_t nFillIndex)
    {
        const uint16_t nBpp = m_canvas.GetBpp();
        m_nUnder = nBpp == 1 ? (nFillIndex != 0 ? 1 : 0) : nBpp == 4 ? nFillIndex & 15 : nFillIndex;
    }

    // Rows above and below the frame, on an unfilled canvas.
    void FillRowsOutside()
    {
        if (m_nUnder <= 0)
            return;
        const uint32_t nHeight = m_canvas.GetHeight();
        const uint64_t nEnd = uint64_t{m_nTop} + m_seen.size();
        for (uint32_t nFromTop = 0; nFromTop < nHeight; ++nFromTop) {
            if (nFromTop >= m_nTop && nFromTop < nEnd)
                continue;
            FillIndexSpan(m_canvas.GetBits(nHeight - 1 - nFromTop), m_canvas.GetBpp(), 0, m_canvas.GetWidth(),
                          static_cast<uint8_t>(m_nUnder));
        }
    }

    void StoreLine(uint32_t dwRow, const uint8_t *pLine, uint32_t nCount) override
    {
        if (dwRow >= m_seen.size() || m_seen[dwRow] != 0)
            return;
        m_seen[dwRow] = 1;
        ComposeRow(dwRow, pLine, std::min(nCount, m_nCount));
    }

    void ComposeUnseenRows()
    {
        for (uint32_t dwRow = 0; dwRow < m_seen.size(); ++dwRow) {
            if (m_seen[dwRow] == 0)
                ComposeRow(dwRow, nullptr, 0);
        }
    }

private:
    void ComposeRow(uint32_t dwRow, const uint8_t *pLine, uint32_t nFill)
    {
        const uint64_t nFromTop = uint64_t{m_nTop} + dwRow;
        if (nFromTop >= m_canvas.GetHeight() || m_nCount == 0)
            return;
        uint8_t *pRow = m_canvas.GetBits(m_canvas.GetHeight() - 1 - static_cast<uint32_t>(nFromTop));
        if (m_eMode == Mode::Indexed)
            ComposeIndexRow(pRow, pLine, nFill);
        else
            ComposeColorRow(pRow, dwRow, pLine, nFill);
    }

    void ComposeIndexRow(uint8_t *pRow, const uint8_t *pLine, uint32_t nFill) const
    {
        if (m_nUnder >= 0) {
            ComposeUnfilledRow(pRow, pLine, nFill);
            return;
        }
        const uint16_t nBpp = m_canvas.GetBpp();
        const uint8_t nMask = m_palette.nMask;
        const int32_t nTrans = m_nTrans;
        if (nBpp == 8) {
            uint8_t *pOut = pRow + m_nLeft;
            for (uint32_t x = 0; x < nFill; ++x) {
                const uint8_t nIndex = pLine[x] & nMask;
                if (nIndex != nTrans)
                    pOut[x] = nIndex;
            }
        } else {
            for (uint32_t x = 0; x < nFill; ++x) {
                const uint8_t nIndex = pLine[x] & nMask;
                if (nIndex != nTrans)
                    PutIndex(pRow, nBpp, m_nLeft + x, nIndex);
            }
        }
        if (nTrans != 0 && nFill < m_nCount)
            FillIndexSpan(pRow, nBpp, m_nLeft + size_t{nFill}, m_nLeft + size_t{m_nCount}, 0);
    }

    void ComposeUnfilledRow(uint8_t *pRow, const uint8_t *pLine, uint32_t nFill) const
    {
        const uint16_t nBpp = m_canvas.GetBpp();
        const uint8_t nMask = m_palette.nMask;
        const int32_t nTrans = m_nTrans;
        const uint8_t nUnder = static_cast<uint8_t>(m_nUnder);
        if (nUnder != 0) {
            FillIndexSpan(pRow, nBpp, 0, m_nLeft, nUnder);
            FillIndexSpan(pRow, nBpp, m_nLeft + size_t{m_nCount}, m_canvas.GetWidth(), nUnder);
        }
        if (nBpp == 8) {
            uint8_t *pOut = pRow + m_nLeft;
            for (uint32_t x = 0; x < nFill; ++x) {
                const uint8_t nIndex = pLine[x] & nMask;
                pOut[x] = nIndex != nTrans ? nIndex : nUnder;
            }
        } else {
            for (uint32_t x = 0; x < nFill; ++x) {
                const uint8_t nIndex = pLine[x] & nMask;
                PutIndex(pRow, nBpp, m_nLeft + x, nIndex != nTrans ? nIndex : nUnder);
            }
        }
        const uint8_t nTail = nTrans == 0 ? nUnder : 0;
        if (nTail != 0 && nFill < m_nCount)
            FillIndexSpan(pRow, nBpp, m_nLeft + size_t{nFill}, m_nLeft + size_t{m_nCount}, nTail);
    }

    // 24-bit canvases: each index the codes can give (masked to the
    // frame's depth) stands for its colour ready to store, blue, green, red
    // in the low bytes; the top byte is 255 for an opaque entry and 0 for
    // the transparent one. A frame whose transparent index cannot occur
    // composes without looking at it.
    void BuildReadyColors()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            const RGBQUAD color = m_palette.GetColor(static_cast<uint8_t>(i & m_palette.nMask));
            m_ready[i] = uint32_t{color.rgbBlue} | uint32_t{color.rgbGreen} << 8 | uint32_t{color.rgbRed} << 16 |
                         kReadyOpaque;
        }
        m_bOpaque = m_nTrans < 0 || m_nTrans > m_palette.nMask;
        if (!m_bOpaque)
            m_ready[m_nTrans] = 0;
    }

    static void StoreColor(uint8_t *pOut, uint32_t dwColor)
    {
        pOut[0] = static_cast<uint8_t>(dwColor);
        pOut[1] = static_cast<uint8_t>(dwColor >> 8);
        pOut[2] = static_cast<uint8_t>(dwColor >> 16);
    }

    // The RGBA mode writes the opaque pixels and marks them in the alpha
    // plane, the true-colour mode writes every pixel. Columns past a line
    // cut short count as index 0.
    void ComposeColorRow(uint8_t *pRow, uint32_t dwRow, const uint8_t *pLine, uint32_t nFill) const
    {
        uint8_t *pOut = pRow + 3 * size_t{m_nLeft};
        uint8_t *pAlpha = nullptr;
        if (m_eMode == Mode::Rgba) {
            const uint32_t dwCanvasRow = m_canvas.GetHeight() - 1 - (m_nTop + dwRow);
            pAlpha = m_canvas.AlphaGetPointer() + size_t{dwCanvasRow} * m_canvas.GetWidth() + m_nLeft;
        }
        if (m_bOpaque) {
            ComposeOpaqueRow(pOut, pLine, nFill);
            if (pAlpha != nullptr)
                std::memset(pAlpha, 255, m_nCount);
            return;
        }
        const uint8_t nMask = m_palette.nMask;
        for (uint32_t x = 0; x < m_nCount; ++x) {
            const uint32_t dwColor = m_ready[x < nFill ? pLine[x] & nMask : 0];
            if (dwColor < kReadyOpaque)
                continue;
            StoreColor(pOut + 3 * size_t{x}, dwColor);
            if (pAlpha != nullptr)
                pAlpha[x] = 255;
        }
    }

    // Every column is written, so each pixel but the frame's last may be
    // stored four bytes wide: the fourth byte is the next pixel's, written
    // right after.
    void ComposeOpaqueRow(uint8_t *pOut, const uint8_t *pLine, uint32_t nFill) const
    {
        // The ready colour's bytes in memory are blue, green, red only
        // where the low byte comes first.
        static_assert(std::endian::native == std::endian::little, "ready colours are stored as their memory bytes");
        const uint8_t nMask = m_palette.nMask;
        const uint32_t nWide = std::min(nFill, m_nCount - 1);
        uint32_t x = 0;
        for (; x < nWide; ++x) {
            const uint32_t dwColor = m_ready[pLine[x] & nMask];
            std::memcpy(pOut + 3 * size_t{x}, &dwColor, sizeof(dwColor));
        }
        for (; x < m_nCount; ++x)
            StoreColor(pOut + 3 * size_t{x}, m_ready[x < nFill ? pLine[x] & nMask : 0]);
    }

    PixImage &m_canvas;
    Mode m_eMode;
    const FramePalette &m_palette;
    int32_t m_nTrans;
    uint32_t m_nLeft;
    uint32_t m_nTop;
    uint32_t m_nCount;  // columns of the frame inside the canvas
    int32_t m_nUnder = -1;  // the fill index of an unfilled canvas, cut to its depth
    std::vector<uint8_t> m_seen;
    static constexpr uint32_t kReadyOpaque = 0xFF000000u;
    uint32_t m_ready[256] = {};  // 24-bit canvases only
    bool m_bOpaque = true;
};

bool PixImageGIF::Decode(PixFile *pFile)
{
    if (pFile == nullptr || !ReadScreen(pFile))
        return false;
    m_nFrameField = GetFrameIndex();
    m_bAllFrames = GetRetrieveAllFrames();
    m_nTrueColor = m_bGlobalTable ? 0 : 1;
    m_nFrameCount = CountFrames(pFile);
    ChooseRgba();
    CutFramesToBudget();
    SetNumFrames(m_nFrameCount);
    // A file without any frame was cut before its first image; a frame
    // beyond the count is a request the file cannot serve.
    if (m_nFrameCount == 0)
        return Fail(PixErrorKind::Truncated);
    if (m_nFrameField < 0 || m_nFrameField >= m_nFrameCount)
        return Fail(PixErrorKind::Unsupported);
    // Every frame lies on the screen, which is now known even when the
    // header left it to the first frame.
    if (!IsWithinPixelBudget(m_nScreenWidth, m_nScreenHeight))
        return Fail(PixErrorKind::TooLarge);
    if (m_nFrameCount == 1)
        m_nTrueColor = 0;
    if (!DecodeFrames(pFile))
        return false;
    if (m_nTrueColor >= 2)
        return FinishTrueColor();
    if (m_bAllFrames)
        return FillFrameList();
    return true;
}

// The decoder writes no text of its own except for a bad code size: a
// failure leaves the caller's text and reports only its kind.
bool PixImageGIF::Fail(PixErrorKind eKind)
{
    SetLastErrorKind(eKind);
    return false;
}

bool PixImageGIF::ReadScreen(PixFile *pFile)
{
    uint8_t header[kScreenDescriptorBytes];
    PixReader reader(pFile);
    const size_t nRead = reader.ReadAvailable(header);
    if (std::memcmp(header, kSignature, std::min(nRead, sizeof(kSignature))) != 0)
        return Fail(PixErrorKind::Unsupported);
    if (nRead < sizeof(header))
        return Fail(PixErrorKind::Truncated);
    m_nScreenWidth = static_cast<uint16_t>(header[6] | (header[7] << 8));
    m_nScreenHeight = static_cast<uint16_t>(header[8] | (header[9] << 8));
    const uint8_t nFlags = header[10];
    m_bGlobalTable = (nFlags & kGlobalTableFlag) != 0;
    if (m_bGlobalTable)
        ReadColorTable(pFile, nFlags, m_global);
    return true;
}

// A table cut short by the end of the file keeps black entries.
void PixImageGIF::ReadColorTable(PixFile *pFile, uint8_t nFlags, ColorTable &table)
{
    table.nEntries = 2u << (nFlags & 7);
    std::memset(table.rgb, 0, sizeof(table.rgb));
    pFile->Read(table.rgb, 1, static_cast<size_t>(table.nEntries) * 3);
}

PixImageGIF::ScanItem PixImageGIF::ScanToNextItem(PixFile *pFile)
{
    bool bArmed = true;
    for (;;) {
        const int nByte = pFile->GetC();
        if (nByte < 0)
            return ScanItem::End;
        if (!bArmed) {
            bArmed = nByte == 0;
            continue;
        }
        if (nByte == '!')
            return ScanItem::Extension;
        if (nByte == ',')
            return ScanItem::Image;
        if (nByte == ';')
            return ScanItem::End;
        bArmed = nByte == 0;
    }
}

bool PixImageGIF::ReadSubBlock(PixFile *pFile, uint8_t *pData, int &nLength)
{
    nLength = pFile->GetC();
    if (nLength < 0) {
        nLength = 0;
        return false;
    }
    return pFile->Read(pData, 1, static_cast<size_t>(nLength)) == static_cast<size_t>(nLength);
}

void PixImageGIF::SkipSubBlocks(PixFile *pFile)
{
    for (;;) {
        const int nLength = pFile->GetC();
        if (nLength <= 0)
            return;
        if (!pFile->Seek(nLength, PixFile::SeekCur))
            return;
    }
}

bool PixImageGIF::ReadExtension(PixFile *pFile)
{
    const int nLabel = pFile->GetC();
    if (nLabel < 0)
        return false;
    uint8_t block[255];
    int nLength = 0;
    switch (nLabel) {
    case kGraphicControlLabel:
        if (!ReadGraphicControl(pFile))
            return false;
        break;
    case kCommentLabel:
        ReadSubBlock(pFile, block, nLength);
        if (nLength == 0)
            return true;  // that was the terminator
        break;
    case kApplicationLabel:
        if (!ReadSubBlock(pFile, block, nLength) || nLength != kApplicationIdBytes)
            return false;
        ReadSubBlock(pFile, block, nLength);
        if (nLength == 0)
            return true;
        break;
    default:
        break;
    }
    SkipSubBlocks(pFile);
    return true;
}

bool PixImageGIF::ReadGraphicControl(PixFile *pFile)
{
    const int nSize = pFile->GetC();
    if (nSize < 0)
        return false;
    uint8_t bytes[kGraphicControlBytes] = {};
    const size_t nRead = pFile->Read(bytes, 1, sizeof(bytes));
    if (static_cast<size_t>(nSize) != nRead)
        return false;
    m_nControlFlags = bytes[0];
    m_nControlDelay = static_cast<uint16_t>(bytes[1] | (bytes[2] << 8));
    m_nControlIndex = bytes[3];
    m_nTransIndex = (m_nControlFlags & kTransparencyFlag) != 0 ? m_nControlIndex : -1;
    m_bRestoreSeen = m_bRestoreSeen || DisposalOf(m_nControlFlags) == 3;
    return true;
}

bool PixImageGIF::ReadImageDescriptor(PixFile *pFile, ImageDescriptor &desc)
{
    PixReader reader(pFile);
    reader.ReadU16(desc.nLeft);
    reader.ReadU16(desc.nTop);
    reader.ReadU16(desc.nWidth);
    reader.ReadU16(desc.nHeight);
    reader.ReadU8(desc.nFlags);
    return reader.IsValid();
}

// Frames of width or height 0 are passed over like frames outside the
// screen: they hold no pixel to compose.
bool PixImageGIF::FitsScreen(const ImageDescriptor &desc) const
{
    if (desc.nWidth == 0 || desc.nHeight == 0)
        return false;
    return desc.nLeft + desc.nWidth <= m_nScreenWidth && desc.nTop + desc.nHeight <= m_nScreenHeight;
}

// A screen is made from a few bytes of header, its frames from their image
// data: a 12-bit code stands for at most 4096 pixels. A canvas (at its own
// depth, with its alpha plane) over the unbacked size is made only when
// the frames' data could paint a sixteenth of the screen.
bool PixImageGIF::IsScreenBacked(uint32_t nBits) const
{
    constexpr uint64_t kMostPixelsPerDataByte = 4096 * 8 / 12;
    const uint64_t nPixels = uint64_t{m_nScreenWidth} * m_nScreenHeight;
    return GetCanvasBytes(0, nBits) <= kMaxUnbackedPictureBytes ||
           m_nFrameDataBytes * kMostPixelsPerDataByte >= nPixels / kMinBackedShare;
}

int32_t PixImageGIF::CountFrames(PixFile *pFile)
{
    const int32_t nStart = pFile->Tell();
    int32_t nCount = 0;
    bool bFirstImage = true;
    ColorTable first{};
    m_bTablesDiffer = false;
    for (;;) {
        const ScanItem item = ScanToNextItem(pFile);
        if (item == ScanItem::End)
            break;
        if (item == ScanItem::Extension) {
            ReadExtension(pFile);  // a failure here does not end the count
            continue;
        }
        ImageDescriptor desc{};
        if (!ReadImageDescriptor(pFile, desc))
            break;
        if (bFirstImage && m_nScreenWidth == 0 && m_nScreenHeight == 0) {
            m_nScreenWidth = desc.nWidth;
            m_nScreenHeight = desc.nHeight;
        }
        bFirstImage = false;
        if (!FitsScreen(desc))
            continue;
        const bool bLocal = (desc.nFlags & kLocalTableFlag) != 0;
        if (bLocal)
            ReadColorTable(pFile, desc.nFlags, m_local);
        const ColorTable &table = bLocal ? m_local : m_global;
        if (nCount == 0) {
            first = table;
            m_bFirstSmaller = desc.nWidth != m_nScreenWidth && desc.nHeight != m_nScreenHeight;
        } else if (!SameTable(first, table)) {
            m_bTablesDiffer = true;
        }
        ++nCount;
        const int32_t nDataStart = pFile->Tell();
        m_lzw.DecodeFrame(pFile, nullptr, desc.nWidth, desc.nHeight, (desc.nFlags & kInterlaceFlag) != 0);
        if (nDataStart >= 0 && pFile->Tell() > nDataStart)
            m_nFrameDataBytes += static_cast<uint64_t>(pFile->Tell() - nDataStart);
    }
    pFile->Seek(nStart, PixFile::SeekSet);
    return nCount;
}

bool PixImageGIF::SameTable(const ColorTable &a, const ColorTable &b)
{
    return a.nEntries == b.nEntries && std::memcmp(a.rgb, b.rgb, static_cast<size_t>(a.nEntries) * 3) == 0;
}

// The 24-bit mode of GIFs without a global table (the true-colour counter)
// keeps its own rules and wins.
void PixImageGIF::ChooseRgba()
{
    m_bRgba = m_nFrameCount >= 2 && m_bTablesDiffer && !IsTrueColorAhead();
}

bool PixImageGIF::IsTrueColorAhead() const
{
    return m_nFrameCount >= 2 && m_nTrueColor + (m_bFirstSmaller ? 1 : 0) >= 2;
}

// Every frame delivered is a whole screen, and a caller that keeps them all
// (the engine's animations) holds them together: the count is cut to the
// frames whose screens fit kMaxKeptFramePixels. It is cut here, before any
// frame is decoded, so that every decode of the file reports the same
// count, and a single frame costs no more than its place in an animation.
// The 24-bit mode keeps one picture of all its frames and is not cut.
void PixImageGIF::CutFramesToBudget()
{
    if (IsTrueColorAhead())
        return;
    const uint64_t nKept = GetFramesWithinBudget(m_nScreenWidth, m_nScreenHeight, static_cast<uint64_t>(m_nFrameCount));
    m_info.nDroppedFrames = m_nFrameCount - static_cast<int32_t>(nKept);
    m_nFrameCount = static_cast<int32_t>(nKept);
}

bool PixImageGIF::DecodeFrames(PixFile *pFile)
{
    int32_t nIndex = 0;
    bool bStop = false;
    while (!bStop) {
        const ScanItem item = ScanToNextItem(pFile);
        if (item == ScanItem::End)
            break;
        if (item == ScanItem::Extension) {
            if (!ReadExtension(pFile))
                break;  // the frames decoded so far stand
            continue;
        }
        ImageDescriptor desc{};
        if (!ReadImageDescriptor(pFile, desc))
            break;
        if (!FitsScreen(desc))
            continue;
        if (!DecodeFrame(pFile, desc, nIndex, bStop))
            return false;
        ++nIndex;
    }
    return true;
}

bool PixImageGIF::DecodeFrame(PixFile *pFile, const ImageDescriptor &desc, int32_t nIndex, bool &bStop)
{
    if (nIndex == 0 && desc.nWidth != m_nScreenWidth && desc.nHeight != m_nScreenHeight)
        ++m_nTrueColor;
    const uint64_t nScreen = m_nTrueColor >= 2 ? 0 : static_cast<uint64_t>(m_nScreenWidth) * m_nScreenHeight;
    const uint64_t nPixels = nScreen + static_cast<uint64_t>(desc.nWidth) * desc.nHeight + kComposedFramePixels;
    if (nIndex > 0 && m_nComposedPixels + nPixels > kMaxComposedPixels) {
        bStop = true;
        return true;
    }
    m_nComposedPixels += nPixels;
    if (m_nTrueColor >= 2)
        m_nFrameField = m_nFrameCount - 1;
    const ColorTable *pTable = m_bGlobalTable ? &m_global : nullptr;
    if ((desc.nFlags & kLocalTableFlag) != 0) {
        ReadColorTable(pFile, desc.nFlags, m_local);
        pTable = &m_local;
    }
    FramePalette palette;
    BuildFramePalette(pTable, palette);
    if (!FitsDecodeCap(nIndex, palette.nBits)) {
        if (nIndex == 0) {
            SetLastError(kCapExceeded, PixErrorKind::TooLarge);
            return false;
        }
        bStop = true;
        return true;
    }
    // A frame is never held, but one its depth could not hold fails as it
    // always has.
    if (DibRowBytes(desc.nWidth, palette.nBits) * desc.nHeight > PIXIMAGE_MAX_MEMORY) {
        SetLastError(kCapExceeded, PixErrorKind::TooLarge);
        return false;
    }
    if (!HasValidCodeSize(pFile)) {
        // Like a broken extension after the first frame: what was composed
        // so far stands.
        if (nIndex == 0) {
            SetLastError("bad GIF LZW code size", PixErrorKind::Corrupt);
            return false;
        }
        bStop = true;
        return true;
    }
    if (nIndex == 0 && !FitsKeptFrames(palette.nBits))
        return false;
    if (nIndex == 0 && !IsScreenBacked(palette.nBits))
        return Fail(PixErrorKind::Truncated);
    const uint8_t nDisposal = DisposalOf(m_nControlFlags);
    if (m_nTrueColor >= 2) {
        if (!ComposeTrueColor(pFile, desc, palette))
            return false;
    } else {
        if (!ComposeOnCanvas(pFile, desc, palette, nIndex))
            return false;
        if (!DeliverCanvas(nDisposal, nIndex))
            return false;
    }
    m_nPreviousDisposal = nDisposal;
    if (nIndex == m_nFrameField)
        bStop = true;
    return true;
}

void PixImageGIF::BuildFramePalette(const ColorTable *pTable, FramePalette &palette) const
{
    const uint32_t nTableEntries = pTable != nullptr ? pTable->nEntries : 0;
    palette.nBits = BitsForEntries(nTableEntries);
    palette.nEntries = 1u << palette.nBits;
    palette.nMask = static_cast<uint8_t>(palette.nEntries - 1);
    std::memset(palette.colors, 0, sizeof(palette.colors));
    if (pTable == nullptr)
        return;
    const uint32_t nSet = std::min<uint32_t>(m_nTransIndex >= 0 ? 256 : nTableEntries, palette.nEntries);
    for (uint32_t i = 0; i < nSet; ++i) {
        const bool bInTable = i < nTableEntries;
        palette.colors[i].rgbRed = bInTable ? pTable->rgb[3 * i] : 255;
        palette.colors[i].rgbGreen = bInTable ? pTable->rgb[3 * i + 1] : 255;
        palette.colors[i].rgbBlue = bInTable ? pTable->rgb[3 * i + 2] : 255;
    }
}

// The code size is the frame data's first byte; it is looked at before the
// canvas is touched, since a frame that cannot be decoded leaves the picture
// as the frame before delivered it.
bool PixImageGIF::HasValidCodeSize(PixFile *pFile)
{
    const int nCodeSize = pFile->GetC();
    if (nCodeSize < 0)
        return false;
    pFile->Seek(-1, PixFile::SeekCur);
    return PixGifLzw::IsValidCodeSize(nCodeSize);
}

bool PixImageGIF::ComposeOnCanvas(PixFile *pFile, const ImageDescriptor &desc, const FramePalette &palette,
                                  int32_t nIndex)
{
    bool bUnfilled = false;
    const bool bPrepared =
        IsRgba() ? PrepareRgbaCanvas(palette, nIndex) : PrepareCanvas(palette.nBits, nIndex, bUnfilled);
    if (!bPrepared)
        return false;
    const FrameComposer::Mode eMode = IsRgba() ? FrameComposer::Mode::Rgba : FrameComposer::Mode::Indexed;
    FrameComposer composer(*this, eMode, palette, m_nTransIndex, desc);
    if (bUnfilled)
        composer.SetUnfilled(m_nControlIndex);
    m_lzw.DecodeFrame(pFile, &composer, desc.nWidth, desc.nHeight, (desc.nFlags & kInterlaceFlag) != 0);
    composer.ComposeUnseenRows();
    if (bUnfilled)
        composer.FillRowsOutside();
    if (!IsRgba())
        SetPalette(palette.colors, palette.nEntries);
    return true;
}

bool PixImageGIF::DeliverCanvas(uint8_t nDisposal, int32_t nIndex)
{
    m_info.nNumFrames = m_nFrameCount;
    m_info.nFrame = m_nFrameField;
    m_info.bGetAllFrames = m_bAllFrames;
    m_info.dwFrameDelay = m_nControlDelay;
    m_info.nDisposalMethod = nDisposal;
    // A composed true-colour picture carries its transparency in alpha.
    SetTransIndex(IsRgba() ? -1 : m_nFirstTransIndex);
    if (!KeepFrame(nIndex))
        return false;
    if (nDisposal <= 1 && IsSavedNeeded(nIndex))
        return SaveCanvas();
    return true;
}

// The saved picture is only ever read back by a disposal 3, which the
// counting pass has seen or not.
bool PixImageGIF::IsSavedNeeded(int32_t nIndex) const
{
    return m_bRestoreSeen && IsComposedAgain(nIndex);
}

bool PixImageGIF::SaveCanvas()
{
    if (m_pSaved == nullptr)
        m_pSaved = std::make_unique<PixImage>(PixType::Gif);
    m_pSaved->Copy(this);
    if (!m_pSaved->IsValid()) {
        SetLastError(m_pSaved->GetLastError(), m_pSaved->GetLastErrorKind());
        return false;
    }
    return true;
}

// The canvas, saved copy and kept frames of one decode together stay under
// the layer's picture cap: a screen of a few bytes' declaration would
// otherwise be held three or four times over. The frame being read is
// never held.
bool PixImageGIF::FitsDecodeCap(int32_t nIndex, uint32_t nBits) const
{
    const uint64_t nCanvas = GetCanvasBytes(nIndex, nBits);
    uint64_t nNeeded = GetHeldBytes();
    if (m_nTrueColor >= 2) {
        nNeeded += m_pTrueColor == nullptr ? nCanvas : 0;
    } else {
        nNeeded += nIndex == 0 ? nCanvas : 0;
        nNeeded += m_bAllFrames ? nCanvas : 0;
        nNeeded += nIndex == 0 && IsSavedNeeded(nIndex) ? nCanvas : 0;
    }
    return nNeeded <= PIXIMAGE_MAX_MEMORY;
}

uint64_t PixImageGIF::GetCanvasBytes(int32_t nIndex, uint32_t nBits) const
{
    const bool bColor = m_nTrueColor >= 2 || IsRgba();
    const uint32_t nCanvasBits = bColor ? 24 : nIndex == 0 ? nBits : GetBpp();
    const uint64_t nAlpha = IsRgba() ? uint64_t{m_nScreenWidth} * m_nScreenHeight : 0;
    return DibRowBytes(m_nScreenWidth, nCanvasBits) * m_nScreenHeight + nAlpha;
}

// Every kept frame is a full canvas; the list as a whole stays under the
// layer's picture cap. Checked before the first frame is composed, so a
// file that cannot be kept costs nothing. The count of a 24-bit animation
// was cut to what fits already.
bool PixImageGIF::FitsKeptFrames(uint32_t nBits)
{
    if (!m_bAllFrames || m_nTrueColor >= 2 || IsRgba())
        return true;
    const uint64_t nCanvas = GetCanvasBytes(0, nBits);
    const uint64_t nSaved = IsSavedNeeded(0) ? nCanvas : 0;
    if (nCanvas * (static_cast<uint64_t>(m_nFrameCount) + 1) + nSaved <= PIXIMAGE_MAX_MEMORY)
        return true;
    SetLastError(kCapExceeded, PixErrorKind::TooLarge);
    return false;
}

// The kept frames are counted as they are kept (m_nKeptBytes): this is
// asked once a frame.
uint64_t PixImageGIF::GetHeldBytes() const
{
    uint64_t nHeld = GetPlaneBytes() + m_nKeptBytes;
    for (const PixImage *pImage : {m_pSaved.get(), m_pTrueColor.get()})
        nHeld += pImage != nullptr ? pImage->GetPlaneBytes() : 0;
    return nHeld;
}

// The scan goes on past this frame only up to the frame field.
bool PixImageGIF::IsComposedAgain(int32_t nIndex) const
{
    return nIndex < m_nFrameField;
}

// The canvas is this image, made at the first frame and composed into by
// every later one; the previous frame's disposal is applied to it in place.
bool PixImageGIF::PrepareCanvas(uint32_t nBits, int32_t nIndex, bool &bUnfilled)
{
    bUnfilled = false;
    if (nIndex == 0) {
        if (Create(m_nScreenWidth, m_nScreenHeight, nBits, PixType::Gif) == nullptr)
            return false;
        m_nFirstTransIndex = m_nTransIndex;
        // The blank screen is saved as it stands only when a disposal 3 may
        // come back to it; otherwise the fill goes in with the first frame.
        if (!IsSavedNeeded(nIndex)) {
            bUnfilled = true;
            return true;
        }
        if (!IsZeroFill(GetBpp(), m_nControlIndex))
            Clear(m_nControlIndex);
        return SaveCanvas();
    }
    switch (m_nPreviousDisposal) {
    case 2:
        Clear(static_cast<uint8_t>(m_nFirstTransIndex));
        break;
    case 3:
        if (m_pSaved == nullptr)
            return Fail(PixErrorKind::Corrupt);
        Copy(m_pSaved.get());
        if (m_pSaved->IsGrayScale())
            AlphaCopy(*m_pSaved);
        break;
    default:
        break;
    }
    return IsValid();
}

// One row is filled pixel by pixel and copied into the others. A canvas
// just created already holds black rows and an opaque plane: filling those
// again would only touch every page of a screen that may be 65535 pixels
// a side.
void PixImageGIF::FillRgbaCanvas(RGBQUAD color, uint8_t nAlpha, CanvasState eState)
{
    const bool bFresh = eState == CanvasState::Created;
    const uint32_t nWidth = GetWidth();
    const uint32_t nHeight = GetHeight();
    if (!bFresh || color.rgbBlue != 0 || color.rgbGreen != 0 || color.rgbRed != 0) {
        uint8_t *pFirst = GetBits(0);
        for (uint32_t x = 0; x < nWidth; ++x) {
            pFirst[3 * x] = color.rgbBlue;
            pFirst[3 * x + 1] = color.rgbGreen;
            pFirst[3 * x + 2] = color.rgbRed;
        }
        for (uint32_t y = 1; y < nHeight; ++y)
            std::memcpy(GetBits(y), pFirst, 3 * static_cast<size_t>(nWidth));
    }
    if (!bFresh || nAlpha != 255)
        std::memset(AlphaGetPointer(), nAlpha, static_cast<size_t>(nWidth) * nHeight);
}

// The same disposal rules as the indexed canvas, in colours: the screen
// starts as the fill index would show (transparent when it is the
// transparent index), disposal 2 restores what the first transparent index
// stood for.
bool PixImageGIF::PrepareRgbaCanvas(const FramePalette &palette, int32_t nIndex)
{
    if (nIndex == 0) {
        const bool bTransparent = m_nTransIndex >= 0;
        m_nFirstTransIndex = m_nTransIndex;
        m_rgbDisposeColor = palette.GetColor(static_cast<uint8_t>(m_nFirstTransIndex));
        m_rgbDisposeColor.rgbReserved = 0;
        m_nDisposeAlpha = bTransparent ? 0 : 255;
        if (Create(m_nScreenWidth, m_nScreenHeight, 24, PixType::Gif) == nullptr)
            return false;
        if (!AlphaCreate()) {
            SetLastError(GetLastError(), PixErrorKind::OutOfMemory);
            return false;
        }
        RGBQUAD fill = palette.GetColor(m_nControlIndex);
        fill.rgbReserved = 0;
        FillRgbaCanvas(fill, bTransparent ? 0 : 255, CanvasState::Created);
        return !IsSavedNeeded(nIndex) || SaveCanvas();
    }
    switch (m_nPreviousDisposal) {
    case 2:
        FillRgbaCanvas(m_rgbDisposeColor, m_nDisposeAlpha, CanvasState::Drawn);
        break;
    case 3:
        if (m_pSaved == nullptr)
            return Fail(PixErrorKind::Corrupt);
        Copy(m_pSaved.get());
        break;
    default:
        break;
    }
    if (!IsValid() || !AlphaIsValid()) {
        SetLastError(GetLastError(), IsValid() ? PixErrorKind::OutOfMemory : GetLastErrorKind());
        return false;
    }
    return true;
}

bool PixImageGIF::ComposeTrueColor(PixFile *pFile, const ImageDescriptor &desc, const FramePalette &palette)
{
    if (m_pTrueColor == nullptr) {
        m_pTrueColor = std::make_unique<PixImage>(PixType::Gif);
        m_pTrueColor->CopyInfo(*this);
        if (m_pTrueColor->Create(m_nScreenWidth, m_nScreenHeight, 24, PixType::Gif) == nullptr) {
            SetLastError(m_pTrueColor->GetLastError(), m_pTrueColor->GetLastErrorKind());
            return false;
        }
    }
    FrameComposer composer(*m_pTrueColor, FrameComposer::Mode::TrueColor, palette, -1, desc);
    m_lzw.DecodeFrame(pFile, &composer, desc.nWidth, desc.nHeight, (desc.nFlags & kInterlaceFlag) != 0);
    composer.ComposeUnseenRows();
    m_rgbLastTrans = palette.GetColor(m_nControlIndex);
    return true;
}

bool PixImageGIF::KeepFrame(int32_t nIndex)
{
    if (!m_bAllFrames)
        return true;
    if (m_kept.empty())
        m_kept.resize(static_cast<size_t>(m_nFrameCount));
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_kept.size())
        return true;
    std::unique_ptr<PixImage> &pKept = m_kept[static_cast<size_t>(nIndex)];
    if (pKept != nullptr)
        m_nKeptBytes -= pKept->GetPlaneBytes();
    pKept = std::make_unique<PixImage>(*this);
    pKept->SetRetrieveAllFrames(false);
    m_nKeptBytes += pKept->GetPlaneBytes();
    return pKept->IsValid();
}

// Entries the scan never reached (it stopped at the frame field or at a
// broken extension) hold the last composed picture, so a caller walking
// the list by the frame count never meets a null frame.
bool PixImageGIF::FillFrameList()
{
    if (m_kept.empty())
        return true;
    DestroyFrames();
    for (std::unique_ptr<PixImage> &pFrame : m_kept) {
        if (pFrame == nullptr) {
            pFrame = std::make_unique<PixImage>(*this);
            pFrame->SetRetrieveAllFrames(false);
        }
        if (!AppendFrame(pFrame.release()))
            return false;
    }
    m_kept.clear();
    m_nKeptBytes = 0;
    SetNumFrames(m_nFrameCount);
    return true;
}

bool PixImageGIF::FinishTrueColor()
{
    if (m_pTrueColor == nullptr)
        return Fail(PixErrorKind::Corrupt);
    if ((m_nControlFlags & kTransparencyFlag) != 0) {
        m_pTrueColor->SetTransColor(m_rgbLastTrans);
        m_pTrueColor->SetTransIndex(0);
    }
    Transfer(*m_pTrueColor, true);
    m_pTrueColor.reset();
    m_info.nNumFrames = m_nFrameCount;
    m_info.nFrame = m_nFrameField;
    m_info.dwFrameDelay = m_nControlDelay;
    m_info.nDisposalMethod = DisposalOf(m_nControlFlags);
    return true;
}
