#pragma once
// Wireless bitmaps (type 9): WBMP type 0, one bit per pixel, the first
// line at the top. The header's fields are multi-byte integers of 7 bits
// per byte, read into 64 bits and saturated so no size can wrap.
#include <cstdint>

#include "image/PixImage.h"

class PixImageWBMP : public PixImage {
public:
    PixImageWBMP() : PixImage(PixType::Wbmp) {}

    bool Decode(PixFile *pFile);

private:
    static bool ReadMultiByte(PixFile *pFile, uint64_t &value);
};
