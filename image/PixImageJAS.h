#pragma once
// JPEG 2000 pictures through OpenJPEG: a JP2 file (type 11) or a bare code
// stream (type 12), told apart by their signature whatever type was asked
// for. Three components of equal size and precision become a 24-bit
// picture (sYCC converted to RGB); otherwise the component the frame number
// names becomes a grey picture and the frame count is the number of
// components. Samples above 8 bits keep their top 8 bits. OpenJPEG is
// loaded at the first file with a JPEG 2000 signature (OpenJpegLibrary).
#include <cstdint>

#include "image/PixImage.h"

struct opj_image;

class PixImageJAS : public PixImage {
public:
    PixImageJAS() : PixImage(PixType::Unknown) {}

    // The type is detected from the data; dwType is not used.
    bool Decode(PixFile *pFile, uint32_t dwType);

private:
    // Refuses, with its text, a stream whose markers ask for more than a
    // picture of the game holds (PixJ2kHeader).
    bool CheckDeclared(PixFile *pFile, int32_t nStart, uint32_t dwType);
    bool DecodeColor(const opj_image &image, uint32_t dwType);
    bool DecodeGrey(const opj_image &image, uint32_t dwType);
};
