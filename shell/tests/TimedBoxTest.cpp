// The count-down boxes: the answer by style when the count runs out, the
// count shown, the keys, the fit of the text, and the modeless notice that
// closes the main window whichever way it goes.
#include "shell/CTimedLinkMsgBox.h"
#include "shell/CTimedMsgBox.h"
#include "shell/testing/TestGameApp.h"
#include "shell/testing/TestMainApp.h"

#include "platform/GbkText.h"
#include "platform/qt/TimerService.h"
#include "platform/qt/testing/FakeTimerService.h"
#include "shell/CMainFrame.h"

#include <QApplication>
#include <cstdlib>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test runs its boxes on a fake clock that moves only when the test calls Advance, so a count
// of many seconds takes no real waiting and can be stopped one millisecond short of its end.
class TimedBox : public ::testing::Test {
protected:
    void SetUp() override { platform::SetTimerService(&timers); }
    // The service is a global that points into this fixture, so it is unset before the timers
    // member goes. The boxes a test body holds are locals and are already destroyed by then.
    void TearDown() override { platform::SetTimerService(nullptr); }

    // Text, style and seconds are set before the box is shown. The caller owns the box and has to
    // keep the pointer while it advances the clock.
    std::unique_ptr<CTimedMsgBox> MakeBox(uint32_t dwStyle, int nSeconds, const std::string &strText = "short")
    {
        auto pBox = std::make_unique<CTimedMsgBox>();
        pBox->SetText(strText);
        pBox->SetStyle(dwStyle);
        pBox->SetSeconds(nSeconds);
        pBox->ShowForTest();
        return pBox;
    }

    platform::FakeTimerService timers;
};

TEST_F(TimedBox, RunningOutAnswersByStyle)
{
    struct Row {
        uint32_t dwStyle;
        bool bCancelEnabled;
        bool bIcon;
        int nAnswer;
    };
    // Styles with bit 1 set (33 = 32 + 1, 65 = 64 + 1, and 1 itself) enable Cancel and run out as
    // IDCANCEL; the others run out as IDOK. Style 0 still has an icon, while style 1 has none.
    const Row rows[] = {
        { 0, false, true, IDOK },  { 16, false, true, IDOK },      { 48, false, true, IDOK },
        { 33, true, true, IDCANCEL }, { 65, true, true, IDCANCEL }, { 1, true, false, IDCANCEL },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.dwStyle);
        auto pBox = MakeBox(row.dwStyle, 5);
        EXPECT_EQ(pBox->IsCancelEnabled(), row.bCancelEnabled);
        // Takes the first label found as the icon's, so this depends on the order in which the box
        // creates its labels.
        EXPECT_EQ(!pBox->findChildren<QLabel *>()[0]->pixmap().isNull(), row.bIcon);
        // Five seconds are 5000 ms: at 4999 the result must still be 0, and the last millisecond
        // brings the answer.
        timers.Advance(4999);
        EXPECT_EQ(pBox->result(), 0);
        timers.Advance(1);
        EXPECT_EQ(pBox->result(), row.nAnswer);
    }
}

TEST_F(TimedBox, TheCountNeverShowsZeroAndAStartOfZeroHasRunOut)
{
    auto pBox = MakeBox(33, 2);
    EXPECT_EQ(pBox->GetCountText(), "2");
    timers.Advance(1000);
    EXPECT_EQ(pBox->GetCountText(), "1");
    // The second tick ends the count of 2. The label keeps its "1" and the result is set instead.
    timers.Advance(1000);
    EXPECT_EQ(pBox->GetCountText(), "1");
    EXPECT_EQ(pBox->result(), IDCANCEL);
    for (int nStart : { 0, -3 }) {
        auto pExpired = MakeBox(0, nStart);
        timers.Advance(1000);
        EXPECT_EQ(pExpired->result(), IDOK) << nStart;
    }
}

TEST_F(TimedBox, EnterAndSpacePressOkWhateverHasTheFocus)
{
    for (Qt::Key eKey : { Qt::Key_Return, Qt::Key_Space }) {
        auto pBox = MakeBox(33, 10);
        // Cancel is enabled under style 33 and has the focus, so a plain button would take the key
        // itself and give IDCANCEL.
        pBox->GetCancelButton()->setFocus();
        QTest::keyClick(pBox->GetCancelButton(), eKey);
        EXPECT_EQ(pBox->result(), IDOK) << eKey;
    }
    // Escape does nothing while Cancel is disabled.
    auto pBox = MakeBox(48, 10);
    QTest::keyClick(pBox.get(), Qt::Key_Escape);
    EXPECT_TRUE(pBox->isVisible());
    EXPECT_EQ(pBox->result(), 0);
}

