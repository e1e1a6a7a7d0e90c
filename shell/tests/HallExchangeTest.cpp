// The program's side of the hall exchange against the stand-in hall in the
// same process: registration and snapshot, the routed payload types, the
// signature round trip and the report.
#include "shell/CHallMessageRouter.h"
#include "shell/testing/FakeHallPayloadTarget.h"
#include "shell/testing/TestGameApp.h"

#include "platform/testing/TempDir.h"
#include "tools/hall-standin/CHallStandin.h"
#include "tools/hall-standin/HallPayloadBuilder.h"

#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// This is an upper limit, not a delay: the waits end as soon as their condition holds, so only a
// failing test takes the full minute.
constexpr int kBoundMs = 60000;
// This number and the own id below must match the fourth and sixth fields of the command line in
// SetUp(), or the hall and the program would not be talking about the same window and player.
constexpr uint32_t kHallWindow = 777;
constexpr int32_t kOwnId = 100001;

// The main window's part in the exchange: it hands the hall's WM_COPYDATA
// to the router, as the frame does.
class CTestFrame : public platform::MessageTarget {
public:
    CTestFrame(CGameApp &app, IHallPayloadTarget &target) : m_router(app, target) {}

    // The result of the cast is null for a missing or different payload, so other messages pass
    // without an entry. Each WM_COPYDATA adds one, whether or not the router could use it.
    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM, platform::LPARAM,
                                std::unique_ptr<platform::MessagePayload> payload) override
    {
        auto *pData = dynamic_cast<platform::HallCopyData *>(payload.get());
        if (message == platform::WM_COPYDATA && pData != nullptr)
            vecRouted.push_back(m_router.OnCopyData(pData->dwData, pData->bytes));
        return 0;
    }

    // The entries follow the order of arrival. Tests wait on their number when a payload is meant
    // to be dropped, since a call that never comes cannot be waited for.
    std::vector<bool> vecRouted;

private:
    CHallMessageRouter m_router;
};

class HallExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        strSocket = dir.GetPath() + "hall.sock";
        setenv("MJ_HALL_SOCKET", strSocket.c_str(), 1);
        ASSERT_TRUE(hall.Start(strSocket));
        ASSERT_TRUE(app.ParseHallCommandLine("1234|127.0.0.1|5|777|0|100001|12|2|0"));
        ASSERT_TRUE(app.ConnectHall());
        ASSERT_TRUE(hall.WaitForClient(std::chrono::milliseconds(kBoundMs)));
    }
    // The variable belongs to the whole process and would otherwise point later tests at a socket
    // that is gone.
    void TearDown() override { unsetenv("MJ_HALL_SOCKET"); }

    // qWaitFor runs the Qt event loop while it waits, and that loop is what brings the hall's
    // messages to the frame. A plain sleep would see nothing arrive.
    bool WaitForCalls(size_t n)
    {
        return QTest::qWaitFor([&] { return target.vecCalls.size() >= n; }, kBoundMs);
    }
    bool WaitForRouted(size_t n)
    {
        return QTest::qWaitFor([&] { return frame.vecRouted.size() >= n; }, kBoundMs);
    }
    std::vector<uint8_t> OwnSnapshot(int32_t nChair)
    {
        return BuildTableSnapshot(MakeHallRoom("room"), 12, { MakeHallUser(kOwnId, "me", nChair) }, {});
    }

    // Members are destroyed from the bottom up. The directory therefore outlives the hall whose
    // socket lies in it, and the app and target outlive the frame that refers to them.
    platform::testing::TempDir dir;
    std::string strSocket;
    CHallStandin hall { kHallWindow };
    CTestGameApp app;
    CFakeHallPayloadTarget target;
    CTestFrame frame { app, target };
};

