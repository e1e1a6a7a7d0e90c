#pragma once
// The whole program at the stand-in's table: the program's own requests go
// over the channel to the table core, which deals and plays the scripted
// seats. Everyone runs on time the test moves: the program's window timers
// (the fake timer service), its engine clock and the table's clock step
// together, and before each step the test waits until the table has read
// every request sent to it and every client has taken every push the table
// sent it, so a scenario plays out the same way on a busy machine as on an
// idle one.
//
// Other clients at the table (an onlooker, a player at a chair the program
// watches) are plain channel sockets the test speaks for.
#include "shell/tests/StartupFixture.h"

#include "engine/core/EngineClock.h"
#include "mahjong/CMainGame.h"
#include "mahjong/testing/RowDifference.h"
#include "net/testing/ChannelInFlight.h"
#include "net/testing/RecordedMessage.h"
#include "net/testing/RecordingSink.h"
#include "platform/TickClock.h"
#include "platform/qt/testing/FakeTimeSteps.h"
#include "tools/server-standin/CStandinGameServer.h"
#include "tools/server-standin/StandinWords.h"

#include <QApplication>
#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace startup_testing {

namespace W = StandinWords;

// The program, with every push it took kept in order.
class CTableProgramApp : public CTestMainApp {
public:
    using Push = RecordedMessage;

    void DispatchNotify(uint32_t dwCode, std::span<const uint8_t> data, ZelBacklogTicket ticket = {}) override
    {
        ++nPushes;
        if (beforePush)
            beforePush(dwCode, data);
        if (bKeepPushes)
            pushes.push_back({ dwCode, std::vector<uint8_t>(data.begin(), data.end()) });
        CTestMainApp::DispatchNotify(dwCode, data, std::move(ticket));
        if (afterPush)
            afterPush(dwCode);
    }

    std::vector<Push> pushes;
    // Every push taken, kept or not; a long run keeps none, so that what
    // it measures is the program's memory and not the record's.
    size_t nPushes = 0;
    bool bKeepPushes = true;
    // Sees each push before the program takes it.
    std::function<void(uint32_t, std::span<const uint8_t>)> beforePush;
    // Sees each push's code once the program has taken it.
    std::function<void(uint32_t)> afterPush;
};

// Another client at the table, on a socket of its own. The fixture's steps
// wait for every such socket alive to have caught up with the table.
class TableSocket {
public:
    TableSocket() { Alive().push_back(this); }
    ~TableSocket() { std::erase(Alive(), this); }
    TableSocket(const TableSocket &) = delete;
    TableSocket &operator=(const TableSocket &) = delete;

    static bool AreAllCaughtUp()
    {
        return std::all_of(Alive().begin(), Alive().end(), [](TableSocket *p) { return p->m_inFlight.IsEmpty(); });
    }

    bool Connect(CServerStandin &server)
    {
        const size_t nBefore = server.GetSessionNumber();
        if (!m_socket.Connect("127.0.0.1", server.GetPort(), &m_sink, {}) ||
            !server.WaitForSessions(nBefore + 1, std::chrono::milliseconds(kBoundMs)))
            return false;
        m_inFlight.Watch(m_socket, server, server.GetSessionNumber(), [this] { return CountPushes(); });
        return true;
    }
    // The enter record's first words: user, 0, game, room, table, chair;
    // word 14 the look-on flag.
    uint32_t Enter(int32_t nUserId, int32_t nRoom, int32_t nTable, int32_t nChair, bool bLookOn)
    {
        auto body = W::Make(27, { nUserId, 0, 1234, nRoom, nTable, nChair });
        W::Set(body, 14, bLookOn ? 1 : 0);
        ZelMessage reply;
        return Request(StandinCode::kEnter, body, &reply) ? reply.header.GetCode() : 0;
    }
    // Waited when pReply is given.
    bool Request(uint32_t dwCode, const std::vector<uint8_t> &body, ZelMessage *pReply = nullptr)
    {
        bool bTimedOut = false;
        return m_socket.SendRequest(ZelAppHeader::ForCode(dwCode), body, pReply != nullptr, pReply, &bTimedOut,
                                    std::chrono::milliseconds(kBoundMs));
    }
    std::vector<std::vector<uint8_t>> Pushes(uint32_t dwCode) const
    {
        std::vector<std::vector<uint8_t>> bodies;
        for (const ZelNetMessage &message : m_sink.GetMessages())
            if (message.header.dwMessageId != 0 && message.body.header.GetCode() == dwCode)
                bodies.push_back(message.body.data);
        return bodies;
    }
    // Waits (bounded) until n pushes of that code came.
    bool WaitForPushes(uint32_t dwCode, size_t n = 1)
    {
        return QTest::qWaitFor([&] { return Pushes(dwCode).size() >= n; }, kBoundMs);
    }
    void Close() { m_socket.Close(); }

private:
    static std::vector<TableSocket *> &Alive()
    {
        static std::vector<TableSocket *> sockets;
        return sockets;
    }
    size_t CountPushes() const
    {
        const std::vector<ZelNetMessage> messages = m_sink.GetMessages();
        return size_t(std::count_if(messages.begin(), messages.end(),
                                    [](const ZelNetMessage &message) { return message.header.dwMessageId != 0; }));
    }

