// The sound player on the real mixer, run on SDL's dummy driver, which plays
// in real time: a 100 ms track really ends about 100 ms later.
#include "engine/resource/ResourceManager.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/testing/ResourceTestSupport.h"
#include "platform/testing/SoundFakes.h"
#include "platform/WaveWriter.h"
#include "platform/testing/SoundTestSupport.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine::testing {
namespace {

using soundtest::WaitUntil;

// The mixer's sample library, counting every call that reaches it and noting
// the channel of each play.
class CountingSampleLibrary : public platform::ISampleLibrary {
public:
    bool Init() override
    {
        // Counted before forwarding, here and in the other methods, so a call that fails in the
        // real library is still seen.
        ++m_nCalls;
        return m_library.Init();
    }
    void Start() override
    {
        ++m_nCalls;
        m_library.Start();
    }
    uint32_t LoadSample(std::span<const uint8_t> bytes, uint32_t dwMaxPlaybacks) override
    {
        ++m_nCalls;
        return m_library.LoadSample(bytes, dwMaxPlaybacks);
    }
    uint32_t LoadSampleFile(const std::string &strPath, uint32_t dwMaxPlaybacks) override
    {
        ++m_nCalls;
        ++m_nFileLoads;
        return m_library.LoadSampleFile(strPath, dwMaxPlaybacks);
    }
    int PlaySample(uint32_t hSample) override
    {
        ++m_nCalls;
        // Keeps whatever the library returns, including the result of a failed play, so tests have
        // to check the values before using them as channels.
        m_channels.push_back(m_library.PlaySample(hSample));
        return m_channels.back();
    }
    void Stop() override
    {
        ++m_nCalls;
        m_library.Stop();
    }
    void Free() override
    {
        ++m_nCalls;
        m_library.Free();
    }

    int m_nCalls = 0;
    int m_nFileLoads = 0;
    std::vector<int> m_channels;

private:
    platform::SampleLibrary m_library;
};

// Mix_QuerySpec returns how many times the audio device has been opened, and 0 when it is closed.
bool IsMixerOpen()
{
    return Mix_QuerySpec(nullptr, nullptr, nullptr) != 0;
}

class SoundPlayerMixerTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        // The player gets no library of its own; it reaches the counting one through the registry.
        m_registry.SetSampleLibrary(&m_library);
        m_player.SetResourceManager(m_registry);
        m_player.SetSoundDirectory(m_dir.GetPath());
    }

    // A failed write ends only this helper, not the calling test, which goes on and fails at its
    // first sound check.
    void WriteWave(const char *pszName, uint32_t dwMilliseconds)
    {
        ASSERT_TRUE(platform::WriteWaveFile(m_dir.GetPath() + pszName, dwMilliseconds));
    }
    // A fake in place of the system's sound, which the player falls back to.
    platform::FakeSystemSound &UseFakeSystemSound()
    {
        auto pSystemSound = std::make_unique<platform::FakeSystemSound>();
        // Taken before the move, because the player owns the object afterwards; the reference
        // holds as long as the player keeps this fake.
        platform::FakeSystemSound &systemSound = *pSystemSound;
        m_player.SetSystemSound(std::move(pSystemSound));
        return systemSound;
    }

    ResourceManager m_registry;
    CountingSampleLibrary m_library;
    SoundPlayer m_player;
};

TEST_F(SoundPlayerMixerTest, ShortTrackRestartsAfterItEnds)
{
    WriteWave("loop.wav", 100);
    auto pMusic = std::make_unique<platform::MusicDevice>();
    platform::MusicDevice &music = *pMusic;
    m_player.SetMusicDevice(std::move(pMusic));
    m_player.OpenMusic("loop.wav");
    m_player.PlayMusic();
    const std::string &path = m_player.GetMusicPath();
    ASSERT_EQ(music.QueryMode(path), "playing");

    // The second round shows that the pass count starts over after a restart and that a rewound
    // track can end and restart again.
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound);
        ASSERT_TRUE(WaitUntil([&] { return music.QueryMode(path) == "stopped"; }));
        // These passes only count and never look at the device, so the ended track has to stay
        // stopped through all of them.
        for (uint32_t i = 0; i < kMusicPollInterval; ++i)
            m_player.PollMusic();
        EXPECT_EQ(music.QueryMode(path), "stopped");
        // The 101st pass asks, rewinds and plays from the start.
        m_player.PollMusic();
        EXPECT_EQ(music.QueryMode(path), "playing");
    }
    m_player.CloseMusic();
    EXPECT_EQ(music.QueryMode(path), "");
}

