/*
 * Steps CNotifyPopup through its life on a fake clock: it rises from the bottom of the work area,
 * stays, slides back and deletes itself. The fixture puts its FakeTimerService in place of the
 * real one, and Step advances it by one slide step and then carries out pending deletions. Two
 * tests need no window, as they check the left edge and the slide arithmetic directly. The open
 * count and the one-shot hooks are shared by all pop-ups in the process, so a pop-up left open by
 * one test can shift the next.
 */
#include "controls/CNotifyPopup.h"
#include "platform/qt/testing/FakeTimerService.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QImage>
#include <gtest/gtest.h>

namespace {

class HookedPopup : public CNotifyPopup {
public:
    int m_nShowingHalf = 0, m_nShown = 0, m_nHidingTwoThirds = 0, m_nHidingHalf = 0;

protected:
    void OnShowingHalf() override { ++m_nShowingHalf; }
    void OnFullyShown() override { ++m_nShown; }
    void OnHidingTwoThirds() override { ++m_nHidingTwoThirds; }
    void OnHidingHalf() override { ++m_nHidingHalf; }
};

QRect GetWorkArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// QRect::bottom() is one less than y + height, so the edge is added up here instead.
int GetWorkBottom()
{
    return GetWorkArea().y() + GetWorkArea().height();
}

// No event loop runs in these tests, so deletions asked for with deleteLater happen only when
// their events are sent by hand.
void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The pop-ups' window timers run on a fake service: one Step is one 20 ms
// slide step.
class NotifyPopupTimers : public ::testing::Test {
protected:
    void SetUp() override { platform::SetTimerService(&m_timers); }
    // The fake service is a member and dies with the fixture, so it must not stay installed after
    // the test.
    void TearDown() override { platform::SetTimerService(nullptr); }

    void Step(int nSteps = 1)
    {
        for (int i = 0; i < nSteps; ++i) {
            // Deletions run after every single step, so a pop-up that closed is gone before the
            // next one.
            m_timers.Advance(CNotifyPopup::kSlideStepMs);
            RunDeferredDeletes();
        }
    }

    platform::FakeTimerService m_timers;
};

}  // namespace

TEST(NotifyPopupTest, LeftEdgeMovesLeftPerOpenPopup)
{
    // 1024 less the width of 240 and a margin of 10 is 774, and each open pop-up takes off 10
    // more. The last case adds the work area's own left edge: 100 + 774 - 20 = 854.
    const QRect workArea(0, 0, 1024, 738);
    EXPECT_EQ(GetNotifyPopupLeft(workArea, 0), 774);
    EXPECT_EQ(GetNotifyPopupLeft(workArea, 1), 764);
    EXPECT_EQ(GetNotifyPopupLeft(QRect(100, 0, 1024, 738), 2), 854);
}

TEST(NotifyPopupTest, SlideStopsAtTheLargestMultipleOfFiveBelowTheHeight)
{
    struct Row {
        int nHeight;
        int nShown;  // when the slide stops rising
        int nSteps;  // steps up to and with the stopping one
    } rows[] = {{120, 115, 24}, {123, 120, 25}, {5, 0, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.nHeight);
        // Top and bottom start equal, so nothing is shown yet.
        NotifyPopupSlide slide{700, 700, row.nHeight, true};
        int nSteps = 0;
        int nShown = 0;
        NotifyPopupSlide::Result result = NotifyPopupSlide::kMoved;
        while (result == NotifyPopupSlide::kMoved && nSteps < 100) {
            // Read before the step, so it ends as the height shown just before the stopping step.
            // For 120 that is 23 moves of 5 to 115, and the 24th step only reports the end; for
            // 123 it is 24 moves to 120 and a 25th step.
            nShown = slide.GetShownHeight();
            result = slide.Step();
            ++nSteps;
        }
        EXPECT_EQ(result, NotifyPopupSlide::kFullyShown);
        EXPECT_EQ(nShown, row.nShown);
        EXPECT_EQ(nSteps, row.nSteps);
    }
}

