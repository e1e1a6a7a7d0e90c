/*
 * Turns the text of one menu into a flat list of template records in reading order.
 * ParseMenuDescription cuts the text into lines, and a DescriptionParser takes each apart with a
 * LineReader. The parser keeps a stack of open levels, so that closing a level can still reach
 * back and mark its last record. The first result other than Ok ends the parse, and the caller's
 * list is replaced only after Finish has closed the outermost level, so a failed parse leaves it
 * as it was.
 */
#include "controls/MenuDescription.h"

#include "controls/MenuFlags.h"

#include <charconv>

namespace {

// Menu ids are 16-bit words in a template.
constexpr uint32_t kMaxMenuId = 0xFFFF;

struct Flagword {
    std::string_view word;
    uint32_t nFlag;
};

constexpr Flagword kFlagWords[] = {
    {"grayed", MF_GRAYED},
    {"disabled", MF_DISABLED},
    {"checked", MF_CHECKED},
    {"radio", MFT_RADIOCHECK},
};

// Reads the words of one line; a quoted word loses its quotes and escapes.
class LineReader {
public:
    explicit LineReader(std::string_view line) : m_line(line) {}

    bool AtEnd()
    {
        SkipBlanks();
        return m_nPos >= m_line.size();
    }

    bool ReadWord(std::string_view &word)
    {
        SkipBlanks();
        size_t nStart = m_nPos;
        while (m_nPos < m_line.size() && m_line[m_nPos] != ' ' && m_line[m_nPos] != '\t')
            ++m_nPos;
        word = m_line.substr(nStart, m_nPos - nStart);
        return !word.empty();
    }

    // The number must fill the whole word: "12x" and "-1" fail, and so does 65536, which is past
    // the cap. nValue may already be changed when this returns false.
    bool ReadNumber(uint32_t &nValue)
    {
        std::string_view word;
        if (!ReadWord(word))
            return false;
        auto [pEnd, ec] = std::from_chars(word.data(), word.data() + word.size(), nValue);
        return ec == std::errc() && pEnd == word.data() + word.size() && nValue <= kMaxMenuId;
    }

    // False for a missing quote or escape; bTooLong for a text over the cap.
    bool ReadText(std::string &strText, bool &bTooLong)
    {
        SkipBlanks();
        if (m_nPos >= m_line.size() || m_line[m_nPos] != '"')
            return false;
        ++m_nPos;
        // Going byte by byte is sound for UTF-8, whose multi-byte characters hold no byte equal to
        // a quote or a backslash.
        while (m_nPos < m_line.size() && m_line[m_nPos] != '"') {
            char c = m_line[m_nPos++];
            if (c == '\\') {
                if (m_nPos >= m_line.size())
                    return false;
                c = m_line[m_nPos++];
                if (c == 't')
                    c = '\t';
                else if (c != '"' && c != '\\')
                    return false;
            }
            strText.push_back(c);
        }
        if (m_nPos >= m_line.size())
            return false;
        ++m_nPos;
        // Counted after the escapes are resolved. A long text still returns true, so that the
        // caller can tell TooLarge from BadLine.
        bTooLong = strText.size() > kMaxMenuTextBytes;
        return true;
    }

private:
    void SkipBlanks()
    {
        while (m_nPos < m_line.size() && (m_line[m_nPos] == ' ' || m_line[m_nPos] == '\t'))
            ++m_nPos;
    }

    std::string_view m_line;
    size_t m_nPos = 0;
};

class DescriptionParser {
public:
    explicit DescriptionParser(std::vector<MenuTemplateItem> &items) : m_items(items) {}

    MenuParseResult ParseLine(std::string_view line);
    MenuParseResult Finish();

private:
    MenuParseResult ParseItem(LineReader &reader, uint32_t nOption, bool bWithId);
    MenuParseResult ParseFlags(LineReader &reader, uint32_t &nOption);
    MenuParseResult CloseLevel();
    MenuParseResult AddItem(MenuTemplateItem item);

