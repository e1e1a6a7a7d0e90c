#pragma once
// Recording stand-ins for the three sound devices, for tests of their owners.
// Each keeps the calls it received as text, in order, and answers as the test
// sets it up. Nothing here touches the mixer.
#include "platform/MusicDevice.h"
#include "platform/SampleLibrary.h"
#include "platform/SystemSound.h"

#include <cstdint>
#include <deque>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Records the command strings the music calls stand for ("open <path>",
// "status <path> length", "play <path>", "seek <path> to start",
// "close <path>", "status <path> mode"). QueryMode answers the queued answers
// first, then strDefaultMode.
class FakeMusicDevice : public IMusicDevice {
public:
    void Open(const std::string& strPath) override { vecCommands.push_back("open " + strPath); }
    std::string QueryLength(const std::string& strPath) override
    {
        vecCommands.push_back("status " + strPath + " length");
        return strLength;
    }
    void Play(const std::string& strPath) override { vecCommands.push_back("play " + strPath); }
    void Rewind(const std::string& strPath) override { vecCommands.push_back("seek " + strPath + " to start"); }
    void Close(const std::string& strPath) override { vecCommands.push_back("close " + strPath); }
    std::string QueryMode(const std::string& strPath) override
    {
        vecCommands.push_back("status " + strPath + " mode");
        if (dequeModes.empty())
            return strDefaultMode;
        std::string strMode = dequeModes.front();
        dequeModes.pop_front();
        return strMode;
    }

    std::vector<std::string> vecCommands;
    std::deque<std::string> dequeModes;
    std::string strDefaultMode = kMusicModePlaying;
    std::string strLength = "0";
};

// Records "Init", "Start", "LoadSample <n> bytes max <m>", "LoadSampleFile
// <path> max <m>", "PlaySample <handle>", "Stop", "Free". Loads hand out
// handles 1, 2, 3... unless bFailLoads is set or a file path is listed in
// setFailingFiles; vecLoadedBytes keeps the bytes of each memory load.
class FakeSampleLibrary : public ISampleLibrary {
public:
    bool Init() override
    {
        vecCalls.push_back("Init");
        return bInitSucceeds;
    }
    void Start() override { vecCalls.push_back("Start"); }
    uint32_t LoadSample(std::span<const uint8_t> bytes, uint32_t dwMaxPlaybacks) override
    {
        vecCalls.push_back("LoadSample " + std::to_string(bytes.size()) + " bytes max " + std::to_string(dwMaxPlaybacks));
        vecLoadedBytes.emplace_back(bytes.begin(), bytes.end());
        return bFailLoads ? 0 : ++hLastSample;
    }
    uint32_t LoadSampleFile(const std::string& strPath, uint32_t dwMaxPlaybacks) override
    {
        vecCalls.push_back("LoadSampleFile " + strPath + " max " + std::to_string(dwMaxPlaybacks));
        return (bFailLoads || setFailingFiles.count(strPath) != 0) ? 0 : ++hLastSample;
    }
    int PlaySample(uint32_t hSample) override
    {
        vecCalls.push_back("PlaySample " + std::to_string(hSample));
        return hSample == 0 ? -1 : 1;
    }
    void Stop() override { vecCalls.push_back("Stop"); }
    void Free() override { vecCalls.push_back("Free"); }

    std::vector<std::string> vecCalls;
    std::vector<std::vector<uint8_t>> vecLoadedBytes;
    std::set<std::string> setFailingFiles;
    bool bInitSucceeds = true;
    bool bFailLoads = false;
    uint32_t hLastSample = 0;
};

// Records "PlayFile <path>" and "PlayWave <n> bytes"; vecWaves keeps the bytes.
// Answers bStarts (false stands for a sound dropped because one is playing).
class FakeSystemSound : public ISystemSound {
public:
    bool PlayFile(const std::string& strPath) override
    {
        vecCalls.push_back("PlayFile " + strPath);
        return bStarts;
    }
    bool PlayWave(std::span<const uint8_t> bytes) override
    {
        vecCalls.push_back("PlayWave " + std::to_string(bytes.size()) + " bytes");
        vecWaves.emplace_back(bytes.begin(), bytes.end());
        return bStarts;
    }

    std::vector<std::string> vecCalls;
    std::vector<std::vector<uint8_t>> vecWaves;
    bool bStarts = true;
};

}  // namespace platform
