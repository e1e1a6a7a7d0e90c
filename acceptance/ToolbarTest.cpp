// The table's furniture at three screen sizes: the toolbar, the operate bar
// and the own hand keep apart, by the layout and on the screen; and each
// toolbar button does something a player sees.
#include "AcceptanceTable.h"
#include "ChildProcess.h"
#include "InstalledProgram.h"
#include "PrivateDisplay.h"
#include "ScreenPicture.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

namespace {

bool IsTileFace(QRgb pixel)
{
    return qRed(pixel) > 225 && qGreen(pixel) > 225 && qBlue(pixel) > 190;
}

constexpr ToolButton kTools[] = {ToolButton::AutoPlay, ToolButton::Music, ToolButton::Skin, ToolButton::Sort,
                                 ToolButton::Screenshot};

// The chat's ink of the screenshot's saved path (COLORREF 0xFF0000) and of
// the auto-play notice (COLORREF 0x4B967D), blended into the pane's white.
bool IsScreenshotLineInk(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 100 && qGreen(pixel) < 100;
}

bool IsAutoPlayLineInk(QRgb pixel)
{
    return std::abs(qRed(pixel) - 125) < 40 && std::abs(qGreen(pixel) - 150) < 40 && std::abs(qBlue(pixel) - 75) < 40 &&
           qGreen(pixel) > qRed(pixel) && qGreen(pixel) > qBlue(pixel) + 30;
}

std::set<std::string> ListScreenshots()
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(AcceptanceTable::ProgramDir() + "/temp", error))
        if (entry.path().extension() == ".jpg")
            names.insert(entry.path().string());
    return names;
}

// Deals a hand and checks the furniture's rectangles at this screen size.
void CheckFurnitureApart(AcceptanceTable &table, const std::string &strSize, const TableSetup &setup = TableSetup())
{
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());
    const TableLayout layout = TableLayout::OfProgram(table.PaneArea(), AcceptanceTable::ProgramDir());
    // By the layout rules.
    const QRect hand = layout.OwnHand(), bar = layout.OperateBar();
    for (ToolButton eTool : kTools) {
        EXPECT_FALSE(layout.Tool(eTool).intersects(hand)) << strSize << " tool " << int(eTool);
        EXPECT_FALSE(layout.Tool(eTool).intersects(bar)) << strSize << " tool " << int(eTool);
    }
    EXPECT_FALSE(bar.intersects(hand)) << strSize;

    // On the screen: the client deals 14 tiles to itself (it is the banker),
    // each face showing whole where the rules put it, and no tile face under
    // a toolbar button.
    table.Click(layout.StartButton());
    EXPECT_TRUE(table.WaitFor("the own hand dealt and drawn at " + strSize, [&] {
        const QImage dealt = table.Grab("dealt-" + strSize);
        for (int n = 0; n < 14; ++n) {
            // The face's top and bottom bands: a tile drawn elsewhere, or
            // something drawn over it, leaves them without the face's colour.
            const QPoint centre = layout.OwnTile(n);
            for (const QRect band : {QRect(centre.x() - 22, centre.y() - 35, 44, 12),
                                     QRect(centre.x() - 22, centre.y() + 23, 44, 12)})
                if (CountPixels(dealt, band, IsTileFace) < band.width() * band.height() * 2 / 5)
                    return false;
        }
        return true;
    }));
    const QImage dealt = table.Grab("dealt-" + strSize);
    for (ToolButton eTool : kTools) {
        const QRect tool = layout.Tool(eTool);
        EXPECT_LT(CountPixels(dealt, tool, IsTileFace), tool.width() * tool.height() / 10)
            << strSize << ": a tile face under tool " << int(eTool);
    }
}

