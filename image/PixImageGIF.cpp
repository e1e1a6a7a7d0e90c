#include "image/PixImageGIF.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/PixDib.h"
#include "image/PixReader.h"

namespace {

// Where a frame lands on the bottom-up canvas: its columns [nLeft, nRight)
// and its rows [nFirstRow, nLastRow), frame row y going to canvas row nBase + y.
struct ComposeClip {
    int32_t nLeft;
    int32_t nRight;
    int32_t nBase;
    int32_t nFirstRow;
    int32_t nLastRow;
    bool IsEmpty() const { return nLeft >= nRight || nFirstRow >= nLastRow; }
};

ComposeClip ClipFrameToCanvas(const PixImage &canvas, const PixImage &frame, int32_t nLeft, int32_t nTop)
{
    const int32_t nCanvasHeight = static_cast<int32_t>(canvas.GetHeight());
    const int32_t nFrameHeight = static_cast<int32_t>(frame.GetHeight());
    ComposeClip clip{};
    clip.nLeft = nLeft;
    clip.nRight = std::min<int32_t>(static_cast<int32_t>(canvas.GetWidth()),
                                    nLeft + static_cast<int32_t>(frame.GetWidth()));
    clip.nBase = nCanvasHeight - nTop - nFrameHeight;
    clip.nFirstRow = std::max<int32_t>(0, -clip.nBase);
    clip.nLastRow = std::min<int32_t>(nFrameHeight, nCanvasHeight - clip.nBase);
    return clip;
}

// One row of 1, 4 or 8-bit indices, a byte each. Composing unpacks a frame
// row once and packs it once instead of one pixel call per pixel: a hostile
// many-frame file at a low depth otherwise holds the decode for seconds.
void UnpackIndexRow(const uint8_t *pRow, uint16_t nBpp, uint8_t *pOut, size_t nCount)
{
    switch (nBpp) {
    case 8:
        std::memcpy(pOut, pRow, nCount);
        return;
    case 4:
        for (size_t x = 0; x < nCount; ++x)
            pOut[x] = static_cast<uint8_t>((x & 1) != 0 ? pRow[x >> 1] & 0x0F : pRow[x >> 1] >> 4);
        return;
    case 1:
        for (size_t x = 0; x < nCount; ++x)
            pOut[x] = static_cast<uint8_t>((pRow[x >> 3] >> (7 - (x & 7))) & 1);
        return;
    default:
        std::memset(pOut, 0, nCount);
    }
}

// Writes the indices that are not transparent from column nLeft on, cut to
// the row's depth as the index setter cuts them.
void PackOpaqueIndices(const uint8_t *pIndices, size_t nCount, int32_t nTrans, uint8_t *pRow, uint16_t nBpp,
                       size_t nLeft)
{
    for (size_t i = 0; i < nCount; ++i) {
        const uint8_t nIndex = pIndices[i];
        if (nIndex == nTrans)
            continue;
        const size_t x = nLeft + i;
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
}

constexpr uint8_t kSignature[4] = {'G', 'I', 'F', '8'};
constexpr size_t kScreenDescriptorBytes = 13;  // signature, version, screen
constexpr uint8_t kGlobalTableFlag = 0x80;
constexpr uint8_t kLocalTableFlag = 0x80;
constexpr uint8_t kInterlaceFlag = 0x40;
constexpr uint8_t kTransparencyFlag = 0x01;
constexpr int kGraphicControlBytes = 4;
constexpr int kApplicationIdBytes = 11;

// Every frame is composed on a whole copy of the screen, so a few bytes a
// frame over a screen of millions of pixels would keep the decoder busy
// for minutes. Frames after the first are composed while the pixels
// handled (screen plus frame, per frame) stay within this; the scan then
// ends as after a broken extension. 512 x 512 pictures get 8000 frames,
// 1920 x 1080 ones 1000.
constexpr uint64_t kMaxComposedPixels = uint64_t{1} << 31;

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

}  // namespace

bool PixImageGIF::Decode(PixFile *pFile)
{
    if (pFile == nullptr || !ReadScreen(pFile))
        return false;
    m_nFrameField = GetFrameIndex();
    m_bAllFrames = GetRetrieveAllFrames();
    m_nTrueColor = m_bGlobalTable ? 0 : 1;
    m_nFrameCount = CountFrames(pFile);
    ChooseRgba();
    SetNumFrames(m_nFrameCount);
    // A file without any frame was cut before its first image; a frame
    // beyond the count is a request the file cannot serve.
    if (m_nFrameCount == 0)
        return Fail(PixErrorKind::Truncated);
    if (m_nFrameField < 0 || m_nFrameField >= m_nFrameCount)
        return Fail(PixErrorKind::Unsupported);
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
        m_lzw.DecodeFrame(pFile, nullptr, desc.nWidth, (desc.nFlags & kInterlaceFlag) != 0);
    }
    pFile->Seek(nStart, PixFile::SeekSet);
    return nCount;
}

