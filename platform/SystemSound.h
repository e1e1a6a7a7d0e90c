#pragma once
// The system-sound path: one reserved mixer channel playing one WAVE sound at
// a time, asynchronously. A sound asked for while the channel still plays is
// dropped (the caller's sound does not interrupt the one playing), and so is
// anything that is not a RIFF WAVE, a missing file, or any sound when the
// output could not open: no default beep stands in for it. Answers whether
// the sound started. Paths are file-system paths (UTF-8, '/').
#include "platform/SoundDevice.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct Mix_Chunk;

namespace platform {

// Bytes of a RIFF WAVE header up to and including the form type "WAVE".
constexpr size_t kWaveFormHeaderBytes = 12;

// True when the bytes start as a RIFF WAVE file.
bool IsRiffWave(std::span<const uint8_t> bytes);

class ISystemSound {
public:
    virtual ~ISystemSound() = default;
    virtual bool PlayFile(const std::string& strPath) = 0;
    // The bytes are decoded by the call; the caller may free them.
    virtual bool PlayWave(std::span<const uint8_t> bytes) = 0;
};

// UI thread only.
class SystemSound : public ISystemSound {
public:
    SystemSound();
    ~SystemSound() override;
    SystemSound(const SystemSound&) = delete;
    SystemSound& operator=(const SystemSound&) = delete;

    bool PlayFile(const std::string& strPath) override;
    bool PlayWave(std::span<const uint8_t> bytes) override;

private:
    SoundDeviceLease& GetLease();
    bool IsChannelFree(const SoundOutputGuard& output) const;
    // Under a guard.
    void FreeLastChunk();

    // Opened at the first request and kept, so a machine without sound tries
    // once and then stays quiet.
    std::unique_ptr<SoundDeviceLease> m_pLease;
    // The chunk last played; freed on the next request that plays, never from
    // the mixer's finish callback, which runs on the audio thread.
    Mix_Chunk* m_pLastChunk = nullptr;
};

}  // namespace platform
