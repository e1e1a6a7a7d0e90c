#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <QCursor>
#include <QGuiApplication>

#include <filesystem>
#include <fstream>

#include "net/CGameConnectionTexts.h"
#include "net/tests/client/ConnectionTestTable.h"
#include "net/tests/socket/FakeProxy.h"
#include "platform/WaitPump.h"

namespace {

using namespace std::chrono_literals;
namespace Text = GameConnectionText;

// A loopback port nobody listens on.
uint16_t ClosedPort()
{
    // Binding with port 0 lets the kernel pick a free port, and getsockname reads back which one.
    // The socket never listens and is closed before the return, so a connect to that port is
    // refused at once instead of running into a time-out.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof(address);
    bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &nLength);
    close(fd);
    // The kernel fills in the port in network byte order, while ConnectToServer gets it in host
    // order.
    return ntohs(address.sin_port);
}

// The process id in the name keeps test processes that run side by side from overwriting each
// other's settings. Two calls with the same name in one process share a file and the later content
// wins, so each caller removes its file when done.
std::string WriteIni(const std::string &strName, const std::string &strContent)
{
    const auto path = std::filesystem::temp_directory_path() / (strName + "-" + std::to_string(getpid()) + ".ini");
    // The stream is a temporary that closes at the end of this statement, so the content is
    // written out before the caller gets the path.
    std::ofstream(path) << strContent;
    return path.string();
}

// Uses CMainConnection itself, because ShortConnection overrides GetRequestTimeout and would hide
// the table checked here.
TEST(GameConnection, RequestTimeOutsFollowTheCodeTable)
{
    FakeConnectionApp app;
    CMainConnection connection(app);
    const struct {
        uint32_t dwCode;
        std::chrono::milliseconds timeout;
    } rows[] = {{200110, 30s}, {201001, 15s}, {201125, 5s}, {201130, 5s},
                {201140, 10s}, {221080, 10s}, {229000, 10s}, {400006, 10s}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.dwCode);
        EXPECT_EQ(connection.GetRequestTimeout(row.dwCode), row.timeout);
    }
}

// A status with a text of its own replaces the caller's text. The last two rows, 12345 and 10,
// have none and must leave the text as it was.
TEST(GameConnection, StatusTextsAndOtherStatusesLeaveTheText)
{
    FakeConnectionApp app;
    CMainConnection connection(app);
    const struct {
        uint32_t dwStatus;
        std::u8string_view text;
    } rows[] = {
        {1000, Text::kObjectMissing},   {1001, Text::kObjectExists},   {1010, Text::kRequestFailed},
        {1030, Text::kTimedOut},        {1031, Text::kNotConnected},   {10000, Text::kUnsupported},
        {210008, Text::kAuthFailed},    {210010, Text::kGameNotReady}, {210020, Text::kNoLookOnSeat},
        {210060, Text::kEnterFailed},   {210070, Text::kEnterFailed},  {210078, Text::kEnterFailed},
        {12345, u8"unchanged"},         {10, u8"unchanged"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.dwStatus);
        // Set afresh for each row, so a text left by the row before cannot pass for this row's
        // result.
        std::string strText = GbkText(u8"unchanged");
        connection.GetErrorText(strText, row.dwStatus);
        EXPECT_EQ(strText, GbkText(row.text));
    }
}

// The status starts at 77 and the reply with one byte, so the checks show that the failing call
// overwrites both and doesn't just leave them alone.
TEST(GameConnection, RequestWhileNotConnectedFailsAtOnce)
{
    FakeConnectionApp app;
    ShortConnection connection(app);
    std::string strText;
    uint32_t dwStatus = 77;
    std::vector<uint8_t> reply{1};
    EXPECT_FALSE(connection.Request(strText, 201140, {}, dwStatus, reply, true));
    EXPECT_EQ(dwStatus, CGameConnection::kStatusNotConnected);
    EXPECT_EQ(strText, GbkText(Text::kNotConnected));
    EXPECT_TRUE(reply.empty());
}

