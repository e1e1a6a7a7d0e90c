#include "controls/page/AdvertHostList.h"
#include "controls/page/CHtmlCtrl.h"
#include "controls/testing/FakeHtmlLoader.h"
#include "controls/testing/ServedPageView.h"
#include "net/channel/ZelLog.h"
#include "platform/qt/WidgetFonts.h"
#include "platform/qt/testing/FakeTimerService.h"
#include "platform/GbkText.h"
#include "tools/hall-standin/HallStandinFiles.h"
#include "tools/hall-standin/StandinAdvertPage.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Records the browser events the view raises.
class RecordingView : public CHtmlCtrl {
public:
    explicit RecordingView(FakeHtmlLoader *&pLoader) : CHtmlCtrl(nullptr, MakeLoader(pLoader)) {}

    void OnBeforeNavigate2(const std::string &strUrl, uint32_t dwFlags, const std::string &strTarget,
                           const std::vector<uint8_t> &postData, const std::string &strHeaders,
                           bool &bCancel) override
    {
        CHtmlCtrl::OnBeforeNavigate2(strUrl, dwFlags, strTarget, postData, strHeaders, bCancel);
        m_events.push_back((bCancel ? "cancel " : "before ") + strUrl);
    }
    void OnNavigateError(const std::string &strUrl, const std::string &, int nStatusCode, bool &) override
    {
        m_events.push_back("error " + std::to_string(nStatusCode) + " " + strUrl);
    }
    void OnDocumentComplete(const std::string &strUrl) override { m_events.push_back("complete " + strUrl); }

    std::vector<std::string> m_events;

private:
    static std::unique_ptr<IHtmlLoader> MakeLoader(FakeHtmlLoader *&pLoader)
    {
        auto loader = std::make_unique<FakeHtmlLoader>();
        pLoader = loader.get();
        return loader;
    }
};

class HtmlViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_strListPath = m_dir.filePath("domain.dat").toStdString();
        platform::SetTimerService(&m_timers);
    }
    void TearDown() override { platform::SetTimerService(nullptr); }

    void DeliverPosted() { QCoreApplication::sendPostedEvents(); }

    platform::FakeTimerService m_timers;
    QTemporaryDir m_dir;
    std::string m_strListPath;
    FakeHtmlLoader *m_pLoader = nullptr;
    RecordingView m_view{m_pLoader};
};

}  // namespace

TEST_F(HtmlViewTest, NavigateLoadsShowsThePageAndCompletes)
{
    m_view.Navigate("http://ads.example.com/zq.htm");
    ASSERT_EQ(m_pLoader->GetRequestedUrls(), std::vector<std::string>{"http://ads.example.com/zq.htm"});
    EXPECT_FALSE(m_pLoader->GetRequests()[0].request.bPost);
    // The result arrives as a window message, not inside the loader's call.
    ASSERT_TRUE(m_pLoader->Complete(0, "<html><body><p>\xb9\xe3\xb8\xe6 advert</p></body></html>"));
    EXPECT_EQ(m_view.m_events.size(), 1u);
    DeliverPosted();
    std::vector<std::string> expected = {"before http://ads.example.com/zq.htm",
                                         "complete http://ads.example.com/zq.htm"};
    EXPECT_EQ(m_view.m_events, expected);
    EXPECT_EQ(m_view.toPlainText(), QString::fromUtf8(u8"广告 advert"));  // GBK page by default
    EXPECT_EQ(m_view.document()->defaultFont().family(), platform::kWidgetFixedFontFamily);
}

TEST_F(HtmlViewTest, FullNavigateSendsHeadersAndPostData)
{
    m_view.Navigate("http://h.example.com/form", 0, nullptr, "X-Test: 1\r\n", "a=1&b=2");
    ASSERT_EQ(m_pLoader->GetRequests().size(), 1u);
    const HtmlRequest &request = m_pLoader->GetRequests()[0].request;
    EXPECT_TRUE(request.bPost);
    EXPECT_EQ(std::string(request.postData.begin(), request.postData.end()), "a=1&b=2");
    EXPECT_EQ(request.strHeaders, "X-Test: 1\r\n");
}

