/*
 * Drives a pane that has an advert browser on tab 0 and a score list on tab 1, and checks its
 * settings, tab shapes, timed return to the advert, hand columns and user rows. The fixture gives
 * the view a fake timer service, cursor, page loader and application, so time passes only through
 * Advance and a page arrives only when the test completes its request. Tests call MakeView
 * themselves, after writing the settings the view is to find, and then Start, which sends the game
 * start message with the advert's address.
 */
#include "controls/testing/FakeHtmlLoader.h"
#include "platform/GbkText.h"
#include "platform/IniFile.h"
#include "platform/qt/testing/FakeTimerService.h"
#include "shell/AdvertMessages.h"
#include "shell/CAdvertBetView.h"
#include "shell/testing/FakeAdvertPaneApp.h"
#include "shell/testing/FakeCursorPosition.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// A hand-end message long enough for the silver words, amounts at words
// 72-75 (points) and 80-83 (silver).
std::vector<uint8_t> MakeHandEnd(std::array<int32_t, 4> points, std::array<int32_t, 4> silver,
                                 size_t nBytes = CAdvertBetView::kMinHandEndBytes)
{
    // The buffer starts zeroed and a word is copied only if it fits whole. The points take bytes
    // 288 to 303 and the silver 320 to 335, so at 335 bytes silver[2], which ends at 332, is
    // written and silver[3], which would end at 336, is left out.
    std::vector<uint8_t> message(nBytes);
    for (size_t i = 0; i < 4; ++i) {
        if ((72 + i + 1) * 4 <= nBytes)
            std::memcpy(message.data() + (72 + i) * 4, &points[i], 4);
        if ((80 + i + 1) * 4 <= nBytes)
            std::memcpy(message.data() + (80 + i) * 4, &silver[i], 4);
    }
    return message;
}

class AdvertBetViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app.strIniPath = m_dir.filePath("game.ini").toStdString();
        platform::SetTimerService(&m_timers);
    }
    void TearDown() override
    {
        // The view goes while the fake timer service is still installed, and the service pointer
        // is cleared before m_timers, which it points to, is destroyed.
        m_pView.reset();
        platform::SetTimerService(nullptr);
    }

    void MakeView()
    {
        auto loader = std::make_unique<FakeHtmlLoader>();
        // The view takes over the loader, so the raw pointer is kept for the test and is valid
        // only as long as that view. A second MakeView replaces both the view and this pointer.
        m_pLoader = loader.get();
        m_pView = std::make_unique<CAdvertBetView>(nullptr, &m_app, std::move(loader));
        m_pView->SetCursorPosition(&m_cursor);
        m_pView->resize(240, 160);
        m_pView->show();
    }

    void Start()
    {
        // Sent, not posted, so the tests look at the rows, the timer and the requests straight
        // after it without running the event queue.
        platform::SendMessage(m_pView->GetHandle(), WM_GAME_START, 0, 0,
                              std::make_unique<platform::ValuePayload<std::string>>("http://127.0.0.1/ad.htm"));
    }

    QPoint InsideTab(int nIndex) const
    {
        QRect bounds = m_pView->GetTabPolygon(nIndex).boundingRect();
        return QPoint(bounds.left() + 3, bounds.center().y());
    }

    bool IsTimerRunning() const
    {
        return m_timers.IsTimerRunning(m_pView->GetHandle(), CAdvertBetView::kReturnTimerId);
    }

    QTemporaryDir m_dir;
    platform::FakeTimerService m_timers;
    FakeAdvertPaneApp m_app;
    FakeCursorPosition m_cursor;
    FakeHtmlLoader *m_pLoader = nullptr;
    std::unique_ptr<CAdvertBetView> m_pView;
};

}  // namespace

