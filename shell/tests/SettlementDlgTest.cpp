/*
 * Loads made-up hand results into a settlement dialog and checks what its window shows: the player
 * list, the fan list, the name, score and silver labels, and its geometry. A HandFixture holds raw
 * words at fixed positions, and Load passes them to the dialog before Open builds the display from
 * them. ShowItems then changes the chair whose items and labels are shown, and Close ends the
 * display. The test fixture wires the dialog to fake hosts and a real rule object, and its helpers
 * read the open window back as GBK strings. A test that shows several hands closes the dialog
 * between them, because Open does nothing while a window is up.
 */
#include "shell/CSettlementDlg.h"
#include "shell/testing/FakePaneAppHost.h"
#include "shell/testing/FakeSettlementGame.h"

#include "controls/CColumnListCtrl.h"
#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "platform/GbkText.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QAbstractItemDelegate>
#include <limits>
#include <cstdlib>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using platform::Gbk;

// A hand result and the four seat results as the game object copies them.
struct HandFixture {
    // Word positions the tests set: 0 is the kind of hand (2 is a drawn one), 72 to 75 the total
    // scores and 80 to 83 the silver by chair, 165 to 168 the winner flags by chair, 169 the
    // discarder's chair, 170 the chair shown first, 174 the liable player's id.
    std::array<int32_t, CSettlementDlg::kHandResultWords> words {};
    // In a seat's words, item k has its value at 3 + k, and words 36 to 38 add up to the gang
    // score.
    std::array<std::array<int32_t, 44>, 4> seats {};

    HandFixture()
    {
        // Zero is a real chair, so the cleared block would name chair 0 here; -1 has to be written
        // to mean nobody.
        words[169] = -1;  // no discarder
        words[170] = -1;  // no chair to show first
        SetItemNames(Gbk(u8"平胡|自摸|门清|杠开|抢杠|罚分|"));
    }
    // Writes the item names, each ended by a bar, into bytes 1360 to 1651 of the block. The area
    // is cleared first so that a shorter list leaves no tail of the former one. A list of 292
    // bytes or more fills the area and leaves no terminating NUL, which the range test relies on.
    void SetItemNames(const std::string &strNames)
    {
        auto *pBytes = reinterpret_cast<char *>(words.data());
        std::memset(pBytes + 1360, 0, 1652 - 1360);
        std::memcpy(pBytes + 1360, strNames.data(), std::min<size_t>(strNames.size(), 1652 - 1360));
    }
    // Call this again after changing the fixture and before Open, as the tests that reuse one hand
    // do. The seat size of 176 bytes is the 44 words of four bytes each.
    void Load(CSettlementDlg &dialog) const
    {
        dialog.SetHandResult({reinterpret_cast<const uint8_t *>(words.data()), sizeof words});
        for (size_t c = 0; c < 4; ++c)
            dialog.SetSeatResult(c, {reinterpret_cast<const uint8_t *>(seats[c].data()), 176});
    }
};

// Seats four players and gives the dialog a rule object whose table state names a banker, so each
// test only has to fill in the hand. Cell, States and Fans go through GetWindow without a check
// and so need an open dialog.
class SettlementTest : public ::testing::Test {
protected:
    SettlementTest() : rule(ruleHost), dialog(game, host)
    {
        const char *names[] = {"east", "south", "west", "north"};
        // Ids run from 100 to 103 by chair, so a liable id of 101 in a hand means chair 1.
        for (int c = 0; c < 4; ++c)
            host.SetSeat(c, 100 + c, names[c]);
        host.pRule = &rule;
        std::vector<uint8_t> state(CMainGameRule::kTableStateBodyBytes, 0);
        // Word 11 of the table state holds the banker's chair. Chair 1 is used rather than 0, so
        // that the banker mark can't appear merely because the state is zeroed.
        int32_t nBanker = 1;
        std::memcpy(state.data() + 11 * 4, &nBanker, 4);
        rule.SetTableState(state);
    }

