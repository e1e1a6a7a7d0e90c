#pragma once
// Turns an infix expression into compiled lines of 传出, 运算, 函数 and 传入
// that the stepper runs one after another, with the temporaries 缓存0 to
// 缓存4 holding intermediate results (shunting-yard over byte tokens).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ExprToken {
    enum : int32_t { kOperand = -1, kPunctuation = 0, kOperator = 2 };
    std::string strText;
    int32_t nArity = kOperand;  // -1 operand, 0 punctuation or bare word, 2 operator, N a call of N arguments
    bool bCall = false;         // a function name, whatever its arity
    bool bUnclosed = false;     // a function name whose "(" is never closed
};

ExprToken NextExpressionToken(std::string_view text, size_t &nConsumed);

// Seven spaces, the statement, ";", CR LF.
std::string MakeCompiledLine(std::string_view statement);

struct ExpressionResult {
    enum class Outcome {
        Compiled,       // strLines holds the lines (possibly none)
        MissingValues,  // an operator or call lacked operands: compiles to nothing
        Refused,        // over a work-area bound or a call without ")": the compile must fail
    };
    Outcome eOutcome = Outcome::Compiled;
    std::string strLines;
    std::string strError;  // the message of a refusal
    std::vector<std::string> vecWarnings;  // messages reported while the compile went on
};

// One per script host; its work areas are reused by every compile, so
// compiles do not nest.
class ScriptExpressionCompiler {
public:
    // The system's fixed work areas. Longer expressions are refused rather
    // than overrunning them.
    static constexpr size_t kMaxOperators = 40;
    static constexpr size_t kMaxOutput = 60;
    static constexpr size_t kMaxPending = 60;

    // text ends with ";".
    ExpressionResult CompileExpression(std::string_view text);

private:
    bool PushOperator(const ExprToken &token, ExpressionResult &result);
    bool EmitToken(const ExprToken &token);
    bool MoveTopToOutput();
    std::string NewTemporary() const;
    bool WriteLines(ExpressionResult &result);

    std::vector<ExprToken> m_vecOperators;
    std::vector<ExprToken> m_vecOutput;
    std::vector<std::string> m_vecPending;
};

}  // namespace engine
