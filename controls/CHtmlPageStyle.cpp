/*
 * Reads CSS text and writes back what it could read, in one normal form. AddSheet lets SheetReader
 * cut a sheet into preludes and blocks; a block goes through ReadDeclarations and RebuildValue to
 * a reader for its property, while RebuildSelector handles the selectors of the prelude.
 * RebuildDeclarations sends a style attribute down the same declaration path. A reader that
 * refuses returns nullopt, and its caller then drops that piece. Font families and sizes are
 * counted in sets shared by both paths, so the order of calls decides which values get the places.
 * WriteSheet turns the collected rules into text last.
 */
#include "controls/CHtmlPageStyle.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool IsCssSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f';
}

bool IsLetter(QChar c)
{
    // Setting bit 0x20 folds ASCII capitals onto small letters ('A' 0x41 becomes 'a' 0x61), so one
    // range test covers both cases. Letters outside ASCII fall out of the range.
    const char16_t u = c.unicode() | 0x20;
    return u >= u'a' && u <= u'z';
}

bool IsDigit(QChar c)
{
    // Compares with '0' to '9' itself because QChar::isDigit also accepts the digits of other
    // scripts.
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool IsOneOf(QStringView value, std::initializer_list<const char16_t *> words)
{
    return std::any_of(words.begin(), words.end(), [value](const char16_t *pWord) {
        // The comparison ignores case, so a caller that writes the word out lower-cases it itself,
        // as ReadKeyword does.
        return value.compare(QStringView(pWord), Qt::CaseInsensitive) == 0;
    });
}

// A number with an optional sign and fraction, then its unit (letters or
// '%', lower-cased); nothing else may follow.
struct CssNumber {
    double fValue = 0;
    // Empty for a bare number. Which units count is up to the caller: "2em" reads here and is then
    // refused by callers that want px or '%'.
    QString unit;
};

std::optional<CssNumber> ReadNumber(QStringView text)
{
    // More digits than this only add to a value that is clamped anyway.
    constexpr qsizetype kMaxNumberChars = 16;
    qsizetype i = 0;
    // The sign is taken off by hand, so at most one is accepted: in "--5" the scan stops at the
    // second '-' with no digits read, and the number is refused.
    const bool bNegative = !text.isEmpty() && text[0] == u'-';
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+'))
        ++i;
    const qsizetype nStart = i;
    while (i < text.size() && (IsDigit(text[i]) || text[i] == u'.') && i - nStart < kMaxNumberChars)
        ++i;
    bool bOk = false;
    const double fValue = text.mid(nStart, i - nStart).toDouble(&bOk);
    if (!bOk || !std::isfinite(fValue))
        return std::nullopt;
    // Whatever the scan left has to be the unit. "12 px" leaves " px" and is refused for its
    // blank, "1e5" leaves "e5" and is refused for its digit, and so is a number with a seventeenth
    // digit. An empty rest passes as a bare number.
    QString unit = text.mid(i).toString().toLower();
    if (!std::all_of(unit.cbegin(), unit.cend(), [](QChar c) { return IsLetter(c) || c == u'%'; }))
        return std::nullopt;
    return CssNumber{bNegative ? -fValue : fValue, std::move(unit)};
}

int ClampToInt(double fValue, int nMin, int nMax)
{
    // Clamping comes before rounding so that the value fits an int: 5000000 with 0..48 gives 48.
    // Halves round away from zero, so 10.5 gives 11.
    return static_cast<int>(std::lround(std::clamp(fValue, static_cast<double>(nMin), static_cast<double>(nMax))));
}

// Pixels (a bare number or zero counts as pixels), clamped to 0..nMax.
std::optional<int> ReadPixels(QStringView value, int nMax)
{
    const std::optional<CssNumber> number = ReadNumber(value.trimmed());
    if (!number || (number->unit != u"px" && !number->unit.isEmpty()))
        return std::nullopt;
    // A negative length is not refused but becomes 0; units such as em or pt were refused above.
    return ClampToInt(number->fValue, 0, nMax);
}

std::optional<QString> ReadPixelValue(QStringView value, int nMax)
{
    const std::optional<int> nPixels = ReadPixels(value, nMax);
    if (!nPixels)
        return std::nullopt;
    // The unit is written even when the input had none, so "-5" becomes "0px" and "12" becomes
    // "12px".
    return QString::number(*nPixels) + u"px"_qs;
}

std::optional<QString> ReadKeyword(QStringView value, std::initializer_list<const char16_t *> words)
{
    const QStringView trimmed = value.trimmed();
    // The word has to match as a whole, so what is returned is one of the listed words and nothing
    // besides.
    if (!IsOneOf(trimmed, words))
        return std::nullopt;
    return trimmed.toString().toLower();
}

QList<QStringView> SplitSpaces(QStringView value)
{
    // The parts are views into the caller's text, which has to stay alive and unchanged while they
    // are used.
    QList<QStringView> parts;
    for (QStringView part : value.split(u' ', Qt::SkipEmptyParts))
        parts.append(part.trimmed());
    return parts;
}

// Splits at a separator that stands outside quotes and parentheses.
QList<QStringView> SplitOutside(QStringView text, QChar separator)
{
    QList<QStringView> parts;
    qsizetype nStart = 0;
    // A null character means outside quotes; otherwise this holds the mark that opened the string,
    // and the other kind of quote inside it counts as plain text.
    QChar quote;
    int nParens = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            quote = c == quote ? QChar() : quote;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'(') {
            ++nParens;
        } else if (c == u')') {
            // Held at zero, because a stray ')' would otherwise make the count negative and no
            // later separator would be seen at depth 0.
            nParens = std::max(nParens - 1, 0);
        } else if (c == separator && nParens == 0) {
            parts.append(text.mid(nStart, i - nStart));
            nStart = i + 1;
        }
    }
    // The rest after the last separator is a part too, even when empty, so the list has at least
    // one entry.
    parts.append(text.mid(nStart));
    return parts;
}

