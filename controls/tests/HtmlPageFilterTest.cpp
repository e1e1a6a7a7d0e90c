#include "controls/CHtmlPageFilter.h"
#include "controls/CHtmlPageStyle.h"
#include "controls/testing/CostlyPages.h"
#include "controls/testing/PageCost.h"
#include "controls/testing/ServedPageView.h"
#include "image/testing/AllocationMeter.h"

#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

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

// The selectors of the style sheets of a filtered page, which writes each
// rule on a line of its own.
int CountSheetSelectors(const QString &filtered)
{
    int nSelectors = 0;
    for (qsizetype nStart = filtered.indexOf(u"<style>"); nStart >= 0; nStart = filtered.indexOf(u"<style>", nStart + 1)) {
        const qsizetype nEnd = filtered.indexOf(u"</style>", nStart);
        for (QStringView rule : QStringView(filtered).mid(nStart + 7, nEnd - nStart - 7).split(u'\n', Qt::SkipEmptyParts))
            nSelectors += static_cast<int>(rule.left(rule.indexOf(u'{')).count(u',')) + 1;
    }
    return nSelectors;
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
        {"attributes quoted", "<a href='x\"y<' name=top>z</a>", "<a href=\"x&quot;y&lt;\" name=\"top\">z</a>"},
        {"empty elements hold nothing", "<br>y<img src=p.png>z", "<br>y<img src=\"p.png\">z"},
        {"a self-closed element holds nothing", "<div/>a<br/>", "<div></div>a<br>"},
        {"a page that ends inside a tag loses the tag", "ok<b class=\"x", "ok"},
        {"a body in the head ends the head", "<html><head><title>t</title><body>a",
         "<html><head><title>t</title></head><body>a</body></html>"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Filter(row.page), QString::fromUtf8(row.filtered));
    }
}

// Only what the allowlist names reaches the browser, every number within
// its clamp; the rest goes as markup and its text stays.
TEST(HtmlPageFilterTest, RebuildsThePageFromTheAllowlist)
{
    const struct {
        const char *name;
        const char *page;
        const char *filtered;
    } rows[] = {
        {"unknown elements go, their text stays",
         "<form><input name=a>x<marquee>y</marquee><nobr>z</nobr><pre>p</pre></form><meta charset=gbk>",
         "xyzp"},
        {"attributes outside the list go", "<p onclick=x title=t align=CENTER nowrap>a",
         "<p align=\"center\">a</p>"},
        {"a picture without an address goes", "<img width=9>x<img src=a.png width=99999 height=50% border=3>",
         "x<img src=\"a.png\" width=\"2048\" height=\"50%\">"},
        {"table gaps, borders and sizes clamped",
         "<table cellpadding=25000000 cellspacing=16777217 border=70 width=100000 bgcolor=#AbC><tr>"
         "<td width=250% height=-4 valign=TOP bgcolor=\"red;x\">t</table>",
         "<table cellpadding=\"32\" cellspacing=\"32\" border=\"8\" width=\"2048\" bgcolor=\"#AbC\"><tr>"
         "<td width=\"100%\" height=\"0\" valign=\"top\">t</td></tr></table>"},
        {"a font's size, faces and colour",
         "<font size=+9 face=\"Arial, 'SimSun'\" color=#F00>a</font><font size=-7 face=\"x<y\">b</font>",
         "<font size=\"7\" face=\"Arial,SimSun\" color=\"#F00\">a</font><font size=\"1\">b</font>"},
        {"CSS sizes in a style attribute clamped",
         "<span style=\"font-size:2147483647px; line-height:100000%; letter-spacing:9999px; "
         "margin-left:-5000px; position:absolute; color:red !important; word-spacing:999999999px\">a</span>",
         "<span style=\"font-size: 48px; line-height: 300%; letter-spacing: 8px; margin-left: 0px; color: red; "
         "word-spacing: 32px\">a</span>"},
        {"points clamped, units the browser reads only", "<p style='font-size:32767pt;margin:1em 99999px;line-height:9'>a",
         "<p style=\"font-size: 36pt\">a</p>"},
        {"a value hidden in an entity or a comment goes",
         "<p style=\"color:red&#59;font-size:9999px; font-size:/**/9000pt; color:&#114;ed\">a",
         "<p style=\"font-size: 48px\">a</p>"},
        {"a style sheet rebuilt: no comment, string, at-rule or complex selector",
         "<style>/* { */ a[title=\"{\"]{color:red} @media screen { p { font-size: 900px } } @import 'x'; "
         "td .x > b:hover, #n, p.c{ font-size:100pt; behavior:url(x) } q{color:red} p{}</style>a",
         "<style>td .x > b:hover { font-size: 36pt }\n#n { font-size: 36pt }\np.c { font-size: 36pt }\n</style>a"},
        {"a selector met again is one rule, the sheets one sheet where the first stood",
         "<b>x</b><style>* {color:red}</style>y<style>*{font-size:9px} b{color:red}</style>",
         "<b>x</b><style>* { color: red; font-size: 9px }\nb { color: red }\n</style>y"},
        {"a style sheet keeps no '<'", "<style>p{color:red}<x</style>a", "<style>p { color: red }\n</style>a"},
        {"a block closes the paragraph round it", "<table><tr><td><p>a<b>b<table><tr><td>c</table>d</table>",
         "<table><tr><td><p>a<b>b</b></p><table><tr><td>c</td></tr></table>d</td></tr></table>"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Filter(row.page).toStdString(), row.filtered);
    }
}

