/*
 * Builds a shell script that stands in for xdg-open and talks to the test through two files in its
 * folder: the script leaves its first argument in one, and a script built to hold polls for the
 * other every 0.1 s until Release() creates it. Both paths go into the script in single quotes, so
 * strWork must not contain one.
 */
#include "RecordingLauncher.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

RecordingLauncher::RecordingLauncher(const std::string &strWork, Return eReturn)
    : m_strDir(strWork + "/launcher"), m_strRelease(m_strDir + "/release"), m_strGiven(m_strDir + "/given")
{
    std::filesystem::create_directories(m_strDir);
    const std::string strScript = m_strDir + "/xdg-open";
    std::ofstream script(strScript);
    // Written whole and renamed, so that a test never reads half an address.
    script << "#!/bin/sh\n"
           << "printf '%s\\n' \"$1\" > '" << m_strGiven << ".part'\n"
           << "mv '" << m_strGiven << ".part' '" << m_strGiven << "'\n";
    if (eReturn == Return::OnRelease)
        script << "while [ ! -e '" << m_strRelease << "' ]; do sleep 0.1; done\n";
    script.close();
    // A newly written file has no execute bit, and the PATH search would pass over it.
    chmod(strScript.c_str(), 0755);
}

EnvList RecordingLauncher::Env() const
{
    const char *pPath = std::getenv("PATH");
    return {{"PATH", m_strDir + ":" + (pPath != nullptr ? pPath : "/usr/bin:/bin")}};
}

bool RecordingLauncher::WasStarted() const
{
    return std::filesystem::exists(m_strGiven);
}

std::string RecordingLauncher::Given() const
{
    std::ifstream file(m_strGiven);
    std::string strLine;
    std::getline(file, strLine);
    return strLine;
}

void RecordingLauncher::Release() const
{
    std::ofstream(m_strRelease) << "\n";
}
