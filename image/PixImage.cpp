/*
 * Manages the memory of a picture: it allocates, copies, moves, lends and frees the packed block,
 * the alpha plane and the frame list, and keeps the header and info fields in step with them.
 * Create, and Copy when it cannot reuse its own block, go through Allocate, which fills m_header
 * first because the block size and the row pointer are computed from it. Transfer hands the planes
 * over without copying them, while Ghost only borrows them. m_pGhost is the ownership switch:
 * while it is set, Destroy, DestroyFrames and AppendFrame refuse, and the frame list is read from
 * the source.
 */
#include "image/PixImage.h"
#include "platform/PrefaultPages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kInfoHeaderBytes = sizeof(BITMAPINFOHEADER);
constexpr int32_t kDefaultDpi = 96;
constexpr double kInchesPerMetre = 39.37007874015748;  // 10000 / 254

// Rounds up to the next depth the image stores: 2 becomes 4 and 5 becomes 8. Above 8 the answer is
// 24, so 32 comes down to 24.
uint32_t NormaliseBpp(uint32_t dwBpp)
{
    if (dwBpp <= 1)
        return 1;
    if (dwBpp <= 4)
        return 4;
    if (dwBpp <= 8)
        return 8;
    return 24;
}

// Expects a depth already normalised. 24 bits has no palette, so its rows follow the header
// directly.
uint32_t PaletteEntriesFor(uint32_t dwBpp)
{
    switch (dwBpp) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// Resolutions above about 54 million dots per inch have no int32 count of
// pixels per metre; they keep the largest.
int32_t PelsPerMeter(int32_t nDpi)
{
    // Rounds to the nearest whole number: 96 dpi gives 3779.53, plus 0.5 and floored 3780.
    return PixImage::TruncateToInt32(std::floor(nDpi * kInchesPerMetre + 0.5));
}

}  // namespace

PixImage::PixImage(uint32_t dwType)
{
    InitDefaults(dwType);
}

PixImage::PixImage(uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBpp, uint32_t dwType)
{
    InitDefaults(dwType);
    Create(dwWidth, dwHeight, dwBpp, dwType);
}

PixImage::PixImage(const PixImage &source, bool bCopyPixels, bool bCopyAlpha)
{
    InitDefaults(source.m_info.dwType);
    Copy(&source, bCopyPixels, bCopyAlpha);
}

PixImage::PixImage(const uint8_t *pBuffer, size_t nSize, uint32_t dwType)
{
    InitDefaults(dwType);
    Decode(pBuffer, nSize, dwType);
}

PixImage::~PixImage()
{
    DestroyFrames();
    Destroy();
}

// Meant for an image that owns nothing yet, since the plane pointers are dropped without being
// freed. m_pDib has to be null before the DPI setters run, because they also write into the block
// when there is one.
void PixImage::InitDefaults(uint32_t dwType)
{
    m_pDib = nullptr;
    m_pBits = nullptr;
    m_pAlpha = nullptr;
    m_pGhost = nullptr;
    m_header = BITMAPINFOHEADER{};
    m_info = Info{};
    m_info.dwType = dwType;
    m_info.fQuality = 90.0f;
    m_info.nTransIndex = -1;
    m_info.bLittleEndianHost = true;
    SetXDPI(kDefaultDpi);
    SetYDPI(kDefaultDpi);
}