TEST_F(HtmlViewTest, FilterRefusesUnlistedHostsAndAMissingListRefusesAll)
{
    m_view.SetUrlListFile(m_strListPath);
    m_view.EnableUrlFilter(1);
    m_view.Navigate("http://ads.example.com/");  // no list file yet
    ASSERT_TRUE(WriteAdvertHostListFile(m_strListPath, {"ads.example.com"}));
    m_view.Navigate("https://ads.example.com/");
    m_view.Navigate("http://other.example.org/");
    m_view.Navigate("javascript:void(0)");  // allowed, but nothing to run
    EXPECT_EQ(m_pLoader->GetRequests().size(), 1u);
    // The list is read again at every navigation.
    m_view.Navigate("http://ads.example.com/a.htm");
    EXPECT_EQ(m_pLoader->GetRequestedUrls(),
              (std::vector<std::string>{"https://ads.example.com/", "http://ads.example.com/a.htm"}));
    std::vector<std::string> expected = {"cancel http://ads.example.com/", "before https://ads.example.com/",
                                         "cancel http://other.example.org/", "before javascript:void(0)",
                                         "before http://ads.example.com/a.htm"};
    EXPECT_EQ(m_view.m_events, expected);
}

// The loader fetches the address the filter checked, parsed once: an
// address the list's suffix rules would pass by its text but that reaches
// another host is cancelled, and an address Qt reads only loosely is not
// fetched at all.
TEST_F(HtmlViewTest, TheLoaderIsGivenTheAddressTheFilterChecked)
{
    ASSERT_TRUE(WriteAdvertHostListFile(m_strListPath, {"ads.example.com"}));
    m_view.SetUrlListFile(m_strListPath);
    m_view.EnableUrlFilter(1);
    m_view.Navigate("http://localhost:8080#.ads.example.com/x.htm");
    m_view.Navigate("http://ads.example.com/p.htm?q=1#top");
    // A listed advert written loosely, with a space, is fetched and shown.
    m_view.Navigate("http://ads.example.com/window 1/zq.htm");
    ASSERT_EQ(m_pLoader->GetRequests().size(), 2u);
    const QUrl &url = m_pLoader->GetRequests()[0].request.url;
    EXPECT_EQ(url.host(), "ads.example.com");
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), "http://ads.example.com/p.htm?q=1#top");
    EXPECT_EQ(m_pLoader->GetRequests()[1].request.url.toString(QUrl::FullyEncoded),
              "http://ads.example.com/window%201/zq.htm");
    ASSERT_TRUE(m_pLoader->Complete(1, "<p>advert</p>"));
    DeliverPosted();
    EXPECT_EQ(m_view.toPlainText(), "advert");
    const std::vector<std::string> expected = {
        "cancel http://localhost:8080#.ads.example.com/x.htm", "before http://ads.example.com/p.htm?q=1#top",
        "before http://ads.example.com/window 1/zq.htm", "complete http://ads.example.com/window 1/zq.htm"};
    EXPECT_EQ(m_view.m_events, expected);
}

// A link that no click could fetch stays the anchor's text; the panes'
// own schemes for a web address stay links.
TEST_F(HtmlViewTest, OnlyWebAndRelativeLinksStayLinks)
{
    m_view.Navigate("http://ads.example.com/p.htm");
    ASSERT_TRUE(m_pLoader->Complete(0, "<a href='next.htm'>a</a><a href='//ads.example.com/x'>b</a>"
                                       "<a href='HTTPS://ads.example.com/'>c</a><a href='javascript:go()'>d</a>"
                                       "<a href='file:///etc/hostname'>e</a><a href='mailto:x@example.com'>f</a>"
                                       "<a href='data:text/html,x'>g</a><a href='velnew://h/r'>h</a>"));
    DeliverPosted();
    QStringList links;
    for (QTextBlock block = m_view.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            links << it.fragment().text() + "=" + (format.isAnchor() ? format.anchorHref() : QString());
        }
    }
    EXPECT_EQ(links.join(u' ').toStdString(),
              "a=next.htm b=//ads.example.com/x c=HTTPS://ads.example.com/ defg= h=velnew://h/r");
    EXPECT_EQ(m_view.toPlainText(), "abcdefgh");
}

TEST_F(HtmlViewTest, WithTheFilterOffNoListIsRead)
{
    // No list file exists: a filter would refuse this address.
    m_view.SetUrlListFile(m_strListPath);
    m_view.Navigate("http://anything.example.org/");
    EXPECT_EQ(m_pLoader->GetRequests().size(), 1u);
}

TEST_F(HtmlViewTest, HttpErrorsAndTimeOutsRaiseNavigateErrorAndStaleResultsAreDropped)
{
    m_view.Navigate("http://h.example.com/missing");
    m_view.Navigate("http://h.example.com/slow");
    m_view.Navigate("http://h.example.com/late");
    ASSERT_TRUE(m_pLoader->Fail(1, -1));  // superseded before it failed
    ASSERT_TRUE(m_pLoader->Fail(2, -1));
    ASSERT_TRUE(m_pLoader->Complete(0, "<p>old</p>"));
    DeliverPosted();
    EXPECT_EQ(m_view.m_events.back(), "error -1 http://h.example.com/late");
    EXPECT_EQ(m_view.toPlainText(), "");

    m_view.Navigate("http://h.example.com/404");
    ASSERT_TRUE(m_pLoader->Fail(3, 404));
    DeliverPosted();
    EXPECT_EQ(m_view.m_events.back(), "error 404 http://h.example.com/404");
}

