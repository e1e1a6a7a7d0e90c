/*
 * Checks the proxy code on three levels: CProxyHandshake fed with literal bytes and no network,
 * CProxySocket against a scripted proxy on loopback, and CGameSocket on the whole way to a working
 * channel. A handshake test calls Start for the first request, then Feed with reply bytes, and
 * compares the result, the failure and the bytes to send in answer. A socket test gives FakeProxy
 * a list of steps, each with the request size it waits for and the reply it sends, so a request
 * whose length changes needs its step changed too. Several tables run twice, with replies whole
 * and byte by byte, and must end the same way both times.
 */
#include "net/channel/CProxySocket.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>

#include "net/channel/CBase64.h"
#include "net/channel/ZelSocket.h"
#include "net/tests/socket/FakeProxy.h"
#include "net/testing/RecordingSink.h"
#include "platform/WaitPump.h"
#include "tools/server-standin/CServerStandin.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// How long a test waits for a thing that should happen; a busy machine may
// need most of it, so nothing here asserts that a thing is fast.
constexpr auto kWithin = 60s;
// A time-out of the code that a test expects never to run out: past
// ctest's, so only the event under test can end the wait.
constexpr auto kNeverReached = 3600s;

// Never resolves here, so SOCKS4A, SOCKS5 and HTTP send it as a name.
const std::string kUnresolvable = "target.invalid";