    std::string Cell(int nRow, int nCol) { return dialog.GetWindow()->pPlayerList->GetItemText(nRow, nCol); }
    std::vector<std::string> States()
    {
        std::vector<std::string> states;
        for (int c = 0; c < 4; ++c)
            states.push_back(Cell(c, 4));
        return states;
    }
    // The fan list as "name=value" rows.
    std::vector<std::string> Fans()
    {
        CColumnListCtrl &list = *dialog.GetWindow()->pFanList;
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetItemCount(); ++i)
            rows.push_back(list.GetItemText(i, 0) + "=" + list.GetItemText(i, 1));
        return rows;
    }
    // Labels hold Unicode text; converting it to GBK lets it be compared with the same kind of
    // literal as the list cells.
    std::string Label(QLabel *pLabel) { return platform::Utf8ToGbk(pLabel->text().toStdString()); }

    // The order of these members matters: the rule takes ruleHost, and the dialog takes game and
    // host, so each is built after what it refers to and destroyed before it.
    FakeRuleHost ruleHost;
    CMainGameRule rule;
    FakePaneAppHost host;
    FakeSettlementGame game;
    CSettlementDlg dialog;
};

TEST_F(SettlementTest, ColumnsAmountsAndSignsByteExact)
{
    HandFixture hand;
    // Chairs 0, 1 and 2 get a positive, a negative and a zero total, to cover each form of the
    // sign.
    hand.words[72] = 10;
    hand.words[73] = -5;
    hand.words[74] = 0;
    hand.words[80] = 100;
    hand.words[81] = -50;
    // The gang score is a sum over three words: chair 0 gets 2 + 0 + 1 = 3, chair 1 gets -3 from
    // the middle word alone, and chair 2 has none.
    hand.seats[0][36] = 2;
    hand.seats[0][38] = 1;
    hand.seats[1][37] = -3;
    hand.Load(dialog);
    dialog.Open(nullptr);
    CColumnListCtrl &list = *dialog.GetWindow()->pPlayerList;
    ASSERT_EQ(list.columnCount(), 5);
    const char8_t *titles[] = {u8"用户名", u8"杠积分", u8"总积分", u8"银子", u8"状态"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.GetColumnTitle(i), Gbk(titles[i]));
    EXPECT_EQ(dialog.GetWindow()->pFanList->GetColumnTitle(1), Gbk(u8"番数"));

    EXPECT_EQ(Cell(0, 0), "east");
    EXPECT_EQ(Cell(1, 0), "south" + Gbk(u8"(庄)"));
    // An amount that isn't negative begins with a space where the minus sign would stand.
    EXPECT_EQ(Cell(0, 1), " 3" + Gbk(u8"分"));
    EXPECT_EQ(Cell(1, 1), "-3" + Gbk(u8"分"));
    EXPECT_EQ(Cell(2, 1), "");  // no gang score
    EXPECT_EQ(Cell(0, 2), " 10" + Gbk(u8"分"));
    EXPECT_EQ(Cell(1, 2), "-5" + Gbk(u8"分"));
    // A zero total is still written out, whereas a zero gang score leaves its cell empty.
    EXPECT_EQ(Cell(2, 2), " 0" + Gbk(u8"分"));
    EXPECT_EQ(Cell(0, 3), " 100" + Gbk(u8"两"));
    EXPECT_EQ(Cell(1, 3), "-50" + Gbk(u8"两"));

    EXPECT_EQ(Label(dialog.GetWindow()->pName), "east");
    EXPECT_EQ(Label(dialog.GetWindow()->pScore), Gbk(u8"得：10分"));
    EXPECT_EQ(Label(dialog.GetWindow()->pSilver), Gbk(u8"赢：100两"));
    // For a loss the label changes its leading word and drops the minus sign: -5 reads as a loss
    // of 5.
    dialog.ShowItems(1);
    EXPECT_EQ(Label(dialog.GetWindow()->pScore), Gbk(u8"失：5分"));
    EXPECT_EQ(Label(dialog.GetWindow()->pSilver), Gbk(u8"输：50两"));
    // Centred over the table.
    EXPECT_EQ(dialog.GetWindow()->pos(),
              QPoint((800 - dialog.GetWindow()->width()) / 2, (600 - dialog.GetWindow()->height()) / 2));
}

