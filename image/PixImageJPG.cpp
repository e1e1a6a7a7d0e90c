#include "image/PixImageJPG.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace {

constexpr size_t kSourceBufferBytes = 4096;
constexpr size_t kErrorBytes = 256;
constexpr double kCentimetresPerInch = 2.54;
// libjpeg reads every scan of a progressive file over the whole picture,
// even an empty one, so a file that repeats a scan of a few bytes
// thousands of times keeps it busy for minutes; and a picture of the pixel
// budget in 100 scans of successive approximation took 170 ms, some 1.7
// ms a scan. Encoders write ten scans (libjpeg's progression), about
// twenty when they search for the smallest file: 32 keep such a picture
// within 100 ms.
constexpr int kMaxScans = 32;

}  // namespace

// libjpeg reports errors by longjmp, which skips destructors: the session
// holds plain data only, the jump lands in DecodeBody, whose locals need no
// destruction, and Decode frees what the session holds on every path.
struct PixJpegSource {
    jpeg_source_mgr pub;
    PixFile *pFile;
    JOCTET *pBuffer;
    boolean bStartOfFile;

    static void InitSource(j_decompress_ptr cinfo);
    static boolean FillInputBuffer(j_decompress_ptr cinfo);
    static void SkipInputData(j_decompress_ptr cinfo, long nBytes);
    static void TermSource(j_decompress_ptr) {}
};

struct PixJpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char *szError;
    PixErrorKind *pKind;
};

struct PixJpegSession {
    jpeg_decompress_struct cinfo;
    PixJpegError error;
    PixJpegSource source;
    jpeg_progress_mgr progress;
    bool bCreated;
};

void PixJpegSource::InitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<PixJpegSource *>(cinfo->src)->bStartOfFile = TRUE;
}