// The length comes from the view, so no terminating zero is added; a request that needs one, such
// as SOCKS4A's after the name, joins {0} itself.
Bytes Text(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Keeps the fields of a message apart in the tables. For example {5, 1, 0, 3, 14}, the 14 bytes of
// the name and the port {0x13, 0x88} become one SOCKS5 request of 21 bytes. An empty part adds
// nothing.
Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// An address of 0 beside a name stands for a name not resolved here, so the request has to carry
// the name. Port 5000 is 0x1388, which is the 0x13, 0x88 of the expected requests.
CProxyTarget NameTarget()
{
    return {kUnresolvable, 0, 5000};
}

// The opposite case: no name, and an address in network byte order, so its bytes in memory are
// 127, 0, 0, 1 on any machine.
CProxyTarget AddressTarget()
{
    return {"", htonl(0x7F000001), 5000};  // 127.0.0.1
}

// Feeds the whole reply, one byte per call when asked, as the socket does.
CProxyHandshake::Result FeedAll(CProxyHandshake &handshake, const Bytes &reply, Bytes &sent, bool bByteByByte)
{
    // The loop ends at the first result other than NeedMore, so bytes behind that point are not
    // fed. An empty reply gives NeedMore without a call to Feed.
    auto eResult = CProxyHandshake::Result::NeedMore;
    for (size_t i = 0; i < reply.size() && eResult == CProxyHandshake::Result::NeedMore;) {
        // GetWanted is asked again before each call because the amount depends on what was read so
        // far. The minimum keeps the block inside the reply when the handshake wants more than is
        // left. A wanted count of 0 together with NeedMore would stop the loop from advancing.
        size_t n = bByteByByte ? 1 : std::min(handshake.GetWanted(), reply.size() - i);
        eResult = handshake.Feed({reply.data() + i, n}, sent);
        i += n;
    }
    return eResult;
}

// No reply is fed here, so each row fixes just the first bytes a client sends.
TEST(CProxyHandshake, RequestBytes)
{
    struct Row {
        const char *name;
        CProxyType eType;
        CProxyTarget target;
        CProxyCredentials credentials;
        Bytes expected;
    };
    const Row rows[] = {
        {"socks4 address", CProxyType::Socks4, AddressTarget(), {}, {4, 1, 0x13, 0x88, 127, 0, 0, 1, 0}},
        {"socks4a name", CProxyType::Socks4a, NameTarget(), {},
         Join({{4, 1, 0x13, 0x88, 0, 0, 0, 1, 0}, Text(kUnresolvable), {0}})},
        {"socks5", CProxyType::Socks5, NameTarget(), {}, {5, 1, 0}},
        {"socks5 credentials", CProxyType::Socks5, NameTarget(), {true, "", ""}, {5, 2, 2, 0}},
        {"http", CProxyType::Http, NameTarget(), {},
         Text("CONNECT target.invalid:5000 HTTP/1.1\r\nHost: target.invalid:5000\r\n\r\n")},
        {"http name resolved here", CProxyType::Http, {"localhost", htonl(0x7F000001), 5000}, {},
         Text("CONNECT localhost:5000 HTTP/1.1\r\nHost: localhost:5000\r\n\r\n")},
        {"http address only", CProxyType::Http, AddressTarget(), {},
         Text("CONNECT 127.0.0.1:5000 HTTP/1.1\r\nHost: 127.0.0.1:5000\r\n\r\n")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CProxyHandshake handshake(row.eType, CProxyOperation::Connect, row.target, row.credentials);
        EXPECT_EQ(handshake.Start(), row.expected);
    }
}

// 31 + 1 + 31 bytes of credentials give 84 Base64 characters, which must stay
// on their header lines.
TEST(CProxyHandshake, HttpCredentialsStayOnOneLine)
{
    // 84 characters are more than the 76 at which MIME Base64 breaks a line, so a wrapping encoder
    // would put a line break inside a header and cut it in two.
    std::string strUser(31, 'u'), strPassword(31, 'p');
    CProxyHandshake handshake(CProxyType::Http, CProxyOperation::Connect, NameTarget(), {true, strUser, strPassword});
    auto request = handshake.Start();
    std::string strRequest(request.begin(), request.end());
    std::vector<uint8_t> encoded;
    CBase64().EncodeToArray(Text(strUser + ":" + strPassword), encoded);
    std::string strEncoded(encoded.begin(), encoded.end());
    // Both headers carry the same encoded text, and the empty line that ends the request comes
    // after the second one.
    EXPECT_EQ(strRequest, "CONNECT target.invalid:5000 HTTP/1.1\r\nHost: target.invalid:5000\r\n"
                          "Authorization: Basic " + strEncoded + "\r\n"
                          "Proxy-Authorization: Basic " + strEncoded + "\r\n\r\n");
}

TEST(CProxyHandshake, RepliesWholeAndByteByByte)
{
    // A length of 200 does not fit a signed char, so a length byte read as signed would turn
    // negative and fail the row that uses this name.
    Bytes name200(200, 'n');
    struct Row {
        const char *name;
        CProxyType eType;
        CProxyCredentials credentials;
        Bytes reply;
        CProxyHandshake::Result eResult;
        CProxyFailure eFailure;
        Bytes sent;  // what the client sends in answer
        size_t nFed;  // bytes taken before the result
    };
    // The address type in the fourth byte sets the length of a SOCKS5 answer: 4 + 4 + 2 = 10 bytes
    // for IPv4, 4 + 1 + 200 + 2 = 207 for this name and 4 + 16 + 2 = 22 for IPv6. The handshake
    // must take the answer to its last byte, or the rest would show up as tunnel data.
    Bytes ipv4Answer = {5, 0, 0, 1, 10, 0, 0, 1, 0x13, 0x88};
    Bytes nameAnswer = Join({{5, 0, 0, 3, 200}, name200, {0x13, 0x88}});
    Bytes ipv6Answer = Join({{5, 0, 0, 4}, Bytes(16, 0xFE), {0x13, 0x88}});
    Bytes socks5Request = Join({{5, 1, 0, 3, 14}, Text(kUnresolvable), {0x13, 0x88}});
    // The last number of a row tells how early the result must come. A refused SOCKS5 request ends
    // after 2 + 5 = 7 bytes, without waiting for the rest of the address. The 407 reply ends with
    // its status line at byte 44, so "More" is not taken. "HTTX" fails at its fourth byte, the
    // first that does not fit. Method 2 chosen by the proxy fails when the client did not offer
    // it.
    const Row rows[] = {
        {"socks4 granted", CProxyType::Socks4a, {}, {0, 90, 0, 0, 0, 0, 0, 0}, CProxyHandshake::Result::Done,
         CProxyFailure::None, {}, 8},
        {"socks4 ident refused", CProxyType::Socks4a, {}, {0, 92, 0, 0, 0, 0, 0, 0}, CProxyHandshake::Result::Failed,
         CProxyFailure::Refused, {}, 8},
        {"socks5 ipv4", CProxyType::Socks5, {}, Join({{5, 0}, ipv4Answer}), CProxyHandshake::Result::Done,
         CProxyFailure::None, socks5Request, 12},
        {"socks5 name of 200", CProxyType::Socks5, {}, Join({{5, 0}, nameAnswer}), CProxyHandshake::Result::Done,
         CProxyFailure::None, socks5Request, 2 + 207},
        {"socks5 ipv6", CProxyType::Socks5, {}, Join({{5, 0}, ipv6Answer}), CProxyHandshake::Result::Done,
         CProxyFailure::None, socks5Request, 2 + 22},
        {"socks5 empty credentials", CProxyType::Socks5, {true, "", ""}, Join({{5, 2}, {1, 0}, ipv4Answer}),
         CProxyHandshake::Result::Done, CProxyFailure::None, Join({{1, 0, 0}, socks5Request}), 14},
        {"socks5 no method", CProxyType::Socks5, {}, {5, 255}, CProxyHandshake::Result::Failed,
         CProxyFailure::NoAcceptableMethod, {}, 2},
        {"socks5 method 2 without credentials", CProxyType::Socks5, {}, {5, 2}, CProxyHandshake::Result::Failed,
         CProxyFailure::NoAcceptableMethod, {}, 2},
        {"socks5 auth refused", CProxyType::Socks5, {true, "u", "p"}, {5, 2, 1, 1}, CProxyHandshake::Result::Failed,
         CProxyFailure::AuthFailed, {1, 1, 'u', 1, 'p'}, 4},
        {"socks5 request not allowed", CProxyType::Socks5, {}, {5, 0, 5, 2, 0, 1, 0}, CProxyHandshake::Result::Failed,
         CProxyFailure::Refused, socks5Request, 7},
        {"socks5 address type 2", CProxyType::Socks5, {}, {5, 0, 5, 0, 0, 2, 0}, CProxyHandshake::Result::Failed,
         CProxyFailure::BadAddressType, socks5Request, 7},
        {"http 200", CProxyType::Http, {}, Text("HTTP/1.1 200 Connection established\r\nVia: x\r\n\r\n"),
         CProxyHandshake::Result::Done, CProxyFailure::None, {}, 47},
        {"http 407 at its line end", CProxyType::Http, {},
         Text("HTTP/1.1 407 Proxy Authentication Required\r\nMore"), CProxyHandshake::Result::Failed,
         CProxyFailure::Refused, {}, 44},
        {"not http at the first odd byte", CProxyType::Http, {}, Text("HTTX/1.1 200 OK\r\n\r\n"),
         CProxyHandshake::Result::Failed, CProxyFailure::Refused, {}, 4},
    };
    // Both passes expect the same byte counts, so in the whole pass GetWanted may not ask for more
    // than surely belongs to the reply.
    for (bool bByteByByte : {false, true}) {
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(row.name) + (bByteByByte ? " byte by byte" : " whole"));
            CProxyHandshake handshake(row.eType, CProxyOperation::Connect, NameTarget(), row.credentials);
            // The request bytes are dropped here, but the call is needed: a Feed before Start ends
            // in DataBeforeRequest.
            handshake.Start();
            Bytes sent;
            auto eResult = CProxyHandshake::Result::NeedMore;
            size_t nFed = 0;
            // The same loop as in FeedAll, written out because the number of bytes taken is
            // checked as well.
            while (nFed < row.reply.size() && eResult == CProxyHandshake::Result::NeedMore) {
                size_t n = bByteByByte ? 1 : std::min(handshake.GetWanted(), row.reply.size() - nFed);
                eResult = handshake.Feed({row.reply.data() + nFed, n}, sent);
                nFed += n;
            }
            EXPECT_EQ(eResult, row.eResult);
            EXPECT_EQ(handshake.GetFailure(), row.eFailure);
            EXPECT_EQ(sent, row.sent);
            EXPECT_EQ(nFed, row.nFed);
        }
    }
}

