#include "image/PixImagePNG.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tmmintrin.h>

// Everything that lives across a libpng call. libpng reports errors by
// longjmp, which skips destructors: this holds plain data only, and every
// call that may jump sits in one of the C-style functions below, each with
// its own setjmp and no object that needs destroying. The buffers are
// freed by PngSessionEnd on every path.
struct PngSession {
    png_structp png;
    png_infop info;
    PixFile *pFile;
    // Rows whose data libpng has yet to inflate; at 0 every row is in hand
    // and bRowsComplete is set.
    uint64_t nRowsToInflate;
    bool bRowsComplete;
    // File bytes handed to libpng since the rows were complete, and whether
    // the read was ended there (PixImagePNG::kMaxBytesAfterRows).
    size_t nBytesAfterRows;
    bool bEndedAfterRows;
    char *szError;
    PixErrorKind *pKind;
    uint8_t *pBuffer;
    png_bytep *ppRows;
    int nChannels;
    void (*pfnStoreRow)(void *pContext, uint32_t dwRowFromTop, const uint8_t *pRow);
    void *pStoreContext;
};

namespace {

constexpr size_t kPngErrorBytes = 256;

// Inflating and unfiltering cost what the data holds: an RGBA picture of
// the pixel budget at 8 bits (8 MiB of samples) took 55 ms, at 16 bits 120
// ms and, interlaced, 145 ms. The samples a picture stores (its rows as
// the file holds them) are held to what decodes within 100 ms, which keeps
// every 8-bit picture of the budget and 16-bit ones of half of it.
constexpr uint64_t kMaxPngSampleBytes = 8u << 20;
constexpr const char *kReadError = "Read Error";

// The decoder reads the header, palette, transparency, image data and end
// (which libpng always handles) and the physical size. Every other chunk,
// above all the compressed ones (text, colour profiles), is skipped without
// being held or inflated.
constexpr png_byte kReadSideChunks[] = {'p', 'H', 'Y', 's', '\0'};

void PngReadData(png_structp png, png_bytep pData, png_size_t nLength)
{
    PngSession *s = static_cast<PngSession *>(png_get_io_ptr(png));
    if (s->bRowsComplete) {
        if (nLength > PixImagePNG::kMaxBytesAfterRows - s->nBytesAfterRows) {
            // Not an error: the picture is whole. The decoder sees the flag.
            s->bEndedAfterRows = true;
            png_longjmp(png, 1);
        }
        s->nBytesAfterRows += nLength;
    }
    if (s->pFile == nullptr || s->pFile->Read(pData, 1, nLength) != nLength)
        png_error(png, kReadError);
}

// Called by libpng for each row it has inflated and unfiltered, before the
// row is handed over; it transforms nothing, it counts.
void PngCountRow(png_structp png, png_row_infop, png_bytep)
{
    PngSession *s = static_cast<PngSession *>(png_get_error_ptr(png));
    if (s->nRowsToInflate > 0 && --s->nRowsToInflate == 0)
        s->bRowsComplete = true;
}

// The rows libpng inflates: with interlacing, one for each row of each
// pass that has pixels.
uint64_t CountInflatedRows(png_uint_32 dwWidth, png_uint_32 dwHeight, int nInterlace)
{
    if (nInterlace == PNG_INTERLACE_NONE)
        return dwHeight;
    uint64_t nRows = 0;
    for (int nPass = 0; nPass < 7; ++nPass) {
        if (PNG_PASS_COLS(uint64_t{dwWidth}, nPass) > 0)
            nRows += PNG_PASS_ROWS(uint64_t{dwHeight}, nPass);
    }
    return nRows;
}

// libpng names its failures by text only; the few that are not damage
// are told apart by the words it uses for them.
PixErrorKind KindOfPngError(const char *szMessage)
{
    if (std::strcmp(szMessage, kReadError) == 0)
        return PixErrorKind::Truncated;
    if (std::strstr(szMessage, "Not a PNG") != nullptr)
        return PixErrorKind::Unsupported;
    if (std::strstr(szMessage, "memory") != nullptr)
        return PixErrorKind::OutOfMemory;
    if (std::strstr(szMessage, "exceeds") != nullptr || std::strstr(szMessage, "too large") != nullptr)
        return PixErrorKind::TooLarge;
    return PixErrorKind::Corrupt;
}

void PngOnError(png_structp png, png_const_charp szMessage)
{
    PngSession *s = static_cast<PngSession *>(png_get_error_ptr(png));
    const char *szText = szMessage != nullptr ? szMessage : "";
    std::snprintf(s->szError, kPngErrorBytes, "%s", szText);
    *s->pKind = KindOfPngError(szText);
    png_longjmp(png, 1);
}

void PngOnWarning(png_structp, png_const_charp)
{
    // Warnings are not reported.
}

bool PngSessionBegin(PngSession *s)
{
    s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, s, PngOnError, PngOnWarning);
    if (s->png == nullptr) {
        std::snprintf(s->szError, kPngErrorBytes, "%s", "Failed to create PNG structure");
        *s->pKind = PixErrorKind::OutOfMemory;
        return false;
    }
    s->info = png_create_info_struct(s->png);
    if (s->info == nullptr) {
        png_destroy_read_struct(&s->png, nullptr, nullptr);
        std::snprintf(s->szError, kPngErrorBytes, "%s", "Failed to initialize PNG info structure");
        *s->pKind = PixErrorKind::OutOfMemory;
        return false;
    }
    return true;
}

