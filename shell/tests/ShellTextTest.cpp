/*
 * Checks the shell's small text, colour, URL and path helpers with fixed inputs, most of them at
 * an edge: empty or null text, a full buffer, a threshold. The path tests also use a temporary
 * directory, so that real files and a generated hall setup can be looked up.
 */
#include "shell/ShellPaths.h"
#include "shell/ShellText.h"
#include "shell/UrlQuery.h"

#include "platform/GbkText.h"
#include "platform/testing/TempDir.h"
#include "tools/hall-standin/HallStandinFiles.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// The text is a writable array because the fields are pointers into it, each ended in place. Two
// bars in a row give an empty field, and what follows the last field asked for is left unsplit in
// the rest.
TEST(ShellText, SplitByBarFieldsAndRest)
{
    char text[] = "a||b|c|d";
    char *fields[3];
    char *pRest = nullptr;
    ASSERT_EQ(SplitByBar(text, fields, 3, &pRest), 3);
    EXPECT_STREQ(fields[0], "a");
    EXPECT_STREQ(fields[1], "");
    EXPECT_STREQ(fields[2], "b");
    ASSERT_NE(pRest, nullptr);
    EXPECT_STREQ(pRest, "c|d");

    char empty[] = "";
    EXPECT_EQ(SplitByBar(empty, fields, 3, &pRest), 1);
    EXPECT_STREQ(fields[0], "");
    // The rest pointer still held "c|d" from the first call, so this shows that it's reset when
    // nothing is left over.
    EXPECT_EQ(pRest, nullptr);
    EXPECT_EQ(SplitByBar(nullptr, fields, 3, &pRest), 0);

    char two[] = "x|y";
    EXPECT_EQ(SplitByBar(two, fields, 3, &pRest), 2);
    EXPECT_EQ(pRest, nullptr);
}

TEST(ShellText, CopyBoundedActsLikeStrncpy)
{
    char dest[8] = "zzzzzzz";
    CopyBounded(dest, "abcdef", 3);
    EXPECT_EQ(std::string(dest, 7), "abczzzz");  // no terminator added
    // A count of -1 copies the whole string with its terminator; a null on either side leaves the
    // destination as it was.
    CopyBounded(dest, "hi", -1);
    EXPECT_STREQ(dest, "hi");
    CopyBounded(nullptr, "hi", -1);
    CopyBounded(dest, nullptr, -1);
    EXPECT_STREQ(dest, "hi");
}

TEST(ShellText, WriteTextFieldNeverSplitsACharacterAndTerminates)
{
    char field[4];
    std::string strGbk = platform::Gbk(u8"中文");  // four bytes
    // Three bytes remain beside the terminator, which would cut the second two-byte character in
    // half, so only the first is kept.
    WriteTextField(field, strGbk);
    EXPECT_EQ(std::string(field), strGbk.substr(0, 2));
    char unterminated[3] = { 'a', 'b', 'c' };
    EXPECT_EQ(ReadTextField(unterminated), "abc");
}

TEST(ShellText, ParseRgbTrimWealthSchemeHex)
{
    // Red goes into the lowest byte, so 255 128 0 becomes 0x0080FF. Values outside a byte wrap:
    // 256 gives 00 and -1 gives FF. Empty text returns the default passed in.
    EXPECT_EQ(ParseRgbString("255 128 0", 7), 0x0080FFu);
    EXPECT_EQ(ParseRgbString("256 -1 1", 7), 0x01FF00u);
    EXPECT_EQ(ParseRgbString("", 7), 7u);

    std::string strText = "  a b  ";
    TrimSpaces(strText);
    EXPECT_EQ(strText, "a b");

    // The amounts sit on both sides of a step, such as 99 and 100, and any debt has a title of its
    // own.
    struct Wealth {
        int64_t nSilver;
        const char8_t *pszTitle;
    } wealth[] = { { 99, u8"待业" },     { 100, u8"临时工" },        { -1, u8"负债" },
                   { 0, u8"待业" },      { 26214399, u8"超级大富豪" }, { 26214400, u8"世界首富" } };
    for (const Wealth &w : wealth)
        EXPECT_EQ(GetWealthTitle(w.nSilver), platform::Gbk(w.pszTitle)) << w.nSilver;

    std::string strUpper = "HTTP://a.b";
    EnsureSchemePrefix(strUpper);
    EXPECT_EQ(strUpper, "HTTP://a.b");
    std::string strBare = "a.b";
    EnsureSchemePrefix(strBare);
    EXPECT_EQ(strBare, "http://a.b");

    const uint8_t bytes[] = { 0x00, 0xAB, 0x0F };
    EXPECT_EQ(BytesToHex(bytes), "00ab0f");
}

TEST(ShellText, AppendUrlQueryJoinsWithTheRightSeparator)
{
    EXPECT_EQ(AppendUrlQuery("http://h/p", "uid=1"), "http://h/p?uid=1");
    EXPECT_EQ(AppendUrlQuery("http://h/p?a=1", "uid=1"), "http://h/p?a=1&uid=1");
    EXPECT_EQ(AppendUrlQuery("http://h/p", ""), "http://h/p");
}

TEST(ShellPaths, PartsAndExistence)
{
    EXPECT_EQ(GetPathPart("/a/b/c.d.txt", kPathDrive | kPathDir), "/a/b/");
    EXPECT_EQ(GetPathPart("/a/b/c.d.txt", kPathName | kPathExt), "c.d.txt");
    EXPECT_EQ(GetPathPart("/a/b/c.d.txt", kPathName), "c.d");
    // The drive stays part of the directory even when only the directory is asked for.
    EXPECT_EQ(GetPathPart("C:\\hall\\hall.exe", kPathDir), "C:\\hall\\");
    EXPECT_EQ(GetPathPart("noext", kPathExt), "");

    platform::testing::TempDir dir;
    std::string strFile = dir.Write("f.txt", "x");
    // The flag selects the kind wanted, true for a directory, and an entry of the other kind
    // counts as missing.
    EXPECT_TRUE(FileExists(strFile, false));
    EXPECT_FALSE(FileExists(strFile, true));
    EXPECT_TRUE(FileExists(dir.GetPath(), true));
    EXPECT_FALSE(FileExists(dir.GetPath(), false));
    EXPECT_FALSE(FileExists(dir.GetPath() + "missing", false));
}

// The advert host list lies under the hall root that the shared ini names.
TEST(ShellPaths, AdvertHostListIsUnderTheStandInHallsRoot)
{
    platform::testing::TempDir dir;
    setenv("MJ_SYSTEM_DIR", dir.GetPath().c_str(), 1);
    HallFiles files;
    files.strSystemDir = dir.GetPath();
    files.strHallRoot = dir.GetPath() + "hall/";
    ASSERT_TRUE(WriteHallFiles(files));
    // The path must be fetched while the variable is set; it's cleared before the check so that
    // later tests in this process don't see it.
    const std::string strPath = GetAdvertDomainPath();
    unsetenv("MJ_SYSTEM_DIR");
    EXPECT_EQ(strPath, dir.GetPath() + "hall/Share/advert/domain.dat");
}

}  // namespace
