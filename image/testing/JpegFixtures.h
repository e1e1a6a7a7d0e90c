#pragma once
// JPEG files written in memory by libjpeg, and EXIF blocks built by hand.
#include <jpeglib.h>

#include <cstdlib>
#include <cstring>

#include "image/testing/ImageFixtures.h"

namespace fixtures {

struct JpegSpec {
    uint32_t nWidth = 8;
    uint32_t nHeight = 8;
    int nComponents = 3;          // 1 grey, 3 RGB, 4 CMYK (Adobe marker)
    std::vector<uint8_t> pixel = {};  // one pixel's samples, repeated everywhere
    bool bJfif = true;
    uint8_t nDensityUnit = 0;
    uint16_t nXDensity = 1, nYDensity = 1;
    Bytes app1 = {};              // written as an APP1 marker when not empty
    bool bNoise = false;          // vary the samples so the entropy data dominates
    bool bProgressive = false;    // libjpeg's simple progression script
};

// Compresses nWidth x nHeight samples into memory: configure sets the
// parameters after libjpeg's defaults, writeRows writes every scan line
// once compression has started.
template <typename Configure, typename WriteRows>
inline Bytes CompressJpeg(uint32_t nWidth, uint32_t nHeight, int nComponents, Configure configure, WriteRows writeRows)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *pOut = nullptr;
    unsigned long nOut = 0;
    jpeg_mem_dest(&cinfo, &pOut, &nOut);
    cinfo.image_width = nWidth;
    cinfo.image_height = nHeight;
    cinfo.input_components = nComponents;
    cinfo.in_color_space = nComponents == 1 ? JCS_GRAYSCALE : (nComponents == 4 ? JCS_CMYK : JCS_RGB);
    jpeg_set_defaults(&cinfo);
    configure(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    writeRows(cinfo);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(pOut, pOut + nOut);
    std::free(pOut);
    return out;
}

inline Bytes MakeJpeg(const JpegSpec &spec)
{
    const auto configure = [&spec](jpeg_compress_struct &cinfo) {
        if (spec.bProgressive)
            jpeg_simple_progression(&cinfo);
        jpeg_set_quality(&cinfo, 100, TRUE);
        cinfo.write_JFIF_header = spec.bJfif ? TRUE : FALSE;
        cinfo.density_unit = spec.nDensityUnit;
        cinfo.X_density = spec.nXDensity;
        cinfo.Y_density = spec.nYDensity;
    };
    const auto writeRows = [&spec](jpeg_compress_struct &cinfo) {
        if (!spec.app1.empty())
            jpeg_write_marker(&cinfo, JPEG_APP0 + 1, spec.app1.data(), static_cast<unsigned>(spec.app1.size()));
        std::vector<uint8_t> row;
        for (uint32_t x = 0; x < spec.nWidth; ++x)
            row.insert(row.end(), spec.pixel.begin(), spec.pixel.end());
        while (cinfo.next_scanline < cinfo.image_height) {
            if (spec.bNoise) {
                for (size_t i = 0; i < row.size(); ++i)
                    row[i] = static_cast<uint8_t>((i * 37 + cinfo.next_scanline * 91) * 2654435761u >> 24);
            }
            JSAMPROW pRow = row.data();
            jpeg_write_scanlines(&cinfo, &pRow, 1);
        }
    };
    return CompressJpeg(spec.nWidth, spec.nHeight, spec.nComponents, configure, writeRows);
}

// One 12-byte directory entry; the value field is given as stored.
struct ExifEntry {
    uint16_t nTag, nFormat;
    uint32_t nCount, nValue;
};

// "Exif", 0, 0, then a TIFF header whose first directory (at 8) holds the
// entries and the link; 'tail' follows the directory (offsets into it
// count from 8 + 2 + 12 * entries + 4).
struct ExifBuilder {
    bool bMotorola = false;
    Bytes out;
    void U16(uint32_t v)
    {
        if (bMotorola) {
            out.push_back(static_cast<uint8_t>(v >> 8));
            out.push_back(static_cast<uint8_t>(v));
        } else {
            out.push_back(static_cast<uint8_t>(v));
            out.push_back(static_cast<uint8_t>(v >> 8));
        }
    }
    void U32(uint32_t v)
    {
        if (bMotorola) {
            U16(v >> 16);
            U16(v);
        } else {
            U16(v);
            U16(v >> 16);
        }
    }
    void Directory(const std::vector<ExifEntry> &entries, uint32_t nLink)
    {
        U16(static_cast<uint32_t>(entries.size()));
        for (const ExifEntry &e : entries) {
            U16(e.nTag);
            U16(e.nFormat);
            U32(e.nCount);
            if (e.nFormat == 3 && e.nCount == 1 && bMotorola) {
                U16(e.nValue);  // a short sits in the field's first bytes
                U16(0);
            } else {
                U32(e.nValue);
            }
        }
        U32(nLink);
    }
    Bytes Build(const std::vector<ExifEntry> &entries, uint32_t nLink = 0, uint32_t nFirstOffset = 8)
    {
        out = {'E', 'x', 'i', 'f', 0, 0};
        out.push_back(bMotorola ? 'M' : 'I');
        out.push_back(bMotorola ? 'M' : 'I');
        U16(42);
        U32(nFirstOffset);
        Directory(entries, nLink);
        return out;
    }
    // Offset (from the TIFF header) of the next byte appended.
    uint32_t Here() const { return static_cast<uint32_t>(out.size() - 6); }
};

}  // namespace fixtures
