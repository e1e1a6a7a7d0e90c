#include "platform/SoundDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <mutex>

namespace platform {
namespace {

std::mutex g_deviceLock;
int g_nOpenLeases = 0;

bool OpenOutput()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    // Decoders that are missing only make their files fail to load.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(kSoundFrequency, AUDIO_S16SYS, kSoundOutputChannels, kSoundBufferFrames) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kSoundMixChannels);
    Mix_ReserveChannels(kSystemSoundChannel + 1);
    return true;
}

void CloseOutput()
{
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

SoundDeviceLease::SoundDeviceLease()
{
    std::lock_guard<std::mutex> lock(g_deviceLock);
    if (g_nOpenLeases == 0 && !OpenOutput())
        return;
    ++g_nOpenLeases;
    m_bOpen = true;
}

SoundDeviceLease::~SoundDeviceLease()
{
    if (!m_bOpen)
        return;
    std::lock_guard<std::mutex> lock(g_deviceLock);
    if (--g_nOpenLeases == 0)
        CloseOutput();
}

}  // namespace platform
