#include "platform/SampleLibrary.h"

#include "platform/SdlAudioLibrary.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace platform {
namespace {

bool IsSampleLibraryDisabled()
{
    const char* pszValue = std::getenv(kNoSampleLibraryVariable);
    return pszValue != nullptr && pszValue[0] != '\0' && std::strcmp(pszValue, "0") != 0;
}

// Audio dropped or converted, in bytes, after which the heap's free pages
// are given back.
constexpr uint64_t kHeapReturnBytes = 1024u * 1024u;

// The mixer's chunk of a source, converted to the device's format.
Mix_Chunk* LoadConvertedChunk(const std::string& strPath, std::span<const uint8_t> bytes)
{
    if (!strPath.empty())
        return GetSdlAudio().Mix_LoadWAV(strPath.c_str());
    SDL_RWops* pSource = GetSdlAudio().SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    return pSource != nullptr ? GetSdlAudio().Mix_LoadWAV_RW(pSource, 1) : nullptr;
}

}  // namespace

SampleLibrary::SampleLibrary(uint64_t qwCacheBytes)
    : m_qwCacheBytes(qwCacheBytes)
{
}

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

bool SampleLibrary::ConvertSample(Sample& sample)
{
    Mix_Chunk* pLoaded = LoadConvertedChunk(sample.strPath, sample.vecBytes);
    if (pLoaded == nullptr)
        return false;
    // The loader's block is sized for its conversion steps, many times the
    // audio it ends with (a 22,050 Hz mono voice took sixteen times its
    // file); the sample keeps a copy of only the audio, and the block goes.
    const uint32_t dwBytes = pLoaded->alen;
    AudioBuffer pAudio(static_cast<uint8_t*>(std::malloc(std::max<uint32_t>(dwBytes, 1))));
    if (pAudio && dwBytes != 0)
        std::memcpy(pAudio.get(), pLoaded->abuf, dwBytes);
    GetSdlAudio().Mix_FreeChunk(pLoaded);
    // The loader's block, freed now, was many times the audio: counted as
    // the audio, its pages go back with a dropped sample's.
    m_qwFreedBytes += dwBytes;
    Mix_Chunk* pChunk = pAudio ? GetSdlAudio().Mix_QuickLoad_RAW(pAudio.get(), dwBytes) : nullptr;
    if (pChunk == nullptr)
        return false;
    sample.pChunk = pChunk;
    sample.pAudio = std::move(pAudio);
    sample.dwAudioBytes = dwBytes;
    m_qwHeldBytes += dwBytes;
    return true;
}

void SampleLibrary::DropSample(Sample& sample)
{
    if (sample.pChunk == nullptr)
        return;
    // Halts any channel still playing the chunk before its audio goes.
    GetSdlAudio().Mix_FreeChunk(sample.pChunk);
    sample.pChunk = nullptr;
    sample.pAudio.reset();
    m_qwHeldBytes -= sample.dwAudioBytes;
    sample.dwAudioBytes = 0;
}

void SampleLibrary::TrimToBudget(uint32_t hKeep)
{
    if (m_qwHeldBytes > m_qwCacheBytes)
        DropLeastRecent(hKeep);
    // A dropped sample's audio, and the loader's blocks freed while
    // converting, lie between blocks still in use, where the heap keeps
    // their pages resident. Giving them back walks the whole heap (a few
    // milliseconds in the program), so it waits for a few voices' worth.
    if (m_qwFreedBytes >= kHeapReturnBytes) {
        m_qwFreedBytes = 0;
        malloc_trim(0);
    }
}

void SampleLibrary::DropLeastRecent(uint32_t hKeep)
{
    std::set<uint32_t> setPlaying;
    for (size_t i = 0; i < m_vecChannels.size(); ++i) {
        if (m_vecChannels[i].hSample != 0 && GetSdlAudio().Mix_Playing(static_cast<int>(i)) != 0)
            setPlaying.insert(m_vecChannels[i].hSample);
    }
    while (m_qwHeldBytes > m_qwCacheBytes) {
        Sample* pOldest = nullptr;
        for (auto& [hSample, sample] : m_mapSamples) {
            if (sample.pChunk == nullptr || hSample == hKeep || setPlaying.count(hSample) != 0)
                continue;
            if (pOldest == nullptr || sample.qwLastUse < pOldest->qwLastUse)
                pOldest = &sample;
        }
        // What is left plays now: a load or play after it ends trims again.
        if (pOldest == nullptr)
            break;
        m_qwFreedBytes += pOldest->dwAudioBytes;
        DropSample(*pOldest);
    }
}

uint32_t SampleLibrary::AddSample(Sample sample)
{
    // Handles are never reused within a run; 0 stays "no sample" across a wrap.
    if (++m_hLastSample == 0)
        ++m_hLastSample;
    sample.dwMaxPlaybacks = std::max<uint32_t>(sample.dwMaxPlaybacks, 1);
    sample.qwLastUse = ++m_qwUseSerial;
    m_mapSamples[m_hLastSample] = std::move(sample);
    TrimToBudget(m_hLastSample);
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
    Sample sample;
    sample.vecBytes.assign(bytes.begin(), bytes.end());
    sample.dwMaxPlaybacks = dwMaxPlaybacks;
    return ConvertSample(sample) ? AddSample(std::move(sample)) : 0;
}

uint32_t SampleLibrary::LoadSampleFile(const std::string& strPath, uint32_t dwMaxPlaybacks)
{
    if (!IsOpen() || strPath.empty())
        return 0;
    SoundOutputGuard output = m_pLease->UseOutput(OutputUse::Play);
    if (!output.IsRunning())
        return 0;
    Sample sample;
    sample.strPath = strPath;
    sample.dwMaxPlaybacks = dwMaxPlaybacks;
    return ConvertSample(sample) ? AddSample(std::move(sample)) : 0;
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
    Sample& sample = it->second;
    // A sample dropped for the budget converts again from its source.
    if (sample.pChunk == nullptr && !ConvertSample(sample))
        return -1;
    sample.qwLastUse = ++m_qwUseSerial;
    int nChannel = FindChannelToReuse(hSample, sample.dwMaxPlaybacks);
    nChannel = GetSdlAudio().Mix_PlayChannel(nChannel, sample.pChunk, 0);
    const bool bPlays = nChannel >= 0 && static_cast<size_t>(nChannel) < m_vecChannels.size();
    if (bPlays)
        m_vecChannels[static_cast<size_t>(nChannel)] = ChannelUse { hSample, ++m_qwStartSerial };
    TrimToBudget(hSample);
    return bPlays ? nChannel : -1;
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
            DropSample(sample);
    }
    m_mapSamples.clear();
    m_qwHeldBytes = 0;
    m_vecChannels.clear();
    m_pLease.reset();
}

}  // namespace platform
