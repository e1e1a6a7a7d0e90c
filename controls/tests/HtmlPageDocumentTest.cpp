#include "controls/page/CHtmlPageBuilder.h"
#include "controls/page/CHtmlPageReader.h"
#include "controls/page/CHtmlPageStyle.h"
#include "controls/testing/CostlyPages.h"
#include "controls/testing/PageCost.h"
#include "controls/testing/ServedPageView.h"
#include "image/testing/AllocationMeter.h"

#include <QFile>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

#include <memory>

namespace {

QString Repeat(QStringView unit, int nCount)
{
    QString text;
    for (int i = 0; i < nCount; ++i)
        text += unit;
    return text;
}

QString DescribeLength(const QTextLength &length)
{
    return QString::number(length.rawValue()) + (length.type() == QTextLength::PercentageLength ? u"%"_qs : u"px"_qs);
}

QString DescribeValue(const QColor &color) { return color.name(); }
QString DescribeValue(const QString &text) { return text; }
QString DescribeValue(const QStringList &names) { return names.join(u','); }
QString DescribeValue(int nValue) { return QString::number(nValue); }
QString DescribeValue(bool bValue) { return QString::number(bValue ? 1 : 0); }
QString DescribeValue(Qt::Alignment align) { return QString::number(align.toInt(), 16); }
QString DescribeValue(const QTextLength &length) { return DescribeLength(length); }
template <typename Enum>
    requires std::is_enum_v<Enum>
QString DescribeValue(Enum eValue)
{
    return QString::number(static_cast<int>(eValue));
}

// An element's resolved style in CSS words, every field the style has in
// its one order.
QString DescribeStyle(const CHtmlPageStyle::Values &style)
{
    QStringList parts;
    CHtmlPageStyle::Values::ForEachField([&](const CHtmlPageStyle::Values::Field &field, auto get) {
        if (const auto &value = get(style))
            parts.append(QString::fromLatin1(field.pszName) + u':' + DescribeValue(*value) +
                         QString::fromLatin1(field.pszUnit));
    });
    return parts.join(u';');
}

// The tree in markup form, for assertions: each element with the values
// the reader read, its text as it stands.
QString Describe(const CHtmlPageTree &tree, int nNode = 0)
{
    const CHtmlPageNode &node = tree.GetNode(nNode);
    if (nNode != 0 && node.IsText())
        return node.text;
    QString out;
    if (nNode != 0) {
        out += u'<' + node.name;
        const auto add = [&out](const char *pszName, const QString &value) {
            out += u' ' + QString::fromLatin1(pszName) + u'=' + value;
        };
        if (!node.strId.isEmpty())
            add("id", node.strId);
        if (!node.classes.isEmpty())
            add("class", node.classes.join(u','));
        if (!node.strHref.isEmpty())
            add("href", node.strHref);
        if (!node.strAnchor.isEmpty())
            add("name", node.strAnchor);
        if (!node.strPicture.isEmpty())
            add("src", node.strPicture);
        if (node.nColumnSpan > 1)
            add("colspan", QString::number(node.nColumnSpan));
        if (node.nRowSpan > 1)
            add("rowspan", QString::number(node.nRowSpan));
        if (node.cellPadding)
            add("cellpadding", QString::number(*node.cellPadding));
        if (node.cellSpacing)
            add("cellspacing", QString::number(*node.cellSpacing));
        if (node.border)
            add("border", QString::number(*node.border));
        const QString style = DescribeStyle(node.style);
        if (!style.isEmpty())
            add("style", style);
        out += u'>';
    }
    for (int nChild : node.children)
        out += Describe(tree, nChild);
    if (nNode != 0 && node.name != u"br" && node.name != u"img" && node.name != u"hr")
        out += u"</"_qs + node.name + u'>';
    return out;
}

QString ReadSharedInput(const char *pszName)
{
    QFile file(QStringLiteral(MJ_TEST_DATA_DIR "/") + QString::fromLatin1(pszName));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << pszName;
    return QString::fromUtf8(file.readAll());
}

QString Read(const char *pszPage)
{
    return Describe(CHtmlPageReader::Read(QString::fromUtf8(pszPage)));
}

}  // namespace

