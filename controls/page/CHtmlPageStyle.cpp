/*
 * Reads the small part of CSS that a page may use into typed, clamped values and resolves it
 * against the page tree. AddSheet cuts a sheet into rules with SheetReader; ReadDeclarations turns
 * a block into Values and ReadSelector the text before it into compounds. ApplyTo then matches the
 * kept rules on the tree's elements and merges hints, rules and inline style, the later over the
 * earlier. The object keeps state between calls: the rules by selector, and the distinct font
 * families and sizes met so far, which count against page-wide limits. Sheets must be added before
 * ApplyTo, which sees only the rules held by then.
 */
#include "controls/page/CHtmlPageStyle.h"

#include "controls/page/CHtmlPageTree.h"
#include "controls/page/HtmlCharacterClasses.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Compares whole words without regard to case and does not trim, so the caller passes the bare
// name.
bool IsOneOf(QStringView value, std::initializer_list<const char16_t *> words)
{
    return std::any_of(words.begin(), words.end(), [value](const char16_t *pWord) {
        return value.compare(QStringView(pWord), Qt::CaseInsensitive) == 0;
    });
}

// A number with an optional sign and fraction, then its unit (letters or
// '%', lower-cased); nothing else may follow.
struct CssNumber {
    double fValue = 0;
    QString unit;
};

// Gives nullopt where no number can be read or anything but letters and '%' follows it. "-1.5EM"
// gives -1.5 and "em"; "12 px" fails on the blank, "1.2.3" on the second point and "1e3" on the
// digit after the 'e'. Which units make sense is left to the caller.
std::optional<CssNumber> ReadNumber(QStringView text)
{
    // More digits than this only add to a value that is clamped anyway.
    constexpr qsizetype kMaxNumberChars = 16;
    qsizetype i = 0;
    const bool bNegative = !text.isEmpty() && text[0] == u'-';
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+'))
        ++i;
    const qsizetype nStart = i;
    while (i < text.size() && (IsAsciiDigit(text[i]) || text[i] == u'.') && i - nStart < kMaxNumberChars)
        ++i;
    bool bOk = false;
    // The sign stays out of the conversion and is put back in the result, so a second sign, as in
    // "--5", leaves no digits to convert and fails here.
    const double fValue = text.mid(nStart, i - nStart).toDouble(&bOk);
    if (!bOk || !std::isfinite(fValue))
        return std::nullopt;
    QString unit = text.mid(i).toString().toLower();
    if (!std::all_of(unit.cbegin(), unit.cend(), [](QChar c) { return IsAsciiLetter(c) || c == u'%'; }))
        return std::nullopt;
    return CssNumber{bNegative ? -fValue : fValue, std::move(unit)};
}

// Clamps before rounding: a huge double never reaches the cast to int, where it would overflow.
// Halves round away from zero, so 2.5 becomes 3.
int ClampToInt(double fValue, int nMin, int nMax)
{
    return static_cast<int>(std::lround(std::clamp(fValue, static_cast<double>(nMin), static_cast<double>(nMax))));
}

// Pixels (a bare number or zero counts as pixels), clamped to 0..nMax.
std::optional<int> ReadCssPixels(QStringView value, int nMax)
{
    const std::optional<CssNumber> number = ReadNumber(value.trimmed());
    // Other units are refused rather than converted: "2em" gives nullopt, while "-3px" reads as a
    // number and is clamped to 0.
    if (!number || (number->unit != u"px" && !number->unit.isEmpty()))
        return std::nullopt;
    return ClampToInt(number->fValue, 0, nMax);
}

// The two lists run in parallel: the index of the word found picks the meaning. Their lengths are
// not compared, so a word added without its meaning would read past the end of the second list.
// The field is left as it was when no word fits.
template <typename T>
bool SetKeyword(std::optional<T> &field, QStringView value, std::initializer_list<const char16_t *> words,
                std::initializer_list<T> meanings)
{
    const std::optional<int> nIndex = CHtmlPageStyle::ReadKeyword(value, words);
    if (!nIndex)
        return false;
    field = *(meanings.begin() + *nIndex);
    return true;
}

// Writes the field only when the value reads, and returns whether it did, which is what ReadValue
// passes on.
bool SetPixels(std::optional<int> &field, QStringView value, int nMax)
{
    const std::optional<int> nPixels = ReadCssPixels(value, nMax);
    if (nPixels)
        field = *nPixels;
    return nPixels.has_value();
}

QList<QStringView> SplitSpaces(QStringView value)
{
    QList<QStringView> parts;
    for (QStringView part : value.split(u' ', Qt::SkipEmptyParts))
        parts.append(part.trimmed());
    return parts;
}

