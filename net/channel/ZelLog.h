#pragma once
// The channel library's process-wide log: printf-style calls, each written as
// one time-stamped line, "YYYY/MM/DD  hh:mm:ss  text", to the daily file
// <program dir><name>YYYYMMDD.log. Callable from any thread; logging never
// fails towards its caller.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

class ZelLog {
public:
    static constexpr uint32_t kFlagLineEnd = 0x8;       // end each line with "\r\n"
    static constexpr uint32_t kFlagWriteFile = 0x80000;  // write to the daily file
    static constexpr uint32_t kDefaultFlags = 0x80008;
    static constexpr size_t kMaxNameBytes = 259;
    // A message and a line each fit 4095 bytes; longer ones are cut.
    static constexpr size_t kMaxLineBytes = 4095;

    // A null name keeps the current one, flags 0 the current flags.
    static void Init(const char *pszName, uint32_t dwFlags);
    static void Term();
    static void Log(const char *pszFormat, ...) __attribute__((format(printf, 1, 2)));
    static void Write(const char *pszText);

    // Tests: local time and the directory of the daily file (program dir by default).
    using Clock = std::function<std::tm()>;
    static void SetClock(Clock clock);
    static void SetDirectory(std::string strDir);
};
