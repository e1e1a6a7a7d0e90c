/*
 * Starts the client program with the hall's command line. MakeHallCommandLine joins the fields
 * into one quoted argument, and StartClientProgram spawns the program with that argument and a
 * copy of this process's environment in which the socket variable is replaced. The child is not
 * waited for, so collecting it is left to the caller.
 */
#include "tools/hall-standin/HallClientLauncher.h"

#include <spawn.h>

#include <cstring>
#include <vector>

extern char **environ;

namespace {

constexpr const char *kSocketVariable = "MJ_HALL_SOCKET=";

}  // namespace

std::string MakeHallCommandLine(const HallCommandFields &f)
{
    // No field is escaped, so a host or title must hold no '|', which would shift the fields after
    // it.
    std::string strLine = std::to_string(f.nGameId) + "|" + f.strServerHost + "|" + std::to_string(f.nRoomId) + "|"
                          + std::to_string(f.dwHallWindow) + "|" + std::to_string(f.nHallField4) + "|"
                          + std::to_string(f.nUserId) + "|" + std::to_string(f.nTableNo) + "|"
                          + std::to_string(f.nChair) + "|" + std::to_string(f.nLookOn) + "|"
                          + std::to_string(f.nHallParam9) + "|" + f.strTitle + "|" + std::to_string(f.nPort) + "|"
                          + std::to_string(f.nOption1) + "|" + std::to_string(f.nOption2) + "|"
                          + std::to_string(f.nHallField14);
    return "\"" + strLine + "\"";
}

pid_t StartClientProgram(const std::string &strProgram, const std::string &strCommandLine,
                         const std::string &strSocketPath)
{
    std::vector<std::string> env;
    for (char **p = environ; *p != nullptr; ++p) {
        if (std::strncmp(*p, kSocketVariable, std::strlen(kSocketVariable)) != 0)
            env.emplace_back(*p);
    }
    env.push_back(kSocketVariable + strSocketPath);
    std::vector<char *> envp;
    // The pointers lead into env's strings, so env must not change from here until the spawn.
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string strArg0 = strProgram;
    std::string strArg1 = strCommandLine;
    char *argv[] = { strArg0.data(), strArg1.data(), nullptr };
    pid_t pid = -1;
    if (posix_spawn(&pid, strProgram.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    return pid;
}
