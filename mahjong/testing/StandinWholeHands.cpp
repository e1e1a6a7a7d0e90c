// The whole-hand harness: the table, the game object and the person at it.
#include "mahjong/testing/StandinWholeHands.h"

#include "mahjong/testing/MainGameTestSupport.h"
#include "mahjong/testing/RowDifference.h"
#include "mahjong/testing/TimerTableView.h"
#include "net/CMJGameConnection.h"
#include "net/CMainNotifyHandler.h"
#include "net/testing/FakeConnectionApp.h"
#include "net/testing/FakeNotifyApp.h"
#include "net/testing/FakeNotifyFrame.h"
#include "net/testing/FakeNotifyPanes.h"
#include "platform/qt/MessageLayer.h"
#include "platform/qt/TimerService.h"
#include "platform/qt/testing/FakeTimerService.h"
#include "tools/server-standin/CStandinGame.h"
#include "tools/server-standin/testing/CStandinClientDriver.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <set>

namespace {

// The connection of the game object, wired to the table: a request is
// answered at once by the table as client 1, as the real channel would after
// its round trip.
class TableLink : public CMJGameConnection {
public:
    // The link keeps references to the table and the clock and owns neither, so both have to
    // outlive it. Parts declares them ahead of the link for that reason.
    TableLink(FakeConnectionApp &app, CStandinGame &table, const platform::ManualClock &clock)
        : CMJGameConnection(app), m_table(table), m_clock(clock)
    {
    }
    // The code is recorded before any branch, so a request that is silenced or loses its reply
    // still shows up in Requests() or UnwaitedRequests(). The return value says whether an answer
    // came back at all. What the table thought of the request is in dwStatus.
    bool Request(std::string &strText, uint32_t dwCode, std::span<const uint8_t> body, uint32_t &dwStatus,
                 std::vector<uint8_t> &reply, bool bWait) override
    {
        strText.clear();
        (bWait ? m_codes : m_unwaited).push_back(dwCode);
        // Only waited requests can be silenced. The test comes before the one for a dropped reply,
        // so a silenced request neither reaches the table nor uses up a pending drop for the same
        // code.
        if (bWait && m_silenced.count(dwCode) != 0) {
            dwStatus = kStatusTimedOut;
            m_exchanges.push_back({dwCode, dwStatus, {body.begin(), body.end()}, m_clock.GetTickCount()});
            return false;
        }
        // The erase both tests and consumes the mark, so one DropNextReply costs one reply. Unlike
        // a silenced request, this one still reaches the table, which acts on it, and the client
        // has to cope with a table that has moved on.
        if (m_dropNext.erase(dwCode) != 0) {
            // The reply is lost on the way: the waited request times out.
            m_table.OnRequest(1, dwCode, bWait, body);
            return false;
        }
        // Client number 1 is also the number the constructor enters the table with and the one
        // DeliverPushes filters on. The three must stay equal, or the client would act as one
        // player and hear the pushes of another.
        const StandinAnswer answer = m_table.OnRequest(1, dwCode, bWait, body);
        dwStatus = answer.dwStatus;
        reply = answer.data;
        if (bWait)
            m_exchanges.push_back({dwCode, dwStatus, {body.begin(), body.end()}, m_clock.GetTickCount()});
        return true;
    }

    std::vector<StandinWholeHands::Exchange> m_exchanges;
    std::vector<uint32_t> m_codes;
    std::vector<uint32_t> m_unwaited;
    // As a set it holds a code once: two DropNextReply calls before the next such request still
    // lose a single reply.
    std::set<uint32_t> m_dropNext;
    std::set<uint32_t> m_silenced;

private:
    CStandinGame &m_table;
    const platform::ManualClock &m_clock;
};

// The constructor gives this timer id to the application side and Act looks for the same id, which
// is how the driver sees that the game's one-second clock is running.
constexpr uint32_t kClockTimer = 10001;
constexpr int32_t kOwn = CMJGameBase::kOwnSeat;

}  // namespace

