/*
 * Turns each log call into one stamped line and hands it to a daily file object. The name, flags,
 * clock, folder and file object sit in one shared state, and every public call holds its lock from
 * start to end. The file object is built by the first line that needs it; changing the name or
 * folder only drops it, so the next line builds a new one.
 */
#include "net/channel/ZelLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/DailyLog.h"
#include "platform/ProgramPaths.h"

namespace {

struct LogState {
    std::mutex lock;
    std::string strName = "ZELLog";
    uint32_t dwFlags = ZelLog::kDefaultFlags;
    ZelLog::Clock clock;
    std::string strDir;
    bool bDirSet = false;
    // The date of the line being written; the file takes its name from it.
    platform::LocalDate lineDate;
    std::unique_ptr<platform::DailyLog> pFile;  // rebuilt when the name or folder changes
};

LogState &State()
{
    // Built on first use, so a static object in another source file can log from its constructor.
    static LogState state;
    return state;
}

std::tm LocalNow()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// A log without its file writes nothing: the callers log on every message,
// so neither the message nor the line is formatted for it.
bool IsWriting(const LogState &state)
{
    return (state.dwFlags & ZelLog::kFlagWriteFile) != 0;
}

// Called under the log lock, only while writing.
void WriteLine(LogState &state, const char *pszText)
{
    std::tm now = state.clock ? state.clock() : LocalNow();
    char szLine[ZelLog::kMaxLineBytes + 1];
    int nHead = std::snprintf(szLine, sizeof(szLine), "%04d/%02d/%02d  %02d:%02d:%02d  ", now.tm_year + 1900,
                              now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    const char *pszEnd = (state.dwFlags & ZelLog::kFlagLineEnd) ? "\r\n" : "";
    // The stamp takes 22 bytes and "\r\n" two, which leaves 4095 - 22 - 2 = 4071 for the text.
    // Only the text is cut, so a long line still ends properly.
    size_t nRoom = ZelLog::kMaxLineBytes - size_t(nHead) - std::strlen(pszEnd);
    std::string strLine(szLine, size_t(nHead));
    strLine.append(pszText, std::min(std::strlen(pszText), nRoom));
    strLine += pszEnd;
    // Must be set before Append, whose date callback reads it. Stamp and file name then come from
    // one clock reading and agree even at midnight.
    state.lineDate = {now.tm_year + 1900, now.tm_mon + 1, now.tm_mday};
    if (!state.pFile) {
        state.pFile = std::make_unique<platform::DailyLog>(state.strName,
                                                           state.bDirSet ? state.strDir : platform::GetProgramDir(),
                                                           [&state] { return state.lineDate; });
    }
    state.pFile->Append(strLine);
}

}  // namespace

void ZelLog::Init(const char *pszName, uint32_t dwFlags)
{
    LogState &state = State();
    std::lock_guard guard(state.lock);
    if (pszName != nullptr)
        state.strName.assign(pszName, strnlen(pszName, kMaxNameBytes));
    if (dwFlags != 0)
        state.dwFlags = dwFlags;
    state.pFile.reset();
}

void ZelLog::Term()
{
    LogState &state = State();
    std::lock_guard guard(state.lock);
    // This does not end logging: a later call builds the file object again with the same settings.
    state.pFile.reset();
}

void ZelLog::Log(const char *pszFormat, ...)
{
    LogState &state = State();
    std::lock_guard guard(state.lock);
    if (!IsWriting(state))
        return;
    char szMessage[kMaxLineBytes + 1];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szMessage, sizeof(szMessage), pszFormat, args);
    va_end(args);
    WriteLine(state, szMessage);
}

void ZelLog::Write(const char *pszText)
{
    LogState &state = State();
    std::lock_guard guard(state.lock);
    if (IsWriting(state))
        WriteLine(state, pszText != nullptr ? pszText : "");
}

void ZelLog::SetClock(Clock clock)
{
    LogState &state = State();
    std::lock_guard guard(state.lock);
    // The clock runs under the log lock, which is not recursive, so it must not log itself.
    state.clock = std::move(clock);
}

void ZelLog::SetDirectory(std::string strDir)
{
    LogState &state = State();
    std::lock_guard guard(state.lock);
    state.strDir = std::move(strDir);
    // A flag of its own lets an empty folder string count as set.
    state.bDirSet = true;
    state.pFile.reset();
}
