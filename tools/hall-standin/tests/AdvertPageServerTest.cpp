// The stand-ins' advert page over real HTTP on the loopback interface, as
// the table's advert pane fetches it, and the room that names its root.
#include "platform/GbkText.h"
#include "shell/HallPayloads.h"
#include "tools/hall-standin/CAdvertPageServer.h"
#include "tools/hall-standin/HallStandinSnapshot.h"
#include "tools/hall-standin/StandinAdvertPage.h"

#include <QImage>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Limits each single socket wait, not a whole exchange or test.
constexpr int kWaitMs = 60000;
// The request paths below spell this number out as 1234, so a change here must be made there too.
constexpr int32_t kGameId = 1234;

// One answer cut into its parts. It stays empty when the connection fails, so a check of the
// status then fails too.
struct Reply {
    QByteArray status;  // the status line
    QByteArray head;    // the header lines
    QByteArray body;
    // Tells whether the connection had ended when reading stopped; it stays false when the wait
    // for more data ran out instead.
    bool bClosed = false;
};

// Sends the bytes and reads until the server closes the connection.
Reply Exchange(uint16_t nPort, const QByteArray &request)
{
    Reply reply;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), nPort);
    if (!socket.waitForConnected(kWaitMs))
        return reply;
    socket.write(request);
    socket.waitForBytesWritten(kWaitMs);
    QByteArray all;
    // Ends when the server closes or when nothing arrives within kWaitMs. The length of the body
    // is not used to stop, so a server that kept the connection open would show up in bClosed.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(kWaitMs))
        all += socket.readAll();
    // Picks up bytes that were already buffered when the connection closed and the loop ended.
    all += socket.readAll();
    reply.bClosed = socket.state() != QAbstractSocket::ConnectedState;
    const qsizetype nEnd = all.indexOf("\r\n\r\n");
    const qsizetype nLine = all.indexOf("\r\n");
    reply.status = all.left(nLine);
    // For "HTTP/1.0 200 OK", "A: b", an empty line and "hi", nLine is 15 and nEnd 21: the head is
    // 4 bytes from 17 and the body starts at 25.
    reply.head = nEnd >= 0 ? all.mid(nLine + 2, nEnd - nLine - 2) : QByteArray();
    reply.body = nEnd >= 0 ? all.mid(nEnd + 4) : QByteArray();
    return reply;
}

// The path goes into the request line unchanged, so dots and queries reach the server just as the
// test wrote them.
Reply Get(uint16_t nPort, const QByteArray &path)
{
    return Exchange(nPort, "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

// Gives each test its own running server with the ordinary page. The files are added before Start,
// and a failed assertion in SetUp keeps the test body from running.
class AdvertPageServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StandinAdvertPage::AddTo(m_server, kGameId);
        ASSERT_TRUE(m_server.Start());
        ASSERT_NE(m_server.GetPort(), 0);
    }

    CAdvertPageServer m_server;
};

}  // namespace

TEST_F(AdvertPageServerTest, ServesThePageAndItsPicturesAndNothingElse)
{
    const Reply page = Get(m_server.GetPort(), "/advert/window/1234/zq.htm");
    EXPECT_EQ(page.status, "HTTP/1.0 200 OK");
    EXPECT_TRUE(page.head.contains("Content-Type: text/html; charset=gb2312"));
    // Compares the announced length with the bytes that really arrived, so a body cut short fails
    // here.
    EXPECT_TRUE(page.head.contains("Content-Length: " + QByteArray::number(page.body.size())));
    EXPECT_TRUE(page.bClosed);
    // GB2312 text, the two pictures and the link, relative to the page.
    for (const std::string &strPart : {platform::Gbk(u8"欢乐麻将"), std::string("src=picture.bmp"),
                                       std::string("background=cell.bmp"), std::string("href=go.htm"),
                                       std::string("<ul>")})
        EXPECT_TRUE(page.body.contains(QByteArray::fromStdString(strPart))) << strPart;

    // The expected side and two sample colours of each picture. The tile's 8 is written out
    // because its constant is private to the page's source file.
    const struct {
        const char *path;
        int nSide;
        uint32_t dwCorner;
        uint32_t dwCentre;
    } pictures[] = {
        {"/advert/window/1234/picture.bmp", StandinAdvertPage::kPictureSide, StandinAdvertPage::kPictureRgb,
         StandinAdvertPage::kSquareRgb},
        {"/advert/window/1234/cell.bmp", 8, StandinAdvertPage::kCellRgb, StandinAdvertPage::kCellRgb},
    };
    for (const auto &picture : pictures) {
        SCOPED_TRACE(picture.path);
        const Reply reply = Get(m_server.GetPort(), picture.path);
        EXPECT_EQ(reply.status, "HTTP/1.0 200 OK");
        EXPECT_TRUE(reply.head.contains("Content-Type: image/bmp"));
        // Decoding with Qt's own BMP reader checks the header, row order and colour order that
        // MakeBmp writes.
        const QImage image = QImage::fromData(reply.body, "BMP");
        // An assertion rather than an expectation, because the pixel reads below need an image of
        // this size.
        ASSERT_EQ(image.size(), QSize(picture.nSide, picture.nSide));
        // The mask drops the alpha byte that QImage puts above the 0xRRGGBB value.
        EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, picture.dwCorner);
        // For the 32-pixel picture this is (16, 16), inside the square that spans 8 to 23.
        EXPECT_EQ(image.pixel(picture.nSide / 2, picture.nSide / 2) & 0xFFFFFF, picture.dwCentre);
    }

    // A query after the name must not hinder the lookup, while a path that climbs out of the
    // folder or names another game finds nothing.
    EXPECT_EQ(Get(m_server.GetPort(), "/advert/window/1234/go.htm?from=pane").status, "HTTP/1.0 200 OK");
    EXPECT_EQ(Get(m_server.GetPort(), "/advert/window/1234/../../etc/passwd").status, "HTTP/1.0 404 Not Found");
    EXPECT_EQ(Get(m_server.GetPort(), "/advert/window/99/zq.htm").status, "HTTP/1.0 404 Not Found");
    // A known path with another method gets 405, and a line that is no request at all gets 400.
    EXPECT_EQ(Exchange(m_server.GetPort(), "POST /advert/window/1234/zq.htm HTTP/1.0\r\n\r\n").status,
              "HTTP/1.0 405 Method Not Allowed");
    EXPECT_EQ(Exchange(m_server.GetPort(), "nonsense\r\n\r\n").status, "HTTP/1.0 400 Bad Request");
}