TEST_F(HallExchange, RegistrationBringsTheSnapshot)
{
    // The hall answers the registration with this snapshot, so it has to be in place before the
    // window is registered.
    hall.SetSnapshot(OwnSnapshot(2));
    app.RegisterGameWindow(frame.GetHandle());
    // No wait is needed here: the registration goes out as a Send, which holds the program until
    // the hall has replied.
    auto registrations = hall.GetReceived(WM_HALL_GAMEWINDOW);
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0].eKind, platform::HallLinkKind::Send);
    EXPECT_EQ(registrations[0].dwTarget, kHallWindow);
    EXPECT_EQ(registrations[0].dwWParam, frame.GetHandle());
    EXPECT_EQ(registrations[0].dwLParam, 12u);
    ASSERT_TRUE(WaitForCalls(1));
    EXPECT_EQ(target.vecCalls, (std::vector<std::string> { "ready" }));
    EXPECT_EQ(app.GetSeatUserId(2), kOwnId);
}

TEST_F(HallExchange, RefusedAndMalformedSnapshotsDoNotEnter)
{
    RoomInfo titled = MakeHallRoom("room");
    titled.nHasLevelTitles = 1;
    // The title text fills its field to the last byte and leaves no room for a terminating zero,
    // so the reader must stop at the field's length.
    std::vector<uint8_t> noNul = BuildTableSnapshot(titled, 12, { MakeHallUser(kOwnId, "me", 2) }, {},
                                                    std::string(kLevelTitleListBytes, 't'));
    std::vector<uint8_t> whole = OwnSnapshot(2);
    std::vector<uint8_t> manyLookers = BuildTableSnapshot(MakeHallRoom("room"), 12, { MakeHallUser(kOwnId, "me", 2) },
                                                          std::vector<UserRecord>(70, MakeHallUser(5, "l", 0, 1)));
    // The last 40 bytes are missing, so the size no longer fits the content. The next snapshot is
    // whole but seats the own player in chair 9.
    hall.SendCopyData(frame.GetHandle(), kHallTableSnapshot, { whole.begin(), whole.end() - 40 });
    hall.SendCopyData(frame.GetHandle(), kHallTableSnapshot,
                      BuildTableSnapshot(MakeHallRoom("room"), 12, { MakeHallUser(kOwnId, "me", 9) }, {}));
    ASSERT_TRUE(WaitForRouted(2));
    EXPECT_TRUE(target.vecCalls.empty());

    // Both enter: the titles fill their field, and onlookers past 64 are
    // simply not kept.
    hall.SendCopyData(frame.GetHandle(), kHallTableSnapshot, noNul);
    hall.SendCopyData(frame.GetHandle(), kHallTableSnapshot, manyLookers);
    // The own record in another chair than the command line's: refused.
    hall.SendCopyData(frame.GetHandle(), kHallTableSnapshot, OwnSnapshot(1));
    // Five snapshots have been routed by now but only two entered, so the refused ones must not
    // show up as a third "ready".
    ASSERT_TRUE(WaitForRouted(5));
    EXPECT_EQ(target.vecCalls, (std::vector<std::string> { "ready", "ready" }));
    EXPECT_EQ(app.GetLevelTitle(0).size(), kLevelTitleListBytes);
    // Index 63 is the last onlooker place; of the 70 sent, those beyond it are dropped without
    // refusing the snapshot.
    EXPECT_NE(app.GetLookerRecord(63)->nUserId, 0);
}

