/*
 * Drives the table's player list view through a fake host and checks what the list, its context
 * menu and its request pop-ups do. The fixture seats two players and two onlookers in the host's
 * records; a test builds a view on that host, starts it with WM_GAME_START, calls the view's
 * handlers or feeds it raw word payloads, then reads back the cells, the host's log or the chat
 * records. Sent messages act at once, while posted ones and column fitting need the event loop to
 * run first. Tests with pop-ups install a fake timer service and take it out again only after the
 * view's scope has closed. The pure geometry and stacking rules are checked with plain numbers.
 */
#include "shell/CExitAnswerPopup.h"
#include "shell/CLookOnRequestPopup.h"
#include "shell/CAdvertBetView.h"
#include "shell/CMJGamePlayerView.h"
#include "shell/CPlayerView.h"
#include "shell/RequestPopupGeometry.h"
#include "shell/ShellMessages.h"
#include "shell/testing/FakeAdvertPaneApp.h"
#include "shell/testing/FakePaneAppHost.h"

#include "controls/CColumnListCtrl.h"
#include "controls/CSortHeaderCtrl.h"
#include "controls/ColumnFit.h"
#include "controls/CHyperLinkStatic.h"
#include "controls/testing/FakeHtmlLoader.h"
#include "controls/COwnerDrawMenu.h"
#include "controls/MenuFlags.h"
#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "platform/GbkText.h"
#include "platform/qt/testing/FakeTimerService.h"
#include "platform/testing/TempDir.h"
#include "tools/hall-standin/HallStandinFiles.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using platform::Gbk;

// For texts that come from Qt widgets, compared with plain UTF-8 literals. Cell texts read through
// GetItemText are GBK bytes and are compared with Gbk(...) instead, so the two kinds agree only
// for ASCII.
std::string Utf8(const QString &text)
{
    return text.toStdString();
}

// What the menu showed, item by item, and the command a test picks.
struct MenuItem {
    int nId;
    std::string strText;  // UTF-8
    // Taken from the absence of MF_GRAYED on the item.
    bool bEnabled;
    // True for the one command the menu names as its bold item.
    bool bBold;
};

// Replaces the step that would open a real menu and block for a pick: the override notes the items
// and hands back nChoice, and the view goes on as if the user had chosen that command.
template <class Base>
class TestView : public Base {
public:
    using Base::Base;
    // Returned as the picked command; tests that only read the menu leave it at 0.
    int nChoice = 0;
    // Counts menus over the view's whole life and is not reset, so a test can tell that no menu
    // came up.
    int nShown = 0;
    // Holds the last menu only. The entries are copies, so they can be read after the menu call
    // has returned.
    std::vector<MenuItem> items;

protected:
    int TrackPopupMenu(COwnerDrawMenu &menu, QPoint) override
    {
        ++nShown;
        items.clear();
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            const MenuItemRecord *pItem = menu.GetItemRecord(i);
            // Separators are skipped, so the size of items counts commands alone, and their order
            // can be compared id by id.
            if ((pItem->nFlags & MF_SEPARATOR) == 0)
                items.push_back({int(pItem->nCommandId), Utf8(pItem->strText), (pItem->nFlags & MF_GRAYED) == 0,
                                 menu.GetBoldItem() == pItem->nCommandId});
        }
        return nChoice;
    }
};

// Gives a pointer into the vector, or nullptr when no item has that id. The pointer lasts only
// until the next menu refills the vector.
const MenuItem *FindItem(const std::vector<MenuItem> &items, int nId)
{
    auto it = std::find_if(items.begin(), items.end(), [nId](const MenuItem &item) { return item.nId == nId; });
    return it != items.end() ? &*it : nullptr;
}

// The common table: alice (101) sits in chair 0 and is the client's own user, bob (102) sits in
// chair 1, carol (201) watches alice and dave (202) watches bob. A started view lists them in that
// order, rows 0 to 3. GoogleTest builds a new fixture for each test, so changes to host do not
// carry over.
class PlayerViewTest : public ::testing::Test {
protected:
    PlayerViewTest()
    {
        host.nMyUserId = 101;
        host.nMyChair = 0;
        // Both seated players use portrait id 5, which maps to index 0; the column test expects an
        // icon from it, so 0 has to count as a real picture.
        host.portraitIndexes[5] = 0;
        UserRecord &me = host.SetSeat(0, 101, "alice");
        me.nPortraitId = 5;
        me.nScore = 1200;
        me.nSilver = 3000;
        // Text fields in the records are GBK. Bob gets no title, which the menu test relies on
        // when it expects nothing after "级别：".
        WriteTextField(me.szLevelTitle, Gbk(u8"新手"));
        UserRecord &bob = host.SetSeat(1, 102, "bob");
        bob.nPortraitId = 5;
        bob.nScore = -20;
        bob.nSilver = 70;
        host.SetLooker(0, 201, "carol", 0);  // watches the own chair
        host.SetLooker(3, 202, "dave", 1);
        // The directory is static state of COwnerDrawMenu, shared by the whole process, hence the
        // reset in the destructor.
        COwnerDrawMenu::SetResourceDir(std::string(MJ_RES_DIR) + "menu/");
    }
    ~PlayerViewTest() override { COwnerDrawMenu::SetResourceDir({}); }

    // Brings a view to its running state at a size with room to spare: both column orders add up
    // to 440 (140 + 60 + 80 + 60 + 100), so at 500 wide the columns get their own widths. The
    // message is sent, not posted, so columns and rows are there on return.
    template <class View>
    void Start(View &view)
    {
        view.resize(500, 300);
        platform::SendMessage(view.GetHandle(), WM_GAME_START, 0, 0);
    }

    // Each row carries its user id as item data, which finds it wherever it stands. Gives -1 when
    // the user has no row.
    int RowOf(CGamePlayerView &view, uint32_t dwUserId) { return view.GetList().FindItemByData(dwUserId); }
    // Looks the column up by its title, since the room option moves columns about, and returns the
    // text as GBK bytes.
    std::string Cell(CGamePlayerView &view, uint32_t dwUserId, const char8_t *pszColumn)
    {
        CColumnListCtrl &list = view.GetList();
        return list.GetItemText(RowOf(view, dwUserId), list.FindColumn(Gbk(pszColumn)));
    }

    // Views keep working on this host, so tests change its records directly and then call the view
    // to see the change taken up.
    FakePaneAppHost host;
};

