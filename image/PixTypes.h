#pragma once
// The Windows bitmap layouts the image layer keeps its pictures in, and the
// type ids of its formats.
#include <cstdint>

#pragma pack(push, 1)
struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};

struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};
#pragma pack(pop)

static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is the 40-byte Windows layout");
static_assert(sizeof(RGBQUAD) == 4, "RGBQUAD is blue, green, red, reserved");

inline bool operator==(const RGBQUAD &a, const RGBQUAD &b)
{
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed &&
           a.rgbReserved == b.rgbReserved;
}

// Compression codes of the bitmap information header.
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;

// Type ids of the formats. The engine picks one from a file's extension;
// 0 asks the dispatch to try every decoder in turn.
namespace PixType {
constexpr uint32_t Unknown = 0;
constexpr uint32_t Bmp = 1;
constexpr uint32_t Gif = 2;
constexpr uint32_t Jpeg = 3;
constexpr uint32_t Png = 4;
constexpr uint32_t Ico = 5;
constexpr uint32_t Tiff = 6;
constexpr uint32_t Tga = 7;
constexpr uint32_t Wbmp = 9;
constexpr uint32_t Jp2 = 11;
constexpr uint32_t Jpc = 12;
}  // namespace PixType

// What kind of fault a failed decode met, kept beside the last error text
// so that a caller can tell a cut file from a damaged, an unsupported or an
// oversized one without reading the text.
enum class PixErrorKind : uint8_t {
    None,         // the last decode succeeded, or no decode ran yet
    Truncated,    // the data ends before what it declares
    Corrupt,      // a field or the coded data contradicts the format
    Unsupported,  // not this format, or a variant the decoder does not read
    TooLarge,     // the picture passes the layer's size caps
    OutOfMemory,  // an allocation failed
};

// One codec option word per type index (index 0 stands for unknown ids).
constexpr int kPixTypeIndexCount = 11;

// 256 MB of pixel rows: the largest picture the layer agrees to hold.
constexpr uint64_t PIXIMAGE_MAX_MEMORY = 268435456;

// The most pixels a picture decoded from a file may declare. The largest
// picture the table shows is a backdrop filling its window, and the whole
// of a 1920 x 1080 screen is 2,073,600 pixels; the game's tiles, faces and
// adverts are far smaller. A picture of the budget holds 8 MiB at 24 bits
// with an alpha plane; a colour TIFF page read through libtiff's RGBA
// reader takes a strip buffer (up to 16 bits of four samples) and a 32-bit
// raster besides, which keeps a decode under 64 MB only up to this size.
// A few bytes of header can no longer ask for the 256 MB the layer holds
// at most. Every decoder compares the size its file declares (a GIF's
// screen, a TIFF page, a JPEG before scaling) with it before it makes any
// buffer.
constexpr uint64_t kMaxDecodedPixels = uint64_t{1} << 21;

constexpr bool IsWithinPixelBudget(uint64_t nWidth, uint64_t nHeight)
{
    return nWidth <= kMaxDecodedPixels && nHeight <= kMaxDecodedPixels && nWidth * nHeight <= kMaxDecodedPixels;
}

// The pixels of all the frames one picture keeps, together. A table game's
// animation is a few frames of at most a few hundred pixels a side, a
// screen-sized backdrop one frame: both fit the budget of one picture. The
// engine's animations keep every frame of a picture; a picture of more
// frames than fit keeps its first frames within the budget (at least one)
// and reports the others as dropped, so that a resource of the game shows
// its start instead of ending the program.
constexpr uint64_t kMaxKeptFramePixels = kMaxDecodedPixels;
// Frames one picture keeps, however small: each is an object with its
// header and palette besides its pixels, and every kept frame is decoded,
// copied and converted again. A table's animation has tens of frames; a
// screen of one pixel would otherwise keep two million.
constexpr uint64_t kMaxKeptFrames = 256;

// How many of nFrames frames of nWidth x nHeight fit kMaxKeptFramePixels
// and kMaxKeptFrames.
constexpr uint64_t GetFramesWithinBudget(uint64_t nWidth, uint64_t nHeight, uint64_t nFrames)
{
    const uint64_t nPixels = nWidth * nHeight;
    const uint64_t nByPixels = nPixels == 0 ? nFrames : kMaxKeptFramePixels / nPixels;
    const uint64_t nFit = nByPixels < kMaxKeptFrames ? nByPixels : kMaxKeptFrames;
    return nFrames < nFit ? nFrames : nFit < 1 ? (nFrames < 1 ? nFrames : 1) : nFit;
}

// Pixel data may be cut short: the rows a file holds are kept and the rest
// stay blank, as a download cut off still shows its top. But a header of a
// few bytes may declare hundreds of megabytes of rows, so rows of more than
// kMaxUnbackedPictureBytes are made into a picture only when the file holds
// enough bytes to fill at least one in kMinBackedShare of them (a byte of
// stored rows fills one row byte; of run-length data, as many as its
// longest run per byte). The game's own pictures are far below the size; a
// cut copy of a large one that holds a sixteenth of it is still shown.
constexpr uint64_t kMaxUnbackedPictureBytes = 4u << 20;
constexpr uint64_t kMinBackedShare = 16;

constexpr bool IsPictureBacked(uint64_t nRowBytes, uint64_t nBytesPresent, uint64_t nRowBytesPerByte = 1)
{
    return nRowBytes <= kMaxUnbackedPictureBytes || nBytesPresent >= nRowBytes / kMinBackedShare / nRowBytesPerByte;
}
