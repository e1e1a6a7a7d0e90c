/*
 * Checks the conversions between GBK and UTF-8 and the cutting of GBK text at a byte limit. Most
 * cases are tables of input and expected bytes, with the row's name traced so that a failure shows
 * which one broke. Bad input is never an error here: it turns into U+FFFD on the way to UTF-8 and
 * into '?' on the way to GBK. Long runs and parallel calls check that the results depend neither
 * on the length of the text nor on other threads.
 */
#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using platform::GbkCutLength;
using platform::GbkToUtf8;
using platform::Utf8ToGbk;

// "中" is D6 D0 in GBK, "文" is CE C4.
const std::string kZhong = "\xD6\xD0";
const std::string kWen = "\xCE\xC4";
// U+FFFD, the replacement character, in UTF-8.
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(GbkTextTest, GbkToUtf8ReplacesBadAndCutSequences)
{
    struct Row {
        const char *name;
        std::string gbk;
        std::string utf8;
    };
    // Literals such as "\xD6" "0" are split because a hex escape takes in every hex digit after
    // it. The nul row passes its length, as the string would otherwise end at the nul.
    const Row rows[] = {
        {"ascii only", "abc 123", "abc 123"},
        {"mixed", "A" + kZhong + kWen + "B", "A\xE4\xB8\xAD\xE6\x96\x87" "B"},
        {"lead byte before a non-trail ascii keeps the ascii", "\xD6" "0", kReplacement + "0"},
        {"0x40 is a trail byte", "\xD6\x40", "\xE8\xAB\xA4"},
        {"lead byte cut at the end", kZhong + "\xD6", "\xE4\xB8\xAD" + kReplacement},
        {"lone 0xFF", "x\xFF" "y", "x" + kReplacement + "y"},
        {"0x80 is the euro sign of code page 936", "\x80", "\xE2\x82\xAC"},
        {"embedded nul kept", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"empty", "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GbkToUtf8(row.gbk), row.utf8);
    }
}

// Every bad sequence gives one replacement, wherever it lies and however
// many follow each other; what follows it is converted as before.
TEST(GbkTextTest, EachBadSequenceAppendsOneReplacement)
{
    struct Row {
        const char *name;
        std::string gbk;
        std::string utf8;
    };
    const std::string kZhongUtf8 = "\xE4\xB8\xAD";
    // A lead byte with a bad trail uses up one byte, and the trail is then judged by itself: D6 FF
    // 61 gives two replacements and "a".
    const Row rows[] = {
        {"bad trail pairs back to back", "\xD6" "0\xD6" "1\xD6" "2",
         kReplacement + "0" + kReplacement + "1" + kReplacement + "2"},
        {"lone bytes back to back", "\xFF\xFF\xFF", kReplacement + kReplacement + kReplacement},
        {"bad first, good last", "\xFF" + kZhong, kReplacement + kZhongUtf8},
        {"good first, bad last", kZhong + "\xFF", kZhongUtf8 + kReplacement},
        {"lead byte before a lead byte", "\xD6\xFF" "a", kReplacement + kReplacement + "a"},
        {"only a cut lead byte", "\xD6", kReplacement},
        {"bad pair between good text", "ab\xD6\x0A" "cd", "ab" + kReplacement + "\x0A" "cd"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GbkToUtf8(row.gbk), row.utf8);
    }
}

// A page-sized run of bad sequences, past the converter's working buffer
// many times over, comes out whole: one replacement for each, every ASCII
// trail kept, in order (the cost of such a run is measured in bench/).
TEST(GbkTextTest, LongRunsOfBadSequencesConvertWhole)
{
    constexpr size_t kPairs = 128 * 1024;
    std::string gbk;
    std::string expected;
    for (size_t i = 0; i < kPairs; ++i) {
        // The digits 0x30 to 0x39 lie below the GBK trail range, which starts at 0x40, so no pair
        // forms; their changing values reveal a lost or swapped byte.
        const char trail = static_cast<char>('0' + i % 10);
        gbk += '\xD6';
        gbk += trail;
        expected += kReplacement;
        expected += trail;
        // A good character after each thousand pairs, 131 in all, shows that conversion recovers
        // in the middle of the run.
        if (i % 1000 == 999) {
            gbk += kZhong;
            expected += "\xE4\xB8\xAD";
        }
    }
    EXPECT_EQ(GbkToUtf8(gbk), expected);

    // Continuation bytes with no lead byte: each one gives its own '?'.
    std::string utf8(kPairs, '\x80');
    utf8 += "\xE4\xB8\xAD";
    EXPECT_EQ(Utf8ToGbk(utf8), std::string(kPairs, '?') + kZhong);
}

TEST(GbkTextTest, Utf8ToGbkMarksWhatGbkCannotHold)
{
    struct Row {
        const char *name;
        std::string utf8;
        std::string gbk;
    };
    // A sequence gives one mark however many bytes it has: the four-byte emoji and the two bytes
    // left of a cut character both become a single '?'.
    const Row rows[] = {
        {"mixed", "A\xE4\xB8\xAD\xE6\x96\x87" "B", "A" + kZhong + kWen + "B"},
        {"emoji has no GBK form", "a\xF0\x9F\x98\x80" "b", "a?b"},
        {"bad lead byte", "\xC3" "A", "?A"},
        {"sequence cut at the end", "a\xE4\xB8", "a?"},
        {"stray continuation byte", "\x80" "z", "?z"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Utf8ToGbk(row.utf8), row.gbk);
    }
}

TEST(GbkTextTest, SourceLiteralsAndLongTextRoundTrip)
{
    EXPECT_EQ(platform::Gbk(u8"宋体"), "\xCB\xCE\xCC\xE5");
    EXPECT_EQ(platform::Gbk(u8"正在连接游戏服务器......"), Utf8ToGbk("正在连接游戏服务器......"));

    // Long enough to make the converter grow its buffer several times.
    std::string gbk;
    // Each group of one "x" and six characters takes 13 bytes, an odd number, so characters start
    // at both even and odd offsets.
    for (int i = 0; i < 5000; ++i)
        gbk += i % 7 == 0 ? std::string("x") : kZhong;
    EXPECT_EQ(Utf8ToGbk(GbkToUtf8(gbk)), gbk);
}

TEST(GbkTextTest, ConvertsFromSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so no lock is needed; the vector is read after the
    // joins.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&failures, t] {
            for (int i = 0; i < 500; ++i) {
                // The lone D6 becomes U+FFFD, which GBK cannot hold, so the way back yields '?'
                // and not the byte.
                if (Utf8ToGbk(GbkToUtf8(kZhong + "\xD6" "0" + kWen)) != kZhong + "?0" + kWen)
                    ++failures[t];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(GbkTextTest, CutsNeverSplitACharacter)
{
    struct Row {
        const char *name;
        std::string gbk;
        size_t nMax;
        size_t nExpected;
    };
    const std::string text = kZhong + "a" + kWen;  // D6 D0 61 CE C4
    // A byte such as D0 can be a lead or a trail, so the answer depends on the characters before
    // it. In 61 D6 D0 CE C4 a limit of 4 falls between CE and C4, and the cut moves back to 3.
    const Row rows[] = {
        {"0 bytes", text, 0, 0},
        {"1 byte would split the first character", text, 1, 0},
        {"2 bytes hold the first character", text, 2, 2},
        {"3 bytes end on the ascii", text, 3, 3},
        {"4 bytes would split the last character", text, 4, 3},
        {"exact length", text, 5, 5},
        {"more than the length", text, 99, 5},
        {"odd count after ascii", "a" + kZhong + kWen, 3, 3},
        {"odd count inside a character", "a" + kZhong + kWen, 4, 3},
        {"1 byte of ascii", "ab", 1, 1},
        {"a lone lead byte at the end counts alone", "a\xD6", 2, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GbkCutLength(row.gbk, row.nMax), row.nExpected);
        EXPECT_EQ(platform::GbkTruncate(row.gbk, row.nMax), row.gbk.substr(0, row.nExpected));
    }
}

}  // namespace