// Runs the same checks for both column orders, with a new view each time because the option is set
// before the view is built.
TEST_F(PlayerViewTest, ColumnsFollowTheRoomOptionAndRowsShowEveryRecord)
{
    struct Row {
        bool bOption4;
        std::vector<std::string> titles;  // UTF-8
        std::vector<int> widths;
    };
    // The option moves 银子 to second place, and widths do not simply travel with the titles: silver
    // goes from 60 to 80 and score from 80 to 60.
    const Row rows[] = {
        {false, {"用户名", "级别", "积分", "银子", "旁观对象"}, {140, 60, 80, 60, 100}},
        {true, {"用户名", "银子", "级别", "积分", "旁观对象"}, {140, 80, 60, 60, 100}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.bOption4);
        host.bRoomOption4 = row.bOption4;
        CPlayerView view(host);
        // Switched on before the start so that the later check shows the start switching it off.
        view.SetRelationColours(true);
        Start(view);
        CColumnListCtrl &list = view.GetList();
        // Ends the test on a wrong count, because the loop below dereferences five header items.
        ASSERT_EQ(list.columnCount(), 5);
        // Past the column spec's widths, the names take what is left.
        EXPECT_GE(list.columnWidth(0), row.widths[0]);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Utf8(list.horizontalHeaderItem(i)->text()), row.titles[size_t(i)]);
            if (i > 0)
                EXPECT_EQ(list.columnWidth(i), row.widths[size_t(i)]);
        }
        EXPECT_FALSE(view.GetRelationColours());
        // Two seated players and two onlookers, one row for each.
        ASSERT_EQ(list.GetItemCount(), 4);
        EXPECT_EQ(Cell(view, 101, u8"用户名"), "alice");
        EXPECT_EQ(Cell(view, 101, u8"级别"), Gbk(u8"新手"));
        EXPECT_EQ(Cell(view, 101, u8"积分"), "1200");
        EXPECT_EQ(Cell(view, 101, u8"银子"), "3000");
        EXPECT_EQ(Cell(view, 102, u8"积分"), "-20");
        // An onlooker's last column names the player watched, found through the chair: carol
        // watches chair 0, so alice. A seated player's own cell there stays empty.
        EXPECT_EQ(Cell(view, 201, u8"旁观对象"), "alice");
        EXPECT_EQ(Cell(view, 202, u8"旁观对象"), "bob");
        EXPECT_EQ(Cell(view, 101, u8"旁观对象"), "");
        // Seated players carry their portrait, onlookers none.
        EXPECT_FALSE(list.item(RowOf(view, 102), 0)->icon().isNull());
        EXPECT_TRUE(list.item(RowOf(view, 201), 0)->icon().isNull());
        // The own row is bold in every column, the others in none.
        for (int nCol = 0; nCol < 5; ++nCol) {
            EXPECT_TRUE(list.item(RowOf(view, 101), nCol)->font().bold()) << nCol;
            EXPECT_FALSE(list.item(RowOf(view, 102), nCol)->font().bold()) << nCol;
        }
        EXPECT_EQ(list.palette().color(QPalette::Base), QColor(Qt::white));
    }
}

// The list of a 1024 x 768 screen is 220 wide (the screen less the table
// pane's 14/18 and the splitter): every column shares it, its title whole,
// and no horizontal scroll bar shows. Given the room again, the columns take
// their own widths back.
TEST_F(PlayerViewTest, ColumnsShareANarrowPaneWithoutAHorizontalScrollBar)
{
    // The columns' own widths add up to 440, twice the pane's 220, so the view has to shrink them.
    // Both column orders are tried.
    for (bool bOption4 : {false, true}) {
        SCOPED_TRACE(bOption4);
        host.bRoomOption4 = bOption4;
        CPlayerView view(host);
        view.resize(220, 200);
        // The start is sent by hand here, since Start() would first widen the view to 500.
        platform::SendMessage(view.GetHandle(), WM_GAME_START, 0, 0);
        view.show();
        // Fitting waits for the event loop; widths read before this could still be those from
        // before the fit.
        QApplication::processEvents();
        CColumnListCtrl &list = view.GetList();
        ASSERT_EQ(list.columnCount(), 5);
        // Titles are measured in the header's font, the cells further down each in their own, as
        // the bold own row needs more room than the same text in plain type.
        const QFontMetrics metrics(list.horizontalHeader()->font());
        int nSum = 0;
        for (int i = 0; i < 5; ++i) {
            nSum += list.columnWidth(i);
            EXPECT_GE(list.columnWidth(i), metrics.horizontalAdvance(list.horizontalHeaderItem(i)->text()) + 8)
                << Utf8(list.horizontalHeaderItem(i)->text());
        }
        // Measured against the viewport, not the widget, so a frame or a vertical scroll bar is
        // already taken off.
        EXPECT_LE(nSum, list.viewport()->width());
        EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
        // Every text shows whole, the names beside their portraits.
        for (int nRow = 0; nRow < list.rowCount(); ++nRow)
            for (int nCol = 0; nCol < 5; ++nCol) {
                const QTableWidgetItem *pItem = list.item(nRow, nCol);
                const int nIcon = pItem->icon().isNull() ? 0 : list.iconSize().width();
                const int nText = QFontMetrics(pItem->font()).horizontalAdvance(pItem->text());
                EXPECT_GE(list.columnWidth(nCol), nIcon + nText + 8)
                    << Utf8(pItem->text());
            }
        view.resize(500, 300);
        QApplication::processEvents();
        // Indexed by the room option, then by column. Column 0 is only checked for a minimum,
        // since it also takes the width left over.
        const int kSpec[2][5] = {{140, 60, 80, 60, 100}, {140, 80, 60, 60, 100}};
        for (int i = 1; i < 5; ++i)
            EXPECT_EQ(list.columnWidth(i), kSpec[bOption4 ? 1 : 0][i]) << i;
        EXPECT_GE(list.columnWidth(0), kSpec[0][0]);
    }
}

// The list's columns side by side fill its inside, whatever its width.
int ColumnsWidth(const CColumnListCtrl &list)
{
    int nSum = 0;
    for (int i = 0; i < list.columnCount(); ++i)
        nSum += list.columnWidth(i);
    return nSum;
}

// Whether the cell shows its text whole: the column holds the text (in the
// cell's font) beside its icon.
bool ShowsWhole(const CColumnListCtrl &list, int nRow, int nCol)
{
    // A cell without an item has no text to cut, so it counts as whole.
    const QTableWidgetItem *pItem = list.item(nRow, nCol);
    if (pItem == nullptr)
        return true;
    // The icon takes its width plus a gap of 4, and the text a margin of 8. A text 50 wide beside
    // an icon 32 wide thus needs 32 + 4 + 50 + 8 = 94.
    const int nIcon = pItem->icon().isNull() ? 0 : list.iconSize().width() + 4;
    return list.columnWidth(nCol) >= nIcon + QFontMetrics(pItem->font()).horizontalAdvance(pItem->text()) + 8;
}

