#pragma once
// The one body of the image fuzz targets: decode the input through the
// dispatch as one type, with the frame to deliver and the keep-all-frames
// flag taken from the input's size, then read the pixels of the image and
// of every kept frame, so a decoder that claims success with a broken
// picture shows up. A failure must report its kind, a success none.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "image/PixImage.h"

namespace fuzz {

// Larger inputs only repeat what small ones already reach.
constexpr size_t kMaxImageInput = 64 * 1024;

// A few hundred bytes may declare a picture of two billion 1-bit pixels;
// reading each one would only slow the search down (the decode itself is
// what is under test). Larger pictures are read on a grid of at most this
// many steps a side, always including their last row and column, where a
// picture or frame shorter than it claims would be read past its end. A
// finer grid reads no other code and only touched more pages of a large
// picture: with 256 steps reading took a third of the time of a GIF input.
constexpr uint32_t kMaxStepsPerSide = 64;

inline uint32_t NextSample(uint32_t n, uint32_t nSize)
{
    const uint32_t nStep = nSize > kMaxStepsPerSide ? (nSize + kMaxStepsPerSide - 1) / kMaxStepsPerSide : 1;
    if (n + 1 == nSize)
        return nSize;
    return n + nStep < nSize ? n + nStep : nSize - 1;
}

inline uint32_t SumRedChannel(const PixImage &image)
{
    uint32_t sum = 0;
    for (uint32_t y = 0; y < image.GetHeight(); y = NextSample(y, image.GetHeight()))
        for (uint32_t x = 0; x < image.GetWidth(); x = NextSample(x, image.GetWidth()))
            sum += image.GetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y)).rgbRed;
    return sum;
}

// The bytes of the last picture decoded, for the bounds of the kept slow
// inputs (fuzz/ReplayMain.cpp).
inline uint64_t g_nDeclaredBytes = 0;

// What a picture may cost the replay: four bytes a pixel of its declared
// size, or only what its decoder filled (the share of the pixel plane its
// decoded rows make, and the alpha plane, which starts opaque), for a
// decoder whose blank rows are never touched.
enum class PictureCost { FourBytesAPixel, DecodedRows };

inline uint64_t GetPictureCost(const PixImage &image, PictureCost eCost)
{
    if (eCost == PictureCost::FourBytesAPixel)
        return uint64_t(image.GetWidth()) * image.GetHeight() * 4;
    const uint64_t nAlpha = image.AlphaIsValid() ? uint64_t(image.GetWidth()) * image.GetHeight() : 0;
    // A page turned a quarter has its decoded rows as columns.
    const uint64_t nSide = std::min(image.GetWidth(), image.GetHeight());
    const uint64_t nRows = std::min<uint64_t>(image.GetDecodedRows(), nSide);
    const uint64_t nPixels = image.GetPlaneBytes() - nAlpha;
    return nSide == 0 ? 0 : nPixels / nSide * nRows + nAlpha;
}

// Decodes the input delivering frame nFrame, keeping every frame up to it
// when bAllFrames is set; an input past nMaxInput bytes is left alone.
inline int DecodeImageFrames(const uint8_t *data, size_t size, uint32_t dwType, int32_t nFrame, bool bAllFrames,
                             PictureCost eCost = PictureCost::FourBytesAPixel, size_t nMaxInput = kMaxImageInput)
{
    if (size > nMaxInput)
        return 0;
    PixImage image;
    image.SetFrame(nFrame);
    image.SetRetrieveAllFrames(bAllFrames);
    const bool bDecoded = image.Decode(data, size, dwType);
    g_nDeclaredBytes = GetPictureCost(image, eCost);
    if (!bDecoded) {
        // Every failure says what kind of fault it met.
        if (image.GetLastErrorKind() == PixErrorKind::None)
            __builtin_trap();
        return 0;
    }
    if (image.GetLastErrorKind() != PixErrorKind::None)
        __builtin_trap();  // a success clears the kind
    uint32_t sum = SumRedChannel(image);
    for (size_t i = 0; i < image.GetFrameListSize(); ++i) {
        const PixImage *pFrame = image.GetFrame(static_cast<int32_t>(i));
        if (pFrame == nullptr)
            __builtin_trap();  // the frame list never has holes
        sum += SumRedChannel(*pFrame);
    }
    return sum == 0xFFFFFFFF ? 1 : 0;
}

// nFrameChoices: how many frame numbers to try (pages, components, ...).
inline int DecodeImageInput(const uint8_t *data, size_t size, uint32_t dwType, int32_t nFrameChoices,
                            PictureCost eCost = PictureCost::FourBytesAPixel)
{
    return DecodeImageFrames(data, size, dwType, static_cast<int32_t>(size % static_cast<size_t>(nFrameChoices)),
                             size % 2 == 0, eCost);
}

}  // namespace fuzz

// Each image target is one source file including this header once.
extern "C" uint64_t MjFuzzDeclaredBytes()
{
    return fuzz::g_nDeclaredBytes;
}
