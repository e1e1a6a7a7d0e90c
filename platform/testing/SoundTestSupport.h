#pragma once
// Shared helpers of the sound tests: a scratch directory, a bounded poll and
// a count of the files a library opens.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>

namespace soundtest {

class ScratchDir {
public:
    ScratchDir()
    {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() / ("mj-sound-" + std::to_string(random()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    const std::filesystem::path& GetPath() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Polls until the condition holds or the deadline passes; the mixer plays in
// real time on its own thread, so the tests wait for what it reports.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline = std::chrono::seconds(60))
{
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Counts the opens of the files in one folder, as the kernel reports them:
// a sample library that converts a sample again from its file opens it
// again. The kernel queues each event before the open returns, so a count
// taken after a call holds every open the call made.
class FileOpenCounter {
public:
    explicit FileOpenCounter(const std::filesystem::path& dir)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(m_fd, 0);
        if (m_fd >= 0) {
            EXPECT_GE(inotify_add_watch(m_fd, dir.c_str(), IN_OPEN), 0);
        }
    }
    ~FileOpenCounter()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileOpenCounter(const FileOpenCounter&) = delete;
    FileOpenCounter& operator=(const FileOpenCounter&) = delete;

    // The opens of each file name since the last call.
    std::map<std::string, int> TakeOpens()
    {
        std::map<std::string, int> opens;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = m_fd >= 0 ? read(m_fd, buffer, sizeof(buffer)) : -1;
            if (n <= 0)
                return opens;
            for (ssize_t nAt = 0; nAt < n;) {
                const auto* pEvent = reinterpret_cast<const inotify_event*>(buffer + nAt);
                if (pEvent->len > 0)
                    ++opens[pEvent->name];
                nAt += ssize_t(sizeof(inotify_event) + pEvent->len);
            }
        }
    }

private:
    int m_fd;
};

}  // namespace soundtest
