// The advert tab as a player meets it at 1024 x 768: the stand-ins' advert
// page shows in it with its text, its picture and its cell's background;
// its link opens in the desktop's browser; the score tab and back still
// work. And the stand-ins' long page at 1920 x 1080: its text reads line
// by line to its end, in a pane without a sideways scroll bar.
#include "AcceptanceTable.h"
#include "PrivateDisplay.h"
#include "RecordingLauncher.h"
#include "TableLayout.h"
#include "TextProbe.h"
#include "tools/hall-standin/StandinAdvertPage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

namespace {

namespace Page = StandinAdvertPage;

constexpr int32_t kGameId = 1234;
constexpr int kTabStripHeight = 24;

// Pixels within a few steps of the colour (0xRRGGBB): text is drawn with
// smoothed edges, its strokes in the colour itself.
bool IsNear(QRgb pixel, uint32_t dwRgb, int nSlack)
{
    return std::abs(qRed(pixel) - int((dwRgb >> 16) & 0xFF)) <= nSlack &&
           std::abs(qGreen(pixel) - int((dwRgb >> 8) & 0xFF)) <= nSlack &&
           std::abs(qBlue(pixel) - int(dwRgb & 0xFF)) <= nSlack;
}

struct Found {
    int nCount = 0;
    QRect bounds;
};

Found FindColour(const QImage &screen, const QRect &area, uint32_t dwRgb, int nSlack = 0)
{
    Found found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (IsNear(screen.pixel(x, y), dwRgb, nSlack)) {
                ++found.nCount;
                found.bounds |= QRect(x, y, 1, 1);
            }
    return found;
}

// What of the page the pane shows: its title's text, its picture (its
// colour round a square of another, the picture's own size) and its cell's
// background.
struct PageShown {
    Found title, picture, square, cell, link;
    bool All() const
    {
        return title.nCount >= 20 && picture.bounds.size() == QSize(Page::kPictureSide, Page::kPictureSide) &&
               square.bounds.size() == QSize(Page::kPictureSide / 2, Page::kPictureSide / 2) && cell.nCount >= 400 &&
               link.nCount >= 20;
    }
    bool None() const
    {
        return title.nCount == 0 && picture.nCount == 0 && square.nCount == 0 && cell.nCount == 0 && link.nCount == 0;
    }
};

PageShown LookAtPage(const QImage &screen, const QRect &area)
{
    PageShown shown;
    shown.title = FindColour(screen, area, Page::kTitleRgb, 8);
    shown.picture = FindColour(screen, area, Page::kPictureRgb);
    shown.square = FindColour(screen, area, Page::kSquareRgb);
    shown.cell = FindColour(screen, area, Page::kCellRgb);
    shown.link = FindColour(screen, area, Page::kLinkRgb, 8);
    return shown;
}

// The advert root the hall gave the table, from its log.
uint16_t AdvertPort(const AcceptanceTable &table)
{
    std::smatch match;
    const std::string strLog = table.HallLog();
    if (!std::regex_search(strLog, match, std::regex("advert root http://127\\.0\\.0\\.1:([0-9]+)")))
        return 0;
    return static_cast<uint16_t>(std::stoi(match[1].str()));
}

// The tabs are green shapes on the strip's darker ground, the score tab the
// last of them, drawn over the advert tab's right end: a point a little in
// from its own right end lies on it alone.
std::optional<QPoint> ScoreTab(const QImage &screen, const QRect &strip)
{
    constexpr int kInFromRight = 25;
    const int y = strip.center().y();
    for (int x = strip.right(); x >= strip.left() + kInFromRight; --x) {
        const QRgb pixel = screen.pixel(x, y);
        if (qGreen(pixel) > qRed(pixel) + 40 && qGreen(pixel) >= qBlue(pixel))
            return QPoint(x - kInFromRight, y);
    }
    return std::nullopt;
}

// The marks of the long page a line holds, in order.
std::vector<int> FindMarks(const std::string &strLine)
{
    static const std::regex mark(reinterpret_cast<const char *>(Page::kLongPageMark) + std::string("([0-9]+)"));
    std::vector<int> marks;
    for (auto it = std::sregex_iterator(strLine.begin(), strLine.end(), mark); it != std::sregex_iterator(); ++it)
        marks.push_back(std::stoi((*it)[1].str()));
    return marks;
}

std::string LastMarkedLine(const std::vector<std::string> &lines)
{
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (!FindMarks(*it).empty())
            return *it;
    return std::string();
}

// The long page is read far past the reader's limits: its element limit
// falls within the first two hundred marks, and its text limit ends the
// page some hundreds of marks further down.
constexpr int kMinLongPageMarks = 400;

// Why the page's lines are not the long page read line by line to its end:
// every row and list item on a line of its own and none lost, from the
// first to the last the page shows. Empty: they are.
std::string CheckLongPageLines(const std::vector<std::string> &lines)
{
    int nNext = 0;
    std::string strLast;
    for (size_t nLine = 0; nLine < lines.size(); ++nLine) {
        const std::vector<int> marks = FindMarks(lines[nLine]);
        if (marks.size() > 1)
            return "line " + std::to_string(nLine) + " holds " + std::to_string(marks.size()) + " rows or items: " +
                   lines[nLine].substr(0, 120);
        if (marks.empty())
            continue;
        if (marks[0] != nNext)
            return "line " + std::to_string(nLine) + " holds mark " + std::to_string(marks[0]) + " where " +
                   std::to_string(nNext) + " was due: " + lines[nLine].substr(0, 120);
        ++nNext;
        strLast = lines[nLine];
    }
    if (nNext < kMinLongPageMarks)
        return std::to_string(nNext) + " rows and items shown, the last: " + strLast.substr(0, 120);
    return std::string();
}

}  // namespace

