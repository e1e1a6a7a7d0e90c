/*
 * Checks generated wave bytes field by field against the PCM header layout, then checks how such
 * files are found and read back from disk. The store tests write into a scratch directory, where
 * the path the store gives for an id is also the path the test writes to, so a lookup and its file
 * cannot drift apart. Failure shows as an empty vector from the generator and as an optional
 * without a value from the readers.
 */
#include "platform/WaveStore.h"
#include "platform/WaveWriter.h"

#include "platform/testing/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

// Reads little-endian. The top byte is cast before its shift because a uint8_t is promoted to a
// signed int, and a value of 0x80 or more moved up by 24 would reach the sign bit. There is no
// bounds check: the caller makes sure that nOffset + 3 is inside the vector.
uint32_t ReadU32(const std::vector<uint8_t>& vecBytes, size_t nOffset)
{
    return vecBytes[nOffset] | vecBytes[nOffset + 1] << 8 | vecBytes[nOffset + 2] << 16
        | static_cast<uint32_t>(vecBytes[nOffset + 3]) << 24;
}

uint16_t ReadU16(const std::vector<uint8_t>& vecBytes, size_t nOffset)
{
    return static_cast<uint16_t>(vecBytes[nOffset] | vecBytes[nOffset + 1] << 8);
}

TEST(SoundWaveWriterTest, WritesPcm16MonoHeaderAndTheAskedDuration)
{
    std::vector<uint8_t> vecWave = platform::MakeWave(100, 22050);
    const uint32_t dwDataBytes = 2205 * 2;  // 100 ms at 22050 Hz, 2 bytes a frame
    // ASSERT, since the reads below index up to byte 43 and must not run on a shorter vector.
    ASSERT_EQ(vecWave.size(), 44u + dwDataBytes);
    EXPECT_EQ(std::memcmp(vecWave.data(), "RIFF", 4), 0);
    // The RIFF size leaves out its own field and the tag before it, 8 bytes in all: 44 - 8 + 4410
    // = 4446 here.
    EXPECT_EQ(ReadU32(vecWave, 4), 36u + dwDataBytes);
    EXPECT_EQ(std::memcmp(vecWave.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(ReadU32(vecWave, 16), 16u);      // format chunk size
    EXPECT_EQ(ReadU16(vecWave, 20), 1u);       // PCM
    EXPECT_EQ(ReadU16(vecWave, 22), 1u);       // mono
    EXPECT_EQ(ReadU32(vecWave, 24), 22050u);   // frames a second
    EXPECT_EQ(ReadU32(vecWave, 28), 44100u);   // bytes a second
    EXPECT_EQ(ReadU16(vecWave, 32), 2u);       // bytes a frame
    EXPECT_EQ(ReadU16(vecWave, 34), 16u);      // bits a sample
    EXPECT_EQ(std::memcmp(vecWave.data() + 36, "data", 4), 0);
    EXPECT_EQ(ReadU32(vecWave, 40), dwDataBytes);

    // A rate of zero and a duration one past the cap both give no bytes at all, not even a header.
    EXPECT_TRUE(platform::MakeWave(100, 0).empty());
    EXPECT_TRUE(platform::MakeWave(platform::kMaxWaveMilliseconds + 1).empty());
}

TEST(SoundWaveStoreTest, FindsBuiltInSoundsByIdAndTypeInAnyCase)
{
    soundtest::ScratchDir dir;
    platform::WaveStore store(dir.GetPath());
    std::filesystem::create_directories(dir.GetPath() / "res" / "sound");
    ASSERT_TRUE(platform::WriteWaveFile(store.GetWavePath(29000), 20));
    // A directory where a sound should be is no sound.
    std::filesystem::create_directories(store.GetWavePath(29100));
    const std::vector<uint8_t> vecExpected = platform::MakeWave(20);

    struct Row {
        const char* pszName;
        uint32_t dwId;
        const char* pszType;
        bool bFound;
    } rows[] = {
        { "upper-case type", 29000, "SOUND", true },
        { "the button's lower-case type", 29000, "sound", true },
        { "mixed case", 29000, "SoUnD", true },
        { "another type", 29000, "WAVE", false },
        { "a longer type", 29000, "SOUNDS", false },
        { "empty type", 29000, "", false },
        { "missing file", 29015, "SOUND", false },
        { "directory in its place", 29100, "SOUND", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszName);
        auto bytes = store.LoadWave(row.dwId, row.pszType);
        // ASSERT, because the dereference below is undefined on an optional that holds nothing.
        ASSERT_EQ(bytes.has_value(), row.bFound);
        if (row.bFound) {
            EXPECT_EQ(*bytes, vecExpected);
        }
    }
    EXPECT_EQ(store.GetWavePath(29108), dir.GetPath() / "res/sound/29108.wav");
}

TEST(SoundWaveStoreTest, ReadsAFileUpToItsCapAndNotOneByteMore)
{
    soundtest::ScratchDir dir;
    std::filesystem::path path = dir.GetPath() / "five.bin";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read.
    std::ofstream(path, std::ios::binary) << "12345";
    auto atCap = platform::ReadSoundFileBytes(path, 5);
    ASSERT_TRUE(atCap.has_value());
    EXPECT_EQ(*atCap, (std::vector<uint8_t> { '1', '2', '3', '4', '5' }));
    // A file over the cap is refused whole, not cut to its first four bytes.
    EXPECT_FALSE(platform::ReadSoundFileBytes(path, 4).has_value());
    EXPECT_FALSE(platform::ReadSoundFileBytes(dir.GetPath() / "none.bin", 5).has_value());
}

}  // namespace
