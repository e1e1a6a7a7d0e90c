/*
 * Holds the in-memory file and the stdio-backed file to their contract for reading, seeking, line
 * input and writing. Many checks look at the position a call leaves behind as well as at its
 * result, since a short read or a refused write is only fully described by both. Writing past the
 * end of a caller's array moves the bytes into a block the file owns, and a replaceable
 * reallocation function lets one case make that step fail and then succeed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/PixIOFile.h"
#include "image/PixMemFile.h"

namespace {

TEST(PixMemFileTest, ReadCountsWholeItemsButConsumesTheTail)
{
    uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    PixMemFile file(data, sizeof(data));
    uint8_t out[12] = {};
    // Three items of 4 ask for 12 bytes and 10 are there: 10 / 4 gives 2 whole items, yet the 2
    // odd bytes are copied too.
    EXPECT_EQ(file.Read(out, 4, 3), 2u);
    EXPECT_EQ(std::memcmp(out, data, 10), 0);
    EXPECT_EQ(file.Tell(), 10);
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.Read(out, 1, 1), 0u);
    // A wrapping item size x count stays bounded by the data.
    file.Seek(0, PixFile::SeekSet);
    EXPECT_EQ(file.Read(out, SIZE_MAX / 2, 4), 0u);
    EXPECT_EQ(file.Tell(), 10);
}

TEST(PixMemFileTest, SeekClampsBelowZeroAndAllowsPastTheEnd)
{
    uint8_t data[10] = {};
    PixMemFile file(data, sizeof(data));
    EXPECT_TRUE(file.Seek(-5, PixFile::SeekSet));
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_TRUE(file.Seek(100, PixFile::SeekSet));
    EXPECT_EQ(file.Error(), 1);
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.GetC(), -1);
    EXPECT_TRUE(file.Seek(0, PixFile::SeekEnd));
    EXPECT_EQ(file.Tell(), 10);
    EXPECT_FALSE(file.Seek(1, 3));
    EXPECT_EQ(file.Tell(), 10);
    // Position + offset beyond 32 bits clamps instead of wrapping negative.
    EXPECT_TRUE(file.Seek(INT32_MAX, PixFile::SeekSet));
    // The sum is 4294967294, which would read as -2 in a signed 32-bit position.
    EXPECT_TRUE(file.Seek(INT32_MAX, PixFile::SeekCur));
    EXPECT_EQ(file.Tell(), INT32_MAX);
}

TEST(PixMemFileTest, GetSStopsAtLineFeedAndSize)
{
    uint8_t data[] = {'a', 'b', '\n', 'c'};
    PixMemFile file(data, sizeof(data));
    // The x proves that GetS writes the terminator itself. Size 1 has room for nothing else, and
    // no byte is consumed: the next call still starts at 'a'.
    char text[10] = {'x'};
    EXPECT_EQ(file.GetS(text, 1), text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(file.GetS(text, 10), text);
    EXPECT_STREQ(text, "ab\n");
    EXPECT_EQ(file.GetS(text, 0), nullptr);
    EXPECT_EQ(file.GetS(text, -3), nullptr);
    EXPECT_EQ(file.GetS(text, 10), nullptr);  // end reached before a line feed
}

TEST(PixMemFileTest, WithoutBufferEverythingFails)
{
    PixMemFile file;
    uint8_t byte = 1;
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.Size(), -1);
    EXPECT_EQ(file.Error(), -1);
    EXPECT_EQ(file.Write(&byte, 1, 1), 0u);
    EXPECT_FALSE(file.PutC(1));
    EXPECT_TRUE(file.Eof());
    EXPECT_FALSE(file.Seek(0, PixFile::SeekSet));
    EXPECT_EQ(file.Scanf("%d", nullptr), 0);
}

TEST(PixMemFileTest, GrowingALentBufferCopiesAndLeavesItAlone)
{
    uint8_t data[4] = {1, 2, 3, 4};
    {
        // The inner scope destroys the file before data is looked at again, so the check below
        // covers the destructor as well as the growth.
        PixMemFile file(data, sizeof(data));
        file.Seek(0, PixFile::SeekEnd);
        const uint8_t more[3] = {5, 6, 7};
        EXPECT_EQ(file.Write(more, 1, 3), 3u);
        EXPECT_EQ(file.Size(), 7);
        EXPECT_NE(file.GetBuffer(), data);
        const uint8_t expected[7] = {1, 2, 3, 4, 5, 6, 7};
        EXPECT_EQ(std::memcmp(file.GetBuffer(), expected, 7), 0);
        EXPECT_TRUE(file.PutC(8));
        EXPECT_EQ(file.Size(), 8);
    }
    // The lent block was neither reallocated nor freed (ASan would say).
    EXPECT_EQ(data[3], 4);
}

// Fails the way realloc does: null comes back and the old block is left as it was.
void *FailingRealloc(void *, size_t)
{
    return nullptr;
}

// A growth that cannot get memory fails the write alone: the file keeps its
// block, bytes, size and position, and works on once memory comes back.
TEST(PixMemFileTest, FailedGrowthKeepsTheBufferAndItsBytes)
{
    uint8_t lent[4] = {1, 2, 3, 4};
    const uint8_t more[3] = {5, 6, 7};
    for (bool bOwned : {false, true}) {
        SCOPED_TRACE(bOwned ? "owned block" : "lent buffer");
        PixMemFile file(lent, sizeof(lent));
        file.Seek(0, PixFile::SeekEnd);
        if (bOwned) {
            ASSERT_EQ(file.Write(more, 1, 3), 3u);  // moves into a block of 64 KiB
        }
        std::vector<uint8_t> before(file.GetBuffer(), file.GetBuffer() + file.Size());
        const uint8_t *pBefore = file.GetBuffer();
        int32_t nSize = file.Size();
        // The owned block has only 7 bytes in use, so a write at 7 would still fit and never ask
        // for memory.
        file.Seek(bOwned ? 65536 : 4, PixFile::SeekSet);  // at the capacity: any write must grow
        file.SetReallocFunction(FailingRealloc);
        EXPECT_EQ(file.Write(more, 1, 3), 0u);
        EXPECT_FALSE(file.PutC(9));
        EXPECT_EQ(file.GetBuffer(), pBefore);
        EXPECT_EQ(file.Size(), nSize);
        EXPECT_EQ(file.Tell(), bOwned ? 65536 : 4);
        EXPECT_EQ(std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Size()), before);
        file.SetReallocFunction(nullptr);
        EXPECT_TRUE(file.PutC(9));
    }
    EXPECT_EQ(lent[3], 4);
}

TEST(PixMemFileTest, ReadOnlyBufferRefusesWrites)
{
    const uint8_t data[2] = {1, 2};
    PixMemFile file(data, sizeof(data));
    EXPECT_EQ(file.Write(data, 1, 1), 0u);
    EXPECT_FALSE(file.PutC(9));
    // The refused writes left the position at 0, so the first byte is still next.
    EXPECT_EQ(file.GetC(), 1);
}

TEST(PixIOFileTest, ForwardsToTheStreamAndClosesOnlyWhatItOpened)
{
    std::FILE *fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    {
        PixIOFile file(fp);
        // This path can be opened on its own; the refusal comes from the stream already attached.
        EXPECT_FALSE(file.Open("/dev/null", "rb"));
        EXPECT_TRUE(file.PutC('h'));
        EXPECT_EQ(file.Write("ello\n", 1, 5), 5u);
        EXPECT_EQ(file.Size(), 6);
        EXPECT_EQ(file.Tell(), 6);
        // C requires a seek or flush between writing and reading one stream, so this does more
        // than rewind.
        EXPECT_TRUE(file.Seek(0, PixFile::SeekSet));
        char text[16] = {};
        EXPECT_EQ(file.GetS(text, sizeof(text)), text);
        EXPECT_STREQ(text, "hello\n");
    }
    // Still open: the object did not own it.
    EXPECT_EQ(std::fseek(fp, 0, SEEK_SET), 0);
    EXPECT_EQ(std::fgetc(fp), 'h');
    std::fclose(fp);

    // With nothing attached the two classes differ: Tell() is 0 here but -1 for a PixMemFile, so
    // it is no common test for an unusable file.
    PixIOFile none;
    char text[4];
    EXPECT_EQ(none.Tell(), 0);
    EXPECT_EQ(none.Size(), -1);
    EXPECT_EQ(none.GetC(), -1);
    EXPECT_EQ(none.Error(), -1);
    EXPECT_TRUE(none.Eof());
    EXPECT_FALSE(none.Flush());
    EXPECT_EQ(none.GetS(text, 4), nullptr);
    EXPECT_FALSE(none.Open("/nonexistent/dir/file", "rb"));
}

}  // namespace
