/*
 * Drives the mixer's one music stream through a lease on the sound output. Open loads a track and
 * pins the output, Close frees the track and unpins it, and the calls between act only when their
 * path equals the loaded track's. Each takes a guard from the lease before it calls the mixer, and
 * two flags in the track record whether it was started and whether it still stands at its
 * beginning.
 */
#include "platform/MusicDevice.h"

#include "platform/SdlAudioLibrary.h"

#include <cmath>

namespace platform {

struct MusicTrack {
    std::string strPath;
    Mix_Music* pMusic = nullptr;
    // The mixer always starts a track from its beginning; the position is
    // kept here so that a finished track stays finished until rewound.
    bool bAtStart = true;
    bool bStarted = false;
};

MusicDevice::MusicDevice() = default;

MusicDevice::~MusicDevice()
{
    if (m_pTrack)
        Close(m_pTrack->strPath);
}

bool MusicDevice::IsOpenUnder(const std::string& strPath) const
{
    return m_pTrack && m_pTrack->strPath == strPath;
}

// Under a guard.
bool MusicDevice::IsTrackPlaying(const SoundOutputGuard& output) const
{
    return output.IsRunning() && m_pTrack->bStarted && GetSdlAudio().Mix_PlayingMusic() != 0;
}

void MusicDevice::Open(const std::string& strPath)
{
    // A second path would be a second device; the mixer has one music stream.
    if (m_pTrack && !IsOpenUnder(strPath))
        Close(m_pTrack->strPath);
    if (m_pTrack)
        return;
    // A track exists only once this has run, so the other methods use the lease untested after
    // IsOpenUnder has said yes.
    if (!m_pLease)
        m_pLease = std::make_unique<SoundDeviceLease>();
    SoundOutputGuard output = m_pLease->UseOutput(OutputUse::Play);
    if (!output.IsRunning())
        return;
    Mix_Music* pMusic = GetSdlAudio().Mix_LoadMUS(strPath.c_str());
    if (pMusic == nullptr)
        return;
    output.Pin();
    m_pTrack = std::make_unique<MusicTrack>();
    m_pTrack->strPath = strPath;
    m_pTrack->pMusic = pMusic;
}

std::string MusicDevice::QueryLength(const std::string& strPath)
{
    if (!IsOpenUnder(strPath))
        return {};
    SoundOutputGuard output = m_pLease->UseOutput(OutputUse::Query);
    double dSeconds = GetSdlAudio().Mix_MusicDuration(m_pTrack->pMusic);
    // Written as a negation so that NaN fails too; the upper bound keeps the product well within
    // llround's range. 2.5 seconds gives "2500".
    if (!(dSeconds >= 0.0) || dSeconds > 1.0e7)
        return {};
    return std::to_string(static_cast<uint64_t>(std::llround(dSeconds * 1000.0)));
}

void MusicDevice::Play(const std::string& strPath)
{
    if (!IsOpenUnder(strPath) || !m_pTrack->bAtStart)
        return;
    SoundOutputGuard output = m_pLease->UseOutput(OutputUse::Play);
    if (!output.IsRunning() || IsTrackPlaying(output))
        return;
    // On failure both flags stay as they were, so a later Play can try again.
    if (GetSdlAudio().Mix_PlayMusic(m_pTrack->pMusic, 0) != 0)
        return;
    m_pTrack->bStarted = true;
    m_pTrack->bAtStart = false;
}

void MusicDevice::Rewind(const std::string& strPath)
{
    if (!IsOpenUnder(strPath))
        return;
    // Seeking stops a playing track, as the system's seek does.
    SoundOutputGuard output = m_pLease->UseOutput(OutputUse::Query);
    if (IsTrackPlaying(output))
        GetSdlAudio().Mix_HaltMusic();
    m_pTrack->bStarted = false;
    m_pTrack->bAtStart = true;
}

void MusicDevice::Close(const std::string& strPath)
{
    if (!IsOpenUnder(strPath))
        return;
    SoundOutputGuard output = m_pLease->UseOutput(OutputUse::Query);
    if (IsTrackPlaying(output))
        GetSdlAudio().Mix_HaltMusic();
    GetSdlAudio().Mix_FreeMusic(m_pTrack->pMusic);
    // strPath may be the track's own string, as the destructor and Open pass it, so nothing may
    // read it after this.
    m_pTrack.reset();
    output.Unpin();
}

std::string MusicDevice::QueryMode(const std::string& strPath)
{
    if (!IsOpenUnder(strPath))
        return {};
    SoundOutputGuard output = m_pLease->UseOutput(OutputUse::Query);
    return IsTrackPlaying(output) ? kMusicModePlaying : kMusicModeStopped;
}

}  // namespace platform