// Splits at a separator that stands outside quotes and parentheses.
QList<QStringView> SplitOutside(QStringView text, QChar separator)
{
    // A ';' inside url(...) or a quoted name thus stays in its value: "background-image: url(a;b);
    // color: red" gives two parts, not three. Text without a separator comes back as one part,
    // even when empty.
    QList<QStringView> parts;
    qsizetype nStart = 0;
    QChar quote;
    int nParens = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            // Inside quotes only the same quote character ends the string, so an apostrophe in a
            // double-quoted name changes nothing. A quote left open takes the rest of the text
            // into the last part.
            quote = c == quote ? QChar() : quote;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'(') {
            ++nParens;
        } else if (c == u')') {
            // Held at zero so that a stray ')' cannot drive the count negative, after which no
            // later separator would be seen as outside.
            nParens = std::max(nParens - 1, 0);
        } else if (c == separator && nParens == 0) {
            parts.append(text.mid(nStart, i - nStart));
            nStart = i + 1;
        }
    }
    parts.append(text.mid(nStart));
    return parts;
}

// A sheet read as the browser's CSS reader reads it: comments and strings
// are skipped as units, so a brace inside either ends nothing.
class SheetReader {
public:
    explicit SheetReader(QStringView text) : m_text(text) {}

    // Not a plain test: it moves past blanks and comments first. Peek reads without a bounds
    // check, so call this before it; after a false result Peek gives the first character that
    // matters.
    bool AtEnd() { SkipSpaceAndComments(); return m_nPos >= m_text.size(); }
    QChar Peek() const { return m_text[m_nPos]; }
    // Up to (not over) the first of the stop characters outside comments,
    // strings and brackets; comments are left out of the result.
    QString ReadUntil(QStringView stops);
    // Over a '{' ... '}' block, nested blocks included; the text inside.
    QString ReadBlock();
    void Skip() { ++m_nPos; }

private:
    void SkipSpaceAndComments();
    bool SkipComment();
    void SkipString(QString *pOut);

    QStringView m_text;
    qsizetype m_nPos = 0;
};

void SheetReader::SkipSpaceAndComments()
{
    while (m_nPos < m_text.size()) {
        if (IsHtmlSpace(m_text[m_nPos]))
            ++m_nPos;
        else if (!SkipComment())
            return;
    }
}

bool SheetReader::SkipComment()
{
    if (!m_text.mid(m_nPos).startsWith(u"/*"))
        return false;
    const qsizetype nEnd = m_text.indexOf(u"*/", m_nPos + 2);
    m_nPos = nEnd < 0 ? m_text.size() : nEnd + 2;
    return true;
}

// Called with the position on the opening quote. The string is copied with its quotes, because
// SplitOutside and ReadFamilies look for them later.
void SheetReader::SkipString(QString *pOut)
{
    const QChar quote = m_text[m_nPos];
    const qsizetype nStart = m_nPos++;
    // A backslash takes the next character with it, so an escaped quote does not end the string. A
    // line break does end it, so a forgotten quote costs at most the rest of its line.
    while (m_nPos < m_text.size() && m_text[m_nPos] != quote && m_text[m_nPos] != u'\n')
        m_nPos += m_text[m_nPos] == u'\\' ? 2 : 1;
    // Steps over the closing quote or line break. The position may already lie one past the end
    // after a final backslash, hence the cut to the text's size.
    m_nPos = std::min(m_nPos + 1, m_text.size());
    if (pOut != nullptr)
        pOut->append(m_text.mid(nStart, m_nPos - nStart));
}

QString SheetReader::ReadUntil(QStringView stops)
{
    QString out;
    while (m_nPos < m_text.size() && !stops.contains(m_text[m_nPos])) {
        const QChar c = m_text[m_nPos];
        if (SkipComment()) {
            out.append(u' ');
        } else if (c == u'"' || c == u'\'') {
            SkipString(&out);
        } else {
            out.append(c);
            ++m_nPos;
        }
    }
    return out;
}

// Called with the position on the '{'. The depth counts open braces, so the block ends at the
// brace that matches the first one. If the text runs out before that, what was collected is
// returned, and an unclosed last rule still counts.
QString SheetReader::ReadBlock()
{
    QString out;
    int nDepth = 0;
    while (m_nPos < m_text.size()) {
        const QChar c = m_text[m_nPos];
        if (SkipComment())
            continue;
        if (c == u'"' || c == u'\'') {
            SkipString(&out);
            continue;
        }
        ++m_nPos;
        if (c == u'{' && nDepth++ == 0)
            continue;
        if (c == u'}' && --nDepth == 0)
            break;
        if (nDepth == 1)
            out.append(c);
    }
    return out;
}

}  // namespace

