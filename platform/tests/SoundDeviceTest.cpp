// The three sound devices on the mixer, run on SDL's dummy driver, which
// plays in real time: a 100 ms track really ends about 100 ms later.
#include "platform/MusicDevice.h"
#include "platform/SampleLibrary.h"
#include "platform/SystemSound.h"
#include "platform/WaveWriter.h"

#include "platform/testing/SoundTestSupport.h"
#include "platform/tests/SoundClips.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace {

using soundtest::WaitUntil;

// Sets an environment variable for one test and puts the old value back.
class ScopedSoundEnvironment {
public:
    ScopedSoundEnvironment(const char* pszName, const char* pszValue)
        : m_strName(pszName)
    {
        if (const char* pszOld = std::getenv(pszName))
            m_oldValue = pszOld;
        setenv(pszName, pszValue, 1);
    }
    ~ScopedSoundEnvironment()
    {
        if (m_oldValue)
            setenv(m_strName.c_str(), m_oldValue->c_str(), 1);
        else
            unsetenv(m_strName.c_str());
    }

private:
    std::string m_strName;
    std::optional<std::string> m_oldValue;
};

std::string WriteWave(const soundtest::ScratchDir& dir, const char* pszName, uint32_t dwMilliseconds)
{
    std::filesystem::path path = dir.GetPath() / pszName;
    EXPECT_TRUE(platform::WriteWaveFile(path, dwMilliseconds));
    return path.string();
}

TEST(SoundMusicDeviceTest, FinishedTrackAnswersStoppedAndPlaysAgainAfterRewind)
{
    soundtest::ScratchDir dir;
    const std::string strPath = WriteWave(dir, "short.wav", 100);
    platform::MusicDevice music;

    music.Open(strPath);
    EXPECT_EQ(music.QueryMode(strPath), "stopped");
    EXPECT_EQ(music.QueryLength(strPath), "100");
    music.Play(strPath);
    EXPECT_EQ(music.QueryMode(strPath), "playing");
    ASSERT_TRUE(WaitUntil([&] { return music.QueryMode(strPath) == "stopped"; }));

    // A track at its end stays there until it is rewound.
    music.Play(strPath);
    EXPECT_EQ(music.QueryMode(strPath), "stopped");
    music.Rewind(strPath);
    music.Play(strPath);
    EXPECT_EQ(music.QueryMode(strPath), "playing");
    ASSERT_TRUE(WaitUntil([&] { return music.QueryMode(strPath) == "stopped"; }));

    music.Close(strPath);
    EXPECT_EQ(music.QueryMode(strPath), "");
}

// The game's music is "default.mp3"; OGG is the other compressed form the
// mixer takes. Both must open, end and play again as a WAVE track does.
TEST(SoundMusicDeviceTest, CompressedTracksPlayToTheirEndAndAgain)
{
    struct Row {
        const char* pszName;
        const std::vector<uint8_t>* pBytes;
    };
    const Row rows[] = { { "default.mp3", &soundtest::kToneMp3 }, { "tone.ogg", &soundtest::kToneOgg } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszName);
        soundtest::ScratchDir dir;
        const std::string strPath = (dir.GetPath() / row.pszName).string();
        std::ofstream(strPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(row.pBytes->data()), static_cast<std::streamsize>(row.pBytes->size()));
        platform::MusicDevice music;
        music.Open(strPath);
        ASSERT_EQ(music.QueryMode(strPath), "stopped");
        for (int nRound = 0; nRound < 2; ++nRound) {
            SCOPED_TRACE(nRound);
            music.Play(strPath);
            EXPECT_EQ(music.QueryMode(strPath), "playing");
            ASSERT_TRUE(WaitUntil([&] { return music.QueryMode(strPath) == "stopped"; }));
            music.Rewind(strPath);
        }
        music.Close(strPath);
    }
}

