#pragma once
// Short effects kept loaded as samples behind u32 handles (0 = no sample).
// A sample plays on at most its own maximum of channels at once; a play asked
// for while all of them are busy restarts the one that was started earliest.
// Init opens the output and tells whether the library is there at all: the
// owner falls back to the system-sound path when it answers false. Free drops
// every sample and the output; after it, nothing reaches the mixer until the
// next Init. Paths are file-system paths (UTF-8, '/').
#include "platform/SoundDevice.h"

#include <cstdint>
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
    SampleLibrary();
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

private:
    struct Sample {
        Mix_Chunk* pChunk = nullptr;
        uint32_t dwMaxPlaybacks = 1;
    };
    // Who last started each mixer channel, and when (a running count).
    struct ChannelUse {
        uint32_t hSample = 0;
        uint64_t qwStartSerial = 0;
    };

    bool IsOpen() const { return m_pLease && m_pLease->IsOpen(); }
    uint32_t AddSample(Mix_Chunk* pChunk, uint32_t dwMaxPlaybacks);
    int FindChannelToReuse(uint32_t hSample, uint32_t dwMaxPlaybacks) const;

    std::unique_ptr<SoundDeviceLease> m_pLease;
    std::map<uint32_t, Sample> m_mapSamples;
    std::vector<ChannelUse> m_vecChannels;
    uint32_t m_hLastSample = 0;
    uint64_t m_qwStartSerial = 0;
};

}  // namespace platform
