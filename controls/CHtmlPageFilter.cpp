#include "controls/CHtmlPageFilter.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

namespace {

bool IsAsciiLetter(QChar c)
{
    const char16_t u = c.unicode() | 0x20;
    return u >= u'a' && u <= u'z';
}

bool IsHtmlSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f';
}

bool IsNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return IsAsciiLetter(c) || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_' || u == u':' || u == u'.';
}

bool IsAttributeName(const QString &name)
{
    return !name.isEmpty() && IsAsciiLetter(name[0]) && std::all_of(name.begin(), name.end(), IsNameChar);
}

// Elements that hold nothing: written without being opened. The browser
// treats only some of them so; the others get an explicit close, so that
// none of them holds what follows.
bool IsVoidElement(const QString &name)
{
    static const QSet<QString> s_names = {u"area"_qs,  u"base"_qs, u"basefont"_qs, u"br"_qs,    u"col"_qs,
                                          u"embed"_qs, u"frame"_qs, u"hr"_qs,      u"img"_qs,   u"input"_qs,
                                          u"link"_qs,  u"meta"_qs, u"param"_qs,    u"source"_qs, u"track"_qs,
                                          u"wbr"_qs};
    return s_names.contains(name);
}

bool IsEmptyForBrowser(const QString &name)
{
    return name == u"br" || name == u"hr" || name == u"img" || name == u"meta";
}

bool IsTableSection(const QString &name)
{
    return name == u"thead" || name == u"tbody" || name == u"tfoot";
}

// A span value as the browser reads it: an integer with optional blanks
// around it; anything else leaves the span at 1.
int ParseSpan(const QString &value)
{
    const QString trimmed = value.trimmed();
    qsizetype i = trimmed.startsWith(u'+') ? 1 : 0;
    if (i >= trimmed.size())
        return 1;
    int64_t nValue = 0;
    for (; i < trimmed.size(); ++i) {
        const char16_t u = trimmed[i].unicode();
        if (u < u'0' || u > u'9')
            return 1;
        nValue = std::min<int64_t>(nValue * 10 + (u - u'0'), CHtmlPageFilter::kMaxCellSpan);
    }
    return static_cast<int>(std::clamp<int64_t>(nValue, 1, CHtmlPageFilter::kMaxCellSpan));
}

struct PageAttribute {
    QString name;
    QString value;
    bool bHasValue = false;
};

struct PageTag {
    QString name;
    std::vector<PageAttribute> attributes;
    bool bSelfClosing = false;

    const PageAttribute *Find(QStringView strName) const
    {
        for (const PageAttribute &attribute : attributes)
            if (attribute.name == strName)
                return &attribute;
        return nullptr;
    }
    // Keeps the first of each name: the browser then reads the one counted here.
    void RemoveDuplicates()
    {
        QSet<QString> seen;
        std::erase_if(attributes, [&seen](const PageAttribute &a) {
            if (seen.contains(a.name))
                return true;
            seen.insert(a.name);
            return false;
        });
    }
    void Remove(QStringView strName)
    {
        std::erase_if(attributes, [strName](const PageAttribute &a) { return a.name == strName; });
    }
    void Set(QStringView strName, const QString &value)
    {
        Remove(strName);
        attributes.push_back(PageAttribute{strName.toString(), value, true});
    }
};

// The browser's table import: a row adds a slot for every column the table
// has, a cell skips the columns that cells of rows above still span, and
// the table has as many columns as its widest row.
struct TableGrid {
    struct Span {
        int64_t nEndRow = 0;
        int64_t nColumns = 1;
    };
    int64_t nRows = 0;
    int64_t nColumns = 0;
    int64_t nRowWidth = 0;
    std::vector<Span> spans;  // per column, the cell that covers it
};

// FindContext's answer for an element that has no place where it stands.
constexpr qsizetype kNoPlace = -2;

struct OpenElement {
    QString name;
    bool bTable = false;
};