TEST(Acceptance, FurnitureKeepsApartAt1280x1024AndEachToolActs)
{
    // The tools write into the program's folder (the tile style and the
    // music in its game ini, the screenshot in temp/): a folder of the
    // test's own, which the scenarios beside it never read.
    AcceptanceTable table("furniture-1280x1024");
    InstalledProgram installed(table.GetWorkDir() + "/prefix");
    ASSERT_TRUE(installed.IsInstalled()) << installed.GetOutput();
    // The longest turn: the own turn's time-out, which discards from the
    // hand and after three switches auto-play on, comes late.
    TableSetup setup;
    setup.strTable = "turn = 99\n";
    CheckFurnitureApart(table, "1280x1024", setup);
    if (testing::Test::HasFatalFailure())
        return;
    const TableLayout layout(table.PaneArea(),
                             SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini"));
    // The toolbar shows when the deal has ended; the own hand may show
    // whole before that, and a press on a button not yet shown does nothing.
    ASSERT_TRUE(table.WaitFor("the toolbar shown", [&] {
        const QImage screen = table.Grab("toolbar");
        for (ToolButton eTool : kTools) {
            const QRect tool = layout.Tool(eTool);
            if (CountPixels(screen, tool, IsToolFace) < tool.width() * tool.height() / 2)
                return false;
        }
        return true;
    }));
    // Each press shows what only it makes: the screenshot a new picture in
    // the program's temp folder and its path in the chat, the hand swept and
    // sorted, the tiles in the second style's faces, the auto-play notice in
    // the chat.
    // Music is heard, not seen, and the test run has no sound device: its
    // button is only pressed.
    const QRect chat = layout.ChatPane().adjusted(0, 0, 0, -TableLayout::kInputHeight);
    const std::set<std::string> shotsBefore = ListScreenshots();
    std::string strNewShot;
    const auto inkAdded = [&](const QImage &before, const QImage &after, const PixelTest &ink) {
        return CountPixels(after, chat, ink) - CountPixels(before, chat, ink) > 50;
    };
    const std::pair<ToolButton, std::function<bool(const QImage &, const QImage &)>> kActs[] = {
        {ToolButton::Screenshot,
         [&](const QImage &before, const QImage &after) {
             for (const std::string &strShot : ListScreenshots())
                 if (shotsBefore.count(strShot) == 0)
                     strNewShot = strShot;
             return !strNewShot.empty() && inkAdded(before, after, IsScreenshotLineInk);
         }},
        {ToolButton::Sort,
         [&](const QImage &before, const QImage &after) { return CountChanged(before, after, layout.OwnHand()) > 50; }},
        {ToolButton::Skin,
         [&](const QImage &before, const QImage &after) {
             // The sort's sparkles may still cross the hand when the skin is
             // pressed, and their light pixels can take the second style's
             // face colour: a hundred of them, against tens of thousands of
             // faces once the style changes.
             const QRect hand = layout.OwnHand();
             return CountPixels(before, hand, IsSecondStyleTileFace) < hand.width() * hand.height() / 100 &&
                    CountPixels(after, hand, IsSecondStyleTileFace) > hand.width() * hand.height() / 10;
         }},
        {ToolButton::AutoPlay,
         [&](const QImage &before, const QImage &after) { return inkAdded(before, after, IsAutoPlayLineInk); }},
    };
    for (const auto &[eTool, acted] : kActs) {
        const std::string strName = "tool-" + std::to_string(int(eTool));
        const QImage before = table.Grab(strName + "-before");
        table.Click(layout.Tool(eTool).center());
        // acted by copy: clang before 16 cannot capture a structured binding.
        EXPECT_TRUE(table.WaitFor("tool " + std::to_string(int(eTool)) + " acting",
                                  [&, acted = acted] { return acted(before, table.Grab(strName)); }));
    }
    table.Click(layout.Tool(ToolButton::Music).center());
    // The whole screen went into the picture.
    const QImage shot(QString::fromStdString(strNewShot));
    EXPECT_EQ(shot.size(), table.ScreenSize()) << strNewShot;
    std::error_code error;
    std::filesystem::remove(strNewShot, error);
}

TEST(Acceptance, FurnitureKeepsApartAt1024x768)
{
    PrivateDisplay display(QSize(1024, 768));
    ASSERT_FALSE(display.Get().empty());
    AcceptanceTable table("furniture-1024x768", display.Get());
    CheckFurnitureApart(table, "1024x768");
}

TEST(Acceptance, FurnitureKeepsApartAt1920x1080)
{
    PrivateDisplay display(QSize(1920, 1080));
    ASSERT_FALSE(display.Get().empty());
    AcceptanceTable table("furniture-1920x1080", display.Get());
    CheckFurnitureApart(table, "1920x1080");
}

}  // namespace
