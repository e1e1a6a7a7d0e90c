#include "platform/SoundDevice.h"

#include "platform/SdlAudioLibrary.h"

#include <chrono>
#include <condition_variable>
#include <thread>
#include <utility>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

struct DeviceState {
    std::mutex lock;
    // Wakes the closer: a use ended, a pin changed, or the last lease went.
    std::condition_variable wake;
    int nLeases = 0;
    int nPins = 0;
    bool bRunning = false;
    bool bStopping = false;
    // The warm-up thread runs; a first lease waits on warmed for its end.
    std::condition_variable warmed;
    bool bWarming = false;
    bool bWarmUpStarted = false;
    // The warm-up started the audio system and left it to the first lease,
    // which then only opens the device.
    bool bStarted = false;
    Clock::time_point lastUse;
    std::thread closer;
};

// Never destroyed: a lease kept for the whole run (the shell's built-in
// sounds) would otherwise meet a destroyed state, and a joinable thread in a
// static object ends the process at exit.
DeviceState& GetState()
{
    static DeviceState* pState = new DeviceState;
    return *pState;
}

// The same format at every open, so that samples converted at load time stay
// right after the device was closed and opened again.
bool OpenDevice()
{
    if (GetSdlAudio().Mix_OpenAudioDevice(kSoundFrequency, AUDIO_S16SYS, kSoundOutputChannels, kSoundBufferFrames, nullptr, 0) != 0)
        return false;
    GetSdlAudio().Mix_AllocateChannels(kSoundMixChannels);
    GetSdlAudio().Mix_ReserveChannels(kSystemSoundChannel + 1);
    return true;
}

void CloseDevice()
{
    GetSdlAudio().Mix_HaltChannel(-1);
    GetSdlAudio().Mix_HaltMusic();
    GetSdlAudio().Mix_CloseAudio();
}

bool StartAudioSystem()
{
    if (SdlAudioLibrary::Load() == nullptr)
        return false;
    if (GetSdlAudio().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    // Decoders that are missing only make their files fail to load.
    GetSdlAudio().Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    return true;
}

void StopAudioSystem()
{
    GetSdlAudio().Mix_Quit();
    GetSdlAudio().SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Under the lock, for the first lease.
bool OpenOutput(DeviceState& state)
{
    bool bStarted = std::exchange(state.bStarted, false);
    if (!bStarted && !StartAudioSystem())
        return false;
    if (!OpenDevice()) {
        StopAudioSystem();
        return false;
    }
    return true;
}

void RunWarmUp(DeviceState& state)
{
    {
        std::lock_guard<std::mutex> lock(state.lock);
        // A lease that came first has done the work already.
        if (state.nLeases == 0 && !state.bStarted)
            state.bStarted = StartAudioSystem();
        // The audio library keeps per-thread data for every thread that
        // called it, and this thread ends here.
        if (SdlAudioLibrary::Load() != nullptr)
            GetSdlAudio().SDL_TLSCleanup();
        state.bWarming = false;
    }
    state.warmed.notify_all();
}

bool IsMixing()
{
    return GetSdlAudio().Mix_Playing(-1) != 0 || GetSdlAudio().Mix_PlayingMusic() != 0;
}

// Sleeps while the device is closed or pinned; otherwise closes it once
// kSoundIdleCloseMs passed since the last use with nothing playing.
void RunCloser(DeviceState& state)
{
    std::unique_lock<std::mutex> lock(state.lock);
    while (!state.bStopping) {
        if (!state.bRunning || state.nPins > 0) {
            state.wake.wait(lock);
            continue;
        }
        Clock::time_point due = state.lastUse + std::chrono::milliseconds(kSoundIdleCloseMs);
        if (Clock::now() < due) {
            state.wake.wait_until(lock, due);
            continue;
        }
        if (IsMixing()) {
            state.lastUse = Clock::now();
            continue;
        }
        CloseDevice();
        state.bRunning = false;
    }
}

// One of the device's flags, read under its lock.
bool ReadFlag(bool DeviceState::*pFlag)
{
    DeviceState& state = GetState();
    std::lock_guard<std::mutex> lock(state.lock);
    return state.*pFlag;
}

}  // namespace

SoundOutputGuard::SoundOutputGuard(std::unique_lock<std::mutex> lock, bool bRunning, bool bPlay)
    : m_lock(std::move(lock)), m_bRunning(bRunning), m_bPlay(bPlay)
{
}

SoundOutputGuard::~SoundOutputGuard()
{
    if (!m_lock.owns_lock() || !m_bRunning || !m_bPlay)
        return;
    DeviceState& state = GetState();
    state.lastUse = Clock::now();
    state.wake.notify_one();
}

void SoundOutputGuard::Pin()
{
    if (m_lock.owns_lock())
        ++GetState().nPins;
}

void SoundOutputGuard::Unpin()
{
    DeviceState& state = GetState();
    if (!m_lock.owns_lock() || state.nPins == 0)
        return;
    --state.nPins;
    state.lastUse = Clock::now();
    state.wake.notify_one();
}

SoundDeviceLease::SoundDeviceLease()
{
    DeviceState& state = GetState();
    std::unique_lock<std::mutex> lock(state.lock);
    if (state.nLeases == 0) {
        // Waits for the warm-up rather than loading the libraries a second
        // time beside it.
        state.warmed.wait(lock, [&state] { return !state.bWarming; });
        if (!OpenOutput(state))
            return;
        state.bRunning = true;
        state.bStopping = false;
        state.lastUse = Clock::now();
        state.closer = std::thread(RunCloser, std::ref(state));
    }
    ++state.nLeases;
    m_bOpen = true;
}

SoundDeviceLease::~SoundDeviceLease()
{
    if (!m_bOpen)
        return;
    DeviceState& state = GetState();
    std::thread closer;
    {
        std::lock_guard<std::mutex> lock(state.lock);
        if (--state.nLeases != 0)
            return;
        state.bStopping = true;
        closer = std::move(state.closer);
    }
    state.wake.notify_one();
    if (closer.joinable())
        closer.join();
    std::lock_guard<std::mutex> lock(state.lock);
    if (state.bRunning)
        CloseDevice();
    state.bRunning = false;
    state.nPins = 0;
    StopAudioSystem();
}

SoundOutputGuard SoundDeviceLease::UseOutput(OutputUse use)
{
    DeviceState& state = GetState();
    std::unique_lock<std::mutex> lock(state.lock);
    if (!m_bOpen)
        return SoundOutputGuard(std::move(lock), false, false);
    bool bPlay = use == OutputUse::Play;
    if (!state.bRunning && bPlay)
        state.bRunning = OpenDevice();
    return SoundOutputGuard(std::move(lock), state.bRunning, bPlay);
}

bool IsSoundOutputRunning()
{
    return ReadFlag(&DeviceState::bRunning);
}

void StartSoundWarmUp()
{
    DeviceState& state = GetState();
    std::lock_guard<std::mutex> lock(state.lock);
    if (state.bWarmUpStarted)
        return;
    state.bWarmUpStarted = true;
    state.bWarming = true;
    // Detached: it ends by itself, and nothing at exit waits for it.
    std::thread(RunWarmUp, std::ref(state)).detach();
}

bool IsSoundWarmingUp()
{
    return ReadFlag(&DeviceState::bWarming);
}

void WaitForSoundWarmUp()
{
    DeviceState& state = GetState();
    std::unique_lock<std::mutex> lock(state.lock);
    state.warmed.wait(lock, [&state] { return !state.bWarming; });
}

}  // namespace platform
