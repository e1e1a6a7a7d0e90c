// The table's furniture at three screen sizes: the toolbar, the operate bar
// and the own hand keep apart, by the layout and on the screen; and each
// toolbar button does something a player sees.
#include "AcceptanceTable.h"
#include "ChildProcess.h"
#include "ScreenPicture.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

// An X server of the suite's own at another screen size, for as long as the
// object lives.
class PrivateDisplay {
public:
    explicit PrivateDisplay(QSize size)
    {
        char pattern[] = "/tmp/mj-acceptance-x-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        m_strDir = pattern;
        const std::string strFd = m_strDir + "/display";
        const int fd = open(strFd.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return;
        // The server writes its display number to the descriptor it is given.
        const std::string strSize = std::to_string(size.width()) + "x" + std::to_string(size.height()) + "x24";
        m_server.Start({"/bin/sh", "-c", "exec Xvfb -displayfd 3 -screen 0 " + strSize + " -nolisten tcp 3>" + strFd},
                       {}, m_strDir + "/xvfb.log");
        close(fd);
        for (int i = 0; i < 600 && m_strDisplay.empty() && m_server.IsRunning(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::FILE *pFile = std::fopen(strFd.c_str(), "r");
            int nDisplay = -1;
            if (pFile != nullptr && std::fscanf(pFile, "%d", &nDisplay) == 1)
                m_strDisplay = ":" + std::to_string(nDisplay);
            if (pFile != nullptr)
                std::fclose(pFile);
        }
    }
    ~PrivateDisplay()
    {
        m_server.Stop();
        std::error_code error;
        std::filesystem::remove_all(m_strDir, error);
    }
    const std::string &Get() const { return m_strDisplay; }

private:
    std::string m_strDir;
    std::string m_strDisplay;
    ChildProcess m_server;
};

bool IsTileFace(QRgb pixel)
{
    return qRed(pixel) > 225 && qGreen(pixel) > 225 && qBlue(pixel) > 190;
}

constexpr ToolButton kTools[] = {ToolButton::AutoPlay, ToolButton::Music, ToolButton::Skin, ToolButton::Sort,
                                 ToolButton::Screenshot};

// Deals a hand and checks the furniture's rectangles at this screen size.
void CheckFurnitureApart(AcceptanceTable &table, const std::string &strSize)
{
    ASSERT_TRUE(table.Start());
    ASSERT_TRUE(table.WaitForTable());
    const TableLayout layout(table.PaneArea(),
                             SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini"),
                             OperateBarLook::Read(AcceptanceTable::ProgramDir() + "/skins/Classic"));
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
    AcceptanceTable table("furniture-1280x1024");
    CheckFurnitureApart(table, "1280x1024");
    if (testing::Test::HasFatalFailure())
        return;
    const TableLayout layout(table.PaneArea(),
                             SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini"));
    // Each press shows: a chat line (screenshot, auto-play), the hand swept
    // and sorted, the tiles in another skin. Music is heard, not seen, and
    // the test run has no sound device: its button is only pressed.
    const QRect chat = layout.ChatPane().adjusted(0, 0, 0, -TableLayout::kInputHeight);
    const std::pair<ToolButton, QRect> kActs[] = {{ToolButton::Screenshot, chat},
                                                  {ToolButton::Sort, layout.OwnHand()},
                                                  {ToolButton::Skin, layout.OwnHand()},
                                                  {ToolButton::AutoPlay, chat}};
    for (const auto &[eTool, where] : kActs) {
        const std::string strName = "tool-" + std::to_string(int(eTool));
        const QImage before = table.Grab(strName + "-before");
        table.Click(layout.Tool(eTool).center());
        // where by copy: clang before 16 cannot capture a structured binding.
        EXPECT_TRUE(table.WaitFor("tool " + std::to_string(int(eTool)) + " acting", [&, where = where] {
            return CountChanged(before, table.Grab(strName), where) > 50;
        }));
    }
    table.Click(layout.Tool(ToolButton::Music).center());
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