TEST_F(AdvertBetViewTest, SettingsFallBackFromTheIniToTheSkinToTheDefaults)
{
    // The first view finds neither an ini entry nor a skin colour, so these are the built-in
    // defaults.
    MakeView();
    EXPECT_EQ(m_pView->GetReturnSeconds(), 5);
    EXPECT_EQ(m_pView->GetReturnsLeft(), 3);
    EXPECT_EQ(m_pView->GetSelColor(), 0x78AC54u);
    EXPECT_EQ(m_pView->GetUnSelColor(), 0x437401u);
    EXPECT_EQ(m_pView->GetCurrentTab(), 1);
    EXPECT_EQ(m_pView->GetTabHeight(), 24);

    m_app.skinColors = {{"WaitBarfg", 0x112233}, {"WaitBarbg", 0x445566}};
    platform::WritePrivateProfileString("GAMESET", "AdvertACSencond", "9", m_app.strIniPath);
    platform::WritePrivateProfileString("GAMESET", "AdvertACMaxCount", "1", m_app.strIniPath);
    platform::WritePrivateProfileString("GAMESET", "TabUnSelColor", "255", m_app.strIniPath);
    // A new view is needed to pick up the changed settings. TabUnSelColor is in the ini and wins
    // with 255 over the skin's 0x445566, while the selected colour has no ini entry and falls to
    // the skin's 0x112233.
    MakeView();
    EXPECT_EQ(m_pView->GetReturnSeconds(), 9);
    EXPECT_EQ(m_pView->GetReturnsLeft(), 1);
    EXPECT_EQ(m_pView->GetSelColor(), 0x112233u);
    EXPECT_EQ(m_pView->GetUnSelColor(), 255u);
}

TEST_F(AdvertBetViewTest, TabsAreHitAsPolygonsExceptTheCurrentOne)
{
    MakeView();
    QPolygon advert = m_pView->GetTabPolygon(0);
    QPolygon scores = m_pView->GetTabPolygon(1);
    EXPECT_EQ(advert.size(), 6);
    EXPECT_EQ(scores.size(), 5);
    // The expected positions are built from the tab height. With a height of 24 the advert tab
    // starts at 12, its slanted end reaches 6 pixels past its width, and the scores tab starts 12
    // pixels past that width, which leaves a gap between the two.
    int h = m_pView->GetTabHeight();
    EXPECT_EQ(advert.boundingRect().left(), h / 2);
    // The next tab starts half a tab height after the previous one's width.
    int nAdvertWidth = advert[2].x() - advert[1].x();
    EXPECT_EQ(scores.boundingRect().left(), h / 2 + nAdvertWidth + h / 2);
    EXPECT_EQ(advert.boundingRect().right(), h / 2 + nAdvertWidth + h / 4);

    EXPECT_EQ(m_pView->HitTestTab(InsideTab(0).x(), InsideTab(0).y()), 0);
    // The current tab (1) and the empty strip give the current tab.
    EXPECT_EQ(m_pView->HitTestTab(InsideTab(1).x(), InsideTab(1).y()), 1);
    // Left of the advert tab, which starts at half a tab height. A miss and a hit on the current
    // tab both give 1, so the result alone does not tell them apart.
    EXPECT_EQ(m_pView->HitTestTab(1, 1), 1);
    EXPECT_EQ(m_pView->HitTestTab(scores.boundingRect().right() + 5, h / 2), 1);
}

