// The sound player against recording devices: the music command strings and
// their rhythm, the sample cache, and the system-sound path it falls back to.
#include "engine/resource/ResourceManager.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/testing/ResourceTestSupport.h"
#include "platform/testing/SoundFakes.h"
#include "platform/WaveWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine::testing {
namespace {

using Calls = std::vector<std::string>;

// Drives a SoundPlayer whose music device, sample library and system-sound output are recording
// fakes, and compares the recorded call strings with exact lists. Effects go through the sample
// library once InitBass has succeeded, with the registry caching the handles; without a library
// they go to the system sound as files or wave bytes. Music takes a separate route through its
// device and depends on repeated PollMusic calls to loop. The fixture wires the fakes before a
// test body runs but leaves InitBass to the test, because what happens before it, or when it
// fails, is itself tested.
class SoundPlayerTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        InstallMusicDevice();
        auto pSystemSound = std::make_unique<platform::FakeSystemSound>();
        // Copied before the move on the next line gives ownership to the player; the raw pointer
        // is good only while the player keeps this object.
        m_pSystemSound = pSystemSound.get();
        m_player.SetSystemSound(std::move(pSystemSound));
        m_player.SetWaveStore(platform::WaveStore(m_dir.GetPath()));
        // The library is attached to the registry, not to the player, which gets at it through
        // InitBass.
        m_registry.SetSampleLibrary(&m_library);
        m_player.SetResourceManager(m_registry);
        m_player.SetSoundDirectory(m_dir.GetPath());
    }

    // Can be called again in mid-test: the player gets a fresh device and m_pMusic moves to it, so
    // the recorded commands start empty and a mode answer has to be set anew.
    void InstallMusicDevice()
    {
        auto pMusic = std::make_unique<platform::FakeMusicDevice>();
        m_pMusic = pMusic.get();
        m_player.SetMusicDevice(std::move(pMusic));
    }

    void Poll(int nTimes)
    {
        for (int i = 0; i < nTimes; ++i)
            m_player.PollMusic();
    }

    // A built-in sound laid out as the program ships it.
    std::vector<uint8_t> WriteBuiltInSound(uint32_t dwId)
    {
        // The same root was given to the WaveStore in SetUp, so res/sound/29000.wav below it is
        // where the player finds sound 29000.
        std::filesystem::create_directories(m_dir.GetPath() + "res/sound");
        std::vector<uint8_t> wave = platform::MakeWave(20);
        m_dir.Write("res/sound/" + std::to_string(dwId) + ".wav",
                    std::string_view(reinterpret_cast<const char *>(wave.data()), wave.size()));
        return wave;
    }

    ResourceManager m_registry;
    platform::FakeSampleLibrary m_library;
    // Declared after the registry and the library, so it is destroyed before either of them.
    SoundPlayer m_player;
    platform::FakeMusicDevice *m_pMusic = nullptr;
    platform::FakeSystemSound *m_pSystemSound = nullptr;
};

TEST_F(SoundPlayerTest, MusicCommandsFollowTheOpenedState)
{
    // Nothing is open: play, close and polls send nothing.
    m_player.PlayMusic();
    m_player.CloseMusic();
    // 300 passes cover two polling intervals of 101, so a player that went on counting with
    // nothing open would have asked by now.
    Poll(300);
    EXPECT_EQ(m_pMusic->vecCommands, Calls {});
    EXPECT_FALSE(m_player.IsMusicPlaying());

    // The directory is in the system's form; the device gets a disk path.
    m_player.SetSoundDirectory(m_dir.GetPath() + "music\\");
    const std::string a = m_dir.GetPath() + "music/a.mp3";
    const std::string b = m_dir.GetPath() + "music/default.mp3";
    // The first file is not closed by the caller: the second open has to send the close for a.mp3
    // before its own command.
    m_player.OpenMusic("a.mp3");
    m_player.OpenMusic("default.mp3");
    EXPECT_EQ(m_pMusic->vecCommands,
              (Calls {"open " + a, "status " + a + " length", "close " + a, "open " + b, "status " + b + " length"}));
    EXPECT_TRUE(m_player.IsMusicOpened());
    EXPECT_FALSE(m_player.IsMusicPlaying());

    m_player.PlayMusic();
    EXPECT_TRUE(m_player.IsMusicPlaying());
    m_player.CloseMusic();
    EXPECT_FALSE(m_player.IsMusicOpened());
    EXPECT_FALSE(m_player.IsMusicPlaying());
    Poll(300);
    // Five commands from the two opens, one play and one close make 7; the 300 polls after the
    // close add none.
    EXPECT_EQ(m_pMusic->vecCommands.size(), 7u);
    EXPECT_EQ(m_pMusic->vecCommands[5], "play " + b);
    EXPECT_EQ(m_pMusic->vecCommands[6], "close " + b);
}

