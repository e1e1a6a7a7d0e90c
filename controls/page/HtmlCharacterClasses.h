#pragma once
// The character classes the page reader, its style sheet reader and the
// page builder share. A page's markup and its style sheets name the same
// blanks (space, tab, line feed, carriage return, form feed) and spell
// names and keywords in ASCII; letters of other scripts are text.
#include <QChar>

inline bool IsAsciiLetter(QChar c)
{
    const char16_t u = c.unicode() | 0x20;
    return u >= u'a' && u <= u'z';
}

inline bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// A blank between tags, attributes, declarations and words of text.
inline bool IsHtmlSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f';
}

// A blank that collapses in text, and a paragraph separator, which the text
// cursor would take for a block of its own that the reader never counted.
inline bool IsCollapsedBlank(QChar c)
{
    return IsHtmlSpace(c) || c == QChar::ParagraphSeparator;
}