int32_t PixImage::TruncateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    if (value >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

void PixImage::SetLastError(const char *szText)
{
    // The text is cut to the buffer and always terminated; null becomes an empty text.
    std::snprintf(m_info.szLastError, sizeof(m_info.szLastError), "%s", szText != nullptr ? szText : "");
}

void PixImage::SetLastError(const char *szText, PixErrorKind eKind)
{
    SetLastError(szText);
    m_info.eLastErrorKind = eKind;
}

// The offset depends on biClrUsed, so m_header must be filled in first. At 8 bits the rows start
// at 40 + 256 * 4 = 1064, at 24 bits at 40.
void PixImage::UpdateBitsPointer()
{
    m_pBits = m_pDib == nullptr ? nullptr : m_pDib + kInfoHeaderBytes + GetPaletteSize();
}

uint8_t *PixImage::Create(uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBpp, uint32_t dwType)
{
    return Allocate(dwWidth, dwHeight, dwBpp, dwType, Fill::Zero);
}

uint8_t *PixImage::Allocate(uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBpp, uint32_t dwType, Fill eFill)
{
    // The old picture goes before the size is checked, so a refused size loses it too. A ghost
    // stops here and keeps its borrowed planes.
    if (!Destroy())
        return nullptr;
    if (dwWidth == 0 || dwHeight == 0) {
        SetLastError("PixImage::Create : width and height must be greater than zero", PixErrorKind::Corrupt);
        return nullptr;
    }
    if (!IsCreatable(dwWidth, dwHeight, dwBpp)) {
        SetLastError("PIXIMAGE_MAX_MEMORY exceeded", PixErrorKind::TooLarge);
        return nullptr;
    }
    dwBpp = NormaliseBpp(dwBpp);
    // Rows are padded to whole 32-bit words: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 =
    // 8 words, so 32 bytes.
    const uint64_t nRowBytes = (static_cast<uint64_t>(dwWidth) * dwBpp + 31) / 32 * 4;
    const uint64_t nImageSize = nRowBytes * dwHeight;
    uint32_t nEntries = PaletteEntriesFor(dwBpp);
    m_info.dwRowBytes = static_cast<uint32_t>(nRowBytes);
    m_info.dwType = dwType;
    // GetSize adds up biClrUsed and biSizeImage, so these fields must be set before the block is
    // requested.
    m_header.biSize = kInfoHeaderBytes;
    m_header.biWidth = static_cast<int32_t>(dwWidth);
    m_header.biHeight = static_cast<int32_t>(dwHeight);
    m_header.biPlanes = 1;
    m_header.biBitCount = static_cast<uint16_t>(dwBpp);
    m_header.biCompression = BI_RGB;
    m_header.biSizeImage = static_cast<uint32_t>(nImageSize);
    m_header.biClrUsed = nEntries;
    // Rows start zeroed so that a decoder that stops early leaves black,
    // never whatever the heap held; a copy about to overwrite every byte
    // skips that.
    m_pDib = static_cast<uint8_t *>(eFill == Fill::Zero ? std::calloc(GetSize(), 1) : std::malloc(GetSize()));
    if (m_pDib == nullptr) {
        SetLastError("PixImage::Create can't allocate memory", PixErrorKind::OutOfMemory);
        return nullptr;
    }
    // A block about to be overwritten whole is made present at once; a
    // zeroed one may stay mostly untouched (a canvas a few frames draw on).
    if (eFill == Fill::None)
        platform::PrefaultForWrite(m_pDib, GetSize());
    // The block carries its own copy of the header. Whoever changes a field of m_header later has
    // to update this copy too, as the DPI setters do.
    std::memcpy(m_pDib, &m_header, kInfoHeaderBytes);
    // The remembered nearest colour belongs to the palette that was just replaced.
    m_info.bLastNearestValid = false;
    UpdateBitsPointer();
    return m_pDib;
}

bool PixImage::IsCreatable(uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBpp)
{
    // The header stores both sides as signed 32-bit values, so larger ones cannot be represented.
    if (dwWidth == 0 || dwHeight == 0 || dwWidth > INT32_MAX || dwHeight > INT32_MAX)
        return false;
    // All sizes in 64 bits: a 1-bit 65536 x 1048576 picture must not wrap
    // to a few bytes and then be written row by row.
    const uint64_t nRowBytes = (static_cast<uint64_t>(dwWidth) * NormaliseBpp(dwBpp) + 31) / 32 * 4;
    return nRowBytes * dwHeight <= PIXIMAGE_MAX_MEMORY;
}

bool PixImage::CheckPixelBudget(uint64_t nWidth, uint64_t nHeight)
{
    if (IsWithinPixelBudget(nWidth, nHeight))
        return true;
    SetLastError("picture larger than the pixel budget", PixErrorKind::TooLarge);
    return false;
}

// A ghost counts as 0, so adding up a source and its ghosts counts the shared planes once. The
// header and palette bytes are included.
uint64_t PixImage::GetPlaneBytes() const
{
    if (m_pDib == nullptr || m_pGhost != nullptr)
        return 0;
    const uint64_t nAlpha = m_pAlpha != nullptr ? uint64_t{GetWidth()} * GetHeight() : 0;
    return uint64_t{GetSize()} + nAlpha;
}

// Frees the planes but leaves m_header and m_info alone, so GetWidth still gives the old width
// afterwards; IsValid tells whether there are pixels.
bool PixImage::Destroy()
{
    if (m_pGhost != nullptr)
        return false;
    std::free(m_pAlpha);
    m_pAlpha = nullptr;
    std::free(m_pDib);
    m_pDib = nullptr;
    m_pBits = nullptr;
    return true;
}

bool PixImage::DestroyFrames()
{
    if (m_pGhost != nullptr)
        return false;
    for (PixImage *pFrame : m_frames)
        delete pFrame;
    m_frames.clear();
    m_info.nNumFrames = 0;
    return true;
}

// A ghost has no frames of its own and asks its source, which may be a ghost in turn, until an
// owner is reached.
const std::vector<PixImage *> &PixImage::FrameList() const
{
    return m_pGhost != nullptr ? m_pGhost->FrameList() : m_frames;
}

// A negative index means the last frame. With three frames, -1 gives frame 2 and 3 gives null.
PixImage *PixImage::GetFrame(int32_t nFrame) const
{
    const std::vector<PixImage *> &frames = FrameList();
    if (frames.empty())
        return nullptr;
    if (nFrame < 0)
        return frames.back();
    if (static_cast<size_t>(nFrame) >= frames.size())
        return nullptr;
    return frames[static_cast<size_t>(nFrame)];
}

// After a false answer the frame has already been deleted and the caller must not touch it. The
// frame count in m_info is not changed here.
bool PixImage::AppendFrame(PixImage *pFrame)
{
    if (pFrame == nullptr)
        return false;
    if (m_pGhost != nullptr) {
        delete pFrame;
        return false;
    }
    try {
        m_frames.push_back(pFrame);
    } catch (...) {
        delete pFrame;
        return false;
    }
    return true;
}

// Does nothing once there are pixels: Info contains dwRowBytes, and taking over another picture's
// value would make GetBits address the wrong rows.
void PixImage::CopyInfo(const PixImage &source)
{
    if (m_pDib == nullptr)
        m_info = source.m_info;
}

// Copies the picture, not the frames: the source's frame count arrives with m_info, but m_frames
// stays as it was.
void PixImage::Copy(const PixImage *pSource, bool bCopyPixels, bool bCopyAlpha)
{
    // Null frames occur in lists a decode cut short; copying one is a no-op.
    if (pSource == nullptr || pSource == this)
        return;
    if (pSource->m_pGhost != nullptr) {
        // The copy of a ghost is another ghost, whatever the two flags say. It refers to pSource
        // itself, which therefore has to outlive this image.
        Ghost(pSource);
        return;
    }
    // A picture of the same shape takes the copy in its own blocks: an
    // animation copied frame after frame allocates nothing after the first.
    if (bCopyPixels && IsSameShape(*pSource)) {
        CopyInPlace(*pSource, bCopyAlpha);
        return;
    }
    // Allocate sets only the size, type and palette fields, so resolution, transparency and the
    // other settings have to come across here.
    m_info = pSource->m_info;
    m_header = pSource->m_header;
    if (pSource->m_pDib == nullptr) {
        Destroy();
        return;
    }
    if (Allocate(pSource->GetWidth(), pSource->GetHeight(), pSource->GetBpp(), pSource->GetType(),
                 bCopyPixels ? Fill::None : Fill::Zero) == nullptr)
        return;
    if (bCopyPixels)
        std::memcpy(m_pDib, pSource->m_pDib, GetSize());
    else
        SetPalette(pSource->GetPalette(), 256);
    if (bCopyAlpha && pSource->m_pAlpha != nullptr) {
        size_t nPlane = static_cast<size_t>(GetWidth()) * GetHeight();
        uint8_t *pAlpha = static_cast<uint8_t *>(std::malloc(nPlane));
        // When memory for the plane runs out, the copy keeps its pixels and has no alpha plane.
        if (pAlpha != nullptr) {
            platform::PrefaultForWrite(pAlpha, nPlane);
            std::memcpy(pAlpha, pSource->m_pAlpha, nPlane);
            std::free(m_pAlpha);
            m_pAlpha = pAlpha;
        }
    }
}

// Equal sizes alone are not enough: at 8 bits, widths 9 and 10 both take 12-byte rows, yet their
// alpha planes differ in length. A ghost never matches, because copying in place would write into
// its source's rows.
bool PixImage::IsSameShape(const PixImage &source) const
{
    return m_pDib != nullptr && m_pGhost == nullptr && source.m_pDib != nullptr && GetSize() == source.GetSize() &&
           m_header.biWidth == source.m_header.biWidth && m_header.biHeight == source.m_header.biHeight &&
           m_header.biBitCount == source.m_header.biBitCount;
}

// Leaves the image as Copy would, without giving its blocks back: the same
// fields, rows, palette and alpha plane (or none).
void PixImage::CopyInPlace(const PixImage &source, bool bCopyAlpha)
{
    m_info = source.m_info;
    m_header = source.m_header;
    m_info.bLastNearestValid = false;
    std::memcpy(m_pDib, source.m_pDib, GetSize());
    UpdateBitsPointer();
    const size_t nPlane = static_cast<size_t>(GetWidth()) * GetHeight();
    if (!bCopyAlpha || source.m_pAlpha == nullptr) {
        std::free(m_pAlpha);
        m_pAlpha = nullptr;
        return;
    }
    // An existing plane can be reused as it is, since IsSameShape has matched width and height and
    // it therefore holds nPlane bytes.
    if (m_pAlpha == nullptr) {
        m_pAlpha = static_cast<uint8_t *>(std::malloc(nPlane));
        platform::PrefaultForWrite(m_pAlpha, nPlane);
    }
    if (m_pAlpha != nullptr)
        std::memcpy(m_pAlpha, source.m_pAlpha, nPlane);
}

// Moves the planes by pointer and empties the source, so that its destructor frees none of them.
// Fails without touching the source when this image is a ghost. If bTransferFrames is false, the
// source keeps its frame list although its count is reset.
bool PixImage::Transfer(PixImage &source, bool bTransferFrames)
{
    if (&source == this || !Destroy())
        return false;
    m_header = source.m_header;
    m_info = source.m_info;
    m_pDib = source.m_pDib;
    m_pBits = source.m_pBits;
    m_pAlpha = source.m_pAlpha;
    // Borrowed planes stay borrowed in their new home.
    m_pGhost = source.m_pGhost;
    source.m_header = BITMAPINFOHEADER{};
    source.m_info = Info{};
    source.m_pDib = nullptr;
    source.m_pBits = nullptr;
    source.m_pAlpha = nullptr;
    source.m_pGhost = nullptr;
    if (bTransferFrames) {
        std::vector<PixImage *> frames;
        // The list is taken out of the source before this image's own frames are destroyed. The
        // source may itself be one of those frames, and must not be read after that.
        frames.swap(source.m_frames);
        int32_t nNumFrames = m_info.nNumFrames;
        const PixImage *pGhost = m_pGhost;
        // DestroyFrames refuses on a ghost and zeroes the frame count, so the ghost pointer is
        // lifted for the call and both values are put back afterwards.
        m_pGhost = nullptr;
        DestroyFrames();
        m_pGhost = pGhost;
        m_info.nNumFrames = nNumFrames;
        m_frames.swap(frames);
    }
    return true;
}

void PixImage::Ghost(const PixImage *pSource)
{
    if (pSource == nullptr || pSource == this)
        return;
    // An image that is already a ghost owns no planes, so its pointers can simply be overwritten.
    if (m_pGhost == nullptr) {
        DestroyFrames();
        Destroy();
    }
    m_header = pSource->m_header;
    m_info = pSource->m_info;
    // These pointers are a snapshot. If the source later replaces or frees its block, the ghost
    // does not follow and has to be set up again.
    m_pDib = pSource->m_pDib;
    m_pBits = pSource->m_pBits;
    m_pAlpha = pSource->m_pAlpha;
    m_pGhost = pSource;
}

// Row 0 is the bottom row. With 32-byte rows, row 2 starts 64 bytes into the pixels; a row past
// the top gives null.
uint8_t *PixImage::GetBits(uint32_t dwRow) const
{
    if (m_pDib == nullptr || dwRow >= GetHeight())
        return nullptr;
    return m_pBits + static_cast<size_t>(dwRow) * m_info.dwRowBytes;
}

uint32_t PixImage::GetSize() const
{
    return kInfoHeaderBytes + GetPaletteSize() + m_header.biSizeImage;
}

bool PixImage::IsInside(int32_t x, int32_t y) const
{
    return x >= 0 && y >= 0 && x < m_header.biWidth && y < m_header.biHeight;
}

// The value is a pixel value, spread so that each pixel in a byte gets it: at 4 bits, 3 becomes 3
// * 17 = 0x33, and at 1 bit anything but 0 becomes 255. At 24 bits all three channels get the same
// value. On a ghost this changes the source's rows.
void PixImage::Clear(uint8_t value)
{
    if (m_pDib == nullptr)
        return;
    if (m_header.biBitCount == 1 && value != 0)
        value = 255;
    else if (m_header.biBitCount == 4)
        value = static_cast<uint8_t>((value & 15) * 17);
    std::memset(m_pBits, value, m_header.biSizeImage);
}

// An unknown type does not leave the old one in place: the type is reset to 0.
bool PixImage::SetType(uint32_t dwType)
{
    if (GetTypeIndex(dwType) == 0) {
        m_info.dwType = 0;
        return false;
    }
    m_info.dwType = dwType;
    return true;
}

void PixImage::SetXDPI(int32_t nDpi)
{
    if (nDpi < 1)
        nDpi = kDefaultDpi;
    m_info.nXDpi = nDpi;
    m_header.biXPelsPerMeter = PelsPerMeter(nDpi);
    if (m_pDib != nullptr)
        reinterpret_cast<BITMAPINFOHEADER *>(m_pDib)->biXPelsPerMeter = m_header.biXPelsPerMeter;
}

void PixImage::SetYDPI(int32_t nDpi)
{
    if (nDpi < 1)
        nDpi = kDefaultDpi;
    m_info.nYDpi = nDpi;
    m_header.biYPelsPerMeter = PelsPerMeter(nDpi);
    if (m_pDib != nullptr)
        reinterpret_cast<BITMAPINFOHEADER *>(m_pDib)->biYPelsPerMeter = m_header.biYPelsPerMeter;
}

// A type without an index of its own, such as the default 0, selects the option of the image's
// current type.
uint32_t PixImage::GetCodecOption(uint32_t dwType) const
{
    int nIndex = GetTypeIndex(dwType);
    if (nIndex == 0)
        nIndex = GetTypeIndex(m_info.dwType);
    return m_info.dwCodecOptions[nIndex];
}

bool PixImage::SetCodecOption(uint32_t dwOption, uint32_t dwType)
{
    int nIndex = GetTypeIndex(dwType);
    if (nIndex == 0)
        nIndex = GetTypeIndex(m_info.dwType);
    m_info.dwCodecOptions[nIndex] = dwOption;
    return true;
}

// A negative index passes through and turns transparency off. Before Create, and at 24 bits, there
// are no palette entries, so every index from 0 up is stored as 0; a palette index has to be set
// after the picture exists.
void PixImage::SetTransIndex(int32_t nIndex)
{
    if (nIndex >= static_cast<int32_t>(GetPaletteEntries()))
        nIndex = 0;
    m_info.nTransIndex = nIndex;
}

// Indexed pictures take the colour from the palette, so it follows palette changes; otherwise the
// separately stored colour counts.
RGBQUAD PixImage::GetTransColor() const
{
    if (m_header.biBitCount < 24 && m_info.nTransIndex >= 0)
        return GetPaletteColor(static_cast<uint8_t>(m_info.nTransIndex));
    return m_info.rgbTransColor;
}

void PixImage::SetTransColor(RGBQUAD color)
{
    color.rgbReserved = 0;
    m_info.rgbTransColor = color;
}

uint16_t PixImage::FromLittleEndian16(uint16_t value) const
{
    if (m_info.bLittleEndianHost)
        return value;
    return static_cast<uint16_t>((value >> 8) | (value << 8));
}

uint32_t PixImage::FromLittleEndian32(uint32_t value) const
{
    if (m_info.bLittleEndianHost)
        return value;
    return __builtin_bswap32(value);
}

// Converts in place, so it must run exactly once on a header read from a file: on a big-endian
// host a second call would swap the bytes back. Signed fields pass through uint32_t so that a
// negative height keeps its bits.
void PixImage::HeaderFromLittleEndian(BITMAPINFOHEADER &header) const
{
    header.biSize = FromLittleEndian32(header.biSize);
    header.biWidth = static_cast<int32_t>(FromLittleEndian32(static_cast<uint32_t>(header.biWidth)));
    header.biHeight = static_cast<int32_t>(FromLittleEndian32(static_cast<uint32_t>(header.biHeight)));
    header.biPlanes = FromLittleEndian16(header.biPlanes);
    header.biBitCount = FromLittleEndian16(header.biBitCount);
    header.biCompression = FromLittleEndian32(header.biCompression);
    header.biSizeImage = FromLittleEndian32(header.biSizeImage);
    header.biXPelsPerMeter =
        static_cast<int32_t>(FromLittleEndian32(static_cast<uint32_t>(header.biXPelsPerMeter)));
    header.biYPelsPerMeter =
        static_cast<int32_t>(FromLittleEndian32(static_cast<uint32_t>(header.biYPelsPerMeter)));
    header.biClrUsed = FromLittleEndian32(header.biClrUsed);
    header.biClrImportant = FromLittleEndian32(header.biClrImportant);
}