// A run of text gets a place to break every kMaxRunChars characters (an
// entity is one); a space starts a new run.
TEST(HtmlPageFilterTest, LongRunsOfTextGetBreaks)
{
    constexpr int kRun = CHtmlPageFilter::kMaxRunChars;
    const QString zwsp(QChar(0x200B));
    EXPECT_EQ(CHtmlPageFilter::Filter(Repeat(u"a", 2 * kRun + 2)),
              Repeat(u"a", kRun) + zwsp + Repeat(u"a", kRun) + zwsp + u"aa"_qs);
    EXPECT_EQ(CHtmlPageFilter::Filter(Repeat(u"&nbsp;", kRun + 1)), Repeat(u"&nbsp;", kRun) + zwsp + u"&nbsp;"_qs);
    const QString words = Repeat(u"a", kRun) + u" "_qs + Repeat(u"b", kRun);
    EXPECT_EQ(CHtmlPageFilter::Filter(words), words);
    // A run goes on through inline markup.
    EXPECT_EQ(CHtmlPageFilter::Filter(Repeat(u"a", kRun) + u"<b>b</b>"_qs), Repeat(u"a", kRun) + u"<b>"_qs + zwsp + u"b</b>"_qs);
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
    QString backgrounds = u"<table>"_qs;
    for (int i = 0; i < CHtmlPageFilter::kMaxPictures + 1; ++i)
        backgrounds += QStringLiteral("<tr><td background=b") + QString::number(i) + QStringLiteral(".png>x");
    EXPECT_EQ(CHtmlPageFilter::Filter(backgrounds).count(u"background="), CHtmlPageFilter::kMaxPictures);

    // Past the table's columns a row's cells go with their text.
    const QString wide = u"<table><tr>"_qs + Repeat(u"<td>x", CHtmlPageFilter::kMaxTableColumns + 2) + u"<tr><td>y"_qs;
    EXPECT_EQ(CHtmlPageFilter::Filter(wide), u"<table><tr>"_qs + Repeat(u"<td>x</td>", CHtmlPageFilter::kMaxTableColumns) +
                                                 u"</tr><tr><td>y</td></tr></table>"_qs);

    const QString elements = Repeat(u"<br>", CHtmlPageFilter::kMaxElements + 10) + QStringLiteral("<b>x</b>");
    EXPECT_EQ(CHtmlPageFilter::Filter(elements), Repeat(u"<br>", CHtmlPageFilter::kMaxElements) + QStringLiteral("x"));

    // Selectors past the page's count go, in the sheet and in the sheets after it.
    QString sheets = u"<style>"_qs;
    for (int i = 0; i < 40; ++i)
        sheets += u"b.c"_qs + QString::number(i) + u" i,"_qs;
    sheets += u"u{color:red}</style><style>p.a{color:red}"_qs;
    for (int i = 0; i < 30; ++i)
        sheets += u"p.d"_qs + QString::number(i) + u"{color:red}"_qs;
    sheets += u"</style>"_qs;
    const QString filteredSheets = CHtmlPageFilter::Filter(sheets);
    EXPECT_EQ(CountSheetSelectors(filteredSheets), CHtmlPageFilter::kMaxStyleSelectors);
    EXPECT_TRUE(filteredSheets.contains(u"p.d21 {"));
    EXPECT_FALSE(filteredSheets.contains(u"p.d22 {"));
    // The more elements, the fewer declarations (one a rule here).
    const QString manyElements = sheets + Repeat(u"<b>x</b>", CHtmlPageFilter::kMaxElements);
    EXPECT_EQ(CountSheetSelectors(CHtmlPageFilter::Filter(manyElements)),
              CHtmlPageFilter::kMaxStyleMatches / CHtmlPageFilter::kMaxElements);

    // The page's text stops at its length.
    const QString text = CHtmlPageFilter::Filter(Repeat(u"ab ", CHtmlPageFilter::kMaxTextChars));
    EXPECT_EQ(text.size(), CHtmlPageFilter::kMaxTextChars);
    // In a table it counts twice.
    const QString cell = CHtmlPageFilter::Filter(u"<table><tr><td>"_qs + Repeat(u"ab ", CHtmlPageFilter::kMaxTextChars));
    EXPECT_EQ(cell, u"<table><tr><td>"_qs + Repeat(u"ab ", CHtmlPageFilter::kMaxTextChars / 6) +
                        u"ab"_qs.left(CHtmlPageFilter::kMaxTextChars / 2 % 3) + u"</td></tr></table>"_qs);

    // Tables nested past the limit lose their rows and cells, not their text.
    QString tables;
    for (int i = 0; i <= CHtmlPageFilter::kMaxTableNesting; ++i)
        tables += u"<table><tr><td>"_qs + QString::number(i);
    const QString nestedTables = CHtmlPageFilter::Filter(tables + u"</table>after"_qs);
    EXPECT_EQ(nestedTables.count(u"<table>"), CHtmlPageFilter::kMaxTableNesting);
    EXPECT_EQ(nestedTables.count(u"<td>"), CHtmlPageFilter::kMaxTableNesting);
    EXPECT_TRUE(nestedTables.contains(QString::number(CHtmlPageFilter::kMaxTableNesting - 1) +
                                      QString::number(CHtmlPageFilter::kMaxTableNesting) + u"after"_qs));
}