StandinTableDesc StandinWholeHands::Desc(uint32_t dwSeed)
{
    StandinTableDesc desc = MakeDefaultTableDesc(501, 0);
    // User ids follow the chairs, 501 at chair 0 up to 504 at chair 3. The client is the one at
    // chair 0.
    for (int32_t n = 0; n < 4; ++n)
        desc.seats[size_t(n)].nUserId = 501 + n;
    desc.dwSeed = dwSeed;
    desc.nRoomId = 7;
    desc.nTableNo = 12;
    return desc;
}

// Members are built from top to bottom and destroyed in reverse, and several take references to
// earlier ones: the table needs tableClock, the link needs connectionApp, table and tableClock,
// the rule needs host, and app needs view. Keep that order when adding or moving a member.
struct StandinWholeHands::Parts {
    explicit Parts(const StandinTableDesc &desc) : table(desc, tableClock) {}

    platform::FakeTimerService timers;
    platform::testing::TempDir dir;
    AbortOnFatalShell shell;
    // The engine and the table each read their own clock. Both start at 1000 and Run advances them
    // by the same amount, so a time taken from one can be compared with a time from the other.
    platform::ManualClock clock {1000};
    platform::ManualClock tableClock {1000};
    CStandinGame table;
    FakeConnectionApp connectionApp;
    TableLink link {connectionApp, table, tableClock};
    FakeRuleHost host;
    MainGameRule rule {host};
    TimerTableView view;
    TimedGameHost app {view};
    engine::testing::FakeHostWindow window;
    // The game and its driver are pointers because they are created in the constructor body, after
    // the timer service, shell and clock are installed, and because the destructor must release
    // them before those are taken away.
    std::unique_ptr<CMainGame> pGame;
    std::unique_ptr<engine::GameHostDriver> pDriver;
    NotifyCallLog log;
    FakeNotifyApp notifyApp {log};
    FakeNotifyFrame frame {log};
    FakeSeatPanel seats {log};
    CMainNotifyHandler handler {notifyApp};
};

StandinWholeHands::StandinWholeHands(const StandinTableDesc &desc) : m_p(std::make_unique<Parts>(desc))
{
    Parts &p = *m_p;
    // These setters install process-wide pointers into Parts, and the destructor sets them back to
    // null. Two harnesses alive at once would therefore replace each other's services, so a test
    // should finish with one before it makes the next.
    platform::SetTimerService(&p.timers);
    engine::SetExeDir(MJ_ASSET_DIR);
    engine::SetEngineShell(&p.shell);
    engine::SetEngineClock(&p.clock);
    engine::ResetLastEngineTime();

    // The chair, user, room and table numbers repeat what Desc writes into the table description,
    // here and again for the application and the notify side. A change to one of them has to be
    // made in all these places.
    p.connectionApp.m_nMyChair = 0;
    p.connectionApp.m_dwMyUserId = 501;
    p.connectionApp.m_dwRoomId = 7;
    p.connectionApp.m_nTableNo = 12;
    p.app.m_strIni = p.dir.GetPath() + "game.ini";
    p.app.m_pConnection = &p.link;
    p.app.m_dwUserId = 501;
    p.app.m_dwRoomId = 7;
    p.app.m_nTableNo = 12;
    p.app.m_dwClockTimer = kClockTimer;
    p.host.m_nMyChair = 0;
    p.pGame = std::make_unique<CMainGame>(p.host, &p.rule, &p.app);
    // The fake music device is put in only when the core's player really is an
    // engine::SoundPlayer. For another kind of player the cast gives null and the player is left
    // as it is.
    if (auto *pPlayer = dynamic_cast<engine::SoundPlayer *>(&p.pGame->GetGameCore().GetSoundPlayer()))
        pPlayer->SetMusicDevice(std::make_unique<platform::FakeMusicDevice>());
    // Until this assignment the view ignores timer events, because its OnTimer checks for a null
    // game.
    p.view.m_pGame = p.pGame.get();
    p.pDriver = std::make_unique<engine::GameHostDriver>(p.window);
    m_bStarted = p.pDriver->AttachEngine(p.pGame.get());
    p.pDriver->OnInitialUpdate(1024, 768);
    p.pDriver->StartEngine(1024, 768);

    p.notifyApp.m_nMyChair = 0;
    p.notifyApp.m_dwMyUserId = 501;
    p.notifyApp.m_pRule = &p.rule;
    p.notifyApp.m_pGame = p.pGame.get();
    p.notifyApp.m_pSeatPanel = &p.seats;
    p.notifyApp.m_pFrame = &p.frame;

    // This driver talks to the table directly and not through the link, so entering leaves no
    // trace in Requests() or Exchanges(). The && also means that the client does not enter when
    // attaching the engine failed, and IsStarted() then stays false.
    CStandinClientDriver enter(p.table, 1, 0);
    m_bStarted = m_bStarted && enter.Enter().dwStatus == StandinCode::kEntered;
}