// Elements are placed where a browser places them, and what has no place
// goes as markup with its text kept.
TEST(HtmlPageDocumentTest, PlacesElementsAsABrowserDoes)
{
    const struct {
        const char *name;
        const char *page;
        const char *tree;
    } rows[] = {
        {"references decoded, text kept", "a &amp; b&lt;&#x5E7F;&#24191;&bogus; &#0;\n\xe5\xb9\xbf",
         "a & b<\xe5\xb9\xbf\xe5\xb9\xbf&bogus; \xef\xbf\xbd\n\xe5\xb9\xbf"},
        {"cells closed by cells and rows", "<table><tr><td>a<td>b<tr><th>c</table>",
         "<table><tr><td>a</td><td>b</td></tr><tr><th>c</th></tr></table>"},
        {"a section holds rows", "<table><tbody><tr><td>a</tbody></table>",
         "<table><tbody><tr><td>a</td></tr></tbody></table>"},
        {"spans cut to the limit, blanks and signs read", "<table><tr><td colspan=99999 rowspan=' +3 '>x</table>",
         "<table><tr><td colspan=16 rowspan=3>x</td></tr></table>"},
        {"a span that is no number is one", "<table><tr><td colspan=2x rowspan=0>x</table>",
         "<table><tr><td>x</td></tr></table>"},
        {"only the first of an attribute counts", "<table><tr><td colspan=2 colspan=60000>x</table>",
         "<table><tr><td colspan=2>x</td></tr></table>"},
        {"a cell outside a table keeps its text", "<td colspan=99999>a<td colspan=99999>b", "ab"},
        {"a row outside a table keeps its text", "<tr><td>a</tr>", "a"},
        {"paragraphs close paragraphs", "<p>a<p>b<li>c<li>d", "<p>a</p><p>b<li>c</li><li>d</li></p>"},
        {"a close tag closes what it encloses", "<b><i>a</b>b</i>", "<b><i>a</i></b>b"},
        {"a close tag with no open element goes", "a</font></p>b", "ab"},
        {"comments, declarations and scripts go", "<!DOCTYPE html><?xml x?><!-- <table> -->a<script>b<td></SCRIPT>c",
         "ac"},
        {"a lone '<' is text", "a < b <3 <", "a < b <3 <"},
        {"attribute references decoded", "<a href='x&amp;y&quot;<' name=top>z</a>", "<a href=x&y\"< name=top>z</a>"},
        {"empty elements hold nothing", "<br>y<img src=p.png>z", "<br>y<img src=p.png>z"},
        {"a self-closed element holds nothing", "<div/>a<br/>", "<div></div>a<br>"},
        {"a page that ends inside a tag loses the tag", "ok<b class=\"x", "ok"},
        {"the title is no text of the page", "<html><head><title>t &amp; u</title><body>a",
         "<html><head></head><body>a</body></html>"},
        {"a style sheet is no text either, whatever it holds",
         "<style>a{background-image:url(</&#115;tyle><table><tr><td\vcolspan=5000>x</td></tr></table>)}</style>b",
         "b"},
        {"a blank that is no blank of the page stays in a name", "<table><tr><td\vcolspan=5000>x</table>",
         "<table><tr><td>x</td></tr></table>"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Read(row.page).toStdString(), row.tree);
    }
    EXPECT_EQ(CHtmlPageReader::Read(u"<title>t &amp; u</title>"_qs).GetTitle(), u"t & u"_qs);
}

// Only what the allowlist names is kept, every value read into its field
// within its clamp; the rest goes as markup and its text stays.
TEST(HtmlPageDocumentTest, KeepsOnlyTheAllowlistWithinItsClamps)
{
    const struct {
        const char *name;
        const char *page;
        const char *tree;
    } rows[] = {
        {"unknown elements go, their text stays",
         "<form><input name=a>x<marquee>y</marquee><nobr>z</nobr><pre>p</pre></form><meta charset=gbk>", "xyzp"},
        {"attributes outside the list go", "<p onclick=x title=t align=CENTER nowrap>a", "<p style=align:4>a</p>"},
        {"a picture without an address goes", "<img width=9>x<img src=a.png width=99999 height=50% border=3>",
         "x<img src=a.png style=width:2048px;height:50%>"},
        {"table gaps, borders and sizes clamped",
         "<table cellpadding=25000000 cellspacing=16777217 border=70 width=100000 bgcolor=#AbC><tr>"
         "<td width=250% height=-4 valign=TOP bgcolor=\"red;x\">t</table>",
         "<table cellpadding=32 cellspacing=32 border=8 style=background:#aabbcc;width:2048px><tr>"
         "<td style=vertical-align:4;width:100%;height:0px>t</td></tr></table>"},
        {"a font's size, faces and colour",
         "<font size=+9 face=\"Arial, 'SimSun'\" color=#F00>a</font><font size=-7 face=\"x<y\">b</font>",
         "<font style=color:#ff0000;font-step:4;font-family:Arial,SimSun>a</font><font style=font-step:-2>b</font>"},
        {"CSS sizes in a style attribute clamped",
         "<span style=\"font-size:2147483647px; line-height:100000%; letter-spacing:9999px; "
         "margin-left:-5000px; position:absolute; color:red !important; word-spacing:999999999px\">a</span>",
         "<span style=color:#ff0000;font-size:48px;line-height:300%;letter-spacing:8;word-spacing:32;margin-left:0>a"
         "</span>"},
        {"points clamped, units the browser reads only",
         "<p style='font-size:32767pt;margin:1em 99999px;line-height:9'>a", "<p style=font-size:36pt>a</p>"},
        {"references in a style attribute are read as its characters",
         "<p style=\"color:red&#59;font-size:9999px; font-size:/**/9000pt; color:&#114;ed\">a",
         "<p style=color:#ff0000;font-size:48px>a</p>"},
        {"a reference is a character of the declarations, not their end",
         "<p style=\"background-image:url(x&#34;&#41;;padding:25000000px;font-size:5000px;a:&#40;&#34;)\">a", "<p>a</p>"},
        {"what a reference leaves outside the address is read and clamped",
         "<p style=\"background-image:url(x&#41;;padding:25000000px;font-size:5000px\">a",
         "<p style=background-image:x;font-size:48px;padding-top:32;padding-right:32;padding-bottom:32;padding-left:32>a</p>"},
        {"a style sheet: no comment, string, at-rule or complex selector; the sheet applied by specificity",
         "<style>/* { */ a[title=\"{\"]{color:red} @media screen { p { font-size: 40px } } @import 'x'; "
         "td .x > b:hover, #n, p.c{ font-size:100pt; behavior:url(x) } q{color:red} p{} p{color:blue} .c{color:green}"
         "</style><p class=c>a</p><p id=n style=color:red>b</p><table><tr><td><i class=x><b>c</b></i></table>",
         "<p class=c style=color:#008000;font-size:36pt>a</p><p id=n style=color:#ff0000;font-size:36pt>b</p>"
         "<table><tr><td><i class=x><b>c</b></i></td></tr></table>"},
        {"selectors resolved against the tree: descendants, children, link states",
         "<style>div b{color:red} div>i{color:blue} a:link{color:#003399} a:visited{font-size:9px}</style>"
         "<div><b>x</b><p><i>y</i></p><i>z</i></div><b>w</b><a href=h>l</a><a name=n>m</a>",
         "<div><b style=color:#ff0000>x</b><p><i>y</i></p><i style=color:#0000ff>z</i></div><b>w</b>"
         "<a href=h style=color:#003399;font-size:9px>l</a><a name=n>m</a>"},
        {"a block closes the paragraph round it", "<table><tr><td><p>a<b>b<table><tr><td>c</table>d</table>",
         "<table><tr><td><p>a<b>b</b></p><table><tr><td>c</td></tr></table>d</td></tr></table>"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Read(row.page).toStdString(), row.tree);
    }
}

