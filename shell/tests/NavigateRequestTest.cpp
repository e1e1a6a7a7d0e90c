/*
 * Exercises navigation in the web and advert controls, from the sorting of addresses by scheme to
 * real page loads over a loopback server. Private schemes are cancelled in the browser's event and
 * carried out by a posted message, so the tests run the posted events before they look at results.
 * Most cases use a fake loader that answers when told to; the last ones use sockets and run the
 * event loop until a condition holds. With the host filter on, an address loads only if its host
 * is in the list file.
 */
#include "controls/page/AdvertHostList.h"
#include "controls/testing/FakeHtmlLoader.h"
#include "shell/AdvertMessages.h"
#include "shell/CAdHistoryView.h"
#include "shell/CAdvertHtmlCtrl.h"
#include "shell/CNavigateRequest.h"
#include "shell/testing/FakeAdvertPaneApp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The control takes ownership of the loader, while pLoader lets the test answer its requests; the
// pointer is good only as long as the control lives.
std::unique_ptr<IHtmlLoader> MakeFakeLoader(FakeHtmlLoader *&pLoader)
{
    auto loader = std::make_unique<FakeHtmlLoader>();
    pLoader = loader.get();
    return loader;
}

// Records the before-navigate events it sees, and what the base decided.
class RecordingAdvertCtrl : public CAdvertHtmlCtrl {
public:
    using CAdvertHtmlCtrl::CAdvertHtmlCtrl;
    void OnBeforeNavigate2(const std::string &strUrl, uint32_t dwFlags, const std::string &strTarget,
                           const std::vector<uint8_t> &postData, const std::string &strHeaders,
                           bool &bCancel) override
    {
        // The base runs first, so bCancel already holds its decision when the event is recorded.
        CAdvertHtmlCtrl::OnBeforeNavigate2(strUrl, dwFlags, strTarget, postData, strHeaders, bCancel);
        m_events.push_back((bCancel ? "cancel " : "before ") + strUrl);
    }
    std::vector<std::string> m_events;
};

}  // namespace

TEST(NavigateRequest, SchemePredicatesAndTheHttpForm)
{
    struct Row {
        const char *address;
        bool bOld, bNew, bBlank, bHttp, bApp;
        const char *http;
    } rows[] = {
        {"velold://h/p?a=1", true, false, false, false, false, "http://h/p?a=1"},
        {"VELOLD://h/p", true, false, false, false, false, "http://h/p"},
        {"VelNew:", false, true, false, false, false, "http:"},
        {"velnew", false, false, false, false, false, "http"},
        {"velapp:x", false, false, false, false, true, "http:x"},
        {"About:Blank", false, false, true, false, false, "http:Blank"},
        {"HTTP://h", false, false, false, true, false, "http://h"},
        {"", false, false, false, false, false, "http"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.address);
        // Schemes match in any letter case but need their colon: "velnew" alone is no scheme. The
        // http form puts "http" before whatever starts at the first colon, so "About:Blank"
        // becomes "http:Blank" and an address without a colon becomes just "http".
        CNavigateRequest request(nullptr, row.address);
        EXPECT_EQ(request.IsOldScheme(), row.bOld);
        EXPECT_EQ(request.IsNewScheme(), row.bNew);
        EXPECT_EQ(request.IsBlank(), row.bBlank);
        EXPECT_EQ(request.IsHttp(), row.bHttp);
        EXPECT_EQ(request.IsAppScheme(), row.bApp);
        EXPECT_EQ(request.ToHttpAddress(), row.http);
    }
}

