// A whole hand played by clicks alone on a fixed deal, auto-play off: the
// player lets go of each drawn tile by clicking it, presses 胡 when the wall
// gives him the winning tile, and closes the settlement with its OK button.
// The server's log holds exactly the tiles clicked and the claim pressed;
// the settlement shows the four players whole.
#include "AcceptanceTable.h"
#include "ScreenPicture.h"
#include "TableLayout.h"

#include "tools/server-standin/StandinDealText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace {

// The client deals (chair 0) and waits on 1p or 4p; the others hold lone
// tiles only and let the dragons they draw go, so nobody claims. The client
// lets go of its north, then of the dragon it draws; its next draw, 4p, wins.
constexpr const char *kHands[4] = {"N 123m 456m 789m 99p 23p", "147m 147p 147s ESWN", "147m 147p 147s ESWN",
                                   "147m 147p 147s ESWN"};
constexpr const char *kFront = "D F R D F R D 4p";

constexpr const char *kTable = "seed = 7\n"
                               "client = 0\n"
                               "banker = 0\n"
                               "turn = 30\n"
                               "claim = 30\n"
                               "think = 300\n"
                               "deal = 1000\n";

int32_t Word(const std::vector<uint8_t> &body, size_t nWord)
{
    int32_t n = -1;
    if (body.size() >= 4 * (nWord + 1))
        std::memcpy(&n, body.data() + 4 * nWord, 4);
    return n;
}

// The discard request names its tile in word 26; the own hu has 2 in word 6.
constexpr size_t kDiscardFaceWord = 26;
constexpr size_t kHuKindWord = 6;
constexpr uint32_t kDiscard = 221080, kDraw = 229000, kHu = 229080, kPeng = 229025, kPass = 229005;

bool IsListWhite(QRgb pixel)
{
    return qRed(pixel) >= 245 && qGreen(pixel) >= 245 && qBlue(pixel) >= 245;
}

// The rows the settlement's player list (the topmost list) shows whole: down
// a column that crosses no text, its rows are white runs of one length, one
// after the other from the list's first row, split by a grid line of a pixel
// or two (light runs shorter than a row, as of the header's shading, are
// none). The list ends where a longer gap, the dialog's own background,
// comes before the next row; a row cut by the list's bottom is shorter than
// the others. The longest such chain over the columns whose first row starts
// where the list's first row does (where most columns' first rows start).
constexpr int kMinRowRun = 18;
constexpr int kMaxGridLine = 2;
// The fan list's left edge in the dialog, right of the portrait and the
// amounts.
constexpr int kFanListLeft = 120;

struct RowChain {
    int nFirstTop = -1;  // where the column's first row starts
    int nRows = 0;       // equal rows from there on
    int nRowHeight = 0;  // of each row's white run
    int nPitch = 0;      // from one row's top to the next one's
};

RowChain ReadRowChain(const QImage &screen, int x, int nTop, int nBottom)
{
    RowChain chain;
    int nRun = 0, nGap = 0, nGapBefore = 0, nLength = 0;
    for (int y = nTop; y <= nBottom + 1; ++y) {
        if (y <= nBottom && IsListWhite(screen.pixel(x, y))) {
            if (nRun == 0)
                nGapBefore = nGap;
            ++nRun;
            continue;
        }
        if (nRun < kMinRowRun) {
            nGap += nRun + 1;
            nRun = 0;
            continue;
        }
        if (chain.nFirstTop < 0) {
            chain = {y - nRun, 1, nRun, 0};
        } else if (nGapBefore <= kMaxGridLine && nRun == nLength) {
            ++chain.nRows;
            chain.nPitch = nRun + nGapBefore;
        } else {
            break;
        }
        nLength = nRun;
        nRun = 0;
        nGap = 1;
    }
    return chain;
}

