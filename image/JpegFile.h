#pragma once
// The screenshot writer: packed RGB rows (red, green, blue, no padding,
// bottom row first) compressed into a baseline JPEG file. The path is GBK
// text, converted to the file system's UTF-8 before opening.
//
// A null buffer gives false with no message. A file that cannot be opened
// gives false with the message the program shows ("JpegFile :\nCan't open
// <path>\n", GBK) in *pMessage and nothing written. A library error after
// opening (a failed write, a size libjpeg refuses) closes and removes the
// partial file and gives false. Nothing here shows a window.
#include <cstdint>
#include <string>
#include <vector>

class JpegFile {
public:
    static bool SaveRgbAsJpeg(const std::string &strPath, const uint8_t *pRgb, uint32_t dwWidth, uint32_t dwHeight,
                              int nQuality, std::string *pMessage = nullptr);
};

// Converts a bottom-up DIB of 16 (5-5-5) or 32 (blue, green, red, unused)
// bits per pixel, rows at the DIB stride, into packed RGB rows in the same
// order. Any other depth, or a source shorter than its rows: false.
bool DibRowsToRgb(const uint8_t *pDib, size_t nDibBytes, uint32_t dwWidth, uint32_t dwHeight, uint32_t nBpp,
                  std::vector<uint8_t> &rgb);