// Players with 31-byte names, rich in silver and score, in the list of a
// 1024 x 768 screen and wider: every amount shows whole from the first look,
// the empty 旁观对象 column gives way first (its title elided), then the
// names, down to two characters and "…" (the whole name in the row's
// tooltip). Grown to a wide pane, the columns fill it again.
TEST_F(PlayerViewTest, AmountsStayWholeAndLongNamesGiveWay)
{
    // The seats keep 30 of these letters and add their chair's digit, so the names differ in the
    // last character only, the part that is lost when a name is cut.
    const std::string strLong(31, 'W');
    // Pairs of score and silver. The last silver, -2147483647, has 11 characters, as long as a
    // 32-bit amount can get.
    const int32_t kAmounts[4][2] = {{24000000, 1920000000}, {-8000000, -630000000}, {7, 1000000}, {0, -2147483647}};
    for (int nChair = 0; nChair < 4; ++nChair) {
        UserRecord &seat = host.SetSeat(nChair, 101 + nChair, strLong.substr(0, 30) + char('0' + nChair));
        seat.nScore = kAmounts[nChair][0];
        seat.nSilver = kAmounts[nChair][1];
    }
    // Without onlookers the list has just the four seats, and the 旁观对象 column has nothing to show
    // but its title.
    host.lookers = {};
    for (bool bOption4 : {false, true}) {
        SCOPED_TRACE(bOption4);
        host.bRoomOption4 = bOption4;
        CPlayerView view(host);
        view.resize(220, 300);
        platform::SendMessage(view.GetHandle(), WM_GAME_START, 0, 0);
        view.show();
        QApplication::processEvents();
        CColumnListCtrl &list = view.GetList();
        ASSERT_EQ(list.GetItemCount(), 4);
        // Goes up to a wide pane and back down to a narrow one, so the columns must shrink again
        // after growing and not just fit once.
        for (const int nWidth : {220, 260, 1130, 240}) {
            SCOPED_TRACE(nWidth);
            view.resize(nWidth, 300);
            QApplication::processEvents();
            for (int nRow = 0; nRow < 4; ++nRow) {
                for (const char8_t *pszColumn : {u8"级别", u8"积分", u8"银子"}) {
                    const int nCol = list.FindColumn(Gbk(pszColumn));
                    EXPECT_TRUE(ShowsWhole(list, nRow, nCol)) << list.GetItemText(nRow, nCol);
                }
                // The tooltip is UTF-8 and the cell text GBK; they can be compared here because
                // these names are plain ASCII.
                EXPECT_NE(Utf8(list.item(nRow, 0)->toolTip()).find(list.GetItemText(nRow, 0)), std::string::npos);
                // A part of every name shows: at least its first two
                // characters, with "…" where it is cut.
                const QString name = list.item(nRow, 0)->text();
                // The text as displayed, cut where the column is too narrow, while item->text()
                // keeps the whole name.
                const QString shown = GetShownCellText(list, nRow, 0);
                EXPECT_TRUE(shown == name || (shown.startsWith(name.left(2)) && shown.endsWith(QStringLiteral("…"))))
                    << Utf8(shown);
            }
            // The empty 旁观对象 column gives way before the names: its title
            // is elided, not cut.
            const int nWatched = list.FindColumn(Gbk(u8"旁观对象"));
            const QString watched = list.GetHeaderCtrl()->GetShownTitle(nWatched);
            EXPECT_TRUE(watched == QString::fromUtf8(u8"旁观对象") || watched.endsWith(QStringLiteral("…")));
            // Checks the order of giving way: a name may be cut only when the 旁观对象 title has been
            // cut already.
            if (GetShownCellText(list, 0, 0) != list.item(0, 0)->text())
                EXPECT_NE(watched, QString::fromUtf8(u8"旁观对象")) << "the names gave way first";
            const QFontMetrics header(list.horizontalHeader()->font());
            // In a narrow pane this column may not hold on to spare width: at most its title and
            // 16 more, since the names need the room.
            if (nWidth < 500)
                EXPECT_LE(list.columnWidth(nWatched),
                          header.horizontalAdvance(list.horizontalHeaderItem(nWatched)->text()) + 16);
            // Makes sure the narrow widths really force names to be cut; otherwise the checks
            // above would pass without testing anything. In the wide pane the columns must instead
            // use up the whole viewport.
            if (nWidth < 500)
                EXPECT_FALSE(ShowsWhole(list, 0, 0)) << "31-byte names need more than the pane";
            else
                EXPECT_EQ(ColumnsWidth(list), list.viewport()->width());
        }
    }
}

TEST_F(PlayerViewTest, RowOperationsKeepOneRowPerListedUser)
{
    CPlayerView view(host);
    Start(view);
    // This record has an id but no name, and the next one a name but id 0. Neither may get a row,
    // so the count stays at 4.
    UserRecord nameless {};
    nameless.nUserId = 300;
    view.AddUserRow(nameless);
    UserRecord noId = host.seats[1];
    noId.nUserId = 0;
    view.AddUserRow(noId);
    EXPECT_EQ(view.GetList().GetItemCount(), 4);

    host.seats[1].nScore = 55;
    view.AddUserRow(host.seats[1]);  // re-added: its old row goes
    EXPECT_EQ(view.GetList().GetItemCount(), 4);
    EXPECT_EQ(Cell(view, 102, u8"积分"), "55");

    view.RemoveUserRow(host.seats[1]);
    EXPECT_EQ(RowOf(view, 102), -1);

    // Allowed first, so that the onlooker's leaving has a permission to take back along with the
    // row.
    view.OnLookOnPermit(201, 1);
    view.OnLookerLeave(host.lookers[0]);
    EXPECT_EQ(RowOf(view, 201), -1);
    EXPECT_FALSE(view.IsLookOnAllowed(201));
    // The view also empties the host's own record, handed in by reference, so the slot reads as
    // free afterwards.
    EXPECT_EQ(host.lookers[0].nUserId, 0);
    EXPECT_EQ(host.lookers[0].szName[0], '\0');

    // Refilling rebuilds the list from the seats alone: bob, removed above, comes back from his
    // record, while dave's onlooker row goes.
    view.RefillSeatRows();
    EXPECT_EQ(view.GetList().GetItemCount(), 2);
    EXPECT_EQ(view.GetList().GetItemData(0), 101u);
}