bool PixImageGIF::SameTable(const ColorTable &a, const ColorTable &b)
{
    return a.nEntries == b.nEntries && std::memcmp(a.rgb, b.rgb, static_cast<size_t>(a.nEntries) * 3) == 0;
}

// The 24-bit mode of GIFs without a global table (the true-colour counter)
// keeps its own rules and wins. The count is cut here, before any frame is
// decoded, so that every decode of the file reports the same count.
void PixImageGIF::ChooseRgba()
{
    const bool bTrueColor = m_nTrueColor + (m_bFirstSmaller ? 1 : 0) >= 2;
    m_bRgba = m_nFrameCount >= 2 && m_bTablesDiffer && !bTrueColor;
    if (!m_bRgba)
        return;
    const uint64_t nRowBytes = (uint64_t{m_nScreenWidth} * 24 + 31) / 32 * 4;
    const uint64_t nFrameBytes = (nRowBytes + m_nScreenWidth) * m_nScreenHeight;
    const uint64_t nFit = nFrameBytes == 0 ? 1 : std::max<uint64_t>(PIXIMAGE_MAX_MEMORY / nFrameBytes, 1);
    m_nFrameCount = static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(m_nFrameCount), nFit));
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
    const uint64_t nPixels = static_cast<uint64_t>(m_nScreenWidth) * m_nScreenHeight +
                             static_cast<uint64_t>(desc.nWidth) * desc.nHeight;
    if (nIndex > 0 && m_nComposedPixels + nPixels > kMaxComposedPixels) {
        bStop = true;
        return true;
    }
    m_nComposedPixels += nPixels;
    if (nIndex == 0 && desc.nWidth != m_nScreenWidth && desc.nHeight != m_nScreenHeight)
        ++m_nTrueColor;
    if (m_nTrueColor >= 2)
        m_nFrameField = m_nFrameCount - 1;
    const ColorTable *pTable = m_bGlobalTable ? &m_global : nullptr;
    if ((desc.nFlags & kLocalTableFlag) != 0) {
        ReadColorTable(pFile, desc.nFlags, m_local);
        pTable = &m_local;
    }
    if (!FitsDecodeCap(nIndex, BitsForEntries(pTable != nullptr ? pTable->nEntries : 0))) {
        if (nIndex == 0) {
            SetLastError(kCapExceeded, PixErrorKind::TooLarge);
            return false;
        }
        bStop = true;
        return true;
    }
    PixImage frame(PixType::Gif);
    if (!BuildFrame(pFile, desc, pTable, frame))
        return false;
    if (!m_bCodeSizeValid) {
        // Like a broken extension after the first frame: what was composed
        // so far stands.
        if (nIndex == 0) {
            SetLastError("bad GIF LZW code size", PixErrorKind::Corrupt);
            return false;
        }
        bStop = true;
        return true;
    }
    const uint8_t nDisposal = DisposalOf(m_nControlFlags);
    if (m_nTrueColor >= 2) {
        if (!ComposeTrueColor(frame, desc))
            return false;
    } else {
        PixImage canvas(PixType::Gif);
        if (IsRgba()) {
            if (!PrepareRgbaCanvas(canvas, frame, nIndex))
                return false;
            ComposeRgbaFrame(canvas, frame, desc);
        } else {
            if (!PrepareCanvas(canvas, frame.GetBpp(), nIndex))
                return false;
            ComposeFrame(canvas, frame, desc);
            canvas.SetPalette(frame.GetPalette(), frame.GetPaletteEntries());
        }
        if (!DeliverCanvas(canvas, nDisposal, nIndex))
            return false;
    }
    m_nPreviousDisposal = nDisposal;
    if (nIndex == m_nFrameField)
        bStop = true;
    return true;
}

