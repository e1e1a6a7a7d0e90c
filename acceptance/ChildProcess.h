#pragma once
// A program the suite starts, with its output in a log file, ended by its
// own process id only.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using EnvList = std::vector<std::pair<std::string, std::string>>;

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // argv[0] is the program's path; env adds to or replaces the suite's own.
    bool Start(const std::vector<std::string> &argv, const EnvList &env, const std::string &strLog);
    bool IsRunning();
    // The exit status once it has ended (-1 for a signal), else nothing.
    std::optional<int> GetExitStatus();
    // SIGTERM, then SIGKILL when it does not end within the grace.
    void Stop(std::chrono::milliseconds grace = std::chrono::seconds(10));
    pid_t GetPid() const { return m_pid; }

private:
    void Reap(int nStatus);

    pid_t m_pid = -1;
    std::optional<int> m_exitStatus;
};

// Runs a short helper (xdotool, cmake) to its end; its standard output
// in strOut. The exit status, -1 when it could not run.
int RunTool(const std::vector<std::string> &argv, const EnvList &env, std::string *pOut = nullptr);
