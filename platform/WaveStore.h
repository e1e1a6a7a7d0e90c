#pragma once
// The program's built-in WAVE sounds, resource type "SOUND", laid out as
// files res/sound/<id>.wav in the program directory. A lookup answers the
// file's bytes, or nothing when the type is not "SOUND" (in any case) or the
// file is missing, unreadable or oversized.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

// The ids the program ships, as {first, last} ranges.
struct SoundIdRange {
    uint32_t dwFirst;
    uint32_t dwLast;
};
inline constexpr std::array<SoundIdRange, 2> kBuiltInSoundIds { { { 29000, 29015 }, { 29100, 29108 } } };

// The built-in sounds are clicks and short table effects of a few kilobytes;
// the cap keeps a damaged or foreign file from being read whole.
constexpr uint64_t kMaxWaveResourceBytes = 16u * 1024u * 1024u;

inline constexpr std::string_view kWaveResourceType = "SOUND";

// Reads a whole file of at most qwMaxBytes bytes; nothing when it is missing,
// unreadable or bigger.
std::optional<std::vector<uint8_t>> ReadSoundFileBytes(const std::filesystem::path& path, uint64_t qwMaxBytes);

class WaveStore {
public:
    explicit WaveStore(std::filesystem::path programDir);

    std::filesystem::path GetWavePath(uint32_t dwId) const;
    std::optional<std::vector<uint8_t>> LoadWave(uint32_t dwId, std::string_view strType) const;

private:
    std::filesystem::path m_programDir;
};

}  // namespace platform
