#include "controls/page/CHtmlPageReader.h"

#include "controls/page/CHtmlPageStyle.h"
#include "controls/page/CHtmlPageTree.h"
#include "controls/page/HtmlCharacterClasses.h"
#include "controls/page/HtmlCharacterReferences.h"
#include "controls/page/HtmlElement.h"
#include "controls/page/PageLink.h"
#include "net/channel/ZelLog.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <utility>
#include <optional>
#include <vector>

namespace {

// Characters the text cursor takes for a paragraph, a line, a frame's
// start or end, or an inline object: each would be a block or object the
// page's limits never counted. The page's text holds blanks for them.
bool IsDocumentSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == 0xFDD0 || u == 0xFDD1 ||
           u == QChar::ObjectReplacementCharacter;
}

void BlankDocumentSeparators(QString &text)
{
    for (QChar &c : text)
        if (IsDocumentSeparator(c))
            c = u' ';
}

bool IsNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return IsAsciiLetter(c) || IsAsciiDigit(c) || u == u'-' || u == u'_' || u == u':' || u == u'.';
}

bool IsAttributeName(const QString &name)
{
    return !name.isEmpty() && IsAsciiLetter(name[0]) && std::all_of(name.begin(), name.end(), IsNameChar);
}

// Elements that hold nothing: never opened, so none of them holds what
// follows. Of these only a line break, a rule and a picture are kept.
bool IsVoidElement(const QString &name)
{
    static const QSet<QString> s_names = {u"area"_qs,  u"base"_qs, u"basefont"_qs, u"br"_qs,    u"col"_qs,
                                          u"embed"_qs, u"frame"_qs, u"hr"_qs,      u"img"_qs,   u"input"_qs,
                                          u"link"_qs,  u"meta"_qs, u"param"_qs,    u"source"_qs, u"track"_qs,
                                          u"wbr"_qs};
    return s_names.contains(name);
}

// The elements a notice or advert page is made of; the builder writes each.
bool IsKeptElement(QStringView name)
{
    return FindKeptElement(name).has_value();
}

// What an attribute holds, and so how its value is read and clamped.
enum class AttributeKind {
    Dropped,
    Align,
    VAlign,
    Color,
    Box,      // a width or height: pixels or a percentage
    Picture,  // a picture's address, counted against the page's pictures
    Link,
    LinkTarget,
    Name,
    Classes,
    Style,
    TableGap,
    Border,
    FontSize,
    FontFace,
    ListType,
};

AttributeKind GetAttributeKind(HtmlElement eElement, const QString &name)
{
    if (name == u"style")
        return AttributeKind::Style;
    if (name == u"class")
        return AttributeKind::Classes;
    if (name == u"id")
        return AttributeKind::Name;
    if (name == u"align")
        return AttributeKind::Align;
    using E = HtmlElement;
    const bool bCell = eElement == E::Td || eElement == E::Th;
    const bool bTable = eElement == E::Table;
    if (name == u"bgcolor" && (bCell || bTable || eElement == E::Tr || eElement == E::Body))
        return AttributeKind::Color;
    if (name == u"background" && (bCell || bTable || eElement == E::Body))
        return AttributeKind::Picture;
    if ((name == u"width" && (bCell || bTable || eElement == E::Img || eElement == E::Hr)) ||
        (name == u"height" && (bCell || bTable || eElement == E::Img)))
        return AttributeKind::Box;
    if (name == u"valign" && (bCell || eElement == E::Tr))
        return AttributeKind::VAlign;
    if (bTable && (name == u"cellspacing" || name == u"cellpadding"))
        return AttributeKind::TableGap;
    if (bTable && name == u"border")
        return AttributeKind::Border;
    if (eElement == E::A)
        return name == u"href"     ? AttributeKind::Link
               : name == u"target" ? AttributeKind::LinkTarget
               : name == u"name"   ? AttributeKind::Name
                                   : AttributeKind::Dropped;
    if (eElement == E::Img && name == u"src")
        return AttributeKind::Picture;
    if (eElement == E::Font)
        return name == u"color"  ? AttributeKind::Color
               : name == u"size" ? AttributeKind::FontSize
               : name == u"face" ? AttributeKind::FontFace
                                 : AttributeKind::Dropped;
    if ((eElement == E::Ol || eElement == E::Ul) && name == u"type")
        return AttributeKind::ListType;
    return AttributeKind::Dropped;
}

