/*
 * Splits the bytes of an ini file into lines and remembers names and values as offsets into those
 * bytes, not as copies. ReadLine classifies a single line; Parse builds the section index from its
 * results, while FindValueIn uses it to scan without an index and stops at the first match. The
 * offsets hold only for the bytes they were parsed from, so SetValue edits the text and then
 * parses again. Views handed out by FindValue point into the same bytes and must not be used after
 * an edit.
 */
#include "platform/IniDocument.h"

#include "platform/GbkText.h"

namespace platform {

namespace {

// '\r' counts as a blank, so an extra one before a CRLF is trimmed from a value just like a space.
constexpr std::string_view kBlanks = " \t\v\f\r";

bool IsBlank(char c)
{
    return kBlanks.find(c) != std::string_view::npos;
}

char FoldAsciiCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII case folding that leaves both bytes of a GBK character alone: a trail
// byte may fall in 'A'..'Z', and folding it would merge two characters.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (IsGbkLeadByte(static_cast<uint8_t>(a[i]))) {
            // A lead byte that ends the name has no trail byte to compare. The sizes are equal, so
            // i + 1 is in range for b whenever it is for a.
            if (a[i] != b[i] || (i + 1 < a.size() && a[i + 1] != b[i + 1]))
                return false;
            ++i;
            continue;
        }
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i]))
            return false;
    }
    return true;
}

bool IsWritableName(std::string_view name, std::string_view forbidden)
{
    if (name.empty() || IsBlank(name.front()) || IsBlank(name.back()))
        return false;
    return name.find_first_of(forbidden) == std::string_view::npos;
}

}  // namespace

IniDocument::IniDocument(std::string strBytes) : m_strBytes(std::move(strBytes))
{
    Parse();
}

IniDocument::Line IniDocument::ReadLine(std::string_view bytes, size_t nStart)
{
    Line result;
    result.nStart = nStart;
    size_t nNewline = bytes.find('\n', nStart);
    result.bHasLineEnd = nNewline != std::string_view::npos;
    size_t nEnd = result.bHasLineEnd ? nNewline : bytes.size();
    result.nNext = result.bHasLineEnd ? nNewline + 1 : bytes.size();
    if (nEnd > nStart && bytes[nEnd - 1] == '\r')
        --nEnd;
    result.nContentEnd = nEnd;

    while (nStart < nEnd && IsBlank(bytes[nStart]))
        ++nStart;
    size_t nTrimmedEnd = nEnd;
    while (nTrimmedEnd > nStart && IsBlank(bytes[nTrimmedEnd - 1]))
        --nTrimmedEnd;
    // A blank line stays Ignored, so Parse does not move a section's insert point past it.
    if (nStart == nTrimmedEnd)
        return result;

    std::string_view line = bytes.substr(nStart, nTrimmedEnd - nStart);
    if (line.front() == '[') {
        // The last ']' closes the name: "[a]b] x" names the section "a]b" and the rest is dropped.
        // Without any ']' the line is Ignored and the section before it stays open.
        size_t nClose = line.rfind(']');
        if (nClose == std::string_view::npos)
            return result;
        size_t nNameStart = 1;
        size_t nNameEnd = nClose;
        while (nNameStart < nNameEnd && IsBlank(line[nNameStart]))
            ++nNameStart;
        while (nNameEnd > nNameStart && IsBlank(line[nNameEnd - 1]))
            --nNameEnd;
        result.eKind = LineKind::Section;
        // nStart was moved past the leading blanks above, so adding it turns positions in line
        // into positions in bytes.
        result.name = {nStart + nNameStart, nNameEnd - nNameStart};
        return result;
    }
    if (line.front() == ';') {
        result.eKind = LineKind::Comment;
        return result;
    }
    // A line without '=' is a key with an empty value, as Windows reads it.
    size_t nEquals = line.find('=');
    size_t nKeyEnd = nEquals == std::string_view::npos ? line.size() : nEquals;
    while (nKeyEnd > 0 && IsBlank(line[nKeyEnd - 1]))
        --nKeyEnd;
    size_t nValueStart = nEquals == std::string_view::npos ? line.size() : nEquals + 1;
    while (nValueStart < line.size() && IsBlank(line[nValueStart]))
        ++nValueStart;
    result.eKind = LineKind::Entry;
    // For "  ab = 1" at offset 0, nStart is 2 and line is "ab = 1". nEquals is 3, nKeyEnd drops to
    // 2 and nValueStart rises to 5, which gives the key {2, 2} and the value {7, 1}.
    result.name = {nStart, nKeyEnd};
    result.value = {nStart + nValueStart, line.size() - nValueStart};
    return result;
}

