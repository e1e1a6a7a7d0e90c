// Players come and go after the client entered: one sits down at the free
// chair (211011), leaves again (211010), and the table is seated anew
// (211028). The player list's rows and the seat plates follow each.
#include "AcceptanceTable.h"
#include "ScreenPicture.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Text changes a plate or a row this much when a name comes or goes.
constexpr int kNameChange = 20;
// The chair the newcomer takes, free when the client enters at chair 0.
constexpr int kHisChair = 3;

TEST(Acceptance, SeatsFollowPlayersWhoSitLeaveAndAreReseated)
{
    TableSetup setup;
    setup.strScenario = "empty 3\n"
                        "on sit sit 3 300001 新来的\n"
                        "on leave leave 3\n"
                        "on reseat reseat 100001 200002 300001 200001\n";
    const std::unique_ptr<AcceptanceTable> pTable = StartSettledTable(std::string(), "seats", setup);
    ASSERT_TRUE(pTable);
    AcceptanceTable &table = *pTable;
    const TableLayout layout(table.PaneArea(),
                             SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini"));
    auto row = [&](int nRow) { return QRect(layout.PlayerRow(nRow) - QPoint(30, 8), QSize(100, 16)); };
    auto plate = [&](int nSeat) { return layout.SeatPlate(nSeat) & layout.TablePane(); };

    const QImage entered = table.Grab("entered");
    for (int nRow = 0; nRow < 3; ++nRow)
        EXPECT_GT(CountPixels(entered, row(nRow), IsInk), 10) << "row " << nRow;
    ASSERT_EQ(CountPixels(entered, row(kHisChair), IsInk), 0) << "his chair is free";

    // He sits down: his row, and a plate with his name.
    table.Signal("sit");
    const int nHisSeat = AcceptanceTable::SeatOfChair(kHisChair);
    ASSERT_TRUE(table.WaitFor("the newcomer's row and plate", [&] {
        const QImage seated = table.Grab("seated");
        return CountPixels(seated, row(kHisChair), IsInk) > 10 &&
               CountChanged(entered, seated, plate(nHisSeat)) > kNameChange;
    }));

    // He leaves: both clear.
    table.Signal("leave");
    ASSERT_TRUE(table.WaitFor("his row and plate cleared", [&] {
        const QImage left = table.Grab("left");
        return CountPixels(left, row(kHisChair), IsInk) == 0 &&
               CountChanged(entered, left, plate(nHisSeat)) < kNameChange / 2;
    }));
    const QImage left = table.Grab("left");

    // Seated anew: four rows, and every other seat's plate shows another name.
    table.Signal("reseat");
    EXPECT_TRUE(table.WaitFor("the new seating in the rows and plates", [&] {
        const QImage reseated = table.Grab("reseated");
        for (int nRow = 0; nRow < 4; ++nRow)
            if (CountPixels(reseated, row(nRow), IsInk) <= 10)
                return false;
        if (CountChanged(left, reseated, row(1)) <= 10)
            return false;
        for (int nSeat = 0; nSeat < 3; ++nSeat)
            if (CountChanged(left, reseated, plate(nSeat)) <= kNameChange)
                return false;
        return true;
    }));
}

}  // namespace
