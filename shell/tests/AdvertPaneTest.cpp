/*
 * Tests two advert panes: one that keeps a browser and a score board behind two tabs, and one that
 * is a browser over its whole area. For the first, the fixture writes the hall's files into a
 * temporary directory, names it in MJ_SYSTEM_DIR and only then builds the view on fake timers,
 * cursor and loader. An address travels in a WM_GAME_START message to the pane's browser, and what
 * gets through appears in the fake loader's request list. Hand amounts are kept by chair and shown
 * in rows built from the occupied chairs, two numberings that the board tests hold apart.
 */
#include "controls/CSortHeaderCtrl.h"
#include "controls/ColumnFit.h"
#include "controls/testing/FakeHtmlLoader.h"
#include "platform/GbkText.h"
#include "platform/testing/TempDir.h"
#include "platform/qt/testing/FakeTimerService.h"
#include "shell/AdvertMessages.h"
#include "shell/CAdHistoryView.h"
#include "shell/CTopAdvertView.h"
#include "shell/testing/FakeAdvertPaneApp.h"
#include "shell/testing/FakeCursorPosition.h"
#include "tools/hall-standin/HallStandinFiles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

void ClickTab(CCustomTabCtrl &tabs, int nIndex)
{
    // Takes the tab's current rectangle, so the click follows the layout. A failed assertion here
    // ends only this helper, and the calling test goes on.
    const CTabItem *pItem = tabs.GetItem(nIndex);
    ASSERT_NE(pItem, nullptr);
    QPoint point((pItem->rcTab.left + pItem->rcTab.right) / 2, (pItem->rcTab.top + pItem->rcTab.bottom) / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt reports the buttons still held after the event, so a release of the left button
        // carries none.
        Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, QPointF(point), tabs.mapToGlobal(QPointF(point)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&tabs, &event);
    }
}

std::unique_ptr<platform::MessagePayload> Address(const std::string &strUrl)
{
    return std::make_unique<platform::ValuePayload<std::string>>(strUrl);
}

class AdHistoryViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hall's files, whose host list names the advert server by
        // address and port; the pane finds them through the shared ini.
        setenv("MJ_SYSTEM_DIR", m_dir.GetPath().c_str(), 1);
        HallFiles files;
        files.strSystemDir = m_dir.GetPath();
        files.strHallRoot = m_dir.GetPath() + "hall/";
        // The entry includes the port, so an address on the same host with another port does not
        // match it.
        files.advertHosts = {kAdvertHost};
        ASSERT_TRUE(WriteHallFiles(files));
        platform::SetTimerService(&m_timers);
        auto loader = std::make_unique<FakeHtmlLoader>();
        // Kept because the view takes over the loader; it is valid only until the view is
        // destroyed.
        m_pLoader = loader.get();
        m_pView = std::make_unique<CAdHistoryView>(nullptr, std::move(loader));
        m_pView->SetAdvertApp(&m_app);
        m_pView->SetCursorPosition(&m_cursor);
        m_pView->resize(240, 138);
        m_pView->show();
    }
    void TearDown() override
    {
        // The view goes first, while the timer service and the directory setting it was built with
        // are still in place.
        m_pView.reset();
        platform::SetTimerService(nullptr);
        unsetenv("MJ_SYSTEM_DIR");
    }

    bool IsReturnTimerRunning() const
    {
        return m_timers.IsTimerRunning(m_pView->GetHandle(), CAdHistoryView::kReturnTimerId);
    }

    static constexpr const char *kAdvertHost = "127.0.0.1:8123";

    platform::testing::TempDir m_dir;
    platform::FakeTimerService m_timers;
    FakeAdvertPaneApp m_app;
    FakeCursorPosition m_cursor;
    FakeHtmlLoader *m_pLoader = nullptr;
    std::unique_ptr<CAdHistoryView> m_pView;
};

}  // namespace