void IniDocument::Parse()
{
    m_sections.clear();
    for (size_t nPos = 0; nPos < m_strBytes.size();) {
        Line line = ReadLine(m_strBytes, nPos);
        nPos = line.nNext;
        if (line.eKind == LineKind::Section) {
            // A section without entries takes new keys right below its header.
            m_sections.push_back(Section {line.name, {}, line.nNext, !line.bHasLineEnd});
            continue;
        }
        // Lines before the first section belong to none.
        if (line.eKind == LineKind::Ignored || m_sections.empty())
            continue;
        Section &section = m_sections.back();
        // Comments move the insert point as entries do, but blank lines do not, so a new key lands
        // above the blank lines that separate two sections.
        section.nInsertAt = line.nNext;
        section.bInsertNeedsLineEnd = !line.bHasLineEnd;
        if (line.eKind == LineKind::Entry)
            section.entries.push_back(Entry {line.name, line.value, line.nContentEnd});
    }
}

std::optional<std::string_view> IniDocument::FindValueIn(std::string_view bytes, std::string_view section,
                                                         std::string_view key)
{
    // Sections and their entries in file order, as FindEntry walks them.
    bool bInSection = false;
    for (size_t nPos = 0; nPos < bytes.size();) {
        Line line = ReadLine(bytes, nPos);
        nPos = line.nNext;
        // Each header sets the flag afresh, so a second section of the same name is searched too.
        if (line.eKind == LineKind::Section)
            bInSection = EqualsNoCase(bytes.substr(line.name.nStart, line.name.nLength), section);
        else if (line.eKind == LineKind::Entry && bInSection
                 && EqualsNoCase(bytes.substr(line.name.nStart, line.name.nLength), key))
            return bytes.substr(line.value.nStart, line.value.nLength);
    }
    return std::nullopt;
}

std::string_view IniDocument::Text(Span span) const
{
    return std::string_view(m_strBytes).substr(span.nStart, span.nLength);
}

const IniDocument::Entry *IniDocument::FindEntry(std::string_view section, std::string_view key) const
{
    for (const Section &candidate : m_sections) {
        // The search goes on through later sections of the same name, while FindSection stops at
        // the first. A key that exists only in a second [a] is therefore changed there, but a new
        // key goes into the first.
        if (!EqualsNoCase(Text(candidate.name), section))
            continue;
        for (const Entry &entry : candidate.entries) {
            if (EqualsNoCase(Text(entry.key), key))
                return &entry;
        }
    }
    return nullptr;
}

const IniDocument::Section *IniDocument::FindSection(std::string_view section) const
{
    for (const Section &candidate : m_sections) {
        if (EqualsNoCase(Text(candidate.name), section))
            return &candidate;
    }
    return nullptr;
}

std::optional<std::string_view> IniDocument::FindValue(std::string_view section, std::string_view key) const
{
    const Entry *pEntry = FindEntry(section, key);
    if (pEntry == nullptr)
        return std::nullopt;
    return Text(pEntry->value);
}

// New lines follow the file's own line end; a new file gets the Windows one.
std::string_view IniDocument::GetLineEnd() const
{
    // The first newline decides for the whole file, even when its line ends are mixed.
    size_t nNewline = m_strBytes.find('\n');
    if (nNewline != std::string::npos && (nNewline == 0 || m_strBytes[nNewline - 1] != '\r'))
        return "\n";
    return "\r\n";
}

bool IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    // The order matters: IsWritableName rejects an empty key before key.front() reads it.
    if (!IsWritableName(section, "\r\n]") || !IsWritableName(key, "\r\n=") || key.front() == '[' || key.front() == ';')
        return false;
    value = value.substr(0, value.find_first_of("\r\n"));
    std::string_view lineEnd = GetLineEnd();

    if (const Entry *pEntry = FindEntry(section, key)) {
        // Keep the key as the file spells it; replace from its end to the line end.
        size_t nKeyEnd = pEntry->key.nStart + pEntry->key.nLength;
        // The blanks around the old '=' are replaced as well, so "Key = 1" set to 2 becomes
        // "Key=2". A line that had no '=' gains one.
        m_strBytes.replace(nKeyEnd, pEntry->nContentEnd - nKeyEnd, "=" + std::string(value));
    } else if (const Section *pSection = FindSection(section)) {
        // When the section's last line ends the file without a line end, one goes in first.
        // "[a]\nx=1" with y=2 added becomes "[a]\nx=1\ny=2\n", not "x=1y=2".
        std::string strLine = pSection->bInsertNeedsLineEnd ? std::string(lineEnd) : std::string();
        strLine.append(key).append("=").append(value).append(lineEnd);
        m_strBytes.insert(pSection->nInsertAt, strLine);
    } else {
        if (!m_strBytes.empty() && m_strBytes.back() != '\n')
            m_strBytes.append(lineEnd);
        m_strBytes.append("[").append(section).append("]").append(lineEnd);
        m_strBytes.append(key).append("=").append(value).append(lineEnd);
    }
    // The edit may have shifted every offset behind it. Parsing also frees the entries and
    // sections that the pointers above refer to, so it comes last.
    Parse();
    return true;
}

}  // namespace platform
