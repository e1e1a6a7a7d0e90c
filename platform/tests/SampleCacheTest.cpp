// The sample library's samples on SDL's dummy driver: each is held at its
// own rate and plays resampled, and together they are held to the library's
// byte budget, the sample played least recently going first and a playing
// one never.
#include "platform/SampleLibrary.h"
#include "platform/WaveWriter.h"

#include "platform/testing/SoundTestSupport.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <random>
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

// The bytes a sound takes as the library holds it, read from a library of
// its own.
uint64_t HeldBytes(const std::vector<uint8_t>& wave)
{
    Library probe(platform::kSampleCacheBytes);
    return probe.library.LoadSample(wave, 3) != 0 ? probe.library.GetHeldBytes() : 0;
}

using Opens = std::map<std::string, int>;

TEST(SampleCacheTest, ASampleIsHeldAtItsOwnRateAndPlaysItsLengthInTheMixersFormat)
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
        // Held as its file gives it: 16-bit mono frames at the file's rate.
        qwHeld += wave.size() - platform::kWaveHeaderBytes;
        EXPECT_EQ(cache.library.GetHeldBytes(), qwHeld);
        // The chunk the mixer was handed to play lasts the sound's length in
        // the mixer's format (the file at 11,025 Hz holds a whole number of
        // frames, half a frame short of its milliseconds).
        const int nChannel = cache.library.PlaySample(hSample);
        ASSERT_GE(nChannel, 1);
        const Mix_Chunk* pChunk = Mix_GetChunk(nChannel);
        ASSERT_NE(pChunk, nullptr);
        const uint64_t qwExpected = kMixerBytesPerSecond * row.dwMilliseconds / 1000u;
        EXPECT_NEAR(double(pChunk->alen), double(qwExpected), 8.0);
        EXPECT_EQ(pChunk->alen % 4u, 0u);
        cache.library.Stop();
    }
}

// What the output carries while a sample plays, taken on the audio thread
// after the mixer's channels were mixed.
std::mutex g_mixedLock;
std::vector<int16_t> g_vecMixed;

void TakeMixed(void*, Uint8* pStream, int nLength)
{
    const auto* pSamples = reinterpret_cast<const int16_t*>(pStream);
    std::lock_guard<std::mutex> lock(g_mixedLock);
    g_vecMixed.insert(g_vecMixed.end(), pSamples, pSamples + nLength / 2);
}

// The sound without the silence around it.
std::vector<int16_t> TrimSilence(const std::vector<int16_t>& vecSamples)
{
    const auto itFirst = std::find_if(vecSamples.begin(), vecSamples.end(), [](int16_t n) { return n != 0; });
    const auto itLast = std::find_if(vecSamples.rbegin(), vecSamples.rend(), [](int16_t n) { return n != 0; });
    if (itFirst == vecSamples.end())
        return {};
    // Whole frames: start on a left sample.
    const size_t nFirst = size_t(itFirst - vecSamples.begin()) & ~size_t { 1 };
    const size_t nEnd = vecSamples.size() - size_t(itLast - vecSamples.rbegin());
    return std::vector<int16_t>(vecSamples.begin() + std::ptrdiff_t(nFirst), vecSamples.begin() + std::ptrdiff_t(nEnd));
}

