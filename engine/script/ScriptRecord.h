#pragma once
// One script: the template the host keeps under its name after loading, or a
// running instance copied from it. Step() carries out one statement of the
// compiled text and returns a status code.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/ScriptHostInterface.h"
#include "engine/script/ScriptValue.h"

namespace engine {

// Operand types of 运算, set by the statements 默认类型 (0) to 字符 (4).
enum class ScriptDefaultType : uint32_t { Automatic = 0, Integer = 1, Unsigned = 2, Double = 3, Text = 4 };

using ScriptVariables = std::map<std::string, ScriptValue>;

class ScriptRecord {
public:
    // The system's fixed block stack.
    static constexpr size_t kMaxBlocks = 12;

    // Takes the compiled text: position 0, status 0, the host's globals.
    void SetSource(std::string strText, ScriptVariables *pGlobals);
    bool ParseHeader();

    uint32_t Step();

    void PushValue(const ScriptValue &value) { m_vecValues.push_back(value); }
    // A result or a fresh text goes on the stack without a copy.
    void PushValue(ScriptValue &&value) { m_vecValues.push_back(std::move(value)); }
    void PopValue()
    {
        if (!m_vecValues.empty())
            m_vecValues.pop_back();
    }
    void ClearValues() { m_vecValues.clear(); }
    ScriptValue ValueAt(size_t nIndex) const { return nIndex < m_vecValues.size() ? m_vecValues[nIndex] : ScriptValue(); }
    size_t GetValueCount() const { return m_vecValues.size(); }
    void PushList(std::string_view text);
    std::string JoinValues() const;

    void SetLocal(const std::string &name, const ScriptValue &value) { m_mapLocals[name] = value; }
    const ScriptValue *FindLocal(const std::string &name) const;
    ScriptValue GetValue(const std::string &name) const;
    void PushArgument(std::string_view item);
    bool BindParameter(size_t nIndex, const std::string &name);
    bool PushBlock(uint32_t nEntry);

    const std::string &GetName() const { return m_strName; }
    const std::string &GetText() const { return m_strText; }
    const std::string &GetErrorText() const { return m_strError; }
    void SetErrorText(std::string strError) { m_strError = std::move(strError); }
    const std::string &GetCalledName() const { return m_strCalledName; }
    uint32_t GetPosition() const { return m_nPosition; }
    uint32_t GetStatus() const { return m_nStatus; }
    void SetStatus(uint32_t nStatus) { m_nStatus = nStatus; }
    uint32_t GetRunId() const { return m_nRunId; }
    void SetRunId(uint32_t nRunId) { m_nRunId = nRunId; }
    uint32_t GetParentId() const { return m_nParentId; }
    void SetParentId(uint32_t nParentId) { m_nParentId = nParentId; }
    uint32_t GetAwaitedChild() const { return m_nAwaitedChild; }
    void SetAwaitedChild(uint32_t nRunId) { m_nAwaitedChild = nRunId; }
    uint32_t GetParallelCount() const { return m_nParallelCount; }
    void SetParallelCount(uint32_t nCount) { m_nParallelCount = nCount; }
    ScriptDefaultType GetDefaultType() const { return m_eDefaultType; }
    size_t GetBlockCount() const { return m_nBlockCount; }
    const ScriptVariables &GetLocals() const { return m_mapLocals; }

private:
    uint32_t Fail(std::string strError);
    // Continues just past the next ";" outside quotes.
    void SkipStatement();
    using WordHandler = uint32_t (*)(ScriptRecord &);
    using WordTable = std::unordered_map<std::string, WordHandler>;
    static const WordTable &GetWordTable();
    uint32_t RunWord(const std::string &word);
    uint32_t RunEnd();
    uint32_t RunParallel();
    uint32_t SetDefaultType(ScriptDefaultType eType);
    uint32_t RunVariable(bool bGlobal);
    uint32_t RunBindList();
    uint32_t RunPushList();
    uint32_t RunOperate();
    uint32_t RunFunction();
    uint32_t RunLabel();
    uint32_t RunJump();
    uint32_t RunMatch();
    uint32_t RunHeader();
    uint32_t RunInterpreter();
    uint32_t RunCondition(const std::string &brokenMessage);
    uint32_t RunElse();
    uint32_t RunLoopCondition(const std::string &brokenMessage);
    uint32_t RunForStart();
    uint32_t RunOpenBrace();
    uint32_t RunCloseBrace();
    uint32_t RunBreak();
    // Read a name (before its "(") or an operand, and step past it; false
    // with the error text set when the read is over its limit.
    bool TakeName(std::string &out);
    bool ReadOperand(std::string &out);
    uint32_t SkipNextBlock(const std::string &brokenMessage);
    uint32_t LeaveLoop(const std::string &brokenMessage);
    ScriptValue TypedOperand(ScriptValue value) const;

    uint32_t m_nParallelCount = 0;
    std::string m_strText;
    uint32_t m_nParentId = 0;  // run id of the waiting caller; 0 for none
    std::string m_strName;
    std::string m_strError;
    uint32_t m_nPosition = 0;
    uint32_t m_nStatus = 0;
    uint32_t m_nRunId = 0;
    uint32_t m_nAwaitedChild = 0;
    ScriptDefaultType m_eDefaultType = ScriptDefaultType::Automatic;
    std::array<uint32_t, kMaxBlocks> m_arrBlocks{};
    uint8_t m_nBlockCount = 0;
    std::string m_strCalledName;
    std::vector<ScriptValue> m_vecValues;
    ScriptVariables m_mapLocals;
    ScriptVariables *m_pGlobals = nullptr;  // the host's; not owned
};

// Truth of a value: "TRUE", "FALSE", else a non-zero integer reading.
bool IsScriptTrue(const ScriptValue &value);

}  // namespace engine
