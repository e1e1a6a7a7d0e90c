#pragma once
// Byte scans over script text shared by the compile step and the stepper.
// Every routine is bounded by the view it is given; a read that cannot end
// inside the text stops at its end. Offsets are absolute within the view.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Byte limits of the system's fixed read buffers.
constexpr size_t kMaxWordBytes = 16;
constexpr size_t kMaxNameBytes = 32;
constexpr size_t kMaxPrefixBytes = 256;
constexpr size_t kMaxConditionBytes = 1024;
constexpr size_t kMaxSuffixBytes = 1024;

struct ScriptRead {
    std::string strText;
    size_t nEnd = 0;  // offset just past what the read consumed
    bool bOk = true;  // false: over its limit, strText empty, message left in the error text
};

inline bool IsScriptBlank(char ch) { return ch == ' ' || ch == '\r' || ch == '\n'; }
bool IsScriptSeparator(char ch);

// The first word of a statement; also consumes one following space or ";"
// (not after a brace). A word over 16 bytes reads as empty and consumes nothing.
ScriptRead ReadKeyword(std::string_view text, size_t nPos);
ScriptRead ReadName(std::string_view text, size_t nPos, std::string &strError);
ScriptRead ReadCondition(std::string_view text, size_t nPos, std::string &strError);
ScriptRead ReadPrefix(std::string_view text, size_t nPos, std::string &strError);
ScriptRead ReadSuffix(std::string_view text, size_t nPos, std::string &strError);

size_t CountArguments(std::string_view list);
bool HasAssignment(std::string_view statement);

// Offset of the first ch outside double quotes at or after nPos; text.size() when none.
size_t FindUnquotedByte(std::string_view text, size_t nPos, char ch);
// Offset of the ")" closing the "(" at nOpen, parentheses inside quotes not
// counted; npos when it is not closed.
size_t FindClosingParen(std::string_view text, size_t nOpen);

// The next script block at or after nOffset, from its first word through the
// ";" after its end word; nOffset moves past it. False when there is none.
bool ExtractBlock(std::string_view text, size_t &nOffset, std::string &strBlock);
std::string StripComments(std::string_view block);

}  // namespace engine
