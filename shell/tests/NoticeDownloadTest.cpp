// The frame's notice downloads against a local web server: the chat pane's
// one at the start of the table (after the table's first picture, or without
// one), the notice timer by the room's period, the
// marker in any case, texts that are no notice, and a frame that goes away
// while a download is in flight.
#include "shell/tests/StartupFixture.h"

#include "shell/CGameChatViewvok.h"
#include "shell/CNoticeDownloader.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <filesystem>
#include <fstream>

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
    // Without it the body ends where the connection closes.
    void SetLengthHeader(bool bLength) { m_bLength = bLength; }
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
        const QByteArray length = m_bLength ? "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n" : "";
        pSocket->write("HTTP/1.1 200 OK\r\n" + length + "Connection: close\r\n\r\n" + m_body);
        pSocket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_body;
    bool m_bHold = false;
    bool m_bLength = true;
    int m_nRequests = 0;
    QByteArray m_lastPath;
};

class NoticeDownload : public StartupFixture {
protected:
    void SetNoticeServer(int32_t nPeriod)
    {
        std::strncpy(room.szNoticeServer, web.GetAddress().c_str(), sizeof(room.szNoticeServer) - 1);
        room.nNoticePeriod = nPeriod;
    }
    // Returns once the server has answered the chat pane's download of the
    // start, so the timer's downloads that a test counts come after it.
    void EnterWithPeriod(int32_t nPeriod)
    {
        SetNoticeServer(nPeriod);
        StartAndEnter();
        ASSERT_TRUE(QTest::qWaitFor([&] { return IsNoticeWaitRunning(); }, kBoundMs));
        Frame()->GetTableView()->repaint();
        timers.Advance(CGameFrameWnd::kNoticeAfterPaintMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return web.GetRequests() == 1; }, kBoundMs));
    }
    bool IsNoticeWaitRunning() { return timers.IsTimerRunning(Frame()->GetHandle(), CGameFrameWnd::kTimerNoticeWait); }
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

// The notice downloads started when each of the table's pictures of the
// started game was painted.
class CTablePaintWatch : public QObject {
public:
    explicit CTablePaintWatch(CMainFrame &frame) : m_frame(frame) { frame.GetTableView()->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::Paint && m_frame.GetTableView()->GetStartSequence() != 0)
            downloadsAtPaint.push_back(m_frame.GetNoticeDownloadCount());
        return false;
    }
    std::vector<size_t> downloadsAtPaint;

private:
    CMainFrame &m_frame;
};

TEST_F(NoticeDownload, TheDownloadOfTheStartWaitsForTheTablesFirstPicture)
{
    web.SetBody("<notify>welcome");
    SetNoticeServer(0);
    SetSnapshot();
    ASSERT_TRUE(app.InitInstance(CommandLine()));
    CTablePaintWatch watch(*Frame());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Frame()->GetTableView()->GetStartSequence() != 0; }, kBoundMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsNoticeWaitRunning(); }, kBoundMs));
    EXPECT_EQ(Frame()->GetNoticeDownloadCount(), 0u);
    // The engine's frames run on the fake timers here: the test paints.
    Frame()->GetTableView()->repaint();
    timers.Advance(CGameFrameWnd::kNoticeAfterPaintMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return web.GetRequests() == 1; }, kBoundMs));
    ASSERT_FALSE(watch.downloadsAtPaint.empty());
    EXPECT_EQ(watch.downloadsAtPaint.front(), 0u);
    CGameChatViewvok *pChat = Frame()->GetChatView();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pChat->GetLines().empty() && pChat->GetLines().back() == "<notify>welcome"; },
                                kBoundMs));
}