// Lays the values of other over these. A field outside a group is replaced only when other sets
// it. A group holds alternatives of one property and is taken over whole, its unset fields too:
// when other sets one alternative, the one set here before is cleared, so the two never stand side
// by side.
void CHtmlPageStyle::Values::MergeFrom(const Values &other)
{
    // Indexed by the group's value and sized by LineHeight, so a group with a higher value would
    // be written past the end unless the size follows it.
    std::array<bool, static_cast<size_t>(Group::LineHeight) + 1> groupSaid{};
    ForEachField([&](const Field &field, auto get) {
        if (get(other))
            groupSaid[static_cast<size_t>(field.eGroup)] = true;
    });
    ForEachField([&](const Field &field, auto get) {
        if (field.eGroup == Group::None ? bool(get(other)) : groupSaid[static_cast<size_t>(field.eGroup)])
            get(*this) = get(other);
    });
}

// Counts the fields that hold a value, not the declarations as written: a colour given twice in
// one block counts once. AddSheet skips a rule where this is zero, and ApplyTo adds these counts
// up against its budget.
int CHtmlPageStyle::Values::CountSet() const
{
    int nSet = 0;
    ForEachField([&](const Field &, auto get) { nSet += get(*this) ? 1 : 0; });
    return nSet;
}

// Both callbacks are called later without a check that they are set: isKeptElement for each named
// element of a selector, admitPicture for each background address that has passed the other tests.
CHtmlPageStyle::CHtmlPageStyle(PictureAdmitter admitPicture, ElementTest isKeptElement)
    : m_admitPicture(std::move(admitPicture)), m_isKeptElement(std::move(isKeptElement))
{
}

// Narrower than CSS, which also takes escapes and other letters. In ReadSelector this refuses the
// forms it does not know: in "p::before" the name between the two colons is empty, and in "p[x]"
// it holds a bracket.
bool CHtmlPageStyle::IsName(QStringView value)
{
    if (value.isEmpty() || value.size() > kMaxNameChars)
        return false;
    return std::all_of(value.begin(), value.end(),
                       [](QChar c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'-' || c == u'_'; });
}

std::optional<QTextLength> CHtmlPageStyle::ReadLength(QStringView value, int nMaxPixels, Percent ePercent)
{
    const std::optional<CssNumber> number = ReadNumber(value.trimmed());
    if (!number)
        return std::nullopt;
    // Percentages stop at 100, so "150%" reads as 100%. Where the caller does not allow them, '%'
    // falls through to the next test and is refused as an unknown unit.
    if (number->unit == u"%" && ePercent == Percent::Allowed)
        return QTextLength(QTextLength::PercentageLength, ClampToInt(number->fValue, 0, 100));
    if (number->unit != u"px" && !number->unit.isEmpty())
        return std::nullopt;
    return QTextLength(QTextLength::FixedLength, ClampToInt(number->fValue, 0, nMaxPixels));
}

// The index returned is the word's place in the list, and callers use it to look up a table of
// their own, so the order of words must match that table.
std::optional<int> CHtmlPageStyle::ReadKeyword(QStringView value, std::initializer_list<const char16_t *> words)
{
    const QStringView trimmed = value.trimmed();
    int nIndex = 0;
    for (const char16_t *pWord : words) {
        if (trimmed.compare(QStringView(pWord), Qt::CaseInsensitive) == 0)
            return nIndex;
        ++nIndex;
    }
    return std::nullopt;
}

std::optional<int> CHtmlPageStyle::ReadPixels(QStringView value, int nMaxPixels)
{
    return ReadCssPixels(value, nMaxPixels);
}

// Takes #rgb, #rrggbb, rgb(r, g, b) with bare numbers, and colour names; anything else gives
// nullopt.
std::optional<QColor> CHtmlPageStyle::ReadColor(QStringView value)
{
    // Longer than any colour name the browser knows.
    constexpr qsizetype kMaxColorNameChars = 24;
    const QStringView trimmed = value.trimmed();
    if (trimmed.startsWith(u'#')) {
        const QStringView digits = trimmed.mid(1);
        const bool bHex = std::all_of(digits.begin(), digits.end(), [](QChar c) {
            // Setting bit 0x20 folds 'A' to 'F' onto 'a' to 'f', so one range test covers both
            // cases.
            return IsAsciiDigit(c) || ((c.unicode() | 0x20) >= u'a' && (c.unicode() | 0x20) <= u'f');
        });
        // The length is tested here as well because a lone '#' has no digits and so passes the
        // test above.
        if (!bHex || (digits.size() != 3 && digits.size() != 6))
            return std::nullopt;
        const uint nValue = digits.toUInt(nullptr, 16);
        if (digits.size() == 6)
            return QColor::fromRgb(QRgb(nValue));
        // A single hex digit stands for the pair of itself, which is the digit times 17: #f80
        // gives 15 * 17 = 255, 8 * 17 = 136 and 0.
        return QColor(static_cast<int>((nValue >> 8) & 0xF) * 17, static_cast<int>((nValue >> 4) & 0xF) * 17,
                      static_cast<int>(nValue & 0xF) * 17);
    }
    if (trimmed.startsWith(u"rgb(", Qt::CaseInsensitive) && trimmed.endsWith(u')')) {
        // Cuts off the four characters of "rgb(" and the closing parenthesis, five in all.
        const QList<QStringView> parts = trimmed.mid(4, trimmed.size() - 5).split(u',');
        if (parts.size() != 3)
            return std::nullopt;
        int channels[3] = {};
        for (int i = 0; i < 3; ++i) {
            const std::optional<CssNumber> number = ReadNumber(parts[i].trimmed());
            if (!number || !number->unit.isEmpty())
                return std::nullopt;
            // Out-of-range channels are clamped, not refused: rgb(300, -5, 20) becomes 255, 0, 20.
            channels[i] = ClampToInt(number->fValue, 0, 255);
        }
        return QColor(channels[0], channels[1], channels[2]);
    }
    // Only short words made of letters go on to the name lookup, so a value in some other notation
    // cannot be taken there for a colour.
    if (trimmed.isEmpty() || trimmed.size() > kMaxColorNameChars || !std::all_of(trimmed.begin(), trimmed.end(), IsAsciiLetter))
        return std::nullopt;
    const QColor named = QColor::fromString(trimmed.toString().toLower());
    if (!named.isValid())
        return std::nullopt;
    return named;
}