bool PixImageGIF::DeliverCanvas(PixImage &canvas, uint8_t nDisposal, int32_t nIndex)
{
    Transfer(canvas, false);
    m_info.nNumFrames = m_nFrameCount;
    m_info.nFrame = m_nFrameField;
    m_info.bGetAllFrames = m_bAllFrames;
    m_info.dwFrameDelay = m_nControlDelay;
    m_info.nDisposalMethod = nDisposal;
    // A composed true-colour picture carries its transparency in alpha.
    SetTransIndex(IsRgba() ? -1 : m_nFirstTransIndex);
    if (!KeepFrame(nIndex))
        return false;
    // The old copy goes first, so that two never exist at once.
    if (nDisposal <= 1 && IsComposedAgain(nIndex)) {
        m_pSaved.reset();
        m_pSaved = std::make_unique<PixImage>(*this);
    }
    return true;
}

// The canvas, saved copies and kept frames of one decode together stay
// under the layer's picture cap: a screen of a few bytes' declaration would
// otherwise be held three or four times over. The frame being read is
// bounded by the screen and not counted.
bool PixImageGIF::FitsDecodeCap(int32_t nIndex, uint32_t nBits) const
{
    const bool bColor = m_nTrueColor >= 2 || IsRgba();
    const uint32_t nCanvasBits = bColor ? 24 : nIndex == 0 ? nBits : GetBpp();
    const uint64_t nAlpha = IsRgba() ? uint64_t{m_nScreenWidth} * m_nScreenHeight : 0;
    const uint64_t nCanvas = DibRowBytes(m_nScreenWidth, nCanvasBits) * m_nScreenHeight + nAlpha;
    uint64_t nNeeded = GetHeldBytes();
    if (m_nTrueColor >= 2) {
        nNeeded += m_pTrueColor == nullptr ? nCanvas : 0;
    } else {
        nNeeded += nCanvas;
        nNeeded += m_bAllFrames ? nCanvas : 0;
        nNeeded += nIndex == 0 && IsComposedAgain(nIndex) ? nCanvas : 0;
    }
    return nNeeded <= PIXIMAGE_MAX_MEMORY;
}

uint64_t PixImageGIF::GetHeldBytes() const
{
    uint64_t nHeld = GetPlaneBytes();
    for (const PixImage *pImage : {m_pSaved.get(), m_pTrueColor.get()})
        nHeld += pImage != nullptr ? pImage->GetPlaneBytes() : 0;
    for (const std::unique_ptr<PixImage> &pKept : m_kept)
        nHeld += pKept != nullptr ? pKept->GetPlaneBytes() : 0;
    return nHeld;
}

// The scan goes on past this frame only up to the frame field.
bool PixImageGIF::IsComposedAgain(int32_t nIndex) const
{
    return nIndex < m_nFrameField;
}

bool PixImageGIF::BuildFrame(PixFile *pFile, const ImageDescriptor &desc, const ColorTable *pTable, PixImage &frame)
{
    const uint32_t nEntries = pTable != nullptr ? pTable->nEntries : 0;
    if (frame.Create(desc.nWidth, desc.nHeight, BitsForEntries(nEntries), PixType::Gif) == nullptr) {
        SetLastError(frame.GetLastError(), frame.GetLastErrorKind());
        return false;
    }
    if (pTable != nullptr) {
        uint8_t red[256], green[256], blue[256];
        for (uint32_t i = 0; i < 256; ++i) {
            const bool bInTable = i < nEntries;
            red[i] = bInTable ? pTable->rgb[3 * i] : 255;
            green[i] = bInTable ? pTable->rgb[3 * i + 1] : 255;
            blue[i] = bInTable ? pTable->rgb[3 * i + 2] : 255;
        }
        frame.SetPalette(m_nTransIndex >= 0 ? 256 : nEntries, red, green, blue);
    }
    m_bCodeSizeValid = m_lzw.DecodeFrame(pFile, &frame, desc.nWidth, (desc.nFlags & kInterlaceFlag) != 0);
    return true;
}