TEST_F(HallExchange, PayloadTypesReachTheirHandlers)
{
    hall.SetSnapshot(OwnSnapshot(2));
    app.RegisterGameWindow(frame.GetHandle());
    ASSERT_TRUE(WaitForCalls(1));
    // Both records are emptied so that the counts and indexes below start with the first payload
    // of this test.
    target.vecCalls.clear();
    frame.vecRouted.clear();
    platform::HWND hFrame = frame.GetHandle();

    // The record names the hall window, the user who left, the table and the chair. Window and
    // table must both be the program's own for it to count.
    auto left = [](int32_t nHall, int32_t nTable) {
        return RecordBytes(HallPlayerLeft { nHall, 42, nTable, 3 });
    };
    hall.SendCopyData(hFrame, kHallLookerEnter, RecordBytes(MakeHallUser(555, "l", 1, 1)));
    hall.SendCopyData(hFrame, kHallLookerEnter, std::vector<uint8_t>(100, 1));  // short: dropped
    hall.SendCopyData(hFrame, kHallPlayerLeft, left(int32_t(kHallWindow), 13));  // another table
    hall.SendCopyData(hFrame, kHallPlayerLeft, left(778, 12));                   // another hall window
    hall.SendCopyData(hFrame, kHallPlayerLeft, left(int32_t(kHallWindow), 12));
    hall.SendCopyData(hFrame, kHallCommand13, std::vector<uint8_t>(5, 0));
    hall.SendCopyData(hFrame, 99, std::vector<uint8_t>(5, 0));
    hall.SetUserDetails(555, MakeHallUser(555, "l", 1, 1));
    app.AskHallForUser(hFrame, 555);
    // Seven payloads were sent directly, and the eighth is the hall's answer to the question about
    // user 555.
    ASSERT_TRUE(WaitForRouted(8));
    // The one matching departure makes three calls in this order, while the short record, the
    // other table and the other window make none. The command's handler is told 16 although five
    // bytes were sent, so that number is not the length the hall was given.
    EXPECT_EQ(target.vecCalls, (std::vector<std::string> { "looker 555", "leave 42 3", "stop clock", "quit 42",
                                                           "command13 16", "details 555" }));
    EXPECT_EQ(frame.vecRouted[6], false);  // type 99 is not the hall's
    EXPECT_TRUE(app.IsOnlooker(555));
}

TEST_F(HallExchange, PlayerLeftWaitsForTheTableAndSparesOnlookers)
{
    // This router is called directly, with no hall in between, so the test has to encrypt the
    // record itself before handing it over.
    CTestGameApp looker;
    ASSERT_TRUE(looker.ParseHallCommandLine("1234|127.0.0.1|5|777|0|100001|12|2|1"));
    CHallMessageRouter router(looker, target);
    std::vector<uint8_t> cipher = EncryptForProgram(RecordBytes(HallPlayerLeft { int32_t(kHallWindow), 42, 12, 3 }));
    target.bInTable = false;
    router.OnCopyData(kHallPlayerLeft, cipher);
    // A departure that comes before the table is up is dropped and not kept for later: the second
    // delivery below yields one set of calls, not two.
    EXPECT_TRUE(target.vecCalls.empty());
    target.bInTable = true;
    router.OnCopyData(kHallPlayerLeft, cipher);
    // Compared with a seated player, the "leave 42 3" call is missing; an onlooker gets only the
    // clock stop and the quit.
    EXPECT_EQ(target.vecCalls, (std::vector<std::string> { "stop clock", "quit 42" }));
}

TEST_F(HallExchange, SignatureRoundTripSilenceAndLateAnswer)
{
    hall.SetSign(kOwnId, "sig-1");
    // The fields are joined with "&" because the address already has a query. Without one, as
    // further down, they start with "?".
    EXPECT_EQ(app.BuildSignedUrl("http://h/p?a=1", true), "http://h/p?a=1&uid=100001&sign=sig-1");
    EXPECT_EQ(app.BuildSignedUrl("http://h/p", false), "http://h/p");
    auto requests = hall.GetReceived(WM_HALL_SIGNREQUEST);
    // Two addresses were built but only one request went out, so an unsigned address does not ask
    // the hall at all.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].eKind, platform::HallLinkKind::Post);
    EXPECT_NE(requests[0].dwLParam, 0u);  // a request number, never an address

    // The wait for a signature is cut to 100 ms, so the silent and late cases give up quickly.
    app.SetHallTimeouts(kHallSendTimeoutMs, 100);
    hall.SetSign(kOwnId, "never", SignMode::Silent);
    // Without an answer the address is still built, with the user and an empty signature, instead
    // of being withheld.
    EXPECT_EQ(app.BuildSignedUrl("http://h/p", true), "http://h/p?uid=100001&sign=");

    hall.SetSign(kOwnId, "late", SignMode::Late);
    EXPECT_EQ(app.GetSignFromHall(), "");
    EXPECT_EQ(hall.ReleaseLateSigns(), 1u);
    // A request that was given up must leave the table, or each late answer would leave an entry
    // behind.
    EXPECT_EQ(app.GetSignTable().GetOpenCount(), 0u);

    // This signature belongs to user 100002 and must not be handed out as the own one.
    hall.SetSign(kOwnId + 1, "someone else's");
    app.SetHallTimeouts(kHallSendTimeoutMs, kBoundMs);
    EXPECT_EQ(app.GetSignFromHall(), "");
    hall.SetSign(kOwnId, std::string(300, 's'));
    // Of the 300 characters only the first 255 are kept; the rest is cut off and the signature is
    // not refused.
    EXPECT_EQ(app.GetSignFromHall(), std::string(255, 's'));
}