// A proxy that answers "the target is down" worked; one that refuses us did
// not. The answer code stays for the log either way.
TEST(CProxyHandshake, TargetFailuresAreToldFromProxyFailures)
{
    struct Row {
        const char *name;
        CProxyType eType;
        Bytes reply;
        CProxyFailure eFailure;
        int nReplyCode;
    };
    const Bytes socks5Head = {5, 0};
    // Failing SOCKS5 replies stop after five bytes, as the verdict must not depend on the rest of
    // the address. Codes 3, 4 and 5 blame the target, while code 1 counts as a refusal by the
    // proxy. HTTP 500 is decided by its reason text: "Unable to connect" blames the target,
    // "Internal Server Error" the proxy. A status that is not a number leaves the reply code at
    // -1.
    const Row rows[] = {
        {"socks4 failed", CProxyType::Socks4, {0, 91, 0, 0, 0, 0, 0, 0}, CProxyFailure::TargetUnreachable, 91},
        {"socks4a failed", CProxyType::Socks4a, {0, 91, 0, 0, 0, 0, 0, 0}, CProxyFailure::TargetUnreachable, 91},
        {"socks4 ident missing", CProxyType::Socks4, {0, 92, 0, 0, 0, 0, 0, 0}, CProxyFailure::Refused, 92},
        {"socks5 general failure", CProxyType::Socks5, Join({socks5Head, {5, 1, 0, 1, 0}}), CProxyFailure::Refused,
         1},
        {"socks5 network unreachable", CProxyType::Socks5, Join({socks5Head, {5, 3, 0, 1, 0}}),
         CProxyFailure::TargetUnreachable, 3},
        {"socks5 host unreachable", CProxyType::Socks5, Join({socks5Head, {5, 4, 0, 1, 0}}),
         CProxyFailure::TargetUnreachable, 4},
        {"socks5 connection refused", CProxyType::Socks5, Join({socks5Head, {5, 5, 0, 1, 0}}),
         CProxyFailure::TargetUnreachable, 5},
        {"socks5 granted", CProxyType::Socks5, Join({socks5Head, {5, 0, 0, 1, 1, 2, 3, 4, 0, 80}}),
         CProxyFailure::None, 0},
        {"http 502", CProxyType::Http, Text("HTTP/1.1 502 Bad Gateway\r\n"), CProxyFailure::TargetUnreachable, 502},
        {"http 503", CProxyType::Http, Text("HTTP/1.0 503 Service Unavailable\r\n"),
         CProxyFailure::TargetUnreachable, 503},
        {"http 504", CProxyType::Http, Text("HTTP/1.1 504 Gateway Timeout\r\n"), CProxyFailure::TargetUnreachable,
         504},
        {"http 500 unable to connect", CProxyType::Http, Text("HTTP/1.0 500 Unable to connect\r\n"),
         CProxyFailure::TargetUnreachable, 500},
        {"http 500 other", CProxyType::Http, Text("HTTP/1.1 500 Internal Server Error\r\n"), CProxyFailure::Refused,
         500},
        {"http 407", CProxyType::Http, Text("HTTP/1.1 407 Proxy Authentication Required\r\n"),
         CProxyFailure::Refused, 407},
        {"http status not a number", CProxyType::Http, Text("HTTP/1.1 5x2 Bad\r\n"), CProxyFailure::Refused, -1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // An address target serves all rows, since plain SOCKS4 has no field for a name.
        CProxyHandshake handshake(row.eType, CProxyOperation::Connect, AddressTarget(), {});
        handshake.Start();
        Bytes sent;
        FeedAll(handshake, row.reply, sent, false);
        EXPECT_EQ(handshake.GetFailure(), row.eFailure);
        // CProxyFailedAtTarget must agree with the failure in each row: true for
        // TargetUnreachable, and false for Refused and None.
        EXPECT_EQ(CProxyFailedAtTarget(handshake.GetFailure()), row.eFailure == CProxyFailure::TargetUnreachable);
        EXPECT_EQ(handshake.GetReplyCode(), row.nReplyCode);
    }
}

// SOCKS5 carries each field behind one length byte: longer ones are cut to
// 255 bytes rather than sent with a wrapped length.
TEST(CProxyHandshake, Socks5FieldsStopAt255Bytes)
{
    // A length of 300 stored in one byte would wrap to 44, and the proxy would read the remaining
    // 256 bytes as the next fields.
    const std::string strLong(300, 'x');
    CProxyHandshake handshake(CProxyType::Socks5, CProxyOperation::Connect, {strLong, 0, 5000},
                              {true, strLong, strLong});
    handshake.Start();
    Bytes sent;
    ASSERT_EQ(FeedAll(handshake, {5, 2}, sent, false), CProxyHandshake::Result::NeedMore);
    // One length byte of 255 and 255 bytes of text. The same field is expected for user, password
    // and target name, since all three start from the same string.
    Bytes field = Join({{255}, Bytes(255, 'x')});
    EXPECT_EQ(sent, Join({{1}, field, field}));
    // Feed appends to the vector, so the credentials must go before the request can be compared
    // alone.
    sent.clear();
    ASSERT_EQ(FeedAll(handshake, {1, 0}, sent, false), CProxyHandshake::Result::NeedMore);
    EXPECT_EQ(sent, Join({{5, 1, 0, 3}, field, {0x13, 0x88}}));
}

TEST(CProxyHandshake, HttpReplyIsCappedAndDataBeforeRequestFails)
{
    CProxyHandshake http(CProxyType::Http, CProxyOperation::Connect, NameTarget(), {});
    http.Start();
    Bytes sent;
    // The status line is good and no empty line follows, so nothing but the cap can end the
    // reading. Its 17 bytes come on top of the cap, so the reply is sure to exceed it.
    Bytes reply = Join({Text("HTTP/1.1 200 OK\r\n"), Bytes(kProxyMaxHttpReplyBytes, 'x')});
    EXPECT_EQ(FeedAll(http, reply, sent, true), CProxyHandshake::Result::Failed);
    EXPECT_EQ(http.GetFailure(), CProxyFailure::ReplyTooLong);

    // Start is left out on purpose: a byte that comes before the request was made cannot be an
    // answer to it.
    CProxyHandshake early(CProxyType::Socks5, CProxyOperation::Connect, NameTarget(), {});
    EXPECT_EQ(early.Feed(Bytes{5}, sent), CProxyHandshake::Result::Failed);
    EXPECT_EQ(early.GetFailure(), CProxyFailure::DataBeforeRequest);

    // Without a proxy there is nothing to say, so Start gives no bytes.
    CProxyHandshake none(CProxyType::None, CProxyOperation::Connect, NameTarget(), {});
    EXPECT_TRUE(none.Start().empty());
}

TEST(CProxyHandshake, BindReportsTheListeningAddressThenTheAccept)
{
    // BIND has two replies on one connection: the first tells where the proxy listens and gives
    // Bound, the second tells that the peer came and gives Done. The command byte is 2 instead of
    // the 1 of CONNECT.
    CProxyHandshake socks4(CProxyType::Socks4, CProxyOperation::Bind, AddressTarget(), {});
    EXPECT_EQ(socks4.Start()[1], 2);
    Bytes sent;
    EXPECT_EQ(FeedAll(socks4, {0, 90, 0x1F, 0x90, 10, 1, 2, 3}, sent, false), CProxyHandshake::Result::Bound);
    // 0x1F, 0x90 is 0x1F90 = 8080. The port comes back in host byte order, the address in network
    // byte order.
    EXPECT_EQ(socks4.GetBoundPort(), 8080);
    EXPECT_EQ(socks4.GetBoundAddress(), htonl(0x0A010203));
    EXPECT_EQ(FeedAll(socks4, {0, 90, 0, 0, 0, 0, 0, 0}, sent, false), CProxyHandshake::Result::Done);

    CProxyHandshake socks5(CProxyType::Socks5, CProxyOperation::Bind, AddressTarget(), {});
    socks5.Start();
    EXPECT_EQ(FeedAll(socks5, {5, 0}, sent, false), CProxyHandshake::Result::NeedMore);
    // The vector is shared with the SOCKS4 part and not cleared, so this also shows that the
    // SOCKS4 replies made the client send nothing more. The target has no name, so the request
    // uses address type 1 with four address bytes.
    EXPECT_EQ(sent, Bytes({5, 2, 0, 1, 127, 0, 0, 1, 0x13, 0x88}));
    EXPECT_EQ(FeedAll(socks5, {5, 0, 0, 1, 10, 1, 2, 3, 0x1F, 0x90}, sent, false), CProxyHandshake::Result::Bound);
    EXPECT_EQ(socks5.GetBoundPort(), 8080);
    // The second reply names the peer that connected; it must end in Done and not in a second
    // Bound.
    EXPECT_EQ(FeedAll(socks5, {5, 0, 0, 1, 10, 9, 9, 9, 0, 1}, sent, false), CProxyHandshake::Result::Done);
}

// The whole road: the proxy's handshake, the hand-over to the channel, the
// greeting through the tunnel and a waited request with its reply.
TEST(CGameSocket, RequestReachesTheStandinThroughEachProxy)
{
    CServerStandin server;
    ASSERT_TRUE(server.Start());
    Bytes socks5Request = Join({{5, 1, 0, 3, 14}, Text(kUnresolvable), {0x13, 0x88}});
    Bytes ipv4Answer = {5, 0, 0, 1, 10, 0, 0, 1, 0x13, 0x88};
    Bytes nameAnswer = Join({{5, 0, 0, 3, 200}, Bytes(200, 'n'), {0x13, 0x88}});
    Bytes ipv6Answer = Join({{5, 0, 0, 4}, Bytes(16, 0xFE), {0x13, 0x88}});
    std::string strUser = "user", strPassword = "pwd";
    std::string strHttp = "CONNECT target.invalid:5000 HTTP/1.1\r\nHost: target.invalid:5000\r\n"
                          "Authorization: Basic dXNlcjpwd2Q=\r\nProxy-Authorization: Basic dXNlcjpwd2Q=\r\n\r\n";
    struct Row {
        const char *name;
        int nType;
        std::string strTarget;
        // Null means no credentials, even though the password is passed for all rows: the plain
        // "socks5" row must still offer method 0 alone. The pointer refers to the local string
        // above, which has to outlive the table.
        const std::string *pUser;
        std::vector<FakeProxyStep> steps;
        Bytes expected;
    };
    // The type numbers 1 to 4 select SOCKS4, SOCKS4A, SOCKS5 and HTTP. The read sizes follow from
    // the requests: 9 for SOCKS4 with an empty user id, 9 + 14 + 1 = 24 for SOCKS4A with the name
    // and its zero, and 1 + 1 + 4 + 1 + 3 = 10 for the SOCKS5 login. A size that is too large
    // would leave both sides waiting, and one that is too small would split a request.
    const Row rows[] = {
        {"socks4", 1, "127.0.0.1", nullptr, {{9, {0, 90, 0, 0, 0, 0, 0, 0}}}, {4, 1, 0x13, 0x88, 127, 0, 0, 1, 0}},
        {"socks4a", 2, kUnresolvable, nullptr, {{24, {0, 90, 0, 0, 0, 0, 0, 0}}},
         Join({{4, 1, 0x13, 0x88, 0, 0, 0, 1, 0}, Text(kUnresolvable), {0}})},
        {"socks5", 3, kUnresolvable, nullptr, {{3, {5, 0}}, {socks5Request.size(), ipv4Answer}},
         Join({{5, 1, 0}, socks5Request})},
        {"socks5 credentials", 3, kUnresolvable, &strUser,
         {{4, {5, 2}}, {10, {1, 0}}, {socks5Request.size(), ipv4Answer}},
         Join({{5, 2, 2, 0}, {1, 4, 'u', 's', 'e', 'r', 3, 'p', 'w', 'd'}, socks5Request})},
        {"socks5 reply naming 200 bytes", 3, kUnresolvable, nullptr, {{3, {5, 0}}, {socks5Request.size(), nameAnswer}},
         Join({{5, 1, 0}, socks5Request})},
        {"socks5 reply with ipv6", 3, kUnresolvable, nullptr, {{3, {5, 0}}, {socks5Request.size(), ipv6Answer}},
         Join({{5, 1, 0}, socks5Request})},
        {"http", 4, kUnresolvable, &strUser, {{0, Text("HTTP/1.0 200 OK\r\n\r\n")}}, Text(strHttp)},
    };
    for (bool bByteByByte : {false, true}) {
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(row.name) + (bByteByByte ? " byte by byte" : ""));
            // The tunnel leads to the server's port whatever target the request names, so a name
            // that does not resolve can still reach it.
            FakeProxy proxy(row.steps, server.GetPort(), bByteByByte);
            CGameSocket game;
            ASSERT_TRUE(game.ConnectViaProxy(row.strTarget, 5000, row.nType, "127.0.0.1", proxy.GetPort(), row.pUser,
                                             strPassword, kWithin));
            // FakeProxy stores a request before it answers it, so the list is complete once the
            // handshake has succeeded.
            EXPECT_EQ(proxy.GetReceived(), row.expected);
            // The channel keeps a pointer to the sink, so the sink is declared first and destroyed
            // last.
            RecordingSink sink;
            ZelSocket channel(ZelGameChannelParams());
            ASSERT_TRUE(channel.Attach(game.Detach(), &sink, {}));
            game.Close();  // must not close the handed-over socket
            ZelMessage reply;
            bool bTimedOut = false;
            EXPECT_TRUE(channel.SendRequest(ZelAppHeader::ForCode(201001), {}, true, &reply, &bTimedOut, kWithin));
            EXPECT_EQ(reply.header.GetCode(), 10u);
            channel.Close();
            // The waiting call takes the reply itself; a copy given to the sink as well would be
            // handled twice.
            EXPECT_TRUE(sink.GetMessages().empty());
        }
    }
}