// A thousand players entering, two thousand score updates and some leaving
// and coming back, all taken before the pane is next painted: the columns
// are fitted once after them, not for each row or text.
TEST_F(PlayerViewTest, AStormOfRowsAndUpdatesIsFittedOnceAfterIt)
{
    CPlayerView view(host);
    Start(view);
    view.show();
    QApplication::processEvents();
    // The baseline is taken once the first fit is done. No events are processed from here until
    // the storm is over, so any rise in the counter would come from the calls themselves.
    const uint64_t nFits = view.GetColumnFitCount();
    std::vector<UserRecord> guests(1000);
    for (size_t i = 0; i < guests.size(); ++i) {
        guests[i].nUserId = int32_t(5000 + i);
        WriteTextField(guests[i].szName, "guest" + std::to_string(i));
        view.AddUserRow(guests[i]);
    }
    // The layout is one count word followed by items of 13 words, with the user id in an item's
    // fifth word. For two items that makes 1 + 26 = 27 words, with ids at words 5 and 18.
    std::vector<int32_t> words(1 + 2 * 13, 0);
    words[0] = 2;
    // Item i refreshes row i, so the ids are given in the order of the rows: alice, then bob.
    words[5] = 101;
    words[5 + 13] = 102;
    std::vector<uint8_t> payload(words.size() * 4);
    std::memcpy(payload.data(), words.data(), payload.size());
    // The payload stays the same and holds no scores; the view takes them from the host's records,
    // which change on each round. The last round leaves alice with 1999.
    for (int n = 0; n < 2000; ++n) {
        host.seats[0].nScore = n;
        host.seats[1].nScore = -n;
        view.RefreshSeatRows(payload);
    }
    // Each of the 20 leaves and returns, so the total stays at 1004 while rows are still being
    // removed and added.
    for (size_t i = 0; i < 20; ++i) {
        view.RemoveUserRow(guests[i]);
        view.AddUserRow(guests[i]);
    }
    ASSERT_EQ(view.GetList().GetItemCount(), 4 + 1000);
    EXPECT_EQ(Cell(view, 101, u8"积分"), "1999");
    EXPECT_EQ(view.GetColumnFitCount(), nFits) << "fitted while the storm was taken";
    // One pass of the event loop performs the single fit that all those changes asked for.
    QApplication::processEvents();
    EXPECT_EQ(view.GetColumnFitCount(), nFits + 1);
}

