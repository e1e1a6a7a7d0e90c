#pragma once
// Image files other than ".pps" become ImageRecords through the image codec
// layer: the extension picks the decoder, the decoded image is turned into
// stacked top-down frames with palette, colour key, alpha and delays, and the
// codec's image is dropped.
#include "engine/resource/ImageRecord.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// The codec layer's type id for a lower-cased extension with its dot, or 0
// for one the engine does not take (only the three-letter forms and ".wbmp").
uint32_t GetImageTypeForExtension(std::string_view ext);

// Reads the whole file and decodes it; false when it cannot be read or
// decoded. image comes in with its resource id, colour key and flags set.
bool DecodeImageFile(std::string path, std::string_view ext, ImageRecord &image);
bool DecodeImageMemory(std::span<const uint8_t> bytes, std::string_view ext, ImageRecord &image);

}  // namespace engine
