#include "engine/resource/CodecLayerDecoder.h"

namespace engine {

// The image codec layer is not part of the build yet: every decode fails.
std::unique_ptr<IDecodedImage> DecodeWithDefaultCodec(std::span<const uint8_t>, uint32_t, bool, int32_t)
{
    return nullptr;
}

}  // namespace engine