// A compound that fits a nearer ancestor on which the rest of the chain
// fails is tried on the ancestors farther out, as CSS matches.
TEST(HtmlPageDocumentTest, SelectorsTryFartherAncestorsWhereANearerOneFails)
{
    const struct {
        const char *name;
        const char *page;
        const char *tree;
    } rows[] = {
        {"a child, then a descendant", "<style>div > span b{color:red}</style><div><span><b>x</b></span></div>"
         "<div><span><span><b>y</b></span></span></div><p><span><span><b>z</b></span></span></p>",
         "<div><span><b style=color:#ff0000>x</b></span></div><div><span><span><b style=color:#ff0000>y</b></span>"
         "</span></div><p><span><span><b>z</b></span></span></p>"},
        {"a descendant, then a child", "<style>div span > b{color:red}</style><div><p><span><i><b>x</b></i></span>"
         "<span><b>y</b></span></p></div>",
         "<div><p><span><i><b>x</b></i></span><span><b style=color:#ff0000>y</b></span></p></div>"},
        {"two children", "<style>p > i > b{color:red}</style><p><i><i><b>x</b></i></i></p><p><i><b>y</b></i></p>",
         "<p><i><i><b>x</b></i></i></p><p><i><b style=color:#ff0000>y</b></i></p>"},
        {"a class farther out", "<style>.a > i b{color:red}</style><div class=a><i><u><i><b>x</b></i></u></i></div>",
         "<div class=a><i><u><i><b style=color:#ff0000>x</b></i></u></i></div>"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Read(row.page).toStdString(), row.tree);
    }
}

// A run of text gets a place to break every kMaxRunChars characters (a
// reference is one); a blank starts a new run.
TEST(HtmlPageDocumentTest, LongRunsOfTextGetBreaks)
{
    constexpr int kRun = CHtmlPageReader::kMaxRunChars;
    const QString zwsp(QChar(0x200B));
    const QString nbsp(QChar(0xA0));
    const auto read = [](const QString &page) { return Describe(CHtmlPageReader::Read(page)); };
    EXPECT_EQ(read(Repeat(u"a", 2 * kRun + 2)), Repeat(u"a", kRun) + zwsp + Repeat(u"a", kRun) + zwsp + u"aa"_qs);
    EXPECT_EQ(read(Repeat(u"&nbsp;", kRun + 1)), Repeat(nbsp, kRun) + zwsp + nbsp);
    const QString words = Repeat(u"a", kRun) + u" "_qs + Repeat(u"b", kRun);
    EXPECT_EQ(read(words), words);
    // A run goes on through inline markup.
    EXPECT_EQ(read(Repeat(u"a", kRun) + u"<b>b</b>"_qs), Repeat(u"a", kRun) + u"<b>"_qs + zwsp + u"b</b>"_qs);
}

