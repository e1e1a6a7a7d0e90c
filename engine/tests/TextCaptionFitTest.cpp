// Fitting button captions into their boxes, on the worked examples.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/CaptionFit.h"

namespace engine {
namespace {

const std::string kConfirm = "\xC8\xB7\xB6\xA8";  // 确定
const std::string kFourWide = "\xC8\xB7\xB6\xA8\xC8\xA1\xCF\xFB";  // 确定取消

struct Fitted {
    CaptionPen pen;
    TextStyle style;
    std::string caption;
};

Fitted Fit(int32_t nWidth, int32_t nHeight, std::string caption, int32_t nMarginX = 0, int32_t nMarginY = 0,
           int32_t nFixedSize = 0)
{
    Fitted fitted;
    fitted.style.nSize = -1;
    fitted.style.nPitch = -1;
    fitted.style.nRowSpace = -1;
    fitted.style.nLeftMargin = -1;
    fitted.pen = CaptionFit(nWidth, nHeight, caption, fitted.style, nMarginX, nMarginY, nFixedSize);
    fitted.caption = caption;
    return fitted;
}

TEST(TextCaptionFit, WorkedExamples)
{
    struct Row {
        const char *name;
        int32_t nWidth, nHeight;
        std::string caption;
        int32_t nX, nY, nSize, nPitch, nRowSpace;
    } rows[] = {
        // One row: f = min(20, 16), the two-row size 8 is smaller.
        {"wide box keeps one row", 60, 24, kConfirm, 8, 4, 16, 6, 0},
        // One row gives 12; two rows give min(20, 26) = 20.
        {"tall box takes two rows", 40, 80, kConfirm, 10, 13, 20, 0, 14},
        {"single-byte pair is spread", 60, 24, "OK", 14, 4, 16, 16, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Fitted fitted = Fit(row.nWidth, row.nHeight, row.caption);
        EXPECT_EQ(fitted.pen.nX, row.nX);
        EXPECT_EQ(fitted.pen.nY, row.nY);
        EXPECT_EQ(fitted.style.nSize, row.nSize);
        EXPECT_EQ(fitted.style.nPitch, row.nPitch);
        EXPECT_EQ(fitted.style.nRowSpace, row.nRowSpace);
        EXPECT_EQ(fitted.style.nLeftMargin, row.nX);
        EXPECT_EQ(fitted.caption, row.caption);
    }
}

// A margin wider than half the box makes W - 2 x margin negative: the size
// division is unsigned, so the quotient is huge and the box height wins the
// min (signed, the size would come out negative).
TEST(TextCaptionFit, AMarginWiderThanHalfTheBoxWrapsTheUnsignedSteps)
{
    Fitted fitted = Fit(60, 24, kConfirm, 40);
    EXPECT_EQ(fitted.style.nSize, 16);
    EXPECT_EQ(fitted.pen.nX, 40);
    EXPECT_EQ(fitted.pen.nY, 4);
    // (60 - 80 - 32) / 2 on 32-bit unsigned words.
    EXPECT_EQ(fitted.style.nPitch, 2147483622);
    EXPECT_EQ(fitted.caption, kConfirm);
}

TEST(TextCaptionFit, EmptyCaptionChangesNothing)
{
    Fitted fitted = Fit(60, 24, "");
    EXPECT_EQ(fitted.pen.nX, 0);
    EXPECT_EQ(fitted.pen.nY, 0);
    EXPECT_EQ(fitted.style.nSize, -1);
    EXPECT_EQ(fitted.style.nLeftMargin, -1);
}

TEST(TextCaptionFit, TooSmallCaptionsAreShortenedWithDots)
{
    struct Row {
        const char *name;
        int32_t nWidth, nHeight;
        std::string caption;
        std::string expected;
    } rows[] = {
        // 10 bytes fit at 6, 8 at 8, 6 at 10: each attempt cuts two bytes, down to 4.
        {"ten single bytes", 40, 100, "abcdefghij", "ab.."},
        // Fits at 12 once 6 bytes remain.
        {"stops at the minimum", 50, 100, "abcdefghij", "abcd.."},
        // Two rows reach only 10; once shortened, two rows are never tried again.
        {"four two-byte characters", 30, 100, kFourWide, "\xC8\xB7.."},
        // Three high bytes among the last four: the cut takes one byte less.
        {"last four bytes hold three high ones", 20, 100, "\xC8\xB7\xB6\xA8x", "\xC8\xB7.."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Fit(row.nWidth, row.nHeight, row.caption).caption, row.expected);
    }
}

TEST(TextCaptionFit, FixedSizeShortensUntilTheCaptionFits)
{
    struct Row {
        const char *name;
        int32_t nWidth;
        std::string caption;
        int32_t nFixedSize;
        std::string expected;
    } rows[] = {
        {"fits as it is", 200, "abcdef", 20, "abcdef"},
        // hm = 5 leaves 50 pixels: two and a half cells of 20, the ".." included.
        {"shortened", 60, "abcdefghij", 20, "ab.."},
        {"cut to its first character", 30, "abcd", 20, "a"},
        {"two bytes that do not fit", 10, kConfirm.substr(0, 2), 20, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Fitted fitted = Fit(row.nWidth, 24, row.caption, 0, 0, row.nFixedSize);
        EXPECT_EQ(fitted.caption, row.expected);
        EXPECT_EQ(fitted.style.nSize, row.nFixedSize);
    }
}

}  // namespace
}  // namespace engine