class PageWriter {
public:
    explicit PageWriter(QStringView page) : m_page(page) { m_out.reserve(page.size() + 64); }
    QString Run();

private:
    void ReadMarkup();
    bool ReadStartTag(PageTag &tag);
    bool ReadAttribute(qsizetype &i, PageTag &tag);
    void SkipTo(QStringView strEnd);
    QString ReadRawText(QStringView strEndTag);
    void OpenTag(PageTag &tag);
    void CloseTag(const QString &name);
    void WriteVoid(PageTag &tag);
    void WriteStyle(const PageTag &tag);
    qsizetype FindContext(const QString &name) const;
    qsizetype FindOpen(QStringView name, qsizetype nFrom) const;
    bool FitRow(qsizetype nContext);
    bool FitCell(qsizetype nContext, PageTag &tag);
    TableGrid &GridBelow(qsizetype nIndex);
    bool CountPicture(const QString &strUrl);
    void DropStart(const QString &name) { ++m_dropped[name]; }
    void PopTo(qsizetype nSize);
    void WriteStartTag(const PageTag &tag);
    void WriteText(QStringView text);
    void WriteEndTag(const QString &name);

    QStringView m_page;
    qsizetype m_nPos = 0;
    QString m_out;
    std::vector<OpenElement> m_stack;
    std::vector<TableGrid> m_tables;  // one per open table element, in stack order
    QHash<QString, int> m_dropped;    // start tags dropped, by name, not yet closed
    QSet<QString> m_pictures;
    int m_nElements = 0;
    int m_nTables = 0;
    int m_nPictureTags = 0;
    int64_t m_nCells = 0;
    int m_nStyleSelectors = 0;
    bool m_bInDroppedCell = false;  // text goes with a row or cell the table limit dropped
};

QString PageWriter::Run()
{
    const qsizetype n = m_page.size();
    while (m_nPos < n) {
        const qsizetype nTag = m_page.indexOf(u'<', m_nPos);
        const qsizetype nEnd = nTag < 0 ? n : nTag;
        WriteText(m_page.mid(m_nPos, nEnd - m_nPos));
        m_nPos = nEnd;
        if (m_nPos < n)
            ReadMarkup();
    }
    PopTo(0);
    return m_out;
}

void PageWriter::WriteText(QStringView text)
{
    if (!m_bInDroppedCell)
        m_out.append(text);
}

void PageWriter::WriteEndTag(const QString &name)
{
    m_out.append(u"</");
    m_out.append(name);
    m_out.append(u'>');
}

// At a '<': a tag, a comment or declaration (dropped), or a plain '<'.
void PageWriter::ReadMarkup()
{
    const QStringView rest = m_page.mid(m_nPos);
    if (rest.startsWith(u"<!--")) {
        m_nPos += 4;
        SkipTo(u"-->");
        return;
    }
    if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
        SkipTo(u">");
        return;
    }
    const bool bEnd = rest.startsWith(u"</");
    const qsizetype nName = bEnd ? 2 : 1;
    if (rest.size() <= nName || !IsAsciiLetter(rest[nName])) {
        m_out.append(u"&lt;");
        m_nPos += 1;
        return;
    }
    if (bEnd) {
        qsizetype i = m_nPos + 2;
        while (i < m_page.size() && IsNameChar(m_page[i]))
            ++i;
        const QString name = m_page.mid(m_nPos + 2, i - m_nPos - 2).toString().toLower();
        m_nPos = i;
        SkipTo(u">");
        CloseTag(name);
        return;
    }
    PageTag tag;
    if (!ReadStartTag(tag)) {
        m_nPos = m_page.size();  // the page ends inside the tag
        return;
    }
    OpenTag(tag);
}

void PageWriter::SkipTo(QStringView strEnd)
{
    const qsizetype nFound = m_page.indexOf(strEnd, m_nPos);
    m_nPos = nFound < 0 ? m_page.size() : nFound + strEnd.size();
}

bool PageWriter::ReadStartTag(PageTag &tag)
{
    const qsizetype n = m_page.size();
    qsizetype i = m_nPos + 1;
    while (i < n && IsNameChar(m_page[i]))
        ++i;
    tag.name = m_page.mid(m_nPos + 1, i - m_nPos - 1).toString().toLower();
    for (;;) {
        bool bSlash = false;
        while (i < n && (IsHtmlSpace(m_page[i]) || m_page[i] == u'/')) {
            bSlash = m_page[i] == u'/';
            ++i;
        }
        if (i >= n)
            return false;
        if (m_page[i] == u'>') {
            tag.bSelfClosing = bSlash;
            m_nPos = i + 1;
            return true;
        }
        if (!ReadAttribute(i, tag))
            return false;
    }
}

