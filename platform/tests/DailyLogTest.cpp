/*
 * Appends lines to dated log files in a temporary folder and reads the files back byte for byte.
 * The date comes from a callable handed to the log, so a test picks the day and with it the file
 * name. The cases cover two log objects sharing one file across threads, a change of day, a file
 * renamed between two lines, and a folder that does not exist.
 */
#include "platform/DailyLog.h"

#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::DailyLog;
using platform::LocalDate;
using platform::testing::TempDir;

LocalDate FixedDate()
{
    return LocalDate {2026, 12, 12};
}

TEST(DailyLogTest, LinesFromEightThreadsLandWholeAndInOrder)
{
    TempDir dir;
    // The engine and the channel library each keep their own log object on the same file.
    DailyLog engineLog("Game", dir.GetPath(), FixedDate);
    DailyLog channelLog("Game", dir.GetPath(), FixedDate);
    ASSERT_EQ(engineLog.GetFilePath(), dir.GetPath() + "Game20261212.log");
    ASSERT_EQ(channelLog.GetFilePath(), engineLog.GetFilePath());

    constexpr int kThreads = 8;
    constexpr int kLines = 300;
    std::atomic<int> nFailures {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Even threads write through one object and odd threads through the other, so four
            // threads share each object while both objects compete for the file.
            DailyLog &log = t % 2 == 0 ? engineLog : channelLog;
            for (int i = 0; i < kLines; ++i) {
                // Long lines of varying length make a torn write visible.
                std::string line = std::to_string(t) + " " + std::to_string(i) + " " +
                                   std::string(100 + (i * 37) % 900, static_cast<char>('a' + t)) + "\r\n";
                if (!log.Append(line))
                    ++nFailures;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    ASSERT_EQ(nFailures, 0);

    std::istringstream in(TempDir::Read(engineLog.GetFilePath()));
    std::vector<int> nextLine(kThreads, 0);
    std::string line;
    int nTotal = 0;
    // getline drops the line feed but leaves the carriage return, which is why the expected text
    // ends in "\r" alone.
    while (std::getline(in, line)) {
        SCOPED_TRACE(nTotal);
        int t = -1;
        int i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d", &t, &i), 2);
        // The range is checked first because t indexes nextLine below.
        ASSERT_TRUE(t >= 0 && t < kThreads);
        // Order is required within one thread; lines of different threads may interleave freely.
        EXPECT_EQ(i, nextLine[t]++);
        // Rebuilds the line from its two numbers: i = 25 gives 925 % 900 = 25, so 125 letters
        // follow.
        std::string expected = std::to_string(t) + " " + std::to_string(i) + " " +
                               std::string(100 + (i * 37) % 900, static_cast<char>('a' + t)) + "\r";
        ASSERT_EQ(line, expected);
        ++nTotal;
    }
    EXPECT_EQ(nTotal, kThreads * kLines);
}

TEST(DailyLogTest, MovesToTheNextDaysFile)
{
    TempDir dir;
    LocalDate date {2026, 1, 31};
    // The folder is passed without its trailing slash, and the lambda reads date by reference, so
    // the change below reaches the next Append.
    DailyLog log("Chan", dir.GetPath().substr(0, dir.GetPath().size() - 1), [&date] { return date; });
    ASSERT_TRUE(log.Append("one\r\n"));
    date = LocalDate {2026, 2, 1};
    ASSERT_TRUE(log.Append("two\r\n"));
    EXPECT_EQ(TempDir::Read(dir.GetPath() + "Chan20260131.log"), "one\r\n");
    EXPECT_EQ(TempDir::Read(dir.GetPath() + "Chan20260201.log"), "two\r\n");
    EXPECT_EQ(log.GetFilePath(), dir.GetPath() + "Chan20260201.log");
}

// A user may move or delete the day's file while the program runs: the next
// line goes to a new file under the day's name, not after the old one.
TEST(DailyLogTest, FileMovedAwayIsMadeAnewAtTheNextLine)
{
    TempDir dir;
    DailyLog log("Game", dir.GetPath(), FixedDate);
    ASSERT_TRUE(log.Append("one\r\n"));
    // A rename leaves an open handle attached to kept.log, so the next Append has to notice that
    // the name is gone.
    std::filesystem::rename(log.GetFilePath(), dir.GetPath() + "kept.log");
    ASSERT_TRUE(log.Append("two\r\n"));
    EXPECT_EQ(TempDir::Read(dir.GetPath() + "kept.log"), "one\r\n");
    EXPECT_EQ(TempDir::Read(log.GetFilePath()), "two\r\n");
}

TEST(DailyLogTest, ReportsAFolderItCannotWriteIn)
{
    TempDir dir;
    DailyLog log("Game", dir.GetPath() + "missing/", FixedDate);
    EXPECT_FALSE(log.Append("lost\r\n"));
}

}  // namespace