// Runs the status column through combinations of kind, winner, discarder and liable id. A drawn
// hand leaves every status empty even with a discarder set, and a chair or id that matches no
// player marks nobody.
TEST_F(SettlementTest, StatesOfTheKindsOfHand)
{
    struct Row {
        const char *pszName;
        int32_t nKind;
        int nWinner;
        int32_t nDiscarder;
        // A player id, not a chair: 101 is chair 1, and 0 matches none of the seated players.
        int32_t nLiableId;
        std::vector<const char8_t *> states;
    };
    const Row rows[] = {
        {"drawn hand", 2, -1, 3, 0, {u8"", u8"", u8"", u8""}},
        {"self-drawn win", 0, 2, -1, 0, {u8"", u8"", u8"自摸", u8""}},
        {"win on a discard", 0, 0, 3, 0, {u8"胡", u8"", u8"", u8"放冲"}},
        {"liable player", 0, 0, 3, 101, {u8"胡", u8"承包", u8"", u8"放冲"}},
        {"liable winner", 0, 0, -1, 100, {u8"胡(承包)", u8"", u8"", u8""}},
        {"discarder and liable id outside the table", 0, 0, 7, 999, {u8"胡", u8"", u8"", u8""}},
        {"negative discarder other than -1", 0, 0, -9, 0, {u8"胡", u8"", u8"", u8""}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        HandFixture hand;
        hand.words[0] = row.nKind;
        // A winner of -1 leaves all four flags clear; it must not be used as an index.
        if (row.nWinner >= 0)
            hand.words[165 + size_t(row.nWinner)] = 1;
        hand.words[169] = row.nDiscarder;
        hand.words[174] = row.nLiableId;
        hand.Load(dialog);
        dialog.Open(nullptr);
        std::vector<std::string> expected;
        for (const char8_t *pszState : row.states)
            expected.push_back(Gbk(pszState));
        EXPECT_EQ(States(), expected);
        // Without this the next row's Open would find the window up and keep the old hand's
        // states.
        dialog.Close(true);
    }
}

// The total is the product of the positive items of the player shown first, here 2 x 3 = 6 for
// chair 2. The penalty of -4 is listed in points and stays out of the product. A blank row sets
// the total apart from the items.
TEST_F(SettlementTest, ItemsFansAndTheTotalOfTheFirstPlayerShown)
{
    HandFixture hand;
    hand.words[165 + 2] = 1;
    hand.words[170] = 2;
    hand.seats[2][3 + 0] = 2;
    hand.seats[2][3 + 2] = 3;
    hand.seats[2][3 + 5] = -4;
    hand.seats[0][3 + 1] = 5;
    hand.seats[3][3 + 5] = -6;
    // Only six names are given, so item 18 has none and its row shows a value beside an empty
    // name.
    hand.seats[1][3 + 18] = 1;  // an item past the names given
    hand.Load(dialog);
    dialog.Open(nullptr);
    EXPECT_EQ(Label(dialog.GetWindow()->pName), "west");
    const std::string fan = Gbk(u8"番");
    const std::string total = Gbk(u8"总番数");
    EXPECT_EQ(Fans(), (std::vector<std::string> {Gbk(u8"平胡") + "=2" + fan, Gbk(u8"门清") + "=3" + fan,
                                                 Gbk(u8"罚分") + "=-4" + Gbk(u8"分"), "=", total + "=6" + fan}));
    // Another player keeps the first total.
    dialog.ShowItems(0);
    EXPECT_EQ(Fans(), (std::vector<std::string> {Gbk(u8"自摸") + "=5" + fan, "=", total + "=6" + fan}));
    dialog.ShowItems(1);
    EXPECT_EQ(Fans(), (std::vector<std::string> {"=1" + fan, "=", total + "=6" + fan}));
    dialog.Close(true);

    // Penalties only, shown first: the product stays 1.
    hand.words[170] = 3;
    hand.Load(dialog);
    dialog.Open(nullptr);
    EXPECT_EQ(dialog.GetFanTotal(), 1);
    EXPECT_EQ(Fans().back(), total + "=1" + fan);
}

// Feeds the dialog extreme values, a name list without an end mark and chairs that don't exist. A
// first chair outside 0 to 3 falls back to chair 0, and a product too large for 32 bits stops at
// 2147483647.
TEST_F(SettlementTest, WordsFromTheServerOutsideTheirRangesAreBounded)
{
    HandFixture hand;
    // Huge fans saturate instead of overflowing.
    for (size_t k = 0; k < 19; ++k)
        hand.seats[0][3 + k] = 0x7FFFFFFF;
    hand.seats[1][3] = int32_t(0x80000000);
    // Names without a NUL up to the end of the block.
    hand.SetItemNames(std::string(1652 - 1360, 'n'));
    // The smallest integer is written as a subtraction because 2147483648 doesn't fit an int; the
    // plain literal would have a wider type and the braced list would no longer have one common
    // type.
    for (int32_t nFirst : {-1, 4, 170, -2147483647 - 1}) {
        SCOPED_TRACE(nFirst);
        hand.words[170] = nFirst;
        hand.Load(dialog);
        dialog.Open(nullptr);
        EXPECT_EQ(Label(dialog.GetWindow()->pName), "east");
        EXPECT_EQ(dialog.GetFanTotal(), 0x7FFFFFFF);
        EXPECT_EQ(Fans()[0], std::string(1652 - 1360, 'n') + "=2147483647" + Gbk(u8"番"));
        EXPECT_EQ(Fans()[1], "=2147483647" + Gbk(u8"番"));  // only one name in the block
        // A chair outside the table is ignored, so the player already shown stays.
        dialog.ShowItems(7);
        EXPECT_EQ(Label(dialog.GetWindow()->pName), "east");
        dialog.ShowItems(1);
        // The sign alone picks the unit: this is item 0, listed as fans for chair 0, but a
        // negative value turns it into points.
        EXPECT_EQ(Fans()[0], std::string(1652 - 1360, 'n') + "=-2147483648" + Gbk(u8"分"));
        dialog.Close(true);
    }
}

// A drawn hand replaces the whole fan list with a single line, without the blank row and the
// total. Chair 0 has an item value of 4 here to prove that it's ignored. The fan total is 0,
// unlike the 1 of a hand with penalties only.
TEST_F(SettlementTest, DrawnHandShowsOnlyItsLineAndLeavesThePortrait)
{
    HandFixture hand;
    hand.words[0] = 2;
    hand.seats[0][3] = 4;
    hand.Load(dialog);
    dialog.Open(nullptr);
    EXPECT_EQ(Fans(), std::vector<std::string> {Gbk(u8"流局") + "="});
    EXPECT_EQ(Label(dialog.GetWindow()->pName), "");
    EXPECT_TRUE(dialog.GetWindow()->pPortrait->pixmap().isNull());
    EXPECT_EQ(dialog.GetFanTotal(), 0);
}

// All four players show whole without scrolling, and the dialog opens
// centred over the table pane where that pane is on the screen.
TEST_F(SettlementTest, FourWholeRowsCentredOverTheTablePane)
{
    HandFixture hand;
    hand.words[165] = 1;
    hand.words[169] = 3;  // the player who paid is the last row
    hand.Load(dialog);
    QWidget table;
    table.setGeometry(40, 30, 600, 500);
    table.show();
    // Positions and scroll bars are settled only once a window is really on the screen, so both
    // windows are awaited before anything is measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    dialog.Open(&table);
    CSettlementWindow *pWindow = dialog.GetWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow));
    CColumnListCtrl &list = *pWindow->pPlayerList;
    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(Cell(3, 4), Gbk(u8"放冲"));
    for (int nRow = 0; nRow < 4; ++nRow) {
        SCOPED_TRACE(nRow);
        // Both rectangles are in viewport coordinates, so a row cut at the bottom edge fails the
        // containment.
        EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(list.model()->index(nRow, 0))))
            << "row " << nRow << " cut by the list's bottom";
    }
    EXPECT_FALSE(list.verticalScrollBar()->isVisible());
    EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
    // Everything below the list keeps inside the window.
    for (QWidget *pChild : pWindow->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        SCOPED_TRACE(pChild->objectName().toStdString());
        EXPECT_TRUE(pWindow->rect().contains(pChild->geometry()));
        if (pChild != &list)
            EXPECT_FALSE(pChild->geometry().intersects(list.geometry()));
    }
    const QPoint centre = pWindow->geometry().center();
    const QPoint tableCentre = QRect(table.mapToGlobal(QPoint(0, 0)), table.size()).center();
    // Centres are whole pixels, so an even and an odd size can differ by one without being off
    // centre.
    EXPECT_LE(std::abs(centre.x() - tableCentre.x()), 1);
    EXPECT_LE(std::abs(centre.y() - tableCentre.y()), 1);
    dialog.Close(true);
}