bool PageWriter::ReadAttribute(qsizetype &i, PageTag &tag)
{
    const qsizetype n = m_page.size();
    const qsizetype nName = i;
    while (i < n && !IsHtmlSpace(m_page[i]) && m_page[i] != u'>' && m_page[i] != u'/' && (m_page[i] != u'=' || i == nName))
        ++i;
    PageAttribute attribute;
    attribute.name = m_page.mid(nName, i - nName).toString().toLower();
    qsizetype j = i;
    while (j < n && IsHtmlSpace(m_page[j]))
        ++j;
    if (j < n && m_page[j] == u'=') {
        ++j;
        while (j < n && IsHtmlSpace(m_page[j]))
            ++j;
        if (j >= n)
            return false;
        const QChar quote = m_page[j];
        if (quote == u'"' || quote == u'\'') {
            const qsizetype nClose = m_page.indexOf(quote, j + 1);
            if (nClose < 0)
                return false;
            attribute.value = m_page.mid(j + 1, nClose - j - 1).toString();
            i = nClose + 1;
        } else {
            const qsizetype nValue = j;
            while (j < n && !IsHtmlSpace(m_page[j]) && m_page[j] != u'>')
                ++j;
            attribute.value = m_page.mid(nValue, j - nValue).toString();
            i = j;
        }
        attribute.bHasValue = true;
    }
    if (IsAttributeName(attribute.name))
        tag.attributes.push_back(std::move(attribute));
    return true;
}

// The text up to the end tag (case ignored), which is consumed too.
QString PageWriter::ReadRawText(QStringView strEndTag)
{
    const qsizetype nFound = m_page.indexOf(strEndTag, m_nPos, Qt::CaseInsensitive);
    const qsizetype nEnd = nFound < 0 ? m_page.size() : nFound;
    QString text = m_page.mid(m_nPos, nEnd - m_nPos).toString();
    m_nPos = nEnd;
    if (nFound >= 0)
        SkipTo(u">");
    return text;
}

void PageWriter::OpenTag(PageTag &tag)
{
    if (tag.name == u"script") {
        if (!tag.bSelfClosing)
            ReadRawText(u"</script");
        return;
    }
    if (tag.name == u"style") {
        WriteStyle(tag);
        return;
    }
    tag.RemoveDuplicates();
    if (IsVoidElement(tag.name)) {
        WriteVoid(tag);
        return;
    }
    const qsizetype nContext = FindContext(tag.name);
    const bool bFits = nContext != kNoPlace && m_nElements < CHtmlPageFilter::kMaxElements &&
                       nContext + 2 <= CHtmlPageFilter::kMaxNestingDepth;
    const bool bTable = tag.name == u"table";
    const bool bRow = tag.name == u"tr";
    const bool bCell = tag.name == u"td" || tag.name == u"th";
    const bool bPlaced = bFits && (!bTable || m_nTables < CHtmlPageFilter::kMaxTables);
    if (!bPlaced || (bRow && !FitRow(nContext)) || (bCell && !FitCell(nContext, tag))) {
        m_bInDroppedCell = m_bInDroppedCell || (bPlaced && (bRow || bCell));
        if (!tag.bSelfClosing)
            DropStart(tag.name);
        return;
    }
    if (bTable || bRow || bCell)
        m_bInDroppedCell = false;
    if (const PageAttribute *pBackground = tag.Find(u"background"); pBackground != nullptr && !CountPicture(pBackground->value))
        tag.Remove(u"background");
    PopTo(nContext + 1);
    WriteStartTag(tag);
    ++m_nElements;
    m_nTables += bTable ? 1 : 0;
    if (tag.bSelfClosing) {
        WriteEndTag(tag.name);
        return;
    }
    m_stack.push_back(OpenElement{tag.name, bTable});
    if (bTable)
        m_tables.emplace_back();
}

