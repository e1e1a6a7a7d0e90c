/*
 * SetUp aims the program at temporary directories and a local socket through environment
 * variables, then starts the server and the hall, so a test only has to hand over a snapshot and a
 * command line. StartAndEnter does both and returns once the table pane has started. From there a
 * test drives the program through server pushes, hall messages and the fake clock, and reads the
 * outcome from the requests the server got and the WM_COPYDATA frames the hall got. TearDown ends
 * the program before its surroundings go.
 */
#pragma once
// The program in one process against the stand-in server and hall: a fresh
// program directory and system directory, the fake timer service, the
// table script on the server and a snapshot of four seats on the hall.
#include "shell/testing/TestMainApp.h"

#include "net/CCommDlg.h"
#include "net/CGameCommThread.h"
#include "platform/GbkText.h"
#include "platform/IniFile.h"
#include "platform/qt/testing/FakeTimerService.h"
#include "platform/qt/TimerService.h"
#include "platform/testing/TempDir.h"
#include "shell/CMainFrame.h"
#include "shell/CZQGameTableView.h"
#include "shell/ShellMessages.h"
#include "tools/hall-standin/CHallStandin.h"
#include "tools/hall-standin/HallPayloadBuilder.h"
#include "tools/server-standin/CServerStandin.h"
#include "tools/server-standin/StandinTableScript.h"

#include <QTest>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace startup_testing {

using namespace std::chrono_literals;

// Upper limit of a wait in milliseconds. QTest::qWaitFor returns as soon as its condition holds,
// so only a failing check takes this long.
constexpr int kBoundMs = 60000;
// CommandLine spells this number out as 777, and the lines that tests build by hand also write
// 100001, 12 and 2 for the constants below, so a change here has to reach them too.
constexpr uint32_t kHallWindow = 777;
constexpr int32_t kOwnId = 100001;
constexpr int32_t kOwnChair = 2;
constexpr int32_t kTableNo = 12;

inline std::string G(std::u8string_view text)
{
    return platform::Gbk(text);
}

// The hall's snapshot of the table: four seats, the program at its chair
// or, when it watches, among the onlookers; extra onlookers by user id.
inline std::vector<uint8_t> SeatedSnapshot(const RoomInfo &room, int nLookOn,
                                           const std::vector<int32_t> &otherLookers = {})
{
    // With nLookOn 0 the seats are 200000 p0, 200001 p1, 100001 me and 200003 p3. Otherwise chair
    // 2 goes to 200002 p2 and the program's user moves to the onlookers, still carrying chair 2.
    std::vector<UserRecord> seated;
    for (int32_t nChair = 0; nChair < 4; ++nChair) {
        if (nChair == kOwnChair && nLookOn == 0)
            seated.push_back(MakeHallUser(kOwnId, "me", nChair));
        else
            seated.push_back(MakeHallUser(200000 + nChair, "p" + std::to_string(nChair), nChair));
    }
    std::vector<UserRecord> lookers;
    if (nLookOn != 0)
        lookers.push_back(MakeHallUser(kOwnId, "me", kOwnChair, 1));
    for (int32_t nUserId : otherLookers)
        lookers.push_back(MakeHallUser(nUserId, "lk" + std::to_string(nUserId), kOwnChair, 1));
    return BuildTableSnapshot(room, kTableNo, seated, lookers);
}

// App: CTestMainApp or a test subclass of it.
template <typename App>
class StartupFixtureT : public ::testing::Test {
protected:
    // A fatal failure in here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        setenv("MJ_SYSTEM_DIR", systemDir.GetPath().c_str(), 1);
        strSocket = exeDir.GetPath() + "hall.sock";
        setenv("MJ_HALL_SOCKET", strSocket.c_str(), 1);
        platform::SetTimerService(&timers);
        ApplyTableScript(server);
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(hall.Start(strSocket));
        room = MakeHallRoom(G(u8"练习室"));
        std::strcpy(room.szAreaName, "area");
        room.nNoticePeriod = 0;
        app.SetExeDir(exeDir.GetPath());
        app.SetScreenSize(1280, 1024);
    }
    // The program exits while the timer service and both variables are still in place. A test may
    // already have called ExitInstance itself, so a second call has to do no harm.
    void TearDown() override
    {
        app.ExitInstance();
        platform::SetTimerService(nullptr);
        unsetenv("MJ_HALL_SOCKET");
        unsetenv("MJ_SYSTEM_DIR");
    }

    // Valid only once the server has started, because its port is the last field.
    std::string CommandLine(int nLookOn = 0) const
    {
        return "1234|127.0.0.1|5|777|0|" + std::to_string(kOwnId) + "|" + std::to_string(kTableNo) + "|" +
               std::to_string(kOwnChair) + "|" + std::to_string(nLookOn) + "|0|title|" +
               std::to_string(server.GetPort());
    }
    void SetSnapshot(int nLookOn = 0) { hall.SetSnapshot(SeatedSnapshot(room, nLookOn)); }
    // Starts the program and waits until it entered the table.
    void StartAndEnter(int nLookOn = 0)
    {
        // The hall holds the snapshot before the program starts. The ASSERTs below leave only this
        // function: a caller goes on after a failure unless it checks for one.
        SetSnapshot(nLookOn);
        ASSERT_TRUE(app.InitInstance(CommandLine(nLookOn)));
        ASSERT_NE(Frame(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return HasRequest(200110); }, kBoundMs));
        // The table pane gets the start message after the chat and the player list, so a number
        // here means that all three have it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Frame()->GetTableView()->GetStartSequence() != 0; }, kBoundMs));
    }

    CMainFrame *Frame() const { return app.GetFrame(); }
    std::vector<uint32_t> RequestCodes() const
    {
        std::vector<uint32_t> codes;
        for (const CStandinRequest &request : server.GetRequests())
            codes.push_back(request.dwCode);
        return codes;
    }
    bool HasRequest(uint32_t dwCode) const
    {
        auto codes = RequestCodes();
        return std::find(codes.begin(), codes.end(), dwCode) != codes.end();
    }
    std::vector<HallReport> Reports() const
    {
        std::vector<HallReport> reports;
        for (const platform::HallLinkFrame &frame : hall.GetReceived(platform::WM_COPYDATA)) {
            // Frames of another size are skipped here but not in ReportKinds, so the two lists
            // share indices only while each frame is a report.
            HallReport report {};
            if (frame.bytes.size() == sizeof(report)) {
                std::memcpy(&report, frame.bytes.data(), sizeof(report));
                reports.push_back(report);
            }
        }
        return reports;
    }
    std::vector<uint32_t> ReportKinds() const
    {
        std::vector<uint32_t> kinds;
        for (const platform::HallLinkFrame &frame : hall.GetReceived(platform::WM_COPYDATA))
            kinds.push_back(frame.dwData);
        return kinds;
    }
    QString WaitingText() const
    {
        CGameCommThread *pThread = app.GetCommThread();
        return pThread != nullptr && pThread->GetDialog() != nullptr ? pThread->GetDialog()->GetText() : QString();
    }
    static QString Q(std::u8string_view text)
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(text.data()), qsizetype(text.size()));
    }

    // Members are destroyed in reverse order: the program goes first, then the hall, the server
    // and the timers, and the directories last.
    platform::testing::TempDir exeDir;
    platform::testing::TempDir systemDir;
    std::string strSocket;
    platform::FakeTimerService timers;
    CServerStandin server;
    CHallStandin hall { kHallWindow };
    RoomInfo room {};
    App app;
};

using StartupFixture = StartupFixtureT<CTestMainApp>;

}  // namespace startup_testing
