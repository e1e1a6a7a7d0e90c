/*
 * Tests CGradientPainter in two stages: first the list of bands, each a colour with a length in
 * pixels, then the painting of those bands into an image. Bands are computed per segment between
 * two neighbouring stops by MakeSegmentBands, and BuildBands covers all the segments of a
 * gradient. Draw is checked by reading back pixels at the two ends.
 */
#include "controls/CGradientPainter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using platform::RGB;

namespace {

// Computes the bands of one segment of nLength pixels, restricted to the part from nFrom to nTo,
// starting from an empty list.
GradientBandList MakeBands(platform::COLORREF crA, platform::COLORREF crB, int nLength, int nFrom, int nTo,
                           uint32_t nMaxBands)
{
    CGradientPainter painter;
    GradientBandList bands;
    painter.MakeSegmentBands(bands, crA, crB, nLength, nFrom, nTo, nMaxBands);
    return bands;
}

// A band is a pair of colour and length. The sum shows whether the bands cover the requested
// pixels without gap or overlap.
int SumLengths(const GradientBandList &bands)
{
    int n = 0;
    for (const GradientBand &band : bands)
        n += band.second;
    return n;
}

}  // namespace

// The count is the largest difference in any channel, cut to the band limit and to the length, and
// is at least 1. A step of 200 over 100 pixels gives 100 bands; a step of 255 over 300 pixels
// gives 255, or 236 with the palette limit.
TEST(GradientPainterTest, BandCountFollowsTheLargestChannelStepCappedByLimitAndLength)
{
    struct Row {
        const char *name;
        platform::COLORREF crA, crB;
        int nLength;
        uint32_t nMaxBands;
        size_t nBands;
    } rows[] = {
        {"equal stops give one band", RGB(9, 9, 9), RGB(9, 9, 9), 50, CGradientPainter::kUnlimitedBands, 1},
        {"black to white, true colour", RGB(0, 0, 0), RGB(255, 255, 255), 300, CGradientPainter::kUnlimitedBands,
         255},
        {"black to white, palette", RGB(0, 0, 0), RGB(255, 255, 255), 300, CGradientPainter::kPaletteBands, 236},
        {"shorter than the colour step", RGB(0, 0, 0), RGB(0, 200, 0), 100, CGradientPainter::kUnlimitedBands, 100},
        {"zero length still one band", RGB(0, 0, 0), RGB(255, 0, 0), 0, CGradientPainter::kUnlimitedBands, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        GradientBandList bands = MakeBands(row.crA, row.crB, row.nLength, 0, row.nLength, row.nMaxBands);
        EXPECT_EQ(bands.size(), row.nBands);
        // Holds for the zero length too, where the single band has length 0.
        EXPECT_EQ(SumLengths(bands), row.nLength);
        EXPECT_EQ(bands.front().first, row.crA);
    }
}

TEST(GradientPainterTest, BandColoursTruncateTowardZeroAndBoundsFollowTheStep)
{
    // Red 10 down to 0 over 3 pixels: k = 3, step 1; -10/3 and -20/3 truncate
    // toward zero to -3 and -6.
    GradientBandList bands = MakeBands(RGB(10, 0, 0), RGB(0, 0, 0), 3, 0, 3, CGradientPainter::kUnlimitedBands);
    // The offsets are added to the start colour: 10 - 3 = 7 and 10 - 6 = 4. Rounding down instead
    // would give 6 and 3.
    GradientBandList expected = {{RGB(10, 0, 0), 1}, {RGB(7, 0, 0), 1}, {RGB(4, 0, 0), 1}};
    EXPECT_EQ(bands, expected);

    // Two bands over 5 pixels: [0, 2) and [2, 5), the last one ending at the length.
    bands = MakeBands(RGB(0, 0, 0), RGB(2, 0, 0), 5, 0, 5, CGradientPainter::kUnlimitedBands);
    // The border is 5 * 1 / 2 = 2 after truncation, so the odd pixel goes to the last band.
    expected = {{RGB(0, 0, 0), 2}, {RGB(1, 0, 0), 3}};
    EXPECT_EQ(bands, expected);
}

TEST(GradientPainterTest, PartOfASegmentStartsAtFromAndStopsAtTo)
{
    // Ten one-pixel bands; [5, 8) keeps bands 5, 6 and 7. Band 4 ends at 5,
    // "at or after from", and so stays in the list with nothing to paint.
    GradientBandList bands = MakeBands(RGB(0, 0, 0), RGB(10, 0, 0), 10, 5, 8, CGradientPainter::kUnlimitedBands);
    // The colours are those the same bands have in the full segment, so a partial repaint matches
    // what is already on screen. The lengths add up to 8 - 5 = 3.
    GradientBandList expected = {{RGB(4, 0, 0), 0}, {RGB(5, 0, 0), 1}, {RGB(6, 0, 0), 1}, {RGB(7, 0, 0), 1}};
    EXPECT_EQ(bands, expected);
}

TEST(GradientPainterTest, SegmentsShareTheLengthAndThePaletteLimit)
{
    CGradientPainter painter;
    const platform::COLORREF crStart = RGB(0, 0, 128);
    const platform::COLORREF crEnd = RGB(255, 255, 255);
    // Three stops make two segments of 60 pixels each. Repeating the first stop keeps the first
    // half in one flat colour.
    painter.SetStops({crStart, crStart, crEnd});
    GradientBandList bands;
    painter.BuildBands(bands, 120, 0, 120, CGradientPainter::kUnlimitedBands);
    // The upper half is one band of the start colour; the lower half grades
    // over its 60 pixels in 60 bands (the step 255 is capped by the length).
    ASSERT_EQ(bands.size(), 61u);
    EXPECT_EQ(bands.front(), GradientBand(crStart, 60));
    // Each segment begins exactly on its first stop, so the start colour appears again as the
    // first band of the second half.
    EXPECT_EQ(bands[1].first, crStart);
    EXPECT_EQ(SumLengths(bands), 120);

    CGradientPainter blackWhite;
    blackWhite.SetStops({RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0)});
    // The list still holds the previous gradient's bands, which would spoil the count below.
    bands.clear();
    blackWhite.BuildBands(bands, 1000, 0, 1000, CGradientPainter::kPaletteBands);
    // Each segment has 500 pixels and a step of 255, so only the limit binds: 236 / 2 = 118 bands
    // each, 236 together.
    EXPECT_EQ(bands.size(), 2u * (CGradientPainter::kPaletteBands / 2));
}

