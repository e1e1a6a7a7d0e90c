/*
 * Runs CNetworkHtmlLoader, and a CFixHtmlView on top of it, against small HTTP servers on the
 * loopback. Server and loader live in the same thread, so nothing moves until WaitWithin60s runs
 * the event loop: the server then answers, the loader reads, and its callback stores an
 * HtmlResponse for the test to inspect. The cases cover plain replies and time-outs, the size cap,
 * other URL schemes, a shared body budget and redirects. Connection counts on the servers show
 * whether an address was really left alone, which a failed response alone would not.
 */
#include "controls/page/AdvertHostList.h"
#include "controls/page/CFixHtmlView.h"
#include "controls/page/CNetworkHtmlLoader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

// A one-page HTTP server on the loopback: it answers every request with the
// reply it holds, or holds the connection open without a word.
class TinyHttpServer {
public:
    // An empty optional makes the silent server. listen() is given no port, so the system picks a
    // free one; the address is known only from GetUrl, and differs from server to server.
    explicit TinyHttpServer(std::optional<QByteArray> reply) : m_reply(std::move(reply))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { OnConnection(); });
        m_server.listen(QHostAddress::LocalHost);
    }

    std::string GetUrl(const char *pszPath) const
    {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + pszPath;
    }
    // The reply is looked up when a request comes in, so a change here reaches later requests on
    // the same server.
    void SetReply(QByteArray reply) { m_reply = std::move(reply); }
    int GetConnections() const { return m_nConnections; }

private:
    void OnConnection()
    {
        QTcpSocket *pSocket = m_server.nextPendingConnection();
        // The socket is also the context object, so the handler is disconnected when the socket is
        // destroyed.
        QObject::connect(pSocket, &QTcpSocket::readyRead, pSocket, [this, pSocket] {
            // A blank line ends the head of a request, and a GET has nothing after it to wait for.
            if (!pSocket->readAll().contains("\r\n\r\n") || !m_reply)
                return;
            pSocket->write(*m_reply);
            // disconnectFromHost() closes only after the pending bytes are written, so a large
            // reply is not cut short. For a reply without a Content-Length, this close is also
            // what marks the end of the body.
            pSocket->disconnectFromHost();
        });
        ++m_nConnections;
    }

    QTcpServer m_server;
    std::optional<QByteArray> m_reply;
    int m_nConnections = 0;
};

HtmlRequest MakeRequest(const std::string &strUrl)
{
    HtmlRequest request;
    request.url = QUrl(QString::fromStdString(strUrl));
    request.strUrl = strUrl;
    return request;
}

// Returns on time-out as well as on success, so callers check the condition again afterwards. The
// 60 seconds are only a bound for a hung test; the loop ends as soon as done() holds.
void WaitWithin60s(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// An empty result means that no callback came in time. A failed fetch is different: it does call
// back, with bOk false.
std::optional<HtmlResponse> LoadWithin60s(CNetworkHtmlLoader &loader, const HtmlRequest &request)
{
    std::optional<HtmlResponse> result;
    loader.Load(request, [&](HtmlResponse response) { result = std::move(response); });
    WaitWithin60s([&] { return result.has_value(); });
    return result;
}

std::optional<HtmlResponse> LoadWithin60s(CNetworkHtmlLoader &loader, const std::string &strUrl)
{
    return LoadWithin60s(loader, MakeRequest(strUrl));
}

// With bDeclared false the length is left out, and the client learns where the body ends from the
// closed connection.
QByteArray MakeReply(const QByteArray &body, bool bDeclared = true)
{
    QByteArray head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
    if (bDeclared)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return head + "\r\n" + body;
}

QByteArray MakeRedirect(const std::string &strTarget)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + QByteArray::fromStdString(strTarget) +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

}  // namespace

