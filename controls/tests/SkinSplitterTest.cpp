/*
 * Checks the splitter in two layers. LayoutSplitterRowCol and HoldSplitterLeastSizes are tested as
 * plain arithmetic on a list of entries, and CSkinSplitterWnd is then tested as a widget, by pane
 * geometry, drags and painted bars. In the widget a drag changes the ideal size of the column
 * before the bar, least sizes limit it, and the layout turns ideals into current sizes. The
 * numbers rest on a border of 1 pixel around the inside and a gap of 5 between cells.
 */
#include "controls/CSkinSplitterWnd.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The list is taken by value because the layout writes into it; the row keeps its own copy.
std::vector<int> Layout(std::vector<SplitterRowCol> info, int nSize)
{
    LayoutSplitterRowCol(info, nSize, CSkinSplitterWnd::kSplitterGap);
    std::vector<int> sizes;
    for (const SplitterRowCol &entry : info)
        sizes.push_back(entry.nCurSize);
    return sizes;
}

// {ideal, least} per entry; the ideal sizes after the hold.
std::vector<int> Held(const std::vector<std::pair<int, int>> &entries, int nSize)
{
    std::vector<SplitterRowCol> info;
    for (const auto &[nIdeal, nLeast] : entries) {
        SplitterRowCol entry;
        entry.nIdealSize = nIdeal;
        entry.nLeastSize = nLeast;
        info.push_back(entry);
    }
    HoldSplitterLeastSizes(info, nSize, CSkinSplitterWnd::kSplitterGap);
    std::vector<int> ideals;
    for (const SplitterRowCol &entry : info)
        ideals.push_back(entry.nIdealSize);
    return ideals;
}

void SendMouse(QWidget &widget, QEvent::Type type, QPoint point)
{
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // A move carries the left button as held, even one sent after a release.
    QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

}  // namespace