TEST_F(NoticeDownload, ATableThatNeverPaintsStillGetsItsNotice)
{
    SetNoticeServer(0);
    SetSnapshot();
    ASSERT_TRUE(app.InitInstance(CommandLine()));
    Frame()->GetTableView()->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Frame()->GetTableView()->GetStartSequence() != 0; }, kBoundMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsNoticeWaitRunning(); }, kBoundMs));
    timers.Advance(CGameFrameWnd::kNoticeAfterPaintMs);
    EXPECT_EQ(Frame()->GetNoticeDownloadCount(), 0u);
    timers.Advance(CGameFrameWnd::kNoticeLongestWaitMs - CGameFrameWnd::kNoticeAfterPaintMs);
    EXPECT_TRUE(QTest::qWaitFor([&] { return web.GetRequests() == 1; }, kBoundMs));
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

// The notice file lies in a folder others can write to: one longer than any
// download is cut at the cap, before the two-byte character that would not
// fit whole.
TEST_F(NoticeDownload, AnOverlongNoticeFileIsCutBeforeACharacterThatWouldNotFit)
{
    StartAndEnter();
    CGameChatViewvok *pChat = Frame()->GetChatView();
    const size_t nCap = size_t(CNoticeDownloader::kMaxNoticeBytes);
    // The characters start at an odd offset, so the last one the cap reaches is split by it.
    std::string text = "<notify>x";
    while (text.size() < nCap + 16)
        text += "\xD6\xD0";
    const std::string strFile = exeDir.GetPath() + "overlong-notice.txt";
    std::ofstream(strFile, std::ios::binary) << text;
    auto pDownload = std::make_unique<::NoticeDownload>();
    pDownload->strLocalFile = strFile;
    pDownload->bWritten = true;
    const size_t nLines = pChat->GetLines().size();
    platform::SendMessage(Frame()->GetHandle(), WM_FRAME_NOTIFYFILE, 0, 0, std::move(pDownload));
    ASSERT_EQ(pChat->GetLines().size(), nLines + 1);
    const std::string &strLine = pChat->GetLines().back();
    EXPECT_EQ(strLine.size(), nCap - 1);
    EXPECT_TRUE(strLine == text.substr(0, nCap - 1)) << "the line is not the file's first bytes";
}

// Keeps the downloads the downloader posts back.
class CNoticeTarget : public platform::MessageTarget {
public:
    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM, platform::LPARAM,
                                std::unique_ptr<platform::MessagePayload> payload) override
    {
        if (auto *pDownload = dynamic_cast<::NoticeDownload *>(payload.get()); message == WM_FRAME_NOTIFYFILE && pDownload)
            done.push_back(*pDownload);
        return 0;
    }
    std::vector<::NoticeDownload> done;
};

// An answer longer than the cap is cut off, with or without its length
// declared, and leaves no file; one of exactly the cap is written whole.
TEST(NoticeDownloadCap, AnAnswerOverTheCapIsDropped)
{
    struct Row {
        const char *pszName;
        qint64 nBytes;
        bool bLength;
        bool bWritten;
    };
    const qint64 nCap = CNoticeDownloader::kMaxNoticeBytes;
    const Row rows[] = {
        { "declared, exactly the cap", nCap, true, true },
        { "undeclared, exactly the cap", nCap, false, true },
        { "declared, one byte over", nCap + 1, true, false },
        { "undeclared, one byte over", nCap + 1, false, false },
        { "undeclared, far over", 64 * nCap, false, false },
    };
    platform::testing::TempDir dir;
    CLocalWebServer web;
    CNoticeTarget target;
    CNoticeDownloader downloader(target.GetHandle());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        web.SetBody("<notify>" + QByteArray(int(row.nBytes) - 8, 'a'));
        web.SetLengthHeader(row.bLength);
        const std::string strFile = dir.GetPath() + "notice.txt";
        target.done.clear();
        downloader.Start(web.GetAddress() + "/notify/game/1.txt", strFile);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !target.done.empty(); }, kBoundMs));
        EXPECT_EQ(target.done[0].bWritten, row.bWritten);
        std::error_code error;
        if (row.bWritten) {
            EXPECT_EQ(std::filesystem::file_size(strFile, error), uint64_t(nCap));
            std::filesystem::remove(strFile, error);
        } else {
            EXPECT_FALSE(std::filesystem::exists(strFile, error));
        }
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
