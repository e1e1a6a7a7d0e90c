/*
 * Plays one WAVE at a time on the reserved mixer channel and answers whether it started. PlayFile
 * drops the request early while the channel is busy, then hands the file's bytes to PlayWave,
 * which checks again under its own guard before decoding. The lease is taken at the first request,
 * and the last decoded chunk is kept until a later one replaces it or the object dies.
 */
#include "platform/SystemSound.h"

#include "platform/SdlAudioLibrary.h"
#include "platform/WaveStore.h"

#include <cstring>

namespace platform {
namespace {

// A sound file for this path is an effect; the cap keeps a stray big file
// from being read whole.
constexpr uint64_t kMaxSystemSoundBytes = 64u * 1024u * 1024u;

}  // namespace

bool IsRiffWave(std::span<const uint8_t> bytes)
{
    return bytes.size() >= kWaveFormHeaderBytes
        && std::memcmp(bytes.data(), "RIFF", 4) == 0
        && std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

SystemSound::SystemSound() = default;

SystemSound::~SystemSound()
{
    if (m_pLastChunk == nullptr)
        return;
    SoundOutputGuard output = m_pLease->UseOutput(OutputUse::Query);
    FreeLastChunk();
}

bool SystemSound::IsChannelFree(const SoundOutputGuard& output) const
{
    return !output.IsRunning() || GetSdlAudio().Mix_Playing(kSystemSoundChannel) == 0;
}

SoundDeviceLease& SystemSound::GetLease()
{
    if (!m_pLease)
        m_pLease = std::make_unique<SoundDeviceLease>();
    return *m_pLease;
}

void SystemSound::FreeLastChunk()
{
    if (m_pLastChunk == nullptr)
        return;
    GetSdlAudio().Mix_FreeChunk(m_pLastChunk);
    m_pLastChunk = nullptr;
}

bool SystemSound::PlayFile(const std::string& strPath)
{
    // Dropped before the file is read: a busy channel costs no disk access.
    SoundDeviceLease& lease = GetLease();
    // The temporary guard ends with this condition, so its lock is released before PlayWave locks
    // the same mutex again.
    if (!lease.IsOpen() || !IsChannelFree(lease.UseOutput(OutputUse::Query)))
        return false;
    auto bytes = ReadSoundFileBytes(strPath, kMaxSystemSoundBytes);
    return bytes && PlayWave(*bytes);
}

bool SystemSound::PlayWave(std::span<const uint8_t> bytes)
{
    SoundDeviceLease& lease = GetLease();
    if (!lease.IsOpen() || !IsRiffWave(bytes) || bytes.size() > kMaxSystemSoundBytes)
        return false;
    SoundOutputGuard output = lease.UseOutput(OutputUse::Play);
    if (!output.IsRunning() || !IsChannelFree(output))
        return false;
    SDL_RWops* pSource = GetSdlAudio().SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (pSource == nullptr)
        return false;
    // The 1 makes the mixer library close pSource, on failure too.
    Mix_Chunk* pChunk = GetSdlAudio().Mix_LoadWAV_RW(pSource, 1);
    if (pChunk == nullptr)
        return false;
    // The old chunk goes only after the new one has decoded, and the free channel shows it is no
    // longer playing.
    FreeLastChunk();
    m_pLastChunk = pChunk;
    return GetSdlAudio().Mix_PlayChannel(kSystemSoundChannel, pChunk, 0) == kSystemSoundChannel;
}

}  // namespace platform
