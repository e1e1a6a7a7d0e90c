#include "controls/CFixHtmlView.h"
#include "controls/CHtmlPageFilter.h"
#include "controls/testing/FakeHtmlLoader.h"
#include "controls/testing/PageCost.h"
#include "image/testing/AllocationMeter.h"

#include <QCoreApplication>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/resource.h>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
#ifdef NDEBUG
constexpr bool kOptimised = !kSanitized;
#else
constexpr bool kOptimised = false;
#endif

QString Filter(const char *pszPage)
{
    return CHtmlPageFilter::Filter(QString::fromUtf8(pszPage));
}

QString Repeat(QStringView unit, int nCount)
{
    QString text;
    for (int i = 0; i < nCount; ++i)
        text += unit;
    return text;
}

}  // namespace

// The page comes out in one plain form: every element closed where the
// browser would close it, attributes quoted, what has no place dropped.
TEST(HtmlPageFilterTest, WritesThePageInOnePlainForm)
{
    const struct {
        const char *name;
        const char *page;
        const char *filtered;
    } rows[] = {
        {"plain text stays", "a &amp; b\n\xe5\xb9\xbf", "a &amp; b\n\xe5\xb9\xbf"},
        {"cells closed by cells and rows", "<table><tr><td>a<td>b<tr><th>c</table>",
         "<table><tr><td>a</td><td>b</td></tr><tr><th>c</th></tr></table>"},
        {"a section holds rows", "<table><tbody><tr><td>a</tbody></table>",
         "<table><tbody><tr><td>a</td></tr></tbody></table>"},
        {"spans cut to the limit, blanks and signs read", "<table><tr><td colspan=99999 rowspan=' +3 '>x</table>",
         "<table><tr><td colspan=\"16\" rowspan=\"3\">x</td></tr></table>"},
        {"a span that is no number is one", "<table><tr><td colspan=2x rowspan=0>x</table>",
         "<table><tr><td>x</td></tr></table>"},
        {"only the first of an attribute counts", "<table><tr><td colspan=2 colspan=60000>x</table>",
         "<table><tr><td colspan=\"2\">x</td></tr></table>"},
        {"a cell outside a table keeps its text", "<td colspan=99999>a<td colspan=99999>b", "ab"},
        {"a row outside a table keeps its text", "<tr><td>a</tr>", "a"},
        {"paragraphs close paragraphs", "<p>a<p>b<li>c<li>d", "<p>a</p><p>b<li>c</li><li>d</li></p>"},
        {"a close tag closes what it encloses", "<b><i>a</b>b</i>", "<b><i>a</i></b>b"},
        {"a close tag with no open element goes", "a</font></p>b", "ab"},
        {"comments, declarations and scripts go", "<!DOCTYPE html><?xml x?><!-- <table> -->a<script>b<td></SCRIPT>c",
         "ac"},
        {"a lone '<' becomes text", "a < b <3 <", "a &lt; b &lt;3 &lt;"},
        {"attributes quoted", "<a href='x\"y' title=t name=\"a>b\" nowrap>z</a>",
         "<a href=\"x&quot;y\" title=\"t\" name=\"a&gt;b\" nowrap>z</a>"},
        {"empty elements the browser would open are closed", "<input name=a>x<br>y<img src=p.png>",
         "<input name=\"a\"></input>x<br>y<img src=\"p.png\">"},
        {"a self-closed element holds nothing", "<div/>a<br/>", "<div></div>a<br>"},
        {"a style sheet keeps no '<'", "<style>p{color:red}<x</style>a", "<style>p{color:red}x</style>a"},
        {"a page that ends inside a tag loses the tag", "ok<b class=\"x", "ok"},
        {"a body in the head ends the head", "<html><head><title>t</title><body>a",
         "<html><head><title>t</title></head><body>a</body></html>"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Filter(row.page), QString::fromUtf8(row.filtered));
    }
}