// A sheet read as the browser's CSS reader reads it: comments and strings
// are skipped as units, so a brace inside either ends nothing.
class SheetReader {
public:
    explicit SheetReader(QStringView text) : m_text(text) {}

    // Moves the reader as well as testing: it passes blanks and comments first. Call it before
    // Peek, which does not check that a character is left.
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

    // A view, so the text given to the constructor has to outlive the reader.
    QStringView m_text;
    qsizetype m_nPos = 0;
};

void SheetReader::SkipSpaceAndComments()
{
    while (m_nPos < m_text.size()) {
        if (IsCssSpace(m_text[m_nPos]))
            ++m_nPos;
        else if (!SkipComment())
            return;
    }
}

bool SheetReader::SkipComment()
{
    // Returns true exactly when a comment was passed, which the callers' loops rely on to know
    // that the position has moved.
    if (!m_text.mid(m_nPos).startsWith(u"/*"))
        return false;
    const qsizetype nEnd = m_text.indexOf(u"*/", m_nPos + 2);
    m_nPos = nEnd < 0 ? m_text.size() : nEnd + 2;
    return true;
}

void SheetReader::SkipString(QString *pOut)
{
    const QChar quote = m_text[m_nPos];
    const qsizetype nStart = m_nPos++;
    // A backslash takes the next character with it, so an escaped quote does not end the string. A
    // line break ends a string that was not closed, which keeps one missing quote from swallowing
    // the whole sheet.
    while (m_nPos < m_text.size() && m_text[m_nPos] != quote && m_text[m_nPos] != u'\n')
        m_nPos += m_text[m_nPos] == u'\\' ? 2 : 1;
    // Steps over the closing mark. The limit is needed both for a string cut off by the end of the
    // text and for a backslash as last character, whose step of two goes past it.
    m_nPos = std::min(m_nPos + 1, m_text.size());
    // The quotes are copied too, because SplitOutside and the value readers still need them.
    if (pOut != nullptr)
        pOut->append(m_text.mid(nStart, m_nPos - nStart));
}

