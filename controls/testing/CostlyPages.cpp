/*
 * Builds named HTML pages that are hard to lay out, each from a head and a unit repeated until a
 * byte budget is used up. MakePage fills ASCII pages to 64 KiB by counting characters, while
 * FillPage counts UTF-8 bytes against a size the caller picks. Both leave room for the charset
 * declaration, which is not part of the stored text: GetCostlyPageBody puts it in front when the
 * bytes are wanted. Units receive their running number, so a page can repeat one thing or make
 * each one different.
 */
#include "controls/testing/CostlyPages.h"

#include <QStringList>
#include <functional>

namespace {

constexpr qsizetype kPageBytes = 64 * 1024;
// The UTF-8 declaration GetCostlyPageBody puts before every page.
constexpr qsizetype kDeclarationBytes = 20;

QString RepeatUnit(QStringView unit, int nCount)
{
    QString text;
    for (int i = 0; i < nCount; ++i)
        text += unit;
    return text;
}

// The head, then the unit made by its number as often as it fits in 64 KiB
// (all units here are ASCII, so characters are bytes).
QString MakePage(const QString &head, const std::function<QString(int)> &unit)
{
    // The unit must return some text each time, since an empty one would never reach the limit.
    // Filling stops at the first unit that does not fit, so units are not cut. With no head,
    // "<div>" fits (65536 - 20) / 5 = 13103 times.
    QString page = head;
    for (int i = 0;; ++i) {
        const QString next = unit(i);
        if (kDeclarationBytes + page.size() + next.size() > kPageBytes)
            return page;
        page += next;
    }
}

QString Number(int n)
{
    return QString::number(n);
}

// The head, then the unit made by its number as often as nBytes of UTF-8
// hold.
QString FillPage(const QString &head, qsizetype nBytes, const std::function<QString(int)> &unit)
{
    // The size is kept as a running total, so only the new unit is converted to UTF-8 in each
    // round and not the whole page again.
    QString page = head;
    qsizetype nUsed = kDeclarationBytes + head.toUtf8().size();
    for (int i = 0;; ++i) {
        const QString next = unit(i);
        const qsizetype nNext = next.toUtf8().size();
        if (nUsed + nNext > nBytes)
            return page;
        page += next;
        nUsed += nNext;
    }
}

}  // namespace

std::vector<CostlyPage> MakeRepeatedPatternPages(qsizetype nBytes)
{
    // One compound ".c0.c1" up to ".c1999", 10890 characters long.
    QString classes;
    for (int i = 0; i < 2000; ++i)
        classes += u".c"_qs + Number(i);
    QString sheet = u"<style>"_qs;
    // The sheet gets about half of the budget. For 65536 bytes the limit is 32768, and the sheet
    // grows from 7 to 10914, 21821 and 32728 characters, so it holds three rules. For 21795 bytes
    // or fewer not even one rule is written. The selector's start and the braces are not counted
    // in the check, so the sheet can end slightly over half.
    for (int i = 0; sheet.size() + classes.size() < nBytes / 2; ++i)
        sheet += u"div.r"_qs + Number(i) + classes + u"{color:red}"_qs;
    sheet += u"</style>"_qs;
    return {
        {"same_attribute", FillPage(u"<p"_qs, nBytes, [](int) { return u" a"_qs; })},
        {"selectors_of_2000_classes", FillPage(sheet, nBytes, [](int) {
             // These blocks carry neither an r class nor most of the c classes, so no rule of the
             // sheet matches them.
             return RepeatUnit(u"<div class=\"c1 c2 c3 c4\">", 31) + u"x"_qs + RepeatUnit(u"</div>", 31);
         })},
        {"frame_marks", FillPage(u"<p>"_qs, nBytes, [](int n) {
             // The two characters take turns, and each takes three bytes in UTF-8, so counting
             // characters would fill the page to three times its size.
             return QString(QChar(n % 2 == 0 ? 0xFDD0 : 0xFDD1));
         })},
    };
}

std::string GetCostlyPageBody(const CostlyPage &page)
{
    // The declaration is 20 characters long. If it changes, kDeclarationBytes must change with it,
    // or full pages outgrow their budget. toStdString writes UTF-8, as the declaration says.
    return "<meta charset=utf-8>" + page.page.toStdString();
}