void PngSessionEnd(PngSession *s)
{
    std::free(s->pBuffer);
    s->pBuffer = nullptr;
    std::free(s->ppRows);
    s->ppRows = nullptr;
    if (s->png != nullptr)
        png_destroy_read_struct(&s->png, s->info != nullptr ? &s->info : nullptr, nullptr);
}

bool PngReadInfo(PngSession *s)
{
    if (setjmp(png_jmpbuf(s->png)))
        return false;
    png_set_read_fn(s->png, s, PngReadData);
    png_set_user_limits(s->png, static_cast<png_uint_32>(kMaxDecodedPixels),
                        static_cast<png_uint_32>(kMaxDecodedPixels));
    png_set_chunk_malloc_max(s->png, PixImagePNG::kMaxChunkBytes);
    png_set_chunk_cache_max(s->png, PixImagePNG::kMaxCachedChunks);
    // On a read structure this sets how much image data is read at a time.
    png_set_compression_buffer_size(s->png, PixImagePNG::kImageDataReadBytes);
    // A negative count means every chunk but the header, palette,
    // transparency, image data and end.
    png_set_keep_unknown_chunks(s->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(s->png, PNG_HANDLE_CHUNK_AS_DEFAULT, kReadSideChunks,
                                static_cast<int>(sizeof(kReadSideChunks) / 5));
    png_read_info(s->png, s->info);
    return true;
}

// Asks for blue, green, red order on colour types, cuts 16-bit samples to
// their high byte and returns the number of interlace passes.
bool PngSetTransforms(PngSession *s, int bBgr, int *pnPasses)
{
    if (setjmp(png_jmpbuf(s->png)))
        return false;
    if (bBgr)
        png_set_bgr(s->png);
    png_set_strip_16(s->png);
    *pnPasses = png_set_interlace_handling(s->png);
    png_set_read_user_transform_fn(s->png, PngCountRow);
    png_read_update_info(s->png, s->info);
    return true;
}

// The reads below return true once every row is in hand, also when the
// read was ended after the rows (bEndedAfterRows).
bool PngReadImage(PngSession *s)
{
    if (setjmp(png_jmpbuf(s->png)))
        return s->bEndedAfterRows;
    png_read_image(s->png, s->ppRows);
    return true;
}

__attribute__((noinline)) void PngReadRowsLoop(PngSession *s, uint32_t dwHeight)
{
    for (uint32_t y = 0; y < dwHeight; ++y) {
        png_read_row(s->png, s->pBuffer, nullptr);
        s->pfnStoreRow(s->pStoreContext, y, s->pBuffer);
    }
}

bool PngReadRows(PngSession *s, uint32_t dwHeight)
{
    if (setjmp(png_jmpbuf(s->png))) {
        // libpng ends the last row's read after handing the row over, so
        // the buffer holds it; the loop did not get to store it.
        if (!s->bEndedAfterRows)
            return false;
        s->pfnStoreRow(s->pStoreContext, dwHeight - 1, s->pBuffer);
        return true;
    }
    PngReadRowsLoop(s, dwHeight);
    return true;
}

bool PngReadEnd(PngSession *s)
{
    if (s->bEndedAfterRows)
        return true;
    if (setjmp(png_jmpbuf(s->png)))
        return s->bEndedAfterRows;
    png_read_end(s->png, nullptr);
    return true;
}

int ChannelsOf(int nColorType)
{
    switch (nColorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 0;
    }
}

int32_t ClampDpi(uint64_t nDpi)
{
    return nDpi > INT32_MAX ? INT32_MAX : static_cast<int32_t>(nDpi);
}

}  // namespace

