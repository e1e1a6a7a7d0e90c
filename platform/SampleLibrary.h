#pragma once
// Short effects kept loaded as samples behind u32 handles (0 = no sample).
// A sample plays on at most its own maximum of channels at once; a play asked
// for while all of them are busy restarts the one that was started earliest.
// Init opens the output and tells whether the library is there at all: the
// owner falls back to the system-sound path when it answers false. Free drops
// every sample and the output; after it, nothing reaches the mixer until the
// next Init. Paths are file-system paths (UTF-8, '/').
//
// A loaded sample is held decoded at its own rate and channels (SampleAudio)
// and resampled as it plays: its mixer chunk is silence of the length it
// plays, read from pages that hold no memory, and the channel's effect fills
// what the mixer takes of it from the held audio. The chunk keeps the
// mixer's own account of the channel (when it starts, ends, restarts or is
// halted). The decoded samples together are held to a byte budget: past it,
// the sample played least recently is dropped (never one a channel is
// playing), and its handle stays good: the next play decodes it again from
// its source, the file's path or a copy of the bytes it was loaded from.
#include "platform/SampleAudio.h"
#include "platform/SoundDevice.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace platform {

// Setting this environment variable to anything but "" or "0" makes Init
// answer false, so the fallback path can be exercised on a machine with sound.
inline constexpr const char* kNoSampleLibraryVariable = "MJ_NO_SAMPLE_LIBRARY";

// A sample held in memory is an effect, seconds long at most; anything this
// big is not one, and the mixer's loader takes an int length.
constexpr uint64_t kMaxSampleBytes = 64u * 1024u * 1024u;

// The longest a sample plays: the silence its chunk reads is mapped once at
// this length. About six minutes of the mixer's audio; effects last seconds.
constexpr uint64_t kMaxPlayedBytes = 64u * 1024u * 1024u;

// The decoded samples held at once: a table's working set. A seat's voice
// folder holds 55 voices; a table plays 46 of them (the 34 tile voices of
// the tiles it discards and 12 calls and endings; never the flower tiles'
// voices nor "hu0"), 1.69 MiB as 22,050 Hz mono in the largest folder the
// assets give, and the program's own effects add 0.13 MiB. A voice is about
// a second of audio, and a dropped one decodes again from its file, so a
// cache below the working set keeps decoding the voices of every hand. 8 MiB
// holds the working sets of four seats that each speak from a folder of
// their own (6.9 MiB).
constexpr uint64_t kSampleCacheBytes = 8u * 1024u * 1024u;

class ISampleLibrary {
public:
    virtual ~ISampleLibrary() = default;
    virtual bool Init() = 0;
    virtual void Start() = 0;
    // The bytes are copied (decoded) by the call; the caller may free them.
    virtual uint32_t LoadSample(std::span<const uint8_t> bytes, uint32_t dwMaxPlaybacks) = 0;
    virtual uint32_t LoadSampleFile(const std::string& strPath, uint32_t dwMaxPlaybacks) = 0;
    // Plays at full volume; answers the mixer channel used, -1 when nothing
    // plays (no output, unknown handle, every channel busy).
    virtual int PlaySample(uint32_t hSample) = 0;
    virtual void Stop() = 0;
    virtual void Free() = 0;
};

// The mixer's chunks and channels. UI thread only.
class SampleLibrary : public ISampleLibrary {
public:
    explicit SampleLibrary(uint64_t qwCacheBytes = kSampleCacheBytes);
    ~SampleLibrary() override;
    SampleLibrary(const SampleLibrary&) = delete;
    SampleLibrary& operator=(const SampleLibrary&) = delete;

    bool Init() override;
    void Start() override;
    uint32_t LoadSample(std::span<const uint8_t> bytes, uint32_t dwMaxPlaybacks) override;
    uint32_t LoadSampleFile(const std::string& strPath, uint32_t dwMaxPlaybacks) override;
    int PlaySample(uint32_t hSample) override;
    void Stop() override;
    void Free() override;

    // The decoded bytes held now (a dropped sample decodes again at its
    // next play).
    uint64_t GetHeldBytes() const { return m_qwHeldBytes; }

private:
    struct Sample {
        // The source: a file's path, or else the bytes loaded from memory.
        std::string strPath;
        std::vector<uint8_t> vecBytes;
        uint32_t dwMaxPlaybacks = 1;
        // Both null while dropped. The chunk reads silence of the length
        // pAudio plays.
        Mix_Chunk* pChunk = nullptr;
        std::unique_ptr<SampleAudio> pAudio;
        // The running count of the last load or play.
        uint64_t qwLastUse = 0;
    };
    // Who last started each mixer channel, and when (a running count); the
    // channel's effect fills its output from the playhead.
    struct ChannelUse {
        uint32_t hSample = 0;
        uint64_t qwStartSerial = 0;
        SamplePlayhead playhead;
    };

    bool IsOpen() const { return m_pLease && m_pLease->IsOpen(); }
    uint32_t AddSample(Sample sample);
    // Under a running guard: decodes the sample from its source; false when
    // the source does not load or plays longer than kMaxPlayedBytes.
    bool ConvertSample(Sample& sample);
    void DropSample(Sample& sample);
    // Under a running guard: drops the samples played least recently until
    // the held bytes fit the budget, keeping hKeep and any that is playing,
    // and gives the heap's free pages back after a mebibyte's worth of
    // audio was dropped or converted.
    void TrimToBudget(uint32_t hKeep);
    void DropLeastRecent(uint32_t hKeep);
    int FindChannelToReuse(uint32_t hSample, uint32_t dwMaxPlaybacks) const;
    int FindFreeChannel() const;

    uint64_t m_qwCacheBytes;
    std::unique_ptr<SoundDeviceLease> m_pLease;
    std::map<uint32_t, Sample> m_mapSamples;
    std::vector<ChannelUse> m_vecChannels;
    uint32_t m_hLastSample = 0;
    uint64_t m_qwStartSerial = 0;
    uint64_t m_qwUseSerial = 0;
    uint64_t m_qwHeldBytes = 0;
    // Dropped or decoded since the heap last gave its free pages back.
    uint64_t m_qwFreedBytes = 0;
};

}  // namespace platform
