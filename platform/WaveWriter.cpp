/*
 * Builds a complete WAVE image in memory, header fields first and then one 16-bit sample per
 * frame, and can write it to disk. The append helpers emit little-endian bytes whatever the host's
 * byte order. MakeWave answers an empty vector for a bad duration or rate, and WriteWaveFile takes
 * that as failure before it opens the file.
 */
#include "platform/WaveWriter.h"

#include <cmath>
#include <fstream>
#include <numbers>

namespace platform {
namespace {

constexpr uint16_t kPcmFormat = 1;
constexpr uint16_t kMonoChannels = 1;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint32_t kBytesPerFrame = kMonoChannels * kBitsPerSample / 8;
constexpr uint32_t kFormatChunkBytes = 16;
// Highest rate the format's 32-bit byte rate field and common decoders take.
constexpr uint32_t kMaxWaveSampleRate = 192000;

void AppendTag(std::vector<uint8_t>& vecOut, const char (&szTag)[5])
{
    // The array holds four characters and the terminator, which is left out.
    vecOut.insert(vecOut.end(), szTag, szTag + 4);
}

void AppendU16(std::vector<uint8_t>& vecOut, uint16_t wValue)
{
    vecOut.push_back(static_cast<uint8_t>(wValue));
    vecOut.push_back(static_cast<uint8_t>(wValue >> 8));
}

void AppendU32(std::vector<uint8_t>& vecOut, uint32_t dwValue)
{
    AppendU16(vecOut, static_cast<uint16_t>(dwValue));
    AppendU16(vecOut, static_cast<uint16_t>(dwValue >> 16));
}

}  // namespace

std::vector<uint8_t> MakeWave(uint32_t dwMilliseconds, uint32_t dwSampleRate, double dFrequency)
{
    if (dwMilliseconds > kMaxWaveMilliseconds || dwSampleRate == 0 || dwSampleRate > kMaxWaveSampleRate)
        return {};
    // Multiplied in 64 bits, as 192000 * 600000 exceeds 32 bits; a part frame is dropped. 10 ms at
    // 22050 Hz gives 220 frames and 440 data bytes.
    uint64_t qwFrames = static_cast<uint64_t>(dwSampleRate) * dwMilliseconds / 1000u;
    uint32_t dwDataBytes = static_cast<uint32_t>(qwFrames * kBytesPerFrame);

    std::vector<uint8_t> vecOut;
    vecOut.reserve(kWaveHeaderBytes + dwDataBytes);
    AppendTag(vecOut, "RIFF");
    // The RIFF size leaves out its own tag and size field: 36 + 440 = 476 for that example.
    AppendU32(vecOut, kWaveHeaderBytes - 8 + dwDataBytes);
    AppendTag(vecOut, "WAVE");
    AppendTag(vecOut, "fmt ");
    AppendU32(vecOut, kFormatChunkBytes);
    AppendU16(vecOut, kPcmFormat);
    AppendU16(vecOut, kMonoChannels);
    AppendU32(vecOut, dwSampleRate);
    AppendU32(vecOut, dwSampleRate * kBytesPerFrame);
    AppendU16(vecOut, static_cast<uint16_t>(kBytesPerFrame));
    AppendU16(vecOut, kBitsPerSample);
    AppendTag(vecOut, "data");
    AppendU32(vecOut, dwDataBytes);
    for (uint64_t i = 0; i < qwFrames; ++i) {
        double dPhase = 2.0 * std::numbers::pi * dFrequency * static_cast<double>(i) / dwSampleRate;
        // Half scale: loud enough to hear through the disk driver, never clipping.
        AppendU16(vecOut, static_cast<uint16_t>(static_cast<int16_t>(std::lround(16383.0 * std::sin(dPhase)))));
    }
    return vecOut;
}

bool WriteWaveFile(const std::filesystem::path& path, uint32_t dwMilliseconds, uint32_t dwSampleRate,
    double dFrequency)
{
    std::vector<uint8_t> vecWave = MakeWave(dwMilliseconds, dwSampleRate, dFrequency);
    // A duration of 0 is not empty: it still has the 44 header bytes.
    if (vecWave.empty())
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(vecWave.data()), static_cast<std::streamsize>(vecWave.size()));
    return static_cast<bool>(file);
}

}  // namespace platform
