// What a player reads at a rich table on a 1024 x 768 screen: four players
// with names of 31 bytes and a stake that pays seven- and ten-digit amounts;
// every amount in the player list, the score tab and the settlement shows
// whole, the seat plates keep their names on one line clear of the hands,
// and the settlement's lists reach their frames. And the chat's right-click
// menus in the program's language. The lists and menus are read as the
// program holds them (its text probe); the plates off the screen.
#include "AcceptanceTable.h"
#include "RichTableScenario.h"
#include "PrivateDisplay.h"
#include "ScreenPicture.h"
#include "SeatPictures.h"
#include "TableLayout.h"
#include "TextProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// Every amount among the cells shows whole; empty when so, else which not.
// The cells must hold at least one amount of nDigits digits or more.
std::string CheckAmounts(const std::vector<ProbedCell> &cells, size_t nDigits)
{
    std::string strWhy;
    size_t nAmounts = 0, nLongest = 0;
    for (const ProbedCell &cell : cells) {
        if (!IsAmountText(cell.strText))
            continue;
        ++nAmounts;
        nLongest = std::max(nLongest, CountDigits(cell.strText));
        if (!cell.bWhole)
            strWhy += " \"" + cell.strText + "\" cut (" + cell.strOwner + " row " + std::to_string(cell.nRow) + ")";
    }
    if (nAmounts == 0)
        return "no amounts";
    if (nLongest < nDigits)
        return "no amount of " + std::to_string(nDigits) + " digits yet";
    return strWhy;
}

// A plate's name on one line (no deeper than the plate's font) beside its
// seat, off every tile area.
std::string CheckOneLinePlate(const QImage &screen, const TableLayout &layout, int nSeat)
{
    const QRect search = layout.SeatPlate(nSeat).adjusted(-30, -30, 30, 30) & layout.TablePane();
    const std::optional<QRect> bounds = InkBounds(screen, search, IsYellowText);
    if (!bounds || CountPixels(screen, search, IsYellowText) < 20)
        return "plate " + std::to_string(nSeat) + ": no name near " + Describe(layout.SeatPlate(nSeat));
    const bool bUpright = nSeat == 0 || nSeat == 2;
    const int nAcross = bUpright ? bounds->width() : bounds->height();
    if (nAcross > TableLayout::kPlateFont + 2)
        return "plate " + std::to_string(nSeat) + ": the name takes " + Describe(*bounds) + ", more than a line";
    for (const QRect &tiles : layout.TileAreas())
        if (tiles.intersects(*bounds))
            return "plate " + std::to_string(nSeat) + ": the name at " + Describe(*bounds) + " reaches the tiles at " +
                   Describe(tiles);
    return {};
}

// The chair's rows of the player list hold its new amounts once the hand's
// scores came: a score of seven digits or more in every seat's row.
bool HasHandAmounts(const std::vector<ProbedCell> &cells)
{
    size_t nRich = 0;
    for (const ProbedCell &cell : cells)
        nRich += IsAmountText(cell.strText) && CountDigits(cell.strText) >= 7 ? 1 : 0;
    return nRich >= 8;
}