// A font size of 1 to 7, or one relative to the default 3, as a step
// from the default.
std::optional<int> ReadFontSizeAttribute(QStringView value)
{
    const QStringView trimmed = value.trimmed();
    const bool bRelative = trimmed.startsWith(u'+') || trimmed.startsWith(u'-');
    const QStringView digits = bRelative ? trimmed.mid(1) : trimmed;
    if (digits.isEmpty() || digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    const int nValue = digits.toInt();
    const int nSize = !bRelative ? nValue : trimmed[0] == u'+' ? 3 + nValue : 3 - nValue;
    return std::clamp(nSize, 1, 7) - 3;
}

QStringList ReadClasses(QStringView value)
{
    QStringList classes;
    for (QStringView name : value.split(u' ', Qt::SkipEmptyParts)) {
        const QStringView trimmed = name.trimmed();
        if (classes.size() < CHtmlPageStyle::kMaxElementClasses && CHtmlPageStyle::IsName(trimmed) &&
            !classes.contains(trimmed))
            classes.append(trimmed.toString());
    }
    return classes;
}

std::optional<CHtmlPageStyle::ListStyle> ReadListType(HtmlElement eElement, QStringView value)
{
    using ListStyle = CHtmlPageStyle::ListStyle;
    if (eElement == HtmlElement::Ul) {
        const std::optional<int> nType = CHtmlPageStyle::ReadKeyword(value, {u"disc", u"circle", u"square"});
        if (!nType)
            return std::nullopt;
        return std::array{ListStyle::Disc, ListStyle::Circle, ListStyle::Square}[static_cast<size_t>(*nType)];
    }
    const QStringView trimmed = value.trimmed();
    const struct {
        const char16_t *pszType;
        ListStyle eStyle;
    } types[] = {{u"1", ListStyle::Decimal}, {u"a", ListStyle::LowerAlpha}, {u"A", ListStyle::UpperAlpha},
                 {u"i", ListStyle::LowerRoman}, {u"I", ListStyle::UpperRoman}};
    for (const auto &type : types)
        if (trimmed == QStringView(type.pszType))
            return type.eStyle;
    return std::nullopt;
}

bool IsTableSection(HtmlElement eElement)
{
    return eElement == HtmlElement::Thead || eElement == HtmlElement::Tbody || eElement == HtmlElement::Tfoot;
}

bool IsTablePart(HtmlElement eElement)
{
    return eElement == HtmlElement::Table || eElement == HtmlElement::Tr || eElement == HtmlElement::Td ||
           eElement == HtmlElement::Th || IsTableSection(eElement);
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
        nValue = std::min<int64_t>(nValue * 10 + (u - u'0'), CHtmlPageReader::kMaxCellSpan);
    }
    return static_cast<int>(std::clamp<int64_t>(nValue, 1, CHtmlPageReader::kMaxCellSpan));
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
    HtmlElement eElement = HtmlElement::None;  // a kept element's, once it is known kept
    // A cell's spans as FitCell placed it; its span attributes are gone.
    int nColumnSpan = 1;
    int nRowSpan = 1;

    const PageAttribute *Find(QStringView strName) const
    {
        for (const PageAttribute &attribute : attributes)
            if (attribute.name == strName)
                return &attribute;
        return nullptr;
    }
    // The first of each name counts, as a browser reads only the first;
    // past kMaxTagAttributes names the rest go unread.
    void Add(PageAttribute attribute)
    {
        if (static_cast<int>(attributes.size()) < CHtmlPageReader::kMaxTagAttributes && Find(attribute.name) == nullptr)
            attributes.push_back(std::move(attribute));
    }
    void Remove(QStringView strName)
    {
        std::erase_if(attributes, [strName](const PageAttribute &a) { return a.name == strName; });
    }
};

// A table's slots as the builder lays them out: a row adds a slot for
// every column the table has, a cell skips the columns that cells of rows
// above still span, and the table has as many columns as its widest row.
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

// An open element; a ghost is a table dropped for its nesting, kept open
// (and never built) so that its rows and cells find no place and go.
struct OpenElement {
    HtmlElement eElement = HtmlElement::None;
    bool bTable = false;
    bool bGhost = false;
    int nNode = 0;  // its node in the tree; none for a ghost
};

// Break opportunity the browser's line breaker takes, shown as nothing.
constexpr char16_t kZeroWidthSpace = 0x200B;

// What keeps the text of elements dropped for the limits apart, as their
// boxes would have: a cell's from the cell before, a row's or block's
// text on a line of its own (a line break in the block round it, which
// adds no block to the document).
enum class TextGap { None, Blank, Line };