// An address over the limit is refused whole, since a shortened one would name something else.
std::optional<QString> CHtmlPageStyle::ReadUrl(QStringView value)
{
    const QStringView trimmed = value.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxUrlChars)
        return std::nullopt;
    return trimmed.toString();
}

// Reads a comma-separated list in the order given. One malformed name refuses the whole list,
// while a well-formed name past the page's family limit is only left out, so the list may still
// fall back on a family already in use.
std::optional<QStringList> CHtmlPageStyle::ReadFamilies(QStringView value)
{
    QStringList families;
    for (QStringView part : value.split(u',', Qt::SkipEmptyParts)) {
        QStringView name = part.trimmed();
        if (name.size() >= 2 && (name[0] == u'"' || name[0] == u'\'') && name.back() == name[0])
            name = name.mid(1, name.size() - 2).trimmed();
        const bool bPlain = std::all_of(name.begin(), name.end(), [](QChar c) {
            return c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_';
        });
        if (name.isEmpty() || name.size() > kMaxNameChars || !bPlain)
            return std::nullopt;
        // Lower-cased for counting only, so "Arial" and "arial" use up one place; the list keeps
        // the spelling of the page.
        const QString key = name.toString().toLower();
        if (!m_families.contains(key) && m_families.size() >= kMaxFontFamilies)
            continue;
        m_families.insert(key);
        families.append(name.toString());
        if (families.size() >= kMaxFamiliesInList)
            break;
    }
    if (families.isEmpty())
        return std::nullopt;
    return families;
}

// Admits a size if it was met before or there is still room for a new one, and remembers it. Once
// the limit is reached, sizes already known keep working and new ones are refused.
bool CHtmlPageStyle::CountFontSize(const QString &strKey)
{
    if (!m_fontSizes.contains(strKey) && m_fontSizes.size() >= kMaxFontSizes)
        return false;
    m_fontSizes.insert(strKey);
    return true;
}

bool CHtmlPageStyle::ReadFontSize(QStringView value, Values &values)
{
    const QStringView trimmed = value.trimmed();
    const std::optional<int> nKeyword =
        CHtmlPageStyle::ReadKeyword(trimmed, {u"xx-small", u"x-small", u"small", u"medium", u"large", u"x-large", u"xx-large"});
    Values size;
    QString strKey;
    if (nKeyword) {
        // Steps relative to the normal size, in the order of the keywords above: "large" is the
        // fifth word and gives 1. Two of the small sizes share -1 and so count as one size.
        static constexpr int kSteps[] = {-2, -1, -1, 0, 1, 2, 3};
        size.fontSizeStep = kSteps[*nKeyword];
        strKey = u"step"_qs + QString::number(*size.fontSizeStep);
    } else {
        const std::optional<CssNumber> number = ReadNumber(trimmed);
        if (!number || (number->unit != u"px" && number->unit != u"pt"))
            return false;
        const bool bPixels = number->unit == u"px";
        // The lower bound is 1, so "0px" reads as one pixel. A bare number was refused above, as a
        // size needs px or pt here.
        const int nSize = ClampToInt(number->fValue, 1, bPixels ? kMaxFontPixels : kMaxFontPoints);
        (bPixels ? size.fontPixels : size.fontPoints) = nSize;
        strKey = QString::number(nSize) + number->unit;
    }
    // Counted after clamping, so different sizes above the maximum share one key and one place. A
    // refused size leaves values untouched, as the merge comes after.
    if (!CountFontSize(strKey))
        return false;
    values.MergeFrom(size);
    return true;
}

