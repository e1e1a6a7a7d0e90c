// The product does not link the audio libraries: the sound code opens them at
// its first sound. This program links neither them nor the test doubles, so
// the dynamic loader can tell whether they are in the process yet.
#include "platform/MusicDevice.h"
#include "platform/SampleLibrary.h"
#include "platform/SdlAudioLibrary.h"
#include "platform/SystemSound.h"
#include "platform/WaveWriter.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

bool IsLibraryInProcess(const char* pszName)
{
    void* pHandle = dlopen(pszName, RTLD_NOW | RTLD_NOLOAD);
    if (pHandle == nullptr)
        return false;
    dlclose(pHandle);
    return true;
}

TEST(SoundLibraryLoadTest, LibrariesArriveWithTheFirstSoundAndNotBefore)
{
    const char* libraries[] = { platform::kSdlLibraryName, platform::kSdlMixerLibraryName };
    // Devices that exist but have played nothing yet.
    platform::SystemSound sound;
    platform::MusicDevice music;
    platform::SampleLibrary library;
    music.Close("never-opened.wav");
    library.Stop();
    for (const char* pszName : libraries) {
        SCOPED_TRACE(pszName);
        EXPECT_FALSE(IsLibraryInProcess(pszName));
    }

    EXPECT_TRUE(sound.PlayWave(platform::MakeWave(50)));
    for (const char* pszName : libraries) {
        SCOPED_TRACE(pszName);
        EXPECT_TRUE(IsLibraryInProcess(pszName));
    }
}

}  // namespace
