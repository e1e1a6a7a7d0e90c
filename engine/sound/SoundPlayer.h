#pragma once
// The engine's sounds: one background music track, looped by polling, and
// short effects, played through the registry's optional sound library (with
// its sample cache) or, without it, through the system-sound path. Built-in
// effects are the program's WAVE resources.
//
// The player owns its music device and system-sound path and reads the
// built-in sounds through a wave store; all three can be replaced, which the
// tests do. The sound library and the sample cache belong to the resource
// registry. Names and directories are GBK texts in the system's form ('\\');
// they reach the devices as file-system paths. No result of a device is
// reported: a missing file is silence. UI thread only.
#include "engine/core/SoundPlayerInterface.h"
#include "platform/MusicDevice.h"
#include "platform/SampleLibrary.h"
#include "platform/SystemSound.h"
#include "platform/WaveStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class ResourceManager;

// Dispatch passes between two questions about the music's state.
constexpr uint32_t kMusicPollInterval = 100;

class SoundPlayer : public ISoundPlayer {
public:
    // The mixer's devices (each opens the output only when first used), the
    // process's registry and the built-in sounds beside the program.
    SoundPlayer();
    // Closes the music.
    ~SoundPlayer() override;
    SoundPlayer(const SoundPlayer &) = delete;
    SoundPlayer &operator=(const SoundPlayer &) = delete;

    // The devices are owned and never null. A new music device starts with
    // nothing opened (the old one closes its track as it goes).
    void SetMusicDevice(std::unique_ptr<platform::IMusicDevice> pMusic);
    void SetSystemSound(std::unique_ptr<platform::ISystemSound> pSystemSound);
    void SetWaveStore(platform::WaveStore waveStore);
    // Not owned; it must outlive the player.
    void SetResourceManager(ResourceManager &registry) { m_pRegistry = &registry; }

    // The caller includes the trailing separator.
    void SetSoundDirectory(std::string gbkDirectory) override { m_strSoundDir = std::move(gbkDirectory); }
    const std::string &GetSoundDirectory() const override { return m_strSoundDir; }
    // Loads the registry's sound library; the library, or none when absent.
    platform::ISampleLibrary *InitBass();
    // InitBass at the first effect instead of now: taking the library opens
    // the output, which a start-up that plays nothing yet need not wait for.
    void InitBassAtFirstSound() { m_bBassDeferred = true; }
    // True only while the player was given the library and the registry
    // still holds it loaded.
    bool IsSoundLibraryAvailable() const;

    // Opens sound directory + name, closing any music opened before. The
    // music counts as opened even when the file did not open.
    void OpenMusic(std::string_view gbkName) override;
    // Plays the opened music from where it stands.
    void PlayMusic() override;
    void CloseMusic() override;
    // Called once per message-dispatch pass: every 101st pass asks the
    // device for the state and restarts a track that stopped.
    void PollMusic() override;
    bool IsMusicOpened() const override { return m_bMusicOpened; }
    bool IsMusicPlaying() const override { return m_bMusicPlaying; }
    // The music file as the device knows it.
    const std::string &GetMusicPath() const { return m_strMusicPath; }

    void PlayEffect(std::string_view gbkPath) override;
    void PlayEffectFile(std::string_view gbkName) override;
    // A built-in WAVE sound by resource id; the type text is "sound" for the
    // button clicks.
    void PlaySystemSound(int nId, std::string_view type) override;

    // The sample for a name, through the cache; 0 when there is none.
    uint32_t GetSample(std::string_view gbkName);
    // The sample of a built-in sound, cached under "系统音效<id><type>.sound".
    uint32_t GetSystemSample(int nId, std::string_view type);
    void PlaySample(uint32_t hSample);

    // Closes the music and stops using the library (the registry unloads it).
    void Shutdown() override;

private:
    void InitDeferredBass();

    std::unique_ptr<platform::IMusicDevice> m_pMusic;
    std::unique_ptr<platform::ISystemSound> m_pSystemSound;
    platform::WaveStore m_waveStore;
    ResourceManager *m_pRegistry;
    // The device's last answer.
    std::string m_strReply;
    bool m_bMusicOpened = false;
    bool m_bMusicPlaying = false;
    uint32_t m_dwPollCountdown = 0;
    std::string m_strMusicPath;
    std::string m_strSoundDir;
    bool m_bSoundLibraryAvailable = false;
    bool m_bBassDeferred = false;
};

}  // namespace engine
