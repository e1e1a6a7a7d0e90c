/*
 * Maps a sound id to a file under the program directory and reads it whole; a wrong type or a
 * missing, oversized or unreadable file gives nullopt. LoadWave checks the resource type before it
 * touches the disk, then passes the path and size cap to ReadSoundFileBytes.
 */
#include "platform/WaveStore.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>

namespace platform {
namespace {

bool IsWaveResourceType(std::string_view strType)
{
    // ASCII only, so the locale has no say; only strType is folded, as kWaveResourceType is
    // already upper case.
    auto toUpper = [](char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; };
    return strType.size() == kWaveResourceType.size()
        && std::equal(strType.begin(), strType.end(), kWaveResourceType.begin(),
            [&](char a, char b) { return toUpper(a) == b; });
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadSoundFileBytes(const std::filesystem::path& path, uint64_t qwMaxBytes)
{
    std::error_code error;
    // Also turns away directories and devices, whose size says nothing about what a read would
    // give.
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    uintmax_t qwSize = std::filesystem::file_size(path, error);
    if (error || qwSize > qwMaxBytes)
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    // An empty file passes too and gives an empty vector, not nullopt.
    std::vector<uint8_t> vecBytes(static_cast<size_t>(qwSize));
    file.read(reinterpret_cast<char*>(vecBytes.data()), static_cast<std::streamsize>(vecBytes.size()));
    // A file that shrank between the size query and the read.
    if (static_cast<uint64_t>(file.gcount()) != qwSize)
        return std::nullopt;
    return vecBytes;
}

WaveStore::WaveStore(std::filesystem::path programDir)
    : m_programDir(std::move(programDir))
{
}

std::filesystem::path WaveStore::GetWavePath(uint32_t dwId) const
{
    return m_programDir / "res" / "sound" / (std::to_string(dwId) + ".wav");
}

std::optional<std::vector<uint8_t>> WaveStore::LoadWave(uint32_t dwId, std::string_view strType) const
{
    if (!IsWaveResourceType(strType))
        return std::nullopt;
    return ReadSoundFileBytes(GetWavePath(dwId), kMaxWaveResourceBytes);
}

}  // namespace platform