// One to four lengths, as margin and padding take them.
bool CHtmlPageStyle::ReadBoxLengths(QStringView value, int nMaxPixels, std::array<std::optional<int>, 4> &sides)
{
    const QList<QStringView> parts = SplitSpaces(value);
    if (parts.isEmpty() || parts.size() > 4)
        return false;
    // Read into a local array first, so a value with one unreadable length, such as "4px auto",
    // changes none of the sides.
    std::array<int, 4> lengths{};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const std::optional<int> nLength = ReadCssPixels(parts[i], nMaxPixels);
        if (!nLength)
            return false;
        lengths[static_cast<size_t>(i)] = *nLength;
    }
    // top, right, bottom, left; missing ones repeat their opposite side.
    static constexpr int kFrom[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
    // The row is chosen by the number of lengths. "4px 8px 2px" takes the third row, 0 1 2 1: top
    // 4, right 8, bottom 2, left 8.
    for (size_t i = 0; i < 4; ++i)
        sides[i] = lengths[static_cast<size_t>(kFrom[parts.size() - 1][i])];
    return true;
}

// Needs a unit, % or px; a bare number such as "1.5" is refused. The percentage has a lower limit
// above which it is held, while pixels may go down to 0.
bool CHtmlPageStyle::ReadLineHeight(QStringView value, Values &values)
{
    const std::optional<CssNumber> number = ReadNumber(value.trimmed());
    if (!number)
        return false;
    Values height;
    if (number->unit == u"%")
        height.lineHeightPercent = ClampToInt(number->fValue, kMinLineHeightPercent, kMaxLineHeightPercent);
    else if (number->unit == u"px")
        height.lineHeightPixels = ClampToInt(number->fValue, 0, kMaxLineHeightPixels);
    else
        return false;
    // Goes through MergeFrom rather than straight into the field, so that the field's group is
    // replaced as one.
    values.MergeFrom(height);
    return true;
}

std::optional<QString> CHtmlPageStyle::ReadBackgroundImage(QStringView value)
{
    QStringView trimmed = value.trimmed();
    if (!trimmed.startsWith(u"url(", Qt::CaseInsensitive) || !trimmed.endsWith(u')'))
        return std::nullopt;
    trimmed = trimmed.mid(4, trimmed.size() - 5).trimmed();
    if (trimmed.size() >= 2 && (trimmed[0] == u'"' || trimmed[0] == u'\'') && trimmed.back() == trimmed[0])
        trimmed = trimmed.mid(1, trimmed.size() - 2);
    // Checked after one pair of quotes is taken off, so quotes, blanks, parentheses or backslashes
    // left inside the address refuse it.
    const bool bPlain = std::none_of(trimmed.begin(), trimmed.end(), [](QChar c) {
        return IsHtmlSpace(c) || c == u'"' || c == u'\'' || c == u'(' || c == u')' || c == u'\\';
    });
    const std::optional<QString> url = ReadUrl(trimmed);
    // The admitter is asked last, and the order matters if it counts what it admits: a malformed
    // address never reaches it.
    if (!url || !bPlain || !m_admitPicture(*url))
        return std::nullopt;
    return url;
}

