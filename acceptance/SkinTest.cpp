// The window skin as a player changes it: the skin button in the frame's
// caption opens the skin menu with the installed skins; another skin
// repaints the frame's splitters and panes in its pictures and colours, and
// stays chosen after a restart; the menu's last entry opens the skins' web
// page through the browser launcher. The table's skin button (换肤) changes
// the tiles' style in the program as installed, out of the box.
#include "AcceptanceTable.h"
#include "InstalledProgram.h"
#include "ScreenPicture.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The installed skins: the folders under skins/ that hold a skin.ini.
std::vector<std::string> InstalledSkins()
{
    std::vector<std::string> skins;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(AcceptanceTable::ProgramDir() + "/skins", error))
        if (fs::exists(entry.path() / "skin.ini"))
            skins.push_back(entry.path().filename().string());
    std::sort(skins.begin(), skins.end());
    return skins;
}

std::string GameIni()
{
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(AcceptanceTable::ProgramDir(), error))
        if (entry.path().extension() == ".ini")
            return entry.path().string();
    return std::string();
}

std::string ReadWhole(const std::string &strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The chosen skin's folder name, from the game ini's [SKIN] Path; the
// program's first skin when it has chosen none yet (no ini, or no Path).
std::string ChosenSkin()
{
    if (GameIni().empty())
        return "skin1";
    const std::string strPath = QSettings(QString::fromStdString(GameIni()), QSettings::IniFormat)
                                    .value("SKIN/Path").toString().toStdString();
    return strPath.empty() ? "skin1" : fs::path(strPath).parent_path().filename().string();
}

// How far the screen's colour in an area lies from a skin picture's mean.
int Distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

QRgb PictureColour(const std::string &strSkin, const char *pKey)
{
    const std::string strIni = AcceptanceTable::ProgramDir() + "/skins/" + strSkin + "/skin.ini";
    const QString file = QSettings(QString::fromStdString(strIni), QSettings::IniFormat)
                             .value(QString("BitmapResource/") + pKey).toString();
    const QImage image(QString::fromStdString(AcceptanceTable::ProgramDir() + "/skins/" + strSkin + "/") + file);
    return image.isNull() ? 0 : MeanColour(image, image.rect());
}

// The frame's parts a skin paints: the splitter between table and column,
// and the operate pane's background left of its first button.
struct SkinSamples {
    QRect splitter, operate;
};

SkinSamples Samples(const TableLayout &layout, const SkinLayout &skin)
{
    const QRect table = layout.TablePane(), operate = layout.OperatePane();
    return {QRect(table.right() + 2, table.top() + 100, std::max(skin.nSplitterWidth - 3, 1), 300),
            QRect(operate.left() + 1, operate.top() + 2, 6, operate.height() - 4)};
}

// The screen looks like skin to and not like skin from in both samples.
bool Painted(const QImage &screen, const SkinSamples &samples, const std::string &strTo, const std::string &strFrom)
{
    const QRgb splitter = MeanColour(screen, samples.splitter), operate = MeanColour(screen, samples.operate);
    return Distance(splitter, PictureColour(strTo, "SplitterVerBK")) <
               Distance(splitter, PictureColour(strFrom, "SplitterVerBK")) &&
           Distance(operate, PictureColour(strTo, "OperateBK")) < Distance(operate, PictureColour(strFrom, "OperateBK"));
}

// The skin button: the caption bar's rightmost writing.
std::optional<QPoint> FindSkinButton(const QImage &screen, QRect window)
{
    const QRect bar(window.left(), window.top(), window.width(), AcceptanceTable::kCaptionBarHeight);
    for (int x = bar.right() - 2; x > bar.right() - 200; --x)
        if (CountPixels(screen, QRect(x, bar.top() + 2, 1, bar.height() - 4), IsInk) > 0)
            return QPoint(x - 10, bar.center().y());
    return std::nullopt;
}

constexpr int kMenuLine = 19;

TEST(Acceptance, TheSkinMenuChangesTheSkinWhichStaysChosen)
{
    // The choice is written into the game ini of the program's folder: a
    // folder of the test's own, which the scenarios beside it never read.
    AcceptanceTable table("skin");
    InstalledProgram installed(table.GetWorkDir() + "/prefix");
    ASSERT_TRUE(installed.IsInstalled()) << installed.GetOutput();
    const std::vector<std::string> skins = InstalledSkins();
    ASSERT_GE(skins.size(), 2u) << "a second window skin to change to";
    const std::string strFrom = ChosenSkin();
    std::string strTo;
    for (const std::string &strSkin : skins)
        if (strSkin != strFrom && strTo.empty())
            strTo = strSkin;

    // The browser launcher the program runs, stood in for by a script that
    // notes the address it was given.
    const std::string strBin = table.GetWorkDir() + "/bin", strOpened = table.GetWorkDir() + "/opened.txt";
    fs::create_directories(strBin);
    std::ofstream(strBin + "/xdg-open") << "#!/bin/sh\necho \"$@\" >> " << strOpened << "\n";
    fs::permissions(strBin + "/xdg-open", fs::perms::owner_all);
    TableSetup setup;
    setup.env.emplace_back("PATH", strBin + ":" + (std::getenv("PATH") != nullptr ? std::getenv("PATH") : ""));
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());
    const SkinLayout skin = SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/" + strFrom + "/skin.ini");
    const TableLayout layout(table.PaneArea(), skin);
    const SkinSamples samples = Samples(layout, skin);

    // The menu: every installed skin, then "更多皮肤..." (ids from 20001 on,
    // then 20000), a line each.
    const QImage before = table.Grab("before");
    const std::optional<QPoint> button = FindSkinButton(before, table.TableWindow());
    ASSERT_TRUE(button) << "no skin button in the frame's caption";
    auto openMenu = [&](const std::string &strPicture) {
        const std::vector<QRect> windows = table.ClientWindows();
        table.Click(*button);
        const std::optional<QRect> menu = table.WaitForNewWindow("the skin menu", windows);
        if (menu) {
            table.Grab(strPicture);
            EXPECT_GE(menu->height(), int(skins.size() + 1) * kMenuLine) << "every skin and the web page";
        }
        return menu;
    };
    std::optional<QRect> menu = openMenu("menu");
    ASSERT_TRUE(menu);
    const int nItemTop = menu->top() + (menu->height() - int(skins.size() + 1) * kMenuLine) / 2;
    auto item = [&](size_t n) { return QPoint(menu->center().x(), nItemTop + int(n) * kMenuLine + kMenuLine / 2); };
    const size_t nTo = size_t(std::find(skins.begin(), skins.end(), strTo) - skins.begin());
    table.Click(item(nTo));
    EXPECT_TRUE(table.WaitFor("the frame in the other skin's pictures", [&] {
        return Painted(table.Grab("changed"), samples, strTo, strFrom);
    }));
    EXPECT_TRUE(table.WaitFor("the choice in the game ini", [&] { return ChosenSkin() == strTo; }));

    // The last entry: the skins' page, handed to the browser launcher.
    menu = openMenu("menu-again");
    ASSERT_TRUE(menu);
    table.Click(QPoint(menu->center().x(), menu->bottom() - kMenuLine / 2 - 2));
    EXPECT_TRUE(table.WaitFor("the skins' page at the browser launcher", [&] { return !ReadWhole(strOpened).empty(); }));
    table.Stop();

    // A restart keeps the choice.
    AcceptanceTable again("skin-restarted");
    ASSERT_TRUE(again.Start());
    ASSERT_TRUE(again.WaitForTable());
    const TableLayout restarted(again.PaneArea(), skin);
    EXPECT_TRUE(again.WaitFor("the frame in the chosen skin after the restart", [&] {
        return Painted(again.Grab("restarted"), Samples(restarted, skin), strTo, strFrom);
    }));
}