TextGap GetDroppedGap(HtmlElement eElement)
{
    using E = HtmlElement;
    if (eElement == E::Td || eElement == E::Th)
        return TextGap::Blank;
    if (IsInlineElement(eElement) || eElement == E::None || eElement == E::Html || eElement == E::Head ||
        eElement == E::Title || eElement == E::Body || eElement == E::Img || eElement == E::Thead ||
        eElement == E::Tbody || eElement == E::Tfoot)
        return TextGap::None;
    return TextGap::Line;
}

class PageReader {
public:
    explicit PageReader(QStringView page)
        : m_page(page),
          m_style([this](const QString &strUrl) { return AdmitPicture(strUrl); },
                  [](QStringView name) { return IsKeptElement(name); })
    {
    }
    CHtmlPageTree Run();

private:
    void ReadMarkup();
    bool ReadStartTag(PageTag &tag);
    bool ReadAttribute(qsizetype &i, PageTag &tag);
    void SkipTo(QStringView strEnd);
    QString ReadRawText(QStringView strEndTag);
    void OpenTag(PageTag &tag);
    bool OpenGhostTable(qsizetype nContext);
    void CloseTag(const QString &name);
    void AddVoid(PageTag &tag);
    void ReadStyle(const PageTag &tag);
    void ReadTitle(const PageTag &tag);
    void ReadAttributes(const PageTag &tag, CHtmlPageNode &node);
    void ReadAttribute(HtmlElement eElement, const PageAttribute &attribute, CHtmlPageNode &node);
    int GetParentNode() const;
    qsizetype FindContext(HtmlElement eElement) const;
    qsizetype FindOpen(HtmlElement eElement, qsizetype nFrom) const;
    qsizetype FindParagraphToClose() const;
    int CountOpenTables(qsizetype nIndex) const;
    bool FitRow(qsizetype nContext);
    bool FitCell(qsizetype nContext, PageTag &tag);
    TableGrid &GridBelow(qsizetype nIndex);
    bool AdmitPicture(const QString &strUrl);
    void DropStart(const QString &name) { ++m_dropped[name]; }
    void PopTo(qsizetype nSize);
    int AddElement(const PageTag &tag);
    void AddText(QStringView text);
    int GetTextNode(qsizetype nSize) const;
    int GetOverflowNode() const;
    void AddGap(TextGap eGap) { m_ePendingGap = std::max(m_ePendingGap, eGap); }
    bool WriteGap(int nNode, QString &decoded);

    QStringView m_page;
    qsizetype m_nPos = 0;
    CHtmlPageTree m_tree;
    CHtmlPageStyle m_style;
    std::vector<OpenElement> m_stack;
    std::vector<TableGrid> m_tables;  // one per open table element built, in stack order
    QHash<QString, int> m_dropped;    // start tags dropped, by name, not yet closed
    QSet<QString> m_pictures;
    int m_nElements = 0;
    int m_nTables = 0;
    int m_nPictureTags = 0;
    int m_nGhosts = 0;
    int64_t m_nCells = 0;
    int m_nRunChars = 0;
    int64_t m_nTextCost = 0;  // characters, each weighted by the tables round it
    int m_nOpenTables = 0;
    bool m_bInDroppedCell = false;  // in a row or cell the table limit dropped
    int m_nOverflowNode = 0;        // where the text of such rows and cells goes: after their table
    TextGap m_ePendingGap = TextGap::None;  // owed by elements dropped since the last text
    int64_t m_nRowsSeen = 0;        // rows with a place in a table, kept or not
    int64_t m_nOverflowRow = -1;    // the row whose cells went after their table last
    int64_t m_nLinesPastLimits = 0;  // weighted by the tables round each
    bool m_bStopped = false;  // the rest of the page is dropped
};

CHtmlPageTree PageReader::Run()
{
    const qsizetype n = m_page.size();
    while (m_nPos < n && !m_bStopped) {
        const qsizetype nTag = m_page.indexOf(u'<', m_nPos);
        const qsizetype nEnd = nTag < 0 ? n : nTag;
        AddText(m_page.mid(m_nPos, nEnd - m_nPos));
        m_nPos = nEnd;
        if (m_nPos < n && !m_bStopped)
            ReadMarkup();
    }
    PopTo(0);
    // The sheets apply to the whole page wherever they stand, once the
    // page's elements are counted.
    m_style.ApplyTo(m_tree, CHtmlPageReader::kMaxStyleMatches / std::max(m_nElements, 1));
    return std::move(m_tree);
}