TEST_F(SoundPlayerTest, PollAsksOnEvery101stPassAndRestartsOnlyOnStopped)
{
    struct Row {
        const char *name;
        const char *answer;
        bool bRestarts;
    };
    const Row rows[] = {
        {"finished track", "stopped", true},
        {"still playing", "playing", false},
        {"file that never opened", "", false},
        {"other case", "Stopped", false},
    };
    const std::string path = m_dir.GetPath() + "loop.mp3";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        InstallMusicDevice();
        // Set before the music opens, since this reply to the mode question is what decides over a
        // restart.
        m_pMusic->strDefaultMode = row.answer;
        m_player.OpenMusic("loop.mp3");
        m_player.PlayMusic();
        // Drops the open, length and play commands, so the lists below hold polling traffic alone.
        m_pMusic->vecCommands.clear();

        // Passes 1 to 100 stay silent; the single poll below is number 101.
        Poll(100);
        EXPECT_EQ(m_pMusic->vecCommands, Calls {});
        m_player.PollMusic();
        Calls expected {"status " + path + " mode"};
        // The answer is compared with its case, so "Stopped" leaves the track alone. The seek
        // precedes the play because a finished track stands at its end.
        if (row.bRestarts) {
            expected.push_back("seek " + path + " to start");
            expected.push_back("play " + path);
        }
        EXPECT_EQ(m_pMusic->vecCommands, expected);
        // This tells that playback was asked for, not what the device reports: it stays true for a
        // stopped track and for a file that did not open.
        EXPECT_TRUE(m_player.IsMusicPlaying());

        // The next question comes 101 passes later, whatever the answer was.
        Poll(100);
        EXPECT_EQ(m_pMusic->vecCommands.size(), expected.size());
        m_player.PollMusic();
        // A second round doubles the list: 3 commands become 6 for the stopped row, 1 becomes 2
        // for the others. The ASSERT protects the index on the next line.
        ASSERT_EQ(m_pMusic->vecCommands.size(), expected.size() * 2);
        EXPECT_EQ(m_pMusic->vecCommands[expected.size()], "status " + path + " mode");
        // Leaves nothing open when the next row swaps the device. The row also ended exactly on a
        // question, so the next one begins a full interval.
        m_player.CloseMusic();
    }
}

