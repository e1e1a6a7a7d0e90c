// The operate bar as a player meets it after changing the window's size: on
// a 1920 x 1080 screen the window is made lower twice and then as high as
// it was, and each time the bar, which offers the gang the deal gave, is
// drawn just above the own hand, where its buttons are aimed at.
#include "AcceptanceTable.h"
#include "PrivateDisplay.h"
#include "ScreenPicture.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The client deals (chair 0) and holds four 1m: the first turn offers the
// concealed gang, which shows the bar with 杠 lit. The others hold no 1m.
constexpr const char *kHands[4] = {"N 1111m 456m 789m 99p 3p", "258m 258p 258s ESWN", "258m 258p 258s ESWN",
                                   "258m 258p 258s ESWN"};

// The longest turn: the bar stays while the window changes.
constexpr const char *kTable = "seed = 7\n"
                               "client = 0\n"
                               "banker = 0\n"
                               "turn = 99\n"
                               "claim = 30\n"
                               "think = 300\n"
                               "deal = 1000\n";

// A lit operate button's face (250, 210, 90 at 0.8 over the bar): the cloth,
// the tiles' cream faces and the unlit buttons are none of it.
bool IsLitButtonFace(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) > 150 && qGreen(pixel) < 230 && qBlue(pixel) < 140;
}

// Most of one lit button (38 x 38 less its glyph) inside the rectangle.
constexpr int kLitButtonInk = 500;

TEST(Acceptance, OperateBarStaysAboveTheOwnHandWhenTheWindowIsResizedAt1920x1080)
{
    PrivateDisplay display(QSize(1920, 1080));
    ASSERT_FALSE(display.Get().empty());
    AcceptanceTable table("operate-bar-resize", display.Get());
    TableSetup setup;
    setup.strTable = kTable;
    for (int n = 0; n < 4; ++n)
        setup.strScenario += "hand " + std::to_string(n) + " " + kHands[n] + "\n";
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());
    table.Click(TableLayout::OfProgram(table.PaneArea(), AcceptanceTable::ProgramDir()).StartButton());
    ASSERT_TRUE(table.WaitFor("the hand dealt", [&] { return table.ServerLog().find("hand 1 dealt") != std::string::npos; }));

    const QSize full = table.TableWindow().size();
    const QPoint origin = table.TableWindow().topLeft();
    // Lower, lower still, then back to the full height.
    for (const QSize size : {full, QSize(1400, 900), QSize(1100, 800), full}) {
        const std::string strSize = std::to_string(size.width()) + "x" + std::to_string(size.height());
        if (table.TableWindow().size() != size) {
            ASSERT_TRUE(table.ResizeTableWindow(size)) << strSize;
            ASSERT_TRUE(table.WaitFor("the window at " + strSize, [&] { return table.TableWindow().size() == size; }));
            ASSERT_EQ(table.TableWindow().topLeft(), origin);
        }
        const TableLayout layout = TableLayout::OfProgram(table.PaneArea(), AcceptanceTable::ProgramDir());
        const QRect bar = layout.OperateBar();
        ASSERT_LE(bar.bottom(), layout.OwnHand().top()) << strSize;
        int nInk = 0;
        EXPECT_TRUE(table.WaitFor("the operate bar just above the own hand at " + strSize, [&] {
            nInk = CountPixels(table.Grab("bar-" + strSize), bar, IsLitButtonFace);
            return nInk >= kLitButtonInk;
        })) << nInk << " lit pixels in the bar's place " << bar.x() << "," << bar.y() << " " << bar.width() << "x"
            << bar.height();
    }
}

}  // namespace
