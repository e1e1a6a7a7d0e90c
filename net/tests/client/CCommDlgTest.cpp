#include "net/CCommDlg.h"

#include "controls/CWaitingBar.h"
#include "net/CGameCommThread.h"
#include "net/testing/FakeCommDlgApp.h"
#include "platform/GbkText.h"
#include "platform/qt/BlockingWait.h"
#include "platform/qt/testing/FakeTimerService.h"
#include "platform/qt/TimerService.h"
#include "platform/qt/WidgetFonts.h"
#include "platform/testing/TempDir.h"

#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <cstdint>
#include <gtest/gtest.h>

namespace {

using platform::COLORREF;
using platform::RGB;

class CCommDlgTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetTimerService(&m_timers); }
    void TearDown() override { platform::SetTimerService(nullptr); }

    void SendText(CCommDlg &dialog, const std::string &text, platform::LPARAM nSeconds)
    {
        dialog.OnMessage(WM_COMM_WAITTEXT, 0, nSeconds, std::make_unique<TextPayload>(text));
    }

    COLORREF PixelAt(CCommDlg &dialog, int x, int y)
    {
        return platform::QColorToColorref(dialog.grab().toImage().pixelColor(x, y));
    }

    platform::FakeTimerService m_timers;
    FakeCommDlgApp m_app;
};

// Through the relay, as the application shows its connect text: the text
// shows and the bar turns while the UI thread is blocked, and a text with
// seconds hides itself.
TEST_F(CCommDlgTest, ShowsItsTextAndAnimatesDuringABlockingWaitThenHidesAfterItsSeconds)
{
    CGameCommThread relay(m_app);
    ASSERT_TRUE(relay.Start());
    CCommDlg &dialog = *relay.GetDialog();
    CWaitingBar &bar = dialog.GetWaitingBar();
    const std::string text = platform::Gbk(u8"正在连接游戏服务器......");
    ASSERT_TRUE(relay.PostThreadMessage(WM_COMM_WAITTEXT, 0, 3, std::make_unique<TextPayload>(text)));

    const auto before = bar.GetCells();
    bool bTurned = false;
    const bool bDone = platform::BlockingWait::Wait(
        [&] {
            if (!dialog.isVisible())
                return false;
            m_timers.Advance(199);
            const bool bStill = bar.GetCells() == before;
            m_timers.Advance(1);
            bTurned = bStill && bar.GetCells()[1] == before[0];
            return true;
        },
        60000);
    ASSERT_TRUE(bDone);
    EXPECT_TRUE(bTurned);
    EXPECT_EQ(dialog.GetText().toStdString(), platform::GbkToUtf8(text));
    EXPECT_TRUE(bar.IsRunning());

    m_timers.Advance(2799);
    EXPECT_TRUE(dialog.isVisible());
    m_timers.Advance(1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(bar.IsRunning());
    EXPECT_FALSE(m_timers.IsTimerRunning(dialog.GetHandle(), CCommDlg::kHideTimerId));
    relay.Stop();
}

TEST_F(CCommDlgTest, ATextWithoutSecondsStaysUntilANullTextHidesIt)
{
    CCommDlg dialog(m_app);
    SendText(dialog, "first", 3);
    // The later text is to stay: the earlier one's hide timer must not
    // take it away.
    SendText(dialog, "second", 0);
    m_timers.Advance(10000);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.GetText(), "second");
    EXPECT_TRUE(dialog.GetWaitingBar().IsRunning());

    dialog.OnMessage(WM_COMM_WAITTEXT, 0, 0, nullptr);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.GetWaitingBar().IsRunning());
    EXPECT_EQ(dialog.GetText(), "second");

    // Seconds beyond what a 32-bit millisecond period holds still hide it
    // some day, rather than wrapping into a short period.
    SendText(dialog, "long", INTPTR_MAX);
    EXPECT_TRUE(m_timers.IsTimerRunning(dialog.GetHandle(), CCommDlg::kHideTimerId));
    m_timers.Advance(100000);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(CCommDlgTest, LaysOutTemplate142InTheCjkDialogFont)
{
    CCommDlg dialog(m_app);
    EXPECT_EQ(dialog.size(), QSize(311, 68));
    EXPECT_EQ(dialog.GetWaitingBar().geometry(), QRect(8, 48, 296, 14));
    EXPECT_EQ(QFontInfo(dialog.font()).family(), QString(platform::kWidgetFixedFontFamily));
    EXPECT_EQ(dialog.font().pixelSize(), 12);
}

// Skins as the system names them: '\\' separators and a bitmap name whose
// case differs from the file's.
TEST_F(CCommDlgTest, TakesBackgroundAndBarColoursFromTheSkinAndFallsBackOnTheDefaults)
{
    platform::testing::TempDir dir;
    QImage bitmap(4, 2, QImage::Format_RGB32);
    bitmap.fill(QColor(10, 20, 30));
    ASSERT_TRUE(bitmap.save(QString::fromStdString(dir.GetPath() + "commbk.bmp"), "BMP"));
    dir.Write("skin.ini",
              "[BitmapResource]\r\nCommDlgBK=CommBK.bmp\r\n"
              "[CommColors]\r\nWaitBarfg=255 0 0\r\nWaitBarbg=0 0 255\r\n");
    dir.Write("bare.ini", "[BitmapResource]\r\nCommDlgBK=missing.bmp\r\n[CommColors]\r\nWaitBarfg=\r\n");
    const std::string folder = dir.GetPath().substr(0, dir.GetPath().size() - 1);
    const COLORREF crButtonFace = platform::GetSysColor(platform::COLOR_BTNFACE);

    struct Row {
        const char *name;
        std::string skinPath;
        bool bBitmap;
        COLORREF crCorner;
        COLORREF crPeak;   // the bar's foreground
        COLORREF crCell0;  // three steps toward the bar's background
    };
    const Row rows[] = {
        {"no skin", "", false, crButtonFace, RGB(46, 70, 26), RGB(115, 148, 65)},
        {"skin", folder + "\\skin.ini", true, RGB(10, 20, 30), RGB(255, 0, 0), RGB(0, 0, 255)},
        {"missing bitmap, empty colours", folder + "\\bare.ini", false, crButtonFace, RGB(46, 70, 26),
         RGB(115, 148, 65)},
    };
    // A new skin replaces what the one before it loaded.
    CCommDlg dialog(m_app);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        dialog.OnMessage(CCommDlg::WM_COMM_SETSKINPATH, 0, 0, std::make_unique<TextPayload>(row.skinPath));
        EXPECT_EQ(dialog.GetSkinPath(), row.skinPath);
        EXPECT_EQ(!dialog.GetBackground().isNull(), row.bBitmap);
        EXPECT_EQ(PixelAt(dialog, 0, 0), row.crCorner);
        EXPECT_EQ(PixelAt(dialog, 310, 67), row.crCorner);
        EXPECT_EQ(dialog.GetWaitingBar().GetCells()[3], row.crPeak);
        EXPECT_EQ(dialog.GetWaitingBar().GetCells()[0], row.crCell0);
        EXPECT_EQ(PixelAt(dialog, 8, 48), row.crCell0);
    }

    // At creation the dialog asks the application for the skin.
    m_app.m_strSkinPath = folder + "\\skin.ini";
    CCommDlg skinned(m_app);
    EXPECT_FALSE(skinned.GetBackground().isNull());
    EXPECT_EQ(skinned.GetWaitingBar().GetCells()[3], RGB(255, 0, 0));
}

}  // namespace