TEST(CGameSocket, FailuresAndTheSingleDeadline)
{
    CServerStandin server;
    ASSERT_TRUE(server.Start());
    CGameSocket game;
    // SOCKS4 cannot carry a name: an unresolvable target fails at once.
    auto started = Clock::now();
    EXPECT_FALSE(
        game.ConnectViaProxy(kUnresolvable, 5000, 1, "127.0.0.1", server.GetPort(), nullptr, "", kNeverReached));
    // Type 5 is past the last known type and must be rejected, not treated as one of the others.
    // Both calls have a deadline of an hour, so the time check below shows that neither waited.
    EXPECT_FALSE(
        game.ConnectViaProxy("127.0.0.1", 5000, 5, "127.0.0.1", server.GetPort(), nullptr, "", kNeverReached));
    EXPECT_LT(Clock::now() - started, kWithin);

    // Without a proxy no handshake confirms the connection: the deadline ends it.
    std::atomic<int> nPumps{0};
    // The pump must run at least once during the wait, so that a caller's other work goes on while
    // the connection is pending.
    platform::SetWaitPump([&] { ++nPumps; });
    started = Clock::now();
    EXPECT_FALSE(game.ConnectViaProxy("127.0.0.1", server.GetPort(), 0, "", 0, nullptr, "", 200ms));
    // The pump refers to the local counter and is installed for the whole process, so it has to be
    // taken out before the counter goes away.
    platform::SetWaitPump({});
    EXPECT_GE(Clock::now() - started, 200ms);
    EXPECT_EQ(game.GetFailure(), CProxyFailure::TimedOut);
    EXPECT_GE(nPumps.load(), 1);

    // The flag is set before the call, so the attempt must notice it by itself, without a change
    // during the wait. It has to report Aborted, not TimedOut, and leave no socket.
    std::atomic<bool> bAbort{true};
    started = Clock::now();
    EXPECT_FALSE(
        game.ConnectViaProxy("127.0.0.1", server.GetPort(), 0, "", 0, nullptr, "", kNeverReached, &bAbort));
    EXPECT_LT(Clock::now() - started, kWithin);
    EXPECT_EQ(game.GetFailure(), CProxyFailure::Aborted);
    EXPECT_EQ(game.GetSocket(), -1);

}

