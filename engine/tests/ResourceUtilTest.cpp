/*
 * Checks the helpers under the resource code: string hashes, GBK-aware text and path functions,
 * buffer growth, the game log, whole-file loading and the error box. The first tests call plain
 * functions on values in memory. The later ones run on the ResourceTest fixture, which supplies
 * the directory, the log that ReadLog returns and the shell that records message boxes.
 */
#include "engine/resource/BlockPool.h"
#include "engine/resource/EngineText.h"
#include "engine/resource/GrowBuffer.h"
#include "engine/testing/ResourceTestSupport.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using testing::ResourceTest;

TEST(ResourceUtilHash, VectorsTakeBytesWithTheirOwnSignedness)
{
    struct Row {
        const char *name;
        std::string text;
        uint32_t dwRs, dwJs, dwHash31;
    };
    const Row rows[] = {
        {"ascii", "abc", 822160044u, 446371745u, 96354u},
        {"gbk character", "\xB0\xA1", 1825028337u, 615011094u, 5617u},
        {"empty", "", 0u, 1315423911u, 0u},
        // The hashes stop at a NUL as the C strings they were made for did.
        {"stops at nul", std::string("abc\0def", 7), 822160044u, 446371745u, 96354u},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The bytes 0xB0 0xA1 tell the signedness apart. Hash31 takes them as unsigned, 176 * 31 +
        // 161 = 5617, while the RSHash and JSHash values come out only with the bytes taken as -80
        // and -95.
        EXPECT_EQ(RSHash(row.text), row.dwRs);
        EXPECT_EQ(JSHash(row.text), row.dwJs);
        EXPECT_EQ(Hash31(row.text), row.dwHash31);
    }
}

TEST(ResourceUtilText, LowerCaseSkipsTrailBytesAndStopsAtNul)
{
    // 0x80 and 0x81 both start a character here; 0x41 and 0x5A after them
    // are trail bytes and stay upper case.
    std::string text = "AbC\x80" "A" "\x81Z" "Q";
    ToLowerGbk(text);
    // The literals are split after \x80 because a hex escape takes in every hex digit that
    // follows, and the A would become part of it.
    EXPECT_EQ(text, "abc\x80" "A" "\x81Z" "q");
    std::string withNul("AB\0CD", 5);
    ToLowerGbk(withNul);
    EXPECT_EQ(withNul, std::string("ab\0CD", 5));
}

