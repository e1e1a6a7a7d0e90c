/*
 * Gives tests known image bytes to decode and flat pixel lists to compare the results with.
 * MakeBmp assembles its output through ByteWriter, while MakePng drives libpng and collects what
 * it writes through AppendPngBytes. PixelsOf and AlphaOf walk an image in the same order, so entry
 * i of both lists belongs to the same pixel. The bitmap helpers do not check that sizes, tables
 * and pixel data agree, so a test can also describe a malformed file.
 */
#pragma once
// Small image files built by the tests: bitmaps and icons byte by byte,
// PNGs through libpng's writer.
#include <png.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "image/PixImage.h"

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// Appends fields low byte first. Each call returns the writer, so a chain of calls reads in file
// order.
struct ByteWriter {
    Bytes bytes;
    ByteWriter &U8(uint32_t v)
    {
        // The cast keeps the low 8 bits, which lets U16 and U32 pass shifted values without
        // masking them.
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    ByteWriter &U16(uint32_t v) { return U8(v).U8(v >> 8); }
    // 0x11223344 is appended as 44 33 22 11.
    ByteWriter &U32(uint32_t v) { return U16(v).U16(v >> 16); }
    ByteWriter &Raw(const Bytes &more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    ByteWriter &Raw(std::initializer_list<uint8_t> more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
};

// The defaults describe an uncompressed 8-bit bitmap with no size; a test sets at least the width
// and height.
struct DibInfo {
    uint32_t nHeaderSize = 40;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    uint16_t nBitCount = 8;
    uint32_t nCompression = BI_RGB;
    uint32_t nSizeImage = 0;
    int32_t nXPelsPerMeter = 2835;
    int32_t nYPelsPerMeter = 2835;
    uint32_t nClrUsed = 0;
};

// The 40-byte information header, plus zero bytes up to a longer size.
inline void WriteInfoHeader(ByteWriter &w, const DibInfo &info)
{
    // The order of the calls is the layout of the header. The casts keep the two's complement of
    // negative values: a height of -2 is stored as 0xFFFFFFFE.
    w.U32(info.nHeaderSize)              // biSize
        .U32(static_cast<uint32_t>(info.nWidth))   // biWidth
        .U32(static_cast<uint32_t>(info.nHeight))  // biHeight (negative: top-down)
        .U16(1)                          // biPlanes
        .U16(info.nBitCount)             // biBitCount
        .U32(info.nCompression)          // biCompression
        .U32(info.nSizeImage)            // biSizeImage (0: computed)
        .U32(static_cast<uint32_t>(info.nXPelsPerMeter))  // biXPelsPerMeter
        .U32(static_cast<uint32_t>(info.nYPelsPerMeter))  // biYPelsPerMeter
        .U32(info.nClrUsed)              // biClrUsed (0: 2^bits)
        .U32(0);                         // biClrImportant
    // A size below 40 adds nothing here, and the full 40 bytes above are still written.
    for (uint32_t i = 40; i < info.nHeaderSize; ++i)
        w.U8(0);
}

// A BMP file: 14-byte file header, information header, colour table
// (blue, green, red, 0 per entry), optional masks, then the pixel data.
inline Bytes MakeBmp(const DibInfo &info, const Bytes &colorTable, const Bytes &pixels, bool bFileHeader = true,
                     const Bytes &masks = {})
{
    ByteWriter w;
    // The pixel data follows everything else: a 40-byte header, no masks and 256 four-byte colours
    // give 14 + 40 + 1024 = 1078.
    const uint32_t nOffset = 14 + info.nHeaderSize + static_cast<uint32_t>(masks.size() + colorTable.size());
    // Without the file header the bytes start at the information header, and nOffset goes unused.
    if (bFileHeader) {
        w.U16(0x4D42)                                      // "BM"
            .U32(nOffset + static_cast<uint32_t>(pixels.size()))  // file size
            .U16(0)
            .U16(0)                                        // reserved
            .U32(nOffset);                                 // offset of the pixel data
    }
    WriteInfoHeader(w, info);
    w.Raw(masks).Raw(colorTable).Raw(pixels);
    return w.bytes;
}

// A colour table of entries given as 0xRRGGBB.
inline Bytes MakeColorTable(std::initializer_list<uint32_t> colors, uint32_t nEntryBytes = 4)
{
    ByteWriter w;
    for (uint32_t rgb : colors) {
        // 0x112233 is written as 33 22 11, followed by a 0 only for four-byte entries.
        w.U8(rgb).U8(rgb >> 8).U8(rgb >> 16);  // blue, green, red
        if (nEntryBytes == 4)
            w.U8(0);
    }
    return w.bytes;
}

// PNG written in memory by libpng.
struct PngSpec {
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    int nBitDepth = 8;
    int nColorType = PNG_COLOR_TYPE_RGB;
    bool bInterlaced = false;
    std::vector<png_color> palette;
    std::vector<uint8_t> transAlpha;  // palette tRNS
    bool bTransColor = false;
    png_color_16 transColor{};
    bool bPhys = false;
    uint32_t nPhysX = 0, nPhysY = 0;
    int nPhysUnit = PNG_RESOLUTION_METER;
    // libpng takes the row count and length from the header fields, so there must be nHeight rows,
    // each holding nWidth packed pixels.
    std::vector<Bytes> rows;  // top row first, packed as the PNG holds them
};

// libpng's write callback. It is called once per piece of output, so it appends to the Bytes that
// MakePng registered as the io pointer.
inline void AppendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    Bytes *pOut = static_cast<Bytes *>(png_get_io_ptr(png));
    pOut->insert(pOut->end(), data, data + length);
}

inline Bytes MakePng(const PngSpec &spec)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a fatal error by jumping back here, so this must come before the calls that
    // can fail. The caller then gets an empty result.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendPngBytes, nullptr);
    png_set_IHDR(png, info, spec.nWidth, spec.nHeight, spec.nBitDepth, spec.nColorType,
                 spec.bInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.transAlpha.empty() || spec.bTransColor) {
        png_color_16 color = spec.transColor;
        // The count is the number of palette alphas, or 1 for a single transparent colour. Palette
        // entries beyond the alphas given stay opaque.
        png_set_tRNS(png, info, spec.transAlpha.empty() ? nullptr : spec.transAlpha.data(),
                     spec.transAlpha.empty() ? 1 : static_cast<int>(spec.transAlpha.size()),
                     spec.bTransColor ? &color : nullptr);
    }
    if (spec.bPhys)
        png_set_pHYs(png, info, spec.nPhysX, spec.nPhysY, spec.nPhysUnit);
    // Writes the chunks that precede the pixels, so the palette, transparency and resolution must
    // be set by now.
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (const Bytes &row : spec.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    // Makes all the Adam7 passes itself when interlacing is on, so the rows are given whole in
    // either case.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Collects an image's pixels as indices or 0xRRGGBB, bottom row first.
inline std::vector<uint32_t> PixelsOf(const PixImage &image)
{
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < static_cast<int32_t>(image.GetHeight()); ++y) {
        for (int32_t x = 0; x < static_cast<int32_t>(image.GetWidth()); ++x) {
            // Indexed images yield raw indices, so a test checks the palette separately.
            if (image.IsIndexed()) {
                out.push_back(image.GetPixelIndex(x, y));
            } else {
                RGBQUAD c = image.GetPixelColor(x, y, false);
                // Red 0x11, green 0x22 and blue 0x33 give 0x112233, the form MakeColorTable takes.
                out.push_back((c.rgbRed << 16) | (c.rgbGreen << 8) | c.rgbBlue);
            }
        }
    }
    return out;
}

inline std::vector<uint32_t> AlphaOf(const PixImage &image)
{
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < static_cast<int32_t>(image.GetHeight()); ++y)
        for (int32_t x = 0; x < static_cast<int32_t>(image.GetWidth()); ++x)
            out.push_back(image.AlphaGet(x, y));
    return out;
}

// Packs a colour as PixelsOf does, so the two can be compared directly.
inline uint32_t ColorOf(RGBQUAD c)
{
    return (c.rgbRed << 16) | (c.rgbGreen << 8) | c.rgbBlue;
}

}  // namespace fixtures