// A request that never ends its head is answered once it passes the cap,
// and the server goes on serving.
TEST_F(AdvertPageServerTest, ARequestPastTheCapIsRefusedAndClosed)
{
    // Twice the cap and without a line end, so the size alone must make the server answer.
    const QByteArray endless = "GET /" + QByteArray(2 * CAdvertPageServer::kMaxRequestBytes, 'a');
    const Reply reply = Exchange(m_server.GetPort(), endless);
    EXPECT_EQ(reply.status, "HTTP/1.0 431 Request Header Fields Too Large");
    EXPECT_TRUE(reply.bClosed);
    EXPECT_EQ(Get(m_server.GetPort(), "/advert/window/1234/zq.htm").status, "HTTP/1.0 200 OK");
}

// Clients that connect and say nothing are closed after the idle time, so
// that they cannot hold every place of the server.
TEST(AdvertPageServerIdleTest, SilentConnectionsAreClosedAndTheServerAnswersAgain)
{
    // Passes a short idle time, so that the test need not wait for the default one.
    CAdvertPageServer server(200);
    StandinAdvertPage::AddTo(server, kGameId);
    ASSERT_TRUE(server.Start());
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    // Takes as many connections as the server allows, so the request at the end also shows that
    // places are given back.
    for (int i = 0; i < CAdvertPageServer::kMaxConnections; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        silent.back()->connectToHost(QStringLiteral("127.0.0.1"), server.GetPort());
        ASSERT_TRUE(silent.back()->waitForConnected(kWaitMs));
    }
    for (const std::unique_ptr<QTcpSocket> &pSocket : silent) {
        // A socket may already have noticed the close while its neighbours were waited for, and
        // then there is nothing left to wait for.
        if (pSocket->state() == QAbstractSocket::ConnectedState)
            pSocket->waitForDisconnected(kWaitMs);
        EXPECT_EQ(pSocket->state(), QAbstractSocket::UnconnectedState);
        // The server closes a silent connection without sending any answer.
        EXPECT_TRUE(pSocket->readAll().isEmpty());
    }
    EXPECT_EQ(Get(server.GetPort(), "/advert/window/1234/zq.htm").status, "HTTP/1.0 200 OK");
}

// Needs no running server: the port is just a number carried through the address and the snapshot.
TEST(HallStandinAdvert, TheRoomNamesTheAdvertRoot)
{
    const std::string strRoot = StandinAdvertPage::GetRoot(8123);
    EXPECT_EQ(strRoot, "http://127.0.0.1:8123");
    TableSnapshot snapshot;
    // Builds and parses the snapshot in one go, so the writer and the reader must agree on the
    // layout. The assertion stops the test before an unparsed room is read.
    ASSERT_EQ(ParseTableSnapshot(BuildStandinSnapshot(HallCommandFields(), MakeDefaultTableDesc(), StandinScenario(),
                                                      strRoot),
                                 snapshot),
              HallParseResult::Ok);
    const char *pszRoot = snapshot.room.szAdvertRoot;
    // The field has a fixed size, so the length search is bounded by it.
    EXPECT_EQ(std::string(pszRoot, strnlen(pszRoot, sizeof(snapshot.room.szAdvertRoot))), strRoot);
    EXPECT_EQ(StandinAdvertPage::GetLinkUrl(8123, kGameId), "http://127.0.0.1:8123/advert/window/1234/go.htm");
}
