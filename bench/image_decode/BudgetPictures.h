#pragma once
// Pictures of each format at the layer's pixel budget (2048 x 1024), made
// here with the formats' own libraries, in the variants that cost a decoder
// most: a progressive JPEG of 100 scans, colour TIFF pages at 16 bits a
// sample (ZSTD, LZMA, CMYK), a quarter-turned page, an interlaced 16-bit
// PNG. The samples look like a photograph (smooth shapes under noise), so
// each compresses as a real one would.
#include <gif_lib.h>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "image/PixTypes.h"
#include "image/testing/Jp2Fixtures.h"
#include "image/testing/JpegFixtures.h"
#include "image/testing/TiffFixtures.h"

namespace bench {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kBudgetWidth = 2048;
constexpr uint32_t kBudgetHeight = 1024;
static_assert(uint64_t{kBudgetWidth} * kBudgetHeight == kMaxDecodedPixels);

inline uint16_t BudgetSample(uint32_t x, uint32_t y, uint32_t c)
{
    uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ c * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    const double fx = double(x) / kBudgetWidth, fy = double(y) / kBudgetHeight;
    const double v = 32768 + 15000 * std::sin(6.0 * fx + 2.0 * c) * std::cos(4.0 * fy - c) +
                     10000 * std::sin(23.0 * fx * fy + c);
    return static_cast<uint16_t>(std::lround(v) + int(h % 768) - 384);
}

// Rows top first, nSamples samples a pixel, 8 or 16 bits (16: native order).
inline Bytes BudgetRows(uint32_t nSamples, uint32_t nBits)
{
    Bytes rows;
    rows.reserve(size_t{kBudgetWidth} * kBudgetHeight * nSamples * nBits / 8);
    for (uint32_t y = 0; y < kBudgetHeight; ++y)
        for (uint32_t x = 0; x < kBudgetWidth; ++x)
            for (uint32_t c = 0; c < nSamples; ++c) {
                const uint16_t v = BudgetSample(x, y, c);
                if (nBits == 8) {
                    rows.push_back(static_cast<uint8_t>(v >> 8));
                } else {
                    rows.insert(rows.end(), {0, 0});
                    std::memcpy(&rows[rows.size() - 2], &v, 2);
                }
            }
    return rows;
}

struct LittleEndianWriter {
    Bytes bytes;
    void U8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v) { U8(v), U8(v >> 8); }
    void U32(uint32_t v) { U16(v), U16(v >> 16); }
};

inline Bytes MakeBudgetBmp()
{
    const uint32_t nRowBytes = kBudgetWidth * 3;
    LittleEndianWriter w;
    w.U8('B'), w.U8('M'), w.U32(54 + nRowBytes * kBudgetHeight), w.U32(0), w.U32(54);
    w.U32(40), w.U32(kBudgetWidth), w.U32(kBudgetHeight), w.U16(1), w.U16(24);
    for (int i = 0; i < 6; ++i)
        w.U32(0);
    const Bytes rows = BudgetRows(3, 8);
    w.bytes.insert(w.bytes.end(), rows.begin(), rows.end());
    return w.bytes;
}

inline Bytes MakeBudgetTga()
{
    LittleEndianWriter w;
    w.U8(0), w.U8(0), w.U8(2);  // no id, no colour map, true colour
    for (int i = 0; i < 5; ++i)
        w.U8(0);
    w.U16(0), w.U16(0), w.U16(kBudgetWidth), w.U16(kBudgetHeight), w.U8(24), w.U8(0x20);
    const Bytes rows = BudgetRows(3, 8);
    w.bytes.insert(w.bytes.end(), rows.begin(), rows.end());
    return w.bytes;
}

inline Bytes MakeBudgetWbmp()
{
    // Type 0, fixed header 0, then width and height as multi-byte integers.
    Bytes file = {0, 0, 0x80 | (kBudgetWidth >> 7), kBudgetWidth & 0x7F, 0x80 | (kBudgetHeight >> 7),
                  kBudgetHeight & 0x7F};
    const Bytes rows = BudgetRows(1, 8);
    for (size_t i = 0; i < rows.size(); i += 8) {
        uint8_t byte = 0;
        for (size_t b = 0; b < 8; ++b)
            byte = static_cast<uint8_t>(byte << 1 | (rows[i + b] >> 7));
        file.push_back(byte);
    }
    return file;
}

