#pragma once
// The compile step: rewrites one script block into compiled text, in which
// every condition, loop and expression has become a run of simple
// statements, one per line (seven spaces, the statement, ";", CR LF; the
// header and end lines without the spaces).

#include <string>
#include <string_view>
#include <vector>

#include "engine/script/ScriptExpression.h"

namespace engine {

struct CompileResult {
    bool bOk = false;
    std::string strText;
    std::string strError;                   // the last reading routine's message, or the failure's
    std::vector<std::string> vecReports;    // messages to show, in order
};

class ScriptCompiler {
public:
    CompileResult CompileScript(std::string_view block);

private:
    // Each step appends to the result and returns the offset to go on from,
    // or npos when the compile fails.
    size_t CompileCopiedLine(std::string_view block, size_t nWord, bool bIndent, CompileResult &result);
    size_t CompileCondition(std::string_view block, size_t nAfterWord, const std::string &word, CompileResult &result);
    size_t CompileWhile(std::string_view block, size_t nAfterWord, CompileResult &result);
    size_t CompileFor(std::string_view block, size_t nAfterWord, CompileResult &result);
    size_t CompileStatement(std::string_view block, size_t nStart, CompileResult &result);
    bool CompileAssignment(std::string_view text, CompileResult &result);
    bool AppendExpression(std::string_view expression, CompileResult &result);

    ScriptExpressionCompiler m_expression;
};

}  // namespace engine