// The fan list's last row, the total, shows as the dialog opens and when
// another player's items are shown: the list is as tall as its rows where
// the screen has room, and scrolled to its end where it has not.
TEST_F(SettlementTest, TheTotalShowsWithoutScrolling)
{
    struct Row {
        const char *pszName;
        // The list adds a blank row and the total to the items: three items make five rows, chair
        // 1's single item makes three.
        size_t nItems;  // of the winner, chair 0; chair 1 has one
    };
    const Row rows[] = {
        {"three items: five rows", 3},
        {"every item: more rows than the screen holds", CSettlementDlg::kItemCount},
    };
    QWidget table;
    table.setGeometry(40, 30, 600, 500);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    const QRect screen = table.screen()->availableGeometry();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        HandFixture hand;
        hand.words[165] = 1;
        hand.words[170] = 0;
        for (size_t k = 0; k < row.nItems; ++k)
            hand.seats[0][3 + k] = 1;
        hand.seats[1][3] = -2;
        hand.Load(dialog);
        dialog.Open(&table);
        CSettlementWindow *pWindow = dialog.GetWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow));
        EXPECT_TRUE(screen.contains(pWindow->frameGeometry()))
            << pWindow->frameGeometry().x() << "," << pWindow->frameGeometry().y() << " "
            << pWindow->frameGeometry().width() << "x" << pWindow->frameGeometry().height() << " on "
            << screen.width() << "x" << screen.height();
        CColumnListCtrl &fans = *pWindow->pFanList;
        // Going from the winner to the short list of chair 1 and back checks that the total comes
        // into view again when the list grows, not just on opening.
        for (int nChair : {0, 1, 0}) {
            SCOPED_TRACE(nChair);
            dialog.ShowItems(nChair);
            const int nLast = fans.GetItemCount() - 1;
            ASSERT_EQ(fans.GetItemText(nLast, 0), Gbk(u8"总番数"));
            EXPECT_TRUE(fans.viewport()->rect().contains(fans.visualRect(fans.model()->index(nLast, 0))))
                << "the total below the list's fold";
        }
        // Grown where the screen has room, so nothing scrolls there.
        if (row.nItems == 3)
            EXPECT_TRUE(fans.viewport()->rect().contains(fans.visualRect(fans.model()->index(0, 0))));
        dialog.Close(true);
    }
}