// Text up to the page's length of text, references decoded (one counts as
// one character), with a break opportunity in every long run.
void PageReader::AddText(QStringView text)
{
    if (text.isEmpty())
        return;
    const int64_t nWeight = int64_t{1} << m_nOpenTables;
    QString decoded;
    qsizetype i = 0;
    while (i < text.size() && m_nTextCost + nWeight <= CHtmlPageReader::kMaxTextChars) {
        qsizetype nLength = 0;
        QString characters = text[i] == u'&' ? ReadCharacterReference(text.mid(i), nLength) : QString();
        if (nLength == 0) {
            characters = text.mid(i, text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1).toString();
            nLength = characters.size();
        }
        BlankDocumentSeparators(characters);
        if (IsHtmlSpace(characters[0])) {
            m_nRunChars = 0;
        } else if (++m_nRunChars > CHtmlPageReader::kMaxRunChars) {
            decoded.append(kZeroWidthSpace);
            m_nRunChars = 1;
        }
        decoded.append(characters);
        m_nTextCost += nWeight;
        i += nLength;
    }
    if (decoded.isEmpty())
        return;
    // Blanks between a table's rows and cells stay where they are, unseen.
    const bool bBlank = std::all_of(decoded.begin(), decoded.end(), IsHtmlSpace);
    const int nNode = m_bInDroppedCell ? m_nOverflowNode
                      : bBlank         ? GetParentNode()
                                       : GetTextNode(static_cast<qsizetype>(m_stack.size()));
    if (WriteGap(nNode, decoded))
        m_tree.AppendText(nNode, decoded);
}

// The gap owed goes before the first text that shows, where the node does
// not already end with one (or with a block, a table or a line break). The
// lines past the limits are counted: the page ends before the line past
// kMaxLinesPastLimits, so that its last line is whole (false: the text is
// not written, and the rest of the page is dropped).
bool PageReader::WriteGap(int nNode, QString &decoded)
{
    if (m_ePendingGap == TextGap::None || std::all_of(decoded.begin(), decoded.end(), IsHtmlSpace))
        return true;
    const TextGap eGap = std::exchange(m_ePendingGap, TextGap::None);
    const std::vector<int> &children = m_tree.GetNode(nNode).children;
    if (children.empty())
        return true;
    const CHtmlPageNode &last = m_tree.GetNode(children.back());
    if (!last.IsText() && (!IsInlineElement(last.eElement) || last.eElement == HtmlElement::Br))
        return true;
    const QChar end = last.IsText() && !last.text.isEmpty() ? last.text.back() : QChar(u'x');
    if (end == QChar::LineSeparator || (eGap == TextGap::Blank && IsHtmlSpace(end)))
        return true;
    // A line costs its layout again at each level of tables round it, as
    // text does.
    const int64_t nLineWeight = int64_t{1} << m_nOpenTables;
    if (eGap == TextGap::Line && m_nLinesPastLimits + nLineWeight > CHtmlPageReader::kMaxLinesPastLimits) {
        ZelLog::Log("HtmlView: page read to its %d-th line past the reader's limits, the rest dropped",
                    CHtmlPageReader::kMaxLinesPastLimits);
        m_bStopped = true;
        return false;
    }
    decoded.prepend(eGap == TextGap::Line ? QChar(QChar::LineSeparator) : QChar(u' '));
    m_nTextCost += int64_t{1} << m_nOpenTables;
    m_nRunChars = 0;
    m_nLinesPastLimits += eGap == TextGap::Line ? nLineWeight : 0;
    return true;
}

// Text shows in a cell, a block or the page, never in a table, section or
// row outside its cells: there it goes after the table, as a browser puts
// it before. Of the open elements below nSize.
int PageReader::GetTextNode(qsizetype nSize) const
{
    for (qsizetype i = nSize - 1; i >= 0; --i) {
        const OpenElement &open = m_stack[static_cast<size_t>(i)];
        if (!open.bGhost && !open.bTable && open.eElement != HtmlElement::Tr && !IsTableSection(open.eElement))
            return open.nNode;
    }
    return 0;
}

// Rows and cells past the table limit read as lines after their table.
int PageReader::GetOverflowNode() const
{
    for (qsizetype i = static_cast<qsizetype>(m_stack.size()) - 1; i >= 0; --i)
        if (m_stack[static_cast<size_t>(i)].bTable && !m_stack[static_cast<size_t>(i)].bGhost)
            return GetTextNode(i);
    return GetTextNode(static_cast<qsizetype>(m_stack.size()));
}

int PageReader::GetParentNode() const
{
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        if (!it->bGhost)
            return it->nNode;
    return 0;
}

// At a '<': a tag, a comment or declaration (dropped), or a plain '<'.
void PageReader::ReadMarkup()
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
        AddText(u"<");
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