TEST(WebHtmlCtrl, PrivateSchemesAreCancelledAndCarriedOutLater)
{
    FakeAdvertPaneApp app;
    FakeHtmlLoader *pLoader = nullptr;
    CWebHtmlCtrl ctrl(nullptr, MakeFakeLoader(pLoader));
    ctrl.SetBrowserApp(&app);

    ctrl.Navigate("VelNew:");
    ctrl.Navigate("velold://games/rank.htm?t=1");
    // Nothing happens inside the browser's event.
    EXPECT_TRUE(app.opened.empty());
    EXPECT_TRUE(pLoader->GetRequests().empty());
    // Delivers the posted requests. The new scheme ends in the app's open call, the old one in a
    // fetch by this control.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(app.opened, std::vector<std::string>{"http: sign=1"});
    // The address already has a query, so the user id and signature are joined to it with "&".
    EXPECT_EQ(pLoader->GetRequestedUrls(), std::vector<std::string>{"http://games/rank.htm?t=1&uid=7&sign=abc"});

    // Other schemes take the host filter's way: an http address opens here
    // and is refused with the filter on; any other is never fetched.
    ctrl.Navigate("velapp://x");
    ctrl.Navigate("http://h/other.htm");
    ctrl.EnableUrlFilter(1);
    ctrl.Navigate("http://elsewhere/");
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(pLoader->GetRequestedUrls().back(), "http://h/other.htm");
    // Only rank.htm and other.htm were fetched; the velapp address and the one refused by the
    // filter added no request.
    EXPECT_EQ(pLoader->GetRequests().size(), 2u);
}

TEST(WebHtmlCtrl, RequestForAControlGoneBeforeItsMessageIsFreedUnrun)
{
    FakeAdvertPaneApp app;
    auto pCtrl = std::make_unique<CWebHtmlCtrl>();
    pCtrl->SetBrowserApp(&app);
    pCtrl->Navigate("velnew://h/");
    // The control goes while its request is still queued, so the message is left without a
    // receiver.
    pCtrl.reset();
    // The leak checker of the sanitizer build sees a request left behind.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(app.opened.empty());
}

TEST(WebHtmlCtrl, ClickLinkByTextFollowsEveryLinkWithThatText)
{
    FakeAdvertPaneApp app;
    FakeHtmlLoader *pLoader = nullptr;
    CWebHtmlCtrl ctrl(nullptr, MakeFakeLoader(pLoader));
    ctrl.SetBrowserApp(&app);
    // No page is loaded yet, so this click finds no link and must leave no trace in app.opened.
    ctrl.ClickLinkByText("rank");
    ctrl.Navigate("http://h/index.htm");
    // The link text must equal "rank" as a whole: the one split by a bold tag counts, "rank list"
    // does not.
    ASSERT_TRUE(pLoader->Complete(0, "<a href='velnew://h/a'>rank</a> <a href='velnew://h/b'>other</a> "
                                     "<a href='velnew://h/c'>ra<b>nk</b></a> <a href='velnew://h/d'>rank list</a>"));
    // The page must be taken in before its links can be found, hence one round of events before
    // the click and another after it for the requests the click posts.
    QCoreApplication::sendPostedEvents();
    ctrl.ClickLinkByText("rank");
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(app.opened, (std::vector<std::string>{"http://h/a sign=1", "http://h/c sign=1"}));
}

