// The table as it first shows, and after the deal: its panes, every seat
// plate with its player's name, and the banker's dice.
#include "AcceptanceTable.h"
#include "ScreenPicture.h"
#include "SeatPictures.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

// The two dice overlap: each is looked for by its part outside the other.
QRect Uncovered(QRect r, QRect cover)
{
    if (cover.left() <= r.left() && cover.right() < r.right())
        r.setLeft(std::max(r.left(), cover.right() + 1));
    else if (cover.right() >= r.right() && cover.left() > r.left())
        r.setRight(std::min(r.right(), cover.left() - 1));
    else if (cover.top() <= r.top() && cover.bottom() < r.bottom())
        r.setTop(std::max(r.top(), cover.bottom() + 1));
    else if (cover.bottom() >= r.bottom() && cover.top() > r.top())
        r.setBottom(std::min(r.bottom(), cover.top() - 1));
    return r;
}

// Whether a die's face shows in the part seen of the screen: mostly white
// (a face's pips may lie off the screen or under the other die).
bool ShowsDie(const QImage &screen, QRect seen)
{
    seen &= screen.rect();
    const int nArea = seen.width() * seen.height();
    const int nWhite =
        CountPixels(screen, seen, [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; });
    return nArea > 0 && nWhite * 2 > nArea;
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
    // At the hand's start every seat is highlighted: each plate's name in
    // yellow, whole, inside the table pane.
    std::string strWhy;
    ASSERT_TRUE(table.WaitFor("every seat plate with its name whole in yellow", [&] {
        const QImage dealt = table.Grab("dealt");
        strWhy.clear();
        for (int nSeat = 0; nSeat < 4 && strWhy.empty(); ++nSeat)
            strWhy = CheckPlate(dealt, layout, nSeat);
        return strWhy.empty();
    })) << strWhy;
    // The engine's table draws no banker picture on the plates: the banker
    // (chair 0, the client's own seat) is shown by the hand's two dice beside
    // his seat, where the cloth showed before the deal. The dice overlap.
    constexpr int k = TableLayout::kDieSize;
    std::array<QRect, 2> drawn;
    for (int nDie = 0; nDie < 2; ++nDie)
        drawn[size_t(nDie)] = QRect(layout.BankerDie(3, nDie) - QPoint(k / 2, k / 2), QSize(k, k));
    const QRect pair = drawn[0] | drawn[1];
    EXPECT_FALSE(ShowsDie(entered, pair)) << "no dice before the deal";
    EXPECT_TRUE(table.WaitFor("the banker's dice beside the own seat", [&] {
        const QImage dealt = table.Grab("dealt");
        for (int nDie = 0; nDie < 2; ++nDie)
            if (!ShowsDie(dealt, Uncovered(drawn[size_t(nDie)], drawn[size_t(1 - nDie)]).adjusted(3, 3, -3, -3)))
                return false;
        // And pips on them, black or red.
        const auto isPip = [](QRgb p) {
            return std::max({qRed(p), qGreen(p), qBlue(p)}) < 80 || (qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80);
        };
        return CountPixels(dealt, pair, isPip) >= 10;
    }));
}

}  // namespace