bool PixImagePNG::Decode(PixFile *pFile)
{
    PngSession session{};
    session.pFile = pFile;
    session.szError = m_info.szLastError;
    session.pKind = &m_info.eLastErrorKind;
    if (!PngSessionBegin(&session))
        return false;
    Header header{};
    bool bDecoded = DecodeHeader(session, header) && DecodeRows(session, header) && PngReadEnd(&session);
    PngSessionEnd(&session);
    return bDecoded;
}

bool PixImagePNG::DecodeHeader(PngSession &session, Header &header)
{
    if (!PngReadInfo(&session))
        return false;
    png_uint_32 dwWidth = 0, dwHeight = 0;
    png_get_IHDR(session.png, session.info, &dwWidth, &dwHeight, &header.nBitDepth, &header.nColorType,
                 &header.nInterlace, nullptr, nullptr);
    header.dwWidth = dwWidth;
    header.dwHeight = dwHeight;
    if (!CheckPixelBudget(dwWidth, dwHeight))
        return false;
    session.nRowsToInflate = CountInflatedRows(dwWidth, dwHeight, header.nInterlace);
    header.nChannels = ChannelsOf(header.nColorType);
    if (header.nChannels == 0) {
        SetLastError("unknown PNG color type", PixErrorKind::Unsupported);
        return false;
    }
    const uint64_t nSampleBits = uint64_t{dwWidth} * static_cast<uint32_t>(header.nChannels) *
                                 static_cast<uint32_t>(header.nBitDepth);
    if ((nSampleBits + 7) / 8 * dwHeight > kMaxPngSampleBytes) {
        SetLastError("PNG samples too many to decode in time", PixErrorKind::TooLarge);
        return false;
    }
    uint32_t dwBpp = 24;
    if (header.nChannels == 1)
        dwBpp = static_cast<uint32_t>(std::min(header.nBitDepth, 8));
    else if (header.nChannels == 2)
        dwBpp = 8;
    // Every row is written by the decode (or the picture is dropped), so
    // the rows are not cleared first; DecodeRows clears what it leaves.
    if (Allocate(dwWidth, dwHeight, dwBpp, PixType::Png, Fill::None) == nullptr)
        return false;
    if (IsIndexed())
        std::memset(GetPalette(), 0, GetPaletteSize());
    DecodeResolution(session);
    DecodePalette(session, header);
    DecodeTransparency(session, header);
    if ((header.nChannels == 2 || header.nChannels == 4) && !AlphaCreate()) {
        SetLastError("can't allocate memory", PixErrorKind::OutOfMemory);
        return false;
    }
    return true;
}

void PixImagePNG::DecodeResolution(PngSession &session)
{
    // png_get_pHYs leaves its outputs alone when the chunk is absent.
    png_uint_32 dwX = 0, dwY = 0;
    int nUnit = PNG_RESOLUTION_UNKNOWN;
    png_get_pHYs(session.png, session.info, &dwX, &dwY, &nUnit);
    if (nUnit == PNG_RESOLUTION_METER) {
        SetXDPI(ClampDpi(static_cast<uint64_t>(std::floor(dwX * 0.0254 + 0.5))));
        SetYDPI(ClampDpi(static_cast<uint64_t>(std::floor(dwY * 0.0254 + 0.5))));
    } else if (nUnit == PNG_RESOLUTION_UNKNOWN) {
        SetXDPI(ClampDpi(dwX));
        SetYDPI(ClampDpi(dwY));
    }
}

void PixImagePNG::DecodePalette(PngSession &session, const Header &header)
{
    png_colorp pPalette = nullptr;
    int nColors = 0;
    if (png_get_PLTE(session.png, session.info, &pPalette, &nColors) != 0 && nColors > 0) {
        uint8_t triples[256 * 3] = {};
        const int nStored = std::min(nColors, 256);
        for (int i = 0; i < nStored; ++i) {
            triples[3 * i] = pPalette[i].red;
            triples[3 * i + 1] = pPalette[i].green;
            triples[3 * i + 2] = pPalette[i].blue;
        }
        SetPalette(triples, static_cast<uint32_t>(nStored));
        SetClrImportant(static_cast<uint32_t>(nColors));
    } else if (header.nBitDepth == 2) {
        static const uint8_t kGreys[4] = {0, 85, 170, 255};
        for (uint8_t i = 0; i < 4; ++i)
            SetPaletteColor(i, kGreys[i], kGreys[i], kGreys[i]);
    } else {
        SetGrayPalette();
    }
}

