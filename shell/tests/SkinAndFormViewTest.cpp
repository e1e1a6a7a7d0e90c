/*
 * Exercises the skin library and the form view's resizing and hiding. Skins are written to a
 * temporary directory, loaded, switched and unloaded through the one shared library instance,
 * whose bitmaps are then read pixel by pixel. The frame test follows a click on the skin button to
 * a message target, and the pane test counts layouts and hide notices.
 */
#include "shell/CGameFormView.h"
#include "shell/CSkinLibrary.h"
#include "shell/ShellMessages.h"

#include "platform/testing/TempDir.h"
#include "tools/hall-standin/HallStandinFiles.h"

#include <QMainWindow>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

std::string MakeSkin(const platform::testing::TempDir &dir, const std::string &strName, uint32_t dwColour)
{
    std::string strFolder = dir.GetPath() + strName + "/";
    std::filesystem::create_directories(strFolder);
    // Both colours are the same, so any pixel of the bitmap tells which skin it came from.
    std::vector<uint8_t> bmp = MakeBmp(4, 4, dwColour, dwColour);
    std::ofstream(strFolder + "cloth.bmp", std::ios::binary).write(reinterpret_cast<const char *>(bmp.data()),
                                                                    std::streamsize(bmp.size()));
    // The spaces around the file name check that the value is trimmed, and the second entry names
    // a file that is never written.
    std::ofstream(strFolder + "skin.ini") << "[BitmapResource]\r\nTableCloth= cloth.bmp \r\nOperateBK=gone.bmp\r\n";
    return strFolder + "skin.ini";
}

TEST(CSkinLibrary, NamedBitmapsOfTheCurrentSkin)
{
    platform::testing::TempDir dir;
    std::string strRed = MakeSkin(dir, "red", 0xFF0000);
    std::string strBlue = MakeSkin(dir, "blue", 0x0000FF);
    CSkinLibrary &skin = CSkinLibrary::Instance();

    ASSERT_TRUE(skin.LoadSkin(strRed));
    const QPixmap *pRed = skin.GetBitmapRes("TableCloth");
    ASSERT_NE(pRed, nullptr);
    EXPECT_EQ(pRed->toImage().pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(skin.GetBitmapRes("TableCloth"), pRed);  // loaded once
    EXPECT_EQ(skin.GetBitmapRes("OperateBK"), nullptr);  // names a missing file
    EXPECT_EQ(skin.GetBitmapRes("MJ_ZHUANG"), nullptr);  // not in the skin

    // A switch to a skin that can't be found reports failure, and the next switch still works.
    EXPECT_FALSE(skin.SwitchSkin(dir.GetPath() + "none/skin.ini"));
    ASSERT_TRUE(skin.SwitchSkin(strBlue));
    const QPixmap *pBlue = skin.GetBitmapRes("TableCloth");
    ASSERT_NE(pBlue, nullptr);
    EXPECT_EQ(pBlue->toImage().pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(pRed->toImage().pixel(1, 1), qRgb(255, 0, 0));  // still owned by the library

    // The instance is shared by the whole process, so the test leaves no skin loaded for those
    // that follow.
    skin.UnloadSkin();
    EXPECT_EQ(skin.GetBitmapRes("TableCloth"), nullptr);
}

// Records the rectangle of each skin menu message. The payload is owned by the call and freed when
// it returns, so the rectangle is copied out; other messages and payloads of another type are
// ignored.
class CSkinMenuTarget : public platform::MessageTarget {
public:
    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM, platform::LPARAM,
                                std::unique_ptr<platform::MessagePayload> payload) override
    {
        if (auto *pRect = dynamic_cast<SkinButtonRect *>(payload.get()); message == WM_FRAME_SKINMENU && pRect)
            rects.push_back(pRect->rect);
        return 0;
    }
    std::vector<QRect> rects;
};

TEST(CSkinLibrary, SkinButtonReachesTheFrameWithItsRectangle)
{
    QMainWindow frame;
    frame.resize(400, 300);
    CSkinMenuTarget target;
    ASSERT_TRUE(CSkinLibrary::Instance().PrepareFrame(&frame, target.GetHandle()));
    frame.show();
    QToolButton *pButton = CSkinLibrary::Instance().GetSkinButton();
    ASSERT_NE(pButton, nullptr);
    pButton->click();
    // The message need not have arrived when click returns, so the event loop runs until a
    // rectangle is recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !target.rects.empty(); }, 60000));
    // Relative to the window's outer corner, its frame included.
    EXPECT_EQ(target.rects[0],
              QRect(pButton->mapToGlobal(QPoint(0, 0)) - frame.frameGeometry().topLeft(), pButton->size()));
}

// Counts layouts and makes ShowPane public so that the test can call it directly.
class CCountingPane : public CGameFormView {
public:
    int nLayouts = 0;
    using CGameFormView::ShowPane;

protected:
    void OnLayout() override { ++nLayouts; }
};

TEST(CGameFormView, RelayoutOnlyOnRealSizeChangesAndHideNotifies)
{
    CCountingPane pane;
    pane.resize(100, 80);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    // Showing the pane may lay it out already, so later counts are taken relative to this one.
    int nBase = pane.nLayouts;
    EXPECT_EQ(pane.GetClientWidth(), 100);
    // The same size again must add no layout; only the step from 100 to 120 counts, hence exactly
    // one more.
    pane.resize(100, 80);
    pane.resize(120, 80);
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.nLayouts, nBase + 1);
    pane.resize(0, 0);  // minimised: the stored size stays
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.GetClientWidth(), 120);

    // Declared after the pane, the child is destroyed first and leaves its parent, so the pane
    // doesn't try to delete an object on the stack.
    QWidget child(&pane);
    // The count belongs to the shared library and may not start at zero, so only its change is
    // checked: none for showing, one for hiding.
    int nNotified = CSkinLibrary::Instance().GetHideNotifyCount();
    pane.ShowPane(&child, CGameFormView::SW_SHOW);
    EXPECT_EQ(CSkinLibrary::Instance().GetHideNotifyCount(), nNotified);
    pane.ShowPane(&child, CGameFormView::SW_HIDE);
    EXPECT_EQ(CSkinLibrary::Instance().GetHideNotifyCount(), nNotified + 1);
    EXPECT_FALSE(child.isVisible());
}

}  // namespace
