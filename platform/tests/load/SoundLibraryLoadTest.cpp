// The product does not link the audio libraries: the sound device's warm-up,
// or the first sound before it, opens them. This program links neither them
// nor the test doubles, so the dynamic loader can tell whether they are in
// the process yet.
#include "platform/MusicDevice.h"
#include "platform/SampleLibrary.h"
#include "platform/SdlAudioLibrary.h"
#include "platform/SoundDevice.h"
#include "platform/SystemSound.h"
#include "platform/WaveWriter.h"
#include "platform/testing/LoadedLibraries.h"
#include "platform/testing/SoundTestSupport.h"

#include <gtest/gtest.h>


#include <cstdlib>

namespace {

using soundtest::WaitUntil;

const char* const kLibraries[] = { platform::kSdlLibraryName, platform::kSdlMixerLibraryName };

// A sound asked for while the warm-up runs waits for it (or, asked first,
// does the loading itself): either way it plays, once.
TEST(SoundLibraryLoadTest, LibrariesArriveWithTheWarmUpAndASoundDuringItPlaysOnce)
{
    platform::SystemSound sound;
    platform::MusicDevice music;
    platform::SampleLibrary library;
    music.Close("never-opened.wav");
    library.Stop();
    for (const char* pszName : kLibraries) {
        SCOPED_TRACE(pszName);
        EXPECT_FALSE(IsLibraryInProcess(pszName));
    }

    platform::StartSoundWarmUp();
    ASSERT_TRUE(sound.PlayWave(platform::MakeWave(20000)));
    platform::WaitForSoundWarmUp();
    EXPECT_FALSE(platform::IsSoundWarmingUp());
    for (const char* pszName : kLibraries) {
        SCOPED_TRACE(pszName);
        EXPECT_TRUE(IsLibraryInProcess(pszName));
    }
    const platform::SdlAudioLibrary& audio = platform::GetSdlAudio();
    EXPECT_EQ(audio.Mix_Playing(platform::kSystemSoundChannel), 1);
    EXPECT_EQ(audio.Mix_Playing(-1), 1);

    // A later warm-up finds the work done and changes nothing.
    platform::StartSoundWarmUp();
    EXPECT_FALSE(platform::IsSoundWarmingUp());
    ASSERT_TRUE(library.Init());
    library.Start();
    const uint32_t hClick = library.LoadSample(platform::MakeWave(20000), 3);
    EXPECT_GE(library.PlaySample(hClick), 0);
    EXPECT_EQ(audio.Mix_Playing(-1), 2);
}

// Without the libraries (a machine that lacks them) the warm-up ends, and
// every path is silent: the program runs on without sound. In a child
// process, as the outcome of loading is kept for the process.
TEST(SoundLibraryLoadTest, MissingLibrariesMeanSilenceOnEveryPath)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::SdlAudioLibrary::UseLibraryNames("libmj-no-such-audio.so.0", "libmj-no-such-mixer.so.0");
            platform::StartSoundWarmUp();
            bool bSilent = WaitUntil([] { return !platform::IsSoundWarmingUp(); });
            platform::SystemSound sound;
            platform::SampleLibrary library;
            platform::MusicDevice music;
            music.Open("any.wav");
            music.Play("any.wav");
            bSilent = bSilent && !sound.PlayWave(platform::MakeWave(50)) && !library.Init()
                      && music.QueryMode("any.wav").empty() && !platform::IsSoundOutputRunning()
                      && platform::SdlAudioLibrary::Load() == nullptr;
            std::exit(bSilent ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
