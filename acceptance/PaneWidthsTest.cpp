// The panes' widths as a player changes them: the splitter between the table
// and the right-hand column dragged as far as it goes still leaves the own
// hand whole, and a main window made smaller keeps the right-hand column
// with its close button, the player list and the chat input in use.
#include "AcceptanceTable.h"
#include "ChildProcess.h"
#include "PrivateDisplay.h"
#include "ScreenPicture.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A tile's face as the table draws it (cream white).
bool IsHandFace(QRgb pixel)
{
    return qRed(pixel) > 225 && qGreen(pixel) > 225 && qBlue(pixel) > 190;
}

constexpr size_t kOwnTiles = 14;

// The tiles whose faces show whole within an area, left to right, as the
// first and last column of each: a column belongs to a face where it holds
// a few face pixels (a tile's marks leave its top and bottom rows bare; the
// cloth and the edges between tiles hold none), and a face is as wide as a
// tile less its edges. A tile cut by an edge is narrower; the white chat
// area beside the table is far wider.
std::vector<std::pair<int, int>> TileFacesAlong(const QImage &picture, QRect area, int nTileWidth)
{
    std::vector<std::pair<int, int>> faces;
    area = area.intersected(picture.rect());
    int nRunStart = -1;
    for (int x = area.left(); x <= area.right() + 1; ++x) {
        constexpr int kBareRows = 4;
        const bool bFace = x <= area.right() &&
                           CountPixels(picture, QRect(x, area.top(), 1, area.height()), IsHandFace) >= kBareRows;
        if (bFace && nRunStart < 0)
            nRunStart = x;
        if (bFace || nRunStart < 0)
            continue;
        const int nWidth = x - nRunStart;
        if (nWidth >= nTileWidth * 7 / 10 && nWidth <= nTileWidth)
            faces.emplace_back(nRunStart, x - 1);
        nRunStart = -1;
    }
    return faces;
}

TableLayout PaneLayoutOf(AcceptanceTable &table)
{
    return TableLayout(table.PaneArea(), SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini"));
}

// The client's main window (the largest it maps) given a new size, as a
// window manager does when the player resizes it.
bool ResizeClientWindow(const std::string &strDisplay, QSize size)
{
    const EnvList env = {{"DISPLAY", strDisplay}};
    std::string strIds;
    RunTool({"/usr/bin/xdotool", "search", "--onlyvisible", "--class", "mjclient"}, env, &strIds);
    std::string strBest;
    int64_t nBestArea = 0;
    std::istringstream ids(strIds);
    for (std::string strId; ids >> strId;) {
        std::string strGeometry;
        if (RunTool({"/usr/bin/xdotool", "getwindowgeometry", "--shell", strId}, env, &strGeometry) != 0)
            continue;
        std::map<std::string, int64_t> values;
        std::istringstream lines(strGeometry);
        for (std::string strLine; std::getline(lines, strLine);) {
            const size_t nEq = strLine.find('=');
            if (nEq != std::string::npos)
                values[strLine.substr(0, nEq)] = std::atoll(strLine.c_str() + nEq + 1);
        }
        if (values["WIDTH"] * values["HEIGHT"] > nBestArea) {
            nBestArea = values["WIDTH"] * values["HEIGHT"];
            strBest = strId;
        }
    }
    return !strBest.empty() && RunTool({"/usr/bin/xdotool", "windowsize", strBest, std::to_string(size.width()),
                                        std::to_string(size.height())},
                                       env) == 0;
}

// A typed chat request (201211) carries its text from byte 48.
bool TypedLineAtServer(AcceptanceTable &table, const std::string &strText)
{
    constexpr size_t kTextByte = 48;
    for (const std::vector<uint8_t> &body : table.Requests(201211))
        if (body.size() > kTextByte && std::string(body.begin() + kTextByte, body.end()).find(strText) !=
                                           std::string::npos)
            return true;
    return false;
}

// The right-hand column in use at the window's current size: a typed chat
// line reaches the server, and a right click on the player list's second row
// opens its menu.
void CheckRightColumnInUse(AcceptanceTable &table, const std::string &strSize)
{
    const TableLayout layout = PaneLayoutOf(table);
    const std::string strLine = "at " + strSize;
    table.Click(layout.ChatInput());
    table.Type(strLine);
    // A line sent within two seconds of the last one stays in the input, as
    // the chat's guard between lines has it, and a quick build reaches this
    // size well within two seconds of the line typed at the size before: the
    // player presses Return again until it goes. Return on the emptied input
    // sends nothing.
    EXPECT_TRUE(table.WaitFor("the chat line typed " + strLine + " at the server", [&] {
        table.Key("Return");
        return table.WaitFor("its chat request", [&] { return TypedLineAtServer(table, strLine); },
                             std::chrono::seconds(3));
    }));

    const std::vector<QRect> before = table.ClientWindows();
    table.Click(layout.PlayerRow(1), 3);
    const std::optional<QRect> menu = table.WaitForNewWindow("the player menu at " + strSize, before);
    EXPECT_TRUE(menu) << "no player list row at " << strSize;
    if (menu) {
        table.Grab("menu-" + strSize);
        table.Key("Escape");
        table.WaitFor("the player menu gone", [&] { return table.ClientWindows().size() == before.size(); });
    }
}

// On a 1024 x 768 screen the table pane is barely wider than the own hand:
// the bar dragged to the window's left edge stops where the hand still shows
// every tile, the same picture it showed before.
TEST(Acceptance, SplitterDraggedAsFarAsItGoesLeavesTheOwnHandWholeAt1024x768)
{
    PrivateDisplay display(QSize(1024, 768));
    ASSERT_FALSE(display.Get().empty());
    AcceptanceTable table("pane-drag-1024x768", display.Get());
    // The client is the banker and plays first: with the longest turn the
    // hand stays as dealt while the scenario looks.
    TableSetup setup;
    setup.strTable = "turn = 99\n";
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());
    const TableLayout layout = PaneLayoutOf(table);
    table.Click(layout.StartButton());
    ASSERT_TRUE(table.WaitFor("the own hand dealt", [&] {
        const QImage dealt = table.Grab("dealt");
        for (int n = 0; n < 14; ++n) {
            const QPoint centre = layout.OwnTile(n);
            const QRect band(centre.x() - 20, centre.y() - 35, 40, 12);
            if (CountPixels(dealt, band, IsHandFace) < band.width() * band.height() * 2 / 5)
                return false;
        }
        return true;
    }));
    // The tiles' faces as the deal left them; the hand may still be sorted
    // while the scenario looks, so it counts faces rather than compare
    // pictures.
    const QRect hand = layout.OwnHand();
    const int nTileWidth = hand.width() / kOwnTiles;
    std::vector<std::pair<int, int>> faces;
    ASSERT_TRUE(table.WaitFor("every tile of the own hand whole", [&] {
        faces = TileFacesAlong(table.Grab("hand-before"), hand, nTileWidth);
        return faces.size() == kOwnTiles;
    }));
    const int nLeftBefore = faces.front().first;

    const SkinLayout skin = SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini");
    const QRect pane = layout.TablePane();
    const QPoint bar(pane.right() + 1 + skin.nSplitterWidth / 2, pane.center().y());
    table.Drag(bar, QPoint(pane.left() + 2, bar.y()));
    // Only the table's width changes: the hand stays at its height, each of
    // its tiles whole wherever the narrower table centres it. A tile cut at
    // the pane's edge or under the splitter is no whole face.
    const QRect row(pane.left(), hand.top(), table.TableWindow().width() - pane.left(), hand.height());
    EXPECT_TRUE(table.WaitFor("the whole own hand in the narrowed table", [&] {
        faces = TileFacesAlong(table.Grab("hand-after"), row, nTileWidth);
        return faces.size() == kOwnTiles && faces.front().first < nLeftBefore;
    })) << "the hand shows " << faces.size() << " whole tiles";
    if (faces.size() == kOwnTiles)
        EXPECT_GE(faces.front().first, pane.left() + 3) << "the hand's first tile at the pane's edge";
}