TEST(ResourceUtilText, ExtensionAndBaseNameOfPaths)
{
    struct Row {
        const char *path;
        const char *ext;
        const char *base;
    };
    const Row rows[] = {
        {"Image\\Tile.BMP", ".bmp", "Tile"},
        {"a/b.c/name", "", "name"},
        {"dir.x\\archive.tar.GZ", ".gz", "archive.tar"},
        {"noext", "", "noext"},
        {"trailing.", ".", "trailing"},
        // 0xB5 0x5C is one character: its trail byte is not a separator.
        {"\xB5\\.PPS", ".pps", "\xB5\\"},
        {"", "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        // The extension keeps its dot and is looked for only after the last separator, so the dot
        // in a/b.c/name yields none.
        EXPECT_EQ(GetFileExtLower(row.path), row.ext);
        EXPECT_EQ(GetFileBaseName(row.path), row.base);
    }
}

TEST(ResourceUtilText, StripQuotesNeedsTwoQuotes)
{
    struct Row {
        const char *text;
        const char *expected;
    };
    const Row rows[] = {
        {"\"abcd\"xy", "abcd"},
        {"no quotes", "no quotes"},
        {"one \" quote", "one \" quote"},
        {"a\"b\"c\"d", "b\"c"},
        {"\"\"", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        // The cut runs from the first quote to the last, so a quote between them stays and text
        // outside them is dropped.
        EXPECT_EQ(StripQuotes(row.text), row.expected);
    }
}

TEST(ResourceUtilText, SplitByCommaAppendsAndDropsOnlyAFinalEmptyPiece)
{
    std::vector<std::string> pieces = {"kept"};
    // The result is the size of the whole vector, not the number of pieces added: "kept" plus "a",
    // an empty piece and "b" make 4.
    EXPECT_EQ(SplitByComma("a,,b,", pieces), 4u);
    EXPECT_EQ(pieces, (std::vector<std::string> {"kept", "a", "", "b"}));
    EXPECT_EQ(SplitByComma("", pieces), 4u);
    std::vector<std::string> leading;
    EXPECT_EQ(SplitByComma(",x", leading), 2u);
    EXPECT_EQ(leading, (std::vector<std::string> {"", "x"}));
}

TEST(ResourceUtilBuffer, GrowBufferDoublesOrAddsZeroedElements)
{
    std::vector<uint32_t> array(10);
    for (uint32_t i = 0; i < 10; ++i)
        array[i] = i + 1;
    // An amount of 0 doubles the array, from 10 to 20, while the 5 further down adds just five
    // elements.
    GrowBuffer(array, 0);
    ASSERT_EQ(array.size(), 20u);
    EXPECT_EQ(array[9], 10u);
    EXPECT_EQ(array[10], 0u);
    EXPECT_EQ(array[19], 0u);
    std::vector<uint32_t> other(10, 7);
    GrowBuffer(other, 5);
    ASSERT_EQ(other.size(), 15u);
    EXPECT_EQ(other[9], 7u);
    EXPECT_EQ(other[14], 0u);

    BlockPool pool(16, 32);
    ASSERT_EQ(pool.GetBlockCount(), 1u);
    EXPECT_EQ(pool.GetBlockBytes(0), (16u + 8u) * 32u);
}

TEST_F(ResourceTest, LogLineHasTheDateTimeAndCrLfInTheDailyFile)
{
    WriteGameLog("x");
    WriteGameLog("%s=%d", "n", 5);
    EXPECT_EQ(ReadLog(), "2012/03/05     08:07:09      x\r\n2012/03/05     08:07:09      n=5\r\n");
}

TEST_F(ResourceTest, LogCutsLongMessagesWithoutSplittingACharacter)
{
    // 1022 ASCII bytes, then a two-byte character that would straddle the
    // 1023-byte limit of the message buffer.
    std::string message(1022, 'a');
    message += "\xB0\xA1tail";
    WriteGameLog("%s", message.c_str());
    std::string log = ReadLog();
    std::string prefix = "2012/03/05     08:07:09      ";
    // Only the lead byte 0xB0 would still fit, so it is dropped with the rest, and the line end
    // follows all the same.
    EXPECT_EQ(log, prefix + std::string(1022, 'a') + "\r\n");
}

TEST_F(ResourceTest, LoadWholeFileRewritesSlashesAndAppendsNul)
{
    m_dir.Write("Sub.txt", "");
    std::filesystem::create_directory(m_dir.GetPath() + "Dir");
    m_dir.Write("Dir/Data.BIN", std::string("ab\0c", 4));
    std::string path = m_dir.GetPath() + "dir/data.bin";
    std::optional<FileBytes> bytes = LoadWholeFile(path);
    ASSERT_TRUE(bytes);
    // LoadWholeFile rewrites the caller's own string, so path no longer holds what was passed in.
    EXPECT_EQ(path.find('/'), std::string::npos);
    ASSERT_EQ(bytes->size(), 4u);
    EXPECT_EQ(bytes->text(), std::string_view("ab\0c", 4));
    // The added NUL lies just past size(), which stays 4 and so still counts the NUL inside the
    // data.
    EXPECT_EQ(bytes->data()[4], 0);

    std::string empty;
    EXPECT_FALSE(LoadWholeFile(empty));
    std::string missing = "missing.bin";
    EXPECT_FALSE(LoadWholeFile(missing));
    EXPECT_NE(ReadLog().find(Gbk(u8"文件missing.bin 打开失败!")), std::string::npos);
    EXPECT_TRUE(FileExistsInExeDir("SUB.TXT"));
    EXPECT_FALSE(FileExistsInExeDir("Dir"));
}

TEST_F(ResourceTest, ErrorBoxNamesTheOperationAndTheSystemText)
{
    // The system text comes from errno, so no call that might change errno may stand between this
    // line and ShowErrorBox.
    errno = ENOENT;
    ShowErrorBox("open");
    ASSERT_EQ(m_shell.m_boxes.size(), 1u);
    EXPECT_EQ(m_shell.m_boxes[0], Gbk(u8"open 由于以下错误而失败: No such file or directory"));
    EXPECT_FALSE(IsMainWindowVisible());
    m_shell.m_bVisible = true;
    EXPECT_TRUE(IsMainWindowVisible());
}

}  // namespace
}  // namespace engine