TEST_F(HtmlViewTest, LinkClicksRunTheFilterAndResolveAgainstThePage)
{
    ASSERT_TRUE(WriteAdvertHostListFile(m_strListPath, {"ads.example.com"}));
    m_view.SetUrlListFile(m_strListPath);
    m_view.EnableUrlFilter(1);
    m_view.Navigate("http://ads.example.com/window/zq.htm");
    ASSERT_TRUE(m_pLoader->Complete(0, "<a href='next.htm'>next</a> <a href='http://evil.example.org/'>x</a>"));
    DeliverPosted();

    emit m_view.anchorClicked(QUrl("http://evil.example.org/"));
    emit m_view.anchorClicked(QUrl("next.htm"));
    std::vector<std::string> expected = {"http://ads.example.com/window/zq.htm",
                                         "http://ads.example.com/window/next.htm"};
    EXPECT_EQ(m_pLoader->GetRequestedUrls(), expected);
    EXPECT_EQ(m_view.m_events[2], "cancel http://evil.example.org/");
}

namespace {

// A player's click on the second character of the text, as the browser
// gets it on its viewport.
void ClickText(QTextBrowser &view, const QString &text)
{
    const QTextCursor found = view.document()->find(text);
    ASSERT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor at(view.document());
    at.setPosition(found.selectionStart() + 1);
    const QPointF point = view.cursorRect(at).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, point, view.viewport()->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }
}

}  // namespace

// A link to a window of its own goes to the owner's handler, not into the
// view and not past the filter's host list; only a web address does.
TEST_F(HtmlViewTest, LinksToAWindowOfTheirOwnGoToTheNewWindowHandler)
{
    std::vector<std::string> opened;
    m_view.SetNewWindowHandler([&opened](const std::string &strUrl) { opened.push_back(strUrl); });
    ASSERT_TRUE(WriteAdvertHostListFile(m_strListPath, {"ads.example.com"}));
    m_view.SetUrlListFile(m_strListPath);
    m_view.EnableUrlFilter(1);
    m_view.resize(300, 200);
    m_view.show();
    m_view.Navigate("http://ads.example.com/w/zq.htm");
    ASSERT_TRUE(m_pLoader->Complete(0, "<a href=go.htm target=_blank>window</a><br>"
                                       "<a href=http://shop.example.org/ target=shop>named</a><br>"
                                       "<a href=file:///etc/passwd target=_blank>file</a><br>"
                                       "<a href=here.htm target=_self>itself</a>"));
    DeliverPosted();
    for (const char *pszText : {"window", "named", "file", "itself"})
        ClickText(m_view, QString::fromLatin1(pszText));
    DeliverPosted();
    const std::vector<std::string> expected = {"http://ads.example.com/w/go.htm", "http://shop.example.org/"};
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(m_pLoader->GetRequestedUrls(),
              (std::vector<std::string>{"http://ads.example.com/w/zq.htm", "http://ads.example.com/w/here.htm"}));
}

TEST_F(HtmlViewTest, PicturesOfAPageAreFetchedOnceThroughTheLoader)
{
    m_view.resize(200, 200);
    m_view.Navigate("http://h.example.com/dir/page.htm");
    ASSERT_TRUE(m_pLoader->Complete(0, "<p>x<img src='pic.png'></p>"));
    DeliverPosted();
    m_view.grab();  // painting lays the page out and asks for the picture
    std::vector<std::string> urls = m_pLoader->GetRequestedUrls();
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[1], "http://h.example.com/dir/pic.png");
    // No navigation event for a picture.
    EXPECT_EQ(m_view.m_events.size(), 2u);

    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    picture.save(&buffer, "PNG");
    ASSERT_TRUE(m_pLoader->Complete(1, png.toStdString()));
    DeliverPosted();
    QVariant stored = m_view.document()->resource(QTextDocument::ImageResource, QUrl("pic.png"));
    ASSERT_TRUE(stored.canConvert<QImage>());
    EXPECT_EQ(stored.value<QImage>().pixelColor(0, 0), QColor(Qt::red));
    m_view.grab();
    EXPECT_EQ(m_pLoader->GetRequests().size(), 2u);
}

namespace {

QImage StoredPicture(const QTextDocument &document, const char *pszUrl)
{
    return document.resource(QTextDocument::ImageResource, QUrl(pszUrl)).value<QImage>();
}

}  // namespace