TEST_F(AdHistoryViewTest, BuildsTwoTabsAndTheBoardAndLaysThemOut)
{
    CCustomTabCtrl *pTabs = m_pView->GetTabCtrl();
    ASSERT_EQ(pTabs->GetItemCount(), 2);
    EXPECT_EQ(pTabs->GetItem(0)->strLabel, "Velmora");
    EXPECT_EQ(pTabs->GetItem(0)->dwData, 4u);
    EXPECT_EQ(pTabs->GetItem(1)->strLabel, platform::Gbk(u8"战绩榜"));
    EXPECT_EQ(pTabs->GetItem(1)->dwData, 5u);
    EXPECT_EQ(pTabs->GetStyle() & 0x0404u, 0x0404u);
    EXPECT_EQ(pTabs->GetCurSel(), 0);
    EXPECT_TRUE(m_pView->GetBrowser()->isVisible());
    EXPECT_FALSE(m_pView->GetScoreList()->isVisible());
    EXPECT_EQ(m_pView->GetBrowser()->IsUrlFilterEnabled(), 1);

    CColumnListCtrl *pList = m_pView->GetScoreList();
    ASSERT_EQ(pList->columnCount(), 3);
    EXPECT_EQ(pList->GetColumnTitle(2), platform::Gbk(u8"总银子"));
    EXPECT_EQ(pList->font().pixelSize(), 14);
    // The tab strip chooses its own height, so the test reads it and expects the browser and the
    // list to share the rest of the 138 pixels.
    int h = pTabs->height();
    EXPECT_EQ(pTabs->geometry(), QRect(0, 0, 240, h));
    EXPECT_EQ(m_pView->GetBrowser()->geometry(), QRect(0, h, 240, 138 - h));
    EXPECT_EQ(pList->geometry(), QRect(0, h, 240, 138 - h));
    // Halves and quarters of the list's inside, its frame left out.
    const int nInside = 240 - 2 * pList->frameWidth();
    EXPECT_EQ(pList->columnWidth(0), nInside / 2);
    EXPECT_EQ(pList->columnWidth(1), nInside / 4);
    // The last column takes what whole-number division leaves over: for an inside of 238 pixels
    // the columns are 119, 59 and 60.
    EXPECT_EQ(pList->columnWidth(0) + pList->columnWidth(1) + pList->columnWidth(2), nInside);
}

