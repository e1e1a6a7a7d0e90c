#include "engine/render/RectBands.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// How often each pixel of a 40 x 30 grid is covered.
std::vector<int> Coverage(const std::vector<Rect> &rects)
{
    std::vector<int> counts(40 * 30, 0);
    for (const Rect &r : rects)
        for (int32_t y = std::max(r.nTop, 0); y < std::min(r.nBottom, 30); ++y)
            for (int32_t x = std::max(r.nLeft, 0); x < std::min(r.nRight, 40); ++x)
                ++counts[y * 40 + x];
    return counts;
}

TEST(RectBands, DisjointPiecesCoverTheUnionOnce)
{
    struct Row {
        const char *name;
        std::vector<Rect> rects;
        size_t nPieces;
    } rows[] = {
        {"none", {}, 0},
        {"one", {{2, 3, 9, 8}}, 1},
        {"old and new place of a move", {{10, 10, 20, 22}, {13, 11, 23, 23}}, 3},
        {"one inside another", {{0, 0, 30, 20}, {5, 5, 10, 10}}, 3},
        {"side by side join", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 1},
        {"far apart on one band", {{0, 0, 5, 5}, {30, 0, 35, 5}}, 2},
        {"empty ones are ignored", {{4, 4, 4, 9}, {1, 1, 3, 3}, {7, 8, 9, 8}}, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Rect> pieces = SplitIntoDisjointRects(row.rects);
        EXPECT_EQ(pieces.size(), row.nPieces);
        std::vector<int> expected = Coverage(row.rects);
        for (int &n : expected)
            n = n != 0 ? 1 : 0;
        EXPECT_EQ(Coverage(pieces), expected);
        for (const Rect &piece : pieces)
            EXPECT_FALSE(piece.IsEmpty());
    }
}

// The cover is disjoint, holds every given rectangle, and grows past their
// union only where two of them were cheap to join.
TEST(RectBands, CoverJoinsOnlyWhatCostsLittle)
{
    struct Row {
        const char *name;
        std::vector<Rect> rects;
        int nExtraPixels;  // covered beyond the union
        size_t nPieces;
    } rows[] = {
        // Merging these by their shared left and right edges repainted the
        // whole strip between them.
        {"far apart, same columns", {{0, 0, 10, 4}, {0, 26, 10, 30}}, 0, 2},
        {"far apart, same rows", {{0, 0, 4, 10}, {36, 0, 40, 10}}, 0, 2},
        {"old and new place of a move", {{10, 10, 20, 22}, {13, 11, 23, 23}}, 6, 1},
        {"a chain that grows into a third", {{0, 0, 10, 10}, {20, 0, 30, 10}, {9, 0, 21, 10}}, 0, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Rect> cover = BuildDisjointCover(row.rects, 20);
        EXPECT_EQ(cover.size(), row.nPieces);
        const std::vector<int> counts = Coverage(cover), given = Coverage(row.rects);
        int nExtra = 0;
        for (size_t i = 0; i < counts.size(); ++i) {
            EXPECT_LE(counts[i], 1) << i;
            if (given[i] != 0) {
                EXPECT_EQ(counts[i], 1) << i;
            }
            nExtra += counts[i] != 0 && given[i] == 0 ? 1 : 0;
        }
        EXPECT_EQ(nExtra, row.nExtraPixels);
    }
}

}  // namespace
}  // namespace engine
