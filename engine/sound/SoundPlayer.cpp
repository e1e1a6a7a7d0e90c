/*
 * Plays one looping music track on a music device, and short effects by one of two routes: samples
 * of the registry's sound library while it is available, the system-sound device otherwise. Music
 * runs from OpenMusic to PlayMusic, after which repeated PollMusic calls keep it looping; two
 * flags hold that state. Effect calls that take a name or an id first carry out a postponed
 * library load, then choose the route. A sample handle of 0 means there is nothing to play.
 */
#include "engine/sound/SoundPlayer.h"

#include "engine/resource/EngineFiles.h"
#include "engine/resource/ResourceManager.h"
#include "platform/GbkText.h"
#include "platform/ProgramPaths.h"

#include <string>
#include <utility>

namespace engine {

namespace {

// Resource ids are 16-bit integer names; anything else names no resource.
constexpr int kMaxResourceId = 0xFFFF;

// Checked before an id is cast to uint32_t, where -1 would turn into 4294967295.
bool IsResourceId(int nId)
{
    return nId > 0 && nId <= kMaxResourceId;
}

// Id 5 with type "sound" gives the prefix followed by "5sound.sound".
std::string MakeSystemSampleKey(int nId, std::string_view type)
{
    static const std::string s_prefix = platform::Gbk(u8"系统音效");
    // The type keeps the caller's case: "sound" and "SOUND" are two entries.
    return s_prefix + std::to_string(nId) + std::string(type) + ".sound";
}

}  // namespace

// Loads no sound library: effects take the system-sound route until InitBass has run, directly or
// postponed.
SoundPlayer::SoundPlayer()
    : m_pMusic(std::make_unique<platform::MusicDevice>()),
      m_pSystemSound(std::make_unique<platform::SystemSound>()),
      m_waveStore(platform::GbkToUtf8(GetExeDir())),
      m_pRegistry(&ResourceManager::GetInstance())
{
}

SoundPlayer::~SoundPlayer()
{
    Shutdown();
}

void SoundPlayer::SetMusicDevice(std::unique_ptr<platform::IMusicDevice> pMusic)
{
    // The old device closes its own track; the new one has none open.
    m_pMusic = std::move(pMusic);
    // Without this reset PollMusic would ask the new device about a track it never opened.
    m_bMusicOpened = false;
    m_bMusicPlaying = false;
}

void SoundPlayer::SetSystemSound(std::unique_ptr<platform::ISystemSound> pSystemSound)
{
    m_pSystemSound = std::move(pSystemSound);
}

void SoundPlayer::SetWaveStore(platform::WaveStore waveStore)
{
    m_waveStore = std::move(waveStore);
}

platform::ISampleLibrary *SoundPlayer::InitBass()
{
    // A failed load leaves the flag as it was. This is the one place that sets it, so after
    // Shutdown the library stays unused until InitBass runs again.
    platform::ISampleLibrary *pLibrary = m_pRegistry->LoadBass();
    if (pLibrary != nullptr)
        m_bSoundLibraryAvailable = true;
    return pLibrary;
}

void SoundPlayer::InitDeferredBass()
{
    // The request is cleared before the load, so a library that is absent is tried once and not
    // again at each effect.
    if (std::exchange(m_bBassDeferred, false))
        InitBass();
}

bool SoundPlayer::IsSoundLibraryAvailable() const
{
    // The registry's last release unloads the library behind our back.
    return m_bSoundLibraryAvailable && m_pRegistry->IsSoundLibraryLoaded();
}

void SoundPlayer::OpenMusic(std::string_view gbkName)
{
    // Must come before the path changes, because CloseMusic names the track to the device by
    // m_strMusicPath.
    if (m_bMusicOpened)
        CloseMusic();
    m_strMusicPath = platform::ResolvePath(m_strSoundDir + std::string(gbkName));
    m_pMusic->Open(m_strMusicPath);
    m_strReply = m_pMusic->QueryLength(m_strMusicPath);
    m_bMusicOpened = true;
}

void SoundPlayer::PlayMusic()
{
    if (!m_bMusicOpened)
        return;
    m_pMusic->Play(m_strMusicPath);
    m_bMusicPlaying = true;
    m_dwPollCountdown = kMusicPollInterval;
}

void SoundPlayer::CloseMusic()
{
    if (!m_bMusicOpened)
        return;
    m_pMusic->Close(m_strMusicPath);
    m_bMusicPlaying = false;
    m_bMusicOpened = false;
}

void SoundPlayer::PollMusic()
{
    if (!m_bMusicPlaying)
        return;
    // PlayMusic sets the count to 100: passes 1 to 100 only count down, and pass 101 finds 0 and
    // asks the device.
    if (m_dwPollCountdown > 0) {
        --m_dwPollCountdown;
        return;
    }
    m_dwPollCountdown = kMusicPollInterval;
    m_strReply = m_pMusic->QueryMode(m_strMusicPath);
    // A file that never opened answers "", so it is never restarted.
    if (m_strReply != platform::kMusicModeStopped)
        return;
    m_bMusicPlaying = false;
    // PlayMusic continues from the current position, so a finished track has to be rewound first.
    // PlayMusic then sets the playing flag and the countdown again.
    m_pMusic->Rewind(m_strMusicPath);
    PlayMusic();
}

void SoundPlayer::PlayEffect(std::string_view gbkPath)
{
    InitDeferredBass();
    if (!IsSoundLibraryAvailable()) {
        // Only this route resolves the path here; the library route hands the registry the name as
        // given, which is also what the cache is searched for.
        m_pSystemSound->PlayFile(platform::ResolvePath(gbkPath));
        return;
    }
    uint32_t hSample = GetSample(gbkPath);
    if (hSample != 0)
        PlaySample(hSample);
}

void SoundPlayer::PlayEffectFile(std::string_view gbkName)
{
    PlayEffect(m_strSoundDir + std::string(gbkName));
}

void SoundPlayer::PlaySystemSound(int nId, std::string_view type)
{
    InitDeferredBass();
    if (IsSoundLibraryAvailable()) {
        uint32_t hSample = GetSystemSample(nId, type);
        if (hSample != 0)
            PlaySample(hSample);
        // Returns even when no sample was found: the system-sound route does not stand in for a
        // missing sample while the library is available.
        return;
    }
    // The system-sound call names the resource by id alone.
    if (!IsResourceId(nId))
        return;
    auto bytes = m_waveStore.LoadWave(static_cast<uint32_t>(nId), platform::kWaveResourceType);
    if (bytes)
        m_pSystemSound->PlayWave(*bytes);
}

uint32_t SoundPlayer::GetSample(std::string_view gbkName)
{
    InitDeferredBass();
    if (!IsSoundLibraryAvailable())
        return 0;
    uint32_t hSample = m_pRegistry->FindSample(gbkName);
    return hSample != 0 ? hSample : m_pRegistry->LoadSampleByName(gbkName);
}

uint32_t SoundPlayer::GetSystemSample(int nId, std::string_view type)
{
    InitDeferredBass();
    if (!IsSoundLibraryAvailable())
        return 0;
    std::string key = MakeSystemSampleKey(nId, type);
    // The cache is asked first, so a repeated sound does not read its resource again.
    if (uint32_t hSample = m_pRegistry->FindSample(key))
        return hSample;
    if (!IsResourceId(nId))
        return 0;
    auto bytes = m_waveStore.LoadWave(static_cast<uint32_t>(nId), type);
    if (!bytes)
        return 0;
    uint32_t hSample = m_pRegistry->GetSoundLibrary()->LoadSample(*bytes, kSampleMaxPlaybacks);
    m_pRegistry->AddSample(key, hSample);
    return hSample;
}

// Checks the library again because a caller may still hold a handle from before it was unloaded.
// It does not start a postponed load.
void SoundPlayer::PlaySample(uint32_t hSample)
{
    if (IsSoundLibraryAvailable())
        m_pRegistry->GetSoundLibrary()->PlaySample(hSample);
}

// Drops a postponed load too, so a later effect cannot bring the library in. A second call, such
// as the destructor's after an explicit one, finds the music closed and does nothing more.
void SoundPlayer::Shutdown()
{
    m_bBassDeferred = false;
    CloseMusic();
    m_bSoundLibraryAvailable = false;
}

// The constructor only stores the process's registry and loads nothing from it, so it can still be
// swapped for the given one here.
std::unique_ptr<ISoundPlayer> CreateSoundPlayer(ResourceManager &resources)
{
    auto pPlayer = std::make_unique<SoundPlayer>();
    pPlayer->SetResourceManager(resources);
    return pPlayer;
}

}  // namespace engine
