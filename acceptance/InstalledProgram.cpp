/*
 * Installs the build under the prefix and points MJ_ACCEPTANCE_PREFIX there until destruction puts
 * the earlier value back.
 */
#include "InstalledProgram.h"

#include <cstdlib>

#include "ChildProcess.h"

// AcceptanceTable::ClientPath reads the prefix from MJ_ACCEPTANCE_PREFIX.
InstalledProgram::InstalledProgram(const std::string &strPrefix)
{
    const char *pOld = std::getenv("MJ_ACCEPTANCE_PREFIX");
    // Copied because setenv may invalidate getenv's pointer; an empty m_old means the variable was
    // unset.
    if (pOld != nullptr)
        m_old = pOld;
    m_nStatus = RunTool({MJ_CMAKE_COMMAND, "--install", MJ_BUILD_DIR, "--prefix", strPrefix}, {}, &m_strOutput);
    if (m_nStatus == 0)
        setenv("MJ_ACCEPTANCE_PREFIX", strPrefix.c_str(), 1);
}

InstalledProgram::~InstalledProgram()
{
    if (m_old)
        setenv("MJ_ACCEPTANCE_PREFIX", m_old->c_str(), 1);
    else
        unsetenv("MJ_ACCEPTANCE_PREFIX");
}