// Pictures that arrive while others are awaited are laid out with the last
// of them, once; a picture that comes long before the rest is laid out
// after a short wait, not held back by them.
TEST_F(HtmlViewTest, PicturesAreLaidOutOnceWhenTheyHaveArrived)
{
    m_view.resize(300, 200);
    m_view.Navigate("http://h.example.com/p.htm");
    ASSERT_TRUE(m_pLoader->Complete(0, "<table><tr><td><img src=a.png>x<img src=b.png><img src=c.png>"
                                       "<img src=d.png><img src=e.png></table>"));
    DeliverPosted();
    m_view.grab();
    ASSERT_EQ(m_pLoader->GetRequests().size(), 6u);
    const std::string png = MakePngPicture(8, 8);
    ASSERT_TRUE(m_pLoader->Fail(1, 404));
    for (size_t i = 2; i < 5; ++i) {
        ASSERT_TRUE(m_pLoader->Complete(i, png));
        DeliverPosted();
    }
    EXPECT_EQ(m_view.GetPictureLayouts(), 0);
    ASSERT_TRUE(m_pLoader->Complete(5, png));
    DeliverPosted();
    EXPECT_EQ(m_view.GetPictureLayouts(), 1);
    EXPECT_FALSE(StoredPicture(*m_view.document(), "e.png").isNull());

    m_view.Navigate("http://h.example.com/q.htm");
    EXPECT_EQ(m_view.GetPictureLayouts(), 1);  // the page shown keeps its count
    ASSERT_TRUE(m_pLoader->Complete(6, "<img src=a.png><img src=b.png>"));
    DeliverPosted();
    EXPECT_EQ(m_view.GetPictureLayouts(), 0);
    m_view.grab();
    ASSERT_EQ(m_pLoader->GetRequests().size(), 9u);
    ASSERT_TRUE(m_pLoader->Complete(7, png));
    DeliverPosted();
    m_timers.Advance(CFixHtmlView::kPictureLayoutDelayMs - 1);
    EXPECT_EQ(m_view.GetPictureLayouts(), 0);
    m_timers.Advance(1);
    EXPECT_EQ(m_view.GetPictureLayouts(), 1);
    ASSERT_TRUE(m_pLoader->Complete(8, png));
    DeliverPosted();
    EXPECT_EQ(m_view.GetPictureLayouts(), 2);
}

// A picture is decoded at the largest size the page shows it at, never
// above its own; one declaring more than the budget is refused before it
// is decoded, as is one past the page's budget.
TEST_F(HtmlViewTest, PicturesAreDecodedAtTheirShownSizeWithinTheBudget)
{
    constexpr int kSide = 1024;  // kSide x kSide is the budget exactly
    static_assert(int64_t{kSide} * kSide == CFixHtmlView::kMaxPicturePixels);
    m_view.resize(300, 200);
    m_view.Navigate("http://h.example.com/p.htm");
    ASSERT_TRUE(m_pLoader->Complete(0, "<img src=a.png width=10 height=5><img src=a.png width=20>"
                                       "<img src=b.png height=6><img src=c.png><img src=d.png width=4000 height=4000>"
                                       "<img src=over.png width=1 height=1><table background=bg.png><tr><td>x</table>"));
    DeliverPosted();
    m_view.grab();
    const std::vector<std::string> urls = m_pLoader->GetRequestedUrls();
    ASSERT_EQ(urls.size(), 7u);
    const struct {
        const char *url;
        QSize file;
        QSize stored;  // refused: the one transparent pixel shown in its place
    } rows[] = {
        {"a.png", {40, 20}, {20, 10}},  // the larger of 10x5 and 20 wide, in its shape
        {"b.png", {30, 30}, {6, 6}},
        {"c.png", {30, 30}, {30, 30}},  // shown at its own size
        {"d.png", {kSide, kSide}, {kSide, kSide}},  // never above its own size
        {"over.png", {kSide + 1, kSide}, {1, 1}},  // over the budget, however small it is shown
        {"bg.png", {16, 8}, {16, 8}},   // a background at its own size, as it is tiled (painted: see below)
    };
    for (const auto &row : rows) {
        const auto it = std::find(urls.begin(), urls.end(), std::string("http://h.example.com/") + row.url);
        ASSERT_NE(it, urls.end()) << row.url;
        ASSERT_TRUE(m_pLoader->Complete(static_cast<size_t>(it - urls.begin()),
                                        MakePngPicture(row.file.width(), row.file.height())));
    }
    DeliverPosted();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(StoredPicture(*m_view.document(), row.url).size(), row.stored);
    }
}