TEST_F(SoundPlayerMixerTest, FourthPlayOfOneSampleRestartsTheOldest)
{
    // Long enough that the first three plays are still sounding when the fourth starts; otherwise
    // a free channel could be reused without any restart.
    WriteWave("knock.wav", 800);
    ASSERT_NE(m_player.InitBass(), nullptr);
    for (int i = 0; i < 4; ++i)
        m_player.PlayEffectFile("knock.wav");

    EXPECT_EQ(m_library.m_nFileLoads, 1);
    // Must stop the test on failure, since the checks below index up to channels[3].
    ASSERT_EQ(m_library.m_channels.size(), 4u);
    const std::vector<int> &channels = m_library.m_channels;
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(channels[i], 0);
        // Sample plays must keep off the channel reserved for system sounds, or the two paths
        // would cut each other off.
        EXPECT_NE(channels[i], platform::kSystemSoundChannel);
    }
    EXPECT_NE(channels[0], channels[1]);
    EXPECT_NE(channels[1], channels[2]);
    EXPECT_NE(channels[0], channels[2]);
    EXPECT_EQ(channels[3], channels[0]);
    // Four plays but three sounding: the last took over the first one's channel instead of adding
    // its own.
    EXPECT_EQ(Mix_Playing(-1), 3);
}

// The game takes the library at its first effect instead of at start-up: the
// library opens then, and that effect plays through it, once; the sounds
// after it reuse the library.
TEST_F(SoundPlayerMixerTest, LibraryTakenAtTheFirstEffectPlaysThatEffectOnce)
{
    // Twenty seconds keep the first play alive on a slow machine until the second is counted
    // beside it.
    WriteWave("knock.wav", 20000);
    platform::FakeSystemSound &systemSound = UseFakeSystemSound();
    m_player.InitBassAtFirstSound();
    // Asking for the late start must touch nothing yet: no library call and no open device.
    EXPECT_EQ(m_library.m_nCalls, 0);
    EXPECT_FALSE(IsMixerOpen());

    m_player.PlayEffectFile("knock.wav");
    EXPECT_TRUE(m_player.IsSoundLibraryAvailable());
    // One recorded play and one sounding channel together show that opening the library neither
    // loses the effect that caused it nor plays it twice.
    ASSERT_EQ(m_library.m_channels.size(), 1u);
    EXPECT_EQ(Mix_Playing(-1), 1);
    m_player.PlayEffectFile("knock.wav");
    EXPECT_EQ(m_library.m_nFileLoads, 1);
    EXPECT_EQ(Mix_Playing(-1), 2);
    EXPECT_TRUE(systemSound.vecCalls.empty());
}

TEST_F(SoundPlayerMixerTest, SystemSoundPathDropsASoundWhileAnotherPlays)
{
    WriteWave("long.wav", 500);
    WriteWave("short.wav", 50);
    // InitBass was not called, so effects take the system sound path, which has a single channel.
    m_player.PlayEffectFile("long.wav");
    ASSERT_EQ(Mix_Playing(platform::kSystemSoundChannel), 1);
    const Mix_Chunk *pLong = Mix_GetChunk(platform::kSystemSoundChannel);
    ASSERT_NE(pLong, nullptr);
    // Copied as a number, since the chunk itself need not outlive its playback; the last
    // comparison comes after the long sound has ended.
    const Uint32 dwLongBytes = pLong->alen;

    m_player.PlayEffectFile("short.wav");
    EXPECT_EQ(Mix_Playing(platform::kSystemSoundChannel), 1);
    // The same chunk on the channel means the short sound was dropped, not swapped in.
    EXPECT_EQ(Mix_GetChunk(platform::kSystemSoundChannel), pLong);
    EXPECT_EQ(Mix_GetChunk(platform::kSystemSoundChannel)->alen, dwLongBytes);
    EXPECT_EQ(Mix_Playing(-1), 1);

    // The channel has to be free first, or the next sound would be dropped like the one before.
    ASSERT_TRUE(WaitUntil([] { return Mix_Playing(platform::kSystemSoundChannel) == 0; }));
    m_player.PlayEffectFile("short.wav");
    EXPECT_EQ(Mix_Playing(platform::kSystemSoundChannel), 1);
    // Chunk length tells the sounds apart: 50 ms decodes to far fewer bytes than 500 ms.
    EXPECT_LT(Mix_GetChunk(platform::kSystemSoundChannel)->alen, dwLongBytes);
    EXPECT_EQ(m_library.m_nCalls, 0);
}

TEST_F(SoundPlayerMixerTest, AfterTheRegistryReleaseNoCallReachesTheMixer)
{
    WriteWave("knock.wav", 300);
    // The fallback path would open the mixer again; it is not what is watched here.
    platform::FakeSystemSound &systemSound = UseFakeSystemSound();
    // Gives the registry the reference that the Release below drops, which closes the mixer.
    m_registry.AddRef();
    ASSERT_NE(m_player.InitBass(), nullptr);
    m_player.PlayEffectFile("knock.wav");
    EXPECT_EQ(Mix_Playing(-1), 1);

    m_registry.Release();
    EXPECT_FALSE(IsMixerOpen());
    // Read after the release, because shutting down may itself call the library and those calls
    // are allowed.
    const int nCalls = m_library.m_nCalls;
    m_player.PlayEffectFile("knock.wav");
    m_player.PlaySystemSound(29000, "sound");
    EXPECT_EQ(m_library.m_nCalls, nCalls);
    EXPECT_FALSE(IsMixerOpen());
    // Of the two plays after the release, exactly one arrives at the fake system sound.
    EXPECT_EQ(systemSound.vecCalls.size(), 1u);
}

}  // namespace
}  // namespace engine::testing
