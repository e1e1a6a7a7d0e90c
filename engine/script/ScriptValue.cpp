/*
 * Implements script values that hold their content as text beside a type tag and a flag.
 * Arithmetic and comparison parse the operands' text on every call, with the left operand's type
 * choosing the reading, and arithmetic formats its result back into text. Appended and joined text
 * goes through one routine that enforces the length cap. Copies and appends add to a per-thread
 * byte count, and a cut sets a per-thread mark; a caller collects both through functions that also
 * reset them.
 */
#include "engine/script/ScriptValue.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <utility>

#include "platform/GbkText.h"

namespace engine {

namespace {

// The longest "%f" text: 309 integer digits of DBL_MAX, sign, point, six decimals.
constexpr size_t kDoubleTextBytes = 330;

// The engine thread's count; other threads that touch values keep their own.
thread_local uint64_t t_nCopiedBytes = 0;
// Stays set across later operations until TakeScriptTextCut reads it, so one check can cover a
// whole run of them.
thread_local bool t_bTextCut = false;

void CapText(std::string &text)
{
    if (text.size() <= ScriptValue::kMaxTextBytes)
        return;
    // The cut may land one byte below the cap, so that no half of a two-byte character is left at
    // the end.
    text.resize(platform::GbkCutLength(text, ScriptValue::kMaxTextBytes));
    t_bTextCut = true;
}

locale_t CLocale()
{
    // Created once, on first use, and kept for the life of the process. Parsing with it keeps "."
    // as the decimal point whatever locale the process has set.
    static const locale_t s_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_locale;
}

// Unlike isdigit, this is defined for negative char values, which the bytes of two-byte characters
// are where char is signed.
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Doubles are left out because the operators give them a branch of their own, after this test.
bool IsNumericType(uint8_t nType)
{
    return nType == ScriptValue::kTypeInt || nType == ScriptValue::kTypeBool || nType == ScriptValue::kTypeUnsigned;
}

// The integer reading of an operand when the left operand's type is numeric:
// booleans read "TRUE"/"FALSE", the other numeric types the plain integer.
int32_t ReadAsLeft(const ScriptValue &l, const ScriptValue &value)
{
    // With a boolean on the left, "TRUE" and "5" read as 1 and 5; with an integer on the left, a
    // right operand "TRUE" reads as 0.
    return l.GetType() == ScriptValue::kTypeBool ? value.ToBool() : value.ToInt();
}

// Keeps the low 32 bits: 2147483647 + 1 becomes -2147483648. Callers compute in 64 bits first,
// where no sum, difference or product of two 32-bit operands can overflow.
int32_t Wrap(int64_t nValue) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(nValue))); }

// Yields r's text with flag 0 when l contains it, so "abcd" and "bc" give "bc"; otherwise l comes
// back with its own type and flag.
ScriptValue SubtractText(const ScriptValue &l, const ScriptValue &r)
{
    if (l.Text().find(r.Text()) != std::string::npos)
        return ScriptValue(r.Text(), ScriptValue::kTypeText, 0);
    return l;
}

std::string JoinTexts(std::string_view head, std::string_view tail)
{
    std::string text;
    // One allocation for the joined text, not one for the head and a
    // second, larger one for the tail.
    text.reserve(std::min(head.size() + tail.size(), ScriptValue::kMaxTextBytes + 1));
    AppendScriptText(text, head);
    AppendScriptText(text, tail);
    return text;
}

}  // namespace

// Gives the bytes counted on the calling thread since the previous call, and starts again from 0.
uint64_t TakeScriptCopiedBytes() { return std::exchange(t_nCopiedBytes, 0); }

bool TakeScriptTextCut() { return std::exchange(t_bTextCut, false); }

void CountScriptCopiedBytes(size_t nBytes) { t_nCopiedBytes += nBytes; }

