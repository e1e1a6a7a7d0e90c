/*
 * Checks reading and writing of ini files through functions shaped like the Windows profile calls.
 * Most tests write a file into a temporary folder, call by section and key, and compare either the
 * value returned or the whole file afterwards. Values are GBK bytes, so case folding and cutting
 * must respect two-byte characters. Reads and writes find a key in different ways, and one test
 * holds both to the same choice. Files over a size cap are left alone and reported through a note
 * sink that is shared by the process and must be reset.
 */
#include "platform/IniFile.h"

#include "platform/GbkText.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::GetPrivateProfileInt;
using platform::GetPrivateProfileString;
using platform::WritePrivateProfileString;
using platform::testing::TempDir;

// A game ini in the shape the system writes, with a GBK value (宋体) and
// Windows line ends.
const std::string kGameIni =
    "; settings of the table\r\n"
    "[GAMESET]\r\n"
    "  Music = 1  \r\n"
    "music=2\r\n"
    "Font=\xCB\xCE\xCC\xE5\r\n"
    "Quoted=\"  padded  \"\r\n"
    "Single='x'\r\n"
    "HalfQuoted=\"x\r\n"
    ";Hidden=1\r\n"
    "Empty=\r\n"
    "Bare\r\n"
    "\r\n"
    "[ai]\r\n"
    "Weight=-12abc\r\n"
    "Plus=+5\r\n"
    "Hex=0x10\r\n"
    "Word=abc\r\n"
    "Huge=4294967297\r\n"
    "QuotedNumber=\"7\"\r\n";

TEST(IniFileTest, ReadsWithTheWindowsRules)
{
    TempDir dir;
    std::string path = dir.Write("game.ini", kGameIni);
    struct Row {
        const char *name;
        const char *section;
        const char *key;
        std::string expected;
    };
    // The value "default" in a row means that nothing was found, which differs from a key that
    // exists with an empty value: "Empty=" and the bare line both give "".
    const Row rows[] = {
        {"blanks around key and value trimmed", "GAMESET", "Music", "1"},
        {"section and key without case", "gameset", "MUSIC", "1"},
        {"first of two equal keys wins", "GAMESET", "music", "1"},
        {"GBK value untouched", "GAMESET", "Font", "\xCB\xCE\xCC\xE5"},
        {"one pair of double quotes stripped", "GAMESET", "Quoted", "  padded  "},
        {"one pair of single quotes stripped", "GAMESET", "Single", "x"},
        {"an unpaired quote stays", "GAMESET", "HalfQuoted", "\"x"},
        {"comment line is no key", "GAMESET", ";Hidden", "default"},
        {"comment key not found by its name", "GAMESET", "Hidden", "default"},
        {"empty value", "GAMESET", "Empty", ""},
        {"line without '=' is a key with no value", "GAMESET", "Bare", ""},
        {"missing key", "GAMESET", "Nothing", "default"},
        {"missing section", "SKIN", "Music", "default"},
        {"key of another section", "AI", "Font", "default"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GetPrivateProfileString(row.section, row.key, "default", path), row.expected);
    }
    // A file that does not exist reads like a missing key.
    EXPECT_EQ(GetPrivateProfileString("GAMESET", "Music", "default", dir.GetPath() + "none.ini"), "default");
}

TEST(IniFileTest, ParsesIntegersFromTheLeadingDigits)
{
    TempDir dir;
    std::string path = dir.Write("game.ini", kGameIni);
    struct Row {
        const char *name;
        const char *section;
        const char *key;
        int nExpected;
    };
    // Parsing stops at the first byte that is no digit, so "-12abc" gives -12 and "0x10" gives 0.
    // 4294967297 is 2^32 + 1 and wraps to 1. The default of 99 comes back for a missing or empty
    // value, while a word counts as a value and gives 0.
    const Row rows[] = {
        {"plain", "GAMESET", "Music", 1},
        {"minus and leading digits", "AI", "Weight", -12},
        {"plus sign is not a number", "AI", "Plus", 0},
        {"hex prefix is not read", "AI", "Hex", 0},
        {"word gives zero, not the default", "AI", "Word", 0},
        {"wraps in 32 bits", "AI", "Huge", 1},
        {"quotes stripped first", "AI", "QuotedNumber", 7},
        {"empty value gives the default", "GAMESET", "Empty", 99},
        {"missing key gives the default", "AI", "Nothing", 99},
        {"missing section gives the default", "SKIN", "Weight", 99},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GetPrivateProfileInt(row.section, row.key, 99, path), row.nExpected);
    }
    EXPECT_EQ(GetPrivateProfileInt("AI", "Weight", 99, dir.GetPath() + "none.ini"), 99);
}