boolean PixJpegSource::FillInputBuffer(j_decompress_ptr cinfo)
{
    PixJpegSource *src = reinterpret_cast<PixJpegSource *>(cinfo->src);
    size_t nRead = src->pFile->Read(src->pBuffer, 1, kSourceBufferBytes);
    if (nRead == 0) {
        if (src->bStartOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A fake end of image lets libjpeg finish what it has.
        src->pBuffer[0] = 0xFF;
        src->pBuffer[1] = JPEG_EOI;
        nRead = 2;
    }
    src->pub.next_input_byte = src->pBuffer;
    src->pub.bytes_in_buffer = nRead;
    src->bStartOfFile = FALSE;
    return TRUE;
}

void PixJpegSource::SkipInputData(j_decompress_ptr cinfo, long nBytes)
{
    PixJpegSource *src = reinterpret_cast<PixJpegSource *>(cinfo->src);
    if (nBytes <= 0)
        return;
    while (nBytes > static_cast<long>(src->pub.bytes_in_buffer)) {
        nBytes -= static_cast<long>(src->pub.bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    src->pub.next_input_byte += nBytes;
    src->pub.bytes_in_buffer -= static_cast<size_t>(nBytes);
}

namespace {

PixErrorKind KindOfJpegError(int nCode)
{
    switch (nCode) {
    case JERR_INPUT_EMPTY:
    case JERR_INPUT_EOF:
        return PixErrorKind::Truncated;
    case JERR_NO_SOI:
    case JERR_NOT_COMPILED:
    case JERR_NO_ARITH_TABLE:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_NOTIMPL:
        return PixErrorKind::Unsupported;
    case JERR_OUT_OF_MEMORY:
        return PixErrorKind::OutOfMemory;
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
        return PixErrorKind::TooLarge;
    default:
        return PixErrorKind::Corrupt;
    }
}

void OnJpegError(j_common_ptr cinfo)
{
    PixJpegError *err = reinterpret_cast<PixJpegError *>(cinfo->err);
    char szMessage[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, szMessage);
    std::snprintf(err->szError, kErrorBytes, "%s", szMessage);
    *err->pKind = KindOfJpegError(cinfo->err->msg_code);
    std::longjmp(err->jump, 1);
}

// Called as libjpeg works through the file; ends the decode like an error
// once the file has gone past the scans it may have.
void OnJpegProgress(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor || reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxScans)
        return;
    PixJpegError *err = reinterpret_cast<PixJpegError *>(cinfo->err);
    std::snprintf(err->szError, kErrorBytes, "%s", "too many scans");
    *err->pKind = PixErrorKind::TooLarge;
    std::longjmp(err->jump, 1);
}

}  // namespace

bool PixImageJPG::DecodeExif(PixFile *pFile)
{
    const int32_t nStart = pFile->Tell();
    PixExifReader reader(&m_exif);
    reader.ScanSections(pFile);
    pFile->Seek(nStart, PixFile::SeekSet);
    return m_exif.bIsExif;
}

bool PixImageJPG::Decode(PixFile *pFile)
{
    if (pFile == nullptr)
        return false;
    DecodeExif(pFile);
    PixJpegSession *s = static_cast<PixJpegSession *>(std::calloc(1, sizeof(PixJpegSession)));
    JOCTET *pBuffer = static_cast<JOCTET *>(std::malloc(kSourceBufferBytes));
    if (s == nullptr || pBuffer == nullptr) {
        std::free(s);
        std::free(pBuffer);
        SetLastError("can't allocate memory", PixErrorKind::OutOfMemory);
        return false;
    }
    s->error.szError = m_info.szLastError;
    s->error.pKind = &m_info.eLastErrorKind;
    s->source.pFile = pFile;
    s->source.pBuffer = pBuffer;
    const bool bOk = DecodeBody(s, this);
    if (s->bCreated)
        jpeg_destroy_decompress(&s->cinfo);
    std::free(pBuffer);
    std::free(s);
    return bOk;
}

bool PixImageJPG::DecodeBody(PixJpegSession *s, PixImageJPG *pImage)
{
    j_decompress_ptr cinfo = &s->cinfo;
    cinfo->err = jpeg_std_error(&s->error.pub);
    s->error.pub.error_exit = OnJpegError;
    if (setjmp(s->error.jump))
        return false;
    jpeg_create_decompress(cinfo);
    s->bCreated = true;
    // libjpeg allocates no more than the picture the layer may hold; a
    // progressive file beyond that fails instead of filling the memory.
    cinfo->mem->max_memory_to_use = static_cast<long>(PIXIMAGE_MAX_MEMORY);
    s->source.pub.init_source = PixJpegSource::InitSource;
    s->source.pub.fill_input_buffer = PixJpegSource::FillInputBuffer;
    s->source.pub.skip_input_data = PixJpegSource::SkipInputData;
    s->source.pub.resync_to_restart = jpeg_resync_to_restart;
    s->source.pub.term_source = PixJpegSource::TermSource;
    cinfo->src = &s->source.pub;
    s->progress.progress_monitor = OnJpegProgress;
    cinfo->progress = &s->progress;
    jpeg_read_header(cinfo, TRUE);
    // The declared size, not the scaled one: libjpeg's coefficient and
    // row buffers follow the file's own size whatever the scale.
    if (!pImage->CheckPixelBudget(cinfo->image_width, cinfo->image_height))
        return false;
    const uint64_t nSamples =
        static_cast<uint64_t>(cinfo->image_width) * cinfo->image_height * static_cast<uint64_t>(cinfo->num_components);
    if (nSamples > PIXIMAGE_MAX_MEMORY) {
        pImage->SetLastError("PIXIMAGE_MAX_MEMORY exceeded", PixErrorKind::TooLarge);
        return false;
    }
    // Scale 0 would make libjpeg-turbo decode at twice the size.
    if (pImage->GetJpegScale() != 0) {
        cinfo->scale_num = 1;
        cinfo->scale_denom = pImage->GetJpegScale();
    }
    jpeg_start_decompress(cinfo);
    if (!pImage->CreateFromHeader(s))
        return false;
    const uint32_t nRowSamples = cinfo->output_width * static_cast<uint32_t>(cinfo->output_components);
    JSAMPARRAY ppRow = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, nRowSamples, 1);
    while (cinfo->output_scanline < cinfo->output_height) {
        const uint32_t nRow = cinfo->output_scanline;
        jpeg_read_scanlines(cinfo, ppRow, 1);
        pImage->StoreRow(s, nRow, ppRow[0]);
    }
    jpeg_finish_decompress(cinfo);
    if (cinfo->output_components == 3) {
        for (uint32_t y = 0; y < pImage->GetHeight(); ++y)
            pImage->SwapRedBlue(pImage->GetBits(y), 3 * static_cast<size_t>(pImage->GetWidth()));
    }
    return true;
}

bool PixImageJPG::CreateFromHeader(PixJpegSession *s)
{
    const jpeg_decompress_struct &cinfo = s->cinfo;
    if (Create(cinfo.output_width, cinfo.output_height, 8 * static_cast<uint32_t>(cinfo.output_components),
               PixType::Jpeg) == nullptr)
        return false;
    SetResolution(s);
    if (cinfo.out_color_space == JCS_GRAYSCALE)
        SetGrayPalette();
    return true;
}

void PixImageJPG::SetResolution(PixJpegSession *s)
{
    if (m_exif.bIsExif) {
        if (m_exif.fXResolution != 0 && m_exif.fResolutionUnit != 0)
            SetXDPI(TruncateToInt32(m_exif.fXResolution / m_exif.fResolutionUnit));
        if (m_exif.fYResolution != 0 && m_exif.fResolutionUnit != 0)
            SetYDPI(TruncateToInt32(m_exif.fYResolution / m_exif.fResolutionUnit));
        return;
    }
    const jpeg_decompress_struct &cinfo = s->cinfo;
    const int32_t nX = cinfo.X_density;
    const int32_t nY = cinfo.Y_density;
    switch (cinfo.density_unit) {
    case 0:  // aspect ratio only
        if (nX > 0 && nY > 0)
            SetYDPI(static_cast<int32_t>(static_cast<int64_t>(GetXDPI()) * nY / nX));
        break;
    case 2:  // dots per centimetre
        SetXDPI(static_cast<int32_t>(std::floor(nX * kCentimetresPerInch + 0.5)));
        SetYDPI(static_cast<int32_t>(std::floor(nY * kCentimetresPerInch + 0.5)));
        break;
    default:
        SetXDPI(nX);
        SetYDPI(nY);
        break;
    }
}

void PixImageJPG::StoreRow(PixJpegSession *s, uint32_t dwRowFromTop, const uint8_t *pSamples)
{
    uint8_t *pOut = GetBits(GetHeight() - 1 - dwRowFromTop);
    if (pOut == nullptr)
        return;
    const jpeg_decompress_struct &cinfo = s->cinfo;
    const size_t nRowSamples = static_cast<size_t>(cinfo.output_width) * static_cast<size_t>(cinfo.output_components);
    if (cinfo.output_components == 4) {
        const size_t nOutBytes = std::min<size_t>(GetRowBytes(), static_cast<size_t>(GetWidth()) * 3);
        for (size_t i = 0, j = 0; i + 3 <= nOutBytes && j + 4 <= nRowSamples; i += 3, j += 4) {
            const uint32_t k = pSamples[j + 3];
            pOut[i] = static_cast<uint8_t>(pSamples[j + 2] * k / 255);
            pOut[i + 1] = static_cast<uint8_t>(pSamples[j + 1] * k / 255);
            pOut[i + 2] = static_cast<uint8_t>(pSamples[j] * k / 255);
        }
        return;
    }
    std::memcpy(pOut, pSamples, std::min<size_t>(nRowSamples, GetRowBytes()));
}