// One byte past the cap is kept so that the cut sees a two-byte character
// the cap would split.
void AppendScriptText(std::string &text, std::string_view tail)
{
    // With a cap of 10 and 8 bytes present, the room is 3: the text grows to 11 at most and
    // CapText then cuts it. The size test keeps the unsigned subtraction from wrapping.
    size_t nRoom = text.size() <= ScriptValue::kMaxTextBytes ? ScriptValue::kMaxTextBytes + 1 - text.size() : 0;
    std::string_view part = tail.substr(0, nRoom);
    text.append(part);
    t_nCopiedBytes += part.size();
    if (part.size() < tail.size())
        t_bTextCut = true;
    CapText(text);
}

// Saturates at the 32-bit range as the system's C runtime did, instead of
// the undefined result of an overflowing atoi.
int32_t ParseScriptInt(std::string_view text)
{
    // Reading stops at the first character that doesn't fit, so "12ab" gives 12, and a text
    // without leading digits gives 0.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        bNegative = text[i++] == '-';
    int64_t nValue = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        nValue = nValue * 10 + (text[i] - '0');
        // Clamping at 2147483648 after each digit keeps the next multiplication far inside 64
        // bits, however long the text is. That value is one above INT32_MAX so that -2147483648
        // can still be reached.
        if (nValue > static_cast<int64_t>(INT32_MAX) + 1)
            nValue = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (bNegative)
        return static_cast<int32_t>(-nValue);
    return nValue > INT32_MAX ? INT32_MAX : static_cast<int32_t>(nValue);
}

double ParseScriptDouble(std::string_view text)
{
    // strtod needs a terminated string; an embedded NUL ends the number as it would in C.
    std::string copy(text.substr(0, text.find('\0')));
    return strtod_l(copy.c_str(), nullptr, CLocale());
}

std::string FormatScriptInt(int64_t nValue)
{
    // The longest 64-bit integer takes 20 characters with its sign, so the conversion can't run
    // out of room.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), nValue);
    return std::string(buffer, result.ptr);
}

std::string FormatScriptDouble(double dValue)
{
    char buffer[kDoubleTextBytes];
    // Six decimals are all that survive, since the text is the stored value: 0.1 becomes
    // "0.100000" and 0.0000004 becomes "0.000000".
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), dValue, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

// The string is moved in, so its bytes aren't added to the copy count; only the cap is applied.
ScriptValue::ScriptValue(std::string strText, uint8_t nType, uint8_t nFlag)
    : m_strText(std::move(strText)), m_nType(nType), m_nFlag(nFlag)
{
    CapText(m_strText);
}

ScriptValue::ScriptValue(const ScriptValue &other)
    : m_strText(other.m_strText), m_nType(other.m_nType), m_nFlag(other.m_nFlag)
{
    t_nCopiedBytes += m_strText.size();
}

ScriptValue &ScriptValue::operator=(const ScriptValue &other)
{
    // Self-assignment copies nothing and so must not add to the count.
    if (this != &other) {
        m_strText = other.m_strText;
        m_nType = other.m_nType;
        m_nFlag = other.m_nFlag;
        t_nCopiedBytes += m_strText.size();
    }
    return *this;
}

ScriptValue ScriptValue::FromInt(int32_t nValue, uint8_t nFlag) { return ScriptValue(FormatScriptInt(nValue), kTypeInt, nFlag); }

ScriptValue ScriptValue::FromUnsigned(uint32_t nValue, uint8_t nFlag)
{
    return ScriptValue(FormatScriptInt(nValue), kTypeUnsigned, nFlag);
}

ScriptValue ScriptValue::FromDouble(double dValue, uint8_t nFlag)
{
    return ScriptValue(FormatScriptDouble(dValue), kTypeDouble, nFlag);
}

ScriptValue ScriptValue::FromBool(uint8_t bValue, uint8_t nFlag)
{
    return ScriptValue(bValue ? "TRUE" : "FALSE", kTypeBool, nFlag);
}

// A sign is accepted only as the first character, and one point or more makes a double: "-3" is an
// integer, "+1.5" a double, "1e5" and " 7" texts. An empty text ends as an integer.
void ScriptValue::DetectType()
{
    bool bPoint = false;
    for (size_t i = 0; i < m_strText.size(); ++i) {
        char ch = m_strText[i];
        if (ch == '.') {
            bPoint = true;
        } else if (!IsDigit(ch) && !(i == 0 && (ch == '+' || ch == '-'))) {
            m_nType = kTypeText;
            return;
        }
    }
    m_nType = bPoint ? kTypeDouble : kTypeInt;
}