TEST(SoundMusicDeviceTest, AnswersOnlyForTheOpenPathAndNeverStoppedForAFailedOpen)
{
    soundtest::ScratchDir dir;
    const std::string strFirst = WriteWave(dir, "first.wav", 100);
    const std::string strSecond = WriteWave(dir, "second.wav", 100);
    const std::string strMissing = (dir.GetPath() / "default.mp3").string();
    platform::MusicDevice music;

    music.Open(strFirst);
    music.Play(strSecond);
    EXPECT_EQ(music.QueryMode(strSecond), "");
    EXPECT_EQ(music.QueryMode(strFirst), "stopped");

    // One music stream: opening another path closes the first.
    music.Open(strSecond);
    EXPECT_EQ(music.QueryMode(strFirst), "");
    EXPECT_EQ(music.QueryMode(strSecond), "stopped");

    music.Open(strMissing);
    music.Play(strMissing);
    EXPECT_EQ(music.QueryMode(strMissing), "");
    EXPECT_EQ(music.QueryLength(strMissing), "");
    EXPECT_EQ(music.QueryMode(strSecond), "");
}

TEST(SoundSampleLibraryTest, FourthPlayOfASampleRestartsTheOldestOfItsThree)
{
    soundtest::ScratchDir dir;
    platform::SampleLibrary library;
    ASSERT_TRUE(library.Init());
    library.Start();

    uint32_t hLong = 0;
    {
        // The library keeps its own copy: the bytes die before the sample plays.
        std::vector<uint8_t> vecWave = platform::MakeWave(800);
        hLong = library.LoadSample(vecWave, 3);
    }
    const uint32_t hOther = library.LoadSampleFile(WriteWave(dir, "other.wav", 800), 3);
    ASSERT_NE(hLong, 0u);
    ASSERT_NE(hOther, 0u);
    ASSERT_NE(hLong, hOther);

    const int nFirst = library.PlaySample(hLong);
    const int nSecond = library.PlaySample(hLong);
    const int nThird = library.PlaySample(hLong);
    EXPECT_EQ((std::set<int> { nFirst, nSecond, nThird }).size(), 3u);
    for (int nChannel : { nFirst, nSecond, nThird }) {
        EXPECT_GT(nChannel, platform::kSystemSoundChannel);
        EXPECT_EQ(Mix_Playing(nChannel), 1);
    }
    // Full: each further play takes the channel started earliest.
    EXPECT_EQ(library.PlaySample(hLong), nFirst);
    EXPECT_EQ(library.PlaySample(hLong), nSecond);
    EXPECT_EQ(Mix_Playing(-1), 3);

    // The limit is per sample: another sample still finds a free channel.
    const int nOther = library.PlaySample(hOther);
    EXPECT_EQ((std::set<int> { nFirst, nSecond, nThird, nOther }).size(), 4u);
    EXPECT_EQ(Mix_Playing(-1), 4);
}

