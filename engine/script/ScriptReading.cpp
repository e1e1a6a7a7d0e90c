/*
 * Scans raw script bytes for words, names, operands, parentheses and whole blocks, without keeping
 * any state between calls. The Read functions take a start position and return the text found
 * together with the offset where the next read should begin, so a caller chains them by passing
 * nEnd on. A read over its byte limit returns bOk false and leaves a message, except ReadKeyword,
 * which returns an empty word. The start position must not lie past the end of the text, because
 * the reads cut with substr, which throws there. Finding nothing is reported differently by the
 * searches: FindUnquotedByte gives the text's size, FindClosingParen gives npos.
 */
#include "engine/script/ScriptReading.h"

#include "engine/script/ScriptWords.h"

namespace engine {

namespace {

// Yields text.size() when only blanks are left, which the reads then turn into an empty text.
size_t SkipBlanks(std::string_view text, size_t nPos)
{
    while (nPos < text.size() && IsScriptBlank(text[nPos]))
        ++nPos;
    return nPos;
}

// Fewer bytes end a word than end a name: a comma, ")" or "=" stays part of the word. The "{" is
// listed so that a word written right against its brace is still read alone.
bool EndsWord(char ch) { return ch == ' ' || ch == ';' || ch == '(' || ch == '\r' || ch == '\n' || ch == '{'; }

// Line breaks are kept; only spaces at the end go.
std::string_view TrimTrailingSpaces(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The caller chooses nPos: most pass their own start, so a failed read consumes nothing, while
// ReadCondition passes the offset after the closing parenthesis.
ScriptRead FailRead(std::string &strError, const std::string &pattern, std::string_view from, size_t nPos)
{
    strError = FormatScriptText(pattern, {from});
    ScriptRead read;
    read.nEnd = nPos;
    read.bOk = false;
    return read;
}

}  // namespace

// Names also end at a line break, so a header split over lines reads its name alone.
bool IsScriptSeparator(char ch)
{
    // Quotes and braces are missing from this list, so they remain part of a name.
    return ch == ' ' || ch == ';' || ch == ',' || ch == '(' || ch == ')' || ch == '=' || ch == '\r' || ch == '\n';
}

ScriptRead ReadKeyword(std::string_view text, size_t nPos)
{
    ScriptRead read;
    size_t i = SkipBlanks(text, nPos);
    // A brace is a word by itself even when text follows directly, and nothing after it is
    // consumed.
    if (i < text.size() && (text[i] == '{' || text[i] == '}')) {
        read.strText.assign(1, text[i]);
        read.nEnd = i + 1;
        return read;
    }
    size_t j = i;
    while (j < text.size() && !EndsWord(text[j]))
        ++j;
    // The limit is in bytes: 16 bytes hold eight two-byte GBK characters.
    if (j - i > kMaxWordBytes) {
        read.nEnd = nPos;
        return read;
    }
    read.strText.assign(text.substr(i, j - i));
    // Just one space or ";" is consumed. From "RGB 1" the word is "RGB" and the next read starts
    // at offset 4, on the "1"; a "(", "{" or line break is left for the next read.
    read.nEnd = (j < text.size() && (text[j] == ' ' || text[j] == ';')) ? j + 1 : j;
    return read;
}

// The separator that ends the name is not consumed: "foo(a);" reads "foo" and ends at 3, on the
// "(", so the caller can see what follows.
ScriptRead ReadName(std::string_view text, size_t nPos, std::string &strError)
{
    size_t i = SkipBlanks(text, nPos);
    size_t j = i;
    while (j < text.size() && !IsScriptSeparator(text[j]))
        ++j;
    if (j - i > kMaxNameBytes)
        return FailRead(strError, GetScriptWords().msgNameTooLong, text.substr(i), nPos);
    ScriptRead read;
    read.strText.assign(text.substr(i, j - i));
    read.nEnd = j;
    return read;
}

// Quotes are not considered here: a ")" inside a quoted text closes the condition.
ScriptRead ReadCondition(std::string_view text, size_t nPos, std::string &strError)
{
    ScriptRead read;
    // Text before the first "(" is passed over. Without one the read is empty, still counts as
    // good, and consumes the whole rest.
    size_t nOpen = text.find('(', nPos);
    if (nOpen == std::string_view::npos) {
        read.nEnd = text.size();
        return read;
    }
    // Depth rises at each "(" and the parenthesis that brings it back to 0 is the end. In "(a(b)c)
    // d" it runs 1, 2, 1, 0, giving "a(b)c" and an end offset of 7.
    size_t nDepth = 0;
    size_t nClose = nOpen;
    for (; nClose < text.size(); ++nClose) {
        if (text[nClose] == '(')
            ++nDepth;
        else if (text[nClose] == ')' && --nDepth == 0)
            break;
    }
    // An unclosed condition is treated like a missing one: empty, with everything consumed.
    if (nClose >= text.size()) {
        read.nEnd = text.size();
        return read;
    }
    if (nClose - nOpen - 1 > kMaxConditionBytes)
        return FailRead(strError, GetScriptWords().msgConditionTooLong, text.substr(nPos), nClose + 1);
    read.strText.assign(text.substr(nOpen + 1, nClose - nOpen - 1));
    read.nEnd = nClose + 1;
    return read;
}

// Reads what stands before "=" or ";" and consumes that byte too. "x = 5;" gives "x" and ends at
// 3, from where ReadSuffix picks up the "5".
ScriptRead ReadPrefix(std::string_view text, size_t nPos, std::string &strError)
{
    size_t i = SkipBlanks(text, nPos);
    size_t j = text.find_first_of("=;", i);
    if (j == std::string_view::npos)
        j = text.size();
    // Trimming comes before the length test, so trailing spaces do not count towards the limit.
    std::string_view prefix = TrimTrailingSpaces(text.substr(i, j - i));
    if (prefix.size() > kMaxPrefixBytes)
        return FailRead(strError, GetScriptWords().msgPrefixTooLong, text.substr(i), nPos);
    ScriptRead read;
    read.strText.assign(prefix);
    read.nEnd = j < text.size() ? j + 1 : j;
    return read;
}

// Reads to the end of the statement, where "=" is ordinary text and a quoted ";" does not stop it:
// from "\"a;b\" ;" it takes the quoted text with its quotes.
ScriptRead ReadSuffix(std::string_view text, size_t nPos, std::string &strError)
{
    size_t i = SkipBlanks(text, nPos);
    size_t j = FindUnquotedByte(text, i, ';');
    std::string_view suffix = TrimTrailingSpaces(text.substr(i, j - i));
    if (suffix.size() > kMaxSuffixBytes)
        return FailRead(strError, GetScriptWords().msgSuffixTooLong, text.substr(i), nPos);
    ScriptRead read;
    read.strText.assign(suffix);
    read.nEnd = j < text.size() ? j + 1 : j;
    return read;
}

// Only commas outside quotes and parentheses divide arguments, so "a,f(b,c)" counts 2.
size_t CountArguments(std::string_view list)
{
    size_t nCommas = 0;
    size_t nAfterLastComma = 0;
    int nDepth = 0;
    bool bQuoted = false;
    for (size_t i = 0; i < list.size(); ++i) {
        char ch = list[i];
        if (ch == '"')
            bQuoted = !bQuoted;
        if (bQuoted || ch == '"')
            continue;
        if (ch == '(') {
            ++nDepth;
        } else if (ch == ')') {
            --nDepth;
        } else if (ch == ',' && nDepth == 0) {
            ++nCommas;
            nAfterLastComma = i + 1;
        }
    }
    // The last argument counts only if something other than separators follows the last comma:
    // "a,b" gives 2, "a," gives 1 and an empty list 0.
    for (size_t i = nAfterLastComma; i < list.size(); ++i) {
        if (!IsScriptSeparator(list[i]))
            return nCommas + 1;
    }
    return nCommas;
}

// "!=" counts as a comparison too: a statement "a != b;" must not store b
// into a variable named "a !".
bool HasAssignment(std::string_view statement)
{
    // Only the first statement is examined; an "=" after its ";" belongs to another one.
    size_t nEnd = FindUnquotedByte(statement, 0, ';');
    bool bQuoted = false;
    for (size_t i = 0; i < nEnd; ++i) {
        char ch = statement[i];
        if (ch == '"')
            bQuoted = !bQuoted;
        if (bQuoted || ch != '=')
            continue;
        // An assignment is an "=" that is not part of a two-byte operator. In "a==b" the first is
        // ruled out by its successor and the second by its predecessor; '\0' stands in at either
        // edge of the text.
        char prev = i > 0 ? statement[i - 1] : '\0';
        char next = i + 1 < statement.size() ? statement[i + 1] : '\0';
        if (prev != '>' && prev != '<' && prev != '=' && prev != '!' && next != '=')
            return true;
    }
    return false;
}

// The start must lie outside quotes, since the scan assumes so. Callers that step past the found
// byte clamp the sum, because size() + 1 would lie beyond the text.
size_t FindUnquotedByte(std::string_view text, size_t nPos, char ch)
{
    bool bQuoted = false;
    for (size_t i = nPos; i < text.size(); ++i) {
        if (text[i] == ch && !bQuoted)
            return i;
        if (text[i] == '"')
            bQuoted = !bQuoted;
    }
    return text.size();
}

// nOpen must be the "(" itself, which makes the depth 1. Unlike ReadCondition this passes over
// quoted parentheses.
size_t FindClosingParen(std::string_view text, size_t nOpen)
{
    int nDepth = 0;
    bool bQuoted = false;
    for (size_t i = nOpen; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '"')
            bQuoted = !bQuoted;
        if (bQuoted || ch == '"')
            continue;
        if (ch == '(')
            ++nDepth;
        else if (ch == ')' && --nDepth == 0)
            return i;
    }
    return std::string_view::npos;
}

// The end word is looked for after the begin word, so a stray end word before
// a block cannot make the block run backwards.
bool ExtractBlock(std::string_view text, size_t &nOffset, std::string &strBlock)
{
    const ScriptWords &words = GetScriptWords();
    if (nOffset >= text.size())
        return false;
    // Neither output is changed on any of the false paths; both are set together once the begin
    // word, the end word and its ";" have been found in that order.
    size_t nBegin = text.find(words.strBegin, nOffset);
    if (nBegin == std::string_view::npos)
        return false;
    size_t nEndWord = text.find(words.strEnd, nBegin);
    if (nEndWord == std::string_view::npos)
        return false;
    size_t nSemicolon = text.find(';', nEndWord);
    if (nSemicolon == std::string_view::npos)
        return false;
    strBlock.assign(text.substr(nBegin, nSemicolon + 1 - nBegin));
    nOffset = nSemicolon + 1;
    return true;
}

// The line break goes along with the comment, so "a;//x\nb;" becomes "a;b;". A comment on the last
// line runs to the end of the block.
std::string StripComments(std::string_view block)
{
    std::string result;
    size_t nPos = 0;
    while (nPos < block.size()) {
        size_t nComment = block.find("//", nPos);
        if (nComment == std::string_view::npos) {
            result.append(block.substr(nPos));
            break;
        }
        result.append(block.substr(nPos, nComment - nPos));
        size_t nLineEnd = block.find('\n', nComment + 2);
        nPos = nLineEnd == std::string_view::npos ? block.size() : nLineEnd + 1;
    }
    return result;
}

}  // namespace engine
