// A whole dealt hand in one process: the start button's ready request goes
// to the stand-in server, the server's hand start arrives as a push and goes
// through the application's dispatcher, the deal runs on the engine's clock,
// auto-play is switched on with its button command, and the table's
// one-second timer (on fake time) drives auto-play to the first own discard,
// which the server reads back.
#include "SceneTestSupport.h"
#include "StandinWireTestSupport.h"

#include "mahjong/testing/TimerTableView.h"
#include "net/testing/ChannelInFlight.h"
#include "net/testing/ServerMessageSpy.h"
#include "platform/qt/MessageLayer.h"
#include "platform/qt/TimerService.h"
#include "platform/qt/testing/FakeTimeSteps.h"
#include "platform/qt/testing/FakeTimerService.h"

namespace {

constexpr uint32_t kWireHandStart = 211040;
constexpr uint32_t kDiscardCode = 221080;
constexpr uint32_t kWireClockTimer = 10001;
constexpr int32_t kTurnTime = 15;

class DealtHandWireTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetTimerService(&m_timers);
        SetEngineHooks(m_shell, m_clock);

        m_connectionApp.m_nMyChair = 0;
        m_connectionApp.m_dwMyUserId = 501;
        m_connectionApp.m_pGame = &m_spy;
        ASSERT_TRUE(ConnectToStandin(m_server, m_connection, m_sink));
        m_inFlight.Watch(m_connection, m_server, m_server.GetSessionNumber(), [&] { return m_sink.GetMessages().size(); });

        m_app.m_strIni = m_dir.GetPath() + "game.ini";
        m_app.m_pConnection = &m_connection;
        m_app.m_dwUserId = 501;
        m_app.m_dwClockTimer = kWireClockTimer;
        m_app.m_bGameRunning = true;
        m_host.m_nMyChair = 0;
        m_pGame = std::make_unique<CMainGame>(m_host, &m_rule, &m_app);
        if (auto *pPlayer = dynamic_cast<engine::SoundPlayer *>(&m_pGame->GetGameCore().GetSoundPlayer()))
            pPlayer->SetMusicDevice(std::make_unique<platform::FakeMusicDevice>());
        m_view.m_pGame = m_pGame.get();
        m_pDriver = std::make_unique<engine::GameHostDriver>(m_window);
        ASSERT_TRUE(m_pDriver->AttachEngine(m_pGame.get()));
        m_pDriver->OnInitialUpdate(kLargeWidth, kLargeHeight);
        m_pDriver->StartEngine(kLargeWidth, kLargeHeight);
        m_pushes.Attach(m_rule, *m_pGame);
    }
    void TearDown() override
    {
        m_connection.Disconnect();
        m_server.Stop();
        m_view.m_pGame = nullptr;
        m_pDriver.reset();
        m_pGame.reset();
        ClearEngineHooks();
        platform::SetTimerService(nullptr);
    }

    // Engine frames and window timers, 10 ms at a time, until the condition
    // holds; false after the bound. The server answers on its own thread:
    // each step waits for it to have read what the game sent.
    bool RunUntil(const std::function<bool()> &done, uint32_t dwBoundMs)
    {
        const platform::testing::FakeTimeSteps steps {
            [&] { return m_inFlight.IsEmpty(); },
            [&](uint32_t dwMs) {
                m_clock.Advance(dwMs);
                m_timers.Advance(dwMs);
                m_pDriver->OnFrameTimer();
            }};
        return platform::testing::RunFakeTimeUntil(steps, done, dwBoundMs);
    }
    // The server's push as the application hands it on: through the relay's
    // message to the notification dispatcher.
    void DeliverPush(uint32_t dwCode, const std::vector<uint8_t> &body)
    {
        CStandinReply push;
        push.dwStatus = dwCode;
        push.data = body;
        const size_t nBefore = m_sink.GetMessages().size();
        ASSERT_TRUE(m_server.Push(push));
        ASSERT_TRUE(m_sink.WaitForCount(nBefore + 1));
        const ZelNetMessage message = m_sink.GetMessages().back();
        ASSERT_EQ(message.body.header.GetCode(), dwCode);
        m_pushes.Dispatch(dwCode, message.body.data);
    }
    std::vector<int32_t> OwnFaces()
    {
        std::vector<int32_t> faces;
        for (int32_t p = 0; p < CMJGameBase::kHandRowTiles; ++p) {
            const MJTile &tile = *m_pGame->GetHandTile(CMJGameBase::kOwnSeat, p);
            if (tile.bUsed != 0 && tile.bInHand != 0)
                faces.push_back(tile.nFace);
        }
        return faces;
    }
    // The hand's order: highest sort key first, as the sort lays it.
    std::vector<int32_t> SortedByKey(std::vector<int32_t> faces) const
    {
        std::stable_sort(faces.begin(), faces.end(),
                         [&](int32_t a, int32_t b) { return m_pGame->GetSortKey(a) > m_pGame->GetSortKey(b); });
        return faces;
    }
    std::vector<uint32_t> RequestCodes() const
    {
        std::vector<uint32_t> codes;
        for (const CStandinRequest &request : m_server.GetRequests())
            codes.push_back(request.dwCode);
        return codes;
    }
    bool Sent(uint32_t dwCode) const
    {
        const std::vector<uint32_t> codes = RequestCodes();
        return std::find(codes.begin(), codes.end(), dwCode) != codes.end();
    }

    static constexpr int32_t kLargeWidth = 1024;
    static constexpr int32_t kLargeHeight = 768;

    platform::FakeTimerService m_timers;
    platform::testing::TempDir m_dir;
    AbortOnFatalShell m_shell;
    platform::ManualClock m_clock {1000};
    FakeRuleHost m_host;
    MainGameRule m_rule {m_host};
    TimerTableView m_view;
    TimedGameHost m_app {m_view};
    engine::testing::FakeHostWindow m_window;
    CServerStandin m_server;
    FakeConnectionApp m_connectionApp;
    ServerMessageSpy m_spy;
    RecordingSink m_sink;
    CMJGameConnection m_connection {m_connectionApp};
    std::unique_ptr<CMainGame> m_pGame;
    std::unique_ptr<engine::GameHostDriver> m_pDriver;
    PushDispatcher m_pushes;
    ChannelInFlight m_inFlight;
};

