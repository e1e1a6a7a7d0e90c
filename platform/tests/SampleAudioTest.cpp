// A held sample's playhead: the output frames it fills from audio at the
// source's own rate and channels.
#include "platform/SampleAudio.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

platform::SampleAudio MakeAudio(std::vector<int16_t> vecSamples, uint32_t dwChannels, uint32_t dwRate)
{
    platform::SampleAudio audio;
    audio.vecSamples = std::move(vecSamples);
    audio.dwChannels = dwChannels;
    audio.dwRate = dwRate;
    return audio;
}

// The whole sound and as many silent frames after it, filled in slices of
// nSlice frames.
std::vector<int16_t> Play(const platform::SampleAudio& audio, size_t nFrames, size_t nSlice)
{
    platform::SamplePlayhead playhead;
    playhead.Start(&audio, 44100);
    std::vector<int16_t> vecOut(2 * nFrames, 7);
    for (size_t nAt = 0; nAt < nFrames; nAt += nSlice)
        playhead.Fill(vecOut.data() + 2 * nAt, std::min(nSlice, nFrames - nAt));
    return vecOut;
}

TEST(SampleAudioTest, ThePlayheadInterpolatesBetweenSourceFramesAndFallsSilentAtTheEnd)
{
    struct Row {
        const char* pszName;
        platform::SampleAudio audio;
        uint64_t qwOutputFrames;
        std::vector<int16_t> vecOut;  // two more frames than the sound lasts
    };
    const Row rows[] = {
        { "mono at half the rate plays on both sides, a midpoint between frames",
          MakeAudio({ 0, 100, -100, 50 }, 1, 22050), 8,
          { 0, 0, 50, 50, 100, 100, 0, 0, -100, -100, -25, -25, 50, 50, 50, 50, 0, 0, 0, 0 } },
        { "stereo at the output's rate is copied",
          MakeAudio({ 1, -1, 32767, -32768, 5, 6 }, 2, 44100), 3,
          { 1, -1, 32767, -32768, 5, 6, 0, 0, 0, 0 } },
        { "the extremes interpolate without overflow (the midpoint -0.5 rounds down)",
          MakeAudio({ -32768, 32767 }, 1, 22050), 4,
          { -32768, -32768, -1, -1, 32767, 32767, 32767, 32767, 0, 0, 0, 0 } },
        { "a rate that does not divide the output's rounds the length up",
          MakeAudio({ 800, 800, 800 }, 1, 8000), 17, {} },
        { "no frames at all", MakeAudio({}, 1, 22050), 0, { 0, 0, 0, 0 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszName);
        EXPECT_EQ(platform::GetOutputFrames(row.audio, 44100), row.qwOutputFrames);
        const size_t nFrames = size_t(row.qwOutputFrames) + 2;
        const std::vector<int16_t> vecWhole = Play(row.audio, nFrames, nFrames);
        if (!row.vecOut.empty()) {
            EXPECT_EQ(vecWhole, row.vecOut);
        }
        // Filled in slices of any length it is the same sound.
        for (size_t nSlice : { size_t { 1 }, size_t { 3 } })
            EXPECT_EQ(Play(row.audio, nFrames, nSlice), vecWhole) << "in slices of " << nSlice;
        // The last two frames are silence, and only they (an 800 source
        // never interpolates to 0).
        EXPECT_EQ(vecWhole[2 * nFrames - 1], 0);
        EXPECT_EQ(vecWhole[2 * nFrames - 4], 0);
        if (row.audio.vecSamples == std::vector<int16_t> { 800, 800, 800 }) {
            EXPECT_EQ(vecWhole[2 * nFrames - 5], 800);
        }
    }
}

TEST(SampleAudioTest, APlayheadWithoutAudioFillsSilence)
{
    platform::SamplePlayhead playhead;
    std::vector<int16_t> vecOut(8, 7);
    playhead.Fill(vecOut.data(), 4);
    EXPECT_EQ(vecOut, std::vector<int16_t>(8, 0));
    playhead.Start(nullptr, 44100);
    vecOut.assign(8, 7);
    playhead.Fill(vecOut.data(), 4);
    EXPECT_EQ(vecOut, std::vector<int16_t>(8, 0));
}

}  // namespace