// The topmost list in the area: where its first row starts and the longest
// chain of whole rows from there.
RowChain ReadListRows(const QImage &screen, QRect area)
{
    std::vector<RowChain> chains;
    std::map<int, int> columnsByTop;
    for (int x = area.left() + 4; x < area.right() - 4; ++x) {
        chains.push_back(ReadRowChain(screen, x, area.top(), area.bottom()));
        if (chains.back().nFirstTop >= 0)
            ++columnsByTop[chains.back().nFirstTop];
    }
    // The list's first row starts where most columns' first rows start.
    int nListTop = -1, nMost = 0;
    for (const auto &[nTop, nColumns] : columnsByTop)
        if (nColumns > nMost)
            std::tie(nListTop, nMost) = std::tie(nTop, nColumns);
    RowChain best;
    for (const RowChain &chain : chains)
        if (chain.nFirstTop == nListTop && chain.nRows > best.nRows)
            best = chain;
    return best;
}

int CountWholeListRows(const QImage &screen, QRect dialog)
{
    return ReadListRows(screen, dialog).nRows;
}

// Whether a row holds text: dark pixels in its white run, leaving out the
// columns that are dark all the way down (a grid line between columns).
bool RowHasText(const QImage &screen, int nLeft, int nRight, int nTop, int nHeight)
{
    int nInk = 0;
    for (int x = nLeft; x <= nRight; ++x) {
        int nDark = 0;
        for (int y = nTop; y < nTop + nHeight; ++y)
            nDark += qGray(screen.pixel(x, y)) < 120 ? 1 : 0;
        if (nDark < nHeight)
            nInk += nDark;
    }
    return nInk > 5;
}

// The settlement's fan list, right of the portrait below the player list:
// the text of each row it shows whole, top to bottom.
std::vector<bool> ReadFanRows(const QImage &screen, QRect dialog)
{
    const RowChain players = ReadListRows(screen, dialog);
    if (players.nRows == 0)
        return {};
    const int nBelow = players.nFirstTop + players.nRows * std::max(players.nPitch, players.nRowHeight) + 4;
    const QRect area(dialog.left() + kFanListLeft, nBelow, dialog.right() - kFanListLeft - dialog.left(),
                     dialog.bottom() - nBelow);
    const RowChain fans = ReadListRows(screen, area);
    std::vector<bool> rows;
    for (int n = 0; n < fans.nRows; ++n)
        rows.push_back(RowHasText(screen, area.left() + 4, area.right() - 4, fans.nFirstTop + n * fans.nPitch,
                                  fans.nRowHeight));
    return rows;
}

