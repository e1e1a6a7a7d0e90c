#include "platform/DailyLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace platform {

LocalDate GetLocalDate()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return LocalDate {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

DailyLog::DailyLog(std::string strPrefix, std::string strDir)
    : DailyLog(std::move(strPrefix), std::move(strDir), GetLocalDate)
{
}

DailyLog::DailyLog(std::string strPrefix, std::string strDir, DateSource dateSource)
    : m_strPrefix(std::move(strPrefix)), m_strDir(std::move(strDir)), m_dateSource(std::move(dateSource))
{
    if (!m_strDir.empty() && m_strDir.back() != '/')
        m_strDir += '/';
}

std::string DailyLog::GetFilePath() const
{
    LocalDate date = m_dateSource();
    char szDate[32];
    std::snprintf(szDate, sizeof szDate, "%04d%02d%02d", date.nYear, date.nMonth, date.nDay);
    return m_strDir + m_strPrefix + szDate + ".log";
}

// The file is opened and closed for every line, so that it can be read,
// moved or deleted while the program runs: the next line makes it anew.
bool DailyLog::Append(std::string_view text)
{
    int nFd = open(GetFilePath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (nFd < 0)
        return false;
    // O_APPEND makes each write() land whole at the end of the file, also
    // between threads, processes and log objects; only a short write (disk
    // full, a signal) continues in a second piece.
    bool bWritten = true;
    while (bWritten && !text.empty()) {
        ssize_t nWritten = write(nFd, text.data(), text.size());
        if (nWritten < 0 && errno == EINTR)
            continue;
        bWritten = nWritten > 0;
        if (bWritten)
            text.remove_prefix(static_cast<size_t>(nWritten));
    }
    close(nFd);
    return bWritten;
}

}  // namespace platform
