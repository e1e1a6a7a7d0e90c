#pragma once
// The daily log file: strDir + prefix + YYYYMMDD + ".log" of the local date at
// each call. Append writes the caller's bytes (a whole formatted line with its
// own line end) with one append, so lines from several threads, and from
// several DailyLog objects on the same file, never interleave.
#include <functional>
#include <string>
#include <string_view>

#include "platform/ProgramPaths.h"

namespace platform {

struct LocalDate {
    int nYear = 0;
    int nMonth = 0;
    int nDay = 0;
};

class DailyLog {
public:
    using DateSource = std::function<LocalDate()>;

    explicit DailyLog(std::string strPrefix, std::string strDir = GetProgramDir());
    // For tests: the date comes from dateSource instead of the local clock.
    DailyLog(std::string strPrefix, std::string strDir, DateSource dateSource);
    DailyLog(const DailyLog &) = delete;
    DailyLog &operator=(const DailyLog &) = delete;

    // False when the file cannot be opened or written.
    bool Append(std::string_view text);
    // The file of today's date.
    std::string GetFilePath() const;

private:
    std::string m_strPrefix;
    std::string m_strDir;
    DateSource m_dateSource;
};

// Today's date on the local clock.
LocalDate GetLocalDate();

}  // namespace platform