// Each attempt starts from a cleared failure, including the SOCKS4 attempt
// that ends before any socket exists because the name does not resolve here.
TEST(CGameSocket, EachAttemptReportsItsOwnFailure)
{
    CServerStandin server;
    ASSERT_TRUE(server.Start());
    CGameSocket game;
    {
        // The block ends this proxy before the next attempt. Its tunnel port is 0 because a
        // refused client gets no tunnel.
        FakeProxy refusing({{9, {0, 92, 0, 0, 0, 0, 0, 0}}}, 0, false);
        EXPECT_FALSE(game.ConnectViaProxy("127.0.0.1", 5000, 1, "127.0.0.1", refusing.GetPort(), nullptr, "", kWithin));
        EXPECT_EQ(game.GetFailure(), CProxyFailure::Refused);
        EXPECT_EQ(game.GetReplyCode(), 92);
    }
    EXPECT_FALSE(game.ConnectViaProxy(kUnresolvable, 5000, 1, "127.0.0.1", server.GetPort(), nullptr, "", kWithin));
    EXPECT_EQ(game.GetFailure(), CProxyFailure::NameUnresolved);
    // The 92 of the attempt before must be gone: -1 means that no reply came.
    EXPECT_EQ(game.GetReplyCode(), -1);

    const uint16_t wPort = server.GetPort();
    // The same object is used a third time, now with a proxy that grants the request, to show that
    // earlier failures do not stick to it.
    FakeProxy granting({{9, {0, 90, 0, 0, 0, 0, 0, 0}}}, wPort, false);
    EXPECT_TRUE(game.ConnectViaProxy("127.0.0.1", wPort, 1, "127.0.0.1", granting.GetPort(), nullptr, "", kWithin));
    EXPECT_EQ(game.GetFailure(), CProxyFailure::None);
    EXPECT_EQ(game.GetReplyCode(), 90);
    game.Close();
}

