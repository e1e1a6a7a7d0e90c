#pragma once
// Character references of a page's text and attribute values: numeric ones
// (decimal and hexadecimal) and the named ones of the HTML 4 set, which the
// pages of the game's web server use. A reference that does not read stays
// as its characters; one that names no character (0, a surrogate, past
// U+10FFFF) becomes U+FFFD.
#include <QString>
#include <QStringView>

// The reference at the start of text (its '&'): the characters it stands
// for, and in nLength the characters of text it takes; an empty result when
// there is none there.
QString ReadCharacterReference(QStringView text, qsizetype &nLength);
// Every reference of the text decoded.
QString DecodeCharacterReferences(QStringView text);