// On a 1920 x 1080 screen the window is made 1400 x 900 and then 1100 x 800:
// each time the table takes its share of the new width and the right-hand
// column stays, with the chat input, the player list and 退出游戏 in use.
TEST(Acceptance, SmallerWindowKeepsTheRightHandColumnAt1920x1080)
{
    PrivateDisplay display(QSize(1920, 1080));
    ASSERT_FALSE(display.Get().empty());
    // The scripted seats' rows and ready lines are in before the checks.
    const std::unique_ptr<AcceptanceTable> pTable = StartSettledTable(display.Get(), "pane-resize-1920x1080");
    ASSERT_TRUE(pTable);
    AcceptanceTable &table = *pTable;
    const QPoint origin = table.TableWindow().topLeft();
    for (const QSize size : {QSize(1400, 900), QSize(1100, 800)}) {
        const std::string strSize = std::to_string(size.width()) + "x" + std::to_string(size.height());
        ASSERT_TRUE(ResizeClientWindow(display.Get(), size)) << strSize;
        ASSERT_TRUE(table.WaitFor("the window at " + strSize, [&] { return table.TableWindow().size() == size; }));
        ASSERT_EQ(table.TableWindow().topLeft(), origin);
        // The table redrawn at its new width: its start button where the
        // layout of this size puts it.
        EXPECT_TRUE(table.WaitFor("the table's start button at " + strSize, [&] {
            return table.Shows(AcceptanceTable::ProgramDir() + "/skins/Common/start.bmp",
                               PaneLayoutOf(table).StartButton());
        }));
        table.Grab("resized-" + strSize);
        CheckRightColumnInUse(table, strSize);
    }
    // 退出游戏 last: no hand runs, so the program leaves the table and ends.
    table.Click(PaneLayoutOf(table).CloseButton());
    EXPECT_TRUE(table.WaitFor("the leave (201120) from 退出游戏", [&] { return table.CountRequests(201120) > 0; }));
    EXPECT_TRUE(table.WaitFor("the program's end", [&] { return !table.IsClientRunning(); }));
}

}  // namespace