TEST(GradientPainterTest, DrawPaintsBandsInTheModesDirectionAndFewColoursPaintTheFirstStop)
{
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    struct Row {
        const char *name;
        int nMode;
        GradientDevice eDevice;
        QPoint first, last;  // pixels at the gradient's start and end
        QColor atFirst, atLast;
    } rows[] = {
        {"left to right", CGradientPainter::kLeftToRight, GradientDevice::TrueColour, {0, 5}, {299, 5}, red, blue},
        {"right to left", CGradientPainter::kRightToLeft, GradientDevice::TrueColour, {299, 5}, {0, 5}, red, blue},
        {"few colours", CGradientPainter::kLeftToRight, GradientDevice::FewColours, {0, 5}, {299, 5}, red, red},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CGradientPainter painter;
        painter.SetStops({RGB(255, 0, 0), RGB(0, 0, 255)});
        // The mode decides at which edge the first stop lies. The right-to-left row therefore
        // reads the same two pixels in swapped order and expects the same colours.
        painter.m_nMode = row.nMode;
        QImage image(300, 10, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter qp(&image);
        painter.Draw(qp, QRect(0, 0, 300, 10), 0, -1, 0, row.eDevice);
        // Ends the painting before the image is read.
        qp.end();
        EXPECT_EQ(image.pixelColor(row.first), row.atFirst);
        // The last of 255 bands is one step short of the end colour.
        QColor last = image.pixelColor(row.last);
        // Band 254 has red 255 - 254 = 1 and blue 254, hence the tolerance of 1. With few colours
        // the first stop fills everything, so red is expected at both ends.
        EXPECT_NEAR(last.red(), row.atLast.red(), 1);
        EXPECT_NEAR(last.blue(), row.atLast.blue(), 1);
    }

    CGradientPainter vertical;
    vertical.SetStops({RGB(255, 0, 0), RGB(0, 0, 255)});
    vertical.m_nMode = CGradientPainter::kBottomToTop;
    QImage image(4, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter qp(&image);
    // The device argument is left at its default here. The 100 rows cap the step of 255, which
    // gives 100 bands of one row each, counted from the bottom.
    vertical.Draw(qp, QRect(0, 0, 4, 100), 0, -1, 0);
    qp.end();
    EXPECT_EQ(image.pixelColor(0, 99), red);
    EXPECT_EQ(image.pixelColor(0, 0).blue(), 252);  // band 99 of 100: 99 * 255 / 100
}