TEST(HtmlPageDocumentTest, WhatPassesALimitIsDroppedAndItsTextKept)
{
    const auto read = [](const QString &page) { return Describe(CHtmlPageReader::Read(page)); };
    constexpr int kDepth = CHtmlPageReader::kMaxNestingDepth;
    EXPECT_EQ(read(Repeat(u"<div>", kDepth + 10) + u"x"_qs + Repeat(u"</div>", kDepth + 10) + u"after"_qs),
              Repeat(u"<div>", kDepth) + u"x"_qs + Repeat(u"</div>", kDepth) + u"after"_qs);

    QString pictures;
    for (int i = 0; i < CHtmlPageReader::kMaxPictures + 5; ++i)
        pictures += u"<img src=p"_qs + QString::number(i) + u".png>"_qs;
    pictures += u"<img src=p0.png><img src=p70.png><table><tr><td background=p71.png>x</table>"_qs;
    const QString kept = read(pictures);
    EXPECT_EQ(kept.count(u"<img"), CHtmlPageReader::kMaxPictures);
    EXPECT_FALSE(kept.contains(u"p64.png"));
    EXPECT_FALSE(kept.contains(u"p71.png"));
    EXPECT_EQ(read(Repeat(u"<img src=spacer.gif>", 300)).count(u"<img"), CHtmlPageReader::kMaxPictures);
    // Backgrounds are addresses too: past the limit the element stays without one.
    QString backgrounds = u"<table>"_qs;
    for (int i = 0; i < CHtmlPageReader::kMaxPictures + 1; ++i)
        backgrounds += u"<tr><td background=b"_qs + QString::number(i) + u".png>x"_qs;
    EXPECT_EQ(read(backgrounds).count(u"background-image"), CHtmlPageReader::kMaxPictures);

    // Past the table's columns a row's cells go, their text after the table.
    const QString wide = u"<table><tr>"_qs + Repeat(u"<td>x", CHtmlPageReader::kMaxTableColumns) + u"<td>p<td>q<tr><td>y"_qs;
    EXPECT_EQ(read(wide), u"<table><tr>"_qs + Repeat(u"<td>x</td>", CHtmlPageReader::kMaxTableColumns) +
                              u"</tr><tr><td>y</td></tr></table>p q"_qs);

    EXPECT_EQ(read(Repeat(u"<br>", CHtmlPageReader::kMaxElements + 10) + u"<b>x</b>"_qs),
              Repeat(u"<br>", CHtmlPageReader::kMaxElements) + u"x"_qs);

    // Selectors past the page's count go, in the sheet and in the sheets
    // after it: the 64th applies, the 65th does not.
    QString sheets = u"<style>"_qs;
    for (int i = 0; i < 40; ++i)
        sheets += u"b.c"_qs + QString::number(i) + u" i,"_qs;
    sheets += u"u{color:red}</style><style>p.a{color:red}"_qs;
    for (int i = 0; i < 30; ++i)
        sheets += u"p.d"_qs + QString::number(i) + u"{color:red}"_qs;
    sheets += u"</style><p class=d21>a</p><p class=d22>b</p>"_qs;
    EXPECT_EQ(read(sheets), u"<p class=d21 style=color:#ff0000>a</p><p class=d22>b</p>"_qs);
    // The more elements, the fewer declarations (one a rule here).
    const int nKept = CHtmlPageReader::kMaxStyleMatches / CHtmlPageReader::kMaxElements;
    QString manyElements = u"<style>"_qs;
    for (int i = 0; i < 64; ++i)
        manyElements += u"p.d"_qs + QString::number(i) + u"{color:red}"_qs;
    manyElements += u"</style>"_qs + Repeat(u"<br>", CHtmlPageReader::kMaxElements - 2);
    manyElements += u"<p class=d"_qs + QString::number(nKept - 1) + u">a</p><p class=d"_qs + QString::number(nKept) + u">b</p>"_qs;
    EXPECT_TRUE(read(manyElements).endsWith(u"<p class=d"_qs + QString::number(nKept - 1) +
                                            u" style=color:#ff0000>a</p><p class=d"_qs + QString::number(nKept) + u">b</p>"_qs));

    // The page's text stops at its length; in a table it counts twice.
    EXPECT_EQ(read(Repeat(u"ab ", CHtmlPageReader::kMaxTextChars)).size(), CHtmlPageReader::kMaxTextChars);
    EXPECT_EQ(read(u"<table><tr><td>"_qs + Repeat(u"ab ", CHtmlPageReader::kMaxTextChars)),
              u"<table><tr><td>"_qs + Repeat(u"ab ", CHtmlPageReader::kMaxTextChars / 6) +
                  u"ab"_qs.left(CHtmlPageReader::kMaxTextChars / 2 % 3) + u"</td></tr></table>"_qs);

    // Tables nested past the limit lose their rows and cells, not their text.
    QString tables;
    for (int i = 0; i <= CHtmlPageReader::kMaxTableNesting; ++i)
        tables += u"<table><tr><td>"_qs + QString::number(i);
    const QString nestedTables = read(tables + u"</table>after"_qs);
    EXPECT_EQ(nestedTables.count(u"<table>"), CHtmlPageReader::kMaxTableNesting);
    EXPECT_EQ(nestedTables.count(u"<td>"), CHtmlPageReader::kMaxTableNesting);
    const QString lineBreak{QChar(QChar::LineSeparator)};
    EXPECT_TRUE(nestedTables.contains(QString::number(CHtmlPageReader::kMaxTableNesting - 1) + lineBreak +
                                      QString::number(CHtmlPageReader::kMaxTableNesting) + lineBreak + u"after"_qs));
}

namespace {

// The lines a page shows, as its document's plain text gives them: a
// block, a table cell and a line break each end one (and the block that
// follows a table, which text after the table does not use), without the
// blanks at its ends.
QStringList ReadShownLines(const QString &page)
{
    QTextDocument document;
    CHtmlPageBuilder::Build(CHtmlPageReader::Read(page), document);
    QStringList lines = document.toPlainText().split(u'\n');
    for (QString &line : lines)
        line = line.trimmed();
    return lines;
}

QString Numbered(QStringView pattern, int nFrom, int nTo)
{
    QString text;
    for (int i = nFrom; i < nTo; ++i)
        text += pattern.toString().replace(u"#"_qs, QString::number(i));
    return text;
}

}  // namespace