namespace {

// A background of 16 x 8 teal pixels with one red corner, whose tiles show
// where each starts.
std::string MakeTileWithCorner()
{
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 128));
    image.setPixelColor(0, 0, Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

struct PaintedTiles {
    int nTeal = 0;
    std::vector<QPoint> corners;
};

PaintedTiles CountTiles(const QImage &image)
{
    PaintedTiles tiles;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            if (color == QColor(0, 128, 128))
                ++tiles.nTeal;
            else if (color == QColor(Qt::red))
                tiles.corners.push_back(QPoint(x, y));
        }
    return tiles;
}

}  // namespace

// Each kind of background is fetched once and painted once it has come,
// tiled at the picture's own size; an element with a colour of its own
// shows the colour and never fetches the picture.
TEST_F(HtmlViewTest, BackgroundsArePaintedWithThePictureThatArrives)
{
    const struct {
        const char *name;
        const char *page;
        bool bFetched;
    } rows[] = {
        {"the page's", "<body background=bg.png>x<br>x<br>x<br>x", true},
        {"a table's", "<table background=bg.png width=120 height=60><tr><td>x</table>", true},
        {"a cell's", "<table><tr><td background=bg.png width=120 height=60>x</table>", true},
        {"a heading cell's", "<table><tr><th style='background-image:url(bg.png)' width=120 height=60>x</table>", true},
        {"a run of text's", "<span style='background-image:url(bg.png);font-size:40px'>xxxxxxxx</span>", true},
        {"a block's", "<div style='background-image:url(bg.png);font-size:40px'>xxxxxxxx</div>", true},
        {"under a colour", "<table><tr><td background=bg.png bgcolor=#FFFF00 width=120 height=60>x</table>", false},
    };
    const std::string strTile = MakeTileWithCorner();
    m_view.resize(300, 200);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const size_t nFirst = m_pLoader->GetRequests().size();
        m_view.Navigate("http://h.example.com/p.htm");
        ASSERT_TRUE(m_pLoader->Complete(nFirst, row.page));
        DeliverPosted();
        m_view.grab();
        const std::vector<std::string> urls = m_pLoader->GetRequestedUrls();
        const std::vector<std::string> asked(urls.begin() + static_cast<std::ptrdiff_t>(nFirst) + 1, urls.end());
        if (!row.bFetched) {
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(CountTiles(m_view.grab().toImage()).nTeal, 0);
            continue;
        }
        ASSERT_EQ(asked, std::vector<std::string>{"http://h.example.com/bg.png"});
        ASSERT_TRUE(m_pLoader->Complete(nFirst + 1, strTile));
        DeliverPosted();
        const PaintedTiles tiles = CountTiles(m_view.grab().toImage());
        EXPECT_GE(tiles.nTeal, 16 * 8 * 4);
        // Corners a tile apart, along a row and down a column.
        const auto has = [&tiles](QPoint at) {
            return std::find(tiles.corners.begin(), tiles.corners.end(), at) != tiles.corners.end();
        };
        EXPECT_TRUE(std::any_of(tiles.corners.begin(), tiles.corners.end(), [&has](QPoint at) {
            return has(at + QPoint(16, 0)) && has(at + QPoint(0, 8)) && !has(at + QPoint(8, 0)) &&
                   !has(at + QPoint(0, 4));
        })) << tiles.corners.size() << " corners";
        EXPECT_EQ(m_pLoader->GetRequests().size(), nFirst + 2);
    }
}

TEST_F(HtmlViewTest, ThePicturesOfAPageStayWithinThePagesBudget)
{
    constexpr int kSide = 1024;
    constexpr int64_t kFit = CFixHtmlView::kMaxPagePicturePixels / (int64_t{kSide} * kSide);
    std::string strPage;
    for (int64_t i = 0; i <= kFit; ++i)
        strPage += "<img src=p" + std::to_string(i) + ".png>";
    m_view.Navigate("http://h.example.com/p.htm");
    ASSERT_TRUE(m_pLoader->Complete(0, strPage));
    DeliverPosted();
    m_view.grab();
    ASSERT_EQ(m_pLoader->GetRequests().size(), static_cast<size_t>(kFit + 2));
    const std::string png = MakePngPicture(kSide, kSide);
    for (int64_t i = 0; i <= kFit; ++i)
        ASSERT_TRUE(m_pLoader->Complete(static_cast<size_t>(i + 1), png));
    DeliverPosted();
    for (int64_t i = 0; i <= kFit; ++i) {
        const std::string strUrl = "p" + std::to_string(i) + ".png";
        EXPECT_EQ(StoredPicture(*m_view.document(), strUrl.c_str()).size(), i == kFit ? QSize(1, 1) : QSize(kSide, kSide))
            << strUrl;
    }
}