// The width a cell's text and icon take, as the list's own sizing measures
// it (a grid line takes a pixel more).
int NeededCellWidth(CColumnListCtrl &list, int nRow, int nCol)
{
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.font = list.font();
    option.decorationSize = list.iconSize();
    option.widget = &list;
    const QSize hint = list.itemDelegate()->sizeHint(option, list.model()->index(nRow, nCol));
    return hint.width() + (list.showGrid() ? 1 : 0);
}

// Every cell of the list shows its text whole: its column is as wide as the
// text and lies inside the list, with nothing to scroll to.
void ExpectWholeCells(CColumnListCtrl &list)
{
    for (int nCol = 0; nCol < list.columnCount(); ++nCol) {
        EXPECT_LE(list.columnViewportPosition(nCol) + list.columnWidth(nCol), list.viewport()->width())
            << "column " << nCol << " past the list's right edge";
        for (int nRow = 0; nRow < list.rowCount(); ++nRow)
            EXPECT_LE(NeededCellWidth(list, nRow, nCol), list.columnWidth(nCol))
                << "cut: row " << nRow << " column " << nCol << " \"" << list.GetItemText(nRow, nCol) << "\"";
    }
    EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
}

// Every field at the most digits it can take, with the longest names, on
// the test screen (800 x 600, narrower than any screen players use): every
// amount, name and label shows whole, for every chair shown, and the
// window stays on the screen.
TEST_F(SettlementTest, LargestValuesShowWhole)
{
    constexpr int32_t kMost[] = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    QWidget table;
    table.setGeometry(40, 30, 600, 500);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    const QRect screen = table.screen()->availableGeometry();
    // The test means something only on a narrow screen; on a wide one the widest texts would fit
    // without any effort by the layout.
    ASSERT_LE(screen.width(), 1024);
    // A name of 30 bytes, as long as a record holds; nineteen item names
    // of 14 bytes fill the hand result's names.
    const std::string strSeatName = Gbk(u8"麻将高手麻将高手麻将高手麻将高");
    std::string strItems;
    // Each entry takes 14 bytes and a bar, so nineteen take 285 of the 292 bytes and no name is
    // cut.
    for (size_t k = 0; k < CSettlementDlg::kItemCount; ++k)
        strItems += Gbk(u8"海底捞月杠上开") + "|";
    for (int32_t nValue : kMost) {
        SCOPED_TRACE(nValue);
        for (int c = 0; c < 4; ++c)
            host.SetSeat(c, 100 + c, strSeatName);
        HandFixture hand;
        hand.SetItemNames(strItems);
        hand.words[165] = 1;
        hand.words[169] = 2;
        hand.words[170] = 0;
        // Id 103 is chair 3, whose winner flag is set on the next line, so its status takes the
        // longest form, winner and liable at once.
        hand.words[174] = 103;  // the liable player won
        hand.words[168] = 1;
        for (size_t c = 0; c < 4; ++c) {
            hand.words[72 + c] = nValue;
            hand.words[80 + c] = nValue;
            for (size_t w = 36; w <= 38; ++w)
                hand.seats[c][w] = nValue;
            for (size_t k = 0; k < CSettlementDlg::kItemCount; ++k)
                hand.seats[c][3 + k] = nValue;
        }
        hand.Load(dialog);
        dialog.Open(&table);
        CSettlementWindow *pWindow = dialog.GetWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow));
        EXPECT_TRUE(screen.contains(pWindow->frameGeometry()))
            << pWindow->frameGeometry().width() << "x" << pWindow->frameGeometry().height() << " on "
            << screen.width() << "x" << screen.height();
        // Three words at the limit go past 32 bits, 3 x 2147483647 = 6442450941, so the expected
        // text is worked out in 64 bits.
        const std::string strGang = (nValue < 0 ? "" : " ") + std::to_string(3 * int64_t(nValue)) + Gbk(u8"分");
        EXPECT_EQ(Cell(0, 1), strGang);
        EXPECT_EQ(Cell(3, 4), Gbk(u8"胡(承包)"));
        ExpectWholeCells(*pWindow->pPlayerList);
        for (int nChair = 0; nChair < 4; ++nChair) {
            SCOPED_TRACE(nChair);
            dialog.ShowItems(nChair);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow));
            ExpectWholeCells(*pWindow->pFanList);
            for (QLabel *pLabel : {pWindow->pName, pWindow->pScore, pWindow->pSilver}) {
                // A label doesn't report that its text is cut, so the width of the text is
                // measured against the room inside the label.
                EXPECT_LE(pLabel->fontMetrics().horizontalAdvance(pLabel->text()), pLabel->contentsRect().width())
                    << "cut: " << pLabel->text().toStdString();
                EXPECT_TRUE(pWindow->rect().contains(pLabel->geometry()));
                EXPECT_FALSE(pLabel->geometry().intersects(pWindow->pFanList->geometry()));
            }
        }
        // The magnitude of the smallest integer, 2147483648, has no positive 32-bit form, so this
        // also checks that dropping the sign doesn't overflow.
        EXPECT_EQ(Label(pWindow->pSilver), Gbk(nValue < 0 ? u8"输：2147483648两" : u8"赢：2147483647两"));
        dialog.Close(true);
    }
}