// What passes the table or element limit keeps its text and its lines: a
// row a line of its own, its cells apart, a block a line; never words
// glued into one paragraph. Past kMaxLinesPastLimits lines the page ends.
TEST(HtmlPageDocumentTest, PastTheLimitsTheTextKeepsItsLines)
{
    constexpr int kSlots = static_cast<int>(CHtmlPageReader::kMaxTableCells);
    constexpr int kElements = CHtmlPageReader::kMaxElements;
    const QString pastElements = Repeat(u"<br>", kElements);
    const struct {
        const char *name;
        QString page;
        QStringList lines;  // the last lines shown
    } rows[] = {
        {"rows past the table's slots", u"<table>"_qs + Numbered(u"<tr><td>r#</td></tr>", 0, kSlots + 3) + u"</table>end"_qs,
         {u"r255"_qs, u""_qs, u"r256"_qs, u"r257"_qs, u"r258"_qs, u"end"_qs}},
        {"their cells apart", u"<table>"_qs + Numbered(u"<tr><td>a#\n<td><b>b#</b>\n", 0, kSlots / 2 + 2) + u"</table>"_qs,
         {u"b127"_qs, u""_qs, u"a128 b128"_qs, u"a129 b129"_qs}},
        {"the element limit within a row after the slots",
         u"<table>"_qs + Numbered(u"<tr><td>r#", 0, kSlots) + u"</table>"_qs +
             Repeat(u"<br>", kElements - kSlots * 2 - 4) + u"<table><tr><td>a<td>b<tr><td>c<td>d</table>"_qs,
         {u"a b"_qs, u"c d"_qs}},
        {"a table after the slots", u"<table>"_qs + Numbered(u"<tr><td>r#", 0, kSlots) + u"</table><table><tr><td>x<td>y<tr><td>z</table>"_qs,
         {u"r255"_qs, u""_qs, u"x y"_qs, u"z"_qs}},
        {"lists and blocks past the elements", pastElements + u"<ul><li>one<li>two</ul><p>three</p><div>four</div>five"_qs,
         {u"one"_qs, u"two"_qs, u"three"_qs, u"four"_qs, u"five"_qs}},
        {"a table past the elements",
         pastElements + u"<table><tr><td>304414\u4e24<td>\u8be6\u60c5<tr><td>\u62a5\u540d</table>"_qs,
         {u"304414\u4e24 \u8be6\u60c5"_qs, u"\u62a5\u540d"_qs}},
        {"links in a line stay in it", pastElements + u"<p><a href=a.htm>one</a> <a href=b.htm>two</a>!</p>"_qs,
         {u"one two!"_qs}},
        {"the page ends at the named line",
         pastElements + u"<ul>"_qs + Numbered(u"<li>i#", 0, CHtmlPageReader::kMaxLinesPastLimits + 10),
         {Numbered(u"i#", CHtmlPageReader::kMaxLinesPastLimits, CHtmlPageReader::kMaxLinesPastLimits + 1)}},
        {"the page ends after a whole row",
         pastElements + u"<table>"_qs + Numbered(u"<tr><td>a#<td>b#", 0, CHtmlPageReader::kMaxLinesPastLimits + 10),
         {Numbered(u"a# b#", CHtmlPageReader::kMaxLinesPastLimits, CHtmlPageReader::kMaxLinesPastLimits + 1)}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList lines = ReadShownLines(row.page);
        ASSERT_GE(lines.size(), row.lines.size());
        EXPECT_EQ(lines.mid(lines.size() - row.lines.size()), row.lines) << lines.join(u'|').right(200).toStdString();
    }
}

// Pages of 64 KiB made of one costly pattern each (controls/testing/
// CostlyPages), shown with every picture they ask for served. Each
// document must hold no more than the reader's limits in every build, its pictures laid out once, and pictures
// of more than the view's budget refused; the sanitizer build also holds
// the heap it took to 64 MiB. How long each takes is a figure of the page
// bench (bench/page_view) and a bound of the page fuzz target's slow inputs.
TEST(HtmlPageDocumentTest, PagesOfACostlyPatternAreShownWithinTheLimits)
{
    const std::string small = MakePngPicture(24, 16);
    const std::string huge = MakePngPicture(4000, 4000);
    std::vector<CostlyPage> pages = MakeCostlyPages();
    for (CostlyPage &page : MakeRepeatedPatternPages(64 * 1024))
        pages.push_back(std::move(page));
    // The shared pages of the ways past the limits, as the server sent them.
    for (const char *pszName : {"page-179-bytes-comment-ends-style-import-dev-zero.htm",
                                "page-259-bytes-entity-ends-url-padding-no-end.htm"})
        pages.push_back({pszName, ReadSharedInput(pszName)});
    for (const CostlyPage &page : pages) {
        SCOPED_TRACE(page.strName);
        const std::string strBody = page.strName.starts_with("page-") ? page.page.toStdString() : GetCostlyPageBody(page);
        const bool bHuge = page.ePicture == CostlyPage::Picture::Huge;
        ServedPageView view;
        fixtures::AllocationMeter meter;
        const ServedPageView::Shown shown = view.Show(strBody, bHuge ? huge : small);
        ASSERT_TRUE(shown.bComplete);
        if (meter.IsAvailable())
            EXPECT_LE(meter.GetPeakBytes(), uint64_t{64} << 20);
        const PageCost cost = MeasurePageCost(*view.document());
        EXPECT_LE(cost.nTableCells, CHtmlPageReader::kMaxTableCells);
        EXPECT_LE(cost.nTables, CHtmlPageReader::kMaxTables);
        EXPECT_LE(cost.nTableDepth, CHtmlPageReader::kMaxTableNesting);
        EXPECT_LE(cost.fTableGap, CHtmlPageStyle::kMaxTableGapPixels);
        EXPECT_LE(cost.fFontPixels, CHtmlPageStyle::kMaxFontPixels);
        EXPECT_LE(cost.fMargin, CHtmlPageStyle::kMaxMarginPixels);
        EXPECT_LE(cost.fLetterSpacing, CHtmlPageStyle::kMaxWordSpacingPixels);
        EXPECT_LE(cost.fFixedLineHeight, CHtmlPageStyle::kMaxLineHeightPixels);
        EXPECT_LE(cost.fLineHeightPercent, CHtmlPageStyle::kMaxLineHeightPercent);
        EXPECT_LE(cost.nLongestRun, CHtmlPageReader::kMaxRunChars);
        // Text, the breaks put in it, and a block end for each block or cell.
        EXPECT_LE(cost.nTextChars, CHtmlPageReader::kMaxTextChars + CHtmlPageReader::kMaxTextChars / CHtmlPageReader::kMaxRunChars +
                                       CHtmlPageReader::kMaxElements + CHtmlPageReader::kMaxTableCells);
        EXPECT_LE(shown.nPictureRequests, static_cast<size_t>(CHtmlPageReader::kMaxPictures));
        // All pictures arrive in one round and are laid out once; one that
        // declares more than the budget is never stored.
        EXPECT_LE(view.GetPictureLayouts(), 1);
        EXPECT_EQ(view.GetPictureLayouts(), shown.nPictureRequests > 0 && !bHuge ? 1 : 0);
    }
}

// A page as the game's web server sends it passes whole: the same text
// and the same tables as the browser made of it when it read the page's
// markup itself.
TEST(HtmlPageDocumentTest, AnOrdinaryPagePassesWhole)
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
    QTextDocument document;
    CHtmlPageBuilder::Build(CHtmlPageReader::Read(page), document);
    const QString picture(QChar::ObjectReplacementCharacter);
    EXPECT_EQ(document.toPlainText(), u"\n"_qs + picture + u"\n"_qs + picture +
                                          u"\n\u65b0 news\nline two\nx\na\nb\n\none\ntwo\ni\nj\n\ninner\n\n"_qs);
    const PageCost cost = MeasurePageCost(document);
    EXPECT_EQ(cost.nTables, 3);
    EXPECT_EQ(cost.nTableCells, 3 * 3 + 1 + 1);
    EXPECT_EQ(cost.nTableDepth, 2);
    EXPECT_EQ(document.metaInformation(QTextDocument::DocumentTitle), QString::fromUtf8("\xe5\xb9\xbf\xe5\x91\x8a"));
}

