/*
 * Rewrites a script block into simple one-line statements in a single pass. CompileScript reads
 * the word at the current offset, picks a step by it, and goes on from the offset the step
 * returns. The steps append to one shared CompileResult, so the order of the calls is the order of
 * the output lines. Conditions, loop parts and statements send their expressions through
 * AppendExpression, and a refusal there travels back as kFailed and ends the walk.
 */
#include "engine/script/ScriptCompiler.h"

#include <algorithm>

#include "engine/script/ScriptReading.h"
#include "engine/script/ScriptWords.h"

namespace engine {

namespace {

// No offset inside a block can equal npos, so it can mark a failure.
constexpr size_t kFailed = std::string_view::npos;

// Statements that open with one of these words pass to the output unparsed, up to their ";".
bool IsCopiedWord(const ScriptWords &w, const std::string &word)
{
    return word == w.strInterpreter || word == w.strBind || word == w.strPush || word == w.strVariable ||
           word == w.strGlobal || word == w.strFunction || word == w.strJump || word == w.strLabel ||
           word == w.strOperate || word == w.strReturn || word == w.strMatch;
}

// These words make a line of their own and take no operand, so the walk goes on right after the
// word without looking for a ";".
bool IsStandaloneWord(const ScriptWords &w, const std::string &word)
{
    return word == w.strElse || w.IsBareWord(word);
}

// Just past the first "{" outside quotes at or after nPos (the end when none).
size_t SkipOpeningBrace(std::string_view block, size_t nPos)
{
    size_t nBrace = FindUnquotedByte(block, nPos, '{');
    return nBrace < block.size() ? nBrace + 1 : block.size();
}

}  // namespace

CompileResult ScriptCompiler::CompileScript(std::string_view block)
{
    const ScriptWords &words = GetScriptWords();
    CompileResult result;
    size_t nPos = 0;
    while (nPos < block.size()) {
        ScriptRead word = ReadKeyword(block, nPos);
        size_t nWord = nPos;
        // A copied line has to start at the word itself; the blanks before it would otherwise end
        // up in the output.
        while (nWord < block.size() && IsScriptBlank(block[nWord]))
            ++nWord;
        size_t nNext;
        if (word.strText == words.strBegin || word.strText == words.strEnd)
            nNext = CompileCopiedLine(block, nWord, false, result);
        else if (IsCopiedWord(words, word.strText))
            nNext = CompileCopiedLine(block, nWord, true, result);
        else if (IsStandaloneWord(words, word.strText)) {
            result.strText += MakeCompiledLine(word.strText);
            nNext = word.nEnd;
        } else if (word.strText == words.strIf || word.strText == words.strOr)
            nNext = CompileCondition(block, word.nEnd, word.strText, result);
        else if (word.strText == words.strWhile)
            nNext = CompileWhile(block, word.nEnd, result);
        else if (word.strText == words.strFor)
            nNext = CompileFor(block, word.nEnd, result);
        else
            nNext = CompileStatement(block, nPos, result);
        if (nNext == kFailed)
            return result;
        // Every step moves on; a text that would not is at its end.
        nPos = nNext > nPos ? nNext : block.size();
    }
    // Set only when the walk has reached the end, so a failed compile keeps its partial text with
    // bOk false. An empty block succeeds with empty text.
    result.bOk = true;
    return result;
}

// Copies a statement up to its first ";" outside quotes. In "X a;Y" that is offset 3, so the
// statement is "X a" and the walk goes on at 4. Without a ";" the rest of the block is the
// statement.
size_t ScriptCompiler::CompileCopiedLine(std::string_view block, size_t nWord, bool bIndent, CompileResult &result)
{
    size_t nSemicolon = FindUnquotedByte(block, nWord, ';');
    std::string_view statement = block.substr(nWord, nSemicolon - nWord);
    if (bIndent) {
        result.strText += MakeCompiledLine(statement);
    } else {
        result.strText += statement;
        result.strText += ";\r\n";
    }
    return nSemicolon < block.size() ? nSemicolon + 1 : block.size();
}

size_t ScriptCompiler::CompileCondition(std::string_view block, size_t nAfterWord, const std::string &word,
                                        CompileResult &result)
{
    const ScriptWords &words = GetScriptWords();
    ScriptRead condition = ReadCondition(block, nAfterWord, result.strError);
    if (!AppendExpression(condition.strText, result))
        return kFailed;
    // The test line names the temporary, so the bind to it must come first, straight after the
    // expression's lines.
    result.strText += MakeCompiledLine(words.strBind + " " + words.strTemporary0);
    result.strText += MakeCompiledLine(word + " " + words.strTemporary0);
    return condition.nEnd;
}

// The loop's "{" is not written: the body's "}" is the loop's only brace.
size_t ScriptCompiler::CompileWhile(std::string_view block, size_t nAfterWord, CompileResult &result)
{
    const ScriptWords &words = GetScriptWords();
    ScriptRead condition = ReadCondition(block, nAfterWord, result.strError);
    // Written ahead of the condition's lines so that they fall inside the loop.
    result.strText += MakeCompiledLine(words.strWhileStart);
    if (!AppendExpression(condition.strText, result))
        return kFailed;
    result.strText += MakeCompiledLine(words.strBind + " " + words.strTemporary0);
    result.strText += MakeCompiledLine(words.strWhile + " " + words.strTemporary0);
    return SkipOpeningBrace(block, condition.nEnd);
}

// Writes the parts in another order than the source: init, start line, step, begin line,
// condition, test. A head text of "i=0;i<3;i=i+1" is cut at offsets 3 and 7 into "i=0", "i<3" and
// "i=i+1".
size_t ScriptCompiler::CompileFor(std::string_view block, size_t nAfterWord, CompileResult &result)
{
    const ScriptWords &words = GetScriptWords();
    ScriptRead head = ReadCondition(block, nAfterWord, result.strError);
    std::string_view text = head.strText;
    // A missing ";" counts as one at the end of the text, which leaves the parts after it empty.
    size_t nFirst = std::min(text.find(';'), text.size());
    size_t nSecond = nFirst < text.size() ? std::min(text.find(';', nFirst + 1), text.size()) : text.size();
    std::string init(text.substr(0, nFirst));
    std::string_view condition = nFirst < text.size() ? text.substr(nFirst + 1, nSecond - nFirst - 1) : "";
    std::string_view step = nSecond < text.size() ? text.substr(nSecond + 1) : "";
    if (!CompileAssignment(init + ";", result))
        return kFailed;
    result.strText += MakeCompiledLine(words.strForStart);
    if (!CompileAssignment(step, result))
        return kFailed;
    result.strText += MakeCompiledLine(words.strForBegin);
    if (!AppendExpression(condition, result))
        return kFailed;
    result.strText += MakeCompiledLine(words.strBind + " " + words.strTemporary0);
    result.strText += MakeCompiledLine(words.strForIf + " " + words.strTemporary0);
    return SkipOpeningBrace(block, head.nEnd);
}

// Starts before the keyword, because here that word is part of the statement. The target is read
// first, but its bind line is written last, after the lines of the value it takes.
size_t ScriptCompiler::CompileStatement(std::string_view block, size_t nStart, CompileResult &result)
{
    const ScriptWords &words = GetScriptWords();
    size_t nPos = nStart;
    std::string target;
    bool bAssignment = HasAssignment(block.substr(nStart));
    if (bAssignment) {
        ScriptRead prefix = ReadPrefix(block, nPos, result.strError);
        if (!prefix.bOk) {
            result.vecReports.push_back(result.strError);
            return kFailed;
        }
        target = prefix.strText;
        nPos = prefix.nEnd;
    }
    ScriptRead suffix = ReadSuffix(block, nPos, result.strError);
    if (!AppendExpression(suffix.strText, result))
        return kFailed;
    if (bAssignment)
        result.strText += MakeCompiledLine(words.strBind + " " + target);
    return suffix.nEnd;
}

bool ScriptCompiler::CompileAssignment(std::string_view text, CompileResult &result)
{
    const ScriptWords &words = GetScriptWords();
    if (FindUnquotedByte(text, 0, '=') >= text.size()) {
        ScriptRead expression = ReadSuffix(text, 0, result.strError);
        return AppendExpression(expression.strText, result);
    }
    ScriptRead prefix = ReadPrefix(text, 0, result.strError);
    // A target that cannot be read leaves this part of the loop out and the compile goes on,
    // whereas CompileStatement fails there.
    if (!prefix.bOk)
        return true;
    ScriptRead suffix = ReadSuffix(text, prefix.nEnd, result.strError);
    if (!AppendExpression(suffix.strText, result))
        return false;
    result.strText += MakeCompiledLine(words.strBind + " " + prefix.strText);
    return true;
}

// An expression is compiled with its ";"; values missing leave no lines, a
// refused expression fails the whole compile.
bool ScriptCompiler::AppendExpression(std::string_view expression, CompileResult &result)
{
    std::string text(expression);
    text += ';';
    ExpressionResult compiled = m_expression.CompileExpression(text);
    // Warnings go in before a refusal's message, which keeps the reports in the order they are to
    // be shown.
    for (std::string &warning : compiled.vecWarnings)
        result.vecReports.push_back(std::move(warning));
    if (compiled.eOutcome == ExpressionResult::Outcome::Refused) {
        result.strError = compiled.strError;
        result.vecReports.push_back(compiled.strError);
        return false;
    }
    result.strText += compiled.strLines;
    return true;
}

}  // namespace engine