TEST_F(TimedBox, TheFormGrowsOnlyForALongTextOrAGivenSize)
{
    auto pShort = MakeBox(0, 10, "ok");
    EXPECT_EQ(pShort->height(), CTimedBoxBase::kFormHeight);
    std::string strLong;
    for (int i = 0; i < 40; ++i)
        strLong += platform::Gbk(u8"游戏还没有结束，现在退出要扣你分。");
    auto pLong = MakeBox(0, 10, strLong);
    EXPECT_GT(pLong->GetExtraHeight(), 0);
    EXPECT_EQ(pLong->height(), CTimedBoxBase::kFormHeight + pLong->GetExtraHeight());
    auto pGiven = std::make_unique<CTimedMsgBox>();
    pGiven->SetText(strLong);
    // A given size replaces the measured one: the same long text now adds exactly 16 to the
    // height.
    pGiven->SetExtraSize(16, 0);
    pGiven->SetHideCancel(true);
    pGiven->ShowForTest();
    EXPECT_EQ(pGiven->height(), CTimedBoxBase::kFormHeight + 16);
    EXPECT_TRUE(pGiven->GetCancelButton()->isHidden());
    // One pixel of slack covers the rounding of integer centres.
    EXPECT_LE(std::abs(pGiven->GetOkButton()->geometry().center().x() - pGiven->width() / 2), 1);
}

TEST_F(TimedBox, TheModalBoxWritesTheSecondsLeftBack)
{
    CTestGameApp app;
    // ShowTimedBox blocks until the box is answered, so this is queued first and runs inside the
    // box's own event loop. It has to search for the box, since the call hands out no pointer.
    QTimer::singleShot(0, [&] {
        timers.Advance(2000);
        for (QWidget *pWidget : QApplication::topLevelWidgets()) {
            if (auto *pBox = dynamic_cast<CTimedMsgBox *>(pWidget); pBox != nullptr && pBox->isVisible())
                pBox->GetOkButton()->click();
        }
    });
    int nSeconds = 10;
    EXPECT_EQ(app.ShowTimedBox("question", "", "", nSeconds, 33), IDOK);
    // The count goes in and out through the same variable: 10 less the 2 seconds advanced leaves
    // 8.
    EXPECT_EQ(nSeconds, 8);
}

TEST_F(TimedBox, TheModelessNoticeClosesTheMainWindowWhicheverWayItGoes)
{
    enum class End { Ok, Cancel, RunOut };
    for (End eEnd : { End::Ok, End::Cancel, End::RunOut }) {
        SCOPED_TRACE(int(eEnd));
        CTestMainApp app;
        ASSERT_TRUE(app.CreateMainWindow());
        auto *pBox = new CTimedLinkMsgBox(app, app.GetMainWidget());
        pBox->SetText("notice");
        pBox->SetLink("http://example.com/page", false);
        pBox->SetStyle(65);
        pBox->SetSeconds(30);
        pBox->ShowModeless();
        // Centred over the main window, its frame's borders counted.
        const QPoint centre = pBox->geometry().center(), mainCentre = app.GetMainWidget()->geometry().center();
        EXPECT_LE(std::abs(centre.x() - mainCentre.x()), 1);
        EXPECT_LE(std::abs(centre.y() - mainCentre.y()), 1);
        // Taken before the box is ended, because pBox may dangle afterwards; the QPointer turns
        // null when the box is destroyed.
        QPointer<CTimedLinkMsgBox> pWatch(pBox);
        if (eEnd == End::Ok)
            pBox->GetOkButton()->click();
        else if (eEnd == End::Cancel)
            pBox->GetCancelButton()->click();
        else
            timers.Advance(30000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.nLoopEnds == 1; }, 60000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return pWatch.isNull(); }, 60000));
        // Only OK opens the link. Under style 65 running out counts as Cancel, so that pass opens
        // nothing either.
        EXPECT_EQ(app.vecOpened, eEnd == End::Ok ? std::vector<std::string> { "http://example.com/page" }
                                                 : std::vector<std::string> {});
    }
}

}  // namespace
