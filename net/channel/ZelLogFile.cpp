/*
 * Opens, writes and closes the file anew for each line, with the path worked out from the date
 * source each time. The file therefore changes with the date, and one that was moved away is
 * created again.
 */
#include "net/channel/ZelLogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

ZelLogFile::ZelLogFile(std::string strPrefix, std::string strDir, DateSource dateSource)
    : m_strPrefix(std::move(strPrefix)), m_strDir(std::move(strDir)), m_dateSource(std::move(dateSource))
{
}

std::string ZelLogFile::GetFilePath() const
{
    ZelLogDate date = m_dateSource();
    char szDate[32];
    std::snprintf(szDate, sizeof(szDate), "%04d%02d%02d", date.nYear, date.nMonth, date.nDay);
    return m_strDir + m_strPrefix + szDate + ".log";
}

bool ZelLogFile::Append(std::string_view text)
{
    int fd = ::open(GetFilePath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ssize_t nWritten = ::write(fd, text.data(), text.size());
    ::close(fd);
    // A short write counts as failure and is not retried, since the rest would go out as a
    // separate write.
    return nWritten == static_cast<ssize_t>(text.size());
}

std::string ZelGetProgramDir()
{
    char szPath[4096];
    ssize_t n = ::readlink("/proc/self/exe", szPath, sizeof(szPath) - 1);
    if (n <= 0)
        return "./";
    std::string strPath(szPath, static_cast<size_t>(n));
    // Keeps the slash: "/opt/game/app" gives "/opt/game/".
    return strPath.substr(0, strPath.rfind('/') + 1);
}
