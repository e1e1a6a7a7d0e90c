// The names at a rich table on a 1024 x 768 screen: four players with names
// of 31 bytes whose silver and scores grow to eight to ten digits over a
// hand. In the player list and the score tab every amount is drawn whole
// and every name in part at least (its first two characters, with "…"
// where it is cut); no title is cut through a character. Read from the
// program's own texts as it draws them (its text probe).
#include "AcceptanceTable.h"
#include "RichTableScenario.h"
#include "PrivateDisplay.h"
#include "TableLayout.h"
#include "TextProbe.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

// A text drawn in part keeps its first two characters and ends in "…".
bool ShowsAPart(const std::string &strText, const std::string &strShown)
{
    const QString text = QString::fromStdString(strText);
    const QString shown = QString::fromStdString(strShown);
    return shown == text || (shown.startsWith(text.left(2)) && shown.endsWith(QStringLiteral("…")));
}

// A title drawn whole, or its start with "…": never cut through a character.
bool IsElidedTitle(const std::string &strText, const std::string &strShown)
{
    const QString text = QString::fromStdString(strText);
    const QString shown = QString::fromStdString(strShown);
    return shown == text || (shown.endsWith(QStringLiteral("…")) && text.startsWith(shown.chopped(1)));
}

// What is wrong with the pane's names, amounts and titles; empty when each
// amount is drawn whole, each name in part at least, and the longest
// amount has nDigits digits or more.
std::string CheckPane(const ProbedTexts &texts, const std::string &strOwner, size_t nDigits)
{
    std::string strWhy;
    size_t nLongest = 0, nNames = 0;
    for (const ProbedCell &cell : texts.CellsOf(strOwner)) {
        if (IsAmountText(cell.strText)) {
            nLongest = std::max(nLongest, CountDigits(cell.strText));
            if (cell.strShown != cell.strText)
                strWhy += " amount \"" + cell.strText + "\" drawn as \"" + cell.strShown + "\"";
        } else if (cell.nCol == 0) {
            ++nNames;
            if (!ShowsAPart(cell.strText, cell.strShown))
                strWhy += " name \"" + cell.strText + "\" drawn as \"" + cell.strShown + "\"";
        }
    }
    for (const ProbedTitle &title : texts.TitlesOf(strOwner))
        if (!IsElidedTitle(title.strText, title.strShown))
            strWhy += " title \"" + title.strText + "\" drawn as \"" + title.strShown + "\"";
    if (nNames < 4)
        strWhy += " " + std::to_string(nNames) + " names";
    if (nLongest < nDigits)
        strWhy += " no amount of " + std::to_string(nDigits) + " digits yet";
    return strWhy.empty() ? std::string() : strOwner + ":" + strWhy;
}

std::string CheckPanes(const ProbedTexts &texts, size_t nPlayerDigits, size_t nScoreDigits)
{
    return CheckPane(texts, "CPlayerView/", nPlayerDigits) + CheckPane(texts, "CAdHistoryView/", nScoreDigits);
}

TEST(Acceptance, RichTableShowsAPartOfEveryNameAndEveryAmountWholeAt1024x768)
{
    PrivateDisplay display(QSize(1024, 768));
    ASSERT_FALSE(display.Get().empty());
    AcceptanceTable table("rich-table-names-1024x768", display.Get());
    TextProbe probe(table);
    ASSERT_TRUE(table.Start(MakeRichTableSetup(probe)));
    ASSERT_TRUE(table.WaitForTable());
    ASSERT_TRUE(table.WaitForSettledTable());
    const TableLayout layout = TableLayout::OfProgram(table.PaneArea(), AcceptanceTable::ProgramDir());

    std::string strWhy;
    EXPECT_TRUE(table.WaitFor("the names in part and the amounts whole before the hand", [&] {
        const std::optional<ProbedTexts> texts = probe.Read();
        strWhy = texts ? CheckPanes(*texts, 5, 1) : "no probe";
        return strWhy.empty();
    })) << strWhy;

    // The client lets go of its north and of the dragon it draws; its third
    // draw wins, self-drawn: silver of ten digits, scores of seven or more.
    table.Click(layout.StartButton());
    ASSERT_TRUE(table.WaitFor("the hand dealt",
                              [&] { return table.ServerLog().find("hand 1 dealt") != std::string::npos; }));
    ASSERT_NO_FATAL_FAILURE(PlayRichHandToHu(table, layout));

    EXPECT_TRUE(table.WaitFor("the names in part and the hand's amounts whole", [&] {
        const std::optional<ProbedTexts> texts = probe.Read();
        strWhy = texts ? CheckPanes(*texts, 10, 8) : "no probe";
        return strWhy.empty();
    })) << strWhy;
    table.Grab("after-scores");
}

}  // namespace
