#include "platform/MappedFile.h"

#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

std::string AsText(std::span<const uint8_t> bytes)
{
    return std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

// The mapping holds the file's bytes and moves with its owner; what cannot
// be mapped (missing, empty, a folder) gives nothing and drops what was held.
TEST(MappedFileTest, MapsAWholeFileAndNothingElse)
{
    platform::testing::TempDir dir;
    const std::string text(70000, 'x');
    const std::string path = dir.Write("picture.bmp", "BM" + text);
    const std::string empty = dir.Write("empty.bmp", "");

    platform::MappedFile mapped;
    ASSERT_TRUE(mapped.Open(path));
    EXPECT_EQ(AsText(mapped.Bytes()), "BM" + text);
    platform::MappedFile moved(std::move(mapped));
    EXPECT_TRUE(mapped.Bytes().empty());
    EXPECT_EQ(moved.Bytes().size(), text.size() + 2);

    for (const std::string &unmappable : {empty, dir.GetPath() + "missing.bmp", dir.GetPath()}) {
        SCOPED_TRACE(unmappable);
        EXPECT_FALSE(moved.Open(unmappable));
        EXPECT_TRUE(moved.Bytes().empty());
        EXPECT_TRUE(platform::MapFileReadOnly(unmappable).empty());
    }
}

}  // namespace
