#include "image/PixImageTIF.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>

#include "image/TiffCxFile.h"
#include "image/TiffDirectoryWalk.h"
#include "image/TiffLibrary.h"

namespace {

constexpr const char *kOpenFailed = "Error encountered while opening TIFF file";
constexpr const char *kNoPage = "Error: page not present in TIFF file";
constexpr const char *kCreateFailed = "PixImageTIF can't create image";
constexpr const char *kNoRaster = "No space for raster buffer";
constexpr const char *kCorrupted = "Corrupted TIFF file!";
constexpr const char *kPaletteTooBig = "Too big palette to handle";
constexpr const char *kNoPalette = "Unable to allocate TIFF palette";
constexpr const char *kNoMemory = "PixImageTIF can't allocate memory";
constexpr const char *kCorruptedTile = "Corrupted tiled TIFF file!";
constexpr const char *kDataMissing = "TIFF pixel data missing";
constexpr const char *kTileTooLarge = "TIFF tile larger than its page";
constexpr const char *kPixelTooWide = "Too many bits per TIFF pixel";
constexpr const char *kTooManyTags = "TIFF directory of too many tags";

// Every buffer a page is read through (a strip, a tile, the raster of a
// colour page) holds no more than the layer accepts as a whole picture;
// a page whose strips claim more is refused before anything is allocated.
constexpr uint64_t kMaxBufferBytes = PIXIMAGE_MAX_MEMORY;
// Strips larger than this are read a row at a time.
constexpr uint64_t kMaxStripBufferBytes = 16u << 20;
// Colour pages pass through an RGBA raster of at most this many bytes, half
// of a page of the pixel budget.
constexpr uint64_t kMaxRasterBandBytes = 4u << 20;
// Writers pad a page's last tiles to the tile size and tile a small page
// with their usual 256 or 512 pixel tiles; a tile larger than both would
// have libtiff's reader fill a buffer the page never needs (a 1 x 1 page
// declared 16384 x 16384 tiles of 256 MB).
constexpr uint32_t kMostSmallPageTileSide = 512;
constexpr uint32_t kTileSideStep = 16;
// The widest pixel the decoder converts: four samples of 32 bits, and at
// most eight samples (colour, alpha and a few extra channels). The pixel
// budget counts pixels, so a page of thousands of samples a pixel (found by
// fuzzing: 23297 one-bit samples, 6 MB a row of 2048 pixels; 64 of them,
// each cut to a byte on its own) would have its rows read at hundreds of
// times the budget's bytes.
constexpr uint32_t kMostBitsPerPixel = 4 * 32;
constexpr uint16_t kMostSamplesPerPixel = 8;
// A palette page of more bits per sample would need more than 2^24 entries.
constexpr uint16_t kMaxLargePaletteBits = 24;

// LZMA restores some 45 MB of samples a second: an 8-bit colour page of the
// pixel budget (6 MiB) took 136 ms, at 16 bits 750 ms. A page it codes is
// held to the samples that decode within 100 ms; other codings restore the
// budget's pages in time.
constexpr uint64_t kMaxLzmaPageBytes = 4u << 20;
constexpr const char *kLzmaPageTooLarge = "LZMA page too large to decode in time";
constexpr uint16_t kResolutionCentimetre = 3;

struct TiffCloser {
    void operator()(TIFF *pTiff) const { GetTiffLibrary().TIFFClose(pTiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

bool IsRgbaPhotometric(uint16_t nPhotometric)
{
    switch (nPhotometric) {
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_SEPARATED:
    case PHOTOMETRIC_YCBCR:
    case PHOTOMETRIC_LOGL:
    case PHOTOMETRIC_LOGLUV:
        return true;
    default:
        return false;
    }
}

uint32_t BitsPerPixelFor(uint16_t nPhotometric, uint16_t nBits)
{
    if (IsRgbaPhotometric(nPhotometric))
        return 24;
    const bool bIndexed = nPhotometric == PHOTOMETRIC_MINISWHITE || nPhotometric == PHOTOMETRIC_MINISBLACK ||
                          nPhotometric == PHOTOMETRIC_PALETTE;
    if (bIndexed && nBits == 1)
        return 1;
    if (nBits == 4)
        return 4;
    if (nPhotometric == PHOTOMETRIC_PALETTE && nBits > 8)
        return 24;
    return 8;
}

// How much a strip's or a tile's bytes can decode to, by compression: the
// most row bytes one data byte can give, or, for codes that can cover a
// blank row in a bit, the most rows. Stored bytes give one; a PackBits run
// of two bytes 128; an LZW code of at most 12 bits a string of at most
// 4096; Deflate some 1032; a Zstandard block of at least four bytes
// 128 KiB; LZMA's longest match of 273 bytes costs at least some 0.3 bits.
// A JPEG scan codes each 8 x 8 block of its full-size component in at least
// one bit. The fax codes cover a row in at least one bit. Codes without
// such a bound (WebP, LERC, JBIG, old-style JPEG, which may read its data
// outside its strips) are held to the pixel budget alone, and libtiff says
// whether their strips can be read.
struct CodecExpansion {
    uint64_t nRowBytesPerByte = 0;
    uint64_t nRowsPerByte = 0;
    bool IsBounded() const { return nRowBytesPerByte != 0 || nRowsPerByte != 0; }
};

constexpr uint64_t kJpegPixelsPerByte = 64 * 8;
constexpr uint64_t kFaxRowsPerByte = 8;

CodecExpansion ExpansionOf(uint16_t nCompression, uint64_t nPixelBits)
{
    switch (nCompression) {
    case COMPRESSION_NONE: return {1, 0};
    case COMPRESSION_PACKBITS: return {64, 0};
    case COMPRESSION_LZW: return {4096 * 8 / 12, 0};
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return {1032, 0};
    case COMPRESSION_ZSTD: return {128 * 1024 / 4, 0};
    case COMPRESSION_LZMA: return {16384, 0};
    case COMPRESSION_JPEG: return {kJpegPixelsPerByte * std::max<uint64_t>(1, (nPixelBits + 7) / 8), 0};
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4: return {0, kFaxRowsPerByte};
    default: return {};
    }
}

// The rows of nRowBytes that nBytes of data can give at most.
uint64_t MostRowsFrom(uint64_t nBytes, const CodecExpansion &expansion, uint64_t nRowBytes)
{
    if (!expansion.IsBounded())
        return UINT64_MAX;
    if (expansion.nRowsPerByte != 0)
        return nBytes * expansion.nRowsPerByte;
    return (nBytes * expansion.nRowBytesPerByte + nRowBytes - 1) / std::max<uint64_t>(nRowBytes, 1);
}

bool IsTileSideFitting(uint32_t dwTile, uint32_t dwPage)
{
    const uint64_t nPadded = (uint64_t{dwPage} + kTileSideStep - 1) / kTileSideStep * kTileSideStep;
    return dwTile <= std::max<uint64_t>(nPadded, kMostSmallPageTileSide);
}

// nBits (at most 32) bits starting at bit nBit, most significant bit first.
uint32_t ReadBitField(const uint8_t *pSource, uint64_t nBit, uint32_t nBits)
{
    const uint32_t nSkip = static_cast<uint32_t>(nBit % 8);
    const uint32_t nNeeded = nSkip + nBits;
    const uint32_t nBytes = (nNeeded + 7) / 8;
    const uint8_t *pByte = pSource + nBit / 8;
    uint64_t value = 0;
    for (uint32_t i = 0; i < nBytes; ++i)
        value = (value << 8) | pByte[i];
    value >>= nBytes * 8 - nNeeded;
    return static_cast<uint32_t>(value & ((uint64_t{1} << nBits) - 1));
}

// libtiff's reader delivers a band bottom row first when asked for a
// bottom-left origin, so it turns a page stored top row first upside down
// within each band.
bool IsStoredTopRowFirst(uint16_t nOrientation)
{
    return nOrientation == ORIENTATION_TOPLEFT || nOrientation == ORIENTATION_TOPRIGHT ||
           nOrientation == ORIENTATION_LEFTTOP || nOrientation == ORIENTATION_RIGHTTOP;
}

uint16_t ReadHostU16(const uint8_t *pSource)
{
    uint16_t value = 0;
    std::memcpy(&value, pSource, sizeof(value));
    return value;
}

uint8_t ScaleColorMapValue(uint16_t value)
{
    return static_cast<uint8_t>(static_cast<uint32_t>(value) * 255 / 65535);
}

// A buffer refused by the cap is a picture too large, not a lack of memory.
PixErrorKind KindOfAllocation(uint64_t nBytes)
{
    return nBytes > kMaxBufferBytes ? PixErrorKind::TooLarge : PixErrorKind::OutOfMemory;
}

// The file's first two bytes in host order, the position kept; 0 when it
// holds fewer than the four bytes of a byte-order mark and version.
uint16_t ReadByteOrderMark(PixFile *pFile)
{
    const int32_t nStart = pFile->Tell();
    uint8_t signature[4] = {};
    const size_t nRead = pFile->Read(signature, 1, sizeof(signature));
    pFile->Seek(nStart, PixFile::SeekSet);
    uint16_t nMark = 0;
    if (nRead == sizeof(signature))
        std::memcpy(&nMark, signature, sizeof(nMark));
    return nMark;
}

bool HasTiffSignature(uint16_t nMark)
{
    return nMark == TIFF_LITTLEENDIAN || nMark == TIFF_BIGENDIAN;
}

// libtiff opens nothing else: "II", "MM", or the MDI mark its build also
// takes. Other data is refused here without loading the library, as the
// dispatch offers every picture of another format to this decoder too.
bool MayBeTiff(uint16_t nMark)
{
    return HasTiffSignature(nMark) || nMark == MDI_LITTLEENDIAN;
}

bool AllocateBuffer(std::vector<uint8_t> &buffer, uint64_t nBytes)
{
    if (nBytes > kMaxBufferBytes)
        return false;
    try {
        buffer.assign(static_cast<size_t>(nBytes), 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// sRGB of one CIELab pixel, in floating point throughout; L = 255 with a
// and b 0 gives 255, 254, 254 and L = 0 gives 8, 8, 8.
RGBQUAD LabToRgb(uint8_t nL, int8_t nA, int8_t nB)
{
    const double fy = (nL * 100.0 / 255.0 + 16.0) / 116.0;
    const double fx = fy + nA * 0.002;
    const double fz = fy - nB * 0.005;
    const double X = 0.95047 * fx * fx * fx;
    const double Y = fy * fy * fy;
    const double Z = 1.0883 * fz * fz * fz;
    const double linear[3] = {
        3.240479 * X - 1.53715 * Y - 0.498535 * Z,
        -0.969256 * X + 1.875992 * Y + 0.041556 * Z,
        0.055648 * X - 0.204043 * Y + 1.057311 * Z,
    };
    uint8_t out[3] = {};
    for (int i = 0; i < 3; ++i) {
        double c = linear[i];
        c = c > 0.00304 ? 1.055 * std::pow(c, 0.41667) - 0.055 : 12.92 * c;
        const double scaled = c * 255.0;
        out[i] = static_cast<uint8_t>(std::clamp(PixImage::TruncateToInt32(scaled), 0, 255));
    }
    return RGBQUAD{out[2], out[1], out[0], 0};
}

}  // namespace

// The buffers one page is read through.
struct PixImageTIF::Rows {
    uint64_t nRawLineBytes = 0;   // one image row as libtiff delivers it
    uint32_t dwRowsPerStrip = 0;  // rows read at a time (the tile length on tiled pages)
    std::vector<uint8_t> strip;   // dwRowsPerStrip raw rows
    std::vector<uint8_t> tile;
    uint64_t nTileRowBytes = 0;
    std::vector<uint8_t> samples;  // one row cut to a byte per sample
    std::vector<uint8_t> shifts;   // per image row, 16-bit stripped pages
    const std::vector<RGBQUAD> *pLargePalette = nullptr;
    bool bReduce16 = false;
    bool bScanlines = false;  // one row at a time instead of whole strips
};

bool PixImageTIF::Decode(PixFile *pFile, uint32_t dwType)
{
    m_nFileBytes = pFile->GetBytesLeft();
    const TiffMessages eMessages = dwType == PixType::Unknown ? TiffMessages::Silent : TiffMessages::Default;
    const uint16_t nMark = ReadByteOrderMark(pFile);
    // A machine without libtiff cannot read the format: the file is not
    // to blame, so the failure is an unsupported one.
    if (!MayBeTiff(nMark) || TiffLibrary::Load() == nullptr) {
        SetLastError(kOpenFailed, PixErrorKind::Unsupported);
        return false;
    }
    // libtiff reads the first directory as it opens the file and the
    // page's when asked for it (those between it steps over): the walk
    // reads the counts of all of them.
    const uint32_t nLastDirectory = static_cast<uint32_t>(std::max(GetFrameIndex(), 0));
    if (TiffDirectoryWalk::CountMostTags(pFile, nLastDirectory) > kMaxDirectoryTags) {
        SetLastError(kTooManyTags, PixErrorKind::TooLarge);
        return false;
    }
    const TiffLibrary &libtiff = GetTiffLibrary();
    TiffCxSource source(pFile);
    TiffHandle tiff(TIFFOpenCxFileNamed(&source, "rb", eMessages));
    if (!tiff) {
        SetLastError(kOpenFailed, HasTiffSignature(nMark) ? PixErrorKind::Corrupt : PixErrorKind::Unsupported);
        return false;
    }
    SetNumFrames(static_cast<uint16_t>(libtiff.TIFFNumberOfDirectories(tiff.get())));
    const int32_t nFrame = GetFrameIndex();
    if (nFrame < 0 || !libtiff.TIFFSetDirectory(tiff.get(), static_cast<tdir_t>(nFrame))) {
        SetLastError(kNoPage, PixErrorKind::Unsupported);
        return false;
    }
    return DecodePage(tiff.get());
}

bool PixImageTIF::DecodePage(TIFF *pTiff)
{
    Page page;
    ReadPageTags(pTiff, page);
    ReadResolution(pTiff);
    if (!CreatePicture(page))
        return false;
    page.dwHeldRows = CountHeldRows(pTiff, page);
    if (page.dwHeldRows == 0) {
        SetLastError(kDataMissing, PixErrorKind::Truncated);
        return false;
    }
    if (IsRgbaPhotometric(page.nPhotometric))
        return DecodeRgba(pTiff, page) && HasDecodedRows();
    std::vector<RGBQUAD> largePalette;
    uint32_t dwRowsReached = 0;
    if (!BuildPalette(pTiff, page, largePalette) || !DecodeRows(pTiff, page, largePalette, dwRowsReached) ||
        !HasDecodedRows())
        return false;
    if (!ApplyOrientation(page.nOrientation, dwRowsReached)) {
        SetLastError(kNoMemory, PixErrorKind::OutOfMemory);
        return false;
    }
    return true;
}

void PixImageTIF::ReadPageTags(TIFF *pTiff, Page &page)
{
    const TiffLibrary &libtiff = GetTiffLibrary();
    libtiff.TIFFGetField(pTiff, TIFFTAG_IMAGEWIDTH, &page.dwWidth);
    libtiff.TIFFGetField(pTiff, TIFFTAG_IMAGELENGTH, &page.dwHeight);
    libtiff.TIFFGetFieldDefaulted(pTiff, TIFFTAG_SAMPLESPERPIXEL, &page.nSamples);
    libtiff.TIFFGetFieldDefaulted(pTiff, TIFFTAG_BITSPERSAMPLE, &page.nBits);
    libtiff.TIFFGetFieldDefaulted(pTiff, TIFFTAG_ROWSPERSTRIP, &page.dwRowsPerStrip);
    libtiff.TIFFGetField(pTiff, TIFFTAG_PHOTOMETRIC, &page.nPhotometric);
    libtiff.TIFFGetFieldDefaulted(pTiff, TIFFTAG_ORIENTATION, &page.nOrientation);
    page.bTiled = libtiff.TIFFIsTiled(pTiff) != 0;
    uint16_t nPlanar = PLANARCONFIG_CONTIG;
    libtiff.TIFFGetFieldDefaulted(pTiff, TIFFTAG_PLANARCONFIG, &nPlanar);
    page.bSeparate = nPlanar == PLANARCONFIG_SEPARATE && page.nSamples > 1;
    libtiff.TIFFGetFieldDefaulted(pTiff, TIFFTAG_COMPRESSION, &page.nCompression);
    if (page.bTiled) {
        libtiff.TIFFGetField(pTiff, TIFFTAG_TILEWIDTH, &page.dwTileWidth);
        libtiff.TIFFGetField(pTiff, TIFFTAG_TILELENGTH, &page.dwTileLength);
    }
    if (page.dwRowsPerStrip > page.dwHeight && page.dwHeight > 0) {
        page.dwRowsPerStrip = page.dwHeight;
        libtiff.TIFFSetField(pTiff, TIFFTAG_ROWSPERSTRIP, page.dwRowsPerStrip);
    }
}

void PixImageTIF::ReadResolution(TIFF *pTiff)
{
    const TiffLibrary &libtiff = GetTiffLibrary();
    uint16_t nUnit = RESUNIT_INCH;
    libtiff.TIFFGetFieldDefaulted(pTiff, TIFFTAG_RESOLUTIONUNIT, &nUnit);
    float fResolution = 0;
    if (libtiff.TIFFGetField(pTiff, TIFFTAG_XRESOLUTION, &fResolution))
        SetXDPI(TruncateToInt32(nUnit == kResolutionCentimetre ? fResolution * 2.54 + 0.5 : fResolution));
    if (libtiff.TIFFGetField(pTiff, TIFFTAG_YRESOLUTION, &fResolution))
        SetYDPI(TruncateToInt32(nUnit == kResolutionCentimetre ? fResolution * 2.54 + 0.5 : fResolution));
    float fPosition = 0;
    if (libtiff.TIFFGetField(pTiff, TIFFTAG_XPOSITION, &fPosition))
        m_info.nXOffset = TruncateToInt32(fPosition);
    if (libtiff.TIFFGetField(pTiff, TIFFTAG_YPOSITION, &fPosition))
        m_info.nYOffset = TruncateToInt32(fPosition);
}

bool PixImageTIF::CreatePicture(const Page &page)
{
    m_info.nTransIndex = -1;
    if (page.nSamples == 0 || page.nBits == 0) {
        SetLastError(kCreateFailed, PixErrorKind::Corrupt);
        return false;
    }
    if (page.nSamples > kMostSamplesPerPixel || uint32_t{page.nSamples} * page.nBits > kMostBitsPerPixel) {
        SetLastError(kPixelTooWide, PixErrorKind::Unsupported);
        return false;
    }
    // Three or more samples that are not a colour page for the RGBA reader
    // (CIELab above all) are converted to 24-bit pixels.
    const bool bLab = !IsRgbaPhotometric(page.nPhotometric) && page.nSamples >= 3;
    const uint32_t dwBpp = bLab ? 24 : BitsPerPixelFor(page.nPhotometric, page.nBits);
    if (!CheckPixelBudget(page.dwWidth, page.dwHeight))
        return false;
    if (page.nCompression == COMPRESSION_LZMA &&
        (uint64_t{page.dwWidth} * page.nSamples * page.nBits + 7) / 8 * page.dwHeight > kMaxLzmaPageBytes) {
        SetLastError(kLzmaPageTooLarge, PixErrorKind::TooLarge);
        return false;
    }
    if (page.bTiled && (!IsTileSideFitting(page.dwTileWidth, page.dwWidth) ||
                        !IsTileSideFitting(page.dwTileLength, page.dwHeight))) {
        SetLastError(kTileTooLarge, PixErrorKind::Unsupported);
        return false;
    }
    // A header of a few bytes may declare megabytes of rows; a picture too
    // large to make keeps its own failure.
    if (IsCreatable(page.dwWidth, page.dwHeight, dwBpp) && !IsPageBacked(page)) {
        SetLastError(kDataMissing, PixErrorKind::Truncated);
        return false;
    }
    if (Create(page.dwWidth, page.dwHeight, dwBpp, PixType::Tiff) == nullptr) {
        SetLastError(kCreateFailed);  // the kind Create gave stays
        return false;
    }
    if ((page.nSamples == 4 || page.nSamples == 2) && !AlphaCreate()) {
        SetLastError(kNoMemory, PixErrorKind::OutOfMemory);
        return false;
    }
    SetCodecOption(page.nCompression, 0);
    return true;
}

bool PixImageTIF::IsPageBacked(const Page &page) const
{
    const uint64_t nPixelBits = uint64_t{page.nSamples} * page.nBits;
    const CodecExpansion expansion = ExpansionOf(page.nCompression, nPixelBits);
    uint64_t nBits = 0, nRowsBytes = 0;
    if (__builtin_mul_overflow(nPixelBits, page.dwWidth, &nBits) ||
        __builtin_mul_overflow((nBits + 7) / 8, page.dwHeight, &nRowsBytes))
        return false;
    if (!expansion.IsBounded())
        return true;
    const uint64_t nPerDataByte = expansion.nRowBytesPerByte != 0 ? expansion.nRowBytesPerByte
                                                                  : expansion.nRowsPerByte * ((nBits + 7) / 8);
    return IsPictureBacked(nRowsBytes, m_nFileBytes, std::max<uint64_t>(nPerDataByte, 1));
}

// The coded bytes of one strip or tile that lie within the file (its byte
// count cut at the end of the file), not what it decodes to.
uint64_t PixImageTIF::GetStripBytesInFile(TIFF *pTiff, uint32_t nStrile) const
{
    const TiffLibrary &libtiff = GetTiffLibrary();
    const uint64_t nOffset = libtiff.TIFFGetStrileOffset(pTiff, nStrile);
    const uint64_t nBytes = libtiff.TIFFGetStrileByteCount(pTiff, nStrile);
    if (nOffset >= m_nFileBytes)
        return 0;
    return std::min(nBytes, m_nFileBytes - nOffset);
}

// libtiff decodes a strip or tile as far as asked, filling what its data
// does not reach (a fax strip of one byte became a blank page of 256 MB):
// the page is read only down to the first strip or tile whose bytes cannot
// give all its rows, and that one only for the rows they can give.
uint32_t PixImageTIF::CountHeldRows(TIFF *pTiff, const Page &page) const
{
    const TiffLibrary &libtiff = GetTiffLibrary();
    const uint16_t nPlanes = page.bSeparate ? page.nSamples : 1;
    const uint64_t nPixelBits = uint64_t{page.bSeparate ? uint16_t{1} : page.nSamples} * page.nBits;
    const CodecExpansion expansion = ExpansionOf(page.nCompression, nPixelBits);
    uint32_t dwUnitRows = page.bTiled ? page.dwTileLength : page.dwRowsPerStrip;
    if (dwUnitRows == 0 || dwUnitRows > page.dwHeight)
        dwUnitRows = page.dwHeight;
    const uint32_t dwUnitWidth = page.bTiled ? page.dwTileWidth : page.dwWidth;
    const uint64_t nUnitRowBytes = (nPixelBits * dwUnitWidth + 7) / 8;
    const uint32_t dwStep = page.bTiled ? std::max<uint32_t>(page.dwTileWidth, 1) : UINT32_MAX;
    for (uint64_t nRow = 0; nRow < page.dwHeight; nRow += dwUnitRows) {
        const uint32_t dwRow = static_cast<uint32_t>(nRow);
        const uint32_t nRows = static_cast<uint32_t>(std::min<uint64_t>(dwUnitRows, page.dwHeight - nRow));
        for (uint16_t nPlane = 0; nPlane < nPlanes; ++nPlane) {
            for (uint64_t x = 0; x < page.dwWidth; x += dwStep) {
                const uint32_t nStrile = page.bTiled
                                             ? libtiff.TIFFComputeTile(pTiff, static_cast<uint32_t>(x), dwRow, 0, nPlane)
                                             : libtiff.TIFFComputeStrip(pTiff, dwRow, nPlane);
                const uint64_t nGiven = MostRowsFrom(GetStripBytesInFile(pTiff, nStrile), expansion, nUnitRowBytes);
                if (nGiven < nRows)
                    return dwRow + static_cast<uint32_t>(nGiven);
            }
        }
    }
    return page.dwHeight;
}

bool PixImageTIF::HasDecodedRows()
{
    if (m_info.dwDecodedRows > 0)
        return true;
    SetLastError(kDataMissing, PixErrorKind::Truncated);
    return false;
}

bool PixImageTIF::DecodeRgba(TIFF *pTiff, const Page &page)
{
    const TiffLibrary &libtiff = GetTiffLibrary();
    char szMessage[1024] = {};
    TIFFRGBAImage reader{};
    if (!libtiff.TIFFRGBAImageOK(pTiff, szMessage) || !libtiff.TIFFRGBAImageBegin(&reader, pTiff, 1, szMessage)) {
        SetLastError(kCorrupted, PixErrorKind::Corrupt);
        return false;
    }
    reader.req_orientation = ORIENTATION_BOTLEFT;
    const bool bOk = ReadRgbaBands(pTiff, page, reader);
    libtiff.TIFFRGBAImageEnd(&reader);
    return bOk;
}

// A picture-sized raster beside the picture would double what a page costs:
// the page is read in bands of at most kMaxRasterBandBytes.
bool PixImageTIF::ReadRgbaBands(TIFF *pTiff, const Page &page, TIFFRGBAImage &reader)
{
    const uint32_t dwBand = RgbaBandRows(pTiff, page);
    std::vector<uint32_t> raster;
    try {
        raster.resize(static_cast<size_t>(dwBand) * page.dwWidth);
    } catch (const std::bad_alloc &) {
        SetLastError(kNoRaster, PixErrorKind::OutOfMemory);
        return false;
    }
    const bool bTurned = IsStoredTopRowFirst(reader.orientation);
    for (uint32_t dwRow = 0; dwRow < page.dwHeldRows; dwRow += dwBand) {
        const uint32_t nRows = std::min(dwBand, page.dwHeldRows - dwRow);
        reader.row_offset = static_cast<int>(dwRow);
        reader.col_offset = 0;
        if (!GetTiffLibrary().TIFFRGBAImageGet(&reader, raster.data(), page.dwWidth, nRows)) {
            SetLastError(kCorrupted, PixErrorKind::Corrupt);
            return false;
        }
        // Band row i is picture row (bottom row first) nFirst + i.
        const uint32_t nFirst = bTurned ? page.dwHeight - dwRow - nRows : dwRow;
        StoreRgbaBand(page, raster.data(), nFirst, nRows);
        m_info.dwDecodedRows += nRows;
    }
    return true;
}

void PixImageTIF::StoreRgbaBand(const Page &page, const uint32_t *pRaster, uint32_t nFirst, uint32_t nRows)
{
    const bool bAlpha = page.nSamples == 4 && AlphaIsValid();
    for (uint32_t i = 0; i < nRows; ++i) {
        const uint32_t y = nFirst + i;
        const uint32_t *pWords = pRaster + static_cast<size_t>(i) * page.dwWidth;
        uint8_t *pRow = GetBits(y);
        uint8_t *pAlpha = bAlpha ? m_pAlpha + static_cast<size_t>(y) * page.dwWidth : nullptr;
        for (uint32_t x = 0; x < page.dwWidth; ++x) {
            const uint32_t word = pWords[x];
            pRow[3 * x] = static_cast<uint8_t>(TIFFGetB(word));
            pRow[3 * x + 1] = static_cast<uint8_t>(TIFFGetG(word));
            pRow[3 * x + 2] = static_cast<uint8_t>(TIFFGetR(word));
            if (pAlpha != nullptr)
                pAlpha[x] = static_cast<uint8_t>(TIFFGetA(word));
        }
    }
}

// Rows of the RGBA raster read at a time: whole strips or tiles, and a
// multiple of 4 so that subsampled colour never splits a block. A band
// that ended inside a compressed strip would have libtiff decode the strip
// again from its start for the next band, so a strip or tile larger than a
// band makes the band its size, at most the page (a raster of 8 MiB at the
// pixel budget).
uint32_t PixImageTIF::RgbaBandRows(TIFF *pTiff, const Page &page)
{
    const uint64_t nFit = std::max<uint64_t>(1, kMaxRasterBandBytes / (uint64_t{page.dwWidth} * 4));
    if (nFit >= page.dwHeight)
        return page.dwHeight;
    uint32_t dwUnit = page.dwTileLength;
    if (!page.bTiled)
        GetTiffLibrary().TIFFGetFieldDefaulted(pTiff, TIFFTAG_ROWSPERSTRIP, &dwUnit);
    const uint64_t nUnit = std::lcm(uint64_t{std::max<uint32_t>(dwUnit, 1)}, uint64_t{4});
    return static_cast<uint32_t>(std::min<uint64_t>(std::max(nFit / nUnit, uint64_t{1}) * nUnit, page.dwHeight));
}

bool PixImageTIF::BuildPalette(TIFF *pTiff, const Page &page, std::vector<RGBQUAD> &largePalette)
{
    const bool bPalette = page.nPhotometric == PHOTOMETRIC_PALETTE;
    uint16_t *pRed = nullptr, *pGreen = nullptr, *pBlue = nullptr;
    const bool bMap =
        bPalette && GetTiffLibrary().TIFFGetField(pTiff, TIFFTAG_COLORMAP, &pRed, &pGreen, &pBlue) != 0;
    if (bPalette && page.nBits > 8) {
        if (page.nBits > kMaxLargePaletteBits) {
            SetLastError(kPaletteTooBig, PixErrorKind::Unsupported);
            return false;
        }
        // libtiff keeps a colour map only with its full 2^bits entries.
        const size_t nEntries = size_t{1} << page.nBits;
        try {
            largePalette.assign(nEntries, RGBQUAD{0, 0, 0, 0});
        } catch (const std::bad_alloc &) {
            SetLastError(kNoPalette, PixErrorKind::OutOfMemory);
            return false;
        }
        for (size_t i = 0; bMap && i < nEntries; ++i)
            largePalette[i] = RGBQUAD{ScaleColorMapValue(pBlue[i]), ScaleColorMapValue(pGreen[i]),
                                      ScaleColorMapValue(pRed[i]), 0};
        return true;
    }
    const uint32_t nBitsUsed = std::min<uint32_t>(page.nBits, 8);
    const uint32_t nEntries = 1u << nBitsUsed;
    RGBQUAD palette[256] = {};
    if (bMap) {
        bool bWide = false;
        for (uint32_t i = 0; i < nEntries; ++i)
            bWide = bWide || pRed[i] >= 256 || pGreen[i] >= 256 || pBlue[i] >= 256;
        for (uint32_t i = 0; i < nEntries; ++i) {
            palette[i].rgbRed = bWide ? ScaleColorMapValue(pRed[i]) : static_cast<uint8_t>(pRed[i]);
            palette[i].rgbGreen = bWide ? ScaleColorMapValue(pGreen[i]) : static_cast<uint8_t>(pGreen[i]);
            palette[i].rgbBlue = bWide ? ScaleColorMapValue(pBlue[i]) : static_cast<uint8_t>(pBlue[i]);
        }
    } else if (page.nPhotometric == PHOTOMETRIC_MINISBLACK || page.nPhotometric == PHOTOMETRIC_MINISWHITE ||
               bPalette) {
        // A palette page without a usable colour map is shown as grey.
        const uint32_t nStep = 255 / (nEntries - 1);
        const bool bWhiteIsZero = page.nPhotometric == PHOTOMETRIC_MINISWHITE;
        for (uint32_t i = 0; i < nEntries; ++i) {
            const uint8_t grey = static_cast<uint8_t>(bWhiteIsZero ? 255 - i * nStep : i * nStep);
            palette[i] = RGBQUAD{grey, grey, grey, 0};
        }
    } else {
        return true;
    }
    if (IsIndexed())
        SetPalette(palette, nEntries);
    return true;
}

// dwRowsReached: the page's rows from the top up to the last one a strip
// or tile held; the rows below it are as Create left them.
bool PixImageTIF::DecodeRows(TIFF *pTiff, const Page &page, const std::vector<RGBQUAD> &largePalette,
                             uint32_t &dwRowsReached)
{
    Rows rows;
    rows.pLargePalette = largePalette.empty() ? nullptr : &largePalette;
    rows.bReduce16 = page.nBits == 16 && rows.pLargePalette == nullptr;
    rows.nRawLineBytes = (static_cast<uint64_t>(page.nSamples) * page.nBits * page.dwWidth + 7) / 8;
    rows.dwRowsPerStrip = page.bTiled ? page.dwTileLength : page.dwRowsPerStrip;
    if (rows.dwRowsPerStrip == 0 || rows.dwRowsPerStrip > page.dwHeight)
        rows.dwRowsPerStrip = page.dwHeight;
    // No strip is read past the rows its data holds: the buffers need no
    // more of them.
    const uint32_t dwBufferRows = std::min(rows.dwRowsPerStrip, page.dwHeldRows);
    if (page.bTiled) {
        const TiffLibrary &libtiff = GetTiffLibrary();
        const tmsize_t nTileBytes = libtiff.TIFFTileSize(pTiff);
        rows.nTileRowBytes = static_cast<uint64_t>(std::max<tmsize_t>(libtiff.TIFFTileRowSize(pTiff), 0));
        // The tile rows copied out must lie inside the tile libtiff fills.
        if (page.dwTileWidth == 0 || nTileBytes <= 0 || rows.nTileRowBytes == 0 ||
            rows.nTileRowBytes * page.dwTileLength > static_cast<uint64_t>(nTileBytes)) {
            SetLastError(kCorruptedTile, PixErrorKind::Corrupt);
            return false;
        }
        // Tiles are decoded only for the rows the page takes from them.
        const uint64_t nBufferBytes = rows.nTileRowBytes * dwBufferRows;
        if (!AllocateBuffer(rows.tile, nBufferBytes)) {
            SetLastError(kNoMemory, KindOfAllocation(nBufferBytes));
            return false;
        }
    }
    const uint64_t nSampleBytes = static_cast<uint64_t>(page.nSamples) * page.dwWidth;
    uint64_t nStripBytes = 0;
    if (__builtin_mul_overflow(rows.nRawLineBytes, dwBufferRows, &nStripBytes)) {
        SetLastError(kNoMemory, PixErrorKind::TooLarge);
        return false;
    }
    // A few dozen bytes may declare one strip as large as the picture; its
    // rows are then read one at a time, as far as the file holds them,
    // rather than through a second picture-sized buffer.
    if (!page.bTiled && nStripBytes > kMaxStripBufferBytes) {
        rows.bScanlines = true;
        rows.dwRowsPerStrip = 1;
        nStripBytes = rows.nRawLineBytes;
    }
    if (!AllocateBuffer(rows.strip, nStripBytes) || !AllocateBuffer(rows.samples, nSampleBytes)) {
        SetLastError(kNoMemory, KindOfAllocation(std::max(nStripBytes, nSampleBytes)));
        return false;
    }
    if (rows.bReduce16 && !page.bTiled) {
        try {
            rows.shifts.assign(page.dwHeight, 8);
        } catch (const std::bad_alloc &) {
            SetLastError(kNoMemory, PixErrorKind::OutOfMemory);
            return false;
        }
    }
    for (uint32_t dwRow = 0; dwRow < page.dwHeldRows; dwRow += rows.dwRowsPerStrip) {
        const uint32_t nRows = std::min(rows.dwRowsPerStrip, page.dwHeldRows - dwRow);
        uint32_t nRowsRead = nRows;
        if (page.bTiled) {
            if (!ReadTileBand(pTiff, page, rows, dwRow, nRows))
                return false;
        } else if (rows.bScanlines) {
            nRowsRead = ReadScanline(pTiff, rows, dwRow) ? 1 : 0;
        } else {
            nRowsRead = ReadStrip(pTiff, rows, dwRow, nRows);
        }
        for (uint32_t r = 0; r < nRowsRead; ++r)
            StoreRow(page, rows, rows.strip.data() + rows.nRawLineBytes * r, page.dwHeight - 1 - (dwRow + r));
        m_info.dwDecodedRows += nRowsRead;
        if (nRowsRead > 0)
            dwRowsReached = dwRow + nRowsRead;
        // A strip that cannot be read ends the page; the rows no strip held
        // stay as Create cleared them.
        if (nRowsRead == 0)
            break;
    }
    if (page.nSamples == 1 && !rows.shifts.empty())
        EqualiseRowShifts(rows, dwRowsReached);
    return true;
}

// The rows the strip's bytes reach, the last of them completed with zeros.
uint32_t PixImageTIF::ReadStrip(TIFF *pTiff, Rows &rows, uint32_t dwRow, uint32_t nRows)
{
    const TiffLibrary &libtiff = GetTiffLibrary();
    const uint64_t nWanted = rows.nRawLineBytes * nRows;
    const uint32_t nStrip = libtiff.TIFFComputeStrip(pTiff, dwRow, 0);
    const tmsize_t nRead =
        libtiff.TIFFReadEncodedStrip(pTiff, nStrip, rows.strip.data(), static_cast<tmsize_t>(nWanted));
    if (nRead <= 0)
        return 0;
    const uint64_t nRowsRead = std::min<uint64_t>(nRows, (static_cast<uint64_t>(nRead) + rows.nRawLineBytes - 1) /
                                                             rows.nRawLineBytes);
    const uint64_t nEnd = nRowsRead * rows.nRawLineBytes;
    if (static_cast<uint64_t>(nRead) < nEnd)
        std::fill(rows.strip.begin() + nRead, rows.strip.begin() + static_cast<ptrdiff_t>(nEnd), 0);
    return static_cast<uint32_t>(nRowsRead);
}

bool PixImageTIF::ReadScanline(TIFF *pTiff, Rows &rows, uint32_t dwRow)
{
    return GetTiffLibrary().TIFFReadScanline(pTiff, rows.strip.data(), dwRow, 0) > 0;
}

bool PixImageTIF::ReadTileBand(TIFF *pTiff, const Page &page, Rows &rows, uint32_t dwRow, uint32_t nRows)
{
    const TiffLibrary &libtiff = GetTiffLibrary();
    const tmsize_t nWanted = static_cast<tmsize_t>(rows.nTileRowBytes * nRows);
    uint64_t nOffset = 0;
    for (uint32_t x = 0; x < page.dwWidth && nOffset < rows.nRawLineBytes; x += page.dwTileWidth) {
        const uint32_t nTile = libtiff.TIFFComputeTile(pTiff, x, dwRow, 0, 0);
        if (libtiff.TIFFReadEncodedTile(pTiff, nTile, rows.tile.data(), nWanted) < 0) {
            SetLastError(kCorruptedTile, PixErrorKind::Corrupt);
            return false;
        }
        TileToStrip(rows.strip.data(), rows.nRawLineBytes, rows.tile.data(), rows.nTileRowBytes, nRows, nOffset);
        nOffset += rows.nTileRowBytes;
        if (page.dwTileWidth > UINT32_MAX - x)
            break;
    }
    return true;
}

void PixImageTIF::TileToStrip(uint8_t *pStrip, uint64_t nStripRowBytes, const uint8_t *pTile,
                              uint64_t nTileRowBytes, uint32_t nRows, uint64_t nOffset)
{
    if (nOffset >= nStripRowBytes)
        return;
    const size_t nCopy = static_cast<size_t>(std::min(nTileRowBytes, nStripRowBytes - nOffset));
    for (uint32_t r = 0; r < nRows; ++r)
        std::memcpy(pStrip + nStripRowBytes * r + nOffset, pTile + nTileRowBytes * r, nCopy);
}

void PixImageTIF::StoreRow(const Page &page, Rows &rows, const uint8_t *pRaw, uint32_t dwImageRow)
{
    // pRow: the row with one byte per sample, where the page needs it.
    const uint8_t *pRow = pRaw;
    uint64_t nRowBytes = rows.nRawLineBytes;
    if (rows.bReduce16) {
        ReduceRow16(page, rows, pRaw, dwImageRow);
        pRow = rows.samples.data();
        nRowBytes = rows.samples.size();
    } else if (page.nSamples >= 2 && page.nBits != 8) {
        MoveBits(rows.samples.data(), pRaw, static_cast<uint32_t>(rows.samples.size()), page.nBits);
        pRow = rows.samples.data();
        nRowBytes = rows.samples.size();
    }
    uint8_t *pOut = GetBits(dwImageRow);
    if (page.nSamples == 1) {
        if (rows.pLargePalette != nullptr)
            MoveBitsPal(pOut, pRaw, page.dwWidth, page.nBits, rows.pLargePalette->data());
        else if (page.nBits == GetBpp() || page.nBits == 16)
            std::memcpy(pOut, pRow, static_cast<size_t>(std::min<uint64_t>(GetRowBytes(), nRowBytes)));
        else
            MoveBits(pOut, pRaw, page.dwWidth, page.nBits);
    } else if (page.nSamples == 2) {
        for (uint32_t x = 0; x < page.dwWidth; ++x) {
            SetPixelIndex(static_cast<int32_t>(x), static_cast<int32_t>(dwImageRow), pRow[2 * x]);
            AlphaSet(static_cast<int32_t>(x), static_cast<int32_t>(dwImageRow), pRow[2 * x + 1]);
        }
    } else {
        StoreLabRow(page, pRow, dwImageRow);
    }
}

void PixImageTIF::ReduceRow16(const Page &page, Rows &rows, const uint8_t *pRaw, uint32_t dwImageRow)
{
    const size_t nSamples = rows.samples.size();
    uint8_t *pOut = rows.samples.data();
    if (page.bTiled) {
        for (size_t i = 0; i < nSamples; ++i)
            pOut[i] = static_cast<uint8_t>(ReadHostU16(pRaw + 2 * i) >> 8);
        return;
    }
    // Each row keeps as many significant bits as its largest sample has;
    // EqualiseRowShifts brings all rows to one scale afterwards.
    uint8_t nHigh = 0;
    for (size_t i = 0; i < nSamples; ++i)
        nHigh = std::max(nHigh, static_cast<uint8_t>(ReadHostU16(pRaw + 2 * i) >> 8));
    const int nShift = nHigh == 0 ? 8 : std::countl_zero(nHigh);
    for (size_t i = 0; i < nSamples; ++i)
        pOut[i] = static_cast<uint8_t>(ReadHostU16(pRaw + 2 * i) >> (8 - nShift));
    rows.shifts[dwImageRow] = static_cast<uint8_t>(nShift);
}

// Only the dwRowsReached rows at the top were stored; the rows below are
// zeros at any shift.
void PixImageTIF::EqualiseRowShifts(const Rows &rows, uint32_t dwRowsReached)
{
    const uint8_t nLeast = *std::min_element(rows.shifts.begin(), rows.shifts.end());
    const uint32_t dwWidth = GetWidth();
    for (uint32_t y = GetHeight() - dwRowsReached; y < GetHeight(); ++y) {
        const int nExtra = rows.shifts[y] - nLeast;
        if (nExtra <= 0)
            continue;
        uint8_t *pRow = GetBits(y);
        for (uint32_t x = 0; x < dwWidth; ++x)
            pRow[x] = static_cast<uint8_t>(pRow[x] >> nExtra);
    }
}

void PixImageTIF::StoreLabRow(const Page &page, const uint8_t *pRow, uint32_t dwImageRow)
{
    const bool bAlpha = page.nSamples == 4 && AlphaIsValid();
    // Three powers a pixel take a page of the budget past 100 ms; runs of
    // one colour, the bulk of most pages, convert once.
    uint32_t nLast = UINT32_MAX;
    RGBQUAD color{};
    for (uint32_t x = 0; x < page.dwWidth; ++x) {
        const uint8_t *pSample = pRow + static_cast<size_t>(x) * page.nSamples;
        const uint32_t nLab = uint32_t{pSample[0]} | uint32_t{pSample[1]} << 8 | uint32_t{pSample[2]} << 16;
        if (nLab != nLast)
            color = LabToRgb(pSample[0], static_cast<int8_t>(pSample[1]), static_cast<int8_t>(pSample[2]));
        nLast = nLab;
        SetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(dwImageRow), color);
        if (bAlpha)
            AlphaSet(static_cast<int32_t>(x), static_cast<int32_t>(dwImageRow), pSample[3]);
    }
}

void PixImageTIF::MoveBits(uint8_t *pDest, const uint8_t *pSource, uint32_t nCount, uint32_t nBits)
{
    for (uint32_t i = 0; i < nCount; ++i) {
        if (nBits <= 8) {
            pDest[i] = static_cast<uint8_t>(ReadBitField(pSource, static_cast<uint64_t>(i) * nBits, nBits));
        } else if (nBits == 32) {
            uint32_t word = 0;
            std::memcpy(&word, pSource + 4 * static_cast<size_t>(i), sizeof(word));
            pDest[i] = static_cast<uint8_t>(word >> 24);
        } else if (nBits == 16) {
            pDest[i] = static_cast<uint8_t>(ReadHostU16(pSource + 2 * static_cast<size_t>(i)) >> 8);
        } else {
            pDest[i] = static_cast<uint8_t>(ReadBitField(pSource, static_cast<uint64_t>(i) * nBits, 8));
        }
    }
}

void PixImageTIF::MoveBitsPal(uint8_t *pDest, const uint8_t *pSource, uint32_t nWidth, uint32_t nBits,
                              const RGBQUAD *pPalette)
{
    for (uint32_t x = 0; x < nWidth; ++x) {
        const uint32_t nIndex = nBits == 16 ? ReadHostU16(pSource + 2 * static_cast<size_t>(x))
                                            : ReadBitField(pSource, static_cast<uint64_t>(x) * nBits, nBits);
        const RGBQUAD &entry = pPalette[nIndex];
        pDest[3 * x] = entry.rgbBlue;
        pDest[3 * x + 1] = entry.rgbGreen;
        pDest[3 * x + 2] = entry.rgbRed;
    }
}

bool PixImageTIF::ApplyOrientation(uint16_t nOrientation, uint32_t dwRowsReached)
{
    // The rows were stored with the page's first row at the top. A page
    // whose first row is its right-hand side (6) needs a clockwise turn,
    // one whose first row is its left-hand side (8) a counter-clockwise one.
    // Only the dwRowsReached rows at the top hold anything: a page that
    // declares more rows than its strips hold is turned at the cost of what
    // it holds. A turn followed by a mirror is a flip followed by the turn,
    // which leaves the rows held at the bottom for the turn to move alone.
    const uint32_t dwEnd = GetHeight();
    const uint32_t dwFirst = dwEnd - dwRowsReached;
    switch (nOrientation) {
    case ORIENTATION_TOPRIGHT: return MirrorRowRange(dwFirst, dwEnd);
    case ORIENTATION_BOTRIGHT: return MirrorRowRange(dwFirst, dwEnd) && FlipRowRange(dwRowsReached);
    case ORIENTATION_BOTLEFT: return FlipRowRange(dwRowsReached);
    case ORIENTATION_LEFTTOP: return FlipRowRange(dwRowsReached) && RotateRowRange(false, 0, dwRowsReached);
    case ORIENTATION_RIGHTTOP: return RotateRowRange(false, dwFirst, dwEnd);
    case ORIENTATION_RIGHTBOT: return FlipRowRange(dwRowsReached) && RotateRowRange(true, 0, dwRowsReached);
    case ORIENTATION_LEFTBOT: return RotateRowRange(true, dwFirst, dwEnd);
    default: return true;
    }
}
