#include "shell/BuiltinSound.h"

#include "platform/ProgramPaths.h"
#include "platform/SystemSound.h"
#include "platform/WaveStore.h"

bool PlayBuiltinSoundFrom(platform::ISystemSound &sound, const platform::WaveStore &store, uint32_t dwId)
{
    auto bytes = store.LoadWave(dwId, platform::kWaveResourceType);
    return bytes && sound.PlayWave(*bytes);
}

bool PlayBuiltinSound(uint32_t dwId)
{
    // UI thread only, as the channel is.
    // Never destroyed: the mixer may already be gone when statics die.
    static platform::SystemSound &sound = *new platform::SystemSound;
    static const platform::WaveStore store(platform::GetProgramDir());
    return PlayBuiltinSoundFrom(sound, store, dwId);
}

bool PlayBuiltinSoundFlags(uint32_t dwId, uint32_t)
{
    return PlayBuiltinSound(dwId);
}