// The program installed to a prefix of the test's own and run from there,
// with the game ini the install made: a dealt hand shows in the first tile
// style, and the toolbar's skin button (换肤) turns it into the second.
TEST(Acceptance, TheSkinButtonChangesTheTilesInTheInstalledProgram)
{
    AcceptanceTable table("skin-installed");
    InstalledProgram installed(table.GetWorkDir() + "/prefix");
    ASSERT_TRUE(installed.IsInstalled()) << installed.GetOutput();
    ASSERT_EQ(AcceptanceTable::ProgramDir(), table.GetWorkDir() + "/prefix/lib/mjclient");
    TableSetup setup;
    // The own turn's time-out comes late: the hand stays as dealt.
    setup.strTable = "turn = 99\n";
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());
    const TableLayout layout = TableLayout::OfProgram(table.PaneArea(), AcceptanceTable::ProgramDir());
    table.Click(layout.StartButton());
    const QRect hand = layout.OwnHand(), skinTool = layout.Tool(ToolButton::Skin);
    // The toolbar shows once the deal has ended.
    ASSERT_TRUE(table.WaitFor("the hand dealt and the skin button shown", [&] {
        const QImage screen = table.Grab("dealt");
        return CountPixels(screen, skinTool, IsToolFace) >= skinTool.width() * skinTool.height() / 2 &&
               table.ServerLog().find("hand 1 dealt") != std::string::npos;
    }));
    const QImage before = table.Grab("before");
    EXPECT_LT(CountPixels(before, hand, IsSecondStyleTileFace), hand.width() * hand.height() / 100);
    table.Click(skinTool.center());
    EXPECT_TRUE(table.WaitFor("the hand in the second tile style", [&] {
        return CountPixels(table.Grab("changed"), hand, IsSecondStyleTileFace) > hand.width() * hand.height() / 10;
    }));
}

}  // namespace