    RecordingSink m_sink;
    ZelSocket m_socket { ZelGameChannelParams() };
    ChannelInFlight m_inFlight;
};

class StandinTableProgram : public ::testing::Test {
protected:
    static constexpr int32_t kRoomId = 5;
    static constexpr int32_t kOwnSeat = CMJGameBase::kOwnSeat;

    // The hall's four seats: the program at its chair, p0-p3 elsewhere.
    static StandinTableDesc Desc(uint32_t dwSeed)
    {
        StandinTableDesc desc = MakeDefaultTableDesc(kOwnId, kOwnChair);
        for (int32_t nChair = 0; nChair < 4; ++nChair) {
            if (nChair != kOwnChair) {
                desc.seats[size_t(nChair)].nUserId = 200000 + nChair;
                desc.seats[size_t(nChair)].strName = "p" + std::to_string(nChair);
            }
        }
        desc.dwSeed = dwSeed;
        desc.nRoomId = kRoomId;
        desc.nTableNo = kTableNo;
        return desc;
    }

    void SetUp() override
    {
        setenv("MJ_SYSTEM_DIR", systemDir.GetPath().c_str(), 1);
        strSocket = exeDir.GetPath() + "hall.sock";
        setenv("MJ_HALL_SOCKET", strSocket.c_str(), 1);
        platform::SetTimerService(&timers);
        engine::SetEngineClock(&engineClock);
        engine::ResetLastEngineTime();
        ASSERT_TRUE(hall.Start(strSocket));
        room = MakeHallRoom(G(u8"练习室"));
        std::strcpy(room.szAreaName, "area");
        room.nNoticePeriod = 0;
    }
    void TearDown() override
    {
        if (pApp)
            pApp->ExitInstance();
        pApp.reset();
        if (pServer)
            pServer->Stop();
        engine::SetEngineClock(nullptr);
        engine::ResetLastEngineTime();
        platform::SetTimerService(nullptr);
        unsetenv("MJ_HALL_SOCKET");
        unsetenv("MJ_SYSTEM_DIR");
    }

    void StartTable(const StandinTableDesc &desc)
    {
        pServer = std::make_unique<CStandinGameServer>(desc, tableClock);
        ASSERT_TRUE(pServer->Start());
    }
    CStandinGameServer &Table() { return *pServer; }
    CServerStandin &Channel() { return pServer->GetServer(); }