TEST(HtmlPageFilterTest, WhatPassesALimitIsDroppedAndItsTextKept)
{
    constexpr int kDepth = CHtmlPageFilter::kMaxNestingDepth;
    const QString nested = Repeat(u"<div>", kDepth + 10) + QStringLiteral("x") + Repeat(u"</div>", kDepth + 10) + QStringLiteral("after");
    EXPECT_EQ(CHtmlPageFilter::Filter(nested), Repeat(u"<div>", kDepth) + QStringLiteral("x") + Repeat(u"</div>", kDepth) + QStringLiteral("after"));

    QString pictures;
    for (int i = 0; i < CHtmlPageFilter::kMaxPictures + 5; ++i)
        pictures += QStringLiteral("<img src=p") + QString::number(i) + QStringLiteral(".png>");
    pictures += QStringLiteral("<img src=p0.png><img src=p70.png><td background=p71.png>");
    const QString filtered = CHtmlPageFilter::Filter(pictures);
    EXPECT_EQ(filtered.count(u"<img"), CHtmlPageFilter::kMaxPictures);
    EXPECT_FALSE(filtered.contains(u"p64.png"));
    const QString repeated = CHtmlPageFilter::Filter(Repeat(u"<img src=spacer.gif>", 300));
    EXPECT_EQ(repeated.count(u"<img"), CHtmlPageFilter::kMaxPictures);
    // Backgrounds are addresses too: past the limit the element stays without one.
    QString backgrounds;
    for (int i = 0; i < CHtmlPageFilter::kMaxPictures + 1; ++i)
        backgrounds += QStringLiteral("<p background=b") + QString::number(i) + QStringLiteral(".png>");
    EXPECT_EQ(CHtmlPageFilter::Filter(backgrounds).count(u"background="), CHtmlPageFilter::kMaxPictures);

    // Past the table's columns a row's cells go with their text.
    const QString wide = u"<table><tr>"_qs + Repeat(u"<td>x", CHtmlPageFilter::kMaxTableColumns + 2) + u"<tr><td>y"_qs;
    EXPECT_EQ(CHtmlPageFilter::Filter(wide), u"<table><tr>"_qs + Repeat(u"<td>x</td>", CHtmlPageFilter::kMaxTableColumns) +
                                                 u"</tr><tr><td>y</td></tr></table>"_qs);

    const QString elements = Repeat(u"<br>", CHtmlPageFilter::kMaxElements + 10) + QStringLiteral("<b>x</b>");
    EXPECT_EQ(CHtmlPageFilter::Filter(elements), Repeat(u"<br>", CHtmlPageFilter::kMaxElements) + QStringLiteral("x"));

    const QString sheets = QStringLiteral("<style>") + Repeat(u"b i,", 40) + QStringLiteral("u{}</style><style>") +
                          Repeat(u"p,", 30) + QStringLiteral("p{}</style>");
    EXPECT_EQ(CHtmlPageFilter::Filter(sheets).count(u"<style>"), 1);
}

namespace {

// The view as the advert pane holds it, with a loader that fails every
// picture.
class MeasuredView : public CFixHtmlView {
public:
    explicit MeasuredView(FakeHtmlLoader *&pLoader) : CFixHtmlView(nullptr, MakeLoader(pLoader)) { resize(300, 200); }

private:
    static std::unique_ptr<IHtmlLoader> MakeLoader(FakeHtmlLoader *&pLoader)
    {
        auto loader = std::make_unique<FakeHtmlLoader>();
        pLoader = loader.get();
        return loader;
    }
};

double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

uint64_t PeakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

// A page of 64 KiB: the head, then the unit made by its number as often as
// it fits.
QString MakePage(QStringView head, const std::function<QString(int)> &unit)
{
    constexpr qsizetype kPageBytes = 64 * 1024;
    QString page = head.toString();
    for (int i = 0;; ++i) {
        const QString next = unit(i);
        if (page.size() + next.size() > kPageBytes)
            return page;
        page += next;
    }
}

struct Shown {
    PageCost cost;
    size_t nPictureRequests = 0;
    double fMilliseconds = 0;
    uint64_t nPeakHeapBytes = 0;
    uint64_t nPeakResidentGrowth = 0;
};

Shown ShowPage(const QString &page)
{
    FakeHtmlLoader *pLoader = nullptr;
    MeasuredView view(pLoader);
    view.Navigate("http://ads.example.com/zq.htm");
    const QByteArray utf8 = "<meta charset=utf-8>" + page.toUtf8();
    const uint64_t nResident = PeakResidentBytes();
    fixtures::AllocationMeter meter;
    const double fStart = ThreadMilliseconds();
    EXPECT_TRUE(pLoader->Complete(0, utf8.toStdString()));
    QCoreApplication::sendPostedEvents();
    view.document()->size();
    view.grab();  // painting asks for the pictures
    Shown shown;
    shown.fMilliseconds = ThreadMilliseconds() - fStart;
    shown.nPeakHeapBytes = meter.IsAvailable() ? meter.GetPeakBytes() : 0;
    shown.nPeakResidentGrowth = PeakResidentBytes() - std::min(PeakResidentBytes(), nResident);
    shown.cost = MeasurePageCost(*view.document());
    shown.nPictureRequests = pLoader->GetRequests().size() - 1;
    return shown;
}

}  // namespace