TEST(SoundSampleLibraryTest, BadSamplesGiveNoHandleAndFreeClosesTheOutput)
{
    soundtest::ScratchDir dir;
    platform::SampleLibrary library;
    ASSERT_TRUE(library.Init());
    const std::vector<uint8_t> vecNoise { 'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E', 0, 0 };
    EXPECT_EQ(library.LoadSample({}, 3), 0u);
    EXPECT_EQ(library.LoadSample(vecNoise, 3), 0u);
    EXPECT_EQ(library.LoadSampleFile((dir.GetPath() / "click.wav").string(), 3), 0u);
    EXPECT_EQ(library.PlaySample(0), -1);
    EXPECT_EQ(library.PlaySample(12345), -1);

    const uint32_t hClick = library.LoadSample(platform::MakeWave(50), 3);
    ASSERT_NE(hClick, 0u);
    library.Free();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(library.PlaySample(hClick), -1);
    EXPECT_EQ(library.LoadSample(platform::MakeWave(50), 3), 0u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    // Init after Free brings it back.
    ASSERT_TRUE(library.Init());
    EXPECT_NE(library.PlaySample(library.LoadSample(platform::MakeWave(50), 3)), -1);
}

TEST(SoundSystemSoundTest, DropsASoundWhileAnotherPlays)
{
    soundtest::ScratchDir dir;
    const std::string strShort = WriteWave(dir, "short.wav", 100);
    platform::SystemSound sound;

    ASSERT_TRUE(sound.PlayWave(platform::MakeWave(300)));
    EXPECT_EQ(Mix_Playing(platform::kSystemSoundChannel), 1);
    EXPECT_FALSE(sound.PlayWave(platform::MakeWave(100)));
    EXPECT_FALSE(sound.PlayFile(strShort));

    ASSERT_TRUE(WaitUntil([] { return Mix_Playing(platform::kSystemSoundChannel) == 0; }));
    EXPECT_TRUE(sound.PlayFile(strShort));
    EXPECT_EQ(Mix_Playing(platform::kSystemSoundChannel), 1);
}

TEST(SoundSystemSoundTest, PlaysWaveOnlyAndNothingForAMissingFile)
{
    soundtest::ScratchDir dir;
    platform::SystemSound sound;
    std::vector<uint8_t> vecAvi = platform::MakeWave(50);
    std::memcpy(vecAvi.data() + 8, "AVI ", 4);
    std::vector<uint8_t> vecCutHeader = platform::MakeWave(50);
    vecCutHeader.resize(platform::kWaveFormHeaderBytes - 1);

    struct Row {
        const char* pszName;
        std::vector<uint8_t> vecBytes;
    } rows[] = {
        { "empty", {} },
        { "another RIFF form", vecAvi },
        { "header cut before the form type", vecCutHeader },
        { "RIFF WAVE with no chunks", { 'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E' } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszName);
        EXPECT_FALSE(sound.PlayWave(row.vecBytes));
        EXPECT_EQ(Mix_Playing(platform::kSystemSoundChannel), 0);
    }
    EXPECT_FALSE(sound.PlayFile((dir.GetPath() / "missing.wav").string()));
    EXPECT_EQ(Mix_Playing(platform::kSystemSoundChannel), 0);
}

// Threads of this process that the audio driver runs for an open device.
int CountAudioThreads()
{
    int nThreads = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string strName;
        std::getline(comm, strName);
        nThreads += strName.rfind("SDLAudio", 0) == 0 ? 1 : 0;
    }
    return nThreads;
}

bool WaitForClosedOutput()
{
    return WaitUntil([] { return !platform::IsSoundOutputRunning() && CountAudioThreads() == 0; });
}

// An open output mixes silence on its own thread many times a second, so it
// closes once nothing has played for a while; each path's next sound opens
// it again and plays.
TEST(SoundDeviceIdleTest, OutputClosesAfterSilenceAndTheNextSoundPlaysAgain)
{
    soundtest::ScratchDir dir;
    // Long enough that a loaded machine cannot let one end before the check
    // that it plays; each is stopped once seen, so the idle wait starts then.
    constexpr int kSoundMs = 5000;
    const std::string strFile = WriteWave(dir, "click.wav", kSoundMs);
    platform::SampleLibrary library;
    ASSERT_TRUE(library.Init());
    library.Start();
    platform::SystemSound sound;
    const uint32_t hClick = library.LoadSample(platform::MakeWave(kSoundMs), 3);
    ASSERT_NE(hClick, 0u);

    struct Row {
        const char* pszName;
        std::function<int()> play;  // the mixer channel that plays, or -1
    };
    const Row rows[] = {
        { "a sample", [&] { return library.PlaySample(hClick); } },
        { "a sample loaded while closed", [&] { return library.PlaySample(library.LoadSampleFile(strFile, 3)); } },
        { "a system sound", [&] { return sound.PlayWave(platform::MakeWave(kSoundMs)) ? platform::kSystemSoundChannel : -1; } },
        { "a system sound file", [&] { return sound.PlayFile(strFile) ? platform::kSystemSoundChannel : -1; } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszName);
        ASSERT_TRUE(WaitForClosedOutput());
        const int nChannel = row.play();
        ASSERT_GE(nChannel, 0);
        EXPECT_TRUE(platform::IsSoundOutputRunning());
        EXPECT_EQ(Mix_Playing(nChannel), 1);
        Mix_HaltChannel(nChannel);
    }
    EXPECT_TRUE(WaitForClosedOutput());
}

