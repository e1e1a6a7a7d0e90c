/*
 * Checks the daily file that ZelLog writes: its name, its time stamp, its line ends and its length
 * cap. The logger's settings are static and outlive a test, so the fixture points them at a
 * temporary folder and a fixed time, and resets them afterwards. Each test calls Init before Log,
 * then compares the file with the exact bytes expected.
 */
#include "net/channel/ZelLog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class ZelLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("zellog_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        ZelLog::SetDirectory(m_dir.string() + "/");
        ZelLog::SetClock([] {
            std::tm t{};
            // tm_year counts from 1900 and tm_mon from 0, so month 11 is December and the file
            // name ends in 20261209.
            t.tm_year = 2026 - 1900;
            t.tm_mon = 11;
            t.tm_mday = 9;
            t.tm_hour = 13;
            t.tm_min = 5;
            t.tm_sec = 7;
            return t;
        });
    }
    void TearDown() override
    {
        // With the line-end flag alone nothing is written, so later logging cannot recreate a file
        // in the removed folder.
        ZelLog::Init("ZELLog", ZelLog::kFlagLineEnd);
        ZelLog::SetClock(nullptr);
        std::filesystem::remove_all(m_dir);
    }
    std::string ReadFile(const std::string &name) const
    {
        std::ifstream in(m_dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path m_dir;
};

TEST_F(ZelLogTest, DefaultFlagsWriteOneStampedLineToTheDailyFile)
{
    ZelLog::Init("ZELLog", ZelLog::kDefaultFlags);
    ZelLog::Log("packet length error! len = %ld", 5000L);
    ZelLog::Log("second %s", "line");
    EXPECT_EQ(ReadFile("ZELLog20261209.log"),
              "2026/12/09  13:05:07  packet length error! len = 5000\r\n"
              "2026/12/09  13:05:07  second line\r\n");
}

TEST_F(ZelLogTest, FlagsChooseLineEndAndFile)
{
    // 0xA001D contains the 0x80000 bit, so this case does write.
    ZelLog::Init("Game", 0xA001D);
    ZelLog::Log("x");
    EXPECT_EQ(ReadFile("Game20261209.log"), "2026/12/09  13:05:07  x\r\n");

    ZelLog::Init("NoEnd", ZelLog::kFlagWriteFile);
    ZelLog::Log("y");
    EXPECT_EQ(ReadFile("NoEnd20261209.log"), "2026/12/09  13:05:07  y");

    ZelLog::Init("Silent", ZelLog::kFlagLineEnd);
    ZelLog::Log("z");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "Silent20261209.log")) << "without 0x80000 nothing is written";
}

TEST_F(ZelLogTest, LongMessageIsCutButKeepsItsLineEnd)
{
    ZelLog::Init("Long", ZelLog::kDefaultFlags);
    ZelLog::Log("%s", std::string(10000, 'a').c_str());
    std::string text = ReadFile("Long20261209.log");
    // The cap counts the stamp and the "\r\n" too; only the message text gives way.
    EXPECT_EQ(text.size(), ZelLog::kMaxLineBytes);
    EXPECT_EQ(text.substr(text.size() - 3), "a\r\n");
}

}  // namespace