TEST_F(AdvertBetViewTest, HoverReturnsAreCountedAndNeedALoadedPageAndTheMouseOutside)
{
    MakeView();
    Start();
    EXPECT_TRUE(m_pView->GetScoreList()->isVisible());
    EXPECT_TRUE(IsTimerRunning());
    // Not loaded yet: the scores stay, the timer keeps running.
    m_timers.Advance(5000);
    EXPECT_EQ(m_pView->GetCurrentTab(), 1);
    ASSERT_EQ(m_pLoader->GetRequests().size(), 0u);  // no host list: refused

    // Three hover returns, then the fourth hover keeps the scores.
    for (int nHover = 1; nHover <= 4; ++nHover) {
        // The returns left after the four rounds are 2, 1, 0 and 0. The third round uses up the
        // last one and still starts the timer; the fourth finds none left, so the timer stays off
        // and the scores remain.
        SCOPED_TRACE(nHover);
        m_pView->OnMouseMove(InsideTab(0));
        EXPECT_EQ(m_pView->GetCurrentTab(), 0);
        // With the advert already in front the timer has nothing to return to, and one period
        // later it is found stopped.
        m_timers.Advance(5000);
        EXPECT_FALSE(IsTimerRunning());
        m_pView->OnMouseMove(InsideTab(1));
        EXPECT_EQ(m_pView->GetCurrentTab(), 1);
        EXPECT_EQ(IsTimerRunning(), nHover <= 3);
        EXPECT_EQ(m_pView->GetReturnsLeft(), std::max(0, 3 - nHover));
    }
}

TEST_F(AdvertBetViewTest, TimerReturnsToTheLoadedAdvertOnlyWithTheMouseOutside)
{
    // Written before MakeView so that the view works with a period of 2 seconds.
    platform::WritePrivateProfileString("GAMESET", "AdvertACSencond", "2", m_app.strIniPath);
    MakeView();
    // The page loads through a navigation the filter lets pass.
    m_pView->GetBrowser()->EnableUrlFilter(0);
    // The filter has to be off by now, since this message carries the address; the test above
    // shows that it is refused without a host list.
    Start();
    ASSERT_EQ(m_pLoader->GetRequests().size(), 1u);
    ASSERT_TRUE(m_pLoader->Complete(0, "<p>ad</p>"));
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(m_pView->GetBrowser()->IsLoaded());

    m_cursor.point = m_pView->mapToGlobal(QPoint(20, 50));
    // Three periods of 2 seconds pass with the mouse inside, and the timer goes on trying without
    // changing the tab. The point at x -1 below is one pixel outside the left edge, and a single
    // further period is then enough.
    m_timers.Advance(6000);
    EXPECT_EQ(m_pView->GetCurrentTab(), 1);
    m_cursor.point = m_pView->mapToGlobal(QPoint(-1, 50));
    m_timers.Advance(2000);
    EXPECT_EQ(m_pView->GetCurrentTab(), 0);
    EXPECT_TRUE(m_pView->GetBrowser()->isVisible());
    EXPECT_FALSE(m_pView->GetScoreList()->isVisible());
    EXPECT_FALSE(IsTimerRunning());
}