// Calling is offered only for another seated player. Allowing to look on is offered only for an
// onlooker of the own chair, and only when the client is not an onlooker itself; in that case
// alone the text carries the name.
TEST_F(PlayerViewTest, MenuTextsAndEnablingFollowWhoIsAskedAbout)
{
    struct Row {
        const char *pszName;
        uint32_t dwUserId;
        bool bClientLooksOn;
        bool bOption4;
        bool bCallEnabled;
        bool bLookOnEnabled;
        std::string strLookOnText;  // UTF-8
    };
    const Row rows[] = {
        {"seated player", 102, false, false, true, false, "允许看牌"},
        {"self", 101, false, false, false, false, "允许看牌"},
        {"onlooker of the own chair", 201, false, false, false, true, "允许carol看牌"},
        {"onlooker of another chair", 202, false, false, false, false, "允许看牌"},
        {"onlooker client", 201, true, false, false, false, "允许看牌"},
        {"silver first", 102, false, true, true, false, "允许看牌"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        host.bLookOn = row.bClientLooksOn;
        host.bRoomOption4 = row.bOption4;
        TestView<CPlayerView> view(host);
        Start(view);
        // The view has to be shown for the cell's rectangle and its screen position to be real, as
        // the menu is opened at a screen point.
        view.show();
        CColumnListCtrl &list = view.GetList();
        QRect cell = list.visualRect(list.model()->index(RowOf(view, row.dwUserId), 0));
        view.OnContextMenu(list.viewport()->mapToGlobal(cell.center()));
        ASSERT_EQ(view.nShown, 1);
        // The menu is about the row under the pointer, and the view remembers that user for the
        // commands that follow.
        EXPECT_EQ(view.GetCurrentUserId(), row.dwUserId);
        const auto &items = view.items;
        ASSERT_EQ(items.size(), 7u);
        std::vector<int> order;
        for (const MenuItem &item : items)
            order.push_back(item.nId);
        std::vector<int> expected = row.bOption4 ? std::vector<int> {1900, 1901, 1904, 1902, 1903, 1906, 1905}
                                                 : std::vector<int> {1900, 1901, 1902, 1903, 1904, 1906, 1905};
        EXPECT_EQ(order, expected);
        // 1901 does the same as a double click on the row, and so it is the bold entry.
        EXPECT_TRUE(FindItem(items, 1901)->bBold);
        EXPECT_EQ(FindItem(items, 1905)->bEnabled, row.bCallEnabled);
        EXPECT_EQ(FindItem(items, 1906)->bEnabled, row.bLookOnEnabled);
        EXPECT_EQ(FindItem(items, 1906)->strText, row.strLookOnText);
    }
    // The loop's last case left the room option on, so both switches are set back before the texts
    // are checked.
    host.bLookOn = false;
    host.bRoomOption4 = false;
    TestView<CPlayerView> view(host);
    Start(view);
    view.show();
    CColumnListCtrl &list = view.GetList();
    view.OnContextMenu(list.viewport()->mapToGlobal(list.visualRect(list.model()->index(1, 0)).center()));
    EXPECT_EQ(FindItem(view.items, 1900)->strText, "bob[nick]");
    EXPECT_EQ(FindItem(view.items, 1902)->strText, "级别：");
    EXPECT_EQ(FindItem(view.items, 1903)->strText, "积分：-20分");
    EXPECT_EQ(FindItem(view.items, 1904)->strText, "银子：70两");

    // Once carol is allowed, the same command 1906 offers the opposite, so its text changes from
    // 允许 to 禁止.
    view.OnLookOnPermit(201, 1);
    view.OnContextMenu(list.viewport()->mapToGlobal(list.visualRect(list.model()->index(RowOf(view, 201), 0)).center()));
    EXPECT_EQ(FindItem(view.items, 1906)->strText, "禁止carol看牌");
}

TEST_F(PlayerViewTest, NoMenuOverTheHeaderEmptySpaceOrOutside)
{
    TestView<CPlayerView> view(host);
    Start(view);
    view.show();
    CColumnListCtrl &list = view.GetList();
    // A row is selected beforehand to show that a right click off the rows does not fall back to
    // the selection.
    list.selectRow(1);
    QHeaderView *pHeader = list.horizontalHeader();
    view.OnContextMenu(pHeader->mapToGlobal(pHeader->rect().center()));
    // Two pixels above the viewport's bottom, below the last of the four rows.
    view.OnContextMenu(list.viewport()->mapToGlobal(QPoint(5, list.viewport()->height() - 2)));
    EXPECT_EQ(view.nShown, 0);
    view.OnContextMenu(list.mapToGlobal(QPoint(-50, -50)));
    EXPECT_EQ(view.nShown, 0);
    // The clicks off the rows have also dropped the selection made above, and the keyboard case
    // below starts from that.
    EXPECT_TRUE(list.selectionModel()->selectedRows().isEmpty());

    // From the keyboard: only with a selected row, and for that row.
    view.OnContextMenu(QPoint(-1, -1));
    EXPECT_EQ(view.nShown, 0);
    list.selectRow(1);
    view.OnContextMenu(QPoint(-1, -1));
    EXPECT_EQ(view.nShown, 1);
    EXPECT_EQ(view.GetCurrentUserId(), 102u);
}

TEST_F(PlayerViewTest, CommandsReachTheChatTheHallAndTheServer)
{
    TestView<CPlayerView> view(host);
    Start(view);
    view.show();
    CColumnListCtrl &list = view.GetList();
    // Opens the menu on the user's name cell with the given command as the pick, so the whole way
    // from the click to the command is run.
    auto menuOn = [&](uint32_t dwUserId, int nChoice) {
        view.nChoice = nChoice;
        QRect cell = list.visualRect(list.model()->index(RowOf(view, dwUserId), 0));
        view.OnContextMenu(list.viewport()->mapToGlobal(cell.center()));
    };
    menuOn(102, 1905);
    menuOn(102, 1900);
    menuOn(102, 1901);
    // A click puts the name in the chat input as command 1900 does, and a double click goes to the
    // hall as 1901 does; hence the last two log entries repeat the two before them.
    view.OnListClick(1);
    view.OnListDoubleClick(1);
    EXPECT_EQ(host.log,
              (std::vector<std::string> {"call 102", "sound 29013/0", "input bob,", "hall 102", "input bob,", "hall 102"}));
    ASSERT_EQ(host.chat.calls.size(), 1u);
    // Word 0 is the own user and word 4 the user called.
    EXPECT_EQ(host.chat.calls[0], (std::vector<int32_t> {101, 7, 12, 0, 102, 1, 0, 0, 0, 0}));

    // Commands on a user whose row has gone do nothing.
    host.log.clear();
    view.RemoveUserRow(host.seats[1]);
    view.OnCommand(1900);
    view.OnCommand(1901);
    EXPECT_TRUE(host.log.empty());

    // Without a chat pane the call still goes out.
    host.bHasChat = false;
    // TestView hands back its pick even where the item is grayed, as it is on the own row, so
    // alice's row can serve now that bob's has gone.
    menuOn(101, 1905);
    EXPECT_EQ(host.log, (std::vector<std::string> {"call 101", "sound 29013/0"}));
}

// Allowing is a toggle in the menu but a plain setting in OnLookOnPermit. Each request is sent and
// written to the chat, even one that changes nothing, while the set of allowed onlookers keeps one
// entry for a user.
TEST_F(PlayerViewTest, LookOnPermissionsKeepOneEntryAndNeedTheRequestSent)
{
    TestView<CPlayerView> view(host);
    Start(view);
    view.show();
    CColumnListCtrl &list = view.GetList();
    view.nChoice = 1906;
    QRect cell = list.visualRect(list.model()->index(RowOf(view, 201), 0));
    view.OnContextMenu(list.viewport()->mapToGlobal(cell.center()));
    EXPECT_TRUE(view.IsLookOnAllowed(201));
    view.OnLookOnPermit(201, 1);
    EXPECT_EQ(view.GetAllowedLookerCount(), 1u);
    // Carol is allowed by now, so the same command sends 0 and takes the permission back.
    view.OnContextMenu(list.viewport()->mapToGlobal(cell.center()));
    EXPECT_FALSE(view.IsLookOnAllowed(201));
    view.OnLookOnPermit(999, 0);  // never allowed: still sent and written
    EXPECT_EQ(host.log, (std::vector<std::string> {"permit 201/1", "permit 201/1", "permit 201/0", "permit 999/0"}));
    ASSERT_EQ(host.chat.permissions.size(), 4u);
    // Word 4 names the onlooker and word 5 says whether looking on is allowed, as the refusal of
    // 999 shows with its 0.
    EXPECT_EQ(host.chat.permissions[0], (std::vector<int32_t> {101, 7, 12, 0, 201, 1, 0, 0, 0, 0}));
    EXPECT_EQ(host.chat.permissions[3], (std::vector<int32_t> {101, 7, 12, 0, 999, 0, 0, 0, 0, 0}));

    // A request that could not be sent must leave no trace: neither a permission in the set nor a
    // further chat record.
    host.bSendSucceeds = false;
    view.OnLookOnPermit(202, 1);
    EXPECT_FALSE(view.IsLookOnAllowed(202));
    EXPECT_EQ(host.chat.permissions.size(), 4u);

    // Requests for ids of nobody at the table, allowed by the hundred: the
    // set stays within the table's records, and an onlooker at the table
    // is still allowed past them.
    host.bSendSucceeds = true;
    // 300 ids that belong to no record, far more people than sit or watch at the table.
    for (uint32_t dwId = 5000; dwId < 5300; ++dwId)
        view.OnLookOnPermit(dwId, 1);
    EXPECT_LE(view.GetAllowedLookerCount(), CGamePlayerView::kMaxAllowedLookers);
    view.OnLookOnPermit(201, 1);
    EXPECT_TRUE(view.IsLookOnAllowed(201));
}

// The seat count comes from the payload and can be larger than the eight seat records, and records
// can exist for seats without a row. The update has to stay within both.
TEST_F(PlayerViewTest, HandScoresWithTooManySeatsStayInsideRecordsAndRows)
{
    CPlayerView view(host);
    Start(view);
    // Leaves rows for alice and bob only. The six seats added next get records but no rows, and
    // the hand's end must not create any.
    view.RefillSeatRows();
    for (int i = 2; i < 8; ++i)
        host.SetSeat(i, 110 + i, "p" + std::to_string(i));
    std::vector<int32_t> words(CGameRule::kHandResultWords, 0);
    // Seat 8 would have no record, and its score word, 40 + 8 = 48, is already seat 0's silver.
    words[2] = 9;  // more seats than records
    for (int i = 0; i < 8; ++i) {
        // Score is the sum of words 40 + i and 72 + i, silver that of 48 + i and 80 + i, and the
        // level id is word 96 + i. Seat 7 thus gets 5 + 700 = 705, 1 + 70 = 71 and 37. The sums
        // replace the old values: bob's -20 plays no part in his 105.
        words[size_t(40 + i)] = 5;
        words[size_t(72 + i)] = 100 * i;
        words[size_t(48 + i)] = 1;
        words[size_t(80 + i)] = 10 * i;
        words[size_t(96 + i)] = 30 + i;
    }
    std::vector<uint8_t> payload(words.size() * 4);
    std::memcpy(payload.data(), words.data(), payload.size());
    // Seat 1's title fills its 16 bytes without a NUL.
    std::memset(payload.data() + (104 + 4) * 4, 'T', 16);
    std::memcpy(payload.data() + 104 * 4, "Master", 7);
    view.OnHandScores(payload);
    EXPECT_EQ(host.seats[0].nScore, 5);
    EXPECT_EQ(host.seats[7].nScore, 705);
    EXPECT_EQ(host.seats[7].nSilver, 71);
    EXPECT_EQ(host.seats[7].nLevelId, 37);
    EXPECT_EQ(ReadTextField(host.seats[1].szLevelTitle), std::string(15, 'T'));
    EXPECT_EQ(view.GetList().GetItemCount(), 2);
    EXPECT_EQ(Cell(view, 101, u8"级别"), "Master");
    EXPECT_EQ(Cell(view, 102, u8"积分"), "105");
    EXPECT_EQ(Cell(view, 102, u8"银子"), "11");

    // A push cut short reads the missing words as 0.
    std::vector<uint8_t> shortPayload(payload.begin(), payload.begin() + 60 * 4);
    view.OnHandScores(shortPayload);
    EXPECT_EQ(host.seats[1].nScore, 5);
    EXPECT_EQ(ReadTextField(host.seats[1].szLevelTitle), "");
}

// The count word is only a claim; the number of items read is also bounded by the bytes that are
// there. The distinct scores 9, 8 and 7 show whose record each row was filled from.
TEST_F(PlayerViewTest, PlayerUpdatesWithACountPastThePayloadTouchOnlyWhatItHolds)
{
    CPlayerView view(host);
    Start(view);
    host.seats[0].nScore = 9;
    host.seats[1].nScore = 8;
    host.lookers[0].nScore = 7;
    // Count 1000, but two 13-word items after the count word.
    std::vector<int32_t> words(1 + 2 * 13, 0);
    words[0] = 1000;
    words[5] = 102;  // item 0 names bob: row 0 takes his values
    // Item 1 names carol, so row 1, which is bob's, takes her 7. Items pair with rows by position;
    // the id only selects the record.
    words[5 + 13] = 201;
    std::vector<uint8_t> payload(words.size() * 4);
    std::memcpy(payload.data(), words.data(), payload.size());
    view.RefreshSeatRows(payload);
    CColumnListCtrl &list = view.GetList();
    int nScore = list.FindColumn(Gbk(u8"积分"));
    EXPECT_EQ(list.GetItemText(0, nScore), "8");
    EXPECT_EQ(list.GetItemText(1, nScore), "7");
    EXPECT_EQ(list.GetItemText(2, nScore), "0");  // carol's own row, untouched

    // Three bytes do not even hold the count word, so nothing may be read from them.
    view.RefreshSeatRows(std::span<const uint8_t>(payload.data(), 3));
    view.RefillSeatRows();
    view.RefreshSeatRows(payload);  // more items than rows
    EXPECT_EQ(list.GetItemCount(), 2);
}

// A second parameter of 1 agrees and 0 refuses. For each answer the chat line is written before
// the answer goes out.
TEST_F(PlayerViewTest, ExitAnswerWritesTheLineThenAnswers)
{
    CPlayerView view(host);
    Start(view);
    platform::PostMessage(view.GetHandle(), WM_PLAYER_EXITANSWER, 102, 1);
    platform::PostMessage(view.GetHandle(), WM_PLAYER_EXITANSWER, 102, 0);
    // Posted messages are handled only when the event loop runs, which qWaitFor sees to. The 60000
    // ms are an upper limit, and the wait ends as soon as four entries are logged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.log.size() == 4; }, 60000));
    EXPECT_EQ(host.log[0], "chat  <c=2906200>alice" + Gbk(u8"答应") + "bob" + Gbk(u8"的退出请求 \r\n"));
    EXPECT_EQ(host.log[1], "exitanswer 102/1");
    EXPECT_EQ(host.log[2], "chat  <c=2906200>alice" + Gbk(u8"拒绝") + "bob" + Gbk(u8"的退出请求 \r\n"));
    EXPECT_EQ(host.log[3], "exitanswer 102/0");
}

// The pop-up keeps a margin of 10 from the main window's right and bottom edges, scaled with the
// dpi; results are cut to whole pixels. The lift is counted up from the bottom of the work area
// and can be negative.
TEST(RequestPopupGeometry, CornerOfTheMainWindowScaledToTheScreen)
{
    struct Row {
        const char *pszName;
        double dDpiX, dDpiY;
        QSize base;
        PopupHeightScale eScale;
        QRect main, work;
        RequestPopupGeometry expected;
    };
    // First case: left is 1024 - 160 - 10 = 854, and the window ends 28 below the work area, so
    // the lift is 10 - 28 = -18. Second: 144 dpi gives width 240 and margin 15, 120 dpi gives
    // height 100 and margin 12, plus 1000 - 650 = 350. Third: the height also follows the
    // horizontal dpi, 125 * 1.5 = 187, while the lift still uses the vertical one.
    const Row rows[] = {
        {"look-on at 96 dpi", 96, 96, {160, 80}, PopupHeightScale::Vertical, {0, 0, 1024, 768}, {0, 0, 1024, 740},
         {854, 160, 80, -18}},
        {"look-on scaled", 144, 120, {160, 80}, PopupHeightScale::Vertical, {100, 50, 800, 600}, {0, 0, 1280, 1000},
         {100 + 800 - 240 - 15, 240, 100, 12 + 350}},
        {"exit answer: both sides horizontal", 144, 120, {215, 125}, PopupHeightScale::Horizontal,
         {0, 0, 1280, 1000}, {0, 0, 1280, 1000}, {1280 - 322 - 15, 322, 187, 12}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        RequestPopupGeometry g = MakeRequestPopupGeometry(row.main, row.work, row.dDpiX, row.dDpiY, row.base, row.eScale);
        EXPECT_EQ(g.nLeft, row.expected.nLeft);
        EXPECT_EQ(g.nWidth, row.expected.nWidth);
        EXPECT_EQ(g.nHeight, row.expected.nHeight);
        EXPECT_EQ(g.nBottomLift, row.expected.nBottomLift);
    }
}

// The pop-up of that kind the view opened and still shows.
template <typename Popup>
Popup *FindRequestPopup(const CGamePlayerView &view)
{
    // One list holds all kinds of pop-up, and the cast picks the first of the wanted kind, or
    // gives nullptr. Pop-ups delete themselves, so tests ask again after time has moved on and
    // take nullptr as the sign that it has gone.
    for (CNotifyPopup *pOpen : view.GetOpenRequestPopups())
        if (auto *pPopup = dynamic_cast<Popup *>(pOpen))
            return pPopup;
    return nullptr;
}

CLookOnRequestPopup *FindLookOnPopup(const CGamePlayerView &view)
{
    return FindRequestPopup<CLookOnRequestPopup>(view);
}

TEST_F(PlayerViewTest, LookOnRequestPopupAnswersItsPaneByPostedMessage)
{
    // A local object, installed for the whole process. The view lives in an inner scope so that it
    // is gone before the service is taken out again.
    platform::FakeTimerService timers;
    platform::SetTimerService(&timers);
    platform::testing::TempDir dir;
    host.strPortraitDir = dir.GetPath();
    host.lookers[0].nPortraitId = 8;
    std::vector<uint8_t> bmp = MakeBmp(20, 20, 0x00FF00, 0x00FF00);
    // The name is made of the portrait id, 8, and a 0. The temporary stream closes at the end of
    // the statement, so the file is complete before the view looks for it.
    std::ofstream(dir.GetPath() + "8_0.bmp", std::ios::binary)
        .write(reinterpret_cast<const char *>(bmp.data()), std::streamsize(bmp.size()));
    {
        CPlayerView view(host);
        Start(view);
        // Carol is allowed and dave refused, both through the same view, so the second round also
        // shows that the first answer stays in force.
        for (auto [dwAsker, dwAnswer] : {std::pair<uint32_t, uint32_t> {201, 1}, {202, 0}}) {
            SCOPED_TRACE(dwAsker);
            host.log.clear();
            view.ShowLookOnRequest(dwAsker);
            CLookOnRequestPopup *pPopup = FindLookOnPopup(view);
            ASSERT_NE(pPopup, nullptr);
            EXPECT_EQ(host.log, std::vector<std::string> {"sound 29015/0"});
            EXPECT_EQ(Utf8(pPopup->GetNameLink()->text()), dwAsker == 201 ? "carol" : "dave");
            EXPECT_EQ(pPopup->GetNameLink()->GetTextColour(), 0xFFFFFFu);
            EXPECT_EQ(pPopup->GetAgreeLink()->GetTextColour(), 0u);
            // carol's picture is in the hall's folder; dave gets the default.
            EXPECT_EQ(pPopup->GetPortraitLabel()->pixmap().width(), dwAsker == 201 ? 20 : 32);
            pPopup->OnAnswer(dwAnswer);
            pPopup->OnAnswer(dwAnswer);  // a second press sends nothing more
            EXPECT_FALSE(pPopup->IsRising());
            std::string strPermit = "permit " + std::to_string(dwAsker) + "/" + std::to_string(dwAnswer);
            // The answer reaches the pane as a posted message, so the permit entry appears only
            // after events have run.
            ASSERT_TRUE(QTest::qWaitFor([&] { return host.log.size() == 3; }, 60000));
            EXPECT_EQ(host.log, (std::vector<std::string> {"sound 29015/0", "sound 29010/0", strPermit}));
            // The slide runs on the fake timers and moves only when they are advanced; the
            // pop-up's removal is then awaited through the event loop.
            timers.Advance(2000);  // slides away and deletes itself
            ASSERT_TRUE(QTest::qWaitFor([&] { return FindLookOnPopup(view) == nullptr; }, 60000));
        }
        EXPECT_TRUE(view.IsLookOnAllowed(201));
        EXPECT_EQ(host.chat.permissions.back(), (std::vector<int32_t> {101, 7, 12, 0, 202, 0, 0, 0, 0, 0}));

        // Without an answer nothing is sent.
        host.log.clear();
        view.ShowLookOnRequest(201);
        // Long enough for the pop-up to rise, stay its time and slide away unanswered.
        timers.Advance(40000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return FindLookOnPopup(view) == nullptr; }, 60000));
        // Gives an answer posted by mistake the chance to arrive before the log is compared.
        QTest::qWait(10);
        EXPECT_EQ(host.log, std::vector<std::string> {"sound 29015/0"});
    }
    platform::SetTimerService(nullptr);
}

