// The text probe's signal: it may land anywhere in the program, so it must
// leave the interrupted code's errno alone, even when its pipe is full and
// its own write fails.
#include "shell/CTextProbe.h"

#include "platform/testing/TempDir.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace {

TEST(TextProbe, ItsSignalLeavesErrnoAsItWasAndStillAnswers)
{
    platform::testing::TempDir dir;
    const std::string strPath = dir.GetPath() + "probe.txt";
    ASSERT_EQ(setenv(CTextProbe::kPathVariable, strPath.c_str(), 1), 0);
    std::unique_ptr<CTextProbe> pProbe = CTextProbe::StartFromEnvironment();
    unsetenv(CTextProbe::kPathVariable);
    ASSERT_NE(pProbe, nullptr);
    // Twice the 64 KiB a pipe holds by default: the later signals find it
    // full, and their writes fail with EAGAIN.
    constexpr int kSignals = 2 * 64 * 1024;
    for (int n = 0; n < kSignals; ++n) {
        errno = EDOM;
        ASSERT_EQ(std::raise(SIGUSR1), 0);
        ASSERT_EQ(errno, EDOM) << "after signal " << n;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(strPath); }, 60000));
}

}  // namespace