// The view forgets the game first, so a timer that fires during the teardown finds no game to
// call. The driver goes before the game it was attached to. The global pointers are cleared while
// Parts still exists, since m_p is released only after this body has run.
StandinWholeHands::~StandinWholeHands()
{
    Parts &p = *m_p;
    p.view.m_pGame = nullptr;
    p.pDriver.reset();
    p.pGame.reset();
    engine::SetEngineClock(nullptr);
    engine::ResetLastEngineTime();
    engine::SetEngineShell(nullptr);
    platform::SetTimerService(nullptr);
}

void StandinWholeHands::SetSeatVoiceDirs(const std::array<std::string, 4> &voiceDirs)
{
    m_p->app.m_voiceDirs = voiceDirs;
}

CStandinGame &StandinWholeHands::Table() { return m_p->table; }
CMainGame &StandinWholeHands::Game() { return *m_p->pGame; }
const std::vector<uint32_t> &StandinWholeHands::Requests() const { return m_p->link.m_codes; }
const std::vector<uint32_t> &StandinWholeHands::UnwaitedRequests() const { return m_p->link.m_unwaited; }
const std::vector<StandinWholeHands::Exchange> &StandinWholeHands::Exchanges() const { return m_p->link.m_exchanges; }
void StandinWholeHands::DropNextReply(uint32_t dwCode) { m_p->link.m_dropNext.insert(dwCode); }
// Nothing takes a code out of this set again, so the silence lasts as long as the harness.
// DropNextReply, in contrast, is used up by one request.
void StandinWholeHands::SilenceRequests(uint32_t dwCode) { m_p->link.m_silenced.insert(dwCode); }

void StandinWholeHands::DeliverPushes()
{
    Parts &p = *m_p;
    for (const StandinPush &push : p.table.TakePushes()) {
        if (push.nClient != 1)
            continue;
        m_pushes.push_back(push);
        // The running flag is set before the dispatch, so the handler already sees a running hand.
        // Auto-play becomes due again for each hand, and Act picks the moment to switch it on.
        if (push.dwCode == StandinCode::kHandStart) {
            p.app.m_bGameRunning = true;
            m_bAutoPlayDue = true;
        }
        // The rows are compared before the push is dispatched, because the dispatch is what can
        // open the settlement. The running flag is already down when the handler sees the push.
        if (push.dwCode == StandinCode::kHandEnd) {
            m_mismatches += CompareRows();
            p.app.m_bGameRunning = false;
        }
        // Remembers how many application calls there were before the dispatch. With 5 earlier
        // calls the search below begins at index 5, so an "open settlement" left by a previous
        // hand is not counted again.
        const size_t nOpened = p.app.m_calls.size();
        p.handler.Dispatch(push.dwCode, push.body);
        if (push.dwCode == StandinCode::kHandEnd) {
            if (std::find(p.app.m_calls.begin() + ptrdiff_t(nOpened), p.app.m_calls.end(), "open settlement") !=
                p.app.m_calls.end())
                m_settlements.push_back(p.app.m_settlementResult);
            ++m_nHandsEnded;
            // The next start is due whether or not a settlement was opened, so play goes on after
            // a hand that showed none.
            m_bStartDue = true;
        }
    }
}