// Reads one declaration into values and returns whether it was understood. Names are compared as
// they are, so the caller must lower-case them. Several branches assign the reader's result
// directly, which clears the field when the value is refused; pass a fresh Values, as
// ReadDeclarations does, not one that already holds something.
bool CHtmlPageStyle::ReadValue(QStringView name, QStringView value, Values &values)
{
    if (name == u"color")
        return (values.color = ReadColor(value)).has_value();
    // The shorthand is read as a plain colour only: "background: red" works, while a value that
    // also names a picture or a position is refused.
    if (name == u"background-color" || name == u"background")
        return (values.backgroundColor = ReadColor(value)).has_value();
    if (name == u"border-color")
        return (values.borderColor = ReadColor(value)).has_value();
    if (name == u"background-image")
        return (values.backgroundImage = ReadBackgroundImage(value)).has_value();
    if (name == u"font-size")
        return ReadFontSize(value, values);
    if (name == u"font-family")
        return (values.families = ReadFamilies(value)).has_value();
    if (name == u"font-weight")
        return SetKeyword(values.fontWeight, value,
                          {u"normal", u"bold", u"100", u"200", u"300", u"400", u"500", u"600", u"700", u"800", u"900"},
                          {400, 700, 100, 200, 300, 400, 500, 600, 700, 800, 900});
    if (name == u"font-style")
        return SetKeyword(values.italic, value, {u"normal", u"italic", u"oblique"}, {false, true, true});
    if (name == u"text-decoration")
        return SetKeyword(values.decoration, value, {u"none", u"underline", u"overline", u"line-through"},
                          {Decoration::None, Decoration::Underline, Decoration::Overline, Decoration::LineThrough});
    if (name == u"text-align")
        return SetKeyword(values.textAlign, value, {u"left", u"right", u"center", u"justify"},
                          {Qt::Alignment(Qt::AlignLeft), Qt::Alignment(Qt::AlignRight), Qt::Alignment(Qt::AlignHCenter),
                           Qt::Alignment(Qt::AlignJustify)});
    if (name == u"vertical-align")
        return SetKeyword(values.verticalAlign, value, {u"baseline", u"sub", u"super", u"middle", u"top", u"bottom"},
                          {VerticalAlign::Baseline, VerticalAlign::Sub, VerticalAlign::Super, VerticalAlign::Middle,
                           VerticalAlign::Top, VerticalAlign::Bottom});
    if (name == u"float")
        return SetKeyword(values.floatSide, value, {u"left", u"right", u"none"}, {Float::Left, Float::Right, Float::None});
    if (name == u"border-style")
        return SetKeyword(values.borderStyle, value,
                          {u"none", u"solid", u"dashed", u"dotted", u"double", u"groove", u"ridge", u"inset", u"outset"},
                          {BorderStyle::None, BorderStyle::Solid, BorderStyle::Dashed, BorderStyle::Dotted,
                           BorderStyle::Double, BorderStyle::Groove, BorderStyle::Ridge, BorderStyle::Inset,
                           BorderStyle::Outset});
    if (name == u"border-collapse")
        return SetKeyword(values.borderCollapse, value, {u"collapse", u"separate"}, {true, false});
    if (name == u"list-style-type")
        return SetKeyword(values.listStyle, value,
                          {u"none", u"disc", u"circle", u"square", u"decimal", u"lower-alpha", u"upper-alpha",
                           u"lower-roman", u"upper-roman"},
                          {ListStyle::None, ListStyle::Disc, ListStyle::Circle, ListStyle::Square, ListStyle::Decimal,
                           ListStyle::LowerAlpha, ListStyle::UpperAlpha, ListStyle::LowerRoman, ListStyle::UpperRoman});
    if (name == u"line-height")
        return ReadLineHeight(value, values);
    if (name == u"letter-spacing")
        return SetPixels(values.letterSpacing, value, kMaxLetterSpacingPixels);
    if (name == u"word-spacing")
        return SetPixels(values.wordSpacing, value, kMaxWordSpacingPixels);
    if (name == u"text-indent")
        return SetPixels(values.textIndent, value, kMaxMarginPixels);
    if (name == u"border-width")
        return SetPixels(values.borderWidth, value, kMaxBorderPixels);
    if (name == u"border-spacing")
        return SetPixels(values.borderSpacing, value, kMaxTableGapPixels);
    if (name == u"width")
        return (values.width = ReadLength(value, kMaxBoxPixels, Percent::Allowed)).has_value();
    if (name == u"height")
        return (values.height = ReadLength(value, kMaxBoxPixels, Percent::Allowed)).has_value();
    if (name == u"margin")
        return ReadBoxLengths(value, kMaxMarginPixels, values.margins);
    if (name == u"padding")
        return ReadBoxLengths(value, kMaxTableGapPixels, values.paddings);
    // Same order as in ReadBoxLengths, so index 3 is the left side for "margin-left" as well as
    // for the fourth length of "margin".
    static const QStringView s_sides[] = {u"top", u"right", u"bottom", u"left"};
    for (size_t i = 0; i < 4; ++i) {
        if (name.startsWith(u"margin-") && name.mid(7) == s_sides[i])
            return SetPixels(values.margins[i], value, kMaxMarginPixels);
        if (name.startsWith(u"padding-") && name.mid(8) == s_sides[i])
            return SetPixels(values.paddings[i], value, kMaxTableGapPixels);
    }
    return false;
}

CHtmlPageStyle::Values CHtmlPageStyle::ReadDeclarations(QStringView text)
{
    Values kept;
    for (QStringView declaration : SplitOutside(text, u';')) {
        // Only the first colon separates name and value, so the colon of an address in url(...)
        // stays in the value.
        const qsizetype nColon = declaration.indexOf(u':');
        if (nColon < 0)
            continue;
        const QString name = declaration.left(nColon).trimmed().toString().toLower();
        QStringView value = declaration.mid(nColon + 1).trimmed();
        // Ten characters is the length of "!important". The mark is dropped and gives the
        // declaration no extra weight.
        if (value.endsWith(u"!important", Qt::CaseInsensitive))
            value = value.chopped(10).trimmed();
        // Each declaration is read on its own and merged only when understood, so a later one wins
        // but a bad one does no harm: "color: red; color: 12" keeps red.
        Values read;
        if (ReadValue(name, value, read))
            kept.MergeFrom(read);
    }
    return kept;
}