// Progressive coding of the costly kind: the DC of the three components
// in one scan, then for each component its bands of AC coefficients, each
// sent from bit nTopBit down in scans of successive approximation. Three
// bands (1-2, 3-10, 11-63) from bit 10 make 100 scans; one band (1-63)
// from bit 9, 31.
inline std::vector<jpeg_scan_info> MakeProgressiveScans(bool bThreeBands, int nTopBit)
{
    std::vector<jpeg_scan_info> scans;
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    const int three[3][2] = {{1, 2}, {3, 10}, {11, 63}};
    const int one[1][2] = {{1, 63}};
    const int nBands = bThreeBands ? 3 : 1;
    for (int c = 0; c < 3; ++c)
        for (int b = 0; b < nBands; ++b) {
            const int *band = bThreeBands ? three[b] : one[b];
            scans.push_back({1, {c, 0, 0, 0}, band[0], band[1], 0, nTopBit});
            for (int nBit = nTopBit - 1; nBit >= 0; --nBit)
                scans.push_back({1, {c, 0, 0, 0}, band[0], band[1], nBit + 1, nBit});
        }
    return scans;
}

// Baseline with nScans 1, else 100 or 31 scans as above.
inline Bytes MakeBudgetJpeg(int nScans)
{
    std::vector<jpeg_scan_info> scans;
    if (nScans > 1)
        scans = nScans >= 100 ? MakeProgressiveScans(true, 10) : MakeProgressiveScans(false, 9);
    const auto configure = [&scans](jpeg_compress_struct &cinfo) {
        jpeg_set_quality(&cinfo, 90, TRUE);
        if (!scans.empty()) {
            cinfo.scan_info = scans.data();
            cinfo.num_scans = static_cast<int>(scans.size());
        }
    };
    const auto writeRows = [](jpeg_compress_struct &cinfo) {
        const Bytes rows = BudgetRows(3, 8);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW pRow = const_cast<uint8_t *>(&rows[size_t{cinfo.next_scanline} * kBudgetWidth * 3]);
            jpeg_write_scanlines(&cinfo, &pRow, 1);
        }
    };
    return fixtures::CompressJpeg(kBudgetWidth, kBudgetHeight, 3, configure, writeRows);
}

inline Bytes MakeBudgetPng(int nBits, bool bInterlaced, uint32_t nHeight = kBudgetHeight)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            Bytes *pOut = static_cast<Bytes *>(png_get_io_ptr(p));
            pOut->insert(pOut->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, kBudgetWidth, nHeight, nBits, PNG_COLOR_TYPE_RGB_ALPHA,
                 bInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (nBits == 16)
        png_set_swap(png);
    Bytes rows = BudgetRows(4, nBits);
    std::vector<png_bytep> pointers(nHeight);
    for (uint32_t y = 0; y < nHeight; ++y)
        pointers[y] = &rows[size_t{y} * kBudgetWidth * 4 * nBits / 8];
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct BudgetTiff {
    uint16_t nSamples;
    uint16_t nBits;
    uint16_t nPhotometric;
    uint16_t nCompression;
    uint16_t nOrientation;
    uint32_t nHeight = kBudgetHeight;
};

inline Bytes MakeBudgetTiff(const BudgetTiff &spec)
{
    fixtures::TiffPage page;
    page.nWidth = kBudgetWidth;
    page.nHeight = spec.nHeight;
    page.nSamples = spec.nSamples;
    page.nBits = spec.nBits;
    page.nPhotometric = spec.nPhotometric;
    page.nOrientation = spec.nOrientation;
    page.nRowsPerStrip = 16;
    page.nCompression = spec.nCompression;
    if (spec.nCompression != COMPRESSION_NONE)
        page.nPredictor = PREDICTOR_HORIZONTAL;
    page.data = BudgetRows(spec.nSamples, spec.nBits);
    page.data.resize(size_t{kBudgetWidth} * spec.nHeight * spec.nSamples * spec.nBits / 8);
    return fixtures::MakeTiff(page);
}

inline Bytes MakeBudgetGif()
{
    Bytes out;
    int nError = 0;
    GifFileType *gif = EGifOpen(
        &out,
        [](GifFileType *g, const GifByteType *p, int n) {
            Bytes *pOut = static_cast<Bytes *>(g->UserData);
            pOut->insert(pOut->end(), p, p + n);
            return n;
        },
        &nError);
    GifColorType colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i), static_cast<GifByteType>(i / 2)};
    ColorMapObject *pMap = GifMakeMapObject(256, colors);
    EGifPutScreenDesc(gif, kBudgetWidth, kBudgetHeight, 8, 0, pMap);
    EGifPutImageDesc(gif, 0, 0, kBudgetWidth, kBudgetHeight, false, nullptr);
    Bytes rows = BudgetRows(1, 8);
    for (uint32_t y = 0; y < kBudgetHeight; ++y)
        EGifPutLine(gif, &rows[size_t{y} * kBudgetWidth], kBudgetWidth);
    EGifCloseFile(gif, &nError);
    GifFreeMapObject(pMap);
    return out;
}