// What the person does: close the settlement and press start; turn
// auto-play on once the hand is dealt and the game is free to take it.
void StandinWholeHands::Act()
{
    Parts &p = *m_p;
    CMainGame &game = *p.pGame;
    if (m_bStartDue) {
        m_bStartDue = false;
        // Before the first hand has ended there is no settlement to close, so the first start is a
        // bare press.
        if (m_nHandsEnded > 0)
            game.OnSettlementClosed();
        game.GetGameCore().PostMessage(kCmdStart, 0);
    }
    // Auto-play stays due until the hand is running and the clock timer is on, which may take many
    // steps after the hand-start push. The flag is dropped as the command is posted, so the next
    // steps do not post it a second time.
    if (m_bAutoPlay && m_bAutoPlayDue && game.GetRunningFlag() != 0 &&
        p.timers.IsTimerRunning(p.view.GetHandle(), kClockTimer) && !game.IsAutoPlayOn()) {
        m_bAutoPlayDue = false;
        game.GetGameCore().PostMessage(kCmdAutoPlay, 0);
    }
}

void StandinWholeHands::Run(uint32_t dwMs)
{
    Parts &p = *m_p;
    // Time moves in whole steps of 10 ms and is rounded up: Run(25) makes three steps and advances
    // 30 ms.
    for (uint32_t t = 0; t < dwMs; t += 10) {
        // Both clocks move before anything runs, so the timers, the frame and the table all see
        // the same new time within a step. Pushes are delivered right after the table's tick, and
        // the person acts last, on the state those pushes left.
        p.clock.Advance(10);
        p.tableClock.Advance(10);
        p.timers.Advance(10);
        p.pDriver->OnFrameTimer();
        p.table.Tick();
        DeliverPushes();
        Act();
    }
}

bool StandinWholeHands::PlayHands(int32_t nHands, uint32_t dwBoundMs)
{
    // Only the very first hand needs a start from here. After that each hand end makes the next
    // start due by itself.
    if (m_nHandsEnded == 0)
        m_bStartDue = true;
    // Turns the number of further hands into a total: with 3 hands ended and 2 asked for, the loop
    // runs until 5 have ended.
    nHands += m_nHandsEnded;
    for (uint32_t t = 0; t < dwBoundMs && m_nHandsEnded < nHands; t += 100)
        Run(100);
    return m_nHandsEnded >= nHands;
}