TEST_F(AdvertBetViewTest, HandColumnsNewestFirstWithRunningTotals)
{
    m_app.SetSeat(0, 11, "east");
    m_app.SetSeat(1, 12, "south");
    MakeView();
    Start();
    CColumnListCtrl *pList = m_pView->GetScoreList();
    ASSERT_EQ(pList->GetItemCount(), 2);
    EXPECT_EQ(pList->GetItemData(1), 12u);

    // Hand number 0: nothing is recorded.
    m_pView->AddHandScores(MakeHandEnd({1, 2, 3, 4}, {10, 20, 30, 40}));
    EXPECT_EQ(pList->columnCount(), 2);
    for (int nHand = 1; nHand <= 3; ++nHand) {
        // Hands 1 and 2 count in points and hand 3 in silver, so seat 0 collects 1 + 2 + 100 = 103
        // and seat 1 the same below zero. Had hand 0 been counted, seat 0 would stand at 104 and
        // seat 2 at 3 instead of 0.
        m_app.nHandNumber = nHand;
        m_app.bSilverGame = nHand == 3;
        m_pView->AddHandScores(MakeHandEnd({nHand, -nHand, 0, 0}, {100, -100, 0, 0}));
    }
    std::vector<std::string> titles;
    for (int nCol = 0; nCol < pList->columnCount(); ++nCol)
        titles.push_back(pList->GetColumnTitle(nCol));
    EXPECT_EQ(titles, (std::vector<std::string>{platform::Gbk(u8"用户名"), platform::Gbk(u8"总成绩"),
                                                platform::Gbk(u8"第3局"), platform::Gbk(u8"第2局"),
                                                platform::Gbk(u8"第1局")}));
    EXPECT_EQ(pList->GetColumnFormat(2), CColumnListCtrl::LVCFMT_CENTER);
    EXPECT_EQ(pList->columnWidth(2), CAdvertBetView::kHandColumnWidth);
    EXPECT_EQ(pList->GetItemText(0, 1), "103");
    EXPECT_EQ(pList->GetItemText(1, 1), "-103");
    // Column 2 is the newest hand, with the silver amount, and column 4 the oldest, with its
    // single point.
    EXPECT_EQ(pList->GetItemText(0, 2), "100");
    EXPECT_EQ(pList->GetItemText(0, 4), "1");
    EXPECT_EQ(m_pView->GetTotal(2), 0);
    ASSERT_EQ(m_pView->GetHandRecords().size(), 3u);
    EXPECT_EQ(m_pView->GetHandRecords()[1].amounts[1], -2);

    // A message cut before the silver words is dropped whole.
    m_app.nHandNumber = 4;
    // One byte under the minimum is enough to refuse the message: no column is added to the two
    // fixed and three hand columns, and the total stays 103.
    m_pView->AddHandScores(MakeHandEnd({5, 5, 5, 5}, {5, 5, 5, 5}, CAdvertBetView::kMinHandEndBytes - 1));
    EXPECT_EQ(pList->columnCount(), 5);
    EXPECT_EQ(m_pView->GetTotal(0), 103);

    // The users' rows stay; only the hand columns, the records and the totals are cleared.
    m_pView->ResetScores();
    EXPECT_EQ(pList->columnCount(), 2);
    EXPECT_EQ(pList->GetItemText(0, 1), "0");
    EXPECT_TRUE(m_pView->GetHandRecords().empty());
}

TEST_F(AdvertBetViewTest, UserRowsByUserId)
{
    m_app.SetSeat(0, 11, "east");
    m_app.SetSeat(3, 14, "north");
    m_app.SetSeat(5, 0, "nobody");  // a free record
    MakeView();
    Start();
    m_app.SetSeat(1, 12, "south");
    // Seats 0, 1 and 3 give three rows, while the record with user id 0 gets none. Once seat 1
    // also has id 0, the next refill leaves users 11 and 14.
    m_pView->RefillSeatRows();
    ASSERT_EQ(m_pView->GetScoreList()->GetItemCount(), 3);
    m_app.SetSeat(1, 0, "");
    m_pView->RefillSeatRows();
    CColumnListCtrl *pList = m_pView->GetScoreList();
    ASSERT_EQ(pList->GetItemCount(), 2);

    // A user who comes again keeps one row, now last.
    m_pView->AddUserRow(m_app.seats[0]);
    ASSERT_EQ(pList->GetItemCount(), 2);
    EXPECT_EQ(pList->GetItemText(1, 0), "east");
    EXPECT_EQ(pList->GetItemText(1, 1), "0");

    m_pView->RemoveUserRow(m_app.seats[3]);
    ASSERT_EQ(pList->GetItemCount(), 1);
    EXPECT_EQ(pList->GetItemData(0), 11u);
}

TEST_F(AdvertBetViewTest, NavigateMessageGoesToTheBrowser)
{
    MakeView();
    m_pView->GetBrowser()->EnableUrlFilter(0);
    platform::PostMessage(m_pView->GetHandle(), WM_ADVERT_NAVIGATE, 0, 0,
                          std::make_unique<platform::ValuePayload<std::string>>("http://h/rank.htm"));
    // The message was posted, so nothing reaches the loader until the queue is run.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_pLoader->GetRequestedUrls(), std::vector<std::string>{"http://h/rank.htm"});
}