TEST_F(HtmlViewTest, TheHostListOfTheStandInHallReadsBackThroughTheFilter)
{
    std::string strDir = m_dir.path().toStdString() + "/";
    setenv("MJ_SYSTEM_DIR", strDir.c_str(), 1);
    HallFiles files;
    files.strSystemDir = strDir;
    files.strHallRoot = strDir + "hall/";
    files.advertHosts = {"localhost", "ads.example.com:8080"};
    ASSERT_TRUE(WriteHallFiles(files));
    // Where the shell finds it under the hall root (its own test checks that).
    m_view.SetUrlListFile(strDir + "hall/Share/advert/domain.dat");
    unsetenv("MJ_SYSTEM_DIR");
    m_view.EnableUrlFilter(1);
    for (const char *pszUrl : {"http://localhost/advert/window/1/zq.htm", "http://www.ads.example.com:8080/",
                               "http://ads.example.com/", "http://127.0.0.1/"})
        m_view.Navigate(pszUrl);
    std::vector<std::string> expected = {"http://localhost/advert/window/1/zq.htm", "http://www.ads.example.com:8080/"};
    EXPECT_EQ(m_pLoader->GetRequestedUrls(), expected);
}

namespace {

// The daily log, written into a folder of its own while this lives.
class CapturedLog {
public:
    CapturedLog()
    {
        ZelLog::SetDirectory(m_dir.path().toStdString() + "/");
        ZelLog::Init("HtmlViewTest", ZelLog::kDefaultFlags);
    }
    ~CapturedLog() { ZelLog::Init(nullptr, ZelLog::kFlagLineEnd); }

    std::string Read() const
    {
        std::string strLog;
        for (const QString &strName : QDir(m_dir.path()).entryList(QDir::Files)) {
            QFile file(m_dir.filePath(strName));
            if (file.open(QIODevice::ReadOnly))
                strLog += file.readAll().toStdString();
        }
        return strLog;
    }

private:
    QTemporaryDir m_dir;
};

std::string SavePicture(const QImage &image, const char *pszFormat)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, pszFormat);
    return bytes.toStdString();
}

QImage MakeFilledImage(int nWidth, int nHeight, QColor color)
{
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A 2 x 1 GIF of two red pixels (Qt writes no GIF).
std::string MakeRedGif()
{
    const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0,  // screen 2 x 1
        0x80, 0, 0,                                // a global table of 2 colours
        0xFF, 0, 0, 0, 0, 0,                       // red, black
        0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,           // the image: 2 x 1 at 0, 0
        2, 2, 0x04, 0x0A, 0,                       // codes clear, 0, 0, end at 3 bits
        0x3B};
    return std::string(reinterpret_cast<const char *>(bytes), sizeof(bytes));
}

// An icon whose directory declares 16 x 16 and whose one entry holds a PNG
// of its own size, as a hostile server may send under any name.
std::string MakeIcoHoldingPng(const std::string &strPng)
{
    const uint32_t nBytes = static_cast<uint32_t>(strPng.size());
    const unsigned char head[] = {
        0, 0, 1, 0, 1, 0,                  // reserved, type 1 (icon), one entry
        16, 16, 0, 0, 1, 0, 32, 0,         // 16 x 16, no palette, 1 plane, 32 bits
        static_cast<unsigned char>(nBytes), static_cast<unsigned char>(nBytes >> 8),
        static_cast<unsigned char>(nBytes >> 16), static_cast<unsigned char>(nBytes >> 24),
        22, 0, 0, 0};                      // the PNG right after the directory
    return std::string(reinterpret_cast<const char *>(head), sizeof(head)) + strPng;
}

bool IsRedEnough(QColor color)
{
    return color.red() > 240 && color.green() < 16 && color.blue() < 16 && color.alpha() == 255;
}

}  // namespace