TEST(IniFileTest, CutsAStringToTheCallersBuffer)
{
    TempDir dir;
    std::string path = dir.Write("game.ini", "[A]\nName=ab\xD6\xD0" "cd\n");
    // The last argument is a buffer size that includes the terminating nul, as on Windows: 7
    // leaves room for the six bytes of the value and 5 for the first four.
    EXPECT_EQ(GetPrivateProfileString("A", "Name", "", path, 7), "ab\xD6\xD0" "cd");
    EXPECT_EQ(GetPrivateProfileString("A", "Name", "", path, 5), "ab\xD6\xD0");
    // Three bytes would end in half of the character.
    EXPECT_EQ(GetPrivateProfileString("A", "Name", "", path, 4), "ab");
    // Size 1 has room for the nul alone and size 0 not even for that; both give an empty string.
    EXPECT_EQ(GetPrivateProfileString("A", "Name", "", path, 1), "");
    EXPECT_EQ(GetPrivateProfileString("A", "Name", "", path, 0), "");
    // The default goes through the same cut, and without a size it still loses its trailing
    // blanks.
    EXPECT_EQ(GetPrivateProfileString("A", "None", "default  ", path, 5), "defa");
    EXPECT_EQ(GetPrivateProfileString("A", "None", "default  ", path), "default");
}

TEST(IniFileTest, ToleratesLineFeedFilesAndOddLines)
{
    TempDir dir;
    std::string path = dir.Write("odd.ini",
                                 "Orphan=1\n"
                                 "[ PROXY ]\n"
                                 "Host=a=b\n"
                                 "[broken\n"
                                 "Port=1080");
    // A key above the first header belongs to no section, so it must not turn up in the one that
    // follows.
    EXPECT_EQ(GetPrivateProfileString("PROXY", "Orphan", "-", path), "-");
    // The first '=' ends the key; later ones are part of the value. The blanks inside the header's
    // brackets do not count.
    EXPECT_EQ(GetPrivateProfileString("proxy", "host", "-", path), "a=b");
    // A header without ']' is ignored: its keys stay in the section before.
    EXPECT_EQ(GetPrivateProfileInt("PROXY", "Port", 0, path), 1080);
}

TEST(IniFileTest, FoldsAsciiCaseButNotTheBytesOfAGbkCharacter)
{
    TempDir dir;
    // D6 41 and D6 61 are two different characters; their trail bytes are 'A' and 'a'.
    std::string path = dir.Write("gbk.ini", "[\xD6\x41]\nKey=upper\n[\xD6\x61]\nKey=lower\n");
    // Folding byte by byte would turn 41 into 61 and make both headers equal, and this lookup
    // would then find "upper" in the first section.
    EXPECT_EQ(GetPrivateProfileString("\xD6\x61", "KEY", "", path), "lower");
    EXPECT_EQ(GetPrivateProfileString("\xD6\x41", "KEY", "", path), "upper");
}

