#include "tools/hall-standin/StandinAdvertPage.h"

#include "platform/GbkText.h"
#include "tools/hall-standin/CAdvertPageServer.h"
#include "tools/hall-standin/HallStandinFiles.h"

namespace StandinAdvertPage {

namespace {

constexpr int kCellTileSide = 8;

QString GetFolder(int32_t nGameId)
{
    return QStringLiteral("/advert/window/%1/").arg(nGameId);
}

QByteArray ToBytes(const std::string &strText)
{
    return QByteArray(strText.data(), static_cast<qsizetype>(strText.size()));
}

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

}  // namespace

void AddTo(CAdvertPageServer &server, int32_t nGameId)
{
    const QString strFolder = GetFolder(nGameId);
    const QByteArray html = "text/html; charset=gb2312";
    server.AddFile(strFolder + QStringLiteral("zq.htm"), {html, ToBytes(platform::Gbk(kPage))});
    server.AddFile(strFolder + QStringLiteral("go.htm"), {html, ToBytes(platform::Gbk(kLinkedPage))});
    server.AddFile(strFolder + QStringLiteral("picture.bmp"),
                   {"image/bmp", MakeBmpBytes(kPictureSide, kPictureRgb, kSquareRgb)});
    server.AddFile(strFolder + QStringLiteral("cell.bmp"), {"image/bmp", MakeBmpBytes(kCellTileSide, kCellRgb, kCellRgb)});
}

}  // namespace StandinAdvertPage