TEST(SampleCacheTest, TheOutputCarriesTheSampleResampledWhole)
{
    soundtest::ScratchDir dir;
    const std::string strPath = (dir.GetPath() / "voice.wav").string();
    ASSERT_TRUE(platform::WriteWaveFile(strPath, 300, 22050, 523.0));
    Library cache(platform::kSampleCacheBytes);
    const uint32_t hSample = cache.library.LoadSampleFile(strPath, 3);
    ASSERT_NE(hSample, 0u);
    g_vecMixed.clear();
    Mix_SetPostMix(&TakeMixed, nullptr);
    const int nChannel = cache.library.PlaySample(hSample);
    ASSERT_GE(nChannel, 1);
    // The slice the channel ended in was taken before the mixer answers
    // that it ended: both run under the device's lock.
    ASSERT_TRUE(soundtest::WaitUntil([&] { return Mix_Playing(nChannel) == 0; }));
    Mix_SetPostMix(nullptr, nullptr);

    // The same audio through a playhead of its own.
    const std::vector<uint8_t> wave = platform::MakeWave(300, 22050, 523.0);
    platform::SampleAudio audio;
    audio.dwRate = 22050;
    audio.vecSamples.resize((wave.size() - platform::kWaveHeaderBytes) / 2);
    std::memcpy(audio.vecSamples.data(), wave.data() + platform::kWaveHeaderBytes, audio.GetBytes());
    std::vector<int16_t> vecExpected(2 * platform::GetOutputFrames(audio, 44100));
    platform::SamplePlayhead playhead;
    playhead.Start(&audio, 44100);
    playhead.Fill(vecExpected.data(), vecExpected.size() / 2);
    std::lock_guard<std::mutex> lock(g_mixedLock);
    EXPECT_EQ(TrimSilence(g_vecMixed), TrimSilence(vecExpected));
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
    const uint64_t qwOne = HeldBytes(platform::MakeWave(200));
    ASSERT_GT(qwOne, 0u);
    Library cache(3 * qwOne + qwOne / 2);
    platform::SampleLibrary& library = cache.library;
    soundtest::FileOpenCounter opens(dir.GetPath());
    const uint32_t hA = library.LoadSampleFile(paths[0], 3);
    const uint32_t hB = library.LoadSampleFile(paths[1], 3);
    const uint32_t hC = library.LoadSampleFile(paths[2], 3);
    ASSERT_NE(hA * hB * hC, 0u);
    // Played after B and C were loaded: B is now the least recent. Stopped,
    // so that no channel keeps it.
    ASSERT_GE(library.PlaySample(hA), 1);
    library.Stop();
    EXPECT_EQ(opens.TakeOpens(), (Opens { { "a.wav", 1 }, { "b.wav", 1 }, { "c.wav", 1 } }));

    // Each step converts again only what an earlier step dropped.
    struct Step {
        const char* pszName;
        std::function<uint32_t()> act;  // the sample it loads or plays
        Opens converted;
    };
    uint32_t hD = 0;
    const Step steps[] = {
        { "D loaded drops B", [&] { return hD = library.LoadSampleFile(paths[3], 3); }, { { "d.wav", 1 } } },
        { "B played again drops C", [&] { return library.PlaySample(hB) >= 1 ? hB : 0; }, { { "b.wav", 1 } } },
        { "C played again drops A", [&] { return library.PlaySample(hC) >= 1 ? hC : 0; }, { { "c.wav", 1 } } },
        { "D played, nothing dropped", [&] { return library.PlaySample(hD) >= 1 ? hD : 0; }, {} },
        { "A played again drops B", [&] { return library.PlaySample(hA) >= 1 ? hA : 0; }, { { "a.wav", 1 } } },
        { "C and D still held", [&] { return library.PlaySample(hC) >= 1 && library.PlaySample(hD) >= 1 ? hC : 0; },
          {} },
        { "B played again", [&] { return library.PlaySample(hB) >= 1 ? hB : 0; }, { { "b.wav", 1 } } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pszName);
        EXPECT_NE(step.act(), 0u);
        library.Stop();
        EXPECT_EQ(opens.TakeOpens(), step.converted);
        EXPECT_EQ(library.GetHeldBytes(), 3 * qwOne);
    }
}