    std::vector<MenuTemplateItem> &m_items;
    // Per open level: index of its last item so far, -1 while empty.
    std::vector<long> m_levels{-1};
};

MenuParseResult DescriptionParser::AddItem(MenuTemplateItem item)
{
    if (m_items.size() >= kMaxMenuItems)
        return MenuParseResult::TooLarge;
    // The size before the push is the new record's index. Levels keep indices because push_back
    // may move the records.
    m_levels.back() = static_cast<long>(m_items.size());
    m_items.push_back(std::move(item));
    return MenuParseResult::Ok;
}

MenuParseResult DescriptionParser::ParseFlags(LineReader &reader, uint32_t &nOption)
{
    std::string_view word;
    while (reader.ReadWord(word)) {
        bool bKnown = false;
        for (const Flagword &flag : kFlagWords) {
            if (flag.word == word) {
                nOption |= flag.nFlag;
                bKnown = true;
            }
        }
        if (!bKnown)
            return MenuParseResult::BadLine;
    }
    return MenuParseResult::Ok;
}

// The record is added only after the whole line has been read, so a bad line leaves none behind.
// nOption comes in as the kind of item and gathers the flag words.
MenuParseResult DescriptionParser::ParseItem(LineReader &reader, uint32_t nOption, bool bWithId)
{
    MenuTemplateItem item;
    if (bWithId && !reader.ReadNumber(item.nId))
        return MenuParseResult::BadLine;
    bool bTooLong = false;
    if (!reader.ReadText(item.strText, bTooLong))
        return MenuParseResult::BadLine;
    if (bTooLong)
        return MenuParseResult::TooLarge;
    MenuParseResult result = ParseFlags(reader, nOption);
    if (result != MenuParseResult::Ok)
        return result;
    item.nOption = nOption;
    return AddItem(std::move(item));
}

MenuParseResult DescriptionParser::CloseLevel()
{
    if (m_levels.back() < 0)
        return MenuParseResult::BadNesting;
    // With a popup at 0 and its items at 1 and 2, the levels are {0, 2}: "end" marks record 2, and
    // Finish later marks record 0.
    m_items[static_cast<size_t>(m_levels.back())].nOption |= MF_END;
    m_levels.pop_back();
    return MenuParseResult::Ok;
}

MenuParseResult DescriptionParser::ParseLine(std::string_view line)
{
    LineReader reader(line);
    std::string_view word;
    if (!reader.ReadWord(word) || word.front() == '#')
        return MenuParseResult::Ok;
    if (word == "item")
        return ParseItem(reader, MF_STRING, true);
    if (word == "separator") {
        if (!reader.AtEnd())
            return MenuParseResult::BadLine;
        return AddItem(MenuTemplateItem{MF_SEPARATOR, 0, {}});
    }
    if (word == "popup") {
        // The outermost level counts too, so a cap of 8 allows seven popups inside each other.
        if (m_levels.size() >= kMaxMenuDepth)
            return MenuParseResult::TooLarge;
        MenuParseResult result = ParseItem(reader, MF_POPUP, false);
        // The new level opens after the popup's own record is added; the other way round, the
        // popup would count as an item of its own sub-menu.
        if (result == MenuParseResult::Ok)
            m_levels.push_back(-1);
        return result;
    }
    if (word == "end") {
        if (!reader.AtEnd())
            return MenuParseResult::BadLine;
        // Only Finish may close the outermost level, since AddItem and CloseLevel need one on the
        // stack.
        if (m_levels.size() < 2)
            return MenuParseResult::BadNesting;
        return CloseLevel();
    }
    return MenuParseResult::BadLine;
}

MenuParseResult DescriptionParser::Finish()
{
    if (m_levels.size() != 1)
        return MenuParseResult::BadNesting;
    return CloseLevel();
}

}  // namespace

MenuParseResult ParseMenuDescription(std::string_view text, std::vector<MenuTemplateItem> &items)
{
    std::vector<MenuTemplateItem> parsed;
    DescriptionParser parser(parsed);
    while (!text.empty()) {
        size_t nEnd = text.find('\n');
        std::string_view line = text.substr(0, nEnd);
        // Otherwise the '\r' of a CRLF file would stick to the last word, and "end" would be
        // unknown.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        MenuParseResult result = parser.ParseLine(line);
        if (result != MenuParseResult::Ok)
            return result;
        // A last line without a newline was taken whole by substr, so nothing remains.
        text = nEnd == std::string_view::npos ? std::string_view() : text.substr(nEnd + 1);
    }
    MenuParseResult result = parser.Finish();
    if (result == MenuParseResult::Ok)
        items = std::move(parsed);
    return result;
}