// An unanswered name is opened as a local file by Qt itself: a style sheet
// of the page could read any file, or /dev/zero without end.
TEST_F(HtmlViewTest, ResourcesOtherThanPicturesAreAnsweredEmptyAndNothingIsRead)
{
    QFile file(m_dir.filePath("secret.css"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("p{color:red} /* secret */");
    file.close();
    m_view.Navigate("http://h.example.com/p.htm");
    ASSERT_TRUE(m_pLoader->Complete(0, "<p>x</p>"));
    DeliverPosted();
    for (int nType : {int(QTextDocument::HtmlResource), int(QTextDocument::StyleSheetResource),
                      int(QTextDocument::MarkdownResource), int(QTextDocument::UserResource)}) {
        for (const QUrl &url : {QUrl::fromLocalFile(file.fileName()), QUrl("http://h.example.com/a.css")}) {
            SCOPED_TRACE(std::to_string(nType) + " " + url.toString().toStdString());
            const QVariant answer = m_view.document()->resource(nType, url);
            EXPECT_TRUE(answer.toByteArray().isEmpty());
        }
    }
    EXPECT_EQ(m_pLoader->GetRequests().size(), 1u);
}

TEST_F(HtmlViewTest, OnlyHttpAddressesAreFetchedAndTheOthersAreLogged)
{
    CapturedLog log;
    const char *refusedPages[] = {"file:///etc/hostname", "qrc:/res/page.htm", "data:text/html,<p>x</p>",
                                  "ftp://h.example.com/a.htm", "http:relative.htm", "http://h.example.com:x/"};
    for (const char *pszUrl : refusedPages)
        m_view.Navigate(pszUrl);
    EXPECT_TRUE(m_pLoader->GetRequests().empty());
    // Refused as a fetch fails without a status.
    EXPECT_EQ(std::count_if(m_view.m_events.begin(), m_view.m_events.end(),
                            [](const std::string &strEvent) { return strEvent.rfind("error -1 ", 0) == 0; }),
              std::size(refusedPages));

    m_view.Navigate("HTTPS://h.example.com/secure.htm");
    m_view.Navigate("http://h.example.com/dir/p.htm");
    ASSERT_TRUE(m_pLoader->Complete(1, "<p>x</p>"));
    DeliverPosted();
    for (const char *pszPicture : {"file:///dev/zero", "data:image/png;base64,iVBORw0KGgo=", "qrc:/a.png",
                                   "http://h.example.com:port/c.png", "pic.png", "https://cdn.example.com/b.png"})
        m_view.document()->resource(QTextDocument::ImageResource, QUrl(pszPicture));
    emit m_view.anchorClicked(QUrl("file:///etc/passwd"));
    emit m_view.anchorClicked(QUrl("data:text/html,<p>y</p>"));
    emit m_view.anchorClicked(QUrl("next.htm"));
    std::vector<std::string> expected = {"HTTPS://h.example.com/secure.htm", "http://h.example.com/dir/p.htm",
                                         "http://h.example.com/dir/pic.png", "https://cdn.example.com/b.png",
                                         "http://h.example.com/dir/next.htm"};
    EXPECT_EQ(m_pLoader->GetRequestedUrls(), expected);

    // Relative addresses of a page that did not come from the web.
    m_view.Navigate("about:blank");
    m_view.document()->resource(QTextDocument::ImageResource, QUrl("other.png"));
    emit m_view.anchorClicked(QUrl("other.htm"));
    EXPECT_EQ(m_pLoader->GetRequests().size(), expected.size());

    const std::string strLog = log.Read();
    for (const char *pszUrl : {"file:///etc/hostname", "qrc:/res/page.htm", "file:///dev/zero", "qrc:/a.png",
                               "file:///etc/passwd", "data:image/png", "other.png", "other.htm"})
        EXPECT_NE(strLog.find(pszUrl), std::string::npos) << pszUrl << " in\n" << strLog;
}

TEST_F(HtmlViewTest, WithTheFilterOnPicturesPassTheHostListToo)
{
    ASSERT_TRUE(WriteAdvertHostListFile(m_strListPath, {"ads.example.com"}));
    m_view.SetUrlListFile(m_strListPath);
    m_view.EnableUrlFilter(1);
    m_view.Navigate("http://ads.example.com/p.htm");
    ASSERT_TRUE(m_pLoader->Complete(0, "<p>x</p>"));
    DeliverPosted();
    // The list's rules hold for pictures as for pages, on the host the
    // picture is fetched from.
    for (const char *pszPicture : {"a.png", "http://img.ads.example.com/b.png", "http://evil.example.org/c.png",
                                   "https://ads.example.com/d.png", "http://evil.example.org#.ads.example.com/e.png",
                                   "http://u@ads.example.com/f.png"})
        m_view.document()->resource(QTextDocument::ImageResource, QUrl(pszPicture));
    std::vector<std::string> expected = {"http://ads.example.com/p.htm", "http://ads.example.com/a.png",
                                         "http://img.ads.example.com/b.png", "https://ads.example.com/d.png"};
    EXPECT_EQ(m_pLoader->GetRequestedUrls(), expected);
}

// The format is told by the bytes, not the name; an icon is no page
// picture (Qt's reader decodes the PNG it holds at the PNG's size, whatever
// the directory declares).
TEST_F(HtmlViewTest, PicturesAreDecodedByTheImageLayerInPageFormatsOnly)
{
    const QImage red = MakeFilledImage(64, 64, Qt::red);
    const struct {
        const char *url;
        std::string bytes;
        QSize stored;  // 1 x 1: refused, the placeholder stays
    } rows[] = {
        {"a.png", SavePicture(MakeFilledImage(6, 4, Qt::red), "PNG"), {6, 4}},
        {"b.jpg", SavePicture(MakeFilledImage(8, 8, Qt::red), "JPEG"), {8, 8}},
        {"c.png", SavePicture(MakeFilledImage(5, 3, Qt::red), "BMP"), {5, 3}},
        {"d.gif", MakeRedGif(), {2, 1}},
        {"e.ico", MakeIcoHoldingPng(SavePicture(red, "PNG")), {1, 1}},
        {"f.png", SavePicture(red, "PPM"), {1, 1}},
        {"g.png", SavePicture(red, "PNG").substr(0, 20), {1, 1}},  // cut inside the header
    };
    m_view.Navigate("http://h.example.com/p.htm");
    ASSERT_TRUE(m_pLoader->Complete(0, "<p>x</p>"));
    DeliverPosted();
    for (const auto &row : rows)
        m_view.document()->resource(QTextDocument::ImageResource, QUrl(row.url));
    ASSERT_EQ(m_pLoader->GetRequests().size(), std::size(rows) + 1);
    for (size_t i = 0; i < std::size(rows); ++i)
        ASSERT_TRUE(m_pLoader->Complete(i + 1, rows[i].bytes));
    DeliverPosted();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.url);
        const QImage stored = StoredPicture(*m_view.document(), row.url);
        EXPECT_EQ(stored.size(), row.stored);
        if (row.stored != QSize(1, 1))
            EXPECT_TRUE(IsRedEnough(stored.pixelColor(0, 0))) << stored.pixelColor(0, 0).name().toStdString();
    }
}

