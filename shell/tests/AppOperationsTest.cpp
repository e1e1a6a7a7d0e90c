// Operations of the application that the table reaches only now and then:
// leaving and disconnecting at once, and the waiting text of an opened page.
#include "shell/tests/StartupFixture.h"

#include "net/CGameConnection.h"
#include "shell/CMJGameTableView2.h"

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

// The browser launcher returns at once; the text stays until its 15 s end.
TEST_F(AppOperations, TheOpeningTextStaysForItsSeconds)
{
    StartAndEnter();
    CCommDlg *pDialog = app.GetCommThread()->GetDialog();
    HideCounter hides;
    pDialog->installEventFilter(&hides);

    app.OpenUrl("http://example.com/skin/mj/", false);
    ASSERT_EQ(app.vecOpened.size(), 1u);
    const QString strOpening = Q(u8"正在打开http://example.com/skin/mj/...");
    ASSERT_TRUE(QTest::qWaitFor([&] { return WaitingText() == strOpening; }, kBoundMs));
    // A later text through the same queue: every message of OpenUrl has
    // been handled once it shows.
    app.ShowWaitTextFor(G(u8"下一条"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return WaitingText() == Q(u8"下一条"); }, kBoundMs));
    EXPECT_EQ(hides.nHides, 0);
    EXPECT_TRUE(pDialog->isVisible());
    pDialog->removeEventFilter(&hides);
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