TEST(Acceptance, AWholeHandByClicksAlone)
{
    // The faces the deal gives, as the stand-in reads the same text.
    StandinDealText text;
    std::vector<int32_t> hand0, others, front;
    std::string strError;
    ASSERT_TRUE(text.Faces(kHands[0], hand0, strError));
    for (int n = 1; n < 4; ++n)
        ASSERT_TRUE(text.Faces(kHands[n], others, strError));
    ASSERT_TRUE(text.Faces(kFront, front, strError));
    const std::vector<int32_t> clicked = {hand0[0], front[3]};

    AcceptanceTable table("whole-hand");
    TableSetup setup;
    setup.strTable = kTable;
    std::string strScenario;
    for (int n = 0; n < 4; ++n)
        strScenario += "hand " + std::to_string(n) + " " + kHands[n] + "\n";
    strScenario += std::string("front ") + kFront + "\nbreak 40\n";
    setup.strScenario = strScenario;
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());
    const TableLayout layout = TableLayout::OfProgram(table.PaneArea(), AcceptanceTable::ProgramDir());
    table.Click(layout.StartButton());
    ASSERT_TRUE(table.WaitFor("the hand dealt", [&] { return table.ServerLog().find("hand 1 dealt") != std::string::npos; }));
    // The table takes the own hand's clicks once the deal has been shown,
    // which the toolbar's showing marks.
    const QRect sortTool = layout.Tool(ToolButton::Sort);
    ASSERT_TRUE(table.WaitFor("the deal shown", [&] {
        return CountPixels(table.Grab("dealt"), sortTool, IsToolFace) >= sortTool.width() * sortTool.height() / 2;
    }));

    // Each own turn: the drawn tile stands rightmost; the player points at
    // it and clicks, again if the table was not ready for it yet.
    for (size_t nTurn = 0; nTurn < clicked.size(); ++nTurn) {
        if (nTurn > 0)
            ASSERT_TRUE(table.WaitFor("the own draw of turn " + std::to_string(nTurn + 1),
                                      [&] { return table.CountRequests(kDraw) >= nTurn; }));
        ASSERT_TRUE(table.WaitFor("the clicked tile at the server", [&] {
            table.MoveTo(layout.OwnTile(0) + QPoint(0, 10));
            table.Click(layout.OwnTile(0));
            return table.WaitFor("the discard", [&] { return table.CountRequests(kDiscard) > nTurn; },
                                 std::chrono::seconds(5));
        }));
        table.Grab("turn-" + std::to_string(nTurn + 1));
    }
    ASSERT_TRUE(table.WaitFor("the draw of the winning tile", [&] { return table.CountRequests(kDraw) >= 2; }));
    int nAttempt = 0;
    ASSERT_TRUE(table.WaitFor("胡 pressed and at the server", [&] {
        table.Grab("hu-offered-" + std::to_string(++nAttempt));
        table.Click(layout.OperateButton(TableLayout::kHuPlace));
        return table.WaitFor("the hu", [&] { return table.CountRequests(kHu) > 0; }, std::chrono::seconds(5));
    }));

    // The server took exactly what was clicked.
    const std::vector<std::vector<uint8_t>> discards = table.Requests(kDiscard);
    ASSERT_EQ(discards.size(), clicked.size());
    for (size_t n = 0; n < clicked.size(); ++n)
        EXPECT_EQ(Word(discards[n], kDiscardFaceWord), clicked[n]) << "turn " << n + 1;
    ASSERT_EQ(table.CountRequests(kHu), 1u);
    EXPECT_EQ(Word(table.Requests(kHu)[0], kHuKindWord), 2) << "a self-drawn hu";
    EXPECT_EQ(table.CountRequests(kPeng), 0u);
    EXPECT_EQ(table.CountRequests(kPass), 0u);

    // The settlement, closed by its OK button, gives way to the start button.
    const std::vector<QRect> windows = {table.TableWindow()};
    const std::optional<QRect> settlement = table.WaitForNewWindow("the settlement dialog", windows);
    ASSERT_TRUE(settlement);
    int nRows = 0;
    EXPECT_TRUE(table.WaitFor("the settlement's four players shown whole", [&] {
        nRows = CountWholeListRows(table.Grab("settlement"), *settlement);
        return nRows >= 4;
    })) << nRows << " whole rows";
    // The client's hand scores three items (平胡, 自摸, 门前清): below them a
    // blank row and 总番数, five rows, all whole as the dialog opens, the
    // total last.
    std::vector<bool> fanRows;
    EXPECT_TRUE(table.WaitFor("the settlement's total shown", [&] {
        fanRows = ReadFanRows(table.Grab("settlement-fans"), *settlement);
        return fanRows.size() == 5 && fanRows == std::vector<bool>{true, true, true, false, true};
    })) << fanRows.size() << " whole fan rows, the last " << (fanRows.empty() || !fanRows.back() ? "blank" : "with text");
    table.Click(QPoint(settlement->center().x(), settlement->bottom() - 40 + 14));
    EXPECT_TRUE(table.WaitFor("the settlement closed", [&] {
        for (const QRect &window : table.ClientWindows())
            if (window == *settlement)
                return false;
        return true;
    }));
    const std::string strStart = AcceptanceTable::ProgramDir() + "/skins/Common/start.bmp";
    EXPECT_TRUE(table.WaitFor("the start button again", [&] { return table.Shows(strStart, layout.StartButton()); }));
    table.Grab("after");
}

}  // namespace
