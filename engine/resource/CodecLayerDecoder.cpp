/*
 * Decodes image bytes through PixImage and hands the result out as an IDecodedImage.
 * DecodeWithDefaultCodec returns a wrapper that owns the decoded picture, and GetFrame puts a copy
 * of one frame into a further wrapper, so frames are read through the same interface as the whole.
 * Colours are converted between RGBQUAD and PixelColor at this boundary. ReadIndexRow and
 * GetColorRow serve whole rows and refuse formats they cannot, which leaves the caller the
 * per-pixel getters.
 */
#include "engine/resource/CodecLayerDecoder.h"

#include <algorithm>

#include "image/PixImage.h"

namespace engine {

namespace {

// The quad's fourth byte is dropped here, and ToRgbQuad leaves it zero on the way back.
PixelColor ToPixelColor(const RGBQUAD &quad)
{
    return PixelColor {quad.rgbRed, quad.rgbGreen, quad.rgbBlue};
}

RGBQUAD ToRgbQuad(PixelColor color)
{
    RGBQUAD quad {};
    quad.rgbRed = color.nRed;
    quad.rgbGreen = color.nGreen;
    quad.rgbBlue = color.nBlue;
    return quad;
}

// The loader's view of a PixImage; frames are copies with pixels and alpha,
// so each stays valid after the image that held it is gone.
class PixDecodedImage : public IDecodedImage {
public:
    // Takes ownership. The image must not be null, since the getters dereference it unchecked.
    explicit PixDecodedImage(std::unique_ptr<PixImage> image) : m_image(std::move(image)) {}

    uint32_t GetWidth() const override { return m_image->GetWidth(); }
    uint32_t GetHeight() const override { return m_image->GetHeight(); }
    int32_t GetNumFrames() const override { return m_image->GetNumFrames(); }
    bool AlphaIsValid() const override { return m_image->AlphaIsValid(); }
    uint32_t GetPaletteSize() const override { return m_image->GetPaletteSize(); }
    PixelColor GetPaletteColor(uint8_t nIndex) const override { return ToPixelColor(m_image->GetPaletteColor(nIndex)); }
    uint8_t GetNearestIndex(PixelColor color) override { return m_image->GetNearestIndex(ToRgbQuad(color)); }
    int32_t GetTransIndex() const override { return m_image->GetTransIndex(); }
    void SetTransIndex(int32_t nIndex) override { m_image->SetTransIndex(nIndex); }
    PixelColor GetTransColor() const override { return ToPixelColor(m_image->GetTransColor()); }
    void SetTransColor(PixelColor color) override { m_image->SetTransColor(ToRgbQuad(color)); }
    uint8_t GetPixelIndex(int32_t x, int32_t y) const override { return m_image->GetPixelIndex(x, y); }
    // Rows inside the picture only: outside pixels read as the transparent
    // index, which the pixel-wise path keeps.
    bool ReadIndexRow(int32_t y, uint8_t *pOut, uint32_t nWidth) const override
    {
        const PixImage &image = *m_image;
        if (!image.IsValid() || !image.IsIndexed() || y < 0 || static_cast<uint32_t>(y) >= image.GetHeight() ||
            nWidth > image.GetWidth())
            return false;
        const uint8_t *pRow = image.GetBits(static_cast<uint32_t>(y));
        switch (image.GetBpp()) {
        case 8:
            std::copy(pRow, pRow + nWidth, pOut);
            return true;
        case 4:
            // Two pixels share a byte, the left one in the high nibble: 0x3A gives 3 for x = 0 and
            // 10 for x = 1.
            for (uint32_t x = 0; x < nWidth; ++x)
                pOut[x] = static_cast<uint8_t>((x & 1) != 0 ? pRow[x >> 1] & 0x0F : pRow[x >> 1] >> 4);
            return true;
        case 1:
            // Eight pixels share a byte, the leftmost in the top bit: x = 10 reads pRow[1] shifted
            // right by 5.
            for (uint32_t x = 0; x < nWidth; ++x)
                pOut[x] = static_cast<uint8_t>((pRow[x >> 3] >> (7 - (x & 7))) & 1);
            return true;
        default:
            return false;
        }
    }
    // The result points into the image's own pixels, so it must not be used after this object is
    // gone. Null means the row is outside the picture, too wide or not 24-bit colour.
    const uint8_t *GetColorRow(int32_t y, uint32_t nWidth) const override
    {
        const PixImage &image = *m_image;
        if (!image.IsValid() || image.IsIndexed() || image.GetBpp() != 24 || y < 0 ||
            static_cast<uint32_t>(y) >= image.GetHeight() || nWidth > image.GetWidth())
            return nullptr;
        return image.GetBits(static_cast<uint32_t>(y));
    }
    PixelColor GetPixelColor(int32_t x, int32_t y) const override
    {
        return ToPixelColor(m_image->GetPixelColor(x, y, false));
    }
    uint8_t AlphaGet(int32_t x, int32_t y) const override { return m_image->AlphaGet(x, y); }
    uint32_t GetFrameDelay() const override { return m_image->GetFrameDelay(); }
    int32_t GetDroppedFrames() const override { return m_image->GetDroppedFrames(); }

    std::unique_ptr<IDecodedImage> GetFrame(int32_t nFrame) const override
    {
        const PixImage *pFrame = m_image->GetFrame(nFrame);
        if (pFrame == nullptr)
            return nullptr;
        auto copy = std::make_unique<PixImage>(*pFrame, true, true);
        // A copy that did not come out valid counts as no frame, so a returned frame can be read
        // at once.
        if (!copy->IsValid())
            return nullptr;
        return std::make_unique<PixDecodedImage>(std::move(copy));
    }

private:
    std::unique_ptr<PixImage> m_image;
};

}  // namespace

std::unique_ptr<IDecodedImage> DecodeWithDefaultCodec(std::span<const uint8_t> bytes, uint32_t dwType, bool bAllFrames,
                                                      int32_t nLastFrame)
{
    auto image = std::make_unique<PixImage>(dwType);
    if (bAllFrames) {
        // Set before Decode so that they apply to it. Without bAllFrames the image keeps its
        // defaults and nLastFrame is ignored.
        image->SetRetrieveAllFrames(true);
        image->SetFrame(nLastFrame);
    }
    // Success from Decode is not enough by itself: the image must also report itself valid before
    // it is wrapped.
    if (!image->Decode(bytes.data(), bytes.size(), dwType) || !image->IsValid())
        return nullptr;
    return std::make_unique<PixDecodedImage>(std::move(image));
}

}  // namespace engine
