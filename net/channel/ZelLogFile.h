#pragma once
// Appends whole lines to <dir><prefix>YYYYMMDD.log, one write() per line on an
// O_APPEND descriptor, so that lines of other writers to the same file never
// interleave with ours.
#include <functional>
#include <string>
#include <string_view>

struct ZelLogDate {
    int nYear = 0;
    int nMonth = 0;
    int nDay = 0;
};

class ZelLogFile {
public:
    using DateSource = std::function<ZelLogDate()>;
    ZelLogFile(std::string strPrefix, std::string strDir, DateSource dateSource);
    bool Append(std::string_view text);
    std::string GetFilePath() const;

private:
    std::string m_strPrefix;
    std::string m_strDir;
    DateSource m_dateSource;
};

// The directory of the executable, ending with '/'.
std::string ZelGetProgramDir();