QString SheetReader::ReadUntil(QStringView stops)
{
    QString out;
    while (m_nPos < m_text.size() && !stops.contains(m_text[m_nPos])) {
        const QChar c = m_text[m_nPos];
        if (SkipComment()) {
            // A blank stands in for the comment, so the words on either side of it do not run
            // together.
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

// Expects to stand on the '{'. A block that is not closed ends with the text, and what was read up
// to there is returned.
QString SheetReader::ReadBlock()
{
    QString out;
    int nDepth = 0;
    while (m_nPos < m_text.size()) {
        const QChar c = m_text[m_nPos];
        // Comments and strings are taken before braces are counted, so a brace inside them leaves
        // the depth alone.
        if (SkipComment())
            continue;
        if (c == u'"' || c == u'\'') {
            SkipString(&out);
            continue;
        }
        ++m_nPos;
        // The depth is raised by every '{', but only the outermost one is skipped here. In
        // "{a{b}c}" it goes 1, 2, 1, 0, and the block ends at the last brace.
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

// Both functions are called without a test for being empty, and at any time while the object is in
// use, so they have to be set and what they capture has to outlive it.
CHtmlPageStyle::CHtmlPageStyle(PictureCounter countPicture, ElementTest isKeptElement)
    : m_countPicture(std::move(countPicture)), m_isKeptElement(std::move(isKeptElement))
{
}

bool CHtmlPageStyle::IsName(QStringView value)
{
    if (value.isEmpty() || value.size() > kMaxNameChars)
        return false;
    // ASCII only. RebuildSelector copies names into the sheet unescaped, so a character with a
    // meaning in CSS must not get through here.
    return std::all_of(value.begin(), value.end(),
                       [](QChar c) { return IsLetter(c) || IsDigit(c) || c == u'-' || c == u'_'; });
}

std::optional<QString> CHtmlPageStyle::ReadLength(QStringView value, int nMaxPixels, Percent ePercent)
{
    const std::optional<CssNumber> number = ReadNumber(value.trimmed());
    if (!number)
        return std::nullopt;
    // A '%' where percent is refused falls through to the unit test below and is refused there.
    if (number->unit == u"%" && ePercent == Percent::Allowed)
        return QString::number(ClampToInt(number->fValue, 0, 100)) + u'%';
    if (number->unit != u"px" && !number->unit.isEmpty())
        return std::nullopt;
    // Written without a unit, as an attribute takes it: "120px" gives "120". RebuildValue adds the
    // px for CSS.
    return QString::number(ClampToInt(number->fValue, 0, nMaxPixels));
}

std::optional<QString> CHtmlPageStyle::ReadColor(QStringView value)
{
    // Longer than any colour name the browser knows.
    constexpr qsizetype kMaxColorNameChars = 24;
    const QStringView trimmed = value.trimmed();
    if (trimmed.startsWith(u'#')) {
        const QStringView digits = trimmed.mid(1);
        const bool bHex = std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return IsDigit(c) || ((c.unicode() | 0x20) >= u'a' && (c.unicode() | 0x20) <= u'f');
        });
        // The length test also refuses a lone '#', for which the digit test holds trivially.
        if (bHex && (digits.size() == 3 || digits.size() == 6))
            return trimmed.toString();
        return std::nullopt;
    }
    if (trimmed.startsWith(u"rgb(", Qt::CaseInsensitive) && trimmed.endsWith(u')')) {
        // Five characters go: four for "rgb(" and one for ")".
        const QList<QStringView> parts = trimmed.mid(4, trimmed.size() - 5).split(u',');
        if (parts.size() != 3)
            return std::nullopt;
        QStringList channels;
        for (QStringView part : parts) {
            const std::optional<CssNumber> number = ReadNumber(part.trimmed());
            if (!number || !number->unit.isEmpty())
                return std::nullopt;
            // Channels are clamped, not refused: "rgb(300, -5, 12)" becomes "rgb(255,0,12)". A
            // percentage was refused above for its unit.
            channels.append(QString::number(ClampToInt(number->fValue, 0, 255)));
        }
        return u"rgb("_qs + channels.join(u',') + u')';
    }
    // A name is judged by its letters and length, not against a list of colours.
    if (trimmed.isEmpty() || trimmed.size() > kMaxColorNameChars || !std::all_of(trimmed.begin(), trimmed.end(), IsLetter))
        return std::nullopt;
    return trimmed.toString().toLower();
}

std::optional<QString> CHtmlPageStyle::ReadUrl(QStringView value)
{
    const QStringView trimmed = value.trimmed();
    // Tests only for emptiness and length. ReadBackgroundImage adds its own test of the characters
    // because it puts the address between quotes.
    if (trimmed.isEmpty() || trimmed.size() > kMaxUrlChars)
        return std::nullopt;
    return trimmed.toString();
}

std::optional<QStringList> CHtmlPageStyle::ReadFamilies(QStringView value)
{
    QStringList families;
    for (QStringView part : value.split(u',', Qt::SkipEmptyParts)) {
        QStringView name = part.trimmed();
        if (name.size() >= 2 && (name[0] == u'"' || name[0] == u'\'') && name.back() == name[0])
            name = name.mid(1, name.size() - 2).trimmed();
        // Letters of other scripts are allowed, but no quote, comma or backslash, so RebuildValue
        // can put the name in quotes without escaping.
        const bool bPlain = std::all_of(name.begin(), name.end(), [](QChar c) {
            return c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_';
        });
        if (name.isEmpty() || name.size() > kMaxNameChars || !bPlain)
            return std::nullopt;
        // Counted by the lower-case name, so "Arial" and "arial" take one place. Once the places
        // are gone, a new name is left out while known ones still pass.
        const QString key = name.toString().toLower();
        if (!m_families.contains(key) && m_families.size() >= kMaxFontFamilies)
            continue;
        m_families.insert(key);
        families.append(name.toString());
        // Names behind the last one taken are not looked at, so a bad one there does not refuse
        // the list.
        if (families.size() >= kMaxFamiliesInList)
            break;
    }
    if (families.isEmpty())
        return std::nullopt;
    return families;
}

std::optional<QString> CHtmlPageStyle::ReadFontSize(QStringView value)
{
    const QStringView trimmed = value.trimmed();
    std::optional<QString> size =
        ReadKeyword(trimmed, {u"xx-small", u"x-small", u"small", u"medium", u"large", u"x-large", u"xx-large"});
    if (!size) {
        // The unit is required here, so a bare "12" is refused, as are em and '%'.
        const std::optional<CssNumber> number = ReadNumber(trimmed);
        if (!number || (number->unit != u"px" && number->unit != u"pt"))
            return std::nullopt;
        const int nMax = number->unit == u"px" ? kMaxFontPixels : kMaxFontPoints;
        size = QString::number(ClampToInt(number->fValue, 1, nMax)) + number->unit;
    }
    // The rebuilt text is what is counted: "12px" and "12.4px" share a place, "12px" and "12pt"
    // take two, and keywords take places as well. A size already known passes even when the set is
    // full.
    if (!m_fontSizes.contains(*size) && m_fontSizes.size() >= kMaxFontSizes)
        return std::nullopt;
    m_fontSizes.insert(*size);
    return size;
}

// One to four lengths, as margin and padding take them.
std::optional<QString> CHtmlPageStyle::ReadBoxLengths(QStringView value, int nMaxPixels)
{
    const QList<QStringView> parts = SplitSpaces(value);
    if (parts.isEmpty() || parts.size() > 4)
        return std::nullopt;
    QStringList lengths;
    for (QStringView part : parts) {
        const std::optional<QString> length = ReadPixelValue(part, nMaxPixels);
        // One bad part refuses the whole value, since dropping it would move the others to
        // different sides. A part that is too large is merely clamped: "10px 200px" with a limit
        // of 64 gives "10px 64px".
        if (!length)
            return std::nullopt;
        lengths.append(*length);
    }
    return lengths.join(u' ');
}

std::optional<QString> CHtmlPageStyle::ReadLineHeight(QStringView value)
{
    const std::optional<CssNumber> number = ReadNumber(value.trimmed());
    if (!number)
        return std::nullopt;
    // The unit decides the range: "100000%" becomes "300%" and "500px" becomes "144px". A bare
    // factor such as "1.5" has no unit and is refused.
    if (number->unit == u"%")
        return QString::number(ClampToInt(number->fValue, kMinLineHeightPercent, kMaxLineHeightPercent)) + u'%';
    if (number->unit == u"px")
        return QString::number(ClampToInt(number->fValue, 0, kMaxLineHeightPixels)) + u"px"_qs;
    return std::nullopt;
}

std::optional<QString> CHtmlPageStyle::ReadBackgroundImage(QStringView value)
{
    QStringView trimmed = value.trimmed();
    if (!trimmed.startsWith(u"url(", Qt::CaseInsensitive) || !trimmed.endsWith(u')'))
        return std::nullopt;
    trimmed = trimmed.mid(4, trimmed.size() - 5).trimmed();
    if (trimmed.size() >= 2 && (trimmed[0] == u'"' || trimmed[0] == u'\'') && trimmed.back() == trimmed[0])
        trimmed = trimmed.mid(1, trimmed.size() - 2);
    // The address is written between double quotes below, so characters that could end the string
    // or the url() are refused rather than escaped.
    const bool bPlain = std::none_of(trimmed.begin(), trimmed.end(), [](QChar c) {
        return IsCssSpace(c) || c == u'"' || c == u'\'' || c == u'(' || c == u')' || c == u'\\';
    });
    const std::optional<QString> url = ReadUrl(trimmed);
    // The counter is asked last, so an address that fails the tests before it does not use up one
    // of the page's pictures.
    if (!url || !bPlain || !m_countPicture(*url))
        return std::nullopt;
    return u"url(\""_qs + *url + u"\")"_qs;
}

// Expects the name in lower case, as ReadDeclarations passes it. A property not named here ends at
// the final nullopt and is dropped, so a new one needs its own branch. Readings have side effects:
// families, sizes and pictures are counted even if a later declaration replaces the value.
std::optional<QString> CHtmlPageStyle::RebuildValue(QStringView name, QStringView value)
{
    if (name == u"color" || name == u"background-color" || name == u"border-color")
        return ReadColor(value);
    if (name == u"background")
        return ReadColor(value);  // written as background-color
    if (name == u"background-image")
        return ReadBackgroundImage(value);
    if (name == u"font-size")
        return ReadFontSize(value);
    if (name == u"font-family") {
        const std::optional<QStringList> families = ReadFamilies(value);
        if (!families)
            return std::nullopt;
        // Joining with quote, comma, quote and adding the outer quotes puts each name in its own
        // pair: "Arial", "Times New Roman".
        return u'"' + families->join(u"\", \""_qs) + u'"';
    }
    if (name == u"font-weight")
        return ReadKeyword(value, {u"normal", u"bold", u"100", u"200", u"300", u"400", u"500", u"600", u"700",
                                   u"800", u"900"});
    if (name == u"font-style")
        return ReadKeyword(value, {u"normal", u"italic", u"oblique"});
    if (name == u"text-decoration")
        return ReadKeyword(value, {u"none", u"underline", u"overline", u"line-through"});
    if (name == u"text-align")
        return ReadKeyword(value, {u"left", u"right", u"center", u"justify"});
    if (name == u"vertical-align")
        return ReadKeyword(value, {u"baseline", u"sub", u"super", u"middle", u"top", u"bottom"});
    if (name == u"float")
        return ReadKeyword(value, {u"left", u"right", u"none"});
    if (name == u"border-style")
        return ReadKeyword(value, {u"none", u"solid", u"dashed", u"dotted", u"double", u"groove", u"ridge",
                                   u"inset", u"outset"});
    if (name == u"border-collapse")
        return ReadKeyword(value, {u"collapse", u"separate"});
    if (name == u"list-style-type")
        return ReadKeyword(value, {u"none", u"disc", u"circle", u"square", u"decimal", u"lower-alpha",
                                   u"upper-alpha", u"lower-roman", u"upper-roman"});
    if (name == u"line-height")
        return ReadLineHeight(value);
    if (name == u"letter-spacing")
        return ReadPixelValue(value, kMaxLetterSpacingPixels);
    if (name == u"word-spacing")
        return ReadPixelValue(value, kMaxWordSpacingPixels);
    if (name == u"text-indent")
        return ReadPixelValue(value, kMaxMarginPixels);
    if (name == u"border-width")
        return ReadPixelValue(value, kMaxBorderPixels);
    if (name == u"border-spacing")
        return ReadPixelValue(value, kMaxTableGapPixels);
    if (name == u"width" || name == u"height") {
        const std::optional<QString> length = ReadLength(value, kMaxBoxPixels, Percent::Allowed);
        // A percentage already has its unit, and a refusal is passed on as it is.
        if (!length || length->endsWith(u'%'))
            return length;
        return *length + u"px"_qs;
    }
    if (name == u"margin" || name == u"padding")
        return ReadBoxLengths(value, name == u"margin" ? kMaxMarginPixels : kMaxTableGapPixels);
    if (IsOneOf(name, {u"margin-top", u"margin-right", u"margin-bottom", u"margin-left"}))
        return ReadPixelValue(value, kMaxMarginPixels);
    if (IsOneOf(name, {u"padding-top", u"padding-right", u"padding-bottom", u"padding-left"}))
        return ReadPixelValue(value, kMaxTableGapPixels);
    return std::nullopt;
}

CHtmlPageStyle::Declarations CHtmlPageStyle::ReadDeclarations(QStringView text)
{
    Declarations kept;
    for (QStringView declaration : SplitOutside(text, u';')) {
        // The first colon ends the name, so the one in an address such as url(http:...) stays in
        // the value.
        const qsizetype nColon = declaration.indexOf(u':');
        if (nColon < 0)
            continue;
        const QString name = declaration.left(nColon).trimmed().toString().toLower();
        QStringView value = declaration.mid(nColon + 1).trimmed();
        // The mark is cut off, all ten characters, so that the value reads; it is not written out
        // again.
        if (value.endsWith(u"!important", Qt::CaseInsensitive))
            value = value.chopped(10).trimmed();
        std::optional<QString> rebuilt = RebuildValue(name, value);
        // Merging under background-color lets "background" and "background-color" replace each
        // other, so the later one counts.
        if (rebuilt)
            MergeDeclarations(kept, {{name == u"background" ? u"background-color"_qs : name, std::move(*rebuilt)}});
    }
    return kept;
}

void CHtmlPageStyle::MergeDeclarations(Declarations &into, const Declarations &from)
{
    for (const auto &declaration : from) {
        const QString &name = declaration.first;
        auto it = std::find_if(into.begin(), into.end(), [&name](const auto &d) { return d.first == name; });
        // A replaced value keeps the place of the first one: color: red; width: 5px merged with
        // color: blue gives color: blue; width: 5px. This also keeps one entry for each name, so
        // repeats do not add to the count in WriteSheet.
        if (it != into.end())
            it->second = declaration.second;
        else
            into.push_back(declaration);
    }
}

QString CHtmlPageStyle::JoinDeclarations(const Declarations &declarations)
{
    QStringList joined;
    for (const auto &[name, value] : declarations)
        joined.append(name + u": "_qs + value);
    return joined.join(u"; ");
}

QString CHtmlPageStyle::RebuildDeclarations(QStringView text)
{
    // The result can hold double quotes, from font-family and background-image, so a caller that
    // puts it into a double-quoted attribute has to escape them.
    return JoinDeclarations(ReadDeclarations(text));
}

// A compound is an element name or '*', then classes, ids and link states;
// compounds are joined by blanks (descendants) or '>' (children).
std::optional<QString> CHtmlPageStyle::RebuildSelector(QStringView selector)
{
    QString spaced = selector.toString();
    // With blanks around each '>', "ul>li" and "ul > li" split into the same three parts and give
    // the same text.
    spaced.replace(u'>', u" > "_qs);
    QString out;
    int nCompounds = 0;
    // True where a compound has to follow. Starting with true refuses a leading '>' and keeps a
    // blank from being written before the first compound.
    bool bAfterCombinator = true;
    for (QStringView part : SplitSpaces(spaced)) {
        if (part == u">") {
            if (bAfterCombinator)
                return std::nullopt;
            out.append(u" > ");
            bAfterCombinator = true;
            continue;
        }
        if (++nCompounds > kMaxSelectorCompounds)
            return std::nullopt;
        qsizetype i = 0;
        while (i < part.size() && (IsLetter(part[i]) || IsDigit(part[i]) || part[i] == u'*'))
            ++i;
        const QString element = part.left(i).toString().toLower();
        // A compound such as ".news" has no element name and is accepted without asking.
        if (!element.isEmpty() && element != u"*" && !m_isKeptElement(element))
            return std::nullopt;
        QString compound = element;
        while (i < part.size()) {
            const QChar mark = part[i];
            qsizetype j = i + 1;
            // A name runs to the next mark, so anything foreign in it, such as the bracket in
            // ".a[b]", is left for IsName to refuse.
            while (j < part.size() && part[j] != u'.' && part[j] != u'#' && part[j] != u':')
                ++j;
            const QStringView name = part.mid(i + 1, j - i - 1);
            const bool bState = mark == u':' && IsOneOf(name, {u"link", u"visited", u"hover", u"active"});
            // A '+', '~' or '[' behind the element lands here as an unknown mark and refuses the
            // selector. So does "a::before", where the name after the first colon is empty.
            if ((mark != u'.' && mark != u'#' && !bState) || !IsName(name))
                return std::nullopt;
            // Class and id names keep their case while the element is lower-cased: "TD.News>a"
            // gives "td.News > a".
            compound += mark + name.toString();
            i = j;
        }
        if (compound.isEmpty())
            return std::nullopt;
        if (!bAfterCombinator)
            out.append(u' ');
        out.append(compound);
        bAfterCombinator = false;
    }
    // Refuses an empty selector, as a trailing comma leaves one, and a chain that ends in '>'.
    if (nCompounds == 0 || bAfterCombinator)
        return std::nullopt;
    return out;
}

void CHtmlPageStyle::AddSheet(QStringView text, int nMaxSelectors)
{
    SheetReader reader(text);
    while (!reader.AtEnd()) {
        if (reader.Peek() == u'@') {
            // At-rules go whole: a statement up to its ';', or its block.
            reader.ReadUntil(u";{");
            // ReadUntil stopped at ';', at '{' or at the end, so these branches cover what can
            // follow. The block is read only to move past it; rules nested in an @media go with
            // it.
            if (!reader.AtEnd() && reader.Peek() == u'{')
                reader.ReadBlock();
            else if (!reader.AtEnd())
                reader.Skip();
            continue;
        }
        const QString prelude = reader.ReadUntil(u"{");
        // A prelude without a block has nothing to apply and ends the sheet.
        if (reader.AtEnd())
            break;
        // The declarations are read once for the whole selector list, so their fonts and pictures
        // are counted once, even if no selector is kept afterwards.
        const Declarations declarations = ReadDeclarations(reader.ReadBlock());
        if (declarations.empty())
            continue;
        for (QStringView selector : QStringView(prelude).split(u',')) {
            const std::optional<QString> rebuilt = RebuildSelector(selector);
            // A refused selector drops out alone; the others in its list still get the
            // declarations.
            if (!rebuilt)
                continue;
            // Looked up by the rebuilt text, so spellings that differ in blanks or in the case of
            // the element meet in one rule.
            const auto known = m_ruleOfSelector.constFind(*rebuilt);
            if (known != m_ruleOfSelector.cend()) {
                // Still reached when the limit is full: known selectors go on taking declarations
                // while new ones are dropped. The limit is tested against the rules of all sheets
                // read so far.
                MergeDeclarations(m_rules[known.value()].declarations, declarations);
            } else if (static_cast<int>(m_rules.size()) < nMaxSelectors) {
                // The index is taken before push_back, so it is the place the new rule gets.
                // Indexes stay valid when the vector grows, and rules are not removed or
                // reordered, which the map depends on.
                m_ruleOfSelector.insert(*rebuilt, m_rules.size());
                m_rules.push_back(Rule{*rebuilt, declarations});
            }
        }
    }
}

QString CHtmlPageStyle::WriteSheet(int nDeclarations) const
{
    QString out;
    size_t nWritten = 0;
    for (const Rule &rule : m_rules) {
        nWritten += rule.declarations.size();
        // Stops at the first rule that does not fit instead of trying smaller ones behind it: with
        // rules of 3, 4 and 2 declarations and a limit of 6, only the first is written. A negative
        // limit counts as 0 and writes nothing, since AddSheet stores no rule without
        // declarations.
        if (nWritten > static_cast<size_t>(std::max(nDeclarations, 0)))
            break;
        out += rule.selector + u" { "_qs + JoinDeclarations(rule.declarations) + u" }\n"_qs;
    }
    return out;
}