// The three requests share their variables, so each step also shows what the call does to values
// left by the one before: 77 becomes 0, then 210060, then the time-out status, and the three reply
// bytes are gone after the time-out.
TEST(GameConnection, RequestOutcomes)
{
    ConnectionTable table;
    table.Reply(201140, 210060, {9, 8, 7});
    // Also puts 201130 on the connection's silenced list, which cuts its wait to 300 ms; 201140
    // keeps the long limit.
    table.Silence(201130);
    std::string strText = "old";
    uint32_t dwStatus = 77;
    std::vector<uint8_t> reply;

    // Sent without wait: no status, no reply.
    EXPECT_TRUE(table.connection.Request(strText, 201160, {}, dwStatus, reply, false));
    EXPECT_EQ(dwStatus, 0u);
    EXPECT_TRUE(reply.empty());
    EXPECT_EQ(strText, "old");

    // A reply: its status, its data (the caller's now) and the status's text.
    EXPECT_TRUE(table.connection.Request(strText, 201140, {}, dwStatus, reply, true));
    EXPECT_EQ(dwStatus, 210060u);
    EXPECT_EQ(reply, (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(strText, GbkText(Text::kEnterFailed));

    // No reply within the time-out; the connection stays.
    EXPECT_FALSE(table.connection.Request(strText, 201130, {}, dwStatus, reply, true));
    EXPECT_EQ(dwStatus, CGameConnection::kStatusTimedOut);
    EXPECT_EQ(strText, GbkText(Text::kTimedOut));
    EXPECT_TRUE(reply.empty());
    EXPECT_TRUE(table.connection.IsConnected());
}

// The UI thread keeps its pump running while it waits, and shows the wait
// cursor for as long as the request lasts.
TEST(GameConnection, WaitedRequestPumpsUnderTheWaitCursor)
{
    ConnectionTable table;
    // The unanswered request holds the UI thread in its wait for 300 ms, which gives the pump time
    // to run.
    table.Silence(201130);
    int nPumps = 0;
    bool bWaitCursor = true;
    platform::SetWaitPump([&] {
        ++nPumps;
        const QCursor *pCursor = QGuiApplication::overrideCursor();
        // The flag can only fall: one pump call without the wait cursor makes it false for good.
        // It starts out true, so the check that nPumps is above zero is needed to show that the
        // cursor was looked at.
        bWaitCursor = bWaitCursor && pCursor != nullptr && pCursor->shape() == Qt::WaitCursor;
    });
    std::string strText;
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    EXPECT_FALSE(table.connection.Request(strText, 201130, {}, dwStatus, reply, true));
    // The pump holds references to this test's locals, so it must be taken out before they go out
    // of scope.
    platform::SetWaitPump({});
    EXPECT_GT(nPumps, 0);
    EXPECT_TRUE(bWaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The first word is compared with 31183 and decides alone unless it is equal; only then is the
// second compared with 17. So {31182, 99} means the server is behind, although 99 is above 17. The
// out values change only when the server is ahead, and only the one for the word that decided:
// {31184, 0} sets dwMajor, {31183, 18} sets dwMinor.
TEST(GameConnection, VersionCheck)
{
    const auto busy = Text::kServerBusy;
    const struct {
        const char *name;
        std::vector<uint8_t> reply;
        bool bResult;
        std::u8string_view text;
        uint32_t dwMajor;
        uint32_t dwMinor;
    } rows[] = {
        {"equal", Words({31183, 17, 0, 0, 0, 0, 0}), true, u8"kept", 0, 0},
        {"server high above", Words({31184, 0, 0, 0, 0, 0, 0}), false, Text::kClientTooOld, 31184, 0},
        {"server high below", Words({31182, 99, 0, 0, 0, 0, 0}), false, Text::kServerUpdating, 0, 0},
        {"server low above", Words({31183, 18, 0, 0, 0, 0, 0}), false, Text::kClientNeedsUpdate, 0, 18},
        {"server low below", Words({31183, 16, 0, 0, 0, 0, 0}), false, Text::kServerUpdating, 0, 0},
        {"two words suffice", Words({31183, 17}), true, u8"kept", 0, 0},
        {"under two words", {0xCF, 0x79, 0, 0, 17, 0, 0}, false, busy, 0, 0},
        {"no data", {}, false, busy, 0, 0},
    };
    // The row of seven bytes would match if it were one byte longer: 0xCF, 0x79 is 31183 in
    // little-endian order and 17 follows. It still gives the busy text, because two full words
    // take eight bytes.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own server and connection, so no reply or channel carries over.
        ConnectionTable table;
        // Status 10 has no text of its own, so a match leaves the caller's text at "kept".
        table.Reply(201001, 10, row.reply);
        std::string strText = GbkText(u8"kept");
        uint32_t dwMajor = 0;
        uint32_t dwMinor = 0;
        EXPECT_EQ(table.connection.CheckVersion(strText, &dwMajor, &dwMinor), row.bResult);
        EXPECT_EQ(strText, GbkText(row.text));
        EXPECT_EQ(dwMajor, row.dwMajor);
        EXPECT_EQ(dwMinor, row.dwMinor);
    }
}

// A plain request would report a time-out in the first case and a missing connection in the
// second. CheckVersion gives the busy text for both, and takes null for out values the caller
// doesn't want.
TEST(GameConnection, VersionCheckReplacesAnyFailureTextWithBusy)
{
    ConnectionTable table;
    table.Silence(201001);
    std::string strText;
    EXPECT_FALSE(table.connection.CheckVersion(strText, nullptr, nullptr));
    EXPECT_EQ(strText, GbkText(Text::kServerBusy));

    FakeConnectionApp app;
    ShortConnection closed(app);
    EXPECT_FALSE(closed.CheckVersion(strText, nullptr, nullptr));
    EXPECT_EQ(strText, GbkText(Text::kServerBusy));
}

// The missing file yields the defaults: no proxy, port 1080, type 3 and an empty host. Host and
// user are cut to 31 characters; the user of 32 is just one over the limit, the host of 40 well
// past it.
TEST(GameConnection, ProxySettingsWithDefaultsAndCutTexts)
{
    FakeConnectionApp app;
    CMainConnection connection(app);
    connection.LoadProxySettings("/nonexistent/hall.ini");
    EXPECT_EQ(connection.GetProxySettings().nNeed, 0);
    EXPECT_EQ(connection.GetProxySettings().nPort, 1080);
    EXPECT_EQ(connection.GetProxySettings().nSock, 3);
    EXPECT_EQ(connection.GetProxyHost(), "");

    const std::string strIni = WriteIni("proxy", "[PROXY]\nNeed=1\nPort=8080\nSock=4\nHost=" + std::string(40, 'h') +
                                                     "\nUser=" + std::string(32, 'u') + "\npwd=secret\n");
    connection.LoadProxySettings(strIni);
    EXPECT_EQ(connection.GetProxySettings().nNeed, 1);
    EXPECT_EQ(connection.GetProxySettings().nPort, 8080);
    EXPECT_EQ(connection.GetProxySettings().nSock, 4);
    EXPECT_EQ(connection.GetProxyHost(), std::string(31, 'h'));
    EXPECT_EQ(connection.GetProxySettings().strUser, std::string(31, 'u'));
    EXPECT_EQ(connection.GetProxySettings().strPassword, "secret");
    std::filesystem::remove(strIni);
}

// Both connects go to the same closed port, so only the loaded proxy settings differ. The flag
// from ConnectToServer is handed to GetConnectFailureText, where 0 picks the server text and 1 the
// proxy text with the proxy's host in it.
TEST(GameConnection, FailedConnectsSayWhichOneFailed)
{
    FakeConnectionApp app;
    CMainConnection connection(app);
    ASSERT_TRUE(connection.EnableEncryption());
    const uint16_t wClosed = ClosedPort();

    int nProxyFailed = 0;
    EXPECT_FALSE(connection.ConnectToServer("", "127.0.0.1", wClosed, &nProxyFailed));
    EXPECT_EQ(nProxyFailed, 0);
    EXPECT_EQ(connection.GetConnectFailureText(nProxyFailed), GbkText(Text::kServerConnectFailed));

    const std::string strIni =
        WriteIni("proxyfail", "[PROXY]\nNeed=1\nSock=3\nHost=127.0.0.1\nPort=" + std::to_string(wClosed) + "\n");
    connection.LoadProxySettings(strIni);
    EXPECT_FALSE(connection.ConnectToServer("", "127.0.0.1", wClosed, &nProxyFailed));
    EXPECT_EQ(nProxyFailed, 1);
    EXPECT_EQ(connection.GetConnectFailureText(nProxyFailed),
              GbkText(u8"无法连接代理服务器【127.0.0.1】，请检查设置是否正确。"));
    EXPECT_FALSE(connection.IsConnected());
    std::filesystem::remove(strIni);
}

// A proxy that reports the game server down sends the user to the game
// server text; one that cannot be used sends him to his proxy settings.
TEST(GameConnection, ProxyAnswersChooseTheFailureText)
{
    // A step pairs the number of bytes the proxy reads first with the bytes it then answers. The
    // row names show what nSock selects: 1 is SOCKS4, 2 is SOCKS4a, 3 is SOCKS5 and 4 is HTTP.
    struct Row {
        const char *name;
        int nSock;
        std::vector<FakeProxyStep> steps;
        int nProxyFailed;
    };
    const uint16_t wTarget = 5000;
    const std::vector<uint8_t> socks5Ok = {5, 0};
    // An HTTP answer is one step with a count of 0, so the rows don't depend on the length of the
    // request the connection sends.
    const auto HttpAnswer = [](std::string_view text) {
        return std::vector<FakeProxyStep>{{0, std::vector<uint8_t>(text.begin(), text.end())}};
    };
    // The last column is the expected flag. It is 0 where the proxy did its part but could not
    // reach the target, and 1 where the proxy itself turned the user away, by password, method or
    // 407.
    const Row rows[] = {
        {"socks4 target down", 1, {{9, {0, 91, 0, 0, 0, 0, 0, 0}}}, 0},
        {"socks4a target down", 2, {{9, {0, 91, 0, 0, 0, 0, 0, 0}}}, 0},
        {"socks5 refused by target", 3, {{4, socks5Ok}, {10, {5, 5, 0, 1, 0, 0, 0, 0, 0, 0}}}, 0},
        {"socks5 network unreachable", 3, {{4, socks5Ok}, {10, {5, 3, 0, 1, 0, 0, 0, 0, 0, 0}}}, 0},
        {"socks5 host unreachable", 3, {{4, socks5Ok}, {10, {5, 4, 0, 1, 0, 0, 0, 0, 0, 0}}}, 0},
        {"socks5 password refused", 3, {{4, {5, 2}}, {3, {1, 1}}}, 1},
        {"socks5 no method", 3, {{4, {5, 255}}}, 1},
        {"http 502", 4, HttpAnswer("HTTP/1.1 502 Bad Gateway\r\n\r\n"), 0},
        {"http 503", 4, HttpAnswer("HTTP/1.1 503 Service Unavailable\r\n\r\n"), 0},
        {"http 504", 4, HttpAnswer("HTTP/1.1 504 Gateway Timeout\r\n\r\n"), 0},
        {"http 500 unable to connect", 4, HttpAnswer("HTTP/1.0 500 Unable to connect\r\n\r\n"), 0},
        {"http 407", 4, HttpAnswer("HTTP/1.1 407 Proxy Authentication Required\r\n\r\n"), 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The proxy must exist before the ini file is written, because its port goes into the
        // file.
        FakeProxy proxy(row.steps, 0, false);
        // An empty user still gives SOCKS5 its password method: the rows above read its 4-byte greeting.
        const std::string strIni = WriteIni("proxyanswer", "[PROXY]\nNeed=1\nSock=" + std::to_string(row.nSock) +
                                                               "\nHost=127.0.0.1\nPort=" +
                                                               std::to_string(proxy.GetPort()) + "\n");
        FakeConnectionApp app;
        CMainConnection connection(app);
        connection.LoadProxySettings(strIni);
        ASSERT_TRUE(connection.EnableEncryption());
        int nProxyFailed = 0;
        EXPECT_FALSE(connection.ConnectToServer("", "127.0.0.1", wTarget, &nProxyFailed));
        EXPECT_EQ(nProxyFailed, row.nProxyFailed);
        EXPECT_EQ(connection.GetConnectFailureText(nProxyFailed),
                  row.nProxyFailed == 1 ? GbkText(u8"无法连接代理服务器【127.0.0.1】，请检查设置是否正确。")
                                        : GbkText(Text::kServerConnectFailed));
        EXPECT_FALSE(connection.IsConnected());
        std::filesystem::remove(strIni);
    }
}

TEST(GameConnection, ConnectThroughTheProxyGreetsAndRequests)
{
    CServerStandin server;
    ASSERT_TRUE(server.Start());
    const uint16_t wPort = server.GetPort();
    // SOCKS4 wants the port with its high byte first: 5000 would go out as 19, 136. The final 0
    // ends an empty user name.
    const std::vector<uint8_t> socks4Request = {4, 1, uint8_t(wPort >> 8), uint8_t(wPort), 127, 0, 0, 1, 0};
    FakeProxy proxy({{socks4Request.size(), {0, 90, 0, 0, 0, 0, 0, 0}}}, wPort, false);
    const std::string strIni =
        WriteIni("proxyok", "[PROXY]\nNeed=1\nSock=1\nHost=127.0.0.1\nPort=" + std::to_string(proxy.GetPort()) + "\n");
    FakeConnectionApp app;
    ShortConnection connection(app);
    connection.LoadProxySettings(strIni);
    ASSERT_TRUE(connection.EnableEncryption());
    int nProxyFailed = 0;
    ASSERT_TRUE(connection.ConnectToServer("", "127.0.0.1", wPort, &nProxyFailed));
    EXPECT_EQ(nProxyFailed, 0);
    EXPECT_EQ(proxy.GetReceived(), socks4Request);
    // The greeting is read from the server, so its session has to be there first.
    EXPECT_TRUE(server.WaitForSessions(1, 60s));
    // 21 bytes: the text and its NUL.
    const std::string_view greeting("Hello! Game Channel.", 21);
    EXPECT_EQ(server.GetGreeting(), std::vector<uint8_t>(greeting.begin(), greeting.end()));
    CStandinReply version;
    version.data = Words({31183, 17});
    // The reply must be in place before CheckVersion sends 201001. It carries the matching pair
    // 31183 and 17, so the check passes, which shows that requests and replies also get through
    // the proxy.
    server.SetReply(201001, version);
    std::string strText;
    EXPECT_TRUE(connection.CheckVersion(strText, nullptr, nullptr));
    connection.Disconnect();
    std::filesystem::remove(strIni);
}

// The table has already connected once, so the new connect is the server's second session. The
// server name is cut to 31 characters like the proxy texts, and the request at the end shows that
// the new channel carries traffic.
TEST(GameConnection, ConnectingAgainClosesTheFirstChannel)
{
    ConnectionTable table;
    const uint32_t dwFirstChannel = table.connection.GetChannelId();
    int nProxyFailed = 0;
    const std::string strLongHost = "127.0.0.1";
    ASSERT_TRUE(table.connection.ConnectToServer(std::string(40, 'n'), strLongHost, table.server.GetPort(),
                                                 &nProxyFailed));
    EXPECT_TRUE(table.server.WaitForSessions(2, 60s));
    EXPECT_NE(table.connection.GetChannelId(), dwFirstChannel);
    EXPECT_EQ(table.connection.GetServerName(), std::string(31, 'n'));
    EXPECT_EQ(table.connection.GetServerHost(), strLongHost);
    EXPECT_EQ(table.connection.GetServerPort(), table.server.GetPort());
    EXPECT_TRUE(table.connection.Send201020());
    EXPECT_EQ(table.WaitForRequest(1).dwCode, 201020u);
}

// EnableEncryption is refused while a channel is open and works again after Disconnect, which is
// why the other tests call it before ConnectToServer.
TEST(GameConnection, KeyCannotChangeWhileConnected)
{
    ConnectionTable table;
    EXPECT_FALSE(table.connection.EnableEncryption());
    table.connection.Disconnect();
    EXPECT_FALSE(table.connection.IsConnected());
    EXPECT_TRUE(table.connection.EnableEncryption());
}

}  // namespace
