/*
 * Turns character references into the characters they stand for. DecodeCharacterReferences goes
 * from one '&' to the next and lets ReadCharacterReference try each; that hands "&#" to
 * ReadNumericReference and looks other names up in a table built on first use. Both paths end in
 * FromCodePoint. The length they report steers the walk: 0 means nothing was read and the '&'
 * stays as text.
 */
#include "controls/page/HtmlCharacterReferences.h"

#include <QHash>
#include <algorithm>

namespace {

// Longer than any name of the set ("thetasym") and any number of a
// character ("#x10FFFF", "#1114111"), with room for leading zeros.
constexpr qsizetype kMaxReferenceChars = 16;
constexpr char32_t kReplacement = 0xFFFD;

// The keys keep their case, because case tells characters apart: "dagger" is U+2020 and "Dagger"
// U+2021. The table is filled once, in the static's initializer, and only read afterwards.
const QHash<QString, char32_t> &GetNamedReferences()
{
    static const QHash<QString, char32_t> s_names = [] {
        QHash<QString, char32_t> names;
        // U+00A0 to U+00FF in their order.
        const char *const latin1[] = {
            "nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf", "laquo",
            "not", "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro", "para", "middot",
            "cedil", "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",
            "Atilde", "Auml", "Aring", "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute",
            "Icirc", "Iuml", "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash",
            "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig", "agrave", "aacute", "acirc", "atilde",
            "auml", "aring", "aelig", "ccedil", "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc",
            "iuml", "eth", "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave",
            "uacute", "ucirc", "uuml", "yacute", "thorn", "yuml"};
        // A name's place in the list is its code: "copy" is at index 9 and so gets 0xA0 + 9 =
        // 0xA9. A name dropped or moved would shift the ones after it.
        char32_t c = 0xA0;
        for (const char *pszName : latin1)
            names.insert(QString::fromLatin1(pszName), c++);
        // The Greek letters, capital then small, in their order (no capital
        // final sigma).
        const char *const greek[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta",
                                     "Iota", "Kappa", "Lambda", "Mu", "Nu", "Xi", "Omicron", "Pi", "Rho", "",
                                     "Sigma", "Tau", "Upsilon", "Phi", "Chi", "Psi", "Omega"};
        // The index is the distance from alpha in both cases: Sigma at 18 gives 0x391 + 18 = 0x3A3
        // and sigma 0x3B1 + 18 = 0x3C3. The skipped slot at 17 keeps the later letters in step;
        // the small final sigma comes from the table below as "sigmaf".
        for (int i = 0; i < 25; ++i) {
            if (greek[i][0] == '\0')
                continue;
            const QString capital = QString::fromLatin1(greek[i]);
            names.insert(capital, static_cast<char32_t>(0x391 + i));
            names.insert(capital.left(1).toLower() + capital.mid(1), static_cast<char32_t>(0x3B1 + i));
        }
        const struct {
            const char *pszName;
            char32_t c;
        } others[] = {
            {"quot", 0x22}, {"amp", 0x26}, {"apos", 0x27}, {"lt", 0x3C}, {"gt", 0x3E}, {"OElig", 0x152},
            {"oelig", 0x153}, {"Scaron", 0x160}, {"scaron", 0x161}, {"Yuml", 0x178}, {"fnof", 0x192},
            {"circ", 0x2C6}, {"tilde", 0x2DC}, {"sigmaf", 0x3C2}, {"thetasym", 0x3D1}, {"upsih", 0x3D2},
            {"piv", 0x3D6}, {"ensp", 0x2002}, {"emsp", 0x2003}, {"thinsp", 0x2009}, {"zwnj", 0x200C},
            {"zwj", 0x200D}, {"lrm", 0x200E}, {"rlm", 0x200F}, {"ndash", 0x2013}, {"mdash", 0x2014},
            {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"sbquo", 0x201A}, {"ldquo", 0x201C}, {"rdquo", 0x201D},
            {"bdquo", 0x201E}, {"dagger", 0x2020}, {"Dagger", 0x2021}, {"bull", 0x2022}, {"hellip", 0x2026},
            {"permil", 0x2030}, {"prime", 0x2032}, {"Prime", 0x2033}, {"lsaquo", 0x2039}, {"rsaquo", 0x203A},
            {"oline", 0x203E}, {"frasl", 0x2044}, {"euro", 0x20AC}, {"image", 0x2111}, {"weierp", 0x2118},
            {"real", 0x211C}, {"trade", 0x2122}, {"alefsym", 0x2135}, {"larr", 0x2190}, {"uarr", 0x2191},
            {"rarr", 0x2192}, {"darr", 0x2193}, {"harr", 0x2194}, {"crarr", 0x21B5}, {"lArr", 0x21D0},
            {"uArr", 0x21D1}, {"rArr", 0x21D2}, {"dArr", 0x21D3}, {"hArr", 0x21D4}, {"forall", 0x2200},
            {"part", 0x2202}, {"exist", 0x2203}, {"empty", 0x2205}, {"nabla", 0x2207}, {"isin", 0x2208},
            {"notin", 0x2209}, {"ni", 0x220B}, {"prod", 0x220F}, {"sum", 0x2211}, {"minus", 0x2212},
            {"lowast", 0x2217}, {"radic", 0x221A}, {"prop", 0x221D}, {"infin", 0x221E}, {"ang", 0x2220},
            {"and", 0x2227}, {"or", 0x2228}, {"cap", 0x2229}, {"cup", 0x222A}, {"int", 0x222B}, {"there4", 0x2234},
            {"sim", 0x223C}, {"cong", 0x2245}, {"asymp", 0x2248}, {"ne", 0x2260}, {"equiv", 0x2261}, {"le", 0x2264},
            {"ge", 0x2265}, {"sub", 0x2282}, {"sup", 0x2283}, {"nsub", 0x2284}, {"sube", 0x2286}, {"supe", 0x2287},
            {"oplus", 0x2295}, {"otimes", 0x2297}, {"perp", 0x22A5}, {"sdot", 0x22C5}, {"lceil", 0x2308},
            {"rceil", 0x2309}, {"lfloor", 0x230A}, {"rfloor", 0x230B}, {"lang", 0x2329}, {"rang", 0x232A},
            {"loz", 0x25CA}, {"spades", 0x2660}, {"clubs", 0x2663}, {"hearts", 0x2665}, {"diams", 0x2666},
        };
        for (const auto &other : others)
            names.insert(QString::fromLatin1(other.pszName), other.c);
        return names;
    }();
    return s_names;
}

// A character past U+FFFF comes back as two UTF-16 units, so the result may be longer than one
// QChar.
QString FromCodePoint(char32_t c)
{
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = kReplacement;
    return QString::fromUcs4(&c, 1);
}

// Expects the caller to have seen "&#" at the start. Without a digit, as in "&#;" or "&#x", it
// leaves nLength at the caller's 0. "&#65;" goes through 6 to 65 and gives "A" with a length of 5.
QString ReadNumericReference(QStringView text, qsizetype &nLength)
{
    const bool bHex = text.size() > 2 && (text[2] == u'x' || text[2] == u'X');
    qsizetype i = bHex ? 3 : 2;
    const qsizetype nDigits = i;
    uint64_t nValue = 0;
    // The limit counts from the '&', so at most 14 decimal or 13 hexadecimal digits are read;
    // digits after those stay in the text.
    for (; i < text.size() && i < kMaxReferenceChars; ++i) {
        const char16_t u = text[i].unicode();
        int nDigit = -1;
        if (u >= u'0' && u <= u'9')
            nDigit = u - u'0';
        else if (bHex && (u | 0x20) >= u'a' && (u | 0x20) <= u'f')
            nDigit = (u | 0x20) - u'a' + 10;
        if (nDigit < 0)
            break;
        // Held at 0x110000, one past the last code point, so a long number cannot overflow or wrap
        // round to a real character; FromCodePoint then replaces it.
        nValue = std::min<uint64_t>(nValue * (bHex ? 16 : 10) + static_cast<uint64_t>(nDigit), 0x110000);
    }
    if (i == nDigits)
        return QString();
    // The semicolon is optional but is taken when there: "&#65 " has a length of 4 and keeps its
    // blank.
    nLength = i < text.size() && text[i] == u';' ? i + 1 : i;
    return FromCodePoint(static_cast<char32_t>(nValue));
}

}  // namespace

