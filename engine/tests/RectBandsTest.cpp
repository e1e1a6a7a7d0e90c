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

}  // namespace
}  // namespace engine