void PageReader::SkipTo(QStringView strEnd)
{
    const qsizetype nFound = m_page.indexOf(strEnd, m_nPos);
    m_nPos = nFound < 0 ? m_page.size() : nFound + strEnd.size();
}

bool PageReader::ReadStartTag(PageTag &tag)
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

bool PageReader::ReadAttribute(qsizetype &i, PageTag &tag)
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
        tag.Add(std::move(attribute));
    return true;
}

// The text up to the end tag (case ignored), which is consumed too.
QString PageReader::ReadRawText(QStringView strEndTag)
{
    const qsizetype nFound = m_page.indexOf(strEndTag, m_nPos, Qt::CaseInsensitive);
    const qsizetype nEnd = nFound < 0 ? m_page.size() : nFound;
    QString text = m_page.mid(m_nPos, nEnd - m_nPos).toString();
    m_nPos = nEnd;
    if (nFound >= 0)
        SkipTo(u">");
    return text;
}

void PageReader::OpenTag(PageTag &tag)
{
    if (tag.name == u"script") {
        if (!tag.bSelfClosing)
            ReadRawText(u"</script");
        return;
    }
    if (tag.name == u"style") {
        ReadStyle(tag);
        return;
    }
    if (tag.name == u"title") {
        ReadTitle(tag);
        return;
    }
    if (IsVoidElement(tag.name)) {
        AddVoid(tag);
        return;
    }
    const std::optional<HtmlElement> eKept = FindKeptElement(tag.name);
    if (!eKept) {
        if (!tag.bSelfClosing)
            DropStart(tag.name);
        return;
    }
    tag.eElement = *eKept;
    // A ghost table or an element past the limits leaves its text apart.
    const TextGap eGap = GetDroppedGap(tag.eElement);
    const qsizetype nContext = FindContext(tag.eElement);
    const bool bTable = tag.eElement == HtmlElement::Table;
    const bool bRow = tag.eElement == HtmlElement::Tr;
    const bool bCell = tag.eElement == HtmlElement::Td || tag.eElement == HtmlElement::Th;
    // What a dropped row or cell holds goes with it, but for its text.
    const bool bInDropped = m_bInDroppedCell && !bRow && !bCell;
    const bool bFits = nContext != kNoPlace && !bInDropped && m_nElements < CHtmlPageReader::kMaxElements &&
                       nContext + 2 <= CHtmlPageReader::kMaxNestingDepth;
    const bool bPlaced = bFits && (!bTable || m_nTables < CHtmlPageReader::kMaxTables);
    if (bTable && !tag.bSelfClosing && nContext != kNoPlace &&
        (!bPlaced || CountOpenTables(nContext) >= CHtmlPageReader::kMaxTableNesting) && OpenGhostTable(nContext)) {
        AddGap(eGap);
        return;
    }
    m_nRowsSeen += bPlaced && bRow ? 1 : 0;
    if (!bPlaced || (bRow && !FitRow(nContext)) || (bCell && !FitCell(nContext, tag))) {
        // A cell of a kept row dropped for any limit: its text goes after
        // the table, the row's cells on a line of their own.
        if ((bPlaced && (bRow || bCell)) || (bCell && nContext != kNoPlace)) {
            if (!m_bInDroppedCell)
                m_nOverflowNode = GetOverflowNode();
            m_bInDroppedCell = true;
            // The cells of each row past the limit read as a line.
            AddGap(m_nRowsSeen != m_nOverflowRow ? TextGap::Line : eGap);
            m_nOverflowRow = m_nRowsSeen;
        }
        // A row or cell outside any table is no box: a browser drops its tag.
        const bool bStrayTablePart = IsTablePart(tag.eElement) && m_tables.empty() && m_nGhosts == 0;
        AddGap(bStrayTablePart ? TextGap::None : eGap);
        if (!tag.bSelfClosing)
            DropStart(tag.name);
        return;
    }
    if (bTable || bRow || bCell)
        m_bInDroppedCell = false;
    PopTo(nContext + 1);
    const int nNode = AddElement(tag);
    ++m_nElements;
    m_nTables += bTable ? 1 : 0;
    if (tag.bSelfClosing)
        return;
    m_stack.push_back(OpenElement{tag.eElement, bTable, false, nNode});
    if (bTable) {
        m_tables.emplace_back();
        ++m_nOpenTables;
    }
}

// A table dropped (nested past the limit, or past the page's tables,
// elements or depth): its text stays in the cell round it, its rows and
// cells go with it instead of joining the table round it. Ghosts are held to the depth limit as elements are;
// past it the table is dropped as any start tag is.
bool PageReader::OpenGhostTable(qsizetype nContext)
{
    if (m_nGhosts >= CHtmlPageReader::kMaxNestingDepth)
        return false;
    PopTo(nContext + 1);
    m_stack.push_back(OpenElement{HtmlElement::Table, false, true, -1});
    ++m_nGhosts;
    return true;
}

