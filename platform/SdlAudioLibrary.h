#pragma once
// The audio and mixer libraries, opened with dlopen by the sound device's
// warm-up (or its first lease) instead of being linked: with their codecs, synthesizer and sound-server
// clients they map some forty shared libraries that a table playing no sound
// has no use for. One table of the functions the sound code calls, each
// resolved once. Load is called under the sound device's lock; the table it
// answers stays valid for the rest of the process (the libraries are never
// closed, as the mixer's chunks and threads outlive any one device).
#include <SDL.h>
#include <SDL_mixer.h>

namespace platform {

// The runtime names of the two libraries; the development packages serve
// only their headers.
inline constexpr const char* kSdlLibraryName = "libSDL2-2.0.so.0";
inline constexpr const char* kSdlMixerLibraryName = "libSDL2_mixer-2.0.so.0";

#define MJ_SDL_AUDIO_FUNCTIONS(X) \
    X(SDL_InitSubSystem)          \
    X(SDL_QuitSubSystem)          \
    X(SDL_RWFromConstMem)         \
    X(SDL_RWFromFile)             \
    X(SDL_LoadWAV_RW)             \
    X(SDL_FreeWAV)                \
    X(SDL_BuildAudioCVT)          \
    X(SDL_ConvertAudio)           \
    X(SDL_TLSCleanup)             \
    X(Mix_Init)                   \
    X(Mix_Quit)                   \
    X(Mix_OpenAudioDevice)        \
    X(Mix_CloseAudio)             \
    X(Mix_AllocateChannels)       \
    X(Mix_ReserveChannels)        \
    X(Mix_LoadWAV)                \
    X(Mix_LoadWAV_RW)             \
    X(Mix_QuickLoad_RAW)          \
    X(Mix_FreeChunk)              \
    X(Mix_PlayChannel)            \
    X(Mix_Playing)                \
    X(Mix_HaltChannel)            \
    X(Mix_RegisterEffect)         \
    X(Mix_Resume)                 \
    X(Mix_LoadMUS)                \
    X(Mix_FreeMusic)              \
    X(Mix_MusicDuration)          \
    X(Mix_PlayMusic)              \
    X(Mix_PlayingMusic)           \
    X(Mix_HaltMusic)

class SdlAudioLibrary {
public:
#define MJ_SDL_AUDIO_MEMBER(name) decltype(&::name) name = nullptr;
    MJ_SDL_AUDIO_FUNCTIONS(MJ_SDL_AUDIO_MEMBER)
#undef MJ_SDL_AUDIO_MEMBER

    // Opens both libraries and resolves every function on the first call;
    // null when a library or one of its functions is missing, which the
    // sound code takes as an output that cannot open. The outcome is kept:
    // a machine without the libraries tries once.
    static const SdlAudioLibrary* Load();
    // The loaded table; only after a Load that answered a table.
    static const SdlAudioLibrary& Get();
    // Other file names for the two libraries, before the first Load; tests
    // name missing files to see the program go silent.
    static void UseLibraryNames(const char* pszSdl, const char* pszMixer);

private:
    bool Resolve();
};

inline const SdlAudioLibrary& GetSdlAudio()
{
    return SdlAudioLibrary::Get();
}

}  // namespace platform
