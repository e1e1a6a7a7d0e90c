#include "controls/CColumnListCtrl.h"

#include "platform/GbkText.h"
#include "controls/ColumnFit.h"
#include "controls/ControlText.h"

#include "controls/CSortHeaderCtrl.h"

#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using platform::Gbk;

TEST(ColumnListTest, ColumnCountIsFieldsOverThree)
{
    struct Row {
        const char *name;
        std::string spec;
        int nColumns;
    } rows[] = {
        {"player list: 16 fields with the trailing bar", Gbk(u8"用户名|140|0|级别|60|0|积分|80|0|银子|60|0|旁观对象|100|0|"), 5},
        {"score list", Gbk(u8"用户名|100|0|总成绩|75|2|"), 2},
        {"an incomplete group is dropped", "a|10|0|b|20", 1},
        {"two fields give none", "a|10", 0},
        {"empty", "", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CColumnListCtrl list;
        list.SetColumnSpec(row.spec);
        EXPECT_EQ(list.BuildColumns(), row.nColumns);
        EXPECT_EQ(list.columnCount(), row.nColumns);
    }
}

TEST(ColumnListTest, ColumnsCarryTitleWidthAndFormatAndRebuildReplacesThem)
{
    CColumnListCtrl list;
    list.SetColumnSpec(Gbk(u8"用户名|100|0|总成绩|75|2|Silver|60|1|"));
    list.BuildColumns();
    list.BuildColumns();
    ASSERT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.GetColumnTitle(1), Gbk(u8"总成绩"));
    EXPECT_EQ(list.columnWidth(0), 100);
    EXPECT_EQ(list.GetColumnFormat(1), CColumnListCtrl::LVCFMT_CENTER);
    EXPECT_EQ(list.GetColumnFormat(2), CColumnListCtrl::LVCFMT_RIGHT);
    EXPECT_EQ(list.FindColumn(Gbk(u8"用户名")), 0);
    EXPECT_EQ(list.FindColumn("SILVER"), 2);
    EXPECT_EQ(list.FindColumn(Gbk(u8"旁观对象")), -1);

    // A cell takes its column's alignment.
    list.InsertItem(0, "x");
    list.SetItemText(0, 2, "12");
    EXPECT_EQ(list.item(0, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
}

TEST(ColumnListTest, PairFormIsLeftAligned)
{
    CColumnListCtrl list;
    std::string spec = Gbk(u8"用户名|130|上一局|60|总银子|60");
    std::vector<char> buffer(spec.begin(), spec.end());
    buffer.push_back('\0');
    char *fields[6] = {};
    ASSERT_EQ(SplitByBar(buffer.data(), fields, 6, nullptr), 6);
    list.InsertColumns(3, fields);
    ASSERT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.GetColumnTitle(2), Gbk(u8"总银子"));
    EXPECT_EQ(list.columnWidth(1), 60);
    EXPECT_EQ(list.GetColumnFormat(1), CColumnListCtrl::LVCFMT_LEFT);
}

TEST(ColumnListTest, ItemDataSelectionAndStyles)
{
    CColumnListCtrl list;
    EXPECT_EQ(list.FindItemByData(7), -1);
    list.SetColumnSpec("name|100|0|");
    list.BuildColumns();
    for (int i = 0; i < 3; ++i) {
        list.InsertItem(i, "row" + std::to_string(i));
        list.SetItemData(i, 100 + i);
    }
    EXPECT_EQ(list.FindItemByData(102), 2);
    EXPECT_EQ(list.FindItemByData(7), -1);

    list.setCurrentCell(1, 0);
    list.selectionModel()->select(list.model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(list.selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(list.ClearSelection(), 3);
    EXPECT_TRUE(list.selectedItems().isEmpty());
    EXPECT_EQ(list.currentRow(), 1);

    list.AddExtendedStyle(CColumnListCtrl::LVS_EX_GRIDLINES);
    list.AddExtendedStyle(CColumnListCtrl::LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list.GetExtendedStyle(), 0x21u);
    EXPECT_TRUE(list.showGrid());
}

// The widths of a list that shows amounts: every column but the names gets
// what its texts need, an empty column gives way first, then the names; with
// room to spare the columns grow toward their preferred widths and the names
// take what is left, so the columns always fill the room they can.
TEST(ColumnFitTest, AmountsKeepTheirNeedsEmptyColumnsThenNamesGiveWay)
{
    struct Row {
        const char *pszName;
        int nRoom;
        std::vector<int> least;
        std::vector<int> expected;
    };
    // Names need 300 (and keep 60), level 40, score 90, silver 110, an
    // empty column its title's 50 (or, where it may give way, 20); the
    // column spec prefers 140, 60, 80, 60, 100.
    const std::vector<int> preferred = {140, 60, 80, 60, 100};
    const std::vector<int> needs = {300, 40, 90, 110, 50};
    const std::vector<int> emptyLast = {0, 40, 90, 110, 20};
    const Row rows[] = {
        {"room past every preferred width", 800, emptyLast, {440, 60, 90, 110, 100}},
        {"room just for every preferred width", 660, emptyLast, {300, 60, 90, 110, 100}},
        {"between the needs and the preferred widths", 620, emptyLast, {301, 48, 90, 110, 71}},
        {"room for the needs alone", 590, emptyLast, {300, 40, 90, 110, 50}},
        {"the empty column gives way before the names", 560, emptyLast, {300, 40, 90, 110, 20}},
        {"then the names", 400, emptyLast, {140, 40, 90, 110, 20}},
        {"names keep their least, the list scrolls", 250, emptyLast, {60, 40, 90, 110, 20}},
        {"no column may give way: names first", 400, {}, {110, 40, 90, 110, 50}},
        {"a least above the need keeps the need", 400, {0, 40, 90, 110, 70}, {110, 40, 90, 110, 50}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        EXPECT_EQ(FitColumnWidths({preferred, needs, row.nRoom, 0, 60, row.least}), row.expected);
    }
    EXPECT_TRUE(FitColumnWidths({{1, 2}, {1}, 100, 0, 0, {}}).empty());
    EXPECT_TRUE(FitColumnWidths({{1}, {1}, 100, 1, 0, {}}).empty());
}

// A list of portraits, long names, large amounts and an empty column, fitted
// narrower than its texts: each name draws its first two characters and
// "…", every amount draws whole, and the empty column's title is elided as
// a cell would be, never cut through a character.
TEST(ColumnFitTest, NamesKeepTwoCharactersAndTitlesAreElided)
{
    CColumnListCtrl list;
    list.SetColumnSpec(Gbk(u8"用户名|140|0|积分|80|0|银子|60|0|旁观对象|100|0|"));
    list.BuildColumns();
    list.setIconSize(QSize(16, 16));
    QPixmap portrait(16, 16);
    portrait.fill(Qt::red);
    const char8_t *names[] = {u8"东将高手麻将高手麻将高手麻将高A", u8"南将高手麻将高手", u8"W"};
    for (const char8_t *pszName : names) {
        const int nRow = list.InsertItem(list.GetItemCount(), Gbk(pszName));
        list.item(nRow, 0)->setIcon(QIcon(portrait));
        list.SetItemText(nRow, 1, "-2147483648");
        list.SetItemText(nRow, 2, "4294967294");
    }
    list.resize(260, 200);
    list.show();
    const ColumnNeeds needs = MeasureColumnTexts(list, {});
    ASSERT_EQ(needs.empty, (std::vector<bool>{false, false, false, true}));
    EXPECT_LT(needs.least[3], needs.widths[3]);
    EXPECT_EQ(needs.least[1], needs.widths[1]);
    // Room for the amounts and hardly more: everything else gives way.
    const int nRoom = needs.widths[1] + needs.widths[2] + 10;
    const std::vector<int> widths =
        FitColumnWidths({{140, 80, 60, 100}, needs.widths, nRoom, 0, needs.nLeastName, needs.least});
    ASSERT_EQ(widths.size(), 4u);
    for (int i = 0; i < 4; ++i)
        list.setColumnWidth(i, widths[size_t(i)]);
    for (int nRow = 0; nRow < 3; ++nRow) {
        const QString name = list.item(nRow, 0)->text();
        const QString shown = GetShownCellText(list, nRow, 0);
        SCOPED_TRACE(name.toStdString() + " drawn as " + shown.toStdString());
        EXPECT_TRUE(shown == name || (shown.startsWith(name.left(2)) && shown.endsWith(QStringLiteral("…"))));
        for (int nCol = 1; nCol < 3; ++nCol)
            EXPECT_EQ(GetShownCellText(list, nRow, nCol), list.item(nRow, nCol)->text());
    }
    EXPECT_EQ(GetShownCellText(list, 0, 0), QString::fromUtf8(u8"东将…"));

    // The header draws the elided title: the same pixels as a header whose
    // title is that text.
    const QString shownTitle = list.GetHeaderCtrl()->GetShownTitle(3);
    EXPECT_TRUE(shownTitle.endsWith(QStringLiteral("…"))) << shownTitle.toStdString();
    EXPECT_NE(shownTitle, QString::fromUtf8(u8"旁观对象"));
    const QImage drawn = list.horizontalHeader()->grab().toImage();
    list.horizontalHeaderItem(3)->setText(shownTitle);
    EXPECT_EQ(list.horizontalHeader()->grab().toImage(), drawn);
}