// Names of every length a record holds make the window as wide as they
// need: both lists' columns reach their right edge at each width, for every
// chair shown, so no grey band shows beside the grid.
TEST_F(SettlementTest, ListsFillTheWindowAtEveryWidthTheNamesGive)
{
    QWidget table;
    table.setGeometry(40, 30, 600, 500);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    const auto columnsWidth = [](const CColumnListCtrl &list) {
        int nSum = 0;
        for (int i = 0; i < list.columnCount(); ++i)
            nSum += list.columnWidth(i);
        return nSum;
    };
    for (size_t nLength : {1u, 12u, 20u, 26u, 31u}) {
        SCOPED_TRACE(nLength);
        for (int c = 0; c < 4; ++c)
            host.SetSeat(c, 100 + c, std::string(nLength, char('A' + c)));
        HandFixture hand;
        hand.words[165] = 1;
        hand.words[169] = 2;
        hand.words[170] = 0;
        // The winner takes what the three others lose, 3 x 640000000 = 1920000000; divided by 80
        // this gives scores of 24000000 and -8000000.
        const int32_t kSilver[4] = {1920000000, -640000000, -640000000, -640000000};
        for (size_t c = 0; c < 4; ++c) {
            hand.words[72 + c] = kSilver[c] / 80;
            hand.words[80 + c] = kSilver[c];
        }
        hand.seats[0][3] = 2;
        hand.seats[0][4] = 4;
        hand.Load(dialog);
        dialog.Open(&table);
        CSettlementWindow *pWindow = dialog.GetWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow));
        for (int nChair : {0, 1, 2}) {
            SCOPED_TRACE(nChair);
            dialog.ShowItems(nChair);
            // Lets resize and layout events still in the queue run before the columns are
            // measured.
            QApplication::processEvents();
            for (CColumnListCtrl *pList : {pWindow->pPlayerList, pWindow->pFanList})
                EXPECT_EQ(columnsWidth(*pList), pList->viewport()->width())
                    << pWindow->width() << " wide, list " << pList->objectName().toStdString();
        }
        dialog.Close(true);
    }
}