// Returns the text's length when nothing is found or nStart lies past the end. Quote state starts
// as closed, so nStart must be outside quotes. Searching a";"b; for a semicolon from 0 skips the
// one at 2 and returns 5.
size_t ScriptValue::FindUnquoted(char ch, size_t nStart) const
{
    if (nStart >= m_strText.size())
        return nStart == m_strText.size() ? nStart : m_strText.size();
    if (m_strText[nStart] == '\0')
        return nStart;
    bool bQuoted = false;
    for (size_t i = nStart; i < m_strText.size(); ++i) {
        // Tested before the quote state flips, so a search for the quote character itself finds an
        // opening quote.
        if (m_strText[i] == ch && !bQuoted)
            return i;
        if (m_strText[i] == '"')
            bQuoted = !bQuoted;
    }
    return m_strText.size();
}

// The argument must not view this value's own text, which is cleared before the copy.
void ScriptValue::AssignText(std::string_view text)
{
    m_strText.clear();
    AppendScriptText(m_strText, text);
    m_nType = kTypeText;
    m_nFlag = 0;
}

// Differs from AssignText in keeping the flag; the same limit on the argument applies.
void ScriptValue::AssignChars(std::string_view text)
{
    m_strText.clear();
    AppendScriptText(m_strText, text);
    m_nType = kTypeText;
}

// The type and flag become those of the piece added last; the joined text isn't examined again.
void ScriptValue::Append(const ScriptValue &other)
{
    AppendScriptText(m_strText, other.m_strText);
    m_nType = other.m_nType;
    m_nFlag = other.m_nFlag;
}

void ScriptValue::AppendText(std::string_view text)
{
    AppendScriptText(m_strText, text);
    m_nType = kTypeText;
}

void ScriptValue::AppendInt(int32_t nValue)
{
    AppendScriptText(m_strText, FormatScriptInt(nValue));
    m_nType = kTypeInt;
}

void ScriptValue::AppendDouble(double dValue)
{
    AppendScriptText(m_strText, FormatScriptDouble(dValue));
    m_nType = kTypeDouble;
}

void ScriptValue::AppendUnsigned(uint32_t nValue)
{
    AppendScriptText(m_strText, FormatScriptInt(nValue));
    m_nType = kTypeUnsigned;
}

int32_t ScriptValue::ToInt() const { return ParseScriptInt(m_strText); }

double ScriptValue::ToDouble() const { return ParseScriptDouble(m_strText); }

// Only the exact upper-case words count as booleans; other text falls back to its integer reading.
int32_t ScriptValue::ToBool() const
{
    if (m_strText == "TRUE")
        return 1;
    if (m_strText == "FALSE")
        return 0;
    return ToInt();
}

// The left type decides: integer "2" plus text "3x" gives 5, while text "2" plus integer 3 gives
// "23". Boolean and unsigned operands also produce an integer. Integer and text results carry l's
// flag, double results r's.
ScriptValue ScriptValueAdd(const ScriptValue &l, const ScriptValue &r)
{
    if (IsNumericType(l.GetType()))
        return ScriptValue::FromInt(Wrap(int64_t{ReadAsLeft(l, l)} + ReadAsLeft(l, r)), l.GetFlag());
    if (l.GetType() == ScriptValue::kTypeDouble)
        return ScriptValue::FromDouble(l.ToDouble() + r.ToDouble(), r.GetFlag());
    return ScriptValue(JoinTexts(l.Text(), r.Text()), ScriptValue::kTypeText, l.GetFlag());
}

ScriptValue ScriptValueSub(const ScriptValue &l, const ScriptValue &r)
{
    if (IsNumericType(l.GetType()))
        return ScriptValue::FromInt(Wrap(int64_t{ReadAsLeft(l, l)} - ReadAsLeft(l, r)), l.GetFlag());
    if (l.GetType() == ScriptValue::kTypeDouble)
        return ScriptValue::FromDouble(l.ToDouble() - r.ToDouble(), r.GetFlag());
    return SubtractText(l, r);
}