TEST(HtmlCtrlTest, CreateFromStaticTakesThePlaceholdersPlace)
{
    QWidget parent;
    auto *pStatic = new QLabel(&parent);
    pStatic->setObjectName("135");
    pStatic->setGeometry(3, 4, 150, 100);
    CHtmlCtrl ctrl(nullptr, std::make_unique<FakeHtmlLoader>());
    EXPECT_FALSE(ctrl.CreateFromStatic(nullptr));
    ASSERT_TRUE(ctrl.CreateFromStatic(pStatic));
    EXPECT_EQ(ctrl.parentWidget(), &parent);
    EXPECT_EQ(ctrl.geometry(), QRect(3, 4, 150, 100));
    EXPECT_EQ(ctrl.objectName(), "135");
    EXPECT_EQ(parent.findChildren<QLabel *>().size(), 0);
    ctrl.setParent(nullptr);
}

namespace {

// How far the view's page reaches past its viewport, as laid out to its end.
int PageOverflow(CFixHtmlView &view)
{
    return std::max(0, static_cast<int>(std::ceil(view.document()->size().width())) - view.viewport()->width());
}

}  // namespace

// A page is laid out to the viewport's width, and the sideways bar reaches
// exactly as far as the page does past it, from the moment the page shows
// and after each resize: a page long enough to bring the vertical bar is
// laid out again narrower, and its tables at 100% must not leave a range of
// the vertical bar's width behind. A page wider than the pane keeps its bar.
TEST(HtmlPageWidthTest, TheSidewaysRangeIsWhatThePageNeedsAtTheViewportsWidth)
{
    const std::string strLong = platform::Utf8ToGbk(StandinAdvertPage::MakeLongPage().strUtf8);
    const std::string strShort = "<table width=100% border=1><tr><td>one</td><td>two</td></tr></table>";
    const std::string strWide = "<table width=800 border=1><tr><td>one</td></tr></table>" + strLong;
    struct Case {
        const char *pszName;
        const std::string &strPage;
        QSize shown, resized;
        bool bOverflows;
    };
    const Case cases[] = {
        {"long page, advert pane at 1920", strLong, {422, 116}, {422, 116}, false},
        {"long page, pane narrowed", strLong, {600, 116}, {422, 116}, false},
        {"long page, pane widened", strLong, {300, 116}, {422, 116}, false},
        {"short page", strShort, {422, 400}, {300, 400}, false},
        {"table wider than the pane", strWide, {422, 116}, {500, 116}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        QWidget window;
        window.resize(800, 600);
        ServedPageView *pView = new ServedPageView;
        pView->setParent(&window);
        pView->resize(c.shown);
        window.show();
        ASSERT_TRUE(pView->Show(c.strPage, "").bComplete);
        const int nShownRange = pView->horizontalScrollBar()->maximum();
        EXPECT_EQ(nShownRange, PageOverflow(*pView));
        pView->resize(c.resized);
        const int nResizedRange = pView->horizontalScrollBar()->maximum();
        EXPECT_EQ(nResizedRange, PageOverflow(*pView));
        EXPECT_EQ(nResizedRange > 0, c.bOverflows);
        EXPECT_EQ(pView->horizontalScrollBar()->isVisibleTo(pView), c.bOverflows);
    }
}