TEST(Acceptance, RichTableWithLongNamesShowsEveryAmountWholeAt1024x768)
{
    PrivateDisplay display(QSize(1024, 768));
    ASSERT_FALSE(display.Get().empty());
    AcceptanceTable table("rich-table-1024x768", display.Get());
    TextProbe probe(table);
    ASSERT_TRUE(table.Start(MakeRichTableSetup(probe)));
    ASSERT_TRUE(table.WaitForTable());
    ASSERT_TRUE(table.WaitForSettledTable());
    const TableLayout layout = TableLayout::OfProgram(table.PaneArea(), AcceptanceTable::ProgramDir());

    // The player list from the first look: four rows, their silver whole.
    std::string strWhy;
    EXPECT_TRUE(table.WaitFor("the player list's amounts whole", [&] {
        const std::optional<ProbedTexts> texts = probe.Read();
        strWhy = texts ? CheckAmounts(texts->CellsOf("CPlayerView/"), 5) : "no probe";
        return strWhy.empty();
    })) << strWhy;

    table.Click(layout.StartButton());
    ASSERT_TRUE(table.WaitFor("the hand dealt",
                              [&] { return table.ServerLog().find("hand 1 dealt") != std::string::npos; }));
    EXPECT_TRUE(table.WaitFor("every seat plate's name on one line", [&] {
        const QImage dealt = table.Grab("dealt");
        strWhy.clear();
        for (int nSeat = 0; nSeat < 4 && strWhy.empty(); ++nSeat)
            strWhy = CheckOneLinePlate(dealt, layout, nSeat);
        return strWhy.empty();
    })) << strWhy;

    ASSERT_NO_FATAL_FAILURE(PlayRichHandToHu(table, layout));

    const std::optional<QRect> settlement = table.WaitForNewWindow("the settlement dialog", {table.TableWindow()});
    ASSERT_TRUE(settlement);
    table.Grab("settlement");
    // The scores move by seven digits, the silver by ten: all whole, and
    // both lists as wide as their frames.
    EXPECT_TRUE(table.WaitFor("the settlement's amounts whole and its lists filled", [&] {
        const std::optional<ProbedTexts> texts = probe.Read();
        if (!texts)
            return false;
        strWhy = CheckAmounts(texts->CellsOf("CSettlementWindow/1093"), 10);
        for (const char *pszList : {"CSettlementWindow/1093", "CSettlementWindow/1092"}) {
            const std::optional<ProbedList> list = texts->ListOf(pszList);
            if (!list)
                strWhy += std::string(" no list ") + pszList;
            else if (list->nColumnsWidth < list->nInsideWidth)
                strWhy += std::string(" a grey band of ") + std::to_string(list->nInsideWidth - list->nColumnsWidth) +
                          " pixels in " + pszList;
        }
        return strWhy.empty();
    })) << strWhy;
    // The player list and the score tab hold the hand's amounts whole.
    EXPECT_TRUE(table.WaitFor("the player list's and the score tab's new amounts whole", [&] {
        const std::optional<ProbedTexts> texts = probe.Read();
        if (!texts)
            return false;
        const std::vector<ProbedCell> players = texts->CellsOf("CPlayerView/");
        if (!HasHandAmounts(players)) {
            strWhy = "the hand's amounts not yet in the player list";
            return false;
        }
        strWhy = CheckAmounts(players, 10);
        const std::string strScores = CheckAmounts(texts->CellsOf("CAdHistoryView/"), 10);
        if (!strScores.empty())
            strWhy += " score tab: " + strScores;
        return strWhy.empty();
    })) << strWhy;
    table.Grab("after-scores");
}

// A first item in Chinese: its UTF-8 holds a character of the CJK block.
bool IsChinese(const std::string &strText)
{
    const QString text = QString::fromStdString(strText);
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

TEST(Acceptance, ChatMenusSpeakTheProgramsLanguage)
{
    AcceptanceTable table("chat-menus");
    TextProbe probe(table);
    TableSetup setup;
    setup.env = probe.Env();
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());
    ASSERT_TRUE(table.WaitForSettledTable());
    const TableLayout layout = TableLayout::OfProgram(table.PaneArea(), AcceptanceTable::ProgramDir());
    const QRect lines = layout.ChatPane().adjusted(0, 0, 0, -TableLayout::kInputHeight);
    const struct {
        const char *pszWhere;
        QPoint at;
    } places[] = {{"the chat text", lines.center()}, {"the chat input", layout.ChatInput()}};
    for (const auto &place : places) {
        SCOPED_TRACE(place.pszWhere);
        const std::vector<QRect> before = table.ClientWindows();
        table.Click(place.at, 3);
        const std::optional<QRect> menu = table.WaitForNewWindow(std::string("the menu of ") + place.pszWhere, before);
        ASSERT_TRUE(menu);
        table.Grab(std::string("menu-") + (place.at == layout.ChatInput() ? "input" : "text"));
        std::string strFirst;
        EXPECT_TRUE(table.WaitFor("the menu's items", [&] {
            const std::optional<ProbedTexts> texts = probe.Read();
            if (!texts || texts->menuItems.empty())
                return false;
            strFirst = texts->menuItems.front();
            std::string strItems;
            for (const std::string &strItem : texts->menuItems)
                strItems += (strItems.empty() ? "" : " | ") + strItem;
            std::printf("the menu of %s: %s\n", place.pszWhere, strItems.c_str());
            return true;
        }));
        EXPECT_TRUE(IsChinese(strFirst)) << "the first item reads \"" << strFirst << "\"";
        table.Key("Escape");
        EXPECT_TRUE(table.WaitFor("the menu gone", [&] { return table.ClientWindows().size() == before.size(); }));
    }
}

}  // namespace
