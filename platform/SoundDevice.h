#pragma once
// The one audio output of the process, shared by music, samples and the
// system-sound channel. The mixer is process-wide state, so every user holds
// a SoundDeviceLease: the first lease opens the output, the last one closes
// it. A lease that could not open the output (no sound card, no driver) stays
// closed for its whole life, and its owner plays nothing: silence is never an
// error. Leases are taken and dropped on the UI thread; the lock only guards
// the count against a stray lease on another thread.
#include <cstdint>

namespace platform {

// Output format and channel layout of the mixer.
constexpr int kSoundFrequency = 44100;
constexpr int kSoundOutputChannels = 2;
constexpr int kSoundBufferFrames = 1024;
constexpr int kSoundMixChannels = 32;
// Channel 0 is reserved for the system-sound path; samples never land on it.
constexpr int kSystemSoundChannel = 0;

class SoundDeviceLease {
public:
    SoundDeviceLease();
    ~SoundDeviceLease();
    SoundDeviceLease(const SoundDeviceLease&) = delete;
    SoundDeviceLease& operator=(const SoundDeviceLease&) = delete;

    bool IsOpen() const { return m_bOpen; }

private:
    bool m_bOpen = false;
};

}  // namespace platform