// Neither the close box nor Escape closes the window or tells the game; the button named "1" does.
// A further Close on a closed dialog adds no second notice and no second sound.
TEST_F(SettlementTest, OnlyOkClosesAndOnlyOnce)
{
    HandFixture hand;
    hand.Load(dialog);
    dialog.Open(nullptr);
    CSettlementWindow *pWindow = dialog.GetWindow();
    ASSERT_NE(pWindow, nullptr);
    EXPECT_TRUE(pWindow->isVisible());
    dialog.Open(nullptr);  // already open: nothing changes
    EXPECT_EQ(dialog.GetWindow(), pWindow);

    pWindow->close();  // the close box
    QTest::keyClick(pWindow, Qt::Key_Escape);
    EXPECT_TRUE(pWindow->isVisible());
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(game.nClosedCalls, 0);

    // The guarded pointer turns null when the window is destroyed, so the test can watch for that
    // without touching freed memory.
    QPointer<CSettlementWindow> watched(pWindow);
    pWindow->findChild<QPushButton *>("1")->click();
    dialog.Close(false);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(game.nClosedCalls, 1);
    EXPECT_EQ(host.log, std::vector<std::string> {"sound 29011/1"});
    // Deletion may wait for the event loop, which this call keeps running until the window is
    // gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 60000));

    // The object outlives its window and opens again with the last hand.
    dialog.Open(nullptr);
    EXPECT_TRUE(dialog.IsOpen());
    // Closing with true plays no sound, so the log keeps its one entry, but the game is still told
    // and its count goes to 2.
    dialog.Close(true);
    EXPECT_EQ(host.log.size(), 1u);
    EXPECT_EQ(game.nClosedCalls, 2);
}

}  // namespace