void PixImagePNG::DecodeTransparency(PngSession &session, const Header &header)
{
    png_bytep pAlpha = nullptr;
    int nCount = 0;
    png_color_16p pColor = nullptr;
    if (png_get_tRNS(session.png, session.info, &pAlpha, &nCount, &pColor) == 0)
        return;
    const int nShift = header.nBitDepth == 16 ? 8 : 0;
    if (nCount == 1 && pColor != nullptr) {
        if (header.nColorType == PNG_COLOR_TYPE_PALETTE)
            SetTransIndex(pColor->index);
        else
            SetTransIndex(pColor->gray >> nShift);
    }
    if (nCount > 1 && IsIndexed() && pAlpha != nullptr) {
        RGBQUAD *pPalette = GetPalette();
        for (uint32_t i = 0; i < GetPaletteEntries(); ++i)
            pPalette[i].rgbReserved = i < static_cast<uint32_t>(nCount) ? pAlpha[i] : 255;
        m_info.bAlphaPaletteEnabled = true;
    }
    if (header.nChannels == 3 && pColor != nullptr) {
        RGBQUAD color{static_cast<uint8_t>(pColor->blue >> nShift), static_cast<uint8_t>(pColor->green >> nShift),
                      static_cast<uint8_t>(pColor->red >> nShift), 0};
        SetTransColor(color);
        m_info.nTransIndex = 0;
    }
}

bool PixImagePNG::DecodeRows(PngSession &session, const Header &header)
{
    // Colour with alpha is split into the bitmap and the alpha plane by our
    // own pass, which puts blue, green and red in their order as it goes:
    // libpng's swap would be one more pass over every row.
    const bool bColor = (header.nColorType & PNG_COLOR_MASK_COLOR) != 0;
    const bool bSwapInSplit = header.nChannels == 4;
    int nPasses = 1;
    if (!PngSetTransforms(&session, bColor && !bSwapInSplit ? 1 : 0, &nPasses))
        return false;
    SetCodecOption(nPasses > 1 ? 1 : 0, PixType::Png);
    const size_t nRowBytes = png_get_rowbytes(session.png, session.info);
    ClearRowEnds(AlphaIsValid() ? size_t{GetWidth()} * (header.nChannels == 4 ? 3 : 1) : nRowBytes);
    if (AlphaIsValid())
        return DecodeRowsWithAlpha(session, header, nRowBytes);
    // Without alpha, libpng's rows are the image's rows (2-bit rows are
    // shorter and widened afterwards): read straight into them, top row
    // first. libpng merges the interlace passes in place.
    if (nRowBytes > GetRowBytes()) {
        SetLastError("unknown PNG color type", PixErrorKind::Unsupported);
        return false;
    }
    session.ppRows = static_cast<png_bytep *>(std::calloc(header.dwHeight, sizeof(png_bytep)));
    if (session.ppRows == nullptr) {
        SetLastError("can't allocate memory", PixErrorKind::OutOfMemory);
        return false;
    }
    for (uint32_t y = 0; y < header.dwHeight; ++y)
        session.ppRows[y] = GetBits(header.dwHeight - 1 - y);
    if (!PngReadImage(&session))
        return false;
    if (header.nBitDepth == 2) {
        for (uint32_t y = 0; y < header.dwHeight; ++y)
            Expand2To4Bpp(GetBits(y));
    }
    return true;
}

bool PixImagePNG::DecodeRowsWithAlpha(PngSession &session, const Header &header, size_t nRowBytes)
{
    session.nChannels = header.nChannels;
    session.pfnStoreRow = &PixImagePNG::StoreAlphaRowCallback;
    session.pStoreContext = this;
    if (header.nInterlace == PNG_INTERLACE_NONE) {
        session.pBuffer = static_cast<uint8_t *>(std::malloc(nRowBytes));
        if (session.pBuffer == nullptr) {
            SetLastError("can't allocate memory", PixErrorKind::OutOfMemory);
            return false;
        }
        return PngReadRows(&session, header.dwHeight);
    }
    // Interlaced passes each fill part of every row: collect the whole
    // picture in libpng's layout, then split colour and alpha once.
    const uint64_t nBytes = static_cast<uint64_t>(nRowBytes) * header.dwHeight;
    session.pBuffer = nBytes <= SIZE_MAX ? static_cast<uint8_t *>(std::malloc(nBytes)) : nullptr;
    session.ppRows = static_cast<png_bytep *>(std::calloc(header.dwHeight, sizeof(png_bytep)));
    if (session.pBuffer == nullptr || session.ppRows == nullptr) {
        SetLastError("can't allocate memory", PixErrorKind::OutOfMemory);
        return false;
    }
    for (uint32_t y = 0; y < header.dwHeight; ++y)
        session.ppRows[y] = session.pBuffer + static_cast<size_t>(y) * nRowBytes;
    if (!PngReadImage(&session))
        return false;
    for (uint32_t y = 0; y < header.dwHeight; ++y)
        StoreAlphaRow(y, session.ppRows[y], header.nChannels);
    return true;
}

