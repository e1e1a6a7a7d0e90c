#pragma once
// The engine's daily log, "Game<yyyymmdd>.log" in the program directory, and
// the error box. Each line is appended with one write on an O_APPEND
// descriptor, so lines of other writers of the same file stay whole.
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// printf-style, GBK format and arguments; the message is cut at 1023 bytes
// (never inside a two-byte character). A file that cannot be opened loses the
// line.
void WriteGameLog(const char *pszGbkFormat, ...) __attribute__((format(printf, 1, 2)));
void WriteGameLogText(std::string_view gbkMessage);

// The local time the log stamps lines with; an empty function restores the
// real clock.
using LocalTimeSource = std::function<std::tm()>;
void SetLogTimeSource(LocalTimeSource source);

// "<operation> 由于以下错误而失败: <errno text>" in a modal error box.
void ShowErrorBox(std::string_view gbkOperation);

}  // namespace engine
