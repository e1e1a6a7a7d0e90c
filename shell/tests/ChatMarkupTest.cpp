/*
 * Parses chat texts with ParseChatMarkup and compares the runs it returns with the runs expected.
 * Describe turns one run into a short string and DescribeAll does so for a whole text, so a table
 * row or an escaped name is checked by comparing lists of strings. The rule line and cutting tests
 * read the run's fields directly instead. Names go through platform::EscapeChatText or a
 * CMainGameRule on a fake host before they are parsed, which ties the writers of chat text to its
 * reader. ParseChatNumber is checked on its own at the end.
 */
#include "shell/ChatMarkup.h"

#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "platform/ChatText.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

namespace {

// A run as "'text'" when untagged, else "<h.. c.. [f..] [l..] [e..] [p] [z..]>'text'".
std::string Describe(const ChatRun &run)
{
    // An untagged run prints differently from a tagged one in the default format, so 'x' and <h180
    // c0>'x' do not compare equal.
    if (!run.bTagged)
        return "'" + run.strText + "'";
    std::string s = "<h" + std::to_string(run.nHeight) + " c" + std::to_string(run.crColor);
    // The face appears only when it is not the default, so an expected string without an f part
    // also asserts the default face.
    if (run.strFace != GetChatDefaultFace())
        s += " f" + run.strFace;
    if (!run.strLink.empty())
        s += " l" + run.strLink;
    // The letters come out in the fixed order u, b, i, l whatever their order in the tag, so
    // "<e=bu>" is expected as "eub".
    std::string letters;
    if (run.dwEffects & kChatUnderline)
        letters += 'u';
    if (run.dwEffects & kChatBold)
        letters += 'b';
    if (run.dwEffects & kChatItalic)
        letters += 'i';
    if (run.dwEffects & kChatLink)
        letters += 'l';
    if (!letters.empty())
        s += " e" + letters;
    if (run.bSign)
        s += " p";
    // The flag decides, not the number, because 0 is a possible value: "<z=>x" gives z0, while a
    // run without the item prints no z at all.
    if (run.bHasFace)
        s += " z" + std::to_string(run.nFace);
    return s + ">'" + run.strText + "'";
}

std::vector<std::string> DescribeAll(std::string_view text, int32_t nCap = 2000, bool bLinks = true)
{
    ChatMarkupOptions options;
    options.nSizeCap = nCap;
    options.bLinksEnabled = bLinks;
    std::vector<std::string> out;
    for (const ChatRun &run : ParseChatMarkup(text, options))
        out.push_back(Describe(run));
    return out;
}

// One table row. nCap is the largest text size let through, so "<s=5000>" with a cap of 300 gives
// h300.
struct MarkupCase {
    const char *name;
    std::string input;
    int32_t nCap;
    bool bLinks;
    std::vector<std::string> expected;
};

// Each row lists the complete result, so a missing, extra or empty run fails as surely as a wrong
// value. For example "<><z=7>" must give two runs, both with empty text.
TEST(ChatMarkup, PiecesTagsAndValues)
{
    const std::vector<MarkupCase> cases = {
        {"text, colour, back to default", "abc<c=255>def<>ghi", 2000, true,
         {"'abc'", "<h180 c255>'def'", "<h180 c0>'ghi'"}},
        {"size above the cap", "<s=5000>x", 300, true, {"<h300 c0>'x'"}},
        {"size at the cap", "<s=300>x", 300, true, {"<h300 c0>'x'"}},
        {"key after a letter is no item", "<cs=200>x", 2000, true, {"<h180 c0>'x'"}},
        {"only the first occurrence counts", "<cs=200,s=250>x", 2000, true, {"<h180 c0>'x'"}},
        {"key after a blank", "<c=255 s=250>x", 2000, true, {"<h250 c255>'x'"}},
        {"sign allowed", "<s=+250>x", 2000, true, {"<h250 c0>'x'"}},
        {"zero size is the default", "<s=0>x", 2000, true, {"<h180 c0>'x'"}},
        {"negative size is the default", "<s=-40>x", 2000, true, {"<h180 c0>'x'"}},
        {"long digit run saturates under the cap", "<s=99999999999999999999>x", 2000, true, {"<h2000 c0>'x'"}},
        {"long colour saturates", "<c=99999999999999999999>x", 2000, true, {"<h180 c2147483647>'x'"}},
        {"effects in any order", "<e=bu>x", 2000, true, {"<h180 c0 eub>'x'"}},
        {"unknown letters ignored", "<c=255,s=200,e=xbz>x", 2000, true, {"<h200 c255 eb>'x'"}},
        {"link while links are on", "<e=l,l=target>x", 2000, true, {"<h180 c0 ltarget el>'x'"}},
        {"no link while links are off", "<e=l,l=target>x", 2000, false, {"<h180 c0 ltarget>'x'"}},
        {"sign letter", "<l=http://a/,e=pl>go", 2000, true, {"<h180 c0 lhttp://a/ el p>'go'"}},
        {"face name to the comma", "<f=Arial,c=255>x", 2000, true, {"<h180 c255 fArial>'x'"}},
        {"value ends at the tag", "<l=a>b,c>", 2000, true, {"<h180 c0 la>'b,c>'"}},
        {"emoticon and no text", "<z=12>", 2000, true, {"<h180 c0 z12>''"}},
        {"emoticon reads three characters", "<z=1234>", 2000, true, {"<h180 c0 z123>''"}},
        {"emoticon as chat text", "<><z=7>", 2000, true, {"<h180 c0>''", "<h180 c0 z7>''"}},
        {"emoticon with no digits", "<z=>x", 2000, true, {"<h180 c0 z0>'x'"}},
        {"a '<' without '>' is text", "a<b", 2000, true, {"'a'", "'<b'"}},
        {"'>' inside the text", "x<c=1>y>z", 2000, true, {"'x'", "<h180 c1>'y>z'"}},
        {"lone '<' and empty tag", "< <>", 2000, true, {"'< '", "<h180 c0>''"}},
        {"a doubled '<' is one '<' of text", "<<>", 2000, true, {"'<>'"}},
        {"doubled '<' in a tag's text", "<c=255><<b>B<</b>x", 2000, true, {"<h180 c255>'<b>B</b>x'"}},
        {"a pair, then a tag", "<<<c=1>x", 2000, true, {"'<'", "<h180 c1>'x'"}},
        {"a '<' of text leaves a tag open", "<c=1<<x>y", 2000, true, {"'<c=1<x>y'"}},
        {"unclosed tag at the end", "ok<x=1,e=b", 2000, true, {"'ok'", "'<x=1,e=b'"}},
        {"empty text", "", 2000, true, {}},
        {"line ends stay in the text", "<c=8421440>hi\r\n", 2000, true, {"<h180 c8421440>'hi\r\n'"}},
    };
    for (const MarkupCase &row : cases) {
        // The expectation below does not stop the loop, so the row's name is attached to tell
        // failures apart.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DescribeAll(row.input, row.nCap, row.bLinks), row.expected);
    }
}

// Outside text written through the escape reads as it is, whatever markup
// it holds, in the format of the tag before it: no tag, face or link of its
// own, and the text after it keeps that format too.
TEST(ChatMarkup, EscapedTextReadsAsItIs)
{
    // The samples put '<' alone, doubled and at the end, hold complete tags, and place a tag
    // between two double-byte characters.
    const std::string names[] = {
        "<b>B</b>", "<", "<<", ">", "a<c=255>b", "<z=12>", "<><z=7>", "x<", "<e=l,l=http://a/>go",
        platform::Gbk(u8"庄<s=5000>家"),
    };
    for (const std::string &strName : names) {
        SCOPED_TRACE(strName);
        // The "!" after the name has to join the same run, which shows that the escape neither
        // splits the text nor changes its format. The run holds the plain name, not its escaped
        // form.
        const std::vector<std::string> expected = {"'> '", "<h180 c2906200>'" + strName + "!'"};
        EXPECT_EQ(DescribeAll("> <c=2906200>" + platform::EscapeChatText(strName) + "!"), expected);
        EXPECT_EQ(DescribeAll(platform::EscapeChatText(strName)), std::vector<std::string>{"'" + strName + "'"});
    }
}

// The rule object's lines name the banker and the winners: those names read
// as written too, each in the line's red.
TEST(ChatMarkup, RuleLinesShowSeatNamesAsWritten)
{
    FakeRuleHost host;
    // Read as markup, the second name would become emoticon 3 and vanish from the text.
    host.m_seatNames = {"<b>A</b>", "<z=3>", "C", "D"};
    CMainGameRule rule(host);
    std::vector<uint8_t> result(CMainGameRule::kHandResultBodyBytes, 0);
    // Words 165 and 166 of the body, at byte offsets 660 and 664, mark the first two seats as
    // winners. The 1 goes into the low byte of a little-endian word.
    for (size_t nWinner : {0, 1})
        result[(165 + nWinner) * 4] = 1;
    rule.SetHandResult(result);
    const std::string lines[] = {rule.FormatRoundSummary(), rule.FormatHandResultLine()};
    // The trailing space belongs to the run, and the second line joins both winners with a comma
    // in a single run.
    const std::string names[] = {"<b>A</b> ", "<b>A</b>,<z=3> "};
    for (size_t n = 0; n < std::size(lines); ++n) {
        SCOPED_TRACE(lines[n]);
        bool bFound = false;
        for (const ChatRun &run : ParseChatMarkup(lines[n], ChatMarkupOptions())) {
            // This holds for every run of the line, not just the name, so a name taken as a tag is
            // caught wherever it lands.
            EXPECT_FALSE(run.bHasFace);
            EXPECT_EQ(run.dwEffects, 0u);
            if (run.strText == names[n]) {
                bFound = true;
                EXPECT_EQ(run.crColor, 255u);
            }
        }
        // The colour is checked only on a matching run, so without this a line that lacks the name
        // would pass.
        EXPECT_TRUE(bFound);
    }
}

TEST(ChatMarkup, FaceAndLinkAreCutToWholeCharacters)
{
    std::string strWide;
    for (int i = 0; i < 16; ++i)
        strWide += platform::Gbk(u8"宋");  // 32 bytes
    std::vector<ChatRun> runs = ParseChatMarkup("<f=" + strWide + ">x", {});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].strFace, strWide.substr(0, 30));  // 31 bytes would split the 16th

    // These are single-byte letters, so the cut falls exactly on the limit of 255 with no half
    // character to drop.
    std::string strLong(300, 'a');
    runs = ParseChatMarkup("<l=" + strLong + ",e=l>x", {});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].strLink, std::string(255, 'a'));
}

// Leading blanks are skipped, reading stops at the first character that is no digit, and no digits
// give 0. Values outside 32 bits stop at the nearest limit: 2147483648 reads as 2147483647.
TEST(ChatMarkup, NumbersReadAsTheSystemReadsThem)
{
    EXPECT_EQ(ParseChatNumber("  42abc"), 42);
    EXPECT_EQ(ParseChatNumber("-17"), -17);
    EXPECT_EQ(ParseChatNumber("x1"), 0);
    EXPECT_EQ(ParseChatNumber("2147483647"), 2147483647);
    EXPECT_EQ(ParseChatNumber("2147483648"), 2147483647);
    EXPECT_EQ(ParseChatNumber("-2147483648"), INT32_MIN);
    EXPECT_EQ(ParseChatNumber("-99999999999999"), INT32_MIN);
}

}  // namespace