TEST_F(NotifyPopupTimers, RisesStaysHidesAndDeletesItself)
{
    const int nBottom = GetWorkBottom();
    const int nLeft = GetNotifyPopupLeft(GetWorkArea(), 0);
    QPointer<HookedPopup> pPopup = new HookedPopup;
    pPopup->SetGradientStartColour(0x808000);
    ASSERT_TRUE(pPopup->Create(nullptr));
    // The pop-up counts as open from Create on, before its first step makes it visible.
    EXPECT_EQ(CNotifyPopup::GetOpenCount(), 1);
    EXPECT_FALSE(pPopup->isVisible());

    Step();
    EXPECT_EQ(pPopup->geometry(), QRect(nLeft, nBottom - 5, 240, 5));
    EXPECT_TRUE(pPopup->isVisible());
    Step(22);
    EXPECT_EQ(pPopup->geometry(), QRect(nLeft, nBottom - 115, 240, 115));
    Step();  // reaches the full height: no move
    EXPECT_EQ(pPopup->geometry(), QRect(nLeft, nBottom - 115, 240, 115));
    EXPECT_EQ(pPopup->m_nShown, 1);
    EXPECT_FALSE(m_timers.IsTimerRunning(pPopup->GetHandle(), CNotifyPopup::kSlideTimer));

    m_timers.Advance(2999);
    EXPECT_TRUE(pPopup->IsRising());
    m_timers.Advance(1);  // the stay of 3000 ms is over
    EXPECT_FALSE(pPopup->IsRising());
    EXPECT_FALSE(m_timers.IsTimerRunning(pPopup->GetHandle(), CNotifyPopup::kStayTimer));
    Step();
    EXPECT_EQ(pPopup->geometry(), QRect(nLeft, nBottom - 115, 240, 115));  // from 120 back to 115
    Step();
    EXPECT_EQ(pPopup->geometry().height(), 110);
    // Hiding takes 24 steps from 120: one back to 115, one to 110, these 21 down to 5, and the one
    // below that closes the window.
    Step(21);
    EXPECT_EQ(pPopup->geometry().height(), 5);
    Step();  // top reaches the bottom
    EXPECT_TRUE(pPopup.isNull());
    EXPECT_EQ(CNotifyPopup::GetOpenCount(), 0);
}

TEST_F(NotifyPopupTimers, HooksFireOncePerProcess)
{
    // The hooks may already have fired in a test that ran earlier in this process, so what the
    // first round expects depends on how they stand now.
    bool bShowingArmed = CNotifyPopup::IsHookArmed(CNotifyPopup::kHookShowingHalf);
    bool bTwoThirdsArmed = CNotifyPopup::IsHookArmed(CNotifyPopup::kHookHidingTwoThirds);
    bool bHalfArmed = CNotifyPopup::IsHookArmed(CNotifyPopup::kHookHidingHalf);
    int nTwoThirds = 0, nHalf = 0, nShown = 0;
    for (int nRound = 0; nRound < 2; ++nRound) {
        QPointer<HookedPopup> pPopup = new HookedPopup;
        pPopup->Create(nullptr);
        Step(12);  // 60 of 120 shown: half way
        EXPECT_EQ(pPopup->m_nShowingHalf, nRound == 0 && bShowingArmed ? 1 : 0);
        Step(12);
        pPopup->HideNow();
        // 24 steps are enough to hide; 30 keeps the loop finite if the pop-up never goes away.
        for (int i = 0; i < 30 && !pPopup.isNull(); ++i) {
            // Read before each step: the last one deletes the pop-up.
            nTwoThirds = pPopup->m_nHidingTwoThirds;
            nHalf = pPopup->m_nHidingHalf;
            nShown = pPopup->m_nShown;
            Step();
        }
        ASSERT_TRUE(pPopup.isNull());
        EXPECT_EQ(nShown, 1);  // the fully-shown hook is not one-shot
        EXPECT_EQ(nTwoThirds, nRound == 0 && bTwoThirdsArmed ? 1 : 0);
        EXPECT_EQ(nHalf, nRound == 0 && bHalfArmed ? 1 : 0);
    }
    EXPECT_FALSE(CNotifyPopup::IsHookArmed(CNotifyPopup::kHookShowingHalf));
    EXPECT_FALSE(CNotifyPopup::IsHookArmed(CNotifyPopup::kHookHidingTwoThirds));
    EXPECT_FALSE(CNotifyPopup::IsHookArmed(CNotifyPopup::kHookHidingHalf));
}