// One registry and fake library per row, so handles start at 1.
TEST_F(SoundPlayerTest, EffectNamesLoadByTheirLowerCasedExtensionAndAreCachedAsGiven)
{
    const std::string dir = m_dir.GetPath();
    m_dir.Write("click.wav", "RIFF");
    m_dir.Write("tap-data.bin", "tapdata");  // 7 bytes behind "tap.sound"
    struct Row {
        const char *name;
        // Full paths the fake library refuses; other paths load even without a file on disk, as
        // the tune rows show.
        std::vector<std::string> failingFiles;
        Calls firstCalls;  // after Init and Start
        uint32_t hCached;
    };
    // A .wav name reaches the library with its extension in lower case, while tune.Mp3 is
    // recognised but keeps its spelling. A name without extension goes straight to the registered
    // resource, and an unknown extension stops before any load.
    const Row rows[] = {
        // The file on disk is click.wav; the cache keeps the name as given.
        {"click.WAV", {}, {"LoadSampleFile " + dir + "click.wav max 3", "PlaySample 1"}, 1},
        {"tune.Mp3", {}, {"LoadSampleFile " + dir + "tune.Mp3 max 3", "PlaySample 1"}, 1},
        {"tune.ogg", {}, {"LoadSampleFile " + dir + "tune.ogg max 3", "PlaySample 1"}, 1},
        {"click.xyz", {}, {}, 0},
        {"tap", {}, {"LoadSample 7 bytes max 3", "PlaySample 1"}, 1},
        // A ".sound" file that does not load falls back to the registered resource.
        {"tap.sound", {dir + "tap.sound"}, {"LoadSampleFile " + dir + "tap.sound max 3", "LoadSample 7 bytes max 3", "PlaySample 1"}, 1},
        {"nothing.sound", {dir + "nothing.sound"}, {"LoadSampleFile " + dir + "nothing.sound max 3"}, 0},
        {"nothing", {}, {}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ResourceManager registry;
        platform::FakeSampleLibrary library;
        library.setFailingFiles.insert(row.failingFiles.begin(), row.failingFiles.end());
        registry.SetSampleLibrary(&library);
        registry.RegisterFile(dir + "tap-data.bin", "tap", ".sound", false, 0);
        m_player.SetResourceManager(registry);
        ASSERT_EQ(m_player.InitBass(), &library);
        // Removes the Init and Start entries, which firstCalls leaves out.
        library.vecCalls.clear();

        m_player.PlayEffectFile(row.name);
        EXPECT_EQ(library.vecCalls, row.firstCalls);
        // The key is the directory plus the name as asked, even for "tap", whose bytes come from
        // tap-data.bin; 0 means nothing is cached.
        EXPECT_EQ(registry.FindSample(dir + row.name), row.hCached);
        EXPECT_EQ(registry.GetSampleCount(), row.hCached != 0 ? 1u : 0u);

        // A cached sample plays again without a load; a failed one is tried again.
        Calls expected = row.firstCalls;
        // For click.WAV one more "PlaySample 1" is added; for nothing.sound the failed file load
        // is recorded a second time.
        if (row.hCached != 0)
            expected.push_back("PlaySample " + std::to_string(row.hCached));
        else
            expected.insert(expected.end(), row.firstCalls.begin(), row.firstCalls.end());
        m_player.PlayEffectFile(row.name);
        EXPECT_EQ(library.vecCalls, expected);
        EXPECT_EQ(m_pSystemSound->vecCalls, Calls {});
        // The row's registry and library end with this iteration, so the player is pointed back at
        // the fixture's registry first.
        m_player.SetResourceManager(m_registry);
    }
}

TEST_F(SoundPlayerTest, UnreadableSoundResourceIsNoSampleAndNotFatal)
{
    // The name is registered but missing.bin is not written, so the lookup succeeds and the read
    // fails.
    m_registry.RegisterFile(m_dir.GetPath() + "missing.bin", "gone", ".sound", false, 0);
    ASSERT_NE(m_player.InitBass(), nullptr);
    // The fatal path would end the process with code 0.
    auto playAndReport = [this] {
        m_player.PlayEffectFile("gone");
        bool bQuiet = m_library.vecCalls == Calls {"Init", "Start"} && m_registry.GetSampleCount() == 0 &&
                      m_shell.m_boxes.empty();
        // EXPECT_EXIT runs this in a child process, whose failed expectations would not reach the
        // parent, so the outcome travels in the exit code: 7 for no load, no sample and no box, 8
        // otherwise. Neither can be mistaken for the fatal path's 0.
        std::exit(bQuiet ? 7 : 8);
    };
    EXPECT_EXIT(playAndReport(),
        ::testing::ExitedWithCode(7), "");
}

TEST_F(SoundPlayerTest, BuiltInSoundIsCachedUnderItsKeyAndPlayedFromTheCache)
{
    std::vector<uint8_t> wave = WriteBuiltInSound(29000);
    ASSERT_NE(m_player.InitBass(), nullptr);
    m_library.vecCalls.clear();

    // The first call loads and plays; the second finds the key and only plays.
    m_player.PlaySystemSound(29000, "sound");
    m_player.PlaySystemSound(29000, "sound");
    const std::string load = "LoadSample " + std::to_string(wave.size()) + " bytes max 3";
    EXPECT_EQ(m_library.vecCalls, (Calls {load, "PlaySample 1", "PlaySample 1"}));
    ASSERT_EQ(m_library.vecLoadedBytes.size(), 1u);
    EXPECT_EQ(m_library.vecLoadedBytes[0], wave);
    EXPECT_EQ(m_registry.FindSample(Gbk(u8"系统音效29000sound.sound")), 1u);

    // The key keeps the type as passed, so another spelling loads again.
    m_player.PlaySystemSound(29000, "SOUND");
    EXPECT_EQ(m_registry.FindSample(Gbk(u8"系统音效29000SOUND.sound")), 2u);

    // A sound the program does not have plays nothing and is not cached.
    m_library.vecCalls.clear();
    m_player.PlaySystemSound(29001, "sound");
    m_player.PlaySystemSound(-1, "sound");
    EXPECT_EQ(m_library.vecCalls, Calls {});
    EXPECT_EQ(m_registry.GetSampleCount(), 2u);
    // An unknown id does not fall back to the system sound either while the library is in use.
    EXPECT_EQ(m_pSystemSound->vecCalls, Calls {});
}

TEST_F(SoundPlayerTest, WithoutTheLibraryEffectsTakeTheSystemSoundPath)
{
    std::vector<uint8_t> wave = WriteBuiltInSound(29100);
    m_dir.Write("click.wav", "RIFF");
    const std::string clickPath = m_dir.GetPath() + "click.wav";

    // Before InitBass, and after an InitBass that found no library.
    m_player.PlayEffectFile("click.WAV");
    // The library now refuses its Init, so it records that call but no Start.
    m_library.bInitSucceeds = false;
    EXPECT_EQ(m_player.InitBass(), nullptr);
    EXPECT_FALSE(m_player.IsSoundLibraryAvailable());
    // PlayEffect takes a full path where PlayEffectFile adds the sound directory; both turn .WAV
    // into .wav for the system sound.
    m_player.PlayEffect(m_dir.GetPath() + "click.WAV");
    m_player.PlaySystemSound(29100, "sound");
    m_player.PlaySystemSound(29101, "sound");
    // Four sounds were asked for and three arrive: 29101 has no wave and is dropped without a
    // call.
    EXPECT_EQ(m_pSystemSound->vecCalls,
              (Calls {"PlayFile " + clickPath, "PlayFile " + clickPath,
                      "PlayWave " + std::to_string(wave.size()) + " bytes"}));
    ASSERT_EQ(m_pSystemSound->vecWaves.size(), 1u);
    EXPECT_EQ(m_pSystemSound->vecWaves[0], wave);
    EXPECT_EQ(m_library.vecCalls, Calls {"Init"});

    // With the library the same file is loaded as a sample.
    m_library.bInitSucceeds = true;
    // InitBass can be tried again after a failure; this attempt is the second Init in the list
    // below.
    EXPECT_EQ(m_player.InitBass(), &m_library);
    m_player.PlayEffectFile("click.WAV");
    EXPECT_EQ(m_library.vecCalls,
              (Calls {"Init", "Init", "Start", "LoadSampleFile " + clickPath + " max 3", "PlaySample 1"}));
    // Still the three from before: what the library plays is not also sent to the system sound.
    EXPECT_EQ(m_pSystemSound->vecCalls.size(), 3u);
}

TEST_F(SoundPlayerTest, AfterTheRegistryReleaseNoEffectReachesTheLibrary)
{
    WriteBuiltInSound(29000);
    // Takes the one reference that the Release below gives back, and that Release is what shuts
    // the library down.
    m_registry.AddRef();
    ASSERT_NE(m_player.InitBass(), nullptr);
    m_player.PlayEffectFile("click.wav");
    m_player.PlaySystemSound(29000, "sound");
    EXPECT_EQ(m_registry.GetSampleCount(), 2u);

    m_registry.Release();
    EXPECT_EQ(m_library.vecCalls.back(), "Free");
    EXPECT_EQ(m_library.vecCalls[m_library.vecCalls.size() - 2], "Stop");
    EXPECT_EQ(m_registry.GetSampleCount(), 0u);
    EXPECT_EQ(m_registry.GetSoundLibraryFlags(), 0u);
    EXPECT_FALSE(m_player.IsSoundLibraryAvailable());

    // Taken after Stop and Free, so a later call of any kind shows as growth.
    const size_t nLibraryCalls = m_library.vecCalls.size();
    m_player.PlayEffectFile("click.wav");
    m_player.PlaySystemSound(29000, "sound");
    m_player.PlaySample(1);
    EXPECT_EQ(m_player.GetSample("click.wav"), 0u);
    EXPECT_EQ(m_library.vecCalls.size(), nLibraryCalls);
    // The file and the built-in sound took the system path; PlaySample and GetSample have no such
    // fallback and add nothing.
    EXPECT_EQ(m_pSystemSound->vecCalls.size(), 2u);

    // Loaded again, the library starts from an empty cache.
    m_registry.AddRef();
    ASSERT_NE(m_player.InitBass(), nullptr);
    m_player.PlayEffectFile("click.wav");
    EXPECT_EQ(m_library.vecCalls.back(), "PlaySample " + std::to_string(m_library.hLastSample));
    // One, not three: both samples of the first load are gone and only click.wav has been loaded
    // since.
    EXPECT_EQ(m_registry.GetSampleCount(), 1u);
    m_registry.Release();
}

TEST_F(SoundPlayerTest, ShutdownClosesTheMusicAndLeavesTheLibraryToTheRegistry)
{
    ASSERT_NE(m_player.InitBass(), nullptr);
    m_player.OpenMusic("default.mp3");
    m_player.PlayMusic();
    m_player.Shutdown();
    // Shutdown sends the close itself, without a CloseMusic from the caller.
    EXPECT_EQ(m_pMusic->vecCommands.back(), "close " + m_dir.GetPath() + "default.mp3");
    EXPECT_FALSE(m_player.IsMusicOpened());

    m_library.vecCalls.clear();
    m_player.PlayEffectFile("click.wav");
    EXPECT_EQ(m_library.vecCalls, Calls {});
    EXPECT_EQ(m_pSystemSound->vecCalls, Calls {"PlayFile " + m_dir.GetPath() + "click.wav"});
    // The player has let go of the library, yet it is still loaded: unloading belongs to the
    // registry.
    EXPECT_TRUE(m_registry.IsSoundLibraryLoaded());
}

}  // namespace
}  // namespace engine::testing
