#include "controls/page/PageDecoding.h"

#include "controls/page/CHtmlPageReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

constexpr qsizetype kPageChars = CHtmlPageReader::kMaxPageChars;

std::vector<uint8_t> PageOfRepeats(const std::string &strHead, const std::string &strUnit, size_t nCount,
                                   const std::string &strTail = std::string())
{
    std::string body = strHead;
    body.reserve(strHead.size() + strUnit.size() * nCount + strTail.size());
    for (size_t i = 0; i < nCount; ++i)
        body += strUnit;
    body += strTail;
    return std::vector<uint8_t>(body.begin(), body.end());
}

// Pages far longer than the reader keeps, in each encoding: the text holds
// every character the reader keeps, whole (no replacement where the cut
// fell), and little more, however long the body.
TEST(PageDecodingTest, LongPagesAreDecodedToWhatTheReaderKeeps)
{
    struct Row {
        const char *name;
        std::vector<uint8_t> body;
        QString head;       // the decoded text starts with it
        QChar unit;         // then holds only this character
        qsizetype nMaxChars;  // the most the bytes decoded can give
    };
    const std::string kZhongGbk = "\xD6\xD0";
    const std::string kZhongUtf8 = "\xE4\xB8\xAD";
    const QChar kZhong(0x4E2D);
    // A byte-order mark, the head and the character the cap splits.
    const qsizetype nOneEach = kPageChars + 32;
    const Row rows[] = {
        // The cap is even: after three bytes it falls inside a character.
        {"GBK by default, cut inside a character", PageOfRepeats("<p>", kZhongGbk, 1 << 19), u"<p>"_qs, kZhong,
         nOneEach},
        {"GBK cut between characters", PageOfRepeats("<p>x", kZhongGbk, 1 << 19), u"<p>x"_qs, kZhong,
         nOneEach},
        {"an unknown charset is GBK", PageOfRepeats("<meta charset=x-none>", kZhongGbk, 1 << 19),
         u"<meta charset=x-none>"_qs, kZhong, nOneEach},
        // Valid in every byte the reader can see: the bad last byte is past them.
        {"UTF-8 with a bad last byte", PageOfRepeats("<meta charset=utf-8>", kZhongUtf8, 300000, "\xFF"),
         u"<meta charset=utf-8>"_qs, kZhong, nOneEach},
        // One byte more than the row above moves the cap inside a character.
        {"UTF-8 cut inside a character", PageOfRepeats("<meta charset=utf-8>x", kZhongUtf8, 300000),
         u"<meta charset=utf-8>x"_qs, kZhong, nOneEach},
        {"UTF-8 that is not is GBK", PageOfRepeats("<meta charset=utf-8>\xFF", "a", 1 << 20),
         u"<meta charset=utf-8>\uFFFD"_qs, QChar(u'a'), 2 * kPageChars + 16},
        {"UTF-16 by its mark", PageOfRepeats("\xFF\xFE<\0p\0>\0"s, "\x2D\x4E", 1 << 19), u"<p>"_qs, kZhong,
         nOneEach},
        {"Latin-1 declared", PageOfRepeats("<meta charset=iso-8859-1>", "\xE9", 1 << 19),
         u"<meta charset=iso-8859-1>"_qs, QChar(0xE9), nOneEach},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = DecodePage(row.body);
        ASSERT_TRUE(text.startsWith(row.head)) << text.left(40).toStdString();
        const QStringView rest = QStringView(text).mid(row.head.size());
        EXPECT_GE(text.size(), kPageChars);
        EXPECT_LE(text.size(), row.nMaxChars);
        EXPECT_EQ(rest.count(row.unit), rest.size()) << "a character other than the page's";
    }
}

TEST(PageDecodingTest, ShortPagesAreDecodedWhole)
{
    struct Row {
        const char *name;
        std::string body;
        QString text;
    };
    const Row rows[] = {
        {"GBK", "<p>\xB9\xE3\xB8\xE6 ad", u"<p>\u5E7F\u544A ad"_qs},
        {"GBK with a bad pair", "<p>\xD6" "0", u"<p>\uFFFD0"_qs},
        {"UTF-8", "<meta charset=utf-8><p>\xE5\xB9\xBF", u"<meta charset=utf-8><p>\u5E7F"_qs},
        {"UTF-8 that is not", "<meta charset=utf-8><p>\xB9\xE3", u"<meta charset=utf-8><p>\u5E7F"_qs},
        {"empty", "", QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DecodePage(std::vector<uint8_t>(row.body.begin(), row.body.end())), row.text);
    }
}

}  // namespace