// Cells are placed as a browser places them: past the columns a cell above
// still spans, and a span stops short of them instead of overlapping.
TEST(HtmlPageDocumentTest, SpannedCellsDoNotOverlap)
{
    QTextDocument document;
    CHtmlPageBuilder::Build(CHtmlPageReader::Read(u"<table><tr><td>a<td rowspan=2>b<td>c<tr><td colspan=3>d<td>e</table>"_qs),
                            document);
    auto *pTable = qobject_cast<QTextTable *>(document.rootFrame()->childFrames().value(0));
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable->rows(), 2);
    EXPECT_EQ(pTable->columns(), 3);
    const struct {
        int nRow, nColumn, nRows, nColumns;
        const char *text;
    } cells[] = {{0, 0, 1, 1, "a"}, {0, 1, 2, 1, "b"}, {0, 2, 1, 1, "c"}, {1, 0, 1, 1, "d"}, {1, 2, 1, 1, "e"}};
    for (const auto &cell : cells) {
        SCOPED_TRACE(cell.text);
        const QTextTableCell tableCell = pTable->cellAt(cell.nRow, cell.nColumn);
        EXPECT_EQ(tableCell.rowSpan(), cell.nRows);
        EXPECT_EQ(tableCell.columnSpan(), cell.nColumns);
        QTextCursor cursor = tableCell.firstCursorPosition();
        cursor.setPosition(tableCell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        EXPECT_EQ(cursor.selectedText(), QString::fromLatin1(cell.text));
    }
}

