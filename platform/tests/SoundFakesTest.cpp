// The fakes stand in for the devices in their owners' tests, so the command
// texts they record must be the ones the devices' contracts name.
#include "platform/testing/SoundFakes.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundFakesTest, MusicFakeRecordsTheCommandStringsAndAnswersQueuedModes)
{
    platform::FakeMusicDevice music;
    // Two modes are queued but three are asked for below, and the third answer is "playing" again.
    // A test that queues too few modes must not count on the last one being repeated.
    music.dequeModes = { "playing", "stopped" };
    music.Open("d/a.mp3");
    music.QueryLength("d/a.mp3");
    music.Play("d/a.mp3");
    EXPECT_EQ(music.QueryMode("d/a.mp3"), "playing");
    EXPECT_EQ(music.QueryMode("d/a.mp3"), "stopped");
    EXPECT_EQ(music.QueryMode("d/a.mp3"), "playing");
    music.Rewind("d/a.mp3");
    music.Close("d/a.mp3");
    EXPECT_EQ(music.vecCommands, (std::vector<std::string> {
        "open d/a.mp3", "status d/a.mp3 length", "play d/a.mp3", "status d/a.mp3 mode",
        "status d/a.mp3 mode", "status d/a.mp3 mode", "seek d/a.mp3 to start", "close d/a.mp3" }));
}

TEST(SoundFakesTest, SampleAndSystemFakesRecordCallsAndAnswerAsSetUp)
{
    platform::FakeSampleLibrary library;
    library.setFailingFiles.insert("bad.wav");
    const std::vector<uint8_t> vecBytes { 1, 2, 3 };
    EXPECT_TRUE(library.Init());
    EXPECT_EQ(library.LoadSample(vecBytes, 3), 1u);
    // A file named in setFailingFiles answers 0 and uses up no handle: the byte load got 1, this
    // one fails, and the next good file gets 2. The failed call still shows in vecCalls.
    EXPECT_EQ(library.LoadSampleFile("bad.wav", 3), 0u);
    EXPECT_EQ(library.LoadSampleFile("good.wav", 3), 2u);
    EXPECT_EQ(library.PlaySample(2), 1);
    EXPECT_EQ(library.vecCalls, (std::vector<std::string> {
        "Init", "LoadSample 3 bytes max 3", "LoadSampleFile bad.wav max 3", "LoadSampleFile good.wav max 3",
        "PlaySample 2" }));
    // at() throws if nothing was kept, so a missing entry fails the test instead of reading past
    // the end.
    EXPECT_EQ(library.vecLoadedBytes.at(0), vecBytes);

    platform::FakeSystemSound sound;
    // With bStarts off both calls answer false, yet both are still recorded, so an owner's test
    // can tell a refused sound from one never asked for.
    sound.bStarts = false;
    EXPECT_FALSE(sound.PlayWave(vecBytes));
    EXPECT_FALSE(sound.PlayFile("x.wav"));
    EXPECT_EQ(sound.vecCalls, (std::vector<std::string> { "PlayWave 3 bytes", "PlayFile x.wav" }));
}

}  // namespace
