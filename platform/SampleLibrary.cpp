#include "platform/SampleLibrary.h"

#include "platform/SdlAudioLibrary.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

namespace platform {
namespace {

bool IsSampleLibraryDisabled()
{
    const char* pszValue = std::getenv(kNoSampleLibraryVariable);
    return pszValue != nullptr && pszValue[0] != '\0' && std::strcmp(pszValue, "0") != 0;
}

// Audio dropped or decoded, in bytes, after which the heap's free pages are
// given back.
constexpr uint64_t kHeapReturnBytes = 1024u * 1024u;

constexpr uint32_t kOutputFrameBytes = kSoundOutputChannels * sizeof(int16_t);

// The silence every chunk reads: a read-only mapping of zero pages, which
// hold no memory of their own however often they are read. Mapped once for
// the process; null when the system refused it.
uint8_t* GetSilence()
{
    static uint8_t* pSilence = [] {
        void* pPages = mmap(nullptr, kMaxPlayedBytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        return pPages == MAP_FAILED ? nullptr : static_cast<uint8_t*>(pPages);
    }();
    return pSilence;
}

// The mixer's chunk of a source, converted to the device's format.
Mix_Chunk* LoadConvertedChunk(const std::string& strPath, std::span<const uint8_t> bytes)
{
    if (!strPath.empty())
        return GetSdlAudio().Mix_LoadWAV(strPath.c_str());
    SDL_RWops* pSource = GetSdlAudio().SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    return pSource != nullptr ? GetSdlAudio().Mix_LoadWAV_RW(pSource, 1) : nullptr;
}

// A decoded wave's frames as 16-bit samples at their own rate, more than two
// channels mixed down to two.
std::unique_ptr<SampleAudio> ConvertFrames(const SDL_AudioSpec& spec, const uint8_t* pBytes, uint32_t dwLength)
{
    if (spec.freq <= 0 || spec.channels == 0)
        return nullptr;
    const uint8_t nChannels = spec.channels == 1 ? 1 : 2;
    SDL_AudioCVT convert;
    if (GetSdlAudio().SDL_BuildAudioCVT(&convert, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, nChannels,
                                        spec.freq) < 0)
        return nullptr;
    // The converter works in place, in a buffer its steps may widen.
    std::vector<uint8_t> vecWork(size_t { dwLength } * size_t(std::max(convert.len_mult, 1)));
    std::memcpy(vecWork.data(), pBytes, dwLength);
    size_t nBytes = dwLength;
    if (convert.needed != 0) {
        convert.buf = vecWork.data();
        convert.len = static_cast<int>(dwLength);
        if (GetSdlAudio().SDL_ConvertAudio(&convert) != 0)
            return nullptr;
        nBytes = static_cast<size_t>(convert.len_cvt);
    }
    auto pAudio = std::make_unique<SampleAudio>();
    pAudio->dwChannels = nChannels;
    pAudio->dwRate = static_cast<uint32_t>(spec.freq);
    pAudio->vecSamples.resize(nBytes / (nChannels * sizeof(int16_t)) * nChannels);
    std::memcpy(pAudio->vecSamples.data(), vecWork.data(), pAudio->GetBytes());
    return pAudio;
}

// A WAVE source through the audio library's own reader; null for any other.
std::unique_ptr<SampleAudio> DecodeWave(const std::string& strPath, std::span<const uint8_t> bytes)
{
    SDL_RWops* pSource = !strPath.empty()
        ? GetSdlAudio().SDL_RWFromFile(strPath.c_str(), "rb")
        : GetSdlAudio().SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_AudioSpec spec {};
    uint8_t* pBuffer = nullptr;
    uint32_t dwLength = 0;
    if (pSource == nullptr || GetSdlAudio().SDL_LoadWAV_RW(pSource, 1, &spec, &pBuffer, &dwLength) == nullptr)
        return nullptr;
    std::unique_ptr<SampleAudio> pAudio = ConvertFrames(spec, pBuffer, dwLength);
    GetSdlAudio().SDL_FreeWAV(pBuffer);
    return pAudio;
}

// The other formats the mixer reads (it knows more than WAVE) come in the
// mixer's own format.
std::unique_ptr<SampleAudio> DecodeThroughMixer(const std::string& strPath, std::span<const uint8_t> bytes)
{
    Mix_Chunk* pLoaded = LoadConvertedChunk(strPath, bytes);
    if (pLoaded == nullptr)
        return nullptr;
    auto pAudio = std::make_unique<SampleAudio>();
    pAudio->dwChannels = kSoundOutputChannels;
    pAudio->dwRate = kSoundFrequency;
    pAudio->vecSamples.resize(pLoaded->alen / kOutputFrameBytes * kSoundOutputChannels);
    std::memcpy(pAudio->vecSamples.data(), pLoaded->abuf, pAudio->GetBytes());
    GetSdlAudio().Mix_FreeChunk(pLoaded);
    return pAudio;
}

// A file longer than any sample is not read.
bool IsFileOfSampleSize(const std::string& strPath)
{
    std::error_code error;
    const uintmax_t nBytes = std::filesystem::file_size(strPath, error);
    return !error && nBytes <= kMaxSampleBytes;
}

// The channel's effect: what the mixer takes of the chunk's silence, filled
// from the sample's held audio.
void FillFromPlayhead(int, void* pStream, int nLength, void* pPlayhead)
{
    static_cast<SamplePlayhead*>(pPlayhead)->Fill(static_cast<int16_t*>(pStream),
                                                  static_cast<size_t>(nLength) / kOutputFrameBytes);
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
    if (!sample.strPath.empty() && !IsFileOfSampleSize(sample.strPath))
        return false;
    std::unique_ptr<SampleAudio> pAudio = DecodeWave(sample.strPath, sample.vecBytes);
    if (pAudio == nullptr)
        pAudio = DecodeThroughMixer(sample.strPath, sample.vecBytes);
    uint8_t* pSilence = GetSilence();
    if (pAudio == nullptr || pSilence == nullptr)
        return false;
    const uint64_t qwPlayed = GetOutputFrames(*pAudio, kSoundFrequency) * kOutputFrameBytes;
    if (qwPlayed == 0 || qwPlayed > kMaxPlayedBytes)
        return false;
    Mix_Chunk* pChunk = GetSdlAudio().Mix_QuickLoad_RAW(pSilence, static_cast<uint32_t>(qwPlayed));
    if (pChunk == nullptr)
        return false;
    // The decoder's blocks, freed by now, were a few times the audio:
    // counted as the audio, their pages go back with a dropped sample's.
    m_qwFreedBytes += pAudio->GetBytes();
    m_qwHeldBytes += pAudio->GetBytes();
    sample.pChunk = pChunk;
    sample.pAudio = std::move(pAudio);
    return true;
}

void SampleLibrary::DropSample(Sample& sample)
{
    if (sample.pChunk == nullptr)
        return;
    // Halts any channel still playing the chunk before its audio goes.
    GetSdlAudio().Mix_FreeChunk(sample.pChunk);
    sample.pChunk = nullptr;
    m_qwHeldBytes -= sample.pAudio->GetBytes();
    sample.pAudio.reset();
}

void SampleLibrary::TrimToBudget(uint32_t hKeep)
{
    if (m_qwHeldBytes > m_qwCacheBytes)
        DropLeastRecent(hKeep);
    // A dropped sample's audio, and the decoder's blocks freed while
    // decoding, lie between blocks still in use, where the heap keeps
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
        m_qwFreedBytes += pOldest->pAudio->GetBytes();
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

// The first channel after the system sound's that plays nothing; -1 when
// every one is busy. Under a running guard.
int SampleLibrary::FindFreeChannel() const
{
    for (size_t i = kSystemSoundChannel + 1; i < m_vecChannels.size(); ++i)
        if (GetSdlAudio().Mix_Playing(static_cast<int>(i)) == 0)
            return static_cast<int>(i);
    return -1;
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
    // A sample dropped for the budget decodes again from its source.
    if (sample.pChunk == nullptr && !ConvertSample(sample))
        return -1;
    sample.qwLastUse = ++m_qwUseSerial;
    int nChannel = FindChannelToReuse(hSample, sample.dwMaxPlaybacks);
    if (nChannel < 0)
        nChannel = FindFreeChannel();
    if (nChannel < 0)
        return -1;
    // A halted channel has lost its effect, and the new one is in place
    // before the channel starts: no slice of the chunk's silence is mixed
    // unfilled.
    GetSdlAudio().Mix_HaltChannel(nChannel);
    ChannelUse& use = m_vecChannels[static_cast<size_t>(nChannel)];
    use.playhead.Start(sample.pAudio.get(), kSoundFrequency);
    const bool bPlays = GetSdlAudio().Mix_RegisterEffect(nChannel, &FillFromPlayhead, nullptr, &use.playhead) != 0 &&
        GetSdlAudio().Mix_PlayChannel(nChannel, sample.pChunk, 0) == nChannel;
    if (bPlays) {
        use.hSample = hSample;
        use.qwStartSerial = ++m_qwStartSerial;
    }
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
