// The table as it first shows, and after the deal: its panes, and every seat
// plate with its player's name and the banker's mark.
#include "AcceptanceTable.h"
#include "ScreenPicture.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(Acceptance, TableShowsItsPanesAndTheSeatPlatesAfterTheDeal)
{
    AcceptanceTable table("table-shows");
    ASSERT_TRUE(table.Start());
    ASSERT_TRUE(table.WaitForTable());
    const QRect window = table.PaneArea();
    const SkinLayout skin = SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini");
    const TableLayout layout(window, skin);
    const QImage entered = table.Grab("entered");

    // Four rows in the player list, each with its name written.
    for (int nRow = 0; nRow < 4; ++nRow) {
        const QPoint row = layout.PlayerRow(nRow);
        EXPECT_GT(CountPixels(entered, QRect(row.x() - 30, row.y() - 8, 100, 16), IsInk), 10) << "row " << nRow;
    }
    // The chat pane greets the player; the operate pane shows its buttons.
    EXPECT_GT(CountPixels(entered, layout.ChatPane().adjusted(0, 0, 0, -TableLayout::kInputHeight), IsInk), 100);
    EXPECT_GT(CountPixels(entered, layout.OperatePane(), IsInk), 50);

    table.Click(layout.StartButton());
    ASSERT_TRUE(table.WaitFor("the first hand dealt", [&] { return table.ServerLog().find("hand 1 dealt") != std::string::npos; }));
    ASSERT_TRUE(table.WaitFor("every seat plate with its name", [&] {
        const QImage dealt = table.Grab("dealt");
        for (int nSeat = 0; nSeat < 4; ++nSeat)
            if (CountPixels(dealt, layout.SeatPlate(nSeat) & layout.TablePane(), IsPlateText) < 20)
                return false;
        return true;
    }));
    // The banker (chair 0, the client's own seat) has the skin's banker mark by its plate.
    const QImage banker(QString::fromStdString(AcceptanceTable::ProgramDir() + "/skins/skin1/MJ_ZHUANG.bmp"));
    ASSERT_FALSE(banker.isNull());
    EXPECT_TRUE(table.WaitFor("the banker's mark by the own plate", [&] {
        const QImage dealt = table.Grab("dealt");
        return FindPicture(dealt, banker, layout.SeatPlate(3).adjusted(-100, -100, 100, 0)).has_value();
    }));
}

}  // namespace