// The client's own concealed faces, its shown discards per seat and its
// flowers per seat against the table's; one line per difference.
int32_t StandinWholeHands::CompareRows()
{
    CMainGame &game = *m_p->pGame;
    int32_t nMismatches = 0;
    // Compares one row and records a line if it differs. The hand number is the count of ended
    // hands plus one, because DeliverPushes raises that count only after the comparison.
    auto report = [&](const std::string &what, std::vector<int32_t> shown, std::vector<int32_t> held) {
        const StandinHandResult &result = m_p->table.GetLastResult();
        const std::string strHand = "hand " + std::to_string(m_nHandsEnded + 1) + " (winner " +
                                    std::to_string(result.nWinner) + ", discarder " +
                                    std::to_string(result.nDiscarder) + ") " + what;
        std::string line = RowDifference(strHand, "client", std::move(shown), std::move(held));
        if (line.empty())
            return;
        ++nMismatches;
        m_report.push_back(line);
    };
    std::vector<int32_t> own;
    for (int32_t p = 0; p < CMJGameBase::kHandRowTiles; ++p) {
        const MJTile &tile = *game.GetHandTile(kOwn, p);
        if (tile.bUsed != 0 && tile.bInHand != 0)
            own.push_back(tile.nFace);
    }
    // A discard won on, or a robbed added gang's tile, is already in the
    // winner's hand at the table; the client shows it where it came from
    // until the settlement.
    const StandinHandResult &result = m_p->table.GetLastResult();
    // This is a copy, so the corrections below leave the table's own hand untouched.
    std::vector<int32_t> held = m_p->table.GetSeat(0).hand;
    const auto won = std::find(held.begin(), held.end(), result.nWinningFace);
    // Applies when chair 0 won on a tile from another chair. A negative discarder means no chair
    // supplied the tile, and then nothing is removed. Erasing through the iterator takes out one
    // tile, even if the same face is held more than once.
    if (result.nWinner == 0 && result.nDiscarder >= 0 && result.nDiscarder != 0 && won != held.end())
        held.erase(won);
    if (result.bRobbing && result.nDiscarder == 0 && result.nWinner != 0)
        held.push_back(result.nWinningFace);
    report("own hand", own, held);
    for (int32_t nChair = 0; nChair < 4; ++nChair) {
        // The table keeps its rows by chair and the client by relative seat, so each chair is
        // converted before its tiles are read.
        const int32_t nSeat = game.ChairToSeat(nChair);
        std::vector<int32_t> discards;
        // The seat's current tile is counted with its discards.
        if (game.GetCurrentTile(nSeat)->bUsed != 0)
            discards.push_back(game.GetCurrentTile(nSeat)->nFace);
        for (int32_t p = 0; p < CMJGameBase::kDiscardRowTiles; ++p) {
            if (game.GetDiscardTile(nSeat, p)->bUsed != 0)
                discards.push_back(game.GetDiscardTile(nSeat, p)->nFace);
        }
        // A discard won on stays on the discarder's side until the
        // settlement shows it in the winner's hand.
        held = m_p->table.GetSeat(nChair).discards;
        // If chair 1 wins on a discard of chair 2, the winning face is added to chair 2's row
        // here. A robbed tile was never a discard, so it is left to the own-hand correction above.
        if (result.nWinner >= 0 && result.nDiscarder == nChair && !result.bRobbing)
            held.push_back(result.nWinningFace);
        report("discards of chair " + std::to_string(nChair), discards, held);
        std::vector<int32_t> flowers;
        for (int32_t p = 0; p < CMJGameBase::kFlowerRowTiles; ++p) {
            if (game.GetFlowerTile(nSeat, p)->bUsed != 0)
                flowers.push_back(game.GetFlowerTile(nSeat, p)->nFace);
        }
        report("flowers of chair " + std::to_string(nChair), flowers, m_p->table.GetSeat(nChair).flowers);
    }
    return nMismatches;
}

void ExpectSeededHands(uint32_t dwSeed, int32_t nHands)
{
    StandinWholeHands table(StandinWholeHands::Desc(dwSeed));
    ASSERT_TRUE(table.IsStarted());
    const std::clock_t start = std::clock();
    // The bound is ten minutes of fake time per hand, so 3 hands get 1,800,000 ms; play stops as
    // soon as the last hand has ended. The product is 32 bits wide and would wrap above 7158
    // hands. nHands must also be positive, since the CPU time is divided by it.
    const bool bPlayed = table.PlayHands(nHands, uint32_t(nHands) * 600000u);
    const double dCpuMs = 1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC;
    // The differences are reported before the assertion below, which leaves the function on
    // failure. A run that got stuck therefore still shows which rows had gone wrong.
    for (const std::string &line : table.GetReport())
        ADD_FAILURE() << line;
    ASSERT_TRUE(bPlayed) << "seed " << dwSeed << ": " << table.GetHandsEnded() << " of " << nHands
                         << " hands ended; table phase " << int(table.Table().GetPhase()) << ", turn chair "
                         << table.Table().GetTurnChair();
    // The client played its own chair: a ready for every hand, and moves.
    const std::vector<uint32_t> &readies = table.UnwaitedRequests();
    EXPECT_GE(std::count(readies.begin(), readies.end(), StandinCode::kReady), nHands);
    const std::vector<uint32_t> &codes = table.Requests();
    EXPECT_GT(std::count(codes.begin(), codes.end(), StandinCode::kDiscard), 0);
    std::printf("seed %u: %d hands, %.1f ms CPU per hand\n", dwSeed, nHands, dCpuMs / nHands);
}

