/*
 * Compiles one infix expression in two passes. CompileExpression reads tokens from the text:
 * operands go straight to m_vecOutput, while operators, bare words and function names wait in
 * m_vecOperators until a token of the same or a lower level, a closing parenthesis or the final
 * ";" moves them out, which leaves the output in postfix order. WriteLines then walks that output,
 * keeps the values not yet used in m_vecPending and writes the lines that consume them. Hitting a
 * work-area bound in either pass ends the compile as refused.
 */
#include "engine/script/ScriptExpression.h"

#include "engine/script/ScriptReading.h"
#include "engine/script/ScriptWords.h"

namespace engine {

namespace {

constexpr std::string_view kTwoByteOperators[] = {"==", "&&", "||", ">=", "<=", "!="};
// "=" and "!" are not in this list but do delimit operands, so a lone one reaches ReadOperand and
// comes back as an empty token with nConsumed 0.
constexpr std::string_view kOneByteOperators = "+-*/%&|><";
constexpr std::string_view kPunctuation = ";(),";
constexpr std::string_view kOperandDelimiters = "+-*/%()&|=><!; ,";
constexpr std::string_view kUnaryMinusAfter = "+*-/%><&|=!(,";

bool IsOperatorText(std::string_view text)
{
    for (std::string_view op : kTwoByteOperators) {
        if (text == op)
            return true;
    }
    return text.size() == 1 && kOneByteOperators.find(text[0]) != std::string_view::npos;
}

// A higher level binds tighter. Function names and bare words get 15, so whichever operator
// follows moves them out first. "&&" and "||" share a level and group from the left: a || b && c
// is (a || b) && c.
int Level(const std::string &text)
{
    if (text == ",")
        return 1;
    if (text == "&&" || text == "||")
        return 2;
    if (text == "&" || text == "|")
        return 3;
    if (text == ">" || text == "<" || text == "==" || text == ">=" || text == "<=" || text == "!=")
        return 4;
    if (text == "+" || text == "-")
        return 5;
    if (text == "*" || text == "/" || text == "%")
        return 10;
    if (text == ";" || text.empty())
        return 0;
    return 15;
}

bool PopsBefore(const ExprToken &stacked, const ExprToken &incoming)
{
    // An open parenthesis is a barrier: nothing beneath it leaves the stack before its ")"
    // arrives.
    if (stacked.strText == "(")
        return false;
    if (incoming.strText == ";")
        return true;
    // Equal levels pop as well, which groups them from the left: in 8-3-2 the second "-" moves the
    // first one out, giving (8-3)-2.
    return Level(stacked.strText) >= Level(incoming.strText);
}

// Looking back over spaces from the byte before the "-".
bool IsUnaryMinusPosition(std::string_view text, size_t nMinus)
{
    size_t i = nMinus;
    while (i > 0 && text[i - 1] == ' ')
        --i;
    return i == 0 || kUnaryMinusAfter.find(text[i - 1]) != std::string_view::npos;
}

ExprToken ReadOperand(std::string_view text, size_t nStart, size_t &nConsumed)
{
    ExprToken token;
    size_t j = nStart;
    bool bQuoted = false;
    for (; j < text.size(); ++j) {
        // Delimiters inside quotes belong to the operand; a quote that is never closed takes in
        // the rest of the text.
        if (text[j] == '"')
            bQuoted = !bQuoted;
        else if (!bQuoted && kOperandDelimiters.find(text[j]) != std::string_view::npos)
            break;
    }
    token.strText.assign(text.substr(nStart, j - nStart));
    if (token.strText.empty()) {
        nConsumed = 0;
        return token;
    }
    nConsumed = j;
    // Tested before the search for "(", so a bare word never becomes a call, even with a
    // parenthesis after it.
    if (GetScriptWords().IsBareWord(token.strText)) {
        token.nArity = ExprToken::kPunctuation;
        return token;
    }
    size_t k = j;
    while (k < text.size() && text[k] == ' ')
        ++k;
    if (k >= text.size() || text[k] != '(')
        return token;
    token.bCall = true;
    // The "(" is consumed together with the name, so CompileExpression has to stack one itself.
    nConsumed = k + 1;
    size_t nClose = FindClosingParen(text, k);
    if (nClose == std::string_view::npos) {
        token.bUnclosed = true;
        token.nArity = 0;
        return token;
    }
    // For f(a,b) k is 1 and nClose is 5, so the three bytes from offset 2, "a,b", are counted.
    token.nArity = static_cast<int32_t>(CountArguments(text.substr(k + 1, nClose - k - 1)));
    return token;
}

}  // namespace

std::string MakeCompiledLine(std::string_view statement)
{
    std::string line("       ");
    line += statement;
    line += ";\r\n";
    return line;
}

ExprToken NextExpressionToken(std::string_view text, size_t &nConsumed)
{
    size_t i = 0;
    while (i < text.size() && IsScriptBlank(text[i]))
        ++i;
    auto makeToken = [&](size_t nBytes, int32_t nArity) {
        ExprToken token;
        token.strText = std::string(text.substr(i, nBytes));
        token.nArity = nArity;
        // Includes the blanks skipped in front, so the caller can add it to its position as it is.
        nConsumed = i + nBytes;
        return token;
    };
    // Longer operators are tried first; otherwise ">=" would be read as ">" and then a lone "=".
    if (i + 1 < text.size()) {
        for (std::string_view op : kTwoByteOperators) {
            if (text.substr(i, 2) == op)
                return makeToken(2, ExprToken::kOperator);
        }
    }
    if (i < text.size() && kOneByteOperators.find(text[i]) != std::string_view::npos)
        return makeToken(1, ExprToken::kOperator);
    if (i < text.size() && kPunctuation.find(text[i]) != std::string_view::npos)
        return makeToken(1, ExprToken::kPunctuation);
    return ReadOperand(text, i, nConsumed);
}

ExpressionResult ScriptExpressionCompiler::CompileExpression(std::string_view text)
{
    const ScriptWords &words = GetScriptWords();
    ExpressionResult result;
    m_vecOperators.clear();
    m_vecOutput.clear();
    m_vecPending.clear();
    size_t nPos = 0;
    // The final ";" is what empties the operator stack, so without it a+b would lose its "+". It
    // must also be the last byte: a space after it reads as an empty token, and the result then
    // has no lines.
    while (nPos < text.size()) {
        size_t nConsumed = 0;
        ExprToken token = NextExpressionToken(text.substr(nPos), nConsumed);
        // A lone "=" or "!" reads as nothing: the expression has no lines.
        if (nConsumed == 0)
            return result;
        if (token.bUnclosed) {
            result.eOutcome = ExpressionResult::Outcome::Refused;
            result.strError = FormatScriptText(words.msgUnclosedCall, {text});
            return result;
        }
        bool bOk = true;
        // The name is stacked under its parenthesis. The matching ")" removes the "(" and leaves
        // the name on top, to be moved out after its arguments.
        if (token.bCall) {
            ExprToken open{"(", ExprToken::kPunctuation};
            bOk = PushOperator(token, result) && PushOperator(open, result);
        } else if (token.nArity == ExprToken::kOperand) {
            bOk = EmitToken(token);
        } else {
            // nConsumed covers leading blanks, so the operator is its last byte: in "a - b;" nPos
            // is 1 and nConsumed 2, which puts the "-" at 2.
            size_t nMinus = nPos + nConsumed - 1;
            // There is no unary operator in the output; a leading -5 is compiled as 0-5, with the
            // 0 emitted before the "-" is stacked.
            if (token.strText == "-" && IsUnaryMinusPosition(text, nMinus))
                bOk = EmitToken(ExprToken{"0", ExprToken::kOperand});
            bOk = bOk && PushOperator(token, result);
        }
        if (!bOk) {
            result.eOutcome = ExpressionResult::Outcome::Refused;
            result.strError = FormatScriptText(words.msgExpressionTooComplex, {text});
            return result;
        }
        nPos += nConsumed;
    }
    // WriteLines may stop halfway, so the lines it has already added are dropped.
    if (!WriteLines(result)) {
        if (result.eOutcome != ExpressionResult::Outcome::Refused)
            result.eOutcome = ExpressionResult::Outcome::MissingValues;
        result.strLines.clear();
    }
    return result;
}

// Returns false only when a work area is full; a stray ")" just adds a warning.
bool ScriptExpressionCompiler::PushOperator(const ExprToken &token, ExpressionResult &result)
{
    if (token.strText == "(" && !token.bCall) {
        if (m_vecOperators.size() >= kMaxOperators)
            return false;
        m_vecOperators.push_back(token);
        return true;
    }
    if (token.strText == ")" && !token.bCall) {
        // Everything since the matching "(" belongs to the group and must reach the output before
        // what follows it.
        while (!m_vecOperators.empty() && m_vecOperators.back().strText != "(") {
            if (!MoveTopToOutput())
                return false;
        }
        if (m_vecOperators.empty())
            result.vecWarnings.push_back(GetScriptWords().msgParenMismatch);
        else
            m_vecOperators.pop_back();
        return true;
    }
    while (!m_vecOperators.empty() && PopsBefore(m_vecOperators.back(), token)) {
        if (!MoveTopToOutput())
            return false;
    }
    // A comma only ends the argument before it and is never stacked: in f(a+b,c) it moves the "+"
    // out before c is read.
    if (token.strText == "," && !token.bCall)
        return true;
    if (m_vecOperators.size() >= kMaxOperators)
        return false;
    m_vecOperators.push_back(token);
    return true;
}

bool ScriptExpressionCompiler::EmitToken(const ExprToken &token)
{
    if (m_vecOutput.size() >= kMaxOutput)
        return false;
    m_vecOutput.push_back(token);
    return true;
}

bool ScriptExpressionCompiler::MoveTopToOutput()
{
    if (!EmitToken(m_vecOperators.back()))
        return false;
    m_vecOperators.pop_back();
    return true;
}

std::string ScriptExpressionCompiler::NewTemporary() const
{
    // A name is free again once no pending value uses it. In (a+b)*(c+d) the first sum takes digit
    // 0 and is still pending when the second is named, so that one takes digit 1.
    const std::string &stem = GetScriptWords().strTemporaryStem;
    for (char digit = '0'; digit <= '4'; ++digit) {
        std::string name = stem + digit;
        bool bTaken = false;
        for (const std::string &pending : m_vecPending)
            bTaken = bTaken || pending == name;
        if (!bTaken)
            return name;
    }
    return std::string();
}

// False when values are missing (or, with the outcome set, when a bound is hit).
bool ScriptExpressionCompiler::WriteLines(ExpressionResult &result)
{
    const ScriptWords &words = GetScriptWords();
    // For a+b*c the output is a b c * +. The "*" pushes b,c and binds its result to a temporary,
    // then the "+" pushes a and that temporary.
    for (size_t i = 0; i < m_vecOutput.size(); ++i) {
        const ExprToken &token = m_vecOutput[i];
        if (token.nArity == ExprToken::kOperand) {
            if (m_vecPending.size() >= kMaxPending) {
                result.eOutcome = ExpressionResult::Outcome::Refused;
                result.strError = FormatScriptText(words.msgExpressionTooComplex, {token.strText});
                return false;
            }
            m_vecPending.push_back(token.strText);
            continue;
        }
        // Arity 0 takes no pending values and adds none, so no later operator can use a result
        // from it.
        if (token.nArity == 0) {
            bool bBare = !token.bCall && words.IsBareWord(token.strText);
            result.strLines += MakeCompiledLine(bBare ? token.strText : words.strFunction + " " + token.strText);
            continue;
        }
        size_t nArity = static_cast<size_t>(token.nArity);
        // As in "a+;", where "+" finds one value instead of two.
        if (m_vecPending.size() < nArity)
            return false;
        std::string statement = words.strPush + " ";
        // The newest nArity values are written oldest first, which keeps the left operand on the
        // left: 8-3 pushes 8,3.
        for (size_t k = m_vecPending.size() - nArity; k < m_vecPending.size(); ++k) {
            if (k > m_vecPending.size() - nArity)
                statement += ",";
            statement += m_vecPending[k];
        }
        result.strLines += MakeCompiledLine(statement);
        // Must come before NewTemporary, so that a temporary consumed by this very line can be
        // used again.
        m_vecPending.resize(m_vecPending.size() - nArity);
        std::string strTemporary = NewTemporary();
        bool bOperator = !token.bCall && IsOperatorText(token.strText);
        result.strLines += MakeCompiledLine((bOperator ? words.strOperate : words.strFunction) + " " + token.strText);
        // The last result gets no name when nothing is pending, because no later line of this
        // expression reads it.
        if (i + 1 == m_vecOutput.size() && m_vecPending.empty())
            continue;
        result.strLines += MakeCompiledLine(words.strBind + " " + strTemporary);
        m_vecPending.push_back(strTemporary);
    }
    // Values no operator consumed are pushed in order: "a;" pushes a, and "a+b,c;" pushes the
    // temporary of the sum and c.
    if (!m_vecPending.empty()) {
        std::string statement = words.strPush + " ";
        for (size_t k = 0; k < m_vecPending.size(); ++k)
            statement += (k ? "," : "") + m_vecPending[k];
        result.strLines += MakeCompiledLine(statement);
    }
    return true;
}

}  // namespace engine
