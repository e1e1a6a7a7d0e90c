// The sample library's converted samples on SDL's dummy driver: each holds
// only the audio it plays, and together they are held to the library's
// byte budget, the sample played least recently going first and a playing
// one never.
#include "platform/SampleLibrary.h"
#include "platform/WaveWriter.h"

#include "platform/testing/SoundTestSupport.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The mixer's format: 16-bit stereo, four bytes a frame.
constexpr uint64_t kMixerBytesPerSecond = 44100u * 4u;

struct Library {
    explicit Library(uint64_t qwBudget) : library(qwBudget)
    {
        EXPECT_TRUE(library.Init());
        library.Start();
    }
    platform::SampleLibrary library;
};

// The bytes a sound takes once converted, read from a library of its own.
uint64_t ConvertedBytes(const std::vector<uint8_t>& wave)
{
    Library probe(platform::kSampleCacheBytes);
    const Mix_Chunk* pChunk = probe.library.FindHeldChunk(probe.library.LoadSample(wave, 3));
    return pChunk != nullptr ? pChunk->alen : 0;
}

TEST(SampleCacheTest, AConvertedSampleHoldsOnlyTheBytesItPlays)
{
    soundtest::ScratchDir dir;
    struct Row {
        const char* pszName;
        uint32_t dwMilliseconds;
        uint32_t dwRate;
        bool bFromFile;
    };
    // The table's voices are 22,050 Hz mono files; effects come from memory.
    const Row rows[] = {
        { "a voice file at 22,050 Hz", 900, 22050, true },
        { "an effect in memory at 22,050 Hz", 120, 22050, false },
        { "a file at 11,025 Hz", 900, 11025, true },
        { "a file at 8,000 Hz", 600, 8000, true },
        { "a file in the mixer's own rate", 500, 44100, true },
    };
    Library cache(platform::kSampleCacheBytes);
    uint64_t qwHeld = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszName);
        const std::vector<uint8_t> wave = platform::MakeWave(row.dwMilliseconds, row.dwRate);
        uint32_t hSample = 0;
        if (row.bFromFile) {
            const std::string strPath = (dir.GetPath() / (std::string(row.pszName) + ".wav")).string();
            ASSERT_TRUE(platform::WriteWaveFile(strPath, row.dwMilliseconds, row.dwRate));
            hSample = cache.library.LoadSampleFile(strPath, 3);
        } else {
            hSample = cache.library.LoadSample(wave, 3);
        }
        const Mix_Chunk* pChunk = cache.library.FindHeldChunk(hSample);
        ASSERT_NE(pChunk, nullptr);
        // The audio the mixer plays: the sound's length in the mixer's format
        // (the resampler may round a few frames either way).
        const uint64_t qwExpected = kMixerBytesPerSecond * row.dwMilliseconds / 1000u;
        EXPECT_NEAR(double(pChunk->alen), double(qwExpected), double(qwExpected) / 100.0);
        EXPECT_EQ(pChunk->alen % 4u, 0u);
        // The block behind it is that long, give or take the allocator's
        // rounding (a page at most), not the converter's working block.
        EXPECT_GE(malloc_usable_size(pChunk->abuf), size_t(pChunk->alen));
        EXPECT_LE(malloc_usable_size(pChunk->abuf), size_t(pChunk->alen) + 4096u);
        qwHeld += pChunk->alen;
        EXPECT_EQ(cache.library.GetHeldBytes(), qwHeld);
        EXPECT_GE(cache.library.PlaySample(hSample), 1);
    }
}