// Reads scan the file's lines; writes edit through the section index. Both
// must take the same key for "the" key, or a write would change one line
// and the next read find another.
TEST(IniFileTest, ReadsAndWritesAgreeOnWhichKeyIsTheKey)
{
    TempDir dir;
    // Three sections answer to the name A, and the first has no "Key", so the search must go on to
    // "[ a ]". The unclosed header opens no section, which leaves "Late" in that second one. "[]"
    // is a section with an empty name, distinct from the orphan lines at the top.
    const std::string file =
        "Key=orphan\n"
        "[A]\n"
        "Other=1\n"
        "[B]\n"
        "Key=b\n"
        "[ a ]\r\n"
        ";Key=comment\r\n"
        "Key=second a\r\n"
        "[unclosed\n"
        "Late=in the second a\n"
        "[]\n"
        "Key=unnamed\n"
        "[A]\n"
        "Key=third a\n";
    const std::string path = dir.Write("dup.ini", file);
    // Holds the same text behind the index that writes use, for comparison with the direct scan.
    const platform::IniDocument document(file);
    struct Row {
        const char *section;
        const char *key;
        const char *expected;  // nullptr: not found
    };
    const Row rows[] = {
        {"A", "Key", "second a"},       {"a", "LATE", "in the second a"}, {"B", "Key", "b"},
        {"", "Key", "unnamed"},         {"C", "Key", nullptr},            {"A", ";Key", nullptr},
        {"unclosed", "Late", nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.section) + "/" + row.key);
        const auto scanned = platform::IniDocument::FindValueIn(file, row.section, row.key);
        // Compares the optionals, so the two lookups must also agree when nothing is found.
        EXPECT_EQ(scanned, document.FindValue(row.section, row.key));
        EXPECT_EQ(scanned.has_value(), row.expected != nullptr);
        if (row.expected != nullptr) {
            EXPECT_EQ(*scanned, row.expected);
        }
    }
    ASSERT_TRUE(WritePrivateProfileString("A", "Key", "new", path));
    EXPECT_EQ(GetPrivateProfileString("A", "Key", "", path), "new");
    std::string expected = file;
    // "Key=second a" is 12 bytes long. Its "\r\n" stays, although most lines of this file end in a
    // bare line feed.
    expected.replace(expected.find("Key=second a"), 12, "Key=new");
    EXPECT_EQ(TempDir::Read(path), expected);
}