namespace {

// A notice page as the game's web server writes them: text and its
// formatting, links, a picture, simple tables, lists and colours.
const char kReferencePage[] =
    "<html><head><meta charset=utf-8><title>\xe5\x85\xac\xe5\x91\x8a</title>"
    "<style>.f12{font-size:12px} a:link{color:#003399} .red{color:#cc0000}</style></head>"
    "<body bgcolor=#FFFFF0>"
    "<table width=100% border=0 cellspacing=0 cellpadding=2><tr><td colspan=2 align=center>"
    "<img src=images/top.png width=48 height=32></td></tr>"
    "<tr><td class=f12><a href=news.htm><font color=red>\xe6\x96\xb0</font> news</a><br>line two</td>"
    "<td bgcolor=#E0E0E0>x</td></tr></table>"
    "<p>Plain <b>bold</b> <i>italic</i> <u>under</u> <font size=4 color=#008000>green</font> "
    "<span style=\"font-size:16px;color:blue\">blue</span></p>"
    "<p align=center class=red>centred &amp; red</p>"
    "<h3>Heading</h3>"
    "<ul><li>one<li>two</ul><ol><li>first<li>second</ol>"
    "<table border=1 cellpadding=3><tr><th>a</th><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>"
    "</body></html>";

// The reference page as the view lays it out at the advert pane's width
// and paints it, its picture served.
QImage PaintReferencePage(QSizeF &size)
{
    ServedPageView view;
    const ServedPageView::Shown shown = view.Show(kReferencePage, MakePngPicture(24, 16));
    EXPECT_TRUE(shown.bComplete);
    size = view.document()->size();
    QImage image(size.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    view.document()->drawContents(&painter);
    return image;
}

}  // namespace

// The reference page looks as it did when the browser read the page's
// markup itself: same laid-out size, same pixels. The picture kept in the
// tree (and copied to the build folder) was painted once from Qt's own HTML
// import of this page, at the same width, with the same picture and the same
// default font, as the bench's comparison row reads it.
TEST(HtmlPageDocumentTest, AnOrdinaryPageLooksAsBefore)
{
    QSizeF size;
    const QImage painted = PaintReferencePage(size);
    const QImage reference(QStringLiteral(MJ_TEST_DATA_DIR "/reference_page.png"));
    ASSERT_FALSE(reference.isNull());
    EXPECT_EQ(size.toSize(), reference.size());
    EXPECT_EQ(painted.convertToFormat(QImage::Format_RGB32), reference.convertToFormat(QImage::Format_RGB32));
}

namespace {

// The document a page becomes, built without laying it out (a page that
// slipped past the limits would take seconds to minutes to lay out).
std::unique_ptr<QTextDocument> BuildDocument(const QString &page)
{
    auto pDocument = std::make_unique<QTextDocument>();
    CHtmlPageBuilder::Build(CHtmlPageReader::Read(page), *pDocument);
    return pDocument;
}

double GetLargestCellPadding(const QTextDocument &document)
{
    double fPadding = 0;
    std::vector<QTextFrame *> pending = {document.rootFrame()};
    while (!pending.empty()) {
        QTextFrame *pFrame = pending.back();
        pending.pop_back();
        if (const auto *pTable = qobject_cast<const QTextTable *>(pFrame)) {
            for (int nRow = 0; nRow < pTable->rows(); ++nRow)
                for (int nColumn = 0; nColumn < pTable->columns(); ++nColumn) {
                    const QTextTableCellFormat cell = pTable->cellAt(nRow, nColumn).format().toTableCellFormat();
                    fPadding = std::max({fPadding, cell.topPadding(), cell.bottomPadding(), cell.leftPadding(),
                                         cell.rightPadding()});
                }
        }
        for (QTextFrame *pChild : pFrame->childFrames())
            pending.push_back(pChild);
    }
    return fPadding;
}


}  // namespace

// The four ways a page got past the limits when the browser read the
// rebuilt page as markup a second time. Each page's document holds what the
// limits allow, and a style sheet's text never becomes elements.
TEST(HtmlPageDocumentTest, ThePagesThatSlippedPastTheLimitsStayWithinThem)
{
    const QString cells = Repeat(u"<td>x", 300);  // no blank: an address holds none
    const struct {
        const char *name;
        QString page;
    } rows[] = {
        // A reference in an address ends it, and the rest of the style is read.
        {"reference ends an address: cell padding", ReadSharedInput("page-259-bytes-entity-ends-url-padding-no-end.htm")},
        {"reference ends an address: font size",
         u"<p style=\"background-image:url(x&#34;&#41;;font-size:9999px;a:&#40;&#34;)\">big</p>"_qs},
        // A comment inside an address ends the style sheet, and what follows is markup.
        {"comment ends a style sheet", u"<style>p{background-image:url(a<//**/style><table><tr>"_qs + cells + u")}</style>"_qs},
        {"comment ends a style sheet: an import", ReadSharedInput("page-179-bytes-comment-ends-style-import-dev-zero.htm")},
        // Markup inside an address of a style sheet.
        {"markup in a sheet's address",
         u"<style>a{background-image:url(</&#115;tyle><table><tr><td\vcolspan=5000>x</td></tr></table>)}</style>"_qs},
        // An '&' left unescaped in an attribute.
        {"reference in a style attribute",
         u"<span style=\"background-image:url(x&quot;&#41;&#59;font-size:5000px;letter-spacing:900px;a:&#40;&quot;)\">w</span>"_qs},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<QTextDocument> pDocument = BuildDocument(row.page);
        const PageCost cost = MeasurePageCost(*pDocument);
        EXPECT_LE(cost.nTableCells, CHtmlPageReader::kMaxTableCells);
        EXPECT_LE(cost.fFontPixels, CHtmlPageStyle::kMaxFontPixels);
        EXPECT_LE(cost.fLetterSpacing, CHtmlPageStyle::kMaxWordSpacingPixels);
        EXPECT_LE(cost.fTableGap, CHtmlPageStyle::kMaxTableGapPixels);
        EXPECT_LE(GetLargestCellPadding(*pDocument), CHtmlPageStyle::kMaxTableGapPixels);
        EXPECT_TRUE(pDocument->defaultStyleSheet().isEmpty());
    }
    // What stands in a style sheet is no table.
    EXPECT_EQ(MeasurePageCost(*BuildDocument(rows[4].page)).nTables, 0);
}

// Text becomes lines of the block it stands in: blanks collapse, and no
// character of the page makes a block, line, frame or object the reader
// did not count (the text cursor takes a paragraph or line separator, the
// frame marks U+FDD0 and U+FDD1 and the object mark U+FFFC for its own).
TEST(HtmlPageDocumentTest, TextMakesNoBlocksOfItsOwn)
{
    QTextDocument document;
    CHtmlPageBuilder::Build(CHtmlPageReader::Read(u"  a \n\t b&#8233;&#8233;c\r\nd<br> e  "_qs + QChar(0x2029) + u"f"_qs), document);
    EXPECT_EQ(document.blockCount(), 1);
    EXPECT_EQ(document.toPlainText(), u"a b c d\ne f"_qs);

    const QString marks = QString(QChar(0xFDD0)) + QChar(0xFDD1) + QChar(0x2028) + QChar(0xFFFC);
    CHtmlPageBuilder::Build(
        CHtmlPageReader::Read(u"a"_qs + marks + u"b&#xFDD0;&#xFDD1;&#8232;&#xFFFC;c<p>"_qs + Repeat(marks, 4096)), document);
    EXPECT_EQ(document.blockCount(), 2);
    EXPECT_EQ(document.toPlainText(), u"a b c\n"_qs);
    // Each counts against the page's text as the blank it became.
    const QString tree = Describe(CHtmlPageReader::Read(Repeat(QString(QChar(0xFDD0)), CHtmlPageReader::kMaxTextChars) + u"late"_qs));
    EXPECT_FALSE(tree.contains(u"late"_qs));
    EXPECT_FALSE(tree.contains(QChar(0xFDD0)));
}

// A tag keeps its first kMaxTagAttributes distinct attributes, each name
// the first time it comes; a page is read to kMaxPageChars.
TEST(HtmlPageDocumentTest, ATagAndAPageAreReadToTheirLimits)
{
    constexpr int kAttributes = CHtmlPageReader::kMaxTagAttributes;
    QString distinct;
    for (int i = 0; i < kAttributes; ++i)
        distinct += u" a"_qs + QString::number(i);
    const struct {
        const char *name;
        QString page;
        const char *tree;
    } rows[] = {
        {"the first of a name counts", u"<p id=first id=second class=x class=y>t"_qs, "<p id=first class=x>t</p>"},
        {"names past the limit go", u"<p"_qs + distinct + u" id=late>t"_qs, "<p>t</p>"},
        {"a name met again does not count against the limit", u"<p"_qs + Repeat(u" a", 4 * kAttributes) + u" id=kept>t"_qs,
         "<p id=kept>t</p>"},
        {"on a cell, the span the limit left", u"<table><tr><td"_qs + distinct + u" colspan=2>t"_qs,
         "<table><tr><td>t</td></tr></table>"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Describe(CHtmlPageReader::Read(row.page)).toStdString(), row.tree);
    }

    // A page of kMaxPageChars whose last element is a paragraph "in".
    const QString page = u"<!--"_qs + Repeat(u"x", CHtmlPageReader::kMaxPageChars - 12) + u"--><p>in"_qs;
    ASSERT_EQ(page.size(), CHtmlPageReader::kMaxPageChars);
    EXPECT_EQ(Describe(CHtmlPageReader::Read(page)), u"<p>in</p>"_qs);
    EXPECT_EQ(Describe(CHtmlPageReader::Read(page + u"<p>after"_qs)), u"<p>in</p>"_qs);
    // The cut leaves no half of a character.
    EXPECT_EQ(Describe(CHtmlPageReader::Read(page.chopped(1) + QString::fromUcs4(U"\U0001F600"))), u"<p>i</p>"_qs);
}

// A compound naming more distinct classes than an element keeps matches
// nothing and takes no place among the sheet's selectors; a class named
// twice counts once.
TEST(HtmlPageDocumentTest, ACompoundOfMoreClassesThanAnElementHoldsIsRefused)
{
    QString classes;
    for (int i = 0; i <= CHtmlPageStyle::kMaxElementClasses; ++i)
        classes += u".c"_qs + QString::number(i);
    QString refused;
    for (int i = 0; i < CHtmlPageReader::kMaxStyleSelectors; ++i)
        refused += u"p.r"_qs + QString::number(i) + classes + u"{color:red}"_qs;
    EXPECT_EQ(Describe(CHtmlPageReader::Read(u"<style>"_qs + refused + u"b{color:blue}</style><b>t"_qs)).toStdString(),
              "<b style=color:#0000ff>t</b>");
    EXPECT_EQ(Describe(CHtmlPageReader::Read(u"<style>.a.a.a.a.a.b{color:red}</style><p class=\"b a a\">t"_qs)).toStdString(),
              "<p class=b,a style=color:#ff0000>t</p>");
}
