/*
 * Checks the six colour cells of CWaitingBar: how SetColors computes them, how timer ticks rotate
 * them and how DrawBar lays them out. A fake timer service stands in for the clock, so time passes
 * only when a test advances it. It has to be installed before a bar is started.
 */
#include "controls/CWaitingBar.h"

#include "platform/qt/testing/FakeTimerService.h"
#include "platform/qt/TimerService.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using platform::COLORREF;
using platform::RGB;
using Cells = std::array<COLORREF, CWaitingBar::kCellCount>;

// The service is set by pointer and lives in the fixture, so TearDown takes it out again before
// the object is destroyed.
class CWaitingBarTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetTimerService(&m_timers); }
    void TearDown() override { platform::SetTimerService(nullptr); }

    platform::FakeTimerService m_timers;
};

// What DrawBar leaves in a w x h client area.
QImage DrawToImage(const CWaitingBar &bar, int nWidth, int nHeight)
{
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    bar.DrawBar(painter);
    return image;
}

COLORREF BarPixelAt(const QImage &image, int x, int y)
{
    return platform::QColorToColorref(image.pixelColor(x, y));
}

TEST_F(CWaitingBarTest, CellsFadeFromThePeakTowardTheBackground)
{
    struct Row {
        const char *name;
        COLORREF crForeground;
        COLORREF crBackground;
        Cells cells;
    };
    // The peak is cell 3, and each cell further away is another third of the way to the
    // background. For red on white, green and blue rise by 255 / 3 = 85, or 0x55: cells 2 and 4
    // get 0x55, cells 1 and 5 get 0xAA and cell 0 gets 0xFF.
    const Row rows[] = {
        {"red on white", 0x0000FF, 0xFFFFFF, {0xFFFFFF, 0xAAAAFF, 0x5555FF, 0x0000FF, 0x5555FF, 0xAAAAFF}},
        {"equal colours", 0x123456, 0x123456, {0x123456, 0x123456, 0x123456, 0x123456, 0x123456, 0x123456}},
        // The dialog's default colours: blue's step -40 / 3 truncates to -13,
        // so cell 0 ends one short of the background's 66.
        {"dialog defaults", RGB(46, 70, 26), RGB(115, 148, 66),
         {RGB(115, 148, 65), RGB(92, 122, 52), RGB(69, 96, 39), RGB(46, 70, 26), RGB(69, 96, 39),
          RGB(92, 122, 52)}},
        // Positive steps: a light peak fading toward a dark background.
        {"white on black", 0xFFFFFF, 0x000000, {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF, 0xAAAAAA, 0x555555}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CWaitingBar bar;
        bar.SetColors(row.crForeground, row.crBackground);
        EXPECT_EQ(bar.GetCells(), row.cells);
    }
}

TEST_F(CWaitingBarTest, EachTickTurnsTheCellsOneWayAndStartRestartsTheTimer)
{
    CWaitingBar bar;
    bar.SetColors(0x0000FF, 0xFFFFFF);
    const Cells start = bar.GetCells();
    // One tick toward higher indexes: each colour moves up one cell, and the colour of cell 5
    // wraps round to cell 0.
    const Cells higher = {start[5], start[0], start[1], start[2], start[3], start[4]};

    bar.Start(200);
    EXPECT_TRUE(bar.IsRunning());
    // One millisecond short of the period nothing may move; the next one brings the first tick.
    m_timers.Advance(199);
    EXPECT_EQ(bar.GetCells(), start);
    m_timers.Advance(1);
    EXPECT_EQ(bar.GetCells(), higher);

    // 100 ms into a period, a new Start waits a whole new period.
    m_timers.Advance(100);
    bar.Start(200);
    m_timers.Advance(100);
    EXPECT_EQ(bar.GetCells(), higher);
    m_timers.Advance(100);
    // This is the second tick in all, so cell 0 now holds what started in cell 4.
    EXPECT_EQ(bar.GetCells()[0], start[4]);

    bar.Stop();
    EXPECT_FALSE(bar.IsRunning());
    const Cells stopped = bar.GetCells();
    m_timers.Advance(1000);
    EXPECT_EQ(bar.GetCells(), stopped);

    // Setting the colours again puts the cells back in their starting order, so the other
    // direction can be compared with the same start array.
    bar.SetColors(0x0000FF, 0xFFFFFF);
    bar.SetDirection(CWaitingBar::Direction::TowardLower);
    bar.Start(200);
    m_timers.Advance(200);
    EXPECT_EQ(bar.GetCells(), (Cells{start[1], start[2], start[3], start[4], start[5], start[0]}));
}

TEST_F(CWaitingBarTest, TheLastCellTakesTheRemainderOfTheWidthOrHeight)
{
    CWaitingBar bar;
    bar.SetColors(0x0000FF, 0xFFFFFF);
    const Cells cells = bar.GetCells();

    // 100 / 6 = 16: cells of 16 pixels, the last from 80 to 99.
    bar.resize(100, 9);
    const QImage wide = DrawToImage(bar, 100, 9);
    const struct {
        int x;
        int nCell;
    } columns[] = {{0, 0}, {15, 0}, {16, 1}, {47, 2}, {48, 3}, {79, 4}, {80, 5}, {99, 5}};
    // The points sit on both sides of cell borders, such as 15 and 16. Pixels 96 to 99 are what 6
    // * 16 leaves over, and they go to cell 5.
    for (const auto &column : columns) {
        SCOPED_TRACE(column.x);
        EXPECT_EQ(BarPixelAt(wide, column.x, 0), cells[column.nCell]);
        EXPECT_EQ(BarPixelAt(wide, column.x, 8), cells[column.nCell]);
    }

    // The same division applied to the height: 20 / 6 = 3, so cells are 3 rows high and the last
    // one runs from row 15 to row 19.
    bar.SetOrientation(CWaitingBar::Orientation::Vertical);
    bar.resize(5, 20);
    const QImage tall = DrawToImage(bar, 5, 20);
    EXPECT_EQ(BarPixelAt(tall, 4, 2), cells[0]);
    EXPECT_EQ(BarPixelAt(tall, 0, 3), cells[1]);
    EXPECT_EQ(BarPixelAt(tall, 2, 15), cells[5]);
    EXPECT_EQ(BarPixelAt(tall, 2, 19), cells[5]);
}

}  // namespace