std::vector<int32_t> ReportWords(const platform::HallLinkFrame &frame)
{
    // Bytes beyond the last whole word are ignored, so the caller checks the size first: 188 bytes
    // make 47 words. Copying avoids reading integers from a buffer that may not be aligned for
    // them.
    std::vector<int32_t> words(frame.bytes.size() / 4);
    std::memcpy(words.data(), frame.bytes.data(), words.size() * 4);
    return words;
}

TEST_F(HallExchange, ReportWordByWord)
{
    // The two numbers do not end up side by side in the report: 3 is expected in word 4 and 4 in
    // word 8.
    app.SetRequiredVersion(3, 4);
    app.ReportToHall(frame.GetHandle());
    app.SetDisconnectedInGame(true);
    app.ReportToHall(0);
    auto reports = hall.GetReceived(platform::WM_COPYDATA);
    ASSERT_EQ(reports.size(), 2u);
    struct Expected {
        uint32_t dwData;
        uint32_t dwWindow;
        int32_t nDisconnected;
    } expected[] = { { kHallReportNormal, frame.GetHandle(), 0 }, { kHallReportDisconnected, 0, 1 } };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i].dwData, expected[i].dwData);
        EXPECT_EQ(reports[i].dwWParam, expected[i].dwWindow);
        ASSERT_EQ(reports[i].bytes.size(), 188u);
        std::vector<int32_t> words = ReportWords(reports[i]);
        // The expectation starts as all zeros and is compared whole, so a stray value in one of
        // the words not set below fails the test too.
        std::vector<int32_t> want(47, 0);
        want[0] = int32_t(expected[i].dwWindow);
        want[1] = kOwnId;
        want[2] = 12;
        want[3] = 2;
        want[4] = 3;
        want[5] = 0;
        want[6] = expected[i].nDisconnected;
        // This is the first field of the command line, handed back to the hall.
        want[7] = 1234;
        want[8] = 4;
        EXPECT_EQ(words, want);
    }
}

TEST_F(HallExchange, HungOrGoneHallDoesNotHoldTheProgram)
{
    // The hall takes the message but never replies, so the registration returns only because of
    // the 100 ms limit set next.
    hall.SetReplyToSends(false);
    app.SetHallTimeouts(100, 100);
    app.RegisterGameWindow(frame.GetHandle());
    EXPECT_EQ(hall.GetReceived(WM_HALL_GAMEWINDOW).size(), 1u);
    // A reply that runs out of time does not count as a lost hall; only the broken connection
    // below does.
    EXPECT_TRUE(app.IsHallAlive());

    hall.DisconnectClient();
    // The program learns of the break through its event loop, so the state changes some time after
    // the hall hangs up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.IsHallAlive(); }, kBoundMs));
    app.ReportToHall(frame.GetHandle());
    EXPECT_EQ(app.GetSignFromHall(), "");
    // With the hall gone, the report and the signature request are dropped in the program, and the
    // caller gets an empty signature.
    EXPECT_TRUE(hall.GetReceived(platform::WM_COPYDATA).empty());
    EXPECT_TRUE(hall.GetReceived(WM_HALL_SIGNREQUEST).empty());
}

}  // namespace
