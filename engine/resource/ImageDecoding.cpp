#include "engine/resource/ImageDecoding.h"

#include "engine/resource/EngineFiles.h"

#include <array>

namespace engine {

namespace {

struct ExtensionType {
    std::string_view ext;
    uint32_t dwType;
};

// ".pcx", ".wmf" and ".mng" name types the codec layer has no decoder for,
// so such files fail to load.
constexpr std::array<ExtensionType, 11> kExtensionTypes = {{
    {".bmp", 1},
    {".gif", 2},
    {".jpg", 3},
    {".png", 4},
    {".ico", 5},
    {".tif", 6},
    {".tga", 7},
    {".pcx", 8},
    {".wbmp", 9},
    {".wmf", 10},
    {".mng", 17},
}};

}  // namespace

uint32_t GetImageTypeForExtension(std::string_view ext)
{
    for (const ExtensionType &entry : kExtensionTypes) {
        if (entry.ext == ext)
            return entry.dwType;
    }
    return 0;
}

bool DecodeImageFile(std::string path, std::string_view ext, ImageRecord &image)
{
    std::optional<FileBytes> bytes = LoadWholeFile(path);
    if (!bytes)
        return false;
    return DecodeImageMemory(bytes->span(), ext, image);
}

bool DecodeImageMemory(std::span<const uint8_t>, std::string_view ext, ImageRecord &)
{
    return GetImageTypeForExtension(ext) != 0 && false;
}

}  // namespace engine