TEST_F(NotifyPopupTimers, LaterPopupsStartFurtherLeftUntilEarlierOnesClose)
{
    const int nLeft = GetNotifyPopupLeft(GetWorkArea(), 0);
    QPointer<CNotifyPopup> pFirst = new CNotifyPopup;
    pFirst->Create(nullptr);
    QPointer<CNotifyPopup> pSecond = new CNotifyPopup;
    pSecond->Create(nullptr);
    Step();
    EXPECT_EQ(pFirst->geometry().x(), nLeft);
    EXPECT_EQ(pSecond->geometry().x(), nLeft - 10);

    pFirst->HideNow();
    // Only 5 pixels are showing, so the first step already closes it.
    Step(2);
    ASSERT_TRUE(pFirst.isNull());
    QPointer<CNotifyPopup> pThird = new CNotifyPopup;
    pThird->Create(nullptr);
    Step();
    // The place depends on how many are open, not on which places are free: the third lands where
    // the second already is.
    EXPECT_EQ(pThird->geometry().x(), nLeft - 10);  // one other still open
    pSecond->HideNow();
    pThird->HideNow();
    Step(10);
    ASSERT_TRUE(pSecond.isNull() && pThird.isNull());
    EXPECT_EQ(CNotifyPopup::GetOpenCount(), 0);
    QPointer<CNotifyPopup> pFourth = new CNotifyPopup;
    pFourth->Create(nullptr);
    Step();
    EXPECT_EQ(pFourth->geometry().x(), nLeft);  // the first one's place again
    // It is still open, so it is deleted here while the fake service is in place.
    delete pFourth;
}

TEST_F(NotifyPopupTimers, HideNowTurnsAroundWhileRisingAndEndsTheStay)
{
    QPointer<CNotifyPopup> pPopup = new CNotifyPopup;
    pPopup->SetSize(100, 50);
    pPopup->LiftBottom(10);
    pPopup->Create(nullptr);
    Step(5);
    // Five steps show 25 pixels, and the bottom sits 10 above the work area's. The left edge is
    // compared with itself, so it is not tested here.
    EXPECT_EQ(pPopup->geometry(), QRect(pPopup->geometry().x(), GetWorkBottom() - 10 - 25, 100, 25));
    pPopup->HideNow();
    Step();
    EXPECT_EQ(pPopup->GetShownHeight(), 20);
    delete pPopup;

    QPointer<CNotifyPopup> pStaying = new CNotifyPopup;
    pStaying->SetStayTime(30);
    pStaying->Create(nullptr);
    Step(24);
    ASSERT_TRUE(m_timers.IsTimerRunning(pStaying->GetHandle(), CNotifyPopup::kStayTimer));
    pStaying->HideNow();
    // The slide back starts at once, so a stay timer left running would fire in the middle of it.
    EXPECT_FALSE(m_timers.IsTimerRunning(pStaying->GetHandle(), CNotifyPopup::kStayTimer));
    Step();
    EXPECT_EQ(pStaying->GetShownHeight(), 115);
    EXPECT_FALSE(pStaying->IsRising());
    delete pStaying;
}

TEST_F(NotifyPopupTimers, BackgroundIsTheStartColourAboveAndGradesToTheEndBelow)
{
    QPointer<CNotifyPopup> pPopup = new CNotifyPopup;
    pPopup->SetGradientStartColour(platform::RGB(0, 0, 128));
    pPopup->Create(nullptr);
    // 23 steps show 115 rows, so row 56 still lies in the upper half and row 114 is the last.
    Step(23);
    ASSERT_EQ(pPopup->GetShownHeight(), 115);
    QImage image = pPopup->grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 0), QColor(0, 0, 128));
    EXPECT_EQ(image.pixelColor(10, 56), QColor(0, 0, 128));  // first half: one band
    QColor last = image.pixelColor(10, 114);
    EXPECT_GT(last.red(), 240);  // close to the white end
    EXPECT_GT(last.blue(), 240);
    delete pPopup;
}
