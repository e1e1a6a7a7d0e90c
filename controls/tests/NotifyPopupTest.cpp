#include "controls/CNotifyPopup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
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

int GetWorkBottom()
{
    return GetWorkArea().y() + GetWorkArea().height();
}

void Tick(CNotifyPopup &popup, uint32_t nIDEvent = CNotifyPopup::kSlideTimer)
{
    popup.OnTimer(nIDEvent);
}

void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

TEST(NotifyPopupTest, LeftEdgeMovesLeftPerOpenPopup)
{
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
        NotifyPopupSlide slide{700, 700, row.nHeight, true};
        int nSteps = 0;
        int nShown = 0;
        NotifyPopupSlide::Result result = NotifyPopupSlide::kMoved;
        while (result == NotifyPopupSlide::kMoved && nSteps < 100) {
            nShown = slide.GetShownHeight();
            result = slide.Step();
            ++nSteps;
        }
        EXPECT_EQ(result, NotifyPopupSlide::kFullyShown);
        EXPECT_EQ(nShown, row.nShown);
        EXPECT_EQ(nSteps, row.nSteps);
    }
}

TEST(NotifyPopupTest, RisesStaysHidesAndDeletesItself)
{
    const int nBottom = GetWorkBottom();
    const int nLeft = GetNotifyPopupLeft(GetWorkArea(), 0);
    QPointer<HookedPopup> pPopup = new HookedPopup;
    pPopup->SetGradientStartColour(0x808000);
    ASSERT_TRUE(pPopup->Create(nullptr));
    EXPECT_EQ(CNotifyPopup::GetOpenCount(), 1);
    EXPECT_FALSE(pPopup->isVisible());

    Tick(*pPopup);
    EXPECT_EQ(pPopup->geometry(), QRect(nLeft, nBottom - 5, 240, 5));
    EXPECT_TRUE(pPopup->isVisible());
    for (int i = 1; i < 23; ++i)
        Tick(*pPopup);
    EXPECT_EQ(pPopup->geometry(), QRect(nLeft, nBottom - 115, 240, 115));
    Tick(*pPopup);  // reaches the full height: no move
    EXPECT_EQ(pPopup->geometry(), QRect(nLeft, nBottom - 115, 240, 115));
    EXPECT_EQ(pPopup->m_nShown, 1);
    EXPECT_TRUE(pPopup->IsRising());

    Tick(*pPopup, CNotifyPopup::kStayTimer);
    EXPECT_FALSE(pPopup->IsRising());
    Tick(*pPopup);
    EXPECT_EQ(pPopup->geometry(), QRect(nLeft, nBottom - 115, 240, 115));  // from 120 back to 115
    Tick(*pPopup);
    EXPECT_EQ(pPopup->geometry().height(), 110);
    for (int i = 0; i < 21; ++i)
        Tick(*pPopup);
    EXPECT_EQ(pPopup->geometry().height(), 5);
    Tick(*pPopup);  // top reaches the bottom
    RunDeferredDeletes();
    EXPECT_TRUE(pPopup.isNull());
    EXPECT_EQ(CNotifyPopup::GetOpenCount(), 0);
}

TEST(NotifyPopupTest, HooksFireOncePerProcess)
{
    bool bShowingArmed = CNotifyPopup::IsHookArmed(CNotifyPopup::kHookShowingHalf);
    bool bTwoThirdsArmed = CNotifyPopup::IsHookArmed(CNotifyPopup::kHookHidingTwoThirds);
    bool bHalfArmed = CNotifyPopup::IsHookArmed(CNotifyPopup::kHookHidingHalf);
    int nTwoThirds = 0, nHalf = 0, nShown = 0;
    for (int nRound = 0; nRound < 2; ++nRound) {
        QPointer<HookedPopup> pPopup = new HookedPopup;
        pPopup->Create(nullptr);
        for (int i = 0; i < 12; ++i)
            Tick(*pPopup);  // 60 of 120 shown: half way
        EXPECT_EQ(pPopup->m_nShowingHalf, nRound == 0 && bShowingArmed ? 1 : 0);
        for (int i = 0; i < 12; ++i)
            Tick(*pPopup);
        pPopup->HideNow();
        for (int i = 0; i < 30 && !pPopup.isNull(); ++i) {
            // Read before each step: the last one deletes the pop-up.
            nTwoThirds = pPopup->m_nHidingTwoThirds;
            nHalf = pPopup->m_nHidingHalf;
            nShown = pPopup->m_nShown;
            Tick(*pPopup);
            RunDeferredDeletes();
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

TEST(NotifyPopupTest, LaterPopupsStartFurtherLeftUntilTheFirstCloses)
{
    const int nLeft = GetNotifyPopupLeft(GetWorkArea(), 0);
    QPointer<CNotifyPopup> pFirst = new CNotifyPopup;
    pFirst->Create(nullptr);
    QPointer<CNotifyPopup> pSecond = new CNotifyPopup;
    pSecond->Create(nullptr);
    Tick(*pFirst);
    Tick(*pSecond);
    EXPECT_EQ(pFirst->geometry().x(), nLeft);
    EXPECT_EQ(pSecond->geometry().x(), nLeft - 10);

    pFirst->HideNow();
    for (int i = 0; i < 2; ++i)
        Tick(*pFirst);
    RunDeferredDeletes();
    ASSERT_TRUE(pFirst.isNull());
    QPointer<CNotifyPopup> pThird = new CNotifyPopup;
    pThird->Create(nullptr);
    Tick(*pThird);
    EXPECT_EQ(pThird->geometry().x(), nLeft - 10);  // one other still open
    delete pSecond;
    delete pThird;
    EXPECT_EQ(CNotifyPopup::GetOpenCount(), 0);
}

TEST(NotifyPopupTest, HideNowWhileRisingTurnsAroundAtOnce)
{
    QPointer<CNotifyPopup> pPopup = new CNotifyPopup;
    pPopup->SetSize(100, 50);
    pPopup->LiftBottom(10);
    pPopup->Create(nullptr);
    for (int i = 0; i < 5; ++i)
        Tick(*pPopup);
    EXPECT_EQ(pPopup->geometry(), QRect(pPopup->geometry().x(), GetWorkBottom() - 10 - 25, 100, 25));
    pPopup->HideNow();
    Tick(*pPopup);
    EXPECT_EQ(pPopup->GetShownHeight(), 20);
    delete pPopup;
}