// Pages of 64 KiB made of one costly pattern each: cells spanning the
// browser's most columns (with and without a table round them), tables and
// blocks nested thousands deep, thousands of distinct pictures. Each must
// reach the browser within the filter's limits, which the document it built
// shows in every build; the sanitizer build also holds the heap it took
// to 64 MiB, and the optimised build the processor time of the page to
// 100 ms (the best of three tries, so that a busy machine cannot fail it)
// and its resident memory to 64 MiB.
TEST(HtmlPageFilterTest, PagesOfACostlyPatternLayOutWithinTheLimits)
{
    const struct {
        const char *name;
        QString page;
    } rows[] = {
        {"cells spanning 99999 columns, no table", MakePage(u"", [](int) { return u"<td colspan=99999>"_qs; })},
        {"cells spanning 65534 columns in a row",
         MakePage(u"<table><tr>", [](int) { return u"<td colspan=65534>x"_qs; })},
        {"cells spanning 65534 rows and columns",
         MakePage(u"<table>", [](int) { return u"<tr><td colspan=65534 rowspan=65534>x<td rowspan=9>y"_qs; })},
        {"many narrow cells in many rows", MakePage(u"<table>", [](int n) {
             return n % 100 == 0 ? u"<tr><td>x"_qs : u"<td>x"_qs;
         })},
        {"tables nested", MakePage(u"", [](int) { return u"<table><tr><td>x"_qs; })},
        {"blocks nested", MakePage(u"", [](int) { return u"<div>"_qs; })},
        {"lists nested", MakePage(u"", [](int) { return u"<ul><li>x"_qs; })},
        {"distinct pictures", MakePage(u"", [](int n) { return QStringLiteral("<img src=p") + QString::number(n) + QStringLiteral(".gif>"); })},
        {"one picture again and again", MakePage(u"", [](int) { return u"<img src=spacer.gif>"_qs; })},
        {"distinct backgrounds", MakePage(u"<table><tr>", [](int n) {
             return QStringLiteral("<td background=b") + QString::number(n) + QStringLiteral(".gif>x");
         })},
        {"distinct style backgrounds", MakePage(u"", [](int n) {
             return QStringLiteral("<p style='background-image:url(s") + QString::number(n) + QStringLiteral(".gif)'>x");
         })},
        {"a style sheet tried on deep elements", MakePage(QStringLiteral("<style>") + Repeat(u"b b b b b b{color:red}", 800) +
                                                              QStringLiteral("</style>"),
                                                          [](int) { return u"<b>x"_qs; })},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_GT(row.page.size(), 60 * 1024);
        Shown shown = ShowPage(row.page);
        EXPECT_LE(shown.cost.nTableCells, CHtmlPageFilter::kMaxTableCells);
        EXPECT_LE(shown.cost.nTables, CHtmlPageFilter::kMaxTables);
        // A level of tables takes a table, a row and a cell.
        EXPECT_LE(shown.cost.nTableDepth, (CHtmlPageFilter::kMaxNestingDepth + 2) / 3);
        EXPECT_LE(shown.nPictureRequests, static_cast<size_t>(CHtmlPageFilter::kMaxPictures));
        EXPECT_LE(shown.nPeakHeapBytes, uint64_t{64} << 20);
        if (!kOptimised)
            continue;
        for (int nTry = 1; nTry < 3 && shown.fMilliseconds >= 100; ++nTry)
            shown.fMilliseconds = std::min(shown.fMilliseconds, ShowPage(row.page).fMilliseconds);
        std::printf("%s: %.1f ms, resident +%llu MiB\n", row.name, shown.fMilliseconds,
                    static_cast<unsigned long long>(shown.nPeakResidentGrowth >> 20));
        EXPECT_LT(shown.fMilliseconds, 100.0);
        EXPECT_LE(shown.nPeakResidentGrowth, uint64_t{64} << 20);
    }
}

// A page as the game's web server sends it passes whole: the same text
// and the same tables as the browser makes of it unfiltered.
TEST(HtmlPageFilterTest, AnOrdinaryPagePassesWhole)
{
    const QString page = QString::fromUtf8(
        "<html><head><meta http-equiv=Content-Type content='text/html; charset=gb2312'>"
        "<title>\xe5\xb9\xbf\xe5\x91\x8a</title><style>.f12{font-size:12px} a:link{color:#003399}</style></head>"
        "<body bgcolor=#FFFFFF leftmargin=0 topmargin=0><!-- top -->"
        "<table width=100% border=0 cellspacing=0 cellpadding=2><tr><td colspan=3 align=center>"
        "<img src=images/top.gif width=160 height=40></td></tr>"
        "<tr><td rowspan=2><img src=images/spacer.gif width=4></td><td class=f12><a href=news.htm>"
        "<font color=red>\xe6\x96\xb0</font> news</a><br>line two</td><td>x</td></tr>"
        "<tr><td>a<td>b</tr></table><p>one<p>two<ul><li>i<li>j</ul>"
        "<table><tr><td><table border=1><tr><td>inner</td></tr></table></td></tr></table></body></html>");
    QTextBrowser plain;
    plain.setHtml(page);
    QTextBrowser filtered;
    filtered.setHtml(CHtmlPageFilter::Filter(page));
    EXPECT_EQ(filtered.toPlainText(), plain.toPlainText());
    const PageCost plainCost = MeasurePageCost(*plain.document());
    const PageCost filteredCost = MeasurePageCost(*filtered.document());
    ASSERT_EQ(plainCost.nTables, 3);
    EXPECT_EQ(filteredCost.nTableCells, plainCost.nTableCells);
    EXPECT_EQ(filteredCost.nTables, plainCost.nTables);
    EXPECT_EQ(filteredCost.nTableDepth, plainCost.nTableDepth);
    EXPECT_EQ(filtered.documentTitle(), plain.documentTitle());
}
