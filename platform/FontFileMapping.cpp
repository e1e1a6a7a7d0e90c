#include "platform/FontFileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace platform {

namespace {

std::mutex g_lock;
// Never unmapped: Qt and FreeType read a font's bytes for as long as the font
// is in use, which is up to the program's end.
std::map<std::string, std::span<const uint8_t>> g_mapped;

std::span<const uint8_t> MapWholeFile(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    void *pData = MAP_FAILED;
    if (fstat(fd, &info) == 0 && info.st_size > 0)
        pData = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (pData == MAP_FAILED)
        return {};
    return {static_cast<const uint8_t *>(pData), static_cast<size_t>(info.st_size)};
}

}  // namespace

std::span<const uint8_t> MapFontFileShared(const std::string &path)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (auto it = g_mapped.find(path); it != g_mapped.end())
        return it->second;
    const std::span<const uint8_t> bytes = MapWholeFile(path);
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