bool PixImageGIF::PrepareCanvas(PixImage &canvas, uint32_t nBits, int32_t nIndex)
{
    if (nIndex == 0) {
        canvas.CopyInfo(*this);
        if (canvas.Create(m_nScreenWidth, m_nScreenHeight, nBits, PixType::Gif) == nullptr) {
            SetLastError(canvas.GetLastError(), canvas.GetLastErrorKind());
            return false;
        }
        canvas.Clear(m_nControlIndex);
        m_nFirstTransIndex = m_nTransIndex;
        if (!IsComposedAgain(nIndex))
            return true;
        m_pSaved = std::make_unique<PixImage>(canvas);
        return m_pSaved->IsValid();
    }
    switch (m_nPreviousDisposal) {
    case 2:
        canvas.Copy(this, false);
        canvas.Clear(static_cast<uint8_t>(m_nFirstTransIndex));
        break;
    case 3:
        canvas.Copy(m_pSaved.get());
        if (m_pSaved != nullptr && m_pSaved->IsGrayScale())
            canvas.AlphaCopy(*m_pSaved);
        break;
    default:
        canvas.Copy(this);
        break;
    }
    if (!canvas.IsValid()) {
        SetLastError(canvas.GetLastError(), canvas.GetLastErrorKind());
        return false;
    }
    return true;
}

bool PixImageGIF::CreateRgbaCanvas(PixImage &canvas, RGBQUAD color, uint8_t nAlpha)
{
    canvas.CopyInfo(*this);
    if (canvas.Create(m_nScreenWidth, m_nScreenHeight, 24, PixType::Gif) == nullptr || !canvas.AlphaCreate()) {
        SetLastError(canvas.GetLastError(), canvas.IsValid() ? PixErrorKind::OutOfMemory : canvas.GetLastErrorKind());
        return false;
    }
    for (uint32_t y = 0; y < canvas.GetHeight(); ++y) {
        uint8_t *pRow = canvas.GetBits(y);
        for (uint32_t x = 0; x < canvas.GetWidth(); ++x) {
            pRow[3 * x] = color.rgbBlue;
            pRow[3 * x + 1] = color.rgbGreen;
            pRow[3 * x + 2] = color.rgbRed;
        }
    }
    std::memset(canvas.AlphaGetPointer(), nAlpha, static_cast<size_t>(canvas.GetWidth()) * canvas.GetHeight());
    return true;
}

// The same disposal rules as the indexed canvas, in colours: the screen
// starts as the fill index would show (transparent when it is the
// transparent index), disposal 2 restores what the first transparent index
// stood for.
bool PixImageGIF::PrepareRgbaCanvas(PixImage &canvas, const PixImage &frame, int32_t nIndex)
{
    if (nIndex == 0) {
        const bool bTransparent = m_nTransIndex >= 0;
        m_nFirstTransIndex = m_nTransIndex;
        m_rgbDisposeColor = frame.GetPaletteColor(static_cast<uint8_t>(m_nFirstTransIndex));
        m_rgbDisposeColor.rgbReserved = 0;
        m_nDisposeAlpha = bTransparent ? 0 : 255;
        RGBQUAD fill = frame.GetPaletteColor(m_nControlIndex);
        fill.rgbReserved = 0;
        if (!CreateRgbaCanvas(canvas, fill, bTransparent ? 0 : 255))
            return false;
        if (!IsComposedAgain(nIndex))
            return true;
        m_pSaved = std::make_unique<PixImage>(canvas);
        return m_pSaved->IsValid();
    }
    switch (m_nPreviousDisposal) {
    case 2:
        return CreateRgbaCanvas(canvas, m_rgbDisposeColor, m_nDisposeAlpha);
    case 3:
        canvas.Copy(m_pSaved.get());
        break;
    default:
        canvas.Copy(this);
        break;
    }
    if (!canvas.IsValid() || !canvas.AlphaIsValid()) {
        SetLastError(canvas.GetLastError(), canvas.IsValid() ? PixErrorKind::OutOfMemory : canvas.GetLastErrorKind());
        return false;
    }
    return true;
}

