/*
 * Checks nearest-neighbour scaling of 32-bit pixels and of indexed pixels with or without an alpha
 * byte. A table built from a fixed-point step with 10 fraction bits picks the source column or row
 * for each target position. Sizes and rectangles that don't fit the source give an empty result
 * instead of a partial picture.
 */
#include "engine/render/ImageScaling.h"
#include "engine/resource/ImageRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

TEST(ImageScaling, NearestNeighbourSteps)
{
    // 2x2 to 4x4 doubles each pixel into a 2x2 block.
    const std::vector<uint32_t> square{1, 2, 3, 4};
    // The step is 2 * 1024 / 4 = 512, so positions 0 to 3 read source 0, 0, 1, 1 in both
    // directions.
    EXPECT_EQ(ScaleImage32(square, 2, 2, 4, 4),
              (std::vector<uint32_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
    // Three pixels to two: step 1536 takes columns 0 and 1.
    EXPECT_EQ(ScaleImage32(std::vector<uint32_t>{7, 8, 9}, 3, 1, 2, 1), (std::vector<uint32_t>{7, 8}));
    // The same size is an exact copy.
    EXPECT_EQ(ScaleImage32(square, 2, 2, 2, 2), square);
    std::vector<int32_t> table;
    ASSERT_TRUE(BuildScaleTable(3, 2, table));
    EXPECT_EQ(table, (std::vector<int32_t>{0, 1}));
    ASSERT_TRUE(BuildScaleTable(5, 3, table));  // step 1706: 0, 1706 >> 10, 3412 >> 10
    EXPECT_EQ(table, (std::vector<int32_t>{0, 1, 3}));
}

TEST(ImageScaling, RefusedSizesAndRectangles)
{
    const std::vector<uint32_t> four{1, 2, 3, 4};
    // At four pixels a row, 12 bytes hold three rows of plain indices but just one and a half rows
    // of index and alpha pairs. The rectangle of rows 1 and 2 therefore fits the first form and
    // not the second.
    const std::vector<uint8_t> bytes(12, 5);
    struct Row {
        const char *name;
        bool bEmpty;
    };
    const Row rows[] = {
        {"zero new width", ScaleImage32(four, 2, 2, 0, 3).empty()},
        {"negative new height", ScaleImage32(four, 2, 2, 3, -1).empty()},
        {"fewer pixels than the size", ScaleImage32(four, 3, 2, 3, 2).empty()},
        {"beyond 16 bits", ScaleImage32(four, 2, 2, 65536, 1).empty()},
        {"indexed rectangle past the row", ScaleIndexed(bytes, 4, 2, 0, 3, 1, 2, 2, 0).empty()},
        {"indexed rectangle past the rows", ScaleIndexed(bytes, 4, 0, 2, 4, 2, 2, 2, 0).empty()},
        {"two-byte rows need twice the bytes", ScaleIndexed(bytes, 4, 0, 1, 4, 2, 2, 2, kImageAlpha).empty()},
        {"negative origin", ScaleIndexed(bytes, 4, -1, 0, 2, 2, 2, 2, 0).empty()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.bEmpty);
    }
}

TEST(ImageScaling, IndexedRectangleOneAndTwoBytes)
{
    // 4x2 index bytes; the rectangle (1, 0, 2, 2) doubled in width.
    const std::vector<uint8_t> one{0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<uint8_t> scaled = ScaleIndexed(one, 4, 1, 0, 2, 2, 4, 2, 0);
    // The result has two bytes for each of the 4 x 2 target pixels even without alpha, so the
    // indices fill the first 8 and the comparison stops there.
    ASSERT_EQ(scaled.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(scaled.begin(), scaled.begin() + 8), (std::vector<uint8_t>{1, 1, 2, 2, 5, 5, 6, 6}));
    // Index and alpha pairs keep together.
    const std::vector<uint8_t> two{1, 10, 2, 20, 3, 30, 4, 40};
    // Row 1 holds the pairs (3, 30) and (4, 40); shrinking it to one pixel takes column 0 with
    // both its bytes.
    EXPECT_EQ(ScaleIndexed(two, 2, 0, 1, 2, 1, 1, 1, kImageAlpha), (std::vector<uint8_t>{3, 30}));
}

}  // namespace
}  // namespace engine
