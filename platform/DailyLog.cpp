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

DailyLog::~DailyLog()
{
    if (m_nFd >= 0)
        close(m_nFd);
}

std::string DailyLog::GetFilePath() const
{
    LocalDate date = m_dateSource();
    char szDate[32];
    std::snprintf(szDate, sizeof szDate, "%04d%02d%02d", date.nYear, date.nMonth, date.nDay);
    return m_strDir + m_strPrefix + szDate + ".log";
}

int DailyLog::OpenFile(const std::string &path)
{
    if (m_nFd >= 0 && path == m_strOpenPath)
        return m_nFd;
    if (m_nFd >= 0)
        close(m_nFd);
    m_nFd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    m_strOpenPath = m_nFd >= 0 ? path : std::string();
    return m_nFd;
}

bool DailyLog::Append(std::string_view text)
{
    std::string path = GetFilePath();
    std::lock_guard<std::mutex> lock(m_mutex);
    int nFd = OpenFile(path);
    if (nFd < 0)
        return false;
    // O_APPEND makes each write() land whole at the end of the file, also
    // between processes and log objects; only a short write (disk full, a
    // signal) continues in a second piece.
    while (!text.empty()) {
        ssize_t nWritten = write(nFd, text.data(), text.size());
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
            return false;
        text.remove_prefix(static_cast<size_t>(nWritten));
    }
    return true;
}

}  // namespace platform