// Texts are joined here just as in addition.
ScriptValue ScriptValueMul(const ScriptValue &l, const ScriptValue &r)
{
    if (IsNumericType(l.GetType()))
        return ScriptValue::FromInt(Wrap(int64_t{ReadAsLeft(l, l)} * ReadAsLeft(l, r)), l.GetFlag());
    if (l.GetType() == ScriptValue::kTypeDouble)
        return ScriptValue::FromDouble(l.ToDouble() * r.ToDouble(), r.GetFlag());
    return ScriptValue(JoinTexts(l.Text(), r.Text()), ScriptValue::kTypeText, l.GetFlag());
}

// Integer division by 0 gives 0 and INT_MIN / -1 wraps to INT_MIN: scripts are
// untrusted, and the hardware division would end the process on both.
ScriptValue ScriptValueDiv(const ScriptValue &l, const ScriptValue &r)
{
    if (IsNumericType(l.GetType())) {
        int64_t nLeft = ReadAsLeft(l, l);
        int64_t nRight = ReadAsLeft(l, r);
        // The 64-bit quotient of INT_MIN and -1 is 2147483648, which Wrap can then reduce.
        // Quotients drop the fraction: -7 / 2 gives -3.
        return ScriptValue::FromInt(nRight == 0 ? 0 : Wrap(nLeft / nRight), l.GetFlag());
    }
    if (l.GetType() == ScriptValue::kTypeDouble)
        return ScriptValue::FromDouble(l.ToDouble() / r.ToDouble(), r.GetFlag());
    return SubtractText(l, r);
}

ScriptValue ScriptValueConcat(std::string_view text, const ScriptValue &value)
{
    return ScriptValue(JoinTexts(text, value.Text()), ScriptValue::kTypeText, 0);
}

// Swapping the operands can change the answer: integer "5" equals text "5.0", read as 5, but text
// "5.0" differs from integer "5" byte for byte.
bool ScriptValueEqual(const ScriptValue &l, const ScriptValue &r)
{
    if (IsNumericType(l.GetType()))
        return ReadAsLeft(l, l) == ReadAsLeft(l, r);
    if (l.GetType() == ScriptValue::kTypeDouble)
        return l.ToDouble() == r.ToDouble();
    return l.Text() == r.Text();
}

bool ScriptValueNotEqual(const ScriptValue &l, const ScriptValue &r)
{
    if (IsNumericType(l.GetType()))
        return ReadAsLeft(l, l) != ReadAsLeft(l, r);
    if (l.GetType() == ScriptValue::kTypeDouble)
        return l.ToDouble() != r.ToDouble();
    return l.Text() != r.Text();
}

// Texts compare as unsigned bytes, as strcmp does.
bool ScriptValueLess(const ScriptValue &l, const ScriptValue &r)
{
    if (IsNumericType(l.GetType()))
        return ReadAsLeft(l, l) < ReadAsLeft(l, r);
    if (l.GetType() == ScriptValue::kTypeDouble)
        return l.ToDouble() < r.ToDouble();
    return l.Text().compare(r.Text()) < 0;
}

bool ScriptValueGreaterOrEqual(const ScriptValue &l, const ScriptValue &r)
{
    if (IsNumericType(l.GetType()))
        return !(ReadAsLeft(l, l) < ReadAsLeft(l, r));
    // Compared directly rather than as the negation of less-than, so a NaN operand gives false.
    if (l.GetType() == ScriptValue::kTypeDouble)
        return l.ToDouble() >= r.ToDouble();
    return !(l.Text().compare(r.Text()) < 0);
}

// Type and flag play no part, so a double 1 formatted as "1.000000" doesn't match "1".
bool ScriptValueEqualsText(const ScriptValue &value, std::string_view text) { return value.Text() == text; }

bool ScriptValueNotEqualsText(const ScriptValue &value, std::string_view text) { return value.Text() != text; }

// Reads the text as a double whatever the type, so a text with no leading number, "TRUE" included,
// counts as 0.
bool ScriptValueGreaterThanNumber(const ScriptValue &value, double dNumber) { return value.ToDouble() > dNumber; }

}  // namespace engine
