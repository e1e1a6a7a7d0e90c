#pragma once
// IDecodedImage over the image codec layer's PixImage.
#include "engine/resource/ImageDecoding.h"

namespace engine {

std::unique_ptr<IDecodedImage> DecodeWithDefaultCodec(std::span<const uint8_t> bytes, uint32_t dwType, bool bAllFrames,
                                                      int32_t nLastFrame);

}  // namespace engine
