// What the table draws for a seat keeps inside the table pane at the usual
// screen sizes: every plate's name whole, the ready icons of the seats that
// made ready and the banker's dice, each where the layout puts it and none
// over the tiles; a winner's ready icon clear of its win effect; and a
// splitter drag takes the stake display, the dice and the plates along with
// the table.
#include "AcceptanceTable.h"
#include "PrivateDisplay.h"
#include "SeatPictures.h"
#include "ScreenPicture.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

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
    return TableLayout::OfProgram(table.PaneArea(), AcceptanceTable::ProgramDir());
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

// The 胡 picture's glyph: red (230, 40, 20) on the magenta the table keys out.
bool IsHuInk(QRgb p)
{
    return qRed(p) >= 180 && qGreen(p) <= 90 && qBlue(p) <= 80;
}

// Where the 胡 picture's glyph shows near its place centred on centre (the
// offset, within a few pixels, at which the most of its red pixels show
// red), as the glyph's bounds; nothing unless nine in ten of those outside
// hidden (a window over the table) show.
std::optional<QRect> FindHuGlyph(const QImage &screen, const QImage &hu, QPoint centre, QRect hidden)
{
    std::vector<QPoint> glyph;
    QRect bounds;
    for (int y = 0; y < hu.height(); ++y)
        for (int x = 0; x < hu.width(); ++x)
            if (IsHuInk(hu.pixel(x, y))) {
                glyph.push_back(QPoint(x, y));
                bounds |= QRect(x, y, 1, 1);
            }
    const QPoint origin = centre - QPoint(hu.width() / 2, hu.height() / 2);
    size_t nBest = 0, nBestSeen = 0;
    QPoint best;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const QPoint at = origin + QPoint(dx, dy);
            size_t nShown = 0, nSeen = 0;
            for (const QPoint &p : glyph) {
                if (hidden.contains(at + p) || !screen.rect().contains(at + p))
                    continue;
                ++nSeen;
                nShown += IsHuInk(screen.pixel(at + p)) ? 1 : 0;
            }
            if (nShown > nBest)
                std::tie(nBest, nBestSeen, best) = std::tuple(nShown, nSeen, at);
        }
    if (nBestSeen * 2 < glyph.size() || nBest * 10 < nBestSeen * 9)
        return std::nullopt;
    return bounds.translated(best);
}

// The ink of the left-hand seat's ready icon near its marker, found off
// every tile area and on the table's side of the seat (its plate's yellow
// name lies on the pane's side).
std::optional<QRect> FindLeftReadyIcon(const QImage &screen, const TableLayout &layout, int &nInk)
{
    constexpr int kLeftSeat = 0;
    QRect search = QRect(layout.Marker(kLeftSeat) - QPoint(180, 180), QSize(360, 360)) & layout.TablePane();
    search.setLeft(std::max(search.left(), layout.SeatRect(kLeftSeat).right() + 1));
    const std::vector<QRect> tiles = layout.TileAreas();
    std::optional<QRect> bounds;
    nInk = 0;
    for (int y = search.top(); y <= search.bottom(); ++y)
        for (int x = search.left(); x <= search.right(); ++x) {
            const QPoint p(x, y);
            if (!IsReadyInk(screen.pixel(p)) ||
                std::any_of(tiles.begin(), tiles.end(), [&](const QRect &t) { return t.contains(p); }))
                continue;
            ++nInk;
            bounds = bounds ? *bounds | QRect(p, QSize(1, 1)) : QRect(p, QSize(1, 1));
        }
    return bounds;
}

// A scripted banker wins on its dealt hand: its 胡 shows on its marker while
// the scripted seats make ready for the next hand, and its ready icon must
// lie beside the 胡, whole, not over it. The banker sits at chair 1, the
// left-hand seat.
void CheckWinnerReady(AcceptanceTable &table, const std::string &strSize)
{
    constexpr int kWinnerChair = 1;
    TableSetup setup;
    setup.strTable = "seed = 7\nclient = 0\nbanker = 1\nturn = 99\nthink = 300\ndeal = 1000\n";
    setup.strScenario = "hand 1 5s 123m 456m 789m 123p 5s\n"
                        "hand 0 147m 147p 147s ESWN\n"
                        "hand 2 147m 147p 147s ESWN\n"
                        "hand 3 147m 147p 147s ESWN\n";
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());
    const TableLayout layout = LayoutOf(table);
    const std::vector<QRect> windows = {table.TableWindow()};
    table.Click(layout.StartButton());
    const std::optional<QRect> settlement = table.WaitForNewWindow("the settlement of the banker's win", windows);
    ASSERT_TRUE(settlement);
    // The players make ready while the settlement shows (closing it clears
    // the table); it may hide part of the 胡.
    ASSERT_TRUE(table.WaitFor("the scripted seats ready again", [&] {
        const std::string strLog = table.ServerLog();
        const size_t nFirst = strLog.find("scripted seats ready");
        return nFirst != std::string::npos && strLog.find("scripted seats ready", nFirst + 1) != std::string::npos;
    }));

    const int nWinner = AcceptanceTable::SeatOfChair(kWinnerChair);
    ASSERT_EQ(nWinner, 0);
    const QImage hu(QString::fromStdString(AcceptanceTable::ProgramDir() + "/skins/Common/hu.bmp"));
    ASSERT_FALSE(hu.isNull());
    std::string strWhy;
    EXPECT_TRUE(table.WaitFor("the winner's ready icon beside its 胡 at " + strSize, [&] {
        const QImage screen = table.Grab("winner-ready-" + strSize);
        const std::optional<QRect> glyph = FindHuGlyph(screen, hu, layout.Marker(nWinner), *settlement);
        int nInk = 0;
        const std::optional<QRect> ready = FindLeftReadyIcon(screen, layout, nInk);
        if (!glyph)
            strWhy = "no whole 胡 on the marker";
        else if (!ready || nInk < 60 || ready->width() < 36 || ready->height() < 16)
            strWhy = "no whole ready icon near the marker: " + std::to_string(nInk) + " pixels" +
                     (ready ? " at " + Describe(*ready) : std::string());
        else if (ready->intersects(*glyph))
            strWhy = "the ready icon at " + Describe(*ready) + " over the 胡 at " + Describe(*glyph);
        else if (!layout.TablePane().adjusted(1, 1, -1, -1).contains(*ready))
            strWhy = "the ready icon at " + Describe(*ready) + " cut by the pane's edge";
        else
            strWhy.clear();
        return strWhy.empty();
    })) << strWhy;
}

class WinnerReadyTest : public testing::TestWithParam<ScreenSize> {};

TEST_P(WinnerReadyTest, TheWinnersReadyIconLiesBesideItsWin)
{
    const ScreenSize &screen = GetParam();
    std::optional<PrivateDisplay> display;
    if (!screen.size.isEmpty()) {
        display.emplace(screen.size);
        ASSERT_FALSE(display->Get().empty());
    }
    AcceptanceTable table(std::string("winner-ready-") + screen.pszName, display ? display->Get() : std::string());
    CheckWinnerReady(table, screen.pszName);
}

INSTANTIATE_TEST_SUITE_P(Acceptance, WinnerReadyTest,
                         testing::Values(ScreenSize {"1024x768", QSize(1024, 768)},
                                         ScreenSize {"1280x1024", QSize()},
                                         ScreenSize {"1920x1080", QSize(1920, 1080)}),
                         [](const testing::TestParamInfo<ScreenSize> &info) {
                             return std::string("At") + info.param.pszName;
                         });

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