    void SetSnapshot(int nLookOn, const std::vector<int32_t> &otherLookers = {})
    {
        hall.SetSnapshot(SeatedSnapshot(room, nLookOn, otherLookers));
    }
    std::string CommandLine(int nLookOn)
    {
        return "1234|127.0.0.1|" + std::to_string(kRoomId) + "|777|0|" + std::to_string(kOwnId) + "|" +
               std::to_string(kTableNo) + "|" + std::to_string(kOwnChair) + "|" + std::to_string(nLookOn) +
               "|0|title|" + std::to_string(Channel().GetPort());
    }
    // Starts a fresh program (as a new process would be) and waits until it
    // entered the table; its connection is the server's newest session.
    void StartProgram(int nLookOn = 0, const std::vector<int32_t> &otherLookers = {})
    {
        SetSnapshot(nLookOn, otherLookers);
        programInFlight = ChannelInFlight();
        pApp = std::make_unique<CTableProgramApp>();
        pApp->SetExeDir(exeDir.GetPath());
        pApp->SetScreenSize(1280, 1024);
        const size_t nSessions = Channel().GetSessionNumber();
        ASSERT_TRUE(pApp->InitInstance(CommandLine(nLookOn)));
        ASSERT_NE(Frame(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Frame()->GetTableView()->GetStartSequence() != 0; }, kBoundMs));
        nSession = Channel().GetSessionNumber();
        ASSERT_GT(nSession, nSessions);
        programInFlight.Watch(*pApp->GetConnection(), Channel(), nSession, [this] { return pApp->nPushes; });
        Settle();
    }

    CTableProgramApp &App() { return *pApp; }
    CMainFrame *Frame() const { return pApp->GetFrame(); }
    CMainGame &Game() { return *pApp->GetGame(); }
    bool IsConnected() { return pApp->GetConnection() != nullptr && pApp->GetConnection()->IsConnected(); }

    // Nothing on its way between the table and the program or the other
    // clients at it.
    bool IsCaughtUp() { return (!pApp || programInFlight.IsEmpty()) && TableSocket::AreAllCaughtUp(); }
    // Lets the table read every request and the clients take every push
    // sent so far.
    bool Settle() { return platform::testing::WaitForRealEvent([&] { return IsCaughtUp(); }); }
    // One step of every clock; the table does what came due.
    void Step(uint32_t dwMs = 10)
    {
        engineClock.Advance(dwMs);
        timers.Advance(dwMs);
        // Under the table's lock: its clock thread and its request
        // handlers read that clock.
        pServer->WithGame([&](CStandinGame &game) {
            tableClock.Advance(dwMs);
            game.Tick();
        });
    }
    // Steps until done() holds, at most dwFakeMs of the clocks' time.
    bool RunUntil(const std::function<bool()> &done, uint32_t dwFakeMs)
    {
        const platform::testing::FakeTimeSteps steps { [&] { return IsCaughtUp(); },
                                                       [&](uint32_t dwMs) { Step(dwMs); } };
        return platform::testing::RunFakeTimeUntil(steps, done, dwFakeMs);
    }
    void Run(uint32_t dwFakeMs)
    {
        RunUntil([] { return false; }, dwFakeMs);
    }

    // What the person at the table does.
    void PressStart() { Game().GetGameCore().PostMessage(kCmdStart, 0); }
    // Once the deal is over and the turn clock runs.
    bool TurnAutoPlayOn()
    {
        // The command switches it; one at a time, a second after the last.
        uint32_t nWait = 0;
        return RunUntil([&] {
            if (Game().IsAutoPlayOn())
                return true;
            if (nWait > 0) {
                --nWait;
            } else if (Game().GetRunningFlag() != 0 && Game().GetClock().bShown != 0) {
                Game().GetGameCore().PostMessage(kCmdAutoPlay, 0);
                nWait = 100;
            }
            return false;
        }, 30000);
    }

    // The table's state, read under its lock.
    template <class F>
    auto Read(F fn)
    {
        return pServer->WithGame([&](CStandinGame &game) { return fn(static_cast<const CStandinGame &>(game)); });
    }
    bool TablePhaseIs(StandinPhase ePhase)
    {
        return Read([&](const CStandinGame &game) { return game.GetPhase() == ePhase; });
    }
    bool TableTurnIs(int32_t nChair, StandinPhase ePhase)
    {
        return Read([&](const CStandinGame &game) { return game.GetPhase() == ePhase && game.GetTurnChair() == nChair; });
    }

    // The requests the program sent, in order.
    std::vector<CStandinRequest> Requests(uint32_t dwCode) const
    {
        std::vector<CStandinRequest> found;
        for (CStandinRequest &request : pServer->GetServer().GetRequests())
            if (request.nSession == nSession && request.dwCode == dwCode)
                found.push_back(std::move(request));
        return found;
    }
    std::vector<uint32_t> RequestCodes() const
    {
        std::vector<uint32_t> codes;
        for (const CStandinRequest &request : pServer->GetServer().GetRequests())
            if (request.nSession == nSession)
                codes.push_back(request.dwCode);
        return codes;
    }
    size_t CountPushes(uint32_t dwCode) const
    {
        return size_t(std::count_if(pApp->pushes.begin(), pApp->pushes.end(),
                                    [&](const CTableProgramApp::Push &push) { return push.dwCode == dwCode; }));
    }

    // The faces the program shows in a seat's hand row: concealed, and in
    // the melds laid out there.
    struct ShownHand {
        std::vector<int32_t> concealed;
        std::vector<int32_t> melded;
    };
    ShownHand ShownHandOf(int32_t nChair)
    {
        ShownHand shown;
        const int32_t nSeat = Game().ChairToSeat(nChair);
        for (int32_t p = 0; p < CMJGameBase::kHandRowTiles; ++p) {
            const MJTile &tile = *Game().GetHandTile(nSeat, p);
            if (tile.bUsed == 0)
                continue;
            (tile.bInHand != 0 ? shown.concealed : shown.melded).push_back(tile.nFace);
        }
        std::sort(shown.concealed.begin(), shown.concealed.end());
        std::sort(shown.melded.begin(), shown.melded.end());
        return shown;
    }
    // The program's rows against the table's, one line per difference: the
    // watched chair's concealed and melded faces, every chair's tile counts,
    // discards (the last one shown as the current tile) and flowers.
    // At a hand's end (bAtHandEnd), before the program took the end, the
    // tile won off another chair is in the winner's hand at the table, while
    // the program still shows it where it came from.
    std::vector<std::string> RowDifferences(int32_t nWatched = kOwnChair, bool bAtHandEnd = false)
    {
        const StandinHandResult result = Read([](const CStandinGame &game) { return game.GetLastResult(); });
        std::vector<std::string> lines;
        auto compare = [&](const std::string &what, std::vector<int32_t> shown, std::vector<int32_t> held) {
            std::string line = RowDifference(what, "program", std::move(shown), std::move(held));
            if (!line.empty())
                lines.push_back(line);
        };
        for (int32_t nChair = 0; nChair < 4; ++nChair) {
            StandinSeat seat = Read([&](const CStandinGame &game) { return game.GetSeat(nChair); });
            if (bAtHandEnd)
                ShowWonTileWhereItCameFrom(nChair, result, seat);
            const std::string strChair = "chair " + std::to_string(nChair);
            const ShownHand shown = ShownHandOf(nChair);
            std::vector<int32_t> melded;
            for (const StandinMeld &meld : seat.melds) {
                melded.insert(melded.end(), meld.handFaces.begin(), meld.handFaces.end());
                for (int32_t nFace : { meld.nClaimed, meld.nAdded })
                    if (nFace >= 0)
                        melded.push_back(nFace);
            }
            if (nChair == nWatched) {
                compare(strChair + " hand", shown.concealed, seat.hand);
                compare(strChair + " melds", shown.melded, melded);
            } else {
                compare(strChair + " hand count", { int32_t(shown.concealed.size()) }, { int32_t(seat.hand.size()) });
                compare(strChair + " meld count", { int32_t(shown.melded.size()) }, { int32_t(melded.size()) });
            }
            const int32_t nSeat = Game().ChairToSeat(nChair);
            std::vector<int32_t> discards;
            if (Game().GetCurrentTile(nSeat)->bUsed != 0)
                discards.push_back(Game().GetCurrentTile(nSeat)->nFace);
            for (int32_t p = 0; p < CMJGameBase::kDiscardRowTiles; ++p)
                if (Game().GetDiscardTile(nSeat, p)->bUsed != 0)
                    discards.push_back(Game().GetDiscardTile(nSeat, p)->nFace);
            compare(strChair + " discards", discards, seat.discards);
            std::vector<int32_t> flowers;
            for (int32_t p = 0; p < CMJGameBase::kFlowerRowTiles; ++p)
                if (Game().GetFlowerTile(nSeat, p)->bUsed != 0)
                    flowers.push_back(Game().GetFlowerTile(nSeat, p)->nFace);
            compare(strChair + " flowers", flowers, seat.flowers);
        }
        return lines;
    }
    static void ShowWonTileWhereItCameFrom(int32_t nChair, const StandinHandResult &result, StandinSeat &seat)
    {
        if (result.nWinner < 0 || result.nDiscarder < 0 || result.nDiscarder == result.nWinner)
            return;
        if (nChair == result.nWinner) {
            const auto won = std::find(seat.hand.begin(), seat.hand.end(), result.nWinningFace);
            if (won != seat.hand.end())
                seat.hand.erase(won);
        }
        if (nChair == result.nDiscarder)
            (result.bRobbing ? seat.hand : seat.discards).push_back(result.nWinningFace);
    }
    void ExpectRowsMatch(int32_t nWatched = kOwnChair)
    {
        for (const std::string &line : RowDifferences(nWatched))
            ADD_FAILURE() << line;
    }
    // The seat the program's turn clock points at.
    int32_t ClockSeat() { return Game().GetClock().nPointTo / 2; }

    platform::testing::TempDir exeDir;
    platform::testing::TempDir systemDir;
    std::string strSocket;
    platform::FakeTimerService timers;
    platform::ManualClock engineClock { 1000 };
    platform::ManualClock tableClock { 1000 };
    CHallStandin hall { kHallWindow };
    RoomInfo room {};
    std::unique_ptr<CStandinGameServer> pServer;
    std::unique_ptr<CTableProgramApp> pApp;
    size_t nSession = 0;
    ChannelInFlight programInFlight;
};

}  // namespace startup_testing
