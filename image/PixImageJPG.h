#pragma once
// JPEG (type 3) through libjpeg: grey files become 8-bit images with the
// grey palette, colour files 24-bit blue, green, red, CMYK files 24-bit
// (each channel times k / 255). The resolution comes from the EXIF block
// when there is one, else from the JFIF density. A file that ends early
// decodes with what libjpeg makes of the rest; an empty file fails with
// libjpeg's own text.
#include "image/PixExifReader.h"
#include "image/PixImage.h"

struct PixJpegSession;

class PixImageJPG : public PixImage {
public:
    PixImageJPG() : PixImage(PixType::Jpeg) {}

    bool Decode(PixFile *pFile);
    bool DecodeExif(PixFile *pFile);
    const PixExifRecord &GetExifInfo() const { return m_exif; }

private:
    static bool DecodeBody(PixJpegSession *s, PixImageJPG *pImage);
    bool CreateFromHeader(PixJpegSession *s);
    void SetResolution(PixJpegSession *s);
    void StoreRow(PixJpegSession *s, uint32_t dwRowFromTop, const uint8_t *pSamples);

    PixExifRecord m_exif;
};
