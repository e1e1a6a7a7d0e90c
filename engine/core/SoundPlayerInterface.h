#pragma once
// What the facade, its buttons and scripts ask of the engine's sounds: the
// music track, effects and the built-in sounds. The player in engine/sound
// implements it; the core owns one made by CreateSoundPlayer. Names and
// directories are GBK texts in the system's form ('\\'). UI thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class ResourceManager;

class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;

    // The caller includes the trailing separator.
    virtual void SetSoundDirectory(std::string gbkDirectory) = 0;
    virtual const std::string &GetSoundDirectory() const = 0;

    // Opens sound directory + name, closing any music opened before.
    virtual void OpenMusic(std::string_view gbkName) = 0;
    virtual void PlayMusic() = 0;
    virtual void CloseMusic() = 0;
    // Called once per message-dispatch pass.
    virtual void PollMusic() = 0;
    virtual bool IsMusicOpened() const = 0;
    virtual bool IsMusicPlaying() const = 0;

    virtual void PlayEffect(std::string_view gbkPath) = 0;
    virtual void PlayEffectFile(std::string_view gbkName) = 0;
    // A built-in WAVE sound by resource id; "sound" for the button clicks.
    virtual void PlaySystemSound(int nId, std::string_view type) = 0;

    // Closes the music and stops using the sound library.
    virtual void Shutdown() = 0;
};

// The player every new core gets, reading through the given registry;
// defined beside the player.
std::unique_ptr<ISoundPlayer> CreateSoundPlayer(ResourceManager &resources);

}  // namespace engine
