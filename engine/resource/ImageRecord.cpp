#include "engine/resource/ImageRecord.h"

#include <algorithm>

namespace engine {

uint64_t GetImageWalkBytes(const ImageRecord &image)
{
    uint64_t nFrames = std::max<uint64_t>(1, image.m_wFrameCount);
    return uint64_t {image.m_wWidth} * image.m_wHeight * nFrames * image.GetBytesPerPixel();
}

void FreeImage(ImageRecord &image)
{
    image = ImageRecord();
}

}  // namespace engine
