#include "controls/CNetworkHtmlLoader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <optional>

namespace {

// A one-page HTTP server on the loopback: it answers every request with the
// reply it holds, or holds the connection open without a word.
class TinyHttpServer {
public:
    explicit TinyHttpServer(std::optional<QByteArray> reply) : m_reply(std::move(reply))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { OnConnection(); });
        m_server.listen(QHostAddress::LocalHost);
    }

    std::string GetUrl(const char *pszPath) const
    {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + pszPath;
    }

private:
    void OnConnection()
    {
        QTcpSocket *pSocket = m_server.nextPendingConnection();
        QObject::connect(pSocket, &QTcpSocket::readyRead, pSocket, [this, pSocket] {
            if (!pSocket->readAll().contains("\r\n\r\n") || !m_reply)
                return;
            pSocket->write(*m_reply);
            pSocket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    std::optional<QByteArray> m_reply;
};

std::optional<HtmlResponse> LoadWithin60s(CNetworkHtmlLoader &loader, const std::string &strUrl)
{
    std::optional<HtmlResponse> result;
    HtmlRequest request;
    request.url = QUrl(QString::fromStdString(strUrl));
    request.strUrl = strUrl;
    loader.Load(request, [&](HtmlResponse response) { result = std::move(response); });
    QDeadlineTimer deadline(60000);
    while (!result && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return result;
}

}  // namespace

TEST(NetworkHtmlLoaderTest, PageErrorAndTimeOut)
{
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
        EXPECT_FALSE(bCalledInside);
        const std::optional<HtmlResponse> response = LoadWithin60s(loader, strUrl);
        ASSERT_TRUE(response.has_value());
        EXPECT_FALSE(response->bOk);
        EXPECT_EQ(response->nStatusCode, -1);
        EXPECT_TRUE(response->body.empty());
    }
}
