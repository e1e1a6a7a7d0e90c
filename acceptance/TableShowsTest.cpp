// The table as it first shows, and after the deal: its panes, every seat
// plate with its player's name, and the banker's dice.
#include "AcceptanceTable.h"
#include "ScreenPicture.h"
#include "TableLayout.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <array>

namespace {

// Whether one of the six faces of a die picture (40 per face, drawn 40 x 40)
// is shown with its centre near centre; only the part on the screen counts.
bool ShowsDie(const QImage &screen, const QImage &faces, QPoint centre, QRgb cloth)
{
    constexpr int kFace = TableLayout::kDieSize, kSlack = 6;
    const QRect drawn(centre - QPoint(kFace / 2, kFace / 2), QSize(kFace, kFace));
    const QRect seen = drawn & screen.rect();
    if (seen.height() < kFace / 3)
        return false;
    for (int nFace = 0; nFace < faces.width() / kFace; ++nFace) {
        // The face's rounded corners let the cloth through.
        QImage face(kFace, kFace, QImage::Format_RGB32);
        face.fill(cloth);
        QPainter(&face).drawImage(face.rect(), faces, QRect(nFace * kFace, 0, kFace, faces.height()));
        const QImage part = face.copy(seen.translated(-drawn.topLeft()));
        const QRect near(seen.topLeft() - QPoint(kSlack, kSlack), QSize(2 * kSlack + 1, 2 * kSlack + 1));
        if (FindPicture(screen, part, near))
            return true;
    }
    return false;
}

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
    // At the hand's start every seat is highlighted: each plate's name in yellow.
    ASSERT_TRUE(table.WaitFor("every seat plate with its name in yellow", [&] {
        const QImage dealt = table.Grab("dealt");
        for (int nSeat = 0; nSeat < 4; ++nSeat)
            if (CountPixels(dealt, layout.SeatPlate(nSeat) & layout.TablePane(), IsYellowText) < 20)
                return false;
        return true;
    }));
    // The engine's table draws no banker picture on the plates: the banker
    // (chair 0, the client's own seat) is shown by the hand's two dice beside
    // his seat.
    const std::string strCommon = AcceptanceTable::ProgramDir() + "/skins/Common/";
    const std::array<QImage, 2> dice = {QImage(QString::fromStdString(strCommon + "dice1.png")),
                                        QImage(QString::fromStdString(strCommon + "dice2.png"))};
    ASSERT_FALSE(dice[0].isNull() || dice[1].isNull());
    EXPECT_TRUE(table.WaitFor("the banker's dice beside the own seat", [&] {
        const QImage dealt = table.Grab("dealt");
        const QRgb cloth = MeanColour(dealt, layout.TablePane().adjusted(40, 40, -40, -40));
        for (int nDie = 0; nDie < 2; ++nDie)
            if (!ShowsDie(dealt, dice[size_t(nDie)], layout.BankerDie(3, nDie), cloth))
                return false;
        return true;
    }));
}

}  // namespace