TEST(AdvertHtmlCtrl, LoadedAndFailedFlags)
{
    struct Row {
        const char *name;
        const char *url;
        int nStatus;  // 0: the load fails without a status
        bool bLoaded, bFailed;
    } rows[] = {
        {"page", "http://h/a.htm", 200, true, false},
        {"error status", "http://h/a.htm", 404, false, true},
        {"no answer", "http://h/a.htm", 0, false, true},
        {"cancelled page", "res://ieframe.dll/NavCancl.htm", 200, false, true},
        {"blank", "about:blank", 200, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FakeHtmlLoader *pLoader = nullptr;
        CAdvertHtmlCtrl ctrl(nullptr, MakeFakeLoader(pLoader));
        ctrl.Navigate(row.url);
        // An address that is never handed to the loader, such as a blank page, leaves no request
        // to answer.
        if (!pLoader->GetRequests().empty()) {
            if (row.nStatus == 200)
                pLoader->Complete(0, "<p>ad</p>");
            else
                pLoader->Fail(0, row.nStatus == 0 ? -1 : row.nStatus);
        }
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(ctrl.IsLoaded(), row.bLoaded);
        EXPECT_EQ(ctrl.IsLoadFailed(), row.bFailed);
    }

    // A failed control stays failed: a later good page does not count.
    FakeHtmlLoader *pLoader = nullptr;
    CAdvertHtmlCtrl ctrl(nullptr, MakeFakeLoader(pLoader));
    ctrl.Navigate("http://h/1");
    pLoader->Fail(0, 500);
    QCoreApplication::sendPostedEvents();
    ctrl.Navigate("http://h/2");
    // Requests are numbered over the loader's whole life, so the second page is number 1 although
    // the first one failed.
    pLoader->Complete(1, "<p>ad</p>");
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(ctrl.IsLoaded());
}

namespace {

// A loopback HTTP server that answers every request with one page and counts
// the requests it read.
class AdvertServer {
public:
    explicit AdvertServer(QByteArray page) : m_page(std::move(page))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { OnConnection(); });
        // Without a port given, the system picks a free one, so the address can be asked for only
        // after this call.
        m_server.listen(QHostAddress::LocalHost);
    }
    std::string GetHost() const { return "127.0.0.1:" + std::to_string(m_server.serverPort()); }
    std::string GetUrl(const char *pszPath) const { return "http://" + GetHost() + pszPath; }
    int GetRequestCount() const { return m_nRequests; }

private:
    void OnConnection()
    {
        QTcpSocket *pSocket = m_server.nextPendingConnection();
        // With the socket as context, the connection ends when the socket is destroyed.
        QObject::connect(pSocket, &QTcpSocket::readyRead, pSocket, [this, pSocket] {
            if (!pSocket->readAll().contains("\r\n\r\n"))
                return;
            ++m_nRequests;
            pSocket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                           QByteArray::number(m_page.size()) + "\r\n\r\n" + m_page);
            // Closes only after the written answer has gone out.
            pSocket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QByteArray m_page;
    int m_nRequests = 0;
};

// Server and control live in this one thread, so neither moves unless events are processed here.
// The condition is asked once more at the end, so that one met in the last round still counts.
template <class Pred>
bool WaitWithin60s(Pred pred)
{
    QDeadlineTimer deadline(60000);
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return pred();
}

}  // namespace

TEST(AdvertOverHttp, ListedServerLoadsAndLinksRaiseBeforeNavigate)
{
    // The link is relative, so the recorded event has to carry the full address the control made
    // of it.
    AdvertServer server("<html><body><a href='/next.htm'>next</a></body></html>");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string strList = dir.filePath("domain.dat").toStdString();
    // The entry includes the port, and the file must exist before the control navigates with its
    // filter on.
    ASSERT_TRUE(WriteAdvertHostListFile(strList, {server.GetHost()}));

    RecordingAdvertCtrl ctrl;
    ctrl.EnableUrlFilter(1);
    ctrl.SetUrlListFile(strList);
    ctrl.Navigate(server.GetUrl("/zq.htm"));
    // Waiting for either flag lets a failed load end the wait at once instead of after a minute.
    ASSERT_TRUE(WaitWithin60s([&] { return ctrl.IsLoaded() || ctrl.IsLoadFailed(); }));
    EXPECT_TRUE(ctrl.IsLoaded());
    EXPECT_FALSE(ctrl.IsLoadFailed());

    ctrl.ClickLinkByText("next");
    // Read without running events in between: the event is raised inside the click itself.
    EXPECT_EQ(ctrl.m_events.back(), "before " + server.GetUrl("/next.htm"));
    // The first request was the page, so the second shows that the link was really followed.
    EXPECT_TRUE(WaitWithin60s([&] { return server.GetRequestCount() == 2; }));
}

TEST(AdvertOverHttp, ScorePaneRefusesTheAdvertForWantOfAHostList)
{
    // The server would answer, so an empty location comes from the refusal and not from a dead
    // address.
    AdvertServer server("<p>ad</p>");
    CAdHistoryView view;
    platform::SendMessage(view.GetHandle(), WM_GAME_START, 0, 0,
                          std::make_unique<platform::ValuePayload<std::string>>(server.GetUrl("/zq.htm")));
    // The filter refuses inside Navigate, before anything is fetched.
    EXPECT_EQ(view.GetBrowser()->GetLocationUrl(), "");
    EXPECT_EQ(server.GetRequestCount(), 0);
}