TEST(SampleCacheTest, PastTheBudgetTheSamplePlayedLeastRecentlyIsDroppedAndPlaysAgain)
{
    soundtest::ScratchDir dir;
    std::vector<std::string> paths;
    for (const char* pszName : { "a.wav", "b.wav", "c.wav", "d.wav" }) {
        paths.push_back((dir.GetPath() / pszName).string());
        ASSERT_TRUE(platform::WriteWaveFile(paths.back(), 200));
    }
    // Room for three of the four.
    const uint64_t qwOne = ConvertedBytes(platform::MakeWave(200));
    ASSERT_GT(qwOne, 0u);
    Library cache(3 * qwOne + qwOne / 2);
    platform::SampleLibrary& library = cache.library;
    const uint32_t hA = library.LoadSampleFile(paths[0], 3);
    const uint32_t hB = library.LoadSampleFile(paths[1], 3);
    const uint32_t hC = library.LoadSampleFile(paths[2], 3);
    ASSERT_NE(hA * hB * hC, 0u);
    // Played after B and C were loaded: B is now the least recent. Stopped,
    // so that no channel keeps it.
    ASSERT_GE(library.PlaySample(hA), 1);
    library.Stop();

    struct Step {
        const char* pszName;
        std::function<uint32_t()> act;  // the sample it loads or plays
        std::vector<bool> held;         // A, B, C, D held afterwards
    };
    uint32_t hD = 0;
    const Step steps[] = {
        { "D loaded drops B", [&] { return hD = library.LoadSampleFile(paths[3], 3); }, { true, false, true, true } },
        { "B played again drops C", [&] { return library.PlaySample(hB) >= 1 ? hB : 0; }, { true, true, false, true } },
        { "C played again drops A", [&] { return library.PlaySample(hC) >= 1 ? hC : 0; }, { false, true, true, true } },
        { "D played, nothing dropped", [&] { return library.PlaySample(hD) >= 1 ? hD : 0; }, { false, true, true, true } },
        { "A played again drops B", [&] { return library.PlaySample(hA) >= 1 ? hA : 0; }, { true, false, true, true } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pszName);
        EXPECT_NE(step.act(), 0u);
        library.Stop();
        const uint32_t handles[] = { hA, hB, hC, hD };
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(library.IsSampleHeld(handles[i]), step.held[i]) << "sample " << char('A' + i);
        EXPECT_EQ(library.GetHeldBytes(), 3 * qwOne);
    }
}

TEST(SampleCacheTest, APlayingSampleIsNeverDroppedForTheBudget)
{
    // Long enough that a loaded machine cannot let it end before the checks.
    const uint32_t hLongMs = 10000;
    const std::vector<uint8_t> shortWave = platform::MakeWave(100);
    const uint64_t qwShort = ConvertedBytes(shortWave);
    ASSERT_GT(qwShort, 0u);
    // One short sample fits; the long one alone is over.
    Library cache(qwShort + qwShort / 2);
    platform::SampleLibrary& library = cache.library;
    const uint32_t hLong = library.LoadSample(platform::MakeWave(hLongMs), 3);
    const int nChannel = library.PlaySample(hLong);
    ASSERT_GE(nChannel, 1);
    ASSERT_EQ(Mix_Playing(nChannel), 1);

    const uint32_t hFirst = library.LoadSample(shortWave, 3);
    EXPECT_TRUE(library.IsSampleHeld(hLong));
    EXPECT_TRUE(library.IsSampleHeld(hFirst));
    const uint32_t hSecond = library.LoadSample(shortWave, 3);
    EXPECT_TRUE(library.IsSampleHeld(hLong));
    EXPECT_FALSE(library.IsSampleHeld(hFirst));
    EXPECT_TRUE(library.IsSampleHeld(hSecond));
    EXPECT_EQ(Mix_Playing(nChannel), 1);

    // Once it no longer plays it goes like any other.
    library.Stop();
    const uint32_t hThird = library.LoadSample(shortWave, 3);
    EXPECT_FALSE(library.IsSampleHeld(hLong));
    EXPECT_TRUE(library.IsSampleHeld(hThird));
    EXPECT_GE(library.PlaySample(hLong), 1);
    EXPECT_TRUE(library.IsSampleHeld(hLong));
}

}  // namespace