TEST(NetworkHtmlLoaderTest, PageErrorAndTimeOut)
{
    // A 404 fails but keeps its status code, while a server that never answers leaves no status to
    // report, which shows as -1. Only that row has a short time-out, so a slow machine cannot fail
    // the other two.
    struct Row {
        const char *name;
        int nTimeoutMs;  // short only where the time-out is the point
        std::optional<QByteArray> reply;
        bool bOk;
        int nStatus;
        std::string body;
    } rows[] = {
        {"page", 60000, QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello"), true, 200,
         "hello"},
        {"not found", 60000, QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"), false,
         404, ""},
        {"silent server", 300, std::nullopt, false, -1, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CNetworkHtmlLoader loader(row.nTimeoutMs);
        TinyHttpServer server(row.reply);
        std::optional<HtmlResponse> response = LoadWithin60s(loader, server.GetUrl("/p.htm"));
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(response->bOk, row.bOk);
        EXPECT_EQ(response->nStatusCode, row.nStatus);
        EXPECT_EQ(std::string(response->body.begin(), response->body.end()), row.body);
    }
}

// A reply is read up to kMaxReplyBytes; past that the transfer is cut off
// and fails, whether its length was declared or it simply kept coming.
TEST(NetworkHtmlLoaderTest, RepliesPastTheCapFail)
{
    constexpr qint64 kCap = CNetworkHtmlLoader::kMaxReplyBytes;
    // Builds the body from a byte count, so that the rows can sit exactly on the cap and one byte
    // past it.
    const auto reply = [](qint64 nBytes, bool bDeclared) {
        QByteArray head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        if (bDeclared)
            head += "Content-Length: " + QByteArray::number(nBytes) + "\r\n";
        return head + "\r\n" + QByteArray(nBytes, 'x');
    };
    const struct {
        const char *name;
        QByteArray reply;
        bool bOk;
    } rows[] = {
        {"at the cap", reply(kCap, true), true},
        {"at the cap, undeclared", reply(kCap, false), true},
        {"past the cap", reply(kCap + 1, true), false},
        {"past the cap, undeclared", reply(kCap + 1, false), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CNetworkHtmlLoader loader;
        TinyHttpServer server(row.reply);
        std::optional<HtmlResponse> response = LoadWithin60s(loader, server.GetUrl("/big.htm"));
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(response->bOk, row.bOk);
        // A reply past the cap hands over no bytes at all, not the part read before the cut.
        EXPECT_EQ(static_cast<qint64>(response->body.size()), row.bOk ? kCap : 0);
    }
}

// Qt Network would read each of these; the loader fails them unread, and
// later, as it fails a fetch.
TEST(NetworkHtmlLoaderTest, AddressesOfOtherSchemesFailUnread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("page.htm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file really exists, so a loader that did read it would report success and the row would
    // fail.
    file.write("<p>local</p>");
    file.close();
    CNetworkHtmlLoader loader;
    for (const std::string &strUrl : {QUrl::fromLocalFile(file.fileName()).toString().toStdString(),
                                      std::string("data:text/html,<p>inline</p>"), std::string("qrc:/page.htm")}) {
        SCOPED_TRACE(strUrl);
        bool bCalledInside = false;
        HtmlRequest request;
        request.url = QUrl(QString::fromStdString(strUrl));
        request.strUrl = strUrl;
        loader.Load(request, [&](HtmlResponse) { bCalledInside = true; });
        // No event has been processed since Load returned, so a true here could only mean that the
        // callback ran inside Load. It may still run later, during the wait below, while
        // bCalledInside is in scope.
        EXPECT_FALSE(bCalledInside);
        const std::optional<HtmlResponse> response = LoadWithin60s(loader, strUrl);
        ASSERT_TRUE(response.has_value());
        EXPECT_FALSE(response->bOk);
        EXPECT_EQ(response->nStatusCode, -1);
        EXPECT_TRUE(response->body.empty());
    }
}

// Replies that share a budget hold at most its bytes together: a reply
// that would pass it fails, and a body's bytes come back when the last copy
// of its response goes.
TEST(NetworkHtmlLoaderTest, RepliesSharingABudgetHoldAtMostItsBytes)
{
    constexpr int kBodyBytes = 1 << 20;
    TinyHttpServer server(MakeReply(QByteArray(kBodyBytes, 'p')));
    CNetworkHtmlLoader loader;
    // The budget is 3.5 bodies. Three bodies of 1048576 bytes take 3145728 of its 3670016; a
    // fourth would need 4194304. So three of the five replies succeed, whichever of them arrive
    // first.
    auto pBudget = std::make_shared<HtmlBodyBudget>(3 * kBodyBytes + kBodyBytes / 2);
    std::vector<HtmlResponse> held;
    for (int i = 0; i < 5; ++i) {
        HtmlRequest request = MakeRequest(server.GetUrl(("/" + std::to_string(i) + ".png").c_str()));
        request.pBodyBudget = pBudget;
        // Keeping the responses in held keeps their bytes counted against the budget; dropping
        // them here would let all five through.
        loader.Load(request, [&](HtmlResponse response) { held.push_back(std::move(response)); });
    }
    WaitWithin60s([&] { return held.size() == 5; });
    ASSERT_EQ(held.size(), 5u);
    EXPECT_EQ(std::count_if(held.begin(), held.end(), [](const HtmlResponse &r) { return r.bOk; }), 3);
    EXPECT_EQ(pBudget->GetHeldBytes(), 3 * kBodyBytes);

    // A reply that declares no length is held to the budget as it comes.
    server.SetReply(MakeReply(QByteArray(kBodyBytes, 'u'), false));
    // Half a body of budget, 524288 bytes, is still free, so with no declared length the reply is
    // found too large only after some of it has been read.
    HtmlRequest request = MakeRequest(server.GetUrl("/undeclared.png"));
    request.pBodyBudget = pBudget;
    std::optional<HtmlResponse> refused = LoadWithin60s(loader, request);
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(refused->bOk);
    EXPECT_TRUE(refused->body.empty());

    // The failed response is dropped along with the held ones, so no copy is left that could keep
    // bytes counted.
    held.clear();
    refused.reset();
    WaitWithin60s([&] { return pBudget->GetHeldBytes() == 0; });
    EXPECT_EQ(pBudget->GetHeldBytes(), 0);
    // The same request, with the same undeclared reply, now succeeds: what refused it before was
    // the budget in use, not the missing length. Its bytes stay counted while taken lives.
    std::optional<HtmlResponse> taken = LoadWithin60s(loader, request);
    ASSERT_TRUE(taken.has_value());
    EXPECT_TRUE(taken->bOk);
    EXPECT_EQ(pBudget->GetHeldBytes(), kBodyBytes);
}

// Each redirect is put to the request's check before it is followed; a
// refused one fetches nothing from where it leads.
TEST(NetworkHtmlLoaderTest, RedirectsAreFollowedOnlyWhereTheRequestAllows)
{
    TinyHttpServer target(MakeReply("moved"));
    const std::string strTarget = target.GetUrl("/moved.htm");
    // The last row's check says yes and the load still fails: the request's own check cannot open
    // a scheme that the loader does not fetch.
    const struct {
        const char *name;
        std::string strLocation;
        bool bAllowed;  // what the request's check answers
        bool bOk;
    } rows[] = {
        {"allowed", strTarget, true, true},
        {"refused by the check", strTarget, false, false},
        {"not a web address", "file:///etc/hostname", true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TinyHttpServer first(MakeRedirect(row.strLocation));
        // The target server is shared by the rows, so each row compares the growth of its count,
        // not the total.
        const int nTargetConnections = target.GetConnections();
        CNetworkHtmlLoader loader;
        std::vector<QUrl> asked;
        HtmlRequest request = MakeRequest(first.GetUrl("/zq.htm"));
        // The lambda refers to asked and row, so both have to outlive the load; LoadWithin60s
        // waits for the answer before this round ends.
        request.allowRedirect = [&](const QUrl &url) {
            asked.push_back(url);
            return row.bAllowed;
        };
        const std::optional<HtmlResponse> response = LoadWithin60s(loader, request);
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(response->bOk, row.bOk);
        EXPECT_EQ(target.GetConnections() - nTargetConnections, row.bOk ? 1 : 0);
        if (row.bOk) {
            EXPECT_EQ(std::string(response->body.begin(), response->body.end()), "moved");
            EXPECT_EQ(response->finalUrl.toString().toStdString(), strTarget);
            // The check is asked once, about the redirect's target; the address first requested is
            // not put to it.
            EXPECT_EQ(asked, std::vector<QUrl>{response->finalUrl});
        }
    }
}

namespace {

// The view on the real loader, recording how its navigations end.
class RedirectedView : public CFixHtmlView {
public:
    void OnNavigateError(const std::string &, const std::string &, int, bool &) override { m_strEnd = "error"; }
    void OnDocumentComplete(const std::string &) override { m_strEnd = "complete"; }

    // Stays empty while the navigation is under way, which is what the test waits on.
    std::string m_strEnd;
};

}  // namespace

// With the filter on, a redirect must lead to a listed host as the page's
// own address must; the page shown resolves against where it came from.
TEST(NetworkHtmlLoaderTest, TheViewFollowsRedirectsOnlyToListedHosts)
{
    TinyHttpServer listed(MakeReply("<p>listed</p>"));
    TinyHttpServer unlisted(MakeReply("<p>unlisted</p>"));
    const auto hostOf = [](const TinyHttpServer &server) { return QUrl(QString::fromStdString(server.GetUrl("/"))).authority().toStdString(); };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strList = dir.filePath("domain.dat").toStdString();
    for (const TinyHttpServer *pTarget : {&listed, &unlisted}) {
        const std::string strTarget = pTarget->GetUrl("/ad/zq.htm");
        SCOPED_TRACE(strTarget);
        TinyHttpServer first(MakeRedirect(strTarget));
        // The list is written anew each round because first gets a new port each time. first
        // itself has to be on it, or the navigation would end at the page's own address and the
        // redirect would never be tried.
        ASSERT_TRUE(WriteAdvertHostListFile(strList, {hostOf(first), hostOf(listed)}));
        const int nConnections = pTarget->GetConnections();
        RedirectedView view;
        // The list and the filter are set before Navigate, so that they already apply to the first
        // address.
        view.SetUrlListFile(strList);
        view.EnableUrlFilter(1);
        view.Navigate(first.GetUrl("/zq.htm"));
        WaitWithin60s([&] { return !view.m_strEnd.empty(); });
        const bool bListed = pTarget == &listed;
        EXPECT_EQ(view.m_strEnd, bListed ? "complete" : "error");
        EXPECT_EQ(pTarget->GetConnections() - nConnections, bListed ? 1 : 0);
        if (bListed) {
            EXPECT_EQ(view.toPlainText(), "listed");
            // The base is the address redirected to, not the one passed to Navigate, so relative
            // links on the page lead to the right server.
            EXPECT_EQ(view.document()->baseUrl().toString().toStdString(), strTarget);
        }
    }
}