TEST_F(PlayerViewTest, ExitRequestPopupComesFromTheFactoryWithTheRequest)
{
    platform::FakeTimerService timers;
    platform::SetTimerService(&timers);
    {
        CPlayerView view(host);
        Start(view);
        view.ShowExitRequestPopup(102, {});  // no factory: only the sound
        std::vector<uint8_t> seen;
        CNotifyPopup *pMade = nullptr;
        // The factory only creates the pop-up; the view passes its own window, the asker and the
        // request bytes, and then places the result. The bytes are copied out to be compared after
        // the call.
        view.SetExitPopupFactory([&](platform::HWND hOwner, uint32_t dwAsker, std::span<const uint8_t> data) {
            EXPECT_EQ(hOwner, view.GetHandle());
            EXPECT_EQ(dwAsker, 102u);
            seen.assign(data.begin(), data.end());
            return pMade = new CNotifyPopup;
        });
        std::vector<uint8_t> request(64, 7);
        view.ShowExitRequestPopup(102, request);
        EXPECT_EQ(seen, request);
        ASSERT_NE(pMade, nullptr);
        EXPECT_EQ(pMade->GetLeft(), view.MakePopupGeometry(QSize(215, 125), true).nLeft);
        // One sound for each request, including the first, for which no pop-up could be made.
        EXPECT_EQ(host.log, (std::vector<std::string> {"sound 29015/0", "sound 29015/0"}));
        // Hidden and run to its end while the fake timers are still installed.
        pMade->HideNow();
        timers.Advance(1000);
    }
    platform::SetTimerService(nullptr);
}