// A compound is an element name or '*', then classes, ids and link states;
// compounds are joined by blanks (descendants) or '>' (children).
std::optional<CHtmlPageStyle::Selector> CHtmlPageStyle::ReadSelector(QStringView text) const
{
    QString spaced = text.toString();
    spaced.replace(u'>', u" > "_qs);
    Selector selector;
    // True at the start and after a '>', that is, while a compound is still due. This refuses a
    // leading '>', two in a row and, by the test at the end, a trailing one.
    bool bAfterCombinator = true;
    bool bChild = false;
    for (QStringView part : SplitSpaces(spaced)) {
        if (part == u">") {
            if (bAfterCombinator)
                return std::nullopt;
            bChild = bAfterCombinator = true;
            continue;
        }
        if (static_cast<int>(selector.compounds.size()) >= kMaxSelectorCompounds)
            return std::nullopt;
        qsizetype i = 0;
        while (i < part.size() && (IsAsciiLetter(part[i]) || IsAsciiDigit(part[i]) || part[i] == u'*'))
            ++i;
        Compound compound;
        compound.element = part.left(i).toString().toLower();
        // An element that is not kept has no node in the tree, so a rule for it could not match
        // and would only use up a place among the selectors.
        if (!compound.element.isEmpty() && compound.element != u"*" && !m_isKeptElement(compound.element))
            return std::nullopt;
        // Specificity is one sum: 1 for an element name, 100 for a class or link state, 10000 for
        // an id. "ul > li.x" gives 1 + 1 + 100 = 102, and "a.b:link" gives 201.
        selector.nSpecificity += !compound.element.isEmpty() && compound.element != u"*" ? 1 : 0;
        while (i < part.size()) {
            const QChar mark = part[i];
            qsizetype j = i + 1;
            while (j < part.size() && part[j] != u'.' && part[j] != u'#' && part[j] != u':')
                ++j;
            const QStringView name = part.mid(i + 1, j - i - 1);
            if (!IsName(name))
                return std::nullopt;
            if (mark == u'.') {
                // A class named again adds nothing; one past what an
                // element holds makes a compound no element matches.
                const bool bNew = !compound.classes.contains(name);
                if (bNew && compound.classes.size() >= kMaxElementClasses)
                    return std::nullopt;
                if (bNew)
                    compound.classes.append(name.toString());
                selector.nSpecificity += 100;
            } else if (mark == u'#') {
                compound.id = name.toString();
                selector.nSpecificity += 10000;
            } else if (IsOneOf(name, {u"link", u"visited"})) {
                compound.bLink = true;
                selector.nSpecificity += 100;
            } else if (IsOneOf(name, {u"hover", u"active"})) {
                // The view has no such state to follow, so the compound is marked and
                // MatchesCompound turns it down everywhere.
                compound.bNever = true;
            } else {
                return std::nullopt;
            }
            i = j;
        }
        // There is one entry fewer than compounds: children[k] tells whether compound k + 1 must
        // be a direct child of compound k. MatchesAncestors relies on this numbering.
        if (!selector.compounds.empty())
            selector.children.push_back(bChild);
        // The key is written with uniform spacing, so "ul>li" and "ul  >  li" find the same rule
        // in AddSheet.
        selector.key += (selector.compounds.empty() ? u""_qs : bChild ? u" > "_qs : u" "_qs) + part.toString().toLower();
        selector.compounds.push_back(std::move(compound));
        bAfterCombinator = bChild = false;
    }
    if (selector.compounds.empty() || bAfterCombinator)
        return std::nullopt;
    return selector;
}

// Adds the rules of one sheet to those already held. nMaxSelectors is compared with all the rules
// so far, so it limits the sheets together. Once it is reached, new selectors are dropped, but a
// selector already known still takes further values.
void CHtmlPageStyle::AddSheet(QStringView text, int nMaxSelectors)
{
    SheetReader reader(text);
    while (!reader.AtEnd()) {
        if (reader.Peek() == u'@') {
            // At-rules go whole: a statement up to its ';', or its block.
            reader.ReadUntil(u";{");
            if (!reader.AtEnd() && reader.Peek() == u'{')
                reader.ReadBlock();
            else if (!reader.AtEnd())
                reader.Skip();
            continue;
        }
        const QString prelude = reader.ReadUntil(u"{");
        // Text with no '{' after it is no rule, and nothing follows it, so the sheet ends here.
        if (reader.AtEnd())
            break;
        const QString block = reader.ReadBlock();
        const Values values = ReadDeclarations(block);
        const int nDeclarations = values.CountSet();
        // A block with nothing understood in it must not take up selector places.
        if (nDeclarations == 0)
            continue;
        // Each selector of a list becomes a rule of its own with its own specificity, and one that
        // cannot be read drops out alone: in "h1, p::before" the h1 still gets the values.
        for (QStringView text : QStringView(prelude).split(u',')) {
            std::optional<Selector> selector = ReadSelector(text);
            if (!selector)
                continue;
            const auto known = m_ruleOfSelector.constFind(selector->key);
            // Values for a known selector are merged into its rule and counted again, since a
            // field set in both blocks counts once.
            if (known != m_ruleOfSelector.cend()) {
                Rule &rule = m_rules[known.value()];
                rule.values.MergeFrom(values);
                rule.nDeclarations = rule.values.CountSet();
            } else if (static_cast<int>(m_rules.size()) < nMaxSelectors) {
                m_ruleOfSelector.insert(selector->key, m_rules.size());
                m_rules.push_back(Rule{std::move(*selector), values, nDeclarations});
            }
        }
    }
}

