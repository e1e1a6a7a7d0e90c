// The window skin as the player changes it: the frame's skin button, the
// skin menu listing the installed skins, the change applied by timer 4 to
// the splitters and panes, the choice kept for the next start, and the menu's
// entry for more skins.
#include "shell/tests/StartupFixture.h"

#include "controls/COwnerDrawMenu.h"
#include "controls/testing/FakeMenuTracker.h"
#include "shell/CMJOperateView.h"
#include "shell/CMainSkinManager.h"
#include "shell/CSkinLibrary.h"

#include <QImage>
#include <QScreen>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>

namespace startup_testing {
namespace {

struct SkinColours {
    const char *pszFolder;
    QRgb splitter;
    QRgb operate;
};

constexpr SkinColours kFirst{"skin1", qRgb(60, 80, 110), qRgb(70, 90, 120)};
constexpr SkinColours kSecond{"skin2", qRgb(150, 50, 30), qRgb(140, 70, 40)};

class FrameSkin : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        COwnerDrawMenu::SetResourceDir(std::string(MJ_RES_DIR) + "menu/");
        for (const SkinColours &skin : {kFirst, kSecond})
            MakeSkin(skin);
    }
    void TearDown() override
    {
        COwnerDrawMenu::SetResourceDir({});
        StartupFixture::TearDown();
    }

    void MakeSkin(const SkinColours &skin)
    {
        const std::string strDir = exeDir.GetPath() + "skins/" + skin.pszFolder + "/";
        std::filesystem::create_directories(strDir);
        auto save = [&](const char *pszFile, int nWidth, int nHeight, QRgb colour) {
            QImage image(nWidth, nHeight, QImage::Format_RGB32);
            image.fill(colour);
            ASSERT_TRUE(image.save(QString::fromStdString(strDir + pszFile), "BMP"));
        };
        save("ver.bmp", 8, 64, skin.splitter);
        save("hor.bmp", 64, 6, skin.splitter);
        save("op.bmp", 64, 36, skin.operate);
        std::ofstream(strDir + "skin.ini")
            << "[SKIN]\r\nName=" << skin.pszFolder << "\r\n[BitmapResource]\r\nSplitterVerBK=ver.bmp\r\n"
            << "SplitterHorBK=hor.bmp\r\nOperateBK=op.bmp\r\n";
    }
    std::string SkinIni(const SkinColours &skin) const
    {
        return exeDir.GetPath() + "skins/" + skin.pszFolder + "/skin.ini";
    }

    QRgb SplitterBarPixel() const
    {
        CSkinSplitterWnd *pSplitter = Frame()->GetOuterSplitter();
        const std::vector<QRect> bars = pSplitter->GetColumnBars();
        return bars.empty() ? 0 : pSplitter->grab().toImage().pixel(bars[0].center());
    }
    QRgb OperatePixel() const { return Frame()->GetOperateView()->grab().toImage().pixel(1, 1); }

    // Presses the skin button and answers the menu with nCommand.
    void ChooseFromSkinMenu(FakeMenuTracker &tracker, uint32_t nCommand)
    {
        QToolButton *pButton = CSkinLibrary::Instance().GetSkinButton();
        ASSERT_NE(pButton, nullptr);
        tracker.SetAnswer(nCommand);
        const int nCalls = tracker.GetCallCount();
        pButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return tracker.GetCallCount() == nCalls + 1; }, kBoundMs));
    }
};

TEST_F(FrameSkin, TheSkinButtonChangesTheSkinOfSplittersAndPanesAndTheChoiceStays)
{
    StartAndEnter();
    QToolButton *pButton = CSkinLibrary::Instance().GetSkinButton();
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->window(), Frame());
    EXPECT_EQ(SplitterBarPixel(), kFirst.splitter);
    EXPECT_EQ(OperatePixel(), kFirst.operate);

    FakeMenuTracker tracker;
    ChooseFromSkinMenu(tracker, CGameFrameWnd::kFirstSkinCommand + 1);
    std::vector<QString> texts;
    for (const FakeMenuTracker::Item &item : tracker.GetItems())
        texts.push_back(item.bSeparator ? QString("-") : item.text);
    EXPECT_EQ(texts, (std::vector<QString>{"skin1", "skin2", "-", Q(u8"更多皮肤...")}));
    EXPECT_TRUE(tracker.GetItems()[0].bChecked);
    EXPECT_FALSE(tracker.GetItems()[1].bChecked);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return timers.IsTimerRunning(Frame()->GetHandle(), CGameFrameWnd::kTimerApplySkin); }, kBoundMs));
    timers.Advance(10);
    EXPECT_EQ(CSkinLibrary::Instance().GetSkinIni(), SkinIni(kSecond));
    EXPECT_EQ(SplitterBarPixel(), kSecond.splitter);
    EXPECT_EQ(OperatePixel(), kSecond.operate);

    // The next start takes the chosen skin.
    CMainSkinManager next(exeDir.GetPath(), app.GetGameIniPath());
    next.LoadSkin();
    EXPECT_TRUE(next.IsCurrentSkin(SkinIni(kSecond)));
}

// The menu hangs from the button where the player sees it: its top is the
// button's bottom on the screen, also when the window's frame adds a border
// or a title bar above the panes.
TEST_F(FrameSkin, TheSkinMenuOpensAtTheButtonOnTheScreen)
{
    StartAndEnter();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame()));
    QToolButton *pButton = CSkinLibrary::Instance().GetSkinButton();
    ASSERT_NE(pButton, nullptr);
    FakeMenuTracker tracker;
    ChooseFromSkinMenu(tracker, 0);
    const QPoint buttonBottom = pButton->mapToGlobal(QPoint(0, pButton->height()));
    EXPECT_EQ(tracker.GetPoint().y(), buttonBottom.y())
        << "frame " << Frame()->frameGeometry().y() << ", panes " << Frame()->geometry().y();
    // Right-aligned at the window's right edge, where the button ends, and
    // never past the screen's.
    EXPECT_EQ(tracker.GetPoint().x(),
              std::min(Frame()->frameGeometry().right() + 1, Frame()->screen()->geometry().width()));
}

TEST_F(FrameSkin, TheMenusLastEntryOpensTheSkinPageAndKeepsTheSkin)
{
    StartAndEnter();
    FakeMenuTracker tracker;
    ChooseFromSkinMenu(tracker, CSkinManager::kMoreSkinsCommand);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.vecOpened.empty(); }, kBoundMs));
    EXPECT_EQ(app.vecOpened, std::vector<std::string>{app.GetSkinWebPath()});
    EXPECT_FALSE(timers.IsTimerRunning(Frame()->GetHandle(), CGameFrameWnd::kTimerApplySkin));
    EXPECT_EQ(CSkinLibrary::Instance().GetSkinIni(), SkinIni(kFirst));
}

}  // namespace
}  // namespace startup_testing
