/*
 * Makes the advert pages and their two bitmaps and registers them with the advert server. AddTo is
 * the way in: it picks the ordinary or the long page, turns its UTF-8 text into GBK bytes to suit
 * the gb2312 charset the page declares, and adds it beside the linked page and pictures in one
 * folder per game. The pages name their neighbours by bare file name, so those names must match
 * the ones AddTo registers. MakeLongPage can also be called alone, for the text and its mark
 * count.
 */
#include "tools/hall-standin/StandinAdvertPage.h"

#include "platform/GbkText.h"
#include "tools/hall-standin/CAdvertPageServer.h"
#include "tools/hall-standin/HallStandinFiles.h"

namespace StandinAdvertPage {

namespace {

// The browser repeats a cell's background picture, so a small tile covers a cell of any size.
constexpr int kCellTileSide = 8;

// Ends with '/', since file names are appended directly: game 1234 gives /advert/window/1234/.
QString GetFolder(int32_t nGameId)
{
    return QStringLiteral("/advert/window/%1/").arg(nGameId);
}

QByteArray ToBytes(const std::string &strText)
{
    return QByteArray(strText.data(), static_cast<qsizetype>(strText.size()));
}

// QByteArray copies the bytes here, so the result outlives the local vector.
QByteArray MakeBmpBytes(int nSide, uint32_t dwBackground, uint32_t dwSquare)
{
    const std::vector<uint8_t> bmp = MakeBmp(nSide, nSide, dwBackground, dwSquare);
    return QByteArray(reinterpret_cast<const char *>(bmp.data()), static_cast<qsizetype>(bmp.size()));
}

// The link opens a page of its own in the desktop's browser, as an
// advert's link does; the rest stays in the pane.
constexpr const char8_t kPage[] =
    u8"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
    u8"<title>广告</title>"
    u8"<style>a:link{color:#0040E0} .title{color:#C00000;font-size:16px;font-weight:bold}</style></head>"
    u8"<body bgcolor=#FFFFFF>"
    u8"<table width=100% cellspacing=0 cellpadding=2 border=0><tr>"
    u8"<td width=36><img src=picture.bmp width=32 height=32></td>"
    u8"<td background=cell.bmp height=36><span class=title>欢乐麻将 周末赛</span></td>"
    u8"</tr></table>"
    u8"<a href=go.htm target=_blank>进入活动页面</a>"
    u8"<ul><li>每日登录送银子</li><li>周末比赛 <font color=#008000>报名中</font></li></ul>"
    u8"</body></html>";

constexpr const char8_t kLinkedPage[] =
    u8"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
    u8"<title>活动</title></head><body><p>活动页面</p></body></html>";

// Only changes the character type; the bytes stay UTF-8, and copying ends at the terminating zero.
std::string Utf8(const char8_t *pszText)
{
    return std::string(reinterpret_cast<const char *>(pszText));
}

// One group of the long page: its table of rows, then its list, each row
// and item with the next mark.
std::string MakeLongPageGroup(int nGroup, int &nMark)
{
    // Each group uses 12 + 4 = 16 marks, so group 0 holds marks 0 to 15 and group 1 holds 16 to
    // 31. nMark comes back as the next free number.
    constexpr int kRowsPerGroup = 12;
    constexpr int kItemsPerGroup = 4;
    const std::string strMark = Utf8(kLongPageMark);
    const std::string strGroup = std::to_string(nGroup);
    std::string strOut = Utf8(u8"<h3>第") + strGroup + Utf8(u8"组</h3>") +
                         "<table width=100% border=1 cellspacing=0 cellpadding=2>" +
                         Utf8(u8"<tr><th>名次</th><th>银子</th><th>详情</th></tr>\n");
    for (int nRow = 0; nRow < kRowsPerGroup; ++nRow)
        strOut += "<tr><td>" + strMark + std::to_string(nMark++) + Utf8(u8" 玩家") + std::to_string(nRow) +
                  "</td><td>" + std::to_string(304414 + nRow) + Utf8(u8"两</td><td><a href=go.htm>详情</a></td></tr>\n");
    strOut += "</table><ul>\n";
    for (int nItem = 0; nItem < kItemsPerGroup; ++nItem)
        strOut += "<li>" + strMark + std::to_string(nMark++) + Utf8(u8" 银子奖励 <b>报名中</b></li>\n");
    return strOut + "</ul>\n";
}

}  // namespace

// Adds whole groups until the next would pass kLongPageBytes, so the page ends a little short of
// that size or exactly on it, never above.
LongPage MakeLongPage()
{
    LongPage page;
    page.strUtf8 = Utf8(u8"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                        u8"<title>赛季成绩</title></head><body>\n");
    const std::string strEnd = "</body></html>\n";
    // Whole groups while the page's GB2312 bytes stay within the size: a
    // Chinese character is two bytes there, three in UTF-8.
    size_t nGbkBytes = platform::Utf8ToGbk(page.strUtf8 + strEnd).size();
    // The closing tags are counted before the first group, so they still fit after the last one.
    // The loop has no bound of its own; the growing byte count ends it.
    for (int nGroup = 0;; ++nGroup) {
        // Works on a copy of the count: the group that does not fit is thrown away, and its marks
        // must not be counted in page.nMarks.
        int nMark = page.nMarks;
        const std::string strGroup = MakeLongPageGroup(nGroup, nMark);
        const size_t nGroupBytes = platform::Utf8ToGbk(strGroup).size();
        if (nGbkBytes + nGroupBytes > kLongPageBytes)
            break;
        nGbkBytes += nGroupBytes;
        page.strUtf8 += strGroup;
        page.nMarks = nMark;
    }
    page.strUtf8 += strEnd;
    return page;
}

void AddTo(CAdvertPageServer &server, int32_t nGameId, Kind eKind)
{
    const QString strFolder = GetFolder(nGameId);
    const QByteArray html = "text/html; charset=gb2312";
    // Both branches yield GBK bytes; sending the UTF-8 text as it is would contradict the charset
    // in the header and the page.
    const std::string strPage = eKind == Kind::Long ? platform::Utf8ToGbk(MakeLongPage().strUtf8) : platform::Gbk(kPage);
    server.AddFile(strFolder + QStringLiteral("zq.htm"), {html, ToBytes(strPage)});
    server.AddFile(strFolder + QStringLiteral("go.htm"), {html, ToBytes(platform::Gbk(kLinkedPage))});
    server.AddFile(strFolder + QStringLiteral("picture.bmp"),
                   {"image/bmp", MakeBmpBytes(kPictureSide, kPictureRgb, kSquareRgb)});
    // The square has the background's colour, so the tile comes out plain.
    server.AddFile(strFolder + QStringLiteral("cell.bmp"), {"image/bmp", MakeBmpBytes(kCellTileSide, kCellRgb, kCellRgb)});
}

}  // namespace StandinAdvertPage