TEST(SkinSplitterTest, LayoutRules)
{
    // When no room is left for the gap, the entry before it pays: at 50 the first takes all 50 and
    // gives up 5 - 2 = 3, leaving 47. With 95 of 100 the 5 left over are just the gap, and the
    // first ends at 97 with nothing for the last. An entry cut to 0 for its minimum still has its
    // gap after it: 100 - 0 - 5 = 95.
    struct Row {
        const char *name;
        std::vector<SplitterRowCol> info;  // {ideal, min}
        int nSize;
        std::vector<int> sizes;
    } rows[] = {
        {"the last takes the rest after the gap", {{300, 0}, {0, 0}}, 400, {300, 95}},
        {"an unpaid gap shrinks the first by gap - 2", {{300, 0}, {0, 0}}, 50, {47, 0}},
        {"exactly the gap left", {{95, 0}, {0, 0}}, 100, {97, 0}},
        {"ideal below its minimum becomes 0", {{5, 10}, {0, 0}}, 100, {0, 95}},
        {"a later entry below its minimum hands its room back", {{90, 0}, {20, 20}, {0, 0}}, 100, {97, 0, 0}},
        {"three rows of the right column", {{36, 0}, {138, 0}, {200, 0}, {0, 0}}, 700, {36, 138, 200, 311}},
        {"a negative size is none", {{10, 0}, {0, 0}}, -5, {0, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Layout(row.info, row.nSize), row.sizes);
    }
}

TEST(SkinSplitterTest, LeastSizesHoldTheIdealsAndTheFirstGivesWayFirst)
{
    // The room for the first is what the later leasts and the gaps leave: 400 - 5 - 90 = 305. At
    // 300 with a last least of 96 that is 199, below the first's own 200, and the first yields.
    // With a middle entry it is 400 - 50 - 5 - 80 - 5 = 260. The last entry's ideal stays 0
    // throughout, since it takes the rest in any case.
    struct Row {
        const char *name;
        std::vector<std::pair<int, int>> entries;  // {ideal, least}
        int nSize;
        std::vector<int> ideals;
    } rows[] = {
        {"no least sizes: the ideals stay, even past the room", {{700, 0}, {0, 0}}, 400, {700, 0}},
        {"room for both: the ideal stays", {{300, 200}, {0, 90}}, 400, {300, 0}},
        {"an ideal below its least is raised", {{100, 200}, {0, 90}}, 400, {200, 0}},
        {"the last keeps its least: the first is lowered", {{350, 200}, {0, 90}}, 400, {305, 0}},
        {"just room for both leasts", {{350, 200}, {0, 95}}, 300, {200, 0}},
        {"one short: the first gives way, not the last", {{350, 200}, {0, 96}}, 300, {199, 0}},
        {"no room even for the last: the first is 0", {{350, 200}, {0, 300}}, 200, {0, 0}},
        {"a middle least holds its own ideal to the room", {{300, 0}, {100, 80}, {0, 0}}, 400, {300, 90, 0}},
        {"a middle least and the last's", {{300, 0}, {100, 80}, {0, 50}}, 400, {260, 80, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Held(row.entries, row.nSize), row.ideals);
    }
}

TEST(SkinSplitterTest, PanesCoverTheirCellsOnePixelWiderAndClientEdgesOneMore)
{
    CSkinSplitterWnd splitter;
    ASSERT_TRUE(splitter.CreateStatic(1, 2));
    EXPECT_FALSE(splitter.CreateStatic(1, 2));
    auto *pLeft = new QWidget;
    auto *pRight = new QWidget;
    ASSERT_TRUE(splitter.CreateView(0, 0, pLeft, QSize(300, 0)));
    ASSERT_TRUE(splitter.CreateView(0, 1, pRight, QSize(0, 0), CSkinSplitterWnd::kPaneClientEdge));
    // Row 1 lies outside a grid of one row. The widget is given the splitter as parent so that it
    // is freed although the call refuses it.
    EXPECT_FALSE(splitter.CreateView(1, 0, new QWidget(&splitter), QSize()));
    splitter.resize(402, 302);  // inside: (1, 1) 400 x 300
    splitter.show();
    EXPECT_EQ(pLeft->geometry(), QRect(0, 0, 302, 302));
    // The cell starts at 1 + 300 + 5 = 306 and is 95 wide. A client edge widens the pane by 2 on
    // every side, a plain pane by 1, which puts the top at -1.
    EXPECT_EQ(pRight->geometry(), QRect(306 - 2, -1, 95 + 4, 304));
    ASSERT_EQ(splitter.GetColumnBars().size(), 1u);
    EXPECT_EQ(splitter.GetColumnBars()[0], QRect(301, 1, 5, 300));
}

TEST(SkinSplitterTest, ANestedSplitterIsOnePixelWiderAndRowsStack)
{
    CSkinSplitterWnd outer;
    outer.CreateStatic(1, 2);
    auto *pTable = new QWidget;
    auto *pColumn = new CSkinSplitterWnd;
    pColumn->CreateStatic(2, 1);
    auto *pTop = new QWidget;
    auto *pBottom = new QWidget;
    pColumn->CreateView(0, 0, pTop, QSize(0, 36));
    pColumn->CreateView(1, 0, pBottom, QSize(0, 0));
    outer.CreateView(0, 0, pTable, QSize(600, 0));
    // The client edge style is passed here too, but a nested splitter does not get the extra pixel
    // for it.
    outer.CreateView(0, 1, pColumn, QSize(0, 0), CSkinSplitterWnd::kPaneClientEdge);
    outer.resize(802, 502);
    outer.show();
    // The column's cell is (606, 1) 195 x 500; the nested splitter only +1.
    EXPECT_EQ(pColumn->geometry(), QRect(605, 0, 197, 502));
    // Inside the nested one: (1, 1) 195 x 500.
    EXPECT_EQ(pTop->geometry(), QRect(0, 0, 197, 38));
    EXPECT_EQ(pBottom->geometry(), QRect(0, 1 + 36 + 5 - 1, 197, 500 - 36 - 5 + 2));
}

TEST(SkinSplitterTest, DraggingABarSetsTheIdealSizeBeforeIt)
{
    CSkinSplitterWnd splitter;
    splitter.CreateStatic(1, 2);
    auto *pLeft = new QWidget;
    splitter.CreateView(0, 0, pLeft, QSize(300, 0));
    splitter.CreateView(0, 1, new QWidget, QSize(0, 0));
    splitter.resize(402, 302);
    splitter.show();
    // The bar covers x 301 to 305. The drag keeps the distance between pointer and bar, so moving
    // from 303 to 203 takes 100 off the 300, rather than putting the bar's edge at 203.
    SendMouse(splitter, QEvent::MouseButtonPress, QPoint(303, 50));  // two pixels into the bar
    SendMouse(splitter, QEvent::MouseMove, QPoint(203, 60));
    EXPECT_EQ(splitter.GetColumnInfo(0).nIdealSize, 200);
    // The release point counts as a last move: 20 further left gives 180.
    SendMouse(splitter, QEvent::MouseButtonRelease, QPoint(183, 60));
    EXPECT_EQ(splitter.GetColumnInfo(0).nCurSize, 180);
    EXPECT_EQ(splitter.GetColumnInfo(1).nCurSize, 400 - 180 - 5);
    EXPECT_EQ(pLeft->geometry().width(), 182);
    // Once released, moving the pointer changes nothing.
    SendMouse(splitter, QEvent::MouseMove, QPoint(100, 60));
    // That move still reported the left button as held, so it is the end of the drag that makes
    // the splitter ignore it.
    EXPECT_EQ(splitter.GetColumnInfo(0).nCurSize, 180);
}

// A drag stops where the column before the bar would go below its least
// size, and where the column after it would; a narrower splitter gives the
// room of the first column up first.
TEST(SkinSplitterTest, LeastSizesStopTheDragAndAResize)
{
    CSkinSplitterWnd splitter;
    splitter.CreateStatic(1, 2);
    auto *pLeft = new QWidget;
    auto *pRight = new QWidget;
    splitter.CreateView(0, 0, pLeft, QSize(300, 0));
    splitter.CreateView(0, 1, pRight, QSize(0, 0));
    splitter.SetColumnLeast(0, 250);
    splitter.SetColumnLeast(1, 80);
    splitter.resize(402, 302);
    splitter.show();
    SendMouse(splitter, QEvent::MouseButtonPress, QPoint(303, 50));
    // This would make the column 100 wide; its least size holds it at 250.
    SendMouse(splitter, QEvent::MouseMove, QPoint(103, 60));
    EXPECT_EQ(splitter.GetColumnInfo(0).nCurSize, 250);
    // The pointer asks for 395, but the right column's 80 and the gap leave 315.
    SendMouse(splitter, QEvent::MouseMove, QPoint(398, 60));
    EXPECT_EQ(splitter.GetColumnInfo(0).nCurSize, 400 - 5 - 80);
    EXPECT_EQ(splitter.GetColumnInfo(1).nCurSize, 80);
    SendMouse(splitter, QEvent::MouseButtonRelease, QPoint(398, 60));
    // Too narrow for both: the right column keeps its 80.
    splitter.resize(302, 302);
    // Inside 300 pixels the first column falls to 215, below its own least of 250, because the
    // last column's least comes first.
    EXPECT_EQ(splitter.GetColumnInfo(0).nCurSize, 300 - 5 - 80);
    EXPECT_EQ(splitter.GetColumnInfo(1).nCurSize, 80);
    EXPECT_EQ(pRight->geometry().right(), 301);
}

TEST(SkinSplitterTest, BarsByStyle)
{
    QPixmap vertical(2, 2);
    vertical.fill(Qt::red);
    QPixmap horizontal(2, 2);
    horizontal.fill(Qt::blue);
    const QColor face = platform::ColorrefToQColor(platform::GetSysColor(platform::COLOR_BTNFACE));
    // Style 0 gets the bitmaps as well and must ignore them, while style 2 has to manage without
    // them.
    struct Row {
        const char *name;
        int nStyle;
        bool bBitmaps;
        QColor columnBar, rowBar;
    } rows[] = {
        {"style 2 tiles the bitmaps", 2, true, Qt::red, Qt::blue},
        {"style 2 without bitmaps is the plain bar", 2, false, face, face},
        {"style 4 fills with the colour", 4, false, QColor(0, 255, 0), QColor(0, 255, 0)},
        {"style 0 is the plain bar", 0, true, face, face},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CSkinSplitterWnd splitter;
        splitter.CreateStatic(2, 2);
        for (int i = 0; i < 4; ++i)
            splitter.CreateView(i / 2, i % 2, new QWidget, QSize(50, 50));
        splitter.SetDrawStyle(row.nStyle);
        splitter.SetColour(platform::RGB(0, 255, 0));
        if (row.bBitmaps)
            splitter.SetBitmaps(vertical, horizontal);
        splitter.resize(202, 202);
        splitter.show();
        QImage image(202, 202, QImage::Format_RGB32);
        QPainter painter(&image);
        // Only the splitter's own background is drawn, without its children, because the panes
        // reach a pixel over the bars.
        splitter.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        painter.end();
        // Each sample point lies on one bar only: at y 20 the row bar is far off, and at x 20 the
        // column bar is.
        EXPECT_EQ(image.pixelColor(53, 20), row.columnBar);  // column bar at x 51..55
        EXPECT_EQ(image.pixelColor(20, 53), row.rowBar);
    }
}
