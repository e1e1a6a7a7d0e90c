/*
 * Forks and execs programs for the suite, either as a lasting child whose output goes to a log
 * file or as a helper run to its end with its output gathered through a pipe. Both ways share the
 * same setup between fork and exec. The lasting child's process id is kept until a wait collects
 * it, which also stores the exit status that later queries return.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace {

// The pointers aim into the strings' own buffers, so the strings must stay alive and unchanged
// until the exec.
std::vector<char *> Pointers(std::vector<std::string> &strings)
{
    std::vector<char *> pointers;
    for (std::string &s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// In the child, between fork and exec.
[[noreturn]] void ExecWith(std::vector<std::string> argv, const EnvList &env, int fdOut)
{
    for (const auto &[strName, strValue] : env)
        setenv(strName.c_str(), strValue.c_str(), 1);
    if (fdOut >= 0) {
        // The copies dup2 makes are not close-on-exec, so they stay open in the new program.
        dup2(fdOut, STDOUT_FILENO);
        dup2(fdOut, STDERR_FILENO);
        close(fdOut);
    }
    // A group of its own, so the terminal's signals to the suite stay the
    // suite's; and it ends with the suite, should the suite be killed
    // before it could stop it.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::vector<char *> args = Pointers(argv);
    execv(args[0], args.data());
    // Reached only when execv fails, so a path that cannot be run shows up as exit status 127, not
    // as a failed Start.
    _exit(127);
}

}  // namespace

ChildProcess::~ChildProcess()
{
    Stop();
}

bool ChildProcess::Start(const std::vector<std::string> &argv, const EnvList &env, const std::string &strLog)
{
    const int fd = open(strLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || argv.empty())
        return false;
    const pid_t pid = fork();
    if (pid == 0)
        ExecWith(argv, env, fd);
    close(fd);
    if (pid < 0)
        return false;
    m_pid = pid;
    m_exitStatus.reset();
    return true;
}

void ChildProcess::Reap(int nStatus)
{
    m_exitStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    // Once reaped, the number may pass to another process, so no later signal may use it.
    m_pid = -1;
}

bool ChildProcess::IsRunning()
{
    if (m_pid <= 0)
        return false;
    int nStatus = 0;
    if (waitpid(m_pid, &nStatus, WNOHANG) == m_pid) {
        Reap(nStatus);
        return false;
    }
    return true;
}

std::optional<int> ChildProcess::GetExitStatus()
{
    // Called to collect a child that has ended since the last look.
    IsRunning();
    return m_exitStatus;
}

void ChildProcess::Stop(std::chrono::milliseconds grace)
{
    if (!IsRunning())
        return;
    // The group is the one Start made for it: the programs it started go too.
    if (kill(-m_pid, SIGTERM) != 0)
        kill(m_pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + grace;
    while (IsRunning() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (IsRunning()) {
        if (kill(-m_pid, SIGKILL) != 0)
            kill(m_pid, SIGKILL);
        int nStatus = 0;
        if (waitpid(m_pid, &nStatus, 0) == m_pid)
            Reap(nStatus);
    }
}

int RunTool(const std::vector<std::string> &argv, const EnvList &env, std::string *pOut)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        const int fdOut = dup(fds[1]);
        ExecWith(argv, env, fdOut);
    }
    // While the parent held this write end, the read loop below would never see the end of the
    // output.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    std::string strOut;
    char buffer[4096];
    ssize_t n = 0;
    // Reading comes before waiting, since a helper that fills the pipe blocks until it is drained.
    while ((n = read(fds[0], buffer, sizeof(buffer))) > 0)
        strOut.append(buffer, size_t(n));
    close(fds[0]);
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    if (pOut != nullptr)
        *pOut = strOut;
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}
