#pragma once
// The program's built-in WAVE sounds (ids 29000-29015, 29100-29108), played
// on the system-sound channel: asynchronously, without a default sound, and
// never cutting off a sound that is still playing.
#include <cstdint>

namespace platform {
class ISystemSound;
class WaveStore;
}

// A player asks the own player something (a look-on or an exit request).
inline constexpr uint32_t kBuiltinSoundRequest = 29015;

bool PlayBuiltinSound(uint32_t dwId);
// The flags of the system's call; the sound channel here always plays
// asynchronously without a default sound, so they change nothing.
bool PlayBuiltinSoundFlags(uint32_t dwId, uint32_t dwFlags);

// Plays through the given channel and store; PlayBuiltinSound uses the
// program's own.
bool PlayBuiltinSoundFrom(platform::ISystemSound &sound, const platform::WaveStore &store, uint32_t dwId);
