// Operations of the application that the table reaches only now and then:
// leaving and disconnecting at once, and the waiting text of an opened page.
#include "shell/tests/StartupFixture.h"

#include "net/CGameConnection.h"
#include "net/CommMessages.h"
#include "shell/CMJGameTableView2.h"
#include "shell/CUrlLaunchWait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace startup_testing {
namespace {

// Counts the hide events of a widget.
class HideCounter : public QObject {
public:
    int nHides = 0;

protected:
    bool eventFilter(QObject *, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::Hide)
            ++nHides;
        return false;
    }
};

using AppOperations = StartupFixture;

TEST_F(AppOperations, LeaveAndDisconnectSendsTheLeaveStopsTheClockAndCloses)
{
    StartAndEnter();
    Frame()->GetTableView()->StartSecondTimer();
    ASSERT_TRUE(Frame()->IsSecondTimerRunning());
    ASSERT_TRUE(app.GetConnection()->IsConnected());

    app.LeaveAndDisconnect();
    EXPECT_FALSE(Frame()->IsSecondTimerRunning());
    EXPECT_FALSE(app.GetConnection()->IsConnected());
    EXPECT_TRUE(QTest::qWaitFor([&] { return HasRequest(CGameConnection::kCodeLeaveTable); }, kBoundMs));
}

// The text goes once the launcher has returned and it has stood its least
// time, whichever comes later; until then it stays.
TEST_F(AppOperations, TheOpeningTextGoesOnceTheLauncherReturnedAndItStoodItsLeastTime)
{
    struct Row {
        const char *pszName;
        uint32_t uReturnAfterMs;  // fake time from the text's show to the launcher's return
    };
    const Row rows[] = {
        {"the launcher returns at once", 0},
        {"the launcher returns after the least time", CUrlLaunchWait::kLeastShownMs + 2000},
    };
    StartAndEnter();
    CCommDlg *pDialog = app.GetCommThread()->GetDialog();
    const QString strOpening = Q(u8"正在打开http://example.com/skin/mj/...");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        HideCounter hides;
        pDialog->installEventFilter(&hides);
        // A mark through the relay's queue that the application did not
        // show, so the launch still owns the text: every message sent
        // before has been handled once it shows.
        const auto expectStillShown = [&] {
            app.GetCommThread()->PostThreadMessage(WM_COMM_WAITTEXT, 0, 0,
                                                   std::make_unique<TextPayload>(G(u8"下一条")));
            ASSERT_TRUE(QTest::qWaitFor([&] { return WaitingText() == Q(u8"下一条"); }, kBoundMs));
            EXPECT_EQ(hides.nHides, 0);
            EXPECT_TRUE(pDialog->isVisible());
        };
        app.vecOpened.clear();
        app.OpenUrl("http://example.com/skin/mj/", false);
        ASSERT_EQ(app.vecOpened.size(), 1u);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pDialog->isVisible() && WaitingText() == strOpening; }, kBoundMs));
        if (row.uReturnAfterMs == 0) {
            app.ReturnLaunch();
            QCoreApplication::sendPostedEvents();
            timers.Advance(CUrlLaunchWait::kLeastShownMs - 1);
            expectStillShown();
            timers.Advance(1);
        } else {
            timers.Advance(row.uReturnAfterMs);
            expectStillShown();
            app.ReturnLaunch();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !pDialog->isVisible(); }, kBoundMs));
        pDialog->removeEventFilter(&hides);
    }
}

// A return after the text's own end hides nothing: the dialog may show
// another text by then.
TEST_F(AppOperations, ALauncherReturningAfterTheTextsEndHidesNothing)
{
    StartAndEnter();
    CCommDlg *pDialog = app.GetCommThread()->GetDialog();
    app.OpenUrl("http://example.com/", false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pDialog->isVisible() && WaitingText().startsWith(Q(u8"正在打开")); },
                                kBoundMs));
    timers.Advance(uint32_t(CUrlLaunchWait::kTextSeconds) * 1000);
    ASSERT_FALSE(pDialog->isVisible());
    app.ShowWaitTextFor(G(u8"另一条"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pDialog->isVisible() && WaitingText() == Q(u8"另一条"); }, kBoundMs));
    HideCounter hides;
    pDialog->installEventFilter(&hides);
    app.ReturnLaunch();
    QCoreApplication::sendPostedEvents();
    app.ShowWaitTextFor(G(u8"下一条"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return WaitingText() == Q(u8"下一条"); }, kBoundMs));
    EXPECT_EQ(hides.nHides, 0);
    pDialog->removeEventFilter(&hides);
}

// Another text shown after the opening one is not the launch's to hide,
// whether it came before the launcher returned or after.
TEST_F(AppOperations, TheLaunchLeavesALaterTextShown)
{
    struct Row {
        const char *pszName;
        bool bLaterTextBeforeReturn;
    };
    const Row rows[] = {
        {"a later text before the launcher returns", true},
        {"a later text after the return, before the least time", false},
    };
    StartAndEnter();
    CCommDlg *pDialog = app.GetCommThread()->GetDialog();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        app.OpenUrl("http://example.com/", false);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return pDialog->isVisible() && WaitingText().startsWith(Q(u8"正在打开")); }, kBoundMs));
        const std::string strLater = G(u8"正在进入游戏......");
        if (row.bLaterTextBeforeReturn)
            app.ShowWaitText(&strLater, true);
        app.ReturnLaunch();
        QCoreApplication::sendPostedEvents();
        if (!row.bLaterTextBeforeReturn)
            app.ShowWaitText(&strLater, true);
        HideCounter hides;
        pDialog->installEventFilter(&hides);
        timers.Advance(CUrlLaunchWait::kLeastShownMs);
        // A later text still through the same queue: a hide sent before it
        // has been handled once it shows.
        app.ShowWaitTextFor(G(u8"下一条"), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return WaitingText() == Q(u8"下一条"); }, kBoundMs));
        EXPECT_EQ(hides.nHides, 0);
        EXPECT_TRUE(pDialog->isVisible());
        pDialog->removeEventFilter(&hides);
        app.ShowWaitText(nullptr, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pDialog->isVisible(); }, kBoundMs));
    }
}

TEST_F(AppOperations, TheOpeningTextGoesAfterFifteenSeconds)
{
    StartAndEnter();
    CCommDlg *pDialog = app.GetCommThread()->GetDialog();
    app.OpenUrl("http://example.com/", false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pDialog->isVisible() && WaitingText().startsWith(Q(u8"正在打开")); },
                                kBoundMs));
    timers.Advance(14999);
    EXPECT_TRUE(pDialog->isVisible());
    timers.Advance(1);
    EXPECT_FALSE(pDialog->isVisible());
}

}  // namespace
}  // namespace startup_testing