// Tests one compound against one node alone; the ancestors are left to MatchesAncestors. An empty
// element name or '*' fits any element, and ids and classes are compared with regard to case.
bool CHtmlPageStyle::MatchesCompound(const Compound &compound, const CHtmlPageTree &tree, int nNode)
{
    const CHtmlPageNode &node = tree.GetNode(nNode);
    if (compound.bNever || (!compound.element.isEmpty() && compound.element != u"*" && compound.element != node.name))
        return false;
    // An anchor without an address is a mere target, not a link, so :link and :visited pass it by.
    if (compound.bLink && (node.eElement != HtmlElement::A || node.strHref.isEmpty()))
        return false;
    if (!compound.id.isEmpty() && compound.id != node.strId)
        return false;
    return std::all_of(compound.classes.begin(), compound.classes.end(),
                       [&node](const QString &name) { return node.classes.contains(name); });
}

// Right to left: the last compound on the element itself, the others on
// its ancestors.
bool CHtmlPageStyle::Matches(const Selector &selector, const CHtmlPageTree &tree, int nNode)
{
    // Relies on ReadSelector never returning a selector without compounds; with none, the
    // subtraction would wrap round.
    const size_t nLast = selector.compounds.size() - 1;
    return MatchesCompound(selector.compounds[nLast], tree, nNode) && MatchesAncestors(selector, nLast, tree, nNode);
}

// Whether the compounds before nCompound fit the ancestors of nNode, on
// which compound nCompound fits. Where the nearest fitting ancestor leaves
// the rest unmatched, a farther one may still do, but only when a child
// combinator lies further out: without one, a farther ancestor has fewer
// ancestors to offer than the nearer. Chains are at most
// kMaxSelectorCompounds long and the tree at most the reader's depth, so
// this tries at most depth times depth ancestors.
bool CHtmlPageStyle::MatchesAncestors(const Selector &selector, size_t nCompound, const CHtmlPageTree &tree,
                                      int nNode)
{
    if (nCompound == 0)
        return true;
    const bool bChild = selector.children[nCompound - 1];
    // Looks at the combinators before this one, entries 0 to nCompound - 2. For "div > p span",
    // matched from the span, entry 0 is a child link: if the nearest p is not directly in a div, a
    // farther p may be, so the search goes on. For "div p span" it can stop.
    const bool bChildFurtherOut =
        std::find(selector.children.begin(), selector.children.begin() + (nCompound - 1), true) !=
        selector.children.begin() + (nCompound - 1);
    const Compound &compound = selector.compounds[nCompound - 1];
    // Node 0 is the root of the tree and no element of the page, so the walk ends before it.
    for (int nParent = tree.GetNode(nNode).nParent; nParent > 0; nParent = tree.GetNode(nParent).nParent) {
        if (MatchesCompound(compound, tree, nParent)) {
            if (MatchesAncestors(selector, nCompound - 1, tree, nParent))
                return true;
            if (!bChildFurtherOut)
                return false;
        }
        // After a '>' only the direct parent counts, so one step decides.
        if (bChild)
            return false;
    }
    return false;
}

// Sets the final style of every element; nDeclarations is the budget of declarations for one
// element. Each style is built afresh from the node's hints, so a second call with the same rules
// gives the same result.
void CHtmlPageStyle::ApplyTo(CHtmlPageTree &tree, int nDeclarations) const
{
    std::vector<const Rule *> rules;
    int nKept = 0;
    for (const Rule &rule : m_rules) {
        nKept += rule.nDeclarations;
        // Stops at the first rule that does not fit, even if a smaller one follows: with a budget
        // of 10 and rules of 4, 5 and 3 declarations, the first two are kept. The cut comes before
        // sorting, so it goes by the order in the sheets and not by specificity.
        if (nKept > nDeclarations)
            break;
        rules.push_back(&rule);
    }
    // Stable, because rules of equal specificity must stay in order: they are merged one after
    // another and the last one wins.
    std::stable_sort(rules.begin(), rules.end(), [](const Rule *pA, const Rule *pB) {
        return pA->selector.nSpecificity < pB->selector.nSpecificity;
    });
    for (int nNode = 1; nNode < tree.GetNodeCount(); ++nNode) {
        CHtmlPageNode &node = tree.GetNode(nNode);
        if (node.IsText())
            continue;
        // The order of the merges is the precedence: attribute hints are weakest, then the rules
        // by rising specificity, and the element's own style attribute overrides them all.
        node.style = node.hints;
        for (const Rule *pRule : rules)
            if (Matches(pRule->selector, tree, nNode))
                node.style.MergeFrom(pRule->values);
        node.style.MergeFrom(node.inlineStyle);
    }
}
