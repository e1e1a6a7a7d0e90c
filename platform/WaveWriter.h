#pragma once
// Writes small PCM WAVE files (16-bit mono, a sine tone) so tests and the
// asset generator can make their own sound fixtures.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

constexpr uint32_t kWaveHeaderBytes = 44;
constexpr uint32_t kDefaultWaveSampleRate = 22050;
// Fixtures are short; the cap keeps the size arithmetic far from overflow.
constexpr uint32_t kMaxWaveMilliseconds = 10u * 60u * 1000u;

// A whole file image; empty when the duration or rate is out of range.
std::vector<uint8_t> MakeWave(uint32_t dwMilliseconds, uint32_t dwSampleRate = kDefaultWaveSampleRate,
    double dFrequency = 440.0);

bool WriteWaveFile(const std::filesystem::path& path, uint32_t dwMilliseconds,
    uint32_t dwSampleRate = kDefaultWaveSampleRate, double dFrequency = 440.0);

}  // namespace platform
