/*
 * Plays built-in sounds by number through a fake sound device, from a store rooted in a temporary
 * folder where number 29010 is the file res/sound/29010.wav.
 */
#include "shell/BuiltinSound.h"

#include "platform/testing/SoundFakes.h"
#include "platform/WaveStore.h"
#include "platform/WaveWriter.h"
#include "platform/testing/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(BuiltinSound, PlaysTheStoredWaveAndNothingForAMissingOne)
{
    platform::testing::TempDir dir;
    std::filesystem::create_directories(dir.GetPath() + "res/sound");
    ASSERT_TRUE(platform::WriteWaveFile(dir.GetPath() + "res/sound/29010.wav", 50));
    platform::WaveStore store(dir.GetPath());
    platform::FakeSystemSound sound;

    EXPECT_TRUE(PlayBuiltinSoundFrom(sound, store, 29010));
    ASSERT_EQ(sound.vecWaves.size(), 1u);
    EXPECT_EQ(sound.vecWaves[0], platform::MakeWave(50));

    // The one call counted is still that of 29010, so a missing wave must fail before the device
    // is reached.
    EXPECT_FALSE(PlayBuiltinSoundFrom(sound, store, 29011));
    EXPECT_EQ(sound.vecCalls.size(), 1u);
}

}  // namespace
