#include "platform/FontFileMapping.h"

#include "platform/MappedFile.h"

#include <map>
#include <mutex>

namespace platform {

namespace {

std::mutex g_lock;
// Never unmapped: Qt and FreeType read a font's bytes for as long as the font
// is in use, which is up to the program's end.
std::map<std::string, std::span<const uint8_t>> g_mapped;

}  // namespace

std::span<const uint8_t> MapFontFileShared(const std::string &path)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (auto it = g_mapped.find(path); it != g_mapped.end())
        return it->second;
    const std::span<const uint8_t> bytes = MapFileReadOnly(path);
    if (!bytes.empty())
        g_mapped.emplace(path, bytes);
    return bytes;
}

std::span<const uint8_t> FindSharedFontFile(const std::string &path)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_mapped.find(path);
    return it == g_mapped.end() ? std::span<const uint8_t>() : it->second;
}

}  // namespace platform