// The bytes of each row past those the decode writes (the row's padding,
// and the end of a 2-bit row widened in place) read as zero, as a cleared
// picture's would.
void PixImagePNG::ClearRowEnds(size_t nWritten)
{
    const size_t nRowBytes = GetRowBytes();
    if (nWritten >= nRowBytes)
        return;
    for (uint32_t y = 0; y < GetHeight(); ++y)
        std::memset(GetBits(y) + nWritten, 0, nRowBytes - nWritten);
}

void PixImagePNG::StoreAlphaRowCallback(void *pContext, uint32_t dwRowFromTop, const uint8_t *pRow)
{
    PixImagePNG *pImage = static_cast<PixImagePNG *>(pContext);
    pImage->StoreAlphaRow(dwRowFromTop, pRow, pImage->m_header.biBitCount == 24 ? 4 : 2);
}

namespace {

// Four pixels at a time: one shuffle puts the twelve colour bytes first (as
// blue, green, red) and the four alpha bytes last. Each colour store writes four bytes past its
// twelve, which the next store (or the scalar tail) overwrites; the loop
// stops while those bytes still lie inside the row.
__attribute__((target("ssse3"))) size_t SplitRgbaSsse3(const uint8_t *pRow, uint8_t *pOut, uint8_t *pAlpha,
                                                       size_t nWidth)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 3, 7, 11, 15);
    size_t x = 0;
    for (; x + 6 <= nWidth; x += 4) {
        const __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pRow + 4 * x)), order);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pOut + 3 * x), v);
        const int32_t nAlpha = _mm_cvtsi128_si32(_mm_srli_si128(v, 12));
        std::memcpy(pAlpha + x, &nAlpha, 4);
    }
    return x;
}

bool HasSsse3()
{
    static const bool bHas = __builtin_cpu_supports("ssse3") != 0;
    return bHas;
}

}  // namespace

// One pass over the row libpng hands back: colour bytes to the bitmap row
// (red, green, blue turned into blue, green, red), alpha bytes to the alpha
// plane.
void PixImagePNG::StoreAlphaRow(uint32_t dwRowFromTop, const uint8_t *pRow, int nChannels)
{
    const uint32_t y = GetHeight() - 1 - dwRowFromTop;
    const size_t nWidth = GetWidth();
    uint8_t *pOut = GetBits(y);
    uint8_t *pAlpha = m_pAlpha + static_cast<size_t>(y) * nWidth;
    if (nChannels == 4) {
        size_t x = HasSsse3() ? SplitRgbaSsse3(pRow, pOut, pAlpha, nWidth) : 0;
        for (; x < nWidth; ++x) {
            pOut[3 * x] = pRow[4 * x + 2];
            pOut[3 * x + 1] = pRow[4 * x + 1];
            pOut[3 * x + 2] = pRow[4 * x];
            pAlpha[x] = pRow[4 * x + 3];
        }
    } else {
        for (size_t x = 0; x < nWidth; ++x) {
            pOut[x] = pRow[2 * x];
            pAlpha[x] = pRow[2 * x + 1];
        }
    }
}

void PixImagePNG::Expand2To4Bpp(uint8_t *pRow) const
{
    for (int64_t x = static_cast<int64_t>(GetWidth()) - 1; x >= 0; --x) {
        const uint8_t value = static_cast<uint8_t>((pRow[x / 4] >> (6 - 2 * (x % 4))) & 3);
        uint8_t &byte = pRow[x / 2];
        if ((x & 1) == 0)
            byte = static_cast<uint8_t>((byte & 0x0F) | (value << 4));
        else
            byte = static_cast<uint8_t>((byte & 0xF0) | value);
    }
}
