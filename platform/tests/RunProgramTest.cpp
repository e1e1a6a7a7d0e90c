#include "platform/RunProgram.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

// The program ignores SIGPIPE for its sockets; what it starts must not.
TEST(RunProgramTest, TheProgramStartsWithSigpipeAtItsDefaultThoughTheCallerIgnoresIt)
{
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &before), 0);
    // A shell keeps a signal ignored on entry ignored: it survives its own
    // SIGPIPE only if it inherited SIG_IGN.
    const std::optional<int> status = platform::RunProgramToEnd({"sh", "-c", "kill -s PIPE $$; exit 3"});
    sigaction(SIGPIPE, &before, nullptr);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGPIPE) << "wait status " << *status;
}

TEST(RunProgramTest, ArgumentsReachTheProgramAsTheyAreAndItsEndIsWaitedFor)
{
    struct Row {
        const char *pszName;
        std::vector<std::string> args;
        std::optional<int> nExitCode;  // nullopt: not started
    };
    // No shell reads the address: its blanks, quotes and $( ) stay one
    // argument of its own length, and nothing in it runs.
    const std::string strAddress = "http://x/?a=1&b='$(exit 9)' *;exit 9";
    const std::string strCheck =
        "[ $# -eq 1 ] && [ ${#1} -eq " + std::to_string(strAddress.size()) + " ] && exit 5; exit 1";
    const Row rows[] = {
        {"an address with shell characters", {"sh", "-c", strCheck, "sh", strAddress}, 5},
        {"the program's own exit code", {"sh", "-c", "exit 7"}, 7},
        {"a program not on PATH", {"no-such-program-of-ours"}, std::nullopt},
        {"no program", {}, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        const std::optional<int> status = platform::RunProgramToEnd(row.args);
        ASSERT_EQ(status.has_value(), row.nExitCode.has_value());
        if (status)
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == *row.nExitCode) << "wait status " << *status;
    }
}

}  // namespace
