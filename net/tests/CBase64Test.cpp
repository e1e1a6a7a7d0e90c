/*
 * Checks the Base64 coder in both directions: known pairs, the line breaks of the text form, round
 * trips of binary data, and the decoder's handling of blanks, padding and bad characters. Bytes
 * turns string literals into the vectors the coder takes and returns.
 */
#include "net/channel/CBase64.h"

#include <gtest/gtest.h>

namespace {

// Stops at the string's own length, so it keeps bytes above 0x7F; a literal passed as a plain C
// string ends at its first zero byte.
std::vector<uint8_t> Bytes(const std::string &s)
{
    return {s.begin(), s.end()};
}

TEST(CBase64, StandardVectorsBothWays)
{
    struct Row {
        const char *plain;
        const char *encoded;
    } rows[] = {{"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"foobar", "Zm9vYmFy"}, {"fooba", "Zm9vYmE="}};
    // One coder serves all rows, so state left over from an earlier row would show up here.
    CBase64 base64;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.plain);
        std::string text;
        std::vector<uint8_t> array, decoded;
        ASSERT_TRUE(base64.Encode(Bytes(row.plain), text));
        EXPECT_EQ(text, row.encoded);
        ASSERT_TRUE(base64.EncodeToArray(Bytes(row.plain), array));
        EXPECT_EQ(array, Bytes(row.encoded));
        ASSERT_TRUE(base64.DecodeText(row.encoded, decoded));
        EXPECT_EQ(decoded, Bytes(row.plain));
    }
}

TEST(CBase64, TextFormBreaksLinesAfter72Characters)
{
    CBase64 base64;
    std::string text;
    // 54 bytes are 18 groups of three, hence 72 characters, and the full line gets its break even
    // with nothing after it: 72 + 2 = 74.
    base64.Encode(std::vector<uint8_t>(54, 0xFB), text);
    ASSERT_EQ(text.size(), 74u);
    EXPECT_EQ(text.substr(72), "\r\n");
    // 55 bytes need 19 groups, so 76 characters plus the one break make 78. The short second line
    // ends without a break.
    base64.Encode(std::vector<uint8_t>(55, 0xFB), text);
    ASSERT_EQ(text.size(), 78u);
    EXPECT_EQ(text.substr(72, 2), "\r\n");
    std::vector<uint8_t> array;
    base64.EncodeToArray(std::vector<uint8_t>(55, 0xFB), array);
    EXPECT_EQ(array.size(), 76u) << "no breaks in the array form";
}

TEST(CBase64, BinaryAndHighBytesRoundTrip)
{
    // Counts down from 255, so the 1000 bytes include each byte value and the short inputs start
    // with high bytes.
    std::vector<uint8_t> all(1000);
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<uint8_t>(255 - i % 256);
    CBase64 base64;
    // 53, 54 and 55 lie around the 72-character line, so the decoder must also skip the breaks the
    // encoder put in.
    for (size_t n : {0u, 1u, 2u, 3u, 53u, 54u, 55u, 1000u}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> input(all.begin(), all.begin() + n), decoded;
        std::string text;
        base64.Encode(input, text);
        ASSERT_TRUE(base64.DecodeText(text, decoded));
        EXPECT_EQ(decoded, input);
    }
}

TEST(CBase64, DecodeSkipsWhiteSpaceAndFailsWithAnEmptyOutput)
{
    // A '=' at the start of a group ends the data, and so does complete padding; what follows is
    // ignored. A '=' right after one character fails, as six bits do not make a byte. The last two
    // rows use characters that are negative where char is signed.
    struct Row {
        const char *name;
        std::string text;
        bool bOk;
        std::string expected;
    } rows[] = {
        {"blanks and line end", "YW Jj\r\n", true, "abc"},
        {"tab", "Y\tWJj", true, "abc"},
        {"asterisk", "YW*j", false, ""},
        {"ends inside a group", "YWJ", false, ""},
        {"asterisk after good groups", "YWJjYW*j", false, ""},
        {"'=' starts a group", "YWJj=AAA", true, "abc"},
        {"data after padding ignored", "YQ==YWJj", true, "a"},
        {"'=' second", "Y=", false, ""},
        {"high byte", std::string("YWJj\xC8"), false, ""},
        {"high byte 0xFF", std::string("\xFFYWJj"), false, ""},
    };
    CBase64 base64;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Filled beforehand to show that a failure clears the output. In "YWJjYW*j" even the "abc"
        // decoded before the asterisk is dropped.
        std::vector<uint8_t> out{9, 9};
        EXPECT_EQ(base64.DecodeText(row.text, out), row.bOk);
        EXPECT_EQ(out, Bytes(row.expected));
    }
}

}  // namespace