void PixImageGIF::ComposeRgbaFrame(PixImage &canvas, const PixImage &frame, const ImageDescriptor &desc) const
{
    const ComposeClip clip = ClipFrameToCanvas(canvas, frame, desc.nLeft, desc.nTop);
    if (clip.IsEmpty())
        return;
    // Pixels may hold any index; entries past the table read black.
    RGBQUAD palette[256] = {};
    const RGBQUAD *pPalette = frame.GetPalette();
    const uint32_t nEntries = std::min<uint32_t>(frame.GetPaletteEntries(), 256);
    if (pPalette != nullptr)
        std::copy(pPalette, pPalette + nEntries, palette);
    const int32_t nTrans = m_nTransIndex;
    uint8_t *pAlpha = canvas.AlphaGetPointer();
    const size_t nCount = static_cast<size_t>(clip.nRight - clip.nLeft);
    std::vector<uint8_t> indices(nCount);
    for (int32_t y = clip.nFirstRow; y < clip.nLastRow; ++y) {
        const int32_t nRow = clip.nBase + y;
        uint8_t *pOut = canvas.GetBits(static_cast<uint32_t>(nRow)) + 3 * static_cast<size_t>(clip.nLeft);
        uint8_t *pOutAlpha = pAlpha + static_cast<size_t>(nRow) * canvas.GetWidth() + static_cast<size_t>(clip.nLeft);
        UnpackIndexRow(frame.GetBits(static_cast<uint32_t>(y)), frame.GetBpp(), indices.data(), nCount);
        for (size_t i = 0; i < nCount; ++i) {
            if (indices[i] == nTrans)
                continue;
            const RGBQUAD &color = palette[indices[i]];
            pOut[3 * i] = color.rgbBlue;
            pOut[3 * i + 1] = color.rgbGreen;
            pOut[3 * i + 2] = color.rgbRed;
            pOutAlpha[i] = 255;
        }
    }
}

// The canvas depth comes from the first frame; a later frame with a larger
// table is written through the masking index setter, so its indices lose
// their high bits but never leave the row.
void PixImageGIF::ComposeFrame(PixImage &canvas, const PixImage &frame, const ImageDescriptor &desc) const
{
    const ComposeClip clip = ClipFrameToCanvas(canvas, frame, desc.nLeft, desc.nTop);
    if (clip.IsEmpty())
        return;
    const int32_t nTrans = m_nTransIndex;
    const size_t nCount = static_cast<size_t>(clip.nRight - clip.nLeft);
    std::vector<uint8_t> indices(nCount);
    for (int32_t y = clip.nFirstRow; y < clip.nLastRow; ++y) {
        UnpackIndexRow(frame.GetBits(static_cast<uint32_t>(y)), frame.GetBpp(), indices.data(), nCount);
        PackOpaqueIndices(indices.data(), nCount, nTrans, canvas.GetBits(static_cast<uint32_t>(clip.nBase + y)),
                          canvas.GetBpp(), static_cast<size_t>(clip.nLeft));
    }
}

bool PixImageGIF::ComposeTrueColor(const PixImage &frame, const ImageDescriptor &desc)
{
    if (m_pTrueColor == nullptr) {
        m_pTrueColor = std::make_unique<PixImage>(PixType::Gif);
        m_pTrueColor->CopyInfo(*this);
        if (m_pTrueColor->Create(m_nScreenWidth, m_nScreenHeight, 24, PixType::Gif) == nullptr) {
            SetLastError(m_pTrueColor->GetLastError(), m_pTrueColor->GetLastErrorKind());
            return false;
        }
    }
    const int32_t nFrameWidth = static_cast<int32_t>(frame.GetWidth());
    const int32_t nFrameHeight = static_cast<int32_t>(frame.GetHeight());
    const int32_t nBase = static_cast<int32_t>(m_nScreenHeight) - desc.nTop - nFrameHeight;
    for (int32_t y = 0; y < nFrameHeight; ++y) {
        for (int32_t x = 0; x < nFrameWidth; ++x)
            m_pTrueColor->SetPixelColor(desc.nLeft + x, nBase + y, frame.GetPixelColor(x, y));
    }
    m_rgbLastTrans = frame.GetPaletteColor(m_nControlIndex);
    return true;
}

bool PixImageGIF::KeepFrame(int32_t nIndex)
{
    if (!m_bAllFrames)
        return true;
    // The count of a true-colour animation was cut to what fits already.
    if (m_kept.empty() && !IsRgba()) {
        // Every kept frame is a full canvas; the list as a whole stays under
        // the layer's picture cap.
        const uint64_t nTotal = GetPlaneBytes() * static_cast<uint64_t>(m_nFrameCount) + GetHeldBytes();
        if (nTotal > PIXIMAGE_MAX_MEMORY) {
            SetLastError(kCapExceeded, PixErrorKind::TooLarge);
            return false;
        }
    }
    if (m_kept.empty())
        m_kept.resize(static_cast<size_t>(m_nFrameCount));
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_kept.size())
        return true;
    m_kept[static_cast<size_t>(nIndex)] = std::make_unique<PixImage>(*this);
    m_kept[static_cast<size_t>(nIndex)]->SetRetrieveAllFrames(false);
    return m_kept[static_cast<size_t>(nIndex)]->IsValid();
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
