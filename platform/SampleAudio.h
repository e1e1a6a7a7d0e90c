#pragma once
// A sample's audio as the sample library holds it: 16-bit frames of one or
// two channels at the rate of its source. A table's voices are 22,050 Hz
// mono, a quarter of what the same second takes in the mixer's 44,100 Hz
// stereo; so they are kept as they came and resampled while they play, one
// slice of output at a time, by a SamplePlayhead.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct SampleAudio {
    // Frames, their channels interleaved.
    std::vector<int16_t> vecSamples;
    uint32_t dwChannels = 1;  // 1 or 2
    uint32_t dwRate = 0;      // frames a second, never 0 in a held sample

    size_t GetFrames() const { return vecSamples.size() / dwChannels; }
    size_t GetBytes() const { return vecSamples.size() * sizeof(int16_t); }
};

// The frames the audio lasts at dwOutputRate, rounded up; what the playhead
// fills before it runs out.
uint64_t GetOutputFrames(const SampleAudio& audio, uint32_t dwOutputRate);

// Where a playing sample stands. Fills 16-bit stereo output frames from its
// audio, each interpolated between the two source frames around it; a mono
// source plays on both sides. Silence past the end. The audio must outlive
// the playing.
class SamplePlayhead {
public:
    void Start(const SampleAudio* pAudio, uint32_t dwOutputRate);
    // Writes nFrames stereo frames at pOut and moves on by as many.
    void Fill(int16_t* pOut, size_t nFrames);

private:
    int16_t GetSample(size_t nFrame, uint32_t dwSide) const;

    const SampleAudio* m_pAudio = nullptr;
    // In source frames, 32 bits of them after the point.
    uint64_t m_qwPosition = 0;
    uint64_t m_qwStep = 0;
};

}  // namespace platform