// An exit request and a look-on request that come together rest apart, both
// within the work area, the later clear of the earlier; the pure stacking
// rule rises past each pop-up it would cover and keeps its own place where
// the work area has no room above.
TEST_F(PlayerViewTest, RequestPopupsOpenTogetherRestApart)
{
    platform::FakeTimerService timers;
    platform::SetTimerService(&timers);
    {
        CPlayerView view(host);
        Start(view);
        CNotifyPopup *pExit = nullptr;
        view.SetExitPopupFactory([&](platform::HWND, uint32_t, std::span<const uint8_t>) { return pExit = new CNotifyPopup; });
        view.ShowExitRequestPopup(102, std::vector<uint8_t>(64, 7));
        view.ShowLookOnRequest(201);
        CLookOnRequestPopup *pLookOn = FindLookOnPopup(view);
        ASSERT_NE(pExit, nullptr);
        ASSERT_NE(pLookOn, nullptr);
        const QRect work = view.GetPopupWorkArea();
        // Both pop-ups are still at the start of their slide, as the fake clock has not moved, so
        // the places they will come to rest are compared.
        const QRect exit = pExit->GetRestingRect();
        const QRect lookOn = pLookOn->GetRestingRect();
        EXPECT_FALSE(exit.intersects(lookOn));
        EXPECT_TRUE(work.contains(exit)) << exit.y() << "+" << exit.height();
        EXPECT_TRUE(work.contains(lookOn)) << lookOn.y() << "+" << lookOn.height();
        pExit->HideNow();
        pLookOn->HideNow();
        timers.Advance(2000);
    }
    platform::SetTimerService(nullptr);

    const RequestPopupGeometry geometry {854, 160, 80, 10};
    const QRect work(0, 0, 1024, 740);
    // Rests at the normal lift of 10, so its top is at 740 - 10 - 125 = 605. The next one sits 4
    // above it, with its top at 605 - 4 - 80 = 521.
    const QRect first(800, 740 - 10 - 125, 215, 125);
    const QRect second(810, first.top() - 4 - 80, 200, 80);
    struct Row {
        const char *pszName;
        QRect work;
        std::vector<QRect> open;
        int nLift;
    };
    // Beside one open pop-up the lift becomes 740 - 605 + 4 = 139. With two it becomes 740 - 521 +
    // 4 = 223, though the upper one is listed first: it is only covered after the lower one has
    // pushed the new pop-up up, so one pass in list order would miss it. In the last case a lift
    // of 139 would put the top at 521, above the work area's 600, so 10 is kept.
    const Row rows[] = {
        {"none open", work, {}, 10},
        {"one open", work, {first}, 740 - first.top() + 4},
        {"two stacked", work, {second, first}, 740 - second.top() + 4},
        {"one elsewhere", work, {QRect(0, 0, 100, 100)}, 10},
        {"no room above", QRect(0, 600, 1024, 140), {first}, 10},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        EXPECT_EQ(StackRequestPopup(geometry, row.work, row.open), row.nLift);
    }
}