// The warm-up after the first picture starts the audio system but opens no
// device (whose thread would mix silence at an idle table); the first sound
// opens it, and it closes after silence and at the last lease as before.
// The warm-up runs once a process, so the test runs in a child started
// afresh (not forked from this process, whose warm-up may have run in an
// earlier round or test); the child names the first check that failed.
void CheckWarmUpInAFreshProcess()
{
    const auto check = [](bool bHeld, const char* pszWhat) {
        if (bHeld)
            return;
        std::fprintf(stderr, "failed: %s\n", pszWhat);
        std::exit(1);
    };
    platform::StartSoundWarmUp();
    check(WaitUntil([] { return !platform::IsSoundWarmingUp(); }), "the warm-up ends");
    check(SDL_WasInit(SDL_INIT_AUDIO) != 0, "the warm-up starts the audio system");
    check(!platform::IsSoundOutputRunning(), "the warm-up opens no output");
    check(CountAudioThreads() == 0, "no audio thread before the first sound");
    {
        platform::SystemSound sound;
        check(sound.PlayWave(platform::MakeWave(50)), "the first sound plays");
        check(platform::IsSoundOutputRunning(), "the first sound opens the output");
        check(Mix_Playing(-1) == 1, "one channel plays");
        check(WaitForClosedOutput(), "the output closes after silence");
        check(sound.PlayWave(platform::MakeWave(50)), "the next sound plays");
        check(Mix_Playing(platform::kSystemSoundChannel) == 1, "on the system sound's channel");
    }
    check(SDL_WasInit(SDL_INIT_AUDIO) == 0, "the audio system goes with the last lease");
    std::exit(0);
}

TEST(SoundDeviceIdleTest, WarmUpOpensNoDeviceAndTheFirstSoundStillClosesWhenIdle)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckWarmUpInAFreshProcess(), ::testing::ExitedWithCode(0), "");
}

// The mixer's music decoders belong to the open device: a loaded track keeps
// it open, even stopped, until the track is closed.
TEST(SoundDeviceIdleTest, AnOpenMusicTrackKeepsTheOutputOpen)
{
    soundtest::ScratchDir dir;
    const std::string strPath = WriteWave(dir, "music.wav", 50);
    platform::MusicDevice music;
    music.Open(strPath);
    music.Play(strPath);
    ASSERT_TRUE(WaitUntil([&] { return music.QueryMode(strPath) == "stopped"; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * platform::kSoundIdleCloseMs));
    EXPECT_TRUE(platform::IsSoundOutputRunning());
    music.Rewind(strPath);
    music.Play(strPath);
    EXPECT_EQ(music.QueryMode(strPath), "playing");
    music.Close(strPath);
    EXPECT_TRUE(WaitForClosedOutput());
}

TEST(SoundDeviceFailureTest, NoOutputMeansSilenceOnEveryPath)
{
    soundtest::ScratchDir dir;
    const std::string strPath = WriteWave(dir, "music.wav", 100);
    ScopedSoundEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
    platform::MusicDevice music;
    platform::SampleLibrary library;
    platform::SystemSound sound;

    music.Open(strPath);
    music.Play(strPath);
    EXPECT_EQ(music.QueryMode(strPath), "");
    EXPECT_FALSE(library.Init());
    EXPECT_EQ(library.LoadSample(platform::MakeWave(50), 3), 0u);
    EXPECT_EQ(library.PlaySample(1), -1);
    library.Stop();
    library.Free();
    EXPECT_FALSE(sound.PlayWave(platform::MakeWave(50)));
    EXPECT_FALSE(sound.PlayFile(strPath));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST(SoundDeviceFailureTest, EnvironmentSwitchTurnsOnlyTheSampleLibraryOff)
{
    ScopedSoundEnvironment off(platform::kNoSampleLibraryVariable, "1");
    platform::SampleLibrary library;
    platform::SystemSound sound;
    EXPECT_FALSE(library.Init());
    EXPECT_TRUE(sound.PlayWave(platform::MakeWave(50)));
}

}  // namespace