TEST(IniFileTest, WriteKeepsEveryOtherByte)
{
    TempDir dir;
    std::string path = dir.Write("game.ini", kGameIni);
    struct Row {
        const char *name;
        const char *section;
        const char *key;
        std::string value;
        std::string before;  // bytes of kGameIni replaced
        std::string after;   // by these
    };
    // Replacing a value keeps the key's indentation and spelling but drops the blanks around '='
    // and after the value. A new key goes behind the last line of its section that is not blank,
    // so the gap before the next header survives. A value is cut at its first line break:
    // "1\r\n[AI]" is stored as "1" and cannot open a section.
    const Row rows[] = {
        {"replace keeps the key's spelling and indentation", "gameset", "MUSIC", "0", "  Music = 1  \r\n",
         "  Music=0\r\n"},
        {"new key goes after the section's last line", "AI", "New", "\xD6\xD0", "QuotedNumber=\"7\"\r\n",
         "QuotedNumber=\"7\"\r\nNew=\xD6\xD0\r\n"},
        {"new key before the blank line that ends a section", "GAMESET", "Added", "x", "Bare\r\n",
         "Bare\r\nAdded=x\r\n"},
        {"new section at the end", "SKIN", "Default", "blue", "QuotedNumber=\"7\"\r\n",
         "QuotedNumber=\"7\"\r\n[SKIN]\r\nDefault=blue\r\n"},
        {"a value cannot add lines", "GAMESET", "Empty", "1\r\n[AI]", "Empty=\r\n", "Empty=1\r\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Puts the starting bytes back, so that no row sees the edit of the one before.
        ASSERT_TRUE(dir.Write("game.ini", kGameIni) == path);
        ASSERT_TRUE(WritePrivateProfileString(row.section, row.key, row.value, path));
        std::string expected = kGameIni;
        size_t nAt = expected.find(row.before);
        // Guards the replace below: a row whose "before" text is not in the file would otherwise
        // throw.
        ASSERT_NE(nAt, std::string::npos);
        expected.replace(nAt, row.before.size(), row.after);
        EXPECT_EQ(TempDir::Read(path), expected);
    }
}

TEST(IniFileTest, WriteRefusesNamesThatWouldNotReadBack)
{
    TempDir dir;
    std::string path = dir.Write("game.ini", kGameIni);
    // Written out, these names would come back as something else: ']' ends a header early, a line
    // break splits it, and outer blanks are trimmed on reading. In a key, '=' would end the name,
    // ';' would make a comment and '[' would look like a header. Empty names are refused as well,
    // though reading accepts an empty section name.
    const std::pair<const char *, const char *> rows[] = {
        {"", "Key"}, {"A]B", "Key"}, {"A\nB", "Key"}, {" A", "Key"},
        {"A", ""}, {"A", "K=V"}, {"A", ";Key"}, {"A", "[Key"}, {"A", "Key "},
    };
    for (const auto &[section, key] : rows) {
        SCOPED_TRACE(std::string(section) + "/" + key);
        EXPECT_FALSE(WritePrivateProfileString(section, key, "1", path));
    }
    // A refused write leaves the file as it was.
    EXPECT_EQ(TempDir::Read(path), kGameIni);
}

TEST(IniFileTest, WriteCreatesTheFileAndRoundTripsGbk)
{
    TempDir dir;
    std::string path = dir.GetPath() + "qarn.ini";
    // The quotes stand inside the value and do not enclose it, so reading keeps them; the trailing
    // blank is there to be lost on reading.
    std::string nickname = platform::Gbk(u8"东风 \"一\" ");
    ASSERT_TRUE(WritePrivateProfileString("SYSTEM", "UniqueID", "0123456789AB", path));
    ASSERT_TRUE(WritePrivateProfileString("SYSTEM", "ExePath", nickname, path));
    // A new file gets Windows line ends, and the value is stored with its trailing blank.
    EXPECT_EQ(TempDir::Read(path), "[SYSTEM]\r\nUniqueID=0123456789AB\r\nExePath=" + nickname + "\r\n");
    // Trailing blanks are trimmed on read, as on Windows.
    EXPECT_EQ(GetPrivateProfileString("system", "exepath", "", path), platform::Gbk(u8"东风 \"一\""));
    EXPECT_EQ(GetPrivateProfileString("SYSTEM", "UniqueID", "", path), "0123456789AB");

    // A line-feed file gets line feeds, and a last line without one is ended first.
    std::string lfPath = dir.Write("lf.ini", "[A]\nX=1");
    ASSERT_TRUE(WritePrivateProfileString("A", "Y", "2", lfPath));
    ASSERT_TRUE(WritePrivateProfileString("B", "Z", "3", lfPath));
    EXPECT_EQ(TempDir::Read(lfPath), "[A]\nX=1\nY=2\n[B]\nZ=3\n");
}

TEST(IniFileTest, AFileOverTheCapIsNeitherReadNorRewritten)
{
    TempDir dir;
    // The line that says so reaches the program's log too, once per file.
    std::vector<std::string> notes;
    // The sink holds a reference to the local notes, so it has to be removed before this test
    // returns.
    platform::SetIniNoteSink([&notes](const std::string &strLine) { notes.push_back(strLine); });
    struct Row {
        const char *name;
        uint64_t nBytes;
        bool bRead;
    } rows[] = {
        { "at the cap", platform::kMaxIniFileBytes, true },
        { "a byte over", platform::kMaxIniFileBytes + 1, false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The closing ';' turns the padding into one long comment, so the file reaches its exact
        // size without gaining a key.
        std::string bytes = "[A]\r\nKey=found\r\n;";
        bytes.resize(row.nBytes, 'x');
        std::string path = dir.Write("big.ini", bytes);
        EXPECT_EQ(GetPrivateProfileString("A", "Key", "none", path), row.bRead ? "found" : "none");
        // At the cap both calls work; one byte more and both refuse, with the file left byte for
        // byte the same.
        EXPECT_EQ(WritePrivateProfileString("A", "Key", "new", path), row.bRead);
        if (!row.bRead)
            EXPECT_EQ(TempDir::Read(path), bytes);
    }
    platform::SetIniNoteSink(nullptr);
    // Both the read and the write met the oversized file, yet one note is expected, and none for
    // the file at the cap.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(dir.GetPath() + "big.ini has " + std::to_string(platform::kMaxIniFileBytes + 1)),
              std::string::npos)
        << notes[0];
}

TEST(IniFileTest, WriteFailsWhereNoFileCanBe)
{
    TempDir dir;
    // The missing folder is not created for the caller.
    EXPECT_FALSE(WritePrivateProfileString("A", "B", "C", dir.GetPath() + "missing/dir.ini"));
    // Here the path names the folder itself, which can be neither replaced by a file nor read as
    // one.
    EXPECT_FALSE(WritePrivateProfileString("A", "B", "C", dir.GetPath()));
    EXPECT_EQ(GetPrivateProfileString("A", "B", "none", dir.GetPath()), "none");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.GetPath()), {}), 0);
}

}  // namespace