TEST(SampleCacheTest, APlayingSampleIsNeverDroppedForTheBudget)
{
    soundtest::ScratchDir dir;
    const auto path = [&](const char* pszName) { return (dir.GetPath() / pszName).string(); };
    // Long enough that a loaded machine cannot let it end before the checks.
    ASSERT_TRUE(platform::WriteWaveFile(path("long.wav"), 10000));
    for (const char* pszName : { "first.wav", "second.wav", "third.wav" })
        ASSERT_TRUE(platform::WriteWaveFile(path(pszName), 100));
    const uint64_t qwShort = HeldBytes(platform::MakeWave(100));
    ASSERT_GT(qwShort, 0u);
    // One short sample fits; the long one alone is over.
    Library cache(qwShort + qwShort / 2);
    platform::SampleLibrary& library = cache.library;
    soundtest::FileOpenCounter opens(dir.GetPath());
    const uint32_t hLong = library.LoadSampleFile(path("long.wav"), 3);
    const int nChannel = library.PlaySample(hLong);
    ASSERT_GE(nChannel, 1);
    ASSERT_EQ(Mix_Playing(nChannel), 1);

    // Dropping a sample halts its channels: the long one plays on, and the
    // first short one went in its stead.
    const uint32_t hFirst = library.LoadSampleFile(path("first.wav"), 3);
    const uint32_t hSecond = library.LoadSampleFile(path("second.wav"), 3);
    EXPECT_EQ(Mix_Playing(nChannel), 1);
    opens.TakeOpens();
    EXPECT_GE(library.PlaySample(hSecond), 1);
    EXPECT_EQ(opens.TakeOpens(), Opens {});
    EXPECT_GE(library.PlaySample(hFirst), 1);
    EXPECT_EQ(opens.TakeOpens(), (Opens { { "first.wav", 1 } }));
    EXPECT_EQ(Mix_Playing(nChannel), 1);

    // Once it no longer plays it goes like any other.
    library.Stop();
    EXPECT_NE(library.LoadSampleFile(path("third.wav"), 3), 0u);
    opens.TakeOpens();
    EXPECT_GE(library.PlaySample(hLong), 1);
    EXPECT_EQ(opens.TakeOpens(), (Opens { { "long.wav", 1 } }));
}

// A table's voices and effects through the library's own budget, hand after
// hand. The voices stand for the largest voice folder the assets give: the
// 34 tile voices (0.92 s each on average) and 12 calls and endings (0.74 s)
// a table plays, 6.74 MiB converted, and the program's 25 effects (0.12 s,
// loaded from memory). Each hand plays 80 tile voices, 10 calls and 12
// effects in a fixed pseudo-random order. Past the first ten hands no voice
// is converted again.
TEST(SampleCacheTest, ATablesVoicesAreConvertedOnceEach)
{
    soundtest::ScratchDir dir;
    std::vector<std::string> tileVoices, callVoices;
    for (int n = 0; n < 34; ++n) {
        tileVoices.push_back((dir.GetPath() / ("t" + std::to_string(n) + ".wav")).string());
        ASSERT_TRUE(platform::WriteWaveFile(tileVoices.back(), 880 + 2 * uint32_t(n)));
    }
    for (int n = 0; n < 12; ++n) {
        callVoices.push_back((dir.GetPath() / ("c" + std::to_string(n) + ".wav")).string());
        ASSERT_TRUE(platform::WriteWaveFile(callVoices.back(), 730 + 2 * uint32_t(n)));
    }
    Library cache(platform::kSampleCacheBytes);
    platform::SampleLibrary& library = cache.library;
    soundtest::FileOpenCounter opens(dir.GetPath());
    // Loaded once by name, as the engine keeps each voice's handle.
    std::vector<uint32_t> tiles, calls, effects;
    for (const std::string& strPath : tileVoices)
        tiles.push_back(library.LoadSampleFile(strPath, 3));
    for (const std::string& strPath : callVoices)
        calls.push_back(library.LoadSampleFile(strPath, 3));
    for (int n = 0; n < 25; ++n)
        effects.push_back(library.LoadSample(platform::MakeWave(110 + uint32_t(n)), 3));
    ASSERT_EQ(std::count(tiles.begin(), tiles.end(), 0u) + std::count(calls.begin(), calls.end(), 0u) +
                  std::count(effects.begin(), effects.end(), 0u),
              0);
    opens.TakeOpens();

    std::mt19937 random(20261214);
    const auto play = [&](const std::vector<uint32_t>& handles) {
        library.PlaySample(handles[random() % handles.size()]);
        library.Stop();
    };
    int nConvertedLate = 0;
    for (int nHand = 1; nHand <= 40; ++nHand) {
        for (int n = 0; n < 100; ++n)
            play(n % 10 < 8 ? tiles : n % 10 == 8 ? calls : effects);
        for (int n = 0; n < 2; ++n)
            play(effects);
        for (const auto& [strName, nCount] : opens.TakeOpens())
            nConvertedLate += nHand > 10 ? nCount : 0;
    }
    EXPECT_EQ(nConvertedLate, 0);
    EXPECT_LE(library.GetHeldBytes(), platform::kSampleCacheBytes);
}

}  // namespace