// A refusal ends the handshake at once, long before the deadline, and leaves
// no socket behind.
TEST(CGameSocket, RefusalsEndTheHandshakeAtOnce)
{
    struct Row {
        const char *name;
        int nType;
        std::string strTarget;
        std::vector<FakeProxyStep> steps;
        CProxyFailure eFailure;
    };
    // Each row is turned down at another point: SOCKS4 by its single reply, SOCKS5 at the choice
    // of method and HTTP by its status line.
    const Row rows[] = {
        {"socks4 ident refused", 1, "127.0.0.1", {{9, {0, 92, 0, 0, 0, 0, 0, 0}}}, CProxyFailure::Refused},
        {"socks5 no acceptable method", 3, kUnresolvable, {{3, {5, 255}}}, CProxyFailure::NoAcceptableMethod},
        {"http 407", 4, kUnresolvable, {{0, Text("HTTP/1.1 407 Proxy Authentication Required\r\n\r\n")}},
         CProxyFailure::Refused},
    };
    for (bool bByteByByte : {false, true}) {
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(row.name) + (bByteByByte ? " byte by byte" : ""));
            FakeProxy proxy(row.steps, 0, bByteByByte);
            CGameSocket game;
            auto started = Clock::now();
            // With a deadline of an hour, a handshake that missed the refusal and went on waiting
            // would break the time limit checked below.
            EXPECT_FALSE(game.ConnectViaProxy(row.strTarget, 5000, row.nType, "127.0.0.1", proxy.GetPort(), nullptr,
                                              "", kNeverReached));
            EXPECT_LT(Clock::now() - started, kWithin);
            EXPECT_EQ(game.GetFailure(), row.eFailure);
            EXPECT_EQ(game.GetSocket(), -1);
        }
    }
}

