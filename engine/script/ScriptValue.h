#pragma once
// The value of the engine's script language: a GBK text with a type code
// saying how the text reads, and an 8-bit flag the value only carries along.
// Numbers live as their decimal text; every conversion runs in the C locale,
// whatever locale the process has set.
//
// A text holds at most kMaxTextBytes: a longer result is cut at a character
// boundary. The bytes values copy and whether a cut happened are counted per
// thread, for the host to charge to the run that caused them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class ScriptValue {
public:
    // A script that doubles a text in a loop would otherwise reach gigabytes
    // in a few dozen statements; no text the game shows comes near this.
    static constexpr size_t kMaxTextBytes = 1u << 20;

    enum : uint8_t {
        kTypeNone = 0,
        kTypeText = 5,
        kTypeInt = 10,
        kTypeBool = 20,
        kTypeDouble = 30,
        kTypeUnsigned = 40,
    };

    ScriptValue() = default;
    ScriptValue(std::string strText, uint8_t nType, uint8_t nFlag = 0);
    ScriptValue(const ScriptValue &other);
    ScriptValue &operator=(const ScriptValue &other);
    ScriptValue(ScriptValue &&other) noexcept = default;
    ScriptValue &operator=(ScriptValue &&other) noexcept = default;
    ~ScriptValue() = default;

    static ScriptValue FromInt(int32_t nValue, uint8_t nFlag = 0);
    static ScriptValue FromUnsigned(uint32_t nValue, uint8_t nFlag = 0);
    static ScriptValue FromDouble(double dValue, uint8_t nFlag = 0);
    static ScriptValue FromBool(uint8_t bValue, uint8_t nFlag = 0);
    static ScriptValue FromText(std::string strText) { return ScriptValue(std::move(strText), kTypeText); }

    void SetType(uint8_t nType, uint8_t nFlag)
    {
        m_nType = nType;
        m_nFlag = nFlag;
    }
    void SetType(uint8_t nType) { m_nType = nType; }
    void ClearType() { m_nType = kTypeNone; }
    void DetectType();

    uint8_t GetType() const { return m_nType; }
    uint8_t GetFlag() const { return m_nFlag; }
    std::string GetText() const { return m_strText; }
    const std::string &Text() const { return m_strText; }
    size_t GetLength() const { return m_strText.size(); }
    // 0 past the end, as the terminator of a C string would read.
    char CharAt(size_t nIndex) const { return nIndex < m_strText.size() ? m_strText[nIndex] : '\0'; }
    size_t FindUnquoted(char ch, size_t nStart) const;

    void Assign(const ScriptValue &other) { *this = other; }
    void AssignText(std::string_view text);
    void AssignChars(std::string_view text);
    void Append(const ScriptValue &other);
    void AppendText(std::string_view text);
    void AppendInt(int32_t nValue);
    void AppendDouble(double dValue);
    void AppendUnsigned(uint32_t nValue);

    int32_t ToInt() const;
    double ToDouble() const;
    int32_t ToBool() const;

private:
    std::string m_strText;
    uint8_t m_nType = kTypeNone;
    uint8_t m_nFlag = 0;
};

// Bytes of text copied on this thread since the last call; resets the count.
uint64_t TakeScriptCopiedBytes();
// Whether a text was cut at kMaxTextBytes since the last call; resets it.
bool TakeScriptTextCut();
// Adds to the copied-bytes count, for copies made outside ScriptValue.
void CountScriptCopiedBytes(size_t nBytes);
// Appends what of tail fits under kMaxTextBytes, cut at a character boundary.
void AppendScriptText(std::string &text, std::string_view tail);

// The readings and texts every script number goes through.
int32_t ParseScriptInt(std::string_view text);
double ParseScriptDouble(std::string_view text);
std::string FormatScriptInt(int64_t nValue);
std::string FormatScriptDouble(double dValue);

ScriptValue ScriptValueAdd(const ScriptValue &l, const ScriptValue &r);
ScriptValue ScriptValueSub(const ScriptValue &l, const ScriptValue &r);
ScriptValue ScriptValueMul(const ScriptValue &l, const ScriptValue &r);
ScriptValue ScriptValueDiv(const ScriptValue &l, const ScriptValue &r);
ScriptValue ScriptValueConcat(std::string_view text, const ScriptValue &value);

bool ScriptValueEqual(const ScriptValue &l, const ScriptValue &r);
bool ScriptValueNotEqual(const ScriptValue &l, const ScriptValue &r);
bool ScriptValueLess(const ScriptValue &l, const ScriptValue &r);
bool ScriptValueGreaterOrEqual(const ScriptValue &l, const ScriptValue &r);
bool ScriptValueEqualsText(const ScriptValue &value, std::string_view text);
bool ScriptValueNotEqualsText(const ScriptValue &value, std::string_view text);
bool ScriptValueGreaterThanNumber(const ScriptValue &value, double dNumber);

}  // namespace engine
