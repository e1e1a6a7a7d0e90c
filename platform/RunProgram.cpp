/*
 * Runs a child through posix_spawnp and collects its status. SpawnAttributes resets SIGPIPE and
 * the signal mask for it; if that or the spawn fails, there is no child to wait for and the result
 * is nullopt.
 */
#include "platform/RunProgram.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// The start-up state of a program we run: signals the caller ignores or
// blocks are not the program's business.
class SpawnAttributes {
public:
    SpawnAttributes() { m_bValid = posix_spawnattr_init(&m_attr) == 0 && Reset(); }
    ~SpawnAttributes()
    {
        if (m_bValid)
            posix_spawnattr_destroy(&m_attr);
    }
    SpawnAttributes(const SpawnAttributes &) = delete;
    SpawnAttributes &operator=(const SpawnAttributes &) = delete;

    const posix_spawnattr_t *Get() const { return m_bValid ? &m_attr : nullptr; }

private:
    bool Reset()
    {
        sigset_t defaults;
        sigset_t noneBlocked;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigemptyset(&noneBlocked);
        // Each set counts only with its flag: without the last call the child would inherit the
        // caller's state.
        return posix_spawnattr_setsigdefault(&m_attr, &defaults) == 0 &&
               posix_spawnattr_setsigmask(&m_attr, &noneBlocked) == 0 &&
               posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
    }

    posix_spawnattr_t m_attr{};
    bool m_bValid = false;
};

}  // namespace

std::optional<int> RunProgramToEnd(const std::vector<std::string> &args)
{
    if (args.empty())
        return std::nullopt;
    SpawnAttributes attributes;
    if (attributes.Get() == nullptr)
        return std::nullopt;
    // posix_spawnp takes its arguments as writable strings.
    std::vector<std::string> copies = args;
    // These pointers lead into copies, which must stay alive and unchanged until the spawn
    // returns.
    std::vector<char *> argv;
    for (std::string &strArg : copies)
        argv.push_back(strArg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, attributes.Get(), argv.data(), environ) != 0)
        return std::nullopt;
    int nStatus = 0;
    while (waitpid(pid, &nStatus, 0) < 0) {
        // A signal handled meanwhile interrupts the wait without ending the child, so only other
        // errors give up.
        if (errno != EINTR)
            return std::nullopt;
    }
    // Raw status, not the exit code: exit(3) reads 768 here until WEXITSTATUS takes it apart.
    return nStatus;
}

}  // namespace platform