// nRate: the compression ratio kept (0 lossless); the picture is cut to
// nHeight rows of the budget's width.
inline Bytes MakeBudgetJpeg2000(float fRate, uint32_t nHeight = kBudgetHeight)
{
    std::vector<opj_image_cmptparm_t> parameters(3);
    for (opj_image_cmptparm_t &p : parameters) {
        std::memset(&p, 0, sizeof(p));
        p.dx = p.dy = 1;
        p.w = kBudgetWidth;
        p.h = nHeight;
        p.prec = 8;
    }
    opj_image_t *image = opj_image_create(3, parameters.data(), OPJ_CLRSPC_SRGB);
    image->x1 = kBudgetWidth;
    image->y1 = nHeight;
    const Bytes rows = BudgetRows(3, 8);
    for (size_t i = 0; i < size_t{kBudgetWidth} * nHeight; ++i)
        for (int c = 0; c < 3; ++c)
            image->comps[c].data[i] = rows[i * 3 + c];
    opj_cparameters_t coding;
    opj_set_default_encoder_parameters(&coding);
    coding.tcp_numlayers = 1;
    coding.tcp_rates[0] = fRate;
    coding.cp_disto_alloc = 1;
    coding.irreversible = fRate > 0 ? 1 : 0;
    coding.tcp_mct = 1;
    return fixtures::EncodeJpeg2000(image, coding, OPJ_CODEC_JP2);
}

// nComponents components of nPrecision-bit noise, nSide x nSide, coded
// losslessly: every bit plane of every sample is coded, the most a
// JPEG 2000 decoder can be made to do for a picture of that size.
inline Bytes MakeNoiseJpeg2000(uint32_t nSide, uint32_t nComponents, uint32_t nPrecision)
{
    std::vector<opj_image_cmptparm_t> parameters(nComponents);
    for (opj_image_cmptparm_t &p : parameters) {
        std::memset(&p, 0, sizeof(p));
        p.dx = p.dy = 1;
        p.w = p.h = nSide;
        p.prec = nPrecision;
    }
    opj_image_t *image = opj_image_create(nComponents, parameters.data(),
                                          nComponents >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    image->x1 = image->y1 = nSide;
    uint32_t nState = 0x12345678;
    for (uint32_t c = 0; c < nComponents; ++c)
        for (size_t i = 0; i < size_t{nSide} * nSide; ++i) {
            nState = nState * 1664525u + 1013904223u;
            image->comps[c].data[i] = static_cast<int32_t>((nState >> 8) & ((1u << nPrecision) - 1));
        }
    opj_cparameters_t coding;
    opj_set_default_encoder_parameters(&coding);
    coding.tcp_numlayers = 1;
    coding.tcp_rates[0] = 0;
    coding.cp_disto_alloc = 1;
    return fixtures::EncodeJpeg2000(image, coding, OPJ_CODEC_JP2);
}

}  // namespace bench
