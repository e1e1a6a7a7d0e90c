#pragma once
// The program installed (cmake --install of the build the suite was built
// in) to a prefix of the scenario's own, and the client the scenario's tables
// start for as long as the object lives. A scenario that changes what the
// program keeps in its folder (its game ini, its pictures in temp/) runs
// from here, so that the scenarios beside it find the build's folder as the
// build laid it out.
#include <optional>
#include <string>

class InstalledProgram {
public:
    explicit InstalledProgram(const std::string &strPrefix);
    ~InstalledProgram();
    InstalledProgram(const InstalledProgram &) = delete;
    InstalledProgram &operator=(const InstalledProgram &) = delete;

    bool IsInstalled() const { return m_nStatus == 0; }
    // What the install printed, for a failure's message.
    const std::string &GetOutput() const { return m_strOutput; }

private:
    std::optional<std::string> m_old;
    int m_nStatus = -1;
    std::string m_strOutput;
};
