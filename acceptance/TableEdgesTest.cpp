// What the table draws for a seat keeps inside the table pane at the usual
// screen sizes: every plate's name whole, the ready icons of the seats that
// made ready and the banker's dice, each where the layout puts it and none
// over the tiles; and a splitter drag takes the stake display, the dice and
// the plates along with the table.
#include "AcceptanceTable.h"
#include "PrivateDisplay.h"
#include "SeatPictures.h"
#include "ScreenPicture.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <utility>

namespace {

// The ready icon's yellow (250, 220, 60), not the pure yellow of a
// highlighted plate.
bool IsReadyInk(QRgb p)
{
    return qRed(p) >= 220 && qGreen(p) >= 180 && qGreen(p) <= 238 && qBlue(p) <= 110;
}

// The stake display's silver (the icon, the digits and the unit): a bluish
// grey, bluer than the plates' white and the tiles' faces.
bool IsSilver(QRgb p)
{
    return qRed(p) > 180 && qGreen(p) > 180 && qBlue(p) >= qRed(p) + 8;
}

// A plate's name later in the hand: yellow for the seat whose turn it is,
// white for the others (whiter than a tile's face).
bool IsNameInk(QRgb p)
{
    return IsYellowText(p) || (qRed(p) >= 245 && qGreen(p) >= 245 && qBlue(p) >= 245);
}

// The two dice overlap: each is looked for in its part outside the other,
// mostly white face.
std::string CheckDice(const QImage &screen, const TableLayout &layout, int nSeat)
{
    constexpr int k = TableLayout::kDieSize;
    std::array<QRect, 2> dice;
    for (int nDie = 0; nDie < 2; ++nDie)
        dice[size_t(nDie)] = QRect(layout.BankerDie(nSeat, nDie) - QPoint(k / 2, k / 2), QSize(k, k));
    for (int nDie = 0; nDie < 2; ++nDie) {
        QRect seen = dice[size_t(nDie)];
        const QRect other = dice[size_t(1 - nDie)];
        if (other.left() > seen.left())
            seen.setRight(other.left() - 1);
        else
            seen.setLeft(other.right() + 1);
        seen = seen.adjusted(3, 3, -3, -3) & screen.rect();
        const int nWhite =
            CountPixels(screen, seen, [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; });
        if (seen.isEmpty() || nWhite * 2 <= seen.width() * seen.height())
            return "no die " + std::to_string(nDie) + " at " + Describe(dice[size_t(nDie)]);
    }
    return {};
}

TableLayout LayoutOf(AcceptanceTable &table)
{
    return TableLayout(table.PaneArea(), SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini"));
}

// By the layout: what the table draws for a seat lies inside the pane and
// clear of every tile area.
void CheckLayout(const TableLayout &layout, const std::string &strSize)
{
    const int g = TableLayout::kItemGap;
    const QRect inside = layout.TablePane().adjusted(g, g, -g, -g);
    const std::vector<QRect> tiles = layout.TileAreas();
    std::vector<std::pair<std::string, QRect>> pictures;
    for (int nSeat = 0; nSeat < 4; ++nSeat) {
        pictures.push_back({"plate " + std::to_string(nSeat), layout.PlateText(nSeat)});
        pictures.push_back({"ready icon " + std::to_string(nSeat), layout.ReadyIcon(nSeat)});
        for (int nDie = 0; nDie < 2; ++nDie)
            pictures.push_back({"die " + std::to_string(nDie) + " of seat " + std::to_string(nSeat),
                                QRect(layout.BankerDie(nSeat, nDie) - QPoint(20, 20), QSize(40, 40))});
    }
    for (const auto &[strWhat, rect] : pictures) {
        EXPECT_TRUE(inside.contains(rect)) << strSize << ": " << strWhat << " at " << Describe(rect);
        for (const QRect &tile : tiles)
            EXPECT_FALSE(rect.intersects(tile)) << strSize << ": " << strWhat << " over " << Describe(tile);
    }
}

// The table before and after the first deal at this screen size: the three
// scripted seats' ready icons, then every plate's name and the banker's
// (the client's) dice.
void CheckEdges(AcceptanceTable &table, const std::string &strSize)
{
    // The client is the banker and plays first: with the longest turn the
    // table waits on it, unchanged, while the scenario looks (no discards,
    // no auto-play, no end of the hand).
    TableSetup setup;
    setup.strTable = "turn = 99\n";
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());
    const TableLayout layout = LayoutOf(table);
    CheckLayout(layout, strSize);
    const QRect pane = layout.TablePane();
    std::string strWhy;
    EXPECT_TRUE(table.WaitFor("the scripted seats' ready icons at " + strSize, [&] {
        const QImage screen = table.Grab("ready-" + strSize);
        strWhy.clear();
        for (int nSeat = 0; nSeat < 3 && strWhy.empty(); ++nSeat) {
            const QRect icon = layout.ReadyIcon(nSeat);
            strWhy = CheckInk(screen, icon.adjusted(-40, -40, 40, 40), icon, pane, IsReadyInk, 60);
            if (!strWhy.empty())
                strWhy = "ready icon " + std::to_string(nSeat) + ": " + strWhy;
        }
        return strWhy.empty();
    })) << strWhy;

    table.Click(layout.StartButton());
    EXPECT_TRUE(table.WaitFor("every plate's name whole and the banker's dice at " + strSize, [&] {
        const QImage screen = table.Grab("dealt-" + strSize);
        strWhy.clear();
        for (int nSeat = 0; nSeat < 4 && strWhy.empty(); ++nSeat)
            strWhy = CheckPlate(screen, layout, nSeat);
        if (strWhy.empty())
            strWhy = CheckDice(screen, layout, 3);
        return strWhy.empty();
    })) << strWhy;
}

TEST(Acceptance, SeatPicturesKeepInsideTheTableAt1024x768)
{
    PrivateDisplay display(QSize(1024, 768));
    ASSERT_FALSE(display.Get().empty());
    AcceptanceTable table("edges-1024x768", display.Get());
    CheckEdges(table, "1024x768");
}

TEST(Acceptance, SeatPicturesKeepInsideTheTableAt1920x1080)
{
    PrivateDisplay display(QSize(1920, 1080));
    ASSERT_FALSE(display.Get().empty());
    AcceptanceTable table("edges-1920x1080", display.Get());
    CheckEdges(table, "1920x1080");
}

// On the test display's 1280 x 1024, then the splitter between the table and
// the right-hand panes is dragged 100 to the left: the table's centre moves
// 50, and the stake display, the dice and the plates with it.
TEST(Acceptance, SeatPicturesKeepInsideTheTableAt1280x1024AndFollowASplitterDrag)
{
    AcceptanceTable table("edges-1280x1024");
    CheckEdges(table, "1280x1024");
    if (testing::Test::HasFatalFailure())
        return;
    const TableLayout layout = LayoutOf(table);
    const QRect pane = layout.TablePane();
    const auto checkStake = [&](const QImage &screen, const TableLayout &at) {
        const QRect icon = at.StakeIcon();
        // The icon, three digits and the unit to its right.
        const QRect display(icon.left(), icon.top() - 4, 100, icon.height() + 10);
        return CheckInk(screen, display.adjusted(-60, -20, 60, 20), display, at.TablePane(), IsSilver, 40);
    };
    std::string strWhy;
    ASSERT_TRUE(table.WaitFor("the stake display right of the clock", [&] {
        strWhy = checkStake(table.Grab("stake"), layout);
        return strWhy.empty();
    })) << strWhy;

    const SkinLayout skin = SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini");
    const QPoint bar(pane.right() + 1 + skin.nSplitterWidth / 2, pane.center().y());
    table.Drag(bar, bar - QPoint(100, 0));
    const TableLayout narrow = layout.WithTableWidth(pane.width() - 100);
    EXPECT_TRUE(table.WaitFor("the stake display, the dice and the plates moved with the table", [&] {
        const QImage screen = table.Grab("dragged");
        strWhy = checkStake(screen, narrow);
        if (strWhy.empty())
            strWhy = CheckDice(screen, narrow, 3);
        for (int nSeat = 0; nSeat < 4 && strWhy.empty(); ++nSeat)
            strWhy = CheckPlate(screen, narrow, nSeat, IsNameInk);
        return strWhy.empty();
    })) << strWhy;
}

}  // namespace