TEST(Acceptance, TheAdvertTabShowsTheStandInsPageAndItsLinkOpensInTheBrowserAt1024x768)
{
    PrivateDisplay display(QSize(1024, 768));
    ASSERT_FALSE(display.Get().empty());
    AcceptanceTable table("advert-page-1024x768", display.Get());
    RecordingLauncher launcher(table.GetWorkDir(), RecordingLauncher::Return::AtOnce);
    TableSetup setup;
    setup.env = launcher.Env();
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());
    const TableLayout layout(table.PaneArea(),
                             SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini"));
    const QRect pane = layout.AdvertPane();
    const QRect page = pane.adjusted(0, kTabStripHeight, 0, 0);
    const QRect strip(pane.topLeft(), QSize(pane.width(), kTabStripHeight));

    PageShown shown;
    ASSERT_TRUE(table.WaitFor("the advert page with its text, picture and cell background", [&] {
        shown = LookAtPage(table.Grab("advert"), page);
        return shown.All();
    })) << "title " << shown.title.nCount << ", picture " << shown.picture.bounds.width() << "x"
        << shown.picture.bounds.height() << ", square " << shown.square.bounds.width() << "x"
        << shown.square.bounds.height() << ", cell " << shown.cell.nCount << ", link " << shown.link.nCount;
    // The square lies in the middle of its picture.
    EXPECT_EQ(shown.square.bounds.center(), shown.picture.bounds.center());

    const uint16_t nPort = AdvertPort(table);
    ASSERT_NE(nPort, 0) << table.HallLog();
    table.Click(shown.link.bounds.center());
    ASSERT_TRUE(table.WaitFor("the link's page in the desktop's browser", [&] { return launcher.WasStarted(); }));
    EXPECT_EQ(launcher.Given(), Page::GetLinkUrl(nPort, kGameId));

    // The score tab hides the page; the advert tab brings it back.
    const std::optional<QPoint> scoreTab = ScoreTab(table.Grab("tabs"), strip);
    ASSERT_TRUE(scoreTab);
    std::printf("[advert-page-1024x768] the score tab at %d,%d\n", scoreTab->x(), scoreTab->y());
    table.Click(*scoreTab);
    ASSERT_TRUE(table.WaitFor("the score board in place of the page", [&] {
        const QImage screen = table.Grab("scores");
        return LookAtPage(screen, page).None();
    }));
    table.Click(QPoint(strip.left() + 30, strip.center().y()));
    EXPECT_TRUE(table.WaitFor("the advert page back",
                              [&] { return LookAtPage(table.Grab("advert-again"), page).All(); }));
}

TEST(Acceptance, TheLongAdvertPageReadsLineByLineToItsEndWithoutASidewaysBarAt1920x1080)
{
    PrivateDisplay display(QSize(1920, 1080));
    ASSERT_FALSE(display.Get().empty());
    AcceptanceTable table("advert-long-page-1920x1080", display.Get());
    TextProbe probe(table);
    TableSetup setup;
    setup.env = probe.Env();
    setup.bLongAdvertPage = true;
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());

    std::optional<ProbedPage> page;
    std::string strWhy = "no probe";
    EXPECT_TRUE(table.WaitFor("the long page's lines in the advert pane", [&] {
        const std::optional<ProbedTexts> texts = probe.Read();
        page = texts ? texts->PageOf("CAdHistoryView/") : std::nullopt;
        strWhy = page ? CheckLongPageLines(page->lines) : "no page view";
        return strWhy.empty();
    })) << strWhy;
    ASSERT_TRUE(page);
    std::printf("[advert-long-page-1920x1080] %zu lines, the last row or item: %s, sideways range %d\n",
                page->lines.size(), LastMarkedLine(page->lines).c_str(), page->nSidewaysRange);
    EXPECT_TRUE(page->bVisible);
    // The page's tables are as wide as the pane and its words wrap: nothing
    // lies beside the pane to scroll to.
    EXPECT_FALSE(page->bSidewaysBar);
    EXPECT_EQ(page->nSidewaysRange, 0);
    table.Grab("long-page");
}
