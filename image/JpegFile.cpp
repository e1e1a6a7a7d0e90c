/*
 * Converts a bottom-up bitmap to packed RGB rows and writes such rows as a JPEG through libjpeg.
 * Both steps keep the bottom row first; the flip to JPEG's top-down order happens only while
 * compressing. A libjpeg error returns by longjmp to the setjmp armed last, so opening,
 * compressing and clean-up are split between two functions.
 */
#include "image/JpegFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>

#include "platform/GbkText.h"

namespace {

// 5-bit channel to 8 bits: 0 stays 0, 31 becomes 255, the rest 8 x (v + 1).
constexpr uint8_t Channel5To8(uint32_t v)
{
    // Without the special cases 0 would come out as 8, and 31 as 256, which wraps to 0 in a byte;
    // 30 gives 248.
    return v == 0 ? 0 : (v == 31 ? 255 : static_cast<uint8_t>(8 * (v + 1)));
}

// pub must stay the first member: libjpeg holds only its address, and the error handler casts that
// back to the whole struct.
struct JpegWriteError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void OnJpegWriteError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegWriteError *>(cinfo->err)->jump, 1);
}

// Everything libjpeg may jump over lives in the caller; this function's
// locals need no destruction.
bool CompressRows(jpeg_compress_struct *cinfo, JpegWriteError *err, FILE *fp, const uint8_t *pRgb, uint32_t dwWidth,
                  uint32_t dwHeight, int nQuality)
{
    // Re-arms the jump, so an error from here on returns false to the caller, which still owns
    // cinfo and fp and releases both.
    if (setjmp(err->jump))
        return false;
    jpeg_stdio_dest(cinfo, fp);
    cinfo->image_width = dwWidth;
    cinfo->image_height = dwHeight;
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, nQuality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    const JDIMENSION nRowBytes = dwWidth * 3;
    JSAMPARRAY ppRows =
        (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, nRowBytes, dwHeight);
    // Buffer row r (0 the bottom) is scan line height - 1 - r.
    for (uint32_t r = 0; r < dwHeight; ++r)
        std::memcpy(ppRows[dwHeight - 1 - r], pRgb + static_cast<size_t>(r) * nRowBytes, nRowBytes);
    // One call takes every row because the stdio destination never suspends.
    jpeg_write_scanlines(cinfo, ppRows, dwHeight);
    jpeg_finish_compress(cinfo);
    return true;
}

}  // namespace

bool JpegFile::SaveRgbAsJpeg(const std::string &strPath, const uint8_t *pRgb, uint32_t dwWidth, uint32_t dwHeight,
                             int nQuality, std::string *pMessage)
{
    if (pRgb == nullptr)
        return false;
    jpeg_compress_struct cinfo;
    JpegWriteError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnJpegWriteError;
    if (setjmp(err.jump))
        return false;
    jpeg_create_compress(&cinfo);
    const std::string strFileName = platform::GbkToUtf8(strPath);
    FILE *fp = std::fopen(strFileName.c_str(), "wb");
    if (fp == nullptr) {
        jpeg_destroy_compress(&cinfo);
        if (pMessage != nullptr)
            *pMessage = "JpegFile :\nCan't open " + strPath + "\n";
        return false;
    }
    const bool bOk = CompressRows(&cinfo, &err, fp, pRgb, dwWidth, dwHeight, nQuality);
    jpeg_destroy_compress(&cinfo);
    // fclose flushes the last buffered bytes, so a full disk may show only here; its failure
    // counts as a failed save.
    const bool bClosed = std::fclose(fp) == 0;
    if (!bOk || !bClosed) {
        std::remove(strFileName.c_str());
        return false;
    }
    return true;
}

bool DibRowsToRgb(const uint8_t *pDib, size_t nDibBytes, uint32_t dwWidth, uint32_t dwHeight, uint32_t nBpp,
                  std::vector<uint8_t> &rgb)
{
    if (pDib == nullptr || (nBpp != 16 && nBpp != 32))
        return false;
    // Rows are padded to 4 bytes: 5 pixels at 16 bits are 80 bits, giving 12 bytes, the last 2
    // unused.
    const uint64_t nStride = (static_cast<uint64_t>(dwWidth) * nBpp + 31) / 32 * 4;
    if (nStride * dwHeight > nDibBytes)
        return false;
    // A screen's worth of memory may not be there; that is a failed
    // capture, not an exception out of the layer.
    try {
        rgb.assign(static_cast<size_t>(dwWidth) * dwHeight * 3, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    uint8_t *pOut = rgb.data();
    for (uint32_t y = 0; y < dwHeight; ++y) {
        const uint8_t *pIn = pDib + static_cast<size_t>(y * nStride);
        for (uint32_t x = 0; x < dwWidth; ++x, pOut += 3) {
            if (nBpp == 32) {
                pOut[0] = pIn[4 * x + 2];
                pOut[1] = pIn[4 * x + 1];
                pOut[2] = pIn[4 * x];
            } else {
                // The low byte comes first and the top bit is ignored: bytes 00 7C make 0x7C00,
                // which is full red (255, 0, 0).
                const uint32_t w = pIn[2 * x] | (pIn[2 * x + 1] << 8);
                pOut[0] = Channel5To8((w >> 10) & 0x1F);
                pOut[1] = Channel5To8((w >> 5) & 0x1F);
                pOut[2] = Channel5To8(w & 0x1F);
            }
        }
    }
    return true;
}
