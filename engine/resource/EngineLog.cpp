/*
 * Appends time-stamped lines to the day's log file and reports failed operations in a modal box.
 * WriteGameLog formats its arguments and passes the text to WriteGameLogText, which cuts it,
 * stamps it, and opens and closes the file for each line. The time comes from the installed
 * source, or from the system clock when there is none.
 */
#include "engine/resource/EngineLog.h"

#include "engine/resource/EngineFiles.h"
#include "engine/resource/EngineShell.h"
#include "platform/GbkText.h"
#include "platform/ProgramPaths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

// The engine's message buffer: longer messages are cut.
constexpr size_t kLogMessageBytes = 1024;

LocalTimeSource &TimeSource()
{
    static LocalTimeSource s_source;
    return s_source;
}

std::tm GetLocalTimeNow()
{
    if (TimeSource())
        return TimeSource()();
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return local;
}

void AppendWhole(int nFd, std::string_view text)
{
    // Finishes a short write and retries one that a signal interrupted. Any other error ends the
    // loop and loses the rest of the line.
    while (!text.empty()) {
        ssize_t nWritten = write(nFd, text.data(), text.size());
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
            return;
        text.remove_prefix(static_cast<size_t>(nWritten));
    }
}

}  // namespace

void SetLogTimeSource(LocalTimeSource source)
{
    TimeSource() = std::move(source);
}

void WriteGameLogText(std::string_view gbkMessage)
{
    gbkMessage = gbkMessage.substr(0, platform::GbkCutLength(gbkMessage, kLogMessageBytes - 1));
    // One reading serves both the file name and the stamp, so a line written around midnight
    // cannot carry a date other than its file's.
    std::tm now = GetLocalTimeNow();
    char szName[64];
    std::snprintf(szName, sizeof szName, "Game%d%02d%02d.log", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    char szStamp[64];
    std::snprintf(szStamp, sizeof szStamp, "%02d/%02d/%02d     %02d:%02d:%02d      ", now.tm_year + 1900,
                  now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    std::string line = szStamp;
    line.append(gbkMessage);
    line.append("\r\n");

    int nFd = open(platform::ResolvePath(MakeExePath(szName)).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (nFd < 0)
        return;
    AppendWhole(nFd, line);
    close(nFd);
}

void WriteGameLog(const char *pszGbkFormat, ...)
{
    // Formatted whole first, so the cut below sees where characters end.
    va_list args;
    va_start(args, pszGbkFormat);
    va_list argsAgain;
    // The first vsnprintf uses up args, so the second pass needs a copy taken beforehand.
    va_copy(argsAgain, args);
    int nLength = std::vsnprintf(nullptr, 0, pszGbkFormat, args);
    va_end(args);
    if (nLength < 0) {
        va_end(argsAgain);
        return;
    }
    // Room for the NUL that vsnprintf writes: "abc" has length 3 and needs 4 bytes, and pop_back
    // then drops the NUL.
    std::string message(static_cast<size_t>(nLength) + 1, '\0');
    std::vsnprintf(message.data(), message.size(), pszGbkFormat, argsAgain);
    va_end(argsAgain);
    message.pop_back();
    WriteGameLogText(message);
}

void ShowErrorBox(std::string_view gbkOperation)
{
    // Read before anything else, because the conversions and allocations below may change errno.
    // Callers must likewise call this right after the failure.
    int nError = errno;
    std::string errorText = platform::Utf8ToGbk(std::strerror(nError));
    std::string text = std::string(gbkOperation) + platform::Gbk(u8" 由于以下错误而失败: ") + errorText;
    ShowModalBox(text, platform::Gbk(u8"错误"), BoxIcon::Error);
}

}  // namespace engine
