#pragma once
// Shared fixture of the resource tests: the program directory (where the
// engine log goes) is a fresh temp folder, the log clock reads 2012-03-05
// 08:07:09, and a fake shell records the message boxes.
#include "engine/resource/EngineFiles.h"
#include "engine/resource/EngineLog.h"
#include "engine/resource/EngineShell.h"
#include "engine/resource/ResourceManager.h"
#include "platform/GbkText.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine::testing {

class RecordingShell : public IEngineShell {
public:
    void ShowModalBox(const std::string &gbkText, const std::string &, BoxIcon) override
    {
        m_boxes.push_back(gbkText);
        // Death tests match the text on stderr.
        std::fprintf(stderr, "box: %s\n", platform::GbkToUtf8(gbkText).c_str());
    }
    bool IsMainWindowVisible() override { return m_bVisible; }
    void RequestQuit() override { ++m_nQuitRequests; }

    std::vector<std::string> m_boxes;
    bool m_bVisible = false;
    int m_nQuitRequests = 0;
};

inline std::tm MakeFixedTime()
{
    std::tm time {};
    time.tm_year = 2012 - 1900;
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_hour = 8;
    time.tm_min = 7;
    time.tm_sec = 9;
    return time;
}

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetExeDir(m_dir.GetPath());
        SetLogTimeSource(MakeFixedTime);
        SetEngineShell(&m_shell);
    }
    void TearDown() override
    {
        SetEngineShell(nullptr);
        SetLogTimeSource(nullptr);
    }

    std::string ReadLog() const { return platform::testing::TempDir::Read(m_dir.GetPath() + "Game20120305.log"); }
    std::string WriteFile(std::string_view name, std::span<const uint8_t> bytes) const
    {
        return m_dir.Write(name, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    }
    static std::string Gbk(std::u8string_view text) { return platform::Gbk(text); }

    platform::testing::TempDir m_dir;
    RecordingShell m_shell;
};

// Registers an in-memory image as loaded, under hashes counted up from
// nNextHash (which it advances), and answers its id.
inline uint32_t RegisterTestImage(ResourceManager &resources, uint32_t &nNextHash, std::unique_ptr<ImageRecord> pImage)
{
    ResourceRecord record;
    record.m_dwFlags = kRecordLoadedAtRegistration;
    record.m_pImage = std::move(pImage);
    ++nNextHash;
    return resources.AddRecordWithHashes(nNextHash, nNextHash + 50000, nNextHash + 90000, std::move(record));
}

}  // namespace engine::testing
