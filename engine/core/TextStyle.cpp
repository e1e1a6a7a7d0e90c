/*
 * Reads and writes the style's face name in its fixed-size, NUL-padded array.
 */
#include "engine/core/TextStyle.h"

#include <cstring>

#include "platform/GbkText.h"

namespace engine {

std::string_view TextStyle::GetFace() const
{
    return std::string_view(szFace, strnlen(szFace, kTextFaceBytes - 1));
}

void TextStyle::SetFace(std::string_view gbkFace)
{
    gbkFace = gbkFace.substr(0, gbkFace.find('\0'));
    size_t nBytes = platform::GbkCutLength(gbkFace, kTextFaceBytes - 1);
    // Clearing all 32 bytes first leaves a NUL after the at most 31 copied.
    std::memset(szFace, 0, kTextFaceBytes);
    std::memcpy(szFace, gbkFace.data(), nBytes);
}

}  // namespace engine