// The index of the open element the new one goes into, as the browser
// places it (a row in its table or section, a cell in its row, a paragraph
// or list item not in one of its own kind), -1 for the page's top level;
// kNoPlace when it has none, where the browser would make a table of a
// stray cell.
qsizetype PageWriter::FindContext(const QString &name) const
{
    const qsizetype nTop = static_cast<qsizetype>(m_stack.size()) - 1;
    if (name == u"tr") {
        for (qsizetype i = nTop; i >= 0; --i)
            if (m_stack[i].bTable || IsTableSection(m_stack[i].name))
                return i;
        return kNoPlace;
    }
    if (name == u"td" || name == u"th")
        return FindOpen(u"tr", nTop);
    if (IsTableSection(name) || name == u"caption")
        return FindOpen(u"table", nTop);
    if (name == u"dt")
        return FindOpen(u"dl", nTop);
    if (name == u"dd") {
        for (qsizetype i = nTop; i >= 0; --i)
            if (m_stack[i].name == u"dl" || m_stack[i].name == u"dt")
                return i;
        return kNoPlace;
    }
    if (name == u"body") {
        qsizetype i = nTop;
        while (i >= 0 && m_stack[i].name == u"head")
            --i;
        return i;
    }
    if ((name == u"p" || name == u"li") && nTop >= 0 && m_stack[nTop].name == name)
        return nTop - 1;
    return nTop;
}

qsizetype PageWriter::FindOpen(QStringView name, qsizetype nFrom) const
{
    for (qsizetype i = nFrom; i >= 0; --i)
        if (m_stack[i].name == name)
            return i;
    return kNoPlace;
}

TableGrid &PageWriter::GridBelow(qsizetype nIndex)
{
    // Open tables are counted from the bottom of the stack.
    size_t nTable = 0;
    for (qsizetype i = 0; i <= nIndex; ++i)
        nTable += m_stack[i].bTable ? 1 : 0;
    return m_tables[nTable - 1];
}

bool PageWriter::FitRow(qsizetype nContext)
{
    TableGrid &grid = GridBelow(nContext);
    if (m_nCells + grid.nColumns > CHtmlPageFilter::kMaxTableCells)
        return false;
    m_nCells += grid.nColumns;
    grid.nRows += 1;
    grid.nRowWidth = 0;
    return true;
}

// Places the cell in its row, its column span cut so that the table's
// slots stay within the page's limit; false when not one column fits.
bool PageWriter::FitCell(qsizetype nContext, PageTag &tag)
{
    TableGrid &grid = GridBelow(nContext);
    const int64_t nRow = grid.nRows - 1;
    while (grid.nRowWidth < static_cast<int64_t>(grid.spans.size()) && grid.spans[grid.nRowWidth].nEndRow > nRow)
        grid.nRowWidth += grid.spans[grid.nRowWidth].nColumns;
    const PageAttribute *pColumns = tag.Find(u"colspan");
    const PageAttribute *pRows = tag.Find(u"rowspan");
    int64_t nColumns = pColumns != nullptr ? ParseSpan(pColumns->value) : 1;
    const int64_t nRows = pRows != nullptr ? ParseSpan(pRows->value) : 1;
    const int64_t nFreeSlots = CHtmlPageFilter::kMaxTableCells - m_nCells;
    const int64_t nMostColumns = std::min<int64_t>(CHtmlPageFilter::kMaxTableColumns,
                                                   grid.nColumns + nFreeSlots / std::max<int64_t>(grid.nRows, 1));
    nColumns = std::min(nColumns, nMostColumns - grid.nRowWidth);
    if (nColumns < 1)
        return false;
    const int64_t nWidth = grid.nRowWidth + nColumns;
    if (nWidth > grid.nColumns) {
        m_nCells += (nWidth - grid.nColumns) * grid.nRows;
        grid.nColumns = nWidth;
        grid.spans.resize(static_cast<size_t>(nWidth));
    }
    for (int64_t i = grid.nRowWidth; i < nWidth; ++i)
        grid.spans[static_cast<size_t>(i)] = TableGrid::Span{nRow + nRows, nColumns};
    grid.nRowWidth = nWidth;
    tag.Remove(u"colspan");
    tag.Remove(u"rowspan");
    if (nColumns > 1)
        tag.Set(u"colspan", QString::number(nColumns));
    if (nRows > 1)
        tag.Set(u"rowspan", QString::number(nRows));
    return true;
}

