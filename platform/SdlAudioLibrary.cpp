/*
 * Opens the SDL and mixer libraries at run time and fills one process-wide table with their
 * functions' addresses. Load does the work on its first call and keeps the outcome, failure
 * included, in g_eState; UseLibraryNames has to come before that call, and Get after a Load that
 * succeeded.
 */
#include "platform/SdlAudioLibrary.h"

#include <dlfcn.h>

#include <cassert>

namespace platform {
namespace {

enum class LoadState {
    NotTried,
    Loaded,
    Missing,
};

LoadState g_eState = LoadState::NotTried;
SdlAudioLibrary g_library;
const char* g_pszSdlName = kSdlLibraryName;
const char* g_pszMixerName = kSdlMixerLibraryName;

}  // namespace

bool SdlAudioLibrary::Resolve()
{
    // Global, so the mixer finds the audio library's symbols by name, as it
    // would when linked; the handles stay open for the process.
    void* pSdl = dlopen(g_pszSdlName, RTLD_NOW | RTLD_GLOBAL);
    if (pSdl == nullptr)
        return false;
    void* pMixer = dlopen(g_pszMixerName, RTLD_NOW | RTLD_GLOBAL);
    if (pMixer == nullptr)
        return false;
    bool bComplete = true;
// The member's name doubles as the symbol's, looked up through the audio library's handle first,
// then the mixer's. A symbol found in neither leaves its member null and makes the result false,
// though the rest are still looked up.
#define MJ_SDL_AUDIO_RESOLVE(name)                                                   \
    {                                                                                \
        void* pSymbol = dlsym(pSdl, #name);                                          \
        if (pSymbol == nullptr)                                                      \
            pSymbol = dlsym(pMixer, #name);                                          \
        name = reinterpret_cast<decltype(name)>(pSymbol);                            \
        bComplete = bComplete && pSymbol != nullptr;                                 \
    }
    MJ_SDL_AUDIO_FUNCTIONS(MJ_SDL_AUDIO_RESOLVE)
#undef MJ_SDL_AUDIO_RESOLVE
    return bComplete;
}

const SdlAudioLibrary* SdlAudioLibrary::Load()
{
    if (g_eState == LoadState::NotTried)
        g_eState = g_library.Resolve() ? LoadState::Loaded : LoadState::Missing;
    return g_eState == LoadState::Loaded ? &g_library : nullptr;
}

void SdlAudioLibrary::UseLibraryNames(const char* pszSdl, const char* pszMixer)
{
    assert(g_eState == LoadState::NotTried);
    // Only the pointers are kept, so both strings must still exist at the first Load.
    g_pszSdlName = pszSdl;
    g_pszMixerName = pszMixer;
}

const SdlAudioLibrary& SdlAudioLibrary::Get()
{
    assert(g_eState == LoadState::Loaded);
    return g_library;
}

}  // namespace platform