int PageReader::CountOpenTables(qsizetype nIndex) const
{
    int nTables = 0;
    for (qsizetype i = 0; i <= nIndex && i < static_cast<qsizetype>(m_stack.size()); ++i)
        nTables += m_stack[i].bTable ? 1 : 0;
    return nTables;
}

// The index of the open element the new one goes into, as the browser
// places it (a row in its table or section, a cell in its row, a paragraph
// or list item not in one of its own kind, a block not in a paragraph), -1
// for the page's top level; kNoPlace when it has none, where the browser
// would make a table of a stray cell.
qsizetype PageReader::FindContext(HtmlElement eElement) const
{
    using E = HtmlElement;
    const qsizetype nTop = static_cast<qsizetype>(m_stack.size()) - 1;
    if (eElement == E::Tr) {
        for (qsizetype i = nTop; i >= 0; --i) {
            if (m_stack[i].bGhost)
                return kNoPlace;
            if (m_stack[i].bTable || IsTableSection(m_stack[i].eElement))
                return i;
        }
        return kNoPlace;
    }
    if (eElement == E::Td || eElement == E::Th) {
        const qsizetype nRow = FindOpen(E::Tr, nTop);
        return nRow != kNoPlace && FindOpen(E::Table, nTop) < nRow ? nRow : kNoPlace;
    }
    if (IsTableSection(eElement))
        return FindOpen(E::Table, nTop) != kNoPlace && !m_stack[FindOpen(E::Table, nTop)].bGhost
                   ? FindOpen(E::Table, nTop)
                   : kNoPlace;
    if (eElement == E::Dt)
        return FindOpen(E::Dl, nTop);
    if (eElement == E::Dd) {
        for (qsizetype i = nTop; i >= 0; --i)
            if (m_stack[i].eElement == E::Dl || m_stack[i].eElement == E::Dt)
                return i;
        return kNoPlace;
    }
    if (eElement == E::Body) {
        qsizetype i = nTop;
        while (i >= 0 && m_stack[i].eElement == E::Head)
            --i;
        return i;
    }
    if (eElement == E::Li && nTop >= 0 && m_stack[nTop].eElement == eElement)
        return nTop - 1;
    if (eElement == E::P || eElement == E::Table || eElement == E::Div || eElement == E::Ul || eElement == E::Ol ||
        eElement == E::Dl || eElement == E::Blockquote || eElement == E::Center || GetHeadingLevel(eElement) > 0) {
        const qsizetype nParagraph = FindParagraphToClose();
        return nParagraph != kNoPlace ? nParagraph - 1 : nTop;
    }
    return nTop;
}

// An open paragraph a block closes: one above the nearest cell, list item
// or block that holds the new element.
qsizetype PageReader::FindParagraphToClose() const
{
    using E = HtmlElement;
    for (qsizetype i = static_cast<qsizetype>(m_stack.size()) - 1; i >= 0; --i) {
        const E e = m_stack[i].eElement;
        if (e == E::P)
            return i;
        if (e == E::Td || e == E::Th || e == E::Li || e == E::Dd || e == E::Div || e == E::Blockquote ||
            e == E::Body || m_stack[i].bTable || m_stack[i].bGhost)
            return kNoPlace;
    }
    return kNoPlace;
}

qsizetype PageReader::FindOpen(HtmlElement eElement, qsizetype nFrom) const
{
    for (qsizetype i = nFrom; i >= 0; --i)
        if (m_stack[i].eElement == eElement)
            return i;
    return kNoPlace;
}

TableGrid &PageReader::GridBelow(qsizetype nIndex)
{
    // Open tables are counted from the bottom of the stack.
    return m_tables[static_cast<size_t>(CountOpenTables(nIndex)) - 1];
}

bool PageReader::FitRow(qsizetype nContext)
{
    TableGrid &grid = GridBelow(nContext);
    if (m_nCells + grid.nColumns > CHtmlPageReader::kMaxTableCells)
        return false;
    m_nCells += grid.nColumns;
    grid.nRows += 1;
    grid.nRowWidth = 0;
    return true;
}

