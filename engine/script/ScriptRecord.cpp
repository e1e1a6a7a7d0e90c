/*
 * Runs one script instance over its compiled text. Step reads the word at the current position,
 * moves past it and hands over to the handler from the word table, which reads its own operands
 * and leaves the position at the next statement. Handlers communicate through the value stack, the
 * local variables and the array of open blocks: a push fills the stack, 运算 replaces it with a
 * result, a bind gives its values names. A handler that fails leaves a text in m_strError and
 * returns kScriptFailed. Calls are not resolved here; the step returns kScriptCallRequested with
 * the name, and SetSource must have supplied the text first.
 */
#include "engine/script/ScriptRecord.h"

#include <algorithm>
#include <unordered_map>

#include "engine/script/ScriptReading.h"
#include "engine/script/ScriptWords.h"

namespace engine {

namespace {

// The braces need string objects of their own because the entry list in GetWordTable holds
// references to its words.
const std::string kOpenBraceWord = "{";
const std::string kCloseBraceWord = "}";

using Operand = const ScriptValue &;
using OperatorFunction = ScriptValue (*)(Operand, Operand);

// Gives & and | the plain 32 bits of a value, so negative operands work bit by bit.
uint32_t ToWord(const ScriptValue &value)
{
    return static_cast<uint32_t>(value.ToInt());
}

// The operators of 运算 over the two typed operands.
const std::unordered_map<std::string, OperatorFunction> &OperatorTable()
{
    static const std::unordered_map<std::string, OperatorFunction> s_table = {
        {"+", ScriptValueAdd},
        {"-", ScriptValueSub},
        {"*", ScriptValueMul},
        {"/", ScriptValueDiv},
        // A remainder by 0 (or of INT_MIN by -1) is 0 rather than a trap.
        {"%", [](Operand l, Operand r) {
             // Every remainder by -1 is 0 anyway, so treating it like 0 changes no result.
             // Otherwise the sign follows the left operand: -7 % 3 is -1.
             int32_t nLeft = l.ToInt(), nRight = r.ToInt();
             return ScriptValue::FromInt(nRight == 0 || nRight == -1 ? 0 : nLeft % nRight);
         }},
        {">", [](Operand l, Operand r) { return ScriptValue::FromBool(l.ToInt() > r.ToInt()); }},
        {">=", [](Operand l, Operand r) {
             return ScriptValue::FromBool(ScriptValueGreaterOrEqual(l, r));
         }},
        {"<", [](Operand l, Operand r) { return ScriptValue::FromBool(ScriptValueLess(l, r)); }},
        {"<=", [](Operand l, Operand r) {
             return ScriptValue::FromBool(ScriptValueLess(l, r) || ScriptValueEqual(l, r));
         }},
        {"==", [](Operand l, Operand r) { return ScriptValue::FromBool(ScriptValueEqual(l, r)); }},
        {"!=", [](Operand l, Operand r) {
             return ScriptValue::FromBool(ScriptValueNotEqual(l, r));
         }},
        {"&&", [](Operand l, Operand r) {
             // The result is a boolean, not one of the operands. Both are finished values by now,
             // so nothing in the script is skipped when the left one decides.
             return ScriptValue::FromBool(IsScriptTrue(l) && IsScriptTrue(r));
         }},
        {"||", [](Operand l, Operand r) {
             return ScriptValue::FromBool(IsScriptTrue(l) || IsScriptTrue(r));
         }},
        {"&", [](Operand l, Operand r) { return ScriptValue::FromUnsigned(ToWord(l) & ToWord(r)); }},
        {"|", [](Operand l, Operand r) { return ScriptValue::FromUnsigned(ToWord(l) | ToWord(r)); }},
    };
    return s_table;
}

// Takes spaces off both ends but leaves line breaks; RunPushList removes leading ones itself.
std::string_view TrimSpaces(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The length test keeps a lone quote, which is both first and last byte, from passing as a quoted
// text; PushArgument cuts off two bytes on the strength of this.
bool IsQuoted(std::string_view item) { return item.size() >= 2 && item.front() == '"' && item.back() == '"'; }

// Walks compiled text for what opens and closes blocks, outside quotes. The
// compile step drops a loop's own "{", so a loop head (a statement 当 or
// %ForIF%) opens the loop's body: counting only "{" would end a skipped or
// left block at the "}" of the first loop inside it.
class BlockScanner {
public:
    // None is returned for each byte that neither opens nor closes anything, so callers simply
    // keep asking until End.
    enum class Mark { None, Open, Close, End };

    BlockScanner(std::string_view text, size_t nPos) : m_text(text), m_nPos(nPos) {}

    // The mark of the next byte; End past the text.
    Mark Next()
    {
        if (m_nPos >= m_text.size())
            return Mark::End;
        size_t nAt = m_nPos++;
        char ch = m_text[nAt];
        // Quotes toggle before the test below, so the closing quote already reads as unquoted and
        // has to be excluded by name.
        if (ch == '"')
            m_bQuoted = !m_bQuoted;
        if (m_bQuoted || ch == '"' || IsScriptBlank(ch)) {
            // Blanks after a ";" leave the next statement still to start, so a loop word on a new
            // line is recognised. A quote ends that state.
            m_bStatementStart = m_bStatementStart && !m_bQuoted && ch != '"';
            return Mark::None;
        }
        // The flag is saved before it is updated, because this byte may itself be the first of a
        // loop word.
        bool bStatementStart = m_bStatementStart;
        m_bStatementStart = ch == ';';
        if (ch == '{')
            return Mark::Open;
        if (ch == '}')
            return Mark::Close;
        // A loop head counts as the opening that its "}" will close. Without it, a block holding a
        // loop would seem to end at the loop's "}".
        return bStatementStart && IsLoopHead(nAt) ? Mark::Open : Mark::None;
    }
    // Just past the byte of the last mark.
    size_t GetMarkEnd() const { return m_nPos; }

private:
    // Compares the whole word, so a longer word that merely begins like a loop word does not
    // match. nAt is never a blank here, so ReadKeyword starts exactly on it.
    bool IsLoopHead(size_t nAt) const
    {
        const ScriptWords &w = GetScriptWords();
        std::string word = ReadKeyword(m_text, nAt).strText;
        return word == w.strWhile || word == w.strForIf;
    }

    std::string_view m_text;
    // The next byte to look at, and therefore also the offset just past the last one returned.
    size_t m_nPos;
    bool m_bQuoted = false;
    bool m_bStatementStart = true;  // every scan starts just after a statement
};

}  // namespace

// The one test of truth shared by conditions, loops, the else word and the logical operators.
bool IsScriptTrue(const ScriptValue &value) { return value.ToBool() != 0; }

// Puts the record at the start of a new text. Values, locals and open blocks are not reset here.
// The globals are only pointed to, so they must outlive the record; with null, lookups stop at the
// locals and global definitions have no effect.
void ScriptRecord::SetSource(std::string strText, ScriptVariables *pGlobals)
{
    m_strText = std::move(strText);
    m_nPosition = 0;
    m_nStatus = 0;
    m_pGlobals = pGlobals;
}

// The parentheses must stand in the header statement itself, not anywhere
// further down the script.
bool ScriptRecord::ParseHeader()
{
    // Finds the script's name and checks the form of its header without running anything. The
    // parameters are bound later, when RunHeader meets the same statement.
    const ScriptWords &words = GetScriptWords();
    size_t nWord = m_strText.find(words.strBegin);
    if (nWord == std::string::npos)
        return false;
    ScriptRead name = ReadName(m_strText, nWord + words.strBegin.size(), m_strError);
    if (!name.bOk)
        return false;
    if (name.strText.empty()) {
        m_strError = words.msgEmptyScriptName;
        return false;
    }
    size_t nHeaderEnd = FindUnquotedByte(m_strText, nWord, ';');
    size_t nOpen = m_strText.find('(', name.nEnd);
    // A missing "(" gives npos, which is larger than any header end, so this one test covers both
    // absent and too far down. The ")" below works the same way.
    if (nOpen >= nHeaderEnd)
        return false;
    size_t nClose = m_strText.find(')', nOpen);
    if (nClose >= nHeaderEnd)
        return false;
    // Set last, so a rejected header leaves the name as it was.
    m_strName = name.strText;
    return true;
}

uint32_t ScriptRecord::Step()
{
    // Running off the end finishes the script just as an end word does, but here the position
    // stays at the end, so further steps give the same answer.
    if (m_nPosition >= m_strText.size()) {
        m_nStatus = kScriptEnded;
        return kScriptEnded;
    }
    // A suspended record does not move: stepping it repeats the status until something outside
    // Step changes it.
    if (m_nStatus == kScriptSuspend || m_nStatus == kScriptEnded)
        return m_nStatus;
    m_nStatus = kScriptContinue;
    ScriptRead word = ReadKeyword(m_strText, m_nPosition);
    // The position moves before the handler runs, so each handler starts reading right behind its
    // own word, and loop starts can store it as the place to return to.
    m_nPosition = static_cast<uint32_t>(word.nEnd);
    return RunWord(word.strText);
}

// Every statement word and what it runs; built once from the fixed words.
// Where two words are spelt alike, the first entry keeps the word.
const ScriptRecord::WordTable &ScriptRecord::GetWordTable()
{
    static const WordTable s_table = [] {
        const ScriptWords &w = GetScriptWords();
        // The list only refers to the words, while the table copies them as its keys.
        const std::pair<const std::string &, WordHandler> entries[] = {
            {w.strVariable, [](ScriptRecord &r) { return r.RunVariable(false); }},
            {w.strGlobal, [](ScriptRecord &r) { return r.RunVariable(true); }},
            {w.strBind, [](ScriptRecord &r) { return r.RunBindList(); }},
            {w.strPush, [](ScriptRecord &r) { return r.RunPushList(); }},
            {w.strOperate, [](ScriptRecord &r) { return r.RunOperate(); }},
            {w.strFunction, [](ScriptRecord &r) { return r.RunFunction(); }},
            {w.strLabel, [](ScriptRecord &r) { return r.RunLabel(); }},
            {w.strJump, [](ScriptRecord &r) { return r.RunJump(); }},
            {w.strMatch, [](ScriptRecord &r) { return r.RunMatch(); }},
            {w.strBegin, [](ScriptRecord &r) { return r.RunHeader(); }},
            {w.strEnd, [](ScriptRecord &r) { return r.RunEnd(); }},
            {w.strReturn, [](ScriptRecord &r) { return r.RunEnd(); }},
            {w.strInterpreter, [](ScriptRecord &r) { return r.RunInterpreter(); }},
            {w.strIf, [](ScriptRecord &r) { return r.RunCondition(GetScriptWords().msgIfBraces); }},
            {w.strOr, [](ScriptRecord &r) { return r.RunCondition(GetScriptWords().msgIfBraces); }},
            {w.strElse, [](ScriptRecord &r) { return r.RunElse(); }},
            {w.strWhileStart,
             [](ScriptRecord &r) -> uint32_t { return r.PushBlock(r.m_nPosition) ? kScriptContinue : kScriptFailed; }},
            {w.strWhile, [](ScriptRecord &r) { return r.RunLoopCondition(GetScriptWords().msgWhileBraces); }},
            {w.strForIf, [](ScriptRecord &r) { return r.RunLoopCondition(GetScriptWords().msgIfBraces); }},
            {w.strForStart, [](ScriptRecord &r) { return r.RunForStart(); }},
            // The end of a 匹配 reached by a case that ran on: nothing to do.
            {w.strForBegin, [](ScriptRecord &) -> uint32_t { return kScriptContinue; }},
            {w.strMatchEnd, [](ScriptRecord &) -> uint32_t { return kScriptContinue; }},
            {kOpenBraceWord, [](ScriptRecord &r) { return r.RunOpenBrace(); }},
            {kCloseBraceWord, [](ScriptRecord &r) { return r.RunCloseBrace(); }},
            {w.strBreak, [](ScriptRecord &r) { return r.RunBreak(); }},
            {w.strParallel, [](ScriptRecord &r) { return r.RunParallel(); }},
            {w.strDefaultType, [](ScriptRecord &r) { return r.SetDefaultType(ScriptDefaultType::Automatic); }},
            {w.strInteger, [](ScriptRecord &r) { return r.SetDefaultType(ScriptDefaultType::Integer); }},
            {w.strHandle, [](ScriptRecord &r) { return r.SetDefaultType(ScriptDefaultType::Unsigned); }},
            {w.strDecimal, [](ScriptRecord &r) { return r.SetDefaultType(ScriptDefaultType::Double); }},
            {w.strCharacter, [](ScriptRecord &r) { return r.SetDefaultType(ScriptDefaultType::Text); }},
        };
        WordTable table;
        // emplace leaves an existing key alone, which is what makes the first of two equal words
        // win.
        for (const auto &[word, pfnRun] : entries)
            table.emplace(word, pfnRun);
        return table;
    }();
    return s_table;
}

uint32_t ScriptRecord::RunWord(const std::string &word)
{
    if (word.empty()) {
        // A ";" left alone: step past the line's carriage return too.
        m_nPosition = static_cast<uint32_t>(std::min<size_t>(m_nPosition + 1, m_strText.size()));
        return kScriptContinue;
    }
    const WordTable &table = GetWordTable();
    auto it = table.find(word);
    // Words are matched byte for byte, and an unknown one stops the script instead of being passed
    // over.
    if (it == table.end())
        return Fail(FormatScriptText(GetScriptWords().msgUnknownWord, {word}));
    return it->second(*this);
}

// Rewinds the record, so stepping it again would start from the top. The end is told by the return
// value alone: unlike running off the text, this leaves the status at 0.
uint32_t ScriptRecord::RunEnd()
{
    m_nStatus = 0;
    m_nPosition = 0;
    return kScriptEnded;
}

// Only counts the request and runs on; nothing is started from here.
uint32_t ScriptRecord::RunParallel()
{
    ++m_nParallelCount;
    return kScriptContinue;
}

// The type holds for each later 运算 until another type word replaces it, because TypedOperand looks
// at it anew for both operands. Values already stored are not converted.
uint32_t ScriptRecord::SetDefaultType(ScriptDefaultType eType)
{
    m_eDefaultType = eType;
    return kScriptContinue;
}

// Returns the failure status so that a handler can report and leave in one statement.
uint32_t ScriptRecord::Fail(std::string strError)
{
    m_strError = std::move(strError);
    return kScriptFailed;
}

void ScriptRecord::SkipStatement()
{
    // Without a further ";" the search gives the text's size, and the clamp keeps the position
    // from ending up one past it.
    size_t nSemicolon = FindUnquotedByte(m_strText, m_nPosition, ';');
    m_nPosition = static_cast<uint32_t>(std::min(nSemicolon + 1, m_strText.size()));
}

// Reads "name=value;" in two parts: for "x = 5;" ReadPrefix gives "x" and ReadSuffix "5". The
// value is handed on as the text that was written; a number type is chosen only when an operation
// uses it.
uint32_t ScriptRecord::RunVariable(bool bGlobal)
{
    ScriptRead name = ReadPrefix(m_strText, m_nPosition, m_strError);
    if (!name.bOk)
        return kScriptFailed;
    ScriptRead text = ReadSuffix(m_strText, name.nEnd, m_strError);
    if (!text.bOk)
        return kScriptFailed;
    // Moved only after both reads have succeeded, so a failure leaves the position at the
    // statement.
    m_nPosition = static_cast<uint32_t>(text.nEnd);
    if (!bGlobal) {
        SetLocal(name.strText, ScriptValue::FromText(text.strText));
        return kScriptContinue;
    }
    if (m_pGlobals == nullptr)
        return kScriptContinue;
    // A global may be defined once among all scripts sharing the map. A second definition fails
    // rather than overwrite a value others may rely on.
    if (m_pGlobals->count(name.strText) != 0)
        return Fail(FormatScriptText(GetScriptWords().msgGlobalTwice, {m_strName, name.strText}));
    (*m_pGlobals)[name.strText] = ScriptValue::FromText(text.strText);
    return kScriptContinue;
}

// Binds names from the position: value i of the stack to the i-th name.
uint32_t ScriptRecord::RunBindList()
{
    // With 7 and 8 on the stack, "(a, b);" skips the "(", binds a to 7, moves to index 1 at the
    // comma, binds b to 8 and stops at the ")". Spare values are ignored, while a name without a
    // value fails in BindParameter. The stack itself is kept.
    size_t i = m_nPosition;
    size_t nIndex = 0;
    bool bHaveName = false;
    while (i < m_strText.size() && m_strText[i] != ';' && m_strText[i] != ')') {
        // Must be tested before the general separators, as a comma is one of them and would
        // otherwise be skipped without advancing the index.
        if (m_strText[i] == ',') {
            // "(a,,b)" fails here. An empty place after the last comma is accepted, because the
            // loop ends before asking for its name.
            if (!bHaveName)
                return Fail(GetScriptWords().msgEmptyParameterName);
            ++nIndex;
            bHaveName = false;
            ++i;
            continue;
        }
        if (IsScriptSeparator(m_strText[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < m_strText.size() && !IsScriptSeparator(m_strText[j]))
            ++j;
        // Only the first word between two commas is a name; "(a b, c)" binds a and c, and b is
        // passed over.
        if (!bHaveName && !BindParameter(nIndex, m_strText.substr(i, j - i)))
            return kScriptFailed;
        bHaveName = true;
        i = j;
    }
    // The loop may have stopped at the ")", so the rest of the statement up to its ";" is still to
    // be consumed.
    SkipStatement();
    return kScriptContinue;
}

uint32_t ScriptRecord::RunPushList()
{
    // Each push list starts a fresh stack; values do not add up over several statements.
    ClearValues();
    size_t nEnd = FindUnquotedByte(m_strText, m_nPosition, ';');
    std::string_view list = std::string_view(m_strText).substr(m_nPosition, nEnd - m_nPosition);
    size_t nStart = 0;
    for (;;) {
        // Commas inside quotes do not divide items. When none is left the result is the list's
        // size, which marks the last item.
        size_t nComma = FindUnquotedByte(list, nStart, ',');
        bool bLast = nComma >= list.size();
        std::string_view item = TrimSpaces(list.substr(nStart, nComma - nStart));
        while (!item.empty() && IsScriptBlank(item.front()))
            item.remove_prefix(1);
        // An unquoted item is reduced to its first word: leading separators such as "(" are
        // dropped and the rest after the next separator is ignored, so "(a b" pushes a. A quoted
        // item is kept whole.
        if (!IsQuoted(item)) {
            size_t i = 0;
            while (i < item.size() && IsScriptSeparator(item[i]))
                ++i;
            size_t j = i;
            while (j < item.size() && !IsScriptSeparator(item[j]))
                ++j;
            item = item.substr(i, j - i);
        }
        // An empty item in the middle still takes its place, so later values keep their index:
        // "a,,b" pushes three values. An empty last item pushes nothing, so "a," gives one value
        // and an empty list none.
        if (!item.empty())
            PushArgument(item);
        else if (!bLast)
            PushValue(ScriptValue());
        if (bLast)
            break;
        nStart = nComma + 1;
    }
    m_nPosition = static_cast<uint32_t>(std::min(nEnd + 1, m_strText.size()));
    return kScriptContinue;
}

// Takes the operand by value, so that RunOperate can move it in, and returns it under the type now
// in force. Automatic lets the value work out its own type; the other settings force one on both
// operands alike.
ScriptValue ScriptRecord::TypedOperand(ScriptValue typed) const
{
    switch (m_eDefaultType) {
    case ScriptDefaultType::Automatic:
        typed.DetectType();
        break;
    case ScriptDefaultType::Integer:
        typed.SetType(ScriptValue::kTypeInt);
        break;
    case ScriptDefaultType::Unsigned:
        typed.SetType(ScriptValue::kTypeUnsigned);
        break;
    case ScriptDefaultType::Double:
        typed.SetType(ScriptValue::kTypeDouble);
        break;
    case ScriptDefaultType::Text:
        typed.SetType(ScriptValue::kTypeText);
        break;
    }
    return typed;
}

uint32_t ScriptRecord::RunOperate()
{
    // Tested before the operator is read, so the message can show the statement from its operand
    // on.
    if (m_vecValues.size() < 2)
        return Fail(FormatScriptText(GetScriptWords().msgTooFewOperands, {m_strText.substr(m_nPosition)}));
    std::string op;
    if (!ReadOperand(op))
        return kScriptFailed;
    // The stack is cleared next: its operands move out instead of being
    // copied, which in a loop growing a text would copy it twice a round.
    ScriptValue l = TypedOperand(std::move(m_vecValues[0]));
    ScriptValue r = TypedOperand(std::move(m_vecValues[1]));
    // Clearing also drops values beyond the second, so the result ends up alone on the stack. An
    // unknown operator therefore fails with the stack already empty.
    ClearValues();
    auto it = OperatorTable().find(op);
    if (it == OperatorTable().end())
        return Fail(FormatScriptText(GetScriptWords().msgUnknownOperator, {op}));
    // The value at index 0 is the left operand: with 7 and 3 pushed in that order, ">" compares 7
    // with 3 and leaves a true value.
    PushValue(it->second(l, r));
    return kScriptContinue;
}

// Hands the call over to whoever is stepping the record: the name is left in m_strCalledName and
// the arguments are the current stack. The position is already past the statement, so the next
// step carries on after the call.
uint32_t ScriptRecord::RunFunction()
{
    std::string name;
    if (!TakeName(name))
        return kScriptFailed;
    m_strCalledName = name;
    // A leading "@" calls through a variable: with f holding "foo", "@f" calls foo. If no variable
    // f exists, GetValue gives back the name and the call goes to f.
    if (!m_strCalledName.empty() && m_strCalledName[0] == '@')
        m_strCalledName = GetValue(m_strCalledName.substr(1)).Text();
    m_nStatus = kScriptCallRequested;
    return kScriptCallRequested;
}

uint32_t ScriptRecord::RunLabel()
{
    std::string name;
    if (!TakeName(name))
        return kScriptFailed;
    // A label is an ordinary local holding the offset behind its statement, so a jump goes on with
    // what follows. It shares its name space with the script's variables.
    SetLocal(name, ScriptValue::FromUnsigned(m_nPosition));
    return kScriptContinue;
}

uint32_t ScriptRecord::RunJump()
{
    std::string name;
    if (!TakeName(name))
        return kScriptFailed;
    const ScriptValue *pLabel = FindLocal(name);
    // Without a local of that name the jump is passed over and the script runs on with the next
    // statement.
    if (pLabel == nullptr)
        return kScriptContinue;
    // The target may lie outside the blocks now open, so all of them are forgotten. Kept entries
    // would pile up with each jump out of a block until PushBlock refused another.
    m_nBlockCount = 0;
    // A label is any local: a target outside the text ends the script.
    uint32_t nTarget = static_cast<uint32_t>(pLabel->ToInt());
    // A negative value turns into a huge unsigned one, so a single min covers both directions: -1
    // becomes 4294967295, lands on the end of the text, and the next Step reports the end.
    m_nPosition = static_cast<uint32_t>(std::min<size_t>(nTarget, m_strText.size()));
    return kScriptContinue;
}

// Moves straight to the case whose label equals the value's text, or past the end word when no
// case fits. The cases are plain label statements, and a case runs on into the following ones
// unless the script leaves it.
uint32_t ScriptRecord::RunMatch()
{
    const ScriptWords &w = GetScriptWords();
    std::string name;
    if (!TakeName(name))
        return kScriptFailed;
    ScriptValue value = GetValue(name);
    // An unknown name does not get here, since GetValue returns it as text; only a variable that
    // holds an empty value does.
    if (value.GetType() == ScriptValue::kTypeNone)
        return Fail(w.msgMatchNothing);
    size_t nEndWord = m_strText.find(w.strMatchEnd, m_nPosition);
    if (nEndWord == std::string::npos)
        return Fail(w.msgMatchWithoutEnd);
    // The extra 1 steps over the byte after the end word, clamped for a text that stops right
    // there.
    size_t nMatchEnd = std::min(nEndWord + w.strMatchEnd.size() + 1, m_strText.size());
    size_t nCase = m_strText.find(w.strLabel + " " + value.Text(), m_nPosition);
    // A label beyond the end word belongs to other code and is not taken as a case. The position
    // goes behind the chosen label's statement, so that statement is not run and sets no local.
    if (nCase != std::string::npos && nCase < nMatchEnd)
        nMatchEnd = std::min(FindUnquotedByte(m_strText, nCase, ';') + 1, m_strText.size());
    m_nPosition = static_cast<uint32_t>(nMatchEnd);
    return kScriptContinue;
}

// The header is run as the first statement of an instance: after the name, its parameter list
// takes the values the instance was started with. ParseHeader has its own check of the same text.
uint32_t ScriptRecord::RunHeader()
{
    ScriptRead name = ReadName(m_strText, m_nPosition, m_strError);
    if (!name.bOk)
        return kScriptFailed;
    if (name.strText.empty())
        return Fail(GetScriptWords().msgEmptyScriptName);
    m_nPosition = static_cast<uint32_t>(name.nEnd);
    return RunBindList();
}

uint32_t ScriptRecord::RunInterpreter()
{
    std::string version;
    if (!ReadOperand(version))
        return kScriptFailed;
    // The statement names the version a script needs: 1.0 runs on, 1.5 stops with a message.
    if (ParseScriptDouble(version) > 1.0)
        return Fail(GetScriptWords().msgVersionTooHigh);
    return kScriptContinue;
}

// Stops at "=" as well as ";", which suits names but not operators; ReadOperand is the one to use
// where "=" may be part of the text, as in ">=" or "==". Both move the position only when the read
// succeeds.
bool ScriptRecord::TakeName(std::string &out)
{
    ScriptRead name = ReadPrefix(m_strText, m_nPosition, m_strError);
    if (!name.bOk)
        return false;
    m_nPosition = static_cast<uint32_t>(name.nEnd);
    out = name.strText;
    return true;
}

bool ScriptRecord::ReadOperand(std::string &out)
{
    ScriptRead name = ReadSuffix(m_strText, m_nPosition, m_strError);
    if (!name.bOk)
        return false;
    m_nPosition = static_cast<uint32_t>(name.nEnd);
    out = name.strText;
    return true;
}

// When true, the script simply runs on into the block, whose "{" is the next thing to be stepped.
// The operand is looked up as a name first, so a written-out value works as well.
uint32_t ScriptRecord::RunCondition(const std::string &brokenMessage)
{
    std::string name;
    if (!ReadOperand(name))
        return kScriptFailed;
    if (IsScriptTrue(GetValue(name)))
        return kScriptContinue;
    return SkipNextBlock(brokenMessage);
}

uint32_t ScriptRecord::RunElse()
{
    if (m_vecValues.empty())
        return Fail(FormatScriptText(GetScriptWords().msgElseWithoutCondition, {m_strText.substr(m_nPosition)}));
    // The last value on the stack tells what happened before: a plain block that ran left TRUE
    // there in RunCloseBrace, while a skipped one left the stack as it was. Statements placed
    // between the two blocks can change that value.
    bool bTrue = IsScriptTrue(m_vecValues.back());
    // The value is used up, so it does not decide a second else.
    PopValue();
    return bTrue ? SkipNextBlock(GetScriptWords().msgElseBraces) : kScriptContinue;
}

// Met again on each round, as the "}" of the body returns to the loop's start. The entry for that
// return was pushed by the start word before the condition; LeaveLoop takes it off again.
uint32_t ScriptRecord::RunLoopCondition(const std::string &brokenMessage)
{
    std::string name;
    if (!ReadOperand(name))
        return kScriptFailed;
    if (IsScriptTrue(GetValue(name)))
        return kScriptContinue;
    return LeaveLoop(brokenMessage);
}

uint32_t ScriptRecord::RunForStart()
{
    // The entry is stored before the position moves on. The text from here to the begin word is
    // thus passed over on the way in and run at the start of each later round, when the "}"
    // returns to the entry.
    if (!PushBlock(m_nPosition))
        return kScriptFailed;
    const std::string &begin = GetScriptWords().strForBegin;
    size_t nBegin = m_strText.find(begin, m_nPosition);
    // Without a begin word the position goes to the end of the text, and the script ends with the
    // next step.
    m_nPosition = static_cast<uint32_t>(nBegin == std::string::npos ? m_strText.size() : nBegin + begin.size());
    return kScriptContinue;
}

uint32_t ScriptRecord::RunOpenBrace()
{
    // 0 marks a plain block. A loop's entry cannot be 0, because it lies behind the word that
    // started the loop.
    if (!PushBlock(0))
        return kScriptFailed;
    SkipStatement();
    return kScriptContinue;
}

uint32_t ScriptRecord::RunCloseBrace()
{
    if (m_nBlockCount == 0)
        return Fail(GetScriptWords().msgUnmatchedRightBrace);
    uint32_t nTop = m_arrBlocks[m_nBlockCount - 1];
    // A loop's entry stays in place while it goes round; only its condition or a break removes it.
    if (nTop != 0) {
        m_nPosition = nTop;
        return kScriptContinue;
    }
    // Values do not survive the end of a plain block. The TRUE left instead tells an else that
    // follows that the block was run, and RunElse then skips its own.
    ClearValues();
    PushValue(ScriptValue::FromText("TRUE"));
    --m_nBlockCount;
    return kScriptContinue;
}

uint32_t ScriptRecord::RunBreak()
{
    // Outside any block there is nothing to leave, and the script runs on.
    if (m_nBlockCount == 0)
        return kScriptContinue;
    const size_t nStart = m_nPosition;
    int nCount = 0;
    BlockScanner scan(m_strText, nStart);
    // With a loop entry 40 and a plain block 0 open, the first unmatched "}" takes off the 0 and
    // the scan goes on; the second takes off the 40 and the position lands behind it.
    for (auto eMark = scan.Next(); eMark != BlockScanner::Mark::End; eMark = scan.Next()) {
        if (eMark == BlockScanner::Mark::Open) {
            ++nCount;
            continue;
        }
        // Only a "}" of a block opened before the position closes an entry;
        // blocks that open and close after it are passed over.
        if (eMark != BlockScanner::Mark::Close || --nCount >= 0)
            continue;
        // Plain blocks inside the loop close on the way out; the loop's entry ends the scan.
        uint32_t nTop = m_arrBlocks[m_nBlockCount - 1];
        // There is always an entry to take here: the count was above 0 at the start, and the scan
        // returns as soon as it reaches 0.
        --m_nBlockCount;
        // With no loop among the open blocks, the outermost plain block is the one that is left.
        if (nTop != 0 || m_nBlockCount == 0) {
            m_nPosition = static_cast<uint32_t>(scan.GetMarkEnd());
            return kScriptContinue;
        }
        // The unmatched "}" brought the count to -1; it starts again from 0 for the block outside.
        nCount = 0;
    }
    return Fail(FormatScriptText(GetScriptWords().msgBreakFailed, {m_strText.substr(nStart)}));
}

// Passes over a whole block with all it contains. For "{;a;{;b;};c;};d;" the depth goes 1, 2, 1, 0
// and the position lands on d. The array of open blocks is untouched, since the skipped "{" was
// never run.
uint32_t ScriptRecord::SkipNextBlock(const std::string &brokenMessage)
{
    int nDepth = 0;
    // A "}" met before the first opening is ignored, so the depth cannot go below 0.
    bool bSeenOpen = false;
    BlockScanner scan(m_strText, m_nPosition);
    for (auto eMark = scan.Next(); eMark != BlockScanner::Mark::End; eMark = scan.Next()) {
        if (eMark == BlockScanner::Mark::Open) {
            ++nDepth;
            bSeenOpen = true;
        } else if (eMark == BlockScanner::Mark::Close && bSeenOpen && --nDepth == 0) {
            m_nPosition = static_cast<uint32_t>(
                std::min(FindUnquotedByte(m_strText, scan.GetMarkEnd(), ';') + 1, m_strText.size()));
            return kScriptContinue;
        }
    }
    // The text ended before the block closed. Each caller passes the message that fits its own
    // word.
    return Fail(FormatScriptText(brokenMessage, {}));
}

// The loop's own "{" is not in the compiled text: the body ends at the first
// "}" not opened after the position.
uint32_t ScriptRecord::LeaveLoop(const std::string &brokenMessage)
{
    int nDepth = 0;
    BlockScanner scan(m_strText, m_nPosition);
    // For "{;a;};b;};c;" the inner pair takes the depth to 1 and back to 0, so the second "}" is
    // the loop's own and the position lands on c.
    for (auto eMark = scan.Next(); eMark != BlockScanner::Mark::End; eMark = scan.Next()) {
        if (eMark == BlockScanner::Mark::Open) {
            ++nDepth;
        } else if (eMark == BlockScanner::Mark::Close && nDepth-- == 0) {
            m_nPosition = static_cast<uint32_t>(
                std::min(FindUnquotedByte(m_strText, scan.GetMarkEnd(), ';') + 1, m_strText.size()));
            // Takes off the entry pushed by the loop's start word. It may be gone already, because
            // a jump empties the array.
            if (m_nBlockCount > 0)
                --m_nBlockCount;
            return kScriptContinue;
        }
    }
    return Fail(FormatScriptText(brokenMessage, {}));
}

// Adds to the stack without clearing it, and keeps each piece as text, quotes included, with no
// variable lookup. "a, b,,c" gives four values, the third empty; an empty piece at the very end is
// dropped.
void ScriptRecord::PushList(std::string_view text)
{
    if (text.empty())
        return;
    size_t nStart = 0;
    for (;;) {
        size_t nComma = FindUnquotedByte(text, nStart, ',');
        std::string_view piece = TrimSpaces(text.substr(nStart, nComma - nStart));
        if (nComma >= text.size()) {
            if (!piece.empty())
                PushValue(ScriptValue::FromText(std::string(piece)));
            return;
        }
        PushValue(ScriptValue::FromText(std::string(piece)));
        nStart = nComma + 1;
    }
}

// Puts the values into one comma-separated text, the form PushList takes apart.
std::string ScriptRecord::JoinValues() const
{
    std::string joined;
    for (size_t i = 0; i < m_vecValues.size(); ++i) {
        if (i > 0)
            joined += ',';
        joined += m_vecValues[i].Text();
    }
    // The joined text is a copy whose size the script controls, so its bytes are counted like
    // other copied text.
    CountScriptCopiedBytes(joined.size());
    return joined;
}

// Null means that there is no such local, which differs from a local holding an empty value.
// Globals are not searched.
const ScriptValue *ScriptRecord::FindLocal(const std::string &name) const
{
    auto it = m_mapLocals.find(name);
    return it == m_mapLocals.end() ? nullptr : &it->second;
}

// A local hides a global of the same name. A name known to neither is returned as its own text,
// which is how literals work as operands: "5" gives the text 5.
ScriptValue ScriptRecord::GetValue(const std::string &name) const
{
    if (const ScriptValue *pLocal = FindLocal(name))
        return *pLocal;
    if (m_pGlobals != nullptr) {
        auto it = m_pGlobals->find(name);
        if (it != m_pGlobals->end())
            return it->second;
    }
    return ScriptValue::FromText(name);
}

void ScriptRecord::PushArgument(std::string_view item)
{
    // Quotes mark a literal: they are cut off and the text is not looked up, even when a local has
    // that name.
    if (IsQuoted(item)) {
        PushValue(ScriptValue::FromText(std::string(item.substr(1, item.size() - 2))));
        return;
    }
    std::string name(item);
    // Only locals are looked up here, unlike in GetValue; any other word is pushed as it is
    // written.
    if (const ScriptValue *pLocal = FindLocal(name))
        PushValue(*pLocal);
    else
        PushValue(ScriptValue::FromText(std::move(name)));
}

// The value is taken by index and stays on the stack. Too few values is an error for the script
// rather than an empty parameter.
bool ScriptRecord::BindParameter(size_t nIndex, const std::string &name)
{
    if (nIndex >= m_vecValues.size()) {
        m_strError = FormatScriptText(GetScriptWords().msgMissingParameter, {m_strName});
        return false;
    }
    SetLocal(name, m_vecValues[nIndex]);
    return true;
}

// Returns false with the message already set, so callers just pass kScriptFailed on. The limit
// protects the fixed array, and the count is always one past the innermost entry.
bool ScriptRecord::PushBlock(uint32_t nEntry)
{
    if (m_nBlockCount >= kMaxBlocks) {
        m_strError = GetScriptWords().msgTooManyBlocks;
        return false;
    }
    m_arrBlocks[m_nBlockCount++] = nEntry;
    return true;
}

}  // namespace engine
