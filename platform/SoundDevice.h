#pragma once
// The one audio output of the process, shared by music, samples and the
// system-sound channel. The mixer is process-wide state, so every user holds
// a SoundDeviceLease: the first lease opens the output, the last one closes
// it. A lease that could not open the output (no sound card, no driver) stays
// closed for its whole life, and its owner plays nothing: silence is never an
// error. Leases are taken and dropped on the UI thread.
//
// An open output mixes (and its audio thread wakes) many times a second even
// when it mixes silence, so the output device is closed once nothing has
// played for kSoundIdleCloseMs, and opened again by the next use that plays.
// The mixer's channels, loaded samples and format survive that: the device
// always opens in the one format below. A loaded music track keeps the device
// open (pinned), as the mixer's music decoders belong to an open device. The
// closing runs on a small thread of this module that sleeps while the output
// is closed; so every mixer call, on any thread, runs under a
// SoundOutputGuard, which holds the device's lock.
#include <cstdint>
#include <mutex>

namespace platform {

// Output format and channel layout of the mixer.
constexpr int kSoundFrequency = 44100;
constexpr int kSoundOutputChannels = 2;
constexpr int kSoundBufferFrames = 1024;
constexpr int kSoundMixChannels = 32;
// Channel 0 is reserved for the system-sound path; samples never land on it.
constexpr int kSystemSoundChannel = 0;
// Silence this long closes the output device. Sounds at the table come a
// second or so apart while a hand is played, so a hand keeps its device, and
// an idle table loses it quickly.
constexpr uint32_t kSoundIdleCloseMs = 1000;

enum class OutputUse {
    // About to load or start a sound: a closed device opens again.
    Play,
    // Only asks or stops: a closed device stays closed (nothing plays on it).
    Query,
};

// Holds the device's lock for one stretch of mixer calls. IsRunning tells
// whether the output device is open: mixer calls are made only then. A guard
// for OutputUse::Play counts as use, and the idle time starts again from its
// end.
class SoundOutputGuard {
public:
    SoundOutputGuard(SoundOutputGuard&&) = default;
    SoundOutputGuard& operator=(SoundOutputGuard&&) = delete;
    ~SoundOutputGuard();

    bool IsRunning() const { return m_bRunning; }
    // Keeps the device open until the matching Unpin (a loaded music track).
    void Pin();
    void Unpin();

private:
    friend class SoundDeviceLease;
    SoundOutputGuard(std::unique_lock<std::mutex> lock, bool bRunning, bool bPlay);

    std::unique_lock<std::mutex> m_lock;
    bool m_bRunning = false;
    bool m_bPlay = false;
};

class SoundDeviceLease {
public:
    SoundDeviceLease();
    ~SoundDeviceLease();
    SoundDeviceLease(const SoundDeviceLease&) = delete;
    SoundDeviceLease& operator=(const SoundDeviceLease&) = delete;

    bool IsOpen() const { return m_bOpen; }
    // Never running for a lease that is not open.
    SoundOutputGuard UseOutput(OutputUse use);

private:
    bool m_bOpen = false;
};

// Whether the output device is open now (not only leased); for tests and the
// program's own diagnostics.
bool IsSoundOutputRunning();

// Loads the audio libraries and starts the audio system on a thread of its
// own, so that the first lease only opens the device. The program calls it
// once its window has painted: the loading (some forty shared libraries) is
// kept off the path to the first picture and off the first sound. A lease
// taken while the warm-up runs waits for it; one taken before it starts
// loads the libraries itself, and the warm-up then finds nothing to do.
// Further calls do nothing.
void StartSoundWarmUp();
// True from StartSoundWarmUp until its thread has finished (loaded or not).
bool IsSoundWarmingUp();
// Returns once no warm-up runs: the program calls it before it ends, so that
// no library is still being loaded while the process takes itself down.
void WaitForSoundWarmUp();

}  // namespace platform