// The proxy's reply and the tunnel's first bytes may come in one piece: the
// handshake takes only its reply and leaves the rest for the channel.
TEST(CGameSocket, TunnelBytesBehindTheReplyStayInTheSocket)
{
    const Bytes tail = Text("tunnel");
    Bytes socks5Request = Join({{5, 1, 0, 3, 14}, Text(kUnresolvable), {0x13, 0x88}});
    struct Row {
        const char *name;
        int nType;
        std::vector<FakeProxyStep> steps;
    };
    // The last step of each row sends reply and tail with one call. A handshake that read a full
    // buffer instead of the wanted count would swallow the tail, and the channel would miss the
    // start of its stream.
    const Row rows[] = {
        {"socks4a", 2, {{24, Join({{0, 90, 0, 0, 0, 0, 0, 0}, tail})}}},
        {"socks5", 3, {{3, {5, 0}}, {socks5Request.size(), Join({{5, 0, 0, 1, 10, 0, 0, 1, 0x13, 0x88}, tail})}}},
        {"http", 4, {{0, Join({Text("HTTP/1.1 200 Connection established\r\n\r\n"), tail})}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Without a tunnel port the proxy closes after its last step; the tail it sent before that
        // can still be read.
        FakeProxy proxy(row.steps, 0, false);
        CGameSocket game;
        ASSERT_TRUE(game.ConnectViaProxy(kUnresolvable, 5000, row.nType, "127.0.0.1", proxy.GetPort(), nullptr, "",
                                         kWithin));
        Bytes got;
        uint8_t block[64];
        // TCP keeps no message borders, so the tail may come in several pieces and is collected
        // until its full length is there.
        while (got.size() < tail.size()) {
            pollfd entry{game.GetSocket(), POLLIN, 0};
            ASSERT_EQ(poll(&entry, 1, int(kWithin.count())), 1);
            ssize_t n = game.Receive(block, sizeof(block));
            ASSERT_GT(n, 0);
            got.insert(got.end(), block, block + n);
        }
        EXPECT_EQ(got, tail);
    }
}

// Makes the two protected notices of CProxySocket visible to a test: it counts and keeps what they
// report and changes nothing else.
class RecordingBindSocket : public CProxySocket {
public:
    int m_nListens = 0;
    uint32_t m_dwAddress = 0;
    uint16_t m_wPort = 0;
    std::vector<CProxyOperation> m_failed;
    // Starts as true and can only turn false, so one notice that comes before the close is enough
    // to fail the test, and a run without a notice passes.
    bool m_bClosedBeforeFailure = true;

protected:
    void OnListenFinished(uint32_t dwAddress, uint16_t wPort) override
    {
        ++m_nListens;
        m_dwAddress = dwAddress;
        m_wPort = wPort;
    }

    void OnProxyFailed(CProxyOperation eOperation) override
    {
        m_failed.push_back(eOperation);
        m_bClosedBeforeFailure = m_bClosedBeforeFailure && GetSocket() == -1;
    }
};

// The failure notice comes once, after the close, for what the proxy did;
// the caller's own deadline ending the wait is no proxy failure.
TEST(CProxySocket, ProxyFailureIsNoticedOnceWithItsOperation)
{
    enum class Start { Connect, Bind };
    struct Row {
        const char *name;
        Start eStart;
        std::vector<FakeProxyStep> steps;
        std::chrono::milliseconds deadline;
        std::vector<CProxyOperation> failed;
    };
    // SOCKS4 requests here are 9 bytes, so the first three proxies read all of it, and the third
    // then closes without an answer. The notice names the operation that was started, so the same
    // reply code 91 gives Connect in one row and Bind in the other.
    const Row rows[] = {
        {"connect refused", Start::Connect, {{9, {0, 91, 0, 0, 0, 0, 0, 0}}}, kNeverReached,
         {CProxyOperation::Connect}},
        {"bind refused", Start::Bind, {{9, {0, 91, 0, 0, 0, 0, 0, 0}}}, kNeverReached, {CProxyOperation::Bind}},
        {"proxy hangs up", Start::Connect, {{9, {}}}, kNeverReached, {CProxyOperation::Connect}},
        // The proxy waits for more request bytes than come: no answer at all.
        {"deadline", Start::Connect, {{100, {}}}, 200ms, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        FakeProxy proxy(row.steps, 0, false);
        RecordingBindSocket socket;
        socket.SetProxy(CProxyType::Socks4, "127.0.0.1", proxy.GetPort());
        if (row.eStart == Start::Connect)
            ASSERT_TRUE(socket.ConnectToHost("127.0.0.1", 5000));
        else
            ASSERT_TRUE(socket.ListenViaProxy(htonl(0x7F000001)));
        EXPECT_FALSE(socket.RunHandshake(Clock::now() + row.deadline, nullptr));
        EXPECT_EQ(socket.m_failed, row.failed);
        // Read together with the list of failures: in the deadline row the list is empty, and this
        // flag keeps its first value.
        EXPECT_TRUE(socket.m_bClosedBeforeFailure);
        EXPECT_EQ(socket.GetSocket(), -1);
    }
}

TEST(CProxySocket, ListenAndAcceptWithoutAProxy)
{
    CProxySocket listener;
    // No port is given, so the test asks the socket afterwards which one it got.
    ASSERT_TRUE(listener.Listen());
    sockaddr_in address{};
    socklen_t nLength = sizeof(address);
    ASSERT_EQ(getsockname(listener.GetSocket(), reinterpret_cast<sockaddr *>(&address), &nLength), 0);
    int nBacklog = 0;
    // getsockname and getsockopt both read and overwrite the length, so it has to be set again for
    // the smaller int.
    nLength = sizeof(nBacklog);
    ASSERT_EQ(getsockopt(listener.GetSocket(), SOL_SOCKET, SO_ACCEPTCONN, &nBacklog, &nLength), 0);
    EXPECT_EQ(nBacklog, 1) << "listening";

    CProxySocket peer;
    // Accept has to return at once when no client waits; a blocking accept would hang the test
    // here.
    EXPECT_FALSE(listener.Accept(peer)) << "nothing pending yet";
    CProxySocket client;
    // Only the port is kept from the listener's own address; the client goes to loopback.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_TRUE(client.ConnectToAddress(address));
    pollfd entry{listener.GetSocket(), POLLIN, 0};
    ASSERT_EQ(poll(&entry, 1, int(kWithin.count())), 1);
    ASSERT_TRUE(listener.Accept(peer));
    EXPECT_NE(peer.GetSocket(), listener.GetSocket());
    entry = {client.GetSocket(), POLLOUT, 0};
    ASSERT_EQ(poll(&entry, 1, int(kWithin.count())), 1);
    uint8_t byte = 0x42;
    ASSERT_EQ(client.Send(&byte, 1), 1);
    entry = {peer.GetSocket(), POLLIN, 0};
    ASSERT_EQ(poll(&entry, 1, int(kWithin.count())), 1);
    // Cleared so that the 0x42 below must come from Receive and not from the byte just sent.
    byte = 0;
    EXPECT_EQ(peer.Receive(&byte, 1), 1);
    EXPECT_EQ(byte, 0x42);
}

// Through a proxy the BIND tunnel itself is the accepted connection: its
// descriptor moves to the new object, which then owns it alone.
TEST(CProxySocket, AcceptThroughAProxyHandsTheTunnelOver)
{
    // Both BIND replies, 8 bytes each, come in one send: the first reports port 8080, the second
    // the accepted peer.
    FakeProxy proxy({{9, {0, 90, 0x1F, 0x90, 0, 0, 0, 0, 0, 90, 0, 0, 0, 0, 0, 0}}}, 0, false);
    RecordingBindSocket socket;
    socket.SetProxy(CProxyType::Socks4, "127.0.0.1", proxy.GetPort());
    ASSERT_TRUE(socket.ListenViaProxy(htonl(0x7F000001)));
    ASSERT_TRUE(socket.RunHandshake(Clock::now() + kWithin, nullptr));
    // The number is remembered before Accept, because afterwards the old owner answers -1.
    int fd = socket.GetSocket();
    CProxySocket peer;
    ASSERT_TRUE(socket.Accept(peer));
    EXPECT_EQ(peer.GetSocket(), fd);
    EXPECT_EQ(socket.GetSocket(), -1);
    socket.Close();
    // F_GETFD fails on a closed descriptor, so another result means that it outlived the Close of
    // its old owner.
    EXPECT_NE(fcntl(fd, F_GETFD), -1) << "the old owner must not close the handed-over descriptor";
}

// A SOCKS4 proxy that names no listening address (0.0.0.0) means its own.
TEST(CProxySocket, BindReportsWhereTheProxyListensThenTheAccept)
{
    FakeProxy proxy({{9, {0, 90, 0x1F, 0x90, 0, 0, 0, 0, /* the peer came */ 0, 90, 0, 0, 0, 0, 0, 0}}}, 0, false);
    RecordingBindSocket socket;
    socket.SetProxy(CProxyType::Socks4, "127.0.0.1", proxy.GetPort());
    ASSERT_TRUE(socket.ListenViaProxy(htonl(0x7F000001)));
    EXPECT_TRUE(socket.RunHandshake(Clock::now() + kWithin, nullptr));
    // The port bytes are 0, 0: ListenViaProxy gets an address but no port, and command 2 asks for
    // BIND.
    EXPECT_EQ(proxy.GetReceived(), Bytes({4, 2, 0, 0, 127, 0, 0, 1, 0}));
    EXPECT_EQ(socket.m_nListens, 1);
    EXPECT_EQ(socket.m_dwAddress, htonl(0x7F000001));
    EXPECT_EQ(socket.m_wPort, 8080);

    CProxySocket direct;
    EXPECT_FALSE(direct.ListenViaProxy(htonl(0x7F000001))) << "no proxy, nothing to bind through";
}

TEST(CProxySocket, SendAndReceiveWaitWhileTheHandshakeRuns)
{
    // The proxy would answer the method choice, but its script has no reply to the request that
    // follows, so the handshake cannot finish.
    FakeProxy proxy({{3, {5, 0}}}, 0, false);
    CProxySocket socket;
    socket.SetProxy(CProxyType::Socks5, "127.0.0.1", proxy.GetPort());
    ASSERT_TRUE(socket.ConnectToHost(kUnresolvable, 5000));
    uint8_t byte = 0;
    // Cleared before each call, so that a value left over from an earlier one cannot pass the
    // check. EWOULDBLOCK tells the caller to try again later; any other error would look like a
    // lost connection.
    errno = 0;
    EXPECT_EQ(socket.Send(&byte, 1), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    errno = 0;
    EXPECT_EQ(socket.Receive(&byte, 1), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
}

}  // namespace
