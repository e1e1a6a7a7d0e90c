// The frame's notice downloads against a local web server: the chat pane's
// one at the start of the table, the notice timer by the room's period, the
// marker in any case, texts that are no notice, and a frame that goes away
// while a download is in flight.
#include "shell/tests/StartupFixture.h"

#include "shell/CGameChatViewvok.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <filesystem>

namespace startup_testing {
namespace {

// Answers every GET with one body; holds the answer back when told to.
class CLocalWebServer {
public:
    CLocalWebServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *pSocket = m_server.nextPendingConnection())
                QObject::connect(pSocket, &QTcpSocket::readyRead, [this, pSocket] { Answer(pSocket); });
        });
    }
    std::string GetAddress() const { return "127.0.0.1:" + std::to_string(m_server.serverPort()); }
    void SetBody(QByteArray body) { m_body = std::move(body); }
    void SetHold(bool bHold) { m_bHold = bHold; }
    int GetRequests() const { return m_nRequests; }
    QByteArray GetLastPath() const { return m_lastPath; }

private:
    void Answer(QTcpSocket *pSocket)
    {
        QByteArray request = pSocket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        ++m_nRequests;
        m_lastPath = request.split(' ').value(1);
        if (m_bHold)
            return;
        pSocket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                       "\r\nConnection: close\r\n\r\n" + m_body);
        pSocket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_body;
    bool m_bHold = false;
    int m_nRequests = 0;
    QByteArray m_lastPath;
};

class NoticeDownload : public StartupFixture {
protected:
    // Returns once the server has answered the chat pane's download of the
    // start, so the timer's downloads that a test counts come after it.
    void EnterWithPeriod(int32_t nPeriod)
    {
        std::strncpy(room.szNoticeServer, web.GetAddress().c_str(), sizeof(room.szNoticeServer) - 1);
        room.nNoticePeriod = nPeriod;
        StartAndEnter();
        ASSERT_TRUE(QTest::qWaitFor([&] { return web.GetRequests() == 1; }, kBoundMs));
    }
    size_t TempFiles() const
    {
        std::error_code error;
        size_t n = 0;
        for (std::filesystem::directory_iterator it(exeDir.GetPath() + "temp", error), end; !error && it != end;
             it.increment(error))
            ++n;
        return n;
    }

    CLocalWebServer web;
};

TEST_F(NoticeDownload, TheChatPaneFetchesOneNoticeAtTheStartOfTheTable)
{
    web.SetBody("<notify>welcome");
    EnterWithPeriod(0);
    EXPECT_EQ(web.GetLastPath(), "/notify/game/1234.txt");
    CGameChatViewvok *pChat = Frame()->GetChatView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pChat->GetLines().empty() && pChat->GetLines().back() == "<notify>welcome"; },
                                kBoundMs));
    EXPECT_EQ(Frame()->GetNoticeDownloadCount(), 1u);
}

TEST_F(NoticeDownload, APeriodOfZeroOrLessStartsNoTimer)
{
    EnterWithPeriod(0);
    EXPECT_FALSE(timers.IsTimerRunning(Frame()->GetHandle(), CGameFrameWnd::kTimerNotice));
    timers.Advance(100000);
    // Only the chat pane's download of the start.
    EXPECT_EQ(Frame()->GetNoticeDownloadCount(), 1u);
}

TEST_F(NoticeDownload, ANoticeInAnyCaseReachesTheChatAndItsFileGoes)
{
    struct Row {
        const char *pszName;
        QByteArray body;
        bool bNotice;
    };
    const Row rows[] = {
        { "capital marker", "<NOTIFY>hello", true },
        { "lower-case marker", "<notify>second", true },
        { "no notice", "<html>nothing</html>", false },
        { "shorter than the marker", "<not", false },
    };
    EnterWithPeriod(5);
    CGameChatViewvok *pChat = Frame()->GetChatView();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        web.SetBody(row.body);
        size_t nLines = pChat->GetLines().size();
        int nRequests = web.GetRequests();
        timers.Advance(5000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return web.GetRequests() == nRequests + 1; }, kBoundMs));
        EXPECT_EQ(web.GetLastPath(), "/notify/game/1234.txt");
        if (row.bNotice) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return pChat->GetLines().size() == nLines + 1; }, kBoundMs));
            EXPECT_EQ(pChat->GetLines().back(), row.body.toStdString());
        } else {
            QTest::qWait(200);
            EXPECT_EQ(pChat->GetLines().size(), nLines);
        }
        EXPECT_EQ(TempFiles(), 0u);
    }
}

TEST_F(NoticeDownload, AFrameThatGoesDuringADownloadFreesNothingTwice)
{
    web.SetHold(true);
    EnterWithPeriod(1);
    timers.Advance(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return web.GetRequests() == 2; }, kBoundMs));
    app.ExitInstance();
    app.DestroyMainWindow();
    QTest::qWait(100);
    EXPECT_EQ(app.GetFrame(), nullptr);
}

}  // namespace
}  // namespace startup_testing