CExitAnswerPopup *FindExitPopup(const CGamePlayerView &view)
{
    return FindRequestPopup<CExitAnswerPopup>(view);
}

// Runs the real exit pop-up through the view's factory, from the reason field as it arrives to the
// answer in the log.
TEST_F(PlayerViewTest, ExitAnswerPopupShowsTheRequestAndAnswersOnceByItsLinks)
{
    platform::FakeTimerService timers;
    platform::SetTimerService(&timers);
    {
        CPlayerView view(host);
        Start(view);
        view.SetExitPopupFactory([&](platform::HWND hOwner, uint32_t dwAsker, std::span<const uint8_t> data) {
            return new CExitAnswerPopup(host, hOwner, dwAsker, data);
        });
        struct Row {
            const char *pszName;
            std::string strField;  // the reason field as it arrives, GBK
            QString reason;
            bool bAgree;
            std::string strAnswer;
        };
        // With no zero among its 64 bytes, the reason has to end where the field ends.
        const std::string strFull(64, 'D');  // fills the field, no zero
        // The first reason takes 8 bytes in GBK and is padded with 56 zeros, which must not show
        // up in the edit field.
        const Row rows[] = {
            {"agree", Gbk(u8"家里有事") + std::string(64 - Gbk(u8"家里有事").size(), '\0'),
             QString::fromUtf8(u8"家里有事"), true,
             "exitanswer 102/1"},
            {"refuse, reason fills the field", strFull, QString::fromStdString(strFull), false, "exitanswer 102/0"},
        };
        for (const Row &row : rows) {
            SCOPED_TRACE(row.pszName);
            host.log.clear();
            std::vector<uint8_t> field(row.strField.begin(), row.strField.end());
            view.ShowExitRequestPopup(102, field);
            CExitAnswerPopup *pPopup = FindExitPopup(view);
            ASSERT_NE(pPopup, nullptr);
            EXPECT_EQ(pPopup->GetRequester(), 102u);
            EXPECT_EQ(Utf8(pPopup->GetNameLink()->text()), "bob");
            EXPECT_EQ(pPopup->GetReasonEdit()->text(), row.reason);
            EXPECT_FALSE(pPopup->GetReasonEdit()->isEnabled());
            EXPECT_EQ(pPopup->GetLeft(), view.MakePopupGeometry(QSize(215, 125), true).nLeft);
            CHyperLinkStatic *pLink = row.bAgree ? pPopup->GetAgreeLink() : pPopup->GetRefuseLink();
            emit pLink->clicked();
            emit pLink->clicked();  // a second press sends nothing more
            EXPECT_FALSE(pPopup->IsRising());
            // Waits for at least four entries, then a little longer, and only then asks for
            // exactly four, so that an answer sent twice would be noticed.
            ASSERT_TRUE(QTest::qWaitFor([&] { return host.log.size() >= 4; }, 60000));
            QTest::qWait(10);
            ASSERT_EQ(host.log.size(), 4u);
            // Entry 2 is the chat line, which ExitAnswerWritesTheLineThenAnswers compares in full;
            // here only its place before the answer counts.
            EXPECT_EQ(host.log[0], "sound 29015/0");
            EXPECT_EQ(host.log[1], "sound 29010/0");
            EXPECT_EQ(host.log[3], row.strAnswer);
            timers.Advance(2000);  // slides away and deletes itself
            ASSERT_TRUE(QTest::qWaitFor([&] { return FindExitPopup(view) == nullptr; }, 60000));
        }
    }
    platform::SetTimerService(nullptr);
}

TEST_F(PlayerViewTest, RelationColoursComeFromTheUsersFile)
{
    platform::testing::TempDir dir;
    host.strHallRoot = dir.GetPath();
    CPlayerView view(host);
    // No users file exists yet, so all three colours take their defaults.
    view.OnInitialUpdate();
    EXPECT_EQ(view.GetFriendColour(), 8421440u);
    EXPECT_EQ(view.GetKnownColour(), 10715996u);
    EXPECT_EQ(view.GetUnwelcomeColour(), 3158064u);
    std::filesystem::create_directories(dir.GetPath() + "users");
    // The file is named after the own user id, 101, and leaves out the third colour: a missing key
    // keeps its default while the others are read. The second OnInitialUpdate reads the file anew.
    std::ofstream(dir.GetPath() + "users/101.dat") << "[PLAYER]\r\nFriendColor=255\r\nKnowColor=65280\r\n";
    view.OnInitialUpdate();
    EXPECT_EQ(view.GetFriendColour(), 255u);
    EXPECT_EQ(view.GetKnownColour(), 65280u);
    EXPECT_EQ(view.GetUnwelcomeColour(), 3158064u);
}

TEST_F(PlayerViewTest, MahjongTwinClearsOptionsAndPermissionsAtHandEnd)
{
    FakeRuleHost ruleHost;
    CMainGameRule rule(ruleHost);
    // Any value other than 0 will do, so that the clearing at the hand's end can be seen.
    rule.SetOptions(0x105);
    host.pRule = &rule;
    CMJGamePlayerView view(host);
    view.OnInitialUpdate();
    Start(view);
    // This view has its own background, where CPlayerView's list is white.
    EXPECT_EQ(view.GetList().palette().color(QPalette::Base), QColor(0xF0, 0xFF, 0xFF));
    view.OnLookOnPermit(201, 1);
    // All zeros, so the payload names no seats; the hand still counts as ended, and both options
    // and permissions are cleared.
    std::vector<uint8_t> payload(CGameRule::kHandResultWords * 4, 0);
    view.OnHandScores(payload);
    EXPECT_EQ(rule.GetOptions(), 0);
    EXPECT_FALSE(view.IsLookOnAllowed(201));
}

// The hand's end also has to reach the score pane the host points to, which reads the points from
// the same payload.
TEST_F(PlayerViewTest, MahjongTwinPassesTheHandEndToTheTabbedScorePane)
{
    FakeAdvertPaneApp paneApp;
    paneApp.nHandNumber = 2;
    CAdvertBetView betView(nullptr, &paneApp, std::make_unique<FakeHtmlLoader>());
    host.pBetView = &betView;
    CMJGamePlayerView view(host);
    view.OnInitialUpdate();
    Start(view);
    std::vector<uint8_t> payload(CGameRule::kHandResultWords * 4, 0);
    // One value for each of four seats, adding up to 0. After a single hand the pane's totals
    // equal these points.
    const int32_t points[4] = {12, -4, -4, -4};
    std::memcpy(payload.data() + CAdvertBetView::kPointsWord * 4, points, sizeof points);
    view.OnHandScores(payload);
    ASSERT_EQ(betView.GetHandRecords().size(), 1u);
    // The hand number is the one set on the pane's app above, as the payload's other words are all
    // zero.
    EXPECT_EQ(betView.GetHandRecords()[0].nHand, 2);
    EXPECT_EQ(betView.GetTotal(0), 12);
    EXPECT_EQ(betView.GetTotal(3), -4);
}

}  // namespace