bool PageWriter::CountPicture(const QString &strUrl)
{
    if (m_pictures.contains(strUrl))
        return true;
    if (m_pictures.size() >= CHtmlPageFilter::kMaxPictures)
        return false;
    m_pictures.insert(strUrl);
    return true;
}

void PageWriter::WriteVoid(PageTag &tag)
{
    if (m_nElements >= CHtmlPageFilter::kMaxElements)
        return;
    if (tag.name == u"img") {
        const PageAttribute *pSource = tag.Find(u"src");
        if (m_nPictureTags >= CHtmlPageFilter::kMaxPictures || (pSource != nullptr && !CountPicture(pSource->value)))
            return;
        ++m_nPictureTags;
    }
    if (const PageAttribute *pBackground = tag.Find(u"background"); pBackground != nullptr && !CountPicture(pBackground->value))
        tag.Remove(u"background");
    WriteStartTag(tag);
    ++m_nElements;
    if (!IsEmptyForBrowser(tag.name))
        WriteEndTag(tag.name);
}

// A style sheet costs the browser its selectors for every element, each
// tried against the element's ancestors: the page's sheets together keep
// a bounded number of selectors, and a sheet past it is left out.
void PageWriter::WriteStyle(const PageTag &tag)
{
    QString text = tag.bSelfClosing ? QString() : ReadRawText(u"</style");
    int nSelectors = 0;
    int nDepth = 0;
    for (QChar c : std::as_const(text)) {
        if (c == u'{')
            nSelectors += nDepth++ == 0 ? 1 : 0;
        else if (c == u'}')
            nDepth = std::max(nDepth - 1, 0);
        else if (c == u',' && nDepth == 0)
            ++nSelectors;
    }
    if (m_nStyleSelectors + nSelectors > CHtmlPageFilter::kMaxStyleSelectors || m_nElements >= CHtmlPageFilter::kMaxElements)
        return;
    m_nStyleSelectors += nSelectors;
    ++m_nElements;
    // The sheet ends at the first '<' for the browser as for this reader.
    text.remove(u'<');
    m_out.append(u"<style>");
    m_out.append(text);
    m_out.append(u"</style>");
}

void PageWriter::CloseTag(const QString &name)
{
    if (name == u"table" || name == u"tr" || name == u"td" || name == u"th" || IsTableSection(name))
        m_bInDroppedCell = false;
    auto dropped = m_dropped.find(name);
    if (dropped != m_dropped.end() && dropped.value() > 0) {
        dropped.value() -= 1;
        return;
    }
    const qsizetype nOpen = FindOpen(name, static_cast<qsizetype>(m_stack.size()) - 1);
    if (nOpen != kNoPlace)
        PopTo(nOpen);
}

void PageWriter::PopTo(qsizetype nSize)
{
    while (static_cast<qsizetype>(m_stack.size()) > nSize) {
        if (m_stack.back().bTable)
            m_tables.pop_back();
        WriteEndTag(m_stack.back().name);
        m_stack.pop_back();
    }
}

void PageWriter::WriteStartTag(const PageTag &tag)
{
    m_out.append(u'<');
    m_out.append(tag.name);
    for (const PageAttribute &attribute : tag.attributes) {
        m_out.append(u' ');
        m_out.append(attribute.name);
        if (!attribute.bHasValue)
            continue;
        QString value = attribute.value;
        value.replace(u'"', u"&quot;"_qs).replace(u'<', u"&lt;"_qs).replace(u'>', u"&gt;"_qs);
        m_out.append(u"=\"");
        m_out.append(value);
        m_out.append(u'"');
    }
    m_out.append(u'>');
}

}  // namespace

QString CHtmlPageFilter::Filter(QStringView page)
{
    return PageWriter(page).Run();
}
