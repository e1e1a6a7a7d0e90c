#include "platform/SampleLibrary.h"

#include "platform/SdlAudioLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

bool IsSampleLibraryDisabled()
{
    const char* pszValue = std::getenv(kNoSampleLibraryVariable);
    return pszValue != nullptr && pszValue[0] != '\0' && std::strcmp(pszValue, "0") != 0;
}

}  // namespace

SampleLibrary::SampleLibrary() = default;

SampleLibrary::~SampleLibrary()
{
    Free();
}

bool SampleLibrary::Init()
{
    if (IsOpen())
        return true;
    if (IsSampleLibraryDisabled())
        return false;
    m_pLease = std::make_unique<SoundDeviceLease>();
    if (!m_pLease->IsOpen()) {
        m_pLease.reset();
        return false;
    }
    m_vecChannels.assign(static_cast<size_t>(kSoundMixChannels), ChannelUse {});
    return true;
}

void SampleLibrary::Start()
{
    if (!IsOpen())
        return;
    // A closed device has no paused channel to resume.
    SoundOutputGuard output = m_pLease->UseOutput(OutputUse::Query);
    if (output.IsRunning())
        GetSdlAudio().Mix_Resume(-1);
}

uint32_t SampleLibrary::AddSample(Mix_Chunk* pChunk, uint32_t dwMaxPlaybacks)
{
    if (pChunk == nullptr)
        return 0;
    // Handles are never reused within a run; 0 stays "no sample" across a wrap.
    if (++m_hLastSample == 0)
        ++m_hLastSample;
    m_mapSamples[m_hLastSample] = Sample { pChunk, std::max<uint32_t>(dwMaxPlaybacks, 1) };
    return m_hLastSample;
}

uint32_t SampleLibrary::LoadSample(std::span<const uint8_t> bytes, uint32_t dwMaxPlaybacks)
{
    if (!IsOpen() || bytes.empty() || bytes.size() > kMaxSampleBytes)
        return 0;
    // Loading converts to the device's format, which needs the device open.
    SoundOutputGuard output = m_pLease->UseOutput(OutputUse::Play);
    if (!output.IsRunning())
        return 0;
    SDL_RWops* pSource = GetSdlAudio().SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (pSource == nullptr)
        return 0;
    return AddSample(GetSdlAudio().Mix_LoadWAV_RW(pSource, 1), dwMaxPlaybacks);
}

uint32_t SampleLibrary::LoadSampleFile(const std::string& strPath, uint32_t dwMaxPlaybacks)
{
    if (!IsOpen())
        return 0;
    SoundOutputGuard output = m_pLease->UseOutput(OutputUse::Play);
    if (!output.IsRunning())
        return 0;
    return AddSample(GetSdlAudio().Mix_LoadWAV(strPath.c_str()), dwMaxPlaybacks);
}

// -1 while the sample may still take a free channel; otherwise its channel
// that was started earliest, to be restarted. Under a running guard.
int SampleLibrary::FindChannelToReuse(uint32_t hSample, uint32_t dwMaxPlaybacks) const
{
    uint32_t dwBusy = 0;
    int nOldest = -1;
    for (size_t i = 0; i < m_vecChannels.size(); ++i) {
        const ChannelUse& use = m_vecChannels[i];
        if (use.hSample != hSample || GetSdlAudio().Mix_Playing(static_cast<int>(i)) == 0)
            continue;
        ++dwBusy;
        if (nOldest < 0 || use.qwStartSerial < m_vecChannels[static_cast<size_t>(nOldest)].qwStartSerial)
            nOldest = static_cast<int>(i);
    }
    return dwBusy >= dwMaxPlaybacks ? nOldest : -1;
}

int SampleLibrary::PlaySample(uint32_t hSample)
{
    if (!IsOpen())
        return -1;
    auto it = m_mapSamples.find(hSample);
    if (it == m_mapSamples.end())
        return -1;
    SoundOutputGuard output = m_pLease->UseOutput(OutputUse::Play);
    if (!output.IsRunning())
        return -1;
    int nChannel = FindChannelToReuse(hSample, it->second.dwMaxPlaybacks);
    nChannel = GetSdlAudio().Mix_PlayChannel(nChannel, it->second.pChunk, 0);
    if (nChannel < 0 || static_cast<size_t>(nChannel) >= m_vecChannels.size())
        return -1;
    m_vecChannels[static_cast<size_t>(nChannel)] = ChannelUse { hSample, ++m_qwStartSerial };
    return nChannel;
}

void SampleLibrary::Stop()
{
    if (!IsOpen())
        return;
    SoundOutputGuard output = m_pLease->UseOutput(OutputUse::Query);
    for (size_t i = 0; i < m_vecChannels.size(); ++i) {
        if (m_vecChannels[i].hSample != 0 && output.IsRunning())
            GetSdlAudio().Mix_HaltChannel(static_cast<int>(i));
        m_vecChannels[i] = ChannelUse {};
    }
}

void SampleLibrary::Free()
{
    Stop();
    if (IsOpen()) {
        // Freeing a chunk halts any channel still playing it; a closed
        // device plays none.
        SoundOutputGuard output = m_pLease->UseOutput(OutputUse::Query);
        for (auto& [hSample, sample] : m_mapSamples)
            GetSdlAudio().Mix_FreeChunk(sample.pChunk);
    }
    m_mapSamples.clear();
    m_vecChannels.clear();
    m_pLease.reset();
}

}  // namespace platform