// Places the cell in its row, its column span cut so that the table's
// slots stay within the page's limit, and gives the tag the spans it
// takes in place of its span attributes; false when not one column fits.
bool PageReader::FitCell(qsizetype nContext, PageTag &tag)
{
    TableGrid &grid = GridBelow(nContext);
    const int64_t nRow = grid.nRows - 1;
    while (grid.nRowWidth < static_cast<int64_t>(grid.spans.size()) && grid.spans[grid.nRowWidth].nEndRow > nRow)
        grid.nRowWidth += grid.spans[grid.nRowWidth].nColumns;
    const PageAttribute *pColumns = tag.Find(u"colspan");
    const PageAttribute *pRows = tag.Find(u"rowspan");
    int64_t nColumns = pColumns != nullptr ? ParseSpan(pColumns->value) : 1;
    const int64_t nRows = pRows != nullptr ? ParseSpan(pRows->value) : 1;
    const int64_t nFreeSlots = CHtmlPageReader::kMaxTableCells - m_nCells;
    const int64_t nMostColumns = std::min<int64_t>(CHtmlPageReader::kMaxTableColumns,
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
    tag.nColumnSpan = static_cast<int>(nColumns);
    tag.nRowSpan = static_cast<int>(nRows);
    return true;
}

bool PageReader::AdmitPicture(const QString &strUrl)
{
    if (m_pictures.contains(strUrl))
        return true;
    if (m_pictures.size() >= CHtmlPageReader::kMaxPictures)
        return false;
    m_pictures.insert(strUrl);
    return true;
}

void PageReader::ReadAttribute(HtmlElement eElement, const PageAttribute &attribute, CHtmlPageNode &node)
{
    const QString decoded = DecodeCharacterReferences(attribute.value);
    const QStringView value = decoded;
    CHtmlPageStyle::Values &hints = node.hints;
    switch (GetAttributeKind(eElement, attribute.name)) {
    case AttributeKind::Dropped:
        return;
    case AttributeKind::Align:
        if (const std::optional<int> nAlign = CHtmlPageStyle::ReadKeyword(value, {u"left", u"right", u"center", u"justify", u"middle"}))
            hints.textAlign = std::array{Qt::Alignment(Qt::AlignLeft), Qt::Alignment(Qt::AlignRight),
                                         Qt::Alignment(Qt::AlignHCenter), Qt::Alignment(Qt::AlignJustify),
                                         Qt::Alignment(Qt::AlignHCenter)}[static_cast<size_t>(*nAlign)];
        return;
    case AttributeKind::VAlign:
        if (const std::optional<int> nAlign = CHtmlPageStyle::ReadKeyword(value, {u"top", u"middle", u"bottom", u"baseline"}))
            hints.verticalAlign = std::array{CHtmlPageStyle::VerticalAlign::Top, CHtmlPageStyle::VerticalAlign::Middle,
                                             CHtmlPageStyle::VerticalAlign::Bottom,
                                             CHtmlPageStyle::VerticalAlign::Baseline}[static_cast<size_t>(*nAlign)];
        return;
    case AttributeKind::Color:
        (eElement == HtmlElement::Font ? hints.color : hints.backgroundColor) = CHtmlPageStyle::ReadColor(value);
        return;
    case AttributeKind::Box:
        (attribute.name == u"width" ? hints.width : hints.height) =
            CHtmlPageStyle::ReadLength(value, CHtmlPageStyle::kMaxBoxPixels, CHtmlPageStyle::Percent::Allowed);
        return;
    case AttributeKind::Picture: {
        const std::optional<QString> url = CHtmlPageStyle::ReadUrl(value);
        if (url && AdmitPicture(*url) && eElement == HtmlElement::Img)
            node.strPicture = *url;
        else if (url && AdmitPicture(*url))
            hints.backgroundImage = *url;
        return;
    }
    case AttributeKind::Link:
        // A link a click could not fetch (no web or relative address) is
        // dropped here, and its anchor stays plain text.
        node.strHref = ReadPageLink(value).value_or(QString());
        return;
    case AttributeKind::LinkTarget:
        // A page has no frames: any name but these opens a window.
        node.bNewWindow = !value.trimmed().isEmpty() &&
                          !CHtmlPageStyle::ReadKeyword(value, {u"_self", u"_parent", u"_top"}).has_value();
        return;
    case AttributeKind::Name:
        if (CHtmlPageStyle::IsName(value.trimmed()))
            (attribute.name == u"id" ? node.strId : node.strAnchor) = value.trimmed().toString();
        return;
    case AttributeKind::Classes:
        node.classes = ReadClasses(value);
        return;
    case AttributeKind::Style:
        node.inlineStyle = m_style.ReadDeclarations(value);
        return;
    case AttributeKind::TableGap:
        (attribute.name == u"cellpadding" ? node.cellPadding : node.cellSpacing) =
            CHtmlPageStyle::ReadPixels(value, CHtmlPageStyle::kMaxTableGapPixels);
        return;
    case AttributeKind::Border:
        node.border = CHtmlPageStyle::ReadPixels(value, CHtmlPageStyle::kMaxBorderPixels);
        return;
    case AttributeKind::FontSize:
        hints.fontSizeStep = ReadFontSizeAttribute(value);
        return;
    case AttributeKind::FontFace:
        hints.families = m_style.ReadFamilies(value);
        return;
    case AttributeKind::ListType:
        hints.listStyle = ReadListType(eElement, value);
        return;
    }
}

// Only the attributes the allowlist names, each value read into its typed
// field; an attribute whose value does not read goes.
void PageReader::ReadAttributes(const PageTag &tag, CHtmlPageNode &node)
{
    for (const PageAttribute &attribute : tag.attributes)
        if (attribute.bHasValue)
            ReadAttribute(node.eElement, attribute, node);
}

int PageReader::AddElement(const PageTag &tag)
{
    const int nNode = m_tree.AddElement(GetParentNode(), tag.name, tag.eElement);
    CHtmlPageNode &node = m_tree.GetNode(nNode);
    ReadAttributes(tag, node);
    node.nColumnSpan = tag.nColumnSpan;
    node.nRowSpan = tag.nRowSpan;
    return nNode;
}

void PageReader::AddVoid(PageTag &tag)
{
    const std::optional<HtmlElement> eKept = FindKeptElement(tag.name);
    if (!eKept)
        return;
    if (m_nElements >= CHtmlPageReader::kMaxElements || m_bInDroppedCell) {
        AddGap(GetDroppedGap(*eKept));
        return;
    }
    tag.eElement = *eKept;
    if (tag.eElement == HtmlElement::Img) {
        const PageAttribute *pSource = tag.Find(u"src");
        const std::optional<QString> url =
            pSource != nullptr ? CHtmlPageStyle::ReadUrl(DecodeCharacterReferences(pSource->value)) : std::nullopt;
        if (!url || m_nPictureTags >= CHtmlPageReader::kMaxPictures || !AdmitPicture(*url))
            return;
        ++m_nPictureTags;
    }
    AddElement(tag);
    ++m_nElements;
}

// Style sheets are read as they come and applied as one at the end (a
// sheet applies to the whole page wherever it stands).
void PageReader::ReadStyle(const PageTag &tag)
{
    const QString text = tag.bSelfClosing ? QString() : ReadRawText(u"</style");
    m_style.AddSheet(text, CHtmlPageReader::kMaxStyleSelectors);
}

// The title's text is the document's title, never shown in the page.
void PageReader::ReadTitle(const PageTag &tag)
{
    // Longer than any window caption shows.
    constexpr qsizetype kMaxTitleChars = 256;
    const QString text = tag.bSelfClosing ? QString() : ReadRawText(u"</title");
    if (m_tree.GetTitle().isEmpty())
        m_tree.SetTitle(DecodeCharacterReferences(text).simplified().left(kMaxTitleChars));
}

void PageReader::CloseTag(const QString &name)
{
    const std::optional<HtmlElement> eKept = FindKeptElement(name);
    if (eKept && IsTablePart(*eKept))
        m_bInDroppedCell = false;
    auto dropped = m_dropped.find(name);
    if (dropped != m_dropped.end() && dropped.value() > 0) {
        dropped.value() -= 1;
        if (eKept)
            AddGap(GetDroppedGap(*eKept));
        return;
    }
    // Only kept elements are ever open.
    const qsizetype nOpen = eKept ? FindOpen(*eKept, static_cast<qsizetype>(m_stack.size()) - 1) : kNoPlace;
    if (nOpen != kNoPlace)
        PopTo(nOpen);
}

void PageReader::PopTo(qsizetype nSize)
{
    while (static_cast<qsizetype>(m_stack.size()) > nSize) {
        if (m_stack.back().bGhost) {
            --m_nGhosts;
            AddGap(TextGap::Line);
        } else {
            if (m_stack.back().bTable) {
                m_tables.pop_back();
                --m_nOpenTables;
            }
        }
        m_stack.pop_back();
    }
}

}  // namespace

CHtmlPageTree CHtmlPageReader::Read(QStringView page)
{
    if (page.size() > kMaxPageChars) {
        ZelLog::Log("HtmlView: page of %lld characters read to its first %lld", static_cast<long long>(page.size()),
                    static_cast<long long>(kMaxPageChars));
        page = page.first(page[kMaxPageChars - 1].isHighSurrogate() ? kMaxPageChars - 1 : kMaxPageChars);
    }
    return PageReader(page).Run();
}