// Most pages here go through MakePage. The names double as file names, so a new page needs one of
// its own.
std::vector<CostlyPage> MakeCostlyPages()
{
    // Indexed by n % 8 below, so this must keep eight entries; the same holds for the element
    // names after it.
    const QString sizes[] = {u"font-size:2147483647px"_qs, u"font-size:32767pt"_qs,    u"font-size:1000px"_qs,
                             u"line-height:100000%"_qs,    u"letter-spacing:99999px"_qs, u"margin-left:99999px"_qs,
                             u"word-spacing:99999px"_qs,   u"line-height:99999px"_qs};
    const QString inlines[] = {u"b"_qs, u"i"_qs, u"u"_qs, u"span"_qs, u"font"_qs, u"em"_qs, u"strong"_qs, u"small"_qs};
    QString nestedInline;
    QString nestedInlineEnd;
    // Opening tags are appended and closing tags put in front, so the innermost element closes
    // first: <b><i> is matched by </i></b>. The eight names come round again until 31 are open.
    for (int i = 0; i < 31; ++i) {
        nestedInline += u'<' + inlines[i % 8] + u'>';
        nestedInlineEnd.prepend(u"</"_qs + inlines[i % 8] + u'>');
    }
    std::vector<CostlyPage> pages = {
        {"cells_spanning_99999_columns_without_table", MakePage({}, [](int) { return u"<td colspan=99999>"_qs; })},
        {"cells_spanning_65534_columns", MakePage(u"<table><tr>"_qs, [](int) { return u"<td colspan=65534>x"_qs; })},
        {"cells_spanning_65534_rows_and_columns", MakePage(u"<table>"_qs, [](int) {
             // Every row has a cell claiming 65534 rows and columns and another spanning 9 rows,
             // so the claims of one row run into those of the next.
             return u"<tr><td colspan=65534 rowspan=65534>x<td rowspan=9>y"_qs;
         })},
        {"narrow_cells_in_many_rows",
         MakePage(u"<table>"_qs, [](int n) { return n % 100 == 0 ? u"<tr><td>x"_qs : u"<td>x"_qs; })},
        {"tables_nested", MakePage({}, [](int) { return u"<table><tr><td>x"_qs; })},
        {"blocks_nested", MakePage({}, [](int) { return u"<div>"_qs; })},
        {"lists_nested", MakePage({}, [](int) { return u"<ul><li>x"_qs; })},
        {"pictures_distinct", MakePage({}, [](int n) { return u"<img src=p"_qs + Number(n) + u".gif>"_qs; })},
        {"picture_repeated", MakePage({}, [](int) { return u"<img src=spacer.gif>"_qs; })},
        {"backgrounds_distinct", MakePage(u"<table>"_qs, [](int n) {
             // The number gives each cell an address of its own, so no two cells share a picture.
             return u"<tr><td background=b"_qs + Number(n) + u".gif>x"_qs;
         })},
        {"style_backgrounds_distinct", MakePage({}, [](int n) {
             return u"<p style='background-image:url(s"_qs + Number(n) + u".gif)'>x"_qs;
         })},
        {"style_sheet_on_deep_elements",
         MakePage(u"<style>"_qs + RepeatUnit(u"b b b b b b{color:red}", 800) + u"</style>"_qs,
                  [](int) { return u"<b>x"_qs; })},
        {"cellpadding_25000000", MakePage({}, [](int) {
             return u"<table cellpadding=25000000><tr><td>t</td></tr></table>"_qs;
         })},
        {"cellspacing_16777217", MakePage({}, [](int n) {
             return u"<table cellspacing=16777217 border=99999 width=99999><tr><td>t"_qs + Number(n) +
                    u"</td></tr></table>"_qs;
         })},
        {"css_sizes_in_style_attributes", MakePage({}, [&sizes](int n) {
             // The sizes are captured by reference, which holds because MakePage has finished
             // calling the unit before it returns. The units take the eight sizes in turn.
             return u"<span style='"_qs + sizes[n % 8] + u"'>word "_qs + Number(n) + u" </span>"_qs;
         })},
        {"css_sizes_in_a_style_sheet",
         MakePage(u"<style>p{font-size:32767pt;line-height:100000%;letter-spacing:9999px;margin-left:9999px}"
                  u"td{padding:9999px}</style><table><tr><td>"_qs,
                  [](int n) { return u"<p>word "_qs + Number(n) + u" more words"_qs; })},
        {"style_sheet_brace_in_a_string",
         MakePage(u"<style>a[title=\"{\"]{}"_qs, [](int n) { return u"p.c"_qs + Number(n) + u"{color:red}"_qs; })},
        {"style_sheet_brace_in_a_comment",
         MakePage(u"<style>/* { */"_qs, [](int n) { return u"p.c"_qs + Number(n) + u"{color:red}"_qs; })},
        {"style_sheet_brace_in_media", MakePage(u"<style>@media screen {"_qs, [](int n) {
             // Neither the media block nor the style element is ever closed, so every rule added
             // here still lies inside both.
             return u"p.c"_qs + Number(n) + u"{color:red}"_qs;
         })},
        {"style_sheet_selectors_on_words", MakePage(u"<style>"_qs + RepeatUnit(u"*{color:red}", 3000) + u"</style>"_qs,
                                                    [](int) { return u"<span>w</span> "_qs; })},
        {"ten_nested_tables_with_words", MakePage(RepeatUnit(u"<table><tr><td>", 10),
                                                  [](int n) { return u"word"_qs + Number(n % 10) + u' '; })},
        {"table_in_paragraph_in_cell", MakePage({}, [](int n) {
             // Nothing is closed, so each new table starts inside the paragraph of the cell before
             // it.
             return u"<table><tr><td><p>word "_qs + Number(n) + u' ';
         })},
        {"word_of_64_kib", MakePage({}, [](int) { return u"x"_qs; })},
        {"entities_without_a_break", MakePage({}, [](int) { return u"&nbsp;"_qs; })},
        {"inline_elements_31_nested", MakePage(nestedInline, [](int) { return u"x"_qs; })},
        {"inline_elements_31_nested_again", MakePage({}, [&](int) { return nestedInline + u"xy "_qs + nestedInlineEnd; })},
        {"fonts_distinct", MakePage({}, [](int n) {
             // Each face name is new, and the size runs from 0 to 8, one step past HTML's range of
             // 1 to 7 at both ends.
             return u"<font face=f"_qs + Number(n) + u" size="_qs + Number(n % 9) + u">w</font>"_qs;
         })},
        {"pictures_64_on_nested_tables", MakePage(RepeatUnit(u"<table><tr><td>", 8), [](int n) {
             // Only the first 64 units ask for a picture; plain words fill the rest of the page.
             return n < 64 ? u"<img src=n"_qs + Number(n) + u".png> word "_qs : u"word "_qs;
         })},
        {"pictures_4000_by_4000", MakePage({}, [](int n) {
             // Sixteen picture requests, each answered with a huge picture: this is the one page
             // that sets Picture::Huge, and the others keep the default.
             return n < 16 ? u"<img src=h"_qs + Number(n) + u".png>"_qs : u"word "_qs;
         }), CostlyPage::Picture::Huge},
    };
    // Distinct selectors that all match every block: "div", "*", "div > *",
    // "* div div" and so on, on blocks nested 30 deep.
    const QString parts[] = {u"div"_qs, u"*"_qs};
    const QString joins[] = {u" "_qs, u" > "_qs};
    // Two single selectors, 2 * 2 * 2 = 8 pairs and 8 * 2 * 2 = 32 triples make 42 selectors, no
    // two with the same text.
    QStringList selectors;
    for (const QString &a : parts) {
        selectors.append(a);
        for (const QString &j1 : joins)
            for (const QString &b : parts) {
                selectors.append(a + j1 + b);
                for (const QString &j2 : joins)
                    for (const QString &c : parts)
                        selectors.append(a + j1 + b + j2 + c);
            }
    }
    QString sheet = u"<style>"_qs;
    for (const QString &selector : selectors)
        sheet += selector + u"{color:red;font-size:12px;margin:2px}"_qs;
    pages.push_back({"style_sheet_distinct_selectors_on_nested_blocks",
                     MakePage(sheet + u"</style>"_qs, [](int) {
                         return RepeatUnit(u"<div>", 30) + u"<span>x</span>"_qs + RepeatUnit(u"</div>", 30);
                     })});
    // Not passed through MakePage: a single table of 55 characters, which shows that a cost need
    // not come from a page's length.
    pages.push_back({"cellpadding_55_bytes", u"<table cellpadding=25000000><tr><td>t</td></tr></table>"_qs});
    // Pages that reached the browser's own reader with what the allowlist
    // never counted, when the rebuilt page went to it as markup: a reference
    // that ends an address, a comment that ends a style sheet, markup in a
    // sheet's picture address, an '&' left as it was in an attribute.
    pages.push_back({"reference_ends_an_address", MakePage({}, [](int) {
                         // Once the references are decoded, &#34; is a quote and &#41; a closing
                         // parenthesis, so the text reads url(x"); with a padding declaration
                         // after it. The a:( at the end takes up the quote and parenthesis that
                         // are left over.
                         return u"<table style=\"background-image:url(x&#34;&#41;;padding:25000000px;a:&#40;&#34;)\">"
                                u"<tr><td style=\"background-image:url(y&#34;&#41;;font-size:9999px;a:&#40;&#34;)\">x"
                                u"</td></tr></table>"_qs;
                     })});
    pages.push_back({"comment_ends_a_style_sheet", MakePage({}, [](int) {
                         return u"<style>p{background-image:url(a<//**/style><table><tr>"_qs + RepeatUnit(u"<td>x", 60) +
                                u")}</style>"_qs;
                     })});
    pages.push_back({"markup_in_a_sheets_address", MakePage({}, [](int) {
                         // The reference &#115; is the letter s, so decoding turns the address
                         // into one that holds "</style>" and a table. Vertical tabs stand where
                         // spaces would part the tag from its attributes.
                         return u"<style>a{background-image:url(</&#115;tyle><table><tr><td\vcolspan=65000\vrowspan=65000>"
                                u"x</td></tr></table>)}</style>"_qs;
                     })});
    pages.push_back({"reference_in_a_style_attribute", MakePage({}, [](int n) {
                         // Here &#59; is the semicolon that would end the declaration, so the font
                         // size counts as a declaration only for a reader that decodes the
                         // references before it splits the style.
                         return u"<span style=\"background-image:url(x&quot;&#41;&#59;font-size:5000px;a:&#40;&quot;)\">w"_qs + Number(n) +
                                u" </span>"_qs;
                     })});
    return pages;
}
