#pragma once
// Image files other than ".pps" become ImageRecords through the image codec
// layer: the extension picks the decoder type, the decoded image is turned
// into stacked top-down frames with palette, colour key, alpha and delays,
// and the codec's image is dropped.
//
// The codec layer is reached through IDecodedImage and an installable decode
// function, so the conversion can be driven by hand-made images in tests.
#include "engine/resource/ImageRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine {

struct PixelColor {
    uint8_t nRed = 0;
    uint8_t nGreen = 0;
    uint8_t nBlue = 0;
    bool operator==(const PixelColor &) const = default;
};

// A decoded image as the codec layer keeps it: rows bottom-up, coordinates
// outside the image read as 0.
class IDecodedImage {
public:
    virtual ~IDecodedImage() = default;
    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
    virtual int32_t GetNumFrames() const = 0;
    virtual bool AlphaIsValid() const = 0;
    virtual uint32_t GetPaletteSize() const = 0;  // bytes, four per entry
    virtual PixelColor GetPaletteColor(uint8_t nIndex) const = 0;
    virtual uint8_t GetNearestIndex(PixelColor color) = 0;
    virtual int32_t GetTransIndex() const = 0;
    virtual void SetTransIndex(int32_t nIndex) = 0;
    virtual PixelColor GetTransColor() const = 0;
    virtual void SetTransColor(PixelColor color) = 0;
    virtual uint8_t GetPixelIndex(int32_t x, int32_t y) const = 0;
    // The first nWidth indices of row y in one call, for images of millions
    // of pixels; false when the image cannot (the caller then reads them one
    // at a time).
    virtual bool ReadIndexRow(int32_t /*y*/, uint8_t * /*pOut*/, uint32_t /*nWidth*/) const { return false; }
    // Row y of a true-colour image as nWidth blue, green, red triples, held
    // by the image; null when it does not keep them so (the caller then
    // reads them one at a time).
    virtual const uint8_t *GetColorRow(int32_t /*y*/, uint32_t /*nWidth*/) const { return nullptr; }
    virtual PixelColor GetPixelColor(int32_t x, int32_t y) const = 0;
    virtual uint8_t AlphaGet(int32_t x, int32_t y) const = 0;
    virtual uint32_t GetFrameDelay() const = 0;  // hundredths of a second
    // Frames the file holds past GetNumFrames, which the decoder cut to keep
    // all frames within the budget.
    virtual int32_t GetDroppedFrames() const { return 0; }
    // Frame f of an image decoded with every frame; none when absent.
    virtual std::unique_ptr<IDecodedImage> GetFrame(int32_t nFrame) const = 0;
};

// Decodes bytes as codec type dwType; with bAllFrames every frame up to
// nLastFrame is kept for GetFrame. None when the decode fails.
using ImageDecodeFunction = std::function<std::unique_ptr<IDecodedImage>(
    std::span<const uint8_t> bytes, uint32_t dwType, bool bAllFrames, int32_t nLastFrame)>;
// Replaces the decoder (tests); an empty function restores the codec layer's.
void SetImageDecoder(ImageDecodeFunction decoder);

// Codec type ids.
constexpr uint32_t kImageTypeGif = 2;
constexpr uint32_t kImageTypePng = 4;

// The codec layer's type id for a lower-cased extension with its dot, or 0
// for one the engine does not take (only the three-letter forms and ".wbmp").
uint32_t GetImageTypeForExtension(std::string_view ext);

// Reads the whole file and decodes it; false when it cannot be read or
// decoded. image comes in with its resource id, colour key and flags set.
// An animation keeps the frames whose pixels fit the picture budget of the
// codec layer (kMaxKeptFramePixels), up to the codec layer's count of kept
// frames (kMaxKeptFrames), as a GIF decode does; a picture of more frames
// keeps the first ones and says so in the log, under the name given.
bool DecodeImageFile(std::string path, std::string_view ext, ImageRecord &image);
bool DecodeImageMemory(std::span<const uint8_t> bytes, std::string_view ext, ImageRecord &image,
                       std::string_view name = {});

}  // namespace engine