// The board shows the four chairs whole, without a scroll bar, in the pane's
// 138 pixels at the right-hand column's width of each screen size.
TEST_F(AdHistoryViewTest, TheScoreBoardShowsFourWholeRowsWithoutScrolling)
{
    m_app.seatNames = {"east", "south", "west", "north"};
    m_pView->RefillScoreNames(1);
    // The board starts hidden, and the scroll bars of a hidden list never count as visible, so it
    // must be in front for the checks below to mean anything.
    ClickTab(*m_pView->GetTabCtrl(), 1);
    CColumnListCtrl *pList = m_pView->GetScoreList();
    ASSERT_EQ(pList->GetItemCount(), 4);
    // The pane's widths come to 219, 276 and 418 pixels; for 1024, 4096 / 18 gives 227 in whole
    // numbers, less 8.
    for (int nScreenWidth : {1024, 1280, 1920}) {
        SCOPED_TRACE(nScreenWidth);
        // The table pane takes 14/18 of the screen; the column the rest.
        m_pView->resize(nScreenWidth * 4 / 18 - 8, 138);
        // Lets layout work still waiting in the queue finish before anything is measured.
        QCoreApplication::processEvents();
        // The cell in the last column is tested because it lies furthest to the right: if it is
        // inside the viewport, the row is neither cut at the bottom nor pushed out sideways.
        for (int nRow = 0; nRow < 4; ++nRow)
            EXPECT_TRUE(pList->viewport()->rect().contains(pList->visualRect(pList->model()->index(nRow, 2))))
                << "row " << nRow;
        EXPECT_FALSE(pList->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(pList->verticalScrollBar()->isVisible());
        // Guards against making four rows fit by squeezing them below the height of their text.
        EXPECT_GE(pList->rowHeight(0), pList->fontMetrics().height());
    }
}

// Seven- and ten-digit amounts beside 31-byte names at the right-hand
// column's width of each screen: every amount shows whole, the names give
// way and their tooltips hold them whole.
TEST_F(AdHistoryViewTest, TheScoreBoardKeepsLargeAmountsWholeBesideLongNames)
{
    // The names differ only in their last character, so a tooltip matches its row's name only if
    // it holds the name to the end.
    const std::string strLong(30, 'W');
    m_app.seatNames = {strLong + "0", strLong + "1", strLong + "2", strLong + "3"};
    m_pView->RefillScoreNames(1);
    // The first four values are the last hand's amounts and the other four the totals, both by
    // chair.
    m_pView->SetScores({-1920000000, 1000000, 24000000, -630000000}, {-2147483647, 1920000000, 24000000, 7});
    ClickTab(*m_pView->GetTabCtrl(), 1);
    CColumnListCtrl *pList = m_pView->GetScoreList();
    ASSERT_EQ(pList->GetItemCount(), 4);
    for (int nScreenWidth : {1024, 1366, 1920}) {
        SCOPED_TRACE(nScreenWidth);
        m_pView->resize(nScreenWidth * 4 / 18 - 8, 138);
        QCoreApplication::processEvents();
        for (int nRow = 0; nRow < 4; ++nRow) {
            for (int nCol = 1; nCol < 3; ++nCol) {
                const QTableWidgetItem *pItem = pList->item(nRow, nCol);
                // The column must hold the text and 8 pixels more, so that an amount does not
                // touch the cell's edges.
                EXPECT_GE(pList->columnWidth(nCol), QFontMetrics(pList->font()).horizontalAdvance(pItem->text()) + 8)
                    << pItem->text().toStdString();
            }
            EXPECT_NE(pList->item(nRow, 0)->toolTip().toStdString().find(m_app.seatNames[size_t(nRow)]),
                      std::string::npos);
        }
        // The columns fill the list's inside exactly: what the amounts need is taken from the
        // names and not gained by making the table wider than the list.
        EXPECT_EQ(pList->columnWidth(0) + pList->columnWidth(1) + pList->columnWidth(2),
                  pList->width() - 2 * pList->frameWidth());
    }
}

// Totals at the ends of a 32-bit word take a hand's amount at the same end:
// the board sums in 64 bits (no overflow under the sanitizers) and shows
// the true sums whole beside a part of every name, under titles elided,
// never cut, at the width of a 1024-pixel screen.
TEST_F(AdHistoryViewTest, TotalsPastAWordShowTheirWholeSums)
{
    // Fifteen characters of two bytes each in GBK, with the letter added below, make 31 bytes.
    const std::string strLong = platform::Gbk(u8"东将高手麻将高手麻将高手麻将高");
    m_app.seatNames = {strLong + "A", strLong + "B", strLong + "C", strLong + "D"};
    m_pView->RefillScoreNames(1);
    constexpr int kMax = INT32_MAX, kMin = INT32_MIN;
    // The totals start at the two ends in turn, and the hands below are chosen so that chairs 0
    // and 1 move further out while chairs 2 and 3 come back to -1. Kept in 32 bits, the first two
    // sums would wrap to -2 and 0.
    m_pView->SetScores({0, 0, 0, 0}, {kMax, kMin, kMax, kMin});
    const struct {
        int nAmount;
        int64_t nTotal;
        const char *pszTotal;
    } rows[] = {{kMax, 4294967294LL, "4294967294"},
                {kMin, -4294967296LL, "-4294967296"},
                {kMin, -1, "-1"},
                {kMax, -1, "-1"}};
    for (int nChair = 0; nChair < 4; ++nChair)
        m_pView->AddHandScore(nChair, rows[nChair].nAmount);
    ClickTab(*m_pView->GetTabCtrl(), 1);
    m_pView->resize(1024 * 4 / 18 - 8, 138);
    QCoreApplication::processEvents();
    CColumnListCtrl *pList = m_pView->GetScoreList();
    ASSERT_EQ(pList->GetItemCount(), 4);
    for (int nChair = 0; nChair < 4; ++nChair) {
        SCOPED_TRACE(nChair);
        // The stored total and the cell's text are checked separately, so a sum that is right but
        // narrowed on its way to the list would still be found.
        EXPECT_EQ(m_pView->GetTotal(nChair), rows[nChair].nTotal);
        EXPECT_EQ(pList->GetItemText(nChair, 2), rows[nChair].pszTotal);
        // Compares what is painted with what the cell holds, so an amount shortened to fit fails
        // here.
        for (int nCol = 1; nCol < 3; ++nCol)
            EXPECT_EQ(GetShownCellText(*pList, nChair, nCol), pList->item(nChair, nCol)->text());
        const QString name = pList->item(nChair, 0)->text();
        const QString shown = GetShownCellText(*pList, nChair, 0);
        // A shortened name must keep at least its first two characters before the ellipsis, not
        // shrink to the ellipsis alone.
        EXPECT_TRUE(shown.startsWith(name.left(2)) && shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
    }
    for (int nCol = 0; nCol < 3; ++nCol) {
        const QString title = pList->horizontalHeaderItem(nCol)->text();
        const QString shown = pList->GetHeaderCtrl()->GetShownTitle(nCol);
        // A title may be whole or elided, but the shown text has to fit its column either way.
        EXPECT_TRUE(shown == title || shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
        EXPECT_LE(QFontMetrics(pList->horizontalHeader()->font()).horizontalAdvance(shown),
                  pList->columnWidth(nCol));
    }
}

TEST_F(AdHistoryViewTest, ScoreTabReturnsToTheAdvertOnceTheMouseHasLeft)
{
    ClickTab(*m_pView->GetTabCtrl(), 1);
    EXPECT_EQ(m_pView->GetShownPage(), 1);
    EXPECT_TRUE(m_pView->GetScoreList()->isVisible());
    EXPECT_FALSE(m_pView->GetBrowser()->isVisible());
    EXPECT_TRUE(IsReturnTimerRunning());

    m_cursor.point = m_pView->mapToGlobal(QPoint(100, 60));
    // Three periods with the mouse inside: each tick leaves the scores in front and the timer
    // running, so the return is only put off.
    m_timers.Advance(CAdHistoryView::kReturnPeriodMs * 3);
    EXPECT_EQ(m_pView->GetShownPage(), 1);
    EXPECT_TRUE(IsReturnTimerRunning());

    // Just outside the right edge counts as outside.
    m_cursor.point = m_pView->mapToGlobal(QPoint(240, 60));
    // The pane is 240 pixels wide, so its own columns run from 0 to 239 and 240 is the first one
    // outside.
    m_timers.Advance(CAdHistoryView::kReturnPeriodMs);
    EXPECT_EQ(m_pView->GetShownPage(), 0);
    EXPECT_EQ(m_pView->GetTabCtrl()->GetCurSel(), 0);
    EXPECT_TRUE(m_pView->GetBrowser()->isVisible());
    EXPECT_FALSE(IsReturnTimerRunning());

    // Back to the advert by hand: the timer stops at its next tick.
    ClickTab(*m_pView->GetTabCtrl(), 1);
    ClickTab(*m_pView->GetTabCtrl(), 0);
    // Choosing the advert tab does not stop the timer. The next tick finds the advert already
    // shown and ends it, without changing the page.
    EXPECT_TRUE(IsReturnTimerRunning());
    m_timers.Advance(CAdHistoryView::kReturnPeriodMs);
    EXPECT_FALSE(IsReturnTimerRunning());
    EXPECT_EQ(m_pView->GetShownPage(), 0);
}

TEST_F(AdHistoryViewTest, BoardRowsFollowOccupiedChairsButScoresAreWrittenByChair)
{
    m_app.seatNames = {"east", "", "west", ""};
    // Empty names are skipped, so chairs 0 and 2 become rows 0 and 1, and from here on a row
    // number is not a chair number.
    m_pView->RefillScoreNames(1);
    CColumnListCtrl *pList = m_pView->GetScoreList();
    ASSERT_EQ(pList->GetItemCount(), 2);
    EXPECT_EQ(m_pView->GetScoreRowName(0), "east");
    EXPECT_EQ(m_pView->GetScoreRowName(1), "west");

    m_pView->AddHandScore(0, 10);
    // Chair 2 has no row 2 to write to, so its amounts change only the stored total, -30 + 5 =
    // -25, and no row is added.
    m_pView->AddHandScore(2, -30);
    m_pView->AddHandScore(2, 5);
    // The chairs just below and just above the range 0 to 3 are ignored.
    for (int nChair : {-1, 4})
        m_pView->AddHandScore(nChair, 1000);
    EXPECT_EQ(m_pView->GetTotal(2), -25);
    EXPECT_EQ(m_pView->GetLastHand(2), 5);
    EXPECT_EQ(pList->GetItemText(0, 1), "10");
    EXPECT_EQ(pList->GetItemText(0, 2), "10");
    // Row 1 holds west's name but chair 1's (empty) amounts.
    EXPECT_EQ(pList->GetItemText(1, 1), "0");
    EXPECT_EQ(pList->GetItemText(1, 2), "0");
    EXPECT_EQ(pList->GetItemCount(), 2);

    // With 0 the stored amounts are kept and written again beside the names, so west's row now
    // shows chair 2's -25. With 1 the amounts are cleared as well, for every chair.
    m_pView->RefillScoreNames(0);
    EXPECT_EQ(pList->GetItemText(1, 2), "-25");
    m_pView->RefillScoreNames(1);
    EXPECT_EQ(pList->GetItemText(1, 2), "0");
    EXPECT_EQ(m_pView->GetTotal(0), 0);
}

// The start message's address is loaded when the hall's host list holds
// its host and port; another server or port is refused.
TEST_F(AdHistoryViewTest, StartMessageRefillsNamesAndLoadsTheAdvertTheHostListAllows)
{
    m_app.seatNames = {"", "north", "", ""};
    // Scored before the start message, to show that the refill it causes keeps the totals: north
    // sits on chair 1, becomes row 0 and still has 7 at the end.
    m_pView->AddHandScore(1, 7);
    EXPECT_EQ(m_pView->GetBrowser()->GetUrlListFile(), m_dir.GetPath() + "hall/Share/advert/domain.dat");
    const std::string strAdvert = std::string("http://") + kAdvertHost + "/advert/window/1234/zq.htm";
    const std::string strOtherPort = "http://127.0.0.1:8124/zq.htm";
    // The allowed address comes last, and the queue is run after each message. The request list
    // below must then hold that address alone, which shows that the other two never reached the
    // loader.
    for (const std::string &strUrl : {strOtherPort, std::string("http://ads.example.com/"), strAdvert}) {
        ASSERT_TRUE(platform::PostMessage(m_pView->GetHandle(), WM_GAME_START, 0, 0, Address(strUrl)));
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_EQ(m_pView->GetAdvertUrl(), strAdvert);
    EXPECT_EQ(m_pLoader->GetRequestedUrls(), std::vector<std::string>{strAdvert});
    // The request alone shows nothing yet; the location and the text are checked once the answer
    // has been delivered and the queue run.
    ASSERT_TRUE(m_pLoader->Complete(0, "<p>advert</p>"));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_pView->GetBrowser()->GetLocationUrl(), strAdvert);
    EXPECT_EQ(m_pView->GetBrowser()->toPlainText(), "advert");
    ASSERT_EQ(m_pView->GetScoreList()->GetItemCount(), 1);
    EXPECT_EQ(m_pView->GetScoreList()->GetItemText(0, 2), "7");
}

TEST(TopAdvertView, StartMessageNavigatesTheWholeAreaBrowser)
{
    auto loader = std::make_unique<FakeHtmlLoader>();
    FakeHtmlLoader *pLoader = loader.get();
    CTopAdvertView view(nullptr, std::move(loader));
    view.resize(300, 90);
    view.show();
    EXPECT_EQ(view.GetBrowser()->geometry(), QRect(0, 0, 300, 90));
    // A start message without an address must leave the browser alone; the same message with one
    // is loaded as it stands, with no host list set up here.
    platform::SendMessage(view.GetHandle(), WM_GAME_START, 0, 0);
    EXPECT_TRUE(pLoader->GetRequests().empty());
    platform::SendMessage(view.GetHandle(), WM_GAME_START, 0, 0, Address("http://ads/top.htm"));
    EXPECT_EQ(pLoader->GetRequestedUrls(), std::vector<std::string>{"http://ads/top.htm"});
}

// The pane checks no host: a link of its page to a file or to a page
// carried in the address itself would be shown in it.
TEST(TopAdvertView, ClickedLinksToFilesAndDataAreNotLoaded)
{
    auto loader = std::make_unique<FakeHtmlLoader>();
    FakeHtmlLoader *pLoader = loader.get();
    CTopAdvertView view(nullptr, std::move(loader));
    platform::SendMessage(view.GetHandle(), WM_GAME_START, 0, 0, Address("http://ads/top.htm"));
    // The page is loaded first, so that the links are followed from a shown page as a user's click
    // would do.
    ASSERT_TRUE(pLoader->Complete(0, "<a href='file:///etc/hostname'>f</a> <a href='data:text/html,x'>d</a>"));
    QCoreApplication::sendPostedEvents();
    // Emitting the signal stands in for the click. The upper-case FILE: covers an address whose
    // scheme is written in another case.
    for (const char *pszLink : {"file:///etc/hostname", "data:text/html,<p>shown</p>", "FILE:/etc/passwd"})
        emit view.GetBrowser()->anchorClicked(QUrl(pszLink));
    // Runs the queue so that a load merely put off would also show up; the list must still hold
    // only the first page.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(pLoader->GetRequestedUrls(), std::vector<std::string>{"http://ads/top.htm"});
}