// Pages of 64 KiB made of one costly pattern each (controls/testing/
// CostlyPages), shown with every picture they ask for served. Each must
// reach the browser rebuilt within the filter's limits, which the document
// it built shows in every build, its pictures laid out once, and pictures
// of more than the view's budget refused; the sanitizer build also holds
// the heap it took to 64 MiB. How long each takes is a figure of the page
// bench (bench/page_view) and a bound of the page fuzz target's slow inputs.
TEST(HtmlPageFilterTest, PagesOfACostlyPatternAreShownWithinTheLimits)
{
    const std::string small = MakePngPicture(24, 16);
    const std::string huge = MakePngPicture(4000, 4000);
    for (const CostlyPage &page : MakeCostlyPages()) {
        SCOPED_TRACE(page.strName);
        const std::string strBody = GetCostlyPageBody(page);
        const bool bHuge = page.ePicture == CostlyPage::Picture::Huge;
        ServedPageView view;
        fixtures::AllocationMeter meter;
        const ServedPageView::Shown shown = view.Show(strBody, bHuge ? huge : small);
        ASSERT_TRUE(shown.bComplete);
        if (meter.IsAvailable())
            EXPECT_LE(meter.GetPeakBytes(), uint64_t{64} << 20);
        const PageCost cost = MeasurePageCost(*view.document());
        EXPECT_LE(cost.nTableCells, CHtmlPageFilter::kMaxTableCells);
        EXPECT_LE(cost.nTables, CHtmlPageFilter::kMaxTables);
        EXPECT_LE(cost.nTableDepth, CHtmlPageFilter::kMaxTableNesting);
        EXPECT_LE(cost.fTableGap, CHtmlPageStyle::kMaxTableGapPixels);
        EXPECT_LE(cost.fFontPixels, CHtmlPageStyle::kMaxFontPixels);
        EXPECT_LE(cost.fMargin, CHtmlPageStyle::kMaxMarginPixels);
        EXPECT_LE(cost.fLetterSpacing, CHtmlPageStyle::kMaxWordSpacingPixels);
        EXPECT_LE(cost.fFixedLineHeight, CHtmlPageStyle::kMaxLineHeightPixels);
        EXPECT_LE(cost.fLineHeightPercent, CHtmlPageStyle::kMaxLineHeightPercent);
        EXPECT_LE(cost.nLongestRun, CHtmlPageFilter::kMaxRunChars);
        // Text, the breaks put in it, and a block end for each block or cell.
        EXPECT_LE(cost.nTextChars, CHtmlPageFilter::kMaxTextChars + CHtmlPageFilter::kMaxTextChars / CHtmlPageFilter::kMaxRunChars +
                                       CHtmlPageFilter::kMaxElements + CHtmlPageFilter::kMaxTableCells);
        EXPECT_LE(CountSheetSelectors(CHtmlPageFilter::Filter(QString::fromStdString(strBody))),
                  CHtmlPageFilter::kMaxStyleSelectors);
        EXPECT_LE(shown.nPictureRequests, static_cast<size_t>(CHtmlPageFilter::kMaxPictures));
        // All pictures arrive in one round and are laid out once; one that
        // declares more than the budget is never stored.
        EXPECT_LE(view.GetPictureLayouts(), 1);
        EXPECT_EQ(view.GetPictureLayouts(), shown.nPictureRequests > 0 && !bHuge ? 1 : 0);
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