// Callers tell success by nLength, which is set to 0 first and changed only once a reference has
// been read.
QString ReadCharacterReference(QStringView text, qsizetype &nLength)
{
    nLength = 0;
    if (text.size() < 2 || text[0] != u'&')
        return QString();
    if (text[1] == u'#')
        return ReadNumericReference(text, nLength);
    qsizetype i = 1;
    // Digits belong to names such as "frac14". The whole run is the name and no shorter beginning
    // is tried: "&amp=" reads as '&', while "&ampx" is unknown and stays as written.
    while (i < text.size() && i < kMaxReferenceChars && text[i].isLetterOrNumber() && text[i].unicode() < 0x80)
        ++i;
    if (i == 1)
        return QString();
    const auto found = GetNamedReferences().constFind(text.mid(1, i - 1).toString());
    if (found == GetNamedReferences().cend())
        return QString();
    nLength = i < text.size() && text[i] == u';' ? i + 1 : i;
    return FromCodePoint(found.value());
}

QString DecodeCharacterReferences(QStringView text)
{
    QString decoded;
    // Enough for the whole result: a reference takes at least three characters and gives at most
    // two.
    decoded.reserve(text.size());
    qsizetype nDone = 0;
    for (qsizetype nAt = text.indexOf(u'&'); nAt >= 0; nAt = text.indexOf(u'&', nAt + 1)) {
        qsizetype nLength = 0;
        const QString characters = ReadCharacterReference(text.mid(nAt), nLength);
        // nDone stays where it is, so this '&' is copied later with the plain text around it.
        if (nLength == 0)
            continue;
        decoded.append(text.mid(nDone, nAt - nDone));
        decoded.append(characters);
        nDone = nAt + nLength;
        // The loop searches from nAt + 1, which is now the first character after the reference.
        // Decoded characters are never read again: "&amp;lt;" gives "&lt;" and not '<'.
        nAt = nDone - 1;
    }
    // The rest after the last reference, or the whole text when none was read.
    decoded.append(text.mid(nDone));
    return decoded;
}