TEST_F(DealtHandWireTest, StartButtonDealAndAutoPlayReachTheFirstOwnDiscard)
{
    // The start button: the ready request goes out and the button hides.
    m_pGame->GetGameCore().PostMessage(kCmdStart, 0);
    ASSERT_TRUE(RunUntil([&] { return Sent(CGameConnection::kCodeReady); }, 5000));
    ASSERT_GE(m_app.m_started.size(), 4u);
    EXPECT_EQ(std::vector<int32_t>(m_app.m_started.begin(), m_app.m_started.begin() + 4),
              (std::vector<int32_t> {501, 7, 5, 0}));

    // The own chair deals and holds the fourteenth tile; no flowers.
    HandStartBody body = TypicalHand();
    body.Word(CGameRule::kStateTurnTime, kTurnTime).Word(CGameRule::kStateClaimTime, 8);
    for (int32_t nChair = 0; nChair < 4; ++nChair)
        body.Flowers(nChair, {});
    const std::vector<int32_t> dealt {131, 4, 110, 0, 75, 40, 13, 109, 9, 44, 80, 108, 41, 130};
    body.OwnHand({131, 4, 110, 0, 75, 40, 13, 109, 9, 44, 80, 108, 41, 130});
    DeliverPush(kWireHandStart, body.Bytes());
    ASSERT_EQ(m_pGame->GetRunningFlag(), 1);

    // The deal ends with the turn clock running at the own seat and the
    // own hand sorted by the pointing hand's sweep.
    ASSERT_TRUE(RunUntil([&] { return m_timers.IsTimerRunning(m_view.GetHandle(), kWireClockTimer); }, 10000))
        << "the deal did not reach the first turn";
    ASSERT_TRUE(RunUntil([&] { return m_pGame->VEL_GetPointTo() == 2 * CMJGameBase::kOwnSeat; }, 3000));
    const std::vector<int32_t> sorted = SortedByKey(dealt);
    EXPECT_TRUE(RunUntil([&] { return OwnFaces() == sorted; }, 3000)) << "the hand was not sorted";

    // Auto-play by its button; the clock's ticks play the discard.
    m_pGame->GetGameCore().PostMessage(kCmdAutoPlay, 0);
    ASSERT_TRUE(RunUntil([&] { return m_pGame->IsAutoPlayOn(); }, 1000));
    ASSERT_TRUE(RunUntil([&] { return Sent(kDiscardCode); }, 5000)) << "no discard under auto-play";
    ASSERT_TRUE(m_server.WaitForRequests(2, platform::testing::kRealEventBound));

    const std::vector<CStandinRequest> requests = m_server.GetRequests();
    ASSERT_EQ(RequestCodes(), (std::vector<uint32_t> {CGameConnection::kCodeReady, kDiscardCode}));
    const std::vector<uint8_t> &discard = requests[1].data;
    EXPECT_EQ(WordAt(discard, 0), 501);
    const int32_t nFace = WordAt(discard, 26);
    ASSERT_NE(std::find(dealt.begin(), dealt.end(), nFace), dealt.end()) << nFace;

    // The server said done: the tile left the hand for the table.
    ASSERT_TRUE(RunUntil([&] { return m_pGame->GetCurrentTile(CMJGameBase::kOwnSeat)->bUsed != 0; }, 2000));
    EXPECT_EQ(m_pGame->GetCurrentTile(CMJGameBase::kOwnSeat)->nFace, nFace);
    std::vector<int32_t> left = sorted;
    left.erase(std::find(left.begin(), left.end(), nFace));
    std::vector<int32_t> hand = OwnFaces();
    std::sort(hand.begin(), hand.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(hand, left);
}

// A flower dealt into the own hand: the first turn lets only the flower be
// chosen, and the sort that ends after the marks were set must keep each
// mark on its tile, not on the place the tile had before the sort.
TEST_F(DealtHandWireTest, MarksOfTheFlowersFirstTurnFollowTheirTilesThroughTheSort)
{
    constexpr int32_t kFlower = 137;
    HandStartBody body = TypicalHand();
    body.Word(CGameRule::kStateTurnTime, kTurnTime).Word(CGameRule::kStateClaimTime, 8);
    for (int32_t nChair = 0; nChair < 4; ++nChair)
        body.Flowers(nChair, {});
    const std::vector<int32_t> dealt {131, 4, 110, kFlower, 75, 40, 13, 109, 9, 44, 80, 108, 41, 130};
    body.OwnHand({131, 4, 110, kFlower, 75, 40, 13, 109, 9, 44, 80, 108, 41, 130});
    DeliverPush(kWireHandStart, body.Bytes());
    ASSERT_TRUE(RunUntil([&] { return m_timers.IsTimerRunning(m_view.GetHandle(), kWireClockTimer); }, 10000));
    const std::vector<int32_t> sorted = SortedByKey(dealt);
    ASSERT_TRUE(RunUntil([&] { return OwnFaces() == sorted; }, 3000)) << "the hand was not sorted";
    RunUntil([] { return false; }, 500);

    int32_t nFlowers = 0;
    for (int32_t p = 0; p < CMJGameBase::kHandRowTiles; ++p) {
        const MJTile &tile = *m_pGame->GetHandTile(CMJGameBase::kOwnSeat, p);
        if (tile.bUsed == 0 || tile.bInHand == 0)
            continue;
        SCOPED_TRACE(tile.nFace);
        const bool bFlower = tile.nFace == kFlower;
        nFlowers += bFlower ? 1 : 0;
        EXPECT_EQ(tile.bDisabled, bFlower ? 0 : 1);
        // The shown tile says the same as its record.
        ASSERT_GT(tile.nObject, 0);
        EXPECT_EQ(m_pGame->GetBinding(static_cast<size_t>(tile.nObject)).words[CMJGame::kBindDisabled], tile.bDisabled);
    }
    EXPECT_EQ(nFlowers, 1);
}

}  // namespace
